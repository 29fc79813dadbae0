#pragma once
// The GPU buffer wrappers the renderer and the loader hold instead of OpenGL
// records: vertex buffers with their vertex array objects, index buffers,
// uniform (constant) buffers, and the manager of the uniform buffers the
// driver fills per draw.
//
// Wrappers are created empty, filled by Create and emptied by Destroy; the
// destructors release nothing, so an owner that forgets Destroy leaks.
// Create and Destroy take the shared context themselves and may run on any
// thread; the per-frame writes (WriteData of the vertex buffer, UpdateVAO,
// CConstantBufferOpenGL::Resize and the manager) run on the thread that
// already owns the context.

#include "engine/render/RenderStates.h"
#include "engine/resource/VertexFormats.h"

#include <cstdint>

struct GLBuffer;
struct GLVertexArray;
struct GLVertexDecl;

class CVertexBufferOpenGL
{
public:
    static constexpr unsigned DynamicBufferCount = 4; // written in turn, one per frame

    CVertexBufferOpenGL() = default;
    CVertexBufferOpenGL(CVertexBufferOpenGL&& other) noexcept;
    CVertexBufferOpenGL& operator=(CVertexBufferOpenGL&& other) noexcept;

    // One GL_STATIC_DRAW buffer, or four GL_DYNAMIC_DRAW ones for dynamic
    // data, each with the same initial data and a vertex array (none for a
    // format with an instance stream).
    void Create(const void* data, unsigned size, EVertexFormat format, unsigned stride, bool dynamic);
    void CreateVertexDecl();
    // A new bound vertex array with the declaration applied for the buffer;
    // null for a format with an instance stream.
    GLVertexArray* CreateVAO(GLBuffer* buffer) const;
    // Points the current array's attributes at firstVertex when they point
    // elsewhere. The current array must be bound.
    void UpdateVAO(unsigned firstVertex);
    // Writes the next of the dynamic buffers and makes it current.
    void WriteData(const void* data, unsigned size);
    void Destroy();

    GLBuffer* GetBuffer(unsigned index) const { return m_buffers[index]; }
    GLBuffer* GetCurrentBuffer() const { return m_buffers[m_currentBuffer]; }
    GLVertexArray* GetVertexArray(unsigned index) const { return m_vertexArrays[index]; }
    GLVertexArray* GetCurrentVertexArray() const { return m_vertexArrays[m_currentBuffer]; }
    GLVertexDecl* GetDecl() const { return m_decl; }
    unsigned GetCurrentBufferIndex() const { return m_currentBuffer; }
    unsigned GetStride() const { return m_stride; }
    unsigned GetSize() const { return m_size; }
    EVertexFormat GetFormat() const { return m_format; }
    int64_t GetLastWriteFrame() const { return m_lastWriteFrame; }
    bool IsDynamic() const { return m_dynamic; }

private:
    void TakeFrom(CVertexBufferOpenGL& other);

    GLBuffer* m_buffers[DynamicBufferCount] = {};
    GLVertexArray* m_vertexArrays[DynamicBufferCount] = {};
    uint32_t m_arrayOffsets[DynamicBufferCount] = {};
    GLVertexDecl* m_decl = nullptr;
    uint32_t m_currentBuffer = 0;
    uint32_t m_stride = 0; // per vertex, or per instance for instance data
    uint32_t m_size = 0;   // bytes of each buffer
    EVertexFormat m_format = VF_COUNT;
    int64_t m_lastWriteFrame = -1;
    bool m_dynamic = false;
};

// 16-bit indices in one static element-array buffer.
class CIndexBufferOpenGL
{
public:
    CIndexBufferOpenGL() = default;
    CIndexBufferOpenGL(CIndexBufferOpenGL&& other) noexcept;
    CIndexBufferOpenGL& operator=(CIndexBufferOpenGL&& other) noexcept;

    // size in bytes
    void Create(const unsigned short* indices, unsigned size);
    void Destroy();
    GLBuffer* GetBuffer() const { return m_buffer; }

private:
    GLBuffer* m_buffer = nullptr;
};

// A uniform buffer the caller fills (material constants).
class CConstantBufferOpenGL
{
public:
    void Create(unsigned size);
    void Destroy();
    // Reallocates the store without data; the caller owns the context.
    void Resize(unsigned size);
    // Grows the store to at least size bytes, keeping what it holds (the
    // bytes past it read 0); the caller owns the context.
    void Reserve(unsigned size);
    void WriteData(const void* data, unsigned size);
    GLBuffer* GetBuffer() const { return m_buffer; }
    unsigned GetSize() const { return m_size; }

private:
    GLBuffer* m_buffer = nullptr;
    uint32_t m_size = 0;
};

// The uniform buffers of the per-draw constants, made once so a draw never
// allocates: one of 608 bytes for the global slot and 64 for the object slot,
// the i-th of (i + 1) x 64 bytes.
class CConstantBufferManagerOpenGL
{
public:
    static constexpr unsigned GlobalBufferSize = 608;
    static constexpr unsigned ObjectBufferStep = 64;
    static constexpr unsigned ObjectBufferCount = 64;

    void Init();
    void CreateCB(GLBuffer** out, unsigned size);
    // Writes the data into the slot's buffer for the size and returns it.
    // Null (nothing written) for slot 2, a size of 0, or a size beyond the
    // slot's largest buffer.
    GLBuffer* PrepareCB(EConstantBuffer slot, const void* data, unsigned size);
    void Shutdown();

    GLBuffer* GetGlobalBuffer() const { return m_globalBuffer; }
    GLBuffer* GetObjectBuffer(unsigned index) const { return m_objectBuffers[index]; }

private:
    GLBuffer* m_globalBuffer = nullptr;
    GLBuffer* m_objectBuffers[ObjectBufferCount] = {};
};
