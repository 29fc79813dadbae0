// The question dialog over UI fonts vx_15 to vx_24 (size N: line height N,
// every glyph N / 2 wide) at a screen height of 1080: its text limits, the
// fitting passes (the author's breaks, one size smaller, the breaks joined,
// then smaller per pass), a refused first step, the empty message and a
// shorter message growing again; its label; and the UI font names' sizes.
#include "engine/console/CVar.h"
#include "engine/resource/ResourceVars.h"
#include "engine/ui/UIDialogQuestion.h"
#include "engine/ui/UIVars.h"
#include "game/GlobalNames.h"
#include "tests/engine/ui/UITestItems.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Checks which font and line breaks a question ends up with by opening dialogs and reading back
// their fields. The fixture registers ten test fonts, points the UI at them and fixes the screen
// height. Ask then opens a dialog, and the tests compare its chosen font and shown text with the
// label that displays them. Words and Paragraphs build messages whose width and height can be
// worked out by hand. The skin's font is where fitting starts, so a test that changes it does so
// before it asks. The last test opens no dialog and calls the font name functions directly.
constexpr int SmallestFont = 15;
constexpr int LargestFont = 24;

class UIDialogQuestion : public TUIFixture<>
{
protected:
    void SetUp() override
    {
        TUIFixture<>::SetUp();
        // Widths use integer division, so 23 and 22 both give glyphs 11 wide, and 21 and 20 both
        // give 10. The expected wraps below depend on this.
        for (int size = SmallestFont; size <= LargestFont; ++size)
            m_fonts.push_back(std::make_unique<CTestFont>(("vx_" + std::to_string(size)).c_str(),
                                                          static_cast<uint16_t>(size), static_cast<int16_t>(size / 2)));
        ASSERT_TRUE(VUIFont.Set(String("vx")));
        ASSERT_TRUE(VUIFontSizeMin.Set(15));
        ASSERT_TRUE(VUIFontSizeMax.Set(59));
        GRender.m_outputHeight = 1080;
        DefaultSkin().m_font = String("vx_24");
    }
    void TearDown() override
    {
        // The base fixture cleans up first, while the fonts still exist; they are destroyed after
        // it.
        TUIFixture<>::TearDown();
        m_fonts.clear();
    }

    static Ptr<CUIDialogQuestion> Ask(const std::wstring& message, const wchar_t* answer0 = L"Yes",
                                      const wchar_t* answer1 = L"No")
    {
        return CUIDialogs::Question(Ptr<CUIItem>(), UniString(L"Question"), UniString(message.c_str()),
                                    UniString(answer0), UniString(answer1), nullptr, Ptr<CUIWindowSkin>(),
                                    Ptr<CUIItem>());
    }
    // count words "abcd", a line break after every perBreak of them (0:
    // none).
    static std::wstring Words(int count, int perBreak)
    {
        std::wstring text;
        for (int i = 0; i < count; ++i)
        {
            // The separator goes before a word, so the text neither starts nor ends with one:
            // Words(4, 2) gives "abcd abcd", a break, "abcd abcd".
            if (i != 0)
                text += perBreak != 0 && i % perBreak == 0 ? L"\n" : L" ";
            text += L"abcd";
        }
        return text;
    }
    static std::wstring Paragraphs(int count)
    {
        std::wstring text;
        // The wstring on the right makes this a string concatenation; two bare literals could not
        // be added.
        for (int i = 0; i < count; ++i)
            text += (i == 0 ? L"" : L"\n") + std::wstring(L"ab");
        return text;
    }

private:
    std::vector<std::unique_ptr<CTestFont>> m_fonts;
};

TEST_F(UIDialogQuestion, TheLimitsFollowTheScreenHeight)
{
    // At 1080 the width limit is 0.61 of the height (658.8). The height limit is 0.15 of it with
    // two answers (162) and 0.25 with none (270).
    const Vec2 withAnswers = CUIDialogQuestion::TextLimits(1080.0f, 2);
    EXPECT_FLOAT_EQ(withAnswers.x, 658.8f);
    EXPECT_FLOAT_EQ(withAnswers.y, 162.0f);
    EXPECT_FLOAT_EQ(CUIDialogQuestion::TextLimits(1080.0f, 0).y, 270.0f);
    EXPECT_EQ(Ask(L"x")->m_answerCount, 2);
    // Empty answer texts do not count as answers, so this question gets the taller limit.
    EXPECT_EQ(Ask(L"x", L"", L"")->m_answerCount, 0);
}

