#pragma once
// CJobPushCounter: counts the jobs pushed to GJobSystem, by group, while it
// lives (it installs itself as the job system's push observer and removes
// itself when it goes). Tests and benches read how many jobs a stage pushed
// instead of timing anything. Pushes may come from any thread; make and drop
// the counter while no other thread pushes.

#include "engine/jobs/JobSystem.h"

#include <atomic>
#include <cstdint>

class CJobPushCounter final : public IJobPushObserver
{
public:
    CJobPushCounter() { GJobSystem.SetPushObserver(this); }
    ~CJobPushCounter() { GJobSystem.SetPushObserver(nullptr); }
    CJobPushCounter(const CJobPushCounter&) = delete;
    CJobPushCounter& operator=(const CJobPushCounter&) = delete;

    void OnJobPushed(const IJob&, EJobPriority, EJobGroup group) override
    {
        m_byGroup[group].fetch_add(1, std::memory_order_relaxed);
    }
    // The jobs pushed into the group since the counter was made or reset.
    uint32_t Count(EJobGroup group) const { return m_byGroup[group].load(std::memory_order_relaxed); }
    void Reset()
    {
        for (std::atomic<uint32_t>& count : m_byGroup)
            count.store(0, std::memory_order_relaxed);
    }

private:
    std::atomic<uint32_t> m_byGroup[JOB_GROUP_NONE + 1] = {};
};
