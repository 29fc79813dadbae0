// What every control does with input: characters and keys (Tab outside
// game menus, the arrows inside them move the focus), clicks reported to
// the observers, the hint shown on hover or beside a control focused by
// keyboard navigation, the focus passed on when the control turns
// read-only; and the line printed with its marks drawn as small lines.
#include "engine/ui/UIControl.h"

#include "core/base/Pair.h"
#include "engine/input/Client.h"
#include "engine/render/SortGroups.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIFormsDrawing.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/ui/UIItemObserver.h"
#include "engine/ui/UIMenus.h"
#include "engine/ui/UIWindowSkin.h"
#include "engine/visibility/FontRender.h"
#include "engine/visibility/LineRender.h"
#include "game/GlobalNames.h"

#include <algorithm>
#include <vector>

namespace
{
namespace ControlKeys
{
constexpr int Tab = 9;
constexpr int ArrowUp = 132;
constexpr int ArrowDown = 133;
constexpr int ArrowLeft = 134;
constexpr int ArrowRight = 135;
constexpr int LeftShift = 138;
constexpr int RightShift = 139;
} // namespace ControlKeys
constexpr float HintDelay = 1.0f;
const Vec2 HintAtPointer(-9999.0f, -9999.0f);

bool MenusWithoutMouse()
{
    const IUIMenus& menus = UIMenus();
    return menus.KeyNavigation() || menus.PadNavigation();
}

void PlayFocusSound(CUIItem& item)
{
    if (const Ptr<CUIWindowSkin> skin = item.GetSkin())
        skin->PlaySound(GUISkinSoundFocusNext);
}

// The mark segments of RenderTextWithMarks; kept between calls so that its
// capacity stays.
TDynArray<TPair<Vec2, Vec2>>& MarkSegments()
{
    static TDynArray<TPair<Vec2, Vec2>> segments;
    return segments;
}

// The marked text's copy of RenderTextWithMarks, kept the same way.
TDynArray<wchar_t>& MarkText()
{
    static TDynArray<wchar_t> text;
    return text;
}

void AddSegment(TDynArray<TPair<Vec2, Vec2>>& segments, float x0, float y0, float x1, float y1)
{
    segments.PushBack(TPair<Vec2, Vec2>{CUIForms::GlobalToViewportPosition(x0, y0, true),
                                        CUIForms::GlobalToViewportPosition(x1, y1, true)});
}
} // namespace

// --- Input ---

bool CUIControl::OnCharEvent(int character)
{
    if (m_readOnly)
        return false;
    const Ptr<CUIControl> self(this);
    for (uint32_t i = 0; i < m_observers.Count(); ++i)
        m_observers[i]->OnControlCharEvent(self, character);
    if (UIMenus().Size() != 0 || character != ControlKeys::Tab)
        return false;
    PlayFocusSound(*this);
    const bool back = GClient.IsKeyDown(ControlKeys::LeftShift) || GClient.IsKeyDown(ControlKeys::RightShift);
    if (m_parent)
        m_parent->FocusNextChild(Ptr<CUIItem>(this), !back, Order);
    return true;
}

bool CUIControl::OnKeyEvent(int key, bool down)
{
    if (OnKeyScroll(key, down))
        return true;
    if (m_readOnly)
        return false;
    if (down && UIMenus().Size() > 0)
    {
        const bool forward = (m_arrowFocusVertical && key == ControlKeys::ArrowDown) ||
                             (m_arrowFocusHorizontal && key == ControlKeys::ArrowRight);
        const bool backward = (m_arrowFocusVertical && key == ControlKeys::ArrowUp) ||
                              (m_arrowFocusHorizontal && key == ControlKeys::ArrowLeft);
        if (forward || backward)
        {
            PlayFocusSound(*this);
            const bool vertical = key == ControlKeys::ArrowDown || key == ControlKeys::ArrowUp;
            if (m_parent)
                m_parent->FocusNextChild(Ptr<CUIItem>(this), forward, vertical ? Vertical : Horizontal);
            return true;
        }
    }
    const Ptr<CUIControl> self(this);
    for (uint32_t i = 0; i < m_observers.Count(); ++i)
        m_observers[i]->OnControlKeyEvent(self, key, down);
    return false;
}

bool CUIControl::OnMouseClicked(Vec2 position, bool down)
{
    if (m_readOnly || m_observers.Empty())
        return false;
    const Ptr<CUIControl> self(this);
    for (uint32_t i = 0; i < m_observers.Count(); ++i)
        m_observers[i]->OnControlMouseClicked(self, position, down);
    return true;
}

bool CUIControl::OnMouseMove(Vec2, Vec2)
{
    if (!m_hint.IsEmpty())
        GUIFormsManager.SetHint(m_hint, HintDelay, HintAtPointer);
    return false;
}

// Also with an empty hint, which clears one another item left.
void CUIControl::OnMouseEnter(Vec2) { GUIFormsManager.SetHint(m_hint, HintDelay, HintAtPointer); }

