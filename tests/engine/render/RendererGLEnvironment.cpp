#include "tests/engine/render/RendererGLEnvironment.h"

#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "engine/console/CVar.h"
#include "engine/jobs/JobSystem.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/Render.h"
#include "engine/render/RenderVars.h"
#include "tools/texwriter/TextureWriter.h"
#include "tests/engine/render/SampleShaders.h"

#include <SDL.h>

namespace
{
CTestRenderHost GHost;
bool GStarted = false;
std::string GStartLog;

class CCapturedLog : public CLog
{
public:
    CCapturedLog() { SetMask(0xF); }
    void Write(const char*, eLogSystemPriority, const char* text, const char*) override { m_text += text; }
    std::string m_text;
};

// An in-memory texture file under a short name of the texture repository.
void AddDefaultTexture(const char* name, bool cube)
{
    const std::vector<uint8_t> bytes = TextureWriter::SolidDDS(4, cube, TextureWriter::SColour{});
    const String path = String("textures\\") + name + ".dds";
    GFileSystem.SetVirtualFile(path, reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
    CPath value;
    value.Set(path);
    GFileSystem.GetRepo(GLOBAL_REPO_TEXTURE).Insert(String(name), value);
}

const bool GRegistered = (::testing::AddGlobalTestEnvironment(new RendererGLEnvironment), true);
} // namespace

void RendererGLEnvironment::SetUp()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return;
    AddDefaultTexture("black", false);
    AddDefaultTexture("black_cube", true);
    GRenderHost.Install(GHost);
    VFullscreen.ForceSet(0);
    VWindowFixedSize.ForceSet(0);
    VWindowWidth.ForceSet(static_cast<int>(Width));
    VWindowHeight.ForceSet(static_cast<int>(Height));

    CCapturedLog capture;
    GLogSystem.TraceLog(&capture);
    GRender.Init();
    GLogSystem.UnTraceLog(&capture);
    GStartLog = capture.m_text;
    GStarted = GRender.m_window != nullptr && GGFXDriver.GetContext() != nullptr;
    if (GStarted)
    {
        CGLContextGrab grab;
        SampleShaders::InstallSystemShaders();
    }
}

void RendererGLEnvironment::TearDown()
{
    if (GStarted)
    {
        CGLContextGrab grab;
        SampleShaders::Release();
    }
    if (GStarted)
    {
        // The last frame runs as a render job: on the job system the suites
        // that draw started, else on one started for it.
        const bool startJobs = !GJobSystem.IsStarted();
        if (startJobs)
            GJobSystem.Init();
        GRender.RenderThreadSync(true);
        if (startJobs)
            GJobSystem.Shutdown();
        GRender.Shutdown();
    }
    GStarted = false;
    GRenderHost.Reset();
    // SDL's video stays up: quitting it unloads the GL driver, whose
    // remaining allocations could then not be told apart by library.
}

bool RendererGLEnvironment::Started() { return GStarted; }
CTestRenderHost& RendererGLEnvironment::Host() { return GHost; }
const std::string& RendererGLEnvironment::StartLog() { return GStartLog; }
