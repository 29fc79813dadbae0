// The render side of resources: the neutral answers while no renderer is
// installed, which side is reached as sides come and go, and the loader's
// uploads and completions as a recording render side sees them.
#include "engine/resource/AsyncIO.h"
#include "engine/resource/MaterialBuffers.h"
#include "engine/resource/ResourceRender.h"
#include "engine/resource/ShaderRes.h"
#include "engine/resource/TextureRes.h"
#include "tests/engine/resource/ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Records each call as "<what> <index> <bytes>"; makes nothing.
class CRecordingRender final : public CResourceRenderNone
{
public:
    // The bytes are recorded as text, so an event shows exactly which span of the file the loader
    // passed on. Test files therefore hold printable data, with a different letter for each part.
    void UploadVertices(SAsyncGeometryOp& op, const void* vertices) override
    {
        Record("vertices", op.m_index, vertices, op.m_vertexBytes);
    }
    void UploadIndices(SAsyncGeometryOp& op, const uint16_t* indices) override
    {
        Record("indices", op.m_index, indices, op.m_indexBytes);
    }
    void UploadTexturePixels(SAsyncTextureOp& op, unsigned, unsigned, const void* pixels, unsigned size) override
    {
        Record("pixels", op.m_index, pixels, size);
    }
    void UploadTextureFile(SAsyncTextureOp& op, const void* file, unsigned size) override
    {
        Record("file", op.m_index, file, size);
    }
    void DestroyUploads(SAsyncGeometryOp& op) override { Record("destroy geometry", op.m_index); }
    void DestroyUploads(SAsyncTextureOp& op) override { Record("destroy texture", op.m_index); }
    void OnGeometryOpCompleted(SAsyncGeometryOp& op) override { Record("geometry done", op.m_index); }
    void OnTextureOpCompleted(SAsyncTextureOp& op) override { Record("texture done", op.m_index); }

    void Record(const char* what, uint16_t index, const void* bytes = nullptr, unsigned size = 0)
    {
        std::string event = std::string(what) + " " + std::to_string(index);
        // Destroy and completion events pass no bytes and stay at two words. The size is given
        // explicitly because file data has no terminating zero.
        if (bytes)
            event += " " + std::string(static_cast<const char*>(bytes), size);
        m_events.push_back(event);
    }

    // One list for geometry and textures alike, so a test can check the order of calls across both
    // kinds.
    std::vector<std::string> m_events;
};

using ResourceRenderTest = CResourceTest;

TEST_F(ResourceRenderTest, WithoutARenderSideNothingIsMadeOrFound)
{
    AddTexture("rock", "data/rock.dds");
    CTextureRes texture(CProbeRes::MakePath("rock"));
    ASSERT_TRUE(texture.Create());
    // Loading without a renderer is not an error: Create has succeeded from the file alone, and
    // GPULoad leaves the texture with render object 0, which stands for none. GPUUnload then has
    // to cope with nothing to release.
    texture.GPULoad();
    EXPECT_EQ(texture.GetRenderObjectIndex(), 0);
    EXPECT_EQ(texture.GetWidth(), 0u);
    EXPECT_EQ(texture.GetType(), 0);
    texture.GPUUnload();

    // No shader code is cached: the source file alone decides, and no object
    // is made.
    AddFile("data/shaders/lit.hlsl");
    // Only the part before the double slash names the source file, so lit//A is found through
    // lit.hlsl while unlit//A has no file to match.
    CShaderRes withSource(CProbeRes::MakePath("lit//A"));
    CShaderRes withoutSource(CProbeRes::MakePath("unlit//A"));
    EXPECT_TRUE(withSource.Create());
    EXPECT_FALSE(withoutSource.Create());
    withSource.GPULoad();
    EXPECT_FALSE(withSource.IsShaderLoaded());

    auto buffers = std::make_unique<CMaterialBufferManager>();
    buffers->Init();
    EXPECT_EQ(buffers->GetBufferObject(), 0);
    buffers->Upload(true);
    // Upload leaves the buffers marked as up to date even though no buffer object exists to
    // receive the data.
    EXPECT_FALSE(buffers->IsDirty());
    buffers->Shutdown();
}

