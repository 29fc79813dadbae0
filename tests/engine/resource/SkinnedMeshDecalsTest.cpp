// The decal data of skinned meshes: neighbours across edges matched by
// position cell (seams included, chunks kept apart), the connected groups of
// a chunk, the triangles listed under their first corner's dominant bone,
// the meshes refused, and the saved file read back equal; damaged copies of
// it are refused without a crash.
#include "core/base/ByteStream.h"
#include "core/math/HalfFloat.h"
#include "engine/resource/SkinnedMeshRes.h"
#include "tests/engine/resource/SkinnedMeshFiles.h"
#include "tests/engine/resource/SkinnedMeshTestSupport.h"
#include "tools/kitwriter/KitWriter.h"

#include "platform/havok/KitRootLevelContainer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Bytes4 = std::array<uint8_t, 4>;
constexpr uint32_t Invalid = CAnimSkinnedMeshRes::INVALID_TRIANGLE;
using Neighbours = std::array<uint32_t, 3>;

// By default all the weight is in slot 0 on bone 0. Fields not set here are zero, as the vertex is
// value-initialised.
SkinnedVertex Vertex(float x, float y, float z, Bytes4 weights = {255, 0, 0, 0}, Bytes4 bones = {0, 0, 0, 0})
{
    SkinnedVertex vertex{};
    const float position[3] = {x, y, z};
    // Half floats keep 11 significant bits, so 1 + 2^-8 and 1 + 2^-9 survive the packing exactly;
    // the cell cases below rely on that.
    Half4 packed;
    packed.Set3(position);
    std::memcpy(vertex.m_position, &packed, sizeof(packed));
    std::memcpy(vertex.m_weights, weights.data(), 4);
    std::memcpy(vertex.m_bones, bones.data(), 4);
    return vertex;
}

// A mesh given as its records: vertices, indices and chunks over them.
struct SHandMesh
{
    std::vector<SkinnedVertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<SkinnedMeshFiles::SChunk> chunks;
    uint32_t bones = 8;

    // A chunk of the next count triangles of the index list, from base.
    void AddChunk(uint32_t triangles, uint32_t base = 0)
    {
        SkinnedMeshFiles::SChunk chunk;
        // Chunks lie back to back in the index list: after 3 triangles from index 0 the next chunk
        // starts at 9. The loop below reads the chunk's indices, so they must be in the list
        // before it is added.
        chunk.startIndex = chunks.empty() ? 0 : chunks.back().startIndex + 3 * chunks.back().primCount;
        chunk.primCount = triangles;
        chunk.baseIndex = base;
        for (uint32_t i = 0; i < 3 * triangles; ++i)
            chunk.numVertices = std::max<uint32_t>(chunk.numVertices, indices[chunk.startIndex + i]);
        chunks.push_back(chunk);
    }
};

// Two triangles of the unit square sharing its diagonal A-C, the second's
// corners A and C separate vertices moved by delta along x and y.
SHandMesh SplitSquare(float delta)
{
    SHandMesh mesh;
    mesh.vertices = {
        Vertex(0, 0, 0), Vertex(1, 0, 0), Vertex(1, 1, 0), Vertex(delta, delta, 0), Vertex(1 + delta, 1 + delta, 0),
        Vertex(0, 1, 0)};
    // No index occurs twice, so only positions can join the two triangles. The caller adds the
    // chunks, after any change to the indices.
    mesh.indices = {0, 1, 2, 3, 4, 5};
    return mesh;
}

// Slot i is the edge from corner i to the next one, slot 2 the edge from corner 2 back to 0. The
// adjacency must have been built or loaded before, as it is indexed here without a check.
Neighbours NeighboursOf(const CAnimSkinnedMeshRes& mesh, uint32_t triangle)
{
    const CAnimSkinnedMeshRes::SAdjency& record = mesh.GetAdjency()[triangle];
    return {record.m_neighbours[0], record.m_neighbours[1], record.m_neighbours[2]};
}

