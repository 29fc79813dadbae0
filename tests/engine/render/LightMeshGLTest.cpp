// The light-volume meshes on the device: the renderer's common resources
// hold the generated point, spot, tube and box meshes (table entries 3-6
// empty), a valid cache file under "data/meshes/" replaces a generated mesh
// whole, a broken one is logged and the mesh generated, and Save then Load
// gives back the same buffers. Each cache test runs in a folder of its own.
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/GLObjects.h"
#include "tests/support/RenderInternals.h"
#include "tests/core/log/LogTestSupport.h"
#include "tests/engine/render/RendererGLEnvironment.h"
#include "tests/support/ProcessState.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace LightMeshGLTest
{
namespace
{
using SData = CLightMesh::SData;

// Reads a whole buffer back from the device. A null buffer gives an empty vector, so a mesh
// without buffers fails the comparison in ExpectMesh instead of crashing the test.
std::vector<uint8_t> BufferBytes(const GLBuffer* buffer)
{
    if (!buffer)
        return {};
    std::vector<uint8_t> bytes(static_cast<size_t>(buffer->m_size));
    // Held until the function returns, so that it covers every GL call below. The copy-read
    // binding point takes no part in drawing, so the vertex and index bindings stay untouched.
    CGLContextGrab grab;
    glBindBuffer(GL_COPY_READ_BUFFER, buffer->m_name);
    glGetBufferSubData(GL_COPY_READ_BUFFER, 0, buffer->m_size, bytes.data());
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    return bytes;
}

// The mesh's counts, scale and buffer contents are those of data.
void ExpectMesh(const CLightMesh& mesh, const SData& data, const char* what)
{
    EXPECT_EQ(mesh.m_vertexCount, data.m_vertices.Count()) << what;
    EXPECT_EQ(mesh.m_indexCount, data.m_indices.Count()) << what;
    // Exact equality on a float: the scale has to survive the cache file unrounded.
    EXPECT_EQ(mesh.m_boundingScale, data.m_boundingScale) << what;
    EXPECT_EQ(mesh.m_vertexBuffer.GetFormat(), VF_SIMPLE_POS4) << what;
    EXPECT_EQ(mesh.m_vertexBuffer.GetStride(), 16u) << what;
    EXPECT_FALSE(mesh.m_vertexBuffer.IsDynamic()) << what;
    // Compared as raw bytes, 16 for a vertex and 2 for an index. The tetrahedron's 4 vertices and
    // 12 indices make 64 and 24 bytes.
    const auto* vertices = reinterpret_cast<const uint8_t*>(data.m_vertices.Data());
    const auto* indices = reinterpret_cast<const uint8_t*>(data.m_indices.Data());
    EXPECT_EQ(BufferBytes(mesh.m_vertexBuffer.GetBuffer(0)),
              std::vector<uint8_t>(vertices, vertices + 16 * data.m_vertices.Count()))
        << what;
    EXPECT_EQ(BufferBytes(mesh.m_indexBuffer.GetBuffer()),
              std::vector<uint8_t>(indices, indices + 2 * data.m_indices.Count()))
        << what;
}

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    // Opening a file for writing does not create its folder, so this comes first.
    std::filesystem::create_directories(path.parent_path());
    FILE* file = std::fopen(path.string().c_str(), "wb");
    // A failed ASSERT returns from this helper only; the calling test goes on without the file.
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// The bytes of a cache file for this mesh, as WriteCache lays them out. An index out of range is
// written like any other, which is how the broken file below is made.
std::vector<uint8_t> Image(const SData& data)
{
    TDynArray<uint8_t> bytes;
    CLightMesh::WriteCache(data.m_vertices.Data(), data.m_vertices.Count(), data.m_indices.Data(),
                           data.m_indices.Count(), data.m_boundingScale, bytes);
    return std::vector<uint8_t>(bytes.Data(), bytes.Data() + bytes.Count());
}

// A tetrahedron with bounding scale 2.5.
SData Tetrahedron()
{
    // The last vertex has a non-zero fourth component, so losing that component on the way to the
    // buffer would show in the byte comparison.
    SData data;
    for (const SimplePos4Vertex& v : {SimplePos4Vertex{0, 0, 0, 0}, SimplePos4Vertex{1, 0, 0, 0},
                                      SimplePos4Vertex{0, 1, 0, 0}, SimplePos4Vertex{0, 0, 1, 0.5f}})
        data.m_vertices.PushBack(v);
    for (uint16_t index : {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3})
        data.m_indices.PushBack(index);
    data.m_boundingScale = 2.5f;
    return data;
}

TEST(LightMeshGL, CommonResourcesHoldTheGeneratedMeshes)
{
    REQUIRE_RENDERER();
    // The generators run again here and their output is compared byte for byte with the device's
    // buffers, so they must give the same result on each call.
    ExpectMesh(GRender.m_lightMeshes[0], CLightMesh::GeneratePointLight(), "point");
    ExpectMesh(GRender.m_lightMeshes[1], CLightMesh::GenerateSpotlight(), "spot");
    ExpectMesh(GRender.m_lightMeshes[2], CLightMesh::GenerateTubeLight(), "tube");
    // The box is held in a member of its own, outside the table of light meshes.
    ExpectMesh(GRender.m_boxMesh, CLightMesh::GenerateBox(), "box");
    for (int i = 3; i < 7; ++i)
    {
        EXPECT_EQ(GRender.m_lightMeshes[i].m_vertexBuffer.GetBuffer(0), nullptr) << i;
        EXPECT_EQ(GRender.m_lightMeshes[i].m_indexBuffer.GetBuffer(), nullptr) << i;
    }
}

class LightMeshCacheGL : public CProcessStateTest
{
protected:
    void SetUp() override
    {
        CProcessStateTest::SetUp();
        // The process id keeps test processes that run at the same time apart. Tests within one
        // process share the name, so each relies on the removal in TearDown to start with an empty
        // folder.
        m_folder = std::filesystem::path(testing::TempDir()) / ("light_mesh_gl_" + std::to_string(getpid()));
        std::filesystem::create_directories(m_folder);
        // The cache paths are relative to the working directory, so the meshes find only the files
        // that the test puts here.
        ASSERT_EQ(chdir(m_folder.string().c_str()), 0);
    }
    void TearDown() override
    {
        CProcessStateTest::TearDown();
        // A point light cache left behind would be picked up by InitPointLight in a later test.
        std::filesystem::remove_all(m_folder);
    }

    std::filesystem::path m_folder;
};

TEST_F(LightMeshCacheGL, ValidCacheReplacesTheGeneratedMeshAndBrokenOneIsLogged)
{
    REQUIRE_RENDERER();
    const SData tetrahedron = Tetrahedron();
    WriteFile(m_folder / "data/meshes/point_light.qzlm", Image(tetrahedron));
    SData broken = Tetrahedron();
    // Four vertices allow indices 0 to 3, so 4 is the first one out of range. It replaces a 3 and
    // leaves the count at 12, still whole triangles, so only the range check can refuse the file.
    broken.m_indices[5] = 4;
    WriteFile(m_folder / "data/meshes/spot_light.qzlm", Image(broken));

    CLightMesh point, spot, tube;
    // Recording starts just before the three meshes are set up, so the count below covers their
    // messages.
    CScopedRecordingLog log;
    point.InitPointLight();
    spot.InitSpotlight();
    tube.InitTubeLight();
    ExpectMesh(point, tetrahedron, "point from its cache");
    ExpectMesh(spot, CLightMesh::GenerateSpotlight(), "spot generated");
    ExpectMesh(tube, CLightMesh::GenerateTubeLight(), "tube generated");
    // One message for three meshes: the valid file and the tube's absent one must both stay
    // silent, and only the refused file is reported.
    ASSERT_EQ(log.Texts().size(), 1u);
    EXPECT_EQ(log.m_messages[0].m_priority, LOG_WARNING);
    EXPECT_EQ(log.m_messages[0].m_text,
              "CLightMesh: cache file data/meshes/spot_light.qzlm refused: an index past its vertices\n");

    for (CLightMesh* mesh : {&point, &spot, &tube})
    {
        mesh->Release();
        EXPECT_EQ(mesh->m_vertexBuffer.GetBuffer(0), nullptr);
        EXPECT_EQ(mesh->m_indexBuffer.GetBuffer(), nullptr);
    }
}

TEST_F(LightMeshCacheGL, SaveThenLoadGivesBackTheMesh)
{
    REQUIRE_RENDERER();
    // Pairs each Init method with the generator whose output it should upload when there is no
    // cache file.
    const struct
    {
        const char* name;
        void (CLightMesh::*init)();
        SData (*generate)();
    } cases[] = {
        {"tube", &CLightMesh::InitTubeLight, &CLightMesh::GenerateTubeLight},
        {"box", &CLightMesh::InitBox, &CLightMesh::GenerateBox},
    };
    for (const auto& c : cases)
    {
        SData data = c.generate();
        // Save is handed the two arrays but no counts or scale, so the mesh must already hold
        // those of the same shape.
        CLightMesh saved;
        (saved.*c.init)();
        // Both cases use this name, so the box is saved where the tube's file already lies, and
        // the load must give the box.
        String path("saved.qzlm");
        ASSERT_TRUE(saved.Save(path, data.m_vertices.Data(), data.m_indices.Data())) << c.name;

        // Loaded over a mesh that already has buffers: they are replaced.
        CLightMesh loaded;
        loaded.InitPointLight();
        ASSERT_TRUE(loaded.Load(path)) << c.name;
        ExpectMesh(loaded, data, c.name);
        saved.Release();
        loaded.Release();
    }

    CLightMesh missing;
    String path("missing.qzlm");
    EXPECT_FALSE(missing.Load(path));
    // A failed load must not leave a count behind on a mesh that has no buffers.
    EXPECT_EQ(missing.m_vertexCount, 0u);
    // The folder does not exist, so the file cannot be created. The null arrays match the mesh's
    // vertex count of zero.
    String unwritable("no_such_folder/saved.qzlm");
    EXPECT_FALSE(missing.Save(unwritable, nullptr, nullptr));
}
} // namespace
} // namespace LightMeshGLTest
