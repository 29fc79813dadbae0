// The static mesh entity: material parameters per chunk or on all chunks
// (times the material's default on request, the invalid chunk logged),
// sub-mesh loading and visibility, one render-scene object per visible chunk
// with its own box and size, the render scale, the boxes, the chunk
// materials by set, a physics object that the transform setters lead, and
// its chunks' camera fragments with their constant blocks.
#include "core/base/ByteStream.h"
#include "core/base/Path.h"
#include "engine/physics/objects/PhysicsObjectStatic.h"
#include "engine/render/RenderList.h"
#include "engine/resource/GeometryRes.h"
#include "engine/resource/MaterialRes.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/world/EntityStaticMesh.h"
#include "engine/world/StaticMeshPhysicsOwner.h"
#include "tests/core/log/LogTestSupport.h"
#include "tests/engine/resource/GeometryTestSupport.h"
#include "tests/support/TestWorld.h"
#include "tools/meshwriter/MeshWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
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

void ExpectBoxNear(const Box& actual, const Box& expected, float tolerance = 1e-4f)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_NEAR(actual.min[axis], expected.min[axis], tolerance) << "min " << axis;
        EXPECT_NEAR(actual.max[axis], expected.max[axis], tolerance) << "max " << axis;
    }
}

// A geometry of one sub-mesh of two chunks whose chunk materials bind fColoring and, the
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
            record.m_passes[4] = {24, 0, 2, 0, 0, 0}; // outlines only
            for (uint32_t pass : {0u, 1u, 4u})
                record.m_shaders[0][pass][0] = ShaderId;
        }
        m_renderData.m_chunkCount = 2;
        m_renderData.m_renderObjectIndex = 9;
        CMesh whole;
        whole.m_name = "crate";
        whole.m_bounds = Box(Vec3(-1, -1, -1), Vec3(1, 1, 1));
        whole.m_chunkCount = 2;
        m_meshes.PushBack(whole);
        m_metaLoaded = true;
    }
    int RemoveRef(unsigned int) override { return --m_references; }

    CMaterialRes m_material;
    int m_references = 1;
};

TEST(EntityStaticMeshParams, MaterialParametersGoToTheChunksThatHaveThem)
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
            mesh.LoadGeometry(geometry, String("*"));
            ASSERT_EQ(mesh.GetChunkCount(), 2u);
            if (c.chunk < 0)
                mesh.SetMaterialParamAll(c.param, value, c.multiply);
            else
                mesh.SetMaterialParamChunk(c.param, value, static_cast<unsigned>(c.chunk), c.multiply);
            const EShaderParam shown = c.param == SP_fAlphaTest ? SP_fColoring : c.param;
            for (unsigned chunk = 0; chunk < 2; ++chunk)
            {
                Vec4 found(0, 0, 0, 0);
                for (const CBParam& constant : mesh.GetChunkShaderData(chunk)->m_params)
                    if (constant.m_param == shown)
                        found = constant.m_value;
                EXPECT_EQ(found, c.expected[chunk]) << c.name << ", chunk " << chunk;
            }
        }
        EXPECT_EQ(geometry->m_references, 0) << c.name; // the entity gave its reference back
        delete geometry;
    }
}

TEST(EntityStaticMeshParams, AnInvalidChunkIsLoggedAndChangesNothing)
{
    CTestWorld world;
    CTestGeometry geometry;
    CEntityStaticMesh mesh;
    mesh.LoadGeometry(&geometry, String("*"));
    CScopedRecordingLog log;
    mesh.SetMaterialParamChunk(SP_fColoring, Vec4(9, 9, 9, 9), 2, false);
    EXPECT_EQ(log.Texts(),
              std::vector<std::string>{"SetMaterialParamChunk error: invalid chunk index 2, 'meshes\\crate'\n"});
    for (unsigned chunk = 0; chunk < 2; ++chunk)
        EXPECT_EQ(mesh.GetChunkShaderData(chunk)->m_params[0].m_value, Vec4(1, 1, 1, 1));
    mesh.LoadGeometry(nullptr, String("*"));
}

// An animator reaches the entity's chunks; when the entity goes, so do the
// animators aimed at it, and the world's tick touches nothing freed.
TEST(EntityStaticMeshParams, GoingDropsTheAnimatorsAimedAtIt)
{
    CTestWorld world;
    CTestGeometry geometry;
    auto* mesh = new CEntityStaticMesh();
    mesh->LoadGeometry(&geometry, String("*"));
    const unsigned index = CMaterialParamUpdater::CreateUpdaterSimple(mesh, EMISSIVE_MULTIPLIER, false, true);
    EXPECT_TRUE(CMaterialParamUpdater::SetParamFloatStatic(index, "Value", 3.0f));
    EXPECT_EQ(mesh->GetChunkShaderData(0)->m_params[1].m_value, Vec4(3, 3, 3, 3));
    delete mesh;
    const auto& updaters = CMaterialParamUpdater::s_updaters;
    EXPECT_TRUE(index >= updaters.Count() || updaters[index] == nullptr);
    world->Tick(0.5f);
}

