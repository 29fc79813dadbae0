// Init on the "Init" thread while the main thread pushes menus: every push
// reaches the script stack once, in the order it was made, whether it was
// queued before Init drained the queue or came after.
#include "core/system/Thread.h"
#include "core/system/ThreadAttr.h"
#include "tests/engine/menus/GameMenuManagerFixture.h"

#include <atomic>

namespace
{
class CInitThread : public CThread
{
protected:
    void ThreadFunction() override { GGameMenuManager.Init(); }
};
} // namespace

TEST_F(GameMenuManagerTest, PushesWhileInitRunsArriveOnceInOrder)
{
    ResetManager();
    constexpr int Pushes = 200;
    CInitThread init;
    init.Run("Init", EngineThreadAttr::Init);
    std::string expected = "Init";
    for (int i = 0; i < Pushes; ++i)
    {
        const String id = String::PrintfToString("menu%d", i);
        EXPECT_TRUE(GGameMenuManager.Push(id, 0));
        expected += std::string(";Push ") + id.c_str() + " 0";
    }
    init.Join();
    EXPECT_TRUE(GGameMenuManager.m_initialized);
    EXPECT_EQ(GGameMenuManager.m_pendingPushes.Count(), 0u);
    EXPECT_EQ(TakeLog(), expected);
}
