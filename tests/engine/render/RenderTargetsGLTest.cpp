// The render targets and common resources of the renderer started by
// CRender::Init at 1280 x 720.
#include "engine/console/CVar.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/GLObjects.h"
#include "tests/support/RenderInternals.h"
#include "engine/render/RenderVars.h"
#include "tests/engine/render/RendererGLEnvironment.h"
#include "tests/support/GlobalStateTest.h"

#include <GL/glew.h>

#include <string>
#include <vector>

namespace
{
// Recreates the targets at another output size or shadow setting, and puts
// the start-up ones back afterwards.
class RenderTargetsGL : public CGlobalStateTest
{
protected:
    void TearDown() override
    {
        if (m_changed)
        {
            // The shadow setting is put back before Recreate, because the shadow map's size is
            // taken from it while the targets are made. 2048 is also the size the table below
            // expects at start-up.
            VShadowsRes.ForceSet(2048);
            Recreate(RendererGLEnvironment::Width, RendererGLEnvironment::Height);
        }
        // The objects go back after the targets are recreated. Their m_loaded does not own the
        // shown texture, so destroying it leaves the renderer's target alone.
        for (CTextureObject* object : m_objects)
        {
            object->m_loaded.Destroy();
            object->m_renderTarget = CTextureObject::NoRenderTarget;
            object->Discard();
        }
        CGlobalStateTest::TearDown();
    }

    // Gives the renderer new targets in place: the old ones are destroyed first, then
    // InitRenderTargets builds from the output size set in between. Tests that call it need no
    // clean-up of their own, since m_changed makes TearDown go back to the start-up size.
    void Recreate(uint32_t width, uint32_t height)
    {
        m_changed = true;
        GRender.DestroyRenderTargets();
        GRender.m_outputWidth = width;
        GRender.m_outputHeight = height;
        GRender.InitRenderTargets();
        // The cache keys framebuffers by the targets' addresses, which stay.
        CGLContextGrab grab;
        // Old entries would still match those addresses and bind framebuffers made for textures
        // that no longer exist.
        GGFXDriver.ClearFramebufferCache();
    }

    // A texture object of the renderer's table showing the target, taken
    // from a free slot (or a new one) and given back after the test.
    CTextureObject& TakeRenderTargetObject(ERenderTargets target)
    {
        CTextureObject* object = nullptr;
        // Slot 0 is passed over because it is the none texture. The scan stops at the first slot
        // not in use; the table grows only when there is none.
        for (uint32_t slot = 1; slot < GRender.m_textures.Count() && !object; ++slot)
        {
            if (!GRender.m_textures[slot].m_flags.IsInUse())
                object = &GRender.m_textures[slot];
        }
        if (!object)
        {
            GRender.m_textures.PushBack(CTextureObject());
            object = &GRender.m_textures[GRender.m_textures.Count() - 1];
        }
        QZSys::AtomicExchange32(&object->m_flags.m_inUse, 1);
        // Only the choice of target is recorded here; the view is filled in by the next Recreate
        // or by RefreshRenderTargetTexture.
        object->m_renderTarget = target;
        m_objects.push_back(object);
        return *object;
    }

