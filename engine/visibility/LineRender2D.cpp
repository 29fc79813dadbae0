// The line renderer's 2D calls: rectangles, images, frames, lines,
// polylines, triangles, circles, curves and arrowheads in back-buffer pixels
// (x right, y down, z 0). Each call is one batch in the WORLD_SPACE, non-soft
// variant, with the scissor current at the call; the calls without a sort
// group draw in group 39. A batch the stream refuses draws nothing. In group
// 39 a batch that continues the last fragment in every state grows it
// (LineRender.h), so a run of rectangles of one texture and clip is one draw.
#include "engine/visibility/LineRender.h"

#include "engine/resource/TextureRes.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float TwoPi = 6.2831855f;
// Below this length a direction is not normalised.
constexpr float MinDirection = 1e-7f;

UtilVertex Vertex(float x, float y, uint32_t color, float u = 0.0f, float v = 0.0f)
{
    return UtilVertex{Vec3(x, y, 0.0f), color, Vec2(u, v)};
}

Vec2 Lo(const Vec2& a, const Vec2& b) { return Vec2(std::min(a.x, b.x), std::min(a.y, b.y)); }
Vec2 Hi(const Vec2& a, const Vec2& b) { return Vec2(std::max(a.x, b.x), std::max(a.y, b.y)); }

// The six corners of a rectangle, two triangles: (lo, lo), (hi, lo),
// (lo, hi), (lo, hi), (hi, lo), (hi, hi); loColor for those at lo.x.
void WriteRectangle(UtilVertex* out, const Vec2& lo, const Vec2& hi, uint32_t loColor, uint32_t hiColor,
                    const Vec2& uvLo = Vec2(0.0f, 0.0f), const Vec2& uvHi = Vec2(0.0f, 0.0f))
{
    out[0] = Vertex(lo.x, lo.y, loColor, uvLo.x, uvLo.y);
    out[1] = Vertex(hi.x, lo.y, hiColor, uvHi.x, uvLo.y);
    out[2] = Vertex(lo.x, hi.y, loColor, uvLo.x, uvHi.y);
    out[3] = out[2];
    out[4] = out[1];
    out[5] = Vertex(hi.x, hi.y, hiColor, uvHi.x, uvHi.y);
}

Vec2 Normalised(const Vec2& d)
{
    const float length = d.Length();
    return length > MinDirection ? d / length : d;
}

Vec2 Bezier(const Vec2& p0, const Vec2& a, const Vec2& b, const Vec2& c, float t)
{
    return a * (t * t * t) + b * (t * t) + c * t + p0;
}

Vec2 Hermite(const Vec2& p0, const Vec2& p1, const Vec2& m0, const Vec2& m1, float t)
{
    const float t2 = t * t;
    const float t3 = t2 * t;
    return p0 * (2.0f * t3 - 3.0f * t2 + 1.0f) + m0 * (t3 - 2.0f * t2 + t) + p1 * (-2.0f * t3 + 3.0f * t2) +
           m1 * (t3 - t2);
}
} // namespace

// --- Rectangles and images (triangle lists) ---

void CLineRender::DrawQuad2D(uint32_t color, const Vec2& a, const Vec2& b, ESortGroup group)
{
    UtilVertex* v = Lock2D(6, group, PT_TRIANGLE_LIST, nullptr);
    if (!v)
        return;
    const uint32_t c = ScaleAlpha(color);
    WriteRectangle(v, Lo(a, b), Hi(a, b), c, c);
    Unlock();
}

// A left-to-right gradient: c4 at the left edge, c2 at the right; c1 and c3
// are not read.
void CLineRender::DrawQuad2D(uint32_t, uint32_t c2, uint32_t, uint32_t c4, const Vec2& a, const Vec2& b,
                             ESortGroup group)
{
    UtilVertex* v = Lock2D(6, group, PT_TRIANGLE_LIST, nullptr);
    if (!v)
        return;
    WriteRectangle(v, Lo(a, b), Hi(a, b), ScaleAlpha(c4), ScaleAlpha(c2));
    Unlock();
}

