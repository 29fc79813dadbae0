// The physics shape resource: the first load builds from the render geometry
// (welded per chunk, degenerate triangles and "#" meshes dropped, the tree
// jobs batched four meshes a job) and writes the cache; later loads read it;
// caches that cannot be used are rebuilt and written again; collision groups
// and surface velocities come from the materials; compound shapes give each
// mesh its layer and a system group of its own; ray keys name the mesh, the
// subpart and the triangle.
#include "tests/engine/physics/PhysicsShapeResTestSupport.h"

#include "engine/physics/PhysicsCollisionFilter.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitQueries.h"
#include "platform/havok/KitWorld.h"

#include <cstring>
#include <set>

using MeshWriter::SMeshData;

namespace
{
// Z-up pieces: a floor slab (with one degenerate triangle added), a "#" box,
// a ramp and three steps, one mesh and one chunk each.
SMeshData Level()
{
    // The slab comes with 24 vertices and 12 triangles. The extra triangle, corners 0, 0, 1, has
    // no area and goes after the 36 good indices, so those keep their places and can be compared
    // one by one with the built ones.
    SMeshData floor = MeshWriter::MakeSlab("Floor", 10.0f, 10.0f, 1.0f, "stone");
    for (const uint16_t corner : {0, 0, 1})
        floor.indices.push_back(corner);
    // The chunk's triangle count has to grow with the index list, from 12 to 13, or the added
    // triangle would lie outside the chunk and the build would never meet it.
    ++floor.chunks[0].primCount;
    // With the "#" box second, source and kept mesh numbers part after the floor: the ramp is
    // source mesh 2 but kept mesh 1.
    SMeshData hidden = MeshWriter::MakeBox("#Hidden", 1.0f, "stone");
    MeshWriter::Translate(hidden, 0.0f, 0.0f, 5.0f);
    SMeshData ramp = MeshWriter::MakeRamp("Ramp", 1.0f, 4.0f, 2.0f, "wood");
    MeshWriter::Translate(ramp, 2.0f, 0.0f, 0.0f);
    SMeshData steps = MeshWriter::MakeSteps("Steps", 3, 1.0f, 0.5f, 0.25f, "wood");
    MeshWriter::Translate(steps, -6.0f, 0.0f, 0.0f);
    return MeshWriter::Combine({floor, hidden, ramp, steps});
}

// A plane whose corners all lie on one point: only degenerate triangles.
SMeshData Collapsed(const std::string& name)
{
    // The index values stay as they are, so the triangles still name different vertices; only the
    // positions show that they are degenerate.
    SMeshData plane = MeshWriter::MakeSlab(name, 1.0f, 1.0f, 1.0f, "stone");
    for (MeshVertex& vertex : plane.vertices)
        vertex.m_position[0] = vertex.m_position[1] = vertex.m_position[2] = 3.0f;
    return plane;
}

// A copy of the built arrays that outlives the resource's own, which are emptied when the last
// reference goes. It lets a test compare what was built with what was read back.
struct SSnapshot
{
    std::vector<SPhysicsChunk> chunks;
    std::vector<Vec3> vertices;
    std::vector<uint16_t> indices;

