// The value dialog: its three forms and their value controls, the window's
// style bits, the opening text selected, the reports of editing, Ok and
// Cancel (with the opening value put back), the keys and those it leaves
// to the window, the setters on its line edit and Ok button, the choice
// forms' rows, Enter refused on an emptied text while empty values are
// refused, and a dialog kept open counted until it is really answered.
#include "engine/editor/UIControlLineEditWithSlider.h"
#include "engine/editor/UIDialogValue.h"
#include "engine/ui/UIControlComboBox.h"
#include "engine/ui/UIControlLineEdit.h"
#include "engine/ui/UIControlListBox.h"
#include "tests/engine/editor/UICompositeTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using UIDialogValue = UICompositeFixture;
// The pad's two codes answer as Enter and Escape do. Enter is also sent as a character in one
// test, since 13 is the carriage return as well as the key.
constexpr int Enter = 13, Escape = 27, PadAccept = 182, PadBack = 183;

// Writes every report as "<id> changing '<text>'", "<id> changed '<text>'"
// or "<id> cancel"; keeps the dialog open once when asked.
class CValueReports : public CUIDialogObserver
{
public:
    // A dialog is kept open from inside this report, by setting its m_keepOpen before the call
    // returns. The request is dropped after one report, so a second Ok goes through.
    void OnDialogValueChanged(int id, Ptr<CUIControl> control) override
    {
        m_reports.push_back(std::to_string(id) + " changed '" + Text(control) + "'");
        if (m_keepOpen && m_dialog)
            m_dialog->m_keepOpen = true;
        m_keepOpen = false;
    }
    void OnDialogValueChanging(int id, Ptr<CUIControl> control) override
    {
        m_reports.push_back(std::to_string(id) + " changing '" + Text(control) + "'");
    }
    void OnDialogCancel(int id) override { m_reports.push_back(std::to_string(id) + " cancel"); }

    // Reads the control during the report, so each line holds the text of that moment and not the
    // final one.
    static std::string Text(const Ptr<CUIControl>& control) { return control->GetAsSimpleString().c_str(); }

    std::vector<std::string> m_reports;
    bool m_keepOpen = false;
    // Not owned. Only a test that sets m_keepOpen needs it, and it has to be filled in before the
    // dialog is answered.
    CUIDialogValue* m_dialog = nullptr;
};

using TItems = TDynArray<TPair<String, String>>;
// Pairs of a key and a shown text. The choice forms give the key as their value, so the tests
// expect 'b' and not 'Birch'.
TItems Items()
{
    TItems items;
    const char* const pairs[][2] = {{"a", "Ash"}, {"b", "Birch"}, {"c", "Cedar"}};
    for (const auto& pair : pairs)
        items.PushBack(TPair<String, String>{String(pair[0]), String(pair[1])});
    return items;
}

Ptr<CUIDialogValue> TextDialog(const wchar_t* text, CUIDialogObserver* observer, const wchar_t* caption = L"Name")
{
    return CUIDialogs::ChooseValue(Ptr<CUIWindow>(), UniString(caption), UniString(L"Profile"),
                                   CUIControl::VALUE_TYPE_STRING, UniString(text), observer, Ptr<CUIWindowSkin>());
}

// A minimum and maximum of -1 together mean no range; any other pair gives the control a slider.
Ptr<CUIDialogValue> NumberDialog(float value, float minimum, float maximum, CUIDialogObserver* observer)
{
    return CUIDialogs::ChooseValue(Ptr<CUIWindow>(), UniString(L"Number"), UniString(L"Value"),
                                   CUIControl::VALUE_TYPE_FLOAT, value, minimum, maximum, observer,
                                   Ptr<CUIWindowSkin>());
}

// Opens on the key 'b', the middle entry, so that a change to 'c' and the way back can both be
// seen.
Ptr<CUIDialogValue> ChoiceDialog(bool comboBox, int visibleRows, CUIDialogObserver* observer)
{
    return CUIDialogs::ChooseValue(Ptr<CUIWindow>(), UniString(L"Pick"), UniString(L"Entry"), String("b"), Items(),
                                   comboBox, observer, visibleRows, Ptr<CUIWindowSkin>());
}

