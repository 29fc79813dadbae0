#pragma once
// What a lightning test needs around the lightning: a test world whose camera
// stands at (0, -10, 0) looking along +y, its clocks, the shared lightning
// stream and a seeded generator (CLightningScene), and the fixture that adds
// the texture "bolt" and the log's lines (EntityLightning).

#include "engine/effects/lightning/EntityLightning.h"
#include "engine/effects/particles/ParticleEmitter.h"
#include "engine/render/GeometryObject.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/world/EntityCamera.h"
#include "engine/world/WorldHost.h"
#include "tests/engine/resource/ResourceTestSupport.h"
#include "tests/support/TestCamera.h"
#include "tests/support/TestWorld.h"

#include <memory>
#include <string>
#include <vector>

namespace LightningTest
{
using L = CEntityLightning;

class CClocks final : public IWorldHost
{
public:
    SWorldClocks GetClocks() const override { return {m_delta, m_delta, 0.0f, 0.0f}; }
    void Unpause(uint32_t) override {}
    float m_delta = 0.0f;
};

// What the lightning needs around it: a world whose camera stands at
// (0, -10, 0) looking along +y, its clocks, the texture "bolt", the shared
// stream and a seeded generator.
class CLightningScene
{
public:
    CLightningScene()
    {
        LookAlongY(m_camera, Vec3(0.0f, -10.0f, 0.0f));
        m_world->m_camera = &m_camera;
        GWorldHost.Install(m_clocks);
        GRender.GetCurrentRenderList().Reset();
        L::InitGeometry();
        ParticleRandom::Seed(11);
    }
    ~CLightningScene()
    {
        m_bolts.clear();
        L::FreeGeometry();
        GRender.GetCurrentRenderList().Reset();
        GWorldHost.Reset();
        m_world->m_camera = nullptr;
    }

    // An active lightning in the world from (0, 0, 0) to end, drawn
    // always, with its settings given by setup before Create.
    template <class TSetup>
    L& Make(const Vec3& end, TSetup setup)
    {
        m_bolts.push_back(std::make_unique<L>());
        L& l = *m_bolts.back();
        l.Attach(m_world.Get());
        l.m_alwaysVisibleLevel = 1;
        l.SetEndPosition(end.x, end.y, end.z);
        l.m_active = true;
        l.SetTexture("bolt");
        setup(l);
        l.Create();
        return l;
    }
    L& Make(const Vec3& end)
    {
        return Make(end, [](L&) {});
    }

    void Tick(L& l, float dt)
    {
        m_clocks.m_delta = dt;
        l.PostTransformTick();
        l.PostPhysicsTick();
    }

    static CFragmentListMT& Fragments() { return GRender.GetCurrentRenderList().m_fragmentLists[0]; }
    static CGeometryObject& Stream() { return GRender.m_geometries[L::m_geometryStreamId]; }
    static const LightningVertex* Vertices()
    {
        return reinterpret_cast<const LightningVertex*>(Stream().m_backData->Data());
    }
    static unsigned LockedVertices() { return unsigned(Stream().m_backData->Count() / sizeof(LightningVertex)); }
    // Draws the lightning into a fresh frame.
    static void Draw(const L& l)
    {
        GRender.GetCurrentRenderList().Reset();
        Stream().m_backData->Clear();
        l.GatherRenderListPerChunk(0, 1, Box::Empty());
    }

    CTestWorld m_world;
    CEntityCamera m_camera;
    CClocks m_clocks;
    std::vector<std::unique_ptr<L>> m_bolts;
};

class EntityLightning : public CResourceTest
{
protected:
    void SetUp() override
    {
        CResourceTest::SetUp();
        AddTexture("bolt", "data/textures/bolt.dds");
        m_scene = std::make_unique<CLightningScene>();
    }
    void TearDown() override
    {
        m_scene.reset();
        GTexRes.Shutdown();
        CResourceTest::TearDown();
    }

    CLightningScene& S() { return *m_scene; }
    // Logged lines that hold the text.
    int CountLines(const std::string& text) const
    {
        int count = 0;
        for (const std::string& line : m_recorder.Texts())
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }
    std::unique_ptr<CLightningScene> m_scene;
};

} // namespace LightningTest
