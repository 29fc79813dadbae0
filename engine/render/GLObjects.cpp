/*
 * Wraps OpenGL objects in small heap structs and leaves out repeated binds by remembering what is
 * bound. Buffers, vertex arrays and programs go through these caches, while textures, samplers and
 * framebuffers reach OpenGL on each call. A create function hands its struct to the caller, and
 * the matching delete function frees both the OpenGL name and the struct. The caches describe a
 * single context, so calls need that context current, and binding a cached kind of object directly
 * would leave them wrong.
 */
#include "engine/render/GLObjects.h"

#include "core/log/Log.h"
#include "engine/render/GLInit.h"

#include <GL/glew.h>

#include <cstdio>
#include <cstring>
#include <memory>

// Entry 0 is the array buffer, 1 the element array, 2 the uniform buffer and 3 the pixel unpack
// buffer, as GetBufferTargetIndex maps them.
uint32_t g_bufferCache[4] = {};
// Holds the buffer name bound at each indexed uniform binding point, so GLBindBufferBase takes an
// index from 0 to 3.
uint32_t g_uniformIndexCache[4] = {};
GLVertexArray* g_boundVertexArray = nullptr;
GLProgram* g_boundProgram = nullptr;
// Usable before GLInit runs, which may replace it with the sub-data variant.
GLWriteBufferFunc GLWriteBuffer = GLWriteBufferDefault;

// Clears the records without an OpenGL call, so it fits a context with nothing bound. If an object
// were still bound, a later bind of null would match the cleared cache and be skipped.
void GLResetBindingCaches()
{
    std::memset(g_bufferCache, 0, sizeof(g_bufferCache));
    std::memset(g_uniformIndexCache, 0, sizeof(g_uniformIndexCache));
    g_boundVertexArray = nullptr;
    g_boundProgram = nullptr;
}

// --- Buffers ---

unsigned GetBufferTargetIndex(unsigned target)
{
    switch (target)
    {
        case GL_ELEMENT_ARRAY_BUFFER: return 1;
        case GL_UNIFORM_BUFFER: return 2;
        case GL_PIXEL_UNPACK_BUFFER: return 3;
    }
    // GL_ARRAY_BUFFER gets here too, as does a target not listed above, so both share entry 0.
    return 0;
}

unsigned GetBufferTargetBinding(unsigned target)
{
    switch (target)
    {
        case GL_ARRAY_BUFFER: return GL_ARRAY_BUFFER_BINDING;
        case GL_ELEMENT_ARRAY_BUFFER: return GL_ELEMENT_ARRAY_BUFFER_BINDING;
        case GL_PIXEL_UNPACK_BUFFER: return GL_PIXEL_UNPACK_BUFFER_BINDING;
        case GL_UNIFORM_BUFFER: return GL_UNIFORM_BUFFER_BINDING;
    }
    return 0;
}

void GLBindBuffer(const GLBuffer* buffer, unsigned target)
{
    // A buffer brings its own target; the parameter counts only when null is passed to unbind.
    const unsigned bindTarget = buffer ? buffer->m_target : target;
    const uint32_t name = buffer ? buffer->m_name : 0;
    uint32_t& cached = g_bufferCache[GetBufferTargetIndex(bindTarget)];
    if (cached == name)
        return;
    glBindBuffer(bindTarget, name);
    cached = name;
    // The element-array binding is part of the vertex array's state.
    if (bindTarget == GL_ELEMENT_ARRAY_BUFFER && g_boundVertexArray)
        g_boundVertexArray->m_elementBuffer = name;
}

void GLBindBufferBase(unsigned index, GLBuffer* buffer)
{
    const uint32_t name = buffer ? buffer->m_name : 0;
    // On a match the generic uniform binding is left alone and may be another buffer. The write
    // functions therefore bind through GLBindBuffer first.
    if (g_uniformIndexCache[index] == name)
        return;
    glBindBufferBase(GL_UNIFORM_BUFFER, index, name);
    g_uniformIndexCache[index] = name;
    g_bufferCache[2] = name; // binding a base also binds the generic target
}

