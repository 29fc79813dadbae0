// The in-game console on the device: the console group (42) draws in screen
// pixels, and the opened console's panel and caret, drawn through the line
// renderer, read back at their places in a frame the renderer draws.
#include "engine/console/Globals.h"
#include "engine/console/ingame/Console.h"
#include "engine/input/Client.h"
#include "engine/visibility/FontRender.h"
#include "engine/visibility/LineRender.h"
#include "tests/engine/render/RendererGLEnvironment.h"
#include "tests/engine/visibility/LineRenderGL.h"
#include "tests/support/GlobalStateTest.h"
#include "tests/support/TestFont.h"

#include <gtest/gtest.h>

#include <new>

namespace
{
using namespace LineRenderGL;

constexpr int KeyCtrl = 137;
constexpr int KeyGrave = 96;

class ConsoleGL : public CGlobalStateTest
{
protected:
    static void SetUpTestSuite() { StartLineRender(); }
    static void TearDownTestSuite() { StopLineRender(); }

    CTestFont m_font{"generic", 16, 9};

    // A fresh console on a 16-pixel font whose widest glyph is 9 pixels.
    void SetUp() override
    {
        CGlobalStateTest::SetUp();
        REQUIRE_RENDERER();
        ASSERT_NE(GLineRender.GetGeometry(), nullptr);
        GConsole.~CConsole();
        new (&GConsole) CConsole();
        GConsole.Init();
        GConsole.UpdateLayout();
    }
    void TearDown() override
    {
        GConsole.m_background = nullptr; // the test's texture, not a reference
        GConsole.Shutdown();
        CGlobalStateTest::TearDown();
    }

    static void Open()
    {
        GClient.m_keyStates[KeyCtrl].m_down = true;
        GConsole.KeyEvent(KeyGrave, true);
        GClient.m_keyStates[KeyCtrl].m_down = false;
    }
};

TEST_F(ConsoleGL, TheConsoleGroupDrawsInScreenPixels)
{
    GLineRender.DrawQuad2D(0xFF00FF00u, Vec2(10, 20), Vec2(30, 60), SG_Console);
    DrawFrame();
    ExpectPixels(ReadBackBuffer(), {{10, 20, Green}, {29, 59, Green}, {30, 40, Black}, {20, 60, Black}});
}

// The panel is the background texture across the screen's width from the
// input row on; the caret (a quarter-opaque cyan) covers the first column
// after the prompt, from 19 pixels before the input row to 2 past it.
TEST_F(ConsoleGL, TheOpenedConsolesPanelAndCaretReadBackAtTheirPlaces)
{
    CSolidTexture panel(Blue);
    GConsole.m_background = panel.Get();
    Open();
    GConsole.m_slideOffset = 0.0f;
    GConsole.m_cursorVisible = true;
    GConsole.Render();
    DrawFrame();

    const unsigned c = Height - (GConsole.m_visibleLines - 1) * 16 - 2;
    const unsigned caretLeft = 2 * 9 + 2;
    const std::vector<SPixel> pixels = ReadBackBuffer();
    ExpectPixels(pixels, {
                             {0, c, Blue},
                             {640, 700, Blue},
                             {1279, Height - 1, Blue},
                             {640, c - 1, Black},
                             {caretLeft - 1, c - 10, Black},
                             {caretLeft + 9, c - 10, Black},
                             {caretLeft + 4, c - 20, Black},
                         });
    for (unsigned y : {c - 19, c - 10, c - 1})
    {
        const SPixel caret = PixelAt(pixels, caretLeft + 4, y);
        EXPECT_EQ(caret.r, 0) << y;
        EXPECT_NEAR(caret.g, 64, 2) << y;
        EXPECT_NEAR(caret.b, 64, 2) << y;
    }
    const SPixel overPanel = PixelAt(pixels, caretLeft + 4, c + 1);
    EXPECT_EQ(overPanel.r, 0);
    EXPECT_NEAR(overPanel.g, 64, 2) << "blended over the panel";
    EXPECT_NEAR(overPanel.b, 255, 2);

    // Closed, the panel is gone from the next frame.
    GConsole.SetActive(false, true);
    GConsole.m_slideSpeed = 0.0f;
    GConsole.Render();
    DrawFrame();
    ExpectPixels(ReadBackBuffer(), {{640, 700, Black}, {caretLeft + 4, c - 10, Black}});
}
} // namespace
