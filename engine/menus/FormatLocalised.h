#pragma once
// Localised texts used as printf formats. A translation is outside input:
// its conversions must be the ones the caller passes. FormatLocalised walks
// the text itself (no printf) and fills in only "%d" and "%i" from integer
// arguments (with an optional zero flag and a width of up to two digits, as
// in "%02i") and "%s" and "%ls" from wide texts, in order, with "%%" as a
// percent sign; any other conversion, or a count or kind that differs from
// the arguments, shows the text unformatted and logs one warning naming the
// key.
//
// Thread-safety: whichever thread owns the localisation table.

#include "core/base/String.h"
#include "core/base/UniString.h"

#include <initializer_list>

class CLocalisedArgument
{
public:
    CLocalisedArgument(int value)
        : m_isText(false)
        , m_value(value)
    {
    }
    CLocalisedArgument(const UniString& text)
        : m_isText(true)
        , m_text(text)
    {
    }

    bool m_isText;
    int m_value = 0;
    UniString m_text;
};

// The localised text of the key.
UniString LocalisedText(const char* key);
// The text of key with the arguments put in; the raw text when they do not
// fit its conversions.
UniString FormatLocalised(const String& key, std::initializer_list<CLocalisedArgument> arguments);
// The same over a text already looked up; key names it in the warning.
UniString FormatLocalisedText(const UniString& text, const String& key,
                              std::initializer_list<CLocalisedArgument> arguments);