GLBuffer* GLCreateBuffer(unsigned target, const void* data, int size, unsigned usage)
{
    GLBuffer* buffer = new GLBuffer{0, size, target, usage};
    glGenBuffers(1, &buffer->m_name);
    // glBufferData works on the bound buffer, so the bind comes first. For an index buffer this
    // also attaches it to the bound vertex array.
    GLBindBuffer(buffer, target);
    glBufferData(target, size, data, usage);
    return buffer;
}

GLBuffer* GLCreateStaticVBuffer(const void* data, int size)
{
    return GLCreateBuffer(GL_ARRAY_BUFFER, data, size, GL_STATIC_DRAW);
}

GLBuffer* GLCreateStaticIBuffer(const void* data, int size)
{
    return GLCreateBuffer(GL_ELEMENT_ARRAY_BUFFER, data, size, GL_STATIC_DRAW);
}

GLBuffer* GLCreateDynamicUBuffer(const void* data, int size)
{
    return GLCreateBuffer(GL_UNIFORM_BUFFER, data, size, GL_DYNAMIC_DRAW);
}

GLBuffer* GLCreateDynamicPBuffer(const void* data, int size)
{
    return GLCreateBuffer(GL_PIXEL_UNPACK_BUFFER, data, size, GL_DYNAMIC_DRAW);
}

void GLDeleteBuffer(GLBuffer* buffer)
{
    if (!buffer)
        return;
    // A deleted name reverts its bindings to 0 in OpenGL; the caches follow,
    // or a new buffer reusing the name would be taken as already bound.
    for (uint32_t& cached : g_bufferCache)
        if (cached == buffer->m_name)
            cached = 0;
    for (uint32_t& cached : g_uniformIndexCache)
        if (cached == buffer->m_name)
            cached = 0;
    glDeleteBuffers(1, &buffer->m_name);
    delete buffer;
}

void GLWriteBufferDefault(GLBuffer* buffer, const void* data, int size)
{
    GLBindBuffer(buffer, buffer->m_target);
    // Allocates the storage anew, so the size may differ from that of the previous write.
    glBufferData(buffer->m_target, size, data, buffer->m_usage);
}

void GLWriteBufferForceSubData(GLBuffer* buffer, const void* data, int size)
{
    GLBindBuffer(buffer, buffer->m_target);
    // Keeps the existing storage, so size must not exceed what was allocated; OpenGL rejects a
    // write past the end and leaves the content unchanged.
    glBufferSubData(buffer->m_target, 0, size, data);
}

void GLWriteBufferForceBufDataSubData(GLBuffer* buffer, const void* data, int size)
{
    GLBindBuffer(buffer, buffer->m_target);
    // Passing null drops the old content first, so the driver can supply fresh storage without
    // waiting for draws that still read the old one.
    glBufferData(buffer->m_target, size, nullptr, buffer->m_usage);
    glBufferSubData(buffer->m_target, 0, size, data);
}

// These four wrappers differ in name only: the target comes from the buffer, and the strategy from
// the GLWriteBuffer pointer.
void GLWriteVBuffer(GLBuffer* buffer, const void* data, int size) { GLWriteBuffer(buffer, data, size); }
void GLWriteIBuffer(GLBuffer* buffer, const void* data, int size) { GLWriteBuffer(buffer, data, size); }
void GLWriteUBuffer(GLBuffer* buffer, const void* data, int size) { GLWriteBuffer(buffer, data, size); }
void GLWritePBuffer(GLBuffer* buffer, const void* data, int size) { GLWriteBuffer(buffer, data, size); }

// --- Textures ---

