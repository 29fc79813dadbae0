// Render-side objects on a device: a dynamic geometry object uploading the
// frame it was given, and the view a texture object binds.
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/GLObjects.h"
#include "engine/render/GeometryObject.h"
#include "tests/support/RenderInternals.h"
#include "engine/render/TextureObject.h"
#include "tests/engine/render/GLDeviceFixture.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Follows one frame's vertices from the locked CPU buffer to the device and back. PreRender hands
// over what was written, UploadGPUData copies it, and the bytes are then read from the GL buffer
// itself.
TEST(RenderObjectsGL, DynamicGeometryUploadsTheSwappedFrameIntoTheNextBuffer)
{
    REQUIRE_GL_DEVICE();
    constexpr unsigned Stride = 32;
    CGeometryObject object;
    object.m_stride = Stride;
    object.m_capacityBytes = 8 * Stride;
    object.m_dynamic = 1;
    object.CreateDynamicData();
    object.m_vertexBuffer.Create(nullptr, object.m_capacityBytes, VF_MESH, Stride, true);

    unsigned first = 0;
    uint8_t* data = object.TryLockBuf(3, &first);
    // 3 vertices of 32 bytes give 96 bytes. Stepping by 7 modulo 256 repeats no value within them,
    // so a shifted or shortened upload can't compare equal.
    for (unsigned i = 0; i < 3 * Stride; ++i)
        data[i] = static_cast<uint8_t>(i * 7 + 1);
    // Copied while the lock is held, because the pointer belongs to the object's own frame data.
    const std::vector<uint8_t> written(data, data + 3 * Stride);
    object.UnlockBuf(0);
    object.PreRender();
    {
        CGLContextGrab grab;
        object.UploadGPUData();
        // The upload moves on from buffer 0 to buffer 1.
        EXPECT_EQ(object.m_vertexBuffer.GetCurrentBufferIndex(), 1u);
        EXPECT_EQ(object.m_vertexBuffer.GetLastWriteFrame(), GRender.GetFrameNumber());
        const GLBuffer* buffer = object.m_vertexBuffer.GetCurrentBuffer();
        std::vector<uint8_t> read(written.size());
        // glGetBufferSubData reads whatever is bound to the target, so the current buffer has to
        // be bound first.
        GLBindBuffer(buffer, buffer->m_target);
        glGetBufferSubData(buffer->m_target, 0, static_cast<GLsizeiptr>(read.size()), read.data());
        EXPECT_EQ(read, written);
        GLBindVertexArray(nullptr);
    }
    object.m_vertexBuffer.Destroy();
}

TEST(RenderObjectsGL, TheViewIsTheLoadedTextureElseTheStreamedOne)
{
    REQUIRE_GL_DEVICE();
    const std::vector<uint8_t> pixels(4 * 4 * 4, 0x7F);
    CTextureObject object;
    object.m_streamed.Create(4, 4, GPU_FORMAT_R8G8B8A8_UNORM, pixels.data(), 16, 64);
    // With m_loaded still empty, the view falls back to the streamed texture, which does not count
    // as loaded.
    object.UpdateSRV();
    EXPECT_EQ(object.m_view, object.m_streamed.GetTexture());
    EXPECT_FALSE(object.IsLoaded());

    object.m_loaded.Create(4, 4, GPU_FORMAT_R8G8B8A8_UNORM, pixels.data(), 16, 64);
    // Both textures exist now. The view changes when UpdateSRV runs again, and the loaded one
    // wins.
    object.UpdateSRV();
    EXPECT_TRUE(object.IsLoaded());
    EXPECT_EQ(object.m_view, object.m_loaded.GetTexture());
    object.m_loaded.Destroy();
    object.m_streamed.Destroy();
}
} // namespace
