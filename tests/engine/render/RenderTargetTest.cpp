// Render targets and the framebuffer cache: binding, the sweep, clears and
// read-backs, with pixels read from small targets.
#include "core/log/Log.h"
#include "engine/render/GLObjects.h"
#include "tests/engine/render/DriverFrameFixture.h"
#include "tests/engine/render/GLCallCounter.h"
#include "tests/engine/render/GLDeviceFixture.h"

#include <GL/glew.h>
#include <lodepng.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace
{

// Asks about the framebuffer bound at the time of the call, so the combination under test has to
// be set with SetTargets first. An attachment point with nothing on it yields 0, which the
// depth-only and no-stencil checks compare against.
GLint AttachedName(GLenum attachment)
{
    GLint name = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    return name;
}

GLint BoundFramebuffer()
{
    GLint name = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &name);
    return name;
}

// Adds to DriverFrame a scratch folder for saved images and a way to let driver frames pass
// without drawing. The base is set up before the folder is made and torn down after it is removed.
class RenderTarget : public DriverFrame
{
protected:
    void SetUp() override
    {
        DriverFrame::SetUp();
        // The process id in the name keeps test processes running side by side from deleting each
        // other's files.
        m_folder = std::filesystem::temp_directory_path() / ("ironvale_rt_" + std::to_string(getpid()));
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override
    {
        std::filesystem::remove_all(m_folder);
        DriverFrame::TearDown();
    }

    std::string PathOf(const char* name) const { return (m_folder / name).string(); }

    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // Moves the driver on by whole frames with nothing drawn in them; the sweep test relies on
    // this to age cache entries.
    static void RunFrames(unsigned count)
    {
        CRenderTargetOpenGL unused;
        for (unsigned i = 0; i < count; ++i)
        {
            GGFXDriver.BeginFrame(unused);
            GGFXDriver.EndFrame();
        }
    }

    std::filesystem::path m_folder;
};
} // namespace

TEST_F(RenderTarget, TargetsKeepTheirTextureUntilDestroyed)
{
    CRenderTargetOpenGL target;
    target.Create(8, 4, GPU_FORMAT_R16G16B16A16_FLOAT, 3, 4);
    ASSERT_NE(target.GetTexture(), nullptr);
    EXPECT_EQ(target.GetTexture()->m_internalFormat, GLuint(GL_RGBA16F));
    EXPECT_EQ(target.GetTexture()->m_maxLevel, 0u) << "the mip count is not used";
    GLTexture* texture = target.GetTexture();
    // The name is taken now because GetTexture() returns null once the target is destroyed, and
    // the check after Destroy needs it to ask OpenGL whether the texture is gone.
    const GLuint name = texture->m_name;
    CRenderTargetOpenGL copy;
    copy.CreateCopy(target);
    EXPECT_FALSE(copy.IsOwner());
    target.Destroy();
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_EQ(target.GetTexture(), nullptr);
    EXPECT_EQ(target.GetFormat(), GPU_FORMAT_NONE);
    // Destroy resets the texture and the format but leaves the size, so a width of 8 says nothing
    // about whether the target still exists.
    EXPECT_EQ(target.GetWidth(), 8u);

    // The back buffer wraps the driver's texture and leaves it alone.
    CRenderTargetOpenGL backBuffer;
    backBuffer.CreateBackBuffer(320, 240);
    EXPECT_EQ(backBuffer.GetTexture(), GGFXDriver.GetBackBufferTexture());
    EXPECT_EQ(backBuffer.GetFormat(), GPU_FORMAT_R8G8B8A8_UNORM);
    backBuffer.Destroy();
    EXPECT_TRUE(glIsTexture(GGFXDriver.GetBackBufferTexture()->m_name));
}