TEST_F(UIDialogQuestion, TheMessageIsFittedPassByPass)
{
    struct SCase
    {
        const char* what;
        std::wstring message;
        const char* skinFont;
        const char* font;
        std::wstring shown;
    };
    const SCase cases[] = {
        {"fits at once", L"Short\n\nmessage", "vx_24", "vx_24", L"Short\n\nmessage"},
        // Eight lines: 192 at 24, 184 at 23; joined, one line at 23.
        {"joined on the third pass", Paragraphs(8), "vx_24", "vx_23", L"ab ab ab ab ab ab ab ab"},
        // Ten lines of ten words at 24 and 23; joined, 12 words a line: 9
        // lines at 23 and 22; 13 a line: 8 lines, 168 at 21, 160 at 20.
        {"stepped down until it fits", Words(100, 10), "vx_24", "vx_20",
         Words(13, 0) + L"\n" + Words(13, 0) + L"\n" + Words(13, 0) + L"\n" + Words(13, 0) + L"\n" + Words(13, 0) +
             L"\n" + Words(13, 0) + L"\n" + Words(13, 0) + L"\n" + Words(9, 0)},
        // Twelve lines of 15: 180, and no smaller font is allowed.
        {"the first step refused", Paragraphs(12), "vx_15", "vx_15", Paragraphs(12)},
        {"an empty message", L"", "vx_24", "vx_24", L""},
    };
    // The label is checked beside the dialog's own fields, because a fitted font or text that
    // never reached the label would not show on screen.
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Fitting starts from this font, so it has to be set before the dialog is opened.
        DefaultSkin().m_font = String(c.skinFont);
        Ptr<CUIDialogQuestion> dialog = Ask(c.message);
        EXPECT_EQ(dialog->m_font, String(c.font));
        EXPECT_EQ(dialog->m_shownText, UniString(c.shown.c_str()));
        EXPECT_EQ(dialog->m_label->m_font, String(c.font));
        EXPECT_EQ(dialog->m_label->GetAsString(), UniString(c.shown.c_str()));
        dialog->Destroy();
    }
}

TEST_F(UIDialogQuestion, AShorterMessageGetsALargerFontAgain)
{
    // Eight short paragraphs force the dialog down to 23 first, so the later 24 can only come from
    // fitting afresh.
    Ptr<CUIDialogQuestion> dialog = Ask(Paragraphs(8));
    ASSERT_EQ(dialog->m_font, String("vx_23"));
    // Fitting starts from the skin's font again, not from the current 23. The new message is 22
    // characters of 12 pixels, 264 wide and one line high, so it fits at 24.
    dialog->SetMessage(UniString(L"Keep these settings? 9"));
    EXPECT_EQ(dialog->m_font, String("vx_24"));
    EXPECT_EQ(dialog->m_label->m_font, String("vx_24"));
    EXPECT_EQ(dialog->m_label->GetAsString(), UniString(L"Keep these settings? 9"));
    EXPECT_EQ(dialog->m_message, UniString(L"Keep these settings? 9"));
    dialog->Destroy();
}

TEST_F(UIDialogQuestion, TheLabelIsTheContentWithTheSkinsAlignment)
{
    // Two different alignments are tried, so a label with a fixed one would fail in one of the
    // rounds.
    for (const int align : {1, 2})
    {
        SCOPED_TRACE(align);
        DefaultSkin().m_captionAlign = align;
        Ptr<CUIDialogQuestion> dialog = Ask(L"Sure?");
        EXPECT_EQ(dialog->m_label->m_align, align);
        EXPECT_EQ(dialog->m_label->m_style, GUISkinStyleEmpty);
        EXPECT_TRUE(dialog->m_label->m_fitFont);
        EXPECT_TRUE(dialog->m_container->m_children.Contains(Ptr<CUIItem>(dialog->m_label)));
        // With two answers the first two button slots are filled and the third stays null.
        EXPECT_TRUE(dialog->m_buttons[0] && dialog->m_buttons[1] && !dialog->m_buttons[2]);
        dialog->Destroy();
    }
}

using UIFontNames = TGlobalStateTest<>;

TEST_F(UIFontNames, SizesAreReadAndSteppedWithinEveryLimit)
{
    ASSERT_TRUE(VUIFont.Set(String("vx")));
    ASSERT_TRUE(VUIFontSizeMin.Set(15));
    ASSERT_TRUE(VUIFontSizeMax.Set(59));
    const struct
    {
        const char* font;
        int size;
    } sizes[] = {
        {"vx_24", 24}, {"vx_", 0}, {"vx_abc", 0}, {"other_24", 0}, {"vx_ -7", -7}, {"vx_99999999999", INT_MAX},
    };
    for (const auto& c : sizes)
        EXPECT_EQ(GetFontSize(String(c.font)), c.size) << c.font;

    const struct
    {
        const char* font;
        // The step count is subtracted from the size, so a negative count asks for a larger font.
        // The result must lie within lowest and highest and also within the 15 to 59 of the
        // console variables; otherwise the name is empty.
        int lowest, highest, steps;
        const char* smaller;
    } steps[] = {
        {"vx_16", 0, 99, 1, "vx_15"},     {"vx_15", 0, 99, 1, ""},
        {"vx_24", 0, 99, -7, "vx_31"},    {"vx_58", 0, 99, -2, ""},
        {"vx_30", 0, 29, -1, ""},         {"other_24", 0, 99, 1, ""},
        {"vx_99999999999", 0, 99, 1, ""}, {"vx_99999999999", 0, INT_MAX, -7, ""},
        {"vx_30", 31, 99, 1, ""},
    };
    for (const auto& c : steps)
    {
        SCOPED_TRACE(testing::Message() << c.font << " " << c.lowest << " " << c.highest << " " << c.steps);
        EXPECT_EQ(GetSmallerFont(String(c.font), c.lowest, c.highest, c.steps), String(c.smaller));
    }
    ASSERT_TRUE(VUIFont.Set(String("big")));
    EXPECT_EQ(GetSmallerFont(String("big_20"), 0, 99, 1), String("big_19")) << "the family follows ui_font";
}
} // namespace
