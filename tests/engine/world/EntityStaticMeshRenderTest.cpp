// The static mesh's fragments: which passes each view gathers, what a
// fragment carries (states, range, textures, constants), the dissolving
// variant and sort group of a faded chunk, forward lighting, instanced and
// local-shadow fragments, and the shadow and render-view answers.
#include "tests/support/RenderInternals.h"
#include "engine/console/CVar.h"
#include "engine/render/RenderVars.h"
#include "engine/world/EntityStaticMesh.h"
#include "tests/engine/world/EntityStaticMeshRenderSupport.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <vector>

using namespace StaticMeshRenderTest;

namespace
{
// Each test gets a fresh geometry with one mesh drawing both of its chunks. A test gathers
// fragments into m_list and compares them with the numbers that CGeometry derives from pass and
// chunk: pass 2 of chunk 0, for instance, has shader 12, depth-stencil state 52 and sort group 43.
class EntityStaticMeshRender : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The geometry is born with one reference, and the mesh takes that one over in
        // LoadGeometry, so none is added here.
        m_geometry = new CGeometry();
        m_mesh = new CEntityStaticMesh();
        ASSERT_TRUE(m_mesh->LoadGeometry(m_geometry, String("*")));
        ASSERT_EQ(m_mesh->GetVisibleChunks().Count(), 2u);
    }
    void TearDown() override
    {
        // The mesh goes first because it still calls RemoveRef on the geometry. That call only
        // counts down, so the geometry has to be deleted by hand.
        delete m_mesh;
        EXPECT_EQ(m_geometry->m_references, 0); // the mesh gave its reference back
        delete m_geometry;
        // The console variables outlive the fixture, so the shadow cases must not leave them at 0
        // for the next test.
        VShadows.ForceSet(1);
        VShadowsDirectional.ForceSet(1);
    }

    // The passes of the list's fragments, told by their normal shaders.
    std::vector<unsigned> Passes() const
    {
        // A normal shader is 10 + pass, so 12 gives pass 2. This holds for normal shaders only: a
        // dissolving 20 would read as pass 10. The list's order is kept, so a comparison checks
        // the order of gathering too.
        std::vector<unsigned> passes;
        for (const SFragmentObject& fragment : m_list.m_fragments)
            passes.push_back(fragment.m_shader - NormalShader);
        return passes;
    }

    CTestWorld m_world;
    // Declared before m_list, so the shader lookup is installed before the list exists and cleared
    // after it is gone.
    CShaderLayout m_layout;
    CFragmentListMT m_list;
    CGeometry* m_geometry = nullptr;
    CEntityStaticMesh* m_mesh = nullptr;
};

