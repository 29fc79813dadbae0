#pragma once
// The catalogue of the value-control classes: for each one the text its
// GetClassName answers, the kind GetControlType answers (one of the
// GUIControlType... names, or the empty string), the value type it holds,
// its focus rule and whether it may stretch. Code that recognises a kind of
// control compares GetControlType with those names; the table lets the
// whole family be walked and checked at once.
//
// Thread-safety: a constant table; the makers run on the main thread.

#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "engine/ui/UIControl.h"

#include <cstdint>

// The value type of a control that holds no value.
constexpr CUIControl::EValueType ValueTypeNone = static_cast<CUIControl::EValueType>(5);

// What AllowFocus answers.
enum class EControlFocusRule : uint8_t
{
    Always,
    UnlessReadOnly,
    UnlessDisplayOnly,       // a read-only line edit still takes the focus
    FocusableFlag,           // the label's flag: false until set
    FocusableUnlessReadOnly, // the combo box's flag, set at construction
    WhenAChildTakesIt,       // the container rule
};

struct SControlClass
{
    const char* m_class;         // the C++ class
    const char* m_className;     // GetClassName
    const String* m_controlType; // GetControlType; null for the empty string
    CUIControl::EValueType m_valueType;
    EControlFocusRule m_focus;
    bool m_expandable;
    // A control of the class in its plainest construction; null for the
    // base, which no control is of alone.
    Ptr<CUIControl> (*m_make)();
};

// The sixteen classes, the base first.
extern const SControlClass GControlClasses[16];
