#pragma once
// The engine time of the event bus tests: a clock they set by hand, plugged
// in as the bus's engine time source.

#include "core/messaging/EngineTime.h"

#include <atomic>

inline std::atomic<float> GTestEngineTime{0.0f};

inline float TestEngineTime() { return GTestEngineTime.load(); }

inline void SetTestEngineTime(float seconds)
{
    GTestEngineTime.store(seconds);
    GEngineTimeSource.Install(TestEngineTime);
}
