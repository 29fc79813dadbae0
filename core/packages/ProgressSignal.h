#pragma once
// A counter that one side raises whenever something it publishes changes
// (bytes inflated, a job ended) and that the other side sleeps on instead of
// spinning. A raise carries the level reached (bytes inflated so far) and a
// sleeper names the level it waits for, so a reader of the last bytes is not
// woken for every piece before them. Raising costs one atomic add, and a
// wake-up call only once a sleeper's level is reached.
//
// A sleeper reads the counter, tests its condition, and sleeps only while
// the counter still holds what it read, so no raise between the test and the
// sleep is lost. Sleeps end after at most the given time, so a sleeper can
// look for other work (a queued job it could run itself) now and then.
//
// Thread safety: any number of threads may raise and sleep at once.

#include <atomic>
#include <climits>
#include <cstdint>
#include <ctime>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Packages
{
class CProgressSignal
{
public:
    uint32_t Read() const { return m_sequence.load(std::memory_order_seq_cst); }

    static constexpr uint32_t Any = UINT32_MAX; // a raise that wakes every sleeper

    void Raise(uint32_t level = Any)
    {
        m_sequence.fetch_add(1, std::memory_order_seq_cst);
        if (m_sleepers.load(std::memory_order_seq_cst) != 0 && level >= m_wakeAt.load(std::memory_order_seq_cst))
        {
            m_wakeAt.store(Any, std::memory_order_seq_cst); // woken sleepers that want more name it again
            syscall(SYS_futex, &m_sequence, FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
        }
    }

    // Sleeps while the counter still holds seen, until a raise reaches level
    // (Any: only a raise without a level), at most the given time.
    void Sleep(uint32_t seen, uint32_t level, long nanoseconds)
    {
        const timespec limit{0, nanoseconds};
        m_sleepers.fetch_add(1, std::memory_order_seq_cst);
        for (uint32_t at = m_wakeAt.load(std::memory_order_seq_cst);
             level < at && !m_wakeAt.compare_exchange_weak(at, level, std::memory_order_seq_cst);)
        {
        }
        if (m_sequence.load(std::memory_order_seq_cst) == seen)
            syscall(SYS_futex, &m_sequence, FUTEX_WAIT_PRIVATE, seen, &limit, nullptr, 0);
        m_sleepers.fetch_sub(1, std::memory_order_seq_cst);
    }

private:
    std::atomic<uint32_t> m_sequence{0}; // shared: raised by the publishing side
    std::atomic<uint32_t> m_sleepers{0}; // shared: threads in Sleep
    std::atomic<uint32_t> m_wakeAt{Any}; // shared: the lowest level a sleeper waits for
};
} // namespace Packages
