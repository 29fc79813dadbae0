// The options page base over a test page with a row of each type and
// recorded hooks: the window and its button bar, the value comparison, the
// change states through the controls, applying with its questions and
// notices, undoing, defaults, option sets, the keep-changes countdown, the
// back keys, and the dialogs a destroyed page leaves.
#include "engine/console/CVar.h"
#include "engine/menus/GameMenuOptionsBase.h"
#include "engine/ui/UIContainerGrid.h"
#include "engine/ui/UIControlCheckBox.h"
#include "engine/ui/UIControlComboBox.h"
#include "tests/engine/menus/GameMenuOptionsFixture.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Gives each switch below its own type record. A bool variable gets a control whose text is "0" or
// "1", which is what the tests type in and compare.
CVar::CVarInformation Flag() { return CVar::CVarInformation("flag", CVar::eTypeBool); }

// One variable per row type, all switches defaulting to off.
CVar VOptionInstant(String("to_instant"), String("0"), 0, Flag());
// Changing its row only fills the control. The variable itself waits until the page is applied.
CVar VOptionDeferred(String("to_deferred"), String("0"), 0, Flag());
// The session types differ in the flag their hook gets: this one asks for ApplySession(false), the
// next for ApplySession(true).
CVar VOptionSession(String("to_session"), String("0"), 0, Flag());
CVar VOptionSessionFull(String("to_session_full"), String("0"), 0, Flag());
CVar VOptionRestart(String("to_restart"), String("0"), 0, Flag());
// The two value and label pairs make this row a combo box, and its default "a" is the first of
// them.
CVar VOptionChoice(String("to_choice"), String("a"), 0,
                   CVar::CVarInformation("choice", TPair<String, String>{String("a"), String("A")},
                                         TPair<String, String>{String("b"), String("B")}));

// These variables are globals shared by all tests, and SetUp and TearDown both walk this list to
// reset them. A new test variable has to be added here, or its value leaks into the next test.
CVar* const TestVars[] = {&VOptionInstant,     &VOptionDeferred, &VOptionSession,
                          &VOptionSessionFull, &VOptionRestart,  &VOptionChoice};

using EVarType = CGameMenuOptionsBase::EVarType;

// One row of a test page. Keeping the type apart from the variable lets a test give any variable
// any type.
struct SRow
{
    CVar* var;
    EVarType type;
};

// A page of the given rows whose hooks write to m_log.
class CTestPage : public CGameMenuOptionsBase
{
public:
    // With create false the page is left without its window, so a test can still add rows,
    // captions or option sets and then call Show itself.
    CTestPage(std::initializer_list<SRow> rows, bool create = true)
        : CGameMenuOptionsBase(UniString(L"Test page"))
    {
        for (const SRow& row : rows)
            AddVar(*row.var, row.var->GetName(), false, row.type, 0, Ptr<CUIControl>(), -1, false);
        // Comes after all rows, as Show builds the controls and the button bar from them. In the
        // constructor body the object is already a CTestPage with its members built, so a hook
        // called from here reaches the overrides below.
        if (create)
            Show();
    }
    // Takes its answers from m_sessionResults, one per call, and succeeds once they are used up.
    // With {false} the first call fails and the next, such as the one that undoes the change,
    // works.
    bool ApplySession(bool full) override
    {
        m_log.push_back(full ? "ApplySession full" : "ApplySession");
        if (m_sessionResults.empty())
            return true;
        const bool result = m_sessionResults.front();
        m_sessionResults.erase(m_sessionResults.begin());
        return result;
    }
    // Logs an edit that is still pending, together with its value. VarChanged logs a variable that
    // has really been written, so the log tells the two apart.
    void VarTempChanged(CVar* var, String value) override
    {
        m_log.push_back("VarTempChanged " + std::string(var->GetName().c_str()) + " " + value.c_str());
    }
    void VarChanged(CVar* var) override { m_log.push_back("VarChanged " + std::string(var->GetName().c_str())); }
    void SetDefault() override { m_log.push_back("SetDefault"); }
    // Joins the entries with ";" and empties the log, so each call tells only what happened since
    // the last one. The fixture's own TakeLog is a different log, where the menu's "Pop" appears.
    std::string TakeLog()
    {
        std::string joined;
        for (const std::string& entry : m_log)
            joined += (joined.empty() ? "" : ";") + entry;
        m_log.clear();
        return joined;
    }

    std::vector<std::string> m_log;
    std::vector<bool> m_sessionResults; // answers of the next ApplySession calls; then true
};

