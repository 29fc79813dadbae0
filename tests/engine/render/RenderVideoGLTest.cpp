// The window, device and video modes on the device started by CRender::Init.
#include "core/log/Log.h"
#include "core/files/FileSystem.h"
#include "core/log/LogOutput.h"
#include "engine/console/CVar.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLObjects.h"
#include "tests/support/RenderInternals.h"
#include "engine/render/RenderVars.h"
#include "engine/resource/ResourceSystem.h"
#include "tests/engine/render/RendererGLEnvironment.h"
#include "tests/engine/render/SampleShaders.h"
#include "tests/engine/render/TestTextureObjects.h"
#include "tests/support/GlobalStateTest.h"
#include "tools/texwriter/TextureWriter.h"

#include <GL/glew.h>
#include <SDL.h>

#include <string>

namespace
{
struct SAttributeCase
{
    SDL_GLattr attribute;
    const char* name;
    int expected;
};

// The window asked for a core 3.2 context, 8 bits a channel, no depth buffer.
TEST(RenderVideoGL, WindowHasTheGLAttributesItAskedFor)
{
    REQUIRE_RENDERER();
    const SAttributeCase cases[] = {
        {SDL_GL_CONTEXT_PROFILE_MASK, "profile", SDL_GL_CONTEXT_PROFILE_CORE},
        {SDL_GL_CONTEXT_MAJOR_VERSION, "major", 3},
        {SDL_GL_CONTEXT_MINOR_VERSION, "minor", 2},
        {SDL_GL_RED_SIZE, "red", 8},
        {SDL_GL_GREEN_SIZE, "green", 8},
        {SDL_GL_BLUE_SIZE, "blue", 8},
        {SDL_GL_ALPHA_SIZE, "alpha", 8},
        {SDL_GL_BUFFER_SIZE, "buffer", 32},
        {SDL_GL_DOUBLEBUFFER, "double buffer", 1},
        {SDL_GL_DEPTH_SIZE, "depth", 0},
        {SDL_GL_ACCELERATED_VISUAL, "accelerated", 1},
    };
    CGLContextGrab grab; // SDL reads them from the current context
    // ... and from the window's framebuffer, which a drawn frame leaves unbound.
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetError();
    for (const SAttributeCase& c : cases)
    {
        int value = -1;
        const int result = SDL_GL_GetAttribute(c.attribute, &value);
        // A core context has no depth attachment to ask about: the query
        // fails and reports 0 bits.
        if (c.attribute != SDL_GL_DEPTH_SIZE)
        {
            EXPECT_EQ(result, 0) << c.name;
        }
        EXPECT_EQ(value, c.expected) << c.name;
    }
    SDL_ClearError(); // the depth query's, which the next window set-up would log
    glGetError();
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(framebuffer));
}

TEST(RenderVideoGL, WindowIsTitledAndHandedToTheApplication)
{
    REQUIRE_RENDERER();
    EXPECT_STREQ(SDL_GetWindowTitle(GRender.m_window), "Vexmoor");
    EXPECT_EQ(RendererGLEnvironment::Host().m_window, GRender.m_window);
    EXPECT_EQ(GGFXDriver.GetWindow(), GRender.m_window);
    const Uint32 flags = SDL_GetWindowFlags(GRender.m_window);
    EXPECT_NE(flags & SDL_WINDOW_OPENGL, 0u);
    EXPECT_EQ(flags & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u) << "windowed at start-up";
    EXPECT_NE(flags & SDL_WINDOW_SHOWN, 0u) << "shown once the context is made";
    EXPECT_GE(RendererGLEnvironment::Host().m_windowUpdates, 1);
}

TEST(RenderVideoGL, StartUpUsesTheWindowedSize)
{
    REQUIRE_RENDERER();
    EXPECT_EQ(GRender.m_outputWidth, RendererGLEnvironment::Width);
    EXPECT_EQ(GRender.m_outputHeight, RendererGLEnvironment::Height);
    EXPECT_EQ(GRender.m_renderWidth, GRender.m_outputWidth);
    EXPECT_EQ(GRender.m_renderHeight, GRender.m_outputHeight);
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(GRender.m_window, &windowWidth, &windowHeight);
    EXPECT_EQ(uint32_t(windowWidth), RendererGLEnvironment::Width);
    EXPECT_EQ(uint32_t(windowHeight), RendererGLEnvironment::Height);
    EXPECT_EQ(VFullscreenMonitor.GetInt(), 0) << "forced to 0 at start-up";
    const std::string& log = RendererGLEnvironment::StartLog();
    EXPECT_NE(log.find("Render initialize...\n"), std::string::npos);
    EXPECT_NE(log.find("Safe region. x: 0 y: 0 w: 1280 h: 720\n"), std::string::npos);
    EXPECT_EQ(log.find("SDL ERROR"), std::string::npos) << log;
}

