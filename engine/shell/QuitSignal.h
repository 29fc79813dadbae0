#pragma once
// A quit request from the system (SIGTERM, SIGINT): the game ends within a
// few seconds in every state.
//
// The signal becomes a forced quit of the running game (no exit question,
// the profile is saved as at any quit), delivered to the main thread as SDL's
// quit event. A game whose main thread cannot take it in time (it waits on a
// job thread blocked in a read, the "Init" thread never returns) is ended by
// the watcher thread without a shutdown, as a lost display is, with a line
// that says so.
//
// Threads: the handler only writes one byte to a pipe; the watcher thread,
// started by the install, does the rest.

// Exit code of a game that did not end by itself after a quit signal.
constexpr int QuitSignalUnansweredExitCode = 3;

// How long the game has after a quit signal to end by itself.
constexpr unsigned QuitSignalGraceMilliseconds = 6000;

// Installs the handlers of SIGTERM and SIGINT and starts the watcher thread.
// Once, on the main thread, before SDL starts (SDL then leaves them alone).
void InstallQuitSignalHandler();
