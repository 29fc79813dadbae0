// The string library.
#include "external/squirrel/sqstdlib/sqstdstring.h"

#include "external/squirrel/sqstdlib/sqstdrex.h"
#include "external/squirrel/sqstdlib/sqstdstream.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace
{

const SQInteger MAX_FORMAT_LEN = 22;
const SQInteger MAX_WFORMAT_LEN = 2;

// Copies the directive at format[n] ("%" onwards) into conversion; returns the
// index of its letter, or -1 with the error thrown.
SQInteger ValidateFormat(HSQUIRRELVM v, const SQChar* format, SQInteger n, SQChar* conversion, SQInteger* width,
                         SQInteger* precision)
{
    const SQInteger start = n++;
    while (format[n] != '\0' && strchr("-+ #0", format[n]))
        ++n;
    SQInteger digits = 0;
    *width = 0;
    while (isdigit(static_cast<unsigned char>(format[n])))
    {
        if (++digits > MAX_WFORMAT_LEN)
            return sq_throwerror(v, "width format too long");
        *width = *width * 10 + (format[n++] - '0');
    }
    *precision = 0;
    if (format[n] == '.')
    {
        ++n;
        digits = 0;
        while (isdigit(static_cast<unsigned char>(format[n])))
        {
            if (++digits > MAX_WFORMAT_LEN)
                return sq_throwerror(v, "precision format too long");
            *precision = *precision * 10 + (format[n++] - '0');
        }
    }
    if (n - start + 1 > MAX_FORMAT_LEN)
        return sq_throwerror(v, "format too long");
    memcpy(conversion, format + start, static_cast<size_t>(n - start + 1));
    conversion[n - start + 1] = '\0';
    return n;
}

SQInteger _string_format(HSQUIRRELVM v)
{
    const SQChar* format = nullptr;
    sq_getstring(v, 2, &format);
    SQInteger allocated = static_cast<SQInteger>(strlen(format)) + 1;
    SQChar* dest = sq_getscratchpad(v, allocated);
    SQInteger written = 0;
    SQInteger arg = 3;
    SQInteger n = 0;
    while (format[n] != '\0')
    {
        if (format[n] != '%')
        {
            dest[written++] = format[n++];
            continue;
        }
        if (format[n + 1] == '%')
        {
            dest[written++] = '%';
            n += 2;
            continue;
        }
        if (arg > sq_gettop(v))
            return sq_throwerror(v, "not enough paramters for the given format string");
        SQChar conversion[MAX_FORMAT_LEN + 1];
        SQInteger width = 0, precision = 0;
        n = ValidateFormat(v, format, n, conversion, &width, &precision);
        if (n < 0)
            return SQ_ERROR;
        SQInteger ivalue = 0;
        SQFloat fvalue = 0;
        const SQChar* svalue = nullptr;
        SQInteger need;
        switch (format[n])
        {
            case 'd':
            case 'i':
            case 'o':
            case 'u':
            case 'x':
            case 'X':
            case 'c':
                if (sq_getinteger(v, arg, &ivalue) < 0)
                    return sq_throwerror(v, "integer expected for the specified format");
                need = width + precision + 101;
                break;
            case 'e':
            case 'E':
            case 'f':
            case 'g':
            case 'G':
                if (sq_getfloat(v, arg, &fvalue) < 0)
                    return sq_throwerror(v, "float expected for the specified format");
                need = width + precision + 101;
                break;
            case 's':
                if (sq_getstring(v, arg, &svalue) < 0)
                    return sq_throwerror(v, "string expected for the specified format");
                need = static_cast<SQInteger>(strlen(svalue)) + width + precision + 1;
                break;
            default: return sq_throwerror(v, "invalid format");
        }
        ++n;
        ++arg;
        allocated += need;
        dest = sq_getscratchpad(v, allocated);
        // The estimate covers every conversion the parsed format directive can
        // make; the bound keeps the buffer safe regardless.
        const size_t room = static_cast<size_t>(allocated - written);
        int produced;
        if (svalue)
            produced = snprintf(dest + written, room, conversion, svalue);
        else if (strchr("eEfgG", format[n - 1]))
            produced = snprintf(dest + written, room, conversion, static_cast<double>(fvalue));
        else
            produced = snprintf(dest + written, room, conversion, ivalue);
        if (produced < 0)
            return sq_throwerror(v, "invalid format");
        written += static_cast<SQInteger>(static_cast<size_t>(produced) < room ? produced : room - 1);
    }
    sq_pushstring(v, dest, written);
    return 1;
}

bool IsSpace(SQChar c) { return isspace(static_cast<unsigned char>(c)) != 0; }

// Pushes s without leading (left) and trailing (right) white space.
SQInteger Strip(HSQUIRRELVM v, bool left, bool right)
{
    const SQChar* s = nullptr;
    sq_getstring(v, 2, &s);
    const SQChar* begin = s;
    const SQChar* end = s + strlen(s);
    if (left)
        while (begin < end && IsSpace(*begin))
            ++begin;
    if (right)
        while (end > begin && IsSpace(end[-1]))
            --end;
    sq_pushstring(v, begin, static_cast<SQInteger>(end - begin));
    return 1;
}

SQInteger _string_strip(HSQUIRRELVM v) { return Strip(v, true, true); }

SQInteger _string_lstrip(HSQUIRRELVM v) { return Strip(v, true, false); }

SQInteger _string_rstrip(HSQUIRRELVM v) { return Strip(v, false, true); }

SQInteger _string_split(HSQUIRRELVM v)
{
    const SQChar* s = nullptr;
    const SQChar* separators = nullptr;
    sq_getstring(v, 2, &s);
    sq_getstring(v, 3, &separators);
    if (separators[0] == '\0')
        return sq_throwerror(v, "empty separators string");
    const SQInteger len = static_cast<SQInteger>(strlen(s));
    SQChar* copy = sq_getscratchpad(v, len + 1);
    memcpy(copy, s, static_cast<size_t>(len) + 1);
    sq_newarray(v, 0);
    SQInteger start = 0;
    for (SQInteger i = 0; i <= len; ++i)
    {
        if (i < len && !strchr(separators, copy[i]))
            continue;
        if (i > start)
        {
            sq_pushstring(v, copy + start, i - start);
            sq_arrayappend(v, -2);
        }
        start = i + 1;
    }
    return 1;
}

const SQRegFunction stringlib_funcs[] = {
    {"format", _string_format, -2, ".s"}, {"strip", _string_strip, 2, ".s"},  {"lstrip", _string_lstrip, 2, ".s"},
    {"rstrip", _string_rstrip, 2, ".s"},  {"split", _string_split, 3, ".ss"}, {nullptr, nullptr, 0, nullptr},
};

} // namespace

SQRESULT sqstd_register_stringlib(HSQUIRRELVM v)
{
    if (sqstd_register_regexpclass(v) < 0)
        return SQ_ERROR;
    sqstd_registerfunctions(v, stringlib_funcs, true);
    return SQ_OK;
}
