// Fuzz target of the resource configuration: any file text gives lists and
// classes whose questions are answered without reading outside them.
#include "core/files/FileSystem.h"
#include "engine/resource/ResourceSystem.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 1 << 16)
        return 0;
    GFileSystem.SetVirtualFile(String(CResourceSystem::ConfigPath), reinterpret_cast<const char*>(data),
                               static_cast<uint32_t>(size));
    CResourceSystem system;
    system.LoadConfig();
    GFileSystem.RemoveVirtualFile(String(CResourceSystem::ConfigPath));
    const uint32_t classes = system.GetTextureClasses().Count();
    for (const char* path : {"world\\rock.dds", "", "ui\\loading"})
    {
        const uint32_t textureClass = system.GetTextureClass(String(path));
        if (classes > 1 ? textureClass >= classes : textureClass != 0)
            std::abort();
        system.GetTextureClassQuality(textureClass);
    }
    return 0;
}
