// The renderer's objects on the device, with the loader thread running:
// loads queued by the create messages, uploaded on the loader thread and
// installed at the start of the next drawn frame, releases that cancel a
// load in flight (its data destroyed, not installed), slots taken again,
// streams written and uploaded, shaders made from the cache, and what a
// texture object shows before and after its data. Frames are drawn on the
// test's thread (the hand-off, then DrawFrame), or split into their pre-draw
// and post-draw halves where a test must act between the two.
#include "core/files/FileSystem.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/GLObjects.h"
#include "tests/support/RenderInternals.h"
#include "tests/engine/render/RenderTestMeshes.h"
#include "engine/render/ShaderCache.h"
#include "engine/resource/GeometryRes.h"
#include "engine/resource/ShaderRes.h"
#include "engine/resource/TexInfoCache.h"
#include "engine/resource/TextureRes.h"
#include "engine/resource/ThumbPath.h"
#include "platform/steam/UsersSteam.h"
#include "tests/support/TestUserService.h"
#include "tests/core/log/LogTestSupport.h"
#include "tests/engine/render/RendererGLEnvironment.h"
#include "tools/shaderasm/ShaderText.h"
#include "tools/texwriter/TextureWriter.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace
{
std::vector<uint8_t> BufferBytes(const GLBuffer* buffer, unsigned size)
{
    std::vector<uint8_t> bytes(size);
    if (!buffer)
        return {};
    CGLContextGrab grab;
    glBindBuffer(GL_COPY_READ_BUFFER, buffer->m_name);
    glGetBufferSubData(GL_COPY_READ_BUFFER, 0, size, bytes.data());
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    return bytes;
}

bool IsGLTexture(uint32_t name)
{
    CGLContextGrab grab;
    return glIsTexture(name) == GL_TRUE;
}

bool IsGLBuffer(uint32_t name)
{
    CGLContextGrab grab;
    return glIsBuffer(name) == GL_TRUE;
}

// The loader slot serving a texture or geometry object, or null.
const SAsyncTextureOp* TextureOpOf(uint16_t id)
{
    for (unsigned i = 0; i < CAsyncIO::OpSlotCount; ++i)
    {
        const SAsyncTextureOp& op = GAsyncIO.GetTextureOp(i);
        if (CAsyncIO::GetState(op.m_state) != CAsyncIO::OpFree && op.m_index == id)
            return &op;
    }
    return nullptr;
}

const SAsyncGeometryOp* GeometryOpOf(uint16_t id)
{
    for (unsigned i = 0; i < CAsyncIO::OpSlotCount; ++i)
    {
        const SAsyncGeometryOp& op = GAsyncIO.GetGeometryOp(i);
        if (CAsyncIO::GetState(op.m_state) != CAsyncIO::OpFree && op.m_index == id)
            return &op;
    }
    return nullptr;
}

// Polls until the condition holds; false after ten seconds (a stuck loader).
template <class TCondition>
bool WaitUntil(TCondition condition)
{
    for (int i = 0; i < 2000; ++i)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

class RenderUpload : public CRecordingLogTest
{
protected:
    void SetUp() override
    {
        CRecordingLogTest::SetUp();
        REQUIRE_RENDERER();
        m_loads = GRender.GetTexturesToLoad();
        m_releases = GRender.GetTexturesToRelease();
    }

    void TearDown() override
    {
        for (const std::string& path : m_files)
            GFileSystem.RemoveVirtualFile(String(path.c_str()));
        CRecordingLogTest::TearDown();
    }

    void AddFile(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        GFileSystem.SetVirtualFile(String(path.c_str()), reinterpret_cast<const char*>(bytes.data()),
                                   static_cast<uint32_t>(bytes.size()));
        m_files.push_back(path);
    }

    // A DDS of one colour at path, its size in the information cache.
    void AddTexture(const std::string& path, const char* infoName, unsigned size)
    {
        AddFile(path, TextureWriter::SolidDDS(size, false, TextureWriter::SColour{10, 20, 30, 255}));
        GTexInfoCache.Add(STextureInfo{size, size, 1, 1, 2, 12, {0, 0}}, String(infoName));
    }

    // A whole frame on this thread: the hand-off, then the drawn frame.
    static void RunFrame()
    {
        GRender.ToggleRenderFrame();
        GRender.DrawFrame();
    }

    // The first half of a drawn frame: the hand-off, finished loads
    // installed, the pre-draw messages.
    static void BeginFrame()
    {
        GRender.ToggleRenderFrame();
        GAsyncIO.TickCompletedOps();
        CGLContextGrab grab;
        GRender.ProcessPreDrawCmdBuf();
    }
    static void EndFrame()
    {
        CGLContextGrab grab;
        GRender.ProcessPostDrawCmdBuf();
    }

    // Draws frames until every creation counted since the test began has
    // finished.
    bool FinishLoads()
    {
        return WaitUntil(
            [&]
            {
                RunFrame();
                return GRender.GetTexturesToLoad() == m_loads;
            });
    }

    uint16_t CreateTexture(CTextureRes& texture, const char* path, const char* infoName, int64_t userImage = -1)
    {
        GRender.CreateTextureObject(texture, String(path), userImage, false, String(infoName));
        return texture.GetRenderObjectIndex();
    }

    void ReleaseAndFinish(uint16_t texture)
    {
        GRender.ReleaseTextureObject(texture);
        RunFrame();
    }

    int m_loads = 0;
    int m_releases = 0;
    std::vector<std::string> m_files;
};

// Created and released in one frame: the load is dropped while queued, or
// its finished data is destroyed instead of installed; both counters are
// back where they were.
TEST_F(RenderUpload, ATextureCreatedAndReleasedInOneFrameIsNeverInstalled)
{
    AddTexture("save_upload\\once.dds", "once", 8);
    for (const bool loaderFinishedFirst : {false, true})
    {
        CTextureRes texture{PathOf("once")};
        const uint16_t id = CreateTexture(texture, "save_upload\\once.dds", "once");
        ASSERT_NE(id, 0);
        GRender.ReleaseTextureObject(id);
        EXPECT_EQ(GRender.GetTexturesToLoad(), m_loads + 1);
        EXPECT_EQ(GRender.GetTexturesToRelease(), m_releases + 1);
        uint32_t uploaded = 0;
        if (!loaderFinishedFirst)
        {
            GAsyncIO.Pause();
            RunFrame();
            GAsyncIO.Resume();
        }
        else
        {
            BeginFrame();
            ASSERT_TRUE(WaitUntil(
                [&]
                {
                    const SAsyncTextureOp* op = TextureOpOf(id);
                    return op && CAsyncIO::GetState(op->m_state) == CAsyncIO::OpDone;
                }));
            const SAsyncTextureOp* op = TextureOpOf(id);
            ASSERT_NE(op->m_upload, nullptr);
            uploaded = op->m_upload->m_texture.GetTexture()->m_name;
            EndFrame();
            EXPECT_TRUE(op->m_cancelled);
            EXPECT_TRUE(IsGLTexture(uploaded));
            // The freed slot may be taken again at once; the path the loader
            // was given outlives the object until the load is collected.
            EXPECT_TRUE(GRender.m_retiredLoadPaths.Contains(String("save_upload\\once.dds")));
            RunFrame(); // collects the cancelled load
            EXPECT_FALSE(GRender.m_retiredLoadPaths.Contains(String("save_upload\\once.dds")));
            EXPECT_FALSE(IsGLTexture(uploaded)) << "destroyed, not installed";
            EXPECT_EQ(TextureOpOf(id), nullptr);
        }
        EXPECT_EQ(GRender.GetTexturesToLoad(), m_loads) << loaderFinishedFirst;
        EXPECT_EQ(GRender.GetTexturesToRelease(), m_releases) << loaderFinishedFirst;
        const CTextureObject& object = GRender.m_textures[id];
        EXPECT_FALSE(object.m_flags.IsInUse()) << loaderFinishedFirst;
        EXPECT_FALSE(object.IsLoaded()) << loaderFinishedFirst;
    }
}

TEST_F(RenderUpload, ReleasingGeometryWhoseLoadIsRunningCancelsItAndDropsItsData)
{
    std::vector<uint8_t> file(16 + 4 * 40 + 12, 7);
    AddFile("data\\meshes\\running.qzm", file);
    CTestMesh mesh(4, 6);
    GRender.CreateGeometry(mesh, String("data\\meshes\\running.qzm"));
    const uint16_t id = mesh.GetRenderObjectIndex();
    ASSERT_NE(id, 0);
    ASSERT_EQ(GRender.m_geometries[id].m_capacityBytes, 4 * GVertexFormatDescArr[VF_MESH].m_stride);
    GRender.DiscardGeometry(id);

    BeginFrame();
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            const SAsyncGeometryOp* op = GeometryOpOf(id);
            return op && CAsyncIO::GetState(op->m_state) == CAsyncIO::OpDone;
        }));
    const SAsyncGeometryOp* op = GeometryOpOf(id);
    ASSERT_NE(op->m_upload, nullptr);
    const uint32_t vertices = op->m_upload->m_vertexBuffer.GetBuffer(0)->m_name;
    EndFrame();
    EXPECT_TRUE(op->m_cancelled);
    EXPECT_EQ(GRender.GetTexturesToLoad(), m_loads);
    EXPECT_EQ(GRender.GetTexturesToRelease(), m_releases);
    EXPECT_EQ(GRender.m_retiredLoadPaths.Count(), 1u) << "the name the loader reads";
    RunFrame();
    EXPECT_TRUE(GRender.m_retiredLoadPaths.Empty());
    EXPECT_FALSE(IsGLBuffer(vertices)) << "destroyed, not installed";
    EXPECT_FALSE(GRender.IsGeometryGPULoaded(id));
    EXPECT_EQ(GRender.m_geometries[id].m_vertexBuffer.GetBuffer(0), nullptr);
    EXPECT_FALSE(GRender.m_geometries[id].m_flags.IsInUse());
}

