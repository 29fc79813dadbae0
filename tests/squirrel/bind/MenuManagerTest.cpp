// QMenu as scripts see it: subtitles as messages, briefings with their key, the loading tick's second
// value, localised-text tests and reading times, the status line logged with its key, and the
// answers that need no menu.
#include "core/files/FileSystem.h"
#include "core/localisation/LocStringParser.h"
#include "core/localisation/LocStringTable.h"
#include "core/system/Thread.h"
#include "engine/menus/GameMenuManager.h"
#include "tests/squirrel/bind/ManagersFixture.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Runs script snippets against the global menu manager and compares its fields, queues and log
// with what the calls should leave. Set-up loads a two-entry text table from a virtual file, so
// keys such as Door resolve without real game data. Each test calls QMenu through Run or
// ScriptValue, then reads GGameMenuManager directly. The manager and the text table are globals
// that outlive a test, so whatever a test changes is put back either at its end or in TearDown.
class MenuManagerTest : public ScriptManagersTest
{
protected:
    void SetUp() override
    {
        ScriptManagersTest::SetUp();
        GGameMenuManager.ClearMessages(true);
        // Texts: one with words, one empty.
        const wchar_t* text = L"AddString(Door, \"the door\") AddString(Blank, \"\")";
        // The file is built as UTF-16 little-endian: the byte order mark FF FE, then each
        // character with its low byte first, so A becomes 41 00. Going byte by byte keeps this
        // independent of the platform's wchar_t size, for characters that fit in 16 bits.
        std::string bytes = "\xFF\xFE";
        for (const wchar_t* c = text; *c; ++c)
        {
            bytes += static_cast<char>(*c & 0xFF);
            bytes += static_cast<char>((*c >> 8) & 0xFF);
        }
        // The virtual file needs the folder and the .uni ending, while ReadFile below gets the
        // bare name; the two must keep matching or the keys are not found.
        m_locPath = StringUniFilesDirectory + "menutest.uni";
        ASSERT_TRUE(GFileSystem.SetVirtualFile(m_locPath, bytes.data(), static_cast<uint32_t>(bytes.size())));
        ASSERT_TRUE(GLocStringTable.ReadFile(String("menutest")));
    }
    // The menu state is cleared while the script host is still open, since the base TearDown
    // closes it. The queued main menu message goes back to -1 here because a test leaves it at 3.
    void TearDown() override
    {
        GLocStringTable.Clear();
        GFileSystem.RemoveVirtualFile(m_locPath);
        GGameMenuManager.ClearMessages(true);
        GGameMenuManager.m_pendingPushes.Clear();
        CGameMenuMain::m_queuedMainMenuMessage = -1;
        ScriptManagersTest::TearDown();
    }

    // The texts, types and agents of the queued lines, then the queue emptied.
    static std::vector<std::string> Queued(const std::string& code)
    {
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and cannot
        // be used in a function that returns one.
        EXPECT_TRUE(Run(code)) << code;
        std::vector<std::string> lines;
        for (const auto& entry : GGameMenuManager.m_messages)
            lines.push_back(std::string(String::FromLocString(entry.second.m_text).c_str()) + " " +
                            std::to_string(entry.second.m_type) + " " + std::to_string(entry.second.m_agentId));
        // Emptying the queue keeps this call's lines out of the next result, so two calls can be
        // compared with each other.
        GGameMenuManager.ClearMessages(true);
        return lines;
    }

    String m_locPath;
};
} // namespace

