/*
 * Checks the OpenGL object layer against the driver: bind caches, buffer writes, vertex
 * declarations, textures and shader building. The fixture holds the context for the length of a
 * test and begins with known bindings and a zeroed call count. Tests then work through the GL*
 * helpers and look at the result from outside, by the calls that reached the driver, by reading
 * bytes or state back, or by the captured log.
 */
#include "core/log/Log.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/GLObjects.h"
#include "engine/render/GPUFormatOpenGL.h"
#include "tests/engine/render/GLCallCounter.h"
#include "tests/engine/render/GLDeviceFixture.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace
{
// Holds the context and starts each test from unbound caches.
class GLObjects : public ::testing::Test
{
protected:
    // A failed assertion here skips the test body but still runs TearDown, where resetting the
    // empty m_grab does nothing.
    void SetUp() override
    {
        ASSERT_TRUE(GLDeviceEnvironment::Started()) << "no OpenGL device";
        m_grab = std::make_unique<CGLContextGrab>();
        GLBindVertexArray(nullptr);
        GLBindBuffer(nullptr, GL_ARRAY_BUFFER);
        // With an unpack buffer bound, OpenGL takes the pixel pointer of a texture upload as an
        // offset into that buffer.
        GLBindBuffer(nullptr, GL_PIXEL_UNPACK_BUFFER);
        GLCallCounter::Reset();
    }
    void TearDown() override { m_grab.reset(); }

    std::unique_ptr<CGLContextGrab> m_grab;
};

// Gives repeatable bytes that differ by seed: seed 9 begins 9, 46, 83, 120, 29, the last being 157
// cut to seven bits. As 37 is odd, 128 bytes pass before the values repeat, so data shifted by a
// few bytes shows.
std::vector<unsigned char> Pattern(size_t size, unsigned seed)
{
    std::vector<unsigned char> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>((i * 37 + seed) & 0x7F); // below 0x80: signed formats keep them
    return bytes;
}

// Reads the whole buffer from the driver, by the size the buffer records. The bind goes through
// the cache, so a stale entry would read another buffer's bytes. The buffer stays bound on its own
// target afterwards.
std::vector<unsigned char> ReadBuffer(const GLBuffer* buffer)
{
    std::vector<unsigned char> bytes(buffer->m_size);
    GLBindBuffer(buffer, buffer->m_target);
    glGetBufferSubData(buffer->m_target, 0, buffer->m_size, bytes.data());
    return bytes;
}
} // namespace

TEST_F(GLObjects, RedundantBindsMakeNoCalls)
{
    GLBuffer* first = GLCreateStaticVBuffer(nullptr, 64);
    GLBuffer* second = GLCreateStaticVBuffer(nullptr, 64);
    // Making the buffers may bind too, so counting begins only now.
    GLCallCounter::Reset();
    GLBindBuffer(first, GL_ARRAY_BUFFER);
    GLBindBuffer(first, GL_ARRAY_BUFFER);
    GLBindBuffer(second, GL_ARRAY_BUFFER);
    GLBindBuffer(second, GL_ARRAY_BUFFER);
    EXPECT_EQ(GLCallCounter::Counts().m_bindBuffer, 2);

    GLBuffer* uniforms = GLCreateDynamicUBuffer(nullptr, 64);
    GLCallCounter::Reset();
    GLBindBufferBase(1, uniforms);
    GLBindBufferBase(1, uniforms);
    GLBindBuffer(uniforms, GL_UNIFORM_BUFFER); // the base bind also bound the generic target
    EXPECT_EQ(GLCallCounter::Counts().m_bindBufferBase, 1);
    EXPECT_EQ(GLCallCounter::Counts().m_bindBuffer, 0);
    GLBindBufferBase(1, nullptr);

    GLVertexArray* array = GLCreateVertexArray();
    GLProgram* program = GLCreateProgram();
    GLCallCounter::Reset();
    for (int i = 0; i < 2; ++i)
    {
        GLBindVertexArray(array);
        GLUseProgram(program);
    }
    EXPECT_EQ(GLCallCounter::Counts().m_bindVertexArray, 1);
    EXPECT_EQ(GLCallCounter::Counts().m_useProgram, 1);
    // OpenGL only marks a program for deletion while it is in use, so it is unbound before it is
    // deleted.
    GLUseProgram(nullptr);
    GLBindVertexArray(nullptr);
    for (GLBuffer* buffer : {first, second, uniforms})
        GLDeleteBuffer(buffer);
    GLDeleteVertexArray(array);
    GLDeleteProgram(program);
}