// What the loader uploads reaches the object whole; a mesh without its file
// completes all the same, not loaded.
TEST_F(RenderUpload, MeshesLoadTheirFileIntoTheirBuffers)
{
    const uint32_t stride = GVertexFormatDescArr[VF_MESH].m_stride;
    std::vector<uint8_t> file(16 + 3 * stride + 6);
    for (size_t i = 0; i < file.size(); ++i)
        file[i] = static_cast<uint8_t>(i * 7);
    AddFile("data\\meshes\\upload.qzm", file);

    CTestMesh mesh(3, 3);
    CTestMesh missing(3, 3);
    GRender.CreateGeometry(mesh, String("data\\meshes\\upload.qzm"));
    GRender.CreateGeometry(missing, String("data\\meshes\\missing.qzm"));
    ASSERT_TRUE(FinishLoads());

    const CGeometryObject& object = GRender.m_geometries[mesh.GetRenderObjectIndex()];
    EXPECT_TRUE(GRender.IsGeometryGPULoaded(mesh.GetRenderObjectIndex()));
    EXPECT_EQ(BufferBytes(object.m_vertexBuffer.GetBuffer(0), 3 * stride),
              std::vector<uint8_t>(file.begin() + 16, file.begin() + 16 + 3 * stride));
    EXPECT_EQ(BufferBytes(object.m_indexBuffer.GetBuffer(), 6), std::vector<uint8_t>(file.end() - 6, file.end()));
    EXPECT_FALSE(GRender.IsGeometryGPULoaded(missing.GetRenderObjectIndex())) << "no buffer: not loaded";
    EXPECT_TRUE(GRender.m_geometries[missing.GetRenderObjectIndex()].m_flags.IsInUse()) << "its resource releases it";

    // Loaded again after a release, a mesh gets its old id back.
    const uint16_t id = mesh.GetRenderObjectIndex();
    GRender.DiscardGeometry(id);
    GRender.DiscardGeometry(missing.GetRenderObjectIndex());
    RunFrame();
    GRender.CreateGeometry(mesh, String("data\\meshes\\upload.qzm"));
    EXPECT_EQ(mesh.GetRenderObjectIndex(), id);
    ASSERT_TRUE(FinishLoads());
    EXPECT_TRUE(GRender.IsGeometryGPULoaded(id));
    GRender.DiscardGeometry(id);
    RunFrame();
    EXPECT_EQ(GRender.GetTexturesToRelease(), m_releases);
}

