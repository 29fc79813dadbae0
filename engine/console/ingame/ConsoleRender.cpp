// The console's drawing: the sliding panel with the input line, output rows,
// caret and scroll bar while open; the lines printed since closing while
// closed. Screen pixels, origin lower-left, y upward; printed text hangs
// below its position.
#include "engine/console/ingame/Console.h"
#include "engine/console/CVar.h"
#include "engine/console/Globals.h"
#include "engine/render/Render.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/TextureRes.h"
#include "engine/shell/System.h"
#include "engine/visibility/LineRender.h"
#include "engine/visibility/FontRender.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr ESortGroup SortGroupClosed = SG_HUD3;
constexpr ESortGroup SortGroupPanel = SG_Console;
constexpr unsigned ColourWhite = 0xFFFFFFFF;
constexpr unsigned ColourCaret = 0x4000FFFF;
// 0.95 of a quarter turn: the opening slide ends at about 0.078 of full speed.
constexpr float SlideEase = 1.4922565f;

void PrintRow(const Vec2& position, unsigned colour, const char* text, ESortGroup group)
{
    GFontRender.Print(position, colour, text, StringGeneric, CFontRender::FONT_FLAG_PIXEL_SNAP, group, 1.0f, 0.0f,
                      nullptr, 0);
}

int Older(int slot) { return slot == 0 ? CConsole::LineCount - 1 : slot - 1; }
} // namespace

void CConsole::PostRenderInit()
{
    m_background = GTexRes.GetRes(String("console"), 0);
    // Rows and columns need the font's size; until a layout succeeds, the starting 25 rows and 80
    // columns stand.
    UpdateLayout();
}

void CConsole::Render()
{
    const float fontHeight = GFontRender.GetFontHeight(StringGeneric);
    const float maxWidth = GFontRender.GetFontMaxWidth(StringGeneric);
    // A closing panel is inactive but still has a speed, so RenderOpen draws it until it is out of
    // sight and sets the speed to 0.
    if (!m_active && m_slideSpeed == 0.0f)
        RenderClosed(fontHeight);
    else
        RenderOpen(fontHeight, maxWidth);
}

void CConsole::RenderClosed(float fontHeight)
{
    // The variable's range is not enforced on assignment: keep to it here.
    const int wanted = std::min(VConsoleLinesAlwaysVisible.GetInt(), MaxLinesAlwaysVisible);
    if (m_currentLine == m_closeMark || wanted <= 0 || m_currentLine < 0)
        return;
    int taken[MaxLinesAlwaysVisible];
    int count = 0;
    // Collects slots from the newest line back to the close mark, a slot without text or the
    // wanted count, whichever comes first; the cap at 100 keeps the array within its bounds.
    for (int slot = m_currentLine; m_lines[slot].m_text && slot != m_closeMark;)
    {
        taken[count++] = slot;
        slot = Older(slot);
        if (count == wanted || slot == m_closeMark)
            break;
    }
    const float height = static_cast<float>(GRender.m_outputHeight);
    for (int i = 0; i < count; ++i)
    {
        // Index 0 is the newest line and goes lowest: with 3 lines, a font height of 20 and a
        // screen of 1080, the rows stand at 1038, 1058 and 1078.
        const float y = height - static_cast<float>(count - 1) * fontHeight - 2.0f + static_cast<float>(i) * fontHeight;
        PrintRow(Vec2(2.0f, y), m_lines[taken[i]].m_colour, m_lines[taken[i]].m_text, SortGroupClosed);
    }
}

