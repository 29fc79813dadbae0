// The skinned mesh's drawing over a hand-made resource: the in-place packing
// of the skinning matrices against S = N·B·W, which passes each view
// gathers, what a fragment carries, a faded chunk's dissolve group and
// border, the merging of adjoining chunks, hidden chunks and a missing
// resource, and the X-ray overlay's custom material.
#include "engine/render/RenderList.h"
#include "engine/render/RenderVars.h"
#include "engine/resource/ShaderRes.h"
#include "engine/world/WorldVars.h"
#include "tests/engine/world/EntitySkinnedMeshTestSupport.h"
#include "tests/engine/world/EntityStaticMeshRenderSupport.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

using namespace SkinnedMeshTest;

namespace
{
// The static mesh tests' constant layout, the same for every shader id but 0.
using StaticMeshRenderTest::CShaderLayout;
// CShaderLayout::Read takes one of these to pick the constant it reads back from a fragment as a
// Vec4, so they have to agree with the layout that class sets up.
constexpr uint32_t Coloring = 48;
constexpr uint32_t AlphaMultiplier = 64;
constexpr uint32_t DissolveBorder = 80;
constexpr uint32_t RefractionScale = 112;

// The tests share one mesh with three chunks. Body, head and cape are chunks 0, 1 and 2 and draw
// indices 0 to 5, 6 to 11 and 12 to 14. Body and head can share a draw, while the cape has another
// base vertex, so an undisturbed pass gives two fragments.
class EntitySkinnedMeshRender : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_resource = new CSkinnedResource();
        m_mesh = new CSkinnedProbe();
        m_mesh->Show(m_resource);
        // The draw lists expected below assume that every chunk starts out shown. A failure here
        // skips the test body, but TearDown still runs.
        ASSERT_EQ(m_mesh->GetVisibleChunks().Count(), ChunkCount);
    }
    void TearDown() override
    {
        // The mesh lets go of the resource first, so that the count below shows whether a
        // reference was left over. The count is read from the resource itself and must therefore
        // come before its deletion.
        m_mesh->Forget();
        delete m_mesh;
        EXPECT_EQ(m_resource->m_references, 0);
        delete m_resource;
        // These variables outlive the fixture. Tests here force VShadows and VMergeDips to other
        // values, and resetting them in TearDown restores 1 even when an assertion ends a test
        // halfway.
        VShadows.ForceSet(1);
        VShadowsDirectional.ForceSet(1);
        VMergeDips.ForceSet(1);
    }

    // (pass told by the shader, first index, index count) of each fragment.
    struct SDraw
    {
        unsigned pass;
        uint32_t start;
        uint32_t count;
        bool operator==(const SDraw& o) const { return pass == o.pass && start == o.start && count == o.count; }
    };
    // The pass is recovered from the shader index, because the normal shader of pass p is
    // NormalShader + p. This holds only for fragments drawn with those shaders, so the dissolve
    // and overlay tests look at m_shader directly.
    std::vector<SDraw> Draws() const
    {
        std::vector<SDraw> draws;
        for (const SFragmentObject& fragment : m_list.m_fragments)
            draws.push_back({unsigned(fragment.m_shader - NormalShader), fragment.m_startIndex, fragment.m_count});
        return draws;
    }

    // The world and the layout are members, so they exist before SetUp creates the mesh and are
    // destroyed only after TearDown has deleted it.
    CTestWorld m_world;
    CShaderLayout m_layout;
    CFragmentListMT m_list;
    CSkinnedResource* m_resource = nullptr;
    CSkinnedProbe* m_mesh = nullptr;
    const Box m_box{Vec3(-1, -1, -1), Vec3(1, 1, 1)};
};

// S = N·B·W written out element by element.
Matrix Product(const Matrix& a, const Matrix& b)
{
    // The loops add into r, so it has to start at zero.
    Matrix r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                r(i, j) += a(i, k) * b(k, j);
    return r;
}

