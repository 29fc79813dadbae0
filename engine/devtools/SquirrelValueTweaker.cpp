// The script value tweaker: the values with their shared first word, the
// window and its rows, and each edit stored and told to the script.
#include "engine/devtools/SquirrelValueTweaker.h"

#include "core/base/UniString.h"
#include "core/log/Log.h"
#include "engine/editor/UIControlLineEditWithSlider.h"
#include "engine/editor/UIControlVector.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIControlLineEdit.h"
#include "engine/ui/UIWindow.h"
#include "squirrel/host/ScriptCall.h"

#include <cstring>

namespace
{
// Goes through memcpy because reading a float through a uint32_t pointer would break the
// language's aliasing rules. The pattern is kept exactly and nothing is rounded: 1.0f becomes
// 0x3F800000.
uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}
// Undoes Bits(float), so 0x3F800000 comes back as 1.0f. The result has a meaning only for a word
// that was stored from a float.
float FloatOf(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}
// The conversion to unsigned wraps modulo 2^32, so negative numbers survive: -5 is kept as
// 0xFFFFFFFB, and the cast in GetInt turns it back into -5.
uint32_t Bits(int32_t value) { return static_cast<uint32_t>(value); }
} // namespace

// --- CSquirrelVar ---

CSquirrelVar::CSquirrelVar(const String& name, int32_t value, const CScriptObject& callback)
    : m_name(name)
    , m_type(TYPE_INT)
    , m_value{Bits(value), 0, 0}
    , m_callback(callback)
{
}

CSquirrelVar::CSquirrelVar(const String& name, float value, const CScriptObject& callback)
    : m_name(name)
    , m_type(TYPE_FLOAT)
    , m_value{Bits(value), 0, 0}
    , m_callback(callback)
{
}

CSquirrelVar::CSquirrelVar(const String& name, const Vec3& value, const CScriptObject& callback)
    : m_name(name)
    , m_type(TYPE_VECTOR)
    , m_value{Bits(value.x), Bits(value.y), Bits(value.z)}
    , m_callback(callback)
{
}

// A delegating constructor cannot initialise members in the same list, so the range is set in the
// body, after the plain constructor has stored name, type, value and callback.
CSquirrelVar::CSquirrelVar(const String& name, int32_t value, int32_t minimum, int32_t maximum,
                           const CScriptObject& callback)
    : CSquirrelVar(name, value, callback)
{
    m_hasRange = true;
    m_minimum = Bits(minimum);
    m_maximum = Bits(maximum);
}

CSquirrelVar::CSquirrelVar(const String& name, float value, float minimum, float maximum, const CScriptObject& callback)
    : CSquirrelVar(name, value, callback)
{
    m_hasRange = true;
    m_minimum = Bits(minimum);
    m_maximum = Bits(maximum);
}

CSquirrelVar::CSquirrelVar(const String& name, const Vec3& value, float minimum, float maximum,
                           const CScriptObject& callback)
    : CSquirrelVar(name, value, callback)
{
    m_hasRange = true;
    m_minimum = Bits(minimum);
    m_maximum = Bits(maximum);
}

float CSquirrelVar::GetFloat() const { return FloatOf(m_value[0]); }
// Does not look at m_type: for a float value of 1.0f it returns 1065353216. Callers pick the
// getter by m_type first, as MakeControl and OnControlValueChanged do.
int32_t CSquirrelVar::GetInt() const { return static_cast<int32_t>(m_value[0]); }
Vec3 CSquirrelVar::GetVec() const { return Vec3(FloatOf(m_value[0]), FloatOf(m_value[1]), FloatOf(m_value[2])); }

float CSquirrelVar::GetMinimum() const
{
    // The limits carry no type of their own, so m_type decides how the word is read. An integer
    // minimum of -5 is stored as 0xFFFFFFFB and must be cast to int32_t to give -5.0f; read as
    // float bits it would be a NaN.
    return m_type == TYPE_INT ? static_cast<float>(static_cast<int32_t>(m_minimum)) : FloatOf(m_minimum);
}

float CSquirrelVar::GetMaximum() const
{
    return m_type == TYPE_INT ? static_cast<float>(static_cast<int32_t>(m_maximum)) : FloatOf(m_maximum);
}

// Each call copies the callback's handle first: the script may remove this
// value's row while it runs.
void CSquirrelVar::Set(float value)
{
    // Stored before the call, so a callback that looks this value up through GetVar already finds
    // the new number.
    m_value[0] = Bits(value);
    CScriptCallObject(m_callback).Call().Argument(value);
}

void CSquirrelVar::Set(int32_t value)
{
    m_value[0] = Bits(value);
    CScriptCallObject(m_callback).Call().Argument(static_cast<int>(value));
}

