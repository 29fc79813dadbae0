/*
 * Exercises the OpenGL driver, partly on a live device and partly through static helpers fed with
 * made-up values. The device tests share the one GGFXDriver and the start-up log, displays and
 * modes that GLDeviceEnvironment holds, so a test that changes the driver's window or samplers
 * must put them back itself. Direct GL calls need the context held on this thread, through a
 * scoped CGLContextGrab or a GrabContext and ReleaseContext pair. Several tests then check that
 * the driver's own grabs and releases balance.
 */
#include "engine/console/CVar.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/GLContext.h"
#include "engine/render/GLInit.h"
#include "engine/render/GLObjects.h"
#include "core/log/Log.h"
#include "engine/render/RenderVars.h"
#include "tests/engine/render/GLDeviceFixture.h"
#include "tests/support/GlobalStateTest.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// The settings the tests change are put back after each.
using GFXDriver = CGlobalStateTest;

TEST_F(GFXDriver, StartUpLogsTheDriverInformation)
{
    REQUIRE_GL_DEVICE();
    const std::string& log = GLDeviceEnvironment::StartLog();
    for (const char* line : {"OGL: Vendor - ", "OGL: Renderer - ", "OGL: Version - ", "OGL: Extensions - "})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    EXPECT_EQ(log.find("Failed to initialize GLEW"), std::string::npos);

    // The full text (the log cuts long messages): every extension, joined by
    // commas with none after the last, and one line end.
    CGLContextGrab grab;
    // The caller owns the returned array, so it is copied into a string and freed with delete[]
    // before the first assertion can leave the test.
    char* info = GLGetInfo();
    const std::string text = info;
    delete[] info;
    const size_t extensions = text.find("OGL: Extensions - ");
    ASSERT_NE(extensions, std::string::npos);
    EXPECT_GT(text.size(), 2048u) << "the text did not grow past its first buffer";
    EXPECT_NE(text.find("GL_ARB_sampler_objects", extensions), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
    EXPECT_NE(text[text.size() - 2], ',');
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    // N names joined by commas hold N - 1 commas. Counting starts at the extensions line because
    // the vendor or renderer text above it may hold commas of its own.
    EXPECT_EQ(std::count(text.begin() + extensions, text.end(), ','), count - 1);

    // The log took all of it, in messages that each end their line (the
    // extension list is longer than one message).
    EXPECT_TRUE(GLDeviceEnvironment::StartLogLinesEnded());
    const size_t logged = log.find("OGL: Extensions - ");
    // The logged copy has extra line ends where one message stops and the next starts. The 16
    // spare characters make room for them; once they are erased, both sides are compared without
    // the text's own final line end, hence the - 1.
    std::string joined = log.substr(logged, text.size() - extensions + 16);
    joined.erase(std::remove(joined.begin(), joined.end(), '\n'), joined.end());
    EXPECT_EQ(joined.substr(0, text.size() - extensions - 1), text.substr(extensions, text.size() - extensions - 1));
}

TEST_F(GFXDriver, ListsTheDisplaysAndTheirModes)
{
    REQUIRE_GL_DEVICE();
    TDynArray<SAdapter>& adapters = GLDeviceEnvironment::Adapters();
    ASSERT_GE(adapters.Count(), 1u);
    EXPECT_GT(adapters[0].m_desktopWidth, 0u);
    // Every display SDL reports can carry a full-screen window.
    for (const SAdapter& adapter : adapters)
        EXPECT_TRUE(adapter.m_attached);
    // An empty mode list passes, as does a mode with no refresh rates, which is how an unknown
    // rate is listed.
    for (uint32_t i = 0; i < GLDeviceEnvironment::Modes().Count(); ++i)
    {
        const SDeviceMode& mode = GLDeviceEnvironment::Modes()[i];
        EXPECT_LT(mode.m_adapter, adapters.Count());
        EXPECT_GE(mode.m_width, 1024u);
        for (const SRefreshRate& rate : mode.m_refreshRates)
            EXPECT_GT(rate.m_numerator, 0u) << "an unknown rate was listed";
    }
}

TEST_F(GFXDriver, DisplayModesGroupByTheLastEntry)
{
    struct SCase
    {
        int m_width, m_height, m_rate;
        Uint32 m_format;
    };
    // Narrow and 3-byte modes are skipped; a repeated rate is kept once; an
    // unknown rate (0) lists the mode without a rate; a size met again after
    // another one starts a new entry.
    const SCase cases[] = {{800, 600, 60, SDL_PIXELFORMAT_RGB888},  {1280, 720, 60, SDL_PIXELFORMAT_RGB888},
                           {1280, 720, 60, SDL_PIXELFORMAT_RGB888}, {1280, 720, 50, SDL_PIXELFORMAT_ARGB8888},
                           {1280, 720, 0, SDL_PIXELFORMAT_RGB888},  {1280, 720, 30, SDL_PIXELFORMAT_RGB24},
                           {1600, 900, 0, SDL_PIXELFORMAT_RGB888},  {1600, 900, 75, SDL_PIXELFORMAT_RGB888},
                           {1920, 1080, 0, SDL_PIXELFORMAT_RGB888}, {1280, 720, 60, SDL_PIXELFORMAT_RGB888}};
    // Traced: 800 is too narrow; 1280x720 opens entry 0 with 60, drops the second 60, adds 50
    // despite the other 4-byte format, and gains nothing from rate 0 or the 3-byte mode. 1600x900
    // opens entry 1 without a rate, then takes 75. 1920x1080 opens entry 2, so the closing
    // 1280x720 no longer matches the last entry and opens entry 3.
    TDynArray<SDeviceMode> modes;
    for (const SCase& c : cases)
        CGFXDriverOpenGL::AddDisplayMode(modes, 0,
                                         SDL_DisplayMode{c.m_format, c.m_width, c.m_height, c.m_rate, nullptr});
    ASSERT_EQ(modes.Count(), 4u);
    EXPECT_EQ(modes[0].m_width, 1280u);
    ASSERT_EQ(modes[0].m_refreshRates.Count(), 2u);
    EXPECT_EQ(modes[0].m_refreshRates[0].m_numerator, 60u);
    EXPECT_EQ(modes[0].m_refreshRates[1].m_numerator, 50u);
    EXPECT_EQ(modes[0].m_refreshRates[1].m_denominator, 1u);
    EXPECT_EQ(modes[1].m_width, 1600u);
    ASSERT_EQ(modes[1].m_refreshRates.Count(), 1u);
    EXPECT_EQ(modes[1].m_refreshRates[0].m_numerator, 75u);
    EXPECT_EQ(modes[2].m_width, 1920u);
    EXPECT_EQ(modes[2].m_refreshRates.Count(), 0u);
    EXPECT_EQ(modes[3].m_width, 1280u);

    // The last entry is already 1280x720 at 60 on display 0, so only the display number can keep
    // this mode apart.
    CGFXDriverOpenGL::AddDisplayMode(modes, 1, SDL_DisplayMode{SDL_PIXELFORMAT_RGB888, 1280, 720, 60, nullptr});
    EXPECT_EQ(modes.Count(), 5u) << "a mode of another display joined the last display's entry";
}

TEST_F(GFXDriver, AnisotropyFollowsTheSetting)
{
    // With a maximum of 16 the expected levels fit 1 + 15 * setting / 4, rounded: setting 1 gives
    // 4.75, so 5, and setting 3 gives 12.25, so 12. Settings below 0 or above 4 give the end
    // values.
    const int expected[][2] = {{-1, 1}, {0, 1}, {1, 5}, {2, 9}, {3, 12}, {4, 16}, {7, 16}};
    for (const auto& row : expected)
        EXPECT_EQ(CGFXDriverOpenGL::AnisotropyLevel(16.0f, row[0]), row[1]) << "setting " << row[0];
}

TEST_F(GFXDriver, SamplersAreRemadeForTheAnisotropySetting)
{
    REQUIRE_GL_DEVICE();
    float deviceMaximum = 1.0f;
    {
        // The grab ends with this block; held any longer, it would make the final check for a
        // released context fail.
        CGLContextGrab grab;
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &deviceMaximum);
    }
    const int saved = VAnisotropy.GetInt();
    for (int setting : {0, 4})
    {
        VAnisotropy.ForceSet(setting);
        GGFXDriver.OnRenderCVarChanged();
        const float level = static_cast<float>(CGFXDriverOpenGL::AnisotropyLevel(deviceMaximum, setting));
        for (unsigned state = 0; state < SS_COUNT; ++state)
        {
            const GLSampler* sampler = GGFXDriver.GetSampler(static_cast<ESamplerState>(state));
            ASSERT_NE(sampler, nullptr);
            // Relies on the enum order: states up to SS_ANISOTROPIC_CLAMP follow the setting, and
            // those after it stay at 1.
            EXPECT_EQ(sampler->m_maxAnisotropy, state <= SS_ANISOTROPIC_CLAMP ? level : 1.0f) << state;
        }
    }
    // The samplers belong to the shared driver, so they are rebuilt for the saved value as well.
    VAnisotropy.ForceSet(saved);
    GGFXDriver.OnRenderCVarChanged();
    EXPECT_FALSE(GGFXDriver.GetContext()->IsContextCurrent()) << "the sampler rebuild kept the context";
}

