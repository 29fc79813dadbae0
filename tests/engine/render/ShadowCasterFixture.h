#pragma once
// The recorded shadow tests' fixture: draws outside any frame, on the main
// thread with the context grabbed, from caster quads it files into one sort
// group of the read list, with the "shadow" sample shader. It keeps
// the frame state, the scene copy and the frame time of the read list and
// every deferred-light table slot it replaces, and puts them back.
//
// Thread-safety: main thread, no frame running.
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/GLContext.h"
#include "tests/support/RenderInternals.h"
#include "engine/resource/ResourceSystem.h"
#include "engine/resource/ShaderRes.h"
#include "tests/engine/render/RendererGLEnvironment.h"
#include "tests/engine/render/SampleShaders.h"
#include "tests/engine/render/ShadowedLevel.h"
#include "tests/support/GlobalStateTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

class CShadowCasterGLTest : public CGlobalStateTest
{
protected:
    explicit CShadowCasterGLTest(ESortGroup group)
        : m_group(group)
    {
    }

    static void SetUpTestSuite()
    {
        if (!RendererGLEnvironment::Started())
            return;
        CGLContextGrab grab;
        s_quad = ShadowedLevel::CreateQuadStream("shadow test caster");
    }
    static void TearDownTestSuite()
    {
        if (!RendererGLEnvironment::Started())
            return;
        CGLContextGrab grab;
        ShadowedLevel::DestroyStream(s_quad);
    }

    // One eye of the full render size, the group and the lists empty.
    void SetUp() override
    {
        CGlobalStateTest::SetUp();
        REQUIRE_RENDERER();
        m_grab = std::make_unique<CGLContextGrab>();
        m_caster = SampleShaders::Get("shadow");
        m_colour = SampleShaders::Get("colour");
        ASSERT_TRUE(m_caster && m_colour) << "sample shaders missing";
        ASSERT_NE(GRender.m_renderTargets[RT_ShadowMap].GetWidth(), 0u) << "no shadow map";

        CRenderList& list = GRender.GetReadList();
        for (CFragmentListMT& fragments : list.m_fragmentLists)
            fragments.Reset();
        GRender.m_sortLists[m_group].Clear();
        m_savedFrame = GRender.m_frameState;
        m_savedParams = list.m_sceneParams;
        m_savedFrameTime = list.m_frameTime;
        CFrameState& fs = GRender.m_frameState;
        fs.m_renderWidth = RendererGLEnvironment::Width;
        fs.m_renderHeight = RendererGLEnvironment::Height;
        fs.m_firstEye = 0;
        fs.m_endEye = 1;
    }

    void TearDown() override
    {
        if (m_grab)
        {
            for (auto& [slot, old] : m_shaderSlots)
                *slot = old;
            CRenderList& list = GRender.GetReadList();
            for (CFragmentListMT& fragments : list.m_fragmentLists)
                fragments.Reset();
            GRender.m_sortLists[m_group].Clear();
            list.m_sceneParams = m_savedParams;
            list.m_frameTime = m_savedFrameTime;
            GRender.m_frameState = m_savedFrame;
            for (unsigned slot = 0; slot < 17; ++slot)
                GGFXDriver.UnbindPSTexture(slot);
            GGFXDriver.SetTargets(nullptr, nullptr, nullptr, false);
            m_grab.reset();
        }
        CGlobalStateTest::TearDown();
    }

    // Puts a shader into the deferred-light table until the test ends.
    void SetShader(uint32_t kind, uint32_t subtype, uint32_t variant, CShaderRes* shader)
    {
        CShaderRes*& slot = GResourceSystem.m_deferredLightShaders[kind][subtype][variant];
        m_shaderSlots.emplace_back(&slot, slot);
        slot = shader;
    }

    // A caster quad placed by its object-to-world rows, filed into the
    // group; its base vertex names it in the records.
    void AddCaster(const float (&objectToWorld)[12], const Box& bounds, uint32_t cullMask, int baseVertex,
                   uint8_t rasterizerState)
    {
        CFragmentListMT& list = GRender.GetReadList().m_fragmentLists[0];
        const uint16_t shaderId = m_caster->GetRenderObjectIndex();
        const uint32_t block = list.BeginConstBlock(shaderId);
        list.SetConst(SP_ObjectToWorld, objectToWorld, sizeof(objectToWorld));
        list.EndConstBlock();
        SFragmentObject& fragment = *list.CreateFragment();
        fragment.m_bounds = bounds;
        fragment.m_sortGroup = m_group;
        fragment.m_geometry = s_quad;
        fragment.m_shader = shaderId;
        fragment.m_baseVertex = baseVertex;
        fragment.m_startIndex = 0;
        fragment.m_count = 6;
        fragment.m_rasterizerState = rasterizerState;
        fragment.m_cullMask = cullMask;
        fragment.m_constBlock = block;
        GRender.m_sortLists[m_group].PushBack(SFragmentId::Make(0, list.m_fragments.Count() - 1));
    }

    static inline unsigned short s_quad = 0;
    ESortGroup m_group;
    std::unique_ptr<CGLContextGrab> m_grab;
    CShaderRes* m_caster = nullptr;
    CShaderRes* m_colour = nullptr;
    CFrameState m_savedFrame;
    SSceneRenderParams m_savedParams;
    float m_savedFrameTime = 0.0f;
    std::vector<std::pair<CShaderRes**, CShaderRes*>> m_shaderSlots;
};
