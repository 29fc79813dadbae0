#pragma once
// CPackageJobQueue: the job system as the package code's job queue. Package
// jobs run at normal priority in their package group; each is run through a
// job-system record that the package job keeps between pushes.
//
// The one instance, GPackageJobQueue, serves GJobSystem and installs itself
// as Packages::GPackageJobs during static initialisation. Every program that
// links the job system links it (the library forces it in).
//
// Thread safety: as CJobSystem.

#include "core/packages/PackageJobs.h"
#include "engine/jobs/Job.h"

class CJobSystem;

class CPackageJobQueue : public Packages::IPackageJobs
{
public:
    // The priority of every package job.
    static constexpr EJobPriority PackageJobPriority = JOB_PRIORITY_NORMAL;

    explicit CPackageJobQueue(CJobSystem& jobSystem)
        : m_jobSystem(jobSystem)
    {
    }

    void PushJob(Packages::CPackageJob& job, Packages::EPackageJobGroup group) override;
    void PushJobs(Packages::CPackageJob* const* jobs, uint32_t count, Packages::EPackageJobGroup group) override;
    bool RunQueuedJob() override;
    void Wait(Packages::EPackageJobGroup group) override;
    bool IsJobActive(const Packages::CPackageJob& job) const override;

private:
    CJobSystem& m_jobSystem;
};

extern CPackageJobQueue GPackageJobQueue;
