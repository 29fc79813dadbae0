/*
 * Gives package code its access to the job queue: a service that falls back to an idle queue until
 * a real one is installed, and a lookup that tells the two apart, so callers can give up before
 * pushing work that would never run.
 */
#include "core/packages/PackageJobs.h"

#include "core/log/Log.h"

namespace Packages
{
namespace
{
// A pushed job is dropped here, so Wait returns at once and no job counts as active; otherwise a
// waiter would hang.
class CNoPackageJobs final : public IPackageJobs
{
public:
    void PushJob(CPackageJob&, EPackageJobGroup) override {}
    void PushJobs(CPackageJob* const*, uint32_t, EPackageJobGroup) override {}
    bool RunQueuedJob() override { return false; }
    void Wait(EPackageJobGroup) override {}
    bool IsJobActive(const CPackageJob&) const override { return false; }
};
CNoPackageJobs GNoPackageJobs;
} // namespace

// Constant-initialised, so the queue may install itself from any static
// constructor.
constinit TInstalledService<IPackageJobs> GPackageJobs{GNoPackageJobs};

IPackageJobs* GetPackageJobs(const char* work)
{
    if (GPackageJobs.IsInstalled())
        return &GPackageJobs.Get();
    GLogSystem.PrintF(nullptr, LOG_ERROR, "Packages: no job queue is installed; %s refused\n", work);
    return nullptr;
}
} // namespace Packages