    explicit SSnapshot(const CPhysicsShapeRes& res)
        : chunks(res.GetChunks().begin(), res.GetChunks().end())
        , vertices(res.GetVertices().begin(), res.GetVertices().end())
        , indices(res.GetIndices().begin(), res.GetIndices().end())
    {
    }
    bool operator==(const SSnapshot& other) const
    {
        // The sizes are compared before each memcmp, which would otherwise read past the shorter
        // array. Vertices are compared as raw bytes, so floats must agree to the bit, with no
        // tolerance.
        return chunks.size() == other.chunks.size() &&
               std::memcmp(chunks.data(), other.chunks.data(), chunks.size() * sizeof(SPhysicsChunk)) == 0 &&
               vertices.size() == other.vertices.size() &&
               std::memcmp(vertices.data(), other.vertices.data(), vertices.size() * sizeof(Vec3)) == 0 &&
               indices == other.indices;
    }
};

std::vector<std::string> MeshNames(const CPhysicsShapeRes& res)
{
    // The names come in the order of the kept meshes, so comparing the list checks the order and
    // the dropped meshes too.
    std::vector<std::string> names;
    for (const CPhysicsMesh& mesh : res.GetMeshes())
        names.push_back(mesh.m_name.c_str());
    return names;
}

uint32_t Word(const std::string& bytes, size_t at)
{
    // Copied with memcpy because cache offsets need not be multiples of four: the fields after a
    // five-letter mesh name are not. The caller must make sure that four bytes exist from the
    // offset on.
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// Overwrites four bytes in place. The length does not change, so everything behind the word keeps
// its offset.
void SetWord(std::string& bytes, size_t at, uint32_t value) { std::memcpy(bytes.data() + at, &value, 4); }

// The kit layer and system group of a list child's filter word.
CPhysicsCollisionFilter::SUpdateParams ParamsOf(uint32_t word)
{
    CPhysicsCollisionFilter::SUpdateParams params;
    CPhysicsCollisionFilter::GetFilterParamsFromFilterInfo(word, params);
    return params;
}
} // namespace

// Three states are checked in turn: after the build, after the last release and after reading the
// cache. The snapshot and the cache bytes taken in the first state are what the third is compared
// with.
TEST_F(CPhysicsShapeTest, FirstLoadBuildsAndWritesTheCacheTheNextReadsIt)
{
    AddMaterial("stone", 1);
    // Group and velocity both differ from stone's, so a mesh that took the wrong material would
    // show. The ramp and the steps use this one.
    AddMaterial("wood", 4, Vec3(0.0f, 2.0f, 0.0f));
    const SMeshData level = Level();
    WriteMesh(level);

    CPhysicsShapeRes* res = Get();
    ASSERT_NE(nullptr, res);
    EXPECT_TRUE(res->IsLoaded());
    EXPECT_EQ((std::vector<std::string>{"Floor", "Ramp", "Steps"}), MeshNames(*res));
    // The bits are numbered by source mesh, the mesh list by kept mesh: four bits with three set,
    // but three meshes. "Steps" is therefore bit 3 and is found at index 2.
    ASSERT_EQ(4u, res->GetMeshBits().GetBitCount());
    EXPECT_TRUE(res->GetMeshBits().GetIndex(0));
    EXPECT_FALSE(res->GetMeshBits().GetIndex(1)) << "the # mesh has no collision";
    EXPECT_TRUE(res->GetMeshBits().GetIndex(2));
    EXPECT_TRUE(res->GetMeshBits().GetIndex(3));
    EXPECT_EQ(2, res->FindMesh(String("Steps")));
    EXPECT_EQ(-1, res->FindMesh(String("#Hidden")));

    // Welded per chunk: the slab's 24 face corners are its 8 corners, the
    // steps' shared edges are one vertex each; the degenerate triangle goes.
    const struct
    {
        uint32_t vertices, triangles, geometryChunk;
    } chunks[] = {{8, 12, 0}, {4, 2, 2}, {14, 12, 3}};
    ASSERT_EQ(3u, res->GetChunks().Count());
    // Running totals of the chunks before this one. The chunks must lie back to back in the shared
    // arrays: first vertices 0, 8, 12 and first indices 0, 36, 42, ending at 26 vertices and 78
    // indices.
    uint32_t firstVertex = 0, firstIndex = 0;
    for (uint32_t i = 0; i < 3; ++i)
    {
        const SPhysicsChunk& chunk = res->GetChunks()[i];
        EXPECT_EQ(firstVertex, chunk.m_firstVertex) << i;
        EXPECT_EQ(chunks[i].vertices, chunk.m_vertexCount) << i;
        EXPECT_EQ(firstIndex, chunk.m_firstIndex) << i;
        EXPECT_EQ(chunks[i].triangles, chunk.m_triangleCount) << i;
        EXPECT_EQ(chunks[i].geometryChunk, chunk.m_geometryChunk) << i;
        firstVertex += chunk.m_vertexCount;
        firstIndex += 3 * chunk.m_triangleCount;
        EXPECT_EQ(i, res->GetMeshes()[i].m_firstChunk);
        EXPECT_EQ(1u, res->GetMeshes()[i].m_chunkCount);
        EXPECT_NE(nullptr, res->GetHavokShape(i));
    }
    EXPECT_EQ(firstVertex, res->GetVertices().Count());
    EXPECT_EQ(firstIndex, res->GetIndices().Count());
    // The kept triangles are the source's, corner for corner, in order.
    for (uint32_t i = 0; i < 3 * 12; ++i)
    {
        // The floor's chunk starts at vertex 0, so its indices can be used on the whole vertex
        // array. The 12 bytes are the three floats of a position, which welding must not change by
        // a single bit.
        const Vec3& welded = res->GetVertices()[res->GetIndices()[i]];
        EXPECT_EQ(0, std::memcmp(&welded, level.vertices[level.indices[i]].m_position, 12)) << i;
    }
    // Drops what the load logged, so that the one LOG_INFO text expected below can only come from
    // LogStats.
    m_recorder.m_messages.clear();
    res->LogStats();
    const std::string path = MeshPath;
    // The path has 17 characters, so 73 spaces follow it. The reference count of 1 is the
    // reference that Get took.
    EXPECT_EQ((std::vector<std::string>{path + std::string(90 - path.size(), ' ') +
                                        " ref#:   1 dep:   0 internal mem usage=        0\n"}),
              Logged(LOG_INFO))
        << "the path padded to column 90";
    EXPECT_EQ(1, res->GetMeshes()[0].m_collisionGroup);
    EXPECT_EQ(4, res->GetMeshes()[1].m_collisionGroup);
    EXPECT_EQ(2.0f, res->GetMeshes()[2].m_surfaceVelocity.y);

    // One job for three meshes, at the build's priority and group.
    const std::vector<SPushedMoppJob> jobs = m_jobs.Take();
    // Take has emptied the recorder, so the second Take further down sees only what the reload
    // pushes.
    ASSERT_EQ(1u, jobs.size());
    EXPECT_EQ(JOB_PRIORITY_NORMAL, jobs[0].priority);
    EXPECT_EQ(JOB_GROUP_PHYSICS_MOPP, jobs[0].group);
    EXPECT_EQ(0u, jobs[0].first);
    EXPECT_EQ(3u, jobs[0].end);

    const std::string cache = ReadCache();
    ASSERT_GE(cache.size(), 12u);
    // The version is the first word and the chunk count the third; the chunk records follow at
    // byte 12.
    EXPECT_EQ(18u, Word(cache, 0));
    EXPECT_EQ(0u, Word(cache, 4));
    EXPECT_EQ(3u, Word(cache, 8));
    // Has to be taken before RemoveRef, which leaves the resource without its arrays.
    const SSnapshot built(*res);

    // The last release unloads; the next reference reads the cache.
    res->RemoveRef(0);
    EXPECT_FALSE(res->IsLoaded());
    EXPECT_EQ(0u, res->GetMeshes().Count());
    // The same pointer comes back: the unloaded resource object stays with the manager and is
    // loaded again, so res remains usable after its last release.
    ASSERT_EQ(res, Get());
    EXPECT_TRUE(m_jobs.Take().empty()) << "nothing is built from a usable cache";
    EXPECT_TRUE(SSnapshot(*res) == built);
    EXPECT_EQ((std::vector<std::string>{"Floor", "Ramp", "Steps"}), MeshNames(*res));
    for (uint32_t i = 0; i < 3; ++i)
    {
        ASSERT_NE(nullptr, res->GetHavokShape(i));
        // A tree read from the cache must be tied to this mesh's own shape, and that shape must
        // carry the mesh index as its user data.
        EXPECT_EQ(res->GetMeshes()[i].m_meshShape.GetContents(), res->GetHavokShape(i)->getShapeCollection());
        EXPECT_EQ(i, res->GetMeshes()[i].m_meshShape.GetContents()->getUserData());
    }
    EXPECT_EQ(1, res->GetMeshes()[0].m_collisionGroup) << "groups come from the materials after reading";
    EXPECT_EQ(cache, ReadCache());
    EXPECT_TRUE(Logged(LOG_ERROR).empty());
    res->RemoveRef(0);
}

// With n meshes: one job below five, else jobs of four meshes and the rest;
// a geometry without collision meshes still pushes its one job.
TEST_F(CPhysicsShapeTest, TreeJobsTakeFourMeshesEach)
{
    AddMaterial("stone", 1);
    const struct
    {
        // Each pair is a half-open range of kept mesh indices. Five meshes give [0, 4) and [4, 5),
        // four meshes just [0, 4).
        int meshes;
        std::vector<std::pair<uint32_t, uint32_t>> jobs;
    } cases[] = {{0, {{0, 0}}}, {1, {{0, 1}}}, {4, {{0, 4}}}, {5, {{0, 4}, {4, 5}}}, {9, {{0, 4}, {4, 8}, {8, 9}}}};
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.meshes);
        // The "#" box gives the case of 0 meshes a geometry to load. Though it comes first it does
        // not shift the ranges, since they count kept meshes only.
        std::vector<SMeshData> pieces = {MeshWriter::MakeBox("#Hidden", 0.5f, "stone")};
        for (int i = 0; i < test.meshes; ++i)
        {
            pieces.push_back(MeshWriter::MakeBox("Box" + std::to_string(i), 0.5f, "stone"));
            MeshWriter::Translate(pieces.back(), 2.0f * float(i), 0.0f, 0.0f);
        }
        // A path for each case keeps the cache files apart. A load that reads a usable cache
        // pushes no jobs, and there would be no ranges to check.
        const std::string path = "data\\meshes\\boxes" + std::to_string(test.meshes);
        WriteMesh(MeshWriter::Combine(pieces), path.c_str());
        CPhysicsShapeRes* res = Get(path.c_str());
        ASSERT_NE(nullptr, res);
        ASSERT_EQ(uint32_t(test.meshes), res->GetMeshes().Count());
        std::vector<std::pair<uint32_t, uint32_t>> ranges;
        for (const SPushedMoppJob& job : m_jobs.Take())
        {
            EXPECT_EQ(JOB_PRIORITY_NORMAL, job.priority);
            EXPECT_EQ(JOB_GROUP_PHYSICS_MOPP, job.group);
            ranges.emplace_back(job.first, job.end);
        }
        EXPECT_EQ(test.jobs, ranges);
        for (uint32_t i = 0; i < res->GetMeshes().Count(); ++i)
            EXPECT_NE(nullptr, res->GetHavokShape(i)) << i;
        // Layer 0 asks for each mesh's own layer. Without meshes the result is null; otherwise the
        // caller holds a reference and has to drop it.
        hkpMoppBvTreeShape* compound = res->GetCompoundHavokShape(EPhysicsLayer(0));
        EXPECT_EQ(test.meshes == 0, compound == nullptr);
        if (compound)
            compound->removeReference();
        res->RemoveRef(0);
    }
}

