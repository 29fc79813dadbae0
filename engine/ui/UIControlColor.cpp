// The colour swatch: its colour from a linear vector and back, its size,
// the swatch over the checkerboard, and the "Pick color" dialog: built at
// each opening, followed live, closed by its buttons. The closing flag
// stays set until the next Render, so the press that closed the dialog
// does not open it again in the same frame.
#include "engine/ui/UIControlColor.h"

#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIEditorControls.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIFormsDrawing.h"
#include "engine/ui/UIWindow.h"
#include "engine/ui/UIWindowSkin.h"
#include "engine/visibility/FontRender.h"
#include "game/GlobalNames.h"

#include <algorithm>
#include <cmath>

namespace
{
// Or-ed into a packed colour to set its alpha byte to full.
constexpr unsigned OpaqueAlpha = 0xFF000000u;
constexpr unsigned SwatchOutline = 0xFFFFFFFFu;
constexpr unsigned MarkColour = 0xFFFFFFFFu; // of "HDR"
constexpr float Frame = 3.0f;                // the margin around the swatch area
constexpr float SwatchInset = 4.0f;          // the colour inside the checkerboard
constexpr float CheckerCell = 0.56f;         // of the font height
constexpr float DialogGap = 4.0f;            // between the swatch's first line and the dialog
constexpr int KeyEnter = 13, KeySpace = 32, KeyPadA = 182;
constexpr int AlignRightBottom = CUIForms::AlignRight | CUIForms::AlignBottom;
const UniString DialogCaption(L"Pick color");
const UniString DialogCancel(L"Cancel");
const UniString DialogOk(L"Ok");
const String TextHDR("HDR");

// A NaN would make the std::max calls in ColourPart depend on argument order, so it counts as 0.
float Finite(float v) { return std::isnan(v) ? 0.0f : v; }

// The colour part of a linear colour: divided by its largest component when
// that passes 1; that component (or 1) is the intensity.
Vec3 ColourPart(const Vec3& v, float& intensity)
{
    // For example (2, 1, 0.5) gives the colour (1, 0.5, 0.25) with intensity 2, while (0.5, 0.2,
    // 0) stays as it is with intensity 1. Dark colours are never brightened.
    const Vec3 c(Finite(v.x), Finite(v.y), Finite(v.z));
    const float m = std::max(c.x, std::max(c.y, c.z));
    intensity = m > 1.0f ? m : 1.0f;
    return m > 1.0f ? c / m : c;
}
} // namespace

// Without hdr the intensity inside the given colour is dropped and 1 is kept.
CUIControlColor::CUIControlColor(bool alpha, bool hdr, const ColorHDR& colour, int widthChars)
    : CUIControl(VALUE_TYPE_UINT)
    , m_alpha(alpha)
    , m_hdr(hdr)
    , m_widthChars(widthChars)
    , m_intensity(hdr ? colour.m_intensity : 1.0f)
{
    m_ownUInt = colour.m_color;
}

void CUIControlColor::Destroy()
{
    // An open dialog goes at once, told nothing more of it: it held this
    // control only as a plain observer.
    if (const Ptr<CUIWindow> dialog = m_dialogWindow)
    {
        // Cleared first, so that a callback set off by the calls below finds no dialog and
        // returns. The local Ptr keeps the window alive until they are done.
        m_dialogWindow = nullptr;
        dialog->m_observer = nullptr;
        dialog->SetItemToLostFocus(Ptr<CUIItem>());
        dialog->SetModal(false);
        dialog->Destroy();
    }
    m_picker = nullptr;
    m_okButton = nullptr;
    m_cancelButton = nullptr;
}

String CUIControlColor::GetControlType() { return GUIControlTypeColor; }

void CUIControlColor::SetStoredValue(unsigned colour)
{
    if (m_uintValue)
        *m_uintValue = colour;
}

// Stores only: it neither notifies nor writes a bound vector. While a vector is bound, the next
// Render reads the colour from that vector again.
void CUIControlColor::SetValue(const Vec3& colour)
{
    const Vec3 c = ColourPart(colour, m_intensity);
    SetStoredValue(CUIForms::Vec3ToRGB(c));
}

