// The title menu: its rows and their states, the caption, the profile
// prompt and its errors, the wait for the platform profile and the queued
// notice.
#include "engine/editor/UIDialogValue.h"
#include "engine/render/RenderVars.h"
#include "engine/save/SaveSystem.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIControlLineEdit.h"
#include "platform/steam/UsersSteam.h"
#include "tests/engine/menus/GameMenuWindowsFixture.h"

#include <gtest/gtest.h>

namespace
{
// The user service as the main menu asks it.
class CTestUsers : public CUsersSteam
{
public:
    // GetUserName answers from a field and the other two settable answers work the same way, so a
    // test can change what the menu sees between two frames.
    UniString GetUserName(int) const override { return m_name; }
    // A fixed name unlike the active profile's, so a caption that ends in "Short" shows that the
    // menu asked for the short name.
    UniString GetShortDisplayUserName(int) const override { return UniString(L"Short"); }
    bool IsUsingExternalProfile(int) const override { return m_external; }
    int GetLoadExternalProfileStatus(int) override { return m_status; }

    UniString m_name;
    bool m_external = false;
    // The waiting test uses 1 while the profile is being fetched, 2 once it is there and 3 for a
    // failure. Starting at 2 means that a test which only turns on m_external has a profile that
    // is already loaded.
    int m_status = 2;
};

class GameMenuMainTest : public GameMenuWindowsTest
{
protected:
    void SetUp() override
    {
        GameMenuWindowsTest::SetUp();
        // The tests change m_users after this call and the menu sees the change, so the service
        // refers to this very object. TearDown has to uninstall it before the fixture goes away.
        GUsersService.Install(m_users);
        m_saveCounts[0] = GSaveSystem.m_saveCount;
        m_saveCounts[1] = GSaveSystem.m_saveCountPlus;
        m_profilesDirectory = GSaveSystem.m_profilesDirectory;
        // The old directory is kept above, then replaced, so that counting saves and creating a
        // profile do not depend on what the machine running the tests has on disk.
        GSaveSystem.m_profilesDirectory = String();
        SetCounts(0, 0);
        // Each caption prefix has its own word, so the caption alone tells which branch wrote it.
        // The keys must match the menu's own spelling letter for letter, and the %s in the
        // creation error is filled with the profile name.
        SetTexts({{"UI_menu_new_game", L"New"},
                  {"UI_menu_resume_game", L"Resume"},
                  {"UI_menu_load_game", L"Load"},
                  {"UI_menu_profile", L"Profile"},
                  {"UI_menu_options", L"Options"},
                  {"UI_menu_extras", L"Extras"},
                  {"UI_menu_exit", L"Exit"},
                  {"UI_prefix_profile", L"Profile: "},
                  {"UI_prefix_profile_local", L"Local: "},
                  {"UI_prefix_profile_steam", L"Linked: "},
                  {"UI_label_no_profile", L"No profile"},
                  {"UI_question_profile_name", L"Your name?"},
                  {"UI_profile_allowed_chars", L"abcdefghijklmnopqrstuvwxyz0123456789_-"},
                  {"UI_info_profile_create_error", L"Cannot create %s."},
                  {"UI_label_steam_retriving_data", L"Retrieving"},
                  {"UI_label_steam_error", L"Platform error"},
                  {"UI_info_continue", L"Continue"},
                  {"UI_label_ok", L"Ok"},
                  {"UI_label_cancel", L"Cancel"}});
    }
    void TearDown() override
    {
        // The menus go first, while the user service they ask is still installed.
        CloseAllWindows();
        GUsersService.Uninstall(m_users);
        GSaveSystem.m_saveCount = m_saveCounts[0];
        GSaveSystem.m_saveCountPlus = m_saveCounts[1];
        GSaveSystem.m_profilesDirectory = m_profilesDirectory;
        VDebugEnableCheatsMenu.ForceSet(0);
        VUseSteam.ForceSet(1);
        GameMenuWindowsTest::TearDown();
    }

