// The renderer's object tables without a device: slot choice for meshes,
// textures, shaders, streams and constant buffers; what a texture object is
// described as before its data exists; the messages the creating and
// releasing operations post, with the pending counters; full tables; and
// the executors' handling of the messages they run.
//
// Each test works on a renderer of its own (installed as the render side
// while it lives), so the tables start with their default objects only.
#include "tests/support/RenderInternals.h"
#include "tests/engine/render/RenderTestMeshes.h"
#include "engine/resource/GPUFormat.h"
#include "engine/resource/GeometryRes.h"
#include "engine/resource/SkinnedMeshRes.h"
#include "engine/resource/ResourceSystem.h"
#include "engine/resource/ShaderRes.h"
#include "engine/resource/TexInfoCache.h"
#include "engine/resource/TextureRes.h"
#include "platform/steam/UsersSteam.h"
#include "tests/support/TestUserService.h"
#include "tests/engine/resource/ResourceTestSupport.h"
#include "tests/support/PipeMessages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
using SMessage = SPipeMessage;

// Gives each test its own CRender. The operations under test change the tables at once and post
// messages into the write list's pipes. A test then either takes those messages out to inspect
// them, in which case they are not run, or calls RunPipes to let the executors act on them.
class RenderObjects : public CResourceTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes up before the renderer and, in TearDown, goes down after it.
        CResourceTest::SetUp();
        m_render = std::make_unique<CRender>();
    }

    void TearDown() override
    {
        m_render.reset();
        // The test's renderer is gone by now, so the global one is put back as the render side
        // before the base fixture cleans up.
        GResourceRender.Install(GRender);
        CResourceTest::TearDown();
    }

    CRender& R() { return *m_render; }
    void FreshRender()
    {
        // The old renderer is destroyed before the new one is built. Assigning over it directly
        // would construct the new one first and run the old one's destructor last, while the new
        // one is already in place.
        m_render.reset();
        m_render = std::make_unique<CRender>();
    }

    // Empties the pipe as it reads, so a later take returns just what was posted in between, and a
    // message taken here is no longer there for RunPipes.
    static std::vector<SMessage> Take(CPipe& pipe) { return TakePipeMessages(pipe); }
    std::vector<SMessage> TakePreDraw() { return Take(R().GetCurrentRenderList().m_preDrawPipe); }
    std::vector<SMessage> TakePostDraw() { return Take(R().GetCurrentRenderList().m_postDrawPipe); }

    // Hands the write list over and runs its pipes as the render job would,
    // without drawing.
    void RunPipes()
    {
        // After the swap the executors read the list the test has just filled.
        std::swap(R().m_writeListIndex, R().m_readListIndex);
        // This is the new write list, still holding what an earlier frame posted. Resetting before
        // the swap would throw away the messages about to be run.
        R().GetCurrentRenderList().Reset();
        // Pre-draw runs first, so an object created and released within one frame is created
        // before its release is handled.
        R().ProcessPreDrawCmdBuf();
        R().ProcessPostDrawCmdBuf();
    }

    // The table grown to count objects, all in use but the free ones.
    template <class T, uint32_t N>
    static void Shape(TStaticArray<T, N>& table, uint32_t count, const std::vector<uint32_t>& free)
    {
        // The default object in slot 0 is part of the count: Shape(table, 12, ...) leaves slots 0
        // to 11, and the next one appended gets id 12. A table that is already larger is not
        // shrunk.
        while (table.Count() < count)
            table.EmplaceBack();
        for (uint32_t slot : free)
            table[slot].m_flags.Discard();
    }

    // Matches a part of a line, and only among lines of exactly the given priority.
    bool LoggedContaining(eLogSystemPriority priority, const char* text) const
    {
        for (const std::string& line : Logged(priority))
        {
            if (line.find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    std::unique_ptr<CRender> m_render;
};

TEST_F(RenderObjects, EveryTableStartsWithItsPermanentDefaultObject)
{
    // The single entry is the default object in slot 0. Id 0 therefore stands for "no object", and
    // lookups with it give null although the slot exists and is in use.
    EXPECT_EQ(R().m_geometries.Count(), 1u);
    EXPECT_EQ(R().m_textures.Count(), 1u);
    EXPECT_EQ(R().m_shaders.Count(), 1u);
    EXPECT_EQ(R().m_constantBuffers.Count(), 1u);
    EXPECT_TRUE(R().m_textures[0].m_flags.IsInUse()) << "slot 0 is never free";
    EXPECT_EQ(R().FindTextureObject(0), nullptr);
    EXPECT_EQ(R().FindShaderReflection(0), nullptr);
    // The table has one entry, so 7 lies past its end and must be refused rather than indexed.
    EXPECT_EQ(R().FindShaderReflection(7), nullptr) << "a slot never handed out";
    EXPECT_FALSE(R().IsGeometryGPULoaded(0));
}

// Meshes take the first free slot, textures and shaders the last one, when
// the resource's own slot is taken; a resource that never had a slot, or a
// table without a free one, gets a new slot at the end.
TEST_F(RenderObjects, SlotsFollowTheResourcesOwnSlotThenFirstOrLastFree)
{
    struct SCase
    {
        // own is the id the resource carries before the call, with 0 for none; mesh and texture
        // are the ids it must carry afterwards.
        const char* what;
        std::vector<uint32_t> free;
        uint16_t own;
        uint32_t mesh;
        uint32_t texture; // also the shader's
    };
    // In the second row slot 4 is taken, so a mesh goes up to slot 5 while a texture or shader
    // takes 9. In the first row a mesh gets its own slot 5 although 3 is the first free one. With
    // twelve slots and none to reuse, the appended id is 12.
    const SCase cases[] = {
        {"own slot free: loaded again, the old id", {3, 5}, 5, 5, 5},
        {"own slot taken, 5 and 9 free", {5, 9}, 4, 5, 9},
        {"own slot taken, nothing free", {}, 4, 12, 12},
        {"never had a slot: appended though 5 is free", {5}, 0, 12, 12},
    };
    for (const SCase& c : cases)
    {
        // The slots handed out for one row would change which are free for the next, so each row
        // starts from new tables.
        FreshRender();
        Shape(R().m_geometries, 12, c.free);
        Shape(R().m_textures, 12, c.free);
        Shape(R().m_shaders, 12, c.free);

        CTestMesh mesh(4, 6);
        mesh.SetRenderObjectIndex(c.own);
        ASSERT_NE(R().GetNewGeometryObject(mesh), nullptr) << c.what;
        EXPECT_EQ(mesh.GetRenderObjectIndex(), c.mesh) << c.what;

        CTextureRes texture{PathOf("t")};
        texture.SetRenderObjectIndex(c.own);
        ASSERT_NE(R().GetNewTextureObject(texture), nullptr) << c.what;
        EXPECT_EQ(texture.GetRenderObjectIndex(), c.texture) << c.what;

        CShaderRes shader{PathOf("s")};
        shader.SetRenderObjectIndex(c.own);
        // Shaders follow the same rule as textures, so both are checked against the same expected
        // id.
        CShaderObject* object = R().GetNewShaderObject(shader);
        ASSERT_NE(object, nullptr) << c.what;
        EXPECT_EQ(shader.GetRenderObjectIndex(), c.texture) << c.what;
        // The reset must leave the slot marked in use, or the next request could be given the same
        // one.
        EXPECT_TRUE(object->m_flags.IsInUse()) << c.what << ": reset to a default object";
    }
}

TEST_F(RenderObjects, AMeshUnloadedAndLoadedAgainGetsItsOldIdAndItsCPUDataIsDropped)
{
    CTestMesh mesh(4, 6);
    R().CreateGeometry(mesh, String("data\\meshes\\box.qzm"));
    const uint16_t id = mesh.GetRenderObjectIndex();
    ASSERT_NE(id, 0);
    // Leaves a mark in the slot that can show up later: if the second creation did not reset the
    // object, this pointer would still be there.
    R().m_geometries[id].m_vertexData = new uint8_t[16];
    R().DiscardGeometry(id);
    // Drops the queued creation. The release sits in the post-draw pipe, so it is the one RunPipes
    // acts on, and no vertex data is needed.
    TakePreDraw();
    RunPipes();
    EXPECT_FALSE(R().m_geometries[id].m_flags.IsInUse());

    // The mesh still carries its id from the first creation and that slot is free again, so it is
    // reused instead of a new one being appended.
    R().CreateGeometry(mesh, String("data\\meshes\\box.qzm"));
    EXPECT_EQ(mesh.GetRenderObjectIndex(), id);
    EXPECT_EQ(R().m_geometries[id].m_vertexData, nullptr) << "reset to a default object";
    EXPECT_TRUE(R().m_geometries[id].m_flags.IsInUse());
    TakePreDraw();
}

TEST_F(RenderObjects, MeshesAreDescribedByTheirFormatAndPostOneCountedCreation)
{
    struct SCase
    {
        const char* what;
        bool skinned;
        uint32_t vertices, indices;
        uint32_t stride;
        uint8_t format;
    };
    // For the skinned row, 7 vertices of 32 bytes give a capacity of 224 and 12 indices of two
    // bytes give 24. The static row takes its stride from the format table instead.
    const SCase cases[] = {
        {"static mesh", false, 10, 30, GVertexFormatDescArr[VF_MESH].m_stride, VF_MESH},
        {"skinned mesh: fixed stride 32, format 2", true, 7, 12, 32, VF_SKINNED},
    };
    for (const SCase& c : cases)
    {
        // Read anew for each row: the messages are taken and not run, so nothing brings the
        // counter down again between rows.
        const int pending = R().GetTexturesToLoad();
        std::unique_ptr<CGeometryBaseRes> mesh;
        if (c.skinned)
            mesh = std::make_unique<CTestSkinnedMesh>(c.vertices, c.indices);
        else
            mesh = std::make_unique<CTestMesh>(c.vertices, c.indices);
        R().CreateGeometry(*mesh, String("raw"));
        const uint16_t id = mesh->GetRenderObjectIndex();
        ASSERT_NE(id, 0) << c.what;
        const CGeometryObject& object = R().m_geometries[id];
        EXPECT_EQ(object.m_stride, c.stride) << c.what;
        EXPECT_EQ(object.m_capacityBytes, c.stride * c.vertices) << c.what;
        // Indices are 16-bit, two bytes each.
        EXPECT_EQ(object.m_indexBytes, 2 * c.indices) << c.what;
        EXPECT_EQ(object.m_format, c.format) << c.what;
        EXPECT_STREQ(object.m_name.c_str(), "raw") << c.what;
        EXPECT_EQ(R().GetTexturesToLoad(), pending + 1) << c.what;
        // Exactly one message per mesh. It carries the id; the description is already in the table
        // entry for the executor to find.
        const std::vector<SMessage> messages = TakePreDraw();
        ASSERT_EQ(messages.size(), 1u) << c.what;
        EXPECT_EQ(messages[0].m_id, EPDC_CreateGeometry) << c.what;
        EXPECT_EQ(messages[0].U16(0), id) << c.what;
    }
}

TEST_F(RenderObjects, StreamsAlwaysAppendAndOnlySharedDynamicOnesJoinTheFrameList)
{
    // Slots 2 and 3 are free on purpose. The streams must pass them by and take ids 6, 7 and 8.
    Shape(R().m_geometries, 6, {2, 3});
    struct SCase
    {
        bool dynamic, renderSideOnly;
        bool inFrameList;
    };
    // One row for each way in or out of the frame list: a stream has to be dynamic and must not be
    // render-side only to be listed.
    const SCase cases[] = {{true, false, true}, {true, true, false}, {false, false, false}};
    uint32_t expected = 6;
    for (const SCase& c : cases)
    {
        const unsigned short indices[3] = {0, 1, 2};
        const unsigned short id = R().CreateStream(VF_UTIL, 64, 3, indices, c.dynamic, c.renderSideOnly, "stream");
        EXPECT_EQ(id, expected++) << "never a free slot";
        const CGeometryObject& object = R().m_geometries[id];
        // 64 vertices at 24 bytes each for this format, 1536 bytes in all.
        EXPECT_EQ(object.m_capacityBytes, 64 * 24u);
        // The stream holds the caller's pointer, so the array has to stay valid for as long as the
        // stream reads its indices.
        EXPECT_EQ(object.m_indices, indices) << "kept, not copied";
        EXPECT_EQ(object.m_ready, c.dynamic) << "a dynamic stream is drawable at once";
        // Only a dynamic stream gets a mutex; a static one leaves the pointer null.
        EXPECT_EQ(object.m_mutex != nullptr, c.dynamic);
        EXPECT_EQ(R().m_frameGeometries.Contains(id), c.inFrameList) << c.dynamic << c.renderSideOnly;
    }
    EXPECT_TRUE(TakePreDraw().empty()) << "streams post nothing";

    // A discarded dynamic stream leaves the frame list when the release runs.
    const unsigned short id = R().CreateStream(VF_UTIL, 8, 0, nullptr, true, false, "gone");
    // The counter goes up when the release is posted and comes back once it has run, which the
    // last check of this test relies on.
    const int releases = R().GetTexturesToRelease();
    R().DiscardGeometry(id);
    EXPECT_EQ(R().GetTexturesToRelease(), releases + 1);
    // Discarding only posts the release. The id has to stay listed and its slot in use until the
    // post-draw pipe runs, since the current frame may still draw it.
    EXPECT_TRUE(R().m_frameGeometries.Contains(id)) << "still drawn this frame";
    RunPipes();
    EXPECT_FALSE(R().m_frameGeometries.Contains(id));
    EXPECT_FALSE(R().m_geometries[id].m_flags.IsInUse());
    EXPECT_EQ(R().GetTexturesToRelease(), releases);
}

// The first rule that applies describes the texture object.
TEST_F(RenderObjects, TextureObjectsAreDescribedByTheFirstRuleThatApplies)
{
    AddFile(CResourceSystem::ConfigPath, "[Textures]\nNoStream = \"nostream\\\"\nBackground = \"menubg\\\"\n");
    // The two path lists must be loaded before any texture is created, because the streaming and
    // background rules compare paths with them.
    GResourceSystem.LoadConfig();
    GTexInfoCache.Add(STextureInfo{256, 128, 1, 9, 2, 33, {0, 0}}, String("rock"));
    // Used after the table of cases, for the log line about sizes that are not powers of two.
    GTexInfoCache.Add(STextureInfo{300, 200, 1, 1, 2, 12, {0, 0}}, String("odd"));
    GTexInfoCache.Add(STextureInfo{64, 64, 1, 7, 3, 33, {0, 0}}, String("sky"));
    const CTestUserService avatars;
    ASSERT_TRUE(avatars.IsStarted());
    // Registers image 42 as 64x32 with four bytes a pixel. The user image row below passes the
    // same handle and must come out with this size.
    ASSERT_TRUE(avatars.Add(42, 64, 32, std::vector<uint8_t>(64 * 32 * 4)));

    struct SCase
    {
        // path is what the texture is created with, while resource is the resource's own path,
        // which matters for render targets. A userImage of -1 means there is none.
        const char* what;
        const char* resource; // the resource's own path (render targets)
        const char* path;
        const char* info; // the texture information cache's name
        int64_t userImage;
        bool animated;
        STextureInfo expected;
        uint8_t fixedSize, streaming, background;
        // 28 in each row that is no render target; the target row expects 23.
        uint32_t renderTarget;
        bool posted;
    };
    // Several rows differ in one input to isolate a rule. The three "rock" rows share their cached
    // information and differ by folder, which changes streaming and background alone. "loose" and
    // "42.profile" both lack a folder, but the image handle gives the second 64x32 in place of the
    // 512x256 placeholder.
    const SCase cases[] = {
        {"art book page: fixed size",
         "a",
         "data\\textures\\artbook\\p1.dds",
         "p1",
         -1,
         false,
         {1920, 1080, 1, 1, 2, 0, {0, 0}},
         1,
         0,
         0,
         28,
         true},
        {"animated: frames of others, no message",
         "a",
         "data\\textures\\fire.anim",
         "fire",
         -1,
         true,
         {0, 0, 0, 0, 2, 0, {0, 0}},
         0,
         0,
         0,
         28,
         false},
        {"file with a thumbnail path: the information cache",
         "a",
         "data\\textures\\rock.dds",
         "rock",
         -1,
         false,
         {256, 128, 1, 9, 2, 33, {0, 0}},
         0,
         1,
         0,
         28,
         true},
        {"cube map",
         "a",
         "data\\textures\\sky.dds",
         "sky",
         -1,
         false,
         {64, 64, 1, 7, 3, 33, {0, 0}},
         0,
         1,
         0,
         28,
         true},
        {"no stream path",
         "a",
         "data\\nostream\\rock.dds",
         "rock",
         -1,
         false,
         {256, 128, 1, 9, 2, 33, {0, 0}},
         0,
         0,
         0,
         28,
         true},
        {"background path",
         "a",
         "data\\menubg\\rock.dds",
         "rock",
         -1,
         false,
         {256, 128, 1, 9, 2, 33, {0, 0}},
         0,
         1,
         1,
         28,
         true},
        {"\"save_\" at the start: not streamed",
         "a",
         "save_3\\shot.dds",
         "shot",
         -1,
         false,
         {0, 0, 0, 0, 0, 0, {0, 0}},
         0,
         0,
         0,
         28,
         true},
        {"\"save_\" further inside: streamed",
         "a",
         "data\\save_3\\shot.dds",
         "shot",
         -1,
         false,
         {0, 0, 0, 0, 0, 0, {0, 0}},
         0,
         1,
         0,
         28,
         true},
        {"user image: the user service's size",
         "a",
         "42.profile",
         "42.profile",
         42,
         false,
         {64, 32, 1, 1, 2, 12, {0, 0}},
         0,
         0,
         0,
         28,
         true},
        {"no folder, no image, no target: the placeholder",
         "a",
         "loose",
         "loose",
         -1,
         false,
         {512, 256, 1, 1, 2, 12, {0, 0}},
         0,
         0,
         0,
         28,
         true},
        {"render target",
         "#rtvurivirutarget",
         "#rtvurivirutarget",
         "#rtvurivirutarget",
         -1,
         false,
         {0, 0, 1, 0, 2, 0, {0, 0}},
         0,
         0,
         0,
         23,
         true},
    };
    for (const SCase& c : cases)
    {
        // The resource is made with its own path and has no slot yet, so each row is given a new
        // object at the end of the table.
        CTextureRes texture{PathOf(c.resource)};
        const int pending = R().GetTexturesToLoad();
        R().CreateTextureObject(texture, String(c.path), c.userImage, c.animated, String(c.info));
        const uint16_t id = texture.GetRenderObjectIndex();
        ASSERT_NE(id, 0) << c.what;
        const CTextureObject& object = R().m_textures[id];
        const STextureInfo& info = object.m_textureInfo;
        EXPECT_EQ(info.width, c.expected.width) << c.what;
        EXPECT_EQ(info.height, c.expected.height) << c.what;
        EXPECT_EQ(info.depth, c.expected.depth) << c.what;
        EXPECT_EQ(info.mipCount, c.expected.mipCount) << c.what;
        EXPECT_EQ(info.type, c.expected.type) << c.what;
        EXPECT_EQ(info.gpuFormat, c.expected.gpuFormat) << c.what;
        EXPECT_EQ(object.m_fixedSize, c.fixedSize) << c.what;
        EXPECT_EQ(object.m_streaming, c.streaming) << c.what;
        EXPECT_EQ(object.m_background, c.background) << c.what;
        EXPECT_EQ(object.m_renderTarget, c.renderTarget) << c.what;
        EXPECT_EQ(object.m_animated, c.animated) << c.what;
        EXPECT_EQ(object.m_userImageHandle, c.userImage) << c.what;
        // The description is complete as soon as the call returns, but the texture does not exist
        // until the executor handles the message. Here the message is taken away, so it never
        // does.
        EXPECT_FALSE(object.IsCreated()) << c.what << ": until the message runs";
        // A render target is stored under the resource's own path, any other texture under the
        // path passed in.
        EXPECT_STREQ(object.m_path.c_str(), c.renderTarget == 28 ? c.path : c.resource) << c.what;
        const std::vector<SMessage> messages = TakePreDraw();
        // An animated object shows the frames of other textures, so it has nothing to load: no
        // message, and the pending counter stays put.
        ASSERT_EQ(messages.size(), c.posted ? 1u : 0u) << c.what;
        EXPECT_EQ(R().GetTexturesToLoad(), pending + (c.posted ? 1 : 0)) << c.what;
        if (c.posted)
        {
            EXPECT_EQ(messages[0].m_id, EPDC_CreateTexture) << c.what;
            EXPECT_EQ(messages[0].U16(0), id) << c.what;
        }
    }

    // Makes sure the line is not there yet, so that finding it below can be put down to the
    // creation of "odd".
    EXPECT_TRUE(LoggedContaining(LOG_INFO, "Texture 'data\\textures\\odd.dds' is not power of 2") == false);
    CTextureRes odd{PathOf("odd")};
    R().CreateTextureObject(odd, String("data\\textures\\odd.dds"), -1, false, String("odd"));
    // Neither 300 nor 200 is a power of two, and the line reports the cached size.
    EXPECT_TRUE(LoggedContaining(LOG_INFO, "Texture 'data\\textures\\odd.dds' is not power of 2 300x200? Buzz off!"));
    TakePreDraw();
}

TEST_F(RenderObjects, ATextureCreatedAndReleasedInOneFrameLeavesBothCountersAsTheyWere)
{
    const int loads = R().GetTexturesToLoad();
    const int releases = R().GetTexturesToRelease();
    CTextureRes texture{PathOf("t")};
    // The creation goes to the pre-draw pipe and the release to the post-draw pipe, so both wait
    // in the same frame and each counter stands one higher until RunPipes.
    R().CreateTextureObject(texture, String("data\\textures\\gone.dds"), -1, false, String("gone"));
    const uint16_t id = texture.GetRenderObjectIndex();
    R().ReleaseTextureObject(id);
    EXPECT_EQ(R().GetTexturesToLoad(), loads + 1);
    EXPECT_EQ(R().GetTexturesToRelease(), releases + 1);
    // The creation runs first and queues a load. The release that follows must withdraw that load
    // and settle its count as well as its own, or the load counter would stay one too high.
    RunPipes();
    EXPECT_EQ(R().GetTexturesToLoad(), loads) << "the queued load was removed";
    EXPECT_EQ(R().GetTexturesToRelease(), releases);
    EXPECT_FALSE(R().m_textures[id].m_flags.IsInUse());
    EXPECT_FALSE(R().m_textures[id].IsCreated());
    // False means there was nothing to cancel. An operation left behind could later complete for
    // an id that already belongs to another texture.
    EXPECT_FALSE(GAsyncIO.CancelTextureOp(id)) << "nothing of it is left with the loader";

    // Id 0 (a resource that got no object) releases nothing.
    R().ReleaseTextureObject(0);
    R().DiscardGeometry(0);
    R().DiscardShader(0);
    R().DestroyConstantBufferObject(0);
    EXPECT_TRUE(TakePostDraw().empty());
    EXPECT_TRUE(R().m_textures[0].m_flags.IsInUse());
}

// A window showing many saves' shots goes while the loader still holds their
// loads: the shot files are removed only after the releases, so every load
// the loader serves meanwhile finds its file, and afterwards none is left.
TEST_F(RenderObjects, InMemoryFilesRemovedAfterTheirTexturesReleasesLeaveNoLoadToFail)
{
    // More shots than the loader has slots, so that some wait in its queue.
    const unsigned count = CAsyncIO::OpSlotCount + 72;
    // Held by pointer and kept to the end of the test, because the ids are read from the resources
    // again after their objects have been released.
    std::vector<std::unique_ptr<CTextureRes>> textures;
    std::vector<std::string> paths;
    for (unsigned i = 0; i < count; ++i)
    {
        // The name starts with "save_", so these textures are described as not streamed.
        paths.push_back("save_shot" + std::to_string(i));
        AddFile(paths.back(), std::string(64, char('a' + i % 26)));
        textures.push_back(std::make_unique<CTextureRes>(PathOf(paths.back().c_str())));
        R().CreateTextureObject(*textures.back(), String(paths.back().c_str()), -1, false,
                                String(paths.back().c_str()));
    }
    // Runs the creations, which leaves the loads with the loader; no file has been read through
    // runLoader yet.
    RunPipes();

    // The loader reads through a render side that uploads nothing.
    CResourceRenderNone uploadsNothing;
    auto runLoader = [&]
    {
        GResourceRender.Install(uploadsNothing);
        // Finished operations are dealt with before Update, so the slots they held can be given to
        // loads still waiting in the queue.
        GAsyncIO.TickCompletedOps();
        GAsyncIO.Update();
        GResourceRender.Install(R());
    };
    runLoader(); // fills every slot

    // The window goes: its textures are released, then the shots withdrawn.
    for (unsigned i = 0; i < count; ++i)
    {
        // Both calls only post. For each shot the release goes in before the removal, and neither
        // has any effect until RunPipes.
        R().ReleaseTextureObject(textures[i]->GetRenderObjectIndex());
        R().CmdRemoveFileAfterReleases(String(paths[i].c_str()));
    }
    // The 72 loads that found no slot are served now, after the window has gone but before its
    // releases have run. Had the files been removed at once, these loads would fail.
    runLoader(); // serves the queued rest before the render job runs the releases
    for (const std::string& path : paths)
        EXPECT_TRUE(GFileSystem.IsFileExisting(String(path.c_str()))) << path;

    // Releases and removals run here, and from this point neither a file nor a load may remain.
    RunPipes();
    runLoader(); // nothing is left for it
    for (unsigned i = 0; i < count; ++i)
    {
        EXPECT_FALSE(GFileSystem.IsFileExisting(String(paths[i].c_str()))) << paths[i];
        EXPECT_FALSE(GAsyncIO.CancelTextureOp(textures[i]->GetRenderObjectIndex())) << paths[i];
    }
    // A load that missed its file would have logged a warning with this text, even though nothing
    // else in the test would notice.
    EXPECT_FALSE(LoggedContaining(LOG_WARNING, "FAILED to"));
    m_virtualFiles.clear();
}

TEST_F(RenderObjects, TwoRemapsOfOneTargetInAFrameLeaveOneEntryWithTheSecondSource)
{
    // Created as animated, so no creation message is posted and RunPipes has just the remaps to
    // handle.
    CTextureRes animated{PathOf("anim")};
    R().CreateTextureObject(animated, String("data\\textures\\fire.anim"), -1, true, String("fire"));
    const uint16_t target = animated.GetRenderObjectIndex();
    // The second call for the same target replaces the source 3 by 4 instead of adding an entry.
    // The call for 9 adds its own, which makes two entries from three calls.
    R().ShowTextureFrame(target, 3);
    R().ShowTextureFrame(target, 4);
    R().ShowTextureFrame(9, 5);
    RunPipes();
    ASSERT_EQ(R().m_animatedTextureRemap.Count(), 2u);
    EXPECT_EQ(R().m_animatedTextureRemap[0].m_target, target);
    EXPECT_EQ(R().m_animatedTextureRemap[0].m_source, 4);

    // Releasing the animated object drops its entry.
    R().ReleaseTextureObject(target);
    RunPipes();
    ASSERT_EQ(R().m_animatedTextureRemap.Count(), 1u);
    EXPECT_EQ(R().m_animatedTextureRemap[0].m_target, 9);
}

TEST_F(RenderObjects, ConstantBufferIdsAlwaysComeWithACreateMessage)
{
    // Five slots with 2 and 4 free: the first two buffers fill the gaps in ascending order and the
    // third is appended as 5.
    Shape(R().m_constantBuffers, 5, {2, 4});
    const uint16_t first = R().CreateConstantBufferObject(256);
    const uint16_t second = R().CreateConstantBufferObject(64);
    const uint16_t third = R().CreateConstantBufferObject(32);
    EXPECT_EQ(first, 2) << "the first free slot";
    EXPECT_EQ(second, 4);
    EXPECT_EQ(third, 5) << "else a new one";
    // An id taken from a reused slot needs its message just as an appended one does, since the new
    // buffer may have another size.
    const std::vector<SMessage> messages = TakePreDraw();
    ASSERT_EQ(messages.size(), 3u);
    const uint16_t ids[3] = {first, second, third};
    const uint32_t sizes[3] = {256, 64, 32};
    for (unsigned i = 0; i < 3; ++i)
    {
        EXPECT_EQ(messages[i].m_id, EPDC_CreateConstantBuffer);
        // Two bytes of id followed directly by four bytes of size, without padding, which is why
        // the size is read at offset 2.
        ASSERT_EQ(messages[i].m_payload.size(), 6u);
        EXPECT_EQ(messages[i].U16(0), ids[i]);
        EXPECT_EQ(messages[i].U32(2), sizes[i]);
    }

    // The material buffer write: u16 object, u32 size, the bytes.
    const uint8_t bytes[5] = {1, 2, 3, 4, 5};
    R().WriteConstantBuffer(first, bytes, sizeof(bytes));
    const std::vector<SMessage> writes = TakePreDraw();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].m_id, EPDC_WriteConstantBuffer);
    // 2 bytes of id, 4 of size and 5 of data make 11, with the data starting at offset 6. The
    // bytes travel inside the message.
    ASSERT_EQ(writes[0].m_payload.size(), 11u);
    EXPECT_EQ(writes[0].U16(0), first);
    EXPECT_EQ(writes[0].U32(2), 5u);
    EXPECT_EQ(std::memcmp(writes[0].m_payload.data() + 6, bytes, 5), 0);

    // The release goes through the post-draw pipe, so the buffer stays usable for what this frame
    // draws.
    R().DestroyConstantBufferObject(second);
    const std::vector<SMessage> releases = TakePostDraw();
    ASSERT_EQ(releases.size(), 1u);
    EXPECT_EQ(releases[0].m_id, EPODC_ReleaseConstantBuffer);
    EXPECT_EQ(releases[0].U16(0), second);
}