// Runs every test with the variables at their defaults and the menu stack at options/test. Edit
// and Press go through the page's controls as a player would, Usable and Closed sum up the
// resulting state, so most tests are a sequence of edits, presses and short comparisons.
class GameMenuOptionsBase : public GameMenuOptionsTest
{
protected:
    void SetUp() override
    {
        GameMenuOptionsTest::SetUp();
        for (CVar* var : TestVars)
            var->ForceSet(var->GetDefault());
        ASSERT_TRUE(Run("::stack <- [\"main\", \"options\", \"options/test\"];"));
        // Has to name the top of the script's stack, so that manager and scripts agree on the open
        // menu.
        GGameMenuManager.m_currentMenu = String("options/test");
    }
    void TearDown() override
    {
        // Closes the pages before the variables are reset, so no open page is left over them, and
        // only then does the base fixture go down.
        CloseAllWindows();
        for (CVar* var : TestVars)
            var->ForceSet(var->GetDefault());
        GameMenuOptionsTest::TearDown();
    }

    static Ptr<CUIControl> Control(CGameMenuOptionsBase& page, CVar& var)
    {
        const CGameMenuOptionsBase::CVarInfo* info = page.FindVar(&var);
        // A variable without a row gives a null control, which Edit turns into a failure.
        return info ? info->control : Ptr<CUIControl>();
    }
    // The player's edit: the row's control takes the text.
    static void Edit(CGameMenuOptionsBase& page, CVar& var, const wchar_t* text)
    {
        Ptr<CUIControl> control = Control(page, var);
        ASSERT_TRUE(control);
        // Setting the control's value raises the same change notice as a player's edit, and from
        // there the page writes the variable or marks the row as pending.
        control->SetValue(UniString(text));
    }
    static void Press(CGameMenuOptionsBase& page, const Ptr<CUIControlButton>& button)
    {
        ASSERT_TRUE(button);
        // The handler is called directly and would skip the lock of a greyed button, so the lock
        // is checked here first. A fatal assertion in a helper leaves only the helper, and the
        // test goes on.
        ASSERT_FALSE(button->m_readOnly);
        page.OnControlValueChanged(Ptr<CUIControl>(button));
    }
    // Which of Default, OK, Apply and Cancel take a press ("-": no button).
    static std::string Usable(CGameMenuOptionsBase& page)
    {
        std::string usable;
        // Gives one character per button in the order Default, OK, Apply, Cancel: "1101" means
        // that only Apply is locked, "00-1" that the page has no Apply button and only Cancel can
        // be pressed.
        for (const Ptr<CUIControlButton>* button :
             {&page.m_defaultButton, &page.m_okButton, &page.m_applyButton, &page.m_cancelButton})
            usable += !*button ? '-' : (*button)->m_readOnly ? '0' : '1';
        return usable;
    }
    // A page that closes is locked at once and destroyed later, so both marks are needed to call
    // it closed.
    static bool Closed(CGameMenuOptionsBase& page) { return page.m_readOnly && page.IsDestroyLater(); }
};

TEST_F(GameMenuOptionsBase, TheWindowTakesThePageStyleAndTheBarItsPlace)
{
    Ptr<CTestPage> page(new CTestPage({{&VOptionInstant, CGameMenuOptionsBase::EVT_Instant}}));
    EXPECT_EQ(page->m_flags, 232);
    EXPECT_EQ(page->m_align, 2050);
    auto* content = dynamic_cast<CUIContainerGrid*>(page->m_container.Get());
    ASSERT_NE(content, nullptr);
    const auto* bar = content->m_childExtraInfo.Find(Ptr<CUIItem>(page->m_buttonBar));
    ASSERT_NE(bar, nullptr);
    // The stored alignment is in normalised form, so the expected value has to pass through the
    // same function before the two are compared.
    EXPECT_EQ(bar->second.m_align, CUIContainerGrid::NormaliseAlign(4098));
    EXPECT_EQ(page->m_contentItem, Ptr<CUIItem>(Control(*page, VOptionInstant)->m_parent));
}

