// The button: images, presses by mouse and key, the deferred click through
// the event bus, the size hints and the frame's drawing (box, caption,
// image, hover zoom).
#include "engine/ui/UIControlButton.h"

#include "core/messaging/EventManager.h"
#include "engine/input/Client.h"
#include "engine/render/SortGroups.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/TextureRes.h"
#include "engine/shell/System.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIFormsDrawing.h"
#include "engine/ui/UIItemObserver.h"
#include "engine/ui/UIMenus.h"
#include "engine/ui/UITextFitting.h"
#include "engine/ui/UIWindow.h"
#include "engine/ui/UIWindowSkin.h"
#include "engine/visibility/FontRender.h"
#include "engine/visibility/LineRender.h"
#include "game/GlobalNames.h"

#include <algorithm>
#include <cmath>

namespace
{
namespace ButtonKeys
{
constexpr int Enter = 13;
constexpr int Space = 32;
constexpr int PadAccept = 182;
constexpr int MouseLeft = 164;
} // namespace ButtonKeys
constexpr int ShortCaption = 10; // characters counted in the short width
constexpr float MaxHoverZoom = 10.0f;
// Share of the zoom range covered per unit of engine delta, so a large zoom takes as long to grow
// as a small one.
constexpr float HoverZoomSpeed = 10.0f;
// The frame of a focused button in menus driven by the keys, in pixels.
constexpr float FocusFrameWidth = 2.0f;

// The colour with its lightness lowered by amount; alpha kept.
unsigned Darker(unsigned colour, float amount)
{
    // Every button of a skin asks for the same border's shade each frame:
    // the last answer is kept (main thread only).
    static unsigned lastColour = 0, lastShade = 0;
    // No caller passes a negative amount, so the start value -1 keeps the first call from matching
    // the zeroed cache.
    static float lastAmount = -1.0f;
    if (colour == lastColour && amount == lastAmount)
        return lastShade;
    float hue = 0.0f, saturation = 0.0f, lightness = 0.0f;
    CUIForms::RGB2HSL(colour, hue, saturation, lightness);
    // The clamp stops at black: a lightness of 0.3 lowered by 0.4 gives 0, not -0.1.
    const unsigned rgb = CUIForms::HSL2RGB(hue, saturation, std::clamp(lightness - amount, 0.0f, 1.0f));
    lastColour = colour;
    lastAmount = amount;
    lastShade = (colour & 0xFF000000u) | (rgb & 0x00FFFFFFu);
    return lastShade;
}

// A null texture measures zero, so an empty slot takes no room in the layout and callers need no
// check of their own.
Vec2 ImageSize(const CTextureRes* texture)
{
    return texture ? Vec2(static_cast<float>(texture->GetWidth()), static_cast<float>(texture->GetHeight()))
                   : Vec2(0.0f, 0.0f);
}
} // namespace

CUIControlButton::CUIControlButton(const UniString& caption, bool toggle)
    : CUIControl(VALUE_TYPE_STRING)
    , m_toggle(toggle)
{
    InitLocString(caption);
}

String CUIControlButton::GetControlType() { return GUIControlTypeButton; }

void CUIControlButton::Destroy()
{
    // The queued click that would unlock the window goes with the button.
    if (m_lockedWindow)
        SetWindowLocked(m_lockedWindow, false);
    // Dropping the pointer as well keeps a second Destroy from unlocking a window that somebody
    // else has locked since.
    m_lockedWindow = Ptr<CUIWindow>();
    CUIControl::Destroy();
    for (int i = 0; i < ImageSlots; ++i)
    {
        if (m_images[i])
            m_images[i]->RemoveRef(0);
        // The slot is cleared together with its reference, so the same reference cannot be given
        // back twice.
        m_images[i] = nullptr;
    }
}

// --- Images and caption ---

void CUIControlButton::SetImage(const String& normal, const String& readOnly, const String& on)
{
    TDynArray<String> names;
    names.PushBack(normal);
    names.PushBack(readOnly);
    names.PushBack(on);
    SetImage(names);
}