// Each way of writing a buffer costs the driver calls it names, and the
// counter sees them: frame benches count buffer writes with them.
TEST_F(GLObjects, BufferWritesAreCounted)
{
    // Pairs a way of writing with the glBufferData and glBufferSubData calls it should make for
    // one write.
    struct SCase
    {
        const char* name;
        void (*write)(GLBuffer*, const void*, int);
        int bufferData;
        int bufferSubData;
    };
    const SCase cases[] = {
        {"default", GLWriteBufferDefault, 1, 0},
        {"forced sub-data", GLWriteBufferForceSubData, 0, 1},
        {"orphaned then sub-data", GLWriteBufferForceBufDataSubData, 1, 1},
    };
    const std::vector<unsigned char> data = Pattern(64, 9);
    for (const SCase& c : cases)
    {
        GLBuffer* buffer = GLCreateDynamicUBuffer(nullptr, 64);
        GLCallCounter::Reset();
        c.write(buffer, data.data(), 64);
        EXPECT_EQ(GLCallCounter::Counts().m_bufferData, c.bufferData) << c.name;
        EXPECT_EQ(GLCallCounter::Counts().m_bufferSubData, c.bufferSubData) << c.name;
        EXPECT_EQ(ReadBuffer(buffer), data) << c.name;
        GLDeleteBuffer(buffer);
    }
}

TEST_F(GLObjects, ElementBufferCacheFollowsTheBoundVertexArray)
{
    GLVertexArray* a = GLCreateVertexArray();
    GLVertexArray* b = GLCreateVertexArray();
    GLBindVertexArray(a);
    GLBuffer* indices = GLCreateStaticIBuffer(nullptr, 12); // bound while a is
    GLBindVertexArray(b);
    GLCallCounter::Reset();
    // OpenGL keeps the element buffer binding in the vertex array, so b needs its own bind even
    // though indices was just bound under a.
    GLBindBuffer(indices, GL_ELEMENT_ARRAY_BUFFER);
    EXPECT_EQ(GLCallCounter::Counts().m_bindBuffer, 1) << "b has no element buffer yet";
    GLBindVertexArray(nullptr);
    GLBindVertexArray(a);
    GLCallCounter::Reset();
    GLBindBuffer(indices, GL_ELEMENT_ARRAY_BUFFER);
    EXPECT_EQ(GLCallCounter::Counts().m_bindBuffer, 0) << "a recorded its element buffer";
    GLint bound = 0;
    // Asks the driver as well, since a cache that skipped a needed bind would give the same zero
    // count.
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), indices->m_name);
    GLBindVertexArray(nullptr);
    GLDeleteBuffer(indices);
    GLDeleteVertexArray(a);
    GLDeleteVertexArray(b);
}

TEST_F(GLObjects, DeletedBufferLeavesNoStaleBinding)
{
    // OpenGL reuses a deleted name; a cache still holding it would skip the
    // new buffer's bind and send its data to no buffer.
    GLBuffer* old = GLCreateStaticVBuffer(nullptr, 16);
    GLDeleteBuffer(old);
    const std::vector<unsigned char> data = Pattern(16, 5);
    GLBuffer* fresh = GLCreateStaticVBuffer(data.data(), 16);
    EXPECT_EQ(ReadBuffer(fresh), data);
    GLDeleteBuffer(fresh);
}

