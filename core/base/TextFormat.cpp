#include "core/base/TextFormat.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cwchar>

int FormatText(char* buffer, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, size, format, args);
    va_end(args);
    if (written < 0)
    {
        buffer[0] = 0;
        return 0;
    }
    return static_cast<size_t>(written) < size ? written : static_cast<int>(size - 1);
}

int FormatText(wchar_t* buffer, size_t size, const wchar_t* format, ...)
{
    // The wide printer reports a cut with -1 and may leave the buffer
    // unterminated; the last unit is forced to 0 so the cut text stays readable.
    buffer[0] = 0;
    va_list args;
    va_start(args, format);
    const int written = std::vswprintf(buffer, size, format, args);
    va_end(args);
    if (written >= 0)
        return written;
    buffer[size - 1] = 0;
    return static_cast<int>(std::wcslen(buffer));
}

int ScanText(const char* text, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int read = std::vsscanf(text, format, args);
    va_end(args);
    return read;
}

int ScanText(const wchar_t* text, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const int read = std::vswscanf(text, format, args);
    va_end(args);
    return read;
}

long ParseLeadingLong(const char* text) { return std::strtol(text, nullptr, 10); }

long ParseLeadingLong(const wchar_t* text) { return std::wcstol(text, nullptr, 10); }
