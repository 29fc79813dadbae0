// The physics kit's thread memory reaches the threads the core starts
// through the thread hooks, installed by linking the library alone.
#include "core/system/SystemThread.h"
#include "platform/havok/HavokThreadHooks.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct SSeen
{
    std::string during; // the kit name while the thread works; "-" for none
};

int NoteKitName(void* seen)
{
    const char* name = GetHavokHookThreadName();
    static_cast<SSeen*>(seen)->during = name ? name : "-";
    return 0;
}

TEST(HavokThreadHooks, RegisterThePackageReaderThreadOnlyWhileItRuns)
{
    const QZSys::SThreadHookList installed = QZSys::GetThreadHooks();
    ASSERT_EQ(installed.count, 1);
    EXPECT_EQ(installed.hooks[0].start, GHavokThreadHooks.start);
    EXPECT_EQ(installed.hooks[0].stop, GHavokThreadHooks.stop);

    struct SCase
    {
        const char* threadName;
        const char* kitName;
    };
    const SCase cases[] = {
        {"AsyncPackages", "Async Packages thread"},
        {"Saving", "-"}, // the other threads register themselves, or not at all
        {"AsyncPackagesX", "-"},
    };
    for (const SCase& c : cases)
    {
        SSeen seen;
        QZSys::ThreadHandle handle = QZSys::NullThreadHandle;
        ASSERT_TRUE(QZSys::CreateThread(handle, nullptr, &NoteKitName, &seen, c.threadName, EngineThreadAttr::Save));
        QZSys::JoinThread(handle, QZSys::InfiniteTimeout);
        QZSys::ForceTerminate(handle);
        EXPECT_EQ(seen.during, c.kitName) << c.threadName;
    }
    EXPECT_EQ(GetHavokHookThreadName(), nullptr); // the starting thread is not touched
}
} // namespace
