#pragma once
// Helpers of the resource tests: a rendering resource that records what is
// done to it, and a fixture with a recording log output that also puts
// in-memory files and texture repository entries into the global file system
// and takes them out again when the test ends, and puts back the console
// variables, environment and current folder.

#include "core/files/FileSystem.h"
#include "engine/resource/RenderingRes.h"
#include "tests/core/log/LogTestSupport.h"
#include "tests/support/GlobalStateTest.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

// Records "<operation> <path>" for each call; Create fails for the paths in
// s_failing; GPULoad runs s_onGPULoad when set.
class CProbeRes : public CRenderingRes
{
public:
    explicit CProbeRes(const CPath& path)
        : CRenderingRes(path)
    {
    }
    // Shorthand for tests that make their own objects.
    explicit CProbeRes(const char* path)
        : CRenderingRes(MakePath(path))
    {
    }

    static CPath MakePath(const char* text)
    {
        CPath path;
        path.Set(text);
        return path;
    }

    bool Create() override
    {
        Record("Create");
        return s_failing.count(GetPath().AsString().c_str()) == 0;
    }
    void Destroy() override { Record("Destroy"); }
    bool CheckTimeStamp() override { return s_changed; }
    bool IsAutoTickable() const override { return s_tickable.count(GetPath().AsString().c_str()) != 0; }
    void GPULoad() override
    {
        Record("GPULoad");
        if (s_onGPULoad)
            s_onGPULoad(*this);
    }
    void GPUUnload() override { Record("GPUUnload"); }
    int RemoveRef(unsigned int owner) override
    {
        Record("RemoveRef");
        return CRenderingRes::RemoveRef(owner);
    }

    void Record(const char* operation)
    {
        s_events.push_back(std::string(operation) + " " + GetPath().AsString().c_str());
    }

    static void Reset()
    {
        s_events.clear();
        s_failing.clear();
        s_tickable.clear();
        s_changed = true;
        s_onGPULoad = nullptr;
    }

    static inline std::vector<std::string> s_events;
    static inline std::set<std::string> s_failing;  // paths as text
    static inline std::set<std::string> s_tickable; // paths as text
    static inline bool s_changed = true;            // the answer of CheckTimeStamp
    static inline void (*s_onGPULoad)(CProbeRes&) = nullptr;
};

class CResourceTest : public TGlobalStateTest<CRecordingLogTest>
{
protected:
    void SetUp() override
    {
        TGlobalStateTest<CRecordingLogTest>::SetUp();
        CProbeRes::Reset();
    }

    void TearDown() override
    {
        for (const std::string& path : m_virtualFiles)
            GFileSystem.RemoveVirtualFile(String(path.c_str()));
        for (const std::string& name : m_repoNames)
            GFileSystem.GetRepo(GLOBAL_REPO_TEXTURE).Erase(String(name.c_str()));
        CProbeRes::Reset();
        TGlobalStateTest<CRecordingLogTest>::TearDown();
    }

    // An in-memory file of the global file system (never empty: an empty
    // in-memory file does not count as a file).
    void AddFile(const std::string& path, const std::string& bytes = "x")
    {
        GFileSystem.SetVirtualFile(String(path.c_str()), bytes.data(), static_cast<uint32_t>(bytes.size()));
        m_virtualFiles.push_back(path);
    }

    // A texture repository entry from the short name to path; with a file
    // behind it unless told otherwise.
    void AddTexture(const std::string& name, const std::string& path, bool withFile = true)
    {
        CPath full;
        full.Set(path.c_str());
        GFileSystem.GetRepo(GLOBAL_REPO_TEXTURE).Insert(String(name.c_str()), full);
        m_repoNames.push_back(name);
        if (withFile)
            AddFile(full.AsString().c_str());
    }

    // The logged texts of one priority.
    std::vector<std::string> Logged(eLogSystemPriority priority) const { return m_recorder.Texts(priority); }

    std::vector<std::string> m_virtualFiles;
    std::vector<std::string> m_repoNames;
};
