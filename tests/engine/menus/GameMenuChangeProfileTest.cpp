// The change profile window over the real save system in a test folder: the
// sorted list with its descriptions and the buttons' states, the pad keys,
// the activation with its fallback and the wait for a linked profile, the
// name dialog with its rules and outcomes, the deletion, and the order of
// list entries.
#include "engine/menus/GameMenuChangeProfile.h"

#include "core/localisation/LocalisationSettings.h"
#include "engine/console/CVar.h"
#include "engine/editor/UIDialogValue.h"
#include "engine/render/RenderVars.h"
#include "engine/save/SaveSystem.h"
#include "engine/save/SaveSystemHost.h"
#include "engine/ui/UIControlCheckBox.h"
#include "engine/ui/UIControlLineEdit.h"
#include "engine/ui/UIControlListBox.h"
#include "platform/steam/UsersSteam.h"
#include "tests/engine/menus/GameMenuWindowsFixture.h"
#include "tests/engine/save/SaveTestHost.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// The user service as the window asks it.
class CChangeProfileUsers : public CUsersSteam
{
public:
    // The name the window may offer for a new profile, set by each case of the name dialog test.
    UniString GetUserName(int) const override { return m_name; }
    bool IsSignedIn(int) const override { return m_signedIn; }
    int GetLoadExternalProfileStatus(int) override { return m_status; }

    UniString m_name = UniString(L"Player");
    bool m_signedIn = true;
    // Starts at 2, data arrived, so that a linked profile causes no lasting wait unless a test
    // sets 1 for still loading or 3 for failed.
    int m_status = 2;
};

// Decides whether the name edit works in capitals. The window asks while it makes the name dialog,
// so the double needs to be installed only for that call.
class CUpperFontSettings : public ILocalisationSettings
{
public:
    bool FontAlwaysUpper() const override { return m_upper; }
    bool m_upper = true;
};

// The scripts' side of an activation: every profile is taken.
const char* const ChangeProfileScript = R"(
    ::q_World <- {
        qm_User = {
            function CheckAchievements() {}
            qm_Profile = {
                function CreateProfile(name) { ::log.push("CreateProfile " + name); }
                function Load(value) { return true; }
            }
        }
    };
)";

// The C library's character set as the game sets it, for the test's life.
class CUtf8Characters
{
public:
    // With a null name setlocale only reports the current setting. The answer is copied into a
    // string at once, because the next setlocale call may overwrite the memory it points to.
    CUtf8Characters()
    {
        const char* old = std::setlocale(LC_CTYPE, nullptr);
        m_old = old ? old : "C";
        // A system without C.UTF-8 returns null and leaves the setting unchanged. The test must
        // therefore check m_set before it relies on wide names reaching the disk.
        m_set = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
    }
    ~CUtf8Characters() { std::setlocale(LC_CTYPE, m_old.c_str()); }
    bool m_set;

private:
    std::string m_old;
};