// A file decodes to its size and shows at once; a streaming texture shows
// its thumbnail first and its full data after a streaming request, which
// counts as no second creation; a user image takes the user service's size
// and pixels.
TEST_F(RenderUpload, TexturesShowTheirFileTheirThumbnailOrTheUserImage)
{
    AddTexture("save_upload\\plain.dds", "plain", 8);
    AddTexture("data\\textures\\upload\\streamed.dds", "streamed", 16);
    char thumb[1024];
    ASSERT_TRUE(RUtils::GetThumbPath(thumb, sizeof(thumb), "data\\textures\\upload\\streamed.dds"));
    AddFile(thumb, TextureWriter::SolidDDS(4, false, TextureWriter::SColour{}));
    const CTestUserService avatars;
    ASSERT_TRUE(avatars.IsStarted());
    ASSERT_TRUE(avatars.Add(77, 4, 2, std::vector<uint8_t>(4 * 2 * 4, 0x55)));
    GUsers.AcquireHandle(77);

    CTextureRes plain{PathOf("plain")};
    CTextureRes streamed{PathOf("streamed")};
    CTextureRes user{PathOf("77.profile")};
    const uint16_t plainId = CreateTexture(plain, "save_upload\\plain.dds", "plain");
    const uint16_t streamedId = CreateTexture(streamed, "data\\textures\\upload\\streamed.dds", "streamed");
    const uint16_t userId = CreateTexture(user, "77.profile", "77.profile", 77);
    ASSERT_TRUE(FinishLoads());

    const CTextureObject& plainObject = GRender.m_textures[plainId];
    ASSERT_TRUE(plainObject.IsLoaded());
    EXPECT_EQ(plainObject.m_loaded.GetTexture()->m_width, 8u);
    EXPECT_EQ(plainObject.m_view, plainObject.m_loaded.GetTexture());
    EXPECT_EQ(plainObject.m_streamedBytes, 8u * 8u * 4u) << "the uploaded size, recorded at completion";

    const CTextureObject& streamedObject = GRender.m_textures[streamedId];
    EXPECT_FALSE(streamedObject.IsLoaded());
    ASSERT_NE(streamedObject.m_streamed.GetTexture(), nullptr);
    EXPECT_EQ(streamedObject.m_streamed.GetTexture()->m_width, 4u) << "the thumbnail";
    EXPECT_EQ(streamedObject.m_view, streamedObject.m_streamed.GetTexture());

    const CTextureObject& userObject = GRender.m_textures[userId];
    ASSERT_TRUE(userObject.IsLoaded());
    EXPECT_EQ(userObject.m_loaded.GetTexture()->m_width, 4u);
    EXPECT_EQ(userObject.m_loaded.GetTexture()->m_height, 2u);

    // The full data of the streaming texture, as the streaming pass asks.
    const STextureStreamingStub request{streamedId, streamedObject.m_path.c_str(), 1.0f, 0};
    GAsyncIO.AddTextureStreamingOps(&request, 1);
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            RunFrame();
            return streamedObject.IsLoaded();
        }));
    EXPECT_EQ(streamedObject.m_loaded.GetTexture()->m_width, 16u);
    EXPECT_EQ(streamedObject.m_streamedBytes, 16u * 16u * 4u);
    EXPECT_EQ(streamedObject.m_view, streamedObject.m_loaded.GetTexture());
    EXPECT_EQ(GRender.GetTexturesToLoad(), m_loads) << "a streaming load counts no creation";

    ReleaseAndFinish(plainId);
    ReleaseAndFinish(streamedId);
    ReleaseAndFinish(userId);
    GUsers.ReleaseHandle(77);
    EXPECT_EQ(GRender.GetTexturesToRelease(), m_releases);

    // Loaded again, a texture gets its old id back.
    EXPECT_EQ(CreateTexture(plain, "save_upload\\plain.dds", "plain"), plainId);
    ASSERT_TRUE(FinishLoads());
    ReleaseAndFinish(plainId);
}

