#pragma once
// The application's side of the user service (platform/steam/Users.h): the
// language list and the benchmark flag of the system, the save system's
// platform-profile flag, the game menus' font, and the scripts' achievement
// table and profile (qm_User of q_World). CSystem::Init installs it before
// the service starts.
//
// Thread-safety: main thread, as the service's callers.

class IUsersHost;

IUsersHost& ShellUsersHost();
