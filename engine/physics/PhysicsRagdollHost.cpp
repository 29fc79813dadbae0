#include "engine/physics/PhysicsRagdollHost.h"

namespace
{
CNullPhysicsRagdollHost GNullPhysicsRagdollHost;
IPhysicsRagdollHost* GInstalledPhysicsRagdollHost = &GNullPhysicsRagdollHost;
} // namespace

IPhysicsRagdollHost* GetPhysicsRagdollHost() { return GInstalledPhysicsRagdollHost; }

void SetPhysicsRagdollHost(IPhysicsRagdollHost* host)
{
    GInstalledPhysicsRagdollHost = host ? host : &GNullPhysicsRagdollHost;
}
