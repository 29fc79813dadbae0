/*
 * Checks the wrapper classes for buffers and textures by reading their contents back from the
 * driver. Wrappers are created before a test takes the context, and written or destroyed with or
 * without it, while ReadBuffer and ReadTexture need a CGLContextGrab in the caller. The tests also
 * pin down ownership: Destroy and a move leave a wrapper empty, and a texture copy doesn't delete
 * what it shares. An emptied wrapper shows null objects and, for vertex buffers, the format
 * VF_COUNT.
 */
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/GLObjects.h"
#include "engine/render/GPUBuffersOpenGL.h"
#include "engine/render/TextureWrappersOpenGL.h"
#include "tests/engine/render/GLDeviceFixture.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <vector>

namespace
{
// Uses the full byte range, wrapping at 256: seed 1 gives 1, 14, 27 and so on. Unlike a constant
// fill, it shows bytes that land in the wrong place.
std::vector<unsigned char> Pattern(size_t size, unsigned seed)
{
    std::vector<unsigned char> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(i * 13 + seed);
    return bytes;
}

// Reads a buffer back under the caller's grab.
std::vector<unsigned char> ReadBuffer(const GLBuffer* buffer, size_t size)
{
    std::vector<unsigned char> bytes(size);
    GLBindBuffer(buffer, buffer->m_target);
    glGetBufferSubData(buffer->m_target, 0, static_cast<GLsizeiptr>(size), bytes.data());
    return bytes;
}

// glGetTexImage writes as many bytes as the texture and the pack alignment call for and isn't told
// the vector's length, so size must cover the whole image.
std::vector<unsigned char> ReadTexture(const GLTexture* texture, size_t size)
{
    std::vector<unsigned char> bytes(size);
    GLBindBuffer(nullptr, GL_PIXEL_UNPACK_BUFFER);
    glBindTexture(GL_TEXTURE_2D, texture->m_name);
    glGetTexImage(GL_TEXTURE_2D, 0, texture->m_pixelFormat, texture->m_type, bytes.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return bytes;
}

// Takes the context itself, since OpenGL can only be asked while one is current on this thread.
bool IsTexture(const GLTexture* texture)
{
    CGLContextGrab grab;
    return glIsTexture(texture->m_name) == GL_TRUE;
}
} // namespace

TEST(GPUWrappers, VertexBuffersHoldTheirDataInEveryBuffer)
{
    REQUIRE_GL_DEVICE();
    const std::vector<unsigned char> vertices = Pattern(4 * 32, 1);
    for (bool dynamic : {false, true})
    {
        CVertexBufferOpenGL buffer;
        buffer.Create(vertices.data(), static_cast<unsigned>(vertices.size()), VF_MESH, 32, dynamic);
        // A dynamic buffer cycles through four copies, while a static one has a single buffer;
        // higher indices give null.
        const unsigned count = dynamic ? 4 : 1;
        CGLContextGrab grab;
        for (unsigned i = 0; i < 4; ++i)
        {
            // Stops the test on a mismatch, because the lines below read through the pointer.
            ASSERT_EQ(buffer.GetBuffer(i) != nullptr, i < count) << i;
            EXPECT_EQ(buffer.GetVertexArray(i) != nullptr, i < count) << i;
            if (i < count)
            {
                EXPECT_EQ(buffer.GetBuffer(i)->m_usage, dynamic ? GLenum(GL_DYNAMIC_DRAW) : GLenum(GL_STATIC_DRAW));
                EXPECT_EQ(ReadBuffer(buffer.GetBuffer(i), vertices.size()), vertices);
            }
        }
        ASSERT_NE(buffer.GetDecl(), nullptr);
        EXPECT_EQ(buffer.GetDecl()->m_count, 6);
        if (dynamic)
        {
            // Writes go to the buffers in turn.
            const std::vector<unsigned char> frame = Pattern(vertices.size(), 9);
            buffer.WriteData(frame.data(), static_cast<unsigned>(frame.size()));
            // The first write goes to index 1, not 0, and buffer 0 must keep the creation data.
            EXPECT_EQ(buffer.GetCurrentBufferIndex(), 1u);
            EXPECT_EQ(ReadBuffer(buffer.GetBuffer(1), frame.size()), frame);
            EXPECT_EQ(ReadBuffer(buffer.GetBuffer(0), vertices.size()), vertices);
            EXPECT_GE(buffer.GetLastWriteFrame(), 0);
        }
        GLBindVertexArray(nullptr);
        buffer.Destroy();
        EXPECT_EQ(buffer.GetBuffer(0), nullptr);
        EXPECT_EQ(buffer.GetFormat(), VF_COUNT);
    }
}

TEST(GPUWrappers, VertexArrayMovesToTheFirstVertexOnce)
{
    REQUIRE_GL_DEVICE();
    CVertexBufferOpenGL buffer;
    buffer.Create(nullptr, 32 * 8, VF_SKINNED, 32, false);
    CGLContextGrab grab;
    GLBindVertexArray(buffer.GetCurrentVertexArray());
    // Blend indices (location 6) are fetched as integers; positions are half floats.
    GLint integer = 0;
    glGetVertexAttribiv(6, GL_VERTEX_ATTRIB_ARRAY_INTEGER, &integer);
    EXPECT_EQ(integer, 1);
    // Moves the array's attribute offsets to vertex 3: 3 * 32 bytes of stride plus 8 gives the 104
    // expected for location 1.
    buffer.UpdateVAO(3);
    void* pointer = nullptr;
    glGetVertexAttribPointerv(1, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pointer), 3u * 32 + 8) << "the tangent follows the 8-byte position";
    GLBindVertexArray(nullptr);
    buffer.Destroy();
}

