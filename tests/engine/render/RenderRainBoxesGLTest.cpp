// The rain boxes' pass on the device: the faces each record becomes (four
// sides with the fall texture scrolled by the fall speed, the floor with the
// splash texture, the fade towards each face's edge), farthest box first;
// nothing while r_rain_boxes is off; and a box drawn over black, its fall
// layers showing their intensity in the middle and fading out at the edge,
// and nothing of a kind without its texture.
#include "core/math/Matrix.h"
#include "engine/console/CVar.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/GLContext.h"
#include "engine/resource/ResourceSystem.h"
#include "tests/engine/render/RendererGLEnvironment.h"
#include "tests/engine/render/SampleShaders.h"
#include "tests/engine/render/TestTextureObjects.h"
#include "tests/support/GlobalStateTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

extern CVar VRainBoxes;

namespace RainBoxesGLTest
{
namespace
{
constexpr float Near = 0.1f;
constexpr float Far = 100.0f;
constexpr unsigned Width = RendererGLEnvironment::Width;
constexpr unsigned Height = RendererGLEnvironment::Height;
constexpr unsigned BoxVertices = 30; // four sides of six, the floor of six

class CRainBoxShaders : public SampleShaders::CScopedSlots
{
public:
    CRainBoxShaders()
    {
        Install(&GResourceSystem.m_rainBoxShaders[1], "rainBox//FALL");
        Install(&GResourceSystem.m_rainBoxShaders[2], "rainBox//SPLASH");
    }
};

// A projection looking along -z (the shaders' form: depth -1..1, y turned).
Matrix Projection()
{
    Matrix p = {};
    p(0, 0) = float(Height) / float(Width);
    p(1, 1) = -1.0f;
    p(2, 3) = -1.0f;
    p(2, 2) = (Far + Near) / (Near - Far);
    p(3, 2) = 2.0f * Near * Far / (Near - Far);
    return p;
}

// A rain box `distance` ahead of the camera, its rain falling down the
// screen: its Z axis is world +Y, its Y axis world -Z (towards the camera).
CRainBoxObject Box(float distance, const Vec3& size)
{
    CRainBoxObject box;
    box.m_world = Matrix::Identity();
    box.m_world.SetRow(1, Vec4(0.0f, 0.0f, -1.0f, 0.0f));
    box.m_world.SetRow(2, Vec4(0.0f, 1.0f, 0.0f, 0.0f));
    box.m_world.SetTranslation(Vec3(0.0f, 0.0f, -distance));
    box.m_box = box.m_world;
    box.m_distance = distance - size.y;
    box.m_size = size;
    box.m_fallSpeed = 2.0f;
    box.m_falloffSize = 0.5f;
    box.m_fallIntensity = 0.5f;
    box.m_splashIntensity = 1.0f;
    box.m_fallTextureTile = Vec2(0.5f, 0.25f);
    box.m_splashTextureTile = Vec2(1.0f, 1.0f);
    return box;
}

class RenderRainBoxesGL : public CGlobalStateTest
{
protected:
    void SetUp() override
    {
        CGlobalStateTest::SetUp();
        REQUIRE_RENDERER();
        m_grab = std::make_unique<CGLContextGrab>();
        m_shaders = std::make_unique<CRainBoxShaders>();
        ASSERT_TRUE(m_shaders->Complete()) << "rain-box programs missing from the sample shaders";
        m_savedFrame = GRender.m_frameState;
        CFrameState& fs = GRender.m_frameState;
        fs.m_outputWidth = fs.m_renderWidth = Width;
        fs.m_outputHeight = fs.m_renderHeight = Height;
        SRenderView& camera = fs.m_views[ERV_Camera];
        camera.m_view = camera.m_invView = Matrix::Identity();
        for (unsigned e = 0; e < ESM_Count; ++e)
            camera.m_shaderViewProj[e] = Projection();
        List().Reset();
        List().m_frameTime = 1.5f;
        ASSERT_NE(GRender.m_rainBoxStream, 0u);
    }
    void TearDown() override
    {
        if (m_grab)
        {
            List().Reset();
            GRender.m_rainBoxOrder.Clear();
            GRender.m_rainBoxBaseVertex = -1;
            GRender.m_frameState = m_savedFrame;
            GGFXDriver.SetTargets(nullptr, nullptr, nullptr, false);
            m_textures.Clear();
            m_shaders.reset();
            m_grab.reset();
        }
        CGlobalStateTest::TearDown();
    }

    static CRenderList& List() { return GRender.GetReadList(); }

    static std::vector<LightningVertex> Vertices()
    {
        const CGeometryObject& stream = GRender.m_geometries[GRender.m_rainBoxStream];
        const auto* first = reinterpret_cast<const LightningVertex*>(stream.m_frontData->Data());
        return std::vector<LightningVertex>(first, first + stream.m_frontData->Count() / sizeof(LightningVertex));
    }

