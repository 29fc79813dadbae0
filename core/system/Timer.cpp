#include "core/system/Timer.h"

#include "core/system/SdlLibrary.h"

namespace QZSys
{
// Without SDL the clock stands still at 0 and ticks once a second, so that
// an elapsed time comes out as 0 rather than a division by zero.
uint64_t GetTSCValue()
{
    const SSdlCalls* sdl = GetSdl();
    return sdl ? sdl->performanceCounter() : 0;
}

uint64_t GetTSCFrequency()
{
    const SSdlCalls* sdl = GetSdl();
    return sdl ? sdl->performanceFrequency() : 1;
}
} // namespace QZSys
