// The console variables' edit controls: the control a variable's type,
// range and choices call for, its value read back as the variable's text,
// and the variable's value shown in it. Here rather than with CVar, whose
// library stands below the toolkit.
#include "engine/console/CVar.h"
#include "engine/ui/ColorHDR.h"
#include "engine/ui/UIControl.h"
#include "engine/ui/UIControlCheckBox.h"
#include "engine/ui/UIControlColor.h"
#include "engine/ui/UIControlComboBox.h"
#include "engine/ui/UIControlLineEdit.h"
#include "engine/ui/UIControlSlider.h"
#include "engine/ui/UIEditorControls.h"

namespace
{
// A choice box as wide as its longest caption, eight rows dropped down.
constexpr int32_t ChoiceWidthChars = 999;
constexpr int32_t ChoiceRows = 8;
// The side-by-side edit's width, and its slider's keyboard step for floats.
constexpr int SideEditChars = 3;
constexpr float SideSliderStep = 0.05f;
// The float styles.
constexpr int StyleTwoDecimals = 0;
constexpr int StylePercent = 1;
constexpr int StyleSliderOnly = 4;

// The side-by-side edit shows its number centred, without a focus frame.
void PlainSideEdit(CUIControlLineEdit& edit)
{
    edit.m_align = 2;
    edit.m_focusFrame = 0;
}

// Style counts only here for floats without a hint. The hint form returns first and ignores style,
// and every style test below also asks for a float, so an integer gets the same edit and slider
// whatever style is passed.
Ptr<CUIControl> RangedNumber(CUIControl::EValueType type, float value, const CVar::CVarInformation& info, bool withHint,
                             int style)
{
    if (withHint)
        return UIEditorControls().LineEditWithSlider(type, value, info.m_minimum, info.m_maximum, true, -1, -1, false);
    if (type == CUIControl::VALUE_TYPE_FLOAT && style == StyleSliderOnly)
        return Ptr<CUIControl>(new CUIControlSlider(type, value, info.m_minimum, info.m_maximum));
    // A float with style 0 gets 2 decimals. A float with style 1, or an integer with style 0, gets
    // -1, the same value the hint form passes.
    const int decimals = type == CUIControl::VALUE_TYPE_FLOAT && style == StyleTwoDecimals ? 2 : -1;
    Ptr<CUIControl> control = UIEditorControls().LineEditWithSlider(type, value, info.m_minimum, info.m_maximum, false,
                                                                    SideEditChars, decimals, false);
    // The composite is asked for its parts by pointer, and either may be null. The changes to that
    // part are then skipped and the control is still returned.
    CUIControlLineEdit* edit = UIEditorControls().LineEditOf(*control);
    if (edit)
        PlainSideEdit(*edit);
    if (type == CUIControl::VALUE_TYPE_FLOAT)
    {
        // Assigned for every float, so styles other than 1 turn the percent display off. Integers
        // keep what the edit was built with.
        if (edit)
            edit->m_showPercent = style == StylePercent;
        if (CUIControlSlider* slider = UIEditorControls().SliderOf(*control))
            slider->m_step = SideSliderStep;
    }
    return control;
}

Ptr<CUIControl> PlainNumber(CUIControl::EValueType type)
{
    return Ptr<CUIControl>(new CUIControlLineEdit(type, -1, -1));
}

// The pointer form of dynamic_cast gives null for an empty control or one of another class, so
// both simply answer false. The two value functions below use this to tell a combo of colours from
// a packed colour control.
bool IsColourSwatchCombo(const Ptr<CUIControl>& control)
{
    const auto* combo = dynamic_cast<const CUIControlComboBox*>(control.Get());
    return combo && combo->m_colorValues;
}
} // namespace

