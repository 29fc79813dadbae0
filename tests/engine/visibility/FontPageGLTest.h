#pragma once
// CFontPageGLTest: the fixture of the device tests that print with the
// "gltext" test font: the line renderer started for the suite, GFontRender
// for each test, and the font's one page drawn from a white texture, so a
// glyph shows as its quad in the text's colour.
//
// A derived fixture that shuts down more between the fonts and the global
// state calls StopFonts, then CGlobalStateTest::TearDown, itself.

#include "engine/resource/FontRes.h"
#include "engine/visibility/FontRender.h"
#include "tests/engine/render/RendererGLEnvironment.h"
#include "tests/engine/visibility/LineRenderGL.h"
#include "tests/support/GlobalStateTest.h"
#include "tests/support/TestFont.h"

#include <gtest/gtest.h>

class CFontPageGLTest : public CGlobalStateTest
{
protected:
    static constexpr float LineHeight = 16.0f;

    static void SetUpTestSuite() { LineRenderGL::StartLineRender(); }
    static void TearDownTestSuite() { LineRenderGL::StopLineRender(); }

    void SetUp() override
    {
        CGlobalStateTest::SetUp();
        REQUIRE_RENDERER();
        GFontRender.Init();
        m_res = GFontRender.GetFontRes(String("gltext"));
        ASSERT_NE(m_res, nullptr);
        ASSERT_EQ(m_res->m_pages.Count(), 1u);
        m_page = m_res->m_pages[0];
        m_res->m_pages[0] = m_white.Get();
    }
    void TearDown() override
    {
        StopFonts();
        CGlobalStateTest::TearDown();
    }

    // The font's own page back, and GFontRender shut down.
    void StopFonts()
    {
        if (m_res)
            m_res->m_pages[0] = m_page;
        GFontRender.Shutdown();
    }

    CTestFont m_font{"gltext", static_cast<uint16_t>(LineHeight), 9};
    LineRenderGL::CSolidTexture m_white{LineRenderGL::SPixel{255, 255, 255, 255}};
    CFontRes* m_res = nullptr;
    CTextureRes* m_page = nullptr;
};
