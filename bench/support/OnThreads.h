#pragma once
// Runs one piece of work on several threads at once, the calling thread one
// of them, and waits for all: the multi-threaded side of a benchmark.
#include <thread>
#include <vector>

// Calls work() on each of `threads` threads and returns when all are done.
template <class FWork>
void OnThreads(int threads, const FWork& work)
{
    std::vector<std::thread> others;
    for (int i = 1; i < threads; ++i)
        others.emplace_back(work);
    work();
    for (std::thread& other : others)
        other.join();
}