void CSquirrelVar::Set(const Vec3& value)
{
    // All three words are written before the call, so the callback cannot find a half-changed
    // vector. The arguments are taken from the parameter, not from m_value.
    m_value[0] = Bits(value.x);
    m_value[1] = Bits(value.y);
    m_value[2] = Bits(value.z);
    CScriptCallObject(m_callback).Call().Argument(value.x).Argument(value.y).Argument(value.z);
}

// Unlike Set, the Init methods call neither the old callback nor the new one, and they leave the
// control of a row as it is.
void CSquirrelVar::InitFloat(float value, const CScriptObject& callback)
{
    m_type = TYPE_FLOAT;
    m_value[0] = Bits(value);
    m_callback = callback;
}

void CSquirrelVar::InitInt(int32_t value, const CScriptObject& callback)
{
    m_type = TYPE_INT;
    m_value[0] = Bits(value);
    m_callback = callback;
}

void CSquirrelVar::InitVec(const Vec3& value, const CScriptObject& callback)
{
    m_type = TYPE_VECTOR;
    m_value[0] = Bits(value.x);
    m_value[1] = Bits(value.y);
    m_value[2] = Bits(value.z);
    m_callback = callback;
}

// --- CSquirrelValueTweaker ---

CSquirrelValueTweaker::CSquirrelValueTweaker() = default;

CSquirrelValueTweaker::~CSquirrelValueTweaker()
{
    // The controls are counted references and may outlive this object, so each one has to forget
    // the observer before the window goes.
    for (uint32_t i = 0; i < m_rows.Count(); ++i)
        m_rows[i].m_control->m_observers.Remove(static_cast<CUIItemObserver*>(this));
    // Null when no value was ever tweaked, since only InitWindow creates the window.
    if (m_window)
        m_window->Destroy();
}

void CSquirrelValueTweaker::InitWindow()
{
    Ptr<CUIContainerOrder> content(new CUIContainerOrder(true, -1.0f, -1));
    content->m_allowVerticalScroll = true;
    content->m_allowHorizontalScroll = false;
    m_window = new CUIWindow(Ptr<CUIContainer>(content), UniString(L"Squirrel tweakables"), WindowFlags, -1);
    // Starts hidden; TweakVar shows it once there is a value to edit.
    m_window->SetVisible(false);
    m_window->SetMinimized(false);
}

// Fills each control with its starting value before TweakVar sets the observer, so this first
// value is not taken for an edit and calls no script function.
Ptr<CUIControl> CSquirrelValueTweaker::MakeControl(const CSquirrelVar& var)
{
    switch (var.m_type)
    {
        case CSquirrelVar::TYPE_INT:
            if (var.m_hasRange)
                return Ptr<CUIControl>(
                    new CUIControlLineEditWithSlider(CUIControl::VALUE_TYPE_INT, static_cast<float>(var.GetInt()),
                                                     var.GetMinimum(), var.GetMaximum(), true, -1, -1, false));
            else
            {
                Ptr<CUIControl> edit(new CUIControlLineEdit(CUIControl::VALUE_TYPE_INT, -1, -1));
                edit->SetValue(var.GetInt());
                return edit;
            }
        case CSquirrelVar::TYPE_FLOAT:
            if (var.m_hasRange)
                return Ptr<CUIControl>(new CUIControlLineEditWithSlider(CUIControl::VALUE_TYPE_FLOAT, var.GetFloat(),
                                                                        var.GetMinimum(), var.GetMaximum(), true, -1,
                                                                        -1, false));
            else
            {
                Ptr<CUIControl> edit(new CUIControlLineEdit(CUIControl::VALUE_TYPE_FLOAT, -1, -1));
                edit->SetValue(var.GetFloat());
                return edit;
            }
        case CSquirrelVar::TYPE_VECTOR:
        {
            // One pair of limits is repeated for x, y and z. Without a range GetMinimum and
            // GetMaximum give only the default words, so the control then gets nullptr instead of
            // the array.
            const Vec2 range(var.GetMinimum(), var.GetMaximum());
            const Vec2 ranges[3] = {range, range, range};
            Ptr<CUIControlVector> vector(
                new CUIControlVector(3, 6, false, -1, true, false, var.m_hasRange ? ranges : nullptr));
            const Vec3 value = var.GetVec();
            // The control's value has four components; the fourth is unused here and set to 0.
            vector->m_ownValue = Vec4(value.x, value.y, value.z, 0.0f);
            vector->ValueChanged();
            return Ptr<CUIControl>(vector);
        }
        // m_type is a plain int32_t, so it can hold a number outside EType. The null pointer tells
        // TweakVar to add no row.
        default: return Ptr<CUIControl>();
    }
}

