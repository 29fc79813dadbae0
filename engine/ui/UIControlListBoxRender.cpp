// The list box's size hints and its frame: the skinned or outlined frame,
// the scroll bar, then the rows clipped to the content (selection, hover,
// captions, descriptions or colour swatches), rebuilding the row offsets.
#include "engine/ui/UIControlListBox.h"

#include "engine/input/Client.h"
#include "engine/ui/UIContainer.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIFormsDrawing.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/ui/UIMenus.h"
#include "engine/ui/UITextFitting.h"
#include "engine/ui/UIWindowSkin.h"
#include "engine/visibility/LineRender.h"
#include "game/GlobalNames.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

namespace
{
// Captions are measured by at least this many characters, and the minimum
// width holds this many widest glyphs.
constexpr int32_t MinRowChars = 6;
// Keeps the swatch two units inside its row on each side, on top of the half margin taken off left
// and right.
constexpr float ListSwatchInset = 2.0f;

// The caption read as a hexadecimal colour, opaque; black when it is none.
unsigned SwatchColour(const UniString& caption)
{
    unsigned value = 0;
    // Parsing stops at the first character that is not a hex digit. Alpha digits are overridden
    // below: "80FF0000" becomes 0xFFFF0000.
    if (std::swscanf(caption.c_str(), L"%x", &value) != 1)
        value = 0;
    return value | 0xFF000000u;
}
} // namespace

// Returns true only when the hints were recomputed. Render reads the m_margin, m_scrollBarGap and
// m_scrollBarWidth stored here, so this has to run before the first frame is drawn.
bool CUIControlListBox::PrecalculateSize()
{
    if (m_sizeVersion == m_version)
        return false;
    m_sizeVersion = m_version;
    const Ptr<CUIWindowSkin>& skin = GetSkin();
    const SMetrics metrics = Metrics();
    m_margin = m_scrollBarGap = skin ? skin->m_padding : 0.0f;
    const bool styledBar = skin && skin->m_styles.Find(GUISkinStyleScrollVerticalBg);
    // A styled bar is as wide as the text is high; an outlined one takes the skin's width, or 0
    // without a skin.
    m_scrollBarWidth = styledBar ? metrics.m_height : (skin ? skin->m_scrollBarWidth : 0.0f);
    // m_rowChars comes from the last Render, so captions are measured only as far as the drawn
    // width could show them: 4 gives 6, 10 stays 10. A long caption therefore cannot widen the
    // list without limit.
    const int32_t k = m_rowChars > MinRowChars - 1 ? m_rowChars : MinRowChars;
    float captions = MinRowChars * metrics.m_glyph;
    for (const TPair<UniString, UniString>& entry : m_entries)
        captions = std::max(captions, UIFormsDrawing::TextWidth(entry.second.SubString(0, k), metrics.m_font));
    const int32_t n = static_cast<int32_t>(m_entries.Count());
    const float bar = n > m_visibleRows ? ScrollBarSpace() : 0.0f;
    const float pitch = Pitch(metrics);
    // Render takes two margins off the width; the third covers the half margin on either side of a
    // caption. With a glyph of 10, a margin of 4 and no bar this gives 72, from which Render gets
    // 64 and so 6 characters.
    m_minSize = Vec2(MinRowChars * metrics.m_glyph + 3.0f * m_margin + bar,
                     pitch * static_cast<float>(m_minRows) + 2.0f * m_margin);
    // With m_minRows 1 and m_visibleRows 8, no entries show 1 row, 3 entries show 3, and 20 show
    // 8.
    const int32_t shown = std::max(std::min(n, m_visibleRows), m_minRows);
    // A filled list gives up one margin, which can bring it below the minimum, hence the max in
    // the next statement. With pitch 20, margin 4 and m_minRows 1, one entry gives 24 and is
    // raised to 28, while three give 64.
    const float preferredY = pitch * static_cast<float>(shown) + 2.0f * m_margin - (n > 0 ? m_margin : 0.0f);
    m_preferredSize = Vec2(captions + 3.0f * m_margin + bar, std::max(preferredY, m_minSize.y));
    return true;
}

CUIControlListBox::SRowColours CUIControlListBox::RowColours()
{
    SRowColours colours{};
    colours.m_disabled = MakeColor(GetSkinColor(GUIWindowColorPrimaryROListBox));
    // Read-only wins over focus: the text then keeps the disabled colour even while the list has
    // the focus.
    if (m_readOnly)
        colours.m_text = colours.m_disabled;
    else
        colours.m_text = MakeColor(GetSkinColor(m_hasFocus ? GUIWindowColorPrimaryFocus : GUIWindowColorPrimary));
    colours.m_selection = MakeColor(GetSkinColor(GUIWindowColorSelection));
    // Hover is the selection colour at half its alpha, rounded to nearest: 255 becomes 128. The
    // colour bits are kept as they are.
    const unsigned alpha = static_cast<unsigned>(static_cast<float>(colours.m_selection >> 24) * 0.5f + 0.5f);
    colours.m_hover = (alpha << 24) | (colours.m_selection & 0x00FFFFFFu);
    return colours;
}

