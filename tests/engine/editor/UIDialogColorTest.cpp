// The colour dialog: the window (modal, title bar kept, no minimise or close
// box), Cancel left of Ok at the bottom right, the reports of editing, Ok
// and Cancel in their order, Escape left to the window, the count of open
// dialogs and a dialog destroyed unanswered.
#include "engine/editor/UIDialogColor.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIFormsManager.h"
#include "tests/engine/editor/UICompositeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
using UIDialogColor = UICompositeFixture;
constexpr int EscapeKey = 27;

// Writes every report as "<id> changing 0xAARRGGBB x <intensity>" or
// "<id> changed ...".
class CColourReports : public CUIDialogObserver
{
public:
    void OnDialogColorChanging(int id, const ColorHDR& colour) override { Report(id, "changing", colour); }
    void OnDialogColorChanged(int id, const ColorHDR& colour) override { Report(id, "changed", colour); }
    void OnDialogCancel(int id) override { m_reports.push_back(std::to_string(id) + " cancel"); }

    void Report(int id, const char* what, const ColorHDR& colour)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%d %s 0x%08X x %g", id, what, colour.m_color, double(colour.m_intensity));
        m_reports.push_back(text);
    }
    std::vector<std::string> m_reports;
};

Ptr<CUIDialogColor> OpenColourDialog(CUIDialogObserver* observer, bool alpha = true, bool hdr = true)
{
    Ptr<CUIWindow> window = CUIDialogs::ChooseColor(Ptr<CUIWindow>(), UniString(L"Colour"), ColorHDR(0x80FF0000u, 2.0f),
                                                    alpha, hdr, observer);
    Ptr<CUIDialogColor> dialog(dynamic_cast<CUIDialogColor*>(window.Get()));
    if (dialog)
        dialog->m_dialogId = 2;
    return dialog;
}

void PressButton(CUIDialogColor& dialog, const Ptr<CUIControlButton>& button)
{
    dialog.OnControlValueChanged(Ptr<CUIControl>(button));
}

TEST_F(UIDialogColor, TheWindowIsModalWithATitleBarAndCancelLeftOfOkAtTheBottomRight)
{
    const int before = CUIDialogs::m_dialogsActive;
    Ptr<CUIDialogColor> dialog = OpenColourDialog(nullptr, false, true);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(CUIDialogs::m_dialogsActive, before + 1);
    EXPECT_STREQ(dialog->GetClassName(), "CUIDialogColor");
    EXPECT_TRUE(dialog->m_modal);
    EXPECT_NE(dialog->m_flags & CUIWindow::WINDOW_CAPTION, 0);
    EXPECT_EQ(dialog->m_flags & (CUIWindow::WINDOW_MINIMIZE_BOX | CUIWindow::WINDOW_CLOSE_BOX), 0);
    ASSERT_TRUE(dialog->m_picker);
    EXPECT_FALSE(dialog->m_picker->m_alpha);
    EXPECT_TRUE(dialog->m_picker->m_hdr);
    EXPECT_EQ(dialog->m_picker->Value(), 0x80FF0000u);
    EXPECT_EQ(dialog->m_picker->m_focusFrame, 0);
    EXPECT_EQ(dialog->m_okButton->GetAsString(), UniString(L"Ok"));
    EXPECT_EQ(dialog->m_cancelButton->GetAsString(), UniString(L"Cancel"));

    auto* column = dynamic_cast<CUIContainerOrder*>(dialog->m_container.Get());
    ASSERT_NE(column, nullptr);
    const Ptr<CUIItem> row = dialog->m_okButton->m_parent;
    EXPECT_EQ(row, dialog->m_cancelButton->m_parent);
    ASSERT_TRUE(column->m_childExtraInfo.Find(row));
    EXPECT_EQ(column->m_childExtraInfo[row].m_row, 1);
    EXPECT_EQ(column->m_childExtraInfo[row].m_align, CUIContainerGrid::NormaliseAlign(EUA_Right | EUA_Bottom));
    EXPECT_FALSE(column->m_rowExpand[1]);
    auto* buttons = dynamic_cast<CUIContainerGrid*>(row.Get());
    ASSERT_NE(buttons, nullptr);
    EXPECT_LT(buttons->m_childExtraInfo[Ptr<CUIItem>(dialog->m_cancelButton)].m_column,
              buttons->m_childExtraInfo[Ptr<CUIItem>(dialog->m_okButton)].m_column);
    dialog->Destroy();
}

