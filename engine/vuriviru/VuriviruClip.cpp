// Each clip edge E -> F is taken so that the clip's inside lies on its left:
// forward (vertex i to i + 1) for a clip whose first three vertices turn
// counter-clockwise, backward (i to i - 1) otherwise. A point p is inside
// an edge when d.x (p.y - E.y) - d.y (p.x - E.x) >= 0 with d = F - E; a
// side that is not a number is outside. Walking the polygon from its last
// vertex as the previous one, a vertex inside is kept, and the crossing
// point goes before it when the previous one was outside, or alone when
// the vertex is outside and the previous one inside.

#include "engine/vuriviru/VuriviruClip.h"

#include <cstring>
#include <utility>

namespace
{
// A polygon between two cuts: inline up to InlineCount vertices, then a
// block of the Vuriviru memory group that doubles as it fills.
class CWorkPolygon
{
public:
    static constexpr uint32_t InlineCount = 128;

    CWorkPolygon() = default;
    CWorkPolygon(const CWorkPolygon&) = delete;
    CWorkPolygon& operator=(const CWorkPolygon&) = delete;
    ~CWorkPolygon()
    {
        if (!IsInline())
            GFree(m_data);
    }

    uint32_t Count() const { return m_count; }
    const CVuriviruPoint* Data() const { return m_data; }
    const CVuriviruPoint& operator[](uint32_t index) const { return m_data[index]; }

    // Becomes a copy of the points.
    void Assign(const CVuriviruPoint* points, uint32_t count)
    {
        m_count = 0;
        Reserve(count);
        if (count != 0)
            std::memcpy(static_cast<void*>(m_data), points, sizeof(CVuriviruPoint) * count);
        m_count = count;
    }
    void Clear() { m_count = 0; }
    void PushBack(const CVuriviruPoint& point)
    {
        if (m_count == m_capacity) [[unlikely]]
            Reserve(m_count + 1);
        m_data[m_count++] = point;
    }

private:
    bool IsInline() const { return static_cast<const void*>(m_data) == static_cast<const void*>(m_inline); }

    // Room for count vertices, the ones held kept.
    void Reserve(uint32_t count)
    {
        if (count <= m_capacity)
            return;
        uint32_t capacity = m_capacity;
        while (capacity < count)
            capacity *= 2;
        auto* block = static_cast<CVuriviruPoint*>(GMallocTagged(sizeof(CVuriviruPoint) * capacity, MEMTAG_VURIVIRU));
        if (m_count != 0)
            std::memcpy(static_cast<void*>(block), m_data, sizeof(CVuriviruPoint) * m_count);
        if (!IsInline())
            GFree(m_data);
        m_data = block;
        m_capacity = capacity;
    }

    // Left uninitialised: only the first m_count vertices are ever read.
    alignas(CVuriviruPoint) unsigned char m_inline[sizeof(CVuriviruPoint) * InlineCount];
    CVuriviruPoint* m_data = reinterpret_cast<CVuriviruPoint*>(m_inline);
    uint32_t m_count = 0;
    uint32_t m_capacity = InlineCount;
};

// Twice the signed area of the turn p0, p1, p2.
float Turn(const CVuriviruPoint& p0, const CVuriviruPoint& p1, const CVuriviruPoint& p2)
{
    return (p1.x - p0.x) * (p2.y - p0.y) - (p1.y - p0.y) * (p2.x - p0.x);
}

struct SEdge
{
    CVuriviruPoint m_from;
    float m_dx;
    float m_dy;

    float Side(const CVuriviruPoint& p) const { return m_dx * (p.y - m_from.y) - m_dy * (p.x - m_from.x); }
};

// Appends the point where prev -> cur crosses the edge's line, unless the
// two run parallel to it.
void AppendCrossing(const SEdge& edge, const CVuriviruPoint& prev, float prevSide, const CVuriviruPoint& cur,
                    CWorkPolygon& output)
{
    const float dx = cur.x - prev.x;
    const float dy = cur.y - prev.y;
    const float den = dx * edge.m_dy - dy * edge.m_dx;
    if (den == 0.0f)
        return;
    const float t = prevSide / den;
    const auto mix = [t](float a, float b) { return a + t * (b - a); };
    output.PushBack(CVuriviruPoint{mix(prev.x, cur.x), mix(prev.y, cur.y), mix(prev.u, cur.u), mix(prev.v, cur.v),
                                   mix(prev.mu, cur.mu), mix(prev.mv, cur.mv)});
}

// Output becomes the part of the working polygon on the inside of the edge.
void CutByEdge(const CWorkPolygon& work, const SEdge& edge, CWorkPolygon& output)
{
    output.Clear();
    const uint32_t count = work.Count();
    if (count == 0)
        return;
    const CVuriviruPoint* prev = &work[count - 1];
    float prevSide = edge.Side(*prev);
    for (uint32_t i = 0; i < count; ++i)
    {
        const CVuriviruPoint& cur = work[i];
        const float curSide = edge.Side(cur);
        if (curSide >= 0.0f)
        {
            if (prevSide < 0.0f)
                AppendCrossing(edge, *prev, prevSide, cur, output);
            output.PushBack(cur);
        }
        else if (prevSide >= 0.0f)
            AppendCrossing(edge, *prev, prevSide, cur, output);
        prev = &cur;
        prevSide = curSide;
    }
}
} // namespace

bool Clip2DWindsForward(const TVuriviruPoints& clip)
{
    return clip.Count() >= 3 && Turn(clip[0], clip[1], clip[2]) > 0.0f;
}

void Clip2D(const TVuriviruPoints& subject, const TVuriviruPoints& clip, TVuriviruPoints& output)
{
    const uint32_t n = clip.Count();
    if (subject.Empty() || n <= 2)
    {
        output.Clear();
        return;
    }
    const bool forward = Clip2DWindsForward(clip);
    // Each cut reads one polygon and writes the other.
    CWorkPolygon first;
    CWorkPolygon second;
    CWorkPolygon* work = &first;
    CWorkPolygon* cut = &second;
    work->Assign(subject.Data(), subject.Count());
    for (uint32_t k = 0; k < n && work->Count() != 0; ++k)
    {
        const uint32_t i = forward ? k : n - 1 - k;
        const uint32_t j = forward ? (i + 1) % n : (i + n - 1) % n;
        const SEdge edge{clip[i], clip[j].x - clip[i].x, clip[j].y - clip[i].y};
        CutByEdge(*work, edge, *cut);
        std::swap(work, cut);
    }
    output.Resize(work->Count());
    if (work->Count() != 0)
        std::memcpy(static_cast<void*>(output.Data()), work->Data(), sizeof(CVuriviruPoint) * work->Count());
}
