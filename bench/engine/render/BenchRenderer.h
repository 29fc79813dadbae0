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
#include "tests/engine/render/GLCallCounter.h"
#include "tests/engine/render/SampleShaders.h"
#include "tools/texwriter/TextureWriter.h"

#include <GL/glew.h>
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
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

// The driver's buffer writes (glBufferData, glBufferSubData) counted since
// the counter's last reset.
inline int64_t CountedBufferWrites()
{
    const SGLCallCounts& c = GLCallCounter::Counts();
    return int64_t(c.m_bufferData) + c.m_bufferSubData;
}

// The GL binds, state changes and buffer writes counted since the counter's
// last reset.
inline int64_t CountedCalls()
{
    const SGLCallCounts& c = GLCallCounter::Counts();
    return c.m_bindBuffer + c.m_bindBufferBase + c.m_bindVertexArray + c.m_useProgram + c.m_blendFuncSeparate +
           c.m_bindFramebuffer + c.m_genFramebuffers + c.m_bindSampler + c.m_activeTexture + CountedBufferWrites();
}

// One side of a peer pair with its GL calls counted: Draw resets the
// counter, draws and adds what it counted.
struct SCountedSide
{
    template <class FDraw>
    void Draw(FDraw&& draw)
    {
        GLCallCounter::Reset();
        draw();
        calls += CountedCalls();
        bufferWrites += CountedBufferWrites();
        ++draws;
    }

    // The side's GL calls and buffer writes per draw, as counters named
    // <name>_gl_calls and <name>_gl_buffer_writes.
    void Report(benchmark::State& state, const char* name) const
    {
        const double n = draws > 0 ? double(draws) : 1.0;
        state.counters[std::string(name) + "_gl_calls"] = double(calls) / n;
        state.counters[std::string(name) + "_gl_buffer_writes"] = double(bufferWrites) / n;
    }

    int64_t calls = 0;
    int64_t bufferWrites = 0;
    int64_t draws = 0;
};

// What the frame just drawn held: its fragments and its lights.
struct SFrameContents
{
    uint32_t fragments = 0;
    uint32_t lights = 0;

    static SFrameContents OfLastFrame()
    {
        const CRenderList& list = GRender.GetReadList();
        SFrameContents contents;
        for (const CFragmentListMT& fragments : list.m_fragmentLists)
            contents.fragments += fragments.m_fragments.Count();
        contents.lights = list.m_lights.Count();
        return contents;
    }
};

} // namespace BenchRenderer