// A full table refuses the creation with a log line and id 0: the resource
// is left without an object and nothing is posted or counted. One free slot
// is still handed out.
TEST_F(RenderObjects, AFullTableRefusesTheCreationWithALogLineAndIdZero)
{
    // Fills all four tables to their limits with every slot in use, so there is neither a free
    // slot nor room to append.
    Shape(R().m_geometries, CRender::MaxGeometryObjects, {});
    Shape(R().m_textures, CRender::MaxTextureObjects, {});
    Shape(R().m_shaders, CRender::MaxShaderObjects, {});
    Shape(R().m_constantBuffers, CRender::MaxConstantBufferObjects, {});
    const int loads = R().GetTexturesToLoad();

    CTestMesh mesh(3, 3);
    R().CreateGeometry(mesh, String("raw"));
    EXPECT_EQ(mesh.GetRenderObjectIndex(), 0);
    EXPECT_EQ(R().CreateStream(VF_UTIL, 4, 0, nullptr, true, false, "s"), 0);
    CTextureRes texture{PathOf("t")};
    // Slot 17 belongs to another object here. If the refusal left this id in place, the texture
    // would refer to that object and could release it.
    texture.SetRenderObjectIndex(17);
    R().CreateTextureObject(texture, String("data\\textures\\rock.dds"), -1, false, String("rock"));
    EXPECT_EQ(texture.GetRenderObjectIndex(), 0) << "its old id is not kept either";
    CShaderRes shader{PathOf("s")};
    EXPECT_EQ(R().GetNewShaderObject(shader), nullptr);
    EXPECT_EQ(R().CreateConstantBufferObject(16), 0);

    // A load counted without a message would never be counted down again, so a refusal must leave
    // the counter alone.
    EXPECT_EQ(R().GetTexturesToLoad(), loads);
    EXPECT_TRUE(TakePreDraw().empty());
    for (const char* kind : {"Geometry objects: table full", "Texture objects: table full",
                             "Shader objects: table full", "Constant buffer objects: table full"})
        EXPECT_TRUE(LoggedContaining(LOG_ERROR, kind)) << kind;
    EXPECT_EQ(R().m_geometries.Count(), CRender::MaxGeometryObjects) << "nothing written past the table";

    // The texture carries id 0 after the refusal, which would normally mean appending. With no
    // room left the free slots are used after all, and textures take the last one, 200 and not
    // 100.
    R().m_textures[100].m_flags.Discard();
    R().m_textures[200].m_flags.Discard();
    R().CreateTextureObject(texture, String("data\\textures\\rock.dds"), -1, false, String("rock"));
    EXPECT_EQ(texture.GetRenderObjectIndex(), 200) << "a full table with a free slot still hands it out";
    TakePreDraw();
}

