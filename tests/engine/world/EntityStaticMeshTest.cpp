// The static mesh stand-in over the mesh entity: material parameters set per
// chunk or on all chunks (times the material's default on request, the
// invalid chunk logged), and its gather's fragments with their constant
// blocks.
#include "core/base/Path.h"
#include "engine/render/RenderList.h"
#include "engine/resource/GeometryRes.h"
#include "engine/resource/MaterialRes.h"
#include "engine/world/EntityStaticMesh.h"
#include "tests/core/log/LogTestSupport.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr uint16_t ShaderId = 7;

CPath MakePath(const char* text)
{
    CPath path;
    path.Set(text);
    return path;
}

// A geometry of two chunks whose chunk materials bind fColoring and, the
// first only, fEmissiveMultiplier; chunk 0's material sets fColoring. It
// counts the references given back instead of unloading.
class CTestGeometry : public CGeometryRes
{
public:
    CTestGeometry()
        : CGeometryRes(MakePath("meshes\\crate"))
        , m_material(MakePath("meshes\\materials\\crate"))
    {
        m_material.m_params.Insert(String("fColoring"), Vec4(0.5f, 0.25f, 2.0f, 1.0f));
        for (uint32_t chunk = 0; chunk < 2; ++chunk)
        {
            CChunk part;
            part.m_bounds = Box(Vec3(-1, -1, -1), Vec3(1, 1, 1));
            m_chunks.PushBack(part);
            m_chunkMaterials.PushBack(CChunkMaterial());
            CChunkMaterial& material = m_chunkMaterials[chunk];
            material.m_shaderBind.m_constants.PushBack(CBParam{Vec4(1, 1, 1, 1), SP_fColoring});
            if (chunk == 0)
            {
                material.m_material = &m_material;
                material.m_shaderBind.m_constants.PushBack(CBParam{Vec4(2, 2, 2, 0), SP_fEmissiveMultiplier});
            }
            m_renderData.m_chunks.PushBack(SGeometryChunkRenderData());
            SGeometryChunkRenderData& record = m_renderData.m_chunks[chunk];
            record.m_bounds = part.m_bounds;
            record.m_baseIndex = 4 * chunk;
            record.m_startIndex = 6 * chunk;
            record.m_indexCount = 6;
            record.m_psTextures[3] = 11;
            record.m_passes[0] = {8, 0, 2, 1, 0, 0};
            record.m_passes[1] = {17, 0, 2, 3, 0, 1};
            record.m_passes[4] = {24, 0, 2, 0, 0, 0}; // not a pass the stand-in gathers
            for (uint32_t pass : {0u, 1u, 4u})
                record.m_shaders[0][pass][0] = ShaderId;
        }
        m_renderData.m_chunkCount = 2;
        m_renderData.m_renderObjectIndex = 9;
    }
    int RemoveRef(unsigned int) override { return --m_references; }

    CMaterialRes m_material;
    int m_references = 1;
};

TEST(EntityStaticMesh, MaterialParametersGoToTheChunksThatHaveThem)
{
    CTestWorld world;
    const Vec4 value(2, 3, 4, 5);
    const struct
    {
        const char* name;
        EShaderParam param;
        int chunk; // -1: all chunks
        bool multiply;
        Vec4 expected[2]; // fColoring or fEmissiveMultiplier of chunks 0 and 1
    } cases[] = {
        {"set on one chunk", SP_fColoring, 1, false, {Vec4(1, 1, 1, 1), value}},
        {"set on all chunks", SP_fColoring, -1, false, {value, value}},
        {"times the material's default", SP_fColoring, 0, true, {Vec4(1, 0.75f, 8, 5), Vec4(1, 1, 1, 1)}},
        // The table's fColoring is (1, 1, 1, 0).
        {"times the table's default without the material's",
         SP_fColoring,
         1,
         true,
         {Vec4(1, 1, 1, 1), Vec4(2, 3, 4, 0)}},
        {"only chunks that bind the parameter", SP_fEmissiveMultiplier, -1, false, {value, Vec4(0, 0, 0, 0)}},
        {"a parameter no chunk binds changes nothing", SP_fAlphaTest, -1, false, {Vec4(1, 1, 1, 1), Vec4(1, 1, 1, 1)}},
    };
    for (const auto& c : cases)
    {
        auto* geometry = new CTestGeometry();
        {
            CEntityStaticMesh mesh;
            mesh.SetGeometry(geometry);
            ASSERT_EQ(mesh.GetChunkCount(), 2u);
            if (c.chunk < 0)
                mesh.SetMaterialParamAll(c.param, value, c.multiply);
            else
                mesh.SetMaterialParamChunk(c.param, value, static_cast<unsigned>(c.chunk), c.multiply);
            const EShaderParam shown = c.param == SP_fAlphaTest ? SP_fColoring : c.param;
            for (unsigned chunk = 0; chunk < 2; ++chunk)
            {
                Vec4 found(0, 0, 0, 0);
                for (const CBParam& constant : mesh.GetChunkConstants(chunk))
                    if (constant.m_param == shown)
                        found = constant.m_value;
                EXPECT_EQ(found, c.expected[chunk]) << c.name << ", chunk " << chunk;
            }
        }
        EXPECT_EQ(geometry->m_references, 0) << c.name; // the entity gave its reference back
        delete geometry;
    }
}