// A restart applies a new windowed size without a new window or context.
class RenderVideoRestartGL : public CGlobalStateTest
{
protected:
    void TearDown() override
    {
        if (m_object)
        {
            m_object->m_loaded.Destroy();
            m_object->m_renderTarget = CTextureObject::NoRenderTarget;
            m_object->Discard();
        }
        VWindowWidth.ForceSet(static_cast<int>(RendererGLEnvironment::Width));
        VWindowHeight.ForceSet(static_cast<int>(RendererGLEnvironment::Height));
        if (RendererGLEnvironment::Started())
            GRender.VideoModeRestart(false);
        CGlobalStateTest::TearDown();
    }

    CTextureObject* m_object = nullptr;
};

TEST_F(RenderVideoRestartGL, RestartRecreatesTheTargetsAtTheNewSize)
{
    REQUIRE_RENDERER();
    // A texture object showing a target, in a free slot of the table.
    for (uint32_t slot = 1; slot < GRender.m_textures.Count() && !m_object; ++slot)
    {
        if (!GRender.m_textures[slot].m_flags.IsInUse())
            m_object = &GRender.m_textures[slot];
    }
    if (!m_object)
    {
        GRender.m_textures.PushBack(CTextureObject());
        m_object = &GRender.m_textures[GRender.m_textures.Count() - 1];
    }
    QZSys::AtomicExchange32(&m_object->m_flags.m_inUse, 1);
    m_object->m_renderTarget = RT_Lighting;
    GRender.RefreshRenderTargetTexture(*m_object);

    SDL_Window* window = GRender.m_window;
    GLContext* context = GGFXDriver.GetContext();
    const int updates = RendererGLEnvironment::Host().m_windowUpdates;
    VWindowWidth.ForceSet(1024);
    VWindowHeight.ForceSet(600);
    GRender.VideoModeRestart(false);

    EXPECT_EQ(GRender.m_window, window);
    EXPECT_EQ(GGFXDriver.GetContext(), context);
    EXPECT_EQ(GRender.m_outputWidth, 1024u);
    EXPECT_EQ(GRender.m_outputHeight, 600u);
    EXPECT_EQ(GGFXDriver.GetBackBufferTexture()->m_width, 1024u);
    EXPECT_EQ(GRender.m_renderTargets[RT_BackBuffer].GetTexture(), GGFXDriver.GetBackBufferTexture());
    const struct
    {
        ERenderTargets target;
        uint32_t width, height;
    } cases[] = {
        {RT_BackBuffer, 1024, 600}, {RT_Lighting, 1024, 600}, {RT_Half20, 512, 300}, {RT_Vuriviru, 2048, 1024}};
    for (const auto& c : cases)
    {
        const CRenderTargetOpenGL& target = GRender.m_renderTargets[c.target];
        ASSERT_NE(target.GetTexture(), nullptr) << c.target;
        EXPECT_EQ(target.GetTexture()->m_width, c.width) << c.target;
        EXPECT_EQ(target.GetTexture()->m_height, c.height) << c.target;
    }
    EXPECT_EQ(m_object->m_view, GRender.m_renderTargets[RT_Lighting].GetTexture());
    EXPECT_EQ(m_object->m_textureInfo.width, 1024u);
    EXPECT_EQ(m_object->m_textureInfo.height, 600u);

    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window, &width, &height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 600);
    EXPECT_EQ(RendererGLEnvironment::Host().m_windowUpdates, updates + 1) << "input re-reads the window";
}
class CLogCapture : public CLog
{
public:
    CLogCapture() { SetMask(0xF); }
    void Write(const char*, eLogSystemPriority, const char* text, const char*) override { m_text += text; }
    std::string m_text;
};

// Reconfiguring the window logs a pending SDL error once and clears it; the
// position settings are logged but never move an existing window.
TEST(RenderVideoWindowGL, ReconfigurationLogsAndClearsSDLErrors)
{
    REQUIRE_RENDERER();
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(GRender.m_window, &x, &y);
    CLogCapture log;
    GLogSystem.TraceLog(&log);
    SDL_SetError("left over");
    GRender.InitWindow();
    GRender.InitWindow();
    GLogSystem.UnTraceLog(&log);

    EXPECT_STREQ(SDL_GetError(), "");
    EXPECT_EQ(log.m_text.find("SDL ERROR: left over\n"), log.m_text.rfind("SDL ERROR: left over\n")) << log.m_text;
    EXPECT_NE(log.m_text.find("SDL ERROR: left over\n"), std::string::npos) << log.m_text;
    EXPECT_NE(log.m_text.find("window @100,100\n"), std::string::npos) << log.m_text;
    int afterX = 0;
    int afterY = 0;
    SDL_GetWindowPosition(GRender.m_window, &afterX, &afterY);
    EXPECT_EQ(afterX, x);
    EXPECT_EQ(afterY, y);
    EXPECT_FALSE(GRender.m_windowWasFullscreen);
}
struct SNewWindowCase
{
    const char* name;
    bool safeMode;
    int useSteam;
    int fixedSize;
    int positionX, positionY;
    const char* title;
    bool resizable;
    int x, y; // where it opens; Centred: 640 x 480 in the middle of the first display
};
constexpr int Centred = -1;

