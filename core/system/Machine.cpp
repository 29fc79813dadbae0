#include "core/system/Machine.h"

#include <SDL_cpuinfo.h>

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

int GetCPUCoreNum() { return CPUCoreNumForProcessors(SDL_GetCPUCount()); }

int64_t GetTotalVirtualMemorySize() { return static_cast<int64_t>(SDL_GetSystemRAM()) * 1048576; }

void ConsoleOutput(const char*) {}
} // namespace QZSys