TEST_F(EntityStaticMeshRender, EachViewGathersItsPasses)
{
    const struct
    {
        const char* name;
        unsigned short chunk;
        // The views asked for, as bits: 1 is the main view, 2 the shadow cascades, 4 the mirror,
        // and 7 asks for all three.
        unsigned short flags;
        bool visible;
        int shadowMode;
        int shadows; // r_shadows and r_shadows_directional
        // 0 leaves the mesh without an outline; any other group should add pass 4 to the main
        // view.
        unsigned outlineGroup;
        std::vector<unsigned> passes;
    } cases[] = {
        {"main view", 0, 1, true, 0, 1, 0, {0, 1}},
        {"main view of an outlined mesh", 0, 1, true, 0, 1, 2, {0, 1, 4}},
        {"shadow cascades", 0, 2, true, 0, 1, 0, {2}},
        {"shadow mode 1 casts none", 0, 2, true, 1, 1, 0, {}},
        {"shadow mode 2 casts", 0, 2, true, 2, 1, 0, {2}},
        {"shadows switched off", 0, 2, true, 2, 0, 0, {}},
        {"mirror", 0, 4, true, 0, 1, 0, {5}},
        {"a chunk not drawn in the mirror", 1, 4, true, 0, 1, 0, {}},
        {"every view", 0, 7, true, 0, 1, 0, {0, 1, 2, 5}},
        {"a hidden mesh draws nothing", 0, 7, false, 0, 1, 2, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Gathering appends, so without the reset a case would also see the fragments of the one
        // before.
        m_list.Reset();
        m_mesh->SetVisible(c.visible);
        m_mesh->m_shadowMode = c.shadowMode;
        VShadows.ForceSet(c.shadows);
        VShadowsDirectional.ForceSet(c.shadows);
        if (c.outlineGroup != 0)
            m_mesh->SetOutlineGroup(c.outlineGroup, 0.0f);
        m_mesh->GatherRenderListPerChunkMT(m_list, c.chunk, c.flags, m_geometry->GetChunks()[c.chunk].m_bounds);
        EXPECT_EQ(Passes(), c.passes);
        if (c.outlineGroup != 0)
        {
            // The same mesh serves the next case. An outline left on would add pass 4 to the case
            // of every view, which expects 0, 1, 2 and 5.
            m_mesh->SetOutlineGroup(0, 0.0f);
            CEntityMesh::UpdateOutlineAlpha(1.0f);
        }
    }
}

TEST_F(EntityStaticMeshRender, AFragmentCarriesTheChunksRecord)
{
    // Overrides the constant on chunk 1 alone. Its material holds (2, 0, 0, 1), so the value read
    // at offset 48 below shows that the override wins.
    m_mesh->SetMaterialParamChunk(SP_fColoring, Vec4(0.5f, 0.25f, 0, 1), 1, false);
    const Matrix world = Matrix::Translation(Vec3(10, 20, 30));
    // Differs from the chunk's own bounds (x from 3 to 5), so the test can tell that the fragment
    // carries the box passed in and not the record's.
    const Box box(Vec3(1, 2, 3), Vec3(4, 5, 6));
    const struct
    {
        const char* name;
        bool levelMesh;
        EShaderPass pass;
        uint8_t blendState;
    } cases[] = {
        {"a prop in the main pass", false, SHADER_PASS_MAIN, 41},
        // An outline draws with the mesh's outline blend state (no group: 2).
        {"the outline pass", false, SHADER_PASS_OUTLINE, CEntityMesh::OutlineBlendNone},
        // Last: a mesh stays a map section.
        {"a map section in the main pass", true, SHADER_PASS_MAIN, 41},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_list.Reset();
        if (c.levelMesh)
            m_mesh->SetLevelMesh(true);
        ASSERT_TRUE(m_mesh->GatherChunkMT(m_list, c.pass, 1, world, box, 1.0f, 6));
        ASSERT_EQ(m_list.m_fragments.Count(), 1u);
        const SFragmentObject& f = m_list.m_fragments[0];
        // The gathering adds 16 for a map section or 32 for a prop to the flags of the record's
        // pass.
        EXPECT_EQ(f.m_flags, (c.levelMesh ? 16u : 32u) | SGeometryChunkRenderData::FlagDrawn);
        EXPECT_EQ(f.m_cullMask, 6u);
        EXPECT_EQ(f.m_geometry, GeometryStream);
        EXPECT_EQ(f.m_bounds, box);
        // Chunk 1's range: base vertex 4 * 1, first index 6 * 1, and 6 indices. Chunk 0 would give
        // 0 and 0, which could not be told from unset fields.
        EXPECT_EQ(f.m_baseVertex, 4u);
        EXPECT_EQ(f.m_startIndex, 6u);
        EXPECT_EQ(f.m_count, 6u);
        EXPECT_EQ(f.m_sortBias, 0.25f);
        EXPECT_EQ(f.m_blendState, c.blendState);
        // Still 50 + pass for the outline: only the blend state is replaced there, not the
        // depth-stencil or rasterizer state.
        EXPECT_EQ(f.m_depthStencilState, 50 + c.pass);
        EXPECT_EQ(f.m_rasterizerState, 60 + c.pass);
        EXPECT_EQ(f.m_sortGroup, PassGroups[c.pass]);
        EXPECT_EQ(f.m_shader, NormalShader + c.pass);
        EXPECT_EQ(f.m_vertexTexture, 3);
        EXPECT_EQ(f.m_textures[2], 11);
        // The matrix's first three columns as rows, the chunk's own constants,
        // no dissolve border at full fade.
        EXPECT_EQ(CShaderLayout::Read(m_list, f, 0), Vec4(1, 0, 0, 10));
        EXPECT_EQ(CShaderLayout::Read(m_list, f, 16), Vec4(0, 1, 0, 20));
        EXPECT_EQ(CShaderLayout::Read(m_list, f, 32), Vec4(0, 0, 1, 30));
        EXPECT_EQ(CShaderLayout::Read(m_list, f, 48), Vec4(0.5f, 0.25f, 0, 1));
        EXPECT_EQ(CShaderLayout::Read(m_list, f, 80), Vec4(0, 0, 0, 0));
        // Not forward lit: no directional strength.
        EXPECT_EQ(CShaderLayout::Read(m_list, f, 96).x, 0.0f);
    }
}

TEST_F(EntityStaticMeshRender, AFadedChunkDissolvesWhereItCan)
{
    const struct
    {
        const char* name;
        EShaderPass pass;
        float fade;
        // The variant the mesh itself is bound to. It counts only at full fade; a faded chunk asks
        // for the dissolving variant whatever the mesh has.
        EShaderBind meshBind;
        uint16_t shader;
        uint32_t sortGroup;
    } cases[] = {
        {"the normals pass moves from 8 to 9", SHADER_PASS_SCENE, 0.5f, SB_Normal, DissolveShader, 9},
        {"the main pass keeps its group", SHADER_PASS_MAIN, 0.5f, SB_Normal, DissolveShader + 1, 17},
        {"no dissolving shader: the normal one", SHADER_PASS_SUN_SHADOW, 0.5f, SB_Normal, NormalShader + 2, 43},
        {"unfaded, the mesh's variant", SHADER_PASS_SCENE, 1.0f, SB_Dissolve, DissolveShader, 8},
        {"unfaded, the mesh's variant where the chunk has it", SHADER_PASS_MAIN, 1.0f, SB_Instanced, NormalShader + 1,
         17},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_list.Reset();
        // Set directly and not through BindDissolveShader, which would also move the shared
        // geometry's opaque group to 9. That is why the unfaded case expects the dissolving shader
        // in group 8.
        m_mesh->m_shaderBind = c.meshBind;
        ASSERT_TRUE(m_mesh->GatherChunkMT(m_list, c.pass, 0, Matrix::Identity(), Box::Empty(), c.fade, 1));
        const SFragmentObject& f = m_list.m_fragments[0];
        EXPECT_EQ(f.m_shader, c.shader);
        EXPECT_EQ(f.m_sortGroup, c.sortGroup);
        // The third component is the part already faded away: 0.5 for a fade of 0.5, and 0 for an
        // unfaded chunk.
        EXPECT_EQ(CShaderLayout::Read(m_list, f, 80), Vec4(0, 0, 1.0f - c.fade, 0));
    }
}

TEST_F(EntityStaticMeshRender, NoFragmentWithoutASortGroupOrARecord)
{
    // Chunk 1 has sort group 0 in the mirror pass, which means not drawn. The next call asks for
    // chunk 2, while the geometry has records 0 and 1 only.
    EXPECT_FALSE(m_mesh->GatherChunkMT(m_list, SHADER_PASS_MIRROR, 1, Matrix::Identity(), Box::Empty(), 1.0f, 1));
    EXPECT_FALSE(m_mesh->GatherChunkMT(m_list, SHADER_PASS_MAIN, 2, Matrix::Identity(), Box::Empty(), 1.0f, 1));
    EXPECT_FALSE(m_mesh->GatherChunkInstancedMT(m_list, SHADER_PASS_MIRROR, 0, 4, 1, SB_Instanced, Box::Empty()));
    EXPECT_EQ(m_list.m_fragments.Count(), 0u);
}

TEST_F(EntityStaticMeshRender, AForwardLitPassTakesTheLightVariantAndTheDirectionalStrength)
{
    CRenderList& frame = GRender.GetCurrentRenderList();
    // The render list belongs to the global renderer, so its flag is kept here and put back after
    // the cases.
    const uint8_t ambient = frame.m_sceneParams.m_ambientCubeEnabled;
    SGeometryChunkRenderData& record = m_geometry->Record(0);
    record.m_passes[1].m_flags |= SGeometryChunkRenderData::FlagForwardLit;
    // The last index picks the light variant of a pass. Slot 0 keeps shader 11, so the two cases
    // differ only in the ambient cube flag.
    record.m_shaders[0][1][1] = 41; // with the ambient cube, no local light
    m_mesh->SetDirectionalStrength(0.75f);
    const struct
    {
        uint8_t ambientCube;
        uint16_t shader;
    } cases[] = {{0, NormalShader + 1}, {1, 41}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.ambientCube);
        m_list.Reset();
        frame.m_sceneParams.m_ambientCubeEnabled = c.ambientCube;
        ASSERT_TRUE(m_mesh->GatherChunkMT(m_list, SHADER_PASS_MAIN, 0, Matrix::Identity(), Box::Empty(), 1.0f, 1));
        const SFragmentObject& f = m_list.m_fragments[0];
        EXPECT_EQ(f.m_shader, c.shader);
        EXPECT_EQ(f.m_flags & SGeometryChunkRenderData::FlagForwardLit, SGeometryChunkRenderData::FlagForwardLit);
        EXPECT_EQ(CShaderLayout::Read(m_list, f, 96).x, 0.75f);
    }
    frame.m_sceneParams.m_ambientCubeEnabled = ambient;
}