GLTexture* GLCreateTexture(const void* data, int width, int height, unsigned pixelFormat, unsigned internalFormat,
                           unsigned type, unsigned target)
{
    GLTexture* texture = new GLTexture{
        0, static_cast<uint32_t>(width), static_cast<uint32_t>(height), internalFormat, pixelFormat, type, target, 0};
    glGenTextures(1, &texture->m_name);
    glBindTexture(target, texture->m_name);
    // The OpenGL default minifying filter expects mipmaps, and a texture with just level 0 would
    // be incomplete under it.
    glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(target, GL_TEXTURE_WRAP_R, GL_REPEAT);
    glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(target, 0, internalFormat, width, height, 0, pixelFormat, type, data);
    // The work happens on whichever texture unit is active, and that unit ends with nothing bound
    // to this target.
    glBindTexture(target, 0);
    return texture;
}

GLTexture* GLCreateSimpleTexture(const void* data, int width, int height, unsigned format)
{
    // One format serves as both the internal and the pixel format, so it must be valid in both
    // roles. GL_RGBA, for example, means 4 bytes per pixel in data.
    return GLCreateTexture(data, width, height, format, format, GL_UNSIGNED_BYTE, GL_TEXTURE_2D);
}

GLTexture* GLCreateBlankTexture()
{
    // Only a name is made: the size, formats and target stay 0, and the target must be filled in
    // before GLSetTexture can bind the struct.
    GLTexture* texture = new GLTexture{};
    glGenTextures(1, &texture->m_name);
    return texture;
}

void GLDeleteTexture(GLTexture* texture)
{
    if (!texture)
        return;
    glDeleteTextures(1, &texture->m_name);
    delete texture;
}

void GLWriteFullTexture(GLTexture* texture, const void* data, int)
{
    glBindTexture(texture->m_target, texture->m_name);
    // Replaces the whole of level 0 using the stored size, so data must cover the full width and
    // height. The integer parameter is unused.
    glTexSubImage2D(texture->m_target, 0, 0, 0, texture->m_width, texture->m_height, texture->m_pixelFormat,
                    texture->m_type, data);
    glBindTexture(texture->m_target, 0);
}

void GLWriteTexture(GLTexture* texture, const void* data, int x, int y, int width, int height, unsigned)
{
    glBindTexture(texture->m_target, texture->m_name);
    // Rows follow the current unpack alignment. With the usual 4, a row of 3 one-byte pixels takes
    // 4 bytes in data.
    glTexSubImage2D(texture->m_target, 0, x, y, width, height, texture->m_pixelFormat, texture->m_type, data);
    glBindTexture(texture->m_target, 0);
}

void GLUploadBufferToTexture(const GLBuffer* pixels, const GLTexture* texture, int width, int height)
{
    GLBindBuffer(pixels, GL_PIXEL_UNPACK_BUFFER);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture->m_name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // With the unpack buffer bound, the null pointer means offset 0 in that buffer, so the pixels
    // come from there. Alignment 1 makes the rows tightly packed: 5 pixels of 3 bytes are read as
    // 15 bytes, where alignment 4 would step by 16.
    glTexImage2D(GL_TEXTURE_2D, 0, texture->m_internalFormat, width, height, 0, texture->m_pixelFormat, texture->m_type,
                 nullptr);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void GLSetTexture(GLTexture* texture, unsigned unit)
{
    // The chosen unit stays active after the call, so later texture binds that do not select a
    // unit act on it.
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(texture->m_target, texture->m_name);
}

void GLUnsetTexture(unsigned target, unsigned unit)
{
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(target, 0);
}

void GLSetTexture(unsigned name, int filter)
{
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name);
    // The filters are stored in the texture itself and last beyond this call. A sampler object
    // bound to unit 0 takes precedence over them.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
}

// --- Samplers ---

