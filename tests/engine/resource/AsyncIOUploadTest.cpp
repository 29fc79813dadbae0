// The loader's uploads on the device: geometry buffers from raw mesh files,
// textures decoded from files or taken raw from user images, on the test
// thread and on the loader's own thread under the shared context.
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/GLObjects.h"
#include "engine/resource/ThumbPath.h"
#include "platform/steam/UsersSteamStandIn.h"
#include "tests/engine/render/GLDeviceFixture.h"
#include "tests/engine/resource/AsyncIOFixture.h"
#include "tests/engine/resource/ImageTestSupport.h"

#include <GL/glew.h>

#include <vector>

namespace
{
class AsyncIOUpload : public CAsyncIOTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(GLDeviceEnvironment::Started()) << "no OpenGL device";
        CAsyncIOTest::SetUp();
    }
};

std::string Pattern(size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 13 + seed);
    return bytes;
}

std::string ReadBuffer(const GLBuffer* buffer, size_t size)
{
    CGLContextGrab grab;
    std::string bytes(size, '\0');
    GLBindBuffer(buffer, buffer->m_target);
    glGetBufferSubData(buffer->m_target, 0, static_cast<GLsizeiptr>(size), bytes.data());
    GLBindBuffer(nullptr, buffer->m_target);
    return bytes;
}

std::string ReadTexture(const GLTexture* texture)
{
    CGLContextGrab grab;
    std::string bytes(static_cast<size_t>(texture->m_width) * texture->m_height * 4, '\0');
    GLBindBuffer(nullptr, GL_PIXEL_UNPACK_BUFFER);
    glBindTexture(GL_TEXTURE_2D, texture->m_name);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return bytes;
}

const SLoadedGeometryRecord* GeometryRecord(uint16_t index)
{
    for (const SLoadedGeometryRecord& record : GRender.m_loadedGeometry)
    {
        if (record.m_index == index)
            return &record;
    }
    return nullptr;
}

TEST_F(AsyncIOUpload, GeometryBuffersHoldTheFilesDataOrNothing)
{
    const std::string vertices = Pattern(4 * 32, 3);
    const std::string indices = Pattern(6 * 2, 5);
    AddFile("mesh.qzm", std::string(16, 'h') + vertices + indices);
    AddFile("skinned.raw", vertices + indices);
    AddFile("short.qzm", std::string(16, 'h') + vertices.substr(0, 100));
    AddFile("noindex.qzm", std::string(16, 'h') + vertices + indices.substr(0, 4));
    // Served newest first: the complete meshes fill the scratch block before
    // the short ones are read into it.
    m_loader->AddGeometryOp(Geometry(4, "noindex.qzm", 128, 12));
    m_loader->AddGeometryOp(Geometry(3, "short.qzm", 128, 12));
    m_loader->AddGeometryOp(Geometry(2, "skinned.raw", 128, 12, VF_SKINNED));
    m_loader->AddGeometryOp(Geometry(1, "mesh.qzm", 128, 12));
    m_loader->Update();
    m_loader->TickCompletedOps();
    for (uint16_t index : {1, 2})
    {
        const SLoadedGeometryRecord* record = GeometryRecord(index);
        ASSERT_NE(record, nullptr) << index;
        ASSERT_TRUE(record->m_ready) << index;
        EXPECT_EQ(ReadBuffer(record->m_vertexBuffer.GetBuffer(0), vertices.size()), vertices) << index;
        EXPECT_EQ(ReadBuffer(record->m_indexBuffer.GetBuffer(), indices.size()), indices) << index;
    }
    for (uint16_t index : {3, 4})
    {
        const SLoadedGeometryRecord* record = GeometryRecord(index);
        ASSERT_NE(record, nullptr) << index;
        EXPECT_FALSE(record->m_ready) << index << ": stale scratch bytes must not be uploaded";
        EXPECT_EQ(record->m_vertexBuffer.GetBuffer(0), nullptr) << index;
        EXPECT_EQ(record->m_indexBuffer.GetBuffer(), nullptr) << index;
    }
    const std::vector<std::string> expected = {"FAILED to read geometry data (short.qzm): 100 of 128 bytes\n",
                                               "FAILED to read geometry data (noindex.qzm): 4 of 12 bytes\n"};
    EXPECT_EQ(Logged(LOG_WARNING), expected);
}

