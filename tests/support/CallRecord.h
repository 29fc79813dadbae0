#pragma once
// CCallRecord (the global GCallRecord): the record of the calls a test's
// fakes receive, so that a test can see in which order a caller reaches
// them. Each fake appends its own name ("camera.PrePhysicsTick", ...) while
// the test has started the record; otherwise a call records nothing.
//
// Names are kept by pointer, so they must be string literals. Any thread may
// record (the sound engine's tick runs in a job); Start, Stop and Calls
// belong to the test's thread.

#include "core/base/InstalledService.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

class CCallRecord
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

inline CCallRecord GCallRecord;

// A test's own service installed for one scope: the one it replaced comes
// back when the scope ends, also when an assertion leaves it early.
template <class TService>
class TScopedInstall
{
public:
    TScopedInstall(TInstalledService<TService>& hook, TService& service)
        : m_hook(hook)
        , m_replaced(hook.Install(service))
    {
    }
    TScopedInstall(const TScopedInstall&) = delete;
    TScopedInstall& operator=(const TScopedInstall&) = delete;
    ~TScopedInstall() { m_hook.Install(m_replaced); }

private:
    TInstalledService<TService>& m_hook;
    TService& m_replaced;
};