GLSampler* GLCreateSampler(unsigned minFilter, unsigned magFilter, unsigned wrap, float maxAnisotropy, unsigned compare)
{
    GLSampler* sampler = new GLSampler{0, minFilter, magFilter, wrap, maxAnisotropy, compare};
    glGenSamplers(1, &sampler->m_name);
    glSamplerParameteri(sampler->m_name, GL_TEXTURE_MIN_FILTER, minFilter);
    glSamplerParameteri(sampler->m_name, GL_TEXTURE_MAG_FILTER, magFilter);
    glSamplerParameteri(sampler->m_name, GL_TEXTURE_WRAP_S, wrap);
    glSamplerParameteri(sampler->m_name, GL_TEXTURE_WRAP_T, wrap);
    glSamplerParameteri(sampler->m_name, GL_TEXTURE_WRAP_R, wrap);
    // GL_NEVER marks a sampler without depth comparison, so the compare mode keeps its default of
    // off.
    if (compare != GL_NEVER)
    {
        glSamplerParameteri(sampler->m_name, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glSamplerParameteri(sampler->m_name, GL_TEXTURE_COMPARE_FUNC, compare);
    }
    glSamplerParameterf(sampler->m_name, GL_TEXTURE_MAX_ANISOTROPY_EXT, maxAnisotropy);
    return sampler;
}

void GLDeleteSampler(GLSampler* sampler)
{
    if (!sampler)
        return;
    glDeleteSamplers(1, &sampler->m_name);
    delete sampler;
}

// Sampler name 0 returns the unit to the filter and wrap settings of the texture bound there.
void GLSetSampler(GLSampler* sampler, unsigned unit) { glBindSampler(unit, sampler ? sampler->m_name : 0); }

// --- Vertex input ---

GLVertexArray* GLCreateVertexArray()
{
    GLVertexArray* array = new GLVertexArray{0, 0};
    glGenVertexArrays(1, &array->m_name);
    return array;
}

void GLDeleteVertexArray(GLVertexArray* array)
{
    if (!array)
        return;
    // Deleting the bound array binds 0 in OpenGL.
    if (g_boundVertexArray == array)
    {
        g_boundVertexArray = nullptr;
        g_bufferCache[1] = 0;
    }
    glDeleteVertexArrays(1, &array->m_name);
    delete array;
}

void GLBindVertexArray(GLVertexArray* array)
{
    if (g_boundVertexArray == array)
        return;
    glBindVertexArray(array ? array->m_name : 0);
    // Switching arrays also switches the element-array binding in OpenGL, so the cache takes over
    // the new array's record. If that array holds buffer 7, a following GLBindBuffer for 7 makes
    // no call, and one for 5 does.
    g_bufferCache[1] = array ? array->m_elementBuffer : 0;
    g_boundVertexArray = array;
}

GLVertexDecl* GLCreateVertexDecl(const GLVertexAttrib* attributes, int count)
{
    GLVertexDecl* decl = new GLVertexDecl{new GLVertexAttrib[count], count};
    // The declaration owns a copy, so the caller's attribute array need not outlive the call.
    std::copy(attributes, attributes + count, decl->m_attribs);
    return decl;
}

void GLDeleteVertexDecl(GLVertexDecl* decl)
{
    if (!decl)
        return;
    delete[] decl->m_attribs;
    delete decl;
}

void GLApplyVertexDecl(GLVertexDecl* decl, GLBuffer* buffer, unsigned offset, int stride, unsigned stream,
                       unsigned baseLocation, unsigned divisor)
{
    // The attribute pointers below refer to the buffer bound at that moment, so it is bound first.
    // They are stored in the vertex array that is bound.
    GLBindBuffer(buffer, buffer->m_target);
    for (int i = 0; i < decl->m_count; ++i)
    {
        const GLVertexAttrib& attrib = decl->m_attribs[i];
        if (attrib.m_stream != stream)
            continue;
        // Locations follow the position in the whole declaration, skipped streams included, and
        // m_location is not used. With baseLocation 2, the attribute at index 1 gets location 3
        // even if index 0 belongs to another stream.
        const unsigned location = baseLocation + i;
        const auto* pointer = reinterpret_cast<const void*>(static_cast<uintptr_t>(offset + attrib.m_offset));
        if (attrib.m_integer)
            glVertexAttribIPointer(location, attrib.m_components, attrib.m_type, stride, pointer);
        else
            glVertexAttribPointer(location, attrib.m_components, attrib.m_type, attrib.m_normalized, stride, pointer);
        // Divisor 0 advances per vertex and 1 per instance. It is set on each call because the
        // vertex array keeps the earlier value.
        glVertexAttribDivisorARB(location, divisor);
        glEnableVertexAttribArray(location);
    }
}

// --- Framebuffers and clears ---

GLFramebuffer* GLCreateFramebuffer()
{
    GLFramebuffer* framebuffer = new GLFramebuffer{0};
    glGenFramebuffers(1, &framebuffer->m_name);
    return framebuffer;
}

void GLDeleteFramebuffer(GLFramebuffer* framebuffer)
{
    if (!framebuffer)
        return;
    glDeleteFramebuffers(1, &framebuffer->m_name);
    delete framebuffer;
}

void GLSetFramebufferAttachment(GLFramebuffer*, unsigned attachment, GLTexture* texture)
{
    // Acts on the framebuffer currently bound to GL_FRAMEBUFFER, not on the parameter, so the
    // caller binds it first. A null texture detaches.
    glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture ? texture->m_name : 0, 0);
}

