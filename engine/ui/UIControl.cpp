// The control's values: binding, the conversions between the five types,
// the setters and getters, the mirrors pushed by ValueChanged and pulled by
// RefreshValue.
#include "engine/ui/UIControl.h"

#include "engine/ui/UIItemObserver.h"

#include <bit>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cwchar>

namespace
{
// --- Conversions ---

// (v + 0.5) truncated toward zero, in 32-bit float maths; NaN gives 0 and
// results beyond the range saturate.
int32_t FloatToInt(float value)
{
    // Converting a NaN to an integer is undefined in C++, so it is caught before the cast.
    if (std::isnan(value))
        return 0;
    // Adding 0.5 before truncating gives 2.5 -> 3, but -1.7 -> -1, as -1.2 is cut toward zero.
    const float rounded = std::trunc(value + 0.5f);
    // INT32_MAX has no exact float, so the test is against 2^31, the first value that no longer
    // fits.
    if (rounded >= 2147483648.0f)
        return INT32_MAX;
    if (rounded <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(rounded);
}

uint32_t FloatToUInt(float value)
{
    if (std::isnan(value))
        return 0;
    const float rounded = std::trunc(value + 0.5f);
    // Covers negatives and everything below 0.5: 0.4 becomes 0.9 and is cut to 0.
    if (rounded <= 0.0f)
        return 0;
    if (rounded >= 4294967296.0f)
        return UINT32_MAX;
    return static_cast<uint32_t>(rounded);
}

// A double holds every 32-bit integer exactly, so the only rounding is the final one to float.
float UIntToFloat(uint32_t value) { return static_cast<float>(static_cast<double>(value)); }

// wcstol clamped to the 32-bit range whatever the width of long.
int32_t TextToInt(const UniString& text)
{
    // Reading stops at the first character that is not part of the number: "12abc" gives 12, and
    // text without a leading number gives 0.
    const long value = std::wcstol(text.c_str(), nullptr, 10);
    // These tests matter where long has 64 bits; where it has 32, wcstol has already clamped.
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

uint32_t TextToUInt(const UniString& text) { return static_cast<uint32_t>(TextToInt(text)); }
float TextToFloat(const UniString& text) { return std::wcstof(text.c_str(), nullptr); }
// Only empty text and UniString0 are false; the text is not parsed, so "false" counts as true.
bool TextToBool(const UniString& text) { return !text.IsEmpty() && text != UniString0; }

String FormatInt(int32_t value)
{
    // The longest result, "-2147483648", takes 12 characters with its terminator.
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    return String(text);
}

String FormatUInt(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%u", value);
    return String(text);
}

String FormatFloat(float value)
{
    char text[32];
    // %g keeps six significant digits, so a float that goes through text can change: 1234567
    // becomes "1.23457e+06".
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return String(text);
}

String FormatBool(bool value) { return value ? String1 : String0; }

// Stores value when the variable exists and differs; true when it stored.
template <class T>
bool Store(T* variable, T value)
{
    // False means nothing changed, and the setters then skip ValueChanged. This also ends the loop
    // when an observer sets the value it was just told of.
    if (!variable || *variable == value)
        return false;
    *variable = value;
    return true;
}
} // namespace

// --- Construction and binding ---

CUIControl::CUIControl(EValueType type)
    : m_valueType(type)
{
    // A type beyond the five gets no storage and no OnBind call; the SetValue switches then match
    // no case and return false.
    if (type > VALUE_TYPE_BOOL)
        return;
    PointAtOwnStorage();
    // Still the base here: this is CUIControl's own OnBind.
    OnBind(type);
}

// Clears all five pointers before setting one, so a variable bound earlier is dropped and only the
// pointer of the control's own type remains.
void CUIControl::PointAtOwnStorage()
{
    m_stringValue = nullptr;
    m_floatValue = nullptr;
    m_intValue = nullptr;
    m_uintValue = nullptr;
    m_boolValue = nullptr;
    switch (m_valueType)
    {
        case VALUE_TYPE_STRING: m_stringValue = &m_ownString; break;
        case VALUE_TYPE_INT: m_intValue = &m_ownInt; break;
        case VALUE_TYPE_UINT: m_uintValue = &m_ownUInt; break;
        case VALUE_TYPE_FLOAT: m_floatValue = &m_ownFloat; break;
        case VALUE_TYPE_BOOL: m_boolValue = &m_ownBool; break;
    }
}

void CUIControl::Bind(String* variable)
{
    // The control works on UniString, so a String cannot be pointed at directly. It is read once
    // here; from then on m_ownString holds the value and the setters write it back converted. Null
    // only ends the write-back.
    m_boundString = variable;
    if (!variable)
        return;
    m_ownString = UniString::FromString(*variable);
    m_stringValue = &m_ownString;
}

void CUIControl::Bind(float* variable)
{
    // Resets to own storage first, so at most one typed variable is bound at a time. OnBind is
    // held back because it follows below with the variable's type.
    UnBind(false);
    // On a float control the variable replaces the own storage. On another type it becomes a
    // mirror: an int control keeps m_ownInt as its value and ValueChanged copies it here. A null
    // on a float control leaves it without a value, and SetValueToFloat then returns false.
    m_floatValue = variable;
    OnBind(VALUE_TYPE_FLOAT);
}

void CUIControl::Bind(int32_t* variable)
{
    UnBind(false);
    m_intValue = variable;
    OnBind(VALUE_TYPE_INT);
}

void CUIControl::Bind(uint32_t* variable)
{
    UnBind(false);
    m_uintValue = variable;
    OnBind(VALUE_TYPE_UINT);
}

void CUIControl::Bind(bool* variable)
{
    UnBind(false);
    m_boolValue = variable;
    OnBind(VALUE_TYPE_BOOL);
}

void CUIControl::UnBind(bool callOnBind)
{
    PointAtOwnStorage();
    // A string control keeps its String variable, as m_ownString, which feeds it, stays in use.
    // Passing null to Bind(String*) releases it.
    if (m_valueType != VALUE_TYPE_STRING)
        m_boundString = nullptr;
    if (callOnBind)
        OnBind(m_valueType);
}

// --- Setting ---

bool CUIControl::SetValue(float value)
{
    // The control's type, not the argument's, picks the conversion, so m_valueType never changes
    // here. The result tells whether the stored value changed, not whether the type fitted.
    switch (m_valueType)
    {
        case VALUE_TYPE_STRING: return SetValueToString(UniString::FromString(FormatFloat(value)));
        case VALUE_TYPE_INT: return SetValueToInt(FloatToInt(value));
        case VALUE_TYPE_UINT: return SetValueToUInt(value < 0.0f ? 0u : FloatToUInt(value));
        case VALUE_TYPE_FLOAT: return SetValueToFloat(value);
        case VALUE_TYPE_BOOL: return SetValueToBool(value != 0.0f);
    }
    return false;
}

bool CUIControl::SetValue(int32_t value)
{
    switch (m_valueType)
    {
        case VALUE_TYPE_STRING: return SetValueToString(UniString::FromString(FormatInt(value)));
        case VALUE_TYPE_INT: return SetValueToInt(value);
        // Negative input is cut to 0 rather than wrapped: -5 stores 0, not 4294967291.
        case VALUE_TYPE_UINT: return SetValueToUInt(value < 0 ? 0u : static_cast<uint32_t>(value));
        // Whole numbers beyond 2^24 may be rounded: 16777217 is stored as 16777216.
        case VALUE_TYPE_FLOAT: return SetValueToFloat(static_cast<float>(value));
        case VALUE_TYPE_BOOL: return SetValueToBool(value != 0);
    }
    return false;
}

bool CUIControl::SetValue(uint32_t value)
{
    switch (m_valueType)
    {
        case VALUE_TYPE_STRING: return SetValueToString(UniString::FromString(FormatUInt(value)));
        // The bits are kept, so 4294967295 becomes -1, whereas a float out of range saturates.
        case VALUE_TYPE_INT: return SetValueToInt(static_cast<int32_t>(value));
        case VALUE_TYPE_UINT: return SetValueToUInt(value);
        case VALUE_TYPE_FLOAT: return SetValueToFloat(UIntToFloat(value));
        case VALUE_TYPE_BOOL: return SetValueToBool(value != 0);
    }
    return false;
}

bool CUIControl::SetValue(bool value)
{
    switch (m_valueType)
    {
        case VALUE_TYPE_STRING: return SetValueToString(value ? UniString1 : UniString0);
        case VALUE_TYPE_INT: return SetValueToInt(value ? 1 : 0);
        case VALUE_TYPE_UINT: return SetValueToUInt(value ? 1u : 0u);
        case VALUE_TYPE_FLOAT: return SetValueToFloat(value ? 1.0f : 0.0f);
        case VALUE_TYPE_BOOL: return SetValueToBool(value);
    }
    return false;
}

bool CUIControl::SetValue(const UniString& text)
{
    switch (m_valueType)
    {
        case VALUE_TYPE_STRING: return SetValueToString(text);
        case VALUE_TYPE_INT: return SetValueToInt(TextToInt(text));
        case VALUE_TYPE_UINT: return SetValueToUInt(TextToUInt(text));
        case VALUE_TYPE_FLOAT: return SetValueToFloat(TextToFloat(text));
        case VALUE_TYPE_BOOL: return SetValueToBool(TextToBool(text));
    }
    return false;
}

bool CUIControl::SetValueToString(const UniString& text)
{
    if (!Store(m_stringValue, text))
        return false;
    // Written before ValueChanged, so an observer that reads the bound String finds the new text.
    if (m_boundString)
        Store(m_boundString, String::FromLocString(text));
    ValueChanged();
    return true;
}

bool CUIControl::SetValueToFloat(float value)
{
    // A NaN never equals what is stored: it always stores.
    if (!m_floatValue || *m_floatValue == value)
        return false;
    *m_floatValue = value;
    ValueChanged();
    return true;
}

bool CUIControl::SetValueToInt(int32_t value)
{
    if (!Store(m_intValue, value))
        return false;
    ValueChanged();
    return true;
}

bool CUIControl::SetValueToUInt(uint32_t value)
{
    if (!Store(m_uintValue, value))
        return false;
    ValueChanged();
    return true;
}

bool CUIControl::SetValueToBool(bool value)
{
    if (!Store(m_boolValue, value))
        return false;
    ValueChanged();
    return true;
}

void CUIControl::RawSetString(const UniString& text)
{
    // Stores without ValueChanged: no observer is told and no typed mirror is updated. The bound
    // String is compared on its own, so it is brought up to date even when the control's text was
    // already equal.
    Store(m_stringValue, text);
    if (m_boundString)
        Store(m_boundString, String::FromLocString(text));
}

// --- Getting ---

bool CUIControl::GetValueToString(String& out, bool fromTyped)
{
    // fromTyped skips the string, which ValueChanged and RefreshValue need because out is then
    // that very string. When no source exists, out is left untouched and the result is false.
    if (!fromTyped && m_stringValue)
        out = String::FromLocString(*m_stringValue);
    else if (m_intValue)
        out = FormatInt(*m_intValue);
    else if (m_uintValue)
        out = FormatUInt(*m_uintValue);
    else if (m_boolValue)
        out = FormatBool(*m_boolValue);
    else if (m_floatValue)
        out = FormatFloat(*m_floatValue);
    else
        return false;
    return true;
}

bool CUIControl::GetValueToString(UniString& out, bool fromTyped)
{
    if (!fromTyped && m_stringValue)
    {
        out = *m_stringValue;
        return true;
    }
    // No typed value: nothing to convert (and no text made for it). The
    // first typed value in the String form's order is the one shown.
    int32_t kind = 0;
    uint32_t bits = 0;
    if (m_intValue)
        kind = 2, bits = static_cast<uint32_t>(*m_intValue);
    else if (m_uintValue)
        kind = 3, bits = *m_uintValue;
    else if (m_boolValue)
        kind = 4, bits = *m_boolValue ? 1u : 0u;
    else if (m_floatValue)
        kind = 1, bits = std::bit_cast<uint32_t>(*m_floatValue);
    else
        return false;
    // The text is made again only when the value differs from the one last formatted. The kind is
    // compared too, since int 1, uint 1 and true share the same bits. Comparing a float by bits
    // lets a NaN match itself and keeps 0 and -0 apart.
    if (kind != m_formattedKind || bits != m_formattedBits)
    {
        String text;
        // Tests the pointers in the same order as the chain above. The two orders must stay equal,
        // or the text would be cached under another value's kind and bits.
        if (!GetValueToString(text, true))
            return false;
        m_formatted = UniString::FromString(text);
        m_formattedKind = kind;
        m_formattedBits = bits;
    }
    out = m_formatted;
    return true;
}

bool CUIControl::GetValueToFloat(float& out, bool fromOther)
{
    // fromOther passes over the float slot, so a float mirror is computed from another value and
    // not from itself. Text comes last, as a source only when no number or bool is present.
    if (!fromOther && m_floatValue)
        out = *m_floatValue;
    else if (m_intValue)
        out = static_cast<float>(*m_intValue);
    else if (m_uintValue)
        out = UIntToFloat(*m_uintValue);
    else if (m_boolValue)
        out = *m_boolValue ? 1.0f : 0.0f;
    else if (m_stringValue)
        out = TextToFloat(*m_stringValue);
    else
        return false;
    return true;
}

bool CUIControl::GetValueToInt(int32_t& out, bool fromOther)
{
    if (!fromOther && m_intValue)
        out = *m_intValue;
    else if (m_uintValue)
        out = static_cast<int32_t>(*m_uintValue);
    else if (m_boolValue)
        out = *m_boolValue ? 1 : 0;
    else if (m_floatValue)
        out = FloatToInt(*m_floatValue);
    else if (m_stringValue)
        out = TextToInt(*m_stringValue);
    else
        return false;
    return true;
}

bool CUIControl::GetValueToUInt(uint32_t& out, bool fromOther)
{
    if (!fromOther && m_uintValue)
        out = *m_uintValue;
    else if (m_intValue)
        out = static_cast<uint32_t>(*m_intValue);
    else if (m_boolValue)
        out = *m_boolValue ? 1u : 0u;
    else if (m_floatValue)
        out = FloatToUInt(*m_floatValue);
    else if (m_stringValue)
        out = TextToUInt(*m_stringValue);
    else
        return false;
    return true;
}

bool CUIControl::GetValueToBool(bool& out, bool fromOther)
{
    if (!fromOther && m_boolValue)
        out = *m_boolValue;
    else if (m_uintValue)
        out = *m_uintValue != 0;
    else if (m_intValue)
        out = *m_intValue != 0;
    else if (m_floatValue)
        out = *m_floatValue != 0.0f;
    else if (m_stringValue)
        out = TextToBool(*m_stringValue);
    else
        return false;
    return true;
}

UniString CUIControl::GetAsString()
{
    // A control holding text returns it without conversion; one without any value returns the
    // empty text, since the failed getter leaves it alone.
    if (m_stringValue)
        return *m_stringValue;
    UniString text;
    GetValueToString(text, false);
    return text;
}

String CUIControl::GetAsSimpleString()
{
    String text;
    GetValueToString(text, false);
    return text;
}

// --- Mirrors ---

void CUIControl::ValueChanged()
{
    // Each slot not of the control's own type is recomputed with its own value passed over. An int
    // control at 7 bound to a bool writes true, bound to a float 7.0.
    if (m_valueType != VALUE_TYPE_STRING && m_stringValue)
        GetValueToString(*m_stringValue, true);
    if (m_floatValue && m_valueType != VALUE_TYPE_FLOAT)
        GetValueToFloat(*m_floatValue, true);
    if (m_intValue && m_valueType != VALUE_TYPE_INT)
        GetValueToInt(*m_intValue, true);
    if (m_uintValue && m_valueType != VALUE_TYPE_UINT)
        GetValueToUInt(*m_uintValue, true);
    if (m_boolValue && m_valueType != VALUE_TYPE_BOOL)
        GetValueToBool(*m_boolValue, true);
    // Observers are told after the mirrors are written, so they can read the bound variable. An
    // observer that sets a different value starts a nested round of notices inside this loop.
    const Ptr<CUIControl> self(this);
    // Counted again before each call: an observer added meanwhile is told.
    for (uint32_t i = 0; i < m_observers.Count(); ++i)
        m_observers[i]->OnControlValueChanged(self);
}

void CUIControl::RefreshValue()
{
    // The opposite of ValueChanged: the control's own value is taken from the bound variable, so
    // an int control bound to a float of 2.6 gets 3. No observer is told. With nothing else bound
    // the getter fails and the value stays.
    switch (m_valueType)
    {
        case VALUE_TYPE_STRING:
            // Only typed variables are pulled in; a control bound to a String alone keeps its
            // text, as m_boundString is not read here.
            if (m_stringValue)
                GetValueToString(*m_stringValue, true);
            break;
        case VALUE_TYPE_INT:
            if (m_intValue)
                GetValueToInt(*m_intValue, true);
            break;
        case VALUE_TYPE_UINT:
            if (m_uintValue)
                GetValueToUInt(*m_uintValue, true);
            break;
        case VALUE_TYPE_FLOAT:
            if (m_floatValue)
                GetValueToFloat(*m_floatValue, true);
            break;
        case VALUE_TYPE_BOOL:
            if (m_boolValue)
                GetValueToBool(*m_boolValue, true);
            break;
    }
}
