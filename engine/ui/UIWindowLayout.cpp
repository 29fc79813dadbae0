// The window's two layout passes and its placement by hand. The size pass
// measures the minimum size and the caption bar from the skin's fonts; the
// layout pass fits the caption (a smaller font, then "..."), lays out the
// content in the room left by the caption and the spacing, sizes the window
// from the content and aligns it in the renderer's safe region, kept
// m_viewPortMargin* from its edges (the left and top edges win).
#include "engine/render/Render.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UITextFitting.h"
#include "engine/ui/UIWindow.h"
#include "engine/ui/UIWindowAnimations.h"
#include "engine/ui/UIWindowSkin.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "game/GlobalNames.h"

#include <algorithm>
#include <cmath>

namespace
{
// A corner set by hand must lie this far inside the region's far edges.
constexpr float HandPlacedReach = 50.0f;

// Float copy of the renderer's safe region: top-left corner, then width and height, so that the
// placement code below computes in float throughout.
struct SSafeRegion
{
    float x, y, w, h;
};

// Read anew on each call and not cached, so a changed region counts from the next layout or hand
// placement on.
SSafeRegion SafeRegion()
{
    return {static_cast<float>(GRender.m_safeX), static_cast<float>(GRender.m_safeY),
            static_cast<float>(GRender.m_safeWidth), static_cast<float>(GRender.m_safeHeight)};
}

bool HasSeparator(const CUIWindowSkin& skin) { return skin.m_styles.Find(GUISkinStyleWindowSeparator) != nullptr; }

// The caption bar's height below the caption font: a separator row when the
// skin has one, else the spacing once more.
float BelowCaption(const CUIWindowSkin& skin, float spacingY)
{
    // This row has the height that Render gives to the separator style, the skin's text font; with
    // a font height of 16 and a padding of 4 it adds 20.
    if (HasSeparator(skin))
        return GFontRender.GetFontHeight(skin.m_font) + skin.m_padding;
    return spacingY;
}
} // namespace

bool CUIWindow::PrecalculateSize()
{
    if (!m_container || !CUIItem::PrecalculateSize())
        return false;
    // Cleared on each pass, so the window draws its own caption bar again once the animation is
    // gone or has no caption element.
    m_vuriviruCaption = false;
    if (!m_vuriviruName.IsEmpty())
    {
        if (CVuriviruObjectPtr tree = PlayingAnimation())
        {
            UIWindowAnimations().SetZIndex(m_vuriviruId, std::fabs(m_vuriviruDrawOrder));
            m_vuriviruCaption = bool(tree->FindItem(String("window_caption"), false));
        }
    }
    const CUIWindowSkin& skin = *m_skin;
    // Room for twelve of the widest characters and one text row: a widest character of 10 pixels
    // gives a minimum width of 120.
    if (m_minSizeFromFont)
        m_minSize = Vec2(12.0f * GFontRender.GetFontMaxWidth(skin.m_font), GFontRender.GetFontHeight(skin.m_font));
    else
        m_minSize = Vec2(0.0f, 0.0f);
    if ((m_flags & WINDOW_CAPTION) && !m_vuriviruCaption)
    {
        const int characters = std::max(m_caption.Length(), static_cast<int>(m_captionMinChars));
        // Short captions are measured as if they had m_captionMinChars characters: 8 characters at
        // 12 pixels with a spacing of 6 give 20 * 12 + 12 = 252. FitCaption later replaces this
        // estimate with the fitted width.
        m_captionSize.x =
            static_cast<float>(characters) * GFontRender.GetFontMaxWidth(skin.m_captionFont) + 2.0f * m_spacing.x;
        m_captionSize.y = m_spacing.y + GFontRender.GetFontHeight(skin.m_captionFont) + BelowCaption(skin, m_spacing.y);
        // With the caption counted in, SetPositionAndSize refuses a height that could not hold the
        // bar and the minimum below it.
        m_minSize.y += m_captionSize.y;
    }
    m_container->PrecalculateSize();
    return true;
}

void CUIWindow::FitCaption(const Vec2& available)
{
    // Start again from the full caption and the skin's font; otherwise a caption once cut or
    // shrunk would stay so after the window grew.
    m_shownCaption = m_caption;
    m_captionFont = m_skin->m_captionFont;
    const bool animationPlays = bool(PlayingAnimation());
    if (!(m_flags & WINDOW_CAPTION))
    {
        // Without a caption the bar has no height, except under a playing animation that has no
        // caption element: there one horizontal spacing is kept above the content.
        m_captionSize = Vec2(0.0f, m_vuriviruCaption || !animationPlays ? 0.0f : m_spacing.x);
        return;
    }
    if (m_vuriviruCaption)
    {
        m_captionSize = Vec2(0.0f, 0.0f);
        return;
    }
    const float fontHeight = GFontRender.GetFontHeight(m_captionFont);
    // The boxes take their share first. With 400 available, spacing 8, font height 20 and inset 6,
    // the close box takes 42 and the minimise box 36, which leaves a width of 322 and a text room
    // of 306.
    float width = available.x;
    if (m_flags & WINDOW_CLOSE_BOX)
        width -= 2.0f * m_spacing.x + fontHeight + m_buttonInset;
    if (m_flags & WINDOW_MINIMIZE_BOX)
        width -= 2.0f * m_spacing.x + fontHeight;
    const float room = width - 2.0f * m_spacing.x;
    if (!m_captionFont.IsEmpty())
        MatchFont(room, m_captionFont, 1.0f, m_shownCaption, -1.0f, 0);
    const int fitting = CutToLength(m_shownCaption, room, m_captionFont).Length();
    // Three fitting characters are given up for the dots: if 12 of 20 fit, the first 9 are kept.
    // With fewer than 3 fitting, the dots stand alone.
    if (fitting < m_caption.Length())
    {
        const UniString kept = fitting < 3 ? UniString() : m_caption.SubString(0, fitting - 3);
        m_shownCaption = kept + UniString3Point;
    }
    m_captionSize.x = std::max(m_spacing.x + GFontRender.GetSize(m_shownCaption.c_str(), m_captionFont), width);
    // Measured again because the fitted font may be smaller than the one PrecalculateSize used.
    m_captionSize.y = m_spacing.y + GFontRender.GetFontHeight(m_captionFont) + BelowCaption(*m_skin, m_spacing.y);
}