// A second window made the way start-up makes the first: title, flags and
// position from the settings. The driver presents to the first one again
// afterwards.
TEST(RenderVideoWindowGL, NewWindowsFollowTheSettings)
{
    REQUIRE_RENDERER();
    const SNewWindowCase cases[] = {
        {"plain", false, 1, 0, 200, 150, "Vexmoor", false, 200, 150},
        {"safe, resizable", true, 0, 0, 5, 5, "Vexmoor - Safe Mode", true, 5, 5},
        {"fixed size", false, 0, 1, 4, -2000, "Vexmoor", false, Centred, Centred},
    };
    SDL_Rect display{};
    ASSERT_EQ(SDL_GetDisplayBounds(0, &display), 0) << SDL_GetError();
    SDL_Window* const first = GRender.m_window;
    const uint32_t width = GRender.m_outputWidth;
    const uint32_t height = GRender.m_outputHeight;
    const String useSteam = VUseSteam.GetValue();
    const String fixedSize = VWindowFixedSize.GetValue();
    const int positionX = VWindowPosX.GetInt();
    const int positionY = VWindowPosY.GetInt();
    CTestRenderHost& host = RendererGLEnvironment::Host();
    for (const SNewWindowCase& c : cases)
    {
        host.m_safeMode = c.safeMode;
        VUseSteam.ForceSet(c.useSteam);
        VWindowFixedSize.ForceSet(c.fixedSize);
        VWindowPosX.ForceSet(c.positionX);
        VWindowPosY.ForceSet(c.positionY);
        GRender.m_outputWidth = 640;
        GRender.m_outputHeight = 480;
        GRender.m_window = nullptr;
        GRender.InitWindow();
        SDL_Window* window = GRender.m_window;
        ASSERT_NE(window, nullptr) << c.name;
        EXPECT_STREQ(SDL_GetWindowTitle(window), c.title) << c.name;
        EXPECT_EQ(host.m_window, window) << c.name;
        const Uint32 flags = SDL_GetWindowFlags(window);
        EXPECT_EQ((flags & SDL_WINDOW_RESIZABLE) != 0, c.resizable) << c.name;
        EXPECT_NE(flags & SDL_WINDOW_OPENGL, 0u) << c.name;
        int x = 0;
        int y = 0;
        SDL_GetWindowPosition(window, &x, &y);
        EXPECT_EQ(x, c.x == Centred ? display.x + (display.w - 640) / 2 : c.x) << c.name;
        EXPECT_EQ(y, c.y == Centred ? display.y + (display.h - 480) / 2 : c.y) << c.name;

        GRender.m_window = first;
        host.SetWindow(first);
        GGFXDriver.CreateGLContext(first, GRender.m_adapters, GRender.m_startAdapter);
        SDL_DestroyWindow(window);
    }
    host.m_safeMode = false;
    VUseSteam.ForceSet(useSteam);
    VWindowFixedSize.ForceSet(fixedSize);
    VWindowPosX.ForceSet(positionX);
    VWindowPosY.ForceSet(positionY);
    GRender.m_outputWidth = width;
    GRender.m_outputHeight = height;
    EXPECT_EQ(GGFXDriver.GetWindow(), first);
}

// Hiding the window hands it back to nobody; the window itself stays for the
// driver's shutdown, and showing it again undoes the test.
TEST(RenderVideoWindowGL, DestroyWindowHidesItAndClearsTheApplicationsHandle)
{
    REQUIRE_RENDERER();
    CTestRenderHost& host = RendererGLEnvironment::Host();
    SDL_Window* const window = GRender.m_window;
    ASSERT_EQ(host.m_window, window);
    GRender.DestroyWindow();
    EXPECT_EQ(host.m_window, nullptr);
    EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN, 0u);
    EXPECT_EQ(GRender.m_window, window);
    SDL_ShowWindow(window);
    host.SetWindow(window);
}

