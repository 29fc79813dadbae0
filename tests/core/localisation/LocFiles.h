#pragma once
// Localisation files for tests: texts encoded as ".uni" files (FF FE, then
// UTF-16 little-endian) and registered as in-memory files of GFileSystem
// under the localisation folder. The fixture removes them after each test.

#include "core/base/UniString.h"
#include "core/files/FileSystem.h"
#include "core/localisation/LocStringParser.h"

#include <gtest/gtest.h>

#include <string>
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


class CLocFilesTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        for (const String& path : m_paths)
            GFileSystem.RemoveVirtualFile(path);
    }

    // Registers the raw bytes as the file of name (no folder, no extension).
    void SetRawFile(const std::string& name, const std::string& bytes)
    {
        const String path = StringUniFilesDirectory + name.c_str() + ".uni";
        GFileSystem.SetVirtualFile(path, bytes.data(), static_cast<uint32_t>(bytes.size()));
        m_paths.push_back(path);
    }

    // Registers text as a well-formed localisation file.
    void SetFile(const std::string& name, const std::wstring& text) { SetRawFile(name, "\xFF\xFE" + Utf16(text)); }

    static std::wstring Wide(const UniString& text) { return std::wstring(text.c_str(), text.Length()); }

    std::vector<String> m_paths;
};
