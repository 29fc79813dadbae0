#pragma once
// CVisConvex: one flat convex occluder polygon held by value (at most 16
// corners in winding order), with one flag per edge: bit i belongs to the
// edge from corner i to corner (i + 1) mod count; 1 = inner edge (shared
// with a neighbouring cell already handed out, or made by a cut), 0 =
// outline edge. The beam tree raises shadow planes only along outline
// edges.
//
// Thread-safety: a plain value; each thread works on its own.

#include "core/math/Vector.h"

#include <cstdint>

class CVisConvex
{
public:
    static constexpr unsigned MaxVertices = 16;

    enum ESplitResult : int
    {
        SPLIT_FRONT = 1, // wholly in front: copied into front
        SPLIT_BACK = 2,  // nothing strictly in front: copied into back
        SPLIT_BOTH = 3,  // cut: pieces appended to front and back
    };

    CVisConvex() { Clear(); }

    void Clear()
    {
        m_vertexCount = 0;
        m_edgeFlags = 0;
    }
    // Appends a corner and the flag of the edge that starts at it; a 17th
    // corner is ignored.
    void Add(const Vec3& v, unsigned flag);
    // The supporting plane (unit normal, w) from the first triangle
    // (q0, q1, qi) whose normal is longer than 0.001; false (plane
    // untouched) when there is none.
    bool GetPlane(Vec4& plane) const;
    // Cuts the polygon by plane; corners within epsilon count as on it. For
    // SPLIT_BOTH the pieces are appended: callers clear both first.
    int Split(Vec4 plane, CVisConvex& front, CVisConvex& back, float epsilon) const;

    Vec3 m_vertices[MaxVertices];
    uint16_t m_vertexCount;
    uint16_t m_edgeFlags;
};