// Vertices are shared inside a chunk only; a chunk of degenerate triangles
// gives no chunk, and a mesh of such chunks alone no mesh.
TEST_F(CPhysicsShapeTest, ChunksWeldApartAndEmptyOnesAreDropped)
{
    AddMaterial("stone", 1);
    // A ramp of height 0 is a flat quad: two triangles on four corners.
    const SMeshData plane = MeshWriter::MakeRamp("Plane", 1.0f, 2.0f, 0.0f, "stone");
    // The source chunks are, in order, 0 plane, 1 "Flat", 2 plane, 3 "Gone" and 4 the box. Chunks
    // 0, 2 and 4 are kept, and m_geometryChunk must go on naming these source numbers.
    WriteMesh(MeshWriter::Combine({MeshWriter::CombineAsOneMesh("Two", {plane, Collapsed("Flat"), plane}),
                                   Collapsed("Gone"), MeshWriter::MakeBox("Last", 1.0f, "stone")}));
    CPhysicsShapeRes* res = Get();
    ASSERT_NE(nullptr, res);
    EXPECT_EQ((std::vector<std::string>{"Two", "Last"}), MeshNames(*res));
    ASSERT_EQ(3u, res->GetChunks().Count());
    EXPECT_EQ(2u, res->GetMeshes()[0].m_chunkCount);
    // The quad's two triangles share two corners; the second chunk repeats
    // every position and still has vertices of its own.
    EXPECT_EQ(4u, res->GetChunks()[0].m_vertexCount);
    EXPECT_EQ(4u, res->GetChunks()[1].m_vertexCount);
    EXPECT_EQ(4u, res->GetChunks()[1].m_firstVertex);
    EXPECT_EQ(0u, res->GetChunks()[0].m_geometryChunk);
    EXPECT_EQ(2u, res->GetChunks()[1].m_geometryChunk);
    EXPECT_EQ(4u, res->GetChunks()[2].m_geometryChunk);
    EXPECT_EQ(8u, res->GetChunks()[2].m_vertexCount);
    // Bit 1 belongs to "Gone". "Last" has bit 2 although it is kept mesh 1.
    EXPECT_FALSE(res->GetMeshBits().GetIndex(1));
    EXPECT_TRUE(res->GetMeshBits().GetIndex(2));
    const std::vector<std::string> warnings = Logged(LOG_WARNING);
    // The first chunk warning is for "Flat", the second for "Gone", whose mesh is then skipped
    // because no chunk is left. "Two" still has two chunks and gets no mesh warning.
    EXPECT_EQ((std::vector<std::string>{"...chunk with no triangles\n", "...chunk with no triangles\n",
                                        "...skipping mesh with no triangles\n"}),
              warnings);
    res->RemoveRef(0);
}

