// The sun on the device. Recorded call by call: the cascades are drawn into
// their tiles of the shadow map, each with its slot-0 block and the casters
// of its cull bit; the directional pass picks its shader by kind, subtype
// and variant and builds its rows; a frame without a cascade radius or
// without sun shadows draws no cascade and no shadow bit. Read back on the
// sample level: the crates' shadows darken the floor where the sun's
// cascades put them, and only there.
//
// The recorded suites draw outside any frame, on the main thread with the
// context grabbed, from casters they file into sort group 43 and cascade
// data they write into the read list.
#include "engine/console/CVar.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/GLContext.h"
#include "tests/support/RenderInternals.h"
#include "engine/render/RenderVars.h"
#include "engine/render/SceneParams.h"
#include "engine/resource/ResourceSystem.h"
#include "engine/resource/ShaderRes.h"
#include "tests/engine/world/SampleLevel.h"
#include "tests/engine/render/DriverCallRecord.h"
#include "tests/engine/render/RendererGLEnvironment.h"
#include "tests/engine/render/ShadowCasterFixture.h"
#include "tests/engine/render/SampleLevelFixture.h"
#include "tests/engine/render/SampleShaders.h"
#include "tests/support/GlobalStateTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace DirectionalGLTest
{
namespace
{
constexpr ESortGroup Group = SG_ShadowCasters;

// World to cascade clip space (depth 0..1) of a box of half-width r around
// the origin, 50 deep either way.
Matrix CascadeBox(float r)
{
    Matrix m = Matrix::Identity();
    m(0, 0) = 1.0f / r;
    m(1, 1) = 1.0f / r;
    m(2, 2) = 0.01f;
    m(3, 2) = 0.5f;
    return m;
}

// Scale s and translation t in x and y: a stand-in lookup matrix.
Matrix ScaleShift(float s, float tx, float ty)
{
    Matrix m = Matrix::Identity();
    m(0, 0) = s;
    m(1, 1) = s;
    m(3, 0) = tx;
    m(3, 1) = ty;
    return m;
}

std::vector<Vec4> Rows(const CDriverCallRecord::SEntry& e)
{
    std::vector<Vec4> rows(e.m_data.size() / sizeof(Vec4));
    std::memcpy(rows.data(), e.m_data.data(), rows.size() * sizeof(Vec4));
    return rows;
}

void ExpectRow(const Vec4& row, const Vec4& expected, const char* what)
{
    EXPECT_NEAR(row.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(row.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(row.z, expected.z, 1e-5f) << what;
    EXPECT_NEAR(row.w, expected.w, 1e-5f) << what;
}

class RenderDirectionalGL : public CShadowCasterGLTest
{
protected:
    RenderDirectionalGL()
        : CShadowCasterGLTest(Group)
    {
    }

    void SetUp() override
    {
        CShadowCasterGLTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        m_simple = SampleShaders::Get("simple");
        ASSERT_TRUE(m_simple) << "sample shaders missing";
        m_mapSize = GRender.m_renderTargets[RT_ShadowMap].GetWidth();

        CRenderList& list = GRender.GetReadList();
        std::memcpy(m_savedCascades, list.m_cascadeMatrices, sizeof(m_savedCascades));
        std::memcpy(m_savedDrawCascades, list.m_cascadeDrawMatrices, sizeof(m_savedDrawCascades));
        std::memcpy(m_savedRadii, list.m_cascadeRadii, sizeof(m_savedRadii));
        // The view turns world x into view y and puts the world origin 10
        // ahead.
        SRenderView& camera = GRender.m_frameState.m_views[ERV_Camera];
        camera.m_view = Matrix{{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, -10, 1}};
        camera.m_invView = Matrix{{0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1}};
        list.m_frameTime = 3.0f;
        SSceneRenderParams& p = list.m_sceneParams;
        p = SSceneRenderParams{};
        p.m_sunDirection = Vec4(1.0f, 0.0f, 0.0f, 0.0f);
        VShadowsFiltering.Set(0);
        VShadowsCSMDepthBias.Set(0.001f);
        VShadowsCSMSlopeDepthBias.Set(0.002f);
        VShadowsCSMViewDepthBias.Set(0.5f);
    }
    void TearDown() override
    {
        if (m_grab)
        {
            CRenderList& list = GRender.GetReadList();
            std::memcpy(list.m_cascadeMatrices, m_savedCascades, sizeof(m_savedCascades));
            std::memcpy(list.m_cascadeDrawMatrices, m_savedDrawCascades, sizeof(m_savedDrawCascades));
            std::memcpy(list.m_cascadeRadii, m_savedRadii, sizeof(m_savedRadii));
        }
        CShadowCasterGLTest::TearDown();
    }

    // A caster quad in group 43 at x, its box 0.5 to either side; its base
    // vertex names it in the records.
    void AddCaster(float x, int baseVertex)
    {
        const float objectToWorld[12] = {0.5f, 0, 0, x, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0};
        CShadowCasterGLTest::AddCaster(objectToWorld, Box({x - 0.5f, -0.5f, -0.5f}, {x + 0.5f, 0.5f, 0.5f}), 1u,
                                       baseVertex, RS_SOLID_CULL_NONE);
    }

    // Cascades of half-width 2, 4 and 8 around the origin, each drawn by a
    // matrix of its own numbers.
    void SetCascades(float radius0)
    {
        CRenderList& list = GRender.GetReadList();
        for (unsigned i = 0; i < 3; ++i)
        {
            const float r = 2.0f * float(1 << i);
            list.m_cascadeMatrices[i] = CascadeBox(r);
            for (int k = 0; k < 16; ++k)
                list.m_cascadeDrawMatrices[i].m[k] = float(16 * i + k + 1);
            list.m_cascadeRadii[i] = i == 0 ? radius0 : r;
        }
        list.m_cascadeRadii[3] = 0.0f;
    }

    const void* Program(const CShaderRes* shader) const
    {
        return GRender.FindShaderObject(shader->GetRenderObjectIndex())->m_program.GetProgram();
    }

    CShaderRes* m_simple = nullptr;
    unsigned m_mapSize = 0;
    Matrix m_savedCascades[3];
    Matrix m_savedDrawCascades[3];
    float m_savedRadii[4] = {};
};

// The map is the only target, cleared to 1; each cascade gets its tile, its
// block (draw matrix as columns, the way to the sun reversed with the frame
// time, its scaled biases, the camera position) and the casters of its bit.
// A caster wholly inside one cascade is not drawn into the larger ones; one
// across a cascade's edge goes into both. The offsets come from the inverse
// of cascade 0's lookup matrix, or from the view origin when it has none.
TEST_F(RenderDirectionalGL, CascadesDrawTheirCastersIntoTheirTiles)
{
    GRender.GetReadList().m_sceneParams.m_sunDirection = Vec4(0.6f, -0.8f, 0.0f, 0.0f);
    SetCascades(2.0f);
    AddCaster(0.0f, 10); // inside cascade 0
    AddCaster(3.0f, 11); // inside cascade 1 only
    AddCaster(6.0f, 12); // inside cascade 2 only
    AddCaster(1.8f, 13); // across cascade 0's edge, inside cascade 1

    const struct
    {
        const char* what;
        Matrix lookup0;
        float offsets[3][2];
    } cases[] = {
        // Cascade 0 maps (-0.2, -0.4) to its origin.
        {"cascade 0 invertible", ScaleShift(0.5f, 0.1f, 0.2f), {{0.0f, 0.0f}, {0.25f, -0.2f}, {-0.2f, -0.1f}}},
        {"cascade 0 degenerate", Matrix{}, {{0.0f, 0.0f}, {0.3f, -0.1f}, {0.1f, 0.5f}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        GRender.m_frameState.m_cascadeMatrices[0] = c.lookup0;
        GRender.m_frameState.m_cascadeMatrices[1] = ScaleShift(0.25f, 0.3f, -0.1f);
        GRender.m_frameState.m_cascadeMatrices[2] = ScaleShift(1.5f, 0.1f, 0.5f);
        CRender::SCSMState state;
        CDriverCallRecord record;
        GRender.DLDirectionalShadowMap(state);

        EXPECT_EQ(state.m_biasScale[0], 1.0f);
        EXPECT_EQ(state.m_biasScale[1], 2.0f);
        EXPECT_EQ(state.m_biasScale[2], 4.0f);
        for (unsigned i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(state.m_offset[i][0], c.offsets[i][0], 1e-5f) << "cascade " << i;
            EXPECT_NEAR(state.m_offset[i][1], c.offsets[i][1], 1e-5f) << "cascade " << i;
        }

        bool bound = false, cleared = false;
        int cascade = -1;
        std::vector<std::vector<int64_t>> drawn(3);
        const unsigned tile = m_mapSize / 2;
        for (const CDriverCallRecord::SEntry& e : record.m_entries)
        {
            const SDriverCall& call = e.m_call;
            if (call.m_kind == SDriverCall::SetTargets && !bound)
            {
                EXPECT_EQ(call.m_objects[0], nullptr);
                EXPECT_EQ(CDriverCallRecord::TargetIndex(call.m_objects[2]), uint32_t(RT_ShadowMap));
                EXPECT_EQ(call.m_values[0], 1);
                bound = true;
            }
            else if (call.m_kind == SDriverCall::Clear)
            {
                EXPECT_TRUE(bound) << "cleared before the map was bound";
                EXPECT_EQ(call.m_values[0] & 2, 2) << "depth cleared";
                cleared = true;
            }
            else if (call.m_kind == SDriverCall::ConstantBuffer && call.m_values[0] == CB_GLOBAL)
            {
                ++cascade;
                ASSERT_LT(cascade, 3);
                ASSERT_EQ(call.m_values[1], 128);
                const std::vector<Vec4> rows = Rows(e);
                const Matrix& draw = GRender.GetReadList().m_cascadeDrawMatrices[cascade];
                for (int r = 0; r < 4; ++r)
                    ExpectRow(rows[r], Vec4(draw(0, r), draw(1, r), draw(2, r), draw(3, r)), "draw matrix column");
                ExpectRow(rows[4], Vec4(-0.6f, 0.8f, 0.0f, 3.0f), "away from the sun, frame time");
                ExpectRow(rows[5], Vec4(0, 0, 0, 0), "row 5");
                const float b = float(1 << cascade);
                ExpectRow(rows[6], Vec4(0.001f * b, 0.002f * b, 0.5f * b, 0.0f), "biases");
                ExpectRow(rows[7], Vec4(0.0f, 0.0f, 10.0f, 1.0f), "camera position");
            }
            else if (call.m_kind == SDriverCall::Viewport && cleared)
            {
                const int64_t x = ((cascade + 1) & 1) * tile, y = ((cascade + 1) / 2) * tile;
                EXPECT_EQ(call.m_values[0], x) << "tile of cascade " << cascade + 1;
                EXPECT_EQ(call.m_values[1], y) << "tile of cascade " << cascade + 1;
                EXPECT_EQ(call.m_values[2], x + tile) << "tile of cascade " << cascade + 1;
                EXPECT_EQ(call.m_values[3], y + tile) << "tile of cascade " << cascade + 1;
            }
            else if (call.m_kind == SDriverCall::Draw)
            {
                ASSERT_GE(cascade, 0) << "a caster drawn before its block";
                drawn[cascade].push_back(call.m_values[2]);
            }
        }
        EXPECT_TRUE(cleared);
        EXPECT_EQ(cascade, 2);
        for (auto& d : drawn)
            std::sort(d.begin(), d.end());
        EXPECT_EQ(drawn[0], (std::vector<int64_t>{10, 13}));
        EXPECT_EQ(drawn[1], (std::vector<int64_t>{11, 13}));
        EXPECT_EQ(drawn[2], (std::vector<int64_t>{12}));
    }
}

// Kind, subtype and variant of the directional pass, and the size of its
// rows: the sun alone, with shadows (filtered or not), a projector and the
// ambient cube; the ambient cube alone is kind 6 and takes no shadow bit; a
// projector of zero scale is left out; a subtype beyond the table draws as
// the plain sun.
TEST_F(RenderDirectionalGL, DirectionalPassChoosesItsShader)
{
    const struct
    {
        const char* what;
        bool sun, ambientCube, shadows, filtering;
        uint16_t projector;
        Vec2 projectorScale;
        int32_t subtype;
        uint32_t kind, tableSubtype, variant;
        unsigned rows;
    } cases[] = {
        {"sun", true, false, false, false, 0, {1, 1}, 0, 4, 0, 0, 3},
        {"sun, shadows", true, false, true, false, 0, {1, 1}, 0, 4, 0, 1, 12},
        {"sun, filtered shadows", true, false, true, true, 0, {1, 1}, 0, 4, 0, 17, 12},
        {"sun, projector", true, false, false, false, 1, {2, 4}, 0, 4, 0, 2, 5},
        {"sun, projector, shadows, cube", true, true, true, false, 1, {2, 4}, 0, 5, 0, 3, 18},
        {"sun and cube", true, true, false, false, 0, {1, 1}, 0, 5, 0, 0, 7},
        {"cube alone, shadows asked", false, true, true, true, 1, {2, 4}, 2, 6, 0, 0, 7},
        {"projector of zero scale", true, false, false, false, 1, {0, 4}, 0, 4, 0, 0, 3},
        {"hemispherical subtype", true, false, false, false, 0, {1, 1}, 2, 4, 2, 0, 3},
        {"subtype beyond the table", true, false, false, false, 0, {1, 1}, 9, 4, 0, 0, 3},
    };
    CRender::SCSMState state;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SSceneRenderParams& p = GRender.GetReadList().m_sceneParams;
        p.m_sunEnabled = c.sun ? 1 : 0;
        p.m_ambientCubeEnabled = c.ambientCube ? 1 : 0;
        p.m_ambientCubeParams = Vec4(0.2f, 0.3f, 0.4f, 0.5f);
        p.m_sunProjectorTextureId = c.projector;
        p.m_sunProjectorScale = c.projectorScale;
        p.m_sunLightSubtype = c.subtype;
        VShadowsFiltering.Set(c.filtering ? 1 : 0);
        SetShader(c.kind, c.tableSubtype, c.variant, m_colour);
        GGFXDriver.SetShaderInternal(nullptr, nullptr, 0);
        CDriverCallRecord record;
        GRender.DLDirectional(c.shadows, c.ambientCube, state, ESE_Left);
        const void* program = nullptr;
        std::vector<int64_t> draws;
        int64_t size = -1;
        for (const CDriverCallRecord::SEntry& e : record.m_entries)
        {
            if (e.m_call.m_kind == SDriverCall::Program)
                program = e.m_call.m_objects[0];
            else if (e.m_call.m_kind == SDriverCall::ConstantBuffer && e.m_call.m_values[0] == CB_OBJECT)
                size = e.m_call.m_values[1];
            else if (e.m_call.m_kind == SDriverCall::Draw)
                draws.push_back(e.m_call.m_values[0]);
        }
        EXPECT_EQ(program, Program(m_colour));
        EXPECT_EQ(draws, (std::vector<int64_t>{3}));
        EXPECT_EQ(size, int64_t(c.rows * sizeof(Vec4)));
        // Put the slot back so the next case finds only its own.
        *m_shaderSlots.back().first = m_shaderSlots.back().second;
    }

    // Neither the sun nor the cube: nothing at all.
    SSceneRenderParams& p = GRender.GetReadList().m_sceneParams;
    p.m_sunEnabled = 0;
    p.m_ambientCubeEnabled = 0;
    CDriverCallRecord record;
    GRender.DLDirectional(true, false, state, ESE_Left);
    EXPECT_TRUE(record.m_entries.empty());
}

// Every row of the fullest pass (sun, projector, shadows, cube), then the
// states; a cascade of zero radius and an endless scroll speed leave no
// number that is not finite.
TEST_F(RenderDirectionalGL, DirectionalRows)
{
    SSceneRenderParams& p = GRender.GetReadList().m_sceneParams;
    p.m_sunEnabled = 1;
    p.m_ambientCubeEnabled = 1;
    p.m_sunColor = Vec4(1.0f, 0.9f, 0.8f, 0.5f);
    p.m_sunSubtypeColor = Vec4(0.1f, 0.2f, 0.3f, 0.4f);
    p.m_sunProjectorTextureId = 1;
    p.m_sunProjectorScale = Vec2(2.0f, 4.0f);
    p.m_sunProjectorScrollSpeed = Vec2(0.5f, -0.25f);
    p.m_sunShadowIntensity = 0.7f;
    p.m_sunShadowRange2 = 0.5f;
    p.m_sunShadowRange3 = 0.6f;
    p.m_ambientCubeParams = Vec4(0.2f, 0.3f, 0.4f, 0.5f);
    GRender.m_frameState.m_cascadeMatrices[0] = ScaleShift(0.5f, 0.1f, 0.2f);
    SetShader(5, 0, 3, m_colour);
    CRender::SCSMState state;
    state.m_biasScale[1] = 2.0f;
    state.m_biasScale[2] = 4.0f;
    state.m_offset[0][0] = 0.1f;
    state.m_offset[0][1] = -0.1f;
    state.m_offset[1][0] = 0.2f;
    state.m_offset[1][1] = -0.2f;
    state.m_offset[2][0] = 0.3f;
    state.m_offset[2][1] = -0.3f;

    CDriverCallRecord record;
    GRender.DLDirectional(true, true, state, ESE_Left);
    std::vector<Vec4> rows;
    for (const CDriverCallRecord::SEntry& e : record.m_entries)
        if (e.m_call.m_kind == SDriverCall::ConstantBuffer && e.m_call.m_values[0] == CB_OBJECT)
            rows = Rows(e);
    ASSERT_EQ(rows.size(), 18u);
    ExpectRow(rows[0], p.m_sunColor, "sun colour");
    ExpectRow(rows[1], p.m_sunSubtypeColor, "subtype colour");
    ExpectRow(rows[2], Vec4(0, 1, 0, 0), "towards the sun in view space");
    // Axes (0, 0, 1) and (0, 1, 0) over scales 2 and 4; the scroll at time 3
    // is fmod(2, 1) = 0 and fmod(-0.25, 1) = -0.25 (the sign of its first
    // argument).
    ExpectRow(rows[3], Vec4(0.0f, 0.0f, 0.5f, 5.0f - 0.5f), "projector u");
    ExpectRow(rows[4], Vec4(-0.25f, 0.0f, 0.0f, -0.75f), "projector v");
    const float s = float(m_mapSize), h = s * 0.5f, v = h / (5.0f + h);
    ExpectRow(rows[5], Vec4(0.7f, 0.3f, 1.0f - v, v), "shadow intensity, border");
    ExpectRow(rows[6], Vec4(s, s, 1.0f / s, 1.0f / s), "map size");
    ExpectRow(rows[7], Vec4(0.5f, 0.25f, 0.125f, 0.6f), "cascade scales");
    for (int r = 0; r < 4; ++r)
        ExpectRow(rows[8 + r], GRender.m_frameState.m_cascadeMatrices[0].Row(r), "cascade 0 lookup");
    const float o = 0.5f + 1.0f / s;
    ExpectRow(rows[12], Vec4(0.05f + o, -0.05f + o, 0.1f + o, -0.1f + o), "offsets 0 and 1");
    // A = 0.25: the fade 1 / (0.5 - A) and -A / (0.5 - A).
    ExpectRow(rows[13], Vec4(0.15f + o, -0.15f + o, 4.0f, -1.0f), "offset 2, fade");
    ExpectRow(rows[14], Vec4(0, 1, 0, 0), "view to world x");
    ExpectRow(rows[15], Vec4(-1, 0, 0, 0), "view to world y");
    ExpectRow(rows[16], Vec4(0, 0, 1, 10), "view to world z");
    ExpectRow(rows[17], p.m_ambientCubeParams, "cube parameters");

    GLint depthFunc = 0, stencilFunc = 0, stencilRef = 0, stencilMask = 0, cull = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    glGetIntegerv(GL_STENCIL_FUNC, &stencilFunc);
    glGetIntegerv(GL_STENCIL_REF, &stencilRef);
    glGetIntegerv(GL_STENCIL_VALUE_MASK, &stencilMask);
    glGetIntegerv(GL_CULL_FACE_MODE, &cull);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(stencilFunc, GL_EQUAL);
    EXPECT_EQ(stencilRef, 1);
    EXPECT_EQ(stencilMask & 0xFF, 1);
    EXPECT_EQ(cull, GL_BACK);
    // The shadow map was bound to slot 13 for the draw and is let go after it.
    bool mapBound = false;
    for (const CDriverCallRecord::SEntry& e : record.m_entries)
        mapBound = mapBound || (e.m_call.m_kind == SDriverCall::PSTexture && e.m_call.m_values[0] == 13 &&
                                e.m_call.m_objects[0] == GRender.m_renderTargets[RT_ShadowMap].GetTexture());
    EXPECT_TRUE(mapBound);
    GLint mapUnit = -1;
    glActiveTexture(GL_TEXTURE0 + 13);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &mapUnit);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(mapUnit, 0);

    state.m_biasScale[1] = 0.0f;
    p.m_sunProjectorScrollSpeed = Vec2(INFINITY, 1.0f);
    record.Clear();
    GRender.DLDirectional(true, true, state, ESE_Left);
    for (const CDriverCallRecord::SEntry& e : record.m_entries)
        if (e.m_call.m_kind == SDriverCall::ConstantBuffer && e.m_call.m_values[0] == CB_OBJECT)
            rows = Rows(e);
    ASSERT_EQ(rows.size(), 18u);
    for (size_t r = 0; r < rows.size(); ++r)
        for (float value : {rows[r].x, rows[r].y, rows[r].z, rows[r].w})
            EXPECT_TRUE(std::isfinite(value)) << "row " << r;
}

// The lighting step draws the cascades and the shadowed sun only with sun
// shadows and a cascade radius: a zero shadow range (radius 0) or the
// sun's shadows off give no cascade and the shadowless shader.
TEST_F(RenderDirectionalGL, NoCascadesWithoutSunShadowsOrRadius)
{
    SetShader(4, 0, 0, m_colour);
    SetShader(4, 0, 1, m_simple);
    VShadows.Set(1);
    VShadowsDirectional.Set(1);
    const struct
    {
        const char* what;
        uint8_t sunShadows;
        float radius0;
        bool cascades;
    } cases[] = {
        {"shadows", 1, 2.0f, true},
        {"zero radius", 1, 0.0f, false},
        {"sun shadows off", 0, 2.0f, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SetCascades(c.radius0);
        CRenderList& list = GRender.GetReadList();
        list.m_sceneParams.m_sunEnabled = 1;
        list.m_sceneParams.m_sunShadows = c.sunShadows;
        list.m_lights.Clear();
        GRender.PrepareLightFragments();
        GGFXDriver.SetShaderInternal(nullptr, nullptr, 0);
        CDriverCallRecord record;
        GRender.DLighting();
        bool mapBound = false;
        const void* program = nullptr;
        for (const CDriverCallRecord::SEntry& e : record.m_entries)
        {
            if (e.m_call.m_kind == SDriverCall::SetTargets &&
                CDriverCallRecord::TargetIndex(e.m_call.m_objects[2]) == uint32_t(RT_ShadowMap))
                mapBound = true;
            if (e.m_call.m_kind == SDriverCall::Program)
                program = e.m_call.m_objects[0];
        }
        EXPECT_EQ(mapBound, c.cascades);
        EXPECT_EQ(program, Program(c.cascades ? m_simple : m_colour));
    }
}
} // namespace
} // namespace DirectionalGLTest

namespace SampleLevelTest
{
namespace
{
// The sun of the sample level, high behind the crates, casts their shadows
// towards the camera. The floor beside the crate at (0.5, 0.5, 1.5), away
// from the sun, lies in its shadow; floor far from every crate does not.
class SunOnSampleLevel : public SampleLevelGL
{
protected:
    void SetUp() override
    {
        SampleLevelGL::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(m_scene.m_text.m_hasSun) << "the sample level has no sun";
        const struct
        {
            uint32_t variant;
            const char* path;
        } shaders[] = {
            {0, "deferredLight//DIRECTIONAL"},
            {1, "deferredLight//DIRECTIONAL//DYNAMIC_SHADOWS"},
            {17, "deferredLight//DIRECTIONAL//DYNAMIC_SHADOWS//DYNAMIC_SHADOW_FILTERING"},
        };
        for (const auto& s : shaders)
        {
            CShaderRes* shader = SampleShaders::Get(s.path);
            ASSERT_NE(shader, nullptr) << s.path;
            CShaderRes*& slot = GResourceSystem.m_deferredLightShaders[4][0][s.variant];
            m_slots.emplace_back(&slot, slot);
            slot = shader;
        }
        m_savedDirection = GSceneParams.m_sunDirection;
        m_savedColour = GSceneParams.m_sunColor;
        m_savedPitch = GSceneParams.m_sunPitch;
        m_savedYaw = GSceneParams.m_sunYaw;
        m_savedIntensity = GSceneParams.m_sunIntensity;
        m_savedCurve = GSceneParams.m_sunIntensityCurve;
        m_savedCurveDuration = GSceneParams.m_sunCurveDuration;
        m_savedCurveTime = GSceneParams.m_sunCurveTime;
        for (unsigned i = 0; i < 2; ++i)
            m_savedParams[i] = GRender.m_renderLists[i].m_sceneParams;
        SetSun(m_scene.m_text);
        m_ready = true;
    }
    void TearDown() override
    {
        if (m_ready)
        {
            for (auto& [slot, old] : m_slots)
                *slot = old;
            GSceneParams.m_sunDirection = m_savedDirection;
            GSceneParams.m_sunColor = m_savedColour;
            GSceneParams.m_sunPitch = m_savedPitch;
            GSceneParams.m_sunYaw = m_savedYaw;
            GSceneParams.m_sunIntensity = m_savedIntensity;
            GSceneParams.m_sunIntensityCurve = m_savedCurve;
            GSceneParams.m_sunCurveDuration = m_savedCurveDuration;
            GSceneParams.m_sunCurveTime = m_savedCurveTime;
        }
        SampleLevelGL::TearDown();
        if (m_ready)
            for (unsigned i = 0; i < 2; ++i)
                GRender.m_renderLists[i].m_sceneParams = m_savedParams[i];
    }

    // A frame as the shell draws it: the cascade fit, the scene parameters
    // and the world's gather.
    void DrawSunFrame()
    {
        m_world->UpdateCSMMatrices();
        GSceneParams.GatherRenderList(false);
        DrawFrame();
    }

    std::vector<float> DrawLighting()
    {
        // Enough frames for the caster shader to load and the lists to turn.
        for (int frame = 0; frame < 4; ++frame)
            DrawSunFrame();
        return ReadTarget(RT_Lighting);
    }

    std::vector<std::pair<CShaderRes**, CShaderRes*>> m_slots;
    Vec4 m_savedDirection, m_savedColour;
    float m_savedPitch = 0.0f, m_savedYaw = 0.0f, m_savedIntensity = 0.0f;
    CCurve2DPtr m_savedCurve;
    float m_savedCurveDuration = 0.0f, m_savedCurveTime = 0.0f;
    SSceneRenderParams m_savedParams[2];
    bool m_ready = false;
};

TEST_F(SunOnSampleLevel, CratesShadowTheFloorThroughTheCascades)
{
    VShadows.Set(1);
    VShadowsDirectional.Set(0);
    const std::vector<float> unshadowed = DrawLighting();
    VShadowsDirectional.Set(1);
    const std::vector<float> shadowed = DrawLighting();

    // Away from the sun: towards the camera and +x from the crate's middle.
    const Vec3 sun = CSceneParams::DirectionFromPitchYaw(m_scene.m_text.m_sun.m_pitch, m_scene.m_text.m_sun.m_yaw);
    const Vec3 away = Vec3(-sun.x, 0.0f, -sun.z).Normalized();
    const Vec3 inShadow = Vec3(0.5f, 0.0f, 1.5f) + away * 0.95f;
    const CProbe probe(*m_world->GetCamera());
    const float* dark = PixelOf(shadowed, probe.At(inShadow));
    const float* light = PixelOf(unshadowed, probe.At(inShadow));
    // The sun's light there is colour x N.L x intensity 0.8 less.
    const Vec3& colour = m_scene.m_text.m_sun.m_colour;
    const float sunLight = m_scene.m_text.m_sun.m_intensity * sun.y * 0.8f;
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(light[c] - dark[c], colour[c] * sunLight, 0.1f) << "in the shadow, component " << c;
    // The lit floor around is as bright with the cascades as without.
    for (const Vec3& lit : {Vec3(-3.0f, 0.0f, -3.0f), Vec3(3.0f, 0.0f, 3.0f), Vec3(-1.0f, 0.0f, -4.0f)})
    {
        const float* a = PixelOf(shadowed, probe.At(lit));
        const float* b = PixelOf(unshadowed, probe.At(lit));
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(a[c], b[c], 0.01f) << lit.x << ", " << lit.z << ", component " << c;
    }
}

// The number of components of a and b further apart than one step of the
// targets' precision (half floats, 10-bit fixed point): the visible lights
// come in the order the node jobs finish, and a sum of lights taken in
// another order rounds differently.
size_t CountDifferences(const std::vector<float>& a, const std::vector<float>& b)
{
    size_t count = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (std::fabs(a[i] - b[i]) > std::fmax(std::fabs(a[i]) / 1024.0f, 1.0f / 1023.0f) * 1.001f)
            ++count;
    return count + (a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

// The level with the sun's shadows drawn through the visibility jobs (the
// camera's and the cascades' culling, the gather jobs) reads back the same
// pixels as with every object gathered on the main thread.
TEST_F(SunOnSampleLevel, CulledFramesMatchTheUnculledFrame)
{
    VShadows.Set(1);
    VShadowsDirectional.Set(1);
    const int vis = VVis.GetInt();
    VVis.Set(1);
    const std::vector<float> unculled = DrawLighting();
    const std::vector<float> unculledCompose = ReadTarget(RT_Compose);
    VVis.Set(2);
    const std::vector<float> culled = DrawLighting();
    const std::vector<float> culledCompose = ReadTarget(RT_Compose);
    VVis.Set(vis);

    const CRenderScene& scene = *m_world->GetRenderScene();
    EXPECT_GT(scene.m_visibleObjects.Count(), 0u) << "the camera's visibility pass ran";
    EXPECT_GT(scene.m_cascadeVisibleObjects.Count(), 0u) << "the cascades' visibility pass ran";
    EXPECT_GT(scene.m_visibleLights.Count(), 0u);
    EXPECT_EQ(CountDifferences(culled, unculled), 0u) << "the lighting target";
    EXPECT_EQ(CountDifferences(culledCompose, unculledCompose), 0u) << "the compose target";
}
} // namespace
} // namespace SampleLevelTest