TEST_F(GFXDriver, FramesPresentTheBackBufferAndReleaseTheContext)
{
    REQUIRE_GL_DEVICE();
    GLContext& context = *GGFXDriver.GetContext();
    const uint32_t before = GGFXDriver.GetFrameCounter();
    // The frame bracket does not read its render target argument.
    alignas(16) unsigned char unusedTarget[64] = {};
    CRenderTargetOpenGL& backBuffer = *reinterpret_cast<CRenderTargetOpenGL*>(unusedTarget);
    CCapturedLog log;
    // The log system now refers to a local object, so UnTraceLog must run before the test returns;
    // the loop therefore uses no ASSERT, which would return early.
    GLogSystem.TraceLog(&log);
    // Channels of 0 and 255 become exactly 0.0 and 1.0, so the pixels can be compared exactly, and
    // a different colour per frame exposes a stale image.
    const unsigned char colours[3][3] = {{0, 255, 0}, {255, 0, 0}, {0, 0, 255}};
    for (const auto& colour : colours)
    {
        VVsync.ForceSet(colour[0] ? 1 : 0); // toggled every frame
        // This outer grab keeps the context current after EndFrame gives up the frame's own, which
        // the pixel read and the framebuffer deletion below need.
        context.GrabContext();
        GGFXDriver.BeginFrame(backBuffer);
        // Draw a colour into the back-buffer texture; the present scales it to the window.
        GLFramebuffer* target = GLCreateFramebuffer();
        glBindFramebuffer(GL_FRAMEBUFFER, target->m_name);
        GLSetFramebufferAttachment(target, GL_COLOR_ATTACHMENT0, GGFXDriver.GetBackBufferTexture());
        glClearColor(colour[0] / 255.0f, colour[1] / 255.0f, colour[2] / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        GGFXDriver.EndFrame();
        EXPECT_TRUE(context.IsContextCurrent()) << "EndFrame released more than the frame's own grab";
        // Mesa's software swap leaves the presented image in the back buffer.
        unsigned char pixel[4] = {};
        glReadPixels(300, 200, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        EXPECT_EQ(std::vector<unsigned char>(pixel, pixel + 3), std::vector<unsigned char>(colour, colour + 3));
        GLDeleteFramebuffer(target);
        context.ReleaseContext(false);
    }
    GLogSystem.UnTraceLog(&log);
    EXPECT_EQ(GGFXDriver.GetFrameCounter(), before + 3);
    EXPECT_FALSE(context.IsContextCurrent());
    // Where the swap interval cannot be set, the failure is logged once.
    const std::string message = "OGL: Vsync cannot be set because SDL_GL_SetSwapInterval failed.\n";
    size_t count = 0;
    for (size_t at = log.m_text.find(message); at != std::string::npos; at = log.m_text.find(message, at + 1))
        ++count;
    // Zero is accepted too, for systems where the interval can be set. The setting goes 0, 1, 0
    // over the frames, so a message per attempt would exceed one.
    EXPECT_LE(count, 1u);
}

TEST_F(GFXDriver, SecondContextCreationOnlyStoresTheWindow)
{
    REQUIRE_GL_DEVICE();
    GLContext* context = GGFXDriver.GetContext();
    SDL_Window* window = GGFXDriver.GetWindow();
    SDL_Window* other = SDL_CreateWindow("other", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(other, nullptr);
    GGFXDriver.CreateGLContext(other, GLDeviceEnvironment::Adapters(), 0);
    EXPECT_EQ(GGFXDriver.GetContext(), context);
    EXPECT_EQ(GGFXDriver.GetWindow(), other);
    // Hands the first window back before the other is destroyed; otherwise the shared driver would
    // keep a pointer to a dead window.
    GGFXDriver.CreateGLContext(window, GLDeviceEnvironment::Adapters(), 0);
    SDL_DestroyWindow(other);
}
