// The line edit with slider: two children over one shared storage, their
// changes told to the composite's observers.
#include "engine/editor/UIControlLineEditWithSlider.h"

#include "engine/ui/UIForms.h"
#include "engine/ui/UIWindowSkin.h"
#include "game/GlobalNames.h"

#include <cmath>
#include <cstdint>

namespace
{
// Vertically centred; the horizontal part is the grid's default.
constexpr int CompositeAlignSlider = EUA_Middle;

// Truncated toward zero and clamped into [low, high] (bounds exact in a
// double, so the cast is defined); NaN gives 0.
template <class T>
T TruncateInto(float value, double low, double high)
{
    const double truncated = std::trunc(static_cast<double>(value));
    if (std::isnan(truncated))
        return T(0);
    return static_cast<T>(truncated < low ? low : (truncated > high ? high : truncated));
}
} // namespace

CUIControlLineEditWithSlider::CUIControlLineEditWithSlider(EValueType type, float value, float minimum, float maximum,
                                                           bool vertical, int width, int decimals, bool readOnly)
    : TUIComposite<CUIContainerOrder>(type, vertical, 0.0f, -1)
{
    m_inputWhenReadOnly = true;
    const float spacing = CUIForms::DefaultSpacing(Ptr<CUIWindowSkin>());
    const float columnGap = vertical ? 0.0f : spacing;
    const float rowGap = vertical ? spacing : 0.0f;
    if (m_columnGap != columnGap || m_rowGap != rowGap)
    {
        m_columnGap = columnGap;
        m_rowGap = rowGap;
        SetNewVersion();
    }

    m_slider = new CUIControlSlider(value, minimum, maximum);
    m_lineEdit = new CUIControlLineEdit(type, width, decimals);
    m_lineEdit->m_min = minimum;
    m_lineEdit->m_max = maximum;
    m_lineEdit->SetReadOnly(readOnly);

    switch (type)
    {
        case VALUE_TYPE_FLOAT:
        case VALUE_TYPE_INT:
        case VALUE_TYPE_UINT:
            BindChild(*m_lineEdit, type);
            BindChild(*m_slider, type);
            if (type == VALUE_TYPE_FLOAT)
                *m_floatValue = value;
            else if (type == VALUE_TYPE_INT)
                *m_intValue = TruncateInto<int32_t>(value, INT32_MIN, INT32_MAX);
            else
                *m_uintValue = TruncateInto<uint32_t>(value, 0.0, UINT32_MAX);
            break;
        default: break;
    }

    Add(Ptr<CUIItem>(m_lineEdit), UniString(), -1, -1, true);
    Add(Ptr<CUIItem>(m_slider), UniString(), -1, CompositeAlignSlider, true);
    m_slider->SetObserver(this);
    m_lineEdit->SetObserver(this);
}

void CUIControlLineEditWithSlider::BindChild(CUIControl& child, EValueType type)
{
    child.UnBind(false);
    switch (type)
    {
        case VALUE_TYPE_FLOAT: child.m_floatValue = m_floatValue; break;
        case VALUE_TYPE_INT: child.m_intValue = m_intValue; break;
        case VALUE_TYPE_UINT: child.m_uintValue = m_uintValue; break;
        default: return;
    }
    child.OnBind(type);
}

void CUIControlLineEditWithSlider::Destroy()
{
    if (CUIItem::m_destroyed)
        return;
    const Ptr<CUIItem> self(static_cast<CUIContainer*>(this));
    TUIComposite::Destroy();
    m_slider->Destroy();
    m_lineEdit->Destroy();
}

void CUIControlLineEditWithSlider::Render(Vec2 position, Vec2 size, Rect* clip)
{
    RefreshValue();
    CUIContainerGrid::Render(position, size, clip);
}

void CUIControlLineEditWithSlider::OnControlValueChanged(Ptr<CUIControl>) { TellObservers(); }

void CUIControlLineEditWithSlider::OnBind(EValueType type)
{
    if (type != VALUE_TYPE_FLOAT && type != VALUE_TYPE_INT && type != VALUE_TYPE_UINT)
        return;
    BindChild(*m_slider, type);
    BindChild(*m_lineEdit, type);
}

void CUIControlLineEditWithSlider::OnHintSet() { PassHint({m_slider.Get(), m_lineEdit.Get()}); }

void CUIControlLineEditWithSlider::OnReadOnlyChanged()
{
    for (CUIControl* child : {static_cast<CUIControl*>(m_slider.Get()), static_cast<CUIControl*>(m_lineEdit.Get())})
        child->SetReadOnly(CUIItem::m_readOnly);
}

String CUIControlLineEditWithSlider::GetControlType() { return GUIControlTypeLineEditWithSlider; }

void CUIControlLineEditWithSlider::SetRange(float minimum, float maximum)
{
    m_slider->m_min = minimum;
    m_slider->m_max = maximum;
    m_lineEdit->m_min = minimum;
    m_lineEdit->m_max = maximum;
}
