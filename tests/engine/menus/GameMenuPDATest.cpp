// The mission log over an area script: the entries it opens on and pages
// through, the buttons and the info, the reports of read entries, each
// entry's Vuriviru (size, tint, suffix, clock, fade) and its voice-over
// over the sample sounds, stopped at every switch and when the page goes.
#include "engine/menus/GameMenuPDA.h"
#include "engine/render/Render.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/ui/UIControlLabel.h"
#include "platform/soundevent/SoundEvents.h"
#include "tests/engine/menus/GameMenuWindowsFixture.h"
#include "tests/engine/sound/SoundEngineFixture.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Three entries in script order: a (read already, silent), b and c with
// the sample voice-overs.
const char* const ThreeEntries = R"(
    ::area <- {
        qm_Template = { MissionPDA = [
            { VuriviruId = "pda_a", Read = true },
            { VuriviruId = "pda_b", SoundId = "VO/pda/entry_02" },
            { VuriviruId = "pda_c", SoundId = "VO/pda/entry_03", Read = false } ] },
        function SetPDAEntryRead(id) { ::log.push("read " + id); }
    };
)";

// The three entry files share this text, so Playing returns "entry" for whichever of them runs.
// The root takes its colour from its parent here, which lets a test see that the page turns this
// off when it tints the entry.
const char* const EntryXml = R"xml(<object id="entry" timeline_length="1" timeline_loop="1" color_from_parent="1">
  <object id="line" timeline_length="-1" base_size="(0.8,0.1)" text="entry" text_font="vx_20" />
</object>)xml";

// Runs the page against a real sound engine with sample sounds and against entry files that exist
// only in memory. The skin colours and the safe height are fixed so that tint and size can be
// compared with exact values.
class GameMenuPDAPage : public GameMenuWindowsTest
{
protected:
    CTestWorld m_world; // the voice-overs play at its camera (none: the origin)

    void SetUp() override
    {
        GameMenuWindowsTest::SetUp();
        // The driver facts are set before the engine is created, and the sample sounds are
        // installed before Init and LoadBank, which need them.
        SoundEventsTesting::SetDriverFacts(&m_facts);
        GSoundEngine = new CSoundEngine;
        m_sounds.InstallSampleSounds();
        ASSERT_TRUE(GSoundEngine->Init());
        ASSERT_TRUE(GSoundEngine->LoadBank(String("data/sound/vo.fev"), true));
        // Only these three names get a file. A script entry with another name, such as "missing",
        // has nothing to load.
        for (const char* name : {"pda_a", "pda_b", "pda_c"})
            AddFile(GFileSystem.GetDataFolder().c_str() + std::string("\\vuriviru\\") + name + ".aix", EntryXml);
        GGameMenuManager.m_skin->m_colors[GUIWindowColorPrimary] = Primary;
        GGameMenuManager.m_skin->m_colors[GUIWindowColorPrimaryRO] = PrimaryRO;
        // GRender is global, so the old height is kept for TearDown. With 600 an entry's side
        // comes to 0.41 * 600 = 246.
        m_safeHeight = GRender.m_safeHeight;
        GRender.m_safeHeight = 600;
        SetTexts({{"UI_label_pda_first", L"First"},
                  {"UI_label_pda_prev", L"Previous"},
                  {"UI_label_pda_next", L"Next"},
                  {"UI_label_pda_last", L"Last"},
                  {"UI_label_pda_close", L"Close"},
                  {"UI_label_pda_info", L"Entry %i of %i"},
                  {"UI_label_no_pda", L"No entries"}});
        // Empties the script log, so a test's first TakeLog holds only what its own page reported.
        TakeLog();
    }
    void TearDown() override
    {
        // The order matters. A page that goes stops its voice-over and fades its Vuriviru, so the
        // windows close while the sound engine and the Vuriviru manager still work. The textures
        // follow the manager that asked for them, and the driver facts are withdrawn only after
        // the engine that runs on them is deleted.
        CloseAllWindows();
        GVuriviruManager.Shutdown();
        // The entries' textures, which the playing Vuriviru asked for.
        GTexRes.Shutdown();
        GRender.m_safeHeight = m_safeHeight;
        DeleteSoundEngine();
        SoundEventsTesting::SetDriverFacts(nullptr);
        m_sounds.Remove();
        for (const std::string& path : m_files)
            GFileSystem.RemoveVirtualFile(String(path.c_str()));
        GameMenuWindowsTest::TearDown();
    }