void CUIControlButton::SetImage(const TDynArray<String>& names)
{
    bool changed = false;
    // A list shorter than the slots changes only the slots it names; the later ones keep their
    // images.
    const int count = std::min(static_cast<int>(names.Count()), ImageSlots);
    for (int i = 0; i < count; ++i)
    {
        // An equal name keeps its texture and reference. It also means that a name whose file was
        // missing is not looked up again until the slot is given another name.
        if (names[i] == m_imageNames[i])
            continue;
        changed = true;
        if (m_images[i])
            m_images[i]->RemoveRef(0);
        m_images[i] = nullptr;
        m_imageNames[i] = names[i];
        if (names[i].IsEmpty())
            continue;
        CTextureRes* texture = GTexRes.GetRes(names[i], 0);
        // The manager's default texture stands for a missing file. Its reference is given back and
        // the slot stays null, so that ShownImage can fall back to slot 0.
        if (texture && GTexRes.IsDefaultRes(texture))
        {
            texture->RemoveRef(0);
            texture = nullptr;
        }
        m_images[i] = texture;
    }
    // The image size enters the layout; PrecalculateSize works again only when the version has
    // moved.
    if (changed)
        SetNewVersion();
}

void CUIControlButton::SetCaption(const UniString& caption)
{
    if (caption != GetAsString())
        RawSetString(caption);
}

void CUIControlButton::Clicked()
{
    // Holds the button through the round: an observer may drop the last other reference to it, and
    // ValueChanged still has to run on a live object.
    const Ptr<CUIControl> self(this);
    // The count is read again on each turn because an observer may add or remove observers while
    // it is being told.
    for (uint32_t i = 0; i < m_observers.Count(); ++i)
        m_observers[i]->OnControlClicked(self);
    ValueChanged();
}

// --- Input ---

void CUIControlButton::SetWindowLocked(const Ptr<CUIWindow>& window, bool locked)
{
    if (window)
        window->SetReadOnly(locked);
}

bool CUIControlButton::OnMouseClicked(Vec2 position, bool down)
{
    // The base reports the raw click to the observers. Its result is dropped, since the button
    // takes the click whether or not anyone observes it.
    CUIControl::OnMouseClicked(position, down);
    if (m_readOnly || !down)
        return true;
    const String font = GetSkinFont();
    // The same height as the box in Render: the taller of image and font plus both margins. With
    // m_boxTop, which the last Render set, it limits presses to the drawn box when the item is
    // taller than that.
    const float band = 2.0f * m_margin + std::max(ImageSize(m_images[0]).y, GFontRender.GetFontHeight(font));
    if (position.y < m_boxTop || position.y > m_boxTop + band)
        return true;
    if (m_toggle)
    {
        // A toggle reports at once, on the press. Render's release check skips toggles, so
        // m_pressed stays as the on state.
        m_pressed = !m_pressed;
        Clicked();
    }
    else
    {
        const Ptr<CUIWindow> window = GetWindow();
        // Only a window that is not yet read-only is locked and remembered. One locked by someone
        // else is not recorded, so Destroy cannot undo a lock that is not the button's own.
        if (window && !window->m_readOnly)
        {
            SetWindowLocked(window, true);
            m_lockedWindow = window;
        }
        // Nothing is reported yet: Render sees the mouse button up, clears this flag and queues
        // the click, which ProcessEvent delivers.
        m_pressed = true;
        m_pressedByMouse = true;
    }
    if (const Ptr<CUIWindowSkin> skin = GetSkin())
        skin->PlaySound(GUISkinSoundButtonClicked);
    return true;
}

bool CUIControlButton::OnKeyEvent(int key, bool down)
{
    CUIControl::OnKeyEvent(key, down);
    if (m_readOnly || !down || (key != ButtonKeys::Enter && key != ButtonKeys::Space && key != ButtonKeys::PadAccept))
        return true;
    if (m_toggle)
    {
        m_pressed = !m_pressed;
        Clicked();
    }
    else
    {
        m_pressed = true;
        // A key press locks no window and needs no cursor over the button. The next Render queues
        // its click, unless the left mouse button is down, in which case it waits for the release.
        m_pressedByMouse = false;
    }
    if (const Ptr<CUIWindowSkin> skin = GetSkin())
        skin->PlaySound(GUISkinSoundButtonClicked);
    return true;
}