// Half a texel in from each edge; v runs from the bottom (lo.y) to the top.
void CLineRender::DrawQuad2D(CTextureRes* texture, uint32_t color, const Vec2& a, const Vec2& b, ESortGroup group)
{
    UtilVertex* v = Lock2D(6, group, PT_TRIANGLE_LIST, texture);
    if (!v)
        return;
    const float w = static_cast<float>(texture->GetWidth());
    const float h = static_cast<float>(texture->GetHeight());
    const uint32_t c = ScaleAlpha(color);
    WriteRectangle(v, Lo(a, b), Hi(a, b), c, c, Vec2(0.5f / w, 1.0f - 0.5f / h), Vec2(1.0f - 0.5f / w, 0.5f / h));
    Unlock();
}

void CLineRender::DrawQuad2D(CTextureRes* texture, uint32_t color, const Vec2& pos, ESortGroup group)
{
    const Vec2 size(static_cast<float>(texture->GetWidth()), static_cast<float>(texture->GetHeight()));
    DrawQuad2D(texture, color, pos, pos + size, group);
}

void CLineRender::DrawQuad2DWithUV(CTextureRes* texture, uint32_t color, const Vec2* p, const Vec2* uv,
                                   ESortGroup group)
{
    static constexpr Vec2 DefaultUV[4] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}, {0.0f, 0.0f}};
    UtilVertex* v = Lock2D(6, group, PT_TRIANGLE_LIST, texture);
    if (!v)
        return;
    const Vec2* t = uv ? uv : DefaultUV;
    const uint32_t c = ScaleAlpha(color);
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i)
        v[i] = Vertex(p[order[i]].x, p[order[i]].y, c, t[order[i]].x, t[order[i]].y);
    Unlock();
}

void CLineRender::DrawQuad2DWithUV(CTextureRes* texture, uint32_t color, const Vec2& a, const Vec2& b, const Vec2& uvA,
                                   const Vec2& uvB, ESortGroup group)
{
    // Per call, so that two callers never share the corners.
    const Vec2 p[4] = {a, Vec2(a.x, b.y), b, Vec2(b.x, a.y)};
    const Vec2 uv[4] = {uvA, Vec2(uvA.x, uvB.y), uvB, Vec2(uvB.x, uvA.y)};
    DrawQuad2DWithUV(texture, color, p, uv, group);
}

// --- Frames, lines and polylines (line lists) ---

void CLineRender::DrawRect2D(uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4, const Vec2& a, const Vec2& b,
                             ESortGroup group)
{
    UtilVertex* v = Lock2D(8, group, PT_LINE_LIST, nullptr);
    if (!v)
        return;
    const Vec2 lo = Lo(a, b);
    const Vec2 hi = Hi(a, b);
    const uint32_t left = ScaleAlpha(c1);
    const uint32_t bottom = ScaleAlpha(c2);
    const uint32_t right = ScaleAlpha(c3);
    const uint32_t top = ScaleAlpha(c4);
    v[0] = Vertex(lo.x, lo.y, left);
    v[1] = Vertex(lo.x, hi.y, left);
    v[2] = Vertex(lo.x, hi.y, bottom);
    v[3] = Vertex(hi.x, hi.y, bottom);
    v[4] = Vertex(hi.x, hi.y, right);
    v[5] = Vertex(hi.x, lo.y, right);
    v[6] = Vertex(hi.x, lo.y, top);
    v[7] = Vertex(lo.x, lo.y, top);
    Unlock();
}

void CLineRender::DrawRect2D(uint32_t c1, uint32_t c2, const Vec2& a, const Vec2& b, ESortGroup group)
{
    DrawRect2D(c1, c1, c2, c2, a, b, group);
}

void CLineRender::DrawRect2D(uint32_t color, const Vec2& a, const Vec2& b, ESortGroup group)
{
    DrawRect2D(color, color, color, color, a, b, group);
}

