#pragma once
// The fixture of the view and pass tests on the device: the suite runs the
// job system; each test has the "colour" sample shader and the flare quads
// (made by the first frame) that its fragments draw, and leaves both render
// lists' view matrices and flags as a fresh list has them. Fragments are
// told apart by their base vertex, and the view a draw saw by the shader
// view-projection at the start of the global buffer uploaded last.

#include "engine/jobs/JobSystem.h"
#include "engine/render/GLContext.h"
#include "tests/support/RenderInternals.h"
#include "engine/resource/ShaderRes.h"
#include "tests/engine/render/RendererGLEnvironment.h"
#include "tests/engine/render/SampleShaders.h"
#include "tests/support/GlobalStateTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace ViewPassesGL
{
// The indices every test fragment draws; blits and screen rectangles draw
// unindexed quads and triangles.
constexpr uint32_t FragmentIndexCount = 6;

// A matrix of the numbers base, base + 1, ..., base + 15, distinct per view.
inline Matrix Numbered(float base)
{
    Matrix m;
    for (int i = 0; i < 16; ++i)
        m.m[i] = base + static_cast<float>(i);
    return m;
}

// The view whose shader view-projection (transposed) opens the uploaded
// global buffer; -1 when none does.
inline int ViewOf(const std::vector<unsigned char>& cb)
{
    for (int v = 0; v < static_cast<int>(ERV_Count); ++v)
    {
        const Matrix& m = GRender.m_frameState.m_views[v].m_shaderViewProj[ESM_Center];
        float transposed[16];
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                transposed[4 * r + c] = m(c, r);
        if (cb.size() >= 64 && std::memcmp(cb.data(), transposed, 64) == 0)
            return v;
    }
    return -1;
}

class CViewPassesGLTest : public CGlobalStateTest
{
protected:
    static void SetUpTestSuite() { GJobSystem.Init(); }
    static void TearDownTestSuite()
    {
        GJobSystem.WaitPumpMessages(JOB_GROUP_RENDER);
        GJobSystem.Shutdown();
    }

    void SetUp() override
    {
        CGlobalStateTest::SetUp();
        ASSERT_TRUE(RendererGLEnvironment::Started()) << "no OpenGL device";
        {
            CGLContextGrab grab;
            CShaderRes* shader = SampleShaders::Get("colour");
            ASSERT_NE(shader, nullptr);
            m_shader = shader->GetRenderObjectIndex();
        }
        GRender.RenderThreadSync(false);
        ASSERT_TRUE(GRender.IsGeometryGPULoaded(FragmentGeometry()));
    }

    void TearDown() override
    {
        GJobSystem.WaitPumpMessages(JOB_GROUP_RENDER);
        for (CRenderList& list : GRender.m_renderLists)
        {
            list.m_stereo = 0;
            list.m_menuFrame = 0;
            list.m_clearBorders = 0;
            list.m_mirrorVisibleCount = 0;
            list.m_weaponInFront = 0;
            list.m_view = Matrix::Identity();
            for (unsigned e = 0; e < ESM_Count; ++e)
            {
                list.m_cameraProj[e] = list.m_cameraShaderProj[e] = Matrix::Identity();
                list.m_cameraViewProj[e] = list.m_cameraShaderViewProj[e] = Matrix::Identity();
                list.m_weaponProj[e] = list.m_weaponShaderProj[e] = Matrix{};
                list.m_weaponViewProj[e] = list.m_weaponShaderViewProj[e] = Matrix{};
            }
            list.m_mirrorShaderViewProj = list.m_mirrorViewProj = Matrix{};
        }
        CGlobalStateTest::TearDown();
    }

    // Distinct camera and weapon matrices (the mirror's is left alone).
    static void SetNumberedViews(CRenderList& list)
    {
        list.m_view = Matrix::Identity();
        for (unsigned e = 0; e < ESM_Count; ++e)
        {
            list.m_cameraShaderViewProj[e] = Numbered(1.0f);
            list.m_cameraShaderProj[e] = Numbered(20.0f);
            list.m_cameraProj[e] = Matrix::Identity();
            list.m_weaponShaderViewProj[e] = Numbered(40.0f);
            list.m_weaponShaderProj[e] = Numbered(60.0f);
        }
    }

    // One fragment of the group, drawing the flare quads' six indices.
    void AddFragment(CFragmentListMT& list, uint32_t group, uint32_t baseVertex, uint32_t cullMask)
    {
        SFragmentObject* f = list.CreateFragment();
        f->m_bounds = Box({-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f});
        f->m_sortGroup = group;
        f->m_geometry = FragmentGeometry();
        f->m_shader = m_shader;
        f->m_baseVertex = baseVertex;
        f->m_startIndex = 0;
        f->m_count = FragmentIndexCount;
        f->m_cullMask = cullMask;
        f->m_constBlock = list.BeginConstBlock(m_shader);
        list.EndConstBlock();
    }

    static uint16_t FragmentGeometry() { return GRender.m_flareQuadStream; }

    uint16_t m_shader = 0;
};
} // namespace ViewPassesGL
