#include "core/system/Timer.h"

#include <SDL_timer.h>

namespace QZSys
{
uint64_t GetTSCValue() { return SDL_GetPerformanceCounter(); }
uint64_t GetTSCFrequency() { return SDL_GetPerformanceFrequency(); }
} // namespace QZSys