// The expected values come from plain 4x4 products, independent of the packing code. All sixteen
// elements are random, so the fourth column takes part in the products although it is not packed.
TEST(SkinningMatrices, PackedInPlaceTheyHoldTheColumnsOfNBW)
{
    // The fixed seed gives the same matrices on every run, so a failure can be repeated.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    const auto anyMatrix = [&]
    {
        Matrix m;
        for (float& f : m.m)
            f = value(random);
        return m;
    };
    const struct
    {
        const char* name;
        uint32_t bones;
        // Bones from this index on have no N, and their result is just B·W. With 0 the bind vector
        // is empty and its data() may be null, so the function must not read through it.
        uint32_t bound; // bones with an inverse bind matrix
    } cases[] = {
        {"every bone bound", 5, 5},
        {"no resource: N is the identity", 5, 0},
        {"fewer bind matrices than bones", 5, 2},
        {"the most bones", CEntitySkinnedMesh::MaxBones, CEntitySkinnedMesh::MaxBones},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Matrix> model(c.bones), bind(c.bound);
        for (Matrix& m : model)
            m = anyMatrix();
        for (Matrix& m : bind)
            m = anyMatrix();
        const Matrix world = anyMatrix();

        // The buffer is both input and output, so the untouched matrices stay in model for the
        // comparison. Input bones lie 16 floats apart and packed ones 12: bone 1 is read from
        // floats 16 to 31 and written to 12 to 23, over the end of bone 0's input. Bone 0 must be
        // read before that.
        std::vector<Matrix> buffer = model;
        Box box = Box::Empty();
        CEntitySkinnedMesh::PackSkinningMatrices(buffer.data(), c.bones, bind.data(), c.bound, world, box);

        const float* packed = buffer[0].m;
        Box expectedBox = Box::Empty();
        for (uint32_t bone = 0; bone < c.bones; ++bone)
        {
            const Matrix boneWorld = Product(model[bone], world);
            const Matrix skin = bone < c.bound ? Product(bind[bone], boneWorld) : boneWorld;
            // Each bone keeps three columns of four floats, and the fourth column is dropped. For
            // bone 2, column 1, row 3 the index is 24 + 4 + 3 = 31, which holds skin(3, 1), the y
            // translation.
            for (int column = 0; column < 3; ++column)
                for (int row = 0; row < 4; ++row)
                    ASSERT_NEAR(packed[12 * bone + 4 * column + row], skin(row, column), 1e-4f)
                        << "bone " << bone << " column " << column << " row " << row;
            // The box encloses the bones' origins in the world, taken from B·W before N is
            // applied. It does not measure the vertices, and it starts empty so that the first
            // bone sets both corners.
            expectedBox.min = Min(expectedBox.min, boneWorld.GetTranslation());
            expectedBox.max = Max(expectedBox.max, boneWorld.GetTranslation());
        }
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR((&box.min.x)[axis], (&expectedBox.min.x)[axis], 1e-4f);
            EXPECT_NEAR((&box.max.x)[axis], (&expectedBox.max.x)[axis], 1e-4f);
        }
    }
}

