// Fuzz target of the rain-map reader: any bytes as the level's rain map file
// either load whole (the grid as large as the file says, every cell read;
// bytes after the cells are left alone) or
// leave no map; the queries then stay within the grid.
#include "core/files/FileSystem.h"
#include "engine/effects/particles/RainMap.h"
#include "tests/support/TestWorld.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 22)
        return 0;
    // The map is read while a world exists, as in play; it lives as long as
    // the process. A world without a level has an empty map path: the file is
    // the extension alone.
    static CTestWorld* const world = new CTestWorld();
    (void)world;
    const String path(CRainMap::RAIN_MAP_EXT);
    GFileSystem.SetVirtualFile(path, reinterpret_cast<const char*>(data), uint32_t(size));
    {
        CRainMap map;
        map.m_rainMapUsed = map.m_enabled = true;
        map.m_userBox = Box(Vec3(0.0f, 0.0f, 0.0f), Vec3(10.0f, 10.0f, 10.0f));
        map.Load();
        const uint64_t cells = uint64_t(map.GetCellCountX()) * map.GetCellCountY();
        // Bytes after the cells are not read.
        if (cells != 0 && (cells != map.m_cells.Count() || size < CRainMap::HEADER_SIZE + 2 * cells))
            std::abort();
        for (float x = -1.0f; x <= 11.0f; x += 0.5f)
            map.IsRaining(Vec3(x, 10.0f - x, 3.0f));
    }
    GFileSystem.RemoveVirtualFile(path);
    return 0;
}
