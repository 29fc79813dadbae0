/*
 * Installs small event projects under data/sound/, loads and releases them through the sound
 * engine's bank calls, and compares what the engine counts, lists and logs with what FMOD's event
 * system reports. The bank tests begin with an engine that is already initialised, while the
 * sample data test installs its sounds first and then calls Init itself. A bank is looked up by
 * its file path, but its events are named after the project inside the file, so both names appear
 * in most tests.
 */
#include "engine/sound/SoundBank.h"
#include "engine/sound/SoundEngine.h"
#include "engine/sound/SoundInstance.h"
#include "engine/sound/SoundVars.h"
#include "tests/engine/sound/SoundEngineFixture.h"
#include "tests/support/WarningLog.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
class SoundBanks : public SoundEngineTest
{
protected:
    void SetUp() override
    {
        // The base goes first because the Init below needs the engine it provides. A failed
        // assertion here makes the test framework skip the test body.
        SoundEngineTest::SetUp();
        ASSERT_TRUE(GSoundEngine->Init());
    }
};

// Keeps order and duplicates, so a comparison with a literal list also checks the engine's order.
std::vector<std::string> Names(const TDynArray<String>& names)
{
    std::vector<std::string> out;
    for (const String& name : names)
        out.emplace_back(name.c_str());
    return out;
}

TEST_F(SoundBanks, NullSoundRefusesEveryLoad)
{
    // Both files are installed, so the refusals below cannot come from a missing file. One load
    // passes true and the other false, and neither may get past the null sound setting.
    InstallProject(OneEventProject("global"), OneSound(), "global.fev");
    InstallProject(OneEventProject("other"), OneSound(), "other.fev");
    VNullSound.ForceSet(1);
    EXPECT_FALSE(GSoundEngine->LoadBank(String("data/sound/global.fev"), true));
    EXPECT_FALSE(GSoundEngine->LoadBank(String("data/sound/other.fev"), false));
    EXPECT_EQ(GSoundEngine->GetBankCount(), 0u);
}

TEST_F(SoundBanks, LoadingTwiceAndReleasingOnceReleases)
{
    InstallProject(OneEventProject("other"), OneSound(), "other.fev");
    const String path("data/sound/other.fev");
    // The second load succeeds without adding a reference. The count stays at 1, one release drops
    // the bank, and a further release reports failure.
    ASSERT_TRUE(GSoundEngine->LoadBank(path, false));
    EXPECT_TRUE(GSoundEngine->LoadBank(path, false));
    EXPECT_EQ(GSoundEngine->GetBank(path)->m_referenceCount, 1);
    EXPECT_TRUE(GSoundEngine->ReleaseBank(path));
    EXPECT_EQ(GSoundEngine->GetBank(path), nullptr);
    EXPECT_FALSE(GSoundEngine->ReleaseBank(path));
    FMOD::EventProject* project = nullptr;
    // Asking the event system by project name shows that the project itself is unloaded, beyond
    // the bank's entry in the engine.
    EXPECT_NE(GSoundEngine->GetEventSystem()->getProject("other", &project), FMOD::OK);
}

TEST_F(SoundBanks, AFileThatDoesNotFitIsRefusedWithALog)
{
    const char junk[] = "not a project at all";
    // The size includes the literal's closing zero, 21 bytes in all.
    GFileSystem.SetVirtualFile(String("data/sound/junk.fev"), junk, sizeof(junk));
    m_virtualFiles.push_back("data/sound/junk.fev");
    // The log is created before the load so that it is in place when the refusal is written.
    CWarningLog log;
    EXPECT_FALSE(GSoundEngine->LoadBank(String("data/sound/junk.fev"), true));
    EXPECT_TRUE(log.Has("Event project data/sound/junk.fev refused: not an event project"));
    EXPECT_EQ(GSoundEngine->GetBankCount(), 0u);
}

TEST_F(SoundBanks, ReleasingAProjectDestroysOnlyItsOwnInstances)
{
    InstallProject(OneEventProject("global"), OneSound(), "global.fev");
    ASSERT_TRUE(GSoundEngine->LoadBank(String("data/sound/global.fev"), false));
    // The pointer is not kept, because releasing the bank destroys this instance and the test must
    // not delete it again.
    BoundInstance("global/group/event");
    // "globalx" begins with "global", so matching project names by a bare prefix would destroy
    // this instance too. The match has to end at the slash.
    auto* longer = BoundInstance("globalx/group/event");
    auto* other = BoundInstance("music/menu/credits");
    EXPECT_TRUE(GSoundEngine->ReleaseBank(String("data/sound/global.fev")));
    EXPECT_EQ(GSoundEngine->GetInstanceCount(), 2u);
    // The two that stayed are still registered: deleting them empties the list.
    delete longer;
    delete other;
    EXPECT_EQ(GSoundEngine->GetInstanceCount(), 0u);
}

TEST_F(SoundBanks, EventListNamesNestedGroupsFromTheOutermost)
{
    SoundProjectFile::SProject project = SoundWriter::MakeProject("project", "bank");
    const uint32_t outer = SoundWriter::AddGroup(project, "outer");
    // The last argument makes outer the parent, which gives the inner event the full name
    // project/outer/inner/event. Groups are passed by the index AddGroup returns.
    const uint32_t inner = SoundWriter::AddGroup(project, "inner", static_cast<int32_t>(outer));
    const int sound = static_cast<int>(SoundWriter::AddSound(project, "s.ogg"));
    SoundWriter::AddEvent(project, "top", outer, 0, sound);
    SoundWriter::AddEvent(project, "event", inner, 0, sound);
    project.m_reverbs.push_back({"cave", FMOD::ReverbProperties{}});
    project.m_reverbs.push_back({"hall", FMOD::ReverbProperties{}});
    InstallProject(project, OneSound(), "project.fev");
    ASSERT_TRUE(GSoundEngine->LoadBank(String("data/sound/project.fev"), false));

    TDynArray<String> events;
    EXPECT_TRUE(GSoundEngine->GetAllEventList(events));
    // The lists are compared whole, so a missing, extra or reordered name fails. The project name
    // leads each event, while reverbs are listed by their bare names.
    EXPECT_EQ(Names(events), (std::vector<std::string>{"project/outer/top", "project/outer/inner/event"}));
    TDynArray<String> reverbs;
    EXPECT_TRUE(GSoundEngine->GetAllReverbList(reverbs));
    EXPECT_EQ(Names(reverbs), (std::vector<std::string>{"cave", "hall"}));
}