// Apply is there only if some row is of type deferred or session. Full session and restart rows
// alone leave it out, so on such a page the OK button is the way to apply.
TEST_F(GameMenuOptionsBase, TheBarHoldsApplyOnlyForDeferredAndSessionRows)
{
    struct SCase
    {
        const char* name;
        std::vector<SRow> rows;
        bool apply;
    };
    const SCase cases[] = {
        {"instant rows only", {{&VOptionInstant, CGameMenuOptionsBase::EVT_Instant}}, false},
        {"a deferred row",
         {{&VOptionInstant, CGameMenuOptionsBase::EVT_Instant}, {&VOptionDeferred, CGameMenuOptionsBase::EVT_Deferred}},
         true},
        {"a session row", {{&VOptionSession, CGameMenuOptionsBase::EVT_Session}}, true},
        {"full session and restart rows",
         {{&VOptionSessionFull, CGameMenuOptionsBase::EVT_SessionFull},
          {&VOptionRestart, CGameMenuOptionsBase::EVT_Restart}},
         false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ptr<CTestPage> page(new CTestPage({}, false));
        // The rows are added one by one because the page was created without Show. The bar depends
        // on the types known when Show runs.
        for (const SRow& row : c.rows)
            page->AddVar(*row.var, row.var->GetName(), false, row.type, 0, Ptr<CUIControl>(), -1, false);
        page->Show();
        // The cells are keyed by item, so they are sorted by column to get the order from left to
        // right. This needs columns numbered from 0 without gaps.
        std::vector<CUIItem*> bar(page->m_buttonBar->m_childExtraInfo.Count());
        for (const auto& cell : page->m_buttonBar->m_childExtraInfo)
            bar[size_t(cell.second.m_column)] = cell.first.Get();
        std::vector<CUIItem*> expected = {page->m_defaultButton.Get(), page->m_okButton.Get()};
        if (c.apply)
            expected.push_back(page->m_applyButton.Get());
        expected.push_back(page->m_cancelButton.Get());
        EXPECT_EQ(bar, expected);
        EXPECT_EQ(bool(page->m_applyButton), c.apply);
        // Every row at its default: only Cancel takes a press.
        EXPECT_EQ(Usable(*page), c.apply ? "0001" : "00-1");
        // The caption has two blanks on each side. No text was set for this key, and it then shows
        // as the key in angle brackets.
        EXPECT_EQ(page->m_okButton->GetAsString(), UniString(L"  <UI_label_ok>  "));
        CloseAllWindows();
    }
}

TEST_F(GameMenuOptionsBase, RowsTakeTheirCaptionsHintsAndComboSizes)
{
    SetOptionTexts({{"to_instant", L"Instant"}, {"to_instant_hint", L"Instant hint"}, {"to_choice", L"Choice"}});
    Ptr<CTestPage> page(new CTestPage({}, false));
    CGameMenuOptionsBase::CVarInfo* first = page->AddVar(
        VOptionInstant, String("to_instant"), true, CGameMenuOptionsBase::EVT_Instant, 0, Ptr<CUIControl>(), -1, false);
    page->AddVar(VOptionChoice, String("to_choice"), false, CGameMenuOptionsBase::EVT_Deferred, 0, Ptr<CUIControl>(),
                 -1, false);
    // The same variable again keeps its one record, at the same place.
    CGameMenuOptionsBase::CVarInfo* again =
        page->AddVar(VOptionInstant, String("to_instant"), false, CGameMenuOptionsBase::EVT_Deferred, 0,
                     Ptr<CUIControl>(), -1, false);
    // Adding a variable twice changes its record instead of making a second one: the type of the
    // last call wins, while each call still adds a row, hence two records and three rows below.
    EXPECT_EQ(first, again);
    EXPECT_EQ(page->m_vars.size(), 2u);
    EXPECT_EQ(first->type, CGameMenuOptionsBase::EVT_Deferred);
    page->Show();

    ASSERT_EQ(page->m_rows.Count(), 3u);
    // Two blanks stand before the caption of a row added with true as the third argument.
    EXPECT_EQ(page->m_rows[0].caption, UniString(L"  Instant"));
    EXPECT_EQ(page->m_rows[0].hint, UniString(L"Instant hint"));
    EXPECT_EQ(page->m_rows[1].hint, UniString()) << "no _hint text, no hint";
    EXPECT_EQ(Control(*page, VOptionInstant)->m_hint, UniString(L"Instant hint"));
    EXPECT_EQ(Control(*page, VOptionChoice)->m_hint, UniString());

    Ptr<CUIControlComboBox> combo(Control(*page, VOptionChoice));
    ASSERT_TRUE(combo);
    // The combo's width follows the output height and not its entries, and m_fixedSize holds it
    // there.
    EXPECT_FLOAT_EQ(combo->m_minWidth, 0.35f * float(OutputHeight));
    EXPECT_TRUE(combo->m_fixedSize);
    EXPECT_EQ(combo->m_visibleRows, 8);
}

TEST_F(GameMenuOptionsBase, CompareValuesSnapsFloatsToTheStepAndComparesTheRestAsText)
{
    CVar step001(String("to_cmp_001"), String("0"), 0, CVar::CVarInformation("", CVar::eTypeFloat, 0, 1, 0.01f));
    CVar step01(String("to_cmp_01"), String("0"), 0, CVar::CVarInformation("", CVar::eTypeFloat, 0, 1, 0.1f));
    CVar step0(String("to_cmp_0"), String("0"), 0, CVar::CVarInformation("", CVar::eTypeFloat, 0, 1, 0.0f));
    CVar integer(String("to_cmp_int"), String("0"), 0, CVar::CVarInformation("", CVar::eTypeInt));
    struct SCase
    {
        CVar* var;
        const char* a;
        const char* b;
        bool same;
    };
    // Integers are compared as text, so "1" and "01" differ. A float text that is no number reads
    // as 0, which makes "abc" equal to "0".
    const SCase cases[] = {
        {&step001, "0.505", "0.5", true}, {&step001, "0.51", "0.5", false}, {&step01, "0.34", "0.31", true},
        {&step0, "0.3", "0.30005", true}, {&step0, "0.3", "0.3002", false}, {&integer, "1", "01", false},
        {&step0, "abc", "0", true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.var->GetName().c_str()) + " " + c.a + " / " + c.b);
        EXPECT_EQ(CompareValues(c.var, String(c.a), String(c.b)), c.same);
        // The overload for control texts has to give the same answer as the one for variable
        // values, since the page compares both kinds.
        EXPECT_EQ(CompareValues(c.var, UniString::FromString(String(c.a)), UniString::FromString(String(c.b))), c.same);
    }
}

