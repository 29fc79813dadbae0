// The window's frame: the rectangle and alpha from its window animation, the
// caption bar, background and border, the close and minimise boxes, the
// caption with its separator, and the content clipped to its area (drawn
// twice when the skin casts a shadow). Every drawing goes to sort group 39 in
// viewport coordinates; both global alphas are left at 1.0.
#include "core/base/DynArray.h"
#include "engine/console/CVar.h"
#include "engine/render/SortGroups.h"
#include "engine/ui/UIContainer.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIFormsDrawing.h"
#include "engine/ui/UIVars.h"
#include "engine/ui/UIWindow.h"
#include "engine/ui/UIWindowAnimations.h"
#include "engine/ui/UIWindowSkin.h"
#include "engine/visibility/FontRender.h"
#include "engine/visibility/LineRender.h"
#include "game/GlobalNames.h"

#include <algorithm>
#include <cmath>

namespace Draw = UIFormsDrawing;

namespace
{
constexpr unsigned WindowDebugOutline = 0xFFFF0000u;

// Scales the top byte, rounds to nearest and caps it at 255; the other three bytes stay. An alpha
// of 255 at factor 0.5 gives 128. The factor must not be negative, as the result is cast to
// unsigned.
unsigned WithAlpha(unsigned colour, float factor)
{
    const unsigned alpha = static_cast<unsigned>(static_cast<float>(colour >> 24) * factor + 0.5f);
    return (std::min(alpha, 255u) << 24) | (colour & 0x00FFFFFFu);
}

// Lines and text read separate global scales, so both are set together; later drawing by others
// uses whatever is left here.
void SetGlobalAlphas(float alpha)
{
    GLineRender.m_alphaScale = alpha;
    GFontRender.m_textAlpha = alpha;
}

// The point must already be in viewport coordinates; nothing is converted here.
void PrintCaption(const Vec2& at, unsigned colour, const UniString& text, const String& font)
{
    GFontRender.Print(at, colour, text.c_str(), font, CFontRender::FONT_FLAG_PIXEL_SNAP, Draw::SortGroupUI, 1.0f, 0.0f,
                      nullptr, 0);
}
} // namespace