TEST_F(GLObjects, DeletingABoundObjectForgetsItsBinding)
{
    GLProgram* program = GLCreateProgram();
    GLUseProgram(program);
    // Deleting must clear the cached pointer, or a later program at the same address could compare
    // equal to it and never be put in use.
    GLDeleteProgram(program);
    EXPECT_EQ(g_boundProgram, nullptr);

    GLVertexArray* array = GLCreateVertexArray();
    GLBindVertexArray(array);
    GLBuffer* indices = GLCreateStaticIBuffer(nullptr, 6);
    // The element binding belongs to the array and goes with it, so both caches must be cleared.
    // The index buffer itself lives on and is deleted at the end.
    GLDeleteVertexArray(array);
    EXPECT_EQ(g_boundVertexArray, nullptr);
    EXPECT_EQ(g_bufferCache[1], 0u) << "the element binding of a deleted array is still cached";

    GLBuffer* uniforms = GLCreateDynamicUBuffer(nullptr, 16);
    // A base bind fills the indexed slot and the generic uniform target, so the delete has two
    // cache entries to clear: slot 3 here and g_bufferCache[2].
    GLBindBufferBase(3, uniforms);
    GLDeleteBuffer(uniforms);
    EXPECT_EQ(g_uniformIndexCache[3], 0u);
    EXPECT_EQ(g_bufferCache[2], 0u);
    GLDeleteBuffer(indices);
}

