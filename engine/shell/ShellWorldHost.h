#pragma once
// The application's side of the world (engine/world/WorldHost.h): the system
// object's clocks and its pause reasons. CSystem::Init installs it before the
// world exists.
//
// Thread-safety: as the world host (the clocks are read from jobs too).

class IWorldHost;

IWorldHost& ShellWorldHost();