// The cast is to a reference, so a dialog with another kind of control throws std::bad_cast here
// instead of handing back a null pointer.
CUIControlLineEdit& Edit(CUIDialogValue& dialog) { return dynamic_cast<CUIControlLineEdit&>(*dialog.m_control); }

// The window's passes and one drawing, as the forms manager's frame does.
void Draw(CUIDialogValue& dialog)
{
    dialog.PrecalculateSize();
    dialog.PreCalculate(Vec2(1280.0f, 720.0f));
    dialog.Render(Vec2(0.0f, 0.0f), Vec2(0.0f, 0.0f), nullptr);
}

TEST_F(UIDialogValue, TheNumberFormHasASliderExactlyWithARange)
{
    struct SCase
    {
        float minimum, maximum;
        const char* control;
    };
    // Only the pair of two -1 counts as no range. -1 to 0 and 0 to -1 each hold one -1 and still
    // get the slider, so a check of just one bound would be wrong.
    const SCase cases[] = {
        {-1, -1, "CUIControlLineEdit"},
        {0, 1, "CUIControlLineEditWithSlider"},
        {-1, 0, "CUIControlLineEditWithSlider"},
        {0, -1, "CUIControlLineEditWithSlider"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.control);
        Ptr<CUIDialogValue> dialog = NumberDialog(0.5f, c.minimum, c.maximum, nullptr);
        EXPECT_STREQ(dialog->m_control->GetClassName(), c.control);
        EXPECT_TRUE(dialog->m_numeric);
        float value = 0.0f;
        EXPECT_TRUE(dialog->m_control->GetValueToFloat(value, false));
        // 0.5 has an exact binary form, so the plain comparison holds even after the value has
        // been through the edit's text.
        EXPECT_EQ(value, 0.5f);
        dialog->Destroy();
    }
}

TEST_F(UIDialogValue, EveryFormIsAModalFixedWindowWithTheValueFocused)
{
    struct SCase
    {
        const char* what;
        const wchar_t* caption;
        bool titleBar;
    };
    const SCase cases[] = {{"captioned", L"Name", true}, {"no caption", L"", false}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Functions and not ready dialogs, so that each one is opened only after the one before it
        // is destroyed. All of them are modal and take the focus, so with several open at once the
        // focus check would mean nothing.
        const std::function<Ptr<CUIDialogValue>()> forms[] = {
            [&] { return TextDialog(L"abc", nullptr, c.caption); },
            [&]
            {
                return CUIDialogs::ChooseValue(Ptr<CUIWindow>(), UniString(c.caption), UniString(),
                                               CUIControl::VALUE_TYPE_INT, 3.0f, 0.0f, 9.0f, nullptr,
                                               Ptr<CUIWindowSkin>());
            },
            [&]
            {
                return CUIDialogs::ChooseValue(Ptr<CUIWindow>(), UniString(c.caption), UniString(), String("a"),
                                               Items(), false, nullptr, 0, Ptr<CUIWindowSkin>());
            },
        };
        for (const auto& form : forms)
        {
            Ptr<CUIDialogValue> dialog = form();
            SCOPED_TRACE(dialog->m_control->GetClassName());
            EXPECT_TRUE(dialog->m_control->m_hasFocus) << "the value holds the focus";
            // The title bar depends on the caption text alone: an empty caption leaves the bit out
            // in all three forms.
            EXPECT_EQ((dialog->m_flags & CUIWindow::WINDOW_CAPTION) != 0, c.titleBar);
            // The mask picks three bits and expects none of them, so the window has no minimize or
            // close box and cannot be resized.
            EXPECT_EQ(dialog->m_flags &
                          (CUIWindow::WINDOW_MINIMIZE_BOX | CUIWindow::WINDOW_CLOSE_BOX | CUIWindow::WINDOW_RESIZABLE),
                      0);
            EXPECT_TRUE(dialog->m_modal);
            EXPECT_TRUE(dialog->m_enterAccepts);
            EXPECT_TRUE(dialog->m_escapeCancels);
            EXPECT_TRUE(dialog->m_allowEmpty);
            EXPECT_FALSE(dialog->m_keepOpen);
            EXPECT_EQ(dialog->m_dialogId, -1);
            // Stops the test here if a button is missing, since both are dereferenced next.
            ASSERT_TRUE(dialog->m_okButton && dialog->m_cancelButton);
            EXPECT_EQ(dialog->m_okButton->GetAsString(), UniString(L"  Ok  "));
            EXPECT_EQ(dialog->m_cancelButton->GetAsString(), UniString(L"Cancel"));
            dialog->Destroy();
        }
    }
}

