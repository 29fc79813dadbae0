#pragma once
// The engine's only high-resolution clock. Elapsed seconds are the difference
// of two GetTSCValue() readings divided by GetTSCFrequency().

#include <cstdint>

namespace QZSys
{
uint64_t GetTSCValue();
// Ticks per second of GetTSCValue().
uint64_t GetTSCFrequency();
} // namespace QZSys
