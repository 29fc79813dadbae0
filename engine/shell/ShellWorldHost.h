#pragma once
// The application's sides of the world: the world's host
// (engine/world/WorldHost.h: the system object's clocks, its pause
// reasons and full pause, and its input recorder) and the world as the script API reaches it
// (squirrel/bind/ScriptWorld.h: GWorld's deferred deletion, nothing while no
// world exists; the map, the agents scripts make, the input client's agent
// and console lines). CSystem::Init installs both before the world exists.
//
// Thread-safety: as the interfaces (the clocks are read from jobs too).

class IScriptWorld;
class IWorldHost;

IWorldHost& ShellWorldHost();
IScriptWorld& ShellScriptWorld();
// Destroys the agents scripts made and did not delete (at shutdown, before the world goes).
void DeleteScriptAgents();