TEST_F(EntityStaticMeshRender, AnInstancedFragmentDrawsTheInstanceStream)
{
    const struct
    {
        const char* name;
        EShaderPass pass;
        EShaderBind bind;
        // 0 where the chunk has neither the wanted variant nor an instanced one: pass 2 has only
        // its normal shader, yet the fragment is still added.
        uint16_t shader;
    } cases[] = {
        {"the instanced variant", SHADER_PASS_SCENE, SB_Instanced, InstancedShader},
        {"another variant the chunk has", SHADER_PASS_SCENE, SB_Dissolve, DissolveShader},
        {"a variant the chunk lacks: instanced", SHADER_PASS_SUN_SHADOW, SB_Dissolve, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_list.Reset();
        // After the pass come the first instance (12), the instance count (4) and the chunk (0).
        ASSERT_TRUE(m_mesh->GatherChunkInstancedMT(m_list, c.pass, 12, 4, 0, c.bind, Box::Empty()));
        const SFragmentObject& f = m_list.m_fragments[0];
        EXPECT_EQ(f.m_shader, c.shader);
        EXPECT_EQ(f.m_geometry, GeometryStream);
        EXPECT_EQ(f.m_instanceGeometry, InstanceStream);
        EXPECT_EQ(f.m_startInstance, 12u);
        EXPECT_EQ(f.m_instanceCount, 4u);
        EXPECT_EQ(f.m_sortGroup, PassGroups[c.pass]);
        // The lookup finds no layout for shader 0, so there are no constants to read.
        if (c.shader == 0)
            continue;
        // The instance data place it: no matrix; no dissolve border.
        EXPECT_EQ(CShaderLayout::Read(m_list, f, 0), Vec4(0, 0, 0, 0));
        EXPECT_EQ(CShaderLayout::Read(m_list, f, 48), Vec4(1, 0, 0, 1));
        EXPECT_EQ(CShaderLayout::Read(m_list, f, 80), Vec4(0, 0, 0, 0));
    }
}

// The render scale stretches the local-shadow box with the matrix.
TEST_F(EntityStaticMeshRender, ALocalShadowFragmentBoxesTheChunkWithTheRenderMatrix)
{
    m_mesh->SetRenderScale(Vec3(2, 1, 1));
    ASSERT_TRUE(m_mesh->GatherShadowLocalChunkMT(m_list, 1, 0x30, 0.25f));
    const SFragmentObject& f = m_list.m_fragments[0];
    EXPECT_EQ(f.m_shader, NormalShader + SHADER_PASS_LOCAL_SHADOW);
    EXPECT_EQ(f.m_sortGroup, 44u);
    EXPECT_EQ(f.m_cullMask, 0x30u);
    // Chunk 1 spans x from 3 to 5, and the scale of 2 makes that 6 to 10; y and z keep their
    // range.
    EXPECT_EQ(f.m_bounds, Box(Vec3(6, -1, -1), Vec3(10, 1, 1)));
    EXPECT_EQ(CShaderLayout::Read(m_list, f, 0), Vec4(2, 0, 0, 0));
    // 1 - 0.25, the same border rule as in the other passes.
    EXPECT_EQ(CShaderLayout::Read(m_list, f, 80), Vec4(0, 0, 0.75f, 0));
}

TEST_F(EntityStaticMeshRender, CastsLocalShadowsByShadowModeOrByTheGeometry)
{
    const struct
    {
        int shadowMode;
        bool geometryCasts;
        // Mode 2 casts and mode 1 does not, whatever the geometry says; mode 0 leaves the answer
        // to the geometry.
        bool casts;
    } cases[] = {{2, false, true}, {1, true, false}, {0, true, true}, {0, false, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.shadowMode << ", geometry " << c.geometryCasts);
        m_mesh->m_shadowMode = c.shadowMode;
        m_geometry->SetCastsLocalShadow(c.geometryCasts);
        EXPECT_EQ(m_mesh->GetCastsLocalShadow(), c.casts);
    }
    CEntityStaticMesh empty;
    EXPECT_FALSE(empty.GetCastsLocalShadow());
}

TEST_F(EntityStaticMeshRender, InRenderViewWhileAChunkMayBeSeen)
{
    // Not registered yet: the render scene cannot have culled it.
    EXPECT_TRUE(m_mesh->IsInRenderView());
    m_mesh->Attach(m_world.Get());
    // Registered, and no visibility pass has seen it.
    EXPECT_FALSE(m_mesh->IsInRenderView());
    // A level other than 0 answers yes without any visibility pass.
    m_mesh->m_alwaysVisibleLevel = 1;
    EXPECT_TRUE(m_mesh->IsInRenderView());
    m_mesh->m_alwaysVisibleLevel = 0;
    m_mesh->Detach(m_world.Get());

    CEntityStaticMesh empty;
    // Not registered either, but it has no chunk that could be seen, so the answer is no until the
    // level forces it.
    EXPECT_FALSE(empty.IsInRenderView());
    empty.m_alwaysVisibleLevel = 2;
    EXPECT_TRUE(empty.IsInRenderView());
}
} // namespace