void GLSetFrameBuffer(unsigned name, float width, float height)
{
    glBindFramebuffer(GL_FRAMEBUFFER, name);
    // Column-major map from pixels with the origin at the top left to clip space. At 800 by 600,
    // (0, 0) becomes (-1, 1) and (800, 600) becomes (1, -1). Width and height must not be 0. The
    // matrix reaches a shader when GLDrawQuad uploads it.
    const float projection[16] = {2.0f / width, 0, 0, 0, 0, -2.0f / height, 0, 0, 0, 0, -1, 0, -1, 1, 0, 1};
    std::memcpy(g_projMatrix, projection, sizeof(projection));
}

void GLSetViewport(int x, int y, int width, int height)
{
    glViewport(x, y, width, height);
    glScissor(x, y, width, height);
}

void GLClearFramebuffer(unsigned name, int width, int height)
{
    glBindFramebuffer(GL_FRAMEBUFFER, name);
    // glClear is limited by the scissor box and not by the viewport, so setting both makes the
    // clear cover the given size even with the scissor test on.
    GLSetViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void GLClearBackBuffer(int width, int height) { GLClearFramebuffer(g_backBufferFBO, width, height); }

// --- Queries ---

GLQuery* GLCreateQuery(unsigned target)
{
    GLQuery* query = new GLQuery{0, target, 0};
    glGenQueries(1, &query->m_name);
    return query;
}

GLQuery* GLCreateOcclusionQuery() { return GLCreateQuery(GL_SAMPLES_PASSED); }
GLQuery* GLCreateTimeStampQuery() { return GLCreateQuery(GL_TIMESTAMP); }
GLQuery* GLCreateTimeElapsedQuery() { return GLCreateQuery(GL_TIME_ELAPSED); }

void GLDeleteQuery(GLQuery* query)
{
    if (!query)
        return;
    glDeleteQueries(1, &query->m_name);
    delete query;
}

void GLBeginQuery(GLQuery* query) { glBeginQuery(query->m_target, query->m_name); }
// OpenGL ends the query active on the target, so only one query per target can run at a time.
void GLEndQuery(GLQuery* query) { glEndQuery(query->m_target); }
// Timestamps have no begin and end; the time is recorded once the earlier commands have finished.
void GLQueryCounter(GLQuery* query) { glQueryCounter(query->m_name, query->m_target); }

bool GLTryGetQueryResult(GLQuery* query)
{
    GLuint available = 0;
    // Asking for availability first avoids the wait that reading an unfinished result would cause.
    // On false m_result is unchanged, so the caller can try again later.
    glGetQueryObjectuiv(query->m_name, GL_QUERY_RESULT_AVAILABLE, &available);
    if (!available)
        return false;
    if (query->m_target == GL_SAMPLES_PASSED)
    {
        GLuint samples = 0;
        glGetQueryObjectuiv(query->m_name, GL_QUERY_RESULT, &samples);
        // The sample count is read as 32 bits and replaces the lower half only. The upper half is
        // 0 from creation, so m_result equals the count.
        query->m_result = (query->m_result & 0xFFFFFFFF00000000ull) | samples;
    }
    else
    {
        // Times are in nanoseconds and need 64 bits, as 32 bits would overflow after about 4.3
        // seconds.
        GLuint64 value = 0;
        glGetQueryObjectui64v(query->m_name, GL_QUERY_RESULT, &value);
        query->m_result = value;
    }
    return true;
}

// --- Shaders and programs ---

namespace
{
void WriteFailedShader(const char* source)
{
    // Each failure overwrites the file, so it holds the last source that failed. If it cannot be
    // opened, the dump is skipped.
    if (FILE* file = std::fopen("failed_shader.glsl", "wb"))
    {
        std::fwrite(source, 1, std::strlen(source), file);
        std::fclose(file);
    }
}
} // namespace

unsigned GLCompileShader(const char* source, unsigned shaderType)
{
    const GLuint shader = glCreateShader(shaderType);
    const GLint length = static_cast<GLint>(std::strlen(source) + 1);
    glShaderSource(shader, 1, &source, &length);
    glCompileShader(shader);
    GLint status = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == GL_TRUE)
        return shader;
    GLint logLength = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
    // The extra zeroed byte keeps the text terminated even when the driver gives no log.
    std::unique_ptr<char[]> log(new char[logLength + 1]());
    glGetShaderInfoLog(shader, logLength + 1, nullptr, log.get());
    GLogSystem.PrintF(nullptr, LOG_INFO, "OGL ERROR: Shader compile error: %s", log.get());
    WriteFailedShader(source);
    glDeleteShader(shader);
    return 0;
}

