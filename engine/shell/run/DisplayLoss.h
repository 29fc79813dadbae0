#pragma once
// Ending the process when its display goes away, and ending it early without
// a shutdown.
//
// When the X server ends or the connection to it breaks, Xlib's own answer is
// exit(): its exit handlers then join the render job, which is stuck inside
// the GL driver on the same dead connection (the failing call keeps the
// display locked), so the game would hang for good and keep the instance lock.
// Instead the game treats the loss as a quit request that cannot complete: it
// logs the loss with the display's name, gives the render job a few seconds
// to finish, closes the log and ends the process without exit handlers or
// shutdown (nothing that talks to the display could return). The instance
// lock goes with the process.
//
// Threads: the handler runs on whichever thread met the loss; a second thread
// that meets it too waits for the first to end the process.

// Exit code of a game whose display went away.
constexpr int DisplayLostExitCode = 1;

// Replaces Xlib's fatal-error handler for every display the process opens.
// Once, on the main thread, before SDL opens the display.
void InstallDisplayLossHandler();

// Closes the log and ends the process at once with the code: no exit
// handlers, no destructors of globals, no shutdown. For states in which a
// shutdown would hang or crash (a thread that cannot be stopped still runs).
[[noreturn]] void EndWithoutShutdown(int exitCode);