void CConsole::RenderOpen(float fontHeight, float maxWidth)
{
    const float panelHeight = static_cast<float>(m_visibleLines) * fontHeight;
    if (m_slideSpeed != 0.0f)
    {
        // The offset is how many pixels the panel is still pushed up from its open place. At speed
        // 1 and a delta of 0.016 it changes by 16.
        m_slideOffset += m_slideSpeed * 1000.0f * GSystem.GetEngineDelta();
        if (m_slideSpeed < 0.0f)
        {
            m_slideOffset = std::max(m_slideOffset, 0.0f);
            // The speed eases off as the panel comes in but does not reach 0, so an open panel
            // keeps a negative speed and the clamp holds it at offset 0. SetActive relies on this
            // when it reads speed 0 as fully closed.
            if (panelHeight > 0.0f)
                m_slideSpeed = -std::cos(SlideEase * (panelHeight - m_slideOffset) / panelHeight);
        }
        else if (m_slideOffset > panelHeight)
        {
            m_slideSpeed = 0.0f;
            return;
        }
    }
    const float width = static_cast<float>(GRender.m_outputWidth);
    const float height = static_cast<float>(GRender.m_outputHeight);
    // The input row hangs below this height and the output rows stack above it. With a screen of
    // 1080, 25 rows of 20 and no offset it is 1080 - 480 - 2 = 598.
    const float c = height - static_cast<float>(m_visibleLines - 1) * fontHeight + m_slideOffset - 2.0f;
    // Stored before the drawing because ThumbGeometry and the mouse handling between frames read
    // these values; the track's lower end moves with the sliding panel.
    m_scrollBarWidth = 10.0f;
    m_scrollBarMargin = 2.0f;
    m_trackBottom = c + 2.0f;
    m_trackTop = height - 2.0f;

    if (m_background && m_background->GetWidth() > 0)
    {
        const float tw = static_cast<float>(m_background->GetWidth());
        const float th = static_cast<float>(m_background->GetHeight());
        const float k = std::max(width / tw, th / tw);
        GLineRender.DrawQuad2D(m_background, ColourWhite, Vec2(0.0f, c), Vec2(width, c + th * k), SortGroupPanel);
    }
    if (m_cursorVisible)
    {
        // The 2 added to the caret covers the "> " printed before the input, and a character is
        // taken as maxWidth wide: caret 3 at width 10 starts at 52.
        const float left = static_cast<float>(m_cursor + 2) * maxWidth + 2.0f;
        GLineRender.DrawQuad2D(ColourCaret, Vec2(left, c - fontHeight - 3.0f), Vec2(left + maxWidth, c + 2.0f),
                               SortGroupPanel);
    }
    const String input = String::PrintfToString("> %s", m_inputLine.c_str());
    PrintRow(Vec2(2.0f, c), eConsoleColorCommand, input.c_str(), SortGroupPanel);

    // Row 0 is the newest line, moved back by the scroll offset, and higher rows are older. With
    // m_currentLine 5 and an offset of 10 the index -5 wraps to slot 995. A slot without text ends
    // the drawing, scroll bar included.
    for (int row = 0; row < m_visibleLines - 1; ++row)
    {
        const SConsoleLine& line =
            m_lines[((m_currentLine - m_scrollOffset - row) % LineCount + LineCount) % LineCount];
        if (!line.m_text)
            return;
        PrintRow(Vec2(2.0f, c + fontHeight + 2.0f + static_cast<float>(row) * fontHeight), line.m_colour, line.m_text,
                 SortGroupPanel);
    }
    // No stored line: the thumb would have no size.
    if (m_lineCount <= 0)
        return;
    const float margin = m_scrollBarMargin;
    float track = 0.0f, thumb = 0.0f, thumbBottom = 0.0f;
    ThumbGeometry(track, thumb, thumbBottom);
    GLineRender.DrawRect2D(ColourWhite, Vec2(width - m_scrollBarWidth - 3 * margin, m_trackBottom),
                           Vec2(width - margin, m_trackTop), SortGroupPanel);
    GLineRender.DrawRect2D(ColourWhite, Vec2(width - m_scrollBarWidth - 2 * margin, thumbBottom),
                           Vec2(width - 2 * margin, thumbBottom + thumb), SortGroupPanel);
}
