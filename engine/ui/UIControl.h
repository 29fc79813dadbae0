#pragma once
// CUIControl: the base of every UI element that carries a value. The value
// is of one of five types, held in the control's own storage or in a
// caller's variable bound to it; variables of the other types may be bound
// as mirrors, kept in step by fixed conversion rules (ValueChanged pushes
// the value out, RefreshValue pulls it back, every Render). Observers hear
// OnControlValueChanged after every change. The base also gives every
// control its input (keys, characters, clicks, hover, focus moves by Tab
// and by the arrows in game menus, the hint) and RenderTextWithMarks, which
// prints a line whose mark characters U+0001, U+0002 and U+0003 become an
// arrow down, an arrow up and three dots (UIControlInput.cpp).
//
// Representation: the five value pointers say which types the control
// holds; null means none of that type. The pointer of the control's own
// type points at its own storage or at a bound variable of that type (null
// only after binding null); the others are null unless a mirror is bound.
// Bind(String*) points the text at the own text, which then mirrors the
// String. Bound variables belong to the caller, who keeps them alive while
// bound.
//
// Conversions: a float becomes an int as (v + 0.5) truncated toward zero in
// 32-bit float maths, saturated to the 32-bit range, NaN giving 0; a text
// becomes an int by wcstol clamped to +-2147483647 (unsigned takes its bits),
// a float by wcstof, a bool true unless empty or "0". Numbers print as "%d",
// "%u", "%g", bools as "1" and "0".
//
// Thread-safety: main thread only.

#include "core/base/String.h"
#include "core/base/UniString.h"
#include "core/math/Vector.h"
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

    // A type above 4 holds no value at all.
    explicit CUIControl(EValueType type);
    CUIControl(const CUIControl&) = delete;
    CUIControl& operator=(const CUIControl&) = delete;
    ~CUIControl() override = default;

    // --- Virtual operations, in slot order ---
    void Destroy() override { CUIItem::Destroy(); }
    const char* GetClassName() const override { return "CUIControl"; }
    // After the hint text changed.
    virtual void OnHintSet() {}
    // The control kind (GUIControlType...); empty for kinds without one.
    virtual String GetControlType() = 0;
    // Pushes the value to the mirrors, then tells every observer (one
    // added meanwhile is told in the same round).
    virtual void ValueChanged();
    // After a binding changed; pulls the value from the mirrors.
    virtual void OnBind(EValueType) { RefreshValue(); }
    void PostRender(Vec2 position, Vec2 size, Rect* clip) override { CUIItem::PostRender(position, size, clip); }
    // Tab and Shift+Tab move the focus outside game menus.
    bool OnCharEvent(int character) override;
    // Scroll keys first; the arrows move the focus inside game menus.
    bool OnKeyEvent(int key, bool down) override;
    // Reported to the observers; false when read-only or unobserved.
    bool OnMouseClicked(Vec2 position, bool down) override;
    bool OnMouseMove(Vec2 position, Vec2 offsetFromPress) override;
    void OnMouseEnter(Vec2 position) override;
    void OnMouseLeave() override;
    bool IsSingleControl() override { return true; }
    void OnGotFocus(bool ensureVisible) override;
    void OnLostFocus() override;
    // Made read-only while focused: passes the focus on.
    void OnReadOnlyChanged() override;

    // --- Binding ---
    // Reads the String once; the text writes it from now on.
    void Bind(String* variable);
    void Bind(float* variable);
    void Bind(int32_t* variable);
    void Bind(uint32_t* variable);
    void Bind(bool* variable);
    // Back to the own storage only; a string control keeps its String.
    void UnBind(bool callOnBind);

    // --- Setting: true when the stored value changed (observers told) ---
    bool SetValue(float value);
    bool SetValue(int32_t value);
    bool SetValue(uint32_t value);
    bool SetValue(bool value);
    bool SetValue(const UniString& text);
    // Texts pass as UniString: a bare pointer would become a bool.
    bool SetValue(const wchar_t*) = delete;
    bool SetValue(const char*) = delete;
    bool SetValueToString(const UniString& text);
    bool SetValueToFloat(float value);
    bool SetValueToInt(int32_t value);
    bool SetValueToUInt(uint32_t value);
    bool SetValueToBool(bool value);
    // The text without notice (also into a bound String); string storage
    // only.
    void RawSetString(const UniString& text);
    void InitLocString(const UniString& text) { RawSetString(text); }

    // --- Getting: false, out untouched, without a source ---
    // fromTyped false reads the text first; then int, unsigned, bool,
    // float formatted.
    bool GetValueToString(UniString& out, bool fromTyped);
    bool GetValueToString(String& out, bool fromTyped);
    // fromOther false reads the own type's storage first.
    bool GetValueToFloat(float& out, bool fromOther);
    bool GetValueToInt(int32_t& out, bool fromOther);
    bool GetValueToUInt(uint32_t& out, bool fromOther);
    bool GetValueToBool(bool& out, bool fromOther);
    UniString GetAsString();
    String GetAsSimpleString();
    // Pulls the own type's value from the first mirror present; no notice.
    void RefreshValue();

    // Prints one line at a global position; the marks are drawn as lines
    // in the same colour, each character counted as the font's widest
    // glyph. An empty font is the skin's.
    void RenderTextWithMarks(const Vec2& position, unsigned colour, const UniString& text, const String& font,
                             float scale, float lineShift, bool outline);
    // The same for a caller that knows whether the text holds a mark
    // character (a label keeps it from its split): without marks the line
    // is printed as it is, without a look at its characters.
    void RenderTextWithMarks(const Vec2& position, unsigned colour, const UniString& text, const String& font,
                             float scale, float lineShift, bool outline, bool marked);
    // Whether the text holds one of the three mark characters.
    static bool HoldsMarks(const UniString& text);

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
    // The typed value's last text: which value (1 float, 2 int, 3 uint, 4
    // bool; 0 none) and its bits, so that an unchanged value is not
    // formatted again each frame.
    int32_t m_formattedKind = 0;
    uint32_t m_formattedBits = 0;
    UniString m_formatted;
    bool m_arrowFocusVertical = true;
    bool m_arrowFocusHorizontal = true;

private:
    // The own type's pointer at its own storage, the others null.
    void PointAtOwnStorage();
};