TEST_F(EntitySkinnedMeshRender, EachViewGathersItsPasses)
{
    const struct
    {
        const char* name;
        // The views are bits: 1 for the main view, 2 for the shadow cascades and 4 for the mirror.
        // The hidden mesh is asked for 7, all three at once, so no view may draw it.
        unsigned short flags;
        bool visible;
        int shadowMode;
        int shadows;
        std::vector<unsigned> passes; // one per fragment: body and head merge, the cape draws alone
    } cases[] = {
        {"main view", 1, true, 0, 1, {0, 0, 1, 1}},
        {"shadow cascades", 2, true, 0, 1, {2, 2}},
        {"shadow mode 1 casts none", 2, true, 1, 1, {}},
        {"shadows switched off", 2, true, 2, 0, {}},
        {"mirror", 4, true, 0, 1, {5, 5}},
        {"a hidden mesh draws nothing", 7, false, 0, 1, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The list gathers on from whatever it holds, so each case empties it and sets visibility,
        // shadow mode and VShadows anew. No case then depends on the one before.
        m_list.Reset();
        m_mesh->m_visible = c.visible;
        m_mesh->m_shadowMode = c.shadowMode;
        VShadows.ForceSet(c.shadows);
        m_mesh->GatherRenderListPerChunkMT(m_list, 0, c.flags, m_box);
        std::vector<unsigned> passes;
        for (const SDraw& draw : Draws())
            passes.push_back(draw.pass);
        EXPECT_EQ(passes, c.passes);
    }
}

TEST_F(EntitySkinnedMeshRender, AFragmentNamesTheSkinningBufferAndTheSkinnedFlag)
{
    // This bit is set on the body's main pass so that the test can see a pass's own flags reach
    // the fragment, next to the 0x40 added for skinning.
    m_resource->Record(0).m_passes[1].m_flags |= 0x2;
    // The skinning buffer has to exist before gathering, as the fragment carries its id and a zero
    // id would prove nothing.
    m_mesh->CreateSkinnedData(nullptr);
    ASSERT_NE(m_mesh->GetConstantBufferId(), 0);
    for (const float xray : {0.0f, 0.5f})
    {
        SCOPED_TRACE(xray);
        m_list.Reset();
        m_mesh->SetXRayWeight(xray);
        // Two fragments are body and head in one draw, then the cape, so fragment 0 starts with
        // the body's chunk, whose flags were changed above. The 6 is the cull mask expected back
        // below.
        ASSERT_EQ(m_mesh->GatherChunkListMT(m_list, SHADER_PASS_MAIN, m_box, 1.0f, 6), 2u);
        const SFragmentObject& fragment = m_list.m_fragments[0];
        EXPECT_EQ(fragment.m_flags, SGeometryChunkRenderData::FlagDrawn | 0x2 | 0x40u);
        EXPECT_EQ(fragment.m_cullMask, 6u);
        EXPECT_EQ(fragment.m_geometry, GeometryStream);
        EXPECT_EQ(fragment.m_constantBuffer, m_mesh->GetConstantBufferId());
        EXPECT_EQ(fragment.m_blendState, 41);
        EXPECT_EQ(fragment.m_depthStencilState, xray > 0.0f ? 71 : 51) << "the X-ray state while the weight is up";
        EXPECT_EQ(fragment.m_rasterizerState, 61);
        EXPECT_EQ(fragment.m_sortGroup, 17u);
        EXPECT_EQ(fragment.m_textures[2], 11);
        // The fragment takes the bounds passed to the gathering call.
        EXPECT_TRUE(fragment.m_bounds == m_box);
        EXPECT_EQ(CShaderLayout::Read(m_list, fragment, Coloring).x, 1.0f) << "the chunk's own constants";
    }
    m_mesh->DestroySkinnedData();
}

TEST_F(EntitySkinnedMeshRender, AFadedChunkDrawsDissolvingInGroupNine)
{
    const struct
    {
        EShaderPass pass;
        float fade;
        // Dissolve shaders are numbered by pass like the normal ones, hence DissolveShader + 1 for
        // the main pass. Only the scene pass changes its sort group with the fade, from 8 to 9;
        // the faded main pass is expected in 17.
        uint16_t shader;
        uint32_t group;
    } cases[] = {
        {SHADER_PASS_SCENE, 1.0f, NormalShader, 8},
        {SHADER_PASS_SCENE, 0.25f, DissolveShader, 9},
        {SHADER_PASS_MAIN, 0.25f, DissolveShader + 1, 17},
        {SHADER_PASS_SUN_SHADOW, 0.25f, NormalShader + 2, 43}, // no dissolving shader there
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "pass " << int(c.pass) << " fade " << c.fade);
        m_list.Reset();
        // Fragment 0 is read next, so an empty list has to end the test here.
        ASSERT_NE(m_mesh->GatherChunkListMT(m_list, c.pass, m_box, c.fade, 1), 0u);
        const SFragmentObject& fragment = m_list.m_fragments[0];
        EXPECT_EQ(fragment.m_shader, c.shader);
        EXPECT_EQ(fragment.m_sortGroup, c.group);
        const Vec4 border = CShaderLayout::Read(m_list, fragment, DissolveBorder);
        // The border's z is what has faded away: a fade of 0.25 gives 0.75, and a full chunk gives
        // 0. It is expected in the shadow pass too, although the shader there does not dissolve.
        // These fades are exact in binary, so plain equality works.
        EXPECT_TRUE(border == Vec4(0.0f, 0.0f, 1.0f - c.fade, 0.0f));
    }
}