TEST_F(RenderObjects, PendingCountersFollowCreationsAndReleases)
{
    const int loads = R().GetTexturesToLoad();
    const int releases = R().GetTexturesToRelease();
    // The ids are arbitrary, with no objects behind them. That works because the messages are only
    // posted and inspected, not run.
    R().CmdCreateTexture(1);
    R().CmdCreateGeometry(2);
    // Textures and meshes share one load counter and one release counter, so one of each adds two.
    EXPECT_EQ(R().GetTexturesToLoad(), loads + 2);
    R().CmdReleaseTexture(1);
    R().CmdReleaseGeometry(2);
    EXPECT_EQ(R().GetTexturesToRelease(), releases + 2);
    R().CmdReleaseShader(3);
    R().CmdReleaseConstantBuffer(4);
    EXPECT_EQ(R().GetTexturesToRelease(), releases + 2) << "shaders and constant buffers are not counted";
    const std::vector<SMessage> posts = TakePostDraw();
    ASSERT_EQ(posts.size(), 4u);
    // The messages must come out in the order they were posted. The releases used ids 1 to 4, so
    // entry i carries i + 1.
    const unsigned ids[4] = {EPODC_ReleaseTexture, EPODC_ReleaseGeometry, EPODC_ReleaseShader,
                             EPODC_ReleaseConstantBuffer};
    for (unsigned i = 0; i < 4; ++i)
    {
        EXPECT_EQ(posts[i].m_id, ids[i]);
        EXPECT_EQ(posts[i].U16(0), i + 1);
    }
    // Drops the two creations, which name slots that hold no objects.
    TakePreDraw();
}