// Runs the window on the real GSaveSystem inside a fresh temporary folder, so creating, activating
// and deleting leave actual folders to look at. The globals it changes are saved in SetUp and put
// back in TearDown. The static helpers read the window's controls as plain strings and act through
// the same entry points as its buttons.
class GameMenuChangeProfileTest : public GameMenuWindowsTest
{
protected:
    void SetUp() override
    {
        GameMenuWindowsTest::SetUp();
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // string; it holds the real path afterwards.
        std::string pattern = (fs::temp_directory_path() / "ironvale-profiles-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        // Relative paths now resolve inside the test folder, where the data directory is made
        // below.
        ASSERT_EQ(chdir(m_folder.c_str()), 0);
        setenv("XDG_DATA_HOME", (m_folder + "/xdg").c_str(), 1);
        fs::create_directories(m_folder + "/data");
        fs::create_directories(m_folder + "/local/profiles");
        // The temporary stream is destroyed at the end of the statement, so the file is written
        // and closed before Init runs.
        std::ofstream(m_folder + "/data/binds.cfg") << "// none\r\n";
        std::string local = m_folder + "/local";
        // The host's directory is given with backslashes: "/tmp/x/local" becomes "\tmp\x\local".
        for (char& c : local)
            c = c == '/' ? '\\' : c;
        m_host.m_localDirectory = String(local.c_str());
        // The host must be installed before Init, which sets the save system up for the folder it
        // names.
        GSaveSystemHost.Install(m_host);
        // Taken before Init can change it, and put back by TearDown together with the external
        // flag.
        m_profilesDirectory = GSaveSystem.m_profilesDirectory;
        m_external = GSaveSystem.m_activeProfileIsExternal;
        GSaveSystem.Init();
        // A missing buffer means that Init did not get through, and the tests would then have no
        // save system to work with.
        ASSERT_NE(GSaveSystem.m_archiveBuffer, nullptr);
        // Starts without an active profile, whatever an earlier test left behind.
        GSaveSystem.m_activeProfile = String();
        GSaveSystem.m_activeProfileIsExternal = false;
        GUsersService.Install(m_users);
        ASSERT_TRUE(Run(ChangeProfileScript));
        // Off by default, so that the name dialog has no link check box. The tests about linking
        // or descriptions switch it on before they open a window.
        VUseSteam.ForceSet(0);
        SetTexts({{"UI_menu_profiles", L"Profiles"},
                  {"UI_menu_back", L"Back"},
                  {"UI_label_profile_create", L"Create"},
                  {"UI_label_profile_delete", L"Delete"},
                  {"UI_label_profile_set_active", L"Set active"},
                  {"UI_profile_info_steam", L"Linked"},
                  {"UI_profile_info_local", L"Local"},
                  {"UI_question_profile_name", L"Your name?"},
                  {"UI_question_delete_profile", L"Delete it?"},
                  {"UI_profile_allowed_chars", L"abcdefghijklmnopqrstuvwxyz0123456789_-"},
                  {"UI_info_profile_change_error", L"Cannot activate %s."},
                  {"UI_info_profile_exists", L"%s exists."},
                  {"UI_info_profile_create_error", L"Cannot create %s."},
                  {"UI_info_profile_delete_error", L"Cannot delete %s."},
                  {"UI_label_steam_retriving_data", L"Retrieving"},
                  {"UI_label_steam_error", L"Platform error"},
                  {"UI_label_steam_profile", L"Linked profile"},
                  {"UI_label_ok", L"Ok"},
                  {"UI_label_cancel", L"Cancel"}});
        // Three menus, so that Back and Escape have something to pop. The pad key test sets
        // shorter stacks of its own.
        ASSERT_TRUE(Run("::stack <- [\"main\", \"profile\", \"profile_change\"];"));
        TakeLog();
    }
    void TearDown() override
    {
        // Undoes SetUp from the top down: windows before the services they use, and Cleanup of the
        // save system before its saved directory is put back and its host removed.
        CloseAllWindows();
        GUsersService.Uninstall(m_users);
        GSaveSystem.Cleanup();
        GSaveSystem.m_profilesDirectory = m_profilesDirectory;
        GSaveSystem.m_activeProfileIsExternal = m_external;
        GSaveSystemHost.Uninstall(m_host);
        VUseSteam.ForceSet(1);
        GameMenuWindowsTest::TearDown();
        // With an error_code remove_all reports a failure instead of throwing, so a folder that
        // cannot be removed does not fail the test.
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    // A profile as the save system creates it.
    static void Make(const char* name, bool linked = false)
    {
        // A failed ASSERT leaves only this helper. The test itself goes on with the failure
        // recorded.
        ASSERT_TRUE(GSaveSystem.CreateProfile(String(name), linked)) << name;
    }
    // A profile that cannot be activated: its archive lost, its backup damaged.
    void Lost(const std::string& name) const
    {
        // The folder alone is enough for the profile to be listed, so a test can highlight it and
        // then see its activation fail.
        fs::create_directories(m_folder + "/local/profiles/" + name);
        std::ofstream(m_folder + "/local/profiles/" + name + "/profile.binb") << "not an archive";
    }
    // Looks for the folder under exactly this spelling, so Exists("zed") after typing "Zed" also
    // checks that the folder name was put in small letters.
    bool Exists(const std::string& profile) const { return fs::exists(m_folder + "/local/profiles/" + profile); }

    // The list is filled during construction, so tests read it without a tick.
    static Ptr<CGameMenuChangeProfile> Window() { return Ptr<CGameMenuChangeProfile>(new CGameMenuChangeProfile); }

    static std::string Narrow(const UniString& text) { return String::FromLocString(text).c_str(); }
    // The list's values, captions and descriptions, in order.
    static std::vector<std::string> Values(CGameMenuChangeProfile& window)
    {
        std::vector<std::string> values;
        // The first of an entry's pair is the value, the profile's name in small letters. The
        // second is the caption, the same name in capitals.
        for (const auto& entry : window.m_profilesList->m_entries)
            values.push_back(Narrow(entry.first));
        return values;
    }
    static std::vector<std::string> Captions(CGameMenuChangeProfile& window)
    {
        std::vector<std::string> captions;
        for (const auto& entry : window.m_profilesList->m_entries)
            captions.push_back(Narrow(entry.second));
        return captions;
    }
    static std::vector<std::string> Descriptions(CGameMenuChangeProfile& window)
    {
        std::vector<std::string> descriptions;
        for (const auto& entry : window.m_profilesList->m_entries)
        {
            // Descriptions are kept by value and not by position. "(none)" marks a missing one,
            // which is different from the empty description used while the user service is off.
            const auto* found = window.m_profilesList->m_descriptions.Find(entry.first);
            descriptions.push_back(found ? Narrow(found->second) : "(none)");
        }
        return descriptions;
    }
    static std::string Highlighted(CGameMenuChangeProfile& window)
    {
        return window.m_profilesList->GetAsSimpleString().c_str();
    }
    // Set active and Delete locked, as a pair.
    static std::pair<bool, bool> Locked(CGameMenuChangeProfile& window)
    {
        // Set active comes first and Delete second. Locks(true, true) is the state with the active
        // profile highlighted or with no profile at all.
        return {window.m_buttonSetActive->m_readOnly, window.m_buttonDelete->m_readOnly};
    }
    static void Highlight(CGameMenuChangeProfile& window, const wchar_t* name)
    {
        // The buttons' locks follow within this call; no tick is needed before reading them.
        window.m_profilesList->SetValue(UniString(name));
    }
    // The open questions: id and text.
    static std::vector<std::pair<int, std::string>> Questions()
    {
        // Hides the shared fixture's Questions, which gives the texts only. The ids seen here are
        // 100 for the deletion, 101 for a failed activation, 102 for a service error and -1 for
        // plain messages.
        std::vector<std::pair<int, std::string>> open;
        for (CUIDialogQuestion* question : Open<CUIDialogQuestion>())
            open.emplace_back(question->m_dialogId, Narrow(question->m_message));
        return open;
    }
    static CUIDialogValue* NameDialog()
    {
        const std::vector<CUIDialogValue*> dialogs = Open<CUIDialogValue>();
        // Null both for no dialog and for several, so a result that is not null also shows that
        // just one is open. A closed dialog has to be cleared by PerformDestroy before the next is
        // looked up.
        return dialogs.size() == 1 ? dialogs[0] : nullptr;
    }
    static CUIControlLineEdit* Edit(CUIDialogValue& dialog)
    {
        return dynamic_cast<CUIControlLineEdit*>(dialog.m_control.Get());
    }
    // Types the name into the open dialog and confirms it.
    static void Confirm(const wchar_t* name)
    {
        // The text is set directly and not typed, so the edit's allowed characters do not filter
        // it. That lets a test send the save system names that could not be entered by key.
        CUIDialogValue* dialog = NameDialog();
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(Edit(*dialog)->SetValueToString(UniString(name)));
        // 1 confirms the dialog, 0 cancels it.
        dialog->Action(1);
    }
    static void CloseQuestions()
    {
        // Touches questions only, so an open name dialog survives. DestroyLater merely marks a
        // box, and the call after the loop removes it.
        for (CUIDialogQuestion* question : Open<CUIDialogQuestion>())
            question->DestroyLater();
        CUIItem::PerformDestroy();
    }

    std::string m_folder;
    CTestSaveSystemHost m_host;
    CChangeProfileUsers m_users;
    // This and m_external hold the save system's own values until TearDown.
    String m_profilesDirectory;
    bool m_external = false;
};

using Locks = std::pair<bool, bool>;

// Folders made out of order and in mixed case come out as a, b, c. The active one is highlighted,
// with both of its actions locked.
TEST_F(GameMenuChangeProfileTest, TheListReadsInNameOrderWithTheActiveProfileHighlightedAndItsButtonsLocked)
{
    // Bare folders with nothing in them already count as local profiles, and "A" is listed with
    // the value "a".
    fs::create_directories(m_folder + "/local/profiles/b");
    fs::create_directories(m_folder + "/local/profiles/A");
    Make("c", true);
    // Assigned directly, because the window only reads the name here and nothing needs to be
    // activated.
    GSaveSystem.m_activeProfile = String("b");
    for (const bool steam : {true, false})
    {
        SCOPED_TRACE(steam);
        VUseSteam.ForceSet(steam ? 1 : 0);
        Ptr<CGameMenuChangeProfile> window = Window();
        EXPECT_EQ(Narrow(window->m_caption), "Profiles");
        EXPECT_EQ(Values(*window), (std::vector<std::string>{"a", "b", "c"}));
        EXPECT_EQ(Captions(*window), (std::vector<std::string>{"A", "B", "C"}));
        // Switching the service off empties the descriptions but not the knowledge that a linked
        // profile exists, as the next check shows.
        EXPECT_EQ(Descriptions(*window), steam ? (std::vector<std::string>{"Local", "Local", "Linked"})
                                               : (std::vector<std::string>{"", "", ""}));
        EXPECT_TRUE(window->m_hasExternalProfile);
        EXPECT_EQ(Highlighted(*window), "b");
        EXPECT_EQ(Locked(*window), Locks(true, true));
        EXPECT_FALSE(window->m_buttonCreate->m_readOnly);
        // The order from top to bottom, with Back last.
        EXPECT_EQ(Column(*window), (std::vector<CUIItem*>{window->m_profilesList.Get(), window->m_buttonSetActive.Get(),
                                                          window->m_buttonCreate.Get(), window->m_buttonDelete.Get(),
                                                          Button(*window, window->m_backItem)}));
        EXPECT_TRUE(window->m_visible);

        Highlight(*window, L"c");
        EXPECT_EQ(Locked(*window), Locks(false, false)) << "another profile can be activated or deleted";
        Highlight(*window, L"b");
        EXPECT_EQ(Locked(*window), Locks(true, true));
        CloseAllWindows();
    }
}

// With nothing to activate or delete both buttons stay locked, while a first profile can still be
// made.
TEST_F(GameMenuChangeProfileTest, WithoutProfilesTheListIsEmptyAndCreateAndBackWork)
{
    Ptr<CGameMenuChangeProfile> window = Window();
    EXPECT_TRUE(Values(*window).empty());
    EXPECT_FALSE(window->m_hasExternalProfile);
    EXPECT_EQ(Locked(*window), Locks(true, true));
    // A pressed button reaches the window as a changed control, so this stands for a click on
    // Create.
    window->OnControlValueChanged(Ptr<CUIControl>(window->m_buttonCreate));
    EXPECT_NE(NameDialog(), nullptr);
    CloseAllWindows();

    window = Window();
    Press(*window, window->m_backItem);
    EXPECT_EQ(TakeLog(), "Pop");
    EXPECT_TRUE(window->IsDestroyLater());
}

// A key works on the highlighted profile wherever the focus is, so the focus is put on Back, the
// row furthest from the list. In each case the key must count as handled, even if nothing follows
// from it.
TEST_F(GameMenuChangeProfileTest, ThePadKeysActOnTheHighlightedProfileFromAnyRow)
{
    Make("p");
    Make("q");
    GSaveSystem.m_activeProfile = String("p");
    struct SCase
    {
        const char* name;
        const char* stack;
        const wchar_t* highlighted;
        int key;
        std::string log;
        std::vector<int> dialogs; // the questions' ids, then 99 for a name dialog
    };
    // B and Escape differ on a stack with one menu: B pops it, Escape does not. A and Y do nothing
    // on the active profile p, as their buttons would be locked, while Y on q opens question 100.
    const SCase cases[] = {
        {"A on the active profile is used up", "main profile profile_change", L"p", 182, "", {}},
        {"B pops even where Escape would not", "main", L"p", 183, "Pop", {}},
        {"Escape pops through the base", "main profile profile_change", L"p", 27, "Pop", {}},
        {"Escape keeps the only menu", "main", L"p", 27, "", {}},
        {"X opens the name dialog", "main profile profile_change", L"p", 185, "", {99}},
        {"Y on the active profile is used up", "main profile profile_change", L"p", 184, "", {}},
        {"Y asks to delete another profile", "main profile profile_change", L"q", 184, "", {100}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string stack = "::stack <- [";
        // Splits the names at the blanks and writes them as a script array: "main profile" becomes
        // ["main","profile",]. Squirrel accepts the comma before the bracket.
        for (const char* at = c.stack; *at;)
        {
            const char* end = std::strchr(at, ' ');
            const std::string id(at, end ? end - at : std::strlen(at));
            stack += "\"" + id + "\",";
            // After the last name this lands on the terminating zero, which ends the loop.
            at = end ? end + 1 : at + id.size();
        }
        ASSERT_TRUE(Run(stack + "];"));
        Ptr<CGameMenuChangeProfile> window = Window();
        Highlight(*window, c.highlighted);
        // The focus on the Back row.
        Button(*window, window->m_backItem)->SetGlobalFocus();
        TakeLog();
        EXPECT_TRUE(window->OnKeyEvent(c.key, true));
        EXPECT_EQ(TakeLog(), c.log);
        std::vector<int> dialogs;
        for (const auto& question : Questions())
            dialogs.push_back(question.first);
        if (CUIDialogValue* name = NameDialog())
            dialogs.push_back(name->m_dialogId);
        EXPECT_EQ(dialogs, c.dialogs);
        // None of the keys in the table may change the active profile, not even A.
        EXPECT_EQ(GSaveSystem.m_activeProfile, String("p"));
        CloseAllWindows();
    }
}

// Shows a success and then a failure from the same window. The fallback is the profile active just
// before the attempt, so after p and then q a failure returns to q and not to p.
TEST_F(GameMenuChangeProfileTest, SetActiveActivatesTheHighlightedProfileOrFallsBackToTheOneBefore)
{
    Make("p");
    Make("q");
    Lost("bad");
    // A real activation and not just an assigned name, so the window later has a loaded profile to
    // replace.
    ASSERT_TRUE(GSaveSystem.SetActiveProfile(String("p"), false, false));

    Ptr<CGameMenuChangeProfile> window = Window();
    Highlight(*window, L"q");
    window->OnControlValueChanged(Ptr<CUIControl>(window->m_buttonSetActive));
    EXPECT_EQ(GSaveSystem.m_activeProfile, String("q"));
    EXPECT_EQ(window->m_previousProfile, String("p"));
    EXPECT_EQ(Locked(*window), Locks(true, true)) << "the new active profile is locked";
    EXPECT_TRUE(Questions().empty());
    // Twice the 0.05 s after which a linked profile would be polled for the first time.
    Tick(0.1f);
    EXPECT_FALSE(window->m_retrievingDialog) << "a local profile waits for nothing";

    // A failure goes back to the profile before and names the failed one.
    Highlight(*window, L"bad");
    // Action is called directly here, past the button.
    window->Action(CGameMenuChangeProfile::eActionSetActive);
    EXPECT_EQ(GSaveSystem.m_activeProfile, String("q"));
    EXPECT_EQ(Questions(), (std::vector<std::pair<int, std::string>>{{101, "Cannot activate bad."}}));
    // The highlight leaves "bad" and returns to the active profile, which locks both buttons
    // again.
    EXPECT_EQ(Highlighted(*window), "q");
    EXPECT_EQ(Locked(*window), Locks(true, true));
    CloseAllWindows();

    // With no profile active before, a failure shows nothing.
    Lost("worse");
    // Without a name there is nothing to go back to. The window then shows no message and leaves
    // the highlight on the failed profile.
    GSaveSystem.m_activeProfile = String();
    window = Window();
    Highlight(*window, L"worse");
    window->Action(CGameMenuChangeProfile::eActionSetActive);
    EXPECT_TRUE(GSaveSystem.m_activeProfile.IsEmpty());
    EXPECT_TRUE(Questions().empty());
    EXPECT_EQ(Highlighted(*window), "worse");
}

// Goes through a successful wait and a failed one. A failed wait is repeated without a signed-in
// user, because the sign-in decides which profile stays active after the error is answered.
TEST_F(GameMenuChangeProfileTest, ALinkedProfileIsPolledBehindOneRetrievingBoxUntilItsDataCome)
{
    Make("p");
    Make("linked", true);
    ASSERT_TRUE(GSaveSystem.SetActiveProfile(String("p"), false, false));
    for (const int last : {2, 3})
    {
        SCOPED_TRACE(last);
        for (const bool signedIn : {true, false})
        {
            // The sign-in makes a difference only after a failure, so the successful wait runs
            // once.
            if (last == 2 && !signedIn)
                continue;
            SCOPED_TRACE(signedIn);
            // An earlier round can end with the linked profile active, so each round starts from p
            // again.
            ASSERT_TRUE(GSaveSystem.SetActiveProfile(String("p"), false, false));
            m_users.m_signedIn = signedIn;
            // Status 1 keeps the wait going until the round sets its final status below.
            m_users.m_status = 1;
            Ptr<CGameMenuChangeProfile> window = Window();
            EXPECT_FALSE(window->ProcessEvent(String("other"), nullptr, 0, 0.0f)) << "not the window's event";
            Highlight(*window, L"linked");
            window->Action(CGameMenuChangeProfile::eActionSetActive);
            // The linked profile becomes active at once. The polls that follow only wait for its
            // data.
            ASSERT_TRUE(GSaveSystem.m_activeProfileIsExternal);
            Tick(0.04f);
            EXPECT_FALSE(window->m_retrievingDialog) << "not before 0.05 s";
            // Brings the time to 0.06 s, just past the first poll.
            Tick(0.02f);
            ASSERT_TRUE(window->m_retrievingDialog);
            CUIDialogQuestion* box = window->m_retrievingDialog.Get();
            // Three more polls of 0.06 s each must neither replace the box nor add another.
            for (int poll = 0; poll < 3; ++poll)
                Tick(0.06f);
            EXPECT_EQ(window->m_retrievingDialog.Get(), box) << "one box over the polls";
            EXPECT_EQ(Questions().size(), 1u);
            m_users.m_status = last;
            Tick(0.06f);
            // The window drops its pointer at once, while the box itself is only marked and lives
            // until PerformDestroy. That is why box can still be asked on the next line.
            EXPECT_FALSE(window->m_retrievingDialog);
            EXPECT_TRUE(box->IsDestroyLater());
            Tick(0.06f);
            // Removes the marked box, so that only an error question can be left to count.
            CUIItem::PerformDestroy();
            if (last == 2)
                EXPECT_TRUE(Questions().empty());
            else
            {
                EXPECT_EQ(Questions(), (std::vector<std::pair<int, std::string>>{{102, "Platform error"}}));
                window->OnDialogAnswer(CGameMenuChangeProfile::DialogServiceError, 0);
                // With a signed-in user the answer goes back to p, the profile before. Without one
                // the linked profile stays active and highlighted.
                EXPECT_EQ(GSaveSystem.m_activeProfile, String(signedIn ? "p" : "linked"));
                EXPECT_EQ(Highlighted(*window), signedIn ? "p" : "linked");
            }
            CloseAllWindows();
        }
    }
}

// The user's name is offered unless a profile of exactly that spelling exists. "Alpha" is offered
// beside alpha, but "alpha" leaves the edit empty.
TEST_F(GameMenuChangeProfileTest, TheNameDialogOffersTheUsersNameUnderTheNameRules)
{
    Make("alpha");
    struct SCase
    {
        const char* name;
        const wchar_t* user;
        bool active;
        bool upperFont;
        const char* offered;
    };
    const SCase cases[] = {
        {"a new name is offered", L"Zed", true, false, "Zed"},
        {"an existing name in another case is offered", L"Alpha", true, true, "Alpha"},
        {"an existing name is not offered", L"alpha", false, false, ""},
    };
    CUpperFontSettings upper;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_users.m_name = UniString(c.user);
        GSaveSystem.m_activeProfile = c.active ? String("alpha") : String();
        upper.m_upper = c.upperFont;
        // Installed only around the call that makes the dialog. The double is a local object, so
        // it must be gone again before an ASSERT below can leave the test.
        GLocalisationSettings.Install(upper);
        Ptr<CGameMenuChangeProfile> window = Window();
        window->Action(CGameMenuChangeProfile::eActionCreate);
        GLocalisationSettings.Uninstall(upper);
        CUIDialogValue* dialog = NameDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(window->m_nameDialog.Get(), dialog);
        EXPECT_EQ(dialog->m_dialogId, 99);
        EXPECT_EQ(Narrow(dialog->m_label), "Your name?");
        CUIControlLineEdit* edit = Edit(*dialog);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(Narrow(edit->GetAsString()), c.offered);
        EXPECT_EQ(edit->m_maxChars, 16);
        EXPECT_FALSE(dialog->m_allowEmpty);
        // Mode 2 goes with a font that has capitals only, mode 1 with any other.
        EXPECT_EQ(edit->m_caseMode, c.upperFont ? 2 : 1);
        ASSERT_TRUE(dialog->m_cancelButton);
        EXPECT_EQ(dialog->m_cancelButton->m_readOnly, !c.active) << "no way out without an active profile";
        // Escape follows the Cancel button: without an active profile neither of them closes the
        // dialog.
        EXPECT_EQ(dialog->m_escapeCancels, c.active);
        CloseAllWindows();
    }
}

// Takes one window through the outcomes of the name dialog: a new name, a name already there, a
// cancel and a refused empty name.
TEST_F(GameMenuChangeProfileTest, AConfirmedNameIsCreatedSortedAndHighlightedButNotActivated)
{
    Make("beta");
    Make("alpha");
    GSaveSystem.m_activeProfile = String("beta");
    Ptr<CGameMenuChangeProfile> window = Window();
    window->Action(CGameMenuChangeProfile::eActionCreate);
    Confirm(L"Zed");
    // "Zed" becomes the folder "zed", the value "zed" and the caption "ZED".
    EXPECT_TRUE(Exists("zed"));
    EXPECT_EQ(Values(*window), (std::vector<std::string>{"alpha", "beta", "zed"}));
    EXPECT_EQ(Captions(*window), (std::vector<std::string>{"ALPHA", "BETA", "ZED"}));
    EXPECT_EQ(Highlighted(*window), "zed");
    // The new profile is highlighted but beta is still active, so the new one can be activated or
    // deleted.
    EXPECT_EQ(Locked(*window), Locks(false, false));
    EXPECT_EQ(GSaveSystem.m_activeProfile, String("beta"));
    // The window lets go of the dialog as soon as the profile is made; the dialog itself goes with
    // the next PerformDestroy.
    EXPECT_FALSE(window->m_nameDialog);
    CUIItem::PerformDestroy();
    EXPECT_EQ(NameDialog(), nullptr) << "closed";
    EXPECT_TRUE(Questions().empty());

    // A name there in another case: the dialog stays for another try.
    window->Action(CGameMenuChangeProfile::eActionCreate);
    CUIDialogValue* dialog = NameDialog();
    Confirm(L"ALPHA");
    CUIItem::PerformDestroy();
    EXPECT_EQ(Questions(), (std::vector<std::pair<int, std::string>>{{-1, "ALPHA exists."}}));
    // The same object as before and not a new dialog, so what was typed is not lost.
    EXPECT_EQ(NameDialog(), dialog);
    EXPECT_EQ(window->m_nameDialog.Get(), dialog);
    CloseQuestions();
    // Cancelled: the window lets it go.
    dialog->Action(0);
    EXPECT_FALSE(window->m_nameDialog);

    // An emptied text reaches the save system, which refuses it; the
    // dialog closes with the message.
    window->Action(CGameMenuChangeProfile::eActionCreate);
    Confirm(L"");
    CUIItem::PerformDestroy();
    // The empty name leaves nothing between "create" and the full stop.
    EXPECT_EQ(Questions(), (std::vector<std::pair<int, std::string>>{{-1, "Cannot create ."}}));
    EXPECT_EQ(NameDialog(), nullptr);
    // Still alpha, beta and zed.
    EXPECT_EQ(Values(*window).size(), 3u);
}

// Looks at the allowed characters, at names beyond plain letters and at the comparison with listed
// names. A name that cannot become a folder unchanged has to be refused, not shortened.
TEST_F(GameMenuChangeProfileTest, NamesThatWouldMakeAnotherFolderAreNeverCreated)
{
    // A translation's separators and dots never reach the edit.
    SetTexts({{"UI_profile_allowed_chars", L"abx./:"},
              {"UI_question_profile_name", L"Your name?"},
              {"UI_info_profile_exists", L"%s exists."},
              {"UI_info_profile_create_error", L"Cannot create %s."}});
    // Must be in force before the window reads the folder names, because turning their bytes into
    // wide characters depends on it.
    const CUtf8Characters utf8;
    ASSERT_TRUE(utf8.m_set);
    // C3 84 is the UTF-8 form of a capital A with two dots. The literal is split because b and c
    // are hex digits and would otherwise be read as part of the escape.
    fs::create_directories(m_folder + "/local/profiles/\xC3\x84"
                                      "bc");
    GSaveSystem.m_activeProfile = String("x");
    m_users.m_name = UniString(L"J\u00FCrgen");
    Ptr<CGameMenuChangeProfile> window = Window();
    window->Action(CGameMenuChangeProfile::eActionCreate);
    CUIDialogValue* dialog = NameDialog();
    ASSERT_NE(dialog, nullptr);
    CUIControlLineEdit* edit = Edit(*dialog);
    // From "abx./:" the dot, slash and colon are dropped, and each remaining letter is allowed in
    // both cases.
    EXPECT_EQ(Narrow(edit->m_allowedChars), "aAbBxX");
    // Removes any offered name, so that the edit holds only what is typed next.
    ASSERT_TRUE(edit->SetValueToString(UniString()));
    // Sent character by character, since the filter works on typing: of "../xB" the two dots and
    // the slash are refused and "xB" remains.
    for (const wchar_t c : std::wstring(L"../xB"))
        edit->OnCharEvent(c);
    EXPECT_EQ(Narrow(edit->GetAsString()), "xB") << "only the letters are typed, in either case";

    // The user's name does not become a folder whole: nothing is created
    // under a shortened name.
    ASSERT_TRUE(edit->SetValueToString(UniString(L"J\u00FCrgen")));
    dialog->Action(1);
    CUIItem::PerformDestroy();
    EXPECT_EQ(Questions().size(), 1u);
    // rfind from position 0 tests for a beginning. The text after the J is left out of the
    // comparison because it holds the letter beyond ASCII.
    EXPECT_EQ(Questions()[0].second.rfind("Cannot create J", 0), 0u) << Questions()[0].second;
    // A folder "j" would mean that the name had been cut at its second letter.
    EXPECT_FALSE(Exists("j"));
    CloseQuestions();

    // Another case of a listed name beyond A to Z exists too.
    window->Action(CGameMenuChangeProfile::eActionCreate);
    Confirm(L"\u00E4bc");
    CUIItem::PerformDestroy();
    const std::vector<CUIDialogQuestion*> questions = Open<CUIDialogQuestion>();
    ASSERT_EQ(questions.size(), 1u);
    // The small a with dots matches the listed capital one, so the comparison folds more than A to
    // Z. The message itself puts only b and c in capitals, which gives the mixed spelling.
    EXPECT_EQ(std::wstring(questions[0]->m_message.c_str()), L"\u00E4BC exists.");
    EXPECT_NE(NameDialog(), nullptr) << "open for another try";
}

// While no linked profile exists the check box is set and can be changed. Once there is one it is
// clear and locked, and with the service off it is not made.
TEST_F(GameMenuChangeProfileTest, TheLinkCheckBoxLinksOneProfileOnlyWhileTheUserServiceIsOn)
{
    Make("p");
    GSaveSystem.m_activeProfile = String("p");
    // Switched on before the window is opened and before its name dialog is made.
    VUseSteam.ForceSet(1);
    Ptr<CGameMenuChangeProfile> window = Window();
    window->Action(CGameMenuChangeProfile::eActionCreate);
    ASSERT_TRUE(window->m_externalProfileCheckBox);
    bool checked = false;
    ASSERT_TRUE(window->m_externalProfileCheckBox->GetValueToBool(checked, false));
    EXPECT_TRUE(checked);
    EXPECT_FALSE(window->m_externalProfileCheckBox->m_readOnly);
    Confirm(L"linked");
    EXPECT_TRUE(GSaveSystem.IsProfileSteam(String("linked")));
    EXPECT_TRUE(window->m_hasExternalProfile);
    // In name order "linked" stands before "p".
    EXPECT_EQ(Descriptions(*window), (std::vector<std::string>{"Linked", "Local"}));
    EXPECT_FALSE(window->m_externalProfileCheckBox);
    // Clears the closed dialog. Otherwise the next Confirm would find two dialogs and NameDialog
    // would give null.
    CUIItem::PerformDestroy();

    // A second one cannot be linked.
    window->Action(CGameMenuChangeProfile::eActionCreate);
    ASSERT_TRUE(window->m_externalProfileCheckBox);
    ASSERT_TRUE(window->m_externalProfileCheckBox->GetValueToBool(checked, false));
    EXPECT_FALSE(checked);
    EXPECT_TRUE(window->m_externalProfileCheckBox->m_readOnly);
    Confirm(L"second");
    // The profile is created all the same, just as a local one.
    EXPECT_FALSE(GSaveSystem.IsProfileSteam(String("second")));
    CloseAllWindows();

    VUseSteam.ForceSet(0);
    window = Window();
    window->Action(CGameMenuChangeProfile::eActionCreate);
    EXPECT_FALSE(window->m_externalProfileCheckBox) << "no check box";
    Confirm(L"third");
    EXPECT_FALSE(GSaveSystem.IsProfileSteam(String("third")));
}

// Answer 0 deletes and answer 1 does not. The question comes from the window, but it is the save
// system that refuses to delete the active profile.
TEST_F(GameMenuChangeProfileTest, DeleteAsksFirstAndTheSaveSystemKeepsTheActiveProfile)
{
    Make("p");
    Make("q");
    GSaveSystem.m_activeProfile = String("p");
    Ptr<CGameMenuChangeProfile> window = Window();
    Highlight(*window, L"q");
    window->OnControlValueChanged(Ptr<CUIControl>(window->m_buttonDelete));
    EXPECT_EQ(Questions(), (std::vector<std::pair<int, std::string>>{{100, "Delete it?"}}));
    EXPECT_TRUE(Exists("q")) << "nothing before the answer";
    window->OnDialogAnswer(CGameMenuChangeProfile::DialogDelete, 1);
    EXPECT_TRUE(Exists("q")) << "the second answer deletes nothing";
    window->OnDialogAnswer(CGameMenuChangeProfile::DialogDelete, 0);
    EXPECT_FALSE(Exists("q"));
    EXPECT_EQ(Values(*window), std::vector<std::string>{"p"});
    // With q gone the highlight moves to the one profile left, which is active and therefore
    // locked.
    EXPECT_EQ(Highlighted(*window), "p");
    EXPECT_EQ(Locked(*window), Locks(true, true));
    CloseQuestions();

    // p is active and its Delete button locked, so the action is called directly to reach the
    // refusal.
    window->Action(CGameMenuChangeProfile::eActionDelete);
    // Takes the question away before it is answered by hand, so that the message is the only box
    // left to count.
    CloseQuestions();
    window->OnDialogAnswer(CGameMenuChangeProfile::DialogDelete, 0);
    EXPECT_TRUE(Exists("p"));
    EXPECT_EQ(Questions(), (std::vector<std::pair<int, std::string>>{{-1, "Cannot delete p."}}));
    EXPECT_EQ(Values(*window), std::vector<std::string>{"p"});
}

// The window's list depends on this order. Values are compared first with A to Z folded, and the
// captions decide only when the values are equal.
TEST(GCompareLocStringPairLess, OrdersByValueThenCaptionFoldingOnlyAToZ)
{
    struct SCase
    {
        const wchar_t* a[2];
        const wchar_t* b[2];
        bool less;
        // The result with the two sides exchanged. Both flags false means that neither comes
        // first, as for pairs differing only in the case of A to Z.
        bool greater;
    };
    // '_' before "Z" shows that letters are folded to small ones: '_' is 0x5F, between 'Z' at 0x5A
    // and 'z' at 0x7A. The last case stays unfolded and is ordered by code, 0xC4 before 0xE4. A
    // shorter value comes before a longer one that begins with it.
    const SCase cases[] = {
        {{L"Alpha", L""}, {L"beta", L""}, true, false},
        {{L"alpha", L"X"}, {L"ALPHA", L"Y"}, true, false},
        {{L"alpha", L"x"}, {L"ALPHA", L"X"}, false, false},
        {{L"ab", L""}, {L"abc", L""}, true, false},
        // '_' lies between the capitals and the small letters.
        {{L"_", L""}, {L"Z", L""}, true, false},
        {{L"\u00C4", L""}, {L"\u00E4", L""}, true, false},
    };
    const GCompareLocStringPairLess less;
    for (const SCase& c : cases)
    {
        const TPair<UniString, UniString> a{UniString(c.a[0]), UniString(c.a[1])};
        const TPair<UniString, UniString> b{UniString(c.b[0]), UniString(c.b[1])};
        SCOPED_TRACE(String::FromLocString(a.first).c_str());
        EXPECT_EQ(less(a, b), c.less);
        // Checked in both directions, since an ordering that said true both ways would break a
        // sort.
        EXPECT_EQ(less(b, a), c.greater);
    }
}
} // namespace
