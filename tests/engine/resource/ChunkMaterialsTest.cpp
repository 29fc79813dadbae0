// Chunk materials of a loaded mesh: materials found up the folders and per
// set, the shaders and states the selection gives them, batch numbers, the
// render records, and the release of everything they took. Meshes come from
// the mesh writer, materials from the material cache, shaders from source
// files (so they exist, but the render side has no code to make objects of).
#include "engine/resource/GeometryRes.h"
#include "engine/resource/MatCache.h"
#include "engine/resource/ResourceManagers.h"
#include "tests/engine/resource/FakeResourceRender.h"
#include "tests/engine/resource/GeometryTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using MeshWriter::SMeshData;

namespace
{
constexpr uint32_t OptionLit = 1u << 20, OptionSunShadows = 1u << 18, OptionOverridesVisibility = 1u << 26;

// A box cut into three chunks of four triangles; chunk i starts at base
// vertex bases[i].
SMeshData ThreeChunks(const std::string& material, const uint32_t (&bases)[3], std::vector<std::string> sets = {})
{
    SMeshData mesh = MeshWriter::MakeBox("Box", 1.0f, material);
    const MeshWriter::SChunk whole = mesh.chunks[0];
    const MeshWriter::SChunkMaterial chunkMaterial = mesh.materials[0];
    mesh.chunks.clear();
    mesh.materials.clear();
    for (uint32_t i = 0; i < 3; ++i)
    {
        MeshWriter::SChunk chunk = whole;
        chunk.name = "c" + std::to_string(i);
        chunk.baseIndex = bases[i];
        chunk.startIndex = 12 * i;
        chunk.primCount = 4;
        mesh.chunks.push_back(chunk);
    }
    mesh.setNames = sets;
    const size_t setCount = sets.empty() ? 1 : sets.size();
    for (size_t s = 0; s < setCount; ++s)
    {
        for (uint32_t i = 0; i < 3; ++i)
            mesh.materials.push_back(chunkMaterial);
    }
    mesh.meshes[0].chunkCount = 3;
    return mesh;
}

class ChunkMaterials : public TFakeRenderTest<CGeometryTest>
{
protected:
    void SetUp() override
    {
        TFakeRenderTest::SetUp();
        for (const char* shader : {"generic", "opaque", "shadow", "outline", "mirrorMesh", "translucent", "water"})
            AddFile(std::string("data/shaders/") + shader + ".hlsl");
        AddMaterial("data\\materials\\generic", "opaque", 0);
    }

    void TearDown() override
    {
        m_manager.Shutdown();
        GMaterialRes.Shutdown();
        GShaderRes.Shutdown();
        GTexRes.Shutdown();
        GMatCache.Load(); // no cache file here: empties the cache
        TFakeRenderTest::TearDown();
    }

    void AddMaterial(const char* key, const char* family, uint32_t flags, std::vector<const char*> defines = {})
    {
        CMaterialRes material(CPath{});
        material.m_strings.Insert(String("Name"), String(family));
        std::string custom;
        for (const char* define : defines)
            custom += (custom.empty() ? "" : ",") + std::string(define);
        if (!defines.empty())
            material.m_strings.Insert(String("CustomParams"), String(custom.c_str()));
        material.m_flags = flags;
        material.m_chunkOverride = 77.0f;
        material.m_sortOffset = 2.5f;
        material.m_params.Insert(String("fGeometryDistortParams"), Vec4(0, 0.5f, 0, 0));
        GMatCache.Add(1, material, String(key));
    }

    CGeometryRes* Load(const char* path, const SMeshData& mesh)
    {
        AddMesh(path, mesh);
        if (!mesh.setNames.empty())
            AddFile(std::string(path) + ".matset", MeshWriter::WriteMatset(mesh.setNames));
        return m_manager.GetRes(String(path), 0);
    }

    static std::string PathOf(const CEngineRes* resource)
    {
        return resource ? resource->GetPath().AsString().c_str() : "none";
    }

