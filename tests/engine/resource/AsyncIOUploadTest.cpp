// The loader's uploads as the render side receives them: the bytes of raw
// mesh files, whole texture files, thumbnails and user images, on the test
// thread and on the loader's own thread, each handed over with the load it
// was made for.
#include "engine/resource/ThumbPath.h"
#include "platform/steam/UsersSteam.h"
#include "tests/support/TestUserService.h"
#include "tests/engine/resource/AsyncIOFixture.h"

#include <vector>

namespace
{
using AsyncIOUpload = CAsyncIOTest;

// The bytes follow from position and seed alone, so a test can build the expected data again
// instead of keeping it. Seed 3 gives 3, 16, 29 and so on, wrapping at 256; two seeds below 256
// differ at every position, so mixed up files cannot compare equal.
std::string Pattern(size_t size, unsigned seed)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(i * 13 + seed);
    return bytes;
}

TEST_F(AsyncIOUpload, GeometryUploadsHoldTheFilesDataOrNothing)
{
    // Four vertices of 32 bytes make the 128 vertex bytes the stubs ask for, and six indices of
    // two bytes make the 12 index bytes.
    const std::string vertices = Pattern(4 * 32, 3);
    const std::string indices = Pattern(6 * 2, 5);
    AddFile("mesh.qzm", std::string(16, 'h') + vertices + indices);
    AddFile("skinned.raw", vertices + indices);
    // The two short files fail at different points: this one has 100 of its 128 vertex bytes,
    // while the next has all its vertices but 4 of 12 index bytes.
    AddFile("short.qzm", std::string(16, 'h') + vertices.substr(0, 100));
    AddFile("noindex.qzm", std::string(16, 'h') + vertices + indices.substr(0, 4));
    // Served newest first: the complete meshes fill the scratch block before
    // the short ones are read into it.
    m_loader->AddGeometryOp(Geometry(4, "noindex.qzm", 128, 12));
    m_loader->AddGeometryOp(Geometry(3, "short.qzm", 128, 12));
    m_loader->AddGeometryOp(Geometry(2, "skinned.raw", 128, 12, VF_SKINNED));
    m_loader->AddGeometryOp(Geometry(1, "mesh.qzm", 128, 12));
    // One round serves all four. Geometry 3 fails on its vertices, before an upload exists.
    // Geometry 4 already has an upload for its vertices when the indices fall short, so that one
    // has to be destroyed.
    m_loader->Update();
    // Half a mesh is destroyed on the loader thread, before completion.
    EXPECT_EQ(m_render.UploadsDestroyed(), std::vector<std::string>{"geometry 4 upload"});
    m_loader->TickCompletedOps();
    for (uint16_t index : {1, 2})
    {
        const auto done = m_render.GeometryDone(index);
        ASSERT_EQ(done.size(), 1u) << index;
        const SFakeGeometryUpload* upload = done[0]->m_upload.get();
        ASSERT_NE(upload, nullptr) << index;
        EXPECT_EQ(upload->m_index, index);
        // The mesh file is read from byte 16 and the skinned one from byte 0, so equal vertices in
        // both show that the header was skipped for the right format.
        EXPECT_EQ(upload->m_vertexFormat, index == 2 ? VF_SKINNED : VF_MESH);
        EXPECT_EQ(upload->m_vertexStride, 32u);
        EXPECT_TRUE(upload->m_vertices == vertices) << index;
        EXPECT_TRUE(upload->m_indices == indices) << index;
    }
    for (uint16_t index : {3, 4})
    {
        const auto done = m_render.GeometryDone(index);
        ASSERT_EQ(done.size(), 1u) << index;
        EXPECT_EQ(done[0]->m_upload, nullptr) << index << ": stale scratch bytes must not be uploaded";
    }
    // Geometry 3 was queued after geometry 4 and is served before it, hence this order of the
    // warnings.
    const std::vector<std::string> expected = {"FAILED to read geometry data (short.qzm): 100 of 128 bytes\n",
                                               "FAILED to read geometry data (noindex.qzm): 4 of 12 bytes\n"};
    EXPECT_EQ(Logged(LOG_WARNING), expected);
}

