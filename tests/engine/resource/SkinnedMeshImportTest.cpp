// The skinned mesh import from kit scenes written by the kit writer: chunks,
// runs of 16-bit indices and their base vertices, the packed vertex records,
// chunk materials, bone matrices, bounding points, the warning for bindings
// whose bones differ, the index buffers refused; and the tool's three files
// loaded back through the manager into the same data.
#include "engine/physics/PhysicsConversions.h"
#include "engine/resource/SkinnedMeshRes.h"
#include "tests/engine/resource/SkinnedMeshTestSupport.h"
#include "tools/kitwriter/KitWriter.h"
#include "tools/skinimporter/SkinImport.h"

#include "core/math/HalfFloat.h"
#include "platform/havok/KitRootLevelContainer.h"
#include "platform/havok/KitScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
using KitWriter::SSceneFile;
using KitWriter::SSceneSection;
using KitWriter::SSceneVertex;
using Triangle = std::array<uint32_t, 3>;

// Builds kit scenes with the kit writer, turns them into kit files, imports those files as skinned
// meshes and compares the result with the scene that went in. Expected values are worked out again
// from the scene or written by hand in case tables, so a test does not lean on the importer's own
// arithmetic. The helpers above the fixtures make scenes and reduce both sides to comparable
// lists: triangles as absolute vertex numbers, materials as sorted texts, packed directions as
// 10-bit codes. The later tests run the import tool on real files and load its output through the
// resource manager, which has to give the same data.
uint32_t Code(uint32_t packed, int component) { return (packed >> (10 * component)) & 0x3FFu; }