TEST_F(RenderUpload, ARenderTargetTextureShowsItsTargetAndAnAnimatedOneItsFrame)
{
    CTextureRes target{PathOf("#rtvurivirutarget")};
    const uint16_t targetId = CreateTexture(target, "#rtvurivirutarget", "#rtvurivirutarget");
    AddTexture("save_upload\\frame.dds", "frame", 4);
    CTextureRes frame{PathOf("frame")};
    const uint16_t frameId = CreateTexture(frame, "save_upload\\frame.dds", "frame");
    CTextureRes animated{PathOf("anim")};
    GRender.CreateTextureObject(animated, String("data\\textures\\fire.anim"), -1, true, String("fire"));
    const uint16_t animatedId = animated.GetRenderObjectIndex();
    ASSERT_TRUE(FinishLoads());

    const CTextureObject& targetObject = GRender.m_textures[targetId];
    const CRenderTargetOpenGL& vuriviru = GRender.m_renderTargets[CTextureRes::RenderTargetVuriviru];
    ASSERT_NE(vuriviru.GetTexture(), nullptr);
    EXPECT_EQ(targetObject.m_view, vuriviru.GetTexture());
    EXPECT_EQ(targetObject.m_textureInfo.width, vuriviru.GetWidth());
    EXPECT_EQ(targetObject.m_textureInfo.height, vuriviru.GetHeight());
    EXPECT_FALSE(targetObject.m_loaded.IsOwner()) << "the target's texture is shared, not owned";

    const CTextureObject& animatedObject = GRender.m_textures[animatedId];
    EXPECT_EQ(animatedObject.m_view, nullptr) << "no create message: nothing shown until the first remap";
    GRender.ShowTextureFrame(animatedId, frameId);
    RunFrame();
    ASSERT_NE(GRender.m_textures[frameId].m_loaded.GetTexture(), nullptr);
    EXPECT_EQ(animatedObject.m_view, GRender.m_textures[frameId].m_loaded.GetTexture());

    ReleaseAndFinish(animatedId);
    ReleaseAndFinish(frameId);
    EXPECT_TRUE(IsGLTexture(vuriviru.GetTexture()->m_name));
    ReleaseAndFinish(targetId);
    EXPECT_TRUE(IsGLTexture(vuriviru.GetTexture()->m_name)) << "releasing the object leaves the target";
    EXPECT_EQ(GRender.GetTexturesToRelease(), m_releases);
}

