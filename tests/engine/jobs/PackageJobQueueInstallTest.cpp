// Linking the job system installs it as the package code's job queue: this
// program names nothing of the queue, so only the forced-in installer can
// have installed it.

#include "core/packages/PackageJobs.h"

#include <gtest/gtest.h>

TEST(PackageJobQueue, IsInstalledByLinkingTheJobSystem) { EXPECT_TRUE(Packages::GPackageJobs.IsInstalled()); }
