// The mesh writer: its shapes are closed and face outward, and the files it
// writes on disk are the images it builds in memory.
#include "tools/meshwriter/MeshWriter.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// The unit normal packed by the writer, back in -1..1.
void UnpackNormal(uint32_t packed, float normal[3])
{
    for (int i = 0; i < 3; ++i)
        normal[i] = static_cast<float>((packed >> (10 * i)) & 1023u) / 1023.0f * 2.0f - 1.0f;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

// Every triangle of each shape winds counter-clockwise seen from the side its
// vertex normals point to, and every corner lies on the shape's bounds.
TEST(MeshWriter, ShapesWindOutwardInsideTheirBounds)
{
    const MeshWriter::SMeshData shapes[] = {MeshWriter::MakeBox("Box", 0.5f, "m"),
                                            MeshWriter::MakePlane("Plane", 2.0f, "m")};
    const size_t triangles[] = {12, 2};
    for (size_t s = 0; s < 2; ++s)
    {
        const MeshWriter::SMeshData& mesh = shapes[s];
        ASSERT_EQ(3 * triangles[s], mesh.indices.size());
        EXPECT_EQ(triangles[s], mesh.chunks[0].primCount);
        EXPECT_EQ(mesh.vertices.size(), mesh.chunks[0].numVertices);
        for (size_t t = 0; t < triangles[s]; ++t)
        {
            const float* p[3];
            for (int i = 0; i < 3; ++i)
                p[i] = mesh.vertices.at(mesh.indices[3 * t + i]).m_position;
            const float e1[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
            const float e2[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
            const float cross[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                                    e1[0] * e2[1] - e1[1] * e2[0]};
            float normal[3];
            UnpackNormal(mesh.vertices[mesh.indices[3 * t]].m_normal, normal);
            EXPECT_GT(cross[0] * normal[0] + cross[1] * normal[1] + cross[2] * normal[2], 0.0f) << s << " " << t;
            for (int i = 0; i < 3; ++i)
            {
                for (int axis = 0; axis < 3; ++axis)
                {
                    EXPECT_GE(p[i][axis], mesh.meshes[0].bounds.min[axis]);
                    EXPECT_LE(p[i][axis], mesh.meshes[0].bounds.max[axis]);
                }
            }
        }
    }
}

TEST(MeshWriter, FilesOnDiskAreTheImagesInMemory)
{
    const fs::path folder = fs::temp_directory_path() / ("meshwriter_" + std::to_string(getpid()));
    fs::create_directories(folder);
    MeshWriter::SMeshData mesh = MeshWriter::MakeBox("Box", 1.0f, "crate");
    mesh.setNames = {"summer", "snow"};
    mesh.materials.resize(2);
    ASSERT_TRUE(MeshWriter::WriteMeshFiles(mesh, (folder / "box").string()));
    const std::vector<uint8_t> metabin = MeshWriter::WriteMetabin(mesh), qzm = MeshWriter::WriteQzm(mesh);
    EXPECT_EQ(std::string(metabin.begin(), metabin.end()), ReadFile(folder / "box.metabin"));
    EXPECT_EQ(std::string(qzm.begin(), qzm.end()), ReadFile(folder / "box.qzm"));
    EXPECT_EQ(16 + 24 * sizeof(MeshVertex) + 36 * 2, qzm.size());
    EXPECT_EQ("[MaterialSet]\r\nName = \"summer\"\r\n[MaterialSet]\r\nName = \"snow\"\r\n",
              ReadFile(folder / "box.matset"));

    EXPECT_FALSE(MeshWriter::WriteMeshFiles(mesh, (folder / "missing" / "box").string()));
    fs::remove_all(folder);
}
