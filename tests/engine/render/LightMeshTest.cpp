// The light-volume meshes without a device: the generated meshes' counts,
// rings, scales and closed outward-facing surfaces, their triangles in the
// optimiser's order, and the cache file image: its layout, a round trip, and
// the images that are refused (and, through Load, logged) instead of used.
#include "engine/render/LightMesh.h"
#include "engine/resource/VertexCacheOptimizer.h"
#include "tests/core/log/LogTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace LightMeshTest
{
namespace
{
using SData = CLightMesh::SData;

// One row per generator, with its expected vertex count, index count and bounding scale. The tests
// below loop over the table, so a new generator gets the count, surface and cache checks by adding
// a row.
struct SMeshCase
{
    const char* name;
    SData (*generate)();
    uint32_t vertices;
    uint32_t indices;
    float scale;
};

// The counts agree with each other: a closed triangle surface without holes has 2V - 4 triangles,
// so 6V - 12 indices. The point mesh has 6 x 114 - 12 = 672 and the box 6 x 8 - 12 = 36. A change
// to one count has to keep this relation.
const SMeshCase Meshes[] = {
    {"box", &CLightMesh::GenerateBox, 8, 36, 0.0f},
    {"point", &CLightMesh::GeneratePointLight, 114, 672, 1.0395663f},
    {"spot", &CLightMesh::GenerateSpotlight, 50, 288, 1.1990392f},
    {"tube", &CLightMesh::GenerateTubeLight, 98, 576, 1.1215503f},
};

// Double-precision vector for the face checks, so that the sign of a small dot product does not
// hang on float rounding.
struct SVec
{
    double x, y, z;
    SVec operator-(const SVec& o) const { return {x - o.x, y - o.y, z - o.z}; }
    double Dot(const SVec& o) const { return x * o.x + y * o.y + z * o.z; }
    SVec Cross(const SVec& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
};

// Positions get an absolute tolerance because the expected ones come from sines and cosines that
// miss zero slightly, where a comparison in units of the last place would fail. The w values are
// given as plain constants, so they are held to float precision.
void ExpectVertex(const SimplePos4Vertex& v, float x, float y, float z, float w, const std::string& what)
{
    EXPECT_NEAR(v.x, x, 1e-6f) << what;
    EXPECT_NEAR(v.y, y, 1e-6f) << what;
    EXPECT_NEAR(v.z, z, 1e-6f) << what;
    EXPECT_FLOAT_EQ(v.w, w) << what;
}

TEST(LightMesh, GeneratedMeshesHaveTheirCountsAndScales)
{
    for (const SMeshCase& c : Meshes)
    {
        const SData data = c.generate();
        EXPECT_EQ(data.m_vertices.Count(), c.vertices) << c.name;
        EXPECT_EQ(data.m_indices.Count(), c.indices) << c.name;
        EXPECT_FLOAT_EQ(data.m_boundingScale, c.scale) << c.name;
    }
}

TEST(LightMesh, GeneratedVerticesFormTheirRings)
{
    // Each ring: first vertex, radius, height, w; the lone end vertices below.
    const float p = 1.0395663f;
    std::vector<std::tuple<float, float, float>> pointRings;
    for (int k = 1; k <= 7; ++k)
    {
        // The angle of latitude from pole to pole in steps of 22.5 degrees: k = 1 gives -67.5, k =
        // 4 the equator (radius p, height 0) and k = 7 gives +67.5. The poles, k = 0 and 8, are
        // the lone first and last vertices.
        const double phi = k * std::numbers::pi * 0.125 - std::numbers::pi / 2;
        pointRings.emplace_back(static_cast<float>(std::cos(phi) * p), static_cast<float>(std::sin(phi) * p), 0.0f);
    }
    // The spot's rings all lie at y = 1, and w carries the bulge of its cap: radius and w of a
    // ring lie on a circle of radius 1.0705707, which ends at radius 0 in the last vertex. The
    // tube has two rings at height 0 with the same radius, differing just in w, -1 for the lower
    // half and 1 for the upper.
    const struct
    {
        const char* name;
        SData (*generate)();
        std::vector<std::tuple<float, float, float>> rings; // radius, height, w from vertex 1 on
        SimplePos4Vertex first, last;
    } cases[] = {
        {"point", &CLightMesh::GeneratePointLight, pointRings, {0, -p, 0, 0}, {0, p, 0, 0}},
        {"spot",
         &CLightMesh::GenerateSpotlight,
         {{1.0705707f, 1.0f, 0.0f}, {0.98907834f, 1.0f, 0.40968969f}, {0.7570078f, 1.0f, 0.7570078f}},
         {0, 0, 0, 0},
         {0, 1.0f, 0, 1.0705707f}},
        {"tube",
         &CLightMesh::GenerateTubeLight,
         {{0.5607751f, -0.9712911f, -1.0f},
          {0.97129107f, -0.5607751f, -1.0f},
          {1.1215503f, 0.0f, -1.0f},
          {0.5607751f, 0.9712911f, 1.0f},
          {0.97129107f, 0.5607751f, 1.0f},
          {1.1215503f, 0.0f, 1.0f}},
         {0, -1.1215503f, 0, -1.0f},
         {0, 1.1215503f, 0, 1.0f}},
    };
    for (const auto& c : cases)
    {
        const SData data = c.generate();
        const uint32_t count = data.m_vertices.Count();
        // Two lone vertices and 16 per ring: the spot's three rings make 50. This is an assertion
        // that ends the test, since the indexing below relies on it.
        ASSERT_EQ(count, 2 + 16 * c.rings.size()) << c.name;
        ExpectVertex(data.m_vertices[0], c.first.x, c.first.y, c.first.z, c.first.w, std::string(c.name) + " first");
        ExpectVertex(data.m_vertices[count - 1], c.last.x, c.last.y, c.last.z, c.last.w, std::string(c.name) + " last");
        for (size_t r = 0; r < c.rings.size(); ++r)
        {
            const auto [radius, height, w] = c.rings[r];
            for (uint32_t j = 0; j < 16; ++j)
            {
                // Vertex 0 of a ring lies on +x and vertex 4 on +z.
                const double theta = j * 2 * std::numbers::pi / 16;
                // Index 0 is the lone first vertex, so ring 2, vertex 5 is at 1 + 32 + 5 = 38.
                ExpectVertex(data.m_vertices[static_cast<uint32_t>(1 + 16 * r + j)],
                             static_cast<float>(std::cos(theta) * radius), height,
                             static_cast<float>(std::sin(theta) * radius), w,
                             std::string(c.name) + " ring " + std::to_string(r) + " vertex " + std::to_string(j));
            }
        }
    }

    // The bits of a box vertex's index choose its corner: bit 0 for x, bit 1 for y, bit 2 for z,
    // set meaning +1. Vertex 5 is (1, -1, 1).
    const SData box = CLightMesh::GenerateBox();
    for (uint32_t k = 0; k < 8; ++k)
        ExpectVertex(box.m_vertices[k], k & 1 ? 1 : -1, k & 2 ? 1 : -1, k & 4 ? 1 : -1, 0, "box " + std::to_string(k));
}

// Every edge is met once in each direction (a closed, consistently wound
// surface), and every face points away from a point inside the volume. The
// tube's halves are first pulled apart along y by their w, as its light
// stretches them, so its cylinder has area.
TEST(LightMesh, GeneratedSurfacesAreClosedAndFaceOutwards)
{
    for (const SMeshCase& c : Meshes)
    {
        const SData data = c.generate();
        const bool tube = std::string(c.name) == "tube";
        // The spot's tip is at the origin, so the planes of its side faces pass through that point
        // and their dot products would be 0, which counts as inward. A point further up the axis
        // lies strictly inside.
        const SVec inside = std::string(c.name) == "spot" ? SVec{0, 0.7, 0} : SVec{0, 0, 0};
        // Counts directed edges: (a, b) and (b, a) are separate keys, which is what lets the check
        // below see the winding.
        std::map<std::pair<uint32_t, uint32_t>, int> edges;
        uint32_t inward = 0;
        for (uint32_t i = 0; i < data.m_indices.Count(); i += 3)
        {
            SVec v[3];
            for (uint32_t k = 0; k < 3; ++k)
            {
                const uint32_t a = data.m_indices[i + k];
                const uint32_t b = data.m_indices[i + (k + 1) % 3];
                ++edges[{a, b}];
                const SimplePos4Vertex& p = data.m_vertices[a];
                // A vertex moves by its w, so the tube's lower half goes down by 1 and its upper
                // half up by 1. Unmoved, the two rings at height 0 coincide and the triangles
                // between them have a zero normal.
                v[k] = {p.x, p.y + (tube ? p.w : 0.0f), p.z};
            }
            const SVec normal = (v[1] - v[0]).Cross(v[2] - v[0]);
            const SVec centre = {(v[0].x + v[1].x + v[2].x) / 3, (v[0].y + v[1].y + v[2].y) / 3,
                                 (v[0].z + v[1].z + v[2].z) / 3};
            // A dot product of 0 counts as a failure too, so triangles without area are caught
            // along with flipped ones.
            if (normal.Dot(centre - inside) <= 0)
                ++inward;
        }
        EXPECT_EQ(inward, 0u) << c.name;
        for (const auto& [edge, count] : edges)
        {
            // A count of 2 means that two triangles run along the edge in the same direction: one
            // of them is flipped or repeated. A missing twin, checked next, means a hole.
            EXPECT_EQ(count, 1) << c.name << " edge " << edge.first << "-" << edge.second;
            EXPECT_EQ(edges.count({edge.second, edge.first}), 1u)
                << c.name << " edge " << edge.first << "-" << edge.second << " has no twin";
        }
    }
}

// The ring-by-ring order the meshes are built in misses about two vertices
// per vertex on the cache model; the optimiser's order stays under 1.2.
TEST(LightMesh, GeneratedTrianglesAreInTheOptimisersOrder)
{
    for (const SMeshCase& c : Meshes)
    {
        const SData data = c.generate();
        // The cost function takes 32-bit indices, while the mesh holds 16-bit ones, hence the
        // widened copy.
        std::vector<uint32_t> indices(data.m_indices.Data(), data.m_indices.Data() + data.m_indices.Count());
        const uint32_t cost = GetCacheCost(indices.data(), static_cast<uint32_t>(indices.size() / 3));
        // The limit grows with the mesh: fewer than 136.8 misses for the 114 vertices of the point
        // mesh.
        EXPECT_LT(cost, 1.2 * data.m_vertices.Count()) << c.name;
    }
}

// Returns the cache image of a mesh as a standard vector, which the tests can cut, extend and
// patch.
std::vector<uint8_t> Image(const SData& data)
{
    TDynArray<uint8_t> bytes;
    CLightMesh::WriteCache(data.m_vertices.Data(), data.m_vertices.Count(), data.m_indices.Data(),
                           data.m_indices.Count(), data.m_boundingScale, bytes);
    return std::vector<uint8_t>(bytes.Data(), bytes.Data() + bytes.Count());
}

// Reads a value at a byte offset by copying it, so the offset needs no alignment. The caller keeps
// offset + sizeof(T) within the image.
template <class T>
T At(const std::vector<uint8_t>& bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

TEST(LightMeshCache, ImageHoldsCountsVerticesIndicesAndScaleAndReadsBack)
{
    const SData box = CLightMesh::GenerateBox();
    const std::vector<uint8_t> bytes = Image(box);
    // Two 4-byte counts, 16 bytes per vertex, 2 per index and a 4-byte scale: 8 + 128 + 72 + 4 =
    // 212 bytes.
    ASSERT_EQ(bytes.size(), 8u + 16 * 8 + 2 * 36 + 4);
    EXPECT_EQ(At<uint32_t>(bytes, 0), 8u);
    EXPECT_EQ(At<float>(bytes, 4 + 16 * 7), 1.0f);      // vertex 7's x
    EXPECT_EQ(At<float>(bytes, 4 + 16 * 7 + 12), 0.0f); // and its w
    // The index count follows the vertices, at byte 132 here, so a reader can find it only by way
    // of the vertex count. The indices start at 136 and the scale is at 208.
    EXPECT_EQ(At<uint32_t>(bytes, 4 + 16 * 8), 36u);
    EXPECT_EQ(At<uint16_t>(bytes, 8 + 16 * 8 + 2 * 35), box.m_indices[35]);
    EXPECT_EQ(At<float>(bytes, 8 + 16 * 8 + 2 * 36), 0.0f);

    for (const SMeshCase& c : Meshes)
    {
        const SData data = c.generate();
        const std::vector<uint8_t> image = Image(data);
        SData read;
        const char* reason = nullptr;
        ASSERT_TRUE(CLightMesh::ReadCache(image.data(), image.size(), read, &reason)) << c.name << ": " << reason;
        ASSERT_EQ(read.m_vertices.Count(), data.m_vertices.Count()) << c.name;
        ASSERT_EQ(read.m_indices.Count(), data.m_indices.Count()) << c.name;
        // Bytes are compared instead of values, so even a zero that changed its sign on the way
        // would show.
        EXPECT_EQ(std::memcmp(read.m_vertices.Data(), data.m_vertices.Data(), 16 * data.m_vertices.Count()), 0)
            << c.name;
        EXPECT_EQ(std::memcmp(read.m_indices.Data(), data.m_indices.Data(), 2 * data.m_indices.Count()), 0) << c.name;
        EXPECT_EQ(read.m_boundingScale, data.m_boundingScale) << c.name;
    }
}

// A triangle over three vertices, scale 2.5, as the file would hold it.
std::vector<uint8_t> Triangle(uint32_t vertexCount, std::vector<uint16_t> indices)
{
    // The arguments are not checked and WriteCache stores them as given, which is how the refusal
    // test gets images with a bad index or a bad index count but a correct size. Each vertex has
    // its own number as x.
    SData data;
    for (uint32_t i = 0; i < vertexCount; ++i)
        data.m_vertices.PushBack(SimplePos4Vertex{static_cast<float>(i), 0, 0, 0});
    for (uint16_t index : indices)
        data.m_indices.PushBack(index);
    data.m_boundingScale = 2.5f;
    return Image(data);
}

TEST(LightMeshCache, ImagesThatDoNotMatchTheirCountsAreRefused)
{
    const std::vector<uint8_t> valid = Triangle(3, {0, 1, 2});
    std::vector<uint8_t> hugeVertexCount = valid;
    const uint32_t huge = 0xFFFFFFFFu;
    std::memcpy(hugeVertexCount.data(), &huge, 4);
    std::vector<uint8_t> hugeIndexCount = valid;
    // With three vertices the index count sits at byte 4 + 48 = 52.
    std::memcpy(hugeIndexCount.data() + 4 + 16 * 3, &huge, 4);
    // The reasons show the order of the checks. An image too small to reach its index count is
    // "shorter than its counts": the 20-byte cut declares three vertices and would need 56 bytes.
    // Once both counts are readable, the total must match exactly, so 65 or 67 bytes instead of 66
    // give the size message. Only an image of the right size has its index count and its indices
    // looked at.
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"empty", {}, "shorter than its counts"},
        {"three bytes", {3, 0, 0}, "shorter than its counts"},
        {"cut in the vertices", std::vector<uint8_t>(valid.begin(), valid.begin() + 20), "shorter than its counts"},
        {"scale cut short", std::vector<uint8_t>(valid.begin(), valid.end() - 1),
         "size differs from what its counts declare"},
        {"a byte too many",
         [&]
         {
             auto b = valid;
             b.push_back(0);
             return b;
         }(),
         "size differs from what its counts declare"},
        {"vertex count past the file", hugeVertexCount, "shorter than its counts"},
        {"index count past the file", hugeIndexCount, "size differs from what its counts declare"},
        {"four indices", Triangle(3, {0, 1, 2, 0}), "index count not a multiple of 3"},
        {"index equal to the vertex count", Triangle(3, {0, 1, 3}), "an index past its vertices"},
        {"no vertices", Triangle(0, {0, 0, 0}), "an index past its vertices"},
    };
    for (const auto& c : cases)
    {
        SData out;
        // A marker that none of the images contain (theirs is 2.5): if it is still there
        // afterwards, the refusal wrote nothing to the output.
        out.m_boundingScale = 7.0f;
        const char* reason = nullptr;
        EXPECT_FALSE(CLightMesh::ReadCache(c.bytes.data(), c.bytes.size(), out, &reason)) << c.name;
        EXPECT_STREQ(reason, c.reason) << c.name;
        EXPECT_EQ(out.m_vertices.Count(), 0u) << c.name;
        EXPECT_EQ(out.m_boundingScale, 7.0f) << c.name;
    }

    // The unmodified image must be accepted, which shows that the refusals above come from the
    // changes made to it.
    SData out;
    const char* reason = nullptr;
    ASSERT_TRUE(CLightMesh::ReadCache(valid.data(), valid.size(), out, &reason));
    EXPECT_EQ(out.m_vertices[2].x, 2.0f);
    EXPECT_EQ(out.m_boundingScale, 2.5f);
}

// Refused and missing files leave the mesh as it was (Load reaches the
// device only for a file it takes).
TEST(LightMeshCache, LoadLogsARefusedFileAndKeepsTheMesh)
{
    // The process id keeps test programs that run at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::path(testing::TempDir()) / ("light_mesh_test_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string broken = (folder / "broken.qzlm").string();
    const std::vector<uint8_t> bytes = Triangle(3, {0, 1, 3});
    FILE* file = std::fopen(broken.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);

    CLightMesh mesh;
    // Values that differ from those in the file (3 vertices, scale 2.5), so a partial load would
    // show at the end.
    mesh.m_vertexCount = 5;
    mesh.m_boundingScale = 1.5f;
    {
        CScopedRecordingLog log;
        EXPECT_FALSE(mesh.Load(String(broken.c_str())));
        ASSERT_EQ(log.m_messages.size(), 1u);
        EXPECT_EQ(log.m_messages[0].m_priority, LOG_WARNING);
        EXPECT_EQ(log.m_messages[0].m_text,
                  "CLightMesh: cache file " + broken + " refused: an index past its vertices\n");
    }
    {
        // A new recorder, so the warning of the first load does not count here. A missing file is
        // a normal case and is not logged, unlike a refused one.
        CScopedRecordingLog log;
        EXPECT_FALSE(mesh.Load(String((folder / "missing.qzlm").string().c_str())));
        EXPECT_TRUE(log.m_messages.empty());
    }
    EXPECT_EQ(mesh.m_vertexCount, 5u);
    EXPECT_EQ(mesh.m_boundingScale, 1.5f);
    // Still without a buffer: neither failed load got as far as creating one.
    EXPECT_EQ(mesh.m_indexBuffer.GetBuffer(), nullptr);
    std::filesystem::remove_all(folder);
}
} // namespace
} // namespace LightMeshTest
