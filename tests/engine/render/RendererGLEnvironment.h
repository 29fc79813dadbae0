#pragma once
// The renderer started once for the renderer's OpenGL test program: a test
// render host (not safe mode, safe-region ratio 1) installed, the default
// textures "black" and "black_cube" in the texture repository as in-memory
// files, a windowed 1280 x 720 mode set, then CRender::Init. At the end the
// last frame runs (on the job system a suite started, else on one started
// for it) and the renderer shuts down.

#include "core/log/LogOutput.h"
#include "engine/render/RenderHost.h"

#include <gtest/gtest.h>

#include <string>

// What the renderer told the application.
class CTestRenderHost : public IRenderHost
{
public:
    SRenderClocks GetClocks() const override { return m_clocks; }
    void SetWindow(SDL_Window* window) override { m_window = window; }
    bool IsSafeMode() const override { return m_safeMode; }
    float GetSafeRegionRatio() const override { return m_safeRegionRatio; }
    void OnWindowUpdated() override { ++m_windowUpdates; }

    SRenderClocks m_clocks; // all 0 unless a test sets them
    SDL_Window* m_window = nullptr;
    bool m_safeMode = false;
    float m_safeRegionRatio = 1.0f;
    int m_windowUpdates = 0;
};

class RendererGLEnvironment : public ::testing::Environment
{
public:
    static constexpr unsigned Width = 1280;
    static constexpr unsigned Height = 720;

    void SetUp() override;
    void TearDown() override;

    // Whether CRender::Init made the window and the context.
    static bool Started();
    static CTestRenderHost& Host();
    // The log lines of CRender::Init.
    static const std::string& StartLog();
};

// Fails the test when the renderer could not start (no display server).
#define REQUIRE_RENDERER()                                \
    do                                                    \
    {                                                     \
        if (!RendererGLEnvironment::Started())            \
            GTEST_FAIL() << "the renderer did not start"; \
    } while (false)
