/*
 * Wraps the records of GLObjects.h in owners for vertex, index and uniform buffers. A vertex
 * buffer turns its format into one declaration, then builds a buffer and, where the format allows,
 * a vertex array per slot; a write moves on to the next slot, and UpdateVAO re-points that slot's
 * array when drawing starts at another vertex. The constant buffer manager instead keeps fixed
 * stores and picks one by slot and data size. Pointers are nulled as they are released or moved,
 * so a second Destroy deletes nothing twice.
 */
#include "engine/render/GPUBuffersOpenGL.h"

#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/GLObjects.h"
#include "engine/render/GPUFormatOpenGL.h"
#include "engine/render/RenderLocal.h"

#include <GL/glew.h>

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

namespace
{
// The attributes of a vertex format: its instance elements when it has an
// instance stream, else its vertex elements, packed one after another.
GLVertexDecl* CreateDeclFromFormat(EVertexFormat format)
{
    // The table is indexed unchecked here, so the format must be below VF_COUNT; an emptied
    // wrapper's is not.
    const SVertexFormatDesc& desc = GVertexFormatDescArr[format];
    const SVertexElement* elems = desc.m_instanceElems ? desc.m_instanceElems : desc.m_elems;
    GLVertexAttrib attribs[16] = {}; // the largest format has 7 elements
    const unsigned count =
        std::min<unsigned>(desc.m_instanceElems ? desc.m_instanceElemNum : desc.m_elemNum, std::size(attribs));
    unsigned offset = 0;
    for (unsigned i = 0; i < count; ++i)
    {
        const GPUFormat::SDesc& element = GPUFormat::GetDesc(elems[i].m_format);
        // Stream 0 is the one CreateVAO and UpdateVAO ask for. Location stays 0 because vertex
        // arrays take it from the attribute's index.
        attribs[i] = {0,
                      0,
                      elems[i].m_semanticIndex,
                      offset,
                      static_cast<int32_t>(element.m_components),
                      element.m_type,
                      element.m_normalized,
                      element.m_integer};
        // No padding is added: a three-float element followed by a four-byte one gets offsets 0
        // and 12, and a third would start at 16.
        offset += GPUFormat::GetSizeInBytes(elems[i].m_format);
    }
    return GLCreateVertexDecl(attribs, static_cast<int>(count));
}

bool HasInstanceStream(EVertexFormat format)
{
    // The range test must come first, since an empty wrapper holds VF_COUNT.
    return format < VF_COUNT && GVertexFormatDescArr[format].m_instanceElems != nullptr;
}
} // namespace

// --- CVertexBufferOpenGL ---

CVertexBufferOpenGL::CVertexBufferOpenGL(CVertexBufferOpenGL&& other) noexcept { TakeFrom(other); }

CVertexBufferOpenGL& CVertexBufferOpenGL::operator=(CVertexBufferOpenGL&& other) noexcept
{
    if (this != &other)
    {
        // Destructors release nothing, so the old objects must go before their pointers are
        // overwritten. The self-assignment test keeps this from destroying the very data being
        // moved.
        Destroy();
        TakeFrom(other);
    }
    return *this;
}

// Leaves the source equal to a default-constructed wrapper. Pointers already held here are
// overwritten, not released.
void CVertexBufferOpenGL::TakeFrom(CVertexBufferOpenGL& other)
{
    for (unsigned i = 0; i < DynamicBufferCount; ++i)
    {
        m_buffers[i] = std::exchange(other.m_buffers[i], nullptr);
        m_vertexArrays[i] = std::exchange(other.m_vertexArrays[i], nullptr);
        m_arrayOffsets[i] = std::exchange(other.m_arrayOffsets[i], 0);
    }
    m_decl = std::exchange(other.m_decl, nullptr);
    m_currentBuffer = std::exchange(other.m_currentBuffer, 0);
    m_stride = std::exchange(other.m_stride, 0);
    m_size = std::exchange(other.m_size, 0);
    m_format = std::exchange(other.m_format, VF_COUNT);
    m_lastWriteFrame = std::exchange(other.m_lastWriteFrame, -1);
    m_dynamic = std::exchange(other.m_dynamic, false);
}