// The restarting-video screen presents one frame only when its texture can
// be read; a device reset brings a new window and context that draw frames.
TEST(RenderVideoWindowGL, RecreatedDeviceShowsTheRestartScreenAndDrawsFrames)
{
    REQUIRE_RENDERER();
    const String path("textures\\hud_restarting_video.dds");
    CPath value;
    value.Set(path);
    GFileSystem.GetRepo(GLOBAL_REPO_TEXTURE).Insert(String("hud_restarting_video"), value);
    uint64_t presented = GGFXDriver.GetPresentedFrameCount();
    GRender.DrawVideoRestartScreen();
    EXPECT_EQ(GGFXDriver.GetPresentedFrameCount(), presented) << "no file, nothing drawn";

    const std::vector<uint8_t> bytes = TextureWriter::SolidDDS(4, false, TextureWriter::SColour{200, 60, 20, 255});
    GFileSystem.SetVirtualFile(path, reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
    // The sample "simple" slot installed below is made on the first context:
    // after the device is made again GL refuses its program and its release
    // (GL_INVALID_VALUE). The tests after this one share the context and
    // read its error flag, so it is cleared once the slot has gone.
    struct SClearGLErrors
    {
        ~SClearGLErrors()
        {
            if (GLContext* context = GGFXDriver.GetContext())
            {
                context->GrabContext();
                while (glGetError() != GL_NO_ERROR)
                {
                }
                context->ReleaseContext(false);
            }
        }
    } clearErrors;
    SampleShaders::CScopedSlots shaders;
    shaders.Install(&GResourceSystem.m_simpleShader, "simple");
    if (!shaders.Complete())
        GTEST_SKIP() << "no sample shaders in this tree";
    presented = GGFXDriver.GetPresentedFrameCount();
    GRender.DrawVideoRestartScreen();
    EXPECT_EQ(GGFXDriver.GetPresentedFrameCount(), presented + 1);
    // A square of a tenth of the screen's height in the middle of black:
    // 4% of the height off the centre is inside it, 6% outside.
    {
        const unsigned width = GRender.m_renderWidth;
        const unsigned height = GRender.m_renderHeight;
        GLContext* context = GGFXDriver.GetContext();
        context->GrabContext();
        GGFXDriver.SetTargets(&GRender.m_renderTargets[RT_BackBuffer], nullptr, nullptr, false);
        const std::vector<float> pixels = ReadBoundTargetFloats(width, height);
        context->ReleaseContext(false);
        const auto red = [&](int dx, int dy)
        { return pixels[(size_t(int(height / 2) + dy) * width + size_t(int(width / 2) + dx)) * 4]; };
        const int inside = int(0.04f * float(height));
        const int outside = int(0.06f * float(height));
        EXPECT_NEAR(red(0, 0), 200.0f / 255.0f, 0.02f);
        EXPECT_NEAR(red(inside, 0), 200.0f / 255.0f, 0.02f);
        EXPECT_NEAR(red(0, -inside), 200.0f / 255.0f, 0.02f);
        EXPECT_EQ(red(outside, 0), 0.0f) << "the square is corrected for the screen's aspect";
        EXPECT_EQ(red(0, outside), 0.0f);
        EXPECT_EQ(pixels[0], 0.0f) << "cleared to black";
    }

    CTestRenderHost& host = RendererGLEnvironment::Host();
    SDL_Window* const window = GRender.m_window;
    const int updates = host.m_windowUpdates;
    presented = GGFXDriver.GetPresentedFrameCount();
    GRender.RecreateDevice();
    GFileSystem.RemoveVirtualFile(path);
    ASSERT_NE(GRender.m_window, nullptr);
    ASSERT_NE(GGFXDriver.GetContext(), nullptr);
    EXPECT_EQ(GGFXDriver.GetWindow(), GRender.m_window);
    EXPECT_EQ(host.m_window, GRender.m_window) << "the application holds the new window";
    EXPECT_NE(GRender.m_window, window);
    EXPECT_EQ(host.m_windowUpdates, updates + 1) << "input re-reads the window";
    EXPECT_EQ(GGFXDriver.GetPresentedFrameCount(), presented + 1) << "the restart screen";
    ASSERT_NE(GRender.m_renderTargets[RT_BackBuffer].GetTexture(), nullptr);
    EXPECT_EQ(GRender.m_renderTargets[RT_BackBuffer].GetTexture()->m_width, GRender.m_outputWidth);
    EXPECT_NE(GRender.SystemShader(GResourceSystem.m_simpleShader), nullptr) << "shaders are loaded again";

    // A whole frame on the new device.
    GRender.ToggleRenderFrame();
    GRender.DrawFrame();
    EXPECT_EQ(GGFXDriver.GetPresentedFrameCount(), presented + 2);
}
} // namespace