class SkinnedMeshDecals : public CSkinnedMeshTest
{
protected:
    // A resource on disk holding the hand mesh's CPU data.
    std::unique_ptr<CAnimSkinnedMeshRes> Load(const SHandMesh& hand, const std::string& name = "hand")
    {
        auto mesh = std::make_unique<CAnimSkinnedMeshRes>(SkinTestPath(OnDisk(name)));
        SkinnedMeshFiles::SMeta meta;
        meta.bones.assign(hand.bones, Matrix::Identity());
        meta.chunks = hand.chunks;
        meta.numVertices = static_cast<uint32_t>(hand.vertices.size());
        meta.numIndices = static_cast<uint32_t>(hand.indices.size());
        const SkinnedMeshFiles::Bytes metaBytes = SkinnedMeshFiles::WriteMeta(meta);
        CBufferByteSource metaSource(metaBytes.data(), static_cast<uint32_t>(metaBytes.size()));
        // EXPECT and not ASSERT: gtest's fatal checks return without a value, and this method has
        // to return the mesh.
        EXPECT_TRUE(mesh->LoadMeta(metaSource));
        // The skin bytes hold no counts, only the meta states them, so the meta is loaded first.
        const SkinnedMeshFiles::Bytes skinBytes = SkinnedMeshFiles::WriteSkin(hand.vertices, hand.indices);
        CBufferByteSource skinSource(skinBytes.data(), static_cast<uint32_t>(skinBytes.size()));
        EXPECT_TRUE(mesh->LoadSkin(skinSource));
        return mesh;
    }

    // The same with its decal data built and saved.
    std::unique_ptr<CAnimSkinnedMeshRes> LoadAndSave(const SHandMesh& hand)
    {
        auto mesh = Load(hand);
        mesh->ComputeAdjency();
        mesh->CreateBoneToFaceMapping();
        mesh->SaveDecalData();
        return mesh;
    }

    std::string DecalFile(const std::string& name = "hand") const { return OnDisk(name) + ".qzd"; }
};

TEST_F(SkinnedMeshDecals, EdgesMatchAcrossSeamsWithinOnePositionCell)
{
    struct SCase
    {
        // Shift of the second triangle's diagonal along x and y. Counted in cells of 0.005, the
        // corner at 1 lies at 200 and moves to 200.39 or 200.78. The expected results fit rounding
        // to the nearest cell, 200 and 201; dropping the fraction would leave both in 200.
        float delta;
        bool shared;
    };
    // 2^-9 stays in the cell of 0.005 units, 2^-8 passes into the next.
    const SCase cases[] = {{0.0f, true}, {0.001953125f, true}, {0.00390625f, false}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.delta);
        SHandMesh hand = SplitSquare(c.delta);
        hand.AddChunk(2);
        const auto mesh = Load(hand);
        mesh->ComputeAdjency();
        ASSERT_NE(mesh->GetAdjency(), nullptr);
        // The diagonal is edge 2-0 of the first triangle, edge 0-1 of the second.
        EXPECT_EQ(NeighboursOf(*mesh, 0), (Neighbours{Invalid, Invalid, c.shared ? 1u : Invalid}));
        EXPECT_EQ(NeighboursOf(*mesh, 1), (Neighbours{c.shared ? 0u : Invalid, Invalid, Invalid}));
        ASSERT_EQ(mesh->GetAdjencyGroupCounts().Count(), 1u);
        // Without the shared edge each triangle is a group of its own, so the count is 2 and
        // triangle 1 is in group 1.
        EXPECT_EQ(mesh->GetAdjencyGroupCounts()[0], c.shared ? 1u : 2u);
        EXPECT_EQ(mesh->GetAdjency()[1].m_group, c.shared ? 0u : 1u);
    }
    EXPECT_EQ(LinesOfPriority(LOG_INFO).size(), std::size(cases)) << "the build's duration";
}