void CVertexBufferOpenGL::Create(const void* data, unsigned size, EVertexFormat format, unsigned stride, bool dynamic)
{
    m_format = format;
    m_stride = stride;
    m_size = size;
    m_currentBuffer = 0;
    m_lastWriteFrame = -1;
    m_dynamic = dynamic;
    CGLContextGrab grab;
    // Must precede the loop, because CreateVAO applies m_decl.
    CreateVertexDecl();
    const unsigned count = dynamic ? DynamicBufferCount : 1;
    for (unsigned i = 0; i < count; ++i)
    {
        m_buffers[i] =
            GLCreateBuffer(GL_ARRAY_BUFFER, data, static_cast<int>(size), dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
        m_vertexArrays[i] = CreateVAO(m_buffers[i]);
    }
}

void CVertexBufferOpenGL::CreateVertexDecl()
{
    GLDeleteVertexDecl(m_decl);
    m_decl = CreateDeclFromFormat(m_format);
}

GLVertexArray* CVertexBufferOpenGL::CreateVAO(GLBuffer* buffer) const
{
    if (HasInstanceStream(m_format))
        return nullptr;
    GLVertexArray* array = GLCreateVertexArray();
    // OpenGL records attribute pointers in the bound vertex array, so the bind has to come before
    // the declaration is applied. The byte offset of 0 agrees with the zeroed m_arrayOffsets
    // entry.
    GLBindVertexArray(array);
    GLApplyVertexDecl(m_decl, buffer, 0, static_cast<int>(m_stride), 0, 0, 0);
    return array;
}

// Offsets are remembered per slot and in vertices, not bytes: with a stride of 24, firstVertex 100
// points the attributes at byte 2400 and stores 100. Repeated draws from the same vertex return
// early.
void CVertexBufferOpenGL::UpdateVAO(unsigned firstVertex)
{
    if (m_arrayOffsets[m_currentBuffer] == firstVertex)
        return;
    GLApplyVertexDecl(m_decl, m_buffers[m_currentBuffer], firstVertex * m_stride, static_cast<int>(m_stride), 0, 0, 0);
    m_arrayOffsets[m_currentBuffer] = firstVertex;
}

// Advances on each call, wrapping from 3 to 0, so the first write after Create lands in slot 1.
// The other three slots keep their data for draws that may still read it. Only dynamic buffers
// fill all four slots, so static ones must not be written here.
void CVertexBufferOpenGL::WriteData(const void* data, unsigned size)
{
    m_currentBuffer = (m_currentBuffer + 1) % DynamicBufferCount;
    m_lastWriteFrame = GRender.GetFrameNumber();
    GLWriteVBuffer(m_buffers[m_currentBuffer], data, static_cast<int>(size));
}

void CVertexBufferOpenGL::Destroy()
{
    CGLContextGrab grab;
    for (unsigned i = 0; i < DynamicBufferCount; ++i)
    {
        // Static data fills slot 0 only, so the delete functions also receive null for the rest.
        GLDeleteBuffer(std::exchange(m_buffers[i], nullptr));
        GLDeleteVertexArray(std::exchange(m_vertexArrays[i], nullptr));
        m_arrayOffsets[i] = 0;
    }
    GLDeleteVertexDecl(std::exchange(m_decl, nullptr));
    m_format = VF_COUNT;
    m_stride = 0;
    m_size = 0;
}

// --- CIndexBufferOpenGL ---

CIndexBufferOpenGL::CIndexBufferOpenGL(CIndexBufferOpenGL&& other) noexcept
    : m_buffer(std::exchange(other.m_buffer, nullptr))
{
}

CIndexBufferOpenGL& CIndexBufferOpenGL::operator=(CIndexBufferOpenGL&& other) noexcept
{
    if (this != &other)
    {
        Destroy();
        m_buffer = std::exchange(other.m_buffer, nullptr);
    }
    return *this;
}

// Size counts bytes, so 36 indices need 72.
void CIndexBufferOpenGL::Create(const unsigned short* indices, unsigned size)
{
    CGLContextGrab grab;
    m_buffer = GLCreateStaticIBuffer(indices, static_cast<int>(size));
}

void CIndexBufferOpenGL::Destroy()
{
    // Returning here spares an empty wrapper from taking the context.
    if (!m_buffer)
        return;
    CGLContextGrab grab;
    GLDeleteBuffer(std::exchange(m_buffer, nullptr));
}

// --- CConstantBufferOpenGL ---

void CConstantBufferOpenGL::Create(unsigned size)
{
    m_size = size;
    CGLContextGrab grab;
    m_buffer = GLCreateDynamicUBuffer(nullptr, static_cast<int>(size));
}

void CConstantBufferOpenGL::Destroy()
{
    if (m_buffer)
    {
        CGLContextGrab grab;
        GLDeleteBuffer(std::exchange(m_buffer, nullptr));
    }
    m_size = 0;
}

// The buffer must exist. Its OpenGL name survives, but the contents are undefined until the next
// write.
void CConstantBufferOpenGL::Resize(unsigned size)
{
    GLBindBuffer(m_buffer, m_buffer->m_target);
    glBufferData(m_buffer->m_target, size, nullptr, m_buffer->m_usage);
    m_size = size;
}

void CConstantBufferOpenGL::Reserve(unsigned size)
{
    if (!m_buffer || size <= m_size)
        return;
    std::vector<uint8_t> kept(size, 0);
    GLBindBuffer(m_buffer, m_buffer->m_target);
    // The old bytes must be read back before glBufferData discards them. Growing from 64 to 256
    // copies bytes 0 to 63 and leaves 64 to 255 at the vector's zeros.
    glGetBufferSubData(m_buffer->m_target, 0, m_size, kept.data());
    glBufferData(m_buffer->m_target, size, kept.data(), m_buffer->m_usage);
    m_size = size;
}

void CConstantBufferOpenGL::WriteData(const void* data, unsigned size)
{
    CGLContextGrab grab;
    if (size >= m_size)
    {
        GLWriteUBuffer(m_buffer, data, static_cast<int>(size));
        return;
    }
    // A shorter write keeps the store's size: a program's block may reach
    // past the bytes written.
    GLBindBuffer(m_buffer, m_buffer->m_target);
    // Passing null detaches the old store, so the driver need not wait for draws still reading it.
    // Bytes past size are undefined afterwards.
    glBufferData(m_buffer->m_target, m_size, nullptr, m_buffer->m_usage);
    glBufferSubData(m_buffer->m_target, 0, size, data);
}

// --- CConstantBufferManagerOpenGL ---

void CConstantBufferManagerOpenGL::Init()
{
    // No context is taken here, so the calling thread must already own it.
    CreateCB(&m_globalBuffer, GlobalBufferSize);
    for (unsigned i = 0; i < ObjectBufferCount; ++i)
        CreateCB(&m_objectBuffers[i], (i + 1) * ObjectBufferStep);
}

void CConstantBufferManagerOpenGL::CreateCB(GLBuffer** out, unsigned size)
{
    *out = GLCreateDynamicUBuffer(nullptr, static_cast<int>(size));
}

// Object data goes to the smallest buffer that fits: 64 bytes give index 0, 65 give index 1 (128
// bytes), 4096 give index 63. Testing for size 0 first keeps size - 1 from wrapping. Sizes 65 and
// 128 share a buffer, so a later call may overwrite what an earlier one returned.
GLBuffer* CConstantBufferManagerOpenGL::PrepareCB(EConstantBuffer slot, const void* data, unsigned size)
{
    GLBuffer* buffer = nullptr;
    if (slot == CB_GLOBAL && size >= 1 && size <= GlobalBufferSize)
        buffer = m_globalBuffer;
    else if (slot == CB_OBJECT && size >= 1 && size <= ObjectBufferCount * ObjectBufferStep)
        buffer = m_objectBuffers[(size - 1) / ObjectBufferStep];
    // Still null before Init and after Shutdown, even for a valid slot and size.
    if (buffer)
        GLWriteUBuffer(buffer, data, static_cast<int>(size));
    return buffer;
}

void CConstantBufferManagerOpenGL::Shutdown()
{
    GLDeleteBuffer(std::exchange(m_globalBuffer, nullptr));
    for (GLBuffer*& buffer : m_objectBuffers)
        GLDeleteBuffer(std::exchange(buffer, nullptr));
}