    void AddFile(const std::string& path, const std::string& text)
    {
        // A failed assertion returns before the path is noted, so TearDown removes only files that
        // were really added.
        ASSERT_TRUE(GFileSystem.SetVirtualFile(String(path.c_str()), text.data(), uint32_t(text.size())));
        m_files.push_back(path);
    }

    // The four paging buttons, "-" before a read-only one, then the info.
    static std::string Paging(CGameMenuPDA& page)
    {
        // On the last of three entries this gives "First Previous -Next -Last Entry 3 of 3", so
        // one comparison covers texts, button states and info.
        std::string shown;
        for (CUIControlButton* button :
             {page.m_buttonFirst.Get(), page.m_buttonPrevious.Get(), page.m_buttonNext.Get(), page.m_buttonLast.Get()})
            shown += std::string(button->m_readOnly ? "-" : "") + Text(button) + " ";
        return shown + Text(page.m_info.Get());
    }
    static void Press(CGameMenuPDA& page, const Ptr<CUIControlButton>& button)
    {
        // Calls the page's handler directly, without mouse or focus. The page tells its buttons
        // apart by the control it is handed.
        page.OnControlValueChanged(Ptr<CUIControl>(button.Get()));
    }
    // The name of the file that the page's Vuriviru plays; empty for none.
    static std::string Playing(CGameMenuPDA& page)
    {
        // The id comes from the root object in the file, not from the file name. An id of -1,
        // which the page holds when nothing plays, finds no object and gives the empty string.
        const CVuriviruObjectPtr object = GVuriviruManager.GetById(page.m_vuriviruId);
        return object ? object->id.c_str() : "";
    }
    static void Close(CUIWindow& window)
    {
        // With the closing animation off, Destroy need not wait for it, and the pass after it
        // removes the window at once.
        window.m_animateClose = false;
        window.Destroy();
        CUIItem::PerformDestroy();
    }
    static std::vector<std::string> Stops()
    {
        std::vector<std::string> stops;
        // rfind with position 0 matches only at the start of the text, so a call is kept when its
        // name begins with Event::stop, whatever arguments follow.
        for (const std::string& call : SoundEventsTesting::RecordedCalls())
            if (call.rfind("Event::stop", 0) == 0)
                stops.push_back(call);
        return stops;
    }

    // The two colours differ, so a check can tell which of the two skin entries was used.
    static constexpr unsigned Primary = 0xFF10A020u;
    static constexpr unsigned PrimaryRO = 0xFF505050u;
    // The sound layer is given the address of this member, so it has to live until TearDown passes
    // nullptr.
    SoundEventsTesting::SDriverFacts m_facts;
    CSoundTestFiles m_sounds;
    std::vector<std::string> m_files;
    uint32_t m_safeHeight = 0;
};

TEST_F(GameMenuPDAPage, ThreeEntriesOpenOnTheLastAndPageWithTheirInfoButtonsAndReports)
{
    // The page reads the entries while it is built, so the area must be in place first.
    ASSERT_TRUE(Run(ThreeEntries));
    Ptr<CGameMenuPDA> page(new CGameMenuPDA());
    ASSERT_EQ(page->m_entries.Count(), 3u);
    EXPECT_EQ(Paging(*page), "First Previous -Next -Last Entry 3 of 3");
    // Opening on c already counts as reading it. a and b are not shown yet and are not reported.
    EXPECT_EQ(TakeLog(), "read pda_c");

    struct SStep
    {
        const char* button;
        std::string paging;
        std::string log;
    };
    // Each step goes on from the one before: entry 3, then 2, 3, 1, 3 and 2. An entry is reported
    // the first time it is shown, so b appears in the log at the first step and not at the last.
    const SStep steps[] = {
        {"Previous", "First Previous Next Last Entry 2 of 3", "read pda_b"},
        {"Next", "First Previous -Next -Last Entry 3 of 3", ""},
        {"First", "-First -Previous Next Last Entry 1 of 3", ""}, // a was read before the page
        {"Last", "First Previous -Next -Last Entry 3 of 3", ""},
        {"Previous", "First Previous Next Last Entry 2 of 3", ""},
    };
    for (const SStep& step : steps)
    {
        SCOPED_TRACE(step.button);
        const std::string name = step.button;
        Press(*page, name == "Previous" ? page->m_buttonPrevious
                     : name == "Next"   ? page->m_buttonNext
                     : name == "First"  ? page->m_buttonFirst
                                        : page->m_buttonLast);
        EXPECT_EQ(Paging(*page), step.paging);
        EXPECT_EQ(TakeLog(), step.log);
    }
    // a has its mark from the script; b and c got theirs by being shown.
    EXPECT_TRUE(page->m_entries[0].m_read && page->m_entries[1].m_read && page->m_entries[2].m_read);
}