// A prop of four unit boxes (half size 1) along x at 0, 3, 6 and 9, in the
// sub-meshes "body" (chunks 0 and 1), "lid" (chunk 2, half size 0.5) and
// "body" again (chunk 3); chunk distances -2 (no limit), 0 (the box's
// extent), 25 and 0. Material sets "base" and "snow"; chunk materials name
// their material and diffuse texture by chunk and set and bind fColoring at
// (1, 1, 1, 1). It counts the references given back instead of unloading.
class CPropGeometry : public CGeometryRes
{
public:
    static constexpr uint32_t ChunkCount = 4;

    CPropGeometry()
        : CGeometryRes(MakePath("meshes\\prop"))
    {
        auto box = [](float half, float x)
        {
            MeshWriter::SMeshData piece = MeshWriter::MakeBox("piece", half, "wood");
            MeshWriter::Translate(piece, x, 0.0f, 0.0f);
            return piece;
        };
        MeshWriter::SMeshData body = MeshWriter::CombineAsOneMesh("body", {box(1.0f, 0.0f), box(1.0f, 3.0f)});
        MeshWriter::SMeshData lid = box(0.5f, 6.0f);
        lid.meshes[0].name = "lid";
        MeshWriter::SMeshData tail = box(1.0f, 9.0f);
        tail.meshes[0].name = "body";
        MeshWriter::SMeshData mesh = MeshWriter::Combine({body, lid, tail});
        const float distances[ChunkCount] = {-2.0f, 0.0f, 25.0f, 0.0f};
        for (uint32_t chunk = 0; chunk < ChunkCount; ++chunk)
            mesh.chunks[chunk].visibilityDistance = distances[chunk];
        mesh.setNames = {"base", "snow"};
        const MeshWriter::SChunkMaterial material = mesh.materials[0];
        mesh.materials.clear();
        for (const char* set : {"base", "snow"})
            for (uint32_t chunk = 0; chunk < ChunkCount; ++chunk)
            {
                MeshWriter::SChunkMaterial named = material;
                const std::string name = std::string(set) + "_" + std::to_string(chunk);
                named.textParams = {{"Material", name}, {"Diffuse", name + "_d"}};
                mesh.materials.push_back(named);
            }
        const std::vector<uint8_t> bytes = MeshWriter::WriteMetabin(mesh);
        CBufferByteSource source(bytes.data(), static_cast<uint32_t>(bytes.size()));
        EVertexFormat format = VF_MESH;
        m_metaLoaded = ReadMeta(source, m_numIndices, m_numVertices, m_chunks, m_chunkMaterials, m_meshes, format);
        for (CChunkMaterial& bound : m_chunkMaterials)
            bound.m_shaderBind.m_constants.PushBack(CBParam{Vec4(1, 1, 1, 1), SP_fColoring});
    }
    int RemoveRef(unsigned int) override { return --m_references; }

    CChunkMaterial& ChunkMaterial(uint32_t index) { return m_chunkMaterials[index]; }

    // The chunk's local box.
    static Box ChunkBox(unsigned chunk)
    {
        const float half = chunk == 2 ? 0.5f : 1.0f;
        const float x = 3.0f * static_cast<float>(chunk);
        return Box(Vec3(x - half, -half, -half), Vec3(x + half, half, half));
    }

    int m_references = 1;
};

// The chunk numbers of the visible-chunk list, in order.
std::vector<unsigned> VisibleChunks(const CEntityStaticMesh& mesh)
{
    std::vector<unsigned> chunks;
    for (const uint32_t entry : mesh.GetVisibleChunks())
        chunks.push_back(entry & 0xFFFF);
    return chunks;
}

std::vector<bool> MeshBits(const CEntityStaticMesh& mesh)
{
    return {mesh.IsMeshVisible(0u), mesh.IsMeshVisible(1u), mesh.IsMeshVisible(2u)};
}

