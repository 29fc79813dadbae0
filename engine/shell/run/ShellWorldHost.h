#pragma once
// The application's sides of the world: the world's host
// (engine/world/WorldHost.h: the system object's clocks, its pause
// reasons and full pause, and its input recorder) and the world as the script API reaches it
// (squirrel/bind/ScriptWorld.h: GWorld's deferred deletion, nothing while no
// world exists; the map, the world's agents by id, the input client's agent
// and console lines), and skeletal animation's host
// (engine/animation/AnimationHost.h: the game clock, the script world's
// "PrecacheAnimEvent", the sound engine's write bracket, the entity of a
// world agent). CSystem::Init installs them before the world exists.
//
// Thread-safety: as the interfaces (the clocks are read from jobs too).

class IAnimationHost;
class IScriptWorld;
class IWorldHost;

IWorldHost& ShellWorldHost();
IScriptWorld& ShellScriptWorld();
IAnimationHost& ShellAnimationHost();
