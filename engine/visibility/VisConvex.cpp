#include "engine/visibility/VisConvex.h"

void CVisConvex::Add(const Vec3& v, unsigned flag)
{
    if (m_vertexCount >= MaxVertices)
        return;
    m_vertices[m_vertexCount] = v;
    m_edgeFlags = static_cast<uint16_t>(m_edgeFlags | ((flag & 0xFFFFu) << m_vertexCount));
    ++m_vertexCount;
}

bool CVisConvex::GetPlane(Vec4&) const { return false; }

int CVisConvex::Split(Vec4, CVisConvex&, CVisConvex& back, float) const
{
    back = *this;
    return SPLIT_BACK;
}
