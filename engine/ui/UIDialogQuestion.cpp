// The question dialog: its message label, the fitting of the message to the
// screen, and the UI font names' sizes.
#include "engine/ui/UIDialogQuestion.h"

#include "engine/console/CVar.h"
#include "engine/render/Render.h"
#include "engine/resource/ResourceVars.h"
#include "engine/ui/SplitToLines.h"
#include "engine/ui/UIVars.h"
#include "engine/ui/UIWindowSkin.h"
#include "engine/visibility/FontRender.h"
#include "game/GlobalNames.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace
{
// Wraps the question's message and lowers its font size until the text fits a box derived from the
// screen height, then gives the resulting label to the base dialog. The constructor counts the
// answers before fitting, because the count picks the height limit, and builds the label only once
// the font and text are known. SetMessage stores a new original and runs the same fitting on the
// existing label. Each pass wraps m_message afresh, so line breaks put in for one font never reach
// the next.
constexpr float WidthShare = 0.61f;
constexpr float HeightShareWithAnswers = 0.15f;
constexpr float HeightShareWithoutAnswers = 0.25f;
// The fitting passes that keep the author's line breaks.
constexpr int PassesWithBreaks = 2;

// The text broken into lines no wider than the width in the font: each
// paragraph on its own (an empty one an empty line), or, when the breaks are
// dropped, the paragraphs joined with blanks.
UniString WrapMessage(const UniString& message, bool keepBreaks, float width, const String& font)
{
    TDynArray<UniString> lines;
    if (keepBreaks)
    {
        TDynArray<UniString> paragraphs;
        message.Split(UniStringNewLine, paragraphs);
        for (const UniString& paragraph : paragraphs)
        {
            // A blank line is pushed directly, so "A", an empty paragraph and "B" keep the gap
            // between them.
            if (paragraph.IsEmpty())
                lines.PushBack(UniString());
            else
                SplitToLines(paragraph, width, font, lines);
        }
    }
    else
        SplitToLines(message.ReplaceF(UniStringNewLine, UniStringSpace, 0), width, font, lines);
    return UniString::Join(UniStringNewLine, lines);
}
} // namespace

CUIDialogQuestion::CUIDialogQuestion(Ptr<CUIItem> refocusItem, const UniString& caption, const UniString& message,
                                     const UniString& answer0, const UniString& answer1, const UniString& answer2,
                                     CUIDialogObserver* observer, Ptr<CUIWindowSkin> skin, Ptr<CUIItem> extraItem)
    : CUIDialogContainer(refocusItem, caption, observer, skin)
    , m_message(message)
{
    // Empty answers do not count: "Yes", "No" and an empty third give 2, which selects the lower
    // height limit.
    for (const UniString* answer : {&answer0, &answer1, &answer2})
        m_answerCount += answer->IsEmpty() ? 0 : 1;
    // Needs m_answerCount and must run before the label is made, which takes m_shownText and
    // m_font; false because there is no label to update yet.
    UpdateFontSize(false);
    m_label = PlainLabel(m_shownText);
    m_label->m_style = GUISkinStyleEmpty;
    m_label->SetFont(m_font);
    // The skin's one text alignment word: left by default, centred in the
    // menus' skin.
    m_label->m_align = m_skin ? m_skin->m_captionAlign : 1;
    m_label->m_fitFont = true;
    Create(Ptr<CUIItem>(m_label), false, answer0, answer1, answer2, extraItem);
}

// Both limits follow the height, so a wider screen of the same height does not widen the text. At
// 1080 the width limit is 658.8, and the height limit is 162 with answers or 270 without.
Vec2 CUIDialogQuestion::TextLimits(float screenHeight, int answerCount)
{
    return Vec2(WidthShare * screenHeight,
                (answerCount != 0 ? HeightShareWithAnswers : HeightShareWithoutAnswers) * screenHeight);
}