// A cache of another version, cut short anywhere, damaged or older than its
// mesh is rebuilt without a crash and written again as the build makes it.
TEST_F(CPhysicsShapeTest, UnusableCachesAreRebuiltAndWrittenAgain)
{
    AddMaterial("stone", 1);
    AddMaterial("wood", -1);
    WriteMesh(Level());
    CPhysicsShapeRes* res = Get();
    ASSERT_NE(nullptr, res);
    // Discards the first build's job, so that each later Take counts the jobs of one load.
    m_jobs.Take();
    // These bytes are both the base of each damaged copy and the result expected after each
    // rebuild.
    const std::string good = ReadCache();
    const uint32_t chunks = res->GetChunks().Count(), vertices = res->GetVertices().Count();
    const uint32_t indices = res->GetIndices().Count();
    res->RemoveRef(0);

    // The offsets follow from the counts: 12 bytes of header, 20 a chunk, 12 a vertex, 2 an index.
    // With 3 chunks, 26 vertices and 78 indices the vertex count is at 72, the indices at 392, the
    // mesh count at 556 and the first mesh record at 560. A change of the cache layout must be
    // followed here.
    const size_t vertexCountAt = 12 + 20 * chunks;
    const size_t indicesAt = vertexCountAt + 4 + 12 * vertices + 4;
    const size_t meshCountAt = indicesAt + 2 * indices + 8;
    const size_t firstRecordAt = meshCountAt + 4;
    struct SCase
    {
        std::string name;
        std::string bytes;
    };
    std::vector<SCase> cases;
    // Adds a copy of the good cache with one word replaced, so that a case has a single reason to
    // be turned down.
    auto damaged = [&](const std::string& name, size_t at, uint32_t value)
    {
        std::string bytes = good;
        SetWord(bytes, at, value);
        cases.push_back({name, bytes});
    };
    damaged("version 17", 0, 17);
    damaged("chunk past the vertices", 12, 0xFFFFFF00u);
    // The last chunk has 14 vertices from vertex 12 on and ends exactly at 26; with 15 it would
    // end at 27. Likewise 13 triangles from index 42 on, in the next case, would end at 81 of 78
    // indices.
    damaged("chunk vertex count past the vertices", 12 + 20 * 2 + 4, 15);
    damaged("chunk indices past the indices", 12 + 20 * 2 + 12, 13);
    damaged("chunk without triangles", 12 + 12, 0);
    damaged("vertex count past the file", vertexCountAt, 0x7FFFFFFFu);
    {
        // An index takes two bytes, so a single byte is changed here; a whole word would damage
        // two indices at once.
        std::string bytes = good;
        bytes[indicesAt] = char(200); // beyond the first chunk's 8 vertices
        cases.push_back({"index outside its chunk", bytes});
    }
    // Three mesh bits are still set, so a count of 2 contradicts them.
    damaged("mesh count unlike the mesh bits", meshCountAt, 2);
    damaged("name longer than the cap", firstRecordAt, 5000);
    // A mesh record is a four-byte name length, the name without a terminator (5 bytes for
    // "Floor"), the first chunk and the chunk count. First chunk 3 is one past the last of three
    // chunks.
    damaged("mesh chunks past the chunks", firstRecordAt + 4 + 5, 3);
    damaged("mesh without chunks", firstRecordAt + 4 + 5 + 4, 0);
    // The step is a little over a fortieth of the file, which gives at most 40 cuts, beginning
    // with an empty file. The case after the loop removes just the last byte, which the steps can
    // miss.
    for (size_t size = 0; size < good.size(); size += 1 + good.size() / 40)
        cases.push_back({"cut at " + std::to_string(size), good.substr(0, size)});
    cases.push_back({"cut by one byte", good.substr(0, good.size() - 1)});

    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        WriteCache(test.bytes);
        ASSERT_EQ(res, Get());
        // A usable cache pushes no job, so one job is the sign that the cache was refused and the
        // trees were built anew.
        EXPECT_EQ(1u, m_jobs.Take().size()) << "rebuilt";
        EXPECT_EQ((std::vector<std::string>{"Floor", "Ramp", "Steps"}), MeshNames(*res));
        EXPECT_EQ(chunks, res->GetChunks().Count());
        // The file must match the first one byte for byte, so the build has to give the same bytes
        // on each run.
        EXPECT_EQ(good, ReadCache());
        res->RemoveRef(0);
    }

    // The mesh changed after the cache was written.
    const auto meshTime = std::filesystem::last_write_time("data/meshes/level.qzm");
    // The bytes are good this time; the file time alone rules the cache out.
    std::filesystem::last_write_time(CacheFile(), meshTime - std::chrono::seconds(10));
    ASSERT_EQ(res, Get());
    EXPECT_EQ(1u, m_jobs.Take().size()) << "a cache older than its mesh is rebuilt";
    res->RemoveRef(0);
    ASSERT_EQ(res, Get());
    EXPECT_TRUE(m_jobs.Take().empty()) << "the rewritten cache is used";
    res->RemoveRef(0);
}