TEST(EntityStaticMesh, AnInvalidChunkIsLoggedAndChangesNothing)
{
    CTestWorld world;
    CTestGeometry geometry;
    CEntityStaticMesh mesh;
    mesh.SetGeometry(&geometry);
    CScopedRecordingLog log;
    mesh.SetMaterialParamChunk(SP_fColoring, Vec4(9, 9, 9, 9), 2, false);
    EXPECT_EQ(log.Texts(),
              std::vector<std::string>{"SetMaterialParamChunk error: invalid chunk index 2, 'meshes\\crate'\n"});
    for (unsigned chunk = 0; chunk < 2; ++chunk)
        EXPECT_EQ(mesh.GetChunkConstants(chunk)[0].m_value, Vec4(1, 1, 1, 1));
    mesh.SetGeometry(nullptr);
}

// An animator reaches the entity's chunks; when the entity goes, so do the
// animators aimed at it, and the world's tick touches nothing freed.
TEST(EntityStaticMesh, GoingDropsTheAnimatorsAimedAtIt)
{
    CTestWorld world;
    CTestGeometry geometry;
    auto* mesh = new CEntityStaticMesh();
    mesh->SetGeometry(&geometry);
    const unsigned index = CMaterialParamUpdater::CreateUpdaterSimple(mesh, EMISSIVE_MULTIPLIER, false, true);
    EXPECT_TRUE(CMaterialParamUpdater::SetParamFloatStatic(index, "Value", 3.0f));
    EXPECT_EQ(mesh->GetChunkConstants(0)[1].m_value, Vec4(3, 3, 3, 3));
    delete mesh;
    const auto& updaters = CMaterialParamUpdater::s_updaters;
    EXPECT_TRUE(index >= updaters.Count() || updaters[index] == nullptr);
    world->Tick(0.5f);
}

// Attached and visible, every chunk is a render-scene object of its own
// under its chunk number, with its world box.
TEST(EntityStaticMesh, EachChunkIsARenderSceneObjectWhileAttachedAndVisible)
{
    CTestWorld world;
    CTestGeometry geometry;
    CEntityStaticMesh mesh;
    mesh.SetGeometry(&geometry);
    mesh.SetWorldMatrix(Matrix::Translation(Vec3(10, 20, 30)));
    const CVisGrid& grid = world->GetRenderScene()->m_entityGrid;
    const auto objectsOfMesh = [&]
    {
        unsigned count = 0;
        for (const CVisGrid::SObject& record : grid.m_objects)
            count += record.m_object == &mesh;
        return count;
    };
    mesh.Attach(world.Get());
    ASSERT_EQ(objectsOfMesh(), 2u);
    for (unsigned chunk = 0; chunk < 2; ++chunk)
    {
        const uint16_t id = mesh.GetChunkVisId(chunk);
        EXPECT_EQ(grid.m_objects[id].m_id, chunk);
        EXPECT_EQ(mesh.GetChunkIndex(chunk), chunk);
        const Box box = grid.GetObjectBox(id);
        EXPECT_NEAR(box.min.x, 9.0f, 0.01f);
        EXPECT_NEAR(box.max.z, 31.0f, 0.01f);
    }
    mesh.SetVisible(false);
    EXPECT_EQ(objectsOfMesh(), 0u);
    EXPECT_EQ(mesh.GetChunkCount(), 0u);
    mesh.SetVisible(true);
    EXPECT_EQ(objectsOfMesh(), 2u);
    mesh.Detach(world.Get());
    EXPECT_EQ(objectsOfMesh(), 0u);
    mesh.SetGeometry(nullptr);
}