TEST_F(GLObjects, DeclarationSetsEachAttributeOfItsStream)
{
    // Locations count every attribute of the declaration; only the asked
    // stream's are set, integer ones as integers.
    const GLVertexAttrib attribs[] = {{0, 0, 0, 0, 3, GL_FLOAT, 0, 0},
                                      {1, 0, 0, 0, 4, GL_FLOAT, 0, 0},
                                      {0, 0, 0, 12, 4, GL_UNSIGNED_BYTE, 0, 1},
                                      {0, 0, 0, 16, 4, GL_UNSIGNED_BYTE, 1, 0}};
    GLVertexDecl* decl = GLCreateVertexDecl(attribs, 4);
    GLVertexArray* array = GLCreateVertexArray();
    GLBindVertexArray(array);
    GLBuffer* buffer = GLCreateStaticVBuffer(nullptr, 20 * 8);
    // Applies stream 0 only, from byte 40 with a stride of 20, starting at location 2 and
    // advancing once per instance. The third attribute has offset 12 and lands at location 4 with
    // pointer 40 + 12 = 52; the fourth lands at location 5 with 40 + 16 = 56. The second belongs
    // to stream 1, so location 3 stays disabled but is still counted.
    GLApplyVertexDecl(decl, buffer, 40, 20, 0, 2, 1);
    const struct
    {
        GLuint m_location;
        GLint m_enabled, m_integer, m_normalized, m_divisor;
        uintptr_t m_offset;
    } expected[] = {{2, 1, 0, 0, 1, 40}, {3, 0, 0, 0, 0, 0}, {4, 1, 1, 0, 1, 52}, {5, 1, 0, 1, 1, 56}};
    for (const auto& e : expected)
    {
        // The integers start at -1, which matches no expected value, so a query that writes
        // nothing fails the checks.
        GLint enabled = -1, integer = -1, normalized = -1, divisor = -1, stride = -1;
        void* pointer = nullptr;
        glGetVertexAttribiv(e.m_location, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        EXPECT_EQ(enabled, e.m_enabled) << e.m_location;
        if (!e.m_enabled)
            continue;
        glGetVertexAttribiv(e.m_location, GL_VERTEX_ATTRIB_ARRAY_INTEGER, &integer);
        glGetVertexAttribiv(e.m_location, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &normalized);
        glGetVertexAttribiv(e.m_location, GL_VERTEX_ATTRIB_ARRAY_DIVISOR_ARB, &divisor);
        glGetVertexAttribiv(e.m_location, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
        glGetVertexAttribPointerv(e.m_location, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        EXPECT_EQ(integer, e.m_integer) << e.m_location;
        EXPECT_EQ(normalized, e.m_normalized) << e.m_location;
        EXPECT_EQ(divisor, e.m_divisor) << e.m_location;
        EXPECT_EQ(stride, 20);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(pointer), e.m_offset) << e.m_location;
    }
    GLBindVertexArray(nullptr);
    GLDeleteVertexArray(array);
    GLDeleteBuffer(buffer);
    GLDeleteVertexDecl(decl);
}

TEST_F(GLObjects, BuffersReadBackByteExactUnderEveryWriteStrategy)
{
    const std::pair<unsigned, GLBuffer* (*)(const void*, int)> kinds[] = {
        {GL_ARRAY_BUFFER, GLCreateStaticVBuffer},
        {GL_ELEMENT_ARRAY_BUFFER, GLCreateStaticIBuffer},
        {GL_UNIFORM_BUFFER, GLCreateDynamicUBuffer},
        {GL_PIXEL_UNPACK_BUFFER, GLCreateDynamicPBuffer}};
    const GLWriteBufferFunc strategies[] = {GLWriteBufferDefault, GLWriteBufferForceSubData,
                                            GLWriteBufferForceBufDataSubData};
    // GLWriteBuffer is a global that picks the strategy; it is put back at the end so that later
    // tests write as before.
    const GLWriteBufferFunc saved = GLWriteBuffer;
    for (const auto& [target, create] : kinds)
    {
        const std::vector<unsigned char> initial = Pattern(256, target);
        GLBuffer* buffer = create(initial.data(), 256);
        EXPECT_EQ(buffer->m_target, target);
        EXPECT_EQ(ReadBuffer(buffer), initial);
        for (GLWriteBufferFunc strategy : strategies)
        {
            GLWriteBuffer = strategy;
            // The seed is target + 2 for the default strategy and target + 1 for the others, so
            // what is written differs from the bytes the buffer was created with.
            const std::vector<unsigned char> data = Pattern(256, target + 1 + (strategy == GLWriteBufferDefault));
            GLWriteVBuffer(buffer, data.data(), 256);
            EXPECT_EQ(ReadBuffer(buffer), data) << std::hex << target;
            EXPECT_EQ(buffer->m_size, 256);
        }
        GLDeleteBuffer(buffer);
    }
    GLWriteBuffer = saved;
}

TEST_F(GLObjects, TexturesOfEveryFormatReadBackByteExact)
{
    // Four texels to a row make its length a multiple of 4 bytes even at one byte a texel, so
    // OpenGL's default row alignment adds no padding.
    const int width = 4, height = 2;
    for (unsigned format = GPU_FORMAT_R8_UNORM; format < GPU_FORMAT_COUNT; ++format)
    {
        const GPUFormat::SDesc& desc = GPUFormat::GetDesc(static_cast<EGPUFormat>(format));
        // BGR in four bytes is read by OpenGL as three bytes a texel.
        const unsigned texel =
            format == GPU_FORMAT_B8G8R8X8_UNORM ? 3 : GPUFormat::GetSizeInBytes(static_cast<EGPUFormat>(format));
        std::vector<unsigned char> pixels = Pattern(width * height * texel, format);
        if (format == GPU_FORMAT_D32_FLOAT_S8X24_UINT)
            for (size_t i = 0; i < pixels.size(); i += 8) // depth in [0, 1], stencil in the low byte, no padding bits
            {
                // The image has 8 texels of 8 bytes, so i / 64 steps through 0, 0.125 and on to
                // 0.875. Byte i + 4 keeps its pattern value as the stencil.
                const float depth = static_cast<float>(i) / pixels.size();
                std::memcpy(&pixels[i], &depth, 4);
                pixels[i + 5] = pixels[i + 6] = pixels[i + 7] = 0;
            }
        // Texels of 32-bit floats hold values from 0 up to just below 1 instead of pattern bits:
        // R32_FLOAT has 32 bytes here and gets 0, 0.125 and on to 0.875.
        if (format == GPU_FORMAT_D32_FLOAT || format == GPU_FORMAT_R32_FLOAT || format >= GPU_FORMAT_R32G32_FLOAT)
            for (size_t i = 0; i + 4 <= pixels.size(); i += 4)
            {
                const float value = static_cast<float>(i) / pixels.size();
                std::memcpy(&pixels[i], &value, 4);
            }
        // With the high byte second, 0x38 gives a positive half with exponent -1, and the low byte
        // from Pattern adds to the fraction: 0x3800 is 0.5 and 0x387F is about 0.562.
        if (desc.m_type == GL_HALF_FLOAT)
            for (size_t i = 0; i + 2 <= pixels.size(); i += 2)
                pixels[i + 1] = 0x38; // finite halves around 0.5
        GLTexture* texture = GLCreateTexture(pixels.data(), width, height, desc.m_pixelFormat, desc.m_internalFormat,
                                             desc.m_type, GL_TEXTURE_2D);
        // The 16 spare bytes keep a read slightly longer than expected inside the vector; they are
        // cut off before comparing.
        std::vector<unsigned char> read(pixels.size() + 16, 0xCD);
        glBindTexture(GL_TEXTURE_2D, texture->m_name);
        glGetTexImage(GL_TEXTURE_2D, 0, desc.m_pixelFormat, desc.m_type, read.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        read.resize(pixels.size());
        EXPECT_EQ(read, pixels) << "format " << format;
        GLDeleteTexture(texture);
    }
}

TEST_F(GLObjects, ShaderThatDoesNotCompileIsReportedAndKept)
{
    CCapturedLog log;
    GLogSystem.TraceLog(&log);
    const char* source = "#version 150\nvoid main() { this is not glsl; }\n";
    EXPECT_EQ(GLCompileShader(source, GL_FRAGMENT_SHADER), 0u);
    GLogSystem.UnTraceLog(&log);
    EXPECT_NE(log.m_text.find("OGL ERROR: Shader compile error: "), std::string::npos);
    // The failed source is written to the working directory. It must match to the byte, hence the
    // binary mode, and it is removed so that no later run finds it.
    std::ifstream file("failed_shader.glsl", std::ios::binary);
    std::stringstream written;
    written << file.rdbuf();
    EXPECT_EQ(written.str(), source);
    std::remove("failed_shader.glsl");
}

TEST_F(GLObjects, ProgramThatDoesNotLinkGivesNull)
{
    CCapturedLog log;
    GLogSystem.TraceLog(&log);
    // The fragment shader calls a function nothing defines.
    const unsigned fragment = GLCompileShader(
        "#version 150\nout vec4 FragColor;\nvec4 f();\nvoid main() { FragColor = f(); }\n", GL_FRAGMENT_SHADER);
    // The missing f passes compilation, because GLSL allows a declaration without a body in one
    // shader; the error comes out at link time.
    EXPECT_EQ(GLLinkProgram(0, fragment), nullptr);
    GLogSystem.UnTraceLog(&log);
    EXPECT_NE(log.m_text.find("OGL ERROR: Shader link error: "), std::string::npos);
    glDeleteShader(fragment);
}

TEST(GPUFormat, SizesAndDepthKinds)
{
    // Sizes are per texel, so the block-compressed formats report 0, as does the out-of-range
    // value 40. D32_FLOAT_S8X24_UINT takes 8 bytes: 4 of depth, 1 of stencil and 3 of padding.
    const struct
    {
        EGPUFormat m_format;
        unsigned m_size;
        bool m_depth, m_stencil;
    } cases[] = {{GPU_FORMAT_NONE, 0, false, false},
                 {GPU_FORMAT_DXT1, 0, false, false},
                 {GPU_FORMAT_DXT5, 0, false, false},
                 {GPU_FORMAT_R8_UNORM, 1, false, false},
                 {GPU_FORMAT_D16_UNORM, 2, true, false},
                 {GPU_FORMAT_D32_FLOAT, 4, true, false},
                 {GPU_FORMAT_D24_UNORM_S8_UINT, 4, true, true},
                 {GPU_FORMAT_D32_FLOAT_S8X24_UINT, 8, true, true},
                 {GPU_FORMAT_R32G32B32_FLOAT, 12, false, false},
                 {GPU_FORMAT_R32G32B32A32_FLOAT, 16, false, false},
                 {static_cast<EGPUFormat>(40), 0, false, false}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(GPUFormat::GetSizeInBytes(c.m_format), c.m_size) << c.m_format;
        EXPECT_EQ(GPUFormat::IsDepthStencil(c.m_format), c.m_depth) << c.m_format;
        EXPECT_EQ(GPUFormat::HasStencil(c.m_format), c.m_stencil) << c.m_format;
    }
}
