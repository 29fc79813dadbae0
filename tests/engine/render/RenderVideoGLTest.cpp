// The window, device and video modes on the device started by CRender::Init.
#include "engine/console/CVar.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/Render.h"
#include "engine/render/RenderVars.h"
#include "tests/engine/render/RendererGLEnvironment.h"

#include <SDL.h>

#include <cstring>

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
    for (const SAttributeCase& c : cases)
    {
        int value = -1;
        const int result = SDL_GL_GetAttribute(c.attribute, &value);
        // A core context has no depth attachment to ask about: the query
        // fails and reports 0 bits.
        if (c.attribute != SDL_GL_DEPTH_SIZE)
            EXPECT_EQ(result, 0) << c.name;
        EXPECT_EQ(value, c.expected) << c.name;
    }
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
    EXPECT_EQ(GRender.m_windowWidth, RendererGLEnvironment::Width);
    EXPECT_EQ(GRender.m_windowHeight, RendererGLEnvironment::Height);
    EXPECT_EQ(VFullscreenMonitor.GetInt(), 0) << "forced to 0 at start-up";
    const std::string& log = RendererGLEnvironment::StartLog();
    EXPECT_NE(log.find("Render initialize...\n"), std::string::npos);
    EXPECT_NE(log.find("Safe region. x: 0 y: 0 w: 1280 h: 720\n"), std::string::npos);
    EXPECT_EQ(log.find("SDL ERROR"), std::string::npos) << log;
}

} // namespace