// Follows one page through its states: clean, applied but not saved, edited, and saved. Default
// depends on something else, namely whether any row is off its default, so it stays usable after
// saving.
TEST_F(GameMenuOptionsBase, TheChangeStatesFollowTheControls)
{
    Ptr<CTestPage> page(new CTestPage({{&VOptionInstant, CGameMenuOptionsBase::EVT_Instant},
                                       {&VOptionDeferred, CGameMenuOptionsBase::EVT_Deferred}}));
    EXPECT_EQ(Usable(*page), "0001") << "clean";

    Edit(*page, VOptionInstant, L"1");
    EXPECT_EQ(page->TakeLog(), "VarChanged to_instant");
    EXPECT_EQ(VOptionInstant.GetValue(), String("1")) << "written at once";
    // The value is in the variable already, so there is nothing left to apply. OK is open because
    // the change is not saved yet.
    EXPECT_EQ(Usable(*page), "1101") << "applied, not saved";

    Edit(*page, VOptionDeferred, L"1");
    EXPECT_EQ(page->TakeLog(), "VarTempChanged to_deferred 1");
    EXPECT_EQ(VOptionDeferred.GetValue(), String("0")) << "waits for Apply";
    EXPECT_EQ(Usable(*page), "1111") << "edited";

    Press(*page, page->m_applyButton);
    EXPECT_EQ(VOptionDeferred.GetValue(), String("1"));
    // A deferred row needs no confirmation. The question to keep the changes comes only when a
    // session was applied.
    EXPECT_TRUE(Open<CUIDialogQuestion>().empty());
    EXPECT_EQ(Usable(*page), "1001") << "saved: clean again, off the defaults";

    // Cancel now returns nothing (the baseline moved) and closes the page.
    Press(*page, page->m_cancelButton);
    EXPECT_TRUE(Closed(*page));
    EXPECT_EQ(VOptionInstant.GetValue(), String("1"));
    EXPECT_EQ(TakeLog(), "Pop");
}

// Without the editor's controls a ranged number is a plain edit: it shows
// the variable's value, so an untouched page has nothing to apply.
TEST_F(GameMenuOptionsBase, ARangedNumberWithoutTheEditorsControlsShowsItsValue)
{
    CVar volume(String("to_volume"), String("0.25"), 0, CVar::CVarInformation("", CVar::eTypeFloat, 0, 1, 0.01f));
    CVar count(String("to_count"), String("7"), 0, CVar::CVarInformation("", CVar::eTypeInt, 0, 10, 1.0f));
    Ptr<CTestPage> page(
        new CTestPage({{&volume, CGameMenuOptionsBase::EVT_Deferred}, {&count, CGameMenuOptionsBase::EVT_Deferred}}));
    EXPECT_EQ(Usable(*page), "0001") << "clean";
    // The value read back from the control must match the variable's text exactly, for example
    // "0.25". Any other form could make an untouched row look edited.
    for (const auto& [var, info] : page->m_vars)
        EXPECT_STREQ(var->GetValueFromControl(info.control).c_str(), var->GetValue().c_str()) << var->GetName().c_str();
    // The two variables are locals, and TearDown closes the windows only after they are gone. The
    // page points to them, so it has to be destroyed while they still exist.
    page->Destroy();
}

// An instant row has already written its variable and has to be written back. A deferred edit
// never reached its variable, so Cancel can leave that control as it is.
TEST_F(GameMenuOptionsBase, CancelReturnsInstantAndSessionRowsAndLeavesDeferredOnes)
{
    Ptr<CTestPage> page(new CTestPage({{&VOptionInstant, CGameMenuOptionsBase::EVT_Instant},
                                       {&VOptionDeferred, CGameMenuOptionsBase::EVT_Deferred},
                                       {&VOptionSession, CGameMenuOptionsBase::EVT_Session}}));
    Edit(*page, VOptionInstant, L"1");
    Edit(*page, VOptionDeferred, L"1");
    Edit(*page, VOptionSession, L"1");
    // Drops the entries of the three edits, so the log below shows only what Cancel did.
    page->TakeLog();
    EXPECT_TRUE(page->Cancel());
    EXPECT_EQ(VOptionInstant.GetValue(), String("0"));
    EXPECT_EQ(Control(*page, VOptionInstant)->GetAsString(), UniString(L"0"));
    EXPECT_EQ(Control(*page, VOptionSession)->GetAsString(), UniString(L"0"));
    EXPECT_EQ(Control(*page, VOptionDeferred)->GetAsString(), UniString(L"1")) << "left alone";
    // The instant row is set back through its control, the session was never applied.
    EXPECT_EQ(page->TakeLog(), "VarChanged to_instant;VarTempChanged to_session 0");
}

