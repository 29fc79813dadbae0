#pragma once
// IVideoClock: the millisecond clock the video layer paces pictures by, and
// its short sleep while a video opens. SDL's tick counter and delay answer
// until another clock is installed (tests install one they step by hand).
//
// Threads: read on the thread that runs the video layer.

#include "core/base/InstalledService.h"

#include <cstdint>

class IVideoClock
{
public:
    virtual ~IVideoClock() = default;
    // Milliseconds since some fixed start.
    virtual uint32_t GetTicks() = 0;
    // Gives up the thread for about the milliseconds given.
    virtual void Delay(uint32_t milliseconds) = 0;
};

extern constinit TInstalledService<IVideoClock> GVideoClock;
inline IVideoClock& GetVideoClock() { return GVideoClock.Get(); }
