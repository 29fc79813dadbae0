// CSystem::Shutdown takes the process's globals down, so it runs in a test
// program of its own: a level load still running is asked to stop and joined
// (not killed), and a second Shutdown does nothing. The job system runs, as
// after start-up: the renderer's last frame is a render job.
#include "engine/menus/GameMenuManager.h"
#include "core/system/SystemThread.h"
#include "engine/jobs/JobSystem.h"
#include "engine/shell/System.h"
#include "squirrel/host/ScriptInterface.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
// A load that runs until it is asked to stop, then finishes its work.
class CEndlessLoad : public CThread
{
public:
    void ThreadFunction() override
    {
        m_started.store(true);
        while (!IsStopRequested())
            QZSys::Sleep(1);
        m_finished.store(true);
    }
    std::atomic<bool> m_started{false};
    static inline std::atomic<bool> m_finished{false};
};
} // namespace

TEST(SystemShutdown, StopsARunningLoadCooperativelyAndRunsOnce)
{
    CEndlessLoad* load = new CEndlessLoad();
    load->Run("Loading", EngineThreadAttr::Loading);
    while (!load->m_started.load())
        QZSys::Sleep(1);
    GGameMenuManager.m_loadingThread = load;
    GGameMenuManager.m_loadingState = 2;
    GSquirrel.PreInit(0); // shutdown releases the scripts of an open machine
    GJobSystem.Init();

    GSystem.Shutdown();
    EXPECT_TRUE(CEndlessLoad::m_finished.load()) << "the load ran to its end instead of being killed";
    EXPECT_EQ(GGameMenuManager.m_loadingThread, nullptr);
    EXPECT_EQ(GGameMenuManager.GetLoadingState(), 0);
    EXPECT_TRUE(GGameMenuManager.m_loadAbandoned);
    EXPECT_TRUE(GSystem.m_shutDown);

    GGameMenuManager.m_loadAbandoned = false;
    GSystem.Shutdown();
    EXPECT_FALSE(GGameMenuManager.m_loadAbandoned);
}
