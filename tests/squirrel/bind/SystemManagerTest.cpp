// QSystem as scripts see it: the benchmark results file and the quit that
// follows, pause source 1 beside the others, the start-up progress, bullet
// time and the mouse, the audio clock's refusal, and user activity.
#include "engine/input/Client.h"
#include "engine/shell/run/ShellWorldHost.h"
#include "engine/shell/System.h"
#include "squirrel/bind/ScriptWorld.h"
#include "squirrel/bind/SystemManager.h"
#include "tests/squirrel/bind/ManagersFixture.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace
{
// Runs script lines against the process-wide GSystem, GClient and script world, then checks what
// they changed natively. Since those objects outlive a test, SetUp saves the values the scripts
// overwrite and installs the shell's script world, and TearDown puts both back. A test therefore
// sets its own starting values before calling Run or ScriptValue.
class SystemManagerTest : public ScriptManagersTest
{
protected:
    void SetUp() override
    {
        ScriptManagersTest::SetUp();
        // Taken before Install, so that the pointer names the world to put back and not the
        // shell's.
        m_previousWorld = &ScriptWorld();
        GScriptWorld.Install(ShellScriptWorld());
        m_mouseMultiplier = GClient.m_mouseMultiplier;
        m_pauseWord = GSystem.m_pauseWord;
        m_running = GSystem.m_running;
        m_progress = GSystem.GetProgressTarget();
    }
    void TearDown() override
    {
        GSystem.m_pauseWord = m_pauseWord;
        GSystem.m_running = m_running;
        GSystem.SetProgressTarget(m_progress);
        GClient.m_mouseMultiplier = m_mouseMultiplier;
        GScriptWorld.Install(*m_previousWorld);
        // The base goes down last, mirroring SetUp, where it comes up first.
        ScriptManagersTest::TearDown();
    }

    IScriptWorld* m_previousWorld = nullptr;
    float m_mouseMultiplier = 1.0f;
    uint32_t m_pauseWord = 0;
    bool m_running = false;
    float m_progress = 0.0f;
};

} // namespace

TEST_F(SystemManagerTest, BenchmarkResultsFileThenQuit)
{
    // Set by hand so that the false checked below can come only from the script call.
    GSystem.m_running = true;
    ASSERT_TRUE(Run("QSystem.ShutdownBenchmarkMode(59.5, 30, 144.25);"));
    // Each figure has two decimals, so the integer 30 is written as 30.00, and each line ends in
    // CR LF.
    EXPECT_EQ(ReadFile("benchmark_results.txt"),
              "Vexmoor benchmark results:\r\nAverage FPS = 59.50\r\nMin FPS = 30.00\r\nMax FPS = 144.25\r\n");
    EXPECT_FALSE(GSystem.m_running);

    struct SCase
    {
        float value;
        const char* line;
    };
    const SCase cases[] = {
        {5.0f, "Average FPS = 5.00\r\n"}, {0.0f, "Average FPS = 0.00\r\n"}, {1234.567f, "Average FPS = 1234.57\r\n"}};
    for (const SCase& c : cases)
    {
        // The text is copied into a std::string within the same expression, before the returned
        // temporary goes. The 1 and 2 only fill the min and max places.
        const std::string text = SquirrelBind::CQSystem::BenchmarkResultsText(c.value, 1, 2).c_str();
        EXPECT_NE(text.find(c.line), std::string::npos) << text;
    }
}

// Each source is a bit of the pause word and the game is paused while one is set: scripts set 1,
// Pause(2) makes it 3, and the script's unpause leaves 2.
TEST_F(SystemManagerTest, ScriptsPauseOnlyTheirOwnSource)
{
    // The checks compare the whole word, so a bit left by another source would fail them.
    GSystem.m_pauseWord = 0;
    ASSERT_TRUE(Run("QSystem.SetPaused(true);"));
    EXPECT_EQ(GSystem.m_pauseWord, 1u);
    EXPECT_TRUE(ScriptValue("QSystem.IsPaused()").GetBool());
    // The menus hold another source: unpausing leaves it.
    GSystem.Pause(2);
    ASSERT_TRUE(Run("QSystem.SetPaused(false);"));
    EXPECT_EQ(GSystem.m_pauseWord, 2u);
    EXPECT_TRUE(ScriptValue("QSystem.IsPaused()").GetBool());
    GSystem.Unpause(2);
    EXPECT_FALSE(ScriptValue("QSystem.IsPaused()").GetBool());
}

TEST_F(SystemManagerTest, ProgressBulletTimeAndTheMouse)
{
    struct SCase
    {
        float progress;
        float expected;
    };
    // The script's 0 to 1 is mapped to 0.05 to 0.75 of the whole start-up: 0.05 + 0.7 * 0.5 = 0.4.
    for (const SCase& c : {SCase{1.0f, 0.75f}, SCase{0.0f, 0.05f}, SCase{0.5f, 0.4f}})
    {
        ASSERT_TRUE(Run("QSystem.SetInitSquirrelProgress(" + std::to_string(c.progress) + ");"));
        EXPECT_FLOAT_EQ(GSystem.GetProgressTarget(), c.expected) << c.progress;
    }

    GSystem.SetTimeMultiplier(1.0f);
    ASSERT_TRUE(Run("QSystem.SetBulletTime(0.25);"));
    // The mouse gets the reciprocal of the time factor, 1 / 0.25 = 4.
    EXPECT_FLOAT_EQ(GClient.m_mouseMultiplier, 4.0f);
    EXPECT_FLOAT_EQ(ScriptValue("QSystem.GetBulletTime()").GetFloat(), 0.25f);
    EXPECT_FLOAT_EQ(GSystem.GetTimeMultiplier(), 0.25f);
    ASSERT_TRUE(Run("QSystem.SetMouseMultiplier(2);"));
    // A later explicit value replaces the one bullet time set.
    EXPECT_FLOAT_EQ(GClient.m_mouseMultiplier, 2.0f);
}

TEST_F(SystemManagerTest, AudioClockUserActivityAndAnswersWithoutTheirServices)
{
    CTestWorld world; // scripts run only while a world exists
    // No sound engine: the event cannot start, and stopping without one fails.
    EXPECT_FALSE(ScriptValue("QSystem.SetDeltaFromAudio(\"music/level\")").GetBool());
    EXPECT_FALSE(ScriptValue("QSystem.SetDeltaFromAudio(\"\")").GetBool());

    GSystem.m_inputSeen = false;
    GSystem.m_engineTime.store(12.5f);
    ASSERT_TRUE(Run("QSystem.UpdateUserActionTime();"));
    EXPECT_TRUE(ScriptValue("QSystem.UserAction()").GetBool());
    // The activity is stamped with the engine time stored above, 12.5.
    EXPECT_FLOAT_EQ(GSystem.m_userActionTime, 12.5f);

    EXPECT_FALSE(ScriptValue("QSystem.IsRaining()").GetBool());
    // These two calls are checked only for running without a script error.
    ASSERT_TRUE(Run("QSystem.SendXboxEventKillEnemy(\"grunt\", true); QSystem.SendXboxEventSecretFound();"));
}