TEST_F(RenderTarget, CombinationsAreFoundAgainInTheCache)
{
    CRenderTargetOpenGL colour, small, depth;
    colour.Create(8, 4, GPU_FORMAT_R8G8B8A8_UNORM, 0, 0);
    small.Create(2, 2, GPU_FORMAT_R8G8B8A8_UNORM, 0, 0);
    depth.Create(8, 4, GPU_FORMAT_D24_UNORM_S8_UINT, 0, 0);

    GLCallCounter::Reset();
    GGFXDriver.SetTargets(&colour, nullptr, &depth, false);
    const GLint first = BoundFramebuffer();
    GGFXDriver.SetTargets(&colour, nullptr, &depth, false);
    EXPECT_EQ(GLCallCounter::Counts().m_bindFramebuffer, 1);
    EXPECT_EQ(GGFXDriver.GetTargetWidth(), 8u);
    // Only the flag changes: the same framebuffer is bound again.
    GGFXDriver.SetTargets(&colour, nullptr, &depth, true);
    EXPECT_EQ(GLCallCounter::Counts().m_bindFramebuffer, 2);
    EXPECT_EQ(GLCallCounter::Counts().m_genFramebuffers, 1);
    EXPECT_EQ(BoundFramebuffer(), first);
    SRenderTargetState state;
    GGFXDriver.GetRenderTargetState(&state);
    EXPECT_TRUE(state.m_flag);

    // Another combination, then back: made once, found after.
    GGFXDriver.SetTargets(&small, nullptr, nullptr, false);
    EXPECT_EQ(GGFXDriver.GetTargetWidth(), 2u);
    EXPECT_NE(BoundFramebuffer(), first);
    GGFXDriver.SetRenderTargetState(state);
    EXPECT_EQ(BoundFramebuffer(), first);
    // Two were made in all, one for colour with depth and one for the small target; restoring the
    // saved state found the first instead of making a third.
    EXPECT_EQ(GLCallCounter::Counts().m_genFramebuffers, 2);
    EXPECT_EQ(GGFXDriver.GetFramebufferCount(), 2u);

    // Only a depth target: its size is the target size, no colour is drawn.
    GGFXDriver.SetTargets(nullptr, nullptr, &depth, false);
    EXPECT_EQ(GGFXDriver.GetTargetWidth(), 8u);
    EXPECT_EQ(AttachedName(GL_COLOR_ATTACHMENT0), 0);
    // The draw buffer setting belongs to the framebuffer object, so it must be GL_NONE in the one
    // made for depth alone, where no colour attachment exists to receive output.
    GLint drawBuffer = 0;
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    EXPECT_EQ(drawBuffer, GL_NONE);

    for (CRenderTargetOpenGL* target : {&colour, &small, &depth})
        target->Destroy();
}

TEST_F(RenderTarget, BothColourTargetsAreDrawnTo)
{
    CRenderTargetOpenGL first, second;
    // Each target is first cleared to opaque black on its own. Blue in both afterwards can then
    // only come from the single clear made with the two bound together; a framebuffer drawing to
    // its first attachment only would leave the second black.
    for (CRenderTargetOpenGL* target : {&first, &second})
    {
        target->Create(2, 2, GPU_FORMAT_R8G8B8A8_UNORM, 0, 0);
        GGFXDriver.SetTargets(target, nullptr, nullptr, false);
        GGFXDriver.SetViewport(0, 0, 2, 2);
        GGFXDriver.ClearTargets(1, Vec4(0, 0, 0, 1), 1.0f, 0);
    }
    GGFXDriver.SetTargets(&first, &second, nullptr, false);
    GGFXDriver.ClearTargets(1, Vec4(0, 0, 1, 1), 1.0f, 0);
    for (CRenderTargetOpenGL* target : {&first, &second})
    {
        EXPECT_EQ(Texels(*target), std::vector<uint32_t>(4, RGBA(0, 0, 255, 255)));
        target->Destroy();
    }
}

