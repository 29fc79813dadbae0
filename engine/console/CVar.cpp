// A console variable's value forms, assignment rules and observers.
//
// Invariant: after any assignment the three forms agree as the type says:
// the integer and float forms are what the text parses to (text, int, bool,
// choice), the text is "%g" of the float (float, unless an equal number was
// given as other text), or "0x%08X" of the integer (colours set from an int).
#include "engine/console/CVar.h"

#include "engine/console/Commands.h"
#include "engine/console/Vars.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace
{
// Numbers beyond the float range read as infinities.
float ParseFloat(const String& text)
{
    // Parsed as double first, so that a number too large for a float can be caught before the
    // narrowing cast. NaN fails the comparison and passes through.
    const double value = std::strtod(text.c_str(), nullptr);
    if (std::fabs(value) > std::numeric_limits<float>::max())
        return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}
// Base 10 stops at the first character that is no digit, so the text "1e3" has the integer form 1
// but the float form 1000.
int ParseInt(const String& text) { return static_cast<int>(std::strtol(text.c_str(), nullptr, 10)); }
bool IsColor(int type) { return type == CVar::eTypeColor || type == CVar::eTypeColorAlpha; }
} // namespace

CVar::CVar(String name, String defaultText, int flags, const CVarInformation& information)
    : m_name(name)
    , m_flags(flags)
    , m_default(defaultText)
    , m_info(information)
{
    // ForceSet rather than Set, since a read-only variable would refuse its own default. It comes
    // before the registrations, so the registry and the commands receive a variable that already
    // has its value.
    ForceSet(defaultText);
    GVars.Register(this);
    GCommands.RegisterFunction(m_name, GVarsConsoleFunction,
                               CCommands::eCommandCallExecute | CCommands::eCommandCallHelp);
    GCommands.RegisterFunction(GVarDefaultPrefix + m_name, GVarsConsoleFunction,
                               CCommands::eCommandCallExecute | CCommands::eCommandCallHelp);
}

CVar::~CVar() { GVars.Unregister(this); }

bool CVar::Set(String text)
{
    if (IsReadOnly())
        return false;
    ForceSet(text);
    return true;
}

bool CVar::Set(int value)
{
    if (IsReadOnly())
        return false;
    ForceSet(value);
    return true;
}

bool CVar::Set(float value)
{
    if (IsReadOnly())
        return false;
    ForceSet(value);
    return true;
}

void CVar::ForceSet(const char* text) { ForceSet(String(text)); }

void CVar::ForceSet(String text)
{
    if (text == m_value)
        return;
    // Stored before parsing, because the float path may return early and then this text has to
    // stand.
    m_value = text;
    const int type = m_info.m_type;
    // Only a lowercase "0x" prefix selects hexadecimal. "0xFF00FF00" gives the integer -16711936,
    // the same 32 bits read as signed; a colour in decimal takes the last branch.
    if (IsColor(type) && text.Length() > 2 && text.c_str()[0] == '0' && text.c_str()[1] == 'x')
    {
        unsigned pattern = 0;
        std::sscanf(text.c_str() + 2, "%X", &pattern);
        m_intValue = static_cast<int>(pattern);
        m_floatValue = static_cast<float>(m_intValue);
    }
    else if (type == eTypeFloat)
    {
        // An equal number leaves the text exactly as given, unannounced.
        ForceSet(ParseFloat(text));
        // The float overload has already done the stepping, the text and the notification; going
        // on would notify twice. With a step of 0.5, the text "1.3" ends as 1 with the text "1".
        return;
    }
    else
    {
        m_intValue = ParseInt(text);
        m_floatValue = ParseFloat(text);
    }
    // Choices are not checked on assignment, so a choice variable accepts an unlisted text here. A
    // bool given "7" becomes 1 in all three forms.
    CheckValue(false);
    NotifyObservers();
}

void CVar::ForceSet(int value)
{
    if (value == m_intValue)
        return;
    m_intValue = value;
    m_floatValue = static_cast<float>(value);
    // Colours are written in the form that the text overload reads back to the same integer: -1
    // gives "0xFFFFFFFF".
    if (IsColor(m_info.m_type))
        m_value = String::PrintfToString("0x%08X", static_cast<unsigned>(value));
    else
        m_value = String(CStringBuffer::FromInt(value));
    CheckValue(false);
    NotifyObservers();
}

float CVar::ApplyStep(float value) const
{
    const float step = m_info.m_step;
    // The floor goes toward minus infinity: with a step of 0.25, 0.9 becomes 0.75 and -0.1 becomes
    // -0.25. A step of 0 or less leaves the value alone.
    return step > 0.0f ? step * std::floor(value / step) : value;
}