// The frame is drawn from m_position and m_size; the arguments go no further than the base item.
// The animation's rectangle is taken first, then the layout runs on it, then frame, caption and
// content are drawn.
void CUIWindow::Render(Vec2 position, Vec2 size, Rect* clip)
{
    IUIWindowAnimations& animations = UIWindowAnimations();
    CVuriviruObjectPtr animation;
    float a = 1.0f;
    if (!m_vuriviruName.IsEmpty())
    {
        animation = PlayingAnimation();
        // A window that names an animation is not drawn once that animation has stopped playing.
        // The global alphas are still untouched at this point.
        if (!animation)
            return;
        animations.SetZIndex(m_vuriviruId, std::fabs(m_vuriviruDrawOrder));
        CVuriviruObjectPtr element = animation->FindItem(UIWindowElements::Window, false);
        if (element && element->IsVisible())
        {
            const Vec2 rectSize = animations.GetRectSize(element);
            // The element gives its centre, so half the size is taken off to reach the top-left
            // corner: centre (400, 300) and size (200, 100) give (300, 250). If the element is
            // absent or hidden, the last rectangle stays and the alpha is 1.
            m_position =
                CUIForms::GlobalToViewportPosition(animations.GetRectPosition(element), true) - rectSize * 0.5f;
            m_size = rectSize;
            a = animations.PlayingAlpha(m_vuriviruId) * animations.ElementAlpha(element);
        }
    }
    if (m_playSounds && !m_createdSoundPlayed)
    {
        // Marked even without a skin, so a skin that arrives later does not set off a late sound.
        m_createdSoundPlayed = true;
        if (m_skin)
            m_skin->PlaySound(GUISkinSoundWindowCreated);
    }
    // PrecalculateSize goes first because it finds out whether the animation carries the caption,
    // which the caption fitting in PreCalculate relies on.
    PrecalculateSize();
    PreCalculate(m_size);
    m_alpha = a;
    SetGlobalAlphas(a);
    // Called before the size test, so the base item gets its call for an empty window too.
    CUIItem::Render(position, size, clip);
    if (m_size.x <= 0.0f || m_size.y <= 0.0f)
    {
        // Later windows, the hint and the menus must not draw faded.
        SetGlobalAlphas(1.0f);
        return;
    }

    const float x = m_position.x, y = m_position.y, w = m_size.x, h = m_size.y;
    const Rect windowRect = CUIContainer::ClipRectangle(m_position, m_size, nullptr);
    const float t = m_skin ? m_skin->m_transparency : 1.0f;
    // Colours of a window without the focus are weakened by the skin's transparency, on top of the
    // global alpha: at 0.5 an opaque colour gets alpha 128.
    const auto dim = [this, t](unsigned colour) { return m_hasFocus ? colour : WithAlpha(colour, t); };
    // By index: each name is looked up once, not on every frame.
    const auto skinColour = [this](ESkinColour colour) { return m_skin ? m_skin->GetColor(colour) : 0u; };
    const unsigned text = dim(skinColour(SKIN_COLOUR_PRIMARY));
    const unsigned background =
        dim(skinColour(m_comboBackground ? SKIN_COLOUR_COMBO_BACKGROUND : SKIN_COLOUR_WINDOW_INSIDE));
    const float sx = m_spacing.x, sy = m_spacing.y, hc = m_captionSize.y, g = m_buttonInset;
    // Uses the font chosen by FitCaption, so it has to be read after the layout.
    const float fc = GFontRender.GetFontHeight(m_captionFont);
    const bool shadow = m_skin && m_skin->m_shadow;
    const Vec2 shadowOffset = m_skin ? m_skin->m_shadowOffset : Vec2(0.0f, 0.0f);
    const float shadowAlpha = m_skin ? m_skin->m_shadowAlpha : 0.0f;

    // The border follows the window unless the animation has a visible border element, which
    // brings its own rectangle and alpha.
    Vec2 borderAt = m_position, borderSize = m_size;
    float borderAlpha = a;
    if (animation)
    {
        CVuriviruObjectPtr border = animation->FindItem(UIWindowElements::Border, false);
        if (border && border->IsVisible())
        {
            borderSize = animations.GetRectSize(border);
            borderAt = CUIForms::GlobalToViewportPosition(animations.GetRectPosition(border), true) - borderSize * 0.5f;
            borderAlpha = animations.PlayingAlpha(m_vuriviruId) * animations.ElementAlpha(border);
        }
    }

    // The frame, without a scissor.
    if ((m_flags & WINDOW_CAPTION) && !m_vuriviruCaption)
        GLineRender.DrawQuad2D(dim(skinColour(SKIN_COLOUR_WINDOW_TOP)), Draw::View(Vec2(x, y)),
                               Draw::View(Vec2(x + w, y + 2.0f * sy + fc)), Draw::SortGroupUI);
    // Starts below the caption bar. Without a separator that is where the caption quad ends:
    // vertical spacing 6 and font height 20 put both at 32, so translucent colours do not add up.
    GLineRender.DrawQuad2D(background, Draw::View(Vec2(x, y + hc)), Draw::View(Vec2(x + w, y + h)), Draw::SortGroupUI);
    if ((m_flags & WINDOW_BORDER) && m_skin && m_skin->m_drawWindowBorder)
    {
        GLineRender.m_alphaScale = borderAlpha;
        const unsigned border = dim(skinColour(SKIN_COLOUR_WINDOW_BORDER));
        GLineRender.DrawRect2D(border, Draw::View(borderAt), Draw::View(borderAt + borderSize), Draw::SortGroupUI);
        if (shadow)
            GLineRender.DrawRect2D(WithAlpha(border, shadowAlpha), Draw::View(borderAt + shadowOffset),
                                   Draw::View(borderAt + shadowOffset + borderSize), Draw::SortGroupUI);
        // Back to the window's alpha, because the close and minimise boxes are drawn with the same
        // line scale.
        GLineRender.m_alphaScale = a;
    }

    // Set after the border, whose shadow or own rectangle may reach outside the window and would
    // be cut off.
    CUIContainer::SetScissor(windowRect);
    if (m_flags & WINDOW_CAPTION)
    {
        if (m_vuriviruCaption)
        {
            CVuriviruObjectPtr caption =
                animation ? animation->FindItem(UIWindowElements::Caption, false) : CVuriviruObjectPtr();
            if (caption && caption->IsVisible())
            {
                const Vec2 p = animations.GetRectPosition(caption);
                const float tw = GFontRender.GetSize(m_shownCaption.c_str(), m_captionFont);
                const float shift = m_skin ? m_skin->m_textShift : 0.0f;
                // Centres the text across the element. The element's position is used without
                // Draw::View, unlike the caption of the plain bar below.
                const Vec2 at(p.x - 0.5f * tw, p.y + 0.5f * fc + shift * fc);
                // The caption element may lie outside the window's rectangle, so the scissor is
                // lifted for the text and then put back.
                GLineRender.SetScissorTest(nullptr);
                if (shadow)
                    PrintCaption(at + shadowOffset, WithAlpha(text, shadowAlpha), m_shownCaption, m_captionFont);
                PrintCaption(at, text, m_shownCaption, m_captionFont);
                CUIContainer::SetScissor(windowRect);
            }
        }
        else
        {
            float right = w;
            if (m_flags & WINDOW_CLOSE_BOX)
            {
                // These bounds match the press test in CaptionBarClicked and must change with it:
                // width 400, bar height 44 and inset 6 give 362 to 394 in both.
                const Vec2 lo(x + w - hc + g, y + g), hi(x + w - g, y + hc - g);
                GLineRender.DrawRect2D(text, Draw::View(lo), Draw::View(hi), Draw::SortGroupUI);
                const Vec2 cross[4] = {lo, hi, Vec2(lo.x, hi.y), Vec2(hi.x, lo.y)};
                Draw::Segments(cross, 4, text);
                // The minimise box ends one inset left of this edge. In the same example it spans
                // 324 to 356, inside its press range of 318 to 356. Without a close box it takes
                // that box's place, where CaptionBarClicked then minimises.
                right = w - (hc - g);
            }
            if (m_flags & WINDOW_MINIMIZE_BOX)
            {
                const Vec2 lo(x + right - hc + g, y + g), hi(x + right - g, y + hc - g);
                GLineRender.DrawRect2D(text, Draw::View(lo), Draw::View(hi), Draw::SortGroupUI);
                const Vec2 bar[2] = {Vec2(lo.x + 3.0f, hi.y - 3.0f), Vec2(hi.x - 4.0f, hi.y - 3.0f)};
                Draw::Segments(bar, 2, text);
            }
            float tx = x + sx;
            const float ty = y + sy;
            // Centred between the window's left edge and the close box: with right at 362 and a
            // text 100 wide, the text starts 131 from the edge.
            if (m_skin && m_skin->m_captionAlign == 2)
                tx = x + 0.5f * (right - GFontRender.GetSize(m_shownCaption.c_str(), m_captionFont));
            // Only a skin with a separator style (or an own style of the
            // window) draws anything here.
            if (m_skin && (!m_style.IsEmpty() || m_skin->FindStyle(SKIN_STYLE_NAME_WINDOW_SEPARATOR)))
                RenderSkinStyle(SKIN_STYLE_NAME_WINDOW_SEPARATOR, Vec2(x + sx, ty + fc),
                                Vec2(w - 2.0f * sx, GFontRender.GetFontHeight(m_skin->m_font)), text);
            const float shift = m_skin ? m_skin->m_textShift : 0.0f;
            const Vec2 q = Draw::View(Vec2(tx, ty + fc * shift));
            if (shadow)
                PrintCaption(q + shadowOffset, WithAlpha(text, shadowAlpha), m_shownCaption, m_captionFont);
            PrintCaption(q, text, m_shownCaption, m_captionFont);
        }
    }

    if (m_container)
    {
        const float k = m_skin ? m_skin->m_contentGapScale : 0.0f;
        // The same offset that ContentPoint takes off a press, so a control is hit where it is
        // drawn.
        const Vec2 origin(x + sx, y + hc + k * sx);
        // Equals the room PreCalculate gave the content: height 300, caption 44, spacing 8 and a
        // gap of 4 leave 244.
        const Vec2 area(w - 2.0f * sx, h - (k * sx + sx + hc));
        Rect contentClip = CUIContainer::ClipRectangle(origin, area, nullptr);
        if (shadow)
        {
            // The whole content is drawn an extra time as its own shadow, so with a shadow the
            // content's Render runs twice per frame and must bear that. A shadow alpha of 0.3 in a
            // window at 0.5 gives 0.15.
            SetGlobalAlphas(shadowAlpha * a);
            // Cut to whole pixels so that the shadow and its integer clip move by the same amount:
            // an offset of 2.7 moves both by 2.
            const int dx = static_cast<int>(shadowOffset.x), dy = static_cast<int>(shadowOffset.y);
            Rect shadowClip{contentClip.m_left + dx, contentClip.m_top + dy, contentClip.m_right + dx + 1,
                            contentClip.m_bottom + dy + 1};
            m_container->Render(origin + Vec2(static_cast<float>(dx), static_cast<float>(dy)), area, &shadowClip);
            // The real content follows at the window's own alpha; without this it would be as
            // faint as the shadow.
            SetGlobalAlphas(a);
        }
        m_container->Render(origin, area, &contentClip);
    }
    SetGlobalAlphas(1.0f);

    if (VDebugUIForms.GetInt() != 0)
    {
        // Drawn without the scissor and after the alphas are back at 1.0, so the outline shows in
        // full strength even around a faded window.
        GLineRender.SetScissorTest(nullptr);
        GLineRender.DrawRect2D(WindowDebugOutline, Draw::View(Vec2(x, y)), Draw::View(Vec2(x + w, y + h)),
                               Draw::SortGroupUI);
    }
}