    // Changes only the counters in memory. A recount from disk overwrites them, which is how the
    // tests tell a recount from a plain refresh of the rows.
    static void SetCounts(int saves, int finalSaves)
    {
        GSaveSystem.m_saveCount = saves;
        GSaveSystem.m_saveCountPlus = finalSaves;
    }

    // Builds the menu directly, without a push through the manager. The constructor already writes
    // the caption and the read-only state, so switches, profile and queued notice must be set
    // before this call.
    Ptr<CGameMenuMain> Main()
    {
        Ptr<CGameMenuMain> main(new CGameMenuMain);
        return main;
    }

    static std::string Caption(CUIWindow& window) { return String::FromLocString(window.m_caption).c_str(); }

    // One message for each open question box; an empty result means that no box is open.
    static std::vector<std::string> Questions()
    {
        std::vector<std::string> texts;
        for (CUIDialogQuestion* question : Open<CUIDialogQuestion>())
            texts.push_back(String::FromLocString(question->m_message).c_str());
        return texts;
    }

    CTestUsers m_users;
    int32_t m_saveCounts[2] = {};
    String m_profilesDirectory;
};

TEST_F(GameMenuMainTest, RowsAndTheirStatesFollowTheSavesAndTheCheatsSwitch)
{
    struct SCase
    {
        int cheats;
        int saves;
        std::vector<std::string> column;
        bool resumeReadOnly;
        bool loadReadOnly;
    };
    // The expected texts carry the two spaces that the menu puts on each side of a row's name.
    // "spacer" is not a text of the menu but the word the loop below writes for a label.
    const std::vector<std::string> rows = {"  New  ",     "  Resume  ", "  Load  ", "  Profile  ",
                                           "  Options  ", "  Extras  ", "spacer",   "  Exit  "};
    std::vector<std::string> withCheats = rows;
    // Index 6 lies just behind "Extras" (index 5), so the cheats row is expected between it and
    // the spacer.
    withCheats.insert(withCheats.begin() + 6, "  CHEATS  ");
    const SCase cases[] = {
        {0, 0, rows, true, true},
        {1, 0, withCheats, true, true},
        {0, 2, rows, false, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "cheats " << c.cheats << ", saves " << c.saves);
        VDebugEnableCheatsMenu.ForceSet(c.cheats);
        Ptr<CGameMenuMain> main = Main();
        // The menu counts the saves on disk (none) as it is built; then the
        // counts change.
        SetCounts(c.saves, 0);
        // Reads the counters as they stand, without counting again: with 2 saves set above, Resume
        // and Load become usable although the disk holds none.
        main->RefreshButtons();
        std::vector<std::string> column;
        for (CUIItem* item : Column(*main))
        {
            // An item that is neither button nor label is recorded as "other", so an unexpected
            // kind of row fails the comparison instead of being passed over.
            if (auto* button = dynamic_cast<CUIControlButton*>(item))
                column.push_back(String::FromLocString(button->GetAsString()).c_str());
            else
                column.push_back(dynamic_cast<CUIControlLabel*>(item) ? "spacer" : "other");
        }
        EXPECT_EQ(column, c.column);
        EXPECT_EQ(Button(*main, main->m_itemResumeGame)->m_readOnly, c.resumeReadOnly);
        EXPECT_EQ(Button(*main, main->m_itemLoadGame)->m_readOnly, c.loadReadOnly);
        EXPECT_FALSE(Button(*main, 0)->m_readOnly);
        EXPECT_FALSE(main->m_readOnly) << "a profile is active: usable at once";
        CloseAllWindows();
    }
}

TEST_F(GameMenuMainTest, TheCaptionNamesTheActiveProfileInCapitals)
{
    struct SCase
    {
        int useSteam;
        bool external;
        const char* caption;
    };
    // Without the platform the plain prefix is used; with it, the prefix depends on whether the
    // profile is an external one.
    const SCase cases[] = {
        {1, false, "Local: TESTER"},
        {0, false, "Profile: TESTER"},
        {1, true, "Linked: TESTER"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.caption);
        VUseSteam.ForceSet(c.useSteam);
        m_users.m_external = c.external;
        Ptr<CGameMenuMain> main = Main();
        EXPECT_EQ(Caption(*main), c.caption);
        // The width is the prefix with its colon and space, plus 20 characters for the name. For
        // "Local: TESTER" the colon is at 5, so 5 + 2 + 20 = 27.
        EXPECT_EQ(main->m_captionMinChars, static_cast<int>(std::string(c.caption).find(':')) + 2 + 20);
        CloseAllWindows();
    }
    // A failed resume: the saves recounted, the rows and the caption written anew.
    Ptr<CGameMenuMain> main = Main();
    EXPECT_TRUE(Button(*main, main->m_itemResumeGame)->m_readOnly);
    SetCounts(3, 0);
    // The event is queued, not delivered on the spot, so the Tick has to come before the checks.
    GEventManager.AsyncEvent(String("refresh_resume_load"), nullptr);
    Tick();
    // The last case left the platform on and the profile external, so this menu was built with the
    // "Linked: " prefix. The refresh writes the plain prefix and the short name instead.
    EXPECT_EQ(Caption(*main), "Profile: Short");
    EXPECT_EQ(GSaveSystem.m_saveCount, 0) << "counted again: no saves on disk";
    EXPECT_TRUE(Button(*main, main->m_itemResumeGame)->m_readOnly);
    // The pointer still holds the object after Destroy, so what is tested is that the menu stops
    // listening, not that its memory is gone.
    main->Destroy();
    // The first event brought the counter down to 0, so it needs a fresh 3; if that value
    // survives, no recount took place.
    SetCounts(3, 0);
    GEventManager.AsyncEvent(String("refresh_resume_load"), nullptr);
    Tick();
    EXPECT_EQ(GSaveSystem.m_saveCount, 3) << "a destroyed menu hears nothing";
}

TEST_F(GameMenuMainTest, WithoutAProfileThePromptAsksForANameUntilOneIsCreated)
{
    // Must come before the menu is built, because the constructor decides there on the caption and
    // on locking the menu.
    GSaveSystem.m_activeProfile = String();
    Ptr<CGameMenuMain> main = Main();
    EXPECT_EQ(Caption(*main), "No profile");
    EXPECT_TRUE(main->m_readOnly);
    // The two steps add up to 0.4 + 0.1 = 0.5 seconds, one on each side of the moment when the
    // prompt opens. The menu stays locked until then.
    Tick(0.4f);
    EXPECT_TRUE(Open<CUIDialogValue>().empty()) << "not before half a second";
    Tick(0.1f);
    std::vector<CUIDialogValue*> prompts = Open<CUIDialogValue>();
    ASSERT_EQ(prompts.size(), 1u);
    CUIDialogValue& prompt = *prompts[0];
    EXPECT_FALSE(main->m_readOnly);
    EXPECT_FALSE(prompt.m_escapeCancels);
    ASSERT_TRUE(prompt.m_cancelButton);
    // The button is present but cannot be pressed, so with Escape switched off too the prompt
    // leaves no way round entering a name.
    EXPECT_TRUE(prompt.m_cancelButton->m_readOnly);
    EXPECT_FALSE(prompt.m_allowEmpty);
    auto* edit = dynamic_cast<CUIControlLineEdit*>(prompt.m_control.Get());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->m_maxChars, 16);
    // The localised list holds small letters only. Each letter becomes a pair, "ab" giving "aAbB",
    // while digits and signs are taken over once and in their order.
    EXPECT_EQ(edit->m_allowedChars, UniString(L"aAbBcCdDeEfFgGhHiIjJkKlLmMnNoOpPqQrRsStTuUvVwWxXyYzZ0123456789_-"))
        << "every listed letter in either case";
    EXPECT_GE(edit->m_caseMode, 1);
    // Fails only if the prompt both takes the key and marks itself for destruction; taking the key
    // without closing is allowed.
    EXPECT_FALSE(prompt.OnKeyEvent(27, true) && prompt.IsDestroyLater()) << "Escape does not cancel";