TEST(GPUWrappers, InstanceBufferHasNoVertexArray)
{
    REQUIRE_GL_DEVICE();
    CVertexBufferOpenGL buffer;
    buffer.Create(nullptr, 64 * 8, VF_MESH_INSTANCING, 64, false);
    EXPECT_EQ(buffer.GetVertexArray(0), nullptr);
    const GLVertexDecl* decl = buffer.GetDecl();
    ASSERT_EQ(decl->m_count, 4);
    // The 64 bytes of an instance are four groups of four components at offsets 0, 16, 32 and 48,
    // with element indices 2 to 5.
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(decl->m_attribs[i].m_offset, 16u * i);
        EXPECT_EQ(decl->m_attribs[i].m_elementIndex, 2u + i);
        EXPECT_EQ(decl->m_attribs[i].m_components, 4);
    }
    buffer.Destroy();
}

TEST(GPUWrappers, MovedVertexBufferLeavesTheSourceEmpty)
{
    REQUIRE_GL_DEVICE();
    CVertexBufferOpenGL source;
    source.Create(nullptr, 32 * 3, VF_MESH, 32, false);
    GLBuffer* owned = source.GetBuffer(0);
    CVertexBufferOpenGL target(std::move(source));
    EXPECT_EQ(target.GetBuffer(0), owned);
    // Two owners of one buffer would delete it twice, so the source must let go of it.
    EXPECT_EQ(source.GetBuffer(0), nullptr);
    EXPECT_EQ(source.GetFormat(), VF_COUNT);
    target.Destroy();
    source.Destroy(); // empty: nothing to release
}

TEST(GPUWrappers, IndexAndConstantBuffersHoldTheirData)
{
    REQUIRE_GL_DEVICE();
    const unsigned short indices[] = {0, 1, 2, 2, 1, 3};
    CIndexBufferOpenGL indexBuffer;
    indexBuffer.Create(indices, sizeof(indices));
    CConstantBufferOpenGL constants;
    constants.Create(128);
    const std::vector<unsigned char> values = Pattern(128, 3);
    constants.WriteData(values.data(), 128);
    {
        CGLContextGrab grab;
        // Index data is read on the element target, whose binding is recorded in the bound vertex
        // array; with none bound, no array is changed.
        GLBindVertexArray(nullptr);
        std::vector<unsigned char> read = ReadBuffer(indexBuffer.GetBuffer(), sizeof(indices));
        EXPECT_EQ(std::memcmp(read.data(), indices, sizeof(indices)), 0);
        EXPECT_EQ(ReadBuffer(constants.GetBuffer(), 128), values);
    }
    EXPECT_EQ(constants.GetSize(), 128u);
    indexBuffer.Destroy();
    constants.Destroy();
    EXPECT_EQ(indexBuffer.GetBuffer(), nullptr);
    EXPECT_EQ(constants.GetSize(), 0u);
}

