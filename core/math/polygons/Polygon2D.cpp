#include "core/math/polygons/Polygon2D.h"

#include "core/base/Sort.h"

#include <cmath>

namespace
{
struct SLessByXThenY
{
    bool operator()(const Vec2& a, const Vec2& b) const { return a.x < b.x || (a.x == b.x && a.y < b.y); }
};

// Positive when p lies strictly left of the directed line a→b.
inline float Side(const Vec2& a, const Vec2& b, const Vec2& p) { return Cross(b - a, p - a); }

// Projection interval of a polygon on an axis.
void Project(const TDynArray<Vec2>& polygon, const Vec2& axis, float& lo, float& hi)
{
    lo = kFloatMax;
    hi = -kFloatMax;
    for (const Vec2& v : polygon)
    {
        const float d = Dot(v, axis);
        lo = std::fmin(lo, d);
        hi = std::fmax(hi, d);
    }
}

// Whether one edge normal of owner separates a and b with a positive gap.
bool HasSeparatingEdge(const TDynArray<Vec2>& owner, const TDynArray<Vec2>& a, const TDynArray<Vec2>& b)
{
    constexpr float kTinyEdge = 1e-7f;
    const uint32_t n = owner.Count();
    for (uint32_t i = 0, prev = n - 1; i < n; prev = i++)
    {
        const Vec2 d = owner[i] - owner[prev];
        if (std::fabs(d.x) <= kTinyEdge && std::fabs(d.y) <= kTinyEdge)
            continue;
        const Vec2 axis(-d.y, d.x);
        float minA, maxA, minB, maxB;
        Project(a, axis, minA, maxA);
        Project(b, axis, minB, maxB);
        const float gap = minA < minB ? minB - maxA : minA - maxB;
        if (gap > 0.0f)
            return true;
    }
    return false;
}
} // namespace

namespace Math
{
bool IsPointInPolygon2D(const Vec2& p, const TDynArray<Vec2>& polygon)
{
    const uint32_t n = polygon.Count();
    bool inside = false;
    for (uint32_t i = 0, prev = n - 1; i < n; prev = i++)
    {
        const Vec2& pv = polygon[prev];
        const Vec2& cv = polygon[i];
        if (!(p.x <= pv.x || p.x <= cv.x))
            continue;
        const float h = (cv.x - pv.x) * (p.y - pv.y);
        const float k = (cv.y - pv.y) * (p.x - pv.x);
        if ((pv.y < p.y && p.y <= cv.y && h >= k) || (cv.y < p.y && p.y <= pv.y && h <= k))
            inside = !inside;
    }
    return inside;
}

bool IsPolygonsIntersecting2D(const TDynArray<Vec2>& a, const TDynArray<Vec2>& b)
{
    if (a.Empty() || b.Empty())
        return false;
    return !HasSeparatingEdge(a, a, b) && !HasSeparatingEdge(b, a, b);
}

bool GetPolygonsIntersectionPoints(const TDynArray<Vec2>& a, const TDynArray<Vec2>& b, TDynArray<Vec2>& points)
{
    const uint32_t na = a.Count();
    const uint32_t nb = b.Count();
    for (uint32_t i = 0, ip = na - 1; i < na; ip = i++)
    {
        const Vec2 da = a[ip] - a[i];
        for (uint32_t j = 0, jp = nb - 1; j < nb; jp = j++)
        {
            const Vec2 db = b[jp] - b[j];
            const float den = Cross(da, db);
            if (den == 0.0f)
                continue;
            const Vec2 ab = a[i] - b[j];
            const float h = Cross(db, ab); // parameter along a's edge, times den
            const float g = Cross(da, ab); // parameter along b's edge, times den
            if (std::fabs(h) <= std::fabs(den) && h * den >= 0.0f && std::fabs(g) <= std::fabs(den) && g * den >= 0.0f)
                points.PushBack(a[i] + da * (h / den));
        }
    }
    return !points.Empty();
}

void ComputeConvexHull2D(TDynArray<Vec2>& points, TDynArray<Vec2>& hull)
{
    hull.Clear();
    if (points.Empty())
        return;
    HeapSort(points.begin(), points.end(), SLessByXThenY());
    uint32_t kept = 1;
    for (uint32_t i = 1; i < points.Count(); ++i)
    {
        if (!(points[i] == points[kept - 1]))
            points[kept++] = points[i];
    }
    points.Resize(kept);

    const TDynArray<Vec2>& p = points;
    const uint32_t n = p.Count();
    if (n == 1)
    {
        hull.PushBack(p[0]);
        return;
    }

    // The runs of points sharing the smallest and the largest x.
    const uint32_t minmin = 0;
    uint32_t minmax = 0;
    while (minmax + 1 < n && p[minmax + 1].x == p[0].x)
        ++minmax;
    if (minmax == n - 1)
    {
        hull.PushBack(p[0]);
        if (p[n - 1].y != p[0].y)
            hull.PushBack(p[n - 1]);
        return;
    }
    const uint32_t maxmax = n - 1;
    uint32_t maxmin = maxmax;
    while (maxmin > 0 && p[maxmin - 1].x == p[n - 1].x)
        --maxmin;

    // Lower chain, left to right; points on or above the line from the
    // bottom left to the bottom right cannot be on it.
    hull.PushBack(p[minmin]);
    for (uint32_t i = minmax + 1; i <= maxmin; ++i)
    {
        if (i < maxmin && Side(p[minmin], p[maxmin], p[i]) >= 0.0f)
            continue;
        while (hull.Count() >= 2 && Side(hull[hull.Count() - 2], hull.Back(), p[i]) <= 0.0f)
            hull.PopBack();
        hull.PushBack(p[i]);
    }
    if (maxmax != maxmin)
        hull.PushBack(p[maxmax]);
    const uint32_t bottom = hull.Count();

    // Upper chain, right to left, down to the top of the leftmost run.
    for (uint32_t i = maxmin; i-- > minmax;)
    {
        if (i > minmax && Side(p[maxmax], p[minmax], p[i]) >= 0.0f)
            continue;
        while (hull.Count() > bottom && Side(hull[hull.Count() - 2], hull.Back(), p[i]) <= 0.0f)
            hull.PopBack();
        hull.PushBack(p[i]);
    }
    // With a single leftmost point the chain closes on its start; the
    // hull does not repeat it.
    if (minmax == minmin && hull.Count() > 1)
        hull.PopBack();
}
} // namespace Math
