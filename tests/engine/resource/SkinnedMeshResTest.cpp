// The skinned mesh resource over in-memory files and the fake render side:
// what the three files load into, the load suffixes and the meta's version
// word, statistics, x-ray pairs and the x-ray and cloak materials, damaged
// meta, skin and decal files refused without a read past their ends, and one
// load and unload per first and last reference.
#include "engine/resource/SkinnedMeshRes.h"

#include "core/base/ByteStream.h"
#include "engine/resource/MatCache.h"
#include "engine/resource/ResourceManagers.h"
#include "tests/engine/resource/FakeResourceRender.h"
#include "tests/engine/resource/ResourceTestSupport.h"
#include "tests/engine/resource/SkinnedMeshFiles.h"
#include "tools/kitwriter/KitWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace SkinnedMeshFiles;

namespace
{
// Loads skinned meshes from meta, skin and decal files that the tests compose byte by byte, and
// checks what arrives in the resource and what reaches the fake render side. One small mesh, SGuy,
// is the sound starting point; a test adds its files and fetches it through the manager, or
// damages a copy and feeds the bytes straight to a single load method. The meta has to be loaded
// before skin or decal data, because its counts are what the other two are measured against.
// Meshes, materials and shaders live in global managers, which the fixture fills before and
// empties after each test.
constexpr uint32_t Invalid = CAnimSkinnedMeshRes::INVALID_TRIANGLE;

// A mesh of two chunks: "body", a quad of vertices 0-3, and "skeleton", one
// triangle of vertices 4-6 counted from its base 4; three bones, two
// bounding points; decal data with a neighbour pair in the quad, one group
// per chunk and the quad under bone 0, the triangle under bone 2.
struct SGuy
{
    SMeta meta;
    std::vector<SkinnedVertex> vertices;
    // The first six indices are the quad's two triangles, 0 1 2 and 2 1 3, which share the edge
    // between 1 and 2. The last three belong to the second chunk and count from its base 4, so 0 1
    // 2 means the vertices 4, 5 and 6.
    std::vector<uint16_t> indices{0, 1, 2, 2, 1, 3, 0, 1, 2};
    SDecal decal;

