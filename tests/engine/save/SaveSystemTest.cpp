// The save system object: its first state, the active profile's folder, the
// names allowed in paths, the mounts and the end of its life.
#include "core/memory/Memory.h"
#include "engine/save/SaveSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace
{

// A new object must start with -1 in its counts, because the counting code takes -1 as "not
// counted yet" while 0 is a real answer, an empty folder.
TEST(SaveSystem, StartsWithItsFileNamesAndUnknownCounts)
{
    const CSaveSystem save;
    // The table holds pointers to the fields, so the loop reads the object itself and not copies
    // of its strings.
    const std::pair<const String*, const char*> names[] = {
        {&save.m_savePrefix, "save_"},
        {&save.m_profileFileName, "profile.bin"},
        {&save.m_globalConfigFileName, "profiles.cfg"},
        {&save.m_configFileName, "config.cfg"},
        {&save.m_bindsFileName, "binds.cfg"},
        {&save.m_defaultBindsPath, "data\\binds.cfg"},
        {&save.m_saveExtension, "bin"},
        {&save.m_profilesDirectory, ""},
        {&save.m_activeProfile, ""},
    };
    for (const auto& [field, expected] : names)
        EXPECT_STREQ(field->c_str(), expected);
    for (int32_t count : {save.m_saveCount, save.m_saveCountPlus, save.m_tempSqbinCount, save.m_savingIconId})
        EXPECT_EQ(count, -1);
    EXPECT_EQ(save.m_archiveBuffer, nullptr);
    EXPECT_EQ(save.m_configBuffer, nullptr);
    EXPECT_EQ(save.m_bindsBuffer, nullptr);
    EXPECT_EQ(save.m_data.m_buffer, nullptr);
    EXPECT_FALSE(save.m_profileDirMounted || save.m_saveDirMounted || save.m_isSaving);
}

TEST(SaveSystem, ActiveProfileFolderIsEmptyWithoutAProfileOrWithAnUnsafeName)
{
    CSaveSystem save;
    // The name is valid here, so the empty result can only come from the missing profiles folder.
    // The next step swaps the two: folder set, name empty.
    save.m_activeProfile = String("bob");
    EXPECT_STREQ(save.GetActiveProfileDirectory().c_str(), "") << "no profiles folder yet";
    save.m_profilesDirectory = String("local\\profiles");
    save.m_activeProfile = StringEmpty;
    EXPECT_STREQ(save.GetActiveProfileDirectory().c_str(), "");
    save.m_activeProfile = String("bob");
    EXPECT_STREQ(save.GetActiveProfileDirectory().c_str(), "local\\profiles\\bob");
    // A player's name that would lead out of the profiles folder forms no path.
    for (const char* name : {"..", "..\\..\\etc", "a/b", "/abs"})
    {
        // "a/b" would stay below the profiles folder, yet it is refused too: the name has to be
        // one path component, not merely a path that does not climb out.
        save.m_activeProfile = String(name);
        EXPECT_STREQ(save.GetActiveProfileDirectory().c_str(), "") << name;
    }
}

TEST(SaveSystem, SafeNamesAreSinglePathComponents)
{
    // Only the exact names "." and ".." are refused, so "..x" passes. Control characters fail,
    // 0x7f included, but the bytes above it pass: "\xc3\xa9" is one UTF-8 letter. Where char is
    // signed those bytes are negative, so a plain "less than 32" test would wrongly refuse them.
    const std::pair<const char*, bool> cases[] = {
        {"bob", true},   {"Bob Smith 2", true}, {"..x", true},   {"quicksave", true}, {"", false},    {".", false},
        {"..", false},   {"a\\b", false},       {"a/b", false},  {"\\root", false},   {"c:x", false}, {"a\nb", false},
        {"a\rb", false}, {"tab\t", false},      {"\x7f", false}, {"\xc3\xa9", true},
    };
    // PrintToString escapes the control characters, which keeps a failure message readable.
    for (const auto& [name, safe] : cases)
        EXPECT_EQ(CSaveSystem::IsSafeName(String(name)), safe) << testing::PrintToString(name);
}

TEST(SaveSystem, NestedMountsOnOneThreadLeaveTheLockFreeForAnother)
{
    CSaveSystem save;
    // The second mount comes before the first is released, so one thread must be able to take the
    // lock twice. Each mount needs its own unmount; with one too few the thread would still hold
    // the lock.
    EXPECT_TRUE(save.MountSaveDataDirRO());
    EXPECT_TRUE(save.MountSaveDataDirRW());
    save.UMountSaveDataDir();
    save.UMountSaveDataDir();
    // Blocks for good if the lock were still held.
    bool mounted = false;
    // This has to be a second thread: the first could enter again even if it still held the lock,
    // and the test would prove nothing.
    std::thread other(
        [&]
        {
            mounted = save.MountSaveDataDirSaveRW(String("level"), String("name"));
            save.UMountSaveDataDirSave();
        });
    // The join also orders the write to the plain bool before the read below.
    other.join();
    EXPECT_TRUE(mounted);
}

TEST(SaveSystem, EachMountSetsItsFlagAndItsUnmountClearsIt)
{
    struct SCase
    {
        const char* name;
        bool (*mount)(CSaveSystem&);
        void (*unmount)(CSaveSystem&);
        // A pointer to member lets each row name the flag it expects, read below as save.*c.flag.
        bool CSaveSystem::*flag;
    };
    const SCase cases[] = {
        {"RO", [](CSaveSystem& s) { return s.MountSaveDataDirRO(); }, [](CSaveSystem& s) { s.UMountSaveDataDir(); },
         &CSaveSystem::m_profileDirMounted},
        {"RW", [](CSaveSystem& s) { return s.MountSaveDataDirRW(); }, [](CSaveSystem& s) { s.UMountSaveDataDir(); },
         &CSaveSystem::m_profileDirMounted},
        {"SaveRO", [](CSaveSystem& s) { return s.MountSaveDataDirSaveRO(String("l")); },
         [](CSaveSystem& s) { s.UMountSaveDataDirSave(); }, &CSaveSystem::m_saveDirMounted},
        {"SaveRW", [](CSaveSystem& s) { return s.MountSaveDataDirSaveRW(String("l"), String("n")); },
         [](CSaveSystem& s) { s.UMountSaveDataDirSave(); }, &CSaveSystem::m_saveDirMounted},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CSaveSystem save;
        EXPECT_TRUE(c.mount(save));
        EXPECT_TRUE(save.*c.flag);
        // The line above showed that the expected flag is set, so this fails exactly when the
        // other one is set as well.
        EXPECT_FALSE(save.m_profileDirMounted && save.m_saveDirMounted) << "one form sets one flag";
        c.unmount(save);
        EXPECT_FALSE(save.*c.flag);
    }
}

TEST(SaveSystem, ReinitForgetsOnlyTheCachedCounts)
{
    CSaveSystem save;
    // The values differ from each other and from -1, so a field that was reset can be told from
    // one left alone.
    save.m_saveCount = 4;
    save.m_saveCountPlus = 2;
    save.m_tempSqbinCount = 3;
    save.m_activeProfile = String("bob");
    save.Reinit();
    EXPECT_EQ(save.m_saveCount, -1);
    EXPECT_EQ(save.m_saveCountPlus, -1);
    EXPECT_EQ(save.m_tempSqbinCount, 3);
    EXPECT_STREQ(save.m_activeProfile.c_str(), "bob");
}

TEST(SaveSystem, CleanupFreesTheWorkBuffersOnce)
{
    CSaveSystem save;
    // Cleanup releases these buffers, so they come from the engine's allocator and not from new or
    // malloc.
    save.m_archiveBuffer = static_cast<char*>(GMalloc(CSaveSystem::ARCHIVE_BUFFER_SIZE));
    save.m_configBuffer = static_cast<char*>(GMalloc(CSaveSystem::CONFIG_BUFFER_SIZE));
    save.m_bindsBuffer = static_cast<char*>(GMalloc(CSaveSystem::CONFIG_BUFFER_SIZE));
    save.Cleanup();
    EXPECT_EQ(save.m_archiveBuffer, nullptr);
    EXPECT_EQ(save.m_configBuffer, nullptr);
    EXPECT_EQ(save.m_bindsBuffer, nullptr);
    // The second call finds null pointers and must do nothing; stale ones would be freed twice.
    save.Cleanup();
}

TEST(SaveSystem, DataWriteAppendsAndGrowsTheOpenSet)
{
    CSaveSystem save;
    const std::string first(10, 'a');
    const std::string second(1500000, 'b');
    ASSERT_TRUE(save.DataWrite(first.data(), unsigned(first.size())));
    // The new capacity is the old capacity plus the incoming size plus 1000000 spare bytes, here 0
    // + 10 + 1000000.
    EXPECT_EQ(save.m_data.m_capacity, 10u + 1000000u);
    ASSERT_TRUE(save.DataWrite(second.data(), unsigned(second.size())));
    // 10 + 1500000 bytes do not fit in 1000010, so the buffer grows again. The sum starts from the
    // old capacity, not from the 10 bytes in use, and gives 3500010.
    EXPECT_EQ(save.m_data.m_capacity, 1000010u + 1500000u + 1000000u);
    // The string is built with an explicit size, so no terminator is needed. The comparison also
    // shows that growing kept the first 10 bytes.
    EXPECT_EQ(std::string(save.GetData(), save.GetDataSize()), first + second);
}

} // namespace

