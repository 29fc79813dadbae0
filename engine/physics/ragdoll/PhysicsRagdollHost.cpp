/*
 * Constant-initialises the host slot, so calls before installation reach a do-nothing host.
 */
#include "engine/physics/ragdoll/PhysicsRagdollHost.h"

namespace
{
CNullPhysicsRagdollHost GNullPhysicsRagdollHost;
} // namespace

constinit TInstalledService<IPhysicsRagdollHost> GPhysicsRagdollHost{GNullPhysicsRagdollHost};