// Chunk 0: a lone triangle first, then the split square; chunk 1: the same
// square again at the same place, touching chunk 0's.
TEST_F(SkinnedMeshDecals, GroupsAreNumberedPerChunkFromTheFirstTriangle)
{
    SHandMesh hand = SplitSquare(0.0f);
    hand.vertices.push_back(Vertex(5, 0, 0));
    hand.vertices.push_back(Vertex(6, 0, 0));
    hand.vertices.push_back(Vertex(5, 1, 0));
    // Inserted in front, the lone triangle becomes triangle 0 and the square's two become 1 and 2.
    hand.indices.insert(hand.indices.begin(), {6, 7, 8});
    hand.AddChunk(3);
    // Chunk 1 reuses the very vertices of chunk 0's square, so triangles 3 and 4 match 1 and 2 by
    // index as well as by position; only the chunk border keeps them apart.
    hand.indices.insert(hand.indices.end(), {0, 1, 2, 3, 4, 5});
    hand.AddChunk(2);
    const auto mesh = Load(hand);
    mesh->ComputeAdjency();
    ASSERT_NE(mesh->GetAdjency(), nullptr);

    ASSERT_EQ(mesh->GetAdjencyGroupCounts().Count(), 2u);
    EXPECT_EQ(mesh->GetAdjencyGroupCounts()[0], 2u);
    EXPECT_EQ(mesh->GetAdjencyGroupCounts()[1], 1u);
    // Group numbers start again at 0 in each chunk, while neighbour numbers run on over the mesh:
    // triangle 3, the first of chunk 1, names triangle 4 and not 1.
    const uint32_t groups[5] = {0, 1, 1, 0, 0};
    const Neighbours neighbours[5] = {{Invalid, Invalid, Invalid},
                                      {Invalid, Invalid, 2},
                                      {1, Invalid, Invalid},
                                      {Invalid, Invalid, 4},
                                      {3, Invalid, Invalid}};
    for (uint32_t t = 0; t < 5; ++t)
    {
        EXPECT_EQ(mesh->GetAdjency()[t].m_group, groups[t]) << t;
        EXPECT_EQ(NeighboursOf(*mesh, t), neighbours[t]) << t << ": no neighbour in the other chunk";
    }
}

// The humanoid's limbs are closed boxes of split-normal faces: every
// triangle has three neighbours in its own chunk, each naming it back, and
// every box is a group.
TEST_F(SkinnedMeshDecals, ClosedBoxesOfTheHumanoidAreOneGroupEach)
{
    const KitWriter::SSceneFile file = KitWriter::MakeHumanoid();
    hkResource* made = KitWriter::MakeSceneFile(file);
    // The contents belong to the resource, so the bytes are taken before removeReference gives it
    // up.
    const std::vector<uint8_t> bytes = KitWriter::SaveToBytes(*made->getContents<hkRootLevelContainer>());
    made->removeReference();
    AddFile("meshes\\humanoid.hkt", std::string(bytes.begin(), bytes.end()));
    CAnimSkinnedMeshRes mesh(SkinTestPath("meshes\\humanoid"));
    ASSERT_TRUE(mesh.ImportFromHKX());
    mesh.ComputeAdjency();
    ASSERT_NE(mesh.GetAdjency(), nullptr);

    for (uint32_t c = 0; c < mesh.GetChunks().Count(); ++c)
    {
        const CChunk& chunk = mesh.GetChunks()[c];
        const uint32_t first = chunk.m_startIndex / 3;
        // A box with split normals has 6 faces with 4 vertices of their own, 24 in all, so the
        // vertex count over 24 is the number of boxes.
        EXPECT_EQ(mesh.GetAdjencyGroupCounts()[c], file.skins[0].sections[c].vertices.size() / 24) << c;
        for (uint32_t t = first; t < first + chunk.m_primCount; ++t)
        {
            for (uint32_t n : NeighboursOf(mesh, t))
            {
                // Both range checks are fatal because n indexes the records next: a number outside
                // the chunk ends the test before that read.
                ASSERT_GE(n, first) << t;
                ASSERT_LT(n, first + chunk.m_primCount) << t;
                const Neighbours back = NeighboursOf(mesh, n);
                // Two triangles may meet on edges of different slots, so t is looked for in all
                // three.
                EXPECT_NE(std::find(back.begin(), back.end(), t), back.end()) << t << " " << n;
                EXPECT_EQ(mesh.GetAdjency()[n].m_group, mesh.GetAdjency()[t].m_group);
            }
        }
    }
}

