/*
 * Builds small convex polygons corner by corner, finds their plane and cuts them in two by another
 * plane. An edge's flag sits at the bit of the corner where the edge starts, so Split can pass
 * corner and flag together to Add, and both pieces keep the winding and know which of their edges
 * are outline.
 */
#include "engine/visibility/VisConvex.h"

#include <cmath>

void CVisConvex::Add(const Vec3& v, unsigned flag)
{
    if (m_vertexCount >= MaxVertices)
        return;
    m_vertices[m_vertexCount] = v;
    // The flag has to be 0 or 1: bits are only ORed in, so a wider value would mark the edges of
    // later corners as well.
    m_edgeFlags = static_cast<uint16_t>(m_edgeFlags | ((flag & 0xFFFFu) << m_vertexCount));
    ++m_vertexCount;
}

bool CVisConvex::GetPlane(Vec4& plane) const
{
    if (m_vertexCount < 3)
        return false;
    const Vec3& q0 = m_vertices[0];
    const Vec3 e1 = m_vertices[1] - q0;
    for (unsigned i = 2; i < m_vertexCount; ++i)
    {
        const Vec3 n = Cross(e1, m_vertices[i] - q0);
        const float len = n.Length();
        // Skips triangles whose corners lie on one line or one point.
        if (len > 0.001f)
        {
            const Vec3 unit = n / len;
            plane = Vec4(unit, -Dot(unit, q0));
            return true;
        }
    }
    return false;
}

int CVisConvex::Split(Vec4 plane, CVisConvex& front, CVisConvex& back, float epsilon) const
{
    enum ESide : uint8_t
    {
        SIDE_ON,
        SIDE_FRONT,
        SIDE_BACK,
    };

    const unsigned n = m_vertexCount;
    float dist[MaxVertices];
    ESide side[MaxVertices];
    bool anyFront = false;
    bool anyBack = false;
    for (unsigned i = 0; i < n; ++i)
    {
        const float d = plane.PlaneValue(m_vertices[i]);
        dist[i] = d;
        if (d > epsilon)
        {
            side[i] = SIDE_FRONT;
            anyFront = true;
        }
        else if (d < -epsilon)
        {
            side[i] = SIDE_BACK;
            anyBack = true;
        }
        else
            side[i] = SIDE_ON;
    }

    // A polygon with all corners within epsilon of the plane also ends here and counts as back.
    // The assignment replaces what back held, unlike the cut below, which appends.
    if (!anyFront)
    {
        back = *this;
        return SPLIT_BACK;
    }
    if (!anyBack)
    {
        front = *this;
        return SPLIT_FRONT;
    }

    for (unsigned i = 0; i < n; ++i)
    {
        const unsigned next = (i + 1) % n;
        const unsigned f = (m_edgeFlags >> i) & 1u;
        const Vec3& vi = m_vertices[i];
        const ESide si = side[i];
        const ESide sn = side[next];

        if (si == SIDE_ON)
        {
            // The piece whose side the edge leaves into gets the edge; the
            // other piece meets this corner along the cut.
            if (sn == SIDE_BACK)
            {
                front.Add(vi, 1);
                back.Add(vi, f);
            }
            else if (sn == SIDE_FRONT)
            {
                front.Add(vi, f);
                back.Add(vi, 1);
            }
            else
            {
                front.Add(vi, f);
                back.Add(vi, f);
            }
            continue;
        }

        if (si == SIDE_FRONT)
            front.Add(vi, f);
        else
            back.Add(vi, f);

        if (sn == SIDE_ON || sn == si)
            continue;

        // The distances have opposite signs, so the divisor is not zero: with 3 here and -1 at the
        // next corner the cut lies at 3 / (3 + 1) = 0.75 of the edge. The piece being left closes
        // along the cut from p (flag 1); the piece being entered carries on the original edge
        // (flag f).
        const float di = dist[i];
        const Vec3 p = vi + (m_vertices[next] - vi) * (di / (di - dist[next]));
        if (si == SIDE_BACK)
        {
            front.Add(p, f);
            back.Add(p, 1);
        }
        else
        {
            front.Add(p, 1);
            back.Add(p, f);
        }
    }
    return SPLIT_BOTH;
}