void CUIControl::OnMouseLeave() { GUIFormsManager.SetHint(UniString(), -1.0f, HintAtPointer); }

void CUIControl::OnGotFocus(bool ensureVisible)
{
    CUIItem::OnGotFocus(ensureVisible);
    if (!MenusWithoutMouse() || GUIFormsManager.m_leftButtonDown)
        return;
    const float spacing = CUIForms::DefaultSpacing(GetSkin());
    GUIFormsManager.SetHint(m_hint, 0.0f, Vec2(m_renderPosition.x + m_renderSize.x + spacing, m_renderPosition.y));
}

void CUIControl::OnLostFocus()
{
    CUIItem::OnLostFocus();
    if (MenusWithoutMouse())
        GUIFormsManager.SetHint(UniString(), -1.0f, HintAtPointer);
}

void CUIControl::OnReadOnlyChanged()
{
    if (!m_readOnly || !m_hasFocus)
        return;
    SetFocus(false, true);
    if (m_parent)
        m_parent->FocusNextChild(Ptr<CUIItem>(this), true, Order);
}

// --- Marked text ---

bool CUIControl::HoldsMarks(const UniString& text)
{
    const wchar_t* characters = text.c_str();
    const wchar_t* end = characters + text.Length();
    return std::find_if(characters, end, [](wchar_t c) { return c >= L'\x01' && c <= L'\x03'; }) != end;
}

void CUIControl::RenderTextWithMarks(const Vec2& position, unsigned colour, const UniString& text,
                                     const String& givenFont, float scale, float lineShift, bool outline)
{
    RenderTextWithMarks(position, colour, text, givenFont, scale, lineShift, outline, HoldsMarks(text));
}

void CUIControl::RenderTextWithMarks(const Vec2& position, unsigned colour, const UniString& text,
                                     const String& givenFont, float scale, float lineShift, bool outline, bool marked)
{
    // No string is made for the font: even an empty one is made under the
    // strings' lock. Strings are interned: the empty one is told by its
    // address.
    const String& font = givenFont == StringEmpty ? GetSkinFont() : givenFont;
    const float y0 = position.y;
    const wchar_t* printed = text.c_str();
    const size_t length = text.Length();
    // The font's metrics only where they are used: a plain line without a
    // shift needs neither look-up.
    const float h = marked || lineShift != 0.0f ? GFontRender.GetFontHeight(font) : 0.0f;
    const CFontRender::EFontFlags flags = outline ? CFontRender::FONT_FLAG_OUTLINE : CFontRender::FONT_FLAG_NONE;
    const auto print = [&](const wchar_t* shown)
    {
        GFontRender.Print(CUIForms::GlobalToViewportPosition(position.x, position.y + lineShift * h, true), colour,
                          shown, font, flags, UIFormsDrawing::SortGroupUI, scale, 0.0f, nullptr, 0);
    };
    // Labels and buttons print any localised text: a line without marks
    // (nearly every one) is printed as it is, and the kept buffers stay
    // untouched.
    if (!marked)
    {
        print(printed);
        return;
    }
    const float w = GFontRender.GetFontMaxWidth(font);
    // A text with marks is copied into a kept buffer sized to it.
    TDynArray<TPair<Vec2, Vec2>>& segments = MarkSegments();
    segments.Clear();
    TDynArray<wchar_t>& copy = MarkText();
    copy.Clear();
    copy.Reserve(static_cast<uint32_t>(length + 1));
    for (size_t i = 0; i <= length; ++i)
        copy.PushBack(printed[i]);
    for (size_t i = 0; i < length; ++i)
    {
        const float x = position.x + static_cast<float>(i) * w;
        switch (copy[i])
        {
            case L'\x03':
                for (int dot = 0; dot < 3; ++dot)
                {
                    const float from = x + w * static_cast<float>(2 * dot + 1) / 6.0f;
                    AddSegment(segments, from, y0 + h - 3.0f, from + w / 6.0f, y0 + h - 3.0f);
                }
                break;
            case L'\x01':
                AddSegment(segments, x, y0 + 2.0f, x, y0 + h - 2.0f);
                AddSegment(segments, x, y0 + h - 2.0f, x - 4.0f, y0 + h - 6.0f);
                AddSegment(segments, x, y0 + h - 2.0f, x + 4.0f, y0 + h - 6.0f);
                break;
            case L'\x02':
                AddSegment(segments, x, y0 + h - 2.0f, x, y0 + 2.0f);
                AddSegment(segments, x, y0 + 2.0f, x - 4.0f, y0 + 6.0f);
                AddSegment(segments, x, y0 + 2.0f, x + 4.0f, y0 + 6.0f);
                break;
            default: continue;
        }
        copy[i] = L' ';
    }
    print(copy.Data());
    if (!segments.Empty())
        GLineRender.DrawLines(colour, segments, false);
}