    CResourceManager<CGeometryRes> m_manager{""};
};

TEST_F(ChunkMaterials, MaterialsAreFoundUpTheFoldersAndSetsFallBackToTheFirst)
{
    AddMaterial("levels\\forest\\materials\\moss", "opaque", OptionLit | OptionSunShadows);
    AddMaterial("levels\\materials\\snow_moss", "translucent", OptionLit);
    const uint32_t bases[3] = {0, 0, 0};
    CGeometryRes* mesh = Load("levels\\forest\\rocks\\boulder", ThreeChunks("moss", bases, {"base", "snow", "ice"}));
    ASSERT_NE(mesh, nullptr);
    const auto& materials = mesh->GetChunkMaterials();
    ASSERT_EQ(materials.Count(), 9u);

    struct Case
    {
        uint32_t index;
        const char* material;
    };
    const Case cases[] = {
        {0, "levels\\forest\\materials\\moss"},
        {3, "levels\\materials\\snow_moss"},    // set 1 has its own, one folder further up
        {6, "levels\\forest\\materials\\moss"}, // set 2 has none: the first set's
    };
    for (const Case& c : cases)
        EXPECT_EQ(PathOf(materials[c.index].m_material), c.material) << c.index;

    // The first set's material is held once per chunk of set 0 and once more
    // per chunk of set 2; every hold is in the dependency list.
    const CMaterialRes* moss = materials[0].m_material;
    uint32_t listed = 0;
    for (const CEngineRes* dependency : mesh->GetDependencies())
        listed += dependency == moss;
    EXPECT_EQ(listed, 6u);
    EXPECT_EQ(moss->GetRefCount(), 6);

    // Selection reached the chunk materials: opaque lit with sun shadows,
    // translucent for the snow set.
    EXPECT_EQ(materials[0].m_sortGroups[1], 17u);
    EXPECT_EQ(materials[0].m_sortGroups[2], 43u);
    EXPECT_EQ(PathOf(materials[0].m_shaders[0][1][0]), "opaque");
    EXPECT_EQ(PathOf(materials[0].m_shaders[0][2][0]), "shadow\\BIAS_LIGHT_DIR");
    EXPECT_EQ(materials[3].m_sortGroups[0], 27u);
    EXPECT_EQ(PathOf(materials[3].m_shaders[0][0][3]), "translucent\\AMBIENT_CUBE\\FW_LOCAL_LIGHTS");
    EXPECT_FALSE(mesh->HasLocalShadowChunks());

    // Bounds grew by the displacement bound (3 x 0.5) only when the define
    // asks for it; none does here. The visibility distance is -2 without
    // the override option.
    EXPECT_EQ(mesh->GetChunks()[0].m_bounds.max.x, 1.0f);
    EXPECT_EQ(mesh->GetChunks()[0].m_visibilityDistance, -2.0f);
}

TEST_F(ChunkMaterials, BatchNumbersBreakWhereTheBaseVertexChanges)
{
    AddMaterial("meshes\\materials\\crate", "opaque", OptionLit | OptionOverridesVisibility,
                {"USE_GEOMETRY_DISTORTION"});
    struct Case
    {
        uint32_t bases[3];
        uint32_t expected[3];
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{0, 8, 0}, {0, 1, 2}}, // each chunk is compared with the one just before
        {{0, 0, 8}, {0, 0, 1}},
    };
    int run = 0;
    for (const Case& c : cases)
    {
        const std::string path = "meshes\\crate" + std::to_string(run++);
        CGeometryRes* mesh = Load(path.c_str(), ThreeChunks("crate", c.bases));
        ASSERT_NE(mesh, nullptr);
        for (uint32_t i = 0; i < 3; ++i)
            EXPECT_EQ(mesh->GetChunkMaterials()[i].m_batchIds[0], c.expected[i]) << path << " chunk " << i;
        // The distortion define grows the bounds by 3 x 0.5; the material
        // overrides the visibility distance.
        EXPECT_FLOAT_EQ(mesh->GetChunks()[1].m_bounds.max.y, 2.5f);
        EXPECT_EQ(mesh->GetChunks()[1].m_visibilityDistance, 77.0f);
        mesh->RemoveRef(0);
    }
}

