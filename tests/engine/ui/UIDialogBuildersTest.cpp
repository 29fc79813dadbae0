// The short question forms (answers, Escape, the one report and the modal
// count) and the value dialog's setters on its line edit and first button.
#include "engine/ui/EditorControlsStandIn.h"
#include "engine/ui/UIControlListBox.h"
#include "tests/engine/ui/UIDialogTestSupport.h"
#include "tests/engine/ui/UITestItems.h"

#include <gtest/gtest.h>

namespace
{
using UIDialogBuilders = TUIFixture<>;

TEST_F(UIDialogBuilders, EscapeAnswersOnlyATwoAnswerQuestion)
{
    struct SCase
    {
        const char* what;
        bool twoAnswers;
        int key;
        std::vector<std::pair<int, int>> heard;
    };
    const SCase cases[] = {
        {"one answer, Escape", false, 27, {}},        {"one answer, 183", false, 183, {}},
        {"two answers, Escape", true, 27, {{-1, 1}}}, {"two answers, 183", true, 183, {{-1, 1}}},
        {"two answers, another key", true, 13, {}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CAnswerRecorder recorder;
        const int32_t active = CUIDialogs::m_dialogsActive;
        Ptr<CUIDialogQuestion> dialog =
            c.twoAnswers ? CUIDialogs::Question(nullptr, UniString(L"Quit"), UniString(L"Sure?"), UniString(L"Yes"),
                                                UniString(L"No"), &recorder, nullptr, nullptr)
                         : CUIDialogs::Question(nullptr, UniString(L"Note"), UniString(L"Done."), UniString(L"OK"),
                                                &recorder, nullptr, nullptr);
        EXPECT_EQ(CUIDialogs::m_dialogsActive, active + 1);
        EXPECT_TRUE(dialog->m_buttons[0]);
        EXPECT_EQ(static_cast<bool>(dialog->m_buttons[1]), c.twoAnswers);
        EXPECT_FALSE(dialog->m_buttons[2]);
        dialog->OnKeyEvent(c.key, true);
        EXPECT_EQ(recorder.m_answers, c.heard);
        EXPECT_EQ(dialog->IsDestroyLater(), !c.heard.empty());
        EXPECT_EQ(CUIDialogs::m_dialogsActive, c.heard.empty() ? active + 1 : active);
        if (c.heard.empty())
            dialog->ClickButton(0);
        CUIItem::PerformDestroy();
        EXPECT_EQ(CUIDialogs::m_dialogsActive, active);
    }
}

TEST_F(UIDialogBuilders, AButtonPressAnswersWithItsArgumentsIndex)
{
    for (const int pressed : {0, 1})
    {
        SCOPED_TRACE(pressed);
        CAnswerRecorder recorder;
        Ptr<CUIDialogQuestion> dialog =
            CUIDialogs::Question(nullptr, UniString(L"Save"), UniString(L"Keep?"), UniString(L"Yes"), UniString(L"No"),
                                 &recorder, nullptr, nullptr);
        dialog->m_dialogId = 7;
        dialog->m_buttons[pressed]->Clicked();
        EXPECT_EQ(recorder.m_answers, (std::vector<std::pair<int, int>>{{7, pressed}}));
        CUIItem::PerformDestroy();
    }
}

// A button that counts the read-only changes told to it.
class CCountingButton : public CUIControlButton
{
public:
    CCountingButton()
        : CUIControlButton(UniString(L"OK"), false)
    {
    }
    void OnReadOnlyChanged() override
    {
        ++m_readOnlyChanges;
        CUIControlButton::OnReadOnlyChanged();
    }
    int m_readOnlyChanges = 0;
};

// A value dialog on a line edit showing text, with a first button.
struct SValueDialog
{
    explicit SValueDialog(const wchar_t* text)
        : dialog(new CUIDialogValue)
        , edit(new CUIControlLineEdit(UniString(), -1))
        , button(new CCountingButton)
    {
        edit->RawSetString(UniString(text));
        edit->SetObserver(&counter);
        dialog->m_valueControl = Ptr<CUIControl>(edit);
        dialog->m_firstButton = Ptr<CUIControlButton>(button);
    }
    ~SValueDialog()
    {
        dialog->ClickButton(0);
        CUIItem::PerformDestroy();
    }
    class CCounter : public CUIItemObserver
    {
    public:
        void OnControlValueChanged(Ptr<CUIControl>) override { ++m_changes; }
        int m_changes = 0;
    } counter;
    Ptr<CUIDialogValue> dialog;
    Ptr<CUIControlLineEdit> edit;
    Ptr<CCountingButton> button;
};

TEST_F(UIDialogBuilders, TextMaxLengthCutsQuietlyOncePerLength)
{
    struct SCase
    {
        std::vector<int> lengths;
        const wchar_t* text;
    };
    const SCase cases[] = {
        {{3}, L"abc"},
        {{10, -1}, L"abcdef"},
        {{0}, L""},
    };
    for (const SCase& c : cases)
    {
        SValueDialog v(L"abcdef");
        for (int length : c.lengths)
            v.dialog->SetTextMaxLength(length);
        EXPECT_EQ(v.edit->GetAsString(), UniString(c.text));
        EXPECT_EQ(v.counter.m_changes, 0);
    }
    SValueDialog v(L"abcdef");
    String bound("abcdef"); // the edit shows the bound text from now on
    v.edit->Bind(&bound);
    v.dialog->SetTextMaxLength(3);
    EXPECT_EQ(bound, String("abc"));
    v.edit->RawSetString(UniString(L"grown"));
    v.dialog->SetTextMaxLength(3);
    EXPECT_EQ(v.edit->GetAsString(), UniString(L"grown"));
}

TEST_F(UIDialogBuilders, AllowEmptyValueGatesTheFirstButton)
{
    SValueDialog v(L"");
    v.dialog->AllowEmptyValue(true); // as set up: nothing
    EXPECT_FALSE(v.button->m_readOnly);
    EXPECT_EQ(v.button->m_readOnlyChanges, 0);
    v.dialog->AllowEmptyValue(false);
    EXPECT_TRUE(v.button->m_readOnly);
    EXPECT_FALSE(v.dialog->m_valueValid);
    v.edit->RawSetString(UniString(L"x"));
    v.dialog->AllowEmptyValue(true);
    EXPECT_FALSE(v.button->m_readOnly);
    EXPECT_TRUE(v.dialog->m_valueValid);
    EXPECT_EQ(v.button->m_readOnlyChanges, 2);
    v.dialog->AllowEmptyValue(false); // with text: the button stays enabled
    EXPECT_FALSE(v.button->m_readOnly);
    EXPECT_EQ(v.button->m_readOnlyChanges, 2);
}

TEST_F(UIDialogBuilders, AllowedCharactersGoToALineEditOnly)
{
    SValueDialog v(L"");
    v.dialog->SetTextAllowedChars(UniString(L"0123456789"));
    EXPECT_EQ(v.edit->m_allowedChars, UniString(L"0123456789"));
    v.dialog->m_valueControl = Ptr<CUIControl>(new CUIControlListBox(UniString()));
    v.dialog->SetTextAllowedChars(UniString(L"ab"));
    v.dialog->SetTextMaxLength(1);
    EXPECT_EQ(v.edit->m_allowedChars, UniString(L"0123456789"));
}

} // namespace