TEST_F(UIDialogValue, TheTextFormSelectsItsOpeningText)
{
    Ptr<CUIDialogValue> dialog = TextDialog(L"abc", nullptr);
    EXPECT_STREQ(dialog->m_control->GetClassName(), "CUIControlLineEdit");
    EXPECT_EQ(Edit(*dialog).GetAsString(), UniString(L"abc"));
    EXPECT_EQ(Edit(*dialog).m_selStart, 0);
    // The end lies one past the last selected character, so 0 to 3 covers all of 'abc' and the
    // first typed character replaces the whole text.
    EXPECT_EQ(Edit(*dialog).m_selEnd, 3);
    EXPECT_TRUE(Edit(*dialog).m_hasFocus);
    // Kept apart from the edit's text, because Cancel needs it after the user has typed over the
    // original.
    EXPECT_EQ(dialog->m_defaultText, UniString(L"abc"));
    dialog->Destroy();
}

TEST_F(UIDialogValue, OkAndCancelReportInOrderAndCancelPutsTheOpeningValueBack)
{
    struct SCase
    {
        const char* what;
        bool number;
        const wchar_t* edit; // typed over the opening value; null: no edit
        int key;
        std::vector<std::string> reports;
        const char* after; // the control's value afterwards
    };
    // Cancel after an edit puts the opening value back through the control, which gives two more
    // changing reports with that value before the cancel. With no edit there is nothing to put
    // back, and the cancel comes alone. Ok reports the value as it stands.
    const SCase cases[] = {
        {"Cancel after an edit",
         false,
         L"abcd",
         Escape,
         {"5 changing 'abcd'", "5 changing 'abc'", "5 changing 'abc'", "5 cancel"},
         "abc"},
        {"Cancel at the opening value", false, nullptr, PadBack, {"5 cancel"}, "abc"},
        {"Ok after an edit", false, L"Wren", Enter, {"5 changing 'Wren'", "5 changed 'Wren'"}, "Wren"},
        {"Ok by the pad", false, nullptr, PadAccept, {"5 changed 'abc'"}, "abc"},
        {"a number cancelled",
         true,
         L"0.75",
         Escape,
         {"5 changing '0.75'", "5 changing '0.5'", "5 changing '0.5'", "5 cancel"},
         "0.5"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CValueReports reports;
        Ptr<CUIDialogValue> dialog = c.number ? NumberDialog(0.5f, 0.0f, 1.0f, &reports) : TextDialog(L"abc", &reports);
        // Set before the edit, since the changing reports carry the id as well.
        dialog->m_dialogId = 5;
        if (c.edit)
            dialog->m_control->SetValue(UniString(c.edit));
        EXPECT_TRUE(dialog->OnKeyEvent(c.key, true));
        EXPECT_EQ(reports.m_reports, c.reports);
        // Read before PerformDestroy, because the dialog gives up its control there.
        EXPECT_EQ(dialog->m_control->GetAsSimpleString(), String(c.after));
        EXPECT_TRUE(dialog->m_closed);
        EXPECT_TRUE(dialog->IsDestroyLater());
        CUIItem::PerformDestroy();
        EXPECT_FALSE(dialog->m_control) << "let go at Destroy";
    }
}

TEST_F(UIDialogValue, TheButtonsAnswerAndOtherAnswersDoNothing)
{
    CValueReports reports;
    Ptr<CUIDialogValue> dialog = TextDialog(L"abc", &reports);
    // Taken after the dialog is opened, so the count includes it.
    const int open = CUIDialogs::m_dialogsActive;
    // 1 is Ok and 0 is Cancel in the other tests. Any other number must leave the dialog open,
    // unreported and still counted.
    dialog->Action(2);
    dialog->Action(-1);
    EXPECT_TRUE(reports.m_reports.empty());
    EXPECT_FALSE(dialog->m_closed);
    EXPECT_FALSE(dialog->IsDestroyLater());
    EXPECT_EQ(CUIDialogs::m_dialogsActive, open);
    dialog->m_cancelButton->Clicked();
    EXPECT_EQ(reports.m_reports, std::vector<std::string>{"-1 cancel"});
    // The value dialog leaves the count as soon as it is answered, before PerformDestroy. The file
    // dialog leaves it only at Destroy.
    EXPECT_EQ(CUIDialogs::m_dialogsActive, open - 1);
    CUIItem::PerformDestroy();

    Ptr<CUIDialogValue> second = TextDialog(L"abc", &reports);
    // The observer is shared with the first dialog and still holds its cancel.
    reports.m_reports.clear();
    second->m_okButton->Clicked();
    EXPECT_EQ(reports.m_reports, std::vector<std::string>{"-1 changed 'abc'"});
    CUIItem::PerformDestroy();
}

TEST_F(UIDialogValue, ReleasesAnswerNothingAndClearedEscapeGoesToTheWindow)
{
    CValueReports reports;
    Ptr<CUIDialogValue> dialog = TextDialog(L"abc", &reports);
    // Each stroke comes as a press and a release, and only the press may answer. A key that was
    // held while the dialog opened thus cannot close it on its release.
    for (int key : {Enter, Escape, PadAccept, PadBack})
        dialog->OnKeyEvent(key, false);
    EXPECT_TRUE(reports.m_reports.empty());
    EXPECT_FALSE(dialog->m_closed);

    // With the flag cleared, Escape and the pad's back key no longer cancel and go on to the
    // window. KeyUsable still names them as used, so being claimed and being answered are two
    // separate matters.
    dialog->m_escapeCancels = false;
    for (int key : {Escape, PadBack})
    {
        SCOPED_TRACE(key);
        dialog->OnKeyEvent(key, true);
        EXPECT_TRUE(dialog->KeyUsable(key)) << "still claimed";
    }
    EXPECT_TRUE(reports.m_reports.empty());
    EXPECT_FALSE(dialog->m_closed);
    // A key the dialog has no use for is not claimed.
    EXPECT_FALSE(dialog->KeyUsable(200));
    dialog->Destroy();
}

TEST_F(UIDialogValue, TextMaxLengthCutsQuietlyOncePerLength)
{
    struct SCase
    {
        std::vector<int> lengths;
        const wchar_t* text;
    };
    // A limit of 3 cuts 'abcdef' to 'abc' and a limit of 0 empties it. 10 and 16 are longer than
    // the text and change nothing, and neither does a -1 after the 10.
    const SCase cases[] = {
        {{3}, L"abc"},
        {{10, -1}, L"abcdef"},
        {{0}, L""},
        {{16}, L"abcdef"},
    };
    for (const SCase& c : cases)
    {
        CValueReports reports;
        Ptr<CUIDialogValue> dialog = TextDialog(L"abcdef", &reports);
        for (int length : c.lengths)
            dialog->SetTextMaxLength(length);
        EXPECT_EQ(Edit(*dialog).GetAsString(), UniString(c.text));
        // The cut is made without a changing report, so the observer does not take it for the
        // user's typing.
        EXPECT_TRUE(reports.m_reports.empty());
        dialog->Destroy();
    }
    CValueReports reports;
    Ptr<CUIDialogValue> dialog = TextDialog(L"abcdefghijklmnopqrst", &reports);
    dialog->SetTextMaxLength(16);
    // Twenty letters, a to t, are cut to the first sixteen, a to p. Fewer than that would show
    // nothing, as the fourth case above does.
    EXPECT_EQ(Edit(*dialog).GetAsString(), UniString(L"abcdefghijklmnop"));
    EXPECT_EQ(Edit(*dialog).m_maxChars, 16);
    String bound("abcdef"); // the edit shows the bound text from now on
    Edit(*dialog).Bind(&bound);
    dialog->SetTextMaxLength(3);
    // The cut reaches the bound string itself and not just the edit's own copy.
    EXPECT_EQ(bound, String("abc"));
    // A silent write is not held to the limit, so the five letters of 'grown' go in although the
    // limit is 3.
    Edit(*dialog).RawSetString(UniString(L"grown"));
    // The same length a second time does nothing: the text is cut only when the length changes,
    // and 'grown' stays whole.
    dialog->SetTextMaxLength(3);
    EXPECT_EQ(Edit(*dialog).GetAsString(), UniString(L"grown"));
    EXPECT_TRUE(reports.m_reports.empty());
    dialog->Destroy();
}

TEST_F(UIDialogValue, AllowEmptyValueGatesTheOkButton)
{
    Ptr<CUIDialogValue> dialog = TextDialog(L"", nullptr);
    CUIControlButton& ok = *dialog->m_okButton;
    dialog->AllowEmptyValue(true); // as built: nothing
    EXPECT_FALSE(ok.m_readOnly);
    dialog->AllowEmptyValue(false);
    // The text is empty at the call, so both ways to confirm are closed, the button and the Enter
    // key.
    EXPECT_TRUE(ok.m_readOnly);
    EXPECT_FALSE(dialog->m_enterAccepts);
    // A silent write, so the button does not follow it. It is the next call that opens the button
    // and Enter again.
    Edit(*dialog).RawSetString(UniString(L"x"));
    dialog->AllowEmptyValue(true);
    EXPECT_FALSE(ok.m_readOnly);
    EXPECT_TRUE(dialog->m_enterAccepts);
    // The text is looked at when the call is made: with 'x' in the edit, refusing empty values
    // closes nothing.
    dialog->AllowEmptyValue(false); // with text: the button stays enabled
    EXPECT_FALSE(ok.m_readOnly);
    EXPECT_TRUE(dialog->m_enterAccepts);
    dialog->Destroy();
}

TEST_F(UIDialogValue, AllowedCharactersGoToALineEditOnly)
{
    Ptr<CUIDialogValue> dialog = TextDialog(L"", nullptr);
    dialog->SetTextAllowedChars(UniString(L"0123456789"));
    EXPECT_EQ(Edit(*dialog).m_allowedChars, UniString(L"0123456789"));
    // Both dialogs are made before the loop starts and are open together; each is destroyed at the
    // end of its own round.
    for (Ptr<CUIDialogValue> other : {NumberDialog(0.5f, 0.0f, 1.0f, nullptr), ChoiceDialog(false, 0, nullptr)})
    {
        SCOPED_TRACE(other->m_control->GetClassName());
        const UniString before = other->m_control->GetAsString();
        // Neither setter may touch another kind of control. On the number form, the letters 'ab'
        // and a length of 1 would both spoil '0.5' if they were applied.
        other->SetTextAllowedChars(UniString(L"ab"));
        other->SetTextMaxLength(1);
        EXPECT_EQ(other->m_control->GetAsString(), before);
        other->Destroy();
    }
    dialog->Destroy();
}

TEST_F(UIDialogValue, WithEmptyValuesRefusedRenderKeepsOkReadOnlyUntilTyping)
{
    CValueReports reports;
    Ptr<CUIDialogValue> dialog = TextDialog(L"", &reports);
    dialog->AllowEmptyValue(false);
    Draw(*dialog);
    EXPECT_TRUE(dialog->m_okButton->m_readOnly);
    // A typed character changes the text without a report, so the button is still read-only until
    // the next Draw looks at the text.
    EXPECT_TRUE(dialog->m_control->OnCharEvent('W'));
    Draw(*dialog);
    EXPECT_FALSE(dialog->m_okButton->m_readOnly);
    EXPECT_FALSE(dialog->m_enterAccepts) << "Render leaves Enter as AllowEmptyValue found it";
    // Enter stays off because the text was empty when AllowEmptyValue was called, and Render opens
    // only the button. Clicking Ok is then the way to confirm 'W'.
    dialog->OnKeyEvent(Enter, true);
    EXPECT_FALSE(dialog->m_closed) << "empty at the call: Enter is ignored";
    dialog->m_okButton->Clicked();
    EXPECT_EQ(reports.m_reports.back(), "-1 changed 'W'");
    CUIItem::PerformDestroy();
}

TEST_F(UIDialogValue, EnterNeverConfirmsAnEmptiedTextWhileEmptyIsRefused)
{
    CValueReports reports;
    Ptr<CUIDialogValue> dialog = TextDialog(L"abc", &reports);
    dialog->AllowEmptyValue(false);
    // Unlike the test above, there is text at the call, so Enter stays on. What follows checks
    // that this flag alone does not let an empty text through.
    EXPECT_TRUE(dialog->m_enterAccepts);
    Edit(*dialog).RawSetString(UniString()); // the user cleared the name
    // The text is looked at again at each press. The flag is still set here, yet both keys are
    // refused because the edit is empty.
    for (int key : {Enter, PadAccept})
        dialog->OnKeyEvent(key, true);
    EXPECT_TRUE(reports.m_reports.empty());
    EXPECT_FALSE(dialog->m_closed);
    // With text in the edit again the same key confirms, so the refusal left nothing behind.
    Edit(*dialog).RawSetString(UniString(L"Wren"));
    EXPECT_TRUE(dialog->OnKeyEvent(Enter, true));
    EXPECT_EQ(reports.m_reports, std::vector<std::string>{"-1 changed 'Wren'"});
    CUIItem::PerformDestroy();
}

TEST_F(UIDialogValue, AKeptOpenDialogStaysCountedUntilItIsReallyAnswered)
{
    CValueReports reports;
    const int before = CUIDialogs::m_dialogsActive;
    Ptr<CUIDialogValue> dialog = TextDialog(L"Wren", &reports);
    // The observer needs the dialog to set its flag from inside the report, while Action is still
    // running.
    reports.m_dialog = dialog.Get();
    reports.m_keepOpen = true; // the name is taken
    EXPECT_EQ(CUIDialogs::m_dialogsActive, before + 1);
    // Ok reports the value, the observer asks to stay open, and the dialog uses up that request
    // instead of closing. The flag is therefore false again once Action returns.
    dialog->Action(1);
    EXPECT_FALSE(dialog->m_keepOpen) << "one-shot";
    EXPECT_FALSE(dialog->IsDestroyLater());
    EXPECT_FALSE(dialog->m_closed);
    EXPECT_EQ(CUIDialogs::m_dialogsActive, before + 1) << "still on screen and modal";
    dialog->Action(0);
    EXPECT_EQ(CUIDialogs::m_dialogsActive, before);
    CUIItem::PerformDestroy();
    // The count was lowered at the cancel, so the destroy that follows must not lower it again.
    EXPECT_EQ(CUIDialogs::m_dialogsActive, before) << "left the count once";
    // Both answers are reported, the held one too. There is no changing report between them, since
    // the text never left its opening value.
    EXPECT_EQ(reports.m_reports, (std::vector<std::string>{"-1 changed 'Wren'", "-1 cancel"}));
}

TEST_F(UIDialogValue, TheChoiceFormsKeepTheirRowsAndPutTheKeyBack)
{
    struct SCase
    {
        const char* what;
        bool comboBox;
        int visibleRows;
        const char* control;
        int rows; // a list box's limit; -1 for a combo box
        bool vertical;
    };
    // A list box shows 4 rows when the number given is 0 or negative, and otherwise the number
    // itself. A combo box has no such limit; its -1 is never compared, because the check runs only
    // for a list box.
    const SCase cases[] = {
        {"list, no rows given", false, 0, "CUIControlListBox", 4, false},
        {"list, negative rows", false, -2, "CUIControlListBox", 4, false},
        {"list, two rows", false, 2, "CUIControlListBox", 2, false},
        {"combo ignores rows", true, 2, "CUIControlComboBox", -1, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CValueReports reports;
        Ptr<CUIDialogValue> dialog = ChoiceDialog(c.comboBox, c.visibleRows, &reports);
        EXPECT_STREQ(dialog->m_control->GetClassName(), c.control);
        EXPECT_FALSE(dialog->m_numeric);
        // The key is what is kept for Cancel, not the shown text 'Birch'.
        EXPECT_EQ(dialog->m_defaultText, UniString(L"b"));
        EXPECT_EQ(dialog->m_valueRow->m_vertical, c.vertical);
        if (auto* list = dynamic_cast<CUIControlListBox*>(dialog->m_control.Get()))
        {
            EXPECT_EQ(list->m_visibleRows, c.rows);
        }
        EXPECT_EQ(dialog->m_control->GetAsSimpleString(), String("b"));
        dialog->m_control->SetValue(UniString(L"c"));
        dialog->Action(0);
        EXPECT_EQ(dialog->m_control->GetAsSimpleString(), String("b"));
        // Ends the test on an empty vector, on which front() and back() are undefined.
        ASSERT_FALSE(reports.m_reports.empty());
        // Only the first and the last report are checked; those that come from putting the key
        // back lie between them.
        EXPECT_EQ(reports.m_reports.front(), "-1 changing 'c'");
        EXPECT_EQ(reports.m_reports.back(), "-1 cancel");
        CUIItem::PerformDestroy();
    }
}

TEST_F(UIDialogValue, NothingIsReportedOnceTheDialogGoes)
{
    // Typing changes the text without a report; the line edit reports the
    // end of the edit at the Enter character that follows the confirming
    // key, and when it loses the focus, which the window's tear-down takes
    // from it.
    for (bool answered : {true, false})
    {
        SCOPED_TRACE(answered);
        CValueReports reports;
        Ptr<CUIDialogValue> dialog = TextDialog(L"abc", &reports);
        // The opening text is selected, so the 'W' replaces all of 'abc' and the text becomes 'W'.
        ASSERT_TRUE(dialog->m_control->OnCharEvent('W'));
        if (answered)
        {
            // The order is that of a real stroke: first the key, which confirms, then its
            // character, which makes the line edit report the end of its edit. That second report
            // must not reach the observer, or the same value would come twice.
            dialog->OnKeyEvent(Enter, true);
            // The character of the same key ends the line edit's edit.
            dialog->m_control->OnCharEvent(Enter);
            CUIItem::PerformDestroy();
            EXPECT_EQ(reports.m_reports, std::vector<std::string>{"-1 changed 'W'"});
        }
        else
        {
            // The tear-down takes the focus from the line edit, which then reports its changed
            // text. An unanswered dialog must not pass this on, since the user never confirmed
            // 'W'.
            dialog->Destroy();
            EXPECT_TRUE(reports.m_reports.empty()) << "destroyed unanswered: nothing";
        }
    }
}

TEST_F(UIDialogValue, DestroyGivesTheFocusBackToTheParent)
{
    Ptr<CTestWindow> parent = MakeWindow("Menu");
    parent->SetVisible(true);
    // The parent must hold the focus first, or the check after the opening would pass without the
    // dialog having taken it.
    parent->SetFocus(true, true);
    Ptr<CUIDialogValue> dialog =
        CUIDialogs::ChooseValue(Ptr<CUIWindow>(parent), UniString(L"Name"), UniString(), CUIControl::VALUE_TYPE_STRING,
                                UniString(L"abc"), nullptr, Ptr<CUIWindowSkin>());
    EXPECT_FALSE(parent->m_hasFocus) << "the modal dialog took it";
    dialog->Action(1);
    CUIItem::PerformDestroy();
    EXPECT_TRUE(parent->m_hasFocus);
    // The dialog is destroyed but still readable through the test's Ptr. It has let go of its
    // parent, its button and the observer, so a caller that keeps the Ptr does not keep the parent
    // alive through it.
    EXPECT_FALSE(dialog->m_parent);
    EXPECT_FALSE(dialog->m_okButton);
    EXPECT_EQ(dialog->m_dialogObserver, nullptr);
    parent->Destroy();
}

} // namespace