TEST_F(UIDialogColor, ReportsComeInOrderAndTheCountFallsOnTheAnswer)
{
    struct SCase
    {
        const char* what;
        const wchar_t* red; // typed into the red row; null: no edit
        bool ok;
        std::vector<std::string> reports;
    };
    const SCase cases[] = {
        {"Ok at once", nullptr, true, {"2 changed 0x80FF0000 x 2"}},
        {"Ok after an edit", L"40", true, {"2 changing 0x80280000 x 2", "2 changed 0x80280000 x 2"}},
        {"Cancel after an edit",
         L"40",
         false,
         {"2 changing 0x80280000 x 2", "2 changing 0x80FF0000 x 2", "2 changed 0x80FF0000 x 2"}},
        {"Cancel at once", nullptr, false, {"2 changing 0x80FF0000 x 2", "2 changed 0x80FF0000 x 2"}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        CColourReports reports;
        const int before = CUIDialogs::m_dialogsActive;
        Ptr<CUIDialogColor> dialog = OpenColourDialog(&reports);
        if (c.red)
        {
            Frame(*dialog->m_picker, Vec2(600, 300));
            dialog->m_picker->m_rows[CUIControlColorPicker::Red]->m_lineEdit->SetValue(UniString(c.red));
            Frame(*dialog->m_picker, Vec2(600, 300));
        }
        PressButton(*dialog, c.ok ? dialog->m_okButton : dialog->m_cancelButton);
        EXPECT_EQ(reports.m_reports, c.reports);
        EXPECT_EQ(CUIDialogs::m_dialogsActive, before);
        EXPECT_TRUE(dialog->m_closed);
        EXPECT_TRUE(dialog->IsDestroyLater());
        CUIItem::PerformDestroy();
        EXPECT_FALSE(dialog->m_picker) << "destroyed at the end of the frame";
        EXPECT_EQ(reports.m_reports, c.reports) << "nothing more";
    }
}

TEST_F(UIDialogColor, EscapeDoesNotAnswerAndADialogDestroyedUnansweredReportsNothingMore)
{
    CColourReports reports;
    const int before = CUIDialogs::m_dialogsActive;
    Ptr<CUIDialogColor> dialog = OpenColourDialog(&reports);
    dialog->OnKeyEvent(EscapeKey, true);
    dialog->OnKeyEvent(EscapeKey, false);
    EXPECT_FALSE(dialog->m_closed);
    EXPECT_FALSE(dialog->IsDestroyLater());
    EXPECT_TRUE(reports.m_reports.empty());

    // The html field holding the focus reports the end of its edit when the
    // tear-down takes the focus: not told on.
    dialog->m_picker->m_html->SetGlobalFocus();
    dialog->m_picker->m_html->SetValue(UniString(L"#000080"));
    EXPECT_EQ(reports.m_reports, std::vector<std::string>{"2 changing 0x80000080 x 2"});
    dialog->Destroy();
    EXPECT_EQ(reports.m_reports, std::vector<std::string>{"2 changing 0x80000080 x 2"});
    EXPECT_EQ(dialog->m_dialogObserver, nullptr);
    EXPECT_EQ(CUIDialogs::m_dialogsActive, before + 1) << "counted until deleted";
    dialog = nullptr;
    EXPECT_EQ(CUIDialogs::m_dialogsActive, before);
}

TEST_F(UIDialogColor, ANullObserverStillLetsTheButtonsClose)
{
    for (bool ok : {true, false})
    {
        SCOPED_TRACE(ok);
        Ptr<CUIDialogColor> dialog = OpenColourDialog(nullptr);
        PressButton(*dialog, ok ? dialog->m_okButton : dialog->m_cancelButton);
        EXPECT_TRUE(dialog->m_closed);
        EXPECT_TRUE(dialog->IsDestroyLater());
        CUIItem::PerformDestroy();
    }
}
} // namespace