TEST_F(RenderTarget, DepthTargetsAttachByTheirFormat)
{
    const struct
    {
        EGPUFormat m_format;
        // True where the format carries stencil bits, in which case the depth texture must also
        // sit on the stencil attachment point; for the depth-only formats that point must be
        // empty.
        bool m_stencil;
    } cases[] = {{GPU_FORMAT_D16_UNORM, false},
                 {GPU_FORMAT_D32_FLOAT, false},
                 {GPU_FORMAT_D24_UNORM_S8_UINT, true},
                 {GPU_FORMAT_D32_FLOAT_S8X24_UINT, true}};
    CRenderTargetOpenGL colour;
    colour.Create(4, 4, GPU_FORMAT_R8G8B8A8_UNORM, 0, 0);
    for (const auto& c : cases)
    {
        // Being local to the loop body, the target of one case can land at the address of the
        // last. The cache would then hand back a framebuffer made for the old depth texture, so
        // each pass ends by unbinding, destroying and clearing the cache.
        CRenderTargetOpenGL depth;
        depth.Create(4, 4, c.m_format, 0, 0);
        GGFXDriver.SetTargets(&colour, nullptr, &depth, false);
        const GLint name = GLint(depth.GetTexture()->m_name);
        EXPECT_EQ(AttachedName(GL_COLOR_ATTACHMENT0), GLint(colour.GetTexture()->m_name)) << c.m_format;
        EXPECT_EQ(AttachedName(GL_DEPTH_ATTACHMENT), name) << c.m_format;
        EXPECT_EQ(AttachedName(GL_STENCIL_ATTACHMENT), c.m_stencil ? name : 0) << c.m_format;
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE)) << c.m_format;
        GGFXDriver.SetTargets(nullptr, nullptr, nullptr, false);
        depth.Destroy();
        GGFXDriver.ClearFramebufferCache(); // the next depth target may take this one's address
    }
    colour.Destroy();
}

TEST_F(RenderTarget, UnusedFramebuffersAreSweptAfterSixtyFrames)
{
    CRenderTargetOpenGL kept, dropped;
    kept.Create(2, 2, GPU_FORMAT_R8G8B8A8_UNORM, 0, 0);
    dropped.Create(2, 2, GPU_FORMAT_R8G8B8A8_UNORM, 0, 0);
    GGFXDriver.SetTargets(&dropped, nullptr, nullptr, false);
    const GLint droppedName = BoundFramebuffer();
    const uint32_t used = GGFXDriver.GetFrameCounter();
    // The unsigned difference stays right if the counter wraps. Each pass runs one frame and then
    // expects two entries, so the framebuffer must survive even the pass that brings the
    // difference up to 61. The loop variable only labels failures.
    for (uint32_t frame = 0; GGFXDriver.GetFrameCounter() - used < 61; ++frame)
    {
        RunFrames(1);
        GGFXDriver.SetTargets(&kept, nullptr, nullptr, false); // used every frame
        EXPECT_EQ(GGFXDriver.GetFramebufferCount(), 2u) << "frame " << frame;
    }
    // The frame counter is now 61 past its use: the next sweep deletes it.
    RunFrames(1);
    EXPECT_EQ(GGFXDriver.GetFramebufferCount(), 1u);
    // The sweep has to delete the OpenGL object as well as the cache entry; a count of 1 alone
    // would not reveal a leaked framebuffer.
    EXPECT_FALSE(glIsFramebuffer(droppedName));
    GLCallCounter::Reset();
    GGFXDriver.SetTargets(&dropped, nullptr, nullptr, false);
    EXPECT_EQ(GLCallCounter::Counts().m_genFramebuffers, 1) << "the swept combination was made again";
    kept.Destroy();
    dropped.Destroy();
}

