#include "engine/jobs/JobWake.h"

// Why no signal is lost. The signaller counts the signal and then reads the
// sleepers; the sleeper counts itself and then, under the mutex, reads the
// signals; all four are sequentially consistent. So either the sleeper reads
// the new signal count and does not sleep, or the signaller reads the sleeper
// and notifies under the same mutex, which it can take only before the
// sleeper looks (which then sees the signal) or once it waits.

void CJobWake::Signal()
{
    m_signals.fetch_add(1, std::memory_order_seq_cst);
    if (m_sleepers.load(std::memory_order_seq_cst) == 0)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
    }
    m_signalled.notify_all();
}

void CJobWake::Sleep(uint64_t ticket)
{
    m_sleepers.fetch_add(1, std::memory_order_seq_cst);
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_signalled.wait(lock, [&] { return m_signals.load(std::memory_order_seq_cst) != ticket; });
    }
    m_sleepers.fetch_sub(1, std::memory_order_seq_cst);
}

bool CJobWake::SleepUntil(uint64_t ticket, std::chrono::steady_clock::time_point deadline)
{
    m_sleepers.fetch_add(1, std::memory_order_seq_cst);
    bool signalled;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        signalled =
            m_signalled.wait_until(lock, deadline, [&] { return m_signals.load(std::memory_order_seq_cst) != ticket; });
    }
    m_sleepers.fetch_sub(1, std::memory_order_seq_cst);
    return signalled;
}
