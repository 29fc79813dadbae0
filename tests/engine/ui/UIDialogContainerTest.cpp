// The dialog protocol and the container dialog: the count of open dialogs
// through opening, closing, answering and deletion; the answer's id and
// slot; the button row by answers (fillers, focus, Escape); ClickButton's
// range; the window's style bits, the separator row, modality and the keys
// it takes; Destroy's focus hand-back and forgotten observer.
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIDialogContainer.h"
#include "game/GlobalNames.h"
#include "tests/engine/ui/UIDialogTestSupport.h"
#include "tests/engine/ui/UIWindowTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace
{
using UIDialogContainer = UIWindowFixture;

Ptr<CUIDialogContainer> Open(const wchar_t* answer0, const wchar_t* answer1, const wchar_t* answer2,
                             CUIDialogObserver* observer, const wchar_t* caption = L"Question",
                             Ptr<CUIWindowSkin> skin = Ptr<CUIWindowSkin>(), Ptr<CUIItem> refocus = Ptr<CUIItem>())
{
    Ptr<CUIControlLabel> content(
        new CUIControlLabel(UniString(L"Sure?"), String(), Vec2(99999.0f, 99999.0f), 0xFFFFFFFFu, String()));
    return CUIDialogs::Container(refocus, UniString(caption), Ptr<CUIItem>(content), false, UniString(answer0),
                                 UniString(answer1), UniString(answer2), observer, skin, Ptr<CUIItem>());
}

bool Registered(const CUIWindow* window)
{
    for (const Ptr<CUIWindow>& registered : GUIFormsManager.m_windows)
        if (registered.Get() == window)
            return true;
    return false;
}

// The column's child that is the row of answers.
CUIContainerOrder* ButtonRow(CUIDialogContainer& dialog)
{
    for (const Ptr<CUIItem>& child : dialog.m_container->m_children)
        if (auto* row = dynamic_cast<CUIContainerOrder*>(child.Get()); row && !row->m_vertical)
            return row;
    return nullptr;
}

// The row left to right: a button's caption or "filler", "+" where the
// column takes spare width.
std::string DescribeRow(CUIDialogContainer& dialog)
{
    CUIContainerOrder* row = ButtonRow(dialog);
    if (!row)
        return "no row";
    std::vector<std::pair<int, std::string>> cells;
    for (const auto& entry : row->m_childExtraInfo)
    {
        const auto* button = dynamic_cast<const CUIControlButton*>(entry.first.Get());
        std::string cell = button ? const_cast<CUIControlButton*>(button)->GetAsSimpleString().c_str() : "filler";
        const auto* expand = row->m_columnExpand.Find(entry.second.m_column);
        if (!expand || expand->second)
            cell += "+";
        cells.push_back({entry.second.m_column, cell});
    }
    std::sort(cells.begin(), cells.end());
    std::string text;
    for (const auto& cell : cells)
        text += (text.empty() ? "" : " ") + cell.second;
    return text;
}

TEST_F(UIDialogContainer, EachDialogLeavesTheCountOnceWhicheverWayItGoes)
{
    enum EStep
    {
        Open1,  // opens a two-answer dialog
        Close,  // OnClose on the last opened
        Answer, // ClickButton(0) on the last opened
        Drop,   // drops the opener's Ptr
        Delete, // Destroy, then the last reference goes
        Flush,  // the frame's PerformDestroy
    };
    struct SCase
    {
        const char* what;
        std::vector<std::pair<EStep, int>> steps; // each step and the count after it
    };
    const SCase cases[] = {
        {"opening counts one", {{Open1, 1}}},
        {"OnClose then deletion lower it by one in all", {{Open1, 1}, {Close, 0}, {Close, 0}, {Delete, 0}}},
        {"deletion without OnClose lowers it", {{Open1, 1}, {Delete, 0}}},
        {"two open dialogs count two", {{Open1, 1}, {Open1, 2}, {Delete, 1}, {Delete, 0}}},
        {"answering twice before the frame's end", {{Open1, 1}, {Answer, 0}, {Answer, 0}, {Flush, 0}}},
        {"the dropped Ptr leaves the dialog open", {{Open1, 1}, {Drop, 1}, {Flush, 1}}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int32_t before = CUIDialogs::m_dialogsActive;
        std::vector<Ptr<CUIDialogContainer>> open;
        std::vector<CUIWindow*> dropped;
        for (const auto& [step, count] : c.steps)
        {
            switch (step)
            {
                case Open1: open.push_back(Open(L"Yes", L"No", L"", nullptr)); break;
                case Close: open.back()->OnClose(); break;
                case Answer: open.back()->ClickButton(0); break;
                case Drop:
                    dropped.push_back(open.back().Get());
                    open.pop_back();
                    break;
                case Delete:
                    open.back()->Destroy();
                    open.pop_back();
                    break;
                case Flush: CUIItem::PerformDestroy(); break;
            }
            EXPECT_EQ(CUIDialogs::m_dialogsActive - before, count) << "after step " << step;
        }
        for (CUIWindow* window : dropped)
        {
            EXPECT_TRUE(Registered(window)) << "the forms manager keeps it";
            window->Destroy();
        }
        for (Ptr<CUIDialogContainer>& dialog : open)
            dialog->Destroy();
        open.clear();
        CUIItem::PerformDestroy();
        EXPECT_EQ(CUIDialogs::m_dialogsActive, before);
    }
}

TEST_F(UIDialogContainer, AnAnswerTellsTheIdAndSlotThenQueuesTheDialog)
{
    CAnswerRecorder recorder;
    Ptr<CUIDialogContainer> unset = Open(L"Yes", L"No", L"", &recorder);
    unset->ClickButton(1);
    Ptr<CUIDialogContainer> set = Open(L"Yes", L"No", L"", &recorder);
    set->m_dialogId = 4;
    set->m_buttons[0]->Clicked();
    EXPECT_EQ(recorder.m_answers, (std::vector<std::pair<int, int>>{{-1, 1}, {4, 0}}));
    EXPECT_TRUE(unset->IsDestroyLater());
    EXPECT_TRUE(set->IsDestroyLater());
    EXPECT_TRUE(Registered(set.Get())) << "nothing goes while the answer is handled";

    Ptr<CUIDialogContainer> silent = Open(L"Ok", L"", L"", nullptr);
    const int32_t open = CUIDialogs::m_dialogsActive;
    silent->ClickButton(0);
    EXPECT_EQ(CUIDialogs::m_dialogsActive, open - 1) << "a null observer still closes";
    CUIItem::PerformDestroy();
    EXPECT_FALSE(Registered(silent.Get())) << "and destroys";
    EXPECT_FALSE(Registered(set.Get()));
}

TEST_F(UIDialogContainer, TheAnswersShapeTheButtonRowItsFocusAndEscape)
{
    struct SCase
    {
        const wchar_t* answers[3];
        const char* row;
        int focused;
        int escapeAnswer; // -1: Escape and 183 are passed on
    };
    const SCase cases[] = {
        {{L"Yes", L"No", L""}, "Yes No", 0, 1},
        {{L"", L"A", L"B"}, "A B", 1, -1},
        {{L"Ok", L"", L""}, "filler+ Ok filler+", 0, -1},
        {{L"A", L"B", L"C"}, "A B C", 0, -1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.row);
        CAnswerRecorder recorder;
        Ptr<CUIDialogContainer> dialog = Open(c.answers[0], c.answers[1], c.answers[2], &recorder);
        EXPECT_EQ(DescribeRow(*dialog), c.row);
        for (int slot = 0; slot < 3; ++slot)
        {
            const Ptr<CUIControlButton>& button = dialog->m_buttons[slot];
            EXPECT_EQ(static_cast<bool>(button), c.answers[slot][0] != 0) << "slot " << slot;
            if (!button)
                continue;
            EXPECT_EQ(button->m_hasFocus, slot == c.focused) << "slot " << slot;
            EXPECT_EQ(button->m_style, GUISkinStyleButtonHeavy);
            EXPECT_TRUE(button->m_fixedSize);
            EXPECT_EQ(button->m_minWidth, 6);
        }
        for (const int key : {27, 183})
        {
            dialog->OnKeyEvent(key, false);
            EXPECT_TRUE(recorder.m_answers.empty()) << "a release answers nothing";
            const bool handled = dialog->OnKeyEvent(key, true);
            if (c.escapeAnswer == -1)
                EXPECT_TRUE(recorder.m_answers.empty()) << key;
            else
            {
                EXPECT_TRUE(handled) << key;
                EXPECT_EQ(recorder.m_answers, (std::vector<std::pair<int, int>>{{-1, c.escapeAnswer}})) << key;
            }
            recorder.m_answers.clear();
        }
        dialog->Destroy();
    }
}

TEST_F(UIDialogContainer, ClickButtonAnswersAnyIndexUpToTheLastSlot)
{
    CAnswerRecorder recorder;
    Ptr<CUIDialogContainer> dialog = Open(L"Yes", L"No", L"", &recorder);
    dialog->ClickButton(3);
    EXPECT_TRUE(recorder.m_answers.empty());
    EXPECT_FALSE(dialog->IsDestroyLater());
    dialog->ClickButton(2);
    EXPECT_EQ(recorder.m_answers, (std::vector<std::pair<int, int>>{{-1, 2}})) << "slot 2 has no button";
}

TEST_F(UIDialogContainer, TheWindowIsModalFocusedAndNeverResizable)
{
    struct SCase
    {
        const wchar_t* caption;
        int present, absent;
    };
    constexpr int Boxes = CUIWindow::WINDOW_MINIMIZE_BOX | CUIWindow::WINDOW_CLOSE_BOX | CUIWindow::WINDOW_RESIZABLE;
    const SCase cases[] = {
        {L"", CUIWindow::WINDOW_MOVABLE, Boxes | CUIWindow::WINDOW_CAPTION},
        {L"Question", CUIWindow::WINDOW_MOVABLE | CUIWindow::WINDOW_CAPTION, Boxes},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "caption '" << UniString(c.caption).ToString().c_str() << "'");
        Ptr<CUIDialogContainer> dialog = Open(L"Yes", L"No", L"", nullptr, c.caption);
        EXPECT_EQ(dialog->m_flags & c.present, c.present);
        EXPECT_EQ(dialog->m_flags & c.absent, 0);
        EXPECT_TRUE(dialog->m_modal);
        EXPECT_TRUE(dialog->m_visible);
        EXPECT_EQ(GUIFormsManager.m_focusWindow, Ptr<CUIWindow>(dialog));
        dialog->Destroy();
    }
}

TEST_F(UIDialogContainer, ASeparatorRowOnlyWhereTheSkinHasItsStyle)
{
    for (const bool separator : {false, true})
    {
        SCOPED_TRACE(separator ? "with the style" : "without");
        Ptr<CUIWindowSkin> skin(new CUIWindowSkin(DefaultSkin()));
        if (separator)
            skin->m_styles[GUISkinStyleDialogSeparator];
        Ptr<CUIDialogContainer> dialog = Open(L"Yes", L"No", L"", nullptr, L"Question", skin);
        EXPECT_EQ(dialog->m_skin, skin);
        auto* column = dynamic_cast<CUIContainerOrder*>(dialog->m_container.Get());
        ASSERT_TRUE(column);
        EXPECT_EQ(column->m_childExtraInfo.Count(), separator ? 3u : 2u);
        bool styled = false;
        for (const auto& entry : column->m_childExtraInfo)
            styled = styled || entry.first->m_style == GUISkinStyleDialogSeparator;
        EXPECT_EQ(styled, separator);
        dialog->Destroy();
    }
}

TEST_F(UIDialogContainer, DestroyGivesTheFocusBackAndForgetsTheObserver)
{
    Ptr<CTestWindow> opener = MakeWindow("Opener");
    Ptr<CUIControlButton> field(new CUIControlButton(UniString(L"Field"), false));
    static_cast<CUIContainerOrder*>(opener->m_container.Get())->Add(Ptr<CUIItem>(field), -1, -1, false);
    opener->SetVisible(true);
    field->SetGlobalFocus();

    CAnswerRecorder recorder;
    Ptr<CUIDialogContainer> dialog =
        Open(L"Yes", L"No", L"", &recorder, L"Question", Ptr<CUIWindowSkin>(), Ptr<CUIItem>(field));
    EXPECT_EQ(GUIFormsManager.m_focusWindow, Ptr<CUIWindow>(dialog));
    EXPECT_FALSE(field->m_hasFocus);
    dialog->Destroy();
    EXPECT_EQ(GUIFormsManager.m_focusWindow, Ptr<CUIWindow>(opener));
    EXPECT_TRUE(field->m_hasFocus);
    EXPECT_FALSE(dialog->m_refocusItem);
    EXPECT_EQ(dialog->m_dialogObserver, nullptr);
    for (const Ptr<CUIControlButton>& button : dialog->m_buttons)
        EXPECT_FALSE(button);
    dialog->ClickButton(0);
    EXPECT_TRUE(recorder.m_answers.empty()) << "destroyed unanswered: the observer hears nothing";
}

TEST_F(UIDialogContainer, TheDialogTakesEscapeAndThePadsBackKey)
{
    Ptr<CUIDialogContainer> dialog = Open(L"Ok", L"", L"", nullptr);
    for (const int key : {27, 183, 13, 65})
        EXPECT_TRUE(dialog->KeyUsable(key)) << key;
    EXPECT_FALSE(dialog->KeyUsable(200));
    dialog->Destroy();
}
} // namespace
