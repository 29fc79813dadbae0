#pragma once
// The application's side of the save system (engine/save/SaveSystemHost.h):
// the local folder, the input client's bindings, and the levels, pause,
// engine time, saving icon and level shot of a save. CSystem::Init installs
// it before anything else starts.
//
// Thread-safety: as the save system host.

class ISaveSystemHost;

ISaveSystemHost& ShellSaveSystemHost();
