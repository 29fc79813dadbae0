#pragma once
// Threads that each add to a counter many times under recursive holds of one
// mutex, yielding between reading and writing it so that a second owner would
// lose updates. Returns the final count: threads * rounds when the mutex
// excluded every time.

#include "core/system/Mutex.h"

#include <cstdint>
#include <thread>
#include <vector>

inline int64_t CountUnderContention(CMutex& mutex, int threadCount, int rounds)
{
    int64_t guarded = 0; // guarded by mutex
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t)
    {
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < rounds; ++i)
                {
                    CMutex::CScopedLock outer(&mutex);
                    CMutex::CScopedLock inner(&mutex);
                    const int64_t seen = guarded;
                    std::this_thread::yield();
                    guarded = seen + 1;
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    return guarded;
}
