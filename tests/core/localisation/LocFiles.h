#pragma once
// Localisation files for tests: texts encoded as ".uni" files (FF FE, then
// UTF-16 little-endian) and registered as in-memory files of GFileSystem
// under the localisation folder. The fixture removes them after each test.

#include "core/base/UniString.h"
#include "core/files/FileSystem.h"
#include "core/localisation/LocStringParser.h"
#include "tests/core/localisation/LocFileBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