// The variable's type alone picks the control, and every case including the default assigns one.
// The hint block at the end relies on that, as it uses the control without testing it.
Ptr<CUIControl> CVar::CreateControl(bool withHint, int style) const
{
    Ptr<CUIControl> control;
    switch (m_info.m_type)
    {
        case eTypeInt:
            // RangedNumber takes its value as a float for both kinds of number, so the integer is
            // converted here and the value type passed beside it keeps it an integer control.
            if (m_info.HasRange())
                control = RangedNumber(CUIControl::VALUE_TYPE_INT, float(m_intValue), m_info, withHint, style);
            else
            {
                control = PlainNumber(CUIControl::VALUE_TYPE_INT);
                // PlainNumber builds an empty edit, so the value has to be set afterwards. The
                // ranged form receives it at construction.
                control->SetValue(int32_t(m_intValue));
            }
            break;
        case eTypeFloat:
            if (m_info.HasRange())
                control = RangedNumber(CUIControl::VALUE_TYPE_FLOAT, m_floatValue, m_info, withHint, style);
            else
            {
                control = PlainNumber(CUIControl::VALUE_TYPE_FLOAT);
                control->SetValue(m_floatValue);
            }
            break;
        // Checked for exactly 1: a variable holding 0 or 2 shows an empty box.
        case eTypeBool: control = Ptr<CUIControl>(new CUIControlCheckBox(m_intValue == 1)); break;
        case eTypeColor:
        case eTypeColorAlpha:
            // Both colour types share one control and differ in its alpha flag. The integer's bits
            // are taken as the packed colour, at the neutral intensity 1.
            control = Ptr<CUIControl>(
                new CUIControlColor(m_info.m_type == eTypeColorAlpha, false, ColorHDR(unsigned(m_intValue), 1.0f), -1));
            break;
        case eTypeChoice:
        {
            Ptr<CUIControlComboBox> combo(new CUIControlComboBox(m_info.m_choices, UniString::FromString(m_value)));
            combo->m_maxChars = ChoiceWidthChars;
            combo->m_visibleRows = ChoiceRows;
            control = Ptr<CUIControl>(combo);
            break;
        }
        // Any type without a case above is edited as plain text.
        default: control = Ptr<CUIControl>(new CUIControlLineEdit(UniString::FromString(m_value), -1)); break;
    }
    if (withHint)
    {
        control->m_hint = m_info.m_description;
        control->OnHintSet();
    }
    return control;
}

// Renews the choices of a box that already exists, for variables whose list has changed since
// CreateControl. Other types, and controls that are no combo box, are left alone.
void CVar::RefreshControl(Ptr<CUIControl> control) const
{
    if (m_info.m_type != eTypeChoice)
        return;
    auto* combo = dynamic_cast<CUIControlComboBox*>(control.Get());
    if (!combo)
        return;
    combo->SetValuesList(m_info.m_choices);
    const uint32_t count = m_info.m_choices.Count();
    // Only 5 to 7 choices set the rows: 6 choices give 6 rows. With 12 the box keeps the row count
    // it had, which is 8 after CreateControl.
    if (count >= 5 && count <= 7)
        combo->m_visibleRows = int32_t(count);
}

String CVar::GetValueFromControl(Ptr<CUIControl> control) const
{
    if (!control)
        return String();
    if (m_info.m_type == eTypeColor || m_info.m_type == eTypeColorAlpha)
    {
        if (m_info.m_type == eTypeColor && IsColourSwatchCombo(control))
            return control->GetAsSimpleString();
        // Starts at 0 so that the text below is built from a defined value even if the control
        // writes nothing.
        uint32_t colour = 0;
        control->GetValueToUInt(colour, false);
        // A colour without alpha is stored opaque, whatever the control holds in its top byte:
        // 0x00336699 becomes 0xFF336699. The alpha type keeps its byte.
        if (m_info.m_type == eTypeColor)
            colour |= 0xFF000000u;
        return String::PrintfToString("0x%08X", colour);
    }
    return control->GetAsSimpleString();
}

void CVar::SetValueToControl(Ptr<CUIControl> control) const
{
    if (!control)
        return;
    // Read before the next line overwrites it. The lock is lifted for the write and the same state
    // put back at the end, so no return may be added in between.
    const bool readOnly = control->m_readOnly;
    control->SetReadOnly(false);
    // The colour's bits as they stand: a swatch holds an unsigned value.
    if ((m_info.m_type == eTypeColor || m_info.m_type == eTypeColorAlpha) && !IsColourSwatchCombo(control))
        control->SetValue(uint32_t(m_intValue));
    else
        control->SetValue(UniString::FromString(m_value));
    control->SetReadOnly(readOnly);
}