void CUIControlButton::OnMouseEnter(Vec2 position)
{
    CUIControl::OnMouseEnter(position);
    if (const Ptr<CUIWindowSkin> skin = GetSkin())
        skin->PlaySound(GUISkinSoundButtonHover);
}

bool CUIControlButton::ProcessEvent(String name, void*, int, float)
{
    if (name != GEventButtonClicked)
        return false;
    // A button destroyed while it is still referenced reports nothing.
    if (m_destroyed)
        return true;
    // The button may have left its window between the press and this event; the window remembered
    // at the press then stands in, so that it does not stay locked.
    const Ptr<CUIWindow> window = GetWindow() ? GetWindow() : m_lockedWindow;
    m_lockedWindow = Ptr<CUIWindow>();
    // Unlocking comes before Clicked, so observers that act on the window find it no longer
    // read-only from this press.
    if (window && window->m_readOnly)
        SetWindowLocked(window, false);
    // Letting the mouse go away from the button cancels the click, though the window has been
    // unlocked all the same.
    if (!m_pressedByMouse || PosInsideRect(GClient.GetCursorPosition(), m_renderPosition, m_renderSize))
        Clicked();
    return true;
}

// --- Size ---

bool CUIControlButton::PrecalculateSize()
{
    // The sizes hold until the version changes; false tells the caller that nothing was computed
    // anew.
    if (m_sizeVersion == m_version)
        return false;
    m_sizeVersion = m_version;
    const Ptr<CUIWindowSkin>& skin = GetSkin();
    // The size hints are taken at the full hover zoom, so the text can grow under the cursor
    // without a new layout.
    const float s = std::clamp(skin ? skin->m_hoverZoom : 1.0f, 1.0f, MaxHoverZoom);
    if (!m_customMargin)
        m_margin = skin ? skin->m_padding : 0.0f;
    const String font = GetSkinFont();
    const float h = GFontRender.GetFontHeight(font) * s;
    const UniString caption = GetAsString();
    const int n = caption.Length();
    float w = 0.0f;
    // The minimum width counts only the first ten characters of a long caption, so a layout may
    // squeeze the button and leave the rest to FitCaption. Shorter captions get two font heights
    // of air instead.
    if (n > ShortCaption)
        w = UIFormsDrawing::TextWidth(caption.SubString(0, ShortCaption), font);
    else if (n > 0)
        w = UIFormsDrawing::TextWidth(caption, font) + 2.0f * h;
    if (m_shrinkFontToFit)
        w *= 0.75f;
    const float f = UIFormsDrawing::TextWidth(caption, font);
    const Vec2 image = ImageSize(m_images[0]);
    const float iw = m_images[0] ? image.x + (n > 0 ? h : 0.0f) : 0.0f;
    const float y = std::max(h, image.y) + 2.0f * m_margin;
    // Limits are counted in scaled font heights, and the minimum wins over the maximum. With h 20,
    // minimum 4 and maximum 10, a width of 300 becomes 200 and 50 becomes 80; with minimum 12 and
    // maximum 10 the result is 240.
    const auto clamp = [&](float v)
    { return std::max(std::min(v, static_cast<float>(m_maxWidth) * h), static_cast<float>(m_minWidth) * h); };
    // Example without image or zoom: font height 20, margin 4, a caption of five characters 50
    // wide. w is 50 + 40 = 90, times 0.75 when shrinking is allowed, 67.5. The preferred width is
    // max(50, 67.5) + 8 = 75.5 and the height 28.
    m_preferredSize = Vec2(clamp(std::max(f * s, w * s)) + iw + 2.0f * m_margin, y);
    m_minSize = Vec2(clamp(w * s) + iw + 2.0f * m_margin, y);
    if (m_fixedSize)
        m_minSize = m_preferredSize;
    if (m_maxWidth != NoMaximumWidth)
        m_maxSize = Vec2(static_cast<float>(std::max(m_minWidth, m_maxWidth)) * h + iw + 2.0f * m_margin, y);
    return true;
}

// --- Drawing ---