void CLineRender::DrawLine(uint32_t color, const Vec2& a, const Vec2& b, ESortGroup group)
{
    UtilVertex* v = Lock2D(2, group, PT_LINE_LIST, nullptr);
    if (!v)
        return;
    const uint32_t c = ScaleAlpha(color);
    v[0] = Vertex(a.x, a.y, c);
    v[1] = Vertex(b.x, b.y, c);
    Unlock();
}

void CLineRender::DrawLines(uint32_t color, const TDynArray<TPair<Vec2, Vec2>>& segments, bool close)
{
    const unsigned n = segments.Count();
    if (n == 0)
        return;
    UtilVertex* v = Lock2D(2 * (n + close), SG_HUD3, PT_LINE_LIST, nullptr);
    if (!v)
        return;
    const uint32_t c = ScaleAlpha(color);
    for (const TPair<Vec2, Vec2>& segment : segments)
    {
        *v++ = Vertex(segment.first.x, segment.first.y, c);
        *v++ = Vertex(segment.second.x, segment.second.y, c);
    }
    if (close)
    {
        *v++ = Vertex(segments[n - 1].second.x, segments[n - 1].second.y, c);
        *v++ = Vertex(segments[0].first.x, segments[0].first.y, c);
    }
    Unlock();
}

void CLineRender::Draw2D(uint32_t color, const TDynArray<Vec2>& points, bool closed)
{
    const unsigned n = points.Count();
    if (n < 2)
        return;
    UtilVertex* v = Lock2D(2 * (n - 1 + closed), SG_HUD3, PT_LINE_LIST, nullptr);
    if (!v)
        return;
    const uint32_t c = ScaleAlpha(color);
    for (unsigned i = 1; i < n; ++i)
    {
        *v++ = Vertex(points[i - 1].x, points[i - 1].y, c);
        *v++ = Vertex(points[i].x, points[i].y, c);
    }
    if (closed)
    {
        *v++ = Vertex(points[n - 1].x, points[n - 1].y, c);
        *v++ = Vertex(points[0].x, points[0].y, c);
    }
    Unlock();
}

// --- Triangles, circles, curves and arrowheads (group 39) ---

void CLineRender::DrawTris(uint32_t color, const Vec4& a, const Vec4& b, const Vec4& c)
{
    UtilVertex* v = Lock2D(3, SG_HUD3, PT_TRIANGLE_LIST, nullptr);
    if (!v)
        return;
    const uint32_t scaled = ScaleAlpha(color);
    v[0] = Vertex(a.x, a.y, scaled);
    v[1] = Vertex(b.x, b.y, scaled);
    v[2] = Vertex(c.x, c.y, scaled);
    Unlock();
}

// Positions from x and y, texture coordinates from z and w, half a texel in.
void CLineRender::DrawTris(CTextureRes* texture, uint32_t color, const Vec4& a, const Vec4& b, const Vec4& c)
{
    UtilVertex* v = Lock2D(3, SG_HUD3, PT_TRIANGLE_LIST, texture);
    if (!v)
        return;
    const float du = 0.5f / static_cast<float>(texture->GetWidth());
    const float dv = 0.5f / static_cast<float>(texture->GetHeight());
    const uint32_t scaled = ScaleAlpha(color);
    v[0] = Vertex(a.x, a.y, scaled, a.z - du, a.w - dv);
    v[1] = Vertex(b.x, b.y, scaled, b.z - du, b.w - dv);
    v[2] = Vertex(c.x, c.y, scaled, c.z - du, c.w - dv);
    Unlock();
}

