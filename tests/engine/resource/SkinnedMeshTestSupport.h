#pragma once
// The fixture of the skinned mesh import and decal tests: the resource
// tests' log recorder and in-memory files, a fresh folder on disk for the
// files the mesh writes (removed when the test ends), and the kit and
// skinned-mesh managers emptied after each test.

#include "core/base/Path.h"
#include "engine/resource/ResourceManagers.h"
#include "tests/engine/resource/ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

inline CPath SkinTestPath(const std::string& text)
{
    CPath path;
    path.Set(String(text.c_str()));
    return path;
}

class CSkinnedMeshTest : public CResourceTest
{
protected:
    void SetUp() override
    {
        CResourceTest::SetUp();
        std::string pattern = (std::filesystem::temp_directory_path() / "ironvale-skin-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }

    void TearDown() override
    {
        GAnimSkinneshMeshRes.Shutdown();
        GHavokRes.Shutdown();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
        CResourceTest::TearDown();
    }

    // A path inside the folder.
    std::string OnDisk(const std::string& name) const { return m_folder + "/" + name; }

    std::vector<std::string> LinesOfPriority(eLogSystemPriority priority) const
    {
        std::vector<std::string> lines;
        for (const auto& message : m_recorder.m_messages)
        {
            if (message.m_priority == priority)
                lines.push_back(message.m_text);
        }
        return lines;
    }

    std::string m_folder;
};
