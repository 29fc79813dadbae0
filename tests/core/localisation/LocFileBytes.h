#pragma once
// The bytes of ".uni" localisation files (FF FE, then UTF-16
// little-endian), for tests and benchmarks.

#include <string>
#include <utility>
#include <vector>

// The bytes of text in UTF-16 little-endian, surrogate pairs for code points
// above the Basic Multilingual Plane.
inline std::string Utf16(const std::wstring& text)
{
    std::string bytes;
    auto unit = [&bytes](unsigned value)
    {
        bytes += static_cast<char>(value & 0xFF);
        bytes += static_cast<char>(value >> 8);
    };
    for (wchar_t c : text)
    {
        const unsigned code = static_cast<unsigned>(c);
        if (code >= 0x10000)
        {
            unit(0xD800 + ((code - 0x10000) >> 10));
            unit(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
        else
            unit(code);
    }
    return bytes;
}

// A whole file that defines each key with its text (plain texts: no quote
// marks or backslashes in them).
inline std::string LocFileBytes(const std::vector<std::pair<const char*, const wchar_t*>>& texts)
{
    std::wstring source;
    for (const auto& [key, text] : texts)
        source +=
            L"AddString(" + std::wstring(key, key + std::char_traits<char>::length(key)) + L", \"" + text + L"\") ";
    return "\xFF\xFE" + Utf16(source);
}