TEST_F(GameMenuPDAPage, AnEntryPlaysItsVuriviruSizedTintedInTheMenuAndItsVoiceOver)
{
    ASSERT_TRUE(Run(ThreeEntries));
    Ptr<CGameMenuPDA> page(new CGameMenuPDA());
    EXPECT_EQ(Playing(*page), "entry");
    const CVuriviruManager::CPlaying* record = GVuriviruManager.FindPlaying(page->m_vuriviruId);
    // The record is dereferenced by all the checks that follow, so the test ends here if nothing
    // plays.
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->m_soundSuffix, String("_menu"));
    EXPECT_TRUE(record->m_useEngineTime);
    EXPECT_TRUE(record->m_useSafeViewport);
    EXPECT_EQ(record->m_zIndex, CGameMenuPDA::EntryZIndex);
    // Both sides come from the safe height, 0.41 * 600 = 246, so the entry is square.
    EXPECT_FLOAT_EQ(record->m_placement.m_size.x, 0.41f * 600.0f);
    EXPECT_FLOAT_EQ(record->m_placement.m_size.y, 0.41f * 600.0f);
    const CVuriviruObjectPtr object = GVuriviruManager.GetById(page->m_vuriviruId);
    // The tint is the primary colour of the skin, and the object stops taking its parent's colour,
    // which the file had asked for.
    EXPECT_EQ(object->colors[0], Primary);
    EXPECT_FALSE(object->color_from_parent);
    // No world, so no camera: the voice-over plays without a place.
    EXPECT_NE(page->m_voiceOverId, 0u);
    // The page opened on c, whose SoundId is VO/pda/entry_03; the sound that plays has the same
    // _menu suffix as the Vuriviru.
    EXPECT_TRUE(GSoundEngine->IsPlayingSoundByName("VO/pda/entry_03_menu", true));

    // Every switch stops the voice-over without its fade and fades the
    // Vuriviru out; the silent entry plays none.
    SoundEventsTesting::StartRecording();
    // The id is kept because the page overwrites its own at the switch, and the old record can be
    // found only by it.
    const int first = page->m_vuriviruId;
    Press(*page, page->m_buttonFirst);
    EXPECT_EQ(Stops(), std::vector<std::string>{"Event::stop 0"});
    const CVuriviruManager::CPlaying* fading = GVuriviruManager.FindPlaying(first);
    // The old Vuriviru may have gone already or may still be fading towards zero; both are right.
    EXPECT_TRUE(fading == nullptr || fading->m_fadeTo == 0.0f);
    EXPECT_NE(page->m_vuriviruId, first);
    EXPECT_EQ(page->m_voiceOverId, 0u);
    // From a to b. The count of stops stays at one because a is silent and leaves nothing to stop.
    Press(*page, page->m_buttonNext);
    EXPECT_TRUE(GSoundEngine->IsPlayingSoundByName("VO/pda/entry_02_menu", true));
    EXPECT_EQ(Stops().size(), 1u) << "no voice-over played before";
    const int second = page->m_vuriviruId;

    // Closing the page ends what plays, however it closes.
    page->m_animateClose = false;
    page->Destroy();
    // The second stop is that of b's voice-over. It comes from Destroy itself, before any
    // PerformDestroy pass, and the page's ids are cleared in the same call.
    EXPECT_EQ(Stops().size(), 2u);
    EXPECT_EQ(page->m_vuriviruId, -1);
    EXPECT_EQ(page->m_voiceOverId, 0u);
    const CVuriviruManager::CPlaying* last = GVuriviruManager.FindPlaying(second);
    EXPECT_TRUE(last == nullptr || last->m_fadeTo == 0.0f);
    SoundEventsTesting::StopRecording();
}

TEST_F(GameMenuPDAPage, AVoiceOverWhoseEventAnotherSoundTookIsLeftAlone)
{
    ASSERT_TRUE(Run(ThreeEntries));
    Ptr<CGameMenuPDA> page(new CGameMenuPDA());
    ASSERT_NE(page->m_voiceOverId, 0u);
    // The voice-over ended and its event went back to the pool: its id
    // names nothing any more, and whatever now plays on the event plays on.
    GSoundEngine->StopAllSounds(true, nullptr);
    // The id is not zero, so the page still believes it has a voice-over, but no playing sound
    // answers to it.
    page->m_voiceOverId = 0xDEADu;
    // Recording starts after StopAllSounds, whose own stops would otherwise be counted against the
    // page.
    SoundEventsTesting::StartRecording();
    Press(*page, page->m_buttonPrevious);
    EXPECT_TRUE(Stops().empty());
    SoundEventsTesting::StopRecording();
}

