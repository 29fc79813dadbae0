// The editor value controls' stand-in: construction arguments, binding and
// one drawn line each.
#include "engine/ui/EditorValueControlsStandIn.h"

#include "engine/ui/UIControlCatalogue.h"
#include "engine/ui/UIWindowSkin.h"
#include "engine/vuriviru/FontRender.h"
#include "game/GlobalNames.h"

namespace
{
const wchar_t* const ComponentCaptions[] = {L"X", L"Y", L"Z", L"W"};
// Width of a least form's box, in the font's widest glyphs.
constexpr float ValueLineChars = 8.0f;
} // namespace

void RenderValueLine(CUIControl& control, const Vec2& position, const Vec2& size)
{
    RenderValueLine(control, position, size, control.GetAsString());
}

void RenderValueLine(CUIControl& control, const Vec2& position, const Vec2& size, const UniString& text)
{
    control.CUIItem::Render(position, size, nullptr);
    const String font = control.GetSkinFont();
    const unsigned colour = control.GetSkin()
                                ? control.MakeColor(control.GetSkinColor(control.m_readOnly ? GUIWindowColorPrimaryRO
                                                                                            : GUIWindowColorPrimary))
                                : 0u;
    control.RenderTextWithMarks(position, colour, text, font, 1.0f, 0.0f, false);
}

bool PrecalculateValueLineSize(CUIControl& control)
{
    if (control.m_sizeVersion == control.m_version)
        return false;
    control.m_sizeVersion = control.m_version;
    const String font = control.GetSkinFont();
    const Vec2 size(ValueLineChars * GFontRender.GetFontMaxWidth(font), GFontRender.GetFontHeight(font));
    control.m_preferredSize = size;
    control.m_minSize = size;
    return true;
}

// --- Vector edit ---

CUIControlVector::CUIControlVector(int count, int width, bool vertical, int decimals, bool copyPaste, bool sliders,
                                   const Vec2* ranges)
    : CUIControl(ValueTypeNone)
    , m_count(count)
    , m_width(width)
    , m_vertical(vertical)
    , m_decimals(decimals)
    , m_copyPaste(copyPaste)
    , m_sliders(sliders)
{
    for (int i = 0; i < count; ++i)
    {
        Ptr<CUIControl> edit;
        if (sliders)
            edit = new CUIControlLineEditWithSlider(VALUE_TYPE_FLOAT, 0.0f, ranges[i].x, ranges[i].y, false, width,
                                                    decimals, false);
        else
            edit = new CUIControlLineEdit(VALUE_TYPE_FLOAT, width, decimals);
        edit->m_hint = UniString(ComponentCaptions[i]);
        m_edits.PushBack(edit);
    }
}

void CUIControlVector::Destroy()
{
    const Ptr<CUIItem> self(this);
    CUIControl::Destroy();
    for (const Ptr<CUIControl>& edit : m_edits)
        edit->Destroy();
}

String CUIControlVector::GetControlType() { return GUIControlTypeVector; }

void CUIControlVector::BindComponents(float* first, int count)
{
    m_components = count == m_count ? first : nullptr;
    OnBind();
}

void CUIControlVector::OnBind()
{
    if (!m_components)
        return;
    for (int i = 0; i < m_count; ++i)
        m_edits[i]->Bind(m_components + i);
}

bool CUIControlVector::PrecalculateSize() { return PrecalculateValueLineSize(*this); }

void CUIControlVector::Render(Vec2 position, Vec2 size, Rect*)
{
    TDynArray<UniString> parts;
    for (const Ptr<CUIControl>& edit : m_edits)
        parts.PushBack(edit->GetAsString());
    RenderValueLine(*this, position, size, UniString::Join(UniString(L" "), parts));
}