// A message that keeps failing at size 20 is tried at 20 and 19 with breaks, at 19 without them,
// then at 18, 17 and so on without them. triesLeft runs 2, 1, 0, -1 along the way.
void CUIDialogQuestion::UpdateFontSize(bool updateLabel)
{
    String font = GetSkinFont();
    const Vec2 limits = TextLimits(static_cast<float>(GRender.m_outputHeight), m_answerCount);
    int triesLeft = PassesWithBreaks;
    for (;;)
    {
        m_shownText = WrapMessage(m_message, triesLeft > 0, limits.x, font);
        if (GFontRender.GetSizeMultiline(m_shownText.c_str(), font).y <= limits.y)
            break;
        // Only the step to exactly 0 comes here. Later counts are negative, so every further
        // failure goes on to a smaller font, which also lets the loop end.
        if (--triesLeft == 0)
            continue; // the same font once more, the breaks dropped
        // The 99 also refuses large fonts: from size 120 the next step is 119, so no smaller font
        // is found and the loop stops.
        const String smaller = GetSmallerFont(font, 0, 99, 1);
        // Leaves before font changes, so m_font stays the font that m_shownText was wrapped with.
        if (smaller.IsEmpty() || smaller == font)
            break;
        font = smaller;
    }
    m_font = font;
    if (updateLabel && m_label)
    {
        m_label->SetFont(m_font);
        m_label->SetValue(m_shownText);
    }
}

void CUIDialogQuestion::SetMessage(const UniString& message)
{
    m_message = message;
    UpdateFontSize(true);
}

// With ui_font "Sans", "Sans_14" is cut to "14" and gives 14. A name of another family keeps its
// letters, so the digit loop stops at once and the result is 0.
int GetFontSize(const String& font)
{
    const String rest = font.ReplaceF(VUIFont.GetValue() + StringUnderscore, String(), 0);
    const char* at = rest.c_str();
    while (*at == ' ' || *at == '\t')
        ++at;
    const bool negative = *at == '-';
    if (*at == '-' || *at == '+')
        ++at;
    // Saturated: a name holding more digits than fit reads the int's limit.
    int64_t size = 0;
    // Capping at INT_MAX + 1 on each digit keeps the 64-bit product from overflowing however long
    // the name is, and leaves room for the magnitude of INT_MIN.
    for (; *at >= '0' && *at <= '9'; ++at)
        size = std::min<int64_t>(size * 10 + (*at - '0'), int64_t(INT_MAX) + 1);
    if (negative)
        return static_cast<int>(std::max<int64_t>(-size, INT_MIN));
    return static_cast<int>(std::min<int64_t>(size, INT_MAX));
}

String GetSmallerFont(const String& font, int lowest, int highest, int steps)
{
    // Widened before subtracting, as stepping down from INT_MIN would overflow an int.
    const int64_t size = int64_t(GetFontSize(font)) - steps;
    // The caller's limits and the console variables apply together, so the narrower range decides.
    // An unreadable name counts as size 0, and one step down gives -1, refused when lowest is 0.
    if (size < lowest || size < VUIFontSizeMin.GetInt() || size > highest || size > VUIFontSizeMax.GetInt())
        return String();
    return VUIFont.GetValue() + StringUnderscore + String::PrintfToString("%lld", static_cast<long long>(size));
}

Ptr<CUIDialogQuestion> CUIDialogs::Question(Ptr<CUIItem> refocusItem, const UniString& caption,
                                            const UniString& message, const UniString& answer0,
                                            const UniString& answer1, const UniString& answer2,
                                            CUIDialogObserver* observer, Ptr<CUIWindowSkin> skin,
                                            Ptr<CUIItem> extraItem)
{
    return Ptr<CUIDialogQuestion>(
        new CUIDialogQuestion(refocusItem, caption, message, answer0, answer1, answer2, observer, skin, extraItem));
}

Ptr<CUIDialogQuestion> CUIDialogs::Question(Ptr<CUIItem> refocusItem, const UniString& caption,
                                            const UniString& message, const UniString& answer0,
                                            CUIDialogObserver* observer, Ptr<CUIWindowSkin> skin,
                                            Ptr<CUIItem> extraItem)
{
    // Missing answers are passed as empty strings, which the constructor leaves out of its count.
    return Question(refocusItem, caption, message, answer0, UniString(), UniString(), observer, skin, extraItem);
}

Ptr<CUIDialogQuestion> CUIDialogs::Question(Ptr<CUIItem> refocusItem, const UniString& caption,
                                            const UniString& message, const UniString& answer0,
                                            const UniString& answer1, CUIDialogObserver* observer,
                                            Ptr<CUIWindowSkin> skin, Ptr<CUIItem> extraItem)
{
    return Question(refocusItem, caption, message, answer0, answer1, UniString(), observer, skin, extraItem);
}