// A world, a loaded prop and the entity grid's view of it.
class EntityStaticMesh : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_geometry.IsMetaLoaded()); }

    // Loads the sub-mesh with the loaded flag, as Create does.
    void Load(CEntityStaticMesh& mesh, const char* subMesh = "*")
    {
        ++m_geometry.m_references;
        mesh.SetLoadedFlag(true);
        mesh.LoadGeometry(&m_geometry, String(subMesh));
    }

    const CVisGrid& Grid() const { return m_world->GetRenderScene()->m_entityGrid; }

    // The scene objects of the mesh, by chunk number (the object's user id).
    std::vector<unsigned> SceneChunks(const CEntityStaticMesh& mesh) const
    {
        std::vector<unsigned> chunks;
        for (const CVisGrid::SObject& record : Grid().m_objects)
            if (record.m_object == &mesh)
                chunks.push_back(record.m_id);
        std::sort(chunks.begin(), chunks.end());
        return chunks;
    }

    CTestWorld m_world;
    CPropGeometry m_geometry;
};

TEST_F(EntityStaticMesh, LoadingShowsTheSubMeshesOfTheName)
{
    const struct
    {
        const char* subMesh;
        std::vector<unsigned> chunks;
        std::vector<bool> bits;
        std::vector<std::string> logged;
    } cases[] = {
        {"*", {0, 1, 2, 3}, {true, true, true}, {}},
        {"body", {0, 1, 3}, {true, false, true}, {}},
        {"lid", {2}, {false, true, false}, {}},
        {"handle", {}, {false, false, false}, {"Unable to find mesh 'handle' in geometry resource 'meshes\\prop'\n"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.subMesh);
        CEntityStaticMesh mesh;
        CScopedRecordingLog log;
        ++m_geometry.m_references;
        EXPECT_TRUE(mesh.LoadGeometry(&m_geometry, String(c.subMesh)));
        EXPECT_EQ(log.Texts(), c.logged);
        EXPECT_EQ(VisibleChunks(mesh), c.chunks);
        EXPECT_EQ(MeshBits(mesh), c.bits);
        EXPECT_EQ(mesh.GetChunkShaderDataCount(), CPropGeometry::ChunkCount);
        EXPECT_EQ(mesh.GetGeometry(), &m_geometry);
    }
    EXPECT_EQ(m_geometry.m_references, 1); // every entity gave its reference back

    CEntityStaticMesh empty;
    EXPECT_FALSE(empty.LoadGeometry(nullptr, String("*")));
    EXPECT_EQ(empty.GetChunkCount(), 0u);
}

TEST_F(EntityStaticMesh, SubMeshesAreFoundByTheFirstOfTheirName)
{
    CEntityStaticMesh mesh;
    Load(mesh, "lid");
    EXPECT_EQ(mesh.GetMeshIndex(String("body")), 0);
    EXPECT_EQ(mesh.GetMeshIndex(String("lid")), 1);
    EXPECT_EQ(mesh.GetMeshIndex(String("handle")), -1);
    EXPECT_TRUE(mesh.IsMeshVisible(String("lid")));
    EXPECT_FALSE(mesh.IsMeshVisible(String("body")));
    EXPECT_FALSE(mesh.IsMeshVisible(String("handle")));
    EXPECT_FALSE(mesh.IsMeshVisible(7u));
}

// Attached, loaded and visible, every visible chunk is a scene object of its
// own: the chunk number as its id, the chunk's world box, and the size its
// distance value resolves to.
TEST_F(EntityStaticMesh, EachVisibleChunkIsASceneObjectWithItsBoxAndSize)
{
    CEntityStaticMesh mesh;
    Load(mesh);
    mesh.Attach(m_world.Get());
    mesh.SetLocalPosition(Vec3(10, 20, 30));
    m_world->m_transformManager.UpdateResursive(mesh.m_transformId);
    mesh.DetachGeometry(m_world.Get());
    mesh.AttachGeometry(m_world.Get());

    const float sizes[CPropGeometry::ChunkCount] = {-2.0f, 2.0f, 25.0f, 2.0f};
    ASSERT_EQ(mesh.GetChunkCount(), CPropGeometry::ChunkCount);
    for (unsigned i = 0; i < CPropGeometry::ChunkCount; ++i)
    {
        SCOPED_TRACE(i);
        const uint16_t id = mesh.GetChunkVisId(i);
        ASSERT_NE(id, CEntityStaticMesh::NoVisId);
        const CVisGrid::SObject& record = Grid().m_objects[id];
        EXPECT_EQ(record.m_object, &mesh);
        EXPECT_EQ(record.m_id, mesh.GetChunkIndex(i));
        EXPECT_EQ(record.m_visibilityDistance, sizes[i]);
        const Box local = CPropGeometry::ChunkBox(i);
        ExpectBoxNear(Grid().GetObjectBox(id), Box(local.min + Vec3(10, 20, 30), local.max + Vec3(10, 20, 30)), 0.01f);
    }

    // Moved, the boxes follow with the transform's tick.
    mesh.SetLocalPosition(Vec3(-5, 0, 0));
    m_world->m_transformManager.UpdateResursive(mesh.m_transformId);
    mesh.TransformTickMT();
    m_world->GetRenderScene()->FlushVisGridUpdates();
    ExpectBoxNear(Grid().GetObjectBox(mesh.GetChunkVisId(0)), Box(Vec3(-6, -1, -1), Vec3(-4, 1, 1)), 0.01f);

    mesh.Detach(m_world.Get());
    EXPECT_TRUE(SceneChunks(mesh).empty());
    EXPECT_EQ(mesh.GetChunkVisId(0), CEntityStaticMesh::NoVisId);
}

// Chunks register only for an entity that has a transform and is loaded;
// AttachGeometry registers the rest once it has both.
TEST_F(EntityStaticMesh, ChunksWaitForTheTransformAndTheLoadedFlag)
{
    CEntityStaticMesh mesh;
    mesh.Attach(m_world.Get());
    ++m_geometry.m_references;
    mesh.LoadGeometry(&m_geometry, String("lid")); // not loaded yet, as the map's Load does it
    EXPECT_TRUE(SceneChunks(mesh).empty());
    mesh.SetLoadedFlag(true);
    mesh.AttachGeometry(m_world.Get());
    EXPECT_EQ(SceneChunks(mesh), std::vector<unsigned>{2});
    mesh.AttachGeometry(m_world.Get()); // registered chunks stay as they are
    EXPECT_EQ(SceneChunks(mesh), std::vector<unsigned>{2});
    mesh.DetachGeometry(m_world.Get());
    EXPECT_TRUE(SceneChunks(mesh).empty());
    EXPECT_EQ(VisibleChunks(mesh), std::vector<unsigned>{2});
    mesh.Detach(m_world.Get());
}

TEST_F(EntityStaticMesh, ShowingAndHidingSubMeshesAndTheEntity)
{
    using Chunks = std::vector<unsigned>;
    CEntityStaticMesh mesh;
    Load(mesh, "lid");
    mesh.Attach(m_world.Get());
    const struct
    {
        const char* step;
        void (*change)(CEntityStaticMesh&);
        Chunks list;  // the visible-chunk list after the step
        Chunks scene; // the chunks registered
        std::vector<bool> bits;
    } steps[] = {
        {"show body",
         [](CEntityStaticMesh& m) { m.SetMeshVisible(true, String("body")); },
         {2, 0, 1, 3},
         {0, 1, 2, 3},
         {true, true, true}},
        {"show lid again: appended and registered twice",
         [](CEntityStaticMesh& m) { m.SetMeshVisible(true, String("lid")); },
         {2, 0, 1, 3, 2},
         {0, 1, 2, 2, 3},
         {true, true, true}},
        {"hide lid: every entry of it goes",
         [](CEntityStaticMesh& m) { m.SetMeshVisible(false, String("lid")); },
         {0, 1, 3},
         {0, 1, 3},
         {true, false, true}},
        {"hide the entity: the list stays",
         [](CEntityStaticMesh& m) { m.SetVisible(false); },
         {0, 1, 3},
         {},
         {true, false, true}},
        {"while hidden only the bits change",
         [](CEntityStaticMesh& m) { m.SetMeshVisible(false, String("*")); },
         {0, 1, 3},
         {},
         {false, false, false}},
        {"shown again, the list from before registers",
         [](CEntityStaticMesh& m) { m.SetVisible(true); },
         {0, 1, 3},
         {0, 1, 3},
         {false, false, false}},
        {"a name no sub-mesh has changes nothing",
         [](CEntityStaticMesh& m) { m.SetMeshVisible(false, String("handle")); },
         {0, 1, 3},
         {0, 1, 3},
         {false, false, false}},
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.step);
        s.change(mesh);
        EXPECT_EQ(VisibleChunks(mesh), s.list);
        EXPECT_EQ(SceneChunks(mesh), s.scene);
        EXPECT_EQ(MeshBits(mesh), s.bits);
        EXPECT_EQ(mesh.GetChunkCount(), mesh.IsVisible() ? s.list.size() : 0u);
    }
    mesh.Detach(m_world.Get());
    EXPECT_TRUE(SceneChunks(mesh).empty());
}

