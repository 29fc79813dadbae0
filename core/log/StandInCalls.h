#pragma once
// CStandInCalls (the global GStandInCalls): the record of the calls that the
// stand-ins of later subsystems receive, so that tests can see in which order
// a caller reaches them. Each stand-in stage appends its own name
// ("CPhysicsWorld::PreTick", "CSoundEngine::Tick", ...) while a test has
// started the record; otherwise a call costs one atomic load and records
// nothing, so the game never grows it. It goes with the last stand-in.
//
// Failure: none; names are kept by pointer, so they must be string literals.
// Threads: any thread may record (the sound engine's tick runs in a job);
// the names are kept behind m_lock. Start, Stop and Calls belong to the test's
// thread.

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

class CStandInCalls
{
public:
    // Empties the record and records from now on.
    void Start()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_calls.clear();
        m_recording.store(true, std::memory_order_relaxed);
    }
    // Records no more; what was recorded stays readable.
    void Stop() { m_recording.store(false, std::memory_order_relaxed); }

    void Record(const char* name)
    {
        if (!m_recording.load(std::memory_order_relaxed))
            return;
        std::lock_guard<std::mutex> lock(m_lock);
        m_calls.push_back(name);
    }

    // The names recorded since Start, in the order they came.
    std::vector<std::string> Calls() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return std::vector<std::string>(m_calls.begin(), m_calls.end());
    }

private:
    std::atomic<bool> m_recording{false};
    mutable std::mutex m_lock;
    std::vector<const char*> m_calls; // under m_lock
};

inline CStandInCalls GStandInCalls;