void CVar::ForceSet(float value)
{
    if (value == m_floatValue)
        return;
    value = ApplyStep(value);
    m_floatValue = value;
    // Out-of-range floats (and NaN) have no integer form; they read as 0.
    m_intValue = std::isfinite(value) && std::fabs(value) < 2147483648.0f ? static_cast<int>(value) : 0;
    // "%g" keeps six significant digits, so the text can be less exact than the float: 0.1234567
    // is written as "0.123457".
    m_value = String::PrintfToString("%g", static_cast<double>(value));
    CheckValue(false);
    NotifyObservers();
}

void CVar::CheckValue(bool checkChoices)
{
    if (m_info.m_type == eTypeBool)
    {
        // The integer form decides, so a float assignment of 0.5, truncated to 0, switches a bool
        // off.
        const bool on = m_intValue != 0;
        m_intValue = on ? 1 : 0;
        m_floatValue = on ? 1.0f : 0.0f;
        m_value = on ? String1 : String0;
        return;
    }
    if (m_info.m_type != eTypeChoice || !checkChoices)
        return;
    const UniString value = UniString::FromString(m_value);
    for (const TPair<UniString, UniString>& choice : m_info.m_choices)
    {
        if (choice.first == value)
            return;
    }
    // Going through ForceSet brings the numeric forms in line with the new text and runs the
    // observers if the text differs. ForceSet checks with false, so this cannot recurse.
    ForceSet(m_info.m_choices.Empty() ? StringEmpty : String::FromLocString(m_info.m_choices[0].first));
}

void CVar::ClampToRange()
{
    const int type = m_info.m_type;
    if (!m_info.HasRange() || (type != eTypeInt && type != eTypeFloat))
        return;
    const float value = m_floatValue;
    // The negated comparison is what catches NaN, which is not >= anything and so takes the
    // minimum. With a range of 0 to 1, 1.5 becomes 1.
    const float clamped = !(value >= m_info.m_minimum) ? m_info.m_minimum : std::min(value, m_info.m_maximum);
    if (clamped == value)
        return;
    // The overload follows the type, so an int variable gets integer text and a float goes through
    // its step once more.
    if (type == eTypeInt)
        ForceSet(static_cast<int>(clamped));
    else
        ForceSet(clamped);
}

void CVar::NotifyObservers()
{
    // Observers may add or remove observers: the count is read before each call.
    for (uint32_t i = 0; i < m_observers.Count(); ++i)
        m_observers[i](m_name, this);
}

bool CVar::Observe(Observer observer)
{
    if (m_observers.Contains(observer))
        return false;
    m_observers.PushBack(observer);
    return true;
}

bool CVar::StopObserve(Observer observer)
{
    const int32_t index = m_observers.FindIndex(observer);
    if (index < 0)
        return false;
    m_observers.RemoveAt(static_cast<uint32_t>(index));
    return true;
}

bool CVar::SetInformation(const CVarInformation& information)
{
    // Taken before m_info is overwritten, since the old description may be the one to keep.
    const UniString description =
        information.m_description.IsEmpty() ? m_info.m_description : information.m_description;
    m_info = information;
    m_info.m_description = description;
    // The choice list may have changed, so this is where membership is checked. The text is not
    // parsed again for a new type; only bools and choices are adjusted.
    CheckValue(true);
    NotifyObservers();
    return true;
}

bool CVar::SetInformation(const CVarInformation& information, String defaultText)
{
    // Set first, so observers called by the other overload already see the new default.
    m_default = defaultText;
    return SetInformation(information);
}

bool CVar::Compare(String text) const
{
    if (m_info.m_type == eTypeInt)
        return m_intValue == ParseInt(text);
    // 0.5 matches "0.50005". Bools and choices fall through to the text comparison, where "true"
    // does not match "1".
    if (m_info.m_type == eTypeFloat)
        return std::fabs(m_floatValue - ParseFloat(text)) < 0.0001f;
    return m_value == text;
}

bool CVar::CompareDefault(String text) const
{
    // Stored values are rounded to the step, so both sides are too: with a step of 0.25, a default
    // of "0.9" matches "0.75".
    if (m_info.m_type == eTypeFloat)
        return std::fabs(ApplyStep(ParseFloat(m_default)) - ApplyStep(ParseFloat(text))) < 0.0001f;
    if (m_info.m_type == eTypeInt)
        return ParseInt(m_default) == ParseInt(text);
    return m_default == text;
}