TEST_F(SkinnedMeshDecals, TrianglesAreListedUnderTheirFirstCornersDominantBone)
{
    struct SCase
    {
        Bytes4 weights;
        uint32_t bone; // of bones (4, 5, 6, 7)
    };
    // The bone is 4 plus the slot of the largest weight, and the first slot wins a tie: {0, 128,
    // 128, 0} gives slot 1 and bone 5, {0, 0, 9, 9} slot 2 and bone 6. When all weights are zero,
    // slot 0 stands and gives bone 4.
    const SCase cases[] = {
        {{0, 128, 128, 0}, 5},     {{10, 20, 30, 40}, 7}, {{0, 0, 0, 0}, 4},
        {{100, 100, 100, 100}, 4}, {{0, 0, 9, 9}, 6},     {{1, 2, 0, 0}, 5},
    };
    SHandMesh hand;
    for (const SCase& c : cases)
    {
        // Corners 1 and 2 would give bone 7: only corner 0 counts.
        const uint16_t first = static_cast<uint16_t>(hand.vertices.size());
        hand.vertices.push_back(Vertex(first, 0, 0, c.weights, {4, 5, 6, 7}));
        hand.vertices.push_back(Vertex(first, 1, 0, {0, 0, 0, 255}, {4, 5, 6, 7}));
        hand.vertices.push_back(Vertex(first, 0, 1, {0, 0, 0, 255}, {4, 5, 6, 7}));
        hand.indices.insert(hand.indices.end(), {first, uint16_t(first + 1), uint16_t(first + 2)});
    }
    hand.AddChunk(4);
    hand.AddChunk(2);
    const auto mesh = Load(hand);
    mesh->CreateBoneToFaceMapping();
    const CAnimSkinnedMeshRes::SBoneToFaceMapping* records = mesh->GetBoneToFaceMapping();
    ASSERT_NE(records, nullptr);

    // Indexed by chunk, then bone. Case i is triangle i, and the numbers are mesh-wide, so chunk 1
    // lists 4 and 5 rather than 0 and 1.
    const std::vector<std::vector<uint32_t>> expected[2] = {
        {{}, {}, {}, {}, {2, 3}, {0}, {}, {1}},
        {{}, {}, {}, {}, {}, {5}, {4}, {}},
    };
    // Bit b is set when bone b lists a triangle of the chunk: bones 4, 5 and 7 give 0x10 + 0x20 +
    // 0x80 = 0xB0, bones 5 and 6 give 0x20 + 0x40 = 0x60.
    const uint32_t bits[2] = {0xB0, 0x60};
    for (uint32_t c = 0; c < 2; ++c)
    {
        EXPECT_EQ(records[c].m_boneCount, 8u);
        for (uint32_t b = 0; b < 8; ++b)
        {
            const CAnimSkinnedMeshRes::TriangleList& faces = records[c].m_faces[b];
            EXPECT_EQ(std::vector<uint32_t>(faces.begin(), faces.end()), expected[c][b]) << c << " " << b;
        }
        EXPECT_EQ(records[c].m_boneBitsStorage[0], bits[c]) << c;
        EXPECT_EQ(records[c].m_boneBitsStorage[1] | records[c].m_boneBitsStorage[2] | records[c].m_boneBitsStorage[3],
                  0u);
    }
}

