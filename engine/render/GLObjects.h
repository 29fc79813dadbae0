#pragma once
// The thin OpenGL object layer under the driver: records for OpenGL objects,
// the process-wide binding caches that skip redundant binds, and the free
// functions that create, bind, write and delete those objects.
//
// Records are made with new and owned by their creator, which deletes the
// OpenGL object and then the record (GLDelete* below do both). No OpenGL
// error is read: creation always returns a record; only shader compile and
// link failures are reported (0 or null, plus a log line).
//
// Thread-safety: none of these lock. They and the caches may only be used by
// the thread that owns the shared context (GLContext); since ownership moves
// between threads, the caches describe the context, whichever thread drew last.

#include <cstdint>

struct GLBuffer
{
    uint32_t m_name;
    int32_t m_size; // bytes given at creation; writes never change it
    uint32_t m_target;
    uint32_t m_usage;
};

struct GLTexture
{
    uint32_t m_name;
    uint32_t m_width;
    uint32_t m_height;
    uint32_t m_internalFormat;
    uint32_t m_pixelFormat;
    uint32_t m_type;
    uint32_t m_target;
    uint32_t m_maxLevel; // 0 for a single level
};

struct GLSampler
{
    uint32_t m_name;
    uint32_t m_minFilter;
    uint32_t m_magFilter;
    uint32_t m_wrap; // S, T and R
    float m_maxAnisotropy;
    uint32_t m_compare; // GL_NEVER for none
};

struct GLQuery
{
    uint32_t m_name;
    uint32_t m_target;
    uint64_t m_result;
};

struct GLProgram
{
    uint32_t m_name;
};

struct GLVertexArray
{
    uint32_t m_name;
    uint32_t m_elementBuffer; // element-array buffer bound while this array was
};

struct GLFramebuffer
{
    uint32_t m_name;
};

struct GLVertexAttrib
{
    uint32_t m_stream;
    uint32_t m_location;     // used only by the quad drawing
    uint32_t m_elementIndex; // semantic index, carried for reference
    uint32_t m_offset;
    int32_t m_components; // 1 to 4, or GL_BGRA
    uint32_t m_type;
    uint8_t m_normalized;
    uint8_t m_integer; // fetched as integers
};

struct GLVertexDecl
{
    GLVertexAttrib* m_attribs; // new[], owned
    int32_t m_count;
};

// --- Binding caches ---
// Buffer bound per target index: 0 array, 1 element array, 2 uniform,
// 3 pixel unpack. Entry 1 always mirrors the bound vertex array.
extern uint32_t g_bufferCache[4];
// Uniform buffer bound per binding index 0 to 3.
extern uint32_t g_uniformIndexCache[4];
extern GLVertexArray* g_boundVertexArray;
extern GLProgram* g_boundProgram;
// Forgets every cached binding, for a new context.
void GLResetBindingCaches();

// --- Buffers ---
GLBuffer* GLCreateBuffer(unsigned target, const void* data, int size, unsigned usage);
GLBuffer* GLCreateStaticVBuffer(const void* data, int size);
GLBuffer* GLCreateStaticIBuffer(const void* data, int size);
GLBuffer* GLCreateDynamicUBuffer(const void* data, int size);
GLBuffer* GLCreateDynamicPBuffer(const void* data, int size);
void GLDeleteBuffer(GLBuffer* buffer);
// Binds the buffer to its own target, or 0 to target for null, unless the
// cache already holds that name.
void GLBindBuffer(const GLBuffer* buffer, unsigned target);
void GLBindBufferBase(unsigned index, GLBuffer* buffer);
unsigned GetBufferTargetIndex(unsigned target);
unsigned GetBufferTargetBinding(unsigned target);

