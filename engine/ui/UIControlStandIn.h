#pragma once
// Stand-in for the UI controls until they are built: the control base under
// its real name with its value in one of five types, held in the control's
// own variable or in a bound one, the text and number conversions the
// toolkit's builders use, and value-change notices to the observers. A
// control is a single control. The controls subsystem replaces this file and
// keeps SetValue and GetAsSimpleString (UIControlsStandIn.cpp).
//
// Bound variables belong to the caller, who keeps them alive while bound;
// binding null for the control's own type leaves it without a value
// variable. Thread-safety: main thread.

#include "core/base/String.h"
#include "core/base/UniString.h"
#include "engine/ui/UIItem.h"

#include <cstdint>

class CUIControl : public virtual CUIItem
{
public:
    enum EValueType : int32_t
    {
        VALUE_TYPE_STRING = 0,
        VALUE_TYPE_INT = 1,
        VALUE_TYPE_UINT = 2,
        VALUE_TYPE_FLOAT = 3,
        VALUE_TYPE_BOOL = 4,
    };

    explicit CUIControl(EValueType type = VALUE_TYPE_STRING);
    CUIControl(const CUIControl&) = delete;
    CUIControl& operator=(const CUIControl&) = delete;

    const char* GetClassName() const override { return "CUIControl"; }
    bool IsSingleControl() override { return true; }
    // The control kind; empty for the base.
    virtual String GetControlType() { return String(); }
    // Tells the observers; a bound String receives the text.
    virtual void ValueChanged();

    // Points the control at a caller's variable (null: none of that type).
    void Bind(int32_t* value) { m_intValue = value; }
    void Bind(uint32_t* value) { m_uintValue = value; }
    void Bind(float* value) { m_floatValue = value; }
    void Bind(bool* value) { m_boolValue = value; }
    // The text mirrors the bound String from now on.
    void Bind(String* value);

    // Text controls: stores the text; true when it changed (then the
    // observers are told).
    bool SetValueToString(const UniString& value);
    // Parses the text by the value type; true when the value changed.
    bool SetValue(const UniString& value);
    // With fromValue false a text control writes its text; the other types
    // format their variable. False, out unchanged, without a variable.
    bool GetValueToString(String& out, bool fromValue);
    String GetAsSimpleString();
    UniString GetAsString();
    // The text without validation or notice; a bound String receives it.
    void RawSetString(const UniString& text);
    // Sets the text (no localisation yet).
    void InitLocString(const UniString& text) { RawSetString(text); }

    // --- Fields, in declaration order ---
    EValueType m_valueType;
    String* m_boundString = nullptr;
    UniString* m_stringValue = nullptr;
    float* m_floatValue = nullptr;
    int32_t* m_intValue = nullptr;
    uint32_t* m_uintValue = nullptr;
    bool* m_boolValue = nullptr;
    UniString m_ownString;
    float m_ownFloat = 0.0f;
    int32_t m_ownInt = 0;
    uint32_t m_ownUInt = 0;
    bool m_ownBool = false;
    UniString m_hint;
    bool m_arrowFocusVertical = true;
    bool m_arrowFocusHorizontal = true;
};