// Body and head make one draw of 6 + 6 = 12 indices. The cape starts at index 12, right where the
// head ends, so adjoining indices alone are not enough to merge.
TEST_F(EntitySkinnedMeshRender, AdjoiningChunksMergeIntoOneDrawOnlyWithTheSameMaterialAndBaseVertex)
{
    enum EChange
    {
        None,
        OwnConstants,   // a script changed the head's parameter
        OtherBatch,     // the head binds other textures
        OtherConstants, // the head's material has another value
    };
    const struct
    {
        const char* name;
        int merge;
        EChange change;
        std::vector<SDraw> draws;
    } cases[] = {
        {"body and head merge; the cape's indices count from another vertex", 1, None, {{1, 0, 12}, {1, 12, 3}}},
        {"merging off", 0, None, {{1, 0, 6}, {1, 6, 6}, {1, 12, 3}}},
        {"a chunk of another batch", 1, OtherBatch, {{1, 0, 6}, {1, 6, 6}, {1, 12, 3}}},
        {"a chunk of other constants", 1, OtherConstants, {{1, 0, 6}, {1, 6, 6}, {1, 12, 3}}},
        // Last: a chunk keeps its own constants for good.
        {"a chunk with its own constants", 1, OwnConstants, {{1, 0, 6}, {1, 6, 6}, {1, 12, 3}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_list.Reset();
        VMergeDips.ForceSet(c.merge);
        // Both edits write the ordinary value when the case does not ask for another, which undoes
        // the previous case's change in the shared resource.
        m_resource->Record(1).m_batchIds[SHADER_PASS_MAIN] = c.change == OtherBatch ? 7 : 1;
        m_resource->Material(1).m_shaderBind.m_constants[0].m_value =
            Vec4(c.change == OtherConstants ? 2.0f : 1.0f, 0, 0, 1);
        // The edits above are made in the resource, so the mesh is rebound before it gathers.
        m_mesh->RebindShaders();
        // The value set is the one the head's material already has, (1, 0, 0, 1). Owning constants
        // is thus enough to keep the head apart, even when they are equal to the body's.
        if (c.change == OwnConstants)
            m_mesh->SetMaterialParamChunk(SP_fColoring, Vec4(1, 0, 0, 1), 1, false);
        EXPECT_EQ(m_mesh->GatherChunkListMT(m_list, SHADER_PASS_MAIN, m_box, 1.0f, 1), c.draws.size());
        EXPECT_EQ(Draws(), c.draws);
        // Only with three draws is fragment 1 the head; after a merge it would be the cape.
        if (c.draws.size() == 3)
        {
            EXPECT_EQ(CShaderLayout::Read(m_list, m_list.m_fragments[1], Coloring).x,
                      c.change == OtherConstants ? 2.0f : 1.0f)
                << "the head draws with its own constants";
        }
    }
}

TEST_F(EntitySkinnedMeshRender, HiddenChunksAndAMissingResourceGatherNothing)
{
    m_mesh->SetChunkVisible(false, String("head"));
    m_mesh->GatherRenderListPerChunkMT(m_list, 0, 1, m_box);
    EXPECT_EQ(Draws(), (std::vector<SDraw>{{0, 0, 6}, {0, 12, 3}, {1, 0, 6}, {1, 12, 3}}))
        << "the body no longer adjoins a shown chunk";
    // Body and cape both still draw here, so GetChunkCount is not the number of shown chunks.
    // GetVisibleChunks gives that.
    EXPECT_EQ(m_mesh->GetChunkCount(), 1u);

    m_mesh->HideAllChunks(false);
    m_list.Reset();
    EXPECT_EQ(m_mesh->GetChunkCount(), 0u);
    m_mesh->GatherRenderListPerChunkMT(m_list, 0, 7, m_box);
    EXPECT_TRUE(m_list.m_fragments.Empty());

    m_mesh->SetChunkVisibleByIndex(true, 2);
    // The mesh has chunks 0 to 2, so this index must be ignored and leave only the cape visible.
    m_mesh->SetChunkVisibleByIndex(true, 7); // no such chunk
    EXPECT_EQ(m_mesh->GetVisibleChunks().Count(), 1u);

    CSkinnedProbe bare;
    bare.SetChunkVisibleByIndex(true, 0);
    // Nothing was gathered since the last reset, so the list stays empty only if the bare mesh
    // adds nothing, even after a chunk was asked for.
    bare.GatherRenderListPerChunkMT(m_list, 0, 7, m_box);
    EXPECT_TRUE(m_list.m_fragments.Empty()) << "without a resource";
    EXPECT_EQ(bare.GetChunkCount(), 0u);
}

// The X-ray chunk table pairs an X-ray chunk with the chunk whose showing
// draws it; the overlay's material replaces every chunk's own.
class CXRayResource : public CSkinnedResource
{
public:
    CXRayResource()
    {
        // No chunk's own material uses this index, so the test can tell overlay fragments from the
        // rest by it.
        m_shader.SetRenderObjectIndex(33);
        m_material.m_shaders[0][SHADER_PASS_SCENE][0] = &m_shader;
        m_material.m_passFlags[SHADER_PASS_SCENE] = 2 | 1;
        m_material.m_sortGroups[SHADER_PASS_SCENE] = 30;
        m_material.m_blendStates[SHADER_PASS_SCENE] = 7;
        m_material.m_shaderBind.m_constants.PushBack(CBParam{Vec4(0.5f, 0, 0, 0), SP_fRefractionScale});
        // The overlay is expected to read (0.25, 0, 0, 0) here, the X-ray weight in x, so this
        // value is replaced and not scaled component by component.
        m_material.m_shaderBind.m_constants.PushBack(CBParam{Vec4(1, 1, 1, 1), SP_fAlphaMultiplier});
        m_material.m_shaderBind.m_constants.PushBack(CBParam{Vec4(7, 0, 0, 1), SP_fColoring});
        m_xrayMaterial = &m_material;
        m_xrayPairs.PushBack(XRayPair{2, 0}); // the cape shows with the body
        m_xrayPairs.PushBack(XRayPair{0, 1}); // the body with the head
    }
    // The pointer leads to a member, which is destroyed before the base destructor runs. Clearing
    // it keeps the base from seeing a dead material.
    ~CXRayResource() override { m_xrayMaterial = nullptr; }

    // The material points at this shader, so the shader is declared first and destroyed last.
    CShaderRes m_shader{FigurePath()};
    CChunkMaterial m_material;
};

TEST(EntitySkinnedMeshXRay, TheOverlayDrawsThePairsOfShownChunksWithItsMaterial)
{
    CTestWorld world;
    CShaderLayout layout;
    CFragmentListMT list;
    auto* resource = new CXRayResource();
    CSkinnedProbe mesh;
    mesh.Show(resource);
    // Hiding the head rules out the pair {0, 1}. The body stays shown, so {2, 0} still draws the
    // cape.
    mesh.SetChunkVisibleByIndex(false, 1);
    mesh.SetXRayWeight(0.25f);
    EXPECT_TRUE(mesh.IsXRayEnabled());
    const Box box(Vec3(-1, -1, -1), Vec3(1, 1, 1));

    mesh.GatherRenderListPerChunkMT(list, 0, 1, box);
    // These pointers lead into the list's own storage and must not be used once the list is reset
    // below.
    std::vector<const SFragmentObject*> overlay;
    for (const SFragmentObject& fragment : list.m_fragments)
        if (fragment.m_shader == 33)
            overlay.push_back(&fragment);
    ASSERT_EQ(overlay.size(), 1u) << "the head is hidden, so only the cape's pair draws";
    const SFragmentObject& fragment = *overlay[0];
    EXPECT_EQ(fragment.m_startIndex, 12u);
    EXPECT_EQ(fragment.m_count, 3u);
    EXPECT_EQ(fragment.m_baseVertex, 8u);
    EXPECT_EQ(fragment.m_flags, 0x2u | 0x41u);
    EXPECT_EQ(fragment.m_sortGroup, 30u);
    EXPECT_EQ(fragment.m_blendState, 7);
    EXPECT_TRUE(CShaderLayout::Read(list, fragment, AlphaMultiplier) == Vec4(0.25f, 0, 0, 0));
    EXPECT_EQ(CShaderLayout::Read(list, fragment, RefractionScale).x, 0.5f);
    EXPECT_EQ(CShaderLayout::Read(list, fragment, Coloring).x, 7.0f);

    // The custom push merges adjoining ranges from one base vertex.
    list.Reset();
    TDynArray<uint16_t> chunks;
    // The head is still hidden on the mesh, yet it counts here: the custom push draws the chunks
    // it is handed. Body and head merge into 12 indices and the cape follows alone.
    for (uint16_t chunk : {0, 1, 2})
        chunks.PushBack(chunk);
    EXPECT_EQ(mesh.PushChunksCustomMaterial(list, SHADER_PASS_SCENE, box, resource->m_material, chunks, 1.0f, 2.0f),
              2u);
    EXPECT_EQ(list.m_fragments[0].m_count, 12u);
    // The material's 0.5 times the last argument, 2.0, gives 1.0.
    EXPECT_EQ(CShaderLayout::Read(list, list.m_fragments[0], RefractionScale).x, 1.0f)
        << "the material's scale times the factor";

    // The mesh lives on the stack and outlasts the resource deleted below, so it has to let go of
    // it first.
    mesh.Forget();
    EXPECT_EQ(resource->m_references, 0);
    delete resource;
}
} // namespace