// The two dialogs come one after the other: first the question whether to keep the session's
// changes, and the restart notice only once that is answered. Until both are closed the page does
// not count as saved.
TEST_F(GameMenuOptionsBase, ApplyingSessionAndRestartRowsAsksThenTellsOfTheRestart)
{
    Ptr<CTestPage> page(new CTestPage(
        {{&VOptionSession, CGameMenuOptionsBase::EVT_Session}, {&VOptionRestart, CGameMenuOptionsBase::EVT_Restart}}));
    Edit(*page, VOptionSession, L"1");
    Edit(*page, VOptionRestart, L"1");
    page->TakeLog();
    Press(*page, page->m_applyButton);
    // A single call without the full flag: the restart row is only written to its variable and
    // asks for no session of its own.
    EXPECT_EQ(page->TakeLog(), "ApplySession");
    EXPECT_EQ(VOptionSession.GetValue(), String("1"));
    EXPECT_EQ(VOptionRestart.GetValue(), String("1"));
    CUIDialogQuestion* keep = Dialog("UI_question_keep_changes");
    ASSERT_NE(keep, nullptr);
    EXPECT_EQ(keep->m_dialogId, 2);
    EXPECT_EQ(page->m_keepChangesQuestion.Get(), keep);
    // Remembers the need for a restart while the question is open, as the notice is shown only
    // after the answer.
    EXPECT_TRUE(page->m_restartNeeded);

    keep->ClickButton(0);
    CUIDialogQuestion* restart = Dialog("UI_info_changes_requires_restart");
    ASSERT_NE(restart, nullptr);
    EXPECT_EQ(restart->m_dialogId, 4);
    EXPECT_FALSE(page->m_keepChangesQuestion);
    restart->ClickButton(0);
    EXPECT_EQ(Usable(*page), "1001") << "saved after the notice";
    // The page was applied with Apply and not OK, so it stays open after the last dialog.
    EXPECT_FALSE(Closed(*page));
}

TEST_F(GameMenuOptionsBase, AFailedSessionTellsTheErrorThenUndoes)
{
    Ptr<CTestPage> page(new CTestPage({{&VOptionSessionFull, CGameMenuOptionsBase::EVT_SessionFull},
                                       {&VOptionDeferred, CGameMenuOptionsBase::EVT_Deferred}}));
    Edit(*page, VOptionSessionFull, L"1");
    Edit(*page, VOptionDeferred, L"1");
    page->TakeLog();
    // Only the first call fails. The undo after the error applies the session again and gets the
    // usual true.
    page->m_sessionResults = {false};
    Press(*page, page->m_okButton);
    EXPECT_EQ(page->TakeLog(), "ApplySession full");
    CUIDialogQuestion* error = Dialog("UI_info_changes_error");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->m_dialogId, 1);
    EXPECT_FALSE(page->m_keepChangesQuestion);

    error->ClickButton(0);
    EXPECT_EQ(VOptionSessionFull.GetValue(), String("0")) << "undone";
    // Undoing sets the control back first, which logs the pending value 0, and then applies the
    // full session again with the old value.
    EXPECT_EQ(page->TakeLog(), "VarTempChanged to_session_full 0;ApplySession full");
    EXPECT_TRUE(Closed(*page)) << "OK asked to close";
}

TEST_F(GameMenuOptionsBase, AFailedRestoreTellsItsErrorAndClosesAfterIt)
{
    Ptr<CTestPage> page(new CTestPage({{&VOptionSession, CGameMenuOptionsBase::EVT_Session}}));
    Edit(*page, VOptionSession, L"1");
    // The manager's Ok applies and, the question kept, leaves it unsaved.
    page->Ok();
    ASSERT_NE(Dialog("UI_question_keep_changes"), nullptr);
    // Button 0 keeps the changes. Because Ok was called on the page and not pressed as a button,
    // the page stays open with its session applied, which gives the Cancel below something to
    // restore.
    Dialog("UI_question_keep_changes")->ClickButton(0);
    EXPECT_EQ(Usable(*page), "1101") << "applied, not saved";
    // Makes the restore itself fail, the one session call left in this test.
    page->m_sessionResults = {false};
    Press(*page, page->m_cancelButton);
    CUIDialogQuestion* notice = Dialog("UI_info_restore_changes_error");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->m_dialogId, 3);
    // The page waits for the notice to be closed, so the player sees why the old values did not
    // come back.
    EXPECT_FALSE(Closed(*page));
    notice->ClickButton(0);
    EXPECT_TRUE(Closed(*page));
}