// The cache only saves work on later loads: when it cannot be stored, the shapes just built in
// memory still serve.
TEST_F(CPhysicsShapeTest, AnUnwritableCacheIsLoggedAndTheBuildUsed)
{
    AddMaterial("stone", 1);
    WriteMesh(MeshWriter::MakeSlab("Floor", 2.0f, 2.0f, 1.0f, "stone"));
    std::filesystem::create_directory(CacheFile()); // neither read nor written as a file
    CPhysicsShapeRes* res = Get();
    ASSERT_NE(nullptr, res);
    // There is one error, from saving. The attempt to read the directory as a cache adds none.
    EXPECT_EQ((std::vector<std::string>{"Unable to save 'data\\meshes\\level.mopp'. Read-only?\n"}), Logged(LOG_ERROR));
    ASSERT_EQ(1u, res->GetMeshes().Count());
    EXPECT_NE(nullptr, res->GetHavokShape(0));
    res->RemoveRef(0);
}

TEST_F(CPhysicsShapeTest, WithoutItsRawGeometryNoResourceIsMade)
{
    // The result is null and not a default resource, and the failed request leaves no entry behind
    // in the manager.
    EXPECT_EQ(nullptr, Get("data\\meshes\\missing"));
    EXPECT_EQ(nullptr, GPhysicsShapeRes.FindRes(GPhysicsShapeRes.GetDefaultPath()));
    EXPECT_EQ(0u, GPhysicsShapeRes.GetResources().Count());
}