Vec3 CUIControlColor::GetAsVec3()
{
    // The intensity counts only for an HDR swatch, though SetValue records one for either kind.
    const float f = m_hdr ? m_intensity : 1.0f;
    return CUIForms::RGBToVec3(Value()) * f;
}

// The three-component binding wins if both are set.
void CUIControlColor::PullBound()
{
    float ignored = 1.0f;
    if (m_boundVec3)
        SetStoredValue(CUIForms::Vec3ToRGB(ColourPart(*m_boundVec3, ignored)));
    else if (m_boundVec4)
    {
        const Vec4& v = *m_boundVec4;
        const Vec3 c = ColourPart(Vec3(v.x, v.y, v.z), ignored);
        const unsigned colour = CUIForms::Vec4ToRGB(Vec4(c.x, c.y, c.z, v.w));
        // Without alpha support the vector's w is overridden, so the swatch is always opaque.
        SetStoredValue(m_alpha ? colour : colour | OpaqueAlpha);
    }
}

// Multiplies the intensity back in: a stored (1, 0.5, 0.25) at intensity 2 is written as (2, 1,
// 0.5). Without alpha support w is written as 1.
void CUIControlColor::WriteBound()
{
    const Vec4 c = CUIForms::RGBToVec4(Value());
    const float i = m_intensity;
    if (m_boundVec3)
        *m_boundVec3 = Vec3(c.x * i, c.y * i, c.z * i);
    else if (m_boundVec4)
        *m_boundVec4 = Vec4(c.x * i, c.y * i, c.z * i, m_alpha ? c.w : 1.0f);
}

bool CUIControlColor::PrecalculateSize()
{
    if (m_sizeVersion == m_version)
        return false;
    m_sizeVersion = m_version;
    const String font = GetSkinFont();
    const float g = GFontRender.GetFontMaxWidth(font);
    const float h = GFontRender.GetFontHeight(font);
    // Two text lines and the margin: a font height of 16 gives 38.
    const float height = 2.0f * h + 2.0f * Frame;
    // -1 means no width in characters was asked for, and the maximum width is left alone. With a
    // glyph width of 10, the preferred width is 86 and the minimum 46.
    if (m_widthChars == -1)
    {
        m_preferredSize = Vec2(8.0f * g + 2.0f * Frame, height);
        m_minSize = Vec2(4.0f * g + 2.0f * Frame, height);
        return true;
    }
    const float n = static_cast<float>(m_widthChars);
    // The given count caps both widths. With glyphs 10 wide, 6 characters give preferred 66,
    // minimum 46 and maximum 66; 20 characters give 86, 46 and 206.
    m_preferredSize = Vec2(std::min(n, 8.0f) * g + 2.0f * Frame, height);
    m_minSize = Vec2(std::min(n, 4.0f) * g + 2.0f * Frame, height);
    m_maxSize.x = n * g + 2.0f * Frame;
    return true;
}