TEST_F(GameMenuPDAPage, OneEntryNoEntriesAndEntriesThatDoNotStart)
{
    struct SCase
    {
        const char* area;
        std::string paging;
        std::string log;
        bool content;
    };
    // An entry without a Read field counts as unread and is reported. An empty list, a template
    // without a list and no area at all give the same "0 of 0" page. Two of these areas have no
    // SetPDAEntryRead, so the page must come up without it.
    const SCase cases[] = {
        {"{ qm_Template = { MissionPDA = [ { VuriviruId = \"pda_a\" } ] }, "
         "function SetPDAEntryRead(id) { ::log.push(\"read \" + id); } }",
         "-First -Previous -Next -Last Entry 1 of 1", "read pda_a", true},
        {"{ qm_Template = { MissionPDA = [] }, function SetPDAEntryRead(id) { ::log.push(\"read \" + id); } }",
         "-First -Previous -Next -Last Entry 0 of 0", "", false},
        {"{ qm_Template = {} }", "-First -Previous -Next -Last Entry 0 of 0", "", false},
        {"null", "-First -Previous -Next -Last Entry 0 of 0", "", false},
        // A file that does not load: nothing plays, nothing is tinted, and
        // the voice-over and the report still come.
        {"{ qm_Template = { MissionPDA = [ { VuriviruId = \"missing\", SoundId = \"VO/pda/entry_01\" } ] }, "
         "function SetPDAEntryRead(id) { ::log.push(\"read \" + id); } }",
         "-First -Previous -Next -Last Entry 1 of 1", "read missing", true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.area);
        ASSERT_TRUE(Run(std::string("::area <- ") + c.area + ";"));
        Ptr<CGameMenuPDA> page(new CGameMenuPDA());
        EXPECT_EQ(Paging(*page), c.paging);
        EXPECT_EQ(TakeLog(), c.log);
        // The content exists only when there is an entry to show, even one whose file does not
        // load.
        EXPECT_EQ(page->m_content != nullptr, c.content);
        if (!c.content)
        {
            EXPECT_EQ(page->m_shown, -1);
            EXPECT_EQ(page->m_vuriviruId, -1);
            // The centred note in the read-only colour fills the content area.
            auto* column = dynamic_cast<CUIContainerOrder*>(Column(*page)[0]);
            ASSERT_NE(column, nullptr);
            auto* note = dynamic_cast<CUIControlLabel*>(At(*column, 2, 0));
            ASSERT_NE(note, nullptr);
            EXPECT_EQ(Text(note), "No entries");
            EXPECT_EQ(note->m_textColor, PrimaryRO);
        }
        // Picks out the last case by its script text. The entry is shown and counted as 1 of 1,
        // but no Vuriviru gets an id.
        if (std::string(c.area).find("missing") != std::string::npos)
        {
            EXPECT_EQ(page->m_vuriviruId, -1);
            EXPECT_TRUE(GSoundEngine->IsPlayingSoundByName("VO/pda/entry_01_menu", true));
        }
        // Ends this case's voice-over and window before the next area replaces the script that the
        // page was built on.
        Close(*page);
    }
}

TEST_F(GameMenuPDAPage, CloseGoesOneMenuBackAndLeavesThePage)
{
    ASSERT_TRUE(Run(ThreeEntries));
    // The script's stack and the manager's current menu both have to name the mission log, with
    // another menu below it to go back to.
    ASSERT_TRUE(Run("::stack.push(\"ingame\"); ::stack.push(\"pda\");"));
    GGameMenuManager.m_currentMenu = GMenuGameIdPDA;
    Ptr<CGameMenuPDA> page(new CGameMenuPDA());
    // Drops the "read pda_c" that opening the page logged, so the next check sees only what Close
    // does.
    TakeLog();
    Press(*page, page->m_buttonClose);
    EXPECT_EQ(TakeLog(), "Pop");
    EXPECT_TRUE(page->m_readOnly);
    // The page is only marked for destruction here. It is read-only in the meantime, and the
    // pointer held by the test keeps it valid for these checks.
    EXPECT_TRUE(page->IsDestroyLater());
    // The menu that comes back can use this name to focus the button that led here.
    EXPECT_EQ(GGameMenuManager.m_focusReturnMenu, GMenuGameIdPDA);
}
} // namespace