TEST_F(RenderObjects, APostedShaderDiscardFreesTheSlotOnlyWhenThePostDrawPipeRuns)
{
    CShaderRes shader{PathOf("s")};
    ASSERT_NE(R().GetNewShaderObject(shader), nullptr);
    const uint16_t id = shader.GetRenderObjectIndex();
    // The lookup returns the table's own object, not a copy.
    EXPECT_EQ(R().FindShaderReflection(id), &R().m_shaders[id]);
    R().DiscardShader(id);
    // The slot stays taken while the frame may still use the shader. Freed at once, it could be
    // given to another shader before drawing is done.
    EXPECT_TRUE(R().m_shaders[id].m_flags.IsInUse());
    RunPipes();
    EXPECT_FALSE(R().m_shaders[id].m_flags.IsInUse());

    CShaderRes other{PathOf("o")};
    R().GetNewShaderObject(other);
    // Goes round the pipe altogether: the slot is free when the call returns, with no RunPipes in
    // between.
    R().DiscardShaderInstant(other.GetRenderObjectIndex());
    EXPECT_FALSE(R().m_shaders[other.GetRenderObjectIndex()].m_flags.IsInUse()) << "at once";
}

// A message the executors do not know is skipped by its header's size, and
// the messages after it still run.
TEST_F(RenderObjects, AnUnknownMessageIsSkippedAndThePipeKeepsItsPlace)
{
    const uint32_t junk = 0xDEADBEEF;
    // The size announced to Begin must equal the bytes written before End, because it is what the
    // executor steps over when it does not know the id.
    R().BeginPreDrawCmd(static_cast<EPreDrawCmd>(99), sizeof(junk)).Write(&junk, sizeof(junk));
    R().EndPreDrawCmd();
    // Posted behind the unknown message as the probe: it can only run correctly if the executor
    // lands exactly on its header.
    const uint16_t buffer = R().CreateConstantBufferObject(64);
    R().BeginPostDrawCmd(static_cast<EPostDrawCmd>(77), sizeof(junk)).Write(&junk, sizeof(junk));
    R().EndPostDrawCmd();
    R().DestroyConstantBufferObject(buffer);
    // The slot counts as in use from the moment the id is handed out, before the creation has run.
    ASSERT_TRUE(R().m_constantBuffers[buffer].m_flags.IsInUse());

    // Swapped by hand instead of through RunPipes, so that the state between the two pipes can be
    // checked: live after pre-draw, free after post-draw.
    std::swap(R().m_writeListIndex, R().m_readListIndex);
    R().ProcessPreDrawCmdBuf();
    EXPECT_TRUE(R().m_constantBuffers[buffer].m_flags.IsLive()) << "the create after the unknown message ran";
    R().ProcessPostDrawCmdBuf();
    EXPECT_FALSE(R().m_constantBuffers[buffer].m_flags.IsInUse()) << "the release after it too";
    EXPECT_TRUE(LoggedContaining(LOG_ERROR, "Pre-draw command 99 unknown"));
    EXPECT_TRUE(LoggedContaining(LOG_ERROR, "Post-draw command 77 unknown"));
}