TEST_F(EntityStaticMesh, BoxesTakeTheVisibleSubMeshesAndTheRenderScale)
{
    CEntityStaticMesh mesh;
    Load(mesh, "body");
    mesh.Attach(m_world.Get());
    const Quaternion quarter = Quaternion::FromAxisAngle(Vec3(0, 0, 1), -1.5707964f);
    mesh.SetLocalTransform(Vec3(0, 0, 5), quarter);
    m_world->m_transformManager.UpdateResursive(mesh.m_transformId);

    // "body" spans x -1 .. 10; a quarter turn about z takes x to y.
    ExpectBoxNear(mesh.GetBoundingBox(), Box(Vec3(-1, -1, 4), Vec3(1, 10, 6)));
    ExpectBoxNear(mesh.GetLocalBoundingBox(), Box(Vec3(-1, -1, 4), Vec3(1, 10, 6)));
    ExpectBoxNear(mesh.GetRawBoundingBox(), Box(Vec3(-1, -1, -1), Vec3(10, 1, 1)));

    // The render scale scales the local axes: x (now along y) doubles in
    // the world box and the chunk boxes, not in the local box.
    mesh.SetRenderScale(Vec3(2, 1, 1));
    m_world->m_transformManager.UpdateResursive(mesh.m_transformId);
    ExpectBoxNear(mesh.GetBoundingBox(), Box(Vec3(-1, -2, 4), Vec3(1, 20, 6)));
    ExpectBoxNear(mesh.GetChunkWorldBox(1), Box(Vec3(-1, 4, 4), Vec3(1, 8, 6)));
    ExpectBoxNear(mesh.GetLocalBoundingBox(), Box(Vec3(-1, -1, 4), Vec3(1, 10, 6)));
    Matrix render;
    mesh.GetRenderLocalToWorld(&render);
    EXPECT_NEAR(render(0, 1), 2.0f, 1e-5f);
    EXPECT_NEAR(render(1, 0), -1.0f, 1e-5f);

    // No visible sub-mesh: the empty box.
    mesh.SetMeshVisible(false, String("*"));
    EXPECT_EQ(mesh.GetBoundingBox(), Box::Empty());
    mesh.Detach(m_world.Get());

    // Without geometry: the defaults.
    CEntityStaticMesh bare;
    EXPECT_EQ(bare.GetRawBoundingBox(), Box(Vec3(-0.1f, -0.1f, -0.1f), Vec3(0.1f, 0.1f, 0.1f)));
    EXPECT_EQ(bare.GetLocalBoundingBox(), Box(Vec3(-0.1f, -0.1f, -0.1f), Vec3(0.1f, 0.1f, 0.1f)));
    EXPECT_EQ(bare.GetBoundingBox(), Box(Vec3(-0.5f, -0.5f, -0.5f), Vec3(0.5f, 0.5f, 0.5f)));
}