TEST_F(RenderTarget, ClearsTouchOnlyTheirBuffersAndRestoreTheState)
{
    CRenderTargetOpenGL colour, depth;
    colour.Create(4, 4, GPU_FORMAT_R8G8B8A8_UNORM, 0, 0);
    depth.Create(4, 4, GPU_FORMAT_D24_UNORM_S8_UINT, 0, 0);
    GGFXDriver.SetTargets(&colour, nullptr, &depth, false);
    GGFXDriver.SetViewport(0, 0, 4, 4);
    GGFXDriver.ClearTargets(1, Vec4(1, 0, 0, 1), 1.0f, 0);
    GLProgram* program = RedProgram();
    GGFXDriver.SetShaderInternal(program, nullptr, 0);
    // Blending and switched-off depth writes are in force when the depth clear comes: depth must
    // still reach 0.25, and both settings must be back afterwards.
    GGFXDriver.SetBlendState(BS_ALPHA);
    GGFXDriver.SetDepthStencilState(DSS_4); // depth write off

    RunFrames(0);
    // Mask 2 clears depth alone. Green is passed as a colour that must not appear: the 4 x 4
    // target has to keep its 16 red texels from the earlier clear with mask 1.
    GGFXDriver.ClearTargets(2, Vec4(0, 1, 0, 1), 0.25f, 0);
    EXPECT_EQ(colour.GetLastClearFrame(), GGFXDriver.GetFrameCounter());
    EXPECT_EQ(Texels(colour), std::vector<uint32_t>(16, RGBA(255, 0, 0, 255)));
    float depthValue = 0;
    glReadPixels(1, 1, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depthValue);
    EXPECT_NEAR(depthValue, 0.25f, 1e-3f);

    // The states from before the clear are in OpenGL and in the shadow.
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLboolean mask[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0] && mask[3]);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLboolean depthWrite = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    EXPECT_FALSE(depthWrite);
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, GLint(program->m_name));
    EXPECT_EQ(g_boundProgram, program);
    // Setting the same blend state and program again must cost no OpenGL call. A clear that
    // restored OpenGL but left its own states in the shadow would show up here as a nonzero count.
    GLCallCounter::Reset();
    GGFXDriver.SetBlendState(BS_ALPHA);
    GGFXDriver.SetShaderInternal(program, nullptr, 0);
    EXPECT_EQ(GLCallCounter::Counts().m_blendFuncSeparate + GLCallCounter::Counts().m_useProgram, 0);

    colour.Destroy();
    depth.Destroy();
}