const CUIControlButton::SFontMetrics& CUIControlButton::Metrics(const String& font)
{
    // The generation is part of the key because the same font name can measure differently once
    // fonts have been loaded or unloaded.
    const uint32_t generation = CFontRender::FontsGeneration();
    if (!m_metrics.m_valid || m_metrics.m_generation != generation || m_metrics.m_font != font)
    {
        m_metrics.m_font = font;
        m_metrics.m_generation = generation;
        m_metrics.m_height = GFontRender.GetFontHeight(font);
        m_metrics.m_glyph = GFontRender.GetFontMaxWidth(font);
        m_metrics.m_valid = true;
    }
    return m_metrics;
}

float CUIControlButton::CaptionWidth(const UniString& caption, const String& font)
{
    // One entry is enough for a steady frame: FitCaption then answers from its kept fit, and only
    // the shown text is asked for here.
    if (caption != m_measuredCaption || font != m_measuredFont)
    {
        m_measuredCaption = caption;
        m_measuredFont = font;
        m_measuredWidth = UIFormsDrawing::TextWidth(caption, font);
    }
    return m_measuredWidth;
}

UniString CUIControlButton::FitCaption(const UniString& caption, float available, String& font)
{
    const uint32_t generation = CFontRender::FontsGeneration();
    if (m_fit.m_fontsGeneration == generation && m_fit.m_caption == caption && m_fit.m_font == font &&
        m_fit.m_available == available && m_fit.m_shrink == m_shrinkFontToFit && m_fit.m_middle == m_ellipsisInMiddle)
    {
        // The font is an input and an output: the caller must draw with the fitted font, so a kept
        // answer has to hand it back too.
        font = m_fit.m_fittedFont;
        return m_fit.m_text;
    }
    m_fit.m_caption = caption;
    // Stored before FitCaptionAnew, which may replace font; the key must be the font asked for,
    // not the fitted one.
    m_fit.m_font = font;
    m_fit.m_available = available;
    m_fit.m_shrink = m_shrinkFontToFit;
    m_fit.m_middle = m_ellipsisInMiddle;
    m_fit.m_fontsGeneration = generation;
    m_fit.m_text = FitCaptionAnew(caption, available, font);
    m_fit.m_fittedFont = font;
    return m_fit.m_text;
}

UniString CUIControlButton::FitCaptionAnew(const UniString& caption, float available, String& font)
{
    const float width = CaptionWidth(caption, font);
    // One pixel of tolerance keeps rounding in the layout from cutting or shrinking a caption that
    // was given just its own width.
    if (width <= available + 1.0f)
        return caption;
    if (m_shrinkFontToFit)
    {
        // The caption stays whole here; the fit lies in the font, which is passed by reference.
        MatchFont(available, font, 1.0f, caption, width, 0);
        return caption;
    }
    const float glyph = GFontRender.GetFontMaxWidth(font);
    // Cells of the widest glyph that fit, a cautious count: 100 pixels at 12 per glyph give 8.
    // Three of them are set aside for the dots, so a cut at the end keeps 5 characters.
    const int k = glyph > 0.0f ? static_cast<int>(std::floor(available / glyph)) : 0;
    // Narrower than three glyphs: the dots alone.
    if (k < 3)
        return UniString3Point;
    if (!m_ellipsisInMiddle)
        return caption.SubString(0, k - 3) + UniString3Point;
    // The head gets about half of the cells and the tail what is left: k = 8 keeps 3 in front and
    // 2 behind. The bound k - 3 matters for small k: at k = 3 the head would be 1 and the tail -1.
    const int first = std::min((k - 1) / 2, k - 3);
    const int last = std::min(k - 3 - first, caption.Length());
    return caption.SubString(0, first) + UniString3Point + caption.SubString(caption.Length() - last, last);
}