TEST_F(GameMenuOptionsBase, DefaultSetsTheControlsAndAppliesWhatIsPending)
{
    // All three start off their defaults before the page is built. Nothing is edited then, yet
    // Default is usable.
    VOptionInstant.ForceSet("1");
    VOptionDeferred.ForceSet("1");
    VOptionChoice.ForceSet("b");
    Ptr<CTestPage> page(new CTestPage({{&VOptionInstant, CGameMenuOptionsBase::EVT_Instant},
                                       {&VOptionDeferred, CGameMenuOptionsBase::EVT_Deferred},
                                       {&VOptionChoice, CGameMenuOptionsBase::EVT_Deferred}}));
    EXPECT_EQ(Usable(*page), "1001");
    Press(*page, page->m_defaultButton);
    // The rows change in the order they were added, and the page's own SetDefault hook comes last,
    // when all controls already show their defaults.
    EXPECT_EQ(page->TakeLog(), "VarChanged to_instant;VarTempChanged to_deferred 0;VarTempChanged to_choice a;"
                               "SetDefault");
    EXPECT_EQ(VOptionInstant.GetValue(), String("0"));
    EXPECT_EQ(VOptionDeferred.GetValue(), String("0")) << "applied as by the Apply button";
    EXPECT_EQ(VOptionChoice.GetValue(), String("a"));
    EXPECT_EQ(Usable(*page), "0001");
}

// A set maps variables to the values it stands for. Choosing one writes these values into the
// rows' controls and locks them, and choosing custom unlocks them and changes nothing.
TEST_F(GameMenuOptionsBase, OptionSetsSelectLockAndUnlockTheirRows)
{
    CGameMenuOptionsBase::TOptionSets sets;
    sets[UniString(L"low")][&VOptionInstant] = UniString(L"0");
    sets[UniString(L"low")][&VOptionDeferred] = UniString(L"0");
    sets[UniString(L"high")][&VOptionInstant] = UniString(L"1");
    sets[UniString(L"high")][&VOptionDeferred] = UniString(L"1");
    TDynArray<UniString> order;
    order.PushBack(UniString(L"low"));
    // A name in the order list without a set of that name, to show that it adds no entry.
    order.PushBack(UniString(L"missing"));
    order.PushBack(UniString(L"high"));
    Ptr<CTestPage> page(new CTestPage({}, false));
    page->AddOptionsSet(UniString(L"Quality"), sets, order);
    page->AddVar(VOptionInstant, String("to_instant"), false, CGameMenuOptionsBase::EVT_Instant, 0, Ptr<CUIControl>(),
                 -1, false);
    page->AddVar(VOptionDeferred, String("to_deferred"), false, CGameMenuOptionsBase::EVT_Deferred, 0,
                 Ptr<CUIControl>(), -1, false);
    page->Show();
    Ptr<CUIControlComboBox> combo = page->m_optionSetCombo;
    ASSERT_TRUE(combo);
    ASSERT_EQ(combo->m_entries.Count(), 3u) << "low, high and custom; the missing name is skipped";
    // The key of the custom entry is made from the set's caption in lower case: "Quality" gives
    // UI_option_quality_custom.
    EXPECT_EQ(combo->m_entries[2].second, UniString(L"<UI_option_quality_custom>"));
    // Both variables are 0 when the page is shown, which matches the set low, so it is selected
    // from the start.
    EXPECT_EQ(combo->GetAsString(), UniString(L"low"));
    EXPECT_TRUE(Control(*page, VOptionInstant)->m_readOnly) << "the chosen set's rows are locked";

    combo->SetValue(UniString(L"high"));
    EXPECT_EQ(VOptionInstant.GetValue(), String("1")) << "the instant row is written at once";
    EXPECT_EQ(Control(*page, VOptionDeferred)->GetAsString(), UniString(L"1"));
    // Selecting a set is only an edit for a deferred row: its control shows 1 and the variable
    // waits for Apply.
    EXPECT_EQ(VOptionDeferred.GetValue(), String("0"));
    EXPECT_TRUE(Control(*page, VOptionInstant)->m_readOnly);
    EXPECT_TRUE(Control(*page, VOptionDeferred)->m_readOnly);

    // The empty value is the custom entry's.
    combo->SetValue(UniString());
    EXPECT_FALSE(Control(*page, VOptionInstant)->m_readOnly) << "custom unlocks";
    EXPECT_FALSE(Control(*page, VOptionDeferred)->m_readOnly);
    EXPECT_EQ(VOptionInstant.GetValue(), String("1")) << "and writes nothing";

    Edit(*page, VOptionInstant, L"0");
    page->CheckOptionsSets();
    // The deferred variable itself is still 0, so comparing the variables would give 0 / 0 and
    // select low. The empty result shows that the sets are matched against the controls.
    EXPECT_EQ(combo->GetAsString(), UniString()) << "no set matches 0 / 1";
    Edit(*page, VOptionDeferred, L"0");
    page->CheckOptionsSets();
    EXPECT_EQ(combo->GetAsString(), UniString(L"low"));
}

