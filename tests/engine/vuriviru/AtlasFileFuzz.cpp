// Fuzz target of the atlas descriptions: the first byte picks the format
// ('h' for ".hat", anything else ".tai"), the rest is the description, read
// over the fake render side with two 16 × 16 textures to be named. Any
// bytes end in an atlas with no entry of an empty name (the sanitizers
// watch the scanning);
// tokens of any length are skipped, never copied past their bounds.

#include "core/base/Path.h"
#include "core/files/FileSystem.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/vuriviru/VuriviruAtlas.h"
#include "tests/engine/resource/FakeResourceRender.h"
#include "tests/engine/resource/LooseTextures.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{
CFakeResourceRender& Render()
{
    static CFakeResourceRender render;
    static const bool installed = (GResourceRender.Install(render), true);
    (void)installed;
    return render;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 1 << 16)
        return 0;
    CFakeResourceRender& render = Render();
    CLooseTextures textures;
    textures.Add(render, "_ui_atlas", 16, 16);
    textures.Add(render, "hud", 16, 16);
    const char* name = data[0] == 'h' ? "fuzz.hat" : "fuzz.tai";
    const String path = GFileSystem.GetDataFolder() + "\\textures\\" + name;
    GFileSystem.SetVirtualFile(path, reinterpret_cast<const char*>(data + 1), static_cast<uint32_t>(size - 1));
    {
        VuriviruAtlasPtr atlas(new CVuriviruAtlas);
        atlas->Recreate(String(name));
        for (const auto& entry : atlas->m_entries)
            if (entry.first.IsEmpty())
                std::abort();
    }
    GFileSystem.RemoveVirtualFile(path);
    // A description may name any texture; what it named stays registered
    // with the manager until it shuts down.
    textures.Release();
    GTexRes.Shutdown();
    return 0;
}
