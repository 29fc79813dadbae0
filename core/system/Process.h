#pragma once
// Starting external programs and the process's memory figures.

#include <cstdint>

namespace QZSys
{
// Starts the program named by the first word of commandLine with the
// words as its arguments. The line is split at every blank (" "), so two
// blanks in a row give an empty argument and no word can hold a blank;
// the words go to the program as a vector: nothing passes through a
// shell, and the program is not searched for in the search path. The
// child changes to workingFolder first when one is given. With wait, the
// child's state is polled once without blocking; the caller never waits
// for it to end. True when the child process was created; a program that
// cannot be executed ends the child with status 127.
bool StartProcess(char* commandLine, bool wait, const char* workingFolder);

// Does nothing; always false.
bool StartProcessLogOutput(const char* commandLine, const char* text);

// Formats "Memory commit: %d MB, peak %d MB" into buffer (bounded by
// size, always terminated) and returns the length of the full text.
// Commit is the resident set, peak its maximum so far; both in MB,
// computed in 32-bit arithmetic. The flag is not used.
int GetMemoryStats(char* buffer, int size, bool flag);

// Does nothing.
void ScanMemory(uint64_t value);
} // namespace QZSys