// How a buffer's contents are replaced; chosen once at start-up.
using GLWriteBufferFunc = void (*)(GLBuffer* buffer, const void* data, int size);
extern GLWriteBufferFunc GLWriteBuffer;
void GLWriteBufferDefault(GLBuffer* buffer, const void* data, int size);
void GLWriteBufferForceSubData(GLBuffer* buffer, const void* data, int size);
void GLWriteBufferForceBufDataSubData(GLBuffer* buffer, const void* data, int size);
// The buffer must not be null.
void GLWriteVBuffer(GLBuffer* buffer, const void* data, int size);
void GLWriteIBuffer(GLBuffer* buffer, const void* data, int size);
void GLWriteUBuffer(GLBuffer* buffer, const void* data, int size);
void GLWritePBuffer(GLBuffer* buffer, const void* data, int size);

// --- Textures ---
GLTexture* GLCreateTexture(const void* data, int width, int height, unsigned pixelFormat, unsigned internalFormat,
                           unsigned type, unsigned target);
GLTexture* GLCreateSimpleTexture(const void* data, int width, int height, unsigned format);
GLTexture* GLCreateBlankTexture();
void GLDeleteTexture(GLTexture* texture);
void GLWriteFullTexture(GLTexture* texture, const void* data, int size);
void GLWriteTexture(GLTexture* texture, const void* data, int x, int y, int width, int height, unsigned pitch);
// The pixel buffer stays bound to the pixel-unpack target afterwards.
void GLUploadBufferToTexture(const GLBuffer* pixels, const GLTexture* texture, int width, int height);
void GLSetTexture(GLTexture* texture, unsigned unit);
void GLUnsetTexture(unsigned target, unsigned unit);
void GLSetTexture(unsigned name, int filter);

// --- Samplers ---
GLSampler* GLCreateSampler(unsigned minFilter, unsigned magFilter, unsigned wrap, float maxAnisotropy,
                           unsigned compare);
void GLDeleteSampler(GLSampler* sampler);
void GLSetSampler(GLSampler* sampler, unsigned unit);

// --- Vertex input ---
GLVertexArray* GLCreateVertexArray();
void GLDeleteVertexArray(GLVertexArray* array);
void GLBindVertexArray(GLVertexArray* array);
GLVertexDecl* GLCreateVertexDecl(const GLVertexAttrib* attributes, int count);
void GLDeleteVertexDecl(GLVertexDecl* decl);
// Sets the attribute pointers of the declaration's attributes of one stream,
// at locations baseLocation + their index. The buffer must not be null.
void GLApplyVertexDecl(GLVertexDecl* decl, GLBuffer* buffer, unsigned offset, int stride, unsigned stream,
                       unsigned baseLocation, unsigned divisor);

// --- Framebuffers and clears ---
GLFramebuffer* GLCreateFramebuffer();
void GLDeleteFramebuffer(GLFramebuffer* framebuffer);
void GLSetFramebufferAttachment(GLFramebuffer* framebuffer, unsigned attachment, GLTexture* texture);
void GLSetFrameBuffer(unsigned name, float width, float height);
void GLSetViewport(int x, int y, int width, int height);
void GLClearBackBuffer(int width, int height);
void GLClearFramebuffer(unsigned name, int width, int height);

// --- Queries ---
GLQuery* GLCreateQuery(unsigned target);
GLQuery* GLCreateOcclusionQuery();
GLQuery* GLCreateTimeStampQuery();
GLQuery* GLCreateTimeElapsedQuery();
void GLDeleteQuery(GLQuery* query);
void GLBeginQuery(GLQuery* query);
void GLEndQuery(GLQuery* query);
void GLQueryCounter(GLQuery* query);
// False, with the stored result untouched, while the result is not ready.
bool GLTryGetQueryResult(GLQuery* query);

// --- Shaders and programs ---
// 0 on failure: the compiler's text is logged and the source is written to
// "failed_shader.glsl" in the working folder.
unsigned GLCompileShader(const char* source, unsigned shaderType);
// Null on failure, with the linker's text logged.
GLProgram* GLLinkProgram(unsigned vertexShader, unsigned fragmentShader);
GLProgram* GLCreateProgram();
void GLDeleteProgram(GLProgram* program);
void GLUseProgram(GLProgram* program);