    bool m_changed = false;
    std::vector<CTextureObject*> m_objects;
};

struct STargetCase
{
    ERenderTargets target;
    uint32_t width, height; // 0 x 0: never created
    EGPUFormat format;
};

constexpr uint32_t W = RendererGLEnvironment::Width;
constexpr uint32_t H = RendererGLEnvironment::Height;

const STargetCase TargetCases[] = {
    {RT_BackBuffer, W, H, GPU_FORMAT_R8G8B8A8_UNORM},
    {RT_BackBufferCopy, W, H, GPU_FORMAT_R8G8B8A8_UNORM},
    {RT_ShadowMap, 2048, 2048, GPU_FORMAT_D32_FLOAT},
    {RT_DepthStencil, W, H, GPU_FORMAT_D24_UNORM_S8_UINT},
    {RT_DepthStencilEye1, 0, 0, GPU_FORMAT_NONE},
    {RT_DepthStencilHalf, W / 2, H / 2, GPU_FORMAT_D24_UNORM_S8_UINT},
    {RT_Normals, W, H, GPU_FORMAT_R10G10B10A2_UNORM},
    {RT_NormalsResolve, 0, 0, GPU_FORMAT_NONE},
    {RT_Spare8, 0, 0, GPU_FORMAT_NONE},
    {RT_Lighting, W, H, GPU_FORMAT_R16G16B16A16_FLOAT},
    {RT_Spare10, 0, 0, GPU_FORMAT_NONE},
    {RT_OffscreenHalf, W / 2, H / 2, GPU_FORMAT_R8G8B8A8_UNORM},
    {RT_Compose, W, H, GPU_FORMAT_R10G10B10A2_UNORM},
    {RT_Temp13, W, H, GPU_FORMAT_R10G10B10A2_UNORM},
    {RT_Temp14, W, H, GPU_FORMAT_R10G10B10A2_UNORM},
    {RT_Temp15, W, H, GPU_FORMAT_R8G8B8A8_UNORM},
    {RT_SSAODepth0, W / 2, H / 2, GPU_FORMAT_R16_FLOAT},
    {RT_SSAODepth1, W / 2, H / 2, GPU_FORMAT_R16_FLOAT},
    {RT_Half18, W / 2, H / 2, GPU_FORMAT_R10G10B10A2_UNORM},
    {RT_Half19, W / 2, H / 2, GPU_FORMAT_R10G10B10A2_UNORM},
    {RT_Half20, W / 2, H / 2, GPU_FORMAT_R10G10B10A2_UNORM},
    {RT_Half21, W / 2, H / 2, GPU_FORMAT_R10G10B10A2_UNORM},
    {RT_SSAOResult, W, H, GPU_FORMAT_R10G10B10A2_UNORM},
    {RT_Temp23, W, H, GPU_FORMAT_R8G8B8A8_UNORM},
    {RT_Vuriviru, 2048, 1024, GPU_FORMAT_R8G8B8A8_UNORM},
    {RT_MirrorColor, 512, 512, GPU_FORMAT_R8G8B8A8_UNORM},
    {RT_MirrorResolve, 0, 0, GPU_FORMAT_NONE},
    {RT_MirrorDepth, 512, 512, GPU_FORMAT_D24_UNORM_S8_UINT},
};
// This compares counts only. The order of the rows is free, since each names its own target, but a
// target listed twice would hide one left out.
static_assert(sizeof(TargetCases) / sizeof(TargetCases[0]) == RT_Count, "one case per target");

TEST_F(RenderTargetsGL, EveryTargetHasItsSizeAndFormat)
{
    REQUIRE_RENDERER();
    for (const STargetCase& c : TargetCases)
    {
        const CRenderTargetOpenGL& target = GRender.m_renderTargets[c.target];
        const std::string where = "target " + std::to_string(c.target);
        if (c.width == 0)
        {
            EXPECT_EQ(target.GetTexture(), nullptr) << where << " is never created";
            continue;
        }
        // Asserted because the lines below read through the texture pointer. The size is held
        // twice, in the target and in its texture, and both must agree with the table.
        ASSERT_NE(target.GetTexture(), nullptr) << where;
        EXPECT_EQ(target.GetWidth(), c.width) << where;
        EXPECT_EQ(target.GetHeight(), c.height) << where;
        EXPECT_EQ(target.GetFormat(), c.format) << where;
        EXPECT_EQ(target.GetTexture()->m_width, c.width) << where;
        EXPECT_EQ(target.GetTexture()->m_height, c.height) << where;
    }
    // The back buffer is the driver's texture.
    EXPECT_EQ(GRender.m_renderTargets[RT_BackBuffer].GetTexture(), GGFXDriver.GetBackBufferTexture());
    EXPECT_NE(RendererGLEnvironment::StartLog().find("Render targets size: "), std::string::npos);
}

TEST_F(RenderTargetsGL, HalfSizesHalveDownward)
{
    REQUIRE_RENDERER();
    // With odd sizes the halves are cut off: 1281 / 2 gives 640 and 721 / 2 gives 360. The
    // full-size target keeps the odd width.
    Recreate(1281, 721);
    for (ERenderTargets target : {RT_DepthStencilHalf, RT_OffscreenHalf, RT_SSAODepth0, RT_Half21})
    {
        EXPECT_EQ(GRender.m_renderTargets[target].GetWidth(), 640u) << target;
        EXPECT_EQ(GRender.m_renderTargets[target].GetHeight(), 360u) << target;
    }
    EXPECT_EQ(GRender.m_renderTargets[RT_Compose].GetWidth(), 1281u);
    EXPECT_EQ(GRender.m_renderTargets[RT_Compose].GetTexture()->m_width, 1281u);
}

// Clamped to 128 .. 8192 and rounded up to a power of two.
TEST_F(RenderTargetsGL, ShadowMapSizeFollowsTheSetting)
{
    REQUIRE_RENDERER();
    // 3000 and 2049 both go up to 4096, while 0, 100 and -5 end at the lower limit of 128; 512 and
    // 4096 are powers of two already and stay.
    const struct
    {
        int setting;
        uint32_t size;
    } cases[] = {{512, 512}, {4096, 4096}, {0, 128}, {100, 128}, {3000, 4096}, {2049, 4096}, {-5, 128}};
    for (const auto& c : cases)
    {
        VShadowsRes.ForceSet(c.setting);
        Recreate(W, H);
        const CRenderTargetOpenGL& shadow = GRender.m_renderTargets[RT_ShadowMap];
        EXPECT_EQ(shadow.GetWidth(), c.size) << c.setting;
        EXPECT_EQ(shadow.GetHeight(), c.size) << c.setting;
        EXPECT_EQ(shadow.GetTexture()->m_width, c.size) << c.setting;
    }
    // The upper limit is checked on the size function alone, so no 8192 x 8192 texture has to be
    // made here. 20000 is cut to 8192.
    EXPECT_EQ(CRender::ShadowMapSize(8192), 8192u);
    EXPECT_EQ(CRender::ShadowMapSize(20000), 8192u);
}

// A texture object made to show a target before the targets are made shares
// the target's texture once they are, and follows its recreation.
TEST_F(RenderTargetsGL, RenderTargetObjectsFollowTheirTarget)
{
    REQUIRE_RENDERER();
    // Taken before Recreate, so the object does not show the target's texture yet and has to
    // receive it while the targets are made.
    CTextureObject& object = TakeRenderTargetObject(RT_Half18);
    Recreate(W, H);
    // The reference outlives the second Recreate because the targets are rebuilt at the same
    // addresses; GetTexture is asked again there, as the texture itself is made anew.
    const CRenderTargetOpenGL& target = GRender.m_renderTargets[RT_Half18];
    EXPECT_EQ(object.m_view, target.GetTexture());
    EXPECT_FALSE(object.m_loaded.IsOwner());
    EXPECT_EQ(object.m_textureInfo.width, W / 2);
    EXPECT_EQ(object.m_textureInfo.height, H / 2);
    EXPECT_EQ(object.m_textureInfo.gpuFormat, GPU_FORMAT_R10G10B10A2_UNORM);

    Recreate(1000, 600);
    EXPECT_EQ(object.m_view, target.GetTexture());
    EXPECT_EQ(object.m_textureInfo.width, 500u);
    EXPECT_EQ(object.m_textureInfo.height, 300u);
}

// A cleared target shows its colour through a texture object showing it.
TEST_F(RenderTargetsGL, ClearedTargetReadsBackThroughItsTextureObject)
{
    REQUIRE_RENDERER();
    CTextureObject& object = TakeRenderTargetObject(RT_Temp15);
    GRender.RefreshRenderTargetTexture(object);
    CRenderTargetOpenGL& target = GRender.m_renderTargets[RT_Temp15];
    ASSERT_EQ(object.m_view, target.GetTexture());

    CGLContextGrab grab;
    GGFXDriver.SetTargets(&target, nullptr, nullptr, false);
    GGFXDriver.SetViewport(0, 0, target.GetWidth(), target.GetHeight());
    // Green 1.0 reads back as 255 and blue 0.2 as 0.2 * 255 = 51, both exact in eight bits.
    GGFXDriver.ClearTargets(1, Vec4(0.0f, 1.0f, 0.2f, 1.0f), 1.0f, 0);
    GGFXDriver.SetTargets(nullptr, nullptr, nullptr, false);

    std::vector<unsigned char> pixels(size_t(object.m_textureInfo.width) * object.m_textureInfo.height * 4);
    glBindTexture(GL_TEXTURE_2D, object.m_view->m_name);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    // The texture was bound directly through OpenGL, so the cached bindings may no longer match
    // and are reset before the driver is used again.
    GLResetBindingCaches();
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The first, middle and last texel: at 1280 x 720 the buffer holds 3686400 bytes, so the
    // indices are 0, 460800 and 921599.
    for (size_t texel : {size_t(0), pixels.size() / 8, pixels.size() / 4 - 1})
    {
        EXPECT_EQ(pixels[texel * 4 + 0], 0) << texel;
        EXPECT_EQ(pixels[texel * 4 + 1], 255) << texel;
        EXPECT_EQ(pixels[texel * 4 + 2], 51) << texel;
        EXPECT_EQ(pixels[texel * 4 + 3], 255) << texel;
    }
}

// Texture object 0 is the none texture: 1 x 1 x 1, two-dimensional, showing
// the black default.
TEST_F(RenderTargetsGL, TextureObjectZeroShowsTheBlackDefault)
{
    REQUIRE_RENDERER();
    ASSERT_GE(GRender.m_textures.Count(), 1u);
    const CTextureObject& none = GRender.m_textures[0];
    EXPECT_EQ(none.m_textureInfo.width, 1u);
    EXPECT_EQ(none.m_textureInfo.height, 1u);
    EXPECT_EQ(none.m_textureInfo.depth, 1u);
    EXPECT_EQ(none.m_textureInfo.type, 2u);
    ASSERT_NE(GRender.m_defaultTexture.GetTexture(), nullptr);
    EXPECT_EQ(none.m_view, GRender.m_defaultTexture.GetTexture());

    CGLContextGrab grab;
    // Filled with 1, a value that neither the black nor the alpha check accepts, so a read-back
    // that writes nothing fails the test.
    std::vector<unsigned char> texels(size_t(none.m_view->m_width) * none.m_view->m_height * 4, 1);
    glBindTexture(GL_TEXTURE_2D, none.m_view->m_name);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    GLResetBindingCaches();
    ASSERT_FALSE(texels.empty());
    for (size_t i = 0; i < texels.size(); ++i)
        EXPECT_EQ(texels[i], i % 4 == 3 ? 255 : 0) << i;
}

// The cube default is a cube map; a cube texture object without texture
// shows it.
TEST_F(RenderTargetsGL, CubeObjectsFallBackToTheCubeDefault)
{
    REQUIRE_RENDERER();
    ASSERT_NE(GRender.m_defaultCubeTexture.GetTexture(), nullptr);
    EXPECT_EQ(GRender.m_defaultCubeTexture.GetTexture()->m_target, static_cast<uint32_t>(GL_TEXTURE_CUBE_MAP));
    // A local object outside the renderer's table, with no texture of its own. Only the type, 3
    // for a cube, is set, so UpdateSRV has to choose the default by type.
    CTextureObject cube;
    cube.m_textureInfo.type = 3;
    cube.UpdateSRV();
    EXPECT_EQ(cube.m_view, GRender.m_defaultCubeTexture.GetTexture());
}

// The full-screen quad (a strip) and triangle: static buffers of
// four-float vertices covering clip space.
TEST_F(RenderTargetsGL, FullScreenGeometryCoversClipSpace)
{
    REQUIRE_RENDERER();
    // Each vertex is x, y, z, w. The strip runs right-bottom, right-top, left-bottom, left-top, so
    // its two triangles share the diagonal from (1, 1) to (-1, -1).
    const std::vector<float> quad = {1, -1, 0, 1, 1, 1, 0, 1, -1, -1, 0, 1, -1, 1, 0, 1};
    // Two corners lie outside the square from -1 to 1 so that one triangle covers it: the long
    // edge runs along x + y = -2 and just touches the corner (-1, -1).
    const std::vector<float> triangle = {-3, 1, 0, 1, 1, 1, 0, 1, 1, -3, 0, 1};
    const struct
    {
        const CVertexBufferOpenGL* buffer;
        const std::vector<float>* vertices;
    } cases[] = {{&GRender.m_fullScreenQuad, &quad}, {&GRender.m_fullScreenTriangle, &triangle}};
    CGLContextGrab grab;
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.buffer->GetFormat(), VF_SIMPLE_POS4);
        EXPECT_EQ(c.buffer->GetStride(), 16u);
        EXPECT_FALSE(c.buffer->IsDynamic());
        const size_t bytes = c.vertices->size() * sizeof(float);
        // 16 floats make 64 bytes for the quad and 12 make 48 for the triangle. It is asserted
        // because the same size is read back from the buffer.
        ASSERT_EQ(c.buffer->GetSize(), bytes);
        GLBuffer* gl = c.buffer->GetCurrentBuffer();
        ASSERT_NE(gl, nullptr);
        // 9 occurs in neither vertex list, so values left unread cannot match.
        std::vector<float> stored(c.vertices->size(), 9.0f);
        glBindBuffer(GL_ARRAY_BUFFER, gl->m_name);
        glGetBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), stored.data());
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        EXPECT_EQ(stored, *c.vertices);
    }
    GLResetBindingCaches();
}
} // namespace
