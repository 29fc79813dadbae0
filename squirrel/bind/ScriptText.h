#pragma once
// The managers' reading of text arguments: a script that passes no string
// (null, a number) passes the empty text.

#include "core/base/String.h"

namespace SquirrelBind
{
inline const char* TextOrEmpty(const char* text) { return text ? text : ""; }
inline String StringOf(const char* text) { return String(TextOrEmpty(text)); }
} // namespace SquirrelBind
