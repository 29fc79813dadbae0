/*
 * Cuts a polygon by one half plane after another, each pass emptying the list it reads and filling
 * the other. ClipPolygon first registers the clip edges in the direction that puts the interior on
 * their right, since the inside test depends on it. A vertex exactly on an edge counts as outside,
 * so the corner there comes back as a computed crossing.
 */
#include "core/math/polygons/Clipping.h"

namespace
{
using HalfPlaneEdge = Math::SutherlandHodgmanPolygonClipperEngine<Vec2>::HalfPlaneEdge;

// Where the edge line meets the line through a and b (Cramer's rule on the
// two line equations).
Vec2 Crossing(const HalfPlaneEdge& edge, const Vec2& a, const Vec2& b)
{
    const HalfPlaneEdge line(a, b);
    // The determinant is 0 for parallel lines, so this is called only for a and b on different
    // sides of edge.
    const float det = edge.nx * line.ny - line.nx * edge.ny;
    return {(edge.ny * line.d - line.ny * edge.d) / det, (line.nx * edge.d - edge.nx * line.d) / det};
}
} // namespace

namespace Math
{
void SutherlandHodgmanPolygonClipperEngine<Vec2>::clip_against_edge(const HalfPlaneEdge& edge, TDynArray<Vec2>& input,
                                                                    TDynArray<Vec2>& out)
{
    out.Clear();
    const uint32_t n = input.Count();
    if (n <= 1)
    {
        input.Clear();
        return;
    }
    for (uint32_t i = 0, prev = n - 1; i < n; prev = i++)
    {
        const Vec2& p = input[prev];
        const Vec2& c = input[i];
        const bool prevInside = edge.IsInside(p);
        const bool currentInside = edge.IsInside(c);
        // The crossing goes in before c to keep the outline in order. With the upward edge x = 1,
        // going from (0,0) to (2,0) adds (1,0), then (2,0).
        if (prevInside != currentInside)
            out.PushBack(Crossing(edge, p, c));
        if (currentInside)
            out.PushBack(c);
    }
    input.Clear();
}

void SutherlandHodgmanPolygonClipperEngine<Vec2>::clip(const TDynArray<Vec2>& input, TDynArray<Vec2>& out)
{
    m_work[0] = input;
    const uint32_t edges = m_edges.Count();
    for (uint32_t k = 0; k < edges; ++k)
        clip_against_edge(HalfPlaneEdge(m_edges[k].start, m_edges[k].end), m_work[k & 1], m_work[(k + 1) & 1]);
    // Pass k writes list (k + 1) & 1, so three edges end in list 1.
    out = m_work[edges & 1];
}

void ClipPolygon(const TDynArray<Vec2>& clip, const TDynArray<Vec2>& subject, TDynArray<Vec2>& out)
{
    const uint32_t n = clip.Count();
    if (n <= 2)
        return;
    // Register the edges so that the clip polygon's interior lies right
    // of every one.
    SutherlandHodgmanPolygonClipperEngine<Vec2> engine;
    if (Cross(clip[1] - clip[0], clip[2] - clip[0]) > 0.0f)
    {
        for (uint32_t i = n; i > 0; --i)
            engine.RegisterEdge(clip[i % n], clip[i - 1]);
    }
    else
    {
        for (uint32_t i = 0, prev = n - 1; i < n; prev = i++)
            engine.RegisterEdge(clip[prev], clip[i]);
    }
    engine.clip(subject, out);
}
} // namespace Math