TEST(GPUWrappers, ConstantDataGoesToTheSmallestBufferThatHoldsIt)
{
    REQUIRE_GL_DEVICE();
    CConstantBufferManagerOpenGL& manager = GGFXDriver.GetConstantBufferManager();
    const std::vector<unsigned char> data = Pattern(4096, 7);
    // Object buffer k serves up to 64 * (k + 1) bytes: 64 bytes fit buffer 0, 65 need buffer 1 and
    // 4096 take the last, 63. Sizes 0 and 4097 find none. The global slot has one buffer for up to
    // 608 bytes, so 609 is refused, and the material slot has none.
    const struct
    {
        EConstantBuffer m_slot;
        unsigned m_size;
        int m_objectIndex; // -1: the global buffer; -2: none
    } cases[] = {{CB_OBJECT, 1, 0},     {CB_OBJECT, 64, 0},   {CB_OBJECT, 65, 1},
                 {CB_OBJECT, 4096, 63}, {CB_GLOBAL, 608, -1}, {CB_GLOBAL, 609, -2},
                 {CB_OBJECT, 4097, -2}, {CB_OBJECT, 0, -2},   {CB_MATERIAL, 64, -2}};
    CGLContextGrab grab;
    for (const auto& c : cases)
    {
        GLBuffer* expected = c.m_objectIndex >= 0    ? manager.GetObjectBuffer(c.m_objectIndex)
                             : c.m_objectIndex == -1 ? manager.GetGlobalBuffer()
                                                     : nullptr;
        GLBuffer* buffer = manager.PrepareCB(c.m_slot, data.data(), c.m_size);
        EXPECT_EQ(buffer, expected) << c.m_slot << " " << c.m_size;
        if (buffer)
        {
            // The buffer may be larger than the data, so only the written part is compared.
            EXPECT_GE(buffer->m_size, static_cast<int>(c.m_size));
            EXPECT_EQ(ReadBuffer(buffer, c.m_size), std::vector<unsigned char>(data.begin(), data.begin() + c.m_size));
        }
    }
}

TEST(GPUWrappers, DynamicTextureShowsTheLastWrite)
{
    REQUIRE_GL_DEVICE();
    CDynamicTextureOpenGL texture;
    texture.Create(6, 3, GPU_FORMAT_R8_UNORM); // rows of 6 bytes: not 4-aligned
    EXPECT_EQ(texture.GetRowPitch(), 6u);
    CGLContextGrab grab;
    for (unsigned seed : {1u, 2u})
    {
        const std::vector<unsigned char> frame = Pattern(18, seed);
        texture.WriteData(frame.data(), 18);
        // At the default alignment of 4, each 6-byte row would start 8 bytes after the one before,
        // and the read would need 8 + 8 + 6 = 22 bytes, more than the 18 in the vector.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        EXPECT_EQ(ReadTexture(texture.GetTexture(), 18), frame);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
    }
    texture.Destroy();
    EXPECT_EQ(texture.GetTexture(), nullptr);
}

TEST(GPUWrappers, TextureCopySharesWithoutOwning)
{
    REQUIRE_GL_DEVICE();
    const std::vector<unsigned char> pixels = Pattern(8 * 8 * 4, 4);
    CTextureWrapperOpenGL original;
    // The 32 is the row pitch: 8 texels of 4 bytes.
    original.Create(8, 8, GPU_FORMAT_B8G8R8A8_UNORM, pixels.data(), 32, static_cast<unsigned>(pixels.size()));
    {
        CGLContextGrab grab;
        EXPECT_EQ(ReadTexture(original.GetTexture(), pixels.size()), pixels);
    }
    CTextureWrapperOpenGL copy;
    copy.CreateCopy(original);
    EXPECT_EQ(copy.GetTexture(), original.GetTexture());
    EXPECT_FALSE(copy.IsOwner());
    copy.Destroy();
    EXPECT_TRUE(IsTexture(original.GetTexture())) << "the copy deleted the texture it shares";

    CTextureWrapperOpenGL moved(std::move(original));
    EXPECT_EQ(original.GetTexture(), nullptr);
    GLTexture* texture = moved.GetTexture();
    // Kept as a number, since the GLTexture can't be read after Destroy.
    const uint32_t name = texture->m_name;
    moved.Destroy();
    CGLContextGrab grab;
    EXPECT_FALSE(glIsTexture(name));
}