// Each list child takes the layer of its mesh's collision group, or the
// layer asked for, with a system group of its own.
TEST_F(CPhysicsShapeTest, CompoundShapesGiveEveryMeshItsLayerAndGroup)
{
    const struct
    {
        int group;
        EPhysicsLayer layer;
    } groups[] = {{-1, EPL_LevelStatic},
                  {0, EPL_LevelStaticNoCollision},
                  {1, EPL_LevelStatic},
                  {2, EPL_LevelBlockerPlayer},
                  {3, EPL_LevelBlockerCharacter},
                  {4, EPL_LevelBlockerPlayerAndCharacter},
                  {5, EPL_LevelStaticNoCollision},
                  {6, EPL_BlockRain},
                  {9, EPL_LevelStatic}}; // out of range: read as -1
    std::vector<SMeshData> pieces;
    for (const auto& entry : groups)
    {
        // A material for each group, "group-1" to "group9", so that mesh i takes exactly the group
        // of row i.
        const std::string material = "group" + std::to_string(entry.group);
        AddMaterial(material.c_str(), entry.group);
        pieces.push_back(MeshWriter::MakeSlab("Mesh" + std::to_string(pieces.size()), 1.0f, 1.0f, 1.0f, material));
        MeshWriter::Translate(pieces.back(), 3.0f * float(pieces.size()), 0.0f, 0.0f);
    }
    WriteMesh(MeshWriter::Combine(pieces));
    CPhysicsShapeRes* res = Get();
    ASSERT_NE(nullptr, res);
    ASSERT_EQ(std::size(groups), res->GetMeshes().Count());

    // Layer 0 keeps the layers of the table; EPL_LevelDynamic replaces all nine.
    for (const EPhysicsLayer asked : {EPhysicsLayer(0), EPL_LevelDynamic})
    {
        SCOPED_TRACE(asked);
        hkpMoppBvTreeShape* tree = res->GetCompoundHavokShape(asked);
        ASSERT_NE(nullptr, tree);
        const auto* list = static_cast<const hkpListShape*>(tree->getShapeCollection());
        ASSERT_EQ(hkcdShapeType::LIST, list->getType());
        ASSERT_EQ(int(std::size(groups)), list->getNumChildShapes());
        std::set<uint32_t> systemGroups;
        for (uint32_t i = 0; i < std::size(groups); ++i)
        {
            SCOPED_TRACE(groups[i].group);
            // The list holds the mesh's own tree, and child i is mesh i. That order is what lets a
            // child's key be read as a mesh index.
            EXPECT_EQ(res->GetHavokShape(i), list->getChildShape(i));
            const auto params = ParamsOf(list->getCollisionFilterInfo(i));
            const EPhysicsLayer expected = asked != EPhysicsLayer(0) ? asked : groups[i].layer;
            // The filter word stores the kit's layer number, so the expected engine layer is
            // translated before comparing.
            EXPECT_EQ(CPhysicsCollisionFilter::PhysicsLayerToHavokLayer(expected), params.m_layer);
            systemGroups.insert(params.m_systemGroup);
        }
        // A set drops repeats, so nine entries mean that no two children share a system group.
        EXPECT_EQ(std::size(groups), systemGroups.size()) << "each child its own system group";
        // The call above handed over a reference; it is dropped before the next layer is asked
        // for.
        tree->removeReference();
    }
    res->RemoveRef(0);
}

