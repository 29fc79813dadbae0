// The controls' stand-in: the control base's value variables and
// conversions, the text setter and the simple text of every control, the
// label's and the button's set-up and the setters the toolkit's builders
// use.
#include "engine/ui/UIControlsStandIn.h"

#include "core/base/StringBuffer.h"
#include "engine/ui/UIItemObserver.h"
#include "engine/vuriviru/VuriviruStandIn.h"
#include "game/GlobalNames.h"

#include <cmath>
#include <cwchar>

// --- The control base ---

CUIControl::CUIControl(EValueType type)
    : m_valueType(type)
{
    switch (type)
    {
        case VALUE_TYPE_STRING: m_stringValue = &m_ownString; break;
        case VALUE_TYPE_INT: m_intValue = &m_ownInt; break;
        case VALUE_TYPE_UINT: m_uintValue = &m_ownUInt; break;
        case VALUE_TYPE_FLOAT: m_floatValue = &m_ownFloat; break;
        case VALUE_TYPE_BOOL: m_boolValue = &m_ownBool; break;
    }
}

void CUIControl::Bind(String* value)
{
    m_boundString = value;
    if (value)
    {
        m_stringValue = &m_ownString;
        m_ownString = UniString::FromString(*value);
    }
}

void CUIControl::ValueChanged()
{
    if (m_boundString && m_stringValue)
        *m_boundString = String::FromLocString(*m_stringValue);
    const Ptr<CUIControl> self(this);
    // Copied: an observer may add or remove observers.
    const TDynArray<CUIItemObserver*, TaggedAllocator<MEMTAG_DYNARRAY>> observers = m_observers;
    for (CUIItemObserver* observer : observers)
        observer->OnControlValueChanged(self);
}

bool CUIControl::SetValueToString(const UniString& value)
{
    if (!m_stringValue || *m_stringValue == value)
        return false;
    *m_stringValue = value;
    ValueChanged();
    return true;
}

namespace
{
// Stores the parsed value when it differs; true when it changed.
template <class T>
bool StoreChanged(CUIControl& control, T* variable, T value)
{
    if (!variable || *variable == value)
        return false;
    *variable = value;
    control.ValueChanged();
    return true;
}
} // namespace

bool CUIControl::SetValue(const UniString& value)
{
    switch (m_valueType)
    {
        case VALUE_TYPE_STRING: return SetValueToString(value);
        case VALUE_TYPE_INT:
        {
            const long n = std::wcstol(value.c_str(), nullptr, 10);
            return StoreChanged(*this, m_intValue, static_cast<int32_t>(n));
        }
        case VALUE_TYPE_UINT:
        {
            const long n = std::wcstol(value.c_str(), nullptr, 10);
            return StoreChanged(*this, m_uintValue, static_cast<uint32_t>(n));
        }
        case VALUE_TYPE_FLOAT:
        {
            const float f = std::wcstof(value.c_str(), nullptr);
            if (!m_floatValue)
                return false;
            if (*m_floatValue == f && !std::isnan(f) && !std::isnan(*m_floatValue))
                return false;
            *m_floatValue = f;
            ValueChanged();
            return true;
        }
        case VALUE_TYPE_BOOL:
        {
            const bool b = !value.IsEmpty() && value != UniString0;
            return StoreChanged(*this, m_boolValue, b);
        }
    }
    return false;
}

bool CUIControl::GetValueToString(String& out, bool fromValue)
{
    // A text is its own formatted value: fromValue changes nothing here.
    (void)fromValue;
    switch (m_valueType)
    {
        case VALUE_TYPE_STRING:
            if (!m_stringValue)
                return false;
            out = String::FromLocString(*m_stringValue);
            return true;
        case VALUE_TYPE_INT:
            if (!m_intValue)
                return false;
            out = String(CStringBuffer::FromInt(*m_intValue));
            return true;
        case VALUE_TYPE_UINT:
            if (!m_uintValue)
                return false;
            out = String(CStringBuffer::FromUInt(*m_uintValue));
            return true;
        case VALUE_TYPE_FLOAT:
            if (!m_floatValue)
                return false;
            out = String(CStringBuffer::FromFloat(*m_floatValue, -1, true));
            return true;
        case VALUE_TYPE_BOOL:
            if (!m_boolValue)
                return false;
            out = String(*m_boolValue ? "1" : "0");
            return true;
    }
    return false;
}