    SGuy()
    {
        for (uint32_t i = 0; i < 3; ++i)
        {
            Matrix bone = Matrix::Identity();
            // The x translations are 1, 2 and 3, so a matrix found at the wrong place can be told
            // from its value.
            bone.m[12] = float(i + 1);
            meta.bones.push_back(bone);
        }
        meta.points = {Vec3(-1, -2, -3), Vec3(1, 2, 3)};
        SChunk body;
        body.name = "body";
        body.primCount = 2;
        // The largest index of the chunk, not a count: the quad's four vertices give 3. For the
        // second chunk it is 2, and base 4 + 2 = 6 is the last of the 7 vertices.
        body.numVertices = 3;
        SChunk skeleton;
        skeleton.name = "skeleton";
        skeleton.baseIndex = 4;
        skeleton.startIndex = 6;
        skeleton.primCount = 1;
        skeleton.numVertices = 2;
        meta.chunks = {body, skeleton};
        // The second list gives Material twice, to show which of two equal keys survives loading.
        meta.materials = {{{"Material", "skin"}}, {{"Material", "bone"}, {"Diffuse", "bone_d"}, {"Material", "bones"}}};
        meta.numVertices = 7;
        meta.numIndices = 9;
        for (uint32_t i = 0; i < 7; ++i)
        {
            SkinnedVertex vertex{};
            // Consecutive half values starting at 1.0 make the seven vertices distinct, so a
            // comparison of the bytes notices a vertex out of place.
            vertex.m_position[0] = uint16_t(0x3C00 + i);
            vertex.m_color = 0xFFFFFFFF;
            vertex.m_weights[0] = 255;
            vertex.m_bones[0] = uint8_t(i < 4 ? 0 : 2);
            vertices.push_back(vertex);
        }
        // Neighbours are listed by edge, beginning with the edge from corner 0 to corner 1.
        // Triangle 0 meets triangle 1 at its edge 1 to 2, so its second entry is 1. Triangle 1
        // starts with that edge, 2 to 1, so its first entry is 0. The third triangle touches
        // nothing.
        decal.adjency = {{{Invalid, 1, Invalid}, 0}, {{0, Invalid, Invalid}, 0}, {{Invalid, Invalid, Invalid}, 0}};
        decal.groupCounts = {1, 1};
        // Face lists are held per bone and use triangle numbers of the whole mesh, so the second
        // chunk's only triangle is 2, from start index 6 / 3. The bits repeat which bones have
        // faces: 1 is bit 0 for bone 0, and 4 is bit 2 for bone 2.
        SMapping quad;
        quad.faces = {{0, 1}, {}, {}};
        quad.bits[0] = 1;
        SMapping triangle;
        triangle.faces = {{}, {}, {2}};
        triangle.bits[0] = 4;
        decal.mapping = {quad, triangle};
    }
};

std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The first size bytes.
Bytes Cut(const Bytes& bytes, size_t size) { return Bytes(bytes.begin(), bytes.begin() + size); }

CPath MakePath(const char* text)
{
    CPath path;
    path.Set(text);
    return path;
}

// Feeds the bytes to the load method without manager or file. The source is told the exact size,
// so a truncated file is represented by a shorter buffer. It is handed the buffer's address, and
// the bytes stay alive for the whole call.
bool LoadMetaBytes(CAnimSkinnedMeshRes& mesh, const Bytes& bytes)
{
    CBufferByteSource source(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return mesh.LoadMeta(source);
}

// Expects a mesh whose meta is already loaded, since the numbers of vertices and indices to read
// are not passed here.
bool LoadSkinBytes(CAnimSkinnedMeshRes& mesh, const Bytes& bytes)
{
    CBufferByteSource source(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return mesh.LoadSkin(source);
}

// Needs the meta first too: bone, chunk and triangle numbers in the decal data are checked against
// the mesh.
bool LoadDecalBytes(CAnimSkinnedMeshRes& mesh, const Bytes& bytes)
{
    CBufferByteSource source(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return mesh.LoadDecalData(source);
}

// Copies the list into a vector for comparison. The mapping must be loaded and both numbers in
// range, as neither is checked here.
std::vector<uint32_t> Faces(const CAnimSkinnedMeshRes& mesh, uint32_t chunk, uint32_t bone)
{
    const auto& faces = mesh.GetBoneToFaceMapping()[chunk].m_faces[bone];
    return std::vector<uint32_t>(faces.begin(), faces.end());
}

// Compares addresses and returns a count, not a yes or no, so a resource entered twice in the
// dependency list is noticed.
uint32_t CountListed(const CEngineRes& holder, const CEngineRes* resource)
{
    uint32_t listed = 0;
    for (const CEngineRes* dependency : holder.GetDependencies())
        listed += dependency == resource;
    return listed;
}

// Sets up the surroundings a mesh needs in order to load: shader files, the generic, x-ray and
// cloak materials, and the fake renderer, which records the geometries created and discarded.
// AddMesh supplies the files of one mesh and Get loads it.
class SkinnedMeshRes : public TFakeRenderTest<CResourceTest>
{
protected:
    void SetUp() override
    {
        TFakeRenderTest::SetUp();
        for (const char* shader : {"generic", "opaque", "shadow", "outline", "mirrorMesh", "translucent", "water"})
            AddFile(std::string("data/shaders/") + shader + ".hlsl");
        for (const char* material : {"generic", "skeleton_xray", "cloak"})
        {
            CMaterialRes record(CPath{});
            record.m_strings.Insert(String("Name"), String("opaque"));
            GMatCache.Add(1, record, String((std::string("data\\materials\\") + material).c_str()));
        }
    }

    void TearDown() override
    {
        // Meshes are shut down first, because they hold materials and shaders as dependencies, and
        // what they use follows. The fake render side is taken down last, so it can still receive
        // what the managers release.
        GAnimSkinneshMeshRes.Shutdown();
        GHavokRes.Shutdown();
        GMaterialRes.Shutdown();
        GShaderRes.Shutdown();
        GTexRes.Shutdown();
        GMatCache.Load(); // no cache file here: empties the cache
        TFakeRenderTest::TearDown();
    }

    // The kit file and the three files of the mesh at path.
    void AddMesh(const std::string& path, const SGuy& guy, const char* kitFixture = "skeleton")
    {
        // A null fixture leaves out the kit file while the other three are still written, which
        // makes a mesh that lacks nothing else.
        if (kitFixture)
        {
            hkResource* kit = KitWriter::MakeFixture(kitFixture);
            ASSERT_NE(kit, nullptr);
            const std::vector<uint8_t> bytes = KitWriter::SaveToBytes(*kit->getContents<hkRootLevelContainer>());
            kit->removeReference();
            AddFile(path + ".hkt", std::string(bytes.begin(), bytes.end()));
        }
        AddFile(path + ".qzsm", Text(WriteMeta(guy.meta)));
        AddFile(path + ".qzs", Text(WriteSkin(guy.vertices, guy.indices)));
        AddFile(path + ".qzd", Text(WriteDecal(guy.decal)));
    }

    // A successful call takes a reference that the test may give back with RemoveRef(0); what is
    // left over goes with the manager's shutdown.
    CAnimSkinnedMeshRes* Get(const char* name) { return GAnimSkinneshMeshRes.GetRes(String(name), 0); }

    std::vector<std::string> Errors() const { return Logged(LOG_ERROR); }
};

// Follows one mesh through its whole life: loaded by the first reference, compared field by field
// with what was written, emptied by the last release, then loaded, reloaded and released again.
// The lists of created and discarded geometries show that loads and unloads come in pairs.
TEST_F(SkinnedMeshRes, LoadsItsFilesAndEachFirstAndLastReferenceLoadsAndUnloadsOnce)
{
    const SGuy guy;
    AddMesh("meshes\\guy", guy);
    CAnimSkinnedMeshRes* mesh = Get("meshes\\guy");
    ASSERT_NE(mesh, nullptr);

    ASSERT_EQ(mesh->GetChunks().Count(), 2u);
    const CChunk& skeleton = mesh->GetChunks()[1];
    EXPECT_STREQ(skeleton.m_name.c_str(), "skeleton");
    EXPECT_EQ(skeleton.m_baseIndex, 4u);
    EXPECT_EQ(skeleton.m_startIndex, 6u);
    EXPECT_EQ(skeleton.m_primCount, 1u);
    EXPECT_EQ(skeleton.m_numVertices, 2u);
    ASSERT_EQ(mesh->GetChunkMaterials().Count(), 2u);
    const auto& texts = mesh->GetChunkMaterials()[1].m_stringParams;
    EXPECT_STREQ(texts.Find(String("Material"))->second.c_str(), "bones"); // the later pair wins
    EXPECT_STREQ(texts.Find(String("Diffuse"))->second.c_str(), "bone_d");
    // Masks the lowest bit, so other flags in this pass are left open.
    EXPECT_EQ(mesh->GetChunkMaterials()[0].m_passFlags[3] & 1, 1);

    ASSERT_EQ(mesh->GetNumVertices(), 7u);
    ASSERT_EQ(mesh->GetNumIndices(), 9u);
    ASSERT_NE(mesh->GetVertices(), nullptr);
    EXPECT_EQ(std::memcmp(mesh->GetVertices(), guy.vertices.data(), 7 * sizeof(SkinnedVertex)), 0);
    EXPECT_EQ(std::vector<uint16_t>(mesh->GetIndices(), mesh->GetIndices() + 9), guy.indices);
    ASSERT_EQ(mesh->GetBoneCount(), 3u);
    EXPECT_EQ(mesh->GetBoneMatrices()[2].m[12], 3.0f);
    ASSERT_EQ(mesh->GetBoundingPointCount(), 2u);
    EXPECT_EQ(mesh->GetBoundingPoints()[1].z, 3.0f);

    ASSERT_NE(mesh->GetAdjency(), nullptr);
    // Read back in both directions: triangle 1 names 0 as its neighbour and triangle 0 names 1.
    EXPECT_EQ(mesh->GetAdjency()[1].m_neighbours[0], 0u);
    EXPECT_EQ(mesh->GetAdjency()[0].m_neighbours[1], 1u);
    ASSERT_EQ(mesh->GetAdjencyGroupCounts().Count(), 2u);
    ASSERT_NE(mesh->GetBoneToFaceMapping(), nullptr);
    EXPECT_EQ(mesh->GetBoneToFaceMapping()[0].m_boneCount, 3u);
    EXPECT_EQ(Faces(*mesh, 0, 0), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(Faces(*mesh, 1, 2), (std::vector<uint32_t>{2}));
    EXPECT_TRUE(mesh->GetBoneToFaceMapping()[1].m_boneBits.GetIndex(2));
    EXPECT_FALSE(mesh->GetBoneToFaceMapping()[1].m_boneBits.GetIndex(0));
    EXPECT_TRUE(Errors().empty());

    // The renderer reads the skin file itself.
    ASSERT_EQ(m_render.m_geometryCreated.size(), 1u);
    EXPECT_TRUE(m_render.m_geometryCreated[0].m_skinned);
    EXPECT_EQ(m_render.m_geometryCreated[0].m_rawFile, "meshes\\guy.qzs");
    EXPECT_EQ(mesh->GetRenderData().m_chunkCount, 2u);

    // This was the only reference, so the data goes away and the geometry is discarded. The object
    // itself stays with the manager, which is why it can still be asked for its pointers and
    // referenced again below.
    mesh->RemoveRef(0);
    EXPECT_EQ(m_render.m_geometryDiscarded, (std::vector<uint16_t>{1}));
    EXPECT_EQ(mesh->GetVertices(), nullptr);
    EXPECT_EQ(mesh->GetAdjency(), nullptr);
    EXPECT_EQ(mesh->GetBoneToFaceMapping(), nullptr);
    EXPECT_EQ(mesh->GetBoneMatrices(), nullptr);
    EXPECT_EQ(mesh->GetChunks().Count(), 0u);

    // A new first reference loads once more, the second geometry. Reload then discards that one
    // and creates a third, so the counts are 3 created and 2 discarded, and the last release
    // brings both to 3.
    mesh->AddRef(true, 0);
    EXPECT_EQ(m_render.m_geometryCreated.size(), 2u);
    mesh->Reload();
    EXPECT_EQ(m_render.m_geometryCreated.size(), 3u);
    EXPECT_EQ(m_render.m_geometryDiscarded.size(), 2u);
    EXPECT_EQ(mesh->GetChunks().Count(), 2u);
    mesh->RemoveRef(0);
    EXPECT_EQ(m_render.m_geometryDiscarded.size(), 3u);
}

TEST_F(SkinnedMeshRes, AMeshWithoutKitFileOrAnimationContainerIsNotMadeAndThereIsNoDefault)
{
    const SGuy guy;
    AddMesh("meshes\\nokit", guy, nullptr);
    AddMesh("meshes\\prop", guy, "prop");
    // Three ways to fail: all files but the kit file, a kit file without an animation container,
    // and no files at all. None may leave an entry behind in the manager, and the renderer must
    // not have been asked for a geometry.
    for (const char* name : {"meshes\\nokit", "meshes\\prop", "meshes\\nothing"})
    {
        EXPECT_EQ(Get(name), nullptr) << name;
        EXPECT_EQ(GAnimSkinneshMeshRes.FindRes(MakePath(name)), nullptr) << name;
    }
    EXPECT_TRUE(m_render.m_geometryCreated.empty());
}

TEST_F(SkinnedMeshRes, TheNodecalsSuffixIgnoresTheDecalVersionAndLoadsNeitherSkinNorDecalData)
{
    struct Case
    {
        const char* name;
        uint32_t version;
        bool metaLoads;
        bool cpuData;
    };
    // The accepted version word is 0x00030602. Changing its third byte, 3 to 4, refuses the meta
    // in general but not under nodecals. Changing one of the two low bytes, as in the d and e
    // cases, is refused even there.
    const Case cases[] = {
        {"meshes\\a", 0x00030602, true, true},
        {"meshes\\b", 0x00040602, false, false},          // another decal version
        {"meshes\\c(nodecals)", 0x00040602, true, false}, // ... which nodecals ignores
        {"meshes\\d(nodecals)", 0x00030603, false, false},
        {"meshes\\e(nodecals)", 0x00030702, false, false},
        {"meshes\\f(cpu)", 0x00030602, true, true},
    };
    for (const Case& c : cases)
    {
        SGuy guy;
        guy.meta.version = c.version;
        std::string files = c.name;
        // The files are stored without the suffix, which belongs to the request and not to the
        // file name. Without a bracket find returns npos, and substr then keeps the whole name.
        files = files.substr(0, files.find('('));
        AddMesh(files, guy);
        const size_t made = m_render.m_geometryCreated.size();
        CAnimSkinnedMeshRes* mesh = Get(c.name);
        // A refused meta still gives a mesh, just an empty one; this differs from a missing kit
        // file, where nothing is made.
        ASSERT_NE(mesh, nullptr) << c.name;
        EXPECT_EQ(mesh->GetChunks().Count(), c.metaLoads ? 2u : 0u) << c.name;
        EXPECT_EQ(mesh->GetNumVertices(), c.metaLoads ? 7u : 0u) << c.name;
        EXPECT_EQ(mesh->GetVertices() != nullptr, c.cpuData) << c.name;
        EXPECT_EQ(mesh->GetAdjency() != nullptr, c.cpuData) << c.name;
        EXPECT_EQ(mesh->GetBoneToFaceMapping() != nullptr, c.cpuData) << c.name;
        // Without a meta the render side still gets a (zero-sized) geometry;
        // "cpu" gets none.
        const bool cpu = std::strstr(c.name, "(cpu)") != nullptr;
        EXPECT_EQ(m_render.m_geometryCreated.size(), made + (cpu ? 0 : 1)) << c.name;
    }
    // A version that does not match is passed over without an error line.
    EXPECT_TRUE(Errors().empty());
}

// The same files are requested with and without the suffix and give two separate resources, so the
// difference between their statistics is exactly what decals add.
TEST_F(SkinnedMeshRes, StatisticsCountTheSkinTwiceWithDecalsAndOnceUnderNodecals)
{
    const SGuy guy;
    AddMesh("meshes\\guy", guy);
    CAnimSkinnedMeshRes* plain = Get("meshes\\guy");
    CAnimSkinnedMeshRes* nodecals = Get("meshes\\guy(nodecals)");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(nodecals, nullptr);
    CResStats plainStats, nodecalsStats;
    plain->GetStats(plainStats);
    nodecals->GetStats(nodecalsStats);

    // A vertex takes 32 bytes and an index 2, so the skin is 224 + 18 = 242 bytes. Under nodecals
    // it is counted once; with decals the mesh also keeps its own copy for the processor, and 484
    // bytes are counted.
    const uint32_t skin = 7 * 32 + 9 * 2;
    const uint32_t shared = 2 * sizeof(CChunk) + 2 * sizeof(CChunkMaterial) + 3 * 64 + 2 * 12;
    EXPECT_EQ(nodecalsStats.memory, shared + skin);
    // Three neighbour records of 16 bytes, two group counts of 2 bytes, one mapping per chunk, and
    // 4 bytes for each of the three listed faces: 0 and 1 in the quad, 2 in the triangle.
    const uint32_t decals = 3 * 16 + 2 * 2 + 2 * sizeof(CAnimSkinnedMeshRes::SBoneToFaceMapping) + 3 * 4;
    EXPECT_EQ(plainStats.memory, shared + 2 * skin + decals);
    EXPECT_STREQ(nodecalsStats.name.c_str(), "meshes\\guy(NODECALS)");
    EXPECT_STREQ(plainStats.name.c_str(), "meshes\\guy");
    EXPECT_TRUE(plainStats.loaded);

    plain->LogStats();
    ASSERT_FALSE(Logged(LOG_INFO).empty());
    const std::string line = Logged(LOG_INFO).back();
    EXPECT_NE(line.find("loaded  "), std::string::npos) << line;
    // The figure is set flush right in nine columns, so a value of four digits is preceded by five
    // spaces.
    EXPECT_NE(line.find("internal mem usage=" + std::string(9 - std::to_string(plainStats.memory).size(), ' ') +
                        std::to_string(plainStats.memory)),
              std::string::npos)
        << line;
}

TEST_F(SkinnedMeshRes, XRayLinesPairKnownChunksAndOnlyPairsBringTheXRayMaterial)
{
    struct Case
    {
        const char* name;
        const char* xray; // null: no file
        std::vector<std::pair<uint16_t, uint16_t>> pairs;
    };
    // Pairs hold chunk numbers, body being 0 and skeleton 1, in the order of the line. Blanks and
    // tabs around a name are dropped. A line is ignored if it has no semicolon, names an unknown
    // chunk on one side, or names the same chunk twice. The last line counts even without a line
    // end.
    const Case cases[] = {
        {"meshes\\blanks", "  skeleton ;\tbody  \n", {{1, 0}}},
        {"meshes\\unknown", "skeleton;ghost\nghost;body\n", {}},
        {"meshes\\same", "body;body\n", {}},
        {"meshes\\mixed", "nonsense\nbody;skeleton\n\nskeleton;body", {{0, 1}, {1, 0}}},
        {"meshes\\nofile", nullptr, {}},
    };
    for (const Case& c : cases)
    {
        AddMesh(c.name, SGuy());
        if (c.xray)
            AddFile(std::string(c.name) + ".xray", c.xray);
        CAnimSkinnedMeshRes* mesh = Get(c.name);
        ASSERT_NE(mesh, nullptr) << c.name;
        std::vector<std::pair<uint16_t, uint16_t>> pairs;
        for (const auto& pair : mesh->GetXRayPairs())
            pairs.emplace_back(pair.first, pair.second);
        EXPECT_EQ(pairs, c.pairs) << c.name;

        const CChunkMaterial* material = mesh->GetXRayMaterial();
        // The material must be there exactly when at least one pair was found; a file whose lines
        // were all ignored counts like no file.
        ASSERT_EQ(material != nullptr, !c.pairs.empty()) << c.name;
        // Only looks the material up and does not load it. Meshes from earlier cases are still
        // referenced, so it can be found here even when the present mesh has no pairs; what
        // matters then is that this mesh does not list it.
        const CMaterialRes* xray = GMaterialRes.FindRes(MakePath("data\\materials\\skeleton_xray"));
        if (material)
        {
            ASSERT_NE(xray, nullptr) << c.name;
            EXPECT_EQ(material->m_material, xray) << c.name;
            // Once even for the mixed case, where two pairs share the material.
            EXPECT_EQ(CountListed(*mesh, xray), 1u) << c.name;
        }
        else
        {
            EXPECT_EQ(CountListed(*mesh, xray), 0u) << c.name;
        }
        EXPECT_EQ(mesh->GetCloakMaterial(), nullptr) << c.name;
    }
}

// The two meshes are built from the same data and differ in path alone, so the cloak material can
// only come from the name. The plain mesh then serves as the measure of how many dependencies
// there are without a cloak.
TEST_F(SkinnedMeshRes, WarperPathsGetTheCloakMaterialWhichReloadingGlobalMaterialsRemakes)
{
    AddMesh("meshes\\warper_a", SGuy());
    AddMesh("meshes\\plain", SGuy());
    CAnimSkinnedMeshRes* plain = Get("meshes\\plain");
    CAnimSkinnedMeshRes* warper = Get("meshes\\warper_a");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(warper, nullptr);
    EXPECT_EQ(plain->GetCloakMaterial(), nullptr);
    ASSERT_NE(warper->GetCloakMaterial(), nullptr);
    const CMaterialRes* cloak = warper->GetCloakMaterial()->m_material;
    ASSERT_NE(cloak, nullptr);
    EXPECT_EQ(cloak, GMaterialRes.FindRes(MakePath("data\\materials\\cloak")));
    EXPECT_EQ(CountListed(*warper, cloak), 1u);
    EXPECT_EQ(CountListed(*plain, cloak), 0u);
    // The cloak's entry and its shaders' come on top of the plain mesh's.
    EXPECT_GT(warper->GetDependencies().Count(), plain->GetDependencies().Count());

    // The count is remembered because making the material again must first take out its old
    // entries. If the cloak or its shaders were merely added again, the list would grow with each
    // reload.
    const uint32_t listed = warper->GetDependencies().Count();
    warper->ReloadGlobalMaterials();
    ASSERT_NE(warper->GetCloakMaterial(), nullptr);
    EXPECT_EQ(CountListed(*warper, cloak), 1u);
    EXPECT_EQ(warper->GetDependencies().Count(), listed);
    warper->UnloadGlobalMaterials(true);
    EXPECT_EQ(warper->GetCloakMaterial(), nullptr);
    // The pointer is used only as an address to compare with, so it does not matter whether the
    // material still exists after the unload.
    EXPECT_EQ(CountListed(*warper, cloak), 0u);
    // Back to the plain mesh's count, so the entries for the cloak's shaders are gone along with
    // the cloak.
    EXPECT_EQ(warper->GetDependencies().Count(), plain->GetDependencies().Count());
}

TEST_F(SkinnedMeshRes, DamagedDecalFilesAreRefusedWholeOrKeepWhatWasRead)
{
    // The two messages tell how far loading came: the first stands for damage in the neighbours or
    // the mapping, the second for a wrong trailer after both were read.
    const std::string adjencyError = "CAnimSkinnedMeshRes::LoadAdjency error meshes\\guy!\n";
    const std::string decalError = "CAnimSkinnedMeshRes::LoadDecalData error meshes\\guy!\n";
    struct Case
    {
        const char* what;
        std::function<void(SDecal&)> damage;
        bool result;
        const std::string* error; // null: no message
        bool kept;                // adjacency and mapping loaded
    };
    // Most damage refuses everything, with two exceptions that keep the data. A wrong trailer
    // returns false although neighbours and mapping were read, and a mapping with fewer bones than
    // the mesh is accepted. The limits follow from SGuy: three triangles make neighbour 3 and face
    // 7 invalid, and three bones make a fourth list too many. A length off by 16 is one neighbour
    // record too few or too many, and 17 bytes of bone bits exceed the 16 of storage.
    const Case cases[] = {
        {"well formed", [](SDecal&) {}, true, nullptr, true},
        {"another version", [](SDecal& d) { d.version = 4; }, false, nullptr, false},
        {"adjacency tag", [](SDecal& d) { d.adjencyTag[3] = 'X'; }, false, &adjencyError, false},
        {"mapping tag", [](SDecal& d) { d.mappingTag[0] = 'N'; }, false, &adjencyError, false},
        {"wrong trailer", [](SDecal& d) { d.trailer = 0x87654321; }, false, &decalError, true},
        {"adjacency length short", [](SDecal& d) { d.adjencyLengthDelta = -16; }, false, &adjencyError, false},
        {"adjacency length long", [](SDecal& d) { d.adjencyLengthDelta = 16; }, false, &adjencyError, false},
        {"more bones than the mesh", [](SDecal& d) { d.mapping[1].faces.push_back({2}); }, false, &adjencyError, false},
        {"bit set above 16 bytes", [](SDecal& d) { d.bitSetLength = 17; }, false, &adjencyError, false},
        {"neighbour outside the mesh", [](SDecal& d) { d.adjency[2].m_neighbours[1] = 3; }, false, &adjencyError,
         false},
        {"listed triangle outside the mesh", [](SDecal& d) { d.mapping[0].faces[1] = {7}; }, false, &adjencyError,
         false},
        {"fewer bones than the mesh", [](SDecal& d) { d.mapping[0].faces.pop_back(); }, true, nullptr, true},
    };
    const SGuy guy;
    for (const Case& c : cases)
    {
        m_recorder.m_messages.clear();
        // A new mesh for each case, so data kept from one file cannot pass for that of the next.
        // The meta is sound here, which leaves the decal file as the only possible cause of a
        // failure.
        CAnimSkinnedMeshRes mesh(MakePath("meshes\\guy"));
        ASSERT_TRUE(LoadMetaBytes(mesh, WriteMeta(guy.meta)));
        // The damage is done to a copy, because the later cases need the original intact.
        SDecal decal = guy.decal;
        c.damage(decal);
        EXPECT_EQ(LoadDecalBytes(mesh, WriteDecal(decal)), c.result) << c.what;
        const std::vector<std::string> expected =
            c.error ? std::vector<std::string>{*c.error} : std::vector<std::string>{};
        EXPECT_EQ(Errors(), expected) << c.what;
        EXPECT_EQ(mesh.GetAdjency() != nullptr, c.kept) << c.what;
        EXPECT_EQ(mesh.GetBoneToFaceMapping() != nullptr, c.kept) << c.what;
        if (c.kept)
        {
            // Looks at the second chunk, which neither of the cases that keep damaged data has
            // changed.
            EXPECT_EQ(Faces(mesh, 1, 2), (std::vector<uint32_t>{2})) << c.what;
        }
    }

    // Cut anywhere, the file never reads past its end; a cut inside the
    // adjacency refuses it whole.
    const Bytes whole = WriteDecal(guy.decal);
    // Stops one short of the full size, so the longest cut still lacks the last byte of the
    // trailer and must fail like the others.
    for (size_t size = 0; size < whole.size(); ++size)
    {
        CAnimSkinnedMeshRes mesh(MakePath("meshes\\guy"));
        ASSERT_TRUE(LoadMetaBytes(mesh, WriteMeta(guy.meta)));
        EXPECT_FALSE(LoadDecalBytes(mesh, Cut(whole, size))) << size;
        // The three neighbour records take 48 bytes and begin after 12, so below 60 bytes at least
        // one is incomplete. Beyond that the neighbours may have been kept, and this is left
        // unchecked.
        if (size < 12 + 3 * 16)
        {
            EXPECT_EQ(mesh.GetAdjency(), nullptr) << size;
        }
    }
}

TEST_F(SkinnedMeshRes, DamagedMetaAndSkinFilesLeaveNoData)
{
    struct Case
    {
        const char* what;
        std::function<void(SMeta&)> damage;
    };
    // Each change breaks one limit of 9 indices or 7 vertices. Two triangles from index 6 would
    // need 12 indices, as would one triangle from index 9 on. A largest index of 4 on base 4 would
    // name vertex 8, while 6 is the last. Matrices are expected with 64 bytes, not 48.
    const Case cases[] = {
        {"header", [](SMeta& m) { m.header[3] = 'X'; }},
        {"matrix size", [](SMeta& m) { m.matrixSize = 48; }},
        {"triangles past the index count", [](SMeta& m) { m.chunks[1].primCount = 2; }},
        {"start past the index count", [](SMeta& m) { m.chunks[1].startIndex = 9; }},
        {"vertices past the vertex count", [](SMeta& m) { m.chunks[1].numVertices = 4; }},
        {"base past the vertex count", [](SMeta& m) { m.chunks[0].baseIndex = 0xFFFFFFF0; }},
    };
    const SGuy guy;
    for (const Case& c : cases)
    {
        SMeta meta = guy.meta;
        c.damage(meta);
        CAnimSkinnedMeshRes mesh(MakePath("meshes\\guy"));
        // Besides the false result, chunks, index count and bones must be empty, so no half-read
        // meta remains for the skin or decal loading to build on.
        EXPECT_FALSE(LoadMetaBytes(mesh, WriteMeta(meta))) << c.what;
        EXPECT_EQ(mesh.GetChunks().Count(), 0u) << c.what;
        EXPECT_EQ(mesh.GetNumIndices(), 0u) << c.what;
        EXPECT_EQ(mesh.GetBoneMatrices(), nullptr) << c.what;
    }

    // Counts larger than the bytes left: the bone count (after the header,
    // version, reserved words, set count and matrix size), then every cut.
    Bytes bytes = WriteMeta(guy.meta);
    for (size_t size = 0; size < bytes.size(); ++size)
    {
        CAnimSkinnedMeshRes mesh(MakePath("meshes\\guy"));
        EXPECT_FALSE(LoadMetaBytes(mesh, Cut(bytes, size))) << size;
    }
    const uint32_t huge = 0x7FFFFFFF;
    // The bone count lies at byte 32, after 4 for the header, 4 for the version, 16 reserved, 4
    // for the set count and 4 for the matrix size. The number put there, times 64 bytes per
    // matrix, does not even fit in 32 bits, so a size check that wraps around would let it
    // through. The bytes are changed only now because the cuts above need the sound file.
    std::memcpy(&bytes[32], &huge, 4);
    CAnimSkinnedMeshRes counted(MakePath("meshes\\guy"));
    EXPECT_FALSE(LoadMetaBytes(counted, bytes));

    // The skin: short, or an index naming no vertex, leaves no CPU copy.
    struct SkinCase
    {
        const char* what;
        Bytes bytes;
        bool loads;
    };
    std::vector<uint16_t> outside = guy.indices;
    outside[8] = 3; // base 4 + 3 = vertex 7 of 7
    const Bytes skin = WriteSkin(guy.vertices, guy.indices);
    // The cut at 7 * 32 bytes has all the vertices and not one index. In the last case the length
    // is right and a single index points past the vertices, so the contents have to be checked as
    // well as the size.
    const SkinCase skins[] = {
        {"whole", skin, true},
        {"one byte short", Cut(skin, skin.size() - 1), false},
        {"indices missing", Cut(skin, 7 * 32), false},
        {"index outside", WriteSkin(guy.vertices, outside), false},
    };
    for (const SkinCase& c : skins)
    {
        CAnimSkinnedMeshRes mesh(MakePath("meshes\\guy"));
        ASSERT_TRUE(LoadMetaBytes(mesh, WriteMeta(guy.meta)));
        EXPECT_EQ(LoadSkinBytes(mesh, c.bytes), c.loads) << c.what;
        // Vertices and indices are kept or dropped together: even when the vertices were complete,
        // a fault in the indices leaves neither.
        EXPECT_EQ(mesh.GetVertices() != nullptr, c.loads) << c.what;
        EXPECT_EQ(mesh.GetIndices() != nullptr, c.loads) << c.what;
    }
}
} // namespace