TEST_F(ResourceRenderTest, TheInstalledSideIsReachedUntilItTakesItselfAway)
{
    // The neutral side is recognised by its address, so it has to be fetched before the first
    // Install.
    IResourceRender& neutral = ResourceRender();
    CRecordingRender first, second;
    GResourceRender.Install(first);
    EXPECT_EQ(&ResourceRender(), &first);
    GResourceRender.Uninstall(second);
    EXPECT_EQ(&ResourceRender(), &first) << "a side that is not installed takes nothing away";
    GResourceRender.Install(second);
    EXPECT_EQ(&ResourceRender(), &second);
    // Installed sides do not stack. first was replaced by second, so taking second away leads back
    // to the neutral side and not to first.
    GResourceRender.Uninstall(second);
    EXPECT_EQ(&ResourceRender(), &neutral);
    GResourceRender.Install(first);
    // Reset removes the installed side without being told which one it is, unlike Uninstall, which
    // ignores a side that is not the current one.
    GResourceRender.Reset();
    EXPECT_EQ(&ResourceRender(), &neutral);
}

class ResourceRenderLoader : public CResourceTest
{
protected:
    void SetUp() override
    {
        CResourceTest::SetUp();
        // The recording side is installed before the loader exists, so no call of the loader can
        // reach the neutral side and go unrecorded.
        GResourceRender.Install(m_render);
        m_loader = std::make_unique<CAsyncIO>();
    }

    void TearDown() override
    {
        // The loader goes first, while the recording side is still installed. In the opposite
        // order, anything the loader did while being destroyed would reach a different side.
        m_loader.reset();
        GResourceRender.Uninstall(m_render);
        CResourceTest::TearDown();
    }

    CRecordingRender m_render;
    std::unique_ptr<CAsyncIO> m_loader;
};

TEST_F(ResourceRenderLoader, UploadsAndCompletionsReachTheRenderSide)
{
    const std::string header(16, 'h');
    // A 16-byte header, 8 bytes of vertices and 4 of indices make 28 bytes. The second file has
    // 25, so its vertices can be read in full but its indices are three bytes short.
    AddFile("whole.qzm", header + "VVVVVVVV" + "IIII");
    AddFile("half.qzm", header + "VVVVVVVV" + "I"); // ends inside its indices
    AddFile("wall.dds", "DDS data");
    AddFile("dropped.dds", "dropped data");
    char whole[] = "whole.qzm", half[] = "half.qzm", wall[] = "wall.dds", dropped[] = "dropped.dds";
    // The operation starts with the index that appears in the events; its 8 and 4 are the byte
    // counts of the vertices and the indices.
    m_loader->AddGeometryOp({3, whole, 8, 32, 4, VF_MESH});
    m_loader->AddTextureOp({8, wall, -1, 0, GPU_FORMAT_R8G8B8A8_UNORM, false, 0});
    m_loader->AddTextureOp({9, dropped, -1, 0, GPU_FORMAT_R8G8B8A8_UNORM, false, 0});
    m_loader->Update();
    // Queued only after the first Update, so the events of geometry 4 come after both texture
    // uploads.
    m_loader->AddGeometryOp({4, half, 8, 32, 4, VF_MESH});
    m_loader->Update();
    // The file of texture 9 has already been uploaded by now. Cancelling only marks the load; the
    // upload is destroyed when TickCompletedOps comes to it.
    EXPECT_TRUE(m_loader->CancelTextureOp(9));
    // Completions are reported here and not by Update. Geometry 4 is reported as done too,
    // although its upload broke off. Texture 9 was read before 8 and so comes first in slot order.
    m_loader->TickCompletedOps();

    // Newest first: geometry 3, then texture 9 before 8; then geometry 4,
    // whose vertices go when its indices cannot be read.
    const std::vector<std::string> expected = {
        "vertices 3 VVVVVVVV",
        "indices 3 IIII",
        "file 9 dropped data",
        "file 8 DDS data",
        "vertices 4 VVVVVVVV",
        "destroy geometry 4",
        // Completion in slot order; a cancelled load is destroyed instead.
        "geometry done 3",
        "geometry done 4",
        "destroy texture 9",
        "texture done 8",
    };
    EXPECT_EQ(m_render.m_events, expected);
    // Slot 0 being free again shows that the tick released the slots, including those of the
    // failed and the cancelled load.
    EXPECT_EQ(m_loader->GetFreeGeometryOpSlot(), 0);
    EXPECT_EQ(m_loader->GetFreeTextureOpSlot(), 0);
}
} // namespace
