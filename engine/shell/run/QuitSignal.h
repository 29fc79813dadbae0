#pragma once
// A quit request from the system (SIGTERM, SIGINT): the game ends within a
// few seconds in every state.
//
// The signal becomes a forced quit of the running game (no exit question,
// the profile is saved as at any quit), delivered to the main thread as SDL's
// quit event. A game whose main thread cannot take it in time (it waits on a
// job thread blocked in a read, a script never returns), or whose shutdown
// does not finish, is ended by the watcher thread without a shutdown, as a
// lost display is, with a line that says so.
//
// Threads: the handler only writes one byte to a pipe; the watcher thread,
// started by the install, does the rest; the main thread tells it when its
// shutdown begins.

// Exit code of a game that did not end by itself after a quit signal.
constexpr int QuitSignalUnansweredExitCode = 3;

// How long the game has after a quit signal to leave its frame loop, and
// then, once its shutdown has begun, to finish it.
constexpr unsigned QuitSignalGraceMilliseconds = 6000;
constexpr unsigned QuitSignalShutdownGraceMilliseconds = 10000;

// Installs the handlers of SIGTERM and SIGINT and starts the watcher thread.
// Once, on the main thread, before SDL starts (SDL then leaves them alone).
void InstallQuitSignalHandler();
// The main thread has left its frame loop (or start-up) and shuts down.
void NoteShutdownBegun();
