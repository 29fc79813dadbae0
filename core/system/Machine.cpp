#include "core/system/Machine.h"

#include "core/system/SdlLibrary.h"

namespace QZSys
{
int CPUCoreNumForProcessors(int processors)
{
    int cores = processors < 5 ? processors - 1 : processors - 2;
    if (cores > 7)
        cores = 7;
    if (cores < 1)
        cores = 1;
    return cores;
}

// Without SDL the machine counts as one processor and no memory.
int GetCPUCoreNum()
{
    const SSdlCalls* sdl = GetSdl();
    return CPUCoreNumForProcessors(sdl ? sdl->cpuCount() : 1);
}

int64_t GetTotalVirtualMemorySize()
{
    const SSdlCalls* sdl = GetSdl();
    return sdl ? static_cast<int64_t>(sdl->systemRam()) * 1048576 : 0;
}

void ConsoleOutput(const char*) {}
} // namespace QZSys
