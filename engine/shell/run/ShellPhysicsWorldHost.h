#pragma once
// The application's side of the physics world (engine/physics/
// PhysicsWorldHost.h): the owners of moving bodies in GWorld and the
// transform manager, agent and entity ids, the leaving warning, the root
// script calls OnObjectLeavesPlayspace and AgentEvent, and the system
// object's game time, game delta, time multiplier, bullet time and debug
// collision mode, and the water renderer (GWaterRenderer) for the water
// volumes. CSystem::Init installs it before the world exists.
//
// Thread-safety: as the interface.

class IPhysicsWorldHost;

IPhysicsWorldHost& ShellPhysicsWorldHost();