TEST_F(MenuManagerTest, SubtitlesAreMessagesAndTheLoadingTickHasNoSecondValue)
{
    const std::vector<std::string> message = Queued("QMenu.AddMessage(\"Door\", 5);");
    EXPECT_EQ(message, std::vector<std::string>{"the door 0 5"});
    // The third argument, 99, shows nowhere in the queued line: text, type 0 and agent 5 equal
    // those of AddMessage.
    EXPECT_EQ(Queued("QMenu.AddSubtitle(\"Door\", 5, 99);"), message);

    // While a loading thread runs the ticks keep their values; the one-value
    // tick gives no target.
    struct CIdleThread : CThread
    {
        void ThreadFunction() override {}
    } idle;
    // The thread is not started here; the manager only needs a non-null pointer for the ticks to
    // count. It points to a local, so it is set back to null below before the test returns.
    GGameMenuManager.m_loadingThread = &idle;
    ASSERT_TRUE(Run("QMenu.LoadingTickProgress(0.5, 0.25);"));
    EXPECT_FLOAT_EQ(GGameMenuManager.m_loadingProgress, 0.5f);
    EXPECT_FLOAT_EQ(GGameMenuManager.m_loadingProgressTarget, 0.25f);
    ASSERT_TRUE(Run("QMenu.LoadingTick(0.6);"));
    EXPECT_FLOAT_EQ(GGameMenuManager.m_loadingProgress, 0.6f);
    // The target was 0.25 after the two-value tick, so -1 shows that the one-value tick overwrites
    // it rather than leaving it.
    EXPECT_FLOAT_EQ(GGameMenuManager.m_loadingProgressTarget, -1.0f);
    GGameMenuManager.m_loadingThread = nullptr;
    GGameMenuManager.m_loadingProgress = GGameMenuManager.m_loadingProgressConfirmed = 0.0f;
    // Reset starts the script stack's hide animation.
    ASSERT_TRUE(Run("::hide <- \"\"; ::stack <- { function ClearQueuedEvents() { ::hide += \"clear \"; }, "
                    "function StartHideAnim(all) { ::hide += \"hide \" + all; } };"));
    GGameMenuManager.m_scriptMenuManager = ScriptValue("::stack");
    ASSERT_TRUE(Run("QMenu.Reset(true);"));
    // The string records the order as well as the calls: ClearQueuedEvents adds its word first,
    // then StartHideAnim adds its own with the argument that Reset received.
    EXPECT_EQ(ScriptValue("::hide").GetText(), String("clear hide true"));
    // Drops the manager's hold on the script table while the host that made it is still open.
    GGameMenuManager.m_scriptMenuManager = CScriptObject();
    // The briefing carries the key and its text.
    ASSERT_TRUE(Run("QMenu.AddBriefing(\"Door\", \"intro\", true, 2);"));
    ASSERT_EQ(GGameMenuManager.m_briefings.Count(), 1u);
    const CGameMenuManager::CBriefing& briefing = GGameMenuManager.m_briefings[0];
    EXPECT_EQ(briefing.m_key, String("Door"));
    EXPECT_EQ(briefing.m_text, UniString(L"the door"));
    EXPECT_EQ(briefing.m_extra, String("intro"));
    EXPECT_TRUE(briefing.m_hint);
    EXPECT_EQ(briefing.m_agentId, 2);
}

TEST_F(MenuManagerTest, LocalisedTextTestsAndReadingTimes)
{
    struct SCase
    {
        const char* key;
        bool has;
    };
    // Blank is in the table but its text is empty, and it answers false just like a key that is
    // absent.
    for (const SCase& c : {SCase{"Door", true}, SCase{"Blank", false}, SCase{"Missing", false}, SCase{"", false}})
        EXPECT_EQ(ScriptValue(std::string("QMenu.HasLocString(\"") + c.key + "\")").GetBool(), c.has) << c.key;

    // The reading time of the key's text, at the default word times: 2 s,
    // 0.2 for a word of up to three characters, 0.5 for a longer one.
    struct STimeCase
    {
        const char* key;
        float seconds;
    };
    // The door has one short and one longer word: 2 + 0.2 + 0.5 = 2.7. Blank has no words and
    // keeps the base 2. Missing has no text and is timed as one longer word, 2.5. Without the LOC:
    // prefix the argument itself is timed, so two words also gives 2.7.
    for (const STimeCase& c : {STimeCase{"LOC:Door", 2.7f}, STimeCase{"LOC:Blank", 2.0f},
                               STimeCase{"LOC:Missing", 2.5f}, STimeCase{"two words", 2.7f}})
        EXPECT_FLOAT_EQ(ScriptValue(std::string("QMenu.GetLocStringDefaultTime(\"") + c.key + "\")").GetFloat(),
                        c.seconds)
            << c.key;
}

TEST_F(MenuManagerTest, StatusLineNamesTheKeyAndOtherAnswers)
{
    {
        CWarningLog log(LOG_INFO);
        ASSERT_TRUE(Run("QMenu.SetGameStatus(\"Door\");"));
        // The line holds the key Door and not its text, the door.
        EXPECT_EQ(log.m_lines, std::vector<std::string>{"CMenu::SetGameStatus( Door )\n"});
    }
    EXPECT_FALSE(ScriptValue("QMenu.IsPadOriented()").GetBool());
    ASSERT_TRUE(Run("QMenu.QueueMainMenuMessage(3); QMenu.SetLoadingVideo(\"intro\"); "
                    "QMenu.SetLevelStartsWithChapter(true); QMenu.SetWaitingForAnyKeyDown(true);"));
    EXPECT_EQ(CGameMenuMain::m_queuedMainMenuMessage, 3);
    EXPECT_EQ(GGameMenuManager.m_loadingVideo, String("intro"));
    EXPECT_TRUE(GGameMenuManager.m_levelStartsWithChapter);
    EXPECT_TRUE(GGameMenuManager.m_waitingForAnyKey);
    // These three fields are not covered by TearDown, so they are reset by hand; the queued
    // message is.
    GGameMenuManager.m_loadingVideo = String();
    GGameMenuManager.m_levelStartsWithChapter = false;
    GGameMenuManager.m_waitingForAnyKey = false;

    ASSERT_TRUE(Run("QMenu.BenchmarkCompleted(59.5, 30, 144.25);"));
    // Of the three numbers passed, the last one ends up as the maximum.
    EXPECT_FLOAT_EQ(GGameMenuManager.m_benchmarkFpsMax, 144.25f);
    EXPECT_EQ(ScriptValue("QMenu.GetVideoToPlay()").GetText(), String(""));
}
