#pragma once
// Machine queries the engine sizes itself by, and the debugger console.

#include <cstdint>

namespace QZSys
{
// Cores the engine may keep busy beside the main thread: from n
// processors, n - 1 below 5 and n - 2 from 5 on, kept within 1 to 7.
int GetCPUCoreNum();
int CPUCoreNumForProcessors(int processors);

// The machine's memory in bytes.
int64_t GetTotalVirtualMemorySize();

// Debugger console output; does nothing on this platform.
void ConsoleOutput(const char* text);
} // namespace QZSys
