// The shell's small services: the scoped timer's log line, the fixed answers
// of the install-progress service, the clipboard through SDL, the custom-log
// names, the single-instance lock and the world's deletions asked for by
// scripts.
#include "core/log/Log.h"
#include "engine/shell/Clipboard.h"
#include "engine/shell/InstanceLock.h"
#include "engine/shell/PlayGo.h"
#include "engine/shell/ScopedTimer.h"
#include "engine/shell/run/ShellWorldHost.h"
#include "squirrel/bind/ScriptWorld.h"
#include "squirrel/bind/SquirrelBind.h"
#include "tests/core/system/PrefFolder.h"
#include "tests/core/system/TempFolder.h"
#include "tests/engine/shell/ShellTestSupport.h"
#include "tests/squirrel/host/ScriptHostFixture.h"
#include "tests/support/TestWorld.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Compares the number of recorded lines before and after each timer's scope, so with period 3 the
// frames 1 to 9 leave 3, 6 and 9 in the list.
TEST(ScopedTimer, LogsOnFramesThatAreMultiplesOfItsPeriod)
{
    CLogRecorder log;
    GLogSystem.TraceLog(&log);
    std::vector<uint32_t> printed;
    for (uint32_t frame = 1; frame <= 9; ++frame)
    {
        GSystem.m_frameNumber = frame;
        const size_t before = log.m_lines.size();
        {
            // The inner block ends the timer's life before the count is read again, since the line
            // comes when the timer goes out of scope.
            CScopedTimer timer("probe", 3);
        }
        if (log.m_lines.size() != before)
            printed.push_back(frame);
    }
    // Detached before the first ASSERT, which can leave the test early while the log system still
    // points at this local recorder.
    GLogSystem.UnTraceLog(&log);
    GSystem.m_frameNumber = 0;
    EXPECT_EQ(printed, (std::vector<uint32_t>{3, 6, 9}));
    ASSERT_FALSE(log.m_lines.empty());
    // "probe: <milliseconds with three decimals> ms"
    const std::string& line = log.m_lines[0].text;
    // In "probe: 0.012 ms" the point is at index 8, so the text from 8 + 4 = 12, past the three
    // decimals, is the unit.
    const size_t point = line.find('.');
    EXPECT_EQ(line.rfind("probe: ", 0), 0u) << line;
    ASSERT_NE(point, std::string::npos) << line;
    EXPECT_EQ(line.substr(point + 4), " ms\n") << line;
    EXPECT_EQ(log.m_lines[0].priority, LOG_INFO);
}

TEST(ScopedTimer, PeriodZeroPrintsEveryTimeInsteadOfDividingByZero)
{
    CLogRecorder log;
    GLogSystem.TraceLog(&log);
    GSystem.m_frameNumber = 5;
    {
        CScopedTimer timer("zero", 0);
    }
    GSystem.m_frameNumber = 0;
    GLogSystem.UnTraceLog(&log);
    EXPECT_EQ(log.m_lines.size(), 1u);
}

TEST(PlayGo, EverythingIsInstalledAndNothingDownloads)
{
    EXPECT_TRUE(GPlayGo.IsLevelAvailable(String("level_one")));
    EXPECT_TRUE(GPlayGo.IsMovieAvailable(String("intro")));
    EXPECT_EQ(GPlayGo.LevelToChunkId(String("level_one")), 0u);
    EXPECT_EQ(GPlayGo.FetchLevelEta(String("level_one")), UINT64_MAX);
    EXPECT_EQ(GPlayGo.GetFirstNotDownloadedChunk(), 0u);
    // Values other than 0 show that a refused progress query leaves both outputs as they were.
    uint64_t done = 7, total = 9;
    EXPECT_FALSE(GPlayGo.FetchLevelProgress(String("level_one"), done, total));
    EXPECT_EQ(done, 7u);
    EXPECT_EQ(total, 9u);
}

TEST(CustomLogs, KeyedByTheAddressOfTheName)
{
    // Two named arrays are separate objects with separate addresses, which two equal string
    // literals need not be.
    static const char name[] = "channel";
    static const char sameText[] = "channel";
    const uint32_t before = GSystem.m_customLogs.Count();
    GSystem.RegisterCustomLog(name);
    // The same address again adds no second entry, while equal text at another address does.
    GSystem.RegisterCustomLog(name);
    EXPECT_EQ(GSystem.m_customLogs.Count(), before + 1);
    GSystem.RegisterCustomLog(sameText);
    EXPECT_EQ(GSystem.m_customLogs.Count(), before + 2);
    GSystem.UnregisterCustomLog(name);
    GSystem.UnregisterCustomLog(sameText);
    EXPECT_EQ(GSystem.m_customLogs.Count(), before);
}