TEST_F(EntityStaticMesh, ChunkMaterialsComeFromTheCurrentSet)
{
    const struct
    {
        const char* set;
        unsigned chunk;
        const char* material;
        bool decal;
    } cases[] = {
        {"", 1, "base_1", false},
        {"snow", 1, "snow_1", true},
        {"snow", 3, "snow_3", false},
        {"snow", 4, "", false}, // beyond the chunks
    };
    m_geometry.ChunkMaterial(CPropGeometry::ChunkCount + 1).m_decalsAllowed = true;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.set) + " " + std::to_string(c.chunk));
        CEntityStaticMesh mesh;
        mesh.Create(String("meshes\\prop"), String("*"), String(c.set), false);
        ++m_geometry.m_references;
        mesh.LoadGeometry(&m_geometry, String("*"));
        String material("old"), diffuse("old");
        mesh.GetMaterialDataForChunk(9, c.chunk, 9, material, diffuse);
        EXPECT_STREQ(material.c_str(), c.material);
        EXPECT_STREQ(diffuse.c_str(), *c.material ? (std::string(c.material) + "_d").c_str() : "");
        EXPECT_EQ(mesh.CanSpawnDecal(c.chunk), c.decal);
        EXPECT_EQ(mesh.GetChunk(c.chunk), c.chunk < 4 ? &m_geometry.GetChunks()[c.chunk] : nullptr);
    }
    CEntityStaticMesh bare;
    EXPECT_FALSE(bare.CanSpawnDecal(0));
}

// The physics objects' owner query: chunk 0's material in the current set.
TEST_F(EntityStaticMesh, ThePhysicsOwnerQueryAnswersChunkZerosMaterial)
{
    CMaterialRes base(MakePath("meshes\\materials\\base")), snow(MakePath("meshes\\materials\\snow"));
    m_geometry.ChunkMaterial(0).m_material = &base;
    m_geometry.ChunkMaterial(CPropGeometry::ChunkCount).m_material = &snow;
    const IPhysicsObjectOwner& owner = StaticMeshPhysicsOwner();
    CEntityStaticMesh mesh;
    EXPECT_EQ(owner.GetFirstChunkMaterial(&mesh), nullptr); // no geometry yet
    Load(mesh, "lid");                                      // chunk 0 need not be shown
    EXPECT_EQ(owner.GetFirstChunkMaterial(&mesh), &base);
    mesh.SetMaterialSetNoRebind(1);
    EXPECT_EQ(owner.GetFirstChunkMaterial(&mesh), &snow);
    CEntityCamera camera;
    EXPECT_EQ(owner.GetFirstChunkMaterial(&camera), nullptr);
    m_geometry.ChunkMaterial(0).m_material = nullptr;
    m_geometry.ChunkMaterial(CPropGeometry::ChunkCount).m_material = nullptr;
}

