#pragma once
// CScopedTimer: measures its own scope with the high-resolution counter and
// logs "name: x.xxx ms" when it ends, on frames whose number is a multiple of
// the period (1: every time).
//
// Threads: any; it reads the frame number that the main thread writes.

#include <cstdint>

class CScopedTimer
{
public:
    CScopedTimer(const char* name, uint32_t period);
    ~CScopedTimer();
    CScopedTimer(const CScopedTimer&) = delete;
    CScopedTimer& operator=(const CScopedTimer&) = delete;

private:
    const char* m_name;
    uint32_t m_period;
    uint64_t m_start;
};
