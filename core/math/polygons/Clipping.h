#pragma once
// Convex polygon clipping in 2D by the Sutherland-Hodgman method.
//
// The engine holds registered directed edges; each keeps the half plane
// strictly to its right (y up). clip() cuts a polygon by every edge in turn,
// alternating between two work lists that it reuses across calls. An engine
// belongs to one caller at a time.

#include "core/base/DynArray.h"
#include "core/math/Vector.h"

namespace Math
{
template <class TPoint>
class SutherlandHodgmanPolygonClipperEngine;

template <>
class SutherlandHodgmanPolygonClipperEngine<Vec2>
{
public:
    // The line through a directed edge as nx·x + ny·y + d = 0, with the
    // inside (nx·x + ny·y + d > 0) strictly right of the edge.
    struct HalfPlaneEdge
    {
        float nx, ny, d;

        HalfPlaneEdge(const Vec2& start, const Vec2& end)
            : nx(end.y - start.y)
            , ny(start.x - end.x)
            , d(-start.x * nx - start.y * ny)
        {
        }
        bool IsInside(const Vec2& p) const { return nx * p.x + ny * p.y + d > 0.0f; }
    };

    struct SEdge
    {
        Vec2 start, end;
    };

    void RegisterEdge(const Vec2& start, const Vec2& end) { m_edges.PushBack({start, end}); }
    const TDynArray<SEdge>& Edges() const { return m_edges; }

    // out receives input clipped by every registered edge (input itself
    // with no edges).
    void clip(const TDynArray<Vec2>& input, TDynArray<Vec2>& out);

    // Replaces out with the part of input inside edge and empties input.
    // An input of one vertex or none leaves both lists empty.
    static void clip_against_edge(const HalfPlaneEdge& edge, TDynArray<Vec2>& input, TDynArray<Vec2>& out);

private:
    TDynArray<SEdge> m_edges;
    TDynArray<Vec2> m_work[2];
};

// out receives the part of subject inside the convex polygon clip, of
// either winding (judged by its first three vertices). A clip polygon of
// two vertices or fewer leaves out untouched.
void ClipPolygon(const TDynArray<Vec2>& clip, const TDynArray<Vec2>& subject, TDynArray<Vec2>& out);
} // namespace Math