using ClipboardSDL = CShellSDLTest;

TEST_F(ClipboardSDL, TextRoundTripsThroughSDL)
{
    // The characters outside ASCII take two, three and four bytes in UTF-8, so each of these
    // lengths is converted in both directions.
    const UniString text(L"na\u00efve \u20ac \U0001F600");
    Clipboard::CopyText(text, false);
    // SDL hands over a buffer that the caller has to give back with SDL_free.
    char* raw = SDL_GetClipboardText();
    ASSERT_NE(raw, nullptr);
    EXPECT_STREQ(raw, "na\xC3\xAFve \xE2\x82\xAC \xF0\x9F\x98\x80");
    SDL_free(raw);
    EXPECT_TRUE(Clipboard::GetText() == text);
}

TEST_F(ClipboardSDL, MalformedUTF8PastesAsReplacementCharacters)
{
    // 0xC3 opens a two-byte sequence that "(" cannot continue, so the lead byte alone is replaced
    // and "(" is kept. E0 80 80 is an overlong form and becomes one replacement character, not
    // three.
    ASSERT_EQ(SDL_SetClipboardText("a\xC3(\xE0\x80\x80z"), 0);
    EXPECT_TRUE(Clipboard::GetText() == UniString(L"a\uFFFD(\uFFFDz"));
}

using InstanceLock = CTempFolderTest;

TEST_F(InstanceLock, TakenOwnerOnlyAndRefusedToASecondHolder)
{
    const String path(Path("Vexmoor.pid").c_str());
    EXPECT_EQ(TakeInstanceLock(path), EInstanceLock::Taken);
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the file type bits and keeps the permissions: 0600 is read and write for the
    // owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // flock locks belong to the open file: a second open in this process is
    // refused like another process would be.
    EXPECT_EQ(TakeInstanceLock(path), EInstanceLock::HeldElsewhere);
}

TEST_F(InstanceLock, SymbolicLinkIsNotFollowed)
{
    const std::string target = Path("elsewhere");
    const std::string link = Path("Vexmoor.pid");
    // The link's target does not exist, so opening the lock through the link would create it, and
    // the access call below would find it.
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    EXPECT_EQ(TakeInstanceLock(String(link.c_str())), EInstanceLock::Unavailable);
    EXPECT_NE(access(target.c_str(), F_OK), 0) << "nothing was created through the link";
}

using InstanceLockPath = CPrefFolderTest;

// Whether a runtime folder is set or not, the lock is the one file beside the
// log: a start without the variable meets the lock of a start with it. (The
// fixture puts the environment back.)
TEST_F(InstanceLockPath, IsInThePreferenceFolderWhateverTheRuntimeFolder)
{
    setenv("XDG_RUNTIME_DIR", Path("run").c_str(), 1);
    const String withRuntime = GetInstanceLockPath();
    unsetenv("XDG_RUNTIME_DIR");
    const String withoutRuntime = GetInstanceLockPath();

    EXPECT_STREQ(withRuntime.c_str(), PrefPath("Vexmoor.pid").c_str());
    EXPECT_STREQ(withoutRuntime.c_str(), PrefPath("Vexmoor.pid").c_str());
    EXPECT_EQ(TakeInstanceLock(withRuntime), EInstanceLock::Taken);
    // Both strings name one file, and the lock taken by the call before is still held.
    EXPECT_EQ(TakeInstanceLock(withoutRuntime), EInstanceLock::HeldElsewhere);
}

namespace
{
// Reports its own destruction by setting the caller's flag through a reference, so the flag must
// outlive the entity.
class CGoneEntity : public CEntity
{
public:
    explicit CGoneEntity(bool& gone)
        : CEntity(TYPE_DUMMY)
        , m_gone(gone)
    {
    }
    ~CGoneEntity() override { m_gone = true; }
    bool& m_gone;
};
} // namespace

TEST_F(ScriptHostTest, ScriptsHaveTheWorldDeleteItsPendingEntitiesAtOnce)
{
    SquirrelBind::Bind2Squirrel(); // the script API into this test's VM
    GScriptWorld.Install(ShellScriptWorld());
    bool gone = false;
    {
        CTestWorld world;
        // DestroyEntity only queues the entity: the flag stays false until the script call runs
        // the pending deletions.
        world->DestroyEntity(new CGoneEntity(gone));
        ASSERT_FALSE(gone);
        ASSERT_TRUE(RunScript("QMenu.WorldDeletePendingEntities();"));
        EXPECT_TRUE(gone);
        EXPECT_TRUE(world->m_pendingDeletes.Empty());
    }
    GScriptWorld.Reset();
}