TEST_F(SkinnedMeshDecals, MeshesTheMappingCannotHoldGetNoDecalFile)
{
    struct SCase
    {
        uint32_t bones;
        uint8_t dominant;
        const char* logged;
    };
    // The limits from both sides: 115 bones are refused and 114 accepted, with 113 as the last
    // index; bone 8 of 8 is one past the end.
    const SCase cases[] = {
        {115, 0, "has 115 bones"},
        {8, 8, "bone 8 of 8"},
        {114, 113, nullptr},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.bones);
        // Without this, the errors of the case before would be counted for this one.
        m_recorder.m_messages.clear();
        SHandMesh hand = SplitSquare(0.0f);
        // Vertex 3 is the first corner of triangle 1, so this is the bone that triangle is listed
        // under.
        hand.vertices[3].m_bones[0] = c.dominant;
        hand.bones = c.bones;
        hand.AddChunk(2);
        const auto mesh = Load(hand);
        mesh->ComputeAdjency();
        mesh->CreateBoneToFaceMapping();
        // Called even when the mapping was refused: no file may appear then, although the
        // adjacency was asked for as well.
        mesh->SaveDecalData();
        const std::vector<std::string> errors = LinesOfPriority(LOG_ERROR);
        if (c.logged)
        {
            EXPECT_EQ(mesh->GetBoneToFaceMapping(), nullptr);
            EXPECT_FALSE(std::filesystem::exists(DecalFile()));
            ASSERT_FALSE(errors.empty());
            EXPECT_NE(errors[0].find(c.logged), std::string::npos) << errors[0];
        }
        else
        {
            EXPECT_TRUE(errors.empty());
            EXPECT_TRUE(std::filesystem::exists(DecalFile()));
            ASSERT_NE(mesh->GetBoneToFaceMapping(), nullptr);
            EXPECT_EQ(mesh->GetBoneToFaceMapping()[0].m_faces[113].Count(), 1u);
        }
        // The cases share one file name, so a file left behind would spoil the next exists()
        // check. If there is none, remove() just returns false.
        std::filesystem::remove(DecalFile());
    }
}

// The groups square of GroupsAreNumberedPerChunkFromTheFirstTriangle, with
// its dominant bones spread over the triangles.
SHandMesh TwoChunks()
{
    SHandMesh hand = SplitSquare(0.0f);
    // All the weight is in slot 1, which names bone 3, so the lone triangle is listed there and
    // not under slot 0's bone 0.
    hand.vertices.push_back(Vertex(5, 0, 0, {0, 255, 0, 0}, {0, 3, 0, 0}));
    hand.vertices.push_back(Vertex(6, 0, 0));
    hand.vertices.push_back(Vertex(5, 1, 0));
    // Vertex 3 begins one triangle in each chunk, which puts triangles 2 and 3 under bone 7;
    // triangles 1 and 4 stay under bone 0.
    hand.vertices[3].m_bones[0] = 7;
    hand.indices.insert(hand.indices.begin(), {6, 7, 8});
    hand.AddChunk(3);
    // The square's triangles come in the opposite order to chunk 0, so the two chunks' records
    // differ and a mix-up would show.
    hand.indices.insert(hand.indices.end(), {3, 4, 5, 0, 1, 2});
    hand.AddChunk(2);
    return hand;
}