void CUIControlColor::Render(Vec2 position, Vec2 size, Rect*)
{
    // A bound vector is the source of the colour; RefreshValue serves the other bindings.
    if (m_boundVec3 || m_boundVec4)
        PullBound();
    else
        RefreshValue();
    const float h = GFontRender.GetFontHeight(GetSkinFont());
    const float boxHeight = 2.0f * h;
    // Centres the box with its margin: in a height of 58 with a font height of 16, (58 - 32 - 6) /
    // 2 + 3 = 13. It is relative to the control, as OnMouseClicked needs it.
    m_boxTop = (size.y - boxHeight - 2.0f * Frame) * 0.5f + Frame;
    const Vec2 o(position.x + Frame, position.y + m_boxTop);
    // Kept in global pixels for ShowWindow, which places the dialog from the last drawn swatch.
    m_swatchOrigin = o;
    const float w = size.x - 2.0f * Frame;
    if (m_hasFocus)
        UIFormsDrawing::Fill(GetSkinColor(GUIWindowColorFocus), o - Vec2(Frame, Frame),
                             o + Vec2(w, boxHeight) + Vec2(Frame, Frame));

    // Drawn before the swatch, which is inset, so a rim of the checkerboard stays in view.
    UIFormsDrawing::Checkerboard(o, o + Vec2(w, boxHeight), CheckerCell * h,
                                 [this](unsigned colour) { return MakeColor(colour); });

    // The intensity scales the three colour components but not the alpha.
    const Vec4 c = CUIForms::RGBToVec4(Value());
    const Vec3 scaled(c.x * m_intensity, c.y * m_intensity, c.z * m_intensity);
    const unsigned swatch = CUIForms::Vec4ToRGB(Vec4(scaled.x, scaled.y, scaled.z, c.w));
    const Vec2 a = o + Vec2(SwatchInset, SwatchInset);
    const Vec2 b = o + Vec2(w - SwatchInset - 1.0f, boxHeight - SwatchInset - 1.0f);
    UIFormsDrawing::Fill(swatch, a, b);
    UIFormsDrawing::Outline(SwatchOutline, a, b);
    // Tests the scaled result, not m_hdr: a component of 0.5 at intensity 1.5 is 0.75 and earns no
    // mark.
    if (scaled.x > 1.0f || scaled.y > 1.0f || scaled.z > 1.0f)
        GFontRender.Print(CUIForms::GlobalToViewportPosition(o + Vec2(5.0f, 5.0f), true), MarkColour, TextHDR.c_str(),
                          StringGeneric, CFontRender::FONT_FLAG_PIXEL_SNAP, UIFormsDrawing::SortGroupUI, 1.0f, 0.0f,
                          nullptr, 0);
    // From here a press may open the dialog again.
    m_closedThisFrame = false;
}

bool CUIControlColor::OnMouseClicked(Vec2 position, bool down)
{
    CUIControl::OnMouseClicked(position, down);
    if (m_readOnly)
        return false;
    const float h = GFontRender.GetFontHeight(GetSkinFont());
    // Only the height is tested, so a press in the side margins opens the dialog as well.
    if (down && position.y >= m_boxTop && position.y <= m_boxTop + 2.0f * h)
        ShowWindow();
    return true;
}

bool CUIControlColor::OnCharEvent(int character)
{
    if (CUIControl::OnCharEvent(character))
        return true;
    if (m_readOnly)
        return false;
    if (character != KeyEnter && character != KeySpace && character != KeyPadA)
        return false;
    ShowWindow();
    return true;
}

void CUIControlColor::ShowWindow()
{
    // m_dialogWindow is null when only the closing flag brought control here, so a null window is
    // then passed on.
    if (m_dialogWindow || m_closedThisFrame)
    {
        OnWindowLostFocus(m_dialogWindow);
        return;
    }
    // Without the editor's picker there is no dialog.
    m_picker = UIEditorControls().ColorPicker(m_alpha, m_hdr, ColorHDR(Value(), m_intensity));
    // m_dialogWindow is still null at this point, so the next press simply tries again.
    if (!m_picker)
        return;
    Ptr<CUIContainerOrder> content(new CUIContainerOrder);
    // Makes each change in the picker arrive in OnControlValueChanged, which gives the live
    // preview.
    m_picker->SetObserver(this);
    content->Add(Ptr<CUIItem>(m_picker), UniString(), -1, true);
    m_picker->m_focusFrame = 0;

    const float h = GFontRender.GetFontHeight(GetSkinFont());
    m_dialogWindow = new CUIWindow(Ptr<CUIContainer>(content), DialogCaption, -1, -1);
    m_dialogWindow->SetSkin(GetSkin());
    // A plain pointer back to this control; Destroy and OnWindowVisibilityChanged clear it before
    // they let the window go.
    m_dialogWindow->m_observer = this;
    m_dialogWindow->m_autoPosition = false;
    // With the swatch's top at 100 and a font height of 16, the dialog opens at 120, leaving the
    // first line of the swatch in view.
    m_dialogWindow->m_position = Vec2(m_swatchOrigin.x, m_swatchOrigin.y + h + DialogGap);
    m_dialogWindow->SetVisible(true);
    m_dialogWindow->m_flags &= ~(CUIWindow::WINDOW_CLOSE_BOX | CUIWindow::WINDOW_MINIMIZE_BOX |
                                 CUIWindow::WINDOW_RESIZABLE | CUIWindow::WINDOW_OFFSCREEN);
    m_dialogWindow->m_flags |= CUIWindow::WINDOW_KEEP_FOCUS;
    m_dialogWindow->SetModal(true);

    m_cancelButton = new CUIControlButton(DialogCancel, false);
    m_okButton = new CUIControlButton(DialogOk, false);
    Ptr<CUIContainerOrder> buttons(new CUIContainerOrder(false, CUIForms::DefaultSpacing(GetSkin())));
    buttons->Add(Ptr<CUIItem>(m_cancelButton), UniString(), -1, true);
    buttons->Add(Ptr<CUIItem>(m_okButton), UniString(), -1, true);
    // Button presses come back through the same OnControlValueChanged as the picker's changes, so
    // both buttons are kept as members to tell the sender.
    m_cancelButton->SetObserver(this);
    m_okButton->SetObserver(this);
    content->Add(Ptr<CUIItem>(buttons), UniString(), AlignRightBottom, true);
    // Keeps the button row, added second, from growing with the dialog.
    content->AllowRowExpand(1, false);

    // What Cancel restores, and what the closing code compares with. Taken before the user can
    // change anything in the picker.
    m_savedColor = Value();
    m_savedIntensity = m_intensity;
}

