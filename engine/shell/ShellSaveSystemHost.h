#pragma once
// The application's side of the save system (engine/save/SaveSystemHost.h):
// the local folder and the input client's bindings. CSystem::Init installs
// it before anything else starts.
//
// Thread-safety: as the save system host.

class ISaveSystemHost;

ISaveSystemHost& ShellSaveSystemHost();