void CUIControlButton::Render(Vec2 position, Vec2 size, Rect* clip)
{
    CUIItem::Render(position, size, clip);
    // Pulls a bound variable's value first, so the caption below is this frame's.
    RefreshValue();
    const Ptr<CUIWindowSkin>& skin = GetSkin();
    const auto skinColour = [&](ESkinColour colour) { return skin ? skin->GetColor(colour) : 0u; };
    String font = GetSkinFont();
    const SFontMetrics& metrics = Metrics(font);
    const float fontHeight = metrics.m_height;
    const float glyph = metrics.m_glyph;
    const UniString caption = GetAsString();
    const Vec2 image = ImageSize(m_images[0]);
    const float iw = m_images[0] ? image.x + (caption.IsEmpty() ? 0.0f : glyph) : 0.0f;
    const float ih = image.y;
    const float boxHeight = std::max(fontHeight, ih) + 2.0f * m_margin;
    // Centres the box in the item: height 40 and box 28 give 6. OnMouseClicked tests presses
    // against this value.
    m_boxTop = (size.y - boxHeight) * 0.5f;

    // The release is polled here, not taken from a mouse event, so it is noticed even when the
    // cursor has left the button. Clearing m_pressed first makes one press queue one click, and
    // queueing keeps observers from running in the middle of drawing.
    if (!m_toggle && m_pressed && !GClient.IsKeyDown(ButtonKeys::MouseLeft))
    {
        m_pressed = false;
        GEventManager.AsyncEvent(GEventButtonClicked, nullptr, this);
    }

    const bool plain = skin && skin->m_plainControls && WindowGotFocus();
    unsigned background = 0, captionColour = 0, light = 0, dark = 0;
    if (m_readOnly)
    {
        background = skinColour(plain ? SKIN_COLOUR_WINDOW_INSIDE : SKIN_COLOUR_BUTTON_BACKGROUND);
        captionColour = MakeColor(skinColour(SKIN_COLOUR_PRIMARY_RO));
        light = MakeColor(skinColour(SKIN_COLOUR_BUTTON_BORDER_RO));
        dark = Darker(light, 0.2f);
    }
    else
    {
        const IUIMenus& menus = UIMenus();
        if ((menus.KeyNavigation() || menus.PadNavigation()) && m_hasFocus)
            background = skinColour(SKIN_COLOUR_FOCUS);
        else if (plain)
            background = Darker(skinColour(SKIN_COLOUR_FOCUS), 0.1f);
        else
            background = skinColour(SKIN_COLOUR_BUTTON_BACKGROUND);
        // Overwritten each frame from the skin; a colour set from outside lasts only with
        // m_customTextColor set.
        if (!m_customTextColor)
            m_textColor = skinColour(m_hasFocus ? SKIN_COLOUR_PRIMARY_FOCUS : SKIN_COLOUR_PRIMARY);
        captionColour = MakeColor(m_textColor);
        light = MakeColor(skinColour(SKIN_COLOUR_BUTTON_BORDER));
        dark = Darker(light, 0.4f);
    }
    // Swapping the two edge colours turns the raised bevel into a sunken one, also for a toggle
    // that is on.
    if (m_pressed || (!m_readOnly && m_pressedLook != -1.0f))
        std::swap(light, dark);

    const Vec2 origin(position.x, position.y + m_boxTop);
    // May change font; fontHeight and glyph were copied before and still describe the skin's font.
    const UniString text = FitCaption(caption, size.x - 2.0f * m_margin - iw, font);
    RenderBox(skin, origin, size, boxHeight, captionColour, background, light, dark);
    // Has to run before the text is placed, as it moves m_scale, which the centring below uses.
    UpdateHoverZoom(skin, origin, Vec2(size.x, boxHeight));

    const float textWidth = CaptionWidth(text, font);
    // Centres text and image together between the margins: width 120, margin 4, text 60 and image
    // part 20 give (120 - 8 - 60 - 20) / 2 + 4 = 20.
    const float x = (size.x - 2.0f * m_margin - m_scale * textWidth - iw) * 0.5f + m_margin;
    if (!text.IsEmpty())
        RenderTextWithMarks(
            Vec2(position.x + x,
                 origin.y + (boxHeight - 2.0f * m_margin - std::max(m_scale * fontHeight, ih)) * 0.5f + m_margin),
            captionColour, text, font, m_scale, skin ? skin->m_textShift : 0.0f, false);

    // The layout above counts slot 0's size only; an image from another slot is drawn at its own
    // size.
    const int slot = ShownImage();
    if (slot != -1)
    {
        CTextureRes* shown = m_images[slot];
        const Vec2 corner(position.x + x + (text.IsEmpty() ? 0.0f : glyph * static_cast<float>(text.Length() + 1)),
                          origin.y + m_margin);
        GLineRender.DrawQuad2D(shown, 0xFFFFFFFFu, UIFormsDrawing::View(corner),
                               UIFormsDrawing::View(corner + ImageSize(shown)), UIFormsDrawing::SortGroupUI);
    }
}

