/*
 * Gives each test a private disk folder and installs a world and a job observer in the engine's
 * globals. A test adds materials, writes a mesh and calls Get, which loads through the global
 * resource manager; it then looks at the resource, the cache file, the recorded jobs and the log.
 * Materials have to be added before Get, since the load takes collision groups and velocities from
 * them. TearDown takes the observer away and shuts the resources down before the world goes.
 */
#pragma once
// The fixture of the physics shape tests: a fresh lower-case folder as the
// current folder (mesh files and caches on disk under "data\meshes"), a
// physics world whose filter hands out system groups, materials added to the
// material cache in memory, and a job observer that records the tree jobs.

#include "core/base/ByteStream.h"
#include "core/files/FileSystem.h"
#include "engine/jobs/JobSystem.h"
#include "engine/physics/objects/PhysicsShapeBuild.h"
#include "engine/physics/objects/PhysicsShapeRes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/resource/MatCache.h"
#include "engine/resource/MaterialRes.h"
#include "engine/resource/ResourceManagers.h"
#include "tests/core/log/LogTestSupport.h"
#include "tests/support/GlobalStateTest.h"
#include "tools/meshwriter/MeshWriter.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

// What one pushed tree job covered.
struct SPushedMoppJob
{
    EJobPriority priority;
    EJobGroup group;
    uint32_t first;
    // One past the last mesh, so an empty job has first and end equal.
    uint32_t end;
};

class CMoppJobRecorder final : public IJobPushObserver
{
public:
    // Other kinds of jobs are ignored by the cast. The lock covers only the list, which Take may
    // empty from another thread.
    void OnJobPushed(const IJob& job, EJobPriority priority, EJobGroup group) override
    {
        const auto* mopp = dynamic_cast<const CCreateMoppJob*>(&job);
        if (!mopp)
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_jobs.push_back({priority, group, mopp->GetFirstMesh(), mopp->GetEndMesh()});
    }

    std::vector<SPushedMoppJob> Take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The move leaves m_jobs empty, so each call returns only the jobs pushed since the last
        // one. The result is constructed before the lock is released.
        return std::move(m_jobs);
    }

private:
    std::mutex m_mutex;
    std::vector<SPushedMoppJob> m_jobs;
};

class CPhysicsShapeTest : public TGlobalStateTest<CRecordingLogTest>
{
protected:
    // Resource paths use backslashes; the helpers below turn them into slashes before touching the
    // disk.
    static constexpr const char* MeshPath = "data\\meshes\\level";

    void SetUp() override
    {
        TGlobalStateTest<CRecordingLogTest>::SetUp();
        static int serial = 0;
        // The process id and the serial number keep apart the folders of parallel runs and of
        // tests in one process.
        m_folder = std::filesystem::temp_directory_path() /
                   ("ironvale-shapes-" + std::to_string(getpid()) + "-" + std::to_string(++serial));
        std::filesystem::create_directories(m_folder / "data" / "meshes");
        std::filesystem::current_path(m_folder);
        m_previousWorld = GPhysicsWorld;
        m_world.Init();
        GPhysicsWorld = &m_world;
        GJobSystem.SetPushObserver(&m_jobs);
    }

    void TearDown() override
    {
        // The observer goes first: it points at a member of this fixture, which is about to be
        // destroyed.
        GJobSystem.SetPushObserver(nullptr);
        GPhysicsShapeRes.Shutdown();
        GGeomRes.Shutdown();
        GMaterialRes.Shutdown();
        CBufferByteSource nothing(nullptr, 0);
        GMatCache.Load(nothing);
        m_world.Shutdown();
        GPhysicsWorld = m_previousWorld;
        TGlobalStateTest<CRecordingLogTest>::TearDown();
        std::error_code ignored;
        // Files cannot be deleted from a folder without write permission, so the owner's rights
        // are added first. Errors go to ignored, and a failed cleanup does not fail the test.
        std::filesystem::permissions(m_folder / "data" / "meshes", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(m_folder, ignored);
    }

    // A material of the "data\materials" folder with a collision group and a
    // surface velocity.
    static void AddMaterial(const char* name, int32_t group, Vec3 velocity = Vec3(0.0f, 0.0f, 0.0f))
    {
        CPath path;
        path.Set((std::string("data/materials/") + name).c_str());
        CMaterialRes material(path);
        // The collision group travels in m_auxInt. The material exists in memory only and needs no
        // file.
        material.m_auxInt = group;
        material.m_surfaceVelocity = velocity;
        GMatCache.Add(0, material, path.AsString());
    }

    static void WriteMesh(const MeshWriter::SMeshData& mesh, const char* path = MeshPath)
    {
        std::string file = path;
        for (char& c : file)
            c = c == '\\' ? '/' : c;
        // ASSERT_TRUE needs a function that returns void, and a failure leaves only this helper,
        // not the test.
        ASSERT_TRUE(MeshWriter::WriteMeshFiles(mesh, file));
    }

    static std::filesystem::path CacheFile(const char* path = MeshPath)
    {
        std::string file = std::string(path) + CPhysicsShapeRes::MOPP_EXT;
        for (char& c : file)
            c = c == '\\' ? '/' : c;
        return file;
    }

    static std::string ReadCache(const char* path = MeshPath)
    {
        // A file that cannot be opened gives an empty string, not an error.
        std::ifstream in(CacheFile(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static void WriteCache(const std::string& bytes, const char* path = MeshPath)
    {
        // The temporary stream closes at the end of the statement, so the bytes are on disk before
        // the next load. Truncating keeps no tail of a longer cache.
        std::ofstream(CacheFile(path), std::ios::binary | std::ios::trunc) << bytes;
    }

    // The caller receives a reference and gives it back with RemoveRef(0); the last one unloads
    // the resource.
    static CPhysicsShapeRes* Get(const char* path = MeshPath) { return GPhysicsShapeRes.GetRes(String(path), 0); }

    // The texts logged with one priority.
    std::vector<std::string> Logged(eLogSystemPriority priority) const { return m_recorder.Texts(priority); }

    std::filesystem::path m_folder;
    CPhysicsWorld m_world;
    CPhysicsWorld* m_previousWorld = nullptr;
    CMoppJobRecorder m_jobs;
};