TEST_F(GameMenuOptionsBase, TheKeepChangesQuestionCountsDownAndUndoesByItself)
{
    struct SCase
    {
        float delta;
        int minFrames, maxFrames;
    };
    // The question runs for 20 seconds. At 1/60 of a second that is 20 * 60 = 1200 frames. At half
    // a second it would be 40, but about 200 are expected, so one frame counts for no more than
    // about 0.1 seconds: 20 / 0.1 = 200.
    for (const SCase& c : {SCase{1.0f / 60.0f, 1195, 1205}, SCase{0.5f, 198, 203}})
    {
        SCOPED_TRACE(c.delta);
        Ptr<CTestPage> page(new CTestPage({{&VOptionSession, CGameMenuOptionsBase::EVT_Session}}));
        Edit(*page, VOptionSession, L"1");
        Press(*page, page->m_applyButton);
        // The test holds its own reference, because the page drops its one when the time is up and
        // the last message is read after that.
        Ptr<CUIDialogQuestion> question = page->m_keepChangesQuestion;
        ASSERT_TRUE(question);
        GSystem.m_engineDelta = c.delta;
        page->UpdateKeepChangesCountdown();
        EXPECT_EQ(question->m_message, UniString(L"<UI_question_keep_changes>")) << "the first frame only starts";
        page->UpdateKeepChangesCountdown();
        EXPECT_EQ(question->m_message, UniString(L"<keep 20>"));
        // Counts the two updates made above. The limit of 5000 ends the loop if the question
        // should never close.
        int frames = 2;
        while (page->m_keepChangesQuestion && frames < 5000)
        {
            page->UpdateKeepChangesCountdown();
            ++frames;
        }
        EXPECT_GE(frames, c.minFrames);
        EXPECT_LE(frames, c.maxFrames);
        // The number shown is rounded up, so the countdown starts with 20 and ends with 1, and 0
        // is never shown.
        EXPECT_EQ(question->m_message, UniString(L"<keep 1>")) << "the last number shown";
        EXPECT_TRUE(question->m_closed);
        EXPECT_EQ(CUIDialogs::m_dialogsActive, 0);
        EXPECT_EQ(VOptionSession.GetValue(), String("0")) << "undone";
        EXPECT_FALSE(Closed(*page));
        CloseAllWindows();
    }
}

TEST_F(GameMenuOptionsBase, AKeepChangesTextWithWrongConversionsShowsTheQuestionAndWarnsOnce)
{
    // The countdown has one number to fill in, but this text asks for a string as well, so it
    // cannot be used and the plain question has to stay.
    SetOptionTexts({{"UI_question_keep_changes_time", L"<keep %s %d>"}});
    Ptr<CTestPage> page(new CTestPage({{&VOptionSession, CGameMenuOptionsBase::EVT_Session}}));
    Edit(*page, VOptionSession, L"1");
    Press(*page, page->m_applyButton);
    Ptr<CUIDialogQuestion> question = page->m_keepChangesQuestion;
    ASSERT_TRUE(question);
    GSystem.m_engineDelta = 0.05f;
    CWarningLog warnings;
    // 50 frames of 0.05 seconds are 2.5 of the 20 seconds, so the question is still open. The bad
    // text comes up again in many of these frames, but may be reported only once.
    for (int frame = 0; frame < 50; ++frame)
        page->UpdateKeepChangesCountdown();
    EXPECT_EQ(question->m_message, UniString(L"<UI_question_keep_changes>"));
    EXPECT_EQ(warnings.Count("UI_question_keep_changes_time"), 1);
}

TEST_F(GameMenuOptionsBase, TheBackKeysCloseACleanPageAndAskOnAnEditedOne)
{
    Ptr<CTestPage> clean(new CTestPage({{&VOptionDeferred, CGameMenuOptionsBase::EVT_Deferred}}));
    EXPECT_TRUE(clean->KeyUsable(27));
    EXPECT_TRUE(clean->KeyUsable(183));
    EXPECT_TRUE(clean->OnKeyEvent(27, true));
    EXPECT_TRUE(Closed(*clean));
    EXPECT_EQ(TakeLog(), "Pop");
    CloseAllWindows();

    ASSERT_TRUE(Run("::stack <- [\"main\", \"options\", \"options/test\"];"));
    Ptr<CTestPage> edited(new CTestPage({{&VOptionDeferred, CGameMenuOptionsBase::EVT_Deferred}}));
    Edit(*edited, VOptionDeferred, L"1");
    EXPECT_TRUE(edited->OnKeyEvent(183, true));
    CUIDialogQuestion* keep = Dialog("UI_question_keep_changes");
    ASSERT_NE(keep, nullptr);
    EXPECT_EQ(keep->m_dialogId, 2);
    // The dialog has the same text and id as the one after a session, but nothing was applied that
    // would have to be undone by itself, so the page starts no countdown for it.
    EXPECT_FALSE(edited->m_keepChangesQuestion) << "no countdown";
    EXPECT_FALSE(Closed(*edited));
    // Keep saves without applying the pending edit, and closes.
    keep->ClickButton(0);
    EXPECT_TRUE(Closed(*edited));
    EXPECT_EQ(VOptionDeferred.GetValue(), String("0"));
}