// A ray's keys: the list child (the mesh), then subpart × 65536 + triangle.
TEST_F(CPhysicsShapeTest, RayKeysNameMeshSubpartAndTriangle)
{
    AddMaterial("stone", -1);
    SMeshData first = MeshWriter::MakeSlab("A", 1.0f, 1.0f, 1.0f, "stone");
    // Copied before the moves, so both slabs start at the origin and end at x = 20 and x = 30,
    // clear of the floor and of each other. As one mesh they become its subparts 0 and 1.
    SMeshData second = first;
    MeshWriter::Translate(first, 20.0f, 0.0f, 2.0f);
    MeshWriter::Translate(second, 30.0f, 0.0f, 2.0f);
    WriteMesh(MeshWriter::Combine({MeshWriter::MakeSlab("Floor", 10.0f, 10.0f, 1.0f, "stone"),
                                   MeshWriter::CombineAsOneMesh("Pair", {first, second})}));
    CPhysicsShapeRes* res = Get();
    ASSERT_NE(nullptr, res);
    hkpMoppBvTreeShape* tree = res->GetCompoundHavokShape(EPL_LevelStatic);
    ASSERT_NE(nullptr, tree);

    hkpWorldCinfo info;
    hkpWorld* world = new hkpWorld(info);
    hkpRigidBodyCinfo bodyInfo;
    bodyInfo.m_shape = tree;
    bodyInfo.m_motionType = hkpMotion::MOTION_FIXED;
    hkpRigidBody* body = new hkpRigidBody(bodyInfo);
    world->addEntity(body);

    // The slab's top face is its fifth quad, triangles 8 and 9, split along
    // the diagonal from its (-x, -y) corner.
    const struct
    {
        // The points lie 0.3 off a slab's centre on both axes, away from the diagonal, so one
        // triangle alone can answer: (+, -) is triangle 8 and (-, +) triangle 9. x = 30.3 meets
        // the slab at 30, subpart 1 of mesh 1, hence key 65544.
        float x, y;
        hkpShapeKey mesh, key;
    } rays[] = {{0.3f, -0.3f, 0, 8},
                {-0.3f, 0.3f, 0, 9},
                {30.3f, -0.3f, 1, 65536 + 8},
                {20.3f, -0.3f, 1, 8},
                {29.7f, 0.3f, 1, 65536 + 9}};
    for (const auto& ray : rays)
    {
        SCOPED_TRACE(ray.x);
        hkpWorldRayCastInput input;
        input.m_from.set(ray.x, ray.y, 10.0f);
        input.m_to.set(ray.x, ray.y, -10.0f);
        hkpWorldRayCastOutput output;
        world->castRay(input, output);
        ASSERT_TRUE(output.hasHit());
        EXPECT_EQ(ray.mesh, output.m_shapeKeys[0]);
        EXPECT_EQ(ray.key, output.m_shapeKeys[1]);
    }
    // The body leaves the world before its reference is dropped, and the tree goes before the
    // resource whose shapes are its children.
    world->removeEntity(body);
    body->removeReference();
    world->removeReference();
    tree->removeReference();
    res->RemoveRef(0);
}

