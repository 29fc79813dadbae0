// The driver's vertex input and draw calls. Non-instanced draws use the
// vertex array of the vertex buffer; instanced draws use the driver's own
// array, on which the per-vertex declaration is applied once and the
// per-instance one at every draw (its offset picks the first instance),
// switched off again after the draw.
// Indices are 16-bit.
#include "engine/render/GFXDriverOpenGL.h"

#include "engine/render/GLObjects.h"

#include <GL/glew.h>

#include <cstdint>

namespace
{
const void* IndexOffset(unsigned startIndex)
{
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(startIndex) * sizeof(uint16_t));
}
} // namespace

// --- Vertex input ---

void CGFXDriverOpenGL::SetVertexBuffers(const CVertexBufferOpenGL& vertices, const CVertexBufferOpenGL* instances)
{
    GLVertexArray* array = instances ? m_ownVertexArray : vertices.GetCurrentVertexArray();
    if (m_boundVertexArray != array)
    {
        GLBindVertexArray(array);
        m_boundVertexArray = array;
    }
    m_vertexBuffers[0] = &vertices;
    m_vertexBuffers[1] = instances;
}

void CGFXDriverOpenGL::SetIndexBuffer(const CIndexBufferOpenGL& indices) { m_wantedIndexBuffer = indices.GetBuffer(); }

// The element-array binding belongs to the bound vertex array, so the bind
// goes through the binding cache, which follows the vertex array: an index
// buffer already bound on another array is bound again on this one.
void CGFXDriverOpenGL::UpdateIndexBuffer()
{
    GLBindBuffer(m_wantedIndexBuffer, GL_ELEMENT_ARRAY_BUFFER);
    m_boundIndexBuffer = m_wantedIndexBuffer;
}

// The shadow follows: the own array is bound and holds no declaration.
void CGFXDriverOpenGL::InvalidateVertexArrayObject()
{
    BindOwnVertexArray();
    m_boundVertexArray = m_ownVertexArray;
    m_appliedDecl = nullptr;
}

// --- Draws ---

void CGFXDriverOpenGL::Draw(unsigned vertexCount, unsigned startVertex)
{
    NotifyDraw(vertexCount, startVertex, 0, 0);
    UpdateSamplers();
    glDrawArrays(m_primitiveMode, static_cast<GLint>(startVertex), static_cast<GLsizei>(vertexCount));
}

void CGFXDriverOpenGL::DrawIndexed(unsigned indexCount, unsigned startIndex, int baseVertex)
{
    NotifyDraw(indexCount, startIndex, baseVertex, 0);
    UpdateSamplers();
    UpdateIndexBuffer();
    glDrawElementsBaseVertex(m_primitiveMode, static_cast<GLsizei>(indexCount), GL_UNSIGNED_SHORT,
                             IndexOffset(startIndex), baseVertex);
}

void CGFXDriverOpenGL::DrawIndexedInstanced(unsigned indexCount, unsigned startIndex, int baseVertex,
                                            unsigned startInstance, unsigned instanceCount)
{
    NotifyDraw(indexCount, startIndex, baseVertex, instanceCount);
    UpdateSamplers();
    const CVertexBufferOpenGL& vertices = *m_vertexBuffers[0];
    const CVertexBufferOpenGL& instances = *m_vertexBuffers[1];
    GLVertexDecl* vertexDecl = vertices.GetDecl();
    GLVertexDecl* instanceDecl = instances.GetDecl();
    if (m_appliedDecl != vertexDecl)
    {
        // Attribute arrays past the new declarations stay enabled otherwise.
        const int32_t count = vertexDecl->m_count + instanceDecl->m_count;
        for (int32_t location = count; location < m_enabledAttributes; ++location)
            glDisableVertexAttribArray(static_cast<GLuint>(location));
        m_enabledAttributes = count;
        GLApplyVertexDecl(vertexDecl, vertices.GetCurrentBuffer(), 0, static_cast<int>(vertices.GetStride()), 0, 0, 0);
        m_appliedDecl = vertexDecl;
    }
    GLApplyVertexDecl(instanceDecl, instances.GetCurrentBuffer(), startInstance * instances.GetStride(),
                      static_cast<int>(instances.GetStride()), 0, static_cast<unsigned>(vertexDecl->m_count), 1);
    UpdateIndexBuffer();
    glDrawElementsInstancedBaseVertex(m_primitiveMode, static_cast<GLsizei>(indexCount), GL_UNSIGNED_SHORT,
                                      IndexOffset(startIndex), static_cast<GLsizei>(instanceCount), baseVertex);
    // The own array is left with no array enabled and no divisor: a later
    // draw on it with attributes of its own (a quad) would otherwise read
    // the mesh's and the instances' arrays past their ends. The next
    // instanced draw applies both declarations again.
    const int32_t count = vertexDecl->m_count + instanceDecl->m_count;
    for (int32_t location = 0; location < count; ++location)
    {
        glVertexAttribDivisorARB(static_cast<GLuint>(location), 0);
        glDisableVertexAttribArray(static_cast<GLuint>(location));
    }
    m_enabledAttributes = 0;
    m_appliedDecl = nullptr;
}
