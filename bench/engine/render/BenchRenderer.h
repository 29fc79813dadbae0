#pragma once
// The renderer started for a benchmark program as the game starts it: the
// default textures in memory, a windowed mode of the given size, the device
// and the build's sample shaders with the system shaders in their slots.
// Stop releases the shaders and shuts the renderer down; the job system
// must run meanwhile (the last frame is a render job).
//
// Thread-safety: main thread.
#include "core/files/FileSystem.h"
#include "engine/console/CVar.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/GLContext.h"
#include "engine/render/Render.h"
#include "engine/render/RenderVars.h"
#include "tests/engine/render/SampleShaders.h"
#include "tools/texwriter/TextureWriter.h"

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace BenchRenderer
{
// An in-memory texture file under a short name of the texture repository.
inline void AddDefaultTexture(const char* name, bool cube)
{
    const std::vector<uint8_t> bytes = TextureWriter::SolidDDS(4, cube, TextureWriter::SColour{});
    const String path = String("textures\\") + name + ".dds";
    GFileSystem.SetVirtualFile(path, reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
    CPath value;
    value.Set(path);
    GFileSystem.GetRepo(GLOBAL_REPO_TEXTURE).Insert(String(name), value);
}

inline bool Start(unsigned width, unsigned height)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    AddDefaultTexture("black", false);
    AddDefaultTexture("black_cube", true);
    VFullscreen.ForceSet(0);
    VWindowFixedSize.ForceSet(0);
    VWindowWidth.ForceSet(static_cast<int>(width));
    VWindowHeight.ForceSet(static_cast<int>(height));
    GRender.Init();
    if (!GRender.m_window || !GGFXDriver.GetContext() || !SampleShaders::Load())
        return false;
    CGLContextGrab grab;
    SampleShaders::InstallSystemShaders();
    return true;
}

inline void Stop()
{
    {
        CGLContextGrab grab;
        SampleShaders::Release();
    }
    GRender.RenderThreadSync(true);
    GRender.Shutdown();
}
} // namespace BenchRenderer