TEST_F(EntityStaticMesh, AllChunkParametersReachOnlyTheVisibleChunks)
{
    CEntityStaticMesh mesh;
    Load(mesh, "lid");
    mesh.SetMeshVisible(true, String("lid")); // chunk 2 twice in the list
    mesh.SetMaterialParamAll(SP_fColoring, Vec4(0, 0.5f, 0, 1), false);
    for (unsigned chunk = 0; chunk < CPropGeometry::ChunkCount; ++chunk)
    {
        Vec4 value(9, 9, 9, 9);
        mesh.GetMaterialParamChunk(SP_fColoring, value, chunk);
        EXPECT_EQ(value, chunk == 2 ? Vec4(0, 0.5f, 0, 1) : Vec4(1, 1, 1, 1)) << chunk;
    }
}

TEST_F(EntityStaticMesh, StateWithoutAPhysicsObject)
{
    CEntityStaticMesh mesh;
    EXPECT_FALSE(mesh.UsePostTick()); // not attached
    mesh.Attach(m_world.Get());
    mesh.SetLocalPosition(Vec3(1, 2, 3));
    m_world->m_transformManager.UpdateResursive(mesh.m_transformId);
    mesh.ApplyImpulse(Vec4(1, 0, 0, 0));
    mesh.ApplyImpulse(Vec4(0, 0, 0, 1), Vec4(1, 0, 0, 0));
    EXPECT_EQ(mesh.GetMass(), 0.0f);
    EXPECT_EQ(mesh.GetCenterOfMass(), Vec3(1, 2, 3));
    EXPECT_FALSE(mesh.UsePostTick());
    mesh.m_dissolveFlags = CEntityStaticMesh::DissolveActive;
    EXPECT_TRUE(mesh.UsePostTick());
    mesh.m_dissolveFlags = 0;

    EXPECT_FALSE(mesh.IsLevelMesh());
    mesh.SetLevelMesh(false); // the argument is not looked at
    EXPECT_TRUE(mesh.IsLevelMesh());
    EXPECT_EQ(mesh.m_type, CEntity::TYPE_MESH | CEntity::TYPE_STATICMESH);
    EXPECT_EQ(mesh.GetAgent(), -1);
    mesh.SetAgent(4);
    EXPECT_EQ(mesh.GetAgent(), 4);
    EXPECT_EQ(mesh.m_agentId, 4);
    mesh.Detach(m_world.Get());
}

// Meshes fetched by name from the geometry manager, as levels and scripts
// create them; "(desc)" keeps the geometry off the renderer.
class EntityStaticMeshFiles : public CGeometryTest
{
protected:
    void SetUp() override
    {
        CGeometryTest::SetUp();
        MeshWriter::SMeshData lid = MeshWriter::MakeBox("lid", 0.5f, "wood");
        MeshWriter::Translate(lid, 3.0f, 0.0f, 0.0f);
        AddMesh("data\\meshes\\prop", MeshWriter::Combine({MeshWriter::MakeBox("body", 1.0f, "wood"), lid}));
    }
    void TearDown() override
    {
        GGeomRes.Shutdown();
        CGeometryTest::TearDown();
    }

    static int References(const char* path)
    {
        const CGeometryRes* resource = GGeomRes.FindRes(GeometryPath(path));
        return resource ? resource->GetRefCount() : -1; // -1: never fetched
    }

    CTestWorld m_world;
};

TEST_F(EntityStaticMeshFiles, CreateFetchesTheMeshOnlyWithTheLoadFlag)
{
    const struct
    {
        const char* name;
        const char* subMesh;
        bool load;
        bool created;
        std::vector<unsigned> chunks;
        int references; // of the resource afterwards
    } cases[] = {
        {"data\\meshes\\prop(desc)", "*", false, true, {}, -1}, // first: the manager never saw the name
        {"data\\meshes\\prop(desc)", "lid", true, true, {1}, 1},
        {"data\\meshes\\missing(desc)", "*", true, false, {}, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + (c.load ? " loaded" : ""));
        {
            CEntityStaticMesh mesh;
            EXPECT_EQ(mesh.Create(String(c.name), String(c.subMesh), String(), c.load), c.created);
            EXPECT_STREQ(mesh.GetMeshName().c_str(), c.name);
            EXPECT_EQ((mesh.m_stateFlags & CEntity::STATE_LOADED) != 0, c.load);
            EXPECT_EQ(mesh.GetGeometry() != nullptr, !c.chunks.empty());
            EXPECT_EQ(VisibleChunks(mesh), c.chunks);
            EXPECT_EQ(References(c.name), c.references);
        }
        EXPECT_LE(References(c.name), 0); // the entity let go of what it held
    }
}