// The absolute vertex numbers of every triangle of the chunks, sorted.
std::vector<Triangle> StoredTriangles(const CAnimSkinnedMeshRes& mesh)
{
    // The base index is added back to each corner, so the result does not depend on which base the
    // import chose for a chunk. Sorting removes the order of chunks and triangles, but the three
    // corners of a triangle stay in their stored order, so a reversed winding still shows as a
    // difference.
    std::vector<Triangle> triangles;
    for (const CChunk& chunk : mesh.GetChunks())
    {
        for (uint32_t t = 0; t < chunk.m_primCount; ++t)
        {
            // m_startIndex counts indices, not triangles, and the corners found there are still
            // relative to m_baseIndex. With a start of 6, triangle 1 of the chunk begins at index
            // 9.
            const uint16_t* corner = mesh.GetIndices() + chunk.m_startIndex + 3 * t;
            triangles.push_back(
                {chunk.m_baseIndex + corner[0], chunk.m_baseIndex + corner[1], chunk.m_baseIndex + corner[2]});
        }
    }
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

// The same from the scene: each index plus its section's first vertex and
// its buffer's base offset.
std::vector<Triangle> SceneTriangles(const SSceneFile& file)
{
    std::vector<Triangle> triangles;
    // Runs on across sections and skins, because the imported mesh has one vertex array for the
    // whole scene.
    uint32_t first = 0;
    for (const KitWriter::SSceneSkin& skin : file.skins)
    {
        for (const SSceneSection& section : skin.sections)
        {
            for (const KitWriter::SSceneIndexBuffer& buffer : section.indexBuffers)
            {
                // For sections of 4 and 8 vertices, a buffer of the second section with a base
                // offset of 4 gets base 4 + 4 = 8, so its indices 0 to 3 name the vertices 8 to
                // 11.
                const uint32_t base = first + buffer.vertexBaseOffset;
                // Writing the bound as i + 2 < size leaves out an incomplete last triangle and
                // also holds for an empty buffer, where size - 2 would wrap around.
                for (size_t i = 0; i + 2 < buffer.indices.size(); i += 3)
                    triangles.push_back(
                        {base + buffer.indices[i], base + buffer.indices[i + 1], base + buffer.indices[i + 2]});
            }
            // Advanced after the section's last buffer, since the buffers of one section all count
            // from the same first vertex.
            first += static_cast<uint32_t>(section.vertices.size());
        }
    }
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

// One section of one box face: four vertices, two triangles.
SSceneSection Quad(const std::string& material = "quad")
{
    // The corners double as texture coordinates, and what is not set here keeps the defaults of
    // the scene types. Tests take this valid section and change the one property they are about.
    // Its two triangles share the edge between corners 0 and 2 and use all four vertices, so the
    // largest index is 3.
    SSceneSection section;
    section.material = material;
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const auto& corner : corners)
    {
        SSceneVertex vertex;
        vertex.position[0] = corner[0];
        vertex.position[1] = corner[1];
        vertex.uv[0] = corner[0];
        vertex.uv[1] = corner[1];
        section.vertices.push_back(vertex);
    }
    section.indexBuffers.push_back({{0, 1, 2, 0, 2, 3}});
    return section;
}

// A chunk material's texts, sorted by key.
std::vector<std::pair<std::string, std::string>> Params(const CChunkMaterial& material)
{
    // The texts are copied out and sorted, so a comparison does not depend on the order in which
    // the map is walked. Expected lists in the tests must therefore be written in key order, as in
    // Diffuse, Material, Normal, Specular.
    std::vector<std::pair<std::string, std::string>> params;
    for (CChunkMaterial::StringParams::const_iterator it(material.m_stringParams); !it.IsEnd(); ++it)
        params.emplace_back(it->first.c_str(), it->second.c_str());
    std::sort(params.begin(), params.end());
    return params;
}

// Wraps sections in the smallest skeleton the tests need: a root without parent and an arm that is
// its child, one unit along x. The sections are taken by value and moved into the one skin, so
// callers can go on using their own copies.
SSceneFile OneSkin(std::vector<SSceneSection> sections)
{
    SSceneFile file;
    file.bones = {{"root", -1, {0, 0, 0}}, {"arm", 0, {1, 0, 0}}};
    file.skins.push_back({"Mesh", std::move(sections), {}});
    return file;
}

// Gives the tests their path from scene to mesh: MakeSceneFile or MakeFixture builds a kit
// resource, AddKitFile saves it under the mesh's path with the kit extension, and Import reads it
// back by that path. The mesh is constructed directly, not fetched from the manager, so what it
// holds afterwards comes from ImportFromHKX alone.
class SkinnedMeshImport : public CSkinnedMeshTest
{
protected:
    // The kit file of a fixture or scene at path + ".hkt".
    void AddKitFile(const std::string& path, hkResource* made)
    {
        // A null resource ends this helper but not the calling test, which then goes on to an
        // import without its file.
        ASSERT_NE(made, nullptr);
        // The contents belong to the resource, so the bytes are made before the reference is given
        // up. The helper takes over the caller's reference; a caller must not use the resource
        // afterwards.
        const std::vector<uint8_t> bytes = KitWriter::SaveToBytes(*made->getContents<hkRootLevelContainer>());
        made->removeReference();
        AddFile(path + ".hkt", std::string(bytes.begin(), bytes.end()));
    }

    // The mesh at path imported from the kit file there.
    std::unique_ptr<CAnimSkinnedMeshRes> Import(const std::string& path, bool expected = true)
    {
        auto mesh = std::make_unique<CAnimSkinnedMeshRes>(SkinTestPath(path));
        // A wrong result is reported together with the recorded log lines, but the mesh is
        // returned all the same. Tests therefore check a pointer or a count with ASSERT before
        // they index into the mesh.
        EXPECT_EQ(mesh->ImportFromHKX(), expected) << path << ::testing::PrintToString(m_recorder.Texts());
        return mesh;
    }
    std::unique_ptr<CAnimSkinnedMeshRes> ImportScene(const std::string& path, const SSceneFile& file)
    {
        // The file has to be added first, because the import finds it by path and is not handed
        // the scene.
        AddKitFile(path, KitWriter::MakeSceneFile(file));
        return Import(path);
    }
};

// Takes one complete scene through the import and checks the parts of the result apart from the
// vertex records: chunks, triangles, material texts, bone matrices and bounding points. The
// expected numbers come from the scene itself, so the humanoid can change its size without
// breaking this test as long as its body and head remain two sections with one index buffer each.
TEST_F(SkinnedMeshImport, HumanoidGetsAChunkPerIndexBufferWithItsMaterialsBonesAndPoints)
{
    const SSceneFile file = KitWriter::MakeHumanoid();
    const auto mesh = ImportScene("meshes\\humanoid", file);
    ASSERT_NE(mesh->GetIndices(), nullptr);
    const SSceneSection& body = file.skins[0].sections[0];
    const SSceneSection& head = file.skins[0].sections[1];

    ASSERT_EQ(mesh->GetChunks().Count(), 2u);
    const uint32_t bodyTriangles = static_cast<uint32_t>(body.indexBuffers[0].indices.size() / 3);
    const uint32_t headTriangles = static_cast<uint32_t>(head.indexBuffers[0].indices.size() / 3);
    const uint32_t bodyVertices = static_cast<uint32_t>(body.vertices.size());
    const uint32_t headVertices = static_cast<uint32_t>(head.vertices.size());
    struct SExpected
    {
        uint32_t startIndex, primCount, numVertices;
    };
    // The head's run starts after the three indices per body triangle. Its indices count from
    // vertex 0 of the mesh, since both chunks have base 0. With 8 body and 4 head vertices, the
    // largest indices would be 7 and 11, provided that each section uses its last vertex.
    const SExpected expected[2] = {{0, bodyTriangles, bodyVertices - 1},
                                   {3 * bodyTriangles, headTriangles, bodyVertices + headVertices - 1}};
    for (uint32_t c = 0; c < 2; ++c)
    {
        const CChunk& chunk = mesh->GetChunks()[c];
        SCOPED_TRACE(c);
        EXPECT_STREQ(chunk.m_name.c_str(), "HumanoidMesh");
        EXPECT_EQ(chunk.m_baseIndex, 0u) << "the humanoid's indices stay below 65536";
        EXPECT_EQ(chunk.m_startIndex, expected[c].startIndex);
        EXPECT_EQ(chunk.m_primCount, expected[c].primCount);
        EXPECT_EQ(chunk.m_numVertices, expected[c].numVertices) << "the largest index the chunk stores";
        // The import leaves the bounds empty and the distance at zero; it does not work them out
        // from the vertices.
        EXPECT_TRUE(chunk.m_bounds == Box::Empty());
        EXPECT_EQ(chunk.m_visibilityDistance, 0.0f);
    }
    EXPECT_EQ(mesh->GetNumVertices(), bodyVertices + headVertices);
    EXPECT_EQ(mesh->GetNumIndices(), 3 * (bodyTriangles + headTriangles));
    // The chunk fields above could be right over wrong indices, so the triangles themselves are
    // compared as well.
    EXPECT_EQ(StoredTriangles(*mesh), SceneTriangles(file));

    // Bare texture names under their stages' keys; the bump stage is not one.
    const std::vector<std::vector<std::pair<std::string, std::string>>> params = {
        {{"Diffuse", "humanoid_body"},
         {"Material", "humanoid_body"},
         {"Normal", "humanoid_body_n"},
         {"Specular", "humanoid_body_s"}},
        {{"Diffuse", "humanoid_head"}, {"Emissive", "humanoid_head_glow"}, {"Material", "humanoid_head"}},
    };
    ASSERT_EQ(mesh->GetChunkMaterials().Count(), 2u);
    for (uint32_t c = 0; c < 2; ++c)
    {
        const CChunkMaterial& material = mesh->GetChunkMaterials()[c];
        EXPECT_EQ(Params(material), params[c]);
        // The whole value is compared, not a single bit, so an additional flag in one of these two
        // passes would fail too.
        EXPECT_EQ(material.m_passFlags[0], 1);
        EXPECT_EQ(material.m_passFlags[5], 1);
    }

    // The bones are the inverse bind pose: translations only.
    ASSERT_EQ(mesh->GetBoneCount(), 20u);
    // The fixed size relies on the bone count of 20 asserted just before.
    Vec3 world[20];
    for (uint32_t b = 0; b < 20; ++b)
    {
        const KitWriter::SBone& bone = file.bones[b];
        // A parent must come before its children in the bone list, as its world position is read
        // here while the list is still being walked. A bone without parent starts from the origin.
        const Vec3 parent = bone.parent >= 0 ? world[bone.parent] : Vec3{0, 0, 0};
        world[b] = {parent.x + bone.translation[0], parent.y + bone.translation[1], parent.z + bone.translation[2]};
        const Matrix& matrix = mesh->GetBoneMatrices()[b];
        // Elements 12 to 14 hold the translation. The inverse of a pure translation is its
        // negative: a bone 0.5 above a parent at height 1 stands at 1.5 and gets -1.5 here. The
        // small tolerance allows for rounding in the sums along the chain.
        EXPECT_NEAR(matrix.m[12], -world[b].x, 1e-6f) << b;
        EXPECT_NEAR(matrix.m[13], -world[b].y, 1e-6f) << b;
        EXPECT_NEAR(matrix.m[14], -world[b].z, 1e-6f) << b;
        EXPECT_EQ(matrix.m[0], 1.0f);
    }

    ASSERT_EQ(mesh->GetBoundingPointCount(), 8u);
    for (uint32_t p = 0; p < 8; ++p)
    {
        const Vec3& point = mesh->GetBoundingPoints()[p];
        // Points are compared exactly, because they pass through as floats and nothing is
        // calculated with them.
        EXPECT_EQ(point.x, file.boundingPoints[p][0]);
        EXPECT_EQ(point.y, file.boundingPoints[p][1]);
        EXPECT_EQ(point.z, file.boundingPoints[p][2]);
    }
    // A scene in good order must import silently. This also shows that the warning about differing
    // bindings is not raised for a mesh whose bones agree.
    EXPECT_TRUE(LinesOfPriority(LOG_WARNING).empty());
    EXPECT_TRUE(LinesOfPriority(LOG_ERROR).empty());
}

// Looks at the first vertex by known numbers and at the remaining ones by rules that hold for the
// whole mesh, so that both the layout of the record and the walk over the sections are covered.
TEST_F(SkinnedMeshImport, HumanoidVerticesArePackedAsTheSkinRecord)
{
    const SSceneFile file = KitWriter::MakeHumanoid();
    const auto mesh = ImportScene("meshes\\humanoid", file);
    ASSERT_NE(mesh->GetVertices(), nullptr);

    // The first vertex: weights largest first with their bones, normal
    // (0, 0, 1), uv (0.5, 0.25).
    const SkinnedVertex& first = mesh->GetVertices()[0];
    // The weights add up to 255, the full weight in a byte. The bones are listed in the same
    // order, so bone 2 carries 200 and bone 1 the smallest share, 10.
    EXPECT_EQ(std::vector<int>(first.m_weights, first.m_weights + 4), (std::vector<int>{200, 30, 15, 10}));
    EXPECT_EQ(std::vector<int>(first.m_bones, first.m_bones + 4), (std::vector<int>{2, 3, 4, 1}));
    // The codes agree with (n + 1) / 2 * 1023 cut to a whole number: 0 gives 511.5 and so 511,
    // while 1 gives 1023. The top two bits are not used by the normal.
    EXPECT_EQ(Code(first.m_normal, 0), 511u);
    EXPECT_EQ(Code(first.m_normal, 1), 511u);
    EXPECT_EQ(Code(first.m_normal, 2), 1023u);
    EXPECT_EQ(first.m_normal >> 30, 0u);
    EXPECT_EQ(Half4::HalfToFloat(first.m_uv[0]), 0.5f);
    EXPECT_EQ(Half4::HalfToFloat(first.m_uv[1]), 0.75f) << "v is flipped";

    // Every vertex: its position to half precision, w 1, the colour word set,
    // box frames not mirrored.
    uint32_t v = 0;
    for (const SSceneSection& section : file.skins[0].sections)
    {
        for (const SSceneVertex& kit : section.vertices)
        {
            const SkinnedVertex& record = mesh->GetVertices()[v++];
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_NEAR(Half4::HalfToFloat(record.m_position[axis]), kit.position[axis], 1e-3f) << v;
            // 0x3C00 is 1.0 as a half float. Positions are compared with a tolerance of 1e-3,
            // since half floats between 1 and 2 lie 1/1024 apart, which is just below it.
            EXPECT_EQ(record.m_position[3], 0x3C00);
            EXPECT_EQ(record.m_color, 0xFFFFFFFFu);
            EXPECT_EQ(record.m_tangent >> 30, 0u) << v;
        }
    }
}

// The grid's second section counts from its own first vertex: its offset plus
// its largest index pass 65535, so its chunk starts a new run there.
TEST_F(SkinnedMeshImport, ARunPassing65535StartsAtTheSectionsFirstVertex)
{
    AddKitFile("meshes\\big", KitWriter::MakeFixture("bigmesh"));
    const auto mesh = Import("meshes\\big");
    ASSERT_NE(mesh->GetIndices(), nullptr);
    ASSERT_EQ(mesh->GetChunks().Count(), 2u);
    const CChunk& first = mesh->GetChunks()[0];
    const CChunk& second = mesh->GetChunks()[1];
    EXPECT_EQ(first.m_baseIndex, 0u);
    // The second section starts at vertex 40960 and its largest own index is 25599. Counted from
    // base 0 that would be 66559, too large for 16 bits, so the base moves to 40960 and the stored
    // indices start at 0 again.
    EXPECT_EQ(second.m_baseIndex, 40960u);
    EXPECT_EQ(mesh->GetNumVertices(), 66560u);
    // The pair begin and end spans three indices per triangle, with end one past the last. The
    // smallest and the largest value are checked because both ends matter: 0 shows that the base
    // is no lower than needed, and 25599 that no index was wrapped.
    const uint16_t* begin = mesh->GetIndices() + second.m_startIndex;
    const uint16_t* end = begin + 3 * second.m_primCount;
    EXPECT_EQ(*std::min_element(begin, end), 0u);
    EXPECT_EQ(*std::max_element(begin, end), second.m_numVertices);
    EXPECT_EQ(second.m_numVertices, 25599u);

    // Base plus stored index names a vertex of the chunk's own section.
    const uint32_t ranges[2][2] = {{0, 40960}, {40960, 66560}};
    for (uint32_t c = 0; c < 2; ++c)
    {
        const CChunk& chunk = mesh->GetChunks()[c];
        // Checks the sum, not the stored index, against the section's range. ASSERT stops at the
        // first bad index, which keeps a failure over tens of thousands of indices readable.
        for (uint32_t i = 0; i < 3 * chunk.m_primCount; ++i)
        {
            const uint32_t vertex = chunk.m_baseIndex + mesh->GetIndices()[chunk.m_startIndex + i];
            ASSERT_GE(vertex, ranges[c][0]) << c << " " << i;
            ASSERT_LT(vertex, ranges[c][1]) << c << " " << i;
        }
    }
}

// A buffer's base offset counts from its section's first vertex.
TEST_F(SkinnedMeshImport, BaseOffsetsAndSectionsKeepTheKitsVertices)
{
    // Copies the four corners a second time at z = 1, which makes a section of eight distinct
    // vertices. The loop may run over a member of the temporary that Quad() returns, because
    // binding to that member keeps the whole temporary alive until the loop ends.
    SSceneSection twoQuads = Quad();
    for (SSceneVertex vertex : Quad().vertices)
    {
        vertex.position[2] = 1.0f;
        twoQuads.vertices.push_back(vertex);
    }
    // The last value is the base offset, so the indices 0 to 3 of this buffer mean the section's
    // vertices 4 to 7.
    twoQuads.indexBuffers.push_back({{0, 1, 2, 0, 2, 3}, false, false, 4});
    const SSceneFile file = OneSkin({Quad(), twoQuads});
    const auto mesh = ImportScene("meshes\\offsets", file);
    ASSERT_NE(mesh->GetIndices(), nullptr);
    ASSERT_EQ(mesh->GetChunks().Count(), 3u);
    // Three buffers give three chunks. The last one starts after 4 vertices of the first section
    // and 4 of its own, so its largest index is 4 + 4 + 3 = 11. That is far below 65535, which is
    // why no chunk gets a base of its own.
    EXPECT_EQ(mesh->GetChunks()[2].m_numVertices, 11u);
    EXPECT_EQ(StoredTriangles(*mesh), SceneTriangles(file));
    for (const CChunk& chunk : mesh->GetChunks())
        EXPECT_EQ(chunk.m_baseIndex, 0u);
}

// Covers the two things that happen to a direction on its way into 10 bits: it is limited to -1 to
// 1, and the scaled value is cut off, not rounded.
TEST_F(SkinnedMeshImport, DirectionsArePackedAndLimited)
{
    struct SCase
    {
        float normal[3];
        uint32_t codes[3];
    };
    // With (n + 1) / 2 * 1023, 0.5 gives 767.25 and so 767, while -0.5 gives 255.75 and so 255;
    // rounding would give 256. The value 0.999 gives 1022.49 and so 1022. Values beyond the range,
    // such as 1.5 and -2, end at 1023 and 0 and do not spill into the neighbouring component.
    const SCase cases[] = {
        {{0, 0, 1}, {511, 511, 1023}},
        {{-1, 1, 0}, {0, 1023, 511}},
        {{1.5f, -2, 0.999f}, {1023, 0, 1022}},
        {{0.5f, -0.5f, -1.5f}, {767, 255, 0}},
    };
    // Only the vertices are replaced; material and index buffer stay. The new index list names
    // vertices 0 to 3, so the table must keep at least four cases.
    SSceneSection section = Quad();
    section.vertices.clear();
    for (const SCase& c : cases)
    {
        SSceneVertex vertex;
        std::memcpy(vertex.normal, c.normal, sizeof(c.normal));
        section.vertices.push_back(vertex);
    }
    section.indexBuffers[0].indices = {0, 1, 2, 1, 2, 3};
    const auto mesh = ImportScene("meshes\\normals", OneSkin({section}));
    ASSERT_NE(mesh->GetIndices(), nullptr);
    for (uint32_t i = 0; i < std::size(cases); ++i)
    {
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_EQ(Code(mesh->GetVertices()[i].m_normal, axis), cases[i].codes[axis]) << i << " " << axis;
    }
}

// Bits 30-31 of the tangent say whether the binormal runs against N x T.
TEST_F(SkinnedMeshImport, MirroredTangentFramesAreMarked)
{
    // Three sections of four vertices each, in this order: an ordinary frame, one with the
    // binormal turned round, and one without binormals. For a normal along +z and a tangent along
    // +x, N x T points along +y, so a binormal of -1 in y runs against it.
    SSceneSection plain = Quad();
    SSceneSection mirrored = Quad();
    for (SSceneVertex& vertex : mirrored.vertices)
        vertex.binormal[1] = -1.0f;
    SSceneSection bare = Quad();
    bare.binormals = false;
    const auto mesh = ImportScene("meshes\\frames", OneSkin({plain, mirrored, bare}));
    ASSERT_NE(mesh->GetIndices(), nullptr);
    // Mirroring sets both bits, which reads as 3. A section without binormals counts as not
    // mirrored. Dividing the vertex number by 4 finds the section, so vertex 5 belongs to entry 1.
    const uint32_t expected[3] = {0, 3, 0};
    for (uint32_t v = 0; v < 12; ++v)
    {
        const SkinnedVertex& record = mesh->GetVertices()[v];
        EXPECT_EQ(record.m_tangent >> 30, expected[v / 4]) << v;
        EXPECT_EQ(Code(record.m_tangent, 0), 1023u);
        EXPECT_EQ(Code(record.m_tangent, 1), 511u);
    }
}

// Weights and bones must move together, since a weight paired with another bone would deform the
// mesh wrongly while the sorted weights still look right.
TEST_F(SkinnedMeshImport, WeightsAreSortedLargestFirstWithTheirBones)
{
    struct SCase
    {
        uint8_t weights[4], bones[4];
        uint8_t sortedWeights[4], sortedBones[4];
    };
    // The order expected among equal weights is that of a sort by swapping, not a stable one. For
    // 50, 100, 50, 100 the first swap brings bone 2 to the front and the next exchanges bones 1
    // and 4, which leaves 2, 4, 3, 1. The zero weights in the second case show the same: bones 9
    // and 6 trade places, 8 and 7 stay.
    const SCase cases[] = {
        {{10, 200, 30, 15}, {1, 2, 3, 4}, {200, 30, 15, 10}, {2, 3, 4, 1}},
        {{0, 0, 0, 255}, {9, 8, 7, 6}, {255, 0, 0, 0}, {6, 8, 7, 9}},
        {{255, 0, 0, 0}, {1, 2, 3, 4}, {255, 0, 0, 0}, {1, 2, 3, 4}},
        {{50, 100, 50, 100}, {1, 2, 3, 4}, {100, 100, 50, 50}, {2, 4, 3, 1}},
    };
    SSceneSection section = Quad();
    for (uint32_t i = 0; i < 4; ++i)
    {
        std::memcpy(section.vertices[i].weights, cases[i].weights, 4);
        std::memcpy(section.vertices[i].bones, cases[i].bones, 4);
    }
    // A second section sorts the first section's vertices again: no change.
    const auto mesh = ImportScene("meshes\\weights", OneSkin({section, Quad()}));
    ASSERT_NE(mesh->GetIndices(), nullptr);
    for (uint32_t i = 0; i < 4; ++i)
    {
        const SkinnedVertex& record = mesh->GetVertices()[i];
        EXPECT_EQ(std::memcmp(record.m_weights, cases[i].sortedWeights, 4), 0) << i;
        EXPECT_EQ(std::memcmp(record.m_bones, cases[i].sortedBones, 4), 0) << i;
    }
}

TEST_F(SkinnedMeshImport, TextureCoordinatesFlipV)
{
    SSceneSection section = Quad();
    // Pairs of the v that goes in and the 1 - v that must come out. The results fit a half float
    // exactly, so they are compared without tolerance. The last pair, -0.5 to 1.5, shows that
    // coordinates outside 0 to 1 are flipped but not limited.
    const float vs[4][2] = {{0.0f, 1.0f}, {0.25f, 0.75f}, {1.0f, 0.0f}, {-0.5f, 1.5f}};
    for (uint32_t i = 0; i < 4; ++i)
        section.vertices[i].uv[1] = vs[i][0];
    const auto mesh = ImportScene("meshes\\uv", OneSkin({section}));
    ASSERT_NE(mesh->GetIndices(), nullptr);
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(Half4::HalfToFloat(mesh->GetVertices()[i].m_uv[1]), vs[i][1]) << i;
}

TEST_F(SkinnedMeshImport, TextureStagesGiveBareNamesUnderTheirKeys)
{
    struct SCase
    {
        std::vector<KitWriter::SSceneStage> stages;
        bool hasMaterial;
        std::vector<std::pair<std::string, std::string>> params;
    };
    // A name loses its folders up to the last backslash and its last extension, so
    // name.with.dots.tga keeps its inner dots. A forward slash is not taken as a folder mark, and
    // x/y.png becomes x/y. Stages 1, 4, 6 and 9 have keys, stages 2 and 3 leave no entry. When a
    // stage appears twice, the later texture replaces the earlier one. A section without material
    // still gets its Material key.
    const std::vector<SCase> cases = {
        {{{1, "a\\b\\c.dds"}}, true, {{"Diffuse", "c"}, {"Material", "quad"}}},
        {{{4, "plain"}, {6, "dir\\name.with.dots.tga"}},
         true,
         {{"Material", "quad"}, {"Normal", "plain"}, {"Specular", "name.with.dots"}}},
        {{{9, "x/y.png"}, {3, "bump.dds"}, {2, "reflection.dds"}}, true, {{"Emissive", "x/y"}, {"Material", "quad"}}},
        {{{1, "first.dds"}, {1, "folder\\second.dds"}}, true, {{"Diffuse", "second"}, {"Material", "quad"}}},
        {{}, false, {{"Material", ""}}},
    };
    // All cases go into one skin as sections with a single index buffer each, so the material at
    // position i belongs to case i.
    std::vector<SSceneSection> sections;
    for (const SCase& c : cases)
    {
        SSceneSection section = Quad();
        section.stages = c.stages;
        section.hasMaterial = c.hasMaterial;
        sections.push_back(section);
    }
    const auto mesh = ImportScene("meshes\\stages", OneSkin(sections));
    ASSERT_EQ(mesh->GetChunkMaterials().Count(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
    {
        EXPECT_EQ(Params(mesh->GetChunkMaterials()[static_cast<uint32_t>(i)]), cases[i].params) << i;
    }
}

// Elements in another form than the one read are skipped, as if missing:
// the fields stay zero and no byte past an element is read.
TEST_F(SkinnedMeshImport, VertexElementsOfAnotherFormAreSkipped)
{
    using Desc = hkxVertexDescription;
    // The scene is built in the usual way and then altered in memory before it is saved, as the
    // scene description has no setting for foreign element types.
    hkResource* made = KitWriter::MakeSceneFile(OneSkin({Quad()}));
    ASSERT_NE(made, nullptr);
    auto* scene = static_cast<hkxScene*>(made->getContents<hkRootLevelContainer>()->findObjectByType("hkxScene"));
    ASSERT_NE(scene, nullptr);
    Desc desc;
    // Four of the five elements differ from the accepted form in type or in component count. The
    // fifth, one 32-bit value for the bone indices, is accepted because it is the same four bytes
    // as four 8-bit indices.
    desc.m_decls.pushBack(Desc::ElementDecl(Desc::HKX_DU_POSITION, Desc::HKX_DT_UINT8, 4));
    desc.m_decls.pushBack(Desc::ElementDecl(Desc::HKX_DU_NORMAL, Desc::HKX_DT_FLOAT, 2));
    desc.m_decls.pushBack(Desc::ElementDecl(Desc::HKX_DU_TEXCOORD, Desc::HKX_DT_INT16, 2));
    desc.m_decls.pushBack(Desc::ElementDecl(Desc::HKX_DU_BLENDWEIGHTS, Desc::HKX_DT_UINT8, 2));
    desc.m_decls.pushBack(Desc::ElementDecl(Desc::HKX_DU_BLENDINDICES, Desc::HKX_DT_UINT32, 1));
    hkxVertexBuffer* buffer = scene->m_meshes[0]->m_sections[0]->m_vertexBuffer;
    // The buffer is laid out anew for the five elements, so its data and stride are fetched after
    // this call. The fill of 0x11 is not zero on purpose: a skipped element that was read after
    // all would show up in the record.
    buffer->setNumVertices(4, desc);
    std::memset(buffer->getVertexData(), 0x11, size_t(4) * buffer->getVertexStride());
    AddKitFile("meshes\\foreign", made);

    const auto mesh = Import("meshes\\foreign");
    ASSERT_NE(mesh->GetVertices(), nullptr);
    // One warning per skipped element, not per vertex: four vertices with four skipped elements
    // would otherwise give 16 lines.
    EXPECT_EQ(LinesOfPriority(LOG_WARNING).size(), 4u) << "position, normal, texture coordinate, weights";
    for (uint32_t v = 0; v < 4; ++v)
    {
        const SkinnedVertex& record = mesh->GetVertices()[v];
        EXPECT_EQ(record.m_position[0], 0u);
        EXPECT_EQ(record.m_normal, 0u);
        EXPECT_EQ(record.m_uv[0], 0u);
        EXPECT_EQ(record.m_weights[0], 0u);
        EXPECT_EQ(record.m_bones[0], 0x11u) << "four bytes of bone indices are read";
    }
}

TEST_F(SkinnedMeshImport, BindingsWithOtherBonesWarnOnceAndKeepTheFirstBindings)
{
    AddKitFile("meshes\\two", KitWriter::MakeFixture("twobindings"));
    const auto mesh = Import("meshes\\two");
    // The complete list of warnings is compared, so a second line, for instance one per bone,
    // fails the test as well.
    EXPECT_EQ(LinesOfPriority(LOG_WARNING),
              std::vector<std::string>{"X-Forms not reset in MAX in mesh 'meshes\\two'\n"});
    ASSERT_EQ(mesh->GetChunks().Count(), 2u);
    EXPECT_STREQ(mesh->GetChunks()[0].m_name.c_str(), "BoxA");
    EXPECT_STREQ(mesh->GetChunks()[1].m_name.c_str(), "BoxB");

    // The first binding's arm: the inverse bind pose (arm at z = 1); the
    // second's is half a unit off along x.
    ASSERT_EQ(mesh->GetBoneCount(), 2u);
    // The two bindings place the arm half a unit apart along x, so a zero here shows that the
    // second binding did not overwrite the first one's matrix.
    EXPECT_EQ(mesh->GetBoneMatrices()[1].m[12], 0.0f);
    EXPECT_EQ(mesh->GetBoneMatrices()[1].m[14], -1.0f);
}

TEST_F(SkinnedMeshImport, FilesWithoutSceneBindingOrListsOf16BitIndicesAreRefused)
{
    AddKitFile("meshes\\index32", KitWriter::MakeFixture("index32"));
    AddKitFile("meshes\\strip", KitWriter::MakeFixture("indexstrip"));
    AddKitFile("meshes\\anims", KitWriter::MakeFixture("anims"));
    // Keeps the bones but has no skin, so the file holds a scene without anything bound to it.
    SSceneFile unbound = OneSkin({Quad()});
    unbound.skins.clear();
    AddKitFile("meshes\\unbound", KitWriter::MakeSceneFile(unbound));
    const std::vector<std::pair<std::string, const char*>> cases = {
        {"meshes\\index32", "does not hold 16-bit indices"},
        {"meshes\\strip", "is not a triangle list"},
        {"meshes\\anims", nullptr},
        {"meshes\\unbound", nullptr},
        {"meshes\\missing", nullptr},
    };
    // Part of the error line, or null for none.
    for (const auto& [path, logged] : cases)
    {
        // The recorder collects over the whole test. Without clearing it, the count of exactly one
        // error would include lines from the cases before.
        m_recorder.m_messages.clear();
        const auto mesh = Import(path, false);
        // A refused import must leave the mesh empty. Counts without arrays behind them would send
        // later readers into missing data.
        EXPECT_EQ(mesh->GetChunks().Count(), 0u) << path;
        EXPECT_EQ(mesh->GetNumVertices(), 0u) << path;
        EXPECT_EQ(mesh->GetNumIndices(), 0u) << path;
        EXPECT_EQ(mesh->GetVertices(), nullptr) << path;
        const std::vector<std::string> errors = LinesOfPriority(LOG_ERROR);
        if (logged)
        {
            // Stops here if the count is wrong, because the next line reads the first error.
            ASSERT_EQ(errors.size(), 1u) << path << ::testing::PrintToString(m_recorder.Texts());
            EXPECT_NE(errors[0].find(logged), std::string::npos) << errors[0];
        }
    }
}

// The tool's files on disk, loaded through the manager, give what the
// import made.
class SkinnedMeshImportTool : public SkinnedMeshImport
{
protected:
    // The kit file on disk; the mesh's path without extension.
    std::string WriteKitFile(hkResource* made, const char* name)
    {
        // The tool writes its results to disk and the tests open them with standard streams, so
        // these kit files are real files. The returned path has no extension, as the mesh and its
        // files are named by adding one.
        const std::string path = OnDisk(name);
        EXPECT_TRUE(KitWriter::WriteKitFile(*made->getContents<hkRootLevelContainer>(), path + ".hkt"));
        made->removeReference();
        return path;
    }
    std::string WriteFixture(const char* fixture, const char* name)
    {
        return WriteKitFile(KitWriter::MakeFixture(fixture), name);
    }
};

TEST_F(SkinnedMeshImportTool, FilesLoadBackIntoTheImportedData)
{
    const std::string path = WriteFixture("humanoid", "humanoid");
    // The tool writes the skin, the decal data and the meta. Everything below depends on them, so
    // the test ends here if they were not written.
    ASSERT_EQ(SkinImport::ImportSkinnedMesh(SkinTestPath(path)), SkinImport::EResult::Written);

    // The reference is a second import of the same kit file. It is kept in memory and never
    // written, so a mistake in writing or reading cannot appear on both sides. Neighbours and bone
    // faces are built by separate calls, as the import is followed by them here to match what the
    // loaded decal data holds.
    const auto imported = Import(path);
    imported->ComputeAdjency();
    imported->CreateBoneToFaceMapping();

    CAnimSkinnedMeshRes* loaded = GAnimSkinneshMeshRes.GetRes(SkinTestPath(path), 0);
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->GetVertices(), nullptr);
    ASSERT_NE(loaded->GetAdjency(), nullptr);
    ASSERT_NE(loaded->GetBoneToFaceMapping(), nullptr);

    const uint32_t vertices = imported->GetNumVertices();
    const uint32_t indices = imported->GetNumIndices();
    // Both counts are asserted before the blocks are compared, since memcmp would otherwise read
    // past the shorter one.
    ASSERT_EQ(loaded->GetNumVertices(), vertices);
    ASSERT_EQ(loaded->GetNumIndices(), indices);
    EXPECT_EQ(std::memcmp(loaded->GetVertices(), imported->GetVertices(), vertices * sizeof(SkinnedVertex)), 0);
    EXPECT_EQ(std::memcmp(loaded->GetIndices(), imported->GetIndices(), indices * 2), 0);
    // A triangle takes 16 bytes here: three neighbours and one more word of four bytes. There are
    // a third as many triangles as indices.
    EXPECT_EQ(std::memcmp(loaded->GetAdjency(), imported->GetAdjency(), (indices / 3) * 16), 0);

    const uint32_t bones = imported->GetBoneCount();
    ASSERT_EQ(loaded->GetBoneCount(), bones);
    EXPECT_EQ(std::memcmp(loaded->GetBoneMatrices(), imported->GetBoneMatrices(), bones * sizeof(Matrix)), 0);
    ASSERT_EQ(loaded->GetBoundingPointCount(), imported->GetBoundingPointCount());
    EXPECT_EQ(std::memcmp(loaded->GetBoundingPoints(), imported->GetBoundingPoints(),
                          imported->GetBoundingPointCount() * sizeof(Vec3)),
              0);

    const uint32_t chunks = imported->GetChunks().Count();
    ASSERT_EQ(loaded->GetChunks().Count(), chunks);
    for (uint32_t c = 0; c < chunks; ++c)
    {
        const CChunk& a = loaded->GetChunks()[c];
        const CChunk& b = imported->GetChunks()[c];
        EXPECT_STREQ(a.m_name.c_str(), b.m_name.c_str());
        EXPECT_EQ(a.m_baseIndex, b.m_baseIndex);
        EXPECT_EQ(a.m_startIndex, b.m_startIndex);
        EXPECT_EQ(a.m_primCount, b.m_primCount);
        EXPECT_EQ(a.m_numVertices, b.m_numVertices);
        EXPECT_EQ(loaded->GetAdjencyGroupCounts()[c], imported->GetAdjencyGroupCounts()[c]);
        const CAnimSkinnedMeshRes::SBoneToFaceMapping& x = loaded->GetBoneToFaceMapping()[c];
        const CAnimSkinnedMeshRes::SBoneToFaceMapping& y = imported->GetBoneToFaceMapping()[c];
        EXPECT_EQ(x.m_boneCount, y.m_boneCount);
        // The bone bits take 16 bytes, which is room for 128 bones.
        EXPECT_EQ(std::memcmp(x.m_boneBitsStorage, y.m_boneBitsStorage, 16), 0);
        // This b is a bone number and hides the chunk of the same name for the length of the loop.
        for (uint32_t b = 0; b < bones; ++b)
        {
            // std::equal is given no end for the second list, so the lengths have to be known to
            // match before it runs.
            ASSERT_EQ(x.m_faces[b].Count(), y.m_faces[b].Count()) << c << " " << b;
            EXPECT_TRUE(std::equal(x.m_faces[b].begin(), x.m_faces[b].end(), y.m_faces[b].begin()));
        }
        EXPECT_EQ(Params(loaded->GetChunkMaterials()[c]), Params(imported->GetChunkMaterials()[c]));
    }
    // Gives back the reference taken by GetRes.
    loaded->RemoveRef(0);

    // The meta's reserved fields are zero.
    std::ifstream meta(path + ".qzsm", std::ios::binary);
    char head[24] = {};
    meta.read(head, sizeof(head));
    // The bytes 2, 6, 3, 0 are the version word 0x00030602 with its low byte first. The sixteen
    // bytes after it are not listed and so are zero, which is what the reserved fields must
    // contain.
    const char expected[24] = {'Q', 'Z', 'S', 'M', 2, 6, 3, 0};
    EXPECT_EQ(std::memcmp(head, expected, sizeof(head)), 0);
}

// More bones than the decal data holds: the skin is written, no decal file
// and no meta.
TEST_F(SkinnedMeshImportTool, AMeshWithoutDecalDataGetsNoMeta)
{
    SSceneFile file = OneSkin({Quad()});
    // Starts after the two bones that are already there and adds 113 children of the root, 115
    // bones in all.
    for (int b = static_cast<int>(file.bones.size()); b < 115; ++b)
        file.bones.push_back({"bone" + std::to_string(b), 0, {0, 0, 0}});
    const std::string path = WriteKitFile(KitWriter::MakeSceneFile(file), "bones");
    // The result tells this apart from a refused import: the mesh itself was fine, and its skin
    // file stays on disk.
    EXPECT_EQ(SkinImport::ImportSkinnedMesh(SkinTestPath(path)), SkinImport::EResult::DecalsFailed);
    EXPECT_TRUE(std::filesystem::exists(path + ".qzs"));
    EXPECT_FALSE(std::filesystem::exists(path + ".qzd"));
    EXPECT_FALSE(std::filesystem::exists(path + ".qzsm"));
}

TEST_F(SkinnedMeshImportTool, ARefusedImportLeavesNoFiles)
{
    const std::string path = WriteFixture("index32", "wide");
    // Old files are planted first, so the test shows that a refused import removes them and does
    // not merely write none. Otherwise the results of an earlier import could still be loaded for
    // a kit file that no longer imports. Each temporary stream closes at the end of its statement,
    // before the tool runs.
    for (const char* ext : {".qzs", ".qzd", ".qzsm"})
        std::ofstream(path + ext) << "stale";
    EXPECT_EQ(SkinImport::ImportSkinnedMesh(SkinTestPath(path)), SkinImport::EResult::NotImported);
    for (const char* ext : {".qzs", ".qzd", ".qzsm"})
        EXPECT_FALSE(std::filesystem::exists(path + ext)) << ext;
}
} // namespace