TEST_F(RenderUpload, AStreamIsCreatedWrittenAndUploaded)
{
    const unsigned short indices[6] = {0, 1, 2, 2, 1, 3};
    const unsigned short id = GRender.CreateStream(VF_UTIL, 4, 6, indices, true, false, "upload stream");
    ASSERT_NE(id, 0);
    CGeometryObject& stream = GRender.m_geometries[id];
    EXPECT_EQ(BufferBytes(stream.m_indexBuffer.GetBuffer(), 12),
              std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(indices),
                                   reinterpret_cast<const uint8_t*>(indices) + 12));
    unsigned first = 99;
    uint8_t* out = stream.TryLockBuf(3, &first);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(first, 0u);
    std::vector<uint8_t> written(3 * 24);
    for (size_t i = 0; i < written.size(); ++i)
        written[i] = static_cast<uint8_t>(i + 1);
    std::memcpy(out, written.data(), written.size());
    stream.UnlockBuf(0);
    stream.PreRender(); // what the hand-off does for the frame's streams
    RunFrame();
    EXPECT_EQ(BufferBytes(stream.m_vertexBuffer.GetCurrentBuffer(), 72), written);

    // A static stream takes its data from UploadStream.
    const unsigned short fixed = GRender.CreateStream(VF_UTIL, 3, 0, nullptr, false, false, "fixed stream");
    GRender.UploadStream(GRender.m_geometries[fixed], written.data(), nullptr);
    EXPECT_EQ(BufferBytes(GRender.m_geometries[fixed].m_vertexBuffer.GetBuffer(0), 72), written);

    GRender.DiscardGeometry(id);
    GRender.DiscardGeometry(fixed);
    RunFrame();
    EXPECT_FALSE(GRender.m_frameGeometries.Contains(id));
    EXPECT_EQ(GRender.GetTexturesToRelease(), m_releases);
}