void CUIControlListBox::Render(Vec2 position, Vec2 size, Rect* clip)
{
    CUIItem::Render(position, size, clip);
    const SMetrics metrics = Metrics();
    const float pitch = Pitch(metrics);
    const float f = metrics.m_height;
    const float m = m_margin;
    const int32_t n = static_cast<int32_t>(m_entries.Count());
    const float bar = n > m_rowsFit ? ScrollBarSpace() : 0.0f;
    const float w = size.x - 2.0f * m - bar;
    // Whole glyphs that fit the row width, kept for the next PrecalculateSize that finds a new
    // version. The test avoids dividing by a zero glyph width.
    m_rowChars = metrics.m_glyph > 0.0f ? static_cast<int32_t>(std::floor(w / metrics.m_glyph)) : 0;
    m_innerHeight = size.y - 2.0f * m;
    m_rowsFit = pitch > 0.0f ? static_cast<int32_t>(std::floor(size.y / pitch)) : 0;

    // Without focus the value is refreshed and scrolled into view every frame. With focus the
    // scroll position is left alone unless m_ensureVisiblePending asks for it.
    if (!m_hasFocus)
    {
        RefreshValue();
        EnsureValueVisible();
    }
    else if (m_dropDown && !m_hadFocus && (UIMenus().KeyNavigation() || UIMenus().PadNavigation()))
        GUIFormsManager.SetHint(m_hint, 0.0f,
                                Vec2(position.x + size.x + CUIForms::DefaultSpacing(GetSkin()), position.y));
    // Stored after the test above, so the hint is set only on the first focused frame, and losing
    // the focus arms it again.
    m_hadFocus = m_hasFocus;
    if (m_ensureVisiblePending)
    {
        // Cleared before the call, so the request is served once and one raised during the call
        // would last until the next frame.
        m_ensureVisiblePending = false;
        EnsureValueVisible();
    }

    // The area rows may draw in: one margin inside the frame, without the scroll bar's strip, and
    // limited by the container's clip.
    const Rect rows =
        CUIContainer::ClipRectangle(Vec2(position.x + m, position.y + m), Vec2(w, size.y - 2.0f * m), clip);
    const SRowColours colours = RowColours();
    const bool styled = RenderSkinStyle(m_dropDown ? SKIN_STYLE_NAME_COMBO_BOX_DROP_DOWN : SKIN_STYLE_NAME_LIST_BOX,
                                        position, size, colours.m_text);
    // Without a skin style the focus fill goes first, so that the outline stays visible on top of
    // it.
    if (!styled)
    {
        if (m_hasFocus)
            UIFormsDrawing::Fill(GetSkinColor(GUIWindowColorFocus), position, position + size);
        UIFormsDrawing::Outline(colours.m_text, position, position + size);
    }
    const Vec2 mouse = GClient.GetCursorPosition();
    const bool inside = PosInsideRect(mouse, position, size);

    float y0 = 0.0f;
    if (n > m_rowsFit)
    {
        // Drawn before the scissor is set to the rows, because that rectangle leaves out the bar.
        RenderScrollBar(position.x + size.x - bar + m_scrollBarGap, position, colours.m_text);
        // The scroll offset is the hidden height times the fraction: with Rows() at 10, pitch 20,
        // inner height 100 and fraction 0.5, y0 is 50.
        y0 = m_scrollFraction * (Rows() * pitch - m_innerHeight);
    }
    Vec2 origin(position.x, position.y - y0);
    // Taken before the margin is added to origin, so relative.y is in the same scrolled list
    // coordinates as t, which starts at one margin.
    const Vec2 relative = mouse - origin;
    origin += Vec2(m, m);
    if (m_colorSwatches)
        origin.y += m * 0.5f;

    CUIContainer::SetScissor(rows);
    m_rowPositions.Clear();
    const Ptr<CUIWindowSkin>& skin = GetSkin();
    const unsigned selected =
        skin && styled ? skin->MakeFocusColor(this, m_hasFocus, colours.m_selection, true) : colours.m_selection;
    const UniString current = GetAsString();
    const float half = m * 0.5f;
    float t = m;
    for (const TPair<UniString, UniString>& entry : m_entries)
    {
        // Draws a row only if its band, widened by half a margin above and below, touches the
        // visible span. With m 4, f 16, y0 50 and inner height 100, t = 24 ends at 42 and is
        // skipped, while t = 44 ends at 62 and is drawn.
        if (half + t + f >= y0 && m_innerHeight + y0 >= t - half)
        {
            // The band reaches a margin beyond the rows on both sides; the scissor cuts off the
            // excess.
            const Vec2 from(origin.x - m, origin.y - half), to(origin.x + m + w, origin.y + half + f);
            if (entry.first == current)
                UIFormsDrawing::Fill(selected, from, to);
            else if (inside && m <= relative.x && relative.x <= m + w && t - half <= relative.y &&
                     relative.y < t + f + half)
                UIFormsDrawing::Fill(colours.m_hover, from, to);
            RenderRowCaption(entry, origin, w, metrics, colours);
        }
        // Recorded for skipped rows too, as an offset without scrolling, so every entry has a
        // position after the loop.
        m_rowPositions[entry.first] = t;
        t += pitch;
        origin.y += pitch;
    }
    // Later siblings draw with the clip their container gave.
    if (clip)
        CUIContainer::SetScissor(*clip);
    else
        GLineRender.SetScissorTest(nullptr);
}