GLProgram* GLCreateProgram() { return new GLProgram{glCreateProgram()}; }

GLProgram* GLLinkProgram(unsigned vertexShader, unsigned fragmentShader)
{
    GLProgram* program = GLCreateProgram();
    // GLCompileShader returns 0 on failure, and such a shader is not attached; the link status
    // then decides the outcome.
    if (vertexShader)
        glAttachShader(program->m_name, vertexShader);
    if (fragmentShader)
        glAttachShader(program->m_name, fragmentShader);
    // Attribute and output locations take effect at the next link, so they are bound before
    // glLinkProgram. Names the shaders do not use are ignored.
    glBindAttribLocation(program->m_name, 0, "a_vertex");
    glBindAttribLocation(program->m_name, 1, "a_color");
    glBindAttribLocation(program->m_name, 2, "a_texCoord");
    glBindFragDataLocation(program->m_name, 0, "FragColor");
    glLinkProgram(program->m_name);
    GLint status = GL_FALSE;
    glGetProgramiv(program->m_name, GL_LINK_STATUS, &status);
    if (status == GL_TRUE)
        return program;
    GLint logLength = 0;
    glGetProgramiv(program->m_name, GL_INFO_LOG_LENGTH, &logLength);
    std::unique_ptr<char[]> log(new char[logLength + 1]());
    glGetProgramInfoLog(program->m_name, logLength + 1, nullptr, log.get());
    GLogSystem.PrintF(nullptr, LOG_INFO, "OGL ERROR: Shader link error: %s", log.get());
    GLDeleteProgram(program);
    return nullptr;
}

void GLDeleteProgram(GLProgram* program)
{
    if (!program)
        return;
    // The cache compares addresses, so a program later allocated at the same address would
    // otherwise be taken as already in use.
    if (g_boundProgram == program)
        g_boundProgram = nullptr;
    glDeleteProgram(program->m_name);
    delete program;
}

void GLUseProgram(GLProgram* program)
{
    if (g_boundProgram == program)
        return;
    glUseProgram(program ? program->m_name : 0);
    g_boundProgram = program;
}
