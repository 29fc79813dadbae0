// The value controls of reflected values: the flags choose the control,
// then it is bound to the value.
#include "engine/ui/UIPropertyValueControls.h"

#include "core/files/FileSystem.h"
#include "engine/console/CVar.h"
#include "engine/reflection/RTTIProperty.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIControlLineEdit.h"
#include "engine/ui/UIControlListBox.h"
#include "engine/ui/ColorHDR.h"
#include "engine/ui/UIControlCheckBox.h"
#include "engine/ui/UIControlColor.h"
#include "engine/ui/UIControlColorCircle.h"
#include "engine/ui/UIControlComboBox.h"
#include "engine/ui/UIControlSlider.h"
#include "engine/ui/UIControlTextArea.h"
#include "engine/ui/UIEditorControls.h"

extern CVar VEditorMaterialsTextureLast;

namespace
{
constexpr int Automatic = -1; // width and decimals of the control's own choice
constexpr int VectorEditWidth = 6;

bool HasFlag(const CProperty& property, EPropertyFlags flag) { return (property.m_flags & flag) != 0; }

// A number edit: with the range flag, a slider over the property's first
// range beside it.
template <class T>
Ptr<CUIControl> CreateNumberControl(const CProperty& property, T* value, CUIControl::EValueType type)
{
    Ptr<CUIControl> control;
    if (HasFlag(property, PROPERTY_RANGED))
        control = UIEditorControls().LineEditWithSlider(type, 0.0f, property.m_ranges[0].x, property.m_ranges[0].y,
                                                        false, Automatic, Automatic, false);
    else
        control = new CUIControlLineEdit(type, -1, -1);
    control->Bind(value);
    return control;
}

// A vector edit of count components, with sliders exactly when ranged.
template <class T>
Ptr<CUIControl> CreateVectorControl(const CProperty& property, T* value, int count)
{
    Ptr<CUIControl> control = UIEditorControls().Vector(count, VectorEditWidth, false, Automatic, true,
                                                        HasFlag(property, PROPERTY_RANGED), property.m_ranges);
    if (control)
        UIEditorControls().BindVector(*control, value);
    return control;
}

// A colour swatch bound to the vector: alpha for four components.
void BindColor(CUIControlColor& control, Vec3* value)
{
    control.m_boundVec3 = value;
    control.m_boundVec4 = nullptr;
}
void BindColor(CUIControlColor& control, Vec4* value)
{
    control.m_boundVec4 = value;
    control.m_boundVec3 = nullptr;
}
template <class T>
Ptr<CUIControl> CreateColorControl(T* value, bool alpha)
{
    Ptr<CUIControlColor> control(new CUIControlColor(alpha, true, ColorHDR::Black, Automatic));
    BindColor(*control, value);
    return Ptr<CUIControl>(control);
}
} // namespace

template <>
Ptr<CUIControl> CreateControl<bool>(const CProperty&, bool* value)
{
    Ptr<CUIControl> control(new CUIControlCheckBox(false));
    control->Bind(value);
    return control;
}

template <>
Ptr<CUIControl> CreateControl<int>(const CProperty& property, int* value)
{
    return CreateNumberControl(property, value, CUIControl::VALUE_TYPE_INT);
}

template <>
Ptr<CUIControl> CreateControl<unsigned int>(const CProperty& property, unsigned int* value)
{
    return CreateNumberControl(property, value, CUIControl::VALUE_TYPE_UINT);
}

template <>
Ptr<CUIControl> CreateControl<float>(const CProperty& property, float* value)
{
    return CreateNumberControl(property, value, CUIControl::VALUE_TYPE_FLOAT);
}

template <>
Ptr<CUIControl> CreateControl<String>(const CProperty& property, String* value)
{
    Ptr<CUIControl> control;
    if (HasFlag(property, PROPERTY_FILE))
        control = UIEditorControls().FileChooser(VEditorMaterialsTextureLast.GetName(), GFileSystem.GetDataFolder(),
                                                 true, true, StringStar, false, true, false);
    else
        control = new CUIControlLineEdit(UniString(), -1);
    control->Bind(value);
    return control;
}

template <>
Ptr<CUIControl> CreateControl<Vec2>(const CProperty& property, Vec2* value)
{
    return CreateVectorControl(property, value, 2);
}

template <>
Ptr<CUIControl> CreateControl<Vec3>(const CProperty& property, Vec3* value)
{
    return HasFlag(property, PROPERTY_COLOR) ? CreateColorControl(value, false)
                                             : CreateVectorControl(property, value, 3);
}

template <>
Ptr<CUIControl> CreateControl<Vec4>(const CProperty& property, Vec4* value)
{
    return HasFlag(property, PROPERTY_COLOR) ? CreateColorControl(value, true)
                                             : CreateVectorControl(property, value, 4);
}