// A constant buffer exists from the frame after its creation on; a write
// reaches it before the next frame is drawn.
TEST_F(RenderUpload, AConstantBufferIsMadeThenWrittenThroughThePipe)
{
    const uint16_t id = GRender.CreateConstantBufferObject(64);
    ASSERT_NE(id, 0);
    EXPECT_EQ(GRender.m_constantBuffers[id].m_buffer.GetBuffer(), nullptr) << "not before the frame";
    std::vector<uint8_t> bytes(64);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(200 - i);
    GRender.WriteConstantBuffer(id, bytes.data(), static_cast<uint32_t>(bytes.size()));
    RunFrame();
    const CConstantBufferOpenGL& buffer = GRender.m_constantBuffers[id].m_buffer;
    ASSERT_NE(buffer.GetBuffer(), nullptr);
    EXPECT_EQ(BufferBytes(buffer.GetBuffer(), 64), bytes);

    const uint32_t name = buffer.GetBuffer()->m_name;
    GRender.DestroyConstantBufferObject(id);
    RunFrame();
    EXPECT_FALSE(IsGLBuffer(name));
    EXPECT_FALSE(GRender.m_constantBuffers[id].m_flags.IsInUse());
}

// Cached shader blocks: a reflection of odd length leaves the program
// unaligned, which is built from an aligned copy; a block too short for its
// reflection and a path with one stage cached are refused; a posted discard
// frees the slot when the post-draw pipe runs, and the resource then gets it
// back.
TEST_F(RenderUpload, ShaderObjectsAreMadeFromTheCachedBlocks)
{
    const char* vertexText = "vs_4_0\ndcl_input v0.xyz, POSITION0\ndcl_output o0.xyzw, SV_Position\n"
                             "mov o0.xyz, v0.xyzx\nmov o0.w, l(1.0)\nret\n";
    const char* pixelText = "ps_4_0\ndcl_output o0.xyzw, SV_Target0\nmov o0.xyzw, l(1.0, 0.0, 0.0, 1.0)\nret\n";
    shaderasm::AssembledShader vertex;
    shaderasm::AssembledShader pixel;
    std::string error;
    ASSERT_TRUE(shaderasm::AssembleShaderText(vertexText, vertex, error)) << error;
    ASSERT_TRUE(shaderasm::AssembleShaderText(pixelText, pixel, error)) << error;
    // Reflection: block size 64, no constants, no textures; one byte more
    // than it needs, so the program after it is unaligned.
    const auto block = [](const shaderasm::AssembledShader& stage, uint32_t reflectionLength)
    {
        std::vector<unsigned char> bytes(4 + reflectionLength, 0);
        std::memcpy(bytes.data(), &reflectionLength, 4);
        const uint32_t blockSize = 64;
        std::memcpy(bytes.data() + 4, &blockSize, 4);
        bytes.insert(bytes.end(), stage.container.begin(), stage.container.end());
        return bytes;
    };
    const std::vector<unsigned char> vertexBlock = block(vertex, 13);
    const std::vector<unsigned char> pixelBlock = block(pixel, 13);
    CPath path;
    path.SetPreserveCase("uploadtest//ODD=1");
    GShaderCache.Add(path, vertexBlock.data(), static_cast<unsigned>(vertexBlock.size()), SHADER_TYPE_VERTEX);
    GShaderCache.Add(path, pixelBlock.data(), static_cast<unsigned>(pixelBlock.size()), SHADER_TYPE_PIXEL);
    CPath half;
    half.SetPreserveCase("uploadtest_half");
    GShaderCache.Add(half, pixelBlock.data(), static_cast<unsigned>(pixelBlock.size()), SHADER_TYPE_PIXEL);
    CPath shortBlock;
    shortBlock.SetPreserveCase("uploadtest_short");
    std::vector<unsigned char> tooShort = vertexBlock;
    const uint32_t tooLong = 100000;
    std::memcpy(tooShort.data(), &tooLong, 4);
    GShaderCache.Add(shortBlock, tooShort.data(), static_cast<unsigned>(tooShort.size()), SHADER_TYPE_VERTEX);
    GShaderCache.Add(shortBlock, pixelBlock.data(), static_cast<unsigned>(pixelBlock.size()), SHADER_TYPE_PIXEL);

    bool usable = false;
    EXPECT_TRUE(GRender.FindShaderCode(path, usable));
    EXPECT_TRUE(usable);
    GRender.FindShaderCode(half, usable);
    EXPECT_FALSE(usable) << "one stage cached";
    CShaderRes halfRes(half);
    EXPECT_FALSE(GRender.CreateShaderObject(halfRes));
    EXPECT_EQ(halfRes.GetRenderObjectIndex(), 0);
    CShaderRes shortRes(shortBlock);
    EXPECT_FALSE(GRender.CreateShaderObject(shortRes));
    EXPECT_EQ(shortRes.GetRenderObjectIndex(), 0);
    bool logged = false;
    for (const auto& message : m_recorder.m_messages)
        logged |= message.m_text == "Shader block too short for its reflection: uploadtest_short\n";
    EXPECT_TRUE(logged);

    CShaderRes shader(path);
    ASSERT_TRUE(GRender.CreateShaderObject(shader));
    const uint16_t id = shader.GetRenderObjectIndex();
    const CShaderObject* object = GRender.FindShaderObject(id);
    ASSERT_NE(object, nullptr);
    EXPECT_NE(object->m_program.GetProgram(), nullptr) << "built from the aligned copy";
    EXPECT_EQ(object->m_constantBufferSize, 64u);
    EXPECT_EQ(GRender.FindShaderReflection(id), object);

    GRender.DiscardShader(id);
    EXPECT_TRUE(object->m_flags.IsInUse());
    RunFrame();
    EXPECT_FALSE(object->m_flags.IsInUse());
    EXPECT_EQ(object->m_program.GetProgram(), nullptr);
    ASSERT_TRUE(GRender.CreateShaderObject(shader));
    EXPECT_EQ(shader.GetRenderObjectIndex(), id) << "its own free slot";
    GRender.DiscardShaderInstant(id);
    EXPECT_FALSE(GRender.m_shaders[id].m_flags.IsInUse());
}

// Without data a texture object shows the renderer's default for its kind.
TEST_F(RenderUpload, WithoutATextureTheViewIsTheRenderersDefaultForItsKind)
{
    ASSERT_NE(GRender.m_defaultTexture.GetTexture(), nullptr);
    ASSERT_NE(GRender.m_defaultCubeTexture.GetTexture(), nullptr);
    CTextureObject object;
    object.m_textureInfo.type = 2;
    object.UpdateSRV();
    EXPECT_EQ(object.m_view, GRender.m_defaultTexture.GetTexture());
    object.m_textureInfo.type = 3;
    object.UpdateSRV();
    EXPECT_EQ(object.m_view, GRender.m_defaultCubeTexture.GetTexture());
    object.m_textureInfo.type = 2;
    object.m_streamed.CreateCopy(GRender.m_defaultCubeTexture);
    object.UpdateSRV();
    EXPECT_EQ(object.m_view, GRender.m_defaultCubeTexture.GetTexture()) << "the streamed texture before the default";
}
} // namespace