TEST_F(AsyncIOUpload, FilesAreDecodedAndUserImagesTakenRawAtTheirSize)
{
    // A DDS file of exactly 512 x 256 x 4 bytes, of an RGBA8 texture.
    std::string dds = ImageFixtures::DDSFile(ImageFixtures::DDSUncompressed(true, 8, 8), 8 * 8 * 4);
    dds.resize(0x80000, '\0');
    AddFile("data\\textures\\sized.dds", dds);
    char thumb[1024];
    ASSERT_TRUE(RUtils::GetThumbPath(thumb, sizeof(thumb), "data\\textures\\rock.dds"));
    AddFile(thumb, ImageFixtures::DDSFile(ImageFixtures::DDSUncompressed(true, 4, 2), 4 * 2 * 4));
    const std::string avatar = Pattern(32 * 32 * 4, 1);
    const std::string banner = Pattern(512 * 256 * 4, 2);
    GUsers.SetPlatformImage(501, 32, 32, std::vector<uint8_t>(avatar.begin(), avatar.end()));
    GUsers.SetPlatformImage(502, 512, 256, std::vector<uint8_t>(banner.begin(), banner.end()));
    GUsers.AcquireHandle(501);
    GUsers.AcquireHandle(502);

    const struct
    {
        STextureStub m_stub;
        unsigned m_width;
        unsigned m_height;
        const std::string* m_pixels; // null: not compared
    } rows[] = {
        {Texture(1, "data\\textures\\sized.dds"), 8, 8, nullptr},
        {Texture(2, "data\\textures\\rock.dds", true), 4, 2, nullptr},
        {Texture(3, "avatar", false, 501), 32, 32, &avatar},
        {Texture(4, "banner", false, 502), 512, 256, &banner},
    };
    for (const auto& row : rows)
    {
        m_loader->AddTextureOp(row.m_stub);
        m_loader->Update();
        m_loader->TickCompletedOps();
        ASSERT_FALSE(GRender.m_loadedTextures.Empty());
        const SLoadedTextureRecord& record = GRender.m_loadedTextures.Back();
        EXPECT_EQ(record.m_index, row.m_stub.m_index);
        EXPECT_EQ(record.m_streamed, row.m_stub.m_thumbnail);
        const GLTexture* texture = record.m_texture.GetTexture();
        ASSERT_NE(texture, nullptr) << row.m_stub.m_path;
        EXPECT_EQ(texture->m_width, row.m_width) << row.m_stub.m_path;
        EXPECT_EQ(texture->m_height, row.m_height) << row.m_stub.m_path;
        if (row.m_pixels)
        {
            EXPECT_TRUE(ReadTexture(texture) == *row.m_pixels) << row.m_stub.m_path;
        }
    }
    EXPECT_TRUE(Logged(LOG_WARNING).empty());
    // The loader gave the user images back.
    void* data = nullptr;
    unsigned size = 0;
    EXPECT_FALSE(GUsers.GetHandleData(501, data, size));
    EXPECT_FALSE(GUsers.GetHandleData(502, data, size));
    GUsers.RemovePlatformImage(501);
    GUsers.RemovePlatformImage(502);
}

TEST_F(AsyncIOUpload, TheLoaderThreadUploadsUnderTheSharedContext)
{
    AddFile("data\\textures\\a.dds", ImageFixtures::DDSFile(ImageFixtures::DDSUncompressed(true, 16, 8), 16 * 8 * 4));
    AddFile("mesh.qzm", std::string(16, 'h') + Pattern(64, 9));
    m_loader->Init();
    for (uint16_t i = 0; i < 20; ++i)
    {
        m_loader->AddTextureOp(Texture(i, "data\\textures\\a.dds"));
        m_loader->AddGeometryOp(Geometry(i, "mesh.qzm", 64));
    }
    GRender.m_loadsInFlight = 40;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            m_loader->TickCompletedOps();
            return GRender.m_loadsInFlight == 0;
        }));
    ASSERT_EQ(GRender.m_loadedTextures.Count(), 20u);
    for (const SLoadedTextureRecord& record : GRender.m_loadedTextures)
    {
        ASSERT_NE(record.m_texture.GetTexture(), nullptr);
        EXPECT_EQ(record.m_texture.GetTexture()->m_width, 16u);
        EXPECT_EQ(record.m_uploadedBytes, 16u * 8u * 4u);
    }
    for (const SLoadedGeometryRecord& record : GRender.m_loadedGeometry)
        EXPECT_TRUE(record.m_ready);
}
} // namespace