// A fixed dimension wins over an automatic one, and a size set by hand stays as it is. The
// content's preferred size must be current, so PreCalculate lays out the content first.
void CUIWindow::SizeFromContent()
{
    const CUIContainer& content = *m_container;
    if (m_fixedWidth != -1.0f)
        m_size.x = m_fixedWidth;
    else if (m_autoSize || m_size.x == -1.0f)
    {
        // A shown vertical bar stands beside the content and widens the window: spacing 8, content
        // 300, bar 16 and gap 4 give 336.
        float contentWidth = 2.0f * m_spacing.x + content.m_preferredSize.x;
        if (content.m_verticalBarShown)
            contentWidth += content.m_verticalBarThickness + content.m_verticalBarGap;
        m_size.x = std::max({m_captionSize.x, m_minSize.x, contentWidth});
    }
    if (m_fixedHeight != -1.0f)
        m_size.y = m_fixedHeight;
    else if (m_autoSize || m_size.y == -1.0f)
    {
        // The horizontal spacing pads the height too, as it does where Render and the mouse code
        // place the content.
        float contentHeight = 2.0f * m_spacing.x + m_captionSize.y + content.m_preferredSize.y;
        if (content.m_horizontalBarShown)
            contentHeight += content.m_horizontalBarThickness + content.m_horizontalBarGap;
        m_size.y = std::max(m_minSize.y, contentHeight);
    }
}

void CUIWindow::PlaceInSafeRegion()
{
    const SSafeRegion q = SafeRegion();
    const Vec2 start(q.x + m_viewPortMarginLeft, q.y + m_viewPortMarginTop);
    const Vec2 end(q.x + q.w - m_viewPortMarginRight, q.y + q.h - m_viewPortMarginBottom);
    // Automatic placement always keeps the margins; WINDOW_OFFSCREEN (in
    // the default style) leaves only a dragged or hand-set position alone.
    if (m_autoPosition)
        m_position = CUIForms::AlignedPosition(m_align, start, end, m_size);
    else if (m_flags & WINDOW_OFFSCREEN)
        return;
    // A window that fits is moved back by the least distance: with start 10, end 790 and width
    // 200, an x of 650 becomes 590 and an x of 4 becomes 10.
    m_position.x = start.x > m_position.x ? start.x : std::min(m_position.x, end.x - m_size.x);
    m_position.y = start.y > m_position.y ? start.y : std::min(m_position.y, end.y - m_size.y);
}

// The order matters: the caption's height limits the content's room, the content's size gives the
// window's, and the alignment needs that final size.
bool CUIWindow::PreCalculate(const Vec2& available)
{
    if (!m_container || !CUIItem::Precalculate(available))
        return false;
    FitCaption(available);
    const float captionHeight = m_captionSize.y;
    const float gap = m_skin->m_contentGapScale * m_spacing.x;
    m_container->Precalculate(
        Vec2(available.x - 2.0f * m_spacing.x, available.y - (captionHeight + m_spacing.x + gap)));
    // A playing animation owns the rectangle: Render has copied it from the element, and sizing or
    // aligning here would overwrite it.
    if (PlayingAnimation())
        return true;
    SizeFromContent();
    PlaceInSafeRegion();
    return true;
}

// The automatic halves come back as -1, which SetPositionAndSize skips, so the result can be
// handed back to it unchanged. A fixed width or height does not show here while m_autoSize is set.
Vec4 CUIWindow::GetPositionAndSize()
{
    const Vec2 position = m_autoPosition ? Vec2(-1.0f, -1.0f) : m_position;
    const Vec2 size = m_autoSize ? Vec2(-1.0f, -1.0f) : m_size;
    return Vec4(position.x, position.y, size.x, size.y);
}

void CUIWindow::SetPositionAndSize(Vec4 v)
{
    const SSafeRegion q = SafeRegion();
    float x = v.x, y = v.y;
    const float w = v.z, h = v.w;
    const bool sized = w != -1.0f && h != -1.0f;
    if (x != -1.0f && y != -1.0f)
    {
        if (sized)
        {
            // Pushed back to the region's edge itself, without the margins: in a region 1280 wide
            // from 0, x 1200 with width 200 becomes 1080.
            if (x + w >= q.x + q.w)
                x = q.x + q.w - w;
            if (y + h >= q.y + q.h)
                y = q.y + q.h - h;
        }
        // Both coordinates must pass or neither is taken. In that region an x of 1230 is accepted
        // and 1231 is not.
        if (x <= q.x + q.w - HandPlacedReach && y <= q.y + q.h - HandPlacedReach)
        {
            m_autoPosition = false;
            m_position = Vec2(x, y);
        }
    }
    if (sized && !(Vec2(w, h) == m_size) && w >= m_minSize.x && h >= m_minSize.y)
    {
        // Fixed dimensions are released here, since SizeFromContent would put them back over the
        // new size.
        m_fixedWidth = m_fixedHeight = -1.0f;
        m_autoSize = false;
        m_size = Vec2(w, h);
        if (m_container)
            m_container->SetNewVersion();
        else
            SetNewVersion();
    }
}
