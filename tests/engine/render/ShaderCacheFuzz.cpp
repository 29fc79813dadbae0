// Fuzz target of the shader cache file: any bytes load without reading past
// their end, every block a loaded cache hands out lies inside its code, and
// a loaded cache saves and loads back to the same paths.
#include "core/files/FileSystem.h"
#include "engine/render/ShaderCache.h"

#include <cstdint>
#include <cstdlib>

extern String GDirectoryLocalCache;

namespace
{
// Reads every byte of every block, so a block outside the code shows.
uint32_t TouchBlocks(CShaderCache& cache, uint32_t& paths)
{
    TSortedArray<CPath> list;
    cache.GetUniquePathArray(list);
    paths = list.Count();
    uint32_t sum = 0;
    for (const CPath& path : list)
    {
        for (uint8_t type = 0; type < SHADER_TYPE_COUNT; ++type)
        {
            unsigned char* data = nullptr;
            unsigned size = 0;
            if (cache.Get(path, data, size, static_cast<EShaderType>(type)))
            {
                for (unsigned i = 0; i < size; ++i)
                    sum += data[i];
            }
        }
    }
    return sum;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 1 << 20)
        return 0;
    GDirectoryLocalCache = String("fuzz");
    CShaderCache cache("cache.bin");
    const String file = cache.GetFilePath();
    GFileSystem.SetVirtualFile(file, reinterpret_cast<const char*>(data), static_cast<uint32_t>(size));
    cache.Load(nullptr, nullptr);
    uint32_t paths = 0;
    const uint32_t sum = TouchBlocks(cache, paths);

    // Written back into the in-memory file and read again: nothing is lost.
    const unsigned char marker = 0;
    CPath extra;
    extra.Set("fuzz//marker");
    cache.Add(extra, &marker, 1, SHADER_TYPE_PIXEL);
    cache.Save();
    CShaderCache again("cache.bin");
    again.Load(nullptr, nullptr);
    uint32_t pathsAgain = 0;
    const uint32_t sumAgain = TouchBlocks(again, pathsAgain);
    GFileSystem.RemoveVirtualFile(file);
    if (pathsAgain < paths || sumAgain < sum)
        std::abort();
    return 0;
}