TEST_F(AsyncIOUpload, FilesGoWholeAndUserImagesRawAtTheirSize)
{
    // A file exactly as large as 512 x 256 raw pixels is still a file.
    const std::string sized = Pattern(512 * 256 * 4, 7);
    AddFile("data\\textures\\sized.dds", sized);
    const std::string skipped = Pattern(300, 8);
    AddFile("data\\textures\\skipped.dds", skipped);
    char thumb[1024];
    ASSERT_TRUE(RUtils::GetThumbPath(thumb, sizeof(thumb), "data\\textures\\rock.dds"));
    const std::string thumbnail = Pattern(200, 9);
    AddFile(thumb, thumbnail);
    // Both files exist, so a loader that opened the wrong one would succeed without a warning, and
    // the comparison of the bytes would show it.
    AddFile("data\\textures\\rock.dds", "the full file, not read for the thumbnail");
    const std::string avatar = Pattern(32 * 32 * 4, 1);
    const std::string banner = Pattern(512 * 256 * 4, 2);
    const CTestUserService avatars;
    ASSERT_TRUE(avatars.IsStarted());
    ASSERT_TRUE(avatars.Add(501, 32, 32, std::vector<uint8_t>(avatar.begin(), avatar.end())));
    ASSERT_TRUE(avatars.Add(502, 512, 256, std::vector<uint8_t>(banner.begin(), banner.end())));
    // The requester takes a hold on each image before asking for it, and the loader releases that
    // hold once it has uploaded the pixels.
    GUsers.AcquireHandle(501);
    GUsers.AcquireHandle(502);

    // The rows refer to the strings above instead of copying them, so those must outlive the
    // table. A user image of -1 means that the texture comes from its file.
    const struct
    {
        STextureStub m_stub;
        bool m_file;
        unsigned m_width; // user images only
        unsigned m_height;
        uint8_t m_mipSkip; // files only
        const std::string& m_bytes;
    } rows[] = {
        {Texture(1, "data\\textures\\sized.dds"), true, 0, 0, 0, sized},
        {Texture(2, "data\\textures\\skipped.dds", false, -1, 2), true, 0, 0, 2, skipped},
        {Texture(3, "data\\textures\\rock.dds", true), true, 0, 0, 0, thumbnail},
        {Texture(4, "avatar", false, 501), false, 32, 32, 0, avatar},
        {Texture(5, "banner", false, 502), false, 512, 256, 0, banner},
    };
    for (const auto& row : rows)
    {
        m_loader->AddTextureOp(row.m_stub);
        // Each row is served and collected before the next is queued, so a load always finds free
        // slots.
        m_loader->Update();
        m_loader->TickCompletedOps();
        const auto done = m_render.TexturesDone(row.m_stub.m_index);
        ASSERT_EQ(done.size(), 1u) << row.m_stub.m_path;
        EXPECT_EQ(done[0]->m_thumbnail, row.m_stub.m_thumbnail) << row.m_stub.m_path;
        const SFakeTextureUpload* upload = done[0]->m_upload.get();
        ASSERT_NE(upload, nullptr) << row.m_stub.m_path;
        EXPECT_EQ(upload->m_index, row.m_stub.m_index);
        EXPECT_EQ(upload->m_file, row.m_file) << row.m_stub.m_path;
        EXPECT_EQ(upload->m_width, row.m_width) << row.m_stub.m_path;
        EXPECT_EQ(upload->m_height, row.m_height) << row.m_stub.m_path;
        EXPECT_EQ(upload->m_mipSkip, row.m_mipSkip) << row.m_stub.m_path;
        EXPECT_TRUE(upload->m_bytes == row.m_bytes) << row.m_stub.m_path;
    }
    EXPECT_TRUE(Logged(LOG_WARNING).empty());
    // The loader gave the user images back.
    void* data = nullptr;
    unsigned size = 0;
    // The handles have no data left once their last holder is gone, and the hold taken above was
    // the last. The user service is still alive here, so the failure comes from the release.
    EXPECT_FALSE(GUsers.GetHandleData(501, data, size));
    EXPECT_FALSE(GUsers.GetHandleData(502, data, size));
}

TEST_F(AsyncIOUpload, TheLoaderThreadHandsEachUploadToItsOwnLoad)
{
    for (uint16_t i = 0; i < 20; ++i)
    {
        // Textures use seeds 0 to 19 and meshes 100 to 119, so no two of the forty files hold the
        // same pattern.
        AddFile("data\\textures\\t" + std::to_string(i) + ".dds", Pattern(64, i));
        AddFile("m" + std::to_string(i) + ".qzm", std::string(16, 'h') + Pattern(64, 100 + i));
    }
    // The thread starts before the requests, so loads run while others are still being queued.
    // Texture and geometry share their indices here and must be kept apart by kind.
    m_loader->Init();
    for (uint16_t i = 0; i < 20; ++i)
    {
        m_loader->AddTextureOp(Texture(i, "data\\textures\\t" + std::to_string(i) + ".dds"));
        m_loader->AddGeometryOp(Geometry(i, "m" + std::to_string(i) + ".qzm", 64));
    }
    // Twenty textures and twenty meshes. Setting the count after queuing is early enough, because
    // completions lower it in TickCompletedOps, which this thread has not called yet.
    m_render.m_loadsInFlight = 40;
    ASSERT_TRUE(WaitFor(
        [&]
        {
            // Collecting inside the wait also frees slots, so the loader can go on even if the
            // requests outnumber them.
            m_loader->TickCompletedOps();
            return m_render.m_loadsInFlight == 0;
        }));
    // The order of completion depends on the timing of the threads, so results are looked up by
    // index. A size of one shows that each load completed exactly once.
    for (uint16_t i = 0; i < 20; ++i)
    {
        const auto texture = m_render.TexturesDone(i);
        ASSERT_EQ(texture.size(), 1u) << i;
        ASSERT_NE(texture[0]->m_upload, nullptr) << i;
        EXPECT_EQ(texture[0]->m_upload->m_index, i);
        EXPECT_TRUE(texture[0]->m_upload->m_bytes == Pattern(64, i)) << i;
        const auto geometry = m_render.GeometryDone(i);
        ASSERT_EQ(geometry.size(), 1u) << i;
        ASSERT_NE(geometry[0]->m_upload, nullptr) << i;
        EXPECT_EQ(geometry[0]->m_upload->m_index, i);
        EXPECT_TRUE(geometry[0]->m_upload->m_vertices == Pattern(64, 100 + i)) << i;
    }
}
} // namespace