    // No profiles folder: the creation fails, the error names the name in
    // lower case, and its answer asks again.
    ASSERT_TRUE(edit->SetValueToString(UniString(L"Anna")));
    // Confirms the prompt as its accept button would. The error box is open when the call returns,
    // so no Tick is needed.
    prompt.Action(1);
    EXPECT_EQ(Questions(), std::vector<std::string>{"Cannot create anna."});
    EXPECT_TRUE(GSaveSystem.m_activeProfile.IsEmpty());
    EXPECT_EQ(Caption(*main), "No profile");
    Open<CUIDialogQuestion>()[0]->DestroyLater();
    // The answer is handed straight to the menu. The new prompt opens within the call, without
    // another half second of waiting, and the count of one shows that the first prompt is no
    // longer open.
    main->OnDialogAnswer(0, 0);
    EXPECT_EQ(Open<CUIDialogValue>().size(), 1u) << "asked again";
}

TEST_F(GameMenuMainTest, TheMenuWaitsForThePlatformProfile)
{
    m_users.m_external = true;
    m_users.m_status = 1;
    Ptr<CGameMenuMain> main = Main();
    EXPECT_TRUE(main->m_readOnly);
    Tick(0.5f);
    EXPECT_EQ(Questions(), std::vector<std::string>{"Retrieving"});
    // Each short frame lets the menu ask for the status again while it is still 1; the box must be
    // neither repeated nor closed.
    for (int poll = 0; poll < 3; ++poll)
        Tick(0.05f);
    EXPECT_EQ(Questions(), std::vector<std::string>{"Retrieving"}) << "one box while it loads";
    EXPECT_TRUE(main->m_readOnly);
    m_users.m_status = 3;
    Tick(0.05f);
    // The error takes the place of the waiting box, and the menu is unlocked even though the
    // profile failed to load.
    EXPECT_EQ(Questions(), std::vector<std::string>{"Platform error"});
    EXPECT_FALSE(main->m_readOnly);
    CloseAllWindows();
    // The windows were torn down by force, so the count of open dialogs is set to zero by hand
    // before the next menu starts.
    CUIDialogs::m_dialogsActive = 0;

    m_users.m_status = 1;
    Ptr<CGameMenuMain> loaded = Main();
    Tick(0.5f);
    m_users.m_status = 2;
    Tick(0.05f);
    // On success the waiting box closes by itself and nothing replaces it.
    EXPECT_TRUE(Questions().empty());
    EXPECT_FALSE(loaded->m_readOnly);
}

TEST_F(GameMenuMainTest, AQueuedNoticeShowsOnceAndOtherValuesAreDropped)
{
    struct SCase
    {
        int queued;
        std::vector<std::string> questions;
    };
    const SCase cases[] = {{1, {"Continue"}}, {2, {}}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.queued);
        // The queue is static and outlives any single menu, so it is filled before the menu that
        // should consume it is built.
        CGameMenuMain::m_queuedMainMenuMessage = c.queued;
        Ptr<CGameMenuMain> main = Main();
        EXPECT_TRUE(main->m_readOnly);
        Tick(0.5f);
        EXPECT_EQ(Questions(), c.questions);
        EXPECT_FALSE(main->m_readOnly);
        // -1 means that nothing is queued. The value 2 opens no box but is still taken out, so it
        // cannot reach a later menu.
        EXPECT_EQ(CGameMenuMain::m_queuedMainMenuMessage, -1);
        CloseAllWindows();
        CUIDialogs::m_dialogsActive = 0;
        // A second menu, given the same half second, proves that the first one used up the notice.
        Ptr<CGameMenuMain> next = Main();
        Tick(0.5f);
        EXPECT_TRUE(Questions().empty()) << "once";
        CloseAllWindows();
    }
}
} // namespace