void CUIControlListBox::RenderScrollBar(float x, const Vec2& position, unsigned colour)
{
    const float m = m_margin;
    const float rows = static_cast<float>(m_rowsFit);
    // The thumb's share of the track is the share of rows that fit: inner height 100 with 5 of 10
    // rows gives a half length of 25.
    m_thumbHalf = m_innerHeight * 0.5f * rows / Rows();
    // The 4 leaves two units free at either end of the track. In the same example the thumb can
    // move 46, and at fraction 1 it ends at 98 of 100.
    const float travel = (m_innerHeight - 2.0f * m_thumbHalf - 4.0f) * m_scrollFraction;
    const Vec2 track(x, position.y + m);
    if (!RenderSkinStyle(SKIN_STYLE_NAME_SCROLL_VERTICAL_BG, track, Vec2(m_scrollBarWidth, m_innerHeight), colour))
        UIFormsDrawing::Outline(colour, track, track + Vec2(m_scrollBarWidth, m_innerHeight));
    const Vec2 thumb(x, position.y + m + 2.0f + travel);
    if (!RenderSkinStyle(SKIN_STYLE_NAME_SCROLL_VERTICAL_BUTTON, thumb, Vec2(m_scrollBarWidth, 2.0f * m_thumbHalf),
                         colour))
        UIFormsDrawing::Outline(colour, Vec2(x + 2.0f, position.y + 6.0f + travel),
                                Vec2(x + m_scrollBarWidth - 2.0f, position.y + 6.0f + travel + 2.0f * m_thumbHalf));
}

void CUIControlListBox::RenderRowCaption(const TPair<UniString, UniString>& entry, const Vec2& origin, float width,
                                         const SMetrics& metrics, const SRowColours& colours)
{
    const float m = m_margin;
    const float f = metrics.m_height;
    // Swatch mode ends here: the caption serves only as a colour, and neither a description nor
    // the disabled colour is used.
    if (m_colorSwatches)
    {
        const Vec2 from(origin.x + m * 0.5f + ListSwatchInset, origin.y + ListSwatchInset);
        const Vec2 to(origin.x + width - ListSwatchInset - m * 0.5f, origin.y + f - ListSwatchInset);
        UIFormsDrawing::Fill(SwatchColour(entry.second), from, to);
        UIFormsDrawing::Outline(colours.m_text, from, to);
        return;
    }
    const Ptr<CUIWindowSkin>& skin = GetSkin();
    // m_textShift is a fraction of the text height, so 0.1 with a height of 20 moves the text down
    // by 2.
    const Vec2 at(origin.x + m * 0.5f, origin.y + (skin ? skin->m_textShift : 0.0f) * f);
    const unsigned colour = m_disabledValues.Contains(entry.first) ? colours.m_disabled : colours.m_text;
    if (const auto* description = m_descriptions.Find(entry.first))
    {
        const String font2 = skin ? skin->m_font2 : String();
        float d = UIFormsDrawing::TextWidth(description->second, font2);
        // A description wider than the row is dropped, and the caption then gets the full width.
        if (d > width)
            d = 0.0f;
        // The caption gives way to the description plus a gap of two text heights: width 200,
        // height 16 and a description of 50 leave it 118.
        UIFormsDrawing::Print(at, colour,
                              CutToLength(entry.second, width - (d != 0.0f ? 2.0f * f + d : 0.0f), metrics.m_font),
                              metrics.m_font);
        // Aligned to the right edge, in the normal text colour even when the entry is disabled.
        if (d > 0.0f)
            UIFormsDrawing::Print(Vec2(origin.x + width - d, at.y), colours.m_text, description->second, font2);
        return;
    }
    if (!m_shrinkFontToFit)
    {
        UIFormsDrawing::Print(at, colour, CutToLength(entry.second, width, metrics.m_font), metrics.m_font);
        return;
    }
    String font = metrics.m_font;
    // Only a caption without a description gets here; it is printed whole at the scale MatchFont
    // returns instead of being cut.
    const float scale = MatchFont(width, font, 1.0f, entry.second, -1.0f, 0);
    UIFormsDrawing::Print(at, colour, entry.second, font, scale);
}
