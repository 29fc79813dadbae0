#pragma once
// A sample physics system's files for the benchmarks: its kit file and mesh
// as the writers make them, under "data\meshes\systems\<name>", and the
// systems' material list in the material cache, written into a folder of
// their own (the current folder from then on) when made.
//
// Failure: IsReady answers false when a file cannot be written or the list
// does not read.
// Threads: the benchmark's thread.

#include "bench/engine/physics/SampleLevelBench.h"
#include "engine/resource/HavokRes.h"
#include "tools/kitwriter/KitWriter.h"
#include "tools/meshwriter/SystemMeshes.h"

#include <filesystem>
#include <string>

class CBenchSystemFiles
{
public:
    CBenchSystemFiles(const std::string& system, const std::string& folder)
        : m_folder(folder)
    {
        std::filesystem::create_directories("data/meshes/systems");
        const std::string path = "data/meshes/systems/" + system;
        hkResource* kit = KitWriter::MakeFixture(system);
        m_ready = kit && KitWriter::WriteKitFile(*kit->getContents<hkRootLevelContainer>(),
                                                 path + std::string(CHavokRes::HAVOK_EXT));
        if (kit)
            kit->removeReference();
        m_ready = m_ready && MeshWriter::WriteSystemMesh(system, path);
        m_ready = BenchLoadMaterialList("systems.matlist") && m_ready;
    }
    CBenchSystemFiles(const CBenchSystemFiles&) = delete;
    CBenchSystemFiles& operator=(const CBenchSystemFiles&) = delete;

    bool IsReady() const { return m_ready; }

private:
    CBenchFolder m_folder;
    bool m_ready = false;
};