// Every further chunk whose material differs from the first's is named once
// in a warning; the mesh keeps the first chunk's values.
TEST_F(CPhysicsShapeTest, ChunksOfOtherMaterialsAreLoggedAndTheFirstWins)
{
    AddMaterial("one", 1);
    AddMaterial("three", 3);
    AddMaterial("slow", 0, Vec3(1.0f, 0.0f, 0.0f));
    AddMaterial("fast", 0, Vec3(0.0f, 2.0f, 0.0f));
    // Chunk numbers in the messages count from 0. In the first case the third chunk matches the
    // first again, so only chunk 1 is named; in the second the groups agree and just the velocity
    // of chunk 2 differs.
    const struct
    {
        const char* materials[3];
        int group;
        Vec3 velocity;
        const char* message; // %s: the mesh path
    } cases[] = {
        {{"one", "three", "one"},
         1,
         Vec3(0.0f, 0.0f, 0.0f),
         "Chunk 1 in mesh '%s' has other(3) collision group then first chunk(1). Using collision from first chunk\n"},
        {{"slow", "slow", "fast"},
         0,
         Vec3(1.0f, 0.0f, 0.0f),
         "Chunk 2 in mesh '%s' has diffrent(0.000000, 2.000000, 0.000000) surface velocity then first "
         "chunk(1.000000, 0.000000, 0.000000). Using surface velocity from first chunk\n"},
        {{"one", "one", "one"}, 1, Vec3(0.0f, 0.0f, 0.0f), nullptr}};
    int serial = 0;
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.materials[1]);
        // The recorder keeps its messages across the loop, so it is cleared for the warnings to be
        // those of this case.
        m_recorder.m_messages.clear();
        std::vector<SMeshData> pieces;
        for (const char* material : test.materials)
        {
            pieces.push_back(MeshWriter::MakeSlab("Part", 1.0f, 1.0f, 1.0f, material));
            MeshWriter::Translate(pieces.back(), 3.0f * float(pieces.size()), 0.0f, 0.0f);
        }
        // A new path each time makes each case build from its own geometry instead of reading an
        // earlier cache.
        const std::string path = "data\\meshes\\mixed" + std::to_string(serial++);
        WriteMesh(MeshWriter::CombineAsOneMesh("Mixed", pieces), path.c_str());
        CPhysicsShapeRes* res = Get(path.c_str());
        ASSERT_NE(nullptr, res);
        ASSERT_EQ(1u, res->GetMeshes().Count());
        EXPECT_EQ(test.group, res->GetMeshes()[0].m_collisionGroup);
        EXPECT_EQ(0, std::memcmp(&test.velocity, &res->GetMeshes()[0].m_surfaceVelocity, sizeof(Vec3)));
        std::vector<std::string> expected;
        if (test.message)
        {
            char text[512];
            std::snprintf(text, sizeof(text), test.message, path.c_str());
            expected.push_back(text);
        }
        // The whole list is compared, so a second warning for the same mesh fails as well, and the
        // case without a message must log none.
        EXPECT_EQ(expected, Logged(LOG_WARNING));
        res->RemoveRef(0);
    }
}