TEST_F(RenderObjects, LoadTextureDataReadsTheWholeFileOrFailsWithALogLine)
{
    AddFile("data\\textures\\raw.dds", "0123456789");
    unsigned size = 0;
    unsigned char* data = nullptr;
    ASSERT_TRUE(R().LoadTextureData("data\\textures\\raw.dds", size, data, nullptr));
    EXPECT_EQ(size, 10u);
    EXPECT_EQ(std::memcmp(data, "0123456789", 10), 0);
    // The buffer comes from the loader but belongs to the caller, who releases it with delete[].
    delete[] data;

    // Cleared first, so that the null check below shows that the failed call handed out nothing.
    data = nullptr;
    EXPECT_FALSE(R().LoadTextureData("data\\textures\\missing.dds", size, data, nullptr));
    EXPECT_EQ(data, nullptr);
    EXPECT_TRUE(LoggedContaining(LOG_WARNING, "FAILED to load texture data (data\\textures\\missing.dds)"));

    // A folder where the file should be is refused before it is opened: it
    // hands out nothing.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ironvale_texture_folder";
    std::filesystem::create_directories(folder);
    data = nullptr;
    EXPECT_FALSE(R().LoadTextureData(folder.c_str(), size, data, nullptr));
    EXPECT_EQ(data, nullptr);
    EXPECT_TRUE(LoggedContaining(LOG_WARNING, "is not a regular file; it is not opened"));
    EXPECT_TRUE(
        LoggedContaining(LOG_WARNING, (std::string("FAILED to load texture data (") + folder.string()).c_str()));
    std::filesystem::remove(folder);

    CTextureObject target;
    // The value the render target row expects in the table of cases. Such a texture has no file
    // behind it, so the call succeeds without reading and leaves data null, although the same path
    // failed above.
    target.m_renderTarget = 23;
    EXPECT_TRUE(R().LoadTextureData("data\\textures\\missing.dds", size, data, &target)) << "nothing to read";
    EXPECT_EQ(data, nullptr);
}
} // namespace
