// The value-control classes' table.
#include "engine/ui/UIControlCatalogue.h"

#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIControlProperties.h"
#include "engine/ui/UIControlLineEdit.h"
#include "engine/ui/UIControlListBox.h"
#include "engine/ui/ColorHDR.h"
#include "engine/ui/UIControlCheckBox.h"
#include "engine/ui/UIControlColor.h"
#include "engine/ui/UIControlColorCircle.h"
#include "engine/ui/UIControlColorCurve.h"
#include "engine/ui/UIControlComboBox.h"
#include "engine/ui/UIControlIndicators.h"
#include "engine/ui/UIControlSimpleCurveEditor.h"
#include "engine/ui/UIControlSimpleTree.h"
#include "engine/ui/UIControlSlider.h"
#include "engine/ui/UIControlTextArea.h"
#include "game/GlobalNames.h"

namespace
{
using EFocus = EControlFocusRule;

// Gives a maker for a class that can be built without arguments. It returns a plain function
// pointer, the type m_make has; classes whose makers pass arguments have their own functions
// below.
template <class T>
Ptr<CUIControl> (*Maker())()
{
    // The lambda must capture nothing, or it would not convert to a function pointer. Each call
    // makes a new control and hands it over in a Ptr.
    return []() { return Ptr<CUIControl>(new T()); };
}

Ptr<CUIControl> MakeLabel()
{
    // Both strings and the text are empty, so whoever wants a label with content has to fill it in
    // afterwards.
    return Ptr<CUIControl>(new CUIControlLabel(UniString(), String(), Vec2(99999.0f, 99999.0f), 0xFFFFFFFFu, String()));
}
// The item argument is a null Ptr: the text area is made without a companion item.
Ptr<CUIControl> MakeTextArea() { return Ptr<CUIControl>(new CUIControlNoScrollTextArea(false, Ptr<CUIItem>())); }
// Starts unchecked.
Ptr<CUIControl> MakeCheckBox() { return Ptr<CUIControl>(new CUIControlCheckBox(false)); }
Ptr<CUIControl> MakeSlider() { return Ptr<CUIControl>(new CUIControlSlider(0.0f, 0.0f, 1.0f)); }
Ptr<CUIControl> MakeColorCircle() { return Ptr<CUIControl>(new CUIControlColorCircle(0u)); }
Ptr<CUIControl> MakeLineEdit() { return Ptr<CUIControl>(new CUIControlLineEdit(UniString(), -1)); }
// Made with an empty array, so the list has no entries until some are added.
Ptr<CUIControl> MakeListBox() { return Ptr<CUIControl>(new CUIControlListBox(TDynArray<String>(), String())); }
Ptr<CUIControl> MakeComboBox() { return Ptr<CUIControl>(new CUIControlComboBox(TDynArray<String>(), String())); }
Ptr<CUIControl> MakeButton() { return Ptr<CUIControl>(new CUIControlButton(UniString(), false)); }
// No alpha, no HDR and black. The -1 is the width in characters; it selects the branch of
// CUIControlColor::PrecalculateSize that sets no maximum width.
Ptr<CUIControl> MakeColor() { return Ptr<CUIControl>(new CUIControlColor(false, false, ColorHDR::Black, -1)); }
Ptr<CUIControl> MakeCurveEditor() { return Ptr<CUIControl>(new CUIControlSimpleCurveEditor(false)); }
} // namespace

// The first two columns differ in three rows, such as CUIControlColorCurve and
// CUIControlColorCurveBar, so a search by GetClassName must use the second. A null kind does not
// mean no value: the tree holds an int. The base row has no maker, so test m_make before calling
// it. Some rows call Maker while the array is initialised, so static initialisers in other files
// should not rely on it. The size is fixed here and in the header: a row too many fails to
// compile, but a row too few leaves a zeroed last entry.
const SControlClass GControlClasses[16] = {
    {"CUIControl", "CUIControl", nullptr, ValueTypeNone, EFocus::Always, false, nullptr},
    {"CUIControlLabel", "CUIControlLabel", &GUIControlTypeLabel, CUIControl::VALUE_TYPE_STRING, EFocus::FocusableFlag,
     false, MakeLabel},
    {"CUIControlNoScrollTextArea", "CUIControlTextArea", &GUIControlTypeTextArea, CUIControl::VALUE_TYPE_STRING,
     EFocus::Always, false, MakeTextArea},
    {"CUIControlLineEdit", "CUIControlLineEdit", &GUIControlTypeLineEdit, CUIControl::VALUE_TYPE_STRING,
     EFocus::UnlessDisplayOnly, false, &MakeLineEdit},
    {"CUIControlCheckBox", "CUIControlCheckBox", &GUIControlTypeCheckBox, CUIControl::VALUE_TYPE_BOOL,
     EFocus::UnlessReadOnly, false, MakeCheckBox},
    {"CUIControlSlider", "CUIControlSlider", &GUIControlTypeSlider, CUIControl::VALUE_TYPE_FLOAT,
     EFocus::UnlessReadOnly, true, MakeSlider},
    {"CUIControlListBox", "CUIControlListBox", &GUIControlTypeListBox, CUIControl::VALUE_TYPE_STRING, EFocus::Always,
     false, &MakeListBox},
    {"CUIControlComboBox", "CUIControlComboBox", &GUIControlTypeComboBox, CUIControl::VALUE_TYPE_STRING,
     EFocus::FocusableUnlessReadOnly, false, MakeComboBox},
    {"CUIControlButton", "CUIControlButton", &GUIControlTypeButton, CUIControl::VALUE_TYPE_STRING,
     EFocus::UnlessReadOnly, false, MakeButton},
    {"CUIControlColorCircle", "CUIControlColorCircle", &GUIControlTypeColorCircle, CUIControl::VALUE_TYPE_UINT,
     EFocus::Always, false, &MakeColorCircle},
    {"CUIControlColor", "CUIControlColor", &GUIControlTypeColor, CUIControl::VALUE_TYPE_UINT, EFocus::Always, false,
     MakeColor},
    {"CUIControlSimpleCurveEditor", "CUIControlCurveEditor", nullptr, ValueTypeNone, EFocus::Always, false,
     MakeCurveEditor},
    {"CUIControlSimpleTree", "CUIControlSimpleTree", nullptr, CUIControl::VALUE_TYPE_INT, EFocus::Always, false,
     Maker<CUIControlSimpleTree>()},
    {"CUIControlColorCurve", "CUIControlColorCurveBar", nullptr, ValueTypeNone, EFocus::Always, false,
     Maker<CUIControlColorCurve>()},
    {"CUIControlIndicators", "CUIControlIndicators", nullptr, ValueTypeNone, EFocus::Always, false,
     Maker<CUIControlIndicators>()},
    {"CUIControlProperties", "CUIControlProperties", &GUIControlTypeProperties, ValueTypeNone,
     EFocus::WhenAChildTakesIt, false, Maker<CUIControlProperties>()},
};
