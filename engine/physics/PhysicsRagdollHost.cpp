/*
 * Starts the global ragdoll host service on a file-local null host.
 */
#include "engine/physics/PhysicsRagdollHost.h"

namespace
{
CNullPhysicsRagdollHost GNullPhysicsRagdollHost;
} // namespace

constinit TInstalledService<IPhysicsRagdollHost> GPhysicsRagdollHost{GNullPhysicsRagdollHost};
