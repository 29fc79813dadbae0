#include "engine/physics/PhysicsWorldHost.h"

namespace
{
CNullPhysicsWorldHost GNullPhysicsWorldHost;
IPhysicsWorldHost* GInstalledPhysicsWorldHost = &GNullPhysicsWorldHost;
} // namespace

IPhysicsWorldHost* GetPhysicsWorldHost() { return GInstalledPhysicsWorldHost; }

void SetPhysicsWorldHost(IPhysicsWorldHost* host) { GInstalledPhysicsWorldHost = host ? host : &GNullPhysicsWorldHost; }