// The shader's block: ObjectToWorld at 0, fColoring at 48, and
// fEmissiveMultiplier at 64.
class EntityStaticMeshGather : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_shader = &m_shader;
        m_shader.m_constantBufferSize = 80;
        m_shader.m_constants.PushBack({SP_ObjectToWorld, 0});
        m_shader.m_constants.PushBack({SP_fColoring, 48});
        m_shader.m_constants.PushBack({SP_fEmissiveMultiplier, 64});
        CFragmentListMT::SetShaderLookup(&Find);
    }
    void TearDown() override
    {
        CFragmentListMT::SetShaderLookup(nullptr);
        s_shader = nullptr;
    }
    static const CShaderReflection* Find(unsigned short id) { return id == ShaderId ? s_shader : nullptr; }

    static CShaderReflection* s_shader;
    CShaderReflection m_shader;
    CTestWorld m_world;
};

CShaderReflection* EntityStaticMeshGather::s_shader = nullptr;

TEST_F(EntityStaticMeshGather, EveryChunkGetsItsNormalAndMainPassFragments)
{
    CTestGeometry geometry;
    CEntityStaticMesh mesh;
    mesh.SetGeometry(&geometry);
    mesh.SetWorldMatrix(Matrix::Translation(Vec3(10, 20, 30)));
    mesh.SetMaterialParamChunk(SP_fColoring, Vec4(0.1f, 0.2f, 0.3f, 0.4f), 1, false);
    CFragmentListMT list;
    mesh.GatherRenderList(list);

    ASSERT_EQ(list.m_fragments.Count(), 4u);
    const uint32_t sortGroups[4] = {8, 17, 8, 17};
    for (uint32_t i = 0; i < 4; ++i)
    {
        const SFragmentObject& fragment = list.m_fragments[i];
        const uint32_t chunk = i / 2;
        SCOPED_TRACE(i);
        EXPECT_EQ(fragment.m_sortGroup, sortGroups[i]);
        EXPECT_EQ(fragment.m_geometry, 9);
        EXPECT_EQ(fragment.m_shader, ShaderId);
        EXPECT_EQ(fragment.m_baseVertex, 4 * chunk);
        EXPECT_EQ(fragment.m_startIndex, 6 * chunk);
        EXPECT_EQ(fragment.m_count, 6u);
        EXPECT_EQ(fragment.m_textures[3], 11);
        EXPECT_EQ(fragment.m_depthStencilState, i % 2 ? 3 : 1);
        EXPECT_EQ(fragment.m_bounds, Box(Vec3(9, 19, 29), Vec3(11, 21, 31)));

        float block[20];
        std::memcpy(block, list.m_constMemory + fragment.m_constBlock, sizeof(block));
        const float rows[12] = {1, 0, 0, 10, 0, 1, 0, 20, 0, 0, 1, 30};
        for (int r = 0; r < 12; ++r)
            EXPECT_EQ(block[r], rows[r]) << r;
        const Vec4 colour = chunk == 0 ? Vec4(1, 1, 1, 1) : Vec4(0.1f, 0.2f, 0.3f, 0.4f);
        EXPECT_EQ(Vec4(block[12], block[13], block[14], block[15]), colour);
        // Chunk 1 binds no emissive multiplier: it reads zero.
        EXPECT_EQ(block[16], chunk == 0 ? 2.0f : 0.0f);
    }

    // Invisible, it writes nothing.
    mesh.SetVisible(false);
    CFragmentListMT hidden;
    mesh.GatherRenderList(hidden);
    EXPECT_EQ(hidden.m_fragments.Count(), 0u);
    mesh.SetGeometry(nullptr);
}
} // namespace
