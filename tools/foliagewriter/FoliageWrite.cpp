// foliagewrite: computes a level's foliage through the engine's own foliage
// manager and writes its foliage file, for the sample data.
//
//     foliagewrite sample <data root>
//
// The data root is the folder holding "data" (the staging folder): the
// sample level's graph, one element growing the tuft (data/meshes/tuft,
// densities 2 to 4, scales 0.8 to 1.2, dissolving from 25 m, 30 m at the
// reduced level) on the ground of data/levels/sample/foliage_spawn, is
// computed in a world of its own, as the map would, and saved as
// data/levels/sample/sample.fol. Both meshes must have been written first.
//
// Exit status: 0 when the file was written and holds instances; 1 when the
// meshes could not be read or the file not written (message on standard
// error); 2 for a bad command line.

#include "engine/effects/foliage/FoliageManager.h"
#include "engine/reflection/ClassManager.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/world/World.h"
#include "tools/common/LaunchFolder.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace
{
constexpr const char* SampleLevel = "data/levels/sample/sample";

// The sample graph: one element of the tuft on every mesh of the ground.
void DescribeSample(CFoliageGraph& graph)
{
    graph.m_spawnGeometry = "data/levels/sample/foliage_spawn";
    auto* tuft = new CFoliageElement;
    tuft->m_geometry = "data/meshes/tuft";
    tuft->m_scaleMin = Vec3(0.8f, 0.8f, 0.8f);
    tuft->m_scaleMax = Vec3(1.2f, 1.2f, 1.2f);
    tuft->m_scaleWithDistanceMode = EFoliageScaling::Dissolve;
    tuft->m_densityMin = 2.0f;
    tuft->m_densityMax = 4.0f;
    tuft->m_rangeLOD0 = 25.0f;
    tuft->m_rangeLOD1 = 30.0f;
    tuft->SetParent(&graph);
    graph.m_blocks.PushBack(tuft);
}

uint32_t Instances(const CFoliageGraph& graph)
{
    uint32_t count = 0;
    for (const CQuadTree* tree : graph.m_quadTrees)
        count += tree->m_objects.Count();
    return count;
}

int Write()
{
    GClassManager.Init();
    CFoliageManager::RegisterClasses();
    GFoliageManager.Init();
    auto world = std::make_unique<CWorld>();
    GWorld = world.get();
    GTransformManager = &world->m_transformManager;
    GPhysicsWorld = &world->m_physicsWorld;

    int status = 0;
    GFoliageManager.Reset();
    GFoliageManager.m_levelName = SampleLevel;
    DescribeSample(*GFoliageManager.GetFoliageGraph());
    GFoliageManager.Compute();
    const uint32_t placed = Instances(*GFoliageManager.GetFoliageGraph());
    if (placed == 0)
    {
        std::fprintf(stderr, "foliagewrite: nothing grows on %s (are the meshes written?)\n",
                     GFoliageManager.GetFoliageGraph()->m_spawnGeometry.c_str());
        status = 1;
    }
    else if (!GFoliageManager.Save() || !GFoliageManager.Load(String(SampleLevel)) ||
             Instances(*GFoliageManager.GetFoliageGraph()) != placed)
    {
        std::fprintf(stderr, "foliagewrite: cannot write %s%s\n", SampleLevel, CFoliageManager::FILE_EXT);
        status = 1;
    }

    GFoliageManager.Shutdown();
    world.reset();
    GWorld = nullptr;
    GTransformManager = nullptr;
    GPhysicsWorld = nullptr;
    GGeomRes.Shutdown();
    GClassManager.Shutdown();
    return status;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || std::string(argv[1]) != "sample" || argv[2][0] == '\0')
    {
        std::fprintf(stderr, "usage: foliagewrite sample <data root>\n");
        return 2;
    }
    std::error_code error;
    std::filesystem::current_path(FromLaunchFolder(argv[2]), error);
    if (error)
    {
        std::fprintf(stderr, "foliagewrite: no folder %s\n", argv[2]);
        return 1;
    }
    return Write();
}