void CUIControlColor::OnControlValueChanged(Ptr<CUIControl> control)
{
    // Once the dialog is closed, a late notice from its controls must not touch the value.
    if (!m_dialogWindow)
        return;
    const CUIControl* from = control.Get();
    if (m_picker && from == m_picker.Get())
    {
        uint32_t colour = 0;
        m_picker->GetValueToUInt(colour, false);
        SetStoredValue(colour);
        m_intensity = UIEditorControls().ColorPickerIntensity(*m_picker);
        // Needs the new colour and intensity in place, as it multiplies them. It precedes
        // ValueChanged so that observers find the bound vector current; without it the next Render
        // would pull the old colour back.
        WriteBound();
        ValueChanged();
    }
    else if (m_cancelButton && from == m_cancelButton.Get())
    {
        // Undoes the live changes, in the bound vector too, before the dialog is hidden, so the
        // comparison made on closing finds no difference.
        SetStoredValue(m_savedColor);
        m_intensity = m_savedIntensity;
        WriteBound();
        ValueChanged();
        // The local Ptr holds the window during the call, since OnWindowVisibilityChanged sets
        // m_dialogWindow to null.
        if (const Ptr<CUIWindow> dialog = m_dialogWindow)
            dialog->SetVisible(false);
    }
    else if (m_okButton && from == m_okButton.Get())
    {
        // Nothing to store: each picker change has already been applied.
        if (const Ptr<CUIWindow> dialog = m_dialogWindow)
            dialog->SetVisible(false);
    }
}

void CUIControlColor::OnWindowVisibilityChanged(Ptr<CUIWindow> window)
{
    // Goes on only for this control's own dialog, and only when it has become hidden; a notice
    // that it was shown ends here.
    if (!m_dialogWindow || window != m_dialogWindow || window->m_visible)
        return;
    // Read by ShowWindow and cleared by Render.
    m_closedThisFrame = true;
    // Dropped before the calls below, so that a second notice for the same window returns at the
    // top.
    m_dialogWindow = nullptr;
    m_picker = nullptr;
    // Destroyed by the next frame's queue, maybe after this control: it
    // tells this control nothing more.
    window->m_observer = nullptr;
    window->DestroyLater();
    // The keyboard focus goes back to the swatch the dialog was opened from.
    SetGlobalFocus();
    // One closing notice after an accepted change. Picking and then returning to the first colour
    // and intensity sends none here.
    if (Value() != m_savedColor || m_intensity != m_savedIntensity)
        ValueChanged();
}
