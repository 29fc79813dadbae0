// The short question forms (answers, Escape, the one report and the modal
// count).
#include "engine/ui/UIDialogQuestion.h"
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

} // namespace