TEST_F(SkinnedMeshDecals, ASavedFileReadsBackEqual)
{
    const SHandMesh hand = TwoChunks();
    const auto saved = LoadAndSave(hand);

    // Loaded under the same name, so LoadDecalData() finds the file just saved; this mesh has
    // built no decal data itself.
    const auto loaded = Load(hand);
    ASSERT_TRUE(loaded->LoadDecalData());
    ASSERT_NE(loaded->GetAdjency(), nullptr);
    EXPECT_EQ(std::memcmp(loaded->GetAdjency(), saved->GetAdjency(), 5 * sizeof(CAnimSkinnedMeshRes::SAdjency)), 0);
    ASSERT_EQ(loaded->GetAdjencyGroupCounts().Count(), 2u);
    for (uint32_t c = 0; c < 2; ++c)
    {
        EXPECT_EQ(loaded->GetAdjencyGroupCounts()[c], saved->GetAdjencyGroupCounts()[c]);
        const auto& a = loaded->GetBoneToFaceMapping()[c];
        const auto& b = saved->GetBoneToFaceMapping()[c];
        EXPECT_EQ(a.m_boneCount, b.m_boneCount);
        EXPECT_EQ(std::memcmp(a.m_boneBitsStorage, b.m_boneBitsStorage, sizeof(a.m_boneBitsStorage)), 0);
        for (uint32_t bone = 0; bone < hand.bones; ++bone)
        {
            EXPECT_EQ(std::vector<uint32_t>(a.m_faces[bone].begin(), a.m_faces[bone].end()),
                      std::vector<uint32_t>(b.m_faces[bone].begin(), b.m_faces[bone].end()))
                << c << " " << bone;
        }
    }
    // Two empty lists would also compare equal, so two known entries are checked: triangle 0 under
    // bone 3 and triangle 3 under bone 7.
    EXPECT_EQ(saved->GetBoneToFaceMapping()[0].m_faces[3].Count(), 1u) << "the lone triangle";
    EXPECT_EQ(saved->GetBoneToFaceMapping()[1].m_faces[7].Count(), 1u) << "the moved corner";
}

TEST_F(SkinnedMeshDecals, DamagedCopiesOfASavedFileAreRefused)
{
    const SHandMesh hand = TwoChunks();
    const auto saved = LoadAndSave(hand);
    std::ifstream in(DecalFile(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Version, "ADJE", length, 5 records, group count, 2 counts, "MAPP".
    const size_t mapping = 4 + 4 + 4 + 5 * 16 + 4 + 2 * 2;
    // The sum is 4 + 4 + 4 + 80 + 4 + 4 = 100. Should the layout change, this stops the test
    // before the offsets below damage the wrong bytes.
    ASSERT_EQ(bytes.substr(mapping, 4), "MAPP");

    struct SCase
    {
        const char* what;
        size_t at; // a byte changed there, or the cut
        bool cut;
    };
    // Byte 8 is the low byte of the adjacency length: 80 less 16 leaves 64, four records. Byte 31
    // is the top byte of the second record's first word, so flipping 0x40 there changes the number
    // by 2^30, in a mesh of five triangles.
    const SCase cases[] = {
        {"no bytes", 0, true},
        {"the version alone", 4, true},
        {"half of the adjacency", 12 + 40, true},
        {"no mapping", mapping, true},
        {"half of the mapping", mapping + 40, true},
        {"no trailer", bytes.size() - 4, true},
        {"another version", 0, false},
        {"another adjacency tag", 4, false},
        {"another mapping tag", mapping, false},
        {"an adjacency length one record short", 8, false},
        {"a neighbour past the mesh", 12 + 16 + 3, false},
        {"a trailer changed", bytes.size() - 1, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string damaged = bytes;
        // A cut keeps the first c.at bytes. The flipped bit is sure to change its byte, so no case
        // tests an intact file by accident.
        if (c.cut)
            damaged.resize(c.at);
        else if (c.at == 8)
            damaged[8] = static_cast<char>(damaged[8] - 16);
        else
            damaged[c.at] = static_cast<char>(damaged[c.at] ^ 0x40);
        const auto loaded = Load(hand, "damaged");
        CBufferByteSource source(damaged.data(), static_cast<uint32_t>(damaged.size()));
        EXPECT_FALSE(loaded->LoadDecalData(source));
    }
}
} // namespace