// The map's state switches: Load then AttachGeometry, DetachGeometry then
// Unload; each twice in a row is refused with a warning.
TEST_F(EntityStaticMeshFiles, LoadAndUnloadFollowTheLoadedFlag)
{
    const char* const name = "data\\meshes\\prop(desc)";
    CEntityStaticMesh mesh;
    mesh.Create(String(name), String("*"), String(), false);
    mesh.Attach(m_world.Get());
    const auto registered = [&]
    {
        unsigned count = 0;
        for (const CVisGrid::SObject& record : m_world->GetRenderScene()->m_entityGrid.m_objects)
            count += record.m_object == &mesh;
        return count;
    };

    CScopedRecordingLog log;
    mesh.Load();
    mesh.AttachGeometry(m_world.Get());
    EXPECT_EQ(VisibleChunks(mesh), (std::vector<unsigned>{0, 1}));
    EXPECT_EQ(registered(), 2u);
    EXPECT_EQ(References(name), 1);
    mesh.Load();
    EXPECT_EQ(log.Texts(),
              std::vector<std::string>{std::string("CEntityStaticMesh::Load Mesh ") + name + " already loaded!\n"});
    EXPECT_EQ(References(name), 1);

    mesh.DetachGeometry(m_world.Get());
    EXPECT_EQ(registered(), 0u);
    EXPECT_TRUE(mesh.Unload());
    EXPECT_EQ(mesh.GetGeometry(), nullptr);
    EXPECT_TRUE(mesh.GetVisibleChunks().Empty());
    EXPECT_EQ(mesh.GetChunkShaderDataCount(), 0u);
    EXPECT_EQ(References(name), 0);
    EXPECT_FALSE(mesh.Unload());
    EXPECT_EQ(log.Texts().back(), std::string("CEntityStaticMesh::Unload Mesh ") + name + " already unloaded!\n");
    EXPECT_EQ(log.Texts(LOG_WARNING).size(), 2u);

    // A mesh whose metadata cannot be read stays unloaded.
    CEntityStaticMesh missing;
    missing.Create(String("data\\meshes\\missing(desc)"), String("*"), String(), false);
    missing.Load();
    EXPECT_EQ(missing.GetGeometry(), nullptr);
    EXPECT_EQ(missing.m_stateFlags & CEntity::STATE_LOADED, 0);
    mesh.Detach(m_world.Get());
}

// A keyframed blocker for a mesh to own, at the position.
CPhysicsObjectStatic* Blocker(const Vec3& position)
{
    auto* object = new CPhysicsObjectStatic();
    object->InitBlocker(Vec3(1, 1, 1), position, Quaternion::Identity(), static_cast<EPhysicsLayer>(1));
    return object;
}

