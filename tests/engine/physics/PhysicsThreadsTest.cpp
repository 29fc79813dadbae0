// Engine threads register with the physics kit under their names while they
// run: every job worker as "job thread" with persistent and temporary memory.
#include "engine/jobs/JobSystem.h"
#include "platform/havok/KitMemory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
TEST(PhysicsEngine, JobThreadsRegisterWithTheKitWhileTheyRun)
{
    CJobSystem jobs;
    jobs.Init();
    hkMemorySystem& memory = hkMemorySystem::getInstance();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (memory.findThreadFlags("job thread") < 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(memory.findThreadFlags("job thread"), 3);
    jobs.Shutdown();
    EXPECT_EQ(memory.findThreadFlags("job thread"), -1);
}
} // namespace