TEST_F(SoundBanks, EventGroupsLoadAndReleaseByNameWithTheirMessages)
{
    InstallProject(OneEventProject("other"), OneSound(), "other.fev");
    ASSERT_TRUE(GSoundEngine->LoadBank(String("data/sound/other.fev"), false));
    EXPECT_TRUE(GSoundEngine->LoadEventGroup("other", "group"));
    // An empty group name is accepted for a loaded project, whereas an unknown group name is a
    // failure.
    EXPECT_TRUE(GSoundEngine->LoadEventGroup("other", ""));
    EXPECT_FALSE(GSoundEngine->LoadEventGroup("other", "missing"));
    {
        // Loading from an absent project fails without an error line, unlike the release below,
        // which logs one. The block ends this log before the next one is created.
        CWarningLog log(LOG_ERROR);
        EXPECT_FALSE(GSoundEngine->LoadEventGroup("absent", "group"));
        EXPECT_TRUE(log.m_lines.empty());
    }
    EXPECT_TRUE(GSoundEngine->ReleaseEventGroup("other", "group"));
    CWarningLog log(LOG_ERROR);
    EXPECT_FALSE(GSoundEngine->ReleaseEventGroup("absent", "group"));
    EXPECT_FALSE(GSoundEngine->ReleaseEventGroup("other", "missing"));
    EXPECT_EQ(log.m_lines, (std::vector<std::string>{"SND#1: failed to release event group, project absent not found\n",
                                                     "SND#2: failed to release event group missing\n"}));
}

TEST_F(SoundBanks, ReloadingLeavesTheMusicProjectAsItWas)
{
    InstallProject(OneEventProject("music"), OneSound(), "music.fev");
    InstallProject(OneEventProject("other"), OneSound(), "other.fev");
    const String music(CSoundEngine::MusicProject);
    const String other("data/sound/other.fev");
    ASSERT_TRUE(GSoundEngine->LoadBank(music, false));
    ASSERT_TRUE(GSoundEngine->LoadBank(other, false));
    // Taken before the reload, so the comparison afterwards shows that the music project is still
    // the same object, not one loaded afresh.
    FMOD::EventProject* musicProject = GSoundEngine->GetBank(music)->m_project;
    GSoundEngine->ReloadAllBanks();
    EXPECT_EQ(GSoundEngine->GetBank(music)->m_project, musicProject);
    EXPECT_EQ(GSoundEngine->GetBank(music)->m_referenceCount, 1);
    // The other project was released and loaded again.
    EXPECT_EQ(GSoundEngine->GetBank(other)->m_referenceCount, 1);
    // A reloaded project could land at its old address, so differing pointers would prove nothing.
    // The test checks instead that the bank holds the project the event system now returns.
    FMOD::EventProject* reloaded = nullptr;
    ASSERT_EQ(GSoundEngine->GetEventSystem()->getProject("other", &reloaded), FMOD::OK);
    EXPECT_EQ(GSoundEngine->GetBank(other)->m_project, reloaded);
}
} // namespace

namespace
{
using SoundSampleData = SoundEngineTest;

TEST_F(SoundSampleData, ProjectsHoldTheEventsAndCategoriesTheGameNames)
{
    // The sounds must be in place before Init. The test itself loads only gui and music, yet the
    // global events are expected in the list as well.
    InstallSampleSounds();
    ASSERT_TRUE(GSoundEngine->Init());
    ASSERT_TRUE(GSoundEngine->LoadBank(String("data/sound/gui.fev"), true));
    ASSERT_TRUE(GSoundEngine->LoadBank(String(CSoundEngine::MusicProject), true));
    TDynArray<String> events;
    ASSERT_TRUE(GSoundEngine->GetAllEventList(events));
    const std::vector<std::string> names = Names(events);
    // Each name is searched for on its own, so the sample data may hold more events, in whatever
    // order.
    for (const char* name : {"global/category_ducking/gamepaused", "global/category_ducking/gamepausedMovie",
                             "gui/gui/console-in", "gui/gui/console-out", "music/menu/credits"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    // The categories the engine names each have their volume entry; "master",
    // above them all, is reached by its name alone.
    for (const char* category : {"music", "gui", "musiccombat", "guiVO", "cutscene", "hits", "player", "footstep",
                                 "explosion", "ambient", "weapon"})
        EXPECT_TRUE(GSoundEngine->GetCategoryUserVolumes().Find(String(category))) << category;
    EXPECT_FALSE(GSoundEngine->GetCategoryUserVolumes().Find(String("master")));
    // The category rules sit on the ducking group.
    FMOD::EventGroup* ducking = nullptr;
    ASSERT_EQ(GSoundEngine->GetEventSystem()->getGroup("global/category_ducking", false, &ducking), FMOD::OK);
    // Starts at 0 so that a failed query, whose result is not checked, still fails the comparison
    // with 2.
    int rules = 0;
    ducking->getNumProperties(&rules);
    EXPECT_EQ(rules, 2);
}
} // namespace
