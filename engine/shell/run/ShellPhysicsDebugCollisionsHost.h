#pragma once
// The application's side of the debug collision mode (engine/physics/
// PhysicsDebugCollisions.h): GWorld's entity slots and the report settings of
// its static meshes' physics objects, agents pinned through the physics
// system controller registered for them, spheres through GLineRender and the
// count through GFontRender. CSystem::Init installs it.
//
// Thread-safety: main thread only.

class IPhysicsDebugCollisionsHost;

IPhysicsDebugCollisionsHost& ShellPhysicsDebugCollisionsHost();
