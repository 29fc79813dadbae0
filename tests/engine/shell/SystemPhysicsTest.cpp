// The shell starts the physics kit before the job system and the package
// reader, whose threads then register with the kit under their names, and
// stops it after them. Shutdown takes the process's globals down, so this
// runs in a test program of its own.
#include "engine/physics/PhysicsEngine.h"
#include "engine/shell/System.h"
#include "platform/havok/KitBaseSystem.h"
#include "squirrel/host/ScriptInterface.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
// The flags under which a thread of that name is registered, once it is (a
// thread registers soon after it starts); -1 when none comes.
int WaitForThreadFlags(const char* name)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int flags = hkMemorySystem::getInstance().findThreadFlags(name);
    while (flags < 0 && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        flags = hkMemorySystem::getInstance().findThreadFlags(name);
    }
    return flags;
}
} // namespace

TEST(SystemPhysics, PreInitStartsTheKitForTheThreadsAndShutdownStopsItAfterThem)
{
    GSystem.PreInit();
    EXPECT_TRUE(hkBaseSystem::isInitialized());
    EXPECT_EQ(hkGetInstalledAllocator(), &GPhysicsEngine.m_memoryAllocator);
    EXPECT_EQ(&hkError::getInstance(), GPhysicsEngine.m_errorHandler);
    EXPECT_EQ(WaitForThreadFlags("job thread"), 3);
    EXPECT_EQ(WaitForThreadFlags("Async Packages thread"), 3);

    GSquirrel.PreInit(0); // shutdown releases the scripts of an open machine
    GSystem.Shutdown();
    EXPECT_FALSE(hkBaseSystem::isInitialized());
    EXPECT_EQ(hkGetInstalledAllocator(), nullptr);
    EXPECT_EQ(GPhysicsEngine.m_errorHandler, nullptr);
    EXPECT_EQ(hkMemorySystem::getInstance().findThreadFlags("job thread"), -1);
    EXPECT_EQ(hkMemorySystem::getInstance().findThreadFlags("Async Packages thread"), -1);
}
