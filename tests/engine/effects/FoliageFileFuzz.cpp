// Fuzz target of the level's foliage file: any bytes either leave an empty
// graph or give a graph whose grids can be walked from a camera over them
// without reading outside their arrays.
#include "core/files/FileSystem.h"
#include "engine/effects/foliage/FoliageManager.h"
#include "engine/reflection/ClassManager.h"
#include "tests/engine/effects/FoliageSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

// Serves each input as a virtual foliage file, loads it, and walks every resulting grid at both
// detail levels from an eye 5 m short of the grid's origin. The managers are set up once per
// process and shared by all inputs, so each run ends by resetting the graph and removing the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = []
    {
        GClassManager.Init();
        CFoliageManager::RegisterClasses();
        GFoliageManager.Init();
        // Shutdown runs at process exit, in the reverse order of the setup.
        std::atexit(
            []
            {
                GFoliageManager.Shutdown();
                GClassManager.Shutdown();
            });
        return true;
    }();
    (void)ready;
    // Inputs over 1 MiB are skipped.
    if (size > (1u << 20))
        return 0;
    const String fileName("fuzz\\level.fol");
    GFileSystem.SetVirtualFile(fileName, reinterpret_cast<const char*>(data), uint32_t(size));
    // Load takes the name without the extension.
    GFoliageManager.Load(String("fuzz\\level"));
    std::vector<ParticleInstancingVertex> vertices(256);
    for (const CQuadTree* tree : GFoliageManager.GetFoliageGraph()->m_quadTrees)
    {
        const Vec3 eye(float(tree->m_originX) * CQuadTree::BLOCK_SIZE,
                       float(tree->m_originY) * CQuadTree::BLOCK_SIZE - 5.0f, 1.0f);
        for (int lod = 0; lod < 2; ++lod)
        {
            CQuadTree::STraverseParams params = FoliageTest::LookAlongY(eye, 200.0f, EFoliageScaling::Dissolve);
            params.m_lod = lod;
            int written = 0;
            // The budget equals the buffer's size and starts afresh for each walk, so the
            // traversal may fill the buffer but not pass its end.
            unsigned remaining = unsigned(vertices.size());
            SIMDBox bounds = FoliageTest::EmptyBounds();
            tree->Traverse(params, vertices.data(), written, remaining, bounds);
        }
    }
    GFoliageManager.Reset();
    GFileSystem.RemoveVirtualFile(fileName);
    return 0;
}