TEST_F(ChunkMaterials, RenderRecordsDescribeEveryChunkOfEverySet)
{
    AddMaterial("meshes\\materials\\glass", "translucent", OptionLit);
    AddMaterial("meshes\\materials\\snow_glass", "water", 0, {"USE_REFRACTION"});
    const uint32_t bases[3] = {0, 4, 8};
    CGeometryRes* mesh = Load("meshes\\window", ThreeChunks("glass", bases, {"base", "snow"}));
    ASSERT_NE(mesh, nullptr);
    const SGeometryRenderData& data = mesh->GetRenderData();
    EXPECT_EQ(data.m_chunkCount, 3u);
    EXPECT_EQ(data.m_renderObjectIndex, mesh->GetRenderObjectIndex());
    ASSERT_EQ(data.m_chunks.Count(), 6u);

    // Record 4: chunk 1 with the snow set's material.
    const SGeometryChunkRenderData& record = data.m_chunks[4];
    EXPECT_EQ(record.m_baseIndex, 4u);
    EXPECT_EQ(record.m_startIndex, 12u);
    EXPECT_EQ(record.m_indexCount, 12u);
    EXPECT_FLOAT_EQ(record.m_sortOffset, 2.5f);
    EXPECT_EQ(record.m_passes[0].m_sortGroup, 27u);
    EXPECT_EQ(record.m_passes[0].m_flags, 0x403u); // forward-lit and refraction
    EXPECT_EQ(record.m_passes[0].m_depthStencilState, 34);
    EXPECT_EQ(record.m_passes[0].m_altDepthStencilState, 34);
    EXPECT_EQ(record.m_passes[1].m_flags, 0x1u);
    EXPECT_EQ(record.m_passes[1].m_depthStencilState, 5);
    EXPECT_EQ(record.m_passes[1].m_altDepthStencilState, 5);
    EXPECT_EQ(record.m_passes[2].m_altDepthStencilState, 1); // 0 becomes 1
    // Shaders without objects give slot 0 (nothing to draw with yet).
    EXPECT_EQ(record.m_shaders[0][0][0], 0);

    // The glass set: forward-lit without refraction.
    EXPECT_EQ(data.m_chunks[1].m_passes[0].m_flags, 0x401u);
}

TEST_F(ChunkMaterials, CleaningAndRemovingGivesEverythingBackAndCreatingAgainWorks)
{
    AddMaterial("meshes\\materials\\crate", "opaque", OptionLit | OptionSunShadows);
    const uint32_t bases[3] = {0, 0, 0};
    CGeometryRes* mesh = Load("meshes\\crate", ThreeChunks("crate", bases, {"base", "snow"}));
    ASSERT_NE(mesh, nullptr);
    const CMaterialRes* crate = mesh->GetChunkMaterials()[0].m_material;
    const CShaderRes* opaque = mesh->GetChunkMaterials()[0].m_shaders[0][1][0];
    ASSERT_NE(opaque, nullptr);
    EXPECT_EQ(crate->GetRefCount(), 6);
    EXPECT_GT(opaque->GetRefCount(), 0);

    // Unbinding takes the chunk material's shaders out of a list without
    // releasing them.
    CEngineRes::Dependencies list = mesh->GetDependencies();
    const uint32_t listed = list.Count();
    const int32_t held = opaque->GetRefCount();
    mesh->UnbindShaders(const_cast<CChunkMaterial&>(mesh->GetChunkMaterials()[0]), list);
    EXPECT_LT(list.Count(), listed);
    EXPECT_EQ(opaque->GetRefCount(), held);

    CEngineRes::Dependencies taken;
    mesh->CleanChunks(taken);
    EXPECT_TRUE(mesh->GetDependencies().Empty());
    EXPECT_EQ(mesh->GetChunkMaterials()[0].m_material, nullptr);
    EXPECT_EQ(mesh->GetChunkMaterials()[3].m_stringParams.Count(), 0u); // a later set's parameters go
    EXPECT_NE(mesh->GetChunkMaterials()[0].m_stringParams.Count(), 0u);
    CGeometryBaseRes::RemoveDependencies(taken);
    EXPECT_EQ(crate->GetRefCount(), 0);
    EXPECT_EQ(opaque->GetRefCount(), 0);

    mesh->CreateChunkMaterials();
    EXPECT_EQ(crate->GetRefCount(), 6);
    EXPECT_GT(opaque->GetRefCount(), 0);
}
} // namespace