int CUIControlButton::ShownImage() const
{
    // Read-only comes before on: a read-only toggle that is on asks for slot 1.
    const int slot = m_readOnly ? 1 : (m_toggle && m_pressed ? 2 : 0);
    if (m_images[slot])
        return slot;
    return m_images[0] ? 0 : -1;
}

void CUIControlButton::RenderBox(const Ptr<CUIWindowSkin>& skin, const Vec2& origin, const Vec2& size, float boxHeight,
                                 unsigned caption, unsigned background, unsigned light, unsigned dark)
{
    const unsigned styleColour = skin ? skin->MakeFocusColor(this, m_hasFocus, caption, false) : caption;
    const Vec2 box(size.x, boxHeight);
    // When the skin draws the style, the background and bevel colours go unused; they serve the
    // fallback below.
    if (RenderSkinStyle(SKIN_STYLE_NAME_BUTTON_LIGHT, origin, box, styleColour))
    {
        // The style's pulse toward the focus colour alone reads as a greyed
        // button: the control that the keys drive is framed too.
        const IUIMenus& menus = UIMenus();
        if (skin && m_hasFocus && !m_readOnly && (menus.KeyNavigation() || menus.PadNavigation()))
        {
            const unsigned frame = skin->GetColor(SKIN_COLOUR_PRIMARY_FOCUS);
            // Two nested outlines: for a box of 100 by 28, from (0, 0) to (99, 27) and from (1, 1)
            // to (98, 26).
            for (float inset = 0.0f; inset < FocusFrameWidth; inset += 1.0f)
                GLineRender.DrawRect2D(frame, UIFormsDrawing::View(origin + Vec2(inset, inset)),
                                       UIFormsDrawing::View(origin + box - Vec2(inset + 1.0f, inset + 1.0f)),
                                       UIFormsDrawing::SortGroupUI);
        }
        return;
    }
    // Covers the whole item, not just the box. The background is painted over it next, so the
    // focus colour stays visible above and below the box.
    if (m_hasFocus)
        GLineRender.DrawQuad2D(skin ? skin->GetColor(SKIN_COLOUR_FOCUS) : 0u, UIFormsDrawing::View(origin),
                               UIFormsDrawing::View(origin + size), UIFormsDrawing::SortGroupUI);
    GLineRender.DrawQuad2D(background, UIFormsDrawing::View(origin), UIFormsDrawing::View(origin + box),
                           UIFormsDrawing::SortGroupUI);
    GLineRender.DrawRect2D(light, dark, UIFormsDrawing::View(origin), UIFormsDrawing::View(origin + box),
                           UIFormsDrawing::SortGroupUI);
}

void CUIControlButton::UpdateHoverZoom(const Ptr<CUIWindowSkin>& skin, const Vec2& origin, const Vec2& box)
{
    const float zoom = skin ? skin->m_hoverZoom : 1.0f;
    if (zoom <= 1.0f)
        return;
    const Ptr<CUIWindow> window = GetWindow();
    // A held press counts as allowed by itself: it has made the window read-only, and without this
    // the button would shrink while being pressed.
    const bool allowed = m_pressed || (!m_readOnly && window && !window->m_readOnly && WindowGotFocus());
    const bool hovered = window && allowed && PosInsideRect(GClient.GetCursorPosition(), origin, box);
    const float target = hovered ? zoom : 1.0f;
    if (m_scale == target)
        return;
    // With zoom 1.5 and a delta of 0.02 the step is 0.5 * 0.02 * 10 = 0.1, five frames from 1 to
    // 1.5. The min and max below stop exactly at the target, so the equality test above ends the
    // movement.
    const float step = (zoom - 1.0f) * GSystem.GetEngineDelta() * HoverZoomSpeed;
    m_scale = m_scale < target ? std::min(m_scale + step, target) : std::max(m_scale - step, target);
}