void CSquirrelValueTweaker::TweakVar(const CSquirrelVar& var)
{
    if (!m_window)
        InitWindow();
    // Removing the old row first keeps names unique, which lets GetVar and StopTweaking stop at
    // the first match. Passing false keeps the window from hiding when that was the only row, as a
    // new one follows at once.
    StopTweaking(var.m_name.c_str(), false);
    if (!m_window->m_visible)
        m_window->SetVisible(true);
    if (m_window->m_minimized)
        m_window->SetMinimized(false);
    // The cast holds because InitWindow always puts a CUIContainerOrder into the window.
    CUIContainerOrder* content = static_cast<CUIContainerOrder*>(m_window->m_container.Get());
    const Ptr<CUIControl> control = MakeControl(var);
    // By now a former row of the same name has been removed, so after this failure the name has no
    // row at all.
    if (!control)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "CSquirrelValueTweaker::TweakVar error!\n");
        return;
    }
    control->m_hint = UniString::FromString(var.m_name);
    control->OnHintSet();
    // Set only now, after the control has its value and hint; from here on its changes arrive in
    // OnControlValueChanged.
    control->SetObserver(this);
    content->Add(Ptr<CUIItem>(control), UniString::FromString(var.m_name), -1, RowAlignment, true);
    // The row keeps its own copy of var, so later edits change that copy and not the caller's
    // object. Scripts read them back through GetVar.
    m_rows.PushBack(CVarEdit{control, var});
}

// The pointer leads into m_rows, so use it at once: adding or removing a row may move or destroy
// the value behind it. A null name is looked up as the empty name.
CSquirrelVar* CSquirrelValueTweaker::GetVar(const char* name)
{
    const String wanted(name ? name : "");
    for (uint32_t i = 0; i < m_rows.Count(); ++i)
        if (m_rows[i].m_var.m_name == wanted)
            return &m_rows[i].m_var;
    return nullptr;
}

void CSquirrelValueTweaker::StopTweaking(const char* name, bool hideWhenEmpty)
{
    const String wanted(name ? name : "");
    for (uint32_t i = 0; i < m_rows.Count(); ++i)
    {
        if (!(m_rows[i].m_var.m_name == wanted))
            continue;
        // Unhooked before removal and destruction, so nothing the control reports on its way out
        // can reach a script callback. The window needs no null check here, because a row exists
        // only after InitWindow has run.
        m_rows[i].m_control->m_observers.Remove(static_cast<CUIItemObserver*>(this));
        static_cast<CUIContainerGrid*>(m_window->m_container.Get())->Remove(Ptr<CUIItem>(m_rows[i].m_control));
        // A composite control holds itself until it is destroyed.
        m_rows[i].m_control->Destroy();
        // Comes last because the steps above still reach the control through this row. The later
        // rows move down by one, which does no harm as the loop ends here.
        m_rows.RemoveAt(i);
        break;
    }
    // Tested even when no row matched, so a call with an unknown name also hides an empty window.
    // The window may still be null if nothing was tweaked before.
    if (hideWhenEmpty && m_rows.Count() == 0 && m_window)
        m_window->SetVisible(false);
}

// By index and with the count read afresh: a callback may tweak or stop
// rows while it runs.
void CSquirrelValueTweaker::OnControlValueChanged(Ptr<CUIControl> control)
{
    for (uint32_t i = 0; i < m_rows.Count(); ++i)
    {
        if (!(m_rows[i].m_control == control))
            continue;
        // This reference may dangle once Set has run its callback, since the script can add or
        // remove rows; it must not be used after that call. If the callback removes this row, the
        // next one slides into its index and is passed over, which is harmless because each row
        // has its own control.
        CSquirrelVar& var = m_rows[i].m_var;
        switch (var.m_type)
        {
            case CSquirrelVar::TYPE_INT:
            {
                // The stored type selects both the getter and the Set overload, so the callback
                // receives an integer here and a float in the next case.
                int32_t value = 0;
                control->GetValueToInt(value, false);
                var.Set(value);
                break;
            }
            case CSquirrelVar::TYPE_FLOAT:
            {
                float value = 0.0f;
                control->GetValueToFloat(value, false);
                var.Set(value);
                break;
            }
            case CSquirrelVar::TYPE_VECTOR:
            {
                // Only x, y and z are passed on. They are copied into a new Vec3 before Set runs,
                // so the callback's arguments do not depend on the control's memory.
                const Vec4& value = *static_cast<CUIControlVector*>(control.Get())->m_vec4;
                var.Set(Vec3(value.x, value.y, value.z));
                break;
            }
            default: break;
        }
    }
}
