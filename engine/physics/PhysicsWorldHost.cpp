/*
 * Defines the global host slot, starting on the do-nothing host.
 */
#include "engine/physics/PhysicsWorldHost.h"

namespace
{
CNullPhysicsWorldHost GNullPhysicsWorldHost;
} // namespace

constinit TInstalledService<IPhysicsWorldHost> GPhysicsWorldHost{GNullPhysicsWorldHost};