namespace
{
TEST(SaveSystem, ForceCountSavesListsWithShotsAndAnswersTheCachedCount)
{
    struct SCase
    {
        bool kind;
    };
    for (const SCase c : {SCase{false}, SCase{true}})
    {
        CSaveSystem saves;
        // Both counts are known, so CountSaves would answer from them; the forced call must list
        // all the same and replace 5 and 6.
        saves.m_saveCount = 5;
        saves.m_saveCountPlus = 6;
        EXPECT_EQ(saves.ForceCountSaves(c.kind), 0) << c.kind; // the folder holds none
        EXPECT_EQ(saves.m_lastListingType, CSaveSystem::eCountSavesWithShots);
        EXPECT_EQ(saves.m_listings, 1);
        EXPECT_EQ(saves.m_saveCount, 0);
        EXPECT_EQ(saves.m_saveCountPlus, 0);
        // Both counts known: counting lists nothing.
        EXPECT_EQ(saves.CountSaves(!c.kind), 0);
        EXPECT_EQ(saves.m_listings, 1);
    }
}

TEST(SaveSystem, CountSavesListsOnlyWhileACountIsUnknown)
{
    CSaveSystem saves;
    saves.m_saveCount = 3;
    EXPECT_EQ(saves.CountSaves(false), 0); // the plus count is unknown: listed with type 0
    EXPECT_EQ(saves.m_listings, 1);
    EXPECT_EQ(saves.m_lastListingType, CSaveSystem::eCountSavesOnly);
    // The listing left 0 in both counts. Planting a 3 that no listing of this folder would give
    // shows that the next answer comes from the cache.
    saves.m_saveCount = 3;
    EXPECT_EQ(saves.CountSaves(false), 3);
    EXPECT_EQ(saves.m_listings, 1);
}
} // namespace

