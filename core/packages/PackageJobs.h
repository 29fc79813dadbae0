#pragma once
// The job queue as the package code sees it. Compressing the files of a
// package being written and inflating compressed entries run as jobs on the
// engine's job system, which stands above the core: the package code owns
// this small interface and the job system implements it, installing itself
// as GPackageJobs.
//
// While no job queue is installed, the work that needs one is refused with a
// log line (GetPackageJobs): packages are not written and compressed entries
// are not opened; stored entries read as always.
//
// Thread safety: any thread may push, run, wait and ask. A job is pushed by
// one thread at a time and only while it is not active.

#include "core/base/InstalledService.h"

#include <cstdint>

namespace Packages
{
// The groups a thread can wait for; the values are the job system's
// group numbers.
enum EPackageJobGroup : uint8_t
{
    PACKAGE_JOB_GROUP_COMPRESS = 17,
    PACKAGE_JOB_GROUP_UNCOMPRESS = 18
};

// A unit of package work. The pushing code owns the job and keeps it
// until it is no longer active or its group has emptied.
class CPackageJob
{
public:
    // What the queue keeps of a job between pushes; released with the job.
    class IQueueRecord
    {
    public:
        virtual ~IQueueRecord() = default;
    };

    CPackageJob() = default;
    virtual ~CPackageJob() { delete m_queueRecord; }
    CPackageJob(const CPackageJob&) = delete;
    CPackageJob& operator=(const CPackageJob&) = delete;

    // The work; true when it succeeded.
    virtual bool Process() = 0;
    // The job kind's name and colour, for diagnostics only.
    virtual const char* GetName() const = 0;
    virtual uint32_t GetColor() const = 0;

    // --- For the queue only ---
    IQueueRecord* GetQueueRecord() const { return m_queueRecord; }
    // Takes ownership; made at the first push, by the pushing thread.
    void SetQueueRecord(IQueueRecord* record)
    {
        delete m_queueRecord;
        m_queueRecord = record;
    }

private:
    IQueueRecord* m_queueRecord = nullptr; // owned
};

class IPackageJobs
{
public:
    virtual ~IPackageJobs() = default;

    // Queues the job in the group.
    virtual void PushJob(CPackageJob& job, EPackageJobGroup group) = 0;
    // Queues count jobs in the group as one batch.
    virtual void PushJobs(CPackageJob* const* jobs, uint32_t count, EPackageJobGroup group) = 0;
    // Runs one queued job of the package jobs' priority or above on the
    // calling thread; true when it ran one. For threads that wait on a job.
    virtual bool RunQueuedJob() = 0;
    // Until the group has no queued or running job, running jobs meanwhile.
    virtual void Wait(EPackageJobGroup group) = 0;
    // The job is queued or running.
    virtual bool IsJobActive(const CPackageJob& job) const = 0;
};

// The installed job queue, else one that holds no job and runs none.
extern constinit TInstalledService<IPackageJobs> GPackageJobs;

// The installed job queue; null, after a log line naming the refused work,
// while none is installed (work that needs a queue is refused then).
IPackageJobs* GetPackageJobs(const char* work);
} // namespace Packages
