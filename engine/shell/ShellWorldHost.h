#pragma once
// The application's sides of the world: the world's host
// (engine/world/WorldHost.h: the system object's clocks, its pause
// reasons and full pause, and its input recorder) and the world as the script API reaches it
// (squirrel/bind/ScriptWorld.h: GWorld's deferred deletion, nothing while no
// world exists). CSystem::Init installs both before the world exists.
//
// Thread-safety: as the interfaces (the clocks are read from jobs too).

class IScriptWorld;
class IWorldHost;

IWorldHost& ShellWorldHost();
IScriptWorld& ShellScriptWorld();
