// The mouse device on SDL's dummy video driver: motion becomes ESET_MOUSE
// events, relative while the cursor is locked (read from SDL's state, with
// inversion and smoothing), the motion's own position scaled to render
// pixels while it is free.
#include "engine/console/Commands.h"
#include "engine/input/Input.h"
#include "engine/render/Render.h"
#include "engine/shell/System.h"
#include "tests/support/GlobalStateTest.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace
{
// The video driver variable and the mouse settings are put back after each test.
class MouseDevice : public CGlobalStateTest
{
protected:
    void SetUp() override
    {
        CGlobalStateTest::SetUp();
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
        m_window = SDL_CreateWindow("mouse", 0, 0, 200, 100, 0);
        ASSERT_NE(m_window, nullptr) << SDL_GetError();
        m_handler = std::exchange(GSystem.m_eventHandler, nullptr);
        GSystem.m_eventsRead = GSystem.m_eventsWritten;
        GInput.m_windowActive = true;
        GInput.m_mouse = CMouseSDL2();
        m_render = {GRender.m_renderWidth, GRender.m_renderHeight};
        Warp(50, 50);
    }
    void TearDown() override
    {
        GInput.m_windowActive = false;
        GInput.m_mouse = CMouseSDL2();
        GRender.m_renderWidth = m_render.first;
        GRender.m_renderHeight = m_render.second;
        GSystem.m_eventHandler = m_handler;
        GSystem.m_eventsRead = GSystem.m_eventsWritten;
        SDL_DestroyWindow(m_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        CGlobalStateTest::TearDown();
    }

    // Moves SDL's cursor; the relative motion gathered so far is dropped.
    void Warp(int x, int y)
    {
        SDL_WarpMouseInWindow(m_window, x, y);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_GetRelativeMouseState(nullptr, nullptr);
    }
    // Moves the cursor to (x, y) and lets the device read the motion to
    // (x, y) once SDL's cursor has gone on to then (no further move by
    // default); the queued mouse events since the last call as (a, b) pairs.
    std::vector<std::pair<int, int>> Move(int x, int y, std::pair<int, int> then = {-1, -1})
    {
        SDL_WarpMouseInWindow(m_window, x, y);
        if (then.first >= 0)
            SDL_WarpMouseInWindow(m_window, then.first, then.second);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.x = x;
        event.motion.y = y;
        CMouseSDL2::MouseMoved(event);
        std::vector<std::pair<int, int>> events;
        for (CSystemEvent e = GSystem.GetEvent(); e.type != ESET_NONE; e = GSystem.GetEvent())
            if (e.type == ESET_MOUSE)
                events.emplace_back(e.value, e.pressed);
        return events;
    }

    SDL_Window* m_window = nullptr;
    CSystem::EventHandler m_handler = nullptr;
    std::pair<uint32_t, uint32_t> m_render;
};

using Events = std::vector<std::pair<int, int>>;

TEST_F(MouseDevice, RelativeMotionIsInvertedAndSmoothedOverTwoReadings)
{
    struct SCase
    {
        const char* settings;
        int dx, dy;
        int wantX, wantY;
    };
    const SCase cases[] = {
        {"s_mouse_smooth 0;s_mouse_invert 0", 3, 4, 3, 4},
        {"s_mouse_invert 1", 0, 4, 0, -4},
        {"s_mouse_smooth 1;s_mouse_invert 0", 3, 0, 1, 0}, // (3 + 0) / 2
        {"", 0, 0, 1, 0},                                  // (0 + 3) / 2
        {"", 0, 0, 0, 0},
        {"", -3, 0, -1, 0}, // (-3 + 0) / 2 rounds toward zero
    };
    CMouseSDL2 mouse;
    for (const SCase& c : cases)
    {
        GCommands.Execute(String(c.settings), CCommands::eCommandCallExecute);
        int dx = c.dx;
        int dy = c.dy;
        mouse.FilterRelative(dx, dy);
        EXPECT_EQ(dx, c.wantX) << c.settings << " " << c.dx;
        EXPECT_EQ(dy, c.wantY) << c.settings << " " << c.dy;
    }
}

// The dummy driver gives no window the mouse focus, so positions keep the
// factor 1 of an unfocused window.
TEST_F(MouseDevice, FreeCursorPositionIsQueuedButNotTheCorner)
{
    GRender.m_renderWidth = 400;
    GRender.m_renderHeight = 200;
    EXPECT_EQ(Move(20, 10), (Events{{20, 10}}));
    EXPECT_EQ(Move(0, 0), Events{});
    // Several motions read in one frame: each gives the place it reached,
    // so a click between them lands where it was made.
    EXPECT_EQ(Move(60, 40, {5, 5}), (Events{{60, 40}}));
    GInput.m_windowActive = false;
    EXPECT_EQ(Move(30, 30), Events{});
}

// The pointer over a window lands on what the renderer drew there: a
// full-screen window larger than the mode shows the mode stretched over it,
// so a button drawn at the window's centre is at the mode's centre.
TEST_F(MouseDevice, WindowPositionsAreScaledToTheRenderSize)
{
    struct SCase
    {
        uint32_t renderWidth, renderHeight;
        int windowWidth, windowHeight;
        int x, y;
        int wantX, wantY;
    };
    const SCase cases[] = {
        {1024, 576, 1280, 720, 640, 360, 512, 288},   // a smaller mode over the desktop
        {1024, 576, 1280, 720, 1279, 719, 1023, 575}, // its far corner: 1023.2, 575.2 truncated
        {1024, 576, 1280, 720, 3, 3, 2, 2},           // 2.4 + 0.5 truncated
        {1024, 576, 1024, 576, 700, 100, 700, 100},   // a window of the mode's size
        {1920, 1080, 1280, 720, 640, 360, 960, 540},  // a mode larger than the window
        {1024, 576, 0, 0, 640, 360, 640, 360},        // no focused window: window pixels
        {0, 0, 1280, 720, 640, 360, 640, 360},        // before the first viewport
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.renderWidth << "x" << c.renderHeight << " in " << c.windowWidth << "x"
                                          << c.windowHeight << " at " << c.x << "," << c.y);
        GRender.m_renderWidth = c.renderWidth;
        GRender.m_renderHeight = c.renderHeight;
        int x = c.x;
        int y = c.y;
        CMouseSDL2::ScaleToRender(x, y, c.windowWidth, c.windowHeight);
        EXPECT_EQ(x, c.wantX);
        EXPECT_EQ(y, c.wantY);
    }
}
} // namespace
