#pragma once
// CJobWake: where a thread that waits for jobs sleeps until something it
// waits for may have changed (a job finished, work was queued, the workers
// stopped) instead of polling. The sleeper arms before it looks at what it
// waits for and sleeps on the ticket Arm gave; a signal given after Arm ends
// that sleep, also one that lands between the look and the sleep, which then
// returns at once:
//
//     for (;;) { ticket = wake.Arm(); if (Done()) break; wake.Sleep(ticket); }
//
// A sleep may also end without a reason of the sleeper's own (any signal ends
// every sleep), so the sleeper looks again after each one.
//
// Signal costs one atomic increment and one load while nobody sleeps.
// Threads: any; no failure.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class CJobWake
{
public:
    // Ends every sleep on a ticket armed before this call.
    void Signal();

    // The ticket to sleep on; armed before the sleeper looks.
    uint64_t Arm() const { return m_signals.load(std::memory_order_seq_cst); }
    // Until a signal comes after the ticket was armed; at once if one came.
    void Sleep(uint64_t ticket);
    // The same, giving up at the deadline; false when it gave up.
    bool SleepUntil(uint64_t ticket, std::chrono::steady_clock::time_point deadline);

private:
    std::atomic<uint64_t> m_signals{0}; // shared: signals given so far
    std::atomic<int32_t> m_sleepers{0}; // shared: threads inside Sleep or SleepUntil
    std::mutex m_mutex;                 // held by a sleeper from its last look to its wait
    std::condition_variable m_signalled;
};