TEST_F(RenderTarget, CopyToCPUReadsTheTargetAndRestoresTheBoundOnes)
{
    CRenderTargetOpenGL other, target;
    other.Create(4, 4, GPU_FORMAT_R8G8B8A8_UNORM, 0, 0);
    target.Create(3, 2, GPU_FORMAT_R8_UNORM, 0, 0); // rows of 3 bytes
    GGFXDriver.SetTargets(&target, nullptr, nullptr, false);
    GGFXDriver.SetViewport(0, 0, 3, 2);
    // 0.5 in an 8-bit channel is 127.5, which may be stored as 127 or 128, hence the tolerance of
    // 1 below.
    GGFXDriver.ClearTargets(1, Vec4(0.5f, 0, 0, 1), 1.0f, 0);
    GGFXDriver.SetTargets(&other, nullptr, nullptr, true);
    GGFXDriver.SetViewport(0, 0, 4, 4);

    // Exactly width x height bytes: a padded row would run past them.
    std::unique_ptr<unsigned char[]> pixels(new unsigned char[6]);
    unsigned char* data = pixels.get();
    // Rows aligned to four bytes would put the second row at byte 4 and end it at byte 7, beyond
    // the 6 allocated.
    target.CopyToCPU(data, 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(pixels[i], 128, 1) << i;
    SRenderTargetState state;
    GGFXDriver.GetRenderTargetState(&state);
    EXPECT_EQ(state.m_colour0, &other);
    EXPECT_TRUE(state.m_flag);
    EXPECT_EQ(state.m_viewport, (Rect{0, 0, 4, 4}));
    other.Destroy();
    target.Destroy();
}

TEST_F(RenderTarget, SavedTargetsHoldTheirPixels)
{
    CCapturedLog log;
    GLogSystem.TraceLog(&log);
    CRenderTargetOpenGL empty;
    GGFXDriver.SaveRenderTargetToFile(empty, PathOf("empty.dds").c_str(), EImageFormat(0));
    EXPECT_FALSE(std::filesystem::exists(PathOf("empty.dds")));
    EXPECT_EQ(log.m_text, "");

    // Half floats take 8 bytes a texel: the read-back is sized for them.
    const struct
    {
        EGPUFormat m_format;
        unsigned m_texelSize;
        // The bytes of red: 1.0 is FF in an 8-bit channel and 0x3C00 as a half float, stored low
        // byte first as 00 3C. The strings are built with explicit lengths because they contain
        // zero bytes.
        std::string m_texel;
    } cases[] = {{GPU_FORMAT_R8G8B8A8_UNORM, 4, std::string("\xFF\x00\x00\xFF", 4)},
                 {GPU_FORMAT_R16G16B16A16_FLOAT, 8, std::string("\x00\x3C\x00\x00\x00\x00\x00\x3C", 8)}};
    for (const auto& c : cases)
    {
        CRenderTargetOpenGL target;
        target.Create(4, 2, c.m_format, 0, 0);
        GGFXDriver.SetTargets(&target, nullptr, nullptr, false);
        GGFXDriver.SetViewport(0, 0, 4, 2);
        GGFXDriver.ClearTargets(1, Vec4(1, 0, 0, 1), 1.0f, 0);
        const std::string path = PathOf("target.dds");
        GGFXDriver.SaveRenderTargetToFile(target, path.c_str(), EImageFormat(0));
        const std::string file = ReadFile(path);
        // 148 bytes precede the 4 x 2 = 8 texels, giving 180 bytes for RGBA8 and 212 for half
        // floats. The size is asserted because substr throws when its start lies past the end of
        // the string.
        ASSERT_EQ(file.size(), 148u + 8 * c.m_texelSize) << c.m_format;
        for (unsigned i = 0; i < 8; ++i)
            EXPECT_EQ(file.substr(148 + i * c.m_texelSize, c.m_texelSize), c.m_texel) << c.m_format << " texel " << i;
        GGFXDriver.SetTargets(nullptr, nullptr, nullptr, false);
        target.Destroy();
        GGFXDriver.ClearFramebufferCache();
    }
    EXPECT_NE(log.m_text.find("Saving rt " + PathOf("target.dds") + "\n"), std::string::npos);

    // A ".png" name gets a PNG of the picture, its top row first; a target
    // that is not RGBA8 gets no file.
    {
        CRenderTargetOpenGL target;
        target.Create(2, 2, GPU_FORMAT_R8G8B8A8_UNORM, 0, 0);
        // Texture row 0 (the picture's top) red, row 1 blue.
        const uint8_t rows[16] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
        glBindTexture(GL_TEXTURE_2D, target.GetTexture()->m_name);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, rows);
        glBindTexture(GL_TEXTURE_2D, 0);
        const std::string path = PathOf("target.png");
        EXPECT_TRUE(GGFXDriver.SaveRenderTargetToFile(target, path.c_str(), EImageFormat(0)));
        unsigned char* pixels = nullptr;
        unsigned width = 0, height = 0;
        // lodepng returns 0 on success and allocates the pixels, which the caller has to free.
        // Stopping on an error keeps the string below from being built from a null pointer.
        ASSERT_EQ(lodepng_decode32_file(&pixels, &width, &height, path.c_str()), 0u);
        const std::string decoded(reinterpret_cast<char*>(pixels), size_t(width) * height * 4);
        free(pixels);
        EXPECT_EQ(decoded, std::string("\xFF\x00\x00\xFF\xFF\x00\x00\xFF\x00\x00\xFF\xFF\x00\x00\xFF\xFF", 16));
        target.Destroy();
        CRenderTargetOpenGL wide;
        wide.Create(2, 2, GPU_FORMAT_R16G16B16A16_FLOAT, 0, 0);
        EXPECT_FALSE(GGFXDriver.SaveRenderTargetToFile(wide, PathOf("wide.png").c_str(), EImageFormat(0)));
        EXPECT_FALSE(std::filesystem::exists(PathOf("wide.png")));
        wide.Destroy();
        GGFXDriver.ClearFramebufferCache();
    }

    // A folder cannot be written as a file.
    CRenderTargetOpenGL target;
    target.Create(2, 2, GPU_FORMAT_R8G8B8A8_UNORM, 0, 0);
    GGFXDriver.SaveRenderTargetToFile(target, m_folder.string().c_str(), EImageFormat(0));
    EXPECT_NE(log.m_text.find("Cannot save " + m_folder.string() + "\n"), std::string::npos);
    // The log system was given the address of the local capture, so it must be detached before
    // that goes out of scope.
    GLogSystem.UnTraceLog(&log);
    target.Destroy();
}