    // The pass over a black target, read back (rows from the bottom).
    static std::vector<float> Draw()
    {
        GRender.SetRenderTargets(RT_Compose, RT_None, RT_DepthStencil, false);
        GGFXDriver.SetViewport(0, 0, Width, Height);
        GGFXDriver.ClearTargets(7, Vec4(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        GRender.SetGlobalCB(ESE_Left, ERV_Camera);
        GRender.DrawRainBoxes();
        std::vector<float> pixels = ReadBoundTargetFloats(Width, Height);
        GGFXDriver.SetTargets(nullptr, nullptr, nullptr, false);
        return pixels;
    }
    // The red of the pixel at device coordinates (x, y), y up.
    static float RedAt(const std::vector<float>& pixels, float x, float y)
    {
        const size_t row = size_t((0.5f + 0.5f * y) * float(Height - 1));
        const size_t column = size_t((0.5f + 0.5f * x) * float(Width - 1));
        return pixels[(row * Width + column) * 4];
    }

    std::unique_ptr<CGLContextGrab> m_grab;
    std::unique_ptr<CRainBoxShaders> m_shaders;
    CFrameState m_savedFrame;
    CTestTextureObjects m_textures;
};

TEST_F(RenderRainBoxesGL, EachRecordBecomesItsSidesAndFloorFarthestFirst)
{
    const struct
    {
        const char* name;
        bool on;
        std::vector<float> distances; // of the records, in list order
        std::vector<unsigned> order;  // the records written, in stream order
    } cases[] = {
        {"no record", true, {}, {}},
        {"switched off", false, {10.0f}, {}},
        {"one", true, {10.0f}, {0}},
        {"farthest first", true, {5.0f, 20.0f, 10.0f}, {1, 2, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        List().Reset();
        List().m_frameTime = 1.5f;
        for (float d : c.distances)
            List().m_rainBoxes.PushBack(Box(d, Vec3(2.0f, 1.0f, 3.0f)));
        VRainBoxes.ForceSet(c.on ? 1 : 0);
        GRender.PrepareRainBoxes();
        VRainBoxes.ForceSet(1);
        ASSERT_EQ(GRender.m_rainBoxOrder.Count(), c.order.size());
        if (c.order.empty())
        {
            EXPECT_EQ(GRender.m_rainBoxBaseVertex, -1);
            continue;
        }
        const std::vector<LightningVertex> v = Vertices();
        const unsigned base = unsigned(GRender.m_rainBoxBaseVertex);
        ASSERT_GE(v.size(), base + BoxVertices * c.order.size());
        for (size_t k = 0; k < c.order.size(); ++k)
        {
            EXPECT_EQ(GRender.m_rainBoxOrder[uint32_t(k)], c.order[k]);
            const LightningVertex* box = &v[base + BoxVertices * k];
            EXPECT_FLOAT_EQ(box[0].m_position.z, -c.distances[c.order[k]] + 1.0f) << "the first side, nearest";
        }
    }

    // The first side (the one facing the camera): its top-left corner, the
    // fall texture scrolled by time x speed x tile (1.5 x 2 x 0.25) and its
    // intensity; in-face coordinates and half extents over the falloff.
    const std::vector<LightningVertex> v = Vertices();
    const LightningVertex* box = &v[unsigned(GRender.m_rainBoxBaseVertex) + BoxVertices * 2];
    EXPECT_FLOAT_EQ(box[0].m_position.x, -2.0f);
    EXPECT_FLOAT_EQ(box[0].m_position.y, 3.0f) << "the top: the box's Z is world Y";
    EXPECT_FLOAT_EQ(box[0].m_uv.x, 0.0f);
    EXPECT_FLOAT_EQ(box[0].m_uv.y, -0.75f);
    EXPECT_FLOAT_EQ(box[0].m_uv.z, 0.5f);
    EXPECT_FLOAT_EQ(box[2].m_uv.x, 2.0f) << "4 m across at tile 0.5";
    EXPECT_FLOAT_EQ(box[2].m_uv.y, 1.5f - 0.75f) << "6 m down at tile 0.25";
    EXPECT_FLOAT_EQ(box[0].m_bandColor.x, -4.0f);
    EXPECT_FLOAT_EQ(box[0].m_bandColor.y, 6.0f);
    EXPECT_FLOAT_EQ(box[0].m_bandColor.z, 4.0f);
    EXPECT_FLOAT_EQ(box[0].m_bandColor.w, 6.0f);
    // The floor: the splash intensity, its own tiling, the floor's extents.
    const LightningVertex* floor = box + 24;
    EXPECT_FLOAT_EQ(floor[0].m_position.y, -3.0f);
    EXPECT_FLOAT_EQ(floor[0].m_uv.z, 1.0f);
    EXPECT_FLOAT_EQ(floor[2].m_uv.x, 4.0f);
    EXPECT_FLOAT_EQ(floor[2].m_uv.y, 2.0f);
    EXPECT_FLOAT_EQ(floor[0].m_bandColor.z, 4.0f);
    EXPECT_FLOAT_EQ(floor[0].m_bandColor.w, 2.0f);
}

TEST_F(RenderRainBoxesGL, ABoxShowsItsFallLayersFadedAtTheEdges)
{
    const uint32_t texel = 0xFFFFFFFFu;
    const uint16_t white = m_textures.Add(&texel, 1, 1);
    // 4 m wide, 6 m high, 2 m deep, 10 m ahead: its near side reaches 1/3
    // up the screen, its far side 3/11.
    CRainBoxObject box = Box(10.0f, Vec3(2.0f, 1.0f, 3.0f));
    box.m_textures[1] = white;
    List().m_rainBoxes.PushBack(box);
    GRender.PrepareRainBoxes();
    const std::vector<float> drawn = Draw();
    // Two layers of half intensity, the far side under the near one.
    EXPECT_NEAR(RedAt(drawn, 0.0f, 0.0f), 0.75f, 0.02f);
    // 0.12 m from the near side's top edge, above the far side: a quarter
    // of the near layer.
    EXPECT_NEAR(RedAt(drawn, 0.0f, 0.32f), 0.12f, 0.04f) << "faded at the edge";
    EXPECT_EQ(RedAt(drawn, 0.0f, 0.6f), 0.0f) << "nothing above the box";

    // Without a fall texture the sides draw nothing (nor the floor, which
    // has no splash texture either).
    List().m_rainBoxes[0].m_textures[1] = 0;
    GRender.PrepareRainBoxes();
    EXPECT_EQ(RedAt(Draw(), 0.0f, 0.0f), 0.0f);
}
} // namespace
} // namespace RainBoxesGLTest