String CUIControl::GetAsSimpleString()
{
    String result;
    GetValueToString(result, false);
    return result;
}

UniString CUIControl::GetAsString()
{
    if (m_valueType == VALUE_TYPE_STRING)
        return m_stringValue ? *m_stringValue : UniString();
    String text;
    GetValueToString(text, true);
    return UniString::FromString(text);
}

void CUIControl::RawSetString(const UniString& text)
{
    if (m_stringValue)
        *m_stringValue = text;
    if (m_boundString)
        *m_boundString = String::FromLocString(text);
}

// --- Label ---

CUIControlLabel::CUIControlLabel(const UniString& text, const String& image, const Vec2& imageMaxSize,
                                 unsigned imageColor, const String& atlas)
    : CUIControl(VALUE_TYPE_STRING)
    , m_imageColor(imageColor)
    , m_imageMaxSize(imageMaxSize)
{
    Init();
    InitLocString(text);
    SetAtlas(atlas);
    SetImage(image, 0);
}

String CUIControlLabel::GetControlType() { return GUIControlTypeLabel; }

bool CUIControlLabel::PrecalculateSize()
{
    if (!CUIControl::PrecalculateSize())
        return false;
    const String font = m_font.IsEmpty() ? GetSkinFont() : m_font;
    const float width = m_widthChars != -1 ? static_cast<float>(m_widthChars) * GFontRender.GetFontMaxWidth(font)
                                           : GFontRender.GetSize(GetAsString().c_str(), font);
    m_preferredSize = Vec2(width + 2.0f * m_margin, GFontRender.GetFontHeight(font) + 2.0f * m_margin);
    m_minSize = m_preferredSize;
    m_maxSize = Vec2(-1.0f, -1.0f);
    return true;
}

void CUIControlLabel::Init()
{
    m_sortGroup = 39;
    m_margin = 0.0f;
    m_ownMargin = false;
    m_hasBackground = false;
    m_focusable = false;
}

void CUIControlLabel::SetAtlas(const String& atlas)
{
    if (atlas.IsEmpty())
        return;
    m_atlas = atlas;
    ++m_imageLoads;
}

void CUIControlLabel::SetImage(const String& name, int slot)
{
    if (slot < 0 || slot > 1 || m_images[slot] == name)
        return;
    m_images[slot] = name;
    ++m_imageLoads;
}

void CUIControlLabel::SetFont(const String& fontName)
{
    if (fontName == m_font)
        return;
    m_font = fontName;
    SetNewVersion();
}

void CUIControlLabel::SetValueAndColor(const UniString& text, unsigned color)
{
    SetValue(text);
    SetTextColor(color);
}

void CUIControlLabel::SetTextColor(unsigned color)
{
    m_textColor = color;
    m_ownTextColor = true;
}

void CUIControlLabel::SetBackgroundColor(unsigned color)
{
    m_backgroundColor = color;
    m_hasBackground = true;
}

void CUIControlLabel::SetMargin(float margin)
{
    m_ownMargin = true;
    if (margin == m_margin)
        return;
    m_margin = margin;
    SetNewVersion();
}

void CUIControlLabel::SetWidthChars(int32_t chars)
{
    if (chars == m_widthChars)
        return;
    m_widthChars = chars;
    SetNewVersion();
}

// --- Button, line edit, list box ---

CUIControlButton::CUIControlButton(const UniString& caption, bool toggle)
    : CUIControl(VALUE_TYPE_STRING)
    , m_toggle(toggle)
{
    InitLocString(caption);
}

String CUIControlButton::GetControlType() { return GUIControlTypeButton; }

String CUIControlLineEdit::GetControlType() { return GUIControlTypeLineEdit; }

String CUIControlListBox::GetControlType() { return GUIControlTypeListBox; }

void CUIControlListBox::SetValueDesc(const UniString& value, const UniString& description)
{
    UniString& stored = m_descriptions[value];
    if (stored != description)
        stored = description;
}