#if IRONVALE_CHECKED
// The saving thread's state moves forward only; the checked trees stop on a
// step back or a skipped step, naming the rule.
TEST(SaveSystemDeathTest, TheSavingThreadsStateNeverStepsBack)
{
    // The rows are a step back, a repeated state and a skipped one. From 1 only 2 is allowed, and
    // from -1 only 0 or 2.
    const struct
    {
        int from;
        int to;
    } cases[] = {{1, 0}, {1, 1}, {-1, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        // The statement runs in a child process, so its writes to the global object do not reach
        // this one. The pattern holds the source file's name and the text of the condition, so
        // changing either means changing it here.
        EXPECT_DEATH(
            {
                GSaveSystem.m_savingThreadState = c.from;
                GSaveSystem.SetThreadState(c.to);
            },
            "ASSERT! .*SaveRequest\\.cpp\\([0-9]+\\): state == 2 \\|\\| state == m_savingThreadState \\+ 1");
    }
    // Done is reachable from every step.
    for (const int from : {-1, 0, 1, 2})
    {
        GSaveSystem.m_savingThreadState = from;
        GSaveSystem.SetThreadState(2);
    }
    // The loop above ran in this process and left the shared object at 2, from where no lower
    // state can be set, so it is put back to 0 for the tests that follow.
    GSaveSystem.m_savingThreadState = 0;
}
#endif