void ExpectPositionNear(const Vec3& actual, const Vec3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

// Attached, the entity takes its physics object's transform; after that the
// transform setters lead the object and the objects of the static meshes
// below it.
TEST_F(EntityStaticMesh, TheTransformSettersLeadThePhysicsObjects)
{
    const Quaternion quarter = Quaternion::FromAxisAngle(Vec3(0, 0, 1), -1.5707964f);
    const struct
    {
        const char* name;
        void (*move)(CEntityStaticMesh&, const Quaternion&);
        Vec3 position;  // of the parent's body afterwards
        bool turned;    // the parent's body turned a quarter
        Vec3 childBody; // the child's body afterwards (local (2, 0, 0))
    } cases[] = {
        {"position", [](CEntityStaticMesh& m, const Quaternion&) { m.SetLocalPosition(Vec3(5, 0, 0)); }, Vec3(5, 0, 0),
         false, Vec3(7, 0, 0)},
        {"rotation", [](CEntityStaticMesh& m, const Quaternion& q) { m.SetLocalRotation(q); }, Vec3(1, 2, 3), true,
         Vec3(1, 4, 3)},
        {"both", [](CEntityStaticMesh& m, const Quaternion& q) { m.SetLocalTransform(Vec3(5, 0, 0), q); },
         Vec3(5, 0, 0), true, Vec3(5, 2, 0)},
        {"position only through the pair",
         [](CEntityStaticMesh& m, const Quaternion&) { m.SetLocalTransform(Vec3(5, 0, 0), Quaternion::Identity()); },
         Vec3(5, 0, 0), false, Vec3(7, 0, 0)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* parent = new CEntityStaticMesh();
        parent->SetPhysicsObject(Blocker(Vec3(1, 2, 3)));
        parent->Attach(m_world.Get());
        ExpectPositionNear(parent->GetWorldPosition(), Vec3(1, 2, 3));
        auto* child = new CEntityStaticMesh();
        child->SetPhysicsObject(Blocker(Vec3(0, 0, 0)));
        child->Attach(m_world.Get());
        child->SetParent(parent);
        child->SetLocalPosition(Vec3(2, 0, 0));
        ExpectPositionNear(child->GetPhysicsObject()->GetWorldPosition(), Vec3(3, 2, 3));

        c.move(*parent, quarter);
        ExpectPositionNear(parent->GetPhysicsObject()->GetWorldPosition(), c.position);
        ExpectPositionNear(parent->GetPhysicsObject()->GetWorldRotation().Rotate(Vec3(1, 0, 0)),
                           c.turned ? Vec3(0, 1, 0) : Vec3(1, 0, 0));
        ExpectPositionNear(child->GetPhysicsObject()->GetWorldPosition(), c.childBody);

        // The negated rotation is the same rotation: nothing changes.
        const Quaternion before = parent->GetLocalRotation();
        parent->SetLocalRotation(Quaternion(-before.w, -before.x, -before.y, -before.z));
        EXPECT_EQ(parent->GetLocalRotation(), before);

        parent->Detach(m_world.Get()); // the child with it
        EXPECT_FALSE(child->IsAttached());
        m_world->DestroyEntity(child);
        m_world->DestroyEntity(parent);
        m_world->DeletePendingEntities();
    }
}

// A mesh below another that has a physics object joins the pre-tick list
// when its transform is recomputed; its pre-physics tick puts its body where
// the entity is and takes it out of the list again.
TEST_F(EntityStaticMesh, AParentedMeshCarriesItsBodyInThePreTick)
{
    CEntityStaticMesh parent;
    parent.Attach(m_world.Get());
    CEntityStaticMesh child;
    child.SetPhysicsObject(Blocker(Vec3(0, 0, 0)));
    child.Attach(m_world.Get());
    child.SetParent(&parent);
    EXPECT_EQ(child.m_preTickMainSlot, -1);

    parent.SetLocalPosition(Vec3(0, 4, 0));
    m_world->m_transformManager.Update();
    m_world->m_transformManager.UpdateResursive(child.m_transformId);
    child.TransformTick();
    EXPECT_NE(child.m_preTickMainSlot, -1);
    parent.TransformTick(); // no parent, no physics object: stays out
    EXPECT_EQ(parent.m_preTickMainSlot, -1);

    child.PrePhysicsTick(); // the body is not in the physics world yet
    ExpectPositionNear(child.GetPhysicsObject()->GetWorldPosition(), Vec3(0, 4, 0));
    for (CEntity* entity : m_world->m_tickListUpdates[CWorld::TICK_LIST_PRE_TICK])
        entity->PreTickListUpdate();
    EXPECT_EQ(child.m_preTickMainSlot, -1);
    child.Detach(m_world.Get());
    parent.Detach(m_world.Get());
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
    mesh.LoadGeometry(&geometry, String("*"));
    mesh.Attach(m_world.Get());
    mesh.SetLocalPosition(Vec3(10, 20, 30));
    m_world->m_transformManager.UpdateResursive(mesh.m_transformId);
    mesh.SetMaterialParamChunk(SP_fColoring, Vec4(0.1f, 0.2f, 0.3f, 0.4f), 1, false);
    // Gathered for the camera chunk by chunk, as the render scene does.
    const auto gather = [&](CFragmentListMT& list)
    {
        for (unsigned i = 0; i < mesh.GetChunkCount(); ++i)
            mesh.GatherRenderListPerChunkMT(list, mesh.GetChunkIndex(i), 1, mesh.GetChunkWorldBox(i));
    };
    CFragmentListMT list;
    gather(list);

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
    gather(hidden);
    for (unsigned chunk = 0; chunk < 2; ++chunk)
        mesh.GatherRenderListPerChunkMT(hidden, static_cast<unsigned short>(chunk), 7, Box::Empty());
    EXPECT_EQ(hidden.m_fragments.Count(), 0u);
    mesh.Detach(m_world.Get());
    mesh.LoadGeometry(nullptr, String("*"));
}
} // namespace