// Resetting the menus calls Ok on the open page, which applies the session and opens the question
// while the page is already going away.
TEST_F(GameMenuOptionsBase, AResetPageLeavesNoQuestionBehind)
{
    Ptr<CTestPage> page(new CTestPage({{&VOptionSession, CGameMenuOptionsBase::EVT_Session}}));
    GGameMenuManager.m_currentWindow = Ptr<CUIWindow>(page);
    Edit(*page, VOptionSession, L"1");
    GGameMenuManager.Reset(true, false);
    ASSERT_NE(Dialog("UI_question_keep_changes"), nullptr) << "Ok applied the session";
    // Destruction is put off until this call, so the question still exists before it and has to
    // disappear together with its page.
    CUIItem::PerformDestroy();
    EXPECT_EQ(Dialog("UI_question_keep_changes"), nullptr);
    EXPECT_EQ(CUIDialogs::m_dialogsActive, 0);
    EXPECT_TRUE(GGameMenuManager.Push(String("options"), 0)) << "the menus take pushes again";
}

TEST_F(GameMenuOptionsBase, OneNoPadNoticeAtATime)
{
    Ptr<CTestPage> page(new CTestPage({{&VOptionDeferred, CGameMenuOptionsBase::EVT_Deferred}}));
    EXPECT_TRUE(page->ProcessEvent(GNoPadConnected, nullptr, 0, 0.0f));
    // The second event is still reported as handled, though the notice from the first is open and
    // no other is added.
    EXPECT_TRUE(page->ProcessEvent(GNoPadConnected, nullptr, 0, 0.0f));
    ASSERT_EQ(Open<CUIDialogQuestion>().size(), 1u);
    EXPECT_EQ(Open<CUIDialogQuestion>()[0]->m_message, UniString(L"<UI_label_no_pad>"));
    EXPECT_FALSE(page->ProcessEvent(String("another_event"), nullptr, 0, 0.0f));
    CloseAllWindows();
    // The test's reference keeps the closed page alive, so it can still get the event. It takes
    // it, but must not open a dialog any more.
    EXPECT_TRUE(page->ProcessEvent(GNoPadConnected, nullptr, 0, 0.0f)) << "swallowed after Destroy";
    EXPECT_TRUE(Open<CUIDialogQuestion>().empty());
}
} // namespace

namespace
{
TEST_F(GameMenuOptionsBase, ACaptionRowIsTheDecoratedCaptionCentred)
{
    Ptr<CTestPage> page(new CTestPage({}, false));
    page->AddCaption(UniString(L"Section"));
    page->AddCaption(UniString());
    page->AddVar(VOptionInstant, String("to_instant"), false, CGameMenuOptionsBase::EVT_Instant, 0, Ptr<CUIControl>(),
                 -1, false);
    page->Show();
    auto* rows = dynamic_cast<CUIContainerOrder*>(page->m_contentItem.Get());
    ASSERT_NE(rows, nullptr);
    // One row for the caption "Section" and one for the variable.
    EXPECT_EQ(rows->m_childExtraInfo.Count(), 2u) << "an empty caption adds no row";
    CUIContainerOrder* caption = nullptr;
    for (const auto& cell : rows->m_childExtraInfo)
    {
        if (cell.second.m_row == 0)
        {
            caption = dynamic_cast<CUIContainerOrder*>(cell.first.Get());
            // The mask limits the comparison to the low nine bits of the alignment, so other bits
            // set in the cell do not matter.
            EXPECT_EQ(cell.second.m_align & 0x1FF, int(EUA_Center));
        }
    }
    ASSERT_NE(caption, nullptr);
    ASSERT_EQ(caption->m_childExtraInfo.Count(), 3u);
    std::vector<std::string> images;
    for (const auto& cell : caption->m_childExtraInfo)
        images.push_back(dynamic_cast<CUIControlLabel*>(cell.first.Get())->m_imageNames[0].c_str());
    // The cells come in no useful order, so the names are sorted first. The empty one belongs to
    // the label in the caption without an image, and the other two are the decorations on its
    // sides.
    std::sort(images.begin(), images.end());
    EXPECT_EQ(images, (std::vector<std::string>{"", "ui_caption_left", "ui_caption_right"}));
}
} // namespace