// A fan of 12 to 32 triangles around the centre, by the radius; the colour
// is written as given.
void CLineRender::DrawFilledCircle2D(int color, const Vec3& centre, float radius)
{
    int n = static_cast<int>(static_cast<double>(radius) * 24.0 * static_cast<double>(TwoPi));
    n = n <= 11 ? 12 : std::min(n, 32);
    UtilVertex* v = Lock2D(3 * static_cast<unsigned>(n), SG_HUD3, PT_TRIANGLE_LIST, nullptr);
    if (!v)
        return;
    const uint32_t c = static_cast<uint32_t>(color);
    auto point = [&](int k)
    {
        const float theta = static_cast<float>(k) * TwoPi / static_cast<float>(n);
        return UtilVertex{Vec3(centre.x + std::sin(theta) * radius, centre.y + std::cos(theta) * radius, centre.z), c,
                          Vec2(0.0f, 0.0f)};
    };
    const UtilVertex middle{centre, c, Vec2(0.0f, 0.0f)};
    *v++ = point(n - 1);
    *v++ = point(0);
    *v++ = middle;
    for (int k = 0; k < n - 1; ++k)
    {
        *v++ = point(k);
        *v++ = point(k + 1);
        *v++ = middle;
    }
    Unlock();
}

void CLineRender::DrawCircle2D(int color, const Vec3& centre, float radius)
{
    DrawCircle(color, centre, radius, SG_HUD3);
}

namespace
{
// count points of the curve at t = k / (count - 1) as count - 1 segments in
// the raw colour; then the arrowhead at arrowT (when not negative), pointing
// along the curve.
template <class Curve>
void DrawCurve2D(CLineRender& render, uint32_t color, unsigned count, float arrowT, const Vec2& arrowSize,
                 const Curve& curve)
{
    if (count < 2)
        return;
    UtilVertex* v = render.Lock2D(2 * count - 2, SG_HUD3, PT_LINE_LIST, nullptr);
    if (!v)
        return;
    Vec2 previous = curve(0.0f);
    for (unsigned k = 1; k < count; ++k)
    {
        const Vec2 next = curve(static_cast<float>(k) / static_cast<float>(count - 1));
        *v++ = Vertex(previous.x, previous.y, color);
        *v++ = Vertex(next.x, next.y, color);
        previous = next;
    }
    render.Unlock();
    if (arrowT >= 0.0f)
    {
        const Vec2 head = curve(arrowT);
        render.DrawArrow2D(color, head, Normalised(head - curve(arrowT - 0.05f)), arrowSize);
    }
}
} // namespace

void CLineRender::DrawBezier2D(uint32_t color, const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3,
                               unsigned count, float arrowT, const Vec2& arrowSize)
{
    // The cubic Bezier curve of the four points in power form: P(0) = p0,
    // P(1) = p3, P'(0) = 3 (p1 - p0), P'(1) = 3 (p3 - p2).
    const Vec2 c = (p1 - p0) * 3.0f;
    const Vec2 b = (p2 - p1) * 3.0f - c;
    const Vec2 a = p3 - p0 - c - b;
    DrawCurve2D(*this, color, count, arrowT, arrowSize, [&](float t) { return Bezier(p0, a, b, c, t); });
}

void CLineRender::DrawCatmullRom2D(uint32_t color, const Vec2& p0, const Vec2& p1, const Vec2& m0, const Vec2& m1,
                                   unsigned count, float arrowT, const Vec2& arrowSize)
{
    DrawCurve2D(*this, color, count, arrowT, arrowSize, [&](float t) { return Hermite(p0, p1, m0, m1, t); });
}

// The apex lies size.y times dir ahead of pos (dir is not normalised); the
// base, size.x wide, lies across it at pos.
void CLineRender::DrawArrow2D(uint32_t color, const Vec2& pos, const Vec2& dir, const Vec2& size)
{
    const Vec2 side = Normalised(Vec2(dir.y, -dir.x));
    const Vec2 apex = pos + dir * size.y;
    const Vec2 left = pos - side * (0.5f * size.x);
    const Vec2 right = pos + side * (0.5f * size.x);
    DrawTris(color, Vec4(apex.x, apex.y, 0.0f, 0.0f), Vec4(left.x, left.y, 0.0f, 0.0f),
             Vec4(right.x, right.y, 0.0f, 0.0f));
}
