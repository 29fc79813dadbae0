#include "core/packages/PackageJobs.h"

#include "core/log/Log.h"

namespace Packages
{
IPackageJobs* GPackageJobs = nullptr;

IPackageJobs* GetPackageJobs(const char* work)
{
    if (!GPackageJobs)
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Packages: no job queue is installed; %s refused\n", work);
    return GPackageJobs;
}
} // namespace Packages
