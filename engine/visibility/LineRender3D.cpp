// The world-space shapes and gizmos of the line renderer: lines, arrows,
// boxes, circles, ellipses and arcs, ellipsoids and geospheres, cylinders,
// cones, frusta, light and control-zone outlines, bases, the translate gizmo,
// the lit solids, and the thick lines, boxes and truncated cones of the
// file-local helpers.
//
// Every shape is one batch (the outlines a few): Lock, write exactly the
// vertices reserved, Unlock; a refused Lock draws nothing. Scratch data lives
// on the stack of each call, so debug views on worker jobs may draw at once.

#include "core/math/Frustum.h"
#include "engine/visibility/LineRender.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

// The helpers sit in a named namespace so that a unity build keeps them apart
// from the other line-renderer files' own.
namespace Shape3D
{
namespace
{
// Angles in the shapes below are in radians; DrawCone converts its own from degrees. HalfSqrt2 is
// sin and cos of 45 degrees, and InvSqrt3 is each component of the unit vector along (1, 1, 1).
constexpr float Pi = 3.14159265f;
constexpr float TwoPi = 6.2831855f;
constexpr float HalfSqrt2 = 0.70710677f;
constexpr float InvSqrt3 = 0.57735026f;

// Most shapes: translucent where their group lets them be, RGB written.
constexpr EBlendState Blend = BS_ALPHA_RGB;

// Writes one vertex and moves the caller's cursor on. Nothing checks the end of the reservation,
// so the number of Put calls in a shape must equal the count it gave to Lock. The texture
// coordinates are zero because the shapes here pass no texture.
void Put(UtilVertex*& out, const Vec3& p, uint32_t color)
{
    out->m_pos = p;
    out->m_color = color;
    out->m_uv = Vec2(0.0f, 0.0f);
    ++out;
}

// One segment is two vertices, which is why every line batch reserves twice its number of
// segments.
void PutLine(UtilVertex*& out, const Vec3& a, const Vec3& b, uint32_t color)
{
    Put(out, a, color);
    Put(out, b, color);
}

// Box corners numbered by bits, the lower bound where the bit is set.
Vec3 LineBoxCorner(const Box& box, int i)
{
    // Corner 0 is box.max and corner 7 is box.min. Corner 5 has bits 1 and 4 set, so it is (min.x,
    // max.y, min.z). BoxEdges and the face table index corners by this numbering, where two
    // corners share an edge when their numbers differ in one bit.
    return {(i & 1) ? box.min.x : box.max.x, (i & 2) ? box.min.y : box.max.y, (i & 4) ? box.min.z : box.max.z};
}

// The twelve edges: four along x, four along y, four along z.
constexpr int BoxEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                 {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

// The box's twelve edges as lines, its colour scaled.
void DrawBoxEdges(CLineRender& lines, uint32_t color, const Vec3 (&corners)[8], ESortGroup group)
{
    // 24 is twelve edges of two vertices. The corners arrive in world space, so no matrix goes
    // with the batch.
    UtilVertex* out = lines.Lock(24, group, PT_LINE_LIST, nullptr, nullptr, Blend, 0.0f, nullptr);
    if (!out)
        return;
    const uint32_t c = lines.ScaleAlpha(color);
    for (const auto& e : BoxEdges)
        PutLine(out, corners[e[0]], corners[e[1]], c);
    lines.Unlock();
}

// The box's six faces, two triangles (a, b, c), (b, c, d) each, its colour
// scaled.
void DrawBoxFaces(CLineRender& lines, uint32_t color, const Vec3 (&corners)[8], ESortGroup group)
{
    // In each row the second and third corners lie diagonally opposite, so the triangles (a, b, c)
    // and (b, c, d) share that diagonal and cover the face. Row {0, 1, 2, 3} has bit 4 clear, the
    // face at max.z; row {1, 3, 5, 7} has bit 1 set, the face at min.x.
    static constexpr int Faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {2, 3, 6, 7},
                                        {0, 1, 4, 5}, {1, 3, 5, 7}, {0, 2, 4, 6}};
    UtilVertex* out = lines.Lock(36, group, PT_TRIANGLE_LIST, nullptr, nullptr, Blend, 0.0f, nullptr);
    if (!out)
        return;
    const uint32_t c = lines.ScaleAlpha(color);
    for (const auto& f : Faces)
    {
        // Positions within the face row, not corner numbers: for the row {2, 3, 6, 7} they give
        // corners 2, 3, 6 and 3, 6, 7.
        for (int i : {0, 1, 2, 1, 2, 3})
            Put(out, corners[f[i]], c);
    }
    lines.Unlock();
}

// x truncated toward zero and clamped to [lo, hi], compared before the cast
// so that a huge or NaN size (NaN gives lo) cannot overflow it; the counts
// bound the arrays of the shapes.
int ClampedCount(double x, int lo, int hi)
{
    if (!(x >= lo))
        return lo;
    return x >= hi ? hi : static_cast<int>(x);
}

// Segments of a circle by its radius: about 24 per unit of circumference,
// at least 12 and at most 32.
int CircleSegments(float radius)
{
    // The factor is about 150.8 per unit of radius: radius 0.1 gives 15 segments, 0.2 gives 30,
    // and from about 0.213 on it stays at 32. The callers' point arrays hold 32 entries, so
    // raising the upper bound means enlarging those too.
    return ClampedCount(static_cast<double>(radius) * 24.0 * static_cast<double>(TwoPi), 12, 32);
}

// The reference axis that arrows and planes cross with: Y for a direction
// along Z, else Z.
Vec3 ReferenceAxis(const Vec3& n)
{
    // Expects a unit vector. The test looks at z alone, so a longer vector along Z would miss the
    // window and get EZ, and the cross product with it would be zero. The small tolerance absorbs
    // the rounding of a normalisation.
    const float az = std::fabs(n.z);
    return (az >= 0.9999999f && az <= 1.0000001f) ? Vec3::EY : Vec3::EZ;
}

// Brightness of a unit direction under a light along (1, 1, 1).
float LightFactor(const Vec3& d)
{
    // The dot product with the light direction. Away from the light the result is a flat 0.5;
    // towards it, it grows as w + 0.5 and reaches full brightness at w = 0.5. A direction with w =
    // 0.2 gets 0.7, and the x axis, with w = 0.577, gets 1.
    const float w = InvSqrt3 * (d.x + d.y + d.z);
    if (w < 0.0f)
        return 0.5f;
    return w < 1.0f ? std::min(w + 0.5f, 1.0f) : 1.0f;
}

// Scales one byte of the colour and returns it in its own place, so that the results can be joined
// with OR. The clamp to 255 keeps a channel from spilling into the next one. A byte of 0x80 with
// factor 0.5 becomes 0x40.
uint32_t ScaleChannel(uint32_t color, int shift, float factor)
{
    const float c = std::clamp(static_cast<float>((color >> shift) & 0xFFu) * factor, 0.0f, 255.0f);
    return static_cast<uint32_t>(std::lround(c)) << shift;
}

// The alpha of the result is 255 whatever the given colour had, so lit shapes neither keep the
// caller's alpha nor follow m_alphaScale.
uint32_t LitColor(uint32_t color, const Vec3& dir)
{
    const float f = LightFactor(dir);
    return 0xFF000000u | ScaleChannel(color, 16, f) | ScaleChannel(color, 8, f) | ScaleChannel(color, 0, f);
}

// Two unit vectors orthogonal to dir and to each other, times scale. A
// direction along x takes (0, 1, 0) as its first vector; the zero direction
// gets the x and y axes.
void GetOrto(const Vec3& dir, Vec3& a, Vec3& b, float scale)
{
    if (dir.x == 0.0f && dir.y == 0.0f && dir.z == 0.0f)
    {
        a = Vec3::EX * scale;
        b = Vec3::EY * scale;
        return;
    }
    // The missing component is solved from dot(dir, a) = 0, dividing by a component known not to
    // be zero. For dir (2, 0, 4) the vector is (1, 0, -0.5), and 2 - 2 = 0. dir itself need not be
    // of unit length, since both results are normalised before scaling.
    if (dir.z != 0.0f)
        a = Vec3(1.0f, 0.0f, -dir.x / dir.z);
    else if (dir.y != 0.0f)
        a = Vec3(1.0f, -dir.x / dir.y, 0.0f);
    else
        a = Vec3::EY;
    a = a.Normalized() * scale;
    b = Cross(dir, a).Normalized() * scale;
}

// One face of an octahedron subdivided level times, its corners on the
// sphere: three vertices per triangle when filled, else its three edges.
void DrawGeosphereTriangle(UtilVertex*& out, const Vec3& centre, float radius, const Vec3& a, const Vec3& b,
                           const Vec3& c, int level, bool filled, uint32_t color)
{
    // The end of the recursion. A face subdivided level times reaches this point 4^level times and
    // writes 3 or 6 vertices each time; DrawGeosphere reserves by the same formula, so the two
    // must change together.
    if (level <= 0)
    {
        if (filled)
        {
            Put(out, a, color);
            Put(out, b, color);
            Put(out, c, color);
        }
        else
        {
            PutLine(out, a, b, color);
            PutLine(out, b, c, color);
            PutLine(out, c, a, color);
        }
        return;
    }
    // The midpoint of a chord lies inside the sphere, so it is pushed out along the ray from the
    // centre. Corners are not moved, so the first call must already be given points on the sphere.
    const auto onSphere = [&](const Vec3& m) { return centre + (m - centre).Normalized() * radius; };
    const Vec3 ab = onSphere((a + b) * 0.5f);
    const Vec3 bc = onSphere((b + c) * 0.5f);
    const Vec3 ca = onSphere((c + a) * 0.5f);
    // Three triangles at the corners and one in the middle, made of the three midpoints.
    // Neighbouring triangles compute the same midpoint for their common edge, so the surface stays
    // closed.
    DrawGeosphereTriangle(out, centre, radius, a, ab, ca, level - 1, filled, color);
    DrawGeosphereTriangle(out, centre, radius, b, ab, bc, level - 1, filled, color);
    DrawGeosphereTriangle(out, centre, radius, c, bc, ca, level - 1, filled, color);
    DrawGeosphereTriangle(out, centre, radius, ab, bc, ca, level - 1, filled, color);
}

// A matrix's rows: its three axes and its translation.
struct SBasisVectors
{
    Vec3 x, y, z, t;
};

// Reads the matrix by rows and leaves out the fourth column. The axes are not normalised, so a
// scale in the matrix also scales the gizmos and light outlines built from them.
SBasisVectors Basis(const Matrix& m)
{
    return {{m.m[0], m.m[1], m.m[2]}, {m.m[4], m.m[5], m.m[6]}, {m.m[8], m.m[9], m.m[10]}, {m.m[12], m.m[13], m.m[14]}};
}

// The axes of a basis: x red, y green, z blue.
constexpr uint32_t BasisColors[3] = {0xFFFF0000u, 0xFF008000u, 0xFF0000FFu};
} // namespace
} // namespace Shape3D

// --- Lines, boxes and quads ---

void CLineRender::DrawLine3D(uint32_t color, const Vec3& a, const Vec3& b, ESortGroup group)
{
    UtilVertex* out = Lock(2, group, PT_LINE_LIST, nullptr, nullptr, Shape3D::Blend, 0.0f, nullptr);
    if (!out)
        return;
    Shape3D::PutLine(out, a, b, ScaleAlpha(color));
    Unlock();
}

// All segments go into one batch, so a list too long for the stream's remaining room is dropped as
// a whole rather than cut. An empty list returns before a batch is opened.
void CLineRender::DrawLines(uint32_t color, const TDynArray<TPair<Vec3, Vec3>>& segments, ESortGroup group)
{
    if (segments.Empty())
        return;
    UtilVertex* out = Lock(2 * segments.Count(), group, PT_LINE_LIST, nullptr, nullptr, Shape3D::Blend, 0.0f, nullptr);
    if (!out)
        return;
    const uint32_t c = ScaleAlpha(color);
    for (const TPair<Vec3, Vec3>& s : segments)
        Shape3D::PutLine(out, s.first, s.second, c);
    Unlock();
}

// A shaft and four head lines running from the tip to points a tenth of the length back and a
// tenth out, in two perpendicular planes. For dir (0, 0, 10) from the origin the tip is (0, 0, 10)
// and the head lines end at (0, 1, 9), (0, -1, 9), (1, 0, 9) and (-1, 0, 9).
void CLineRender::DrawArrow3D(uint32_t color, const Vec3& start, const Vec3& dir, ESortGroup group)
{
    const Vec3 tip = start + dir;
    const float length = dir.Length();
    // A direction too short to divide by takes the x axis, so that the cross products below still
    // have a usable vector. The head then shrinks with the length.
    const Vec3 n = length > kDegenerateLength ? dir / length : Vec3::EX;
    const Vec3 c1 = Cross(n, Shape3D::ReferenceAxis(n));
    const Vec3 c2 = Cross(n, c1);
    const Vec3 c3 = Cross(n, c2);
    const Vec3 p2 = c2.Normalized() * (0.1f * length);
    const Vec3 p3 = c3.Normalized() * (0.1f * length);
    const Vec3 base = tip - dir * 0.1f;

    // Five lines: the shaft and four for the head.
    UtilVertex* out = Lock(10, group, PT_LINE_LIST, nullptr, nullptr, Shape3D::Blend, 0.0f, nullptr);
    if (!out)
        return;
    const uint32_t c = ScaleAlpha(color);
    Shape3D::PutLine(out, start, tip, c);
    Shape3D::PutLine(out, tip, base + p2, c);
    Shape3D::PutLine(out, tip, base - p2, c);
    Shape3D::PutLine(out, tip, base + p3, c);
    Shape3D::PutLine(out, tip, base - p3, c);
    Unlock();
}

// The colour's bits pass unchanged through the cast from int; the alpha scale is applied in
// DrawBoxEdges.
void CLineRender::DrawBox(int color, const Box& box, ESortGroup group)
{
    Vec3 corners[8];
    for (int i = 0; i < 8; ++i)
        corners[i] = Shape3D::LineBoxCorner(box, i);
    Shape3D::DrawBoxEdges(*this, static_cast<uint32_t>(color), corners, group);
}

// The corners are transformed here, on the CPU, and the batch stays in world space. A rotated box
// keeps its shape, since its eight corners are moved rather than its bounds.
void CLineRender::DrawBox(int color, const Box& box, const Matrix& m, ESortGroup group)
{
    Vec3 corners[8];
    for (int i = 0; i < 8; ++i)
        corners[i] = m.TransformPoint(Shape3D::LineBoxCorner(box, i));
    Shape3D::DrawBoxEdges(*this, static_cast<uint32_t>(color), corners, group);
}

// Corners are numbered before the transform, so the face table in DrawBoxFaces holds for any
// orientation.
void CLineRender::DrawFilledBox(int color, const Box& box, const Matrix& m, ESortGroup group)
{
    Vec3 corners[8];
    for (int i = 0; i < 8; ++i)
        corners[i] = m.TransformPoint(Shape3D::LineBoxCorner(box, i));
    Shape3D::DrawBoxFaces(*this, static_cast<uint32_t>(color), corners, group);
}

void CLineRender::DrawFilledBox(int color, const Box& box, ESortGroup group)
{
    Vec3 corners[8];
    for (int i = 0; i < 8; ++i)
        corners[i] = Shape3D::LineBoxCorner(box, i);
    Shape3D::DrawBoxFaces(*this, static_cast<uint32_t>(color), corners, group);
}

// The points go round the outline, since the triangles are 0, 1, 2 and 0, 2, 3. Their own w is
// ignored and the array is only read. With a matrix they may be projected, as the result is
// divided by w; the matrix must therefore give each point a w other than zero.
void CLineRender::DrawQuad3D(uint32_t color, Vec4* points, const Matrix* m, ESortGroup group)
{
    Vec3 p[4];
    // Starts empty so that the first point sets both bounds. The finished box goes to Lock as the
    // clip box and is taken after the transform, in the same space as the vertices.
    Box bounds = Box::Empty();
    for (int i = 0; i < 4; ++i)
    {
        const Vec3 q = points[i].Xyz();
        if (m)
        {
            const Vec4 h = m->Transform(Vec4(q, 1.0f));
            p[i] = h.Xyz() / h.w;
        }
        else
            p[i] = q;
        bounds.min = Min(bounds.min, p[i]);
        bounds.max = Max(bounds.max, p[i]);
    }

    UtilVertex* out = Lock(6, group, PT_TRIANGLE_LIST, nullptr, nullptr, BS_ALPHA, 0.0f, &bounds);
    if (!out)
        return;
    const uint32_t c = ScaleAlpha(color);
    for (int i : {0, 1, 2, 0, 2, 3})
        Shape3D::Put(out, p[i], c);
    Unlock();
}

// A square of half-side size on the plane, centred on the point's foot on
// the plane.
void CLineRender::DrawPlane3D(uint32_t color, const Vec4& plane, const Vec3& point, float size, ESortGroup group)
{
    const Vec3 n = plane.Xyz();
    const float nn = n.LengthSq();
    // Dividing by the squared length makes the step right for a normal that is not of unit length.
    // With normal (0, 0, 2) and a plane value of 6 the step is 6 / 4 times the normal, 3 units
    // down z. A zero normal leaves the point where it is.
    const Vec3 centre = nn > 0.0f ? point - n * (plane.PlaneValue(point) / nn) : point;
    // The square's axes from the unit normal, so that the reference axis
    // test holds for a plane of any scale.
    const Vec3 unit = n.Normalized();
    // Crossing twice with the normal gives the part of the reference axis that lies in the plane,
    // reversed. It is shorter than one on a tilted plane, hence the normalisation before the size
    // is applied.
    const Vec3 v0 = Cross(unit, Cross(unit, Shape3D::ReferenceAxis(unit)));
    const Vec3 v = v0.Normalized() * size;
    const Vec3 w = Cross(unit, v0).Normalized() * size;

    UtilVertex* out = Lock(6, group, PT_TRIANGLE_LIST, nullptr, nullptr, Shape3D::Blend, 0.0f, nullptr);
    if (!out)
        return;
    const uint32_t c = ScaleAlpha(color);
    Shape3D::Put(out, centre + v - w, c);
    Shape3D::Put(out, centre + v + w, c);
    Shape3D::Put(out, centre - v + w, c);
    Shape3D::Put(out, centre + v - w, c);
    Shape3D::Put(out, centre - v + w, c);
    Shape3D::Put(out, centre - v - w, c);
    Unlock();
}

// --- Curved shapes ---

void CLineRender::DrawCircle(int color, const Vec3& centre, float radius, ESortGroup group)
{
    // Also serves DrawCircle2D with group 39, where the coordinates are pixels. The count never
    // exceeds 32, the size of the array below.
    const int n = Shape3D::CircleSegments(radius);
    Vec3 p[32];
    for (int k = 0; k < n; ++k)
    {
        const float t = static_cast<float>(k) * Shape3D::TwoPi / static_cast<float>(n);
        p[k] = centre + Vec3(std::sin(t) * radius, std::cos(t) * radius, 0.0f);
    }

    UtilVertex* out = Lock(2 * n, group, PT_LINE_LIST, nullptr, nullptr, Shape3D::Blend, 0.0f, nullptr);
    if (!out)
        return;
    // The colour is written as given, like that of the other curved shapes here: m_alphaScale does
    // not reach them.
    const uint32_t c = static_cast<uint32_t>(color);
    // The closing segment, from the last point back to the first, comes first; the loop then adds
    // the other n - 1.
    Shape3D::PutLine(out, p[n - 1], p[0], c);
    for (int k = 0; k + 1 < n; ++k)
        Shape3D::PutLine(out, p[k], p[k + 1], c);
    Unlock();
}

// u and v are the half-axes as vectors, with their lengths; the curve starts at centre + v and
// turns towards u. The count is held to 8 to 64 segments before the reservation, so the vertices
// written always match it.
void CLineRender::DrawEllipse(uint32_t color, const Vec3& centre, const Vec3& u, const Vec3& v, int count)
{
    const int n = std::clamp(count, 8, 64);
    UtilVertex* out = Lock(2 * n, SG_ComposeMaterial, PT_LINE_LIST, nullptr, nullptr, Shape3D::Blend, 0.0f, nullptr);
    if (!out)
        return;
    const auto at = [&](int k)
    {
        // The remainder turns k = n back into 0, so the last segment ends exactly on the first
        // point instead of a rounding error away from it.
        const float t = static_cast<float>(k % n) * Shape3D::TwoPi / static_cast<float>(n);
        return centre + u * std::sin(t) + v * std::cos(t);
    };
    for (int k = 1; k <= n; ++k)
        Shape3D::PutLine(out, at(k - 1), at(k), color);
    Unlock();
}

// An open arc: angle 0 is at centre + v and a quarter turn leads to centre + u. The light outlines
// rely on this by passing their axis as v to get an arc symmetric about it. The end may lie before
// the start; the step is then negative.
void CLineRender::DrawEllipseArc(uint32_t color, const Vec3& centre, const Vec3& u, const Vec3& v, int count,
                                 float from, float to)
{
    const int n = std::clamp(count, 8, 63);
    UtilVertex* out = Lock(2 * n, SG_ComposeMaterial, PT_LINE_LIST, nullptr, nullptr, Shape3D::Blend, 0.0f, nullptr);
    if (!out)
        return;
    const float step = (to - from) / static_cast<float>(n);
    const auto at = [&](int k)
    {
        const float t = from + static_cast<float>(k) * step;
        return centre + u * std::sin(t) + v * std::cos(t);
    };
    for (int k = 0; k < n; ++k)
        Shape3D::PutLine(out, at(k), at(k + 1), color);
    Unlock();
}

// The number of triangles is fixed at 64 whatever the angle, and 64 times 3 gives the 192 vertices
// reserved.
void CLineRender::DrawEllipseArcFilled(uint32_t color, const Vec3& centre, const Vec3& u, const Vec3& v, float from,
                                       float to)
{
    UtilVertex* out = Lock(192, SG_Overlay2, PT_TRIANGLE_LIST, nullptr, nullptr, Shape3D::Blend, 0.0f, nullptr);
    if (!out)
        return;
    const auto at = [&](int k)
    {
        const float f = static_cast<float>(k) / 64.0f;
        // Blending the two angles, rather than adding steps, makes k = 0 give from and k = 64 give
        // to exactly, so the edges of the sector lie where the caller put them.
        const float t = f * to + (1.0f - f) * from;
        return centre + u * std::sin(t) + v * std::cos(t);
    };
    for (int k = 0; k < 64; ++k)
    {
        Shape3D::Put(out, centre, color);
        Shape3D::Put(out, at(k), color);
        Shape3D::Put(out, at(k + 1), color);
    }
    Unlock();
}

// Nine ellipses, three across each axis. The points are made in object space and the matrix
// travels with the batch, so a scale in it changes the drawn size but not the number of segments.
void CLineRender::DrawElipsoid(int color, Vec3 radii, const Matrix& m, ESortGroup group)
{
    // The three radii count together through their vector length: a unit sphere gives 10.9 and
    // takes the minimum of 16, and radius 5 gives 54. The upper bound of 64 is also the size of
    // the two tables below.
    const int n = Shape3D::ClampedCount(radii.Length() * Shape3D::TwoPi, 16, 64);
    float sines[64];
    float cosines[64];
    for (int k = 0; k < n; ++k)
    {
        const float t = static_cast<float>(k) * Shape3D::TwoPi / static_cast<float>(n);
        sines[k] = std::sin(t);
        cosines[k] = std::cos(t);
    }

    // Per ellipse: centre offset, axis along sin, axis along cos. Three
    // around each axis, the offset ones at 1/sqrt 2 of the radius.
    const float rx = radii.x, ry = radii.y, rz = radii.z, c = Shape3D::HalfSqrt2;
    // A section at c times the radius from the centre is smaller by sqrt(1 - c * c). For c =
    // 1/sqrt 2 that is c again, so one factor serves both the offset and the half-axes.
    const Vec3 ellipses[9][3] = {
        {{0, 0, 0}, {0, ry, 0}, {0, 0, rz}},
        {{c * rx, 0, 0}, {0, c * ry, 0}, {0, 0, c * rz}},
        {{-c * rx, 0, 0}, {0, c * ry, 0}, {0, 0, c * rz}},
        {{0, 0, 0}, {0, 0, rz}, {rx, 0, 0}},
        {{0, c * ry, 0}, {0, 0, c * rz}, {c * rx, 0, 0}},
        {{0, -c * ry, 0}, {0, 0, c * rz}, {c * rx, 0, 0}},
        {{0, 0, 0}, {rx, 0, 0}, {0, ry, 0}},
        {{0, 0, c * rz}, {c * rx, 0, 0}, {0, c * ry, 0}},
        {{0, 0, -c * rz}, {c * rx, 0, 0}, {0, c * ry, 0}},
    };

    // Nine ellipses of n segments with two vertices each.
    UtilVertex* out = Lock(18 * n, group, PT_LINE_LIST, nullptr, &m, Shape3D::Blend, 0.0f, nullptr);
    if (!out)
        return;
    const uint32_t col = static_cast<uint32_t>(color);
    for (const auto& e : ellipses)
    {
        const auto at = [&](int k) { return e[0] + e[1] * sines[k % n] + e[2] * cosines[k % n]; };
        for (int k = 1; k <= n; ++k)
            Shape3D::PutLine(out, at(k - 1), at(k), col);
    }
    Unlock();
}

// The temporary matrix lives until DrawElipsoid returns, by which time the batch has been closed.
void CLineRender::DrawSphere(int color, const Vec3& centre, float radius, ESortGroup group)
{
    DrawElipsoid(color, Vec3(radius, radius, radius), Matrix::Translation(centre), group);
}

// With a scale in m that differs between the axes this draws an ellipsoid; the segment count still
// follows the radius given.
void CLineRender::DrawSphere(int color, const Matrix& m, float radius, ESortGroup group)
{
    DrawElipsoid(color, Vec3(radius, radius, radius), m, group);
}

void CLineRender::DrawGeosphere(uint32_t color, const Vec3& centre, float radius, int level, bool filled,
                                ESortGroup group)
{
    // Counted wide: a deep level must fail to fit, not wrap to a small count.
    const int depth = std::max(level, 0);
    // An octahedron's 8 faces, each split into four per level: level 2 gives 128 triangles, which
    // is 384 vertices filled or 768 as lines. The substitute for depths from 24 on is small enough
    // that the multiplication by 6 cannot overflow 64 bits.
    const uint64_t faces = depth < 24 ? uint64_t{8} << (2 * depth) : UINT64_MAX / 8;
    const uint64_t count = faces * (filled ? 3u : 6u);
    // From level 14 on the count exceeds 32 bits and the call ends here; below that, Lock decides
    // whether the batch fits. Without this test the cast to unsigned would reserve too little for
    // what the recursion writes.
    if (count > UINT32_MAX)
        return;

    // The four equator points in order around the z axis, so that each one and the next form an
    // edge of the octahedron. Together with top and bottom they lie on the sphere, as the
    // subdivision needs.
    const Vec3 ring[4] = {centre - Vec3(radius, 0, 0), centre + Vec3(0, radius, 0), centre + Vec3(radius, 0, 0),
                          centre - Vec3(0, radius, 0)};
    const Vec3 bottom = centre - Vec3(0, 0, radius);
    const Vec3 top = centre + Vec3(0, 0, radius);

    UtilVertex* out = Lock(static_cast<unsigned>(count), group, filled ? PT_TRIANGLE_LIST : PT_LINE_LIST, nullptr,
                           nullptr, Shape3D::Blend, 0.0f, nullptr);
    if (!out)
        return;
    for (int i = 0; i < 4; ++i)
    {
        const Vec3& a = ring[i];
        const Vec3& b = ring[(i + 1) % 4];
        // Each triangle writes its own three edges, so in the line form an edge shared by two
        // triangles is drawn twice; the 6 vertices per triangle in the count include this.
        Shape3D::DrawGeosphereTriangle(out, centre, radius, a, b, bottom, depth, filled, color);
        Shape3D::DrawGeosphereTriangle(out, centre, radius, a, b, top, depth, filled, color);
    }
    Unlock();
}

// In object space the base circle lies at z = 0 and the other at z = height, so the matrix places
// the centre of the base, not the middle of the cylinder.
void CLineRender::DrawCylinder(int color, float radius, float height, const Matrix& m)
{
    const int n = Shape3D::CircleSegments(radius);
    const Vec3 up(0.0f, 0.0f, height);
    Vec3 p[32];
    for (int k = 0; k < n; ++k)
    {
        const float t = static_cast<float>(k) * Shape3D::TwoPi / static_cast<float>(n);
        p[k] = Vec3(std::sin(t) * radius, std::cos(t) * radius, 0.0f);
    }

    // Two rings and one set of upright lines, n segments each, make 3n lines.
    UtilVertex* out = Lock(6 * n, SG_ComposeMaterial, PT_LINE_LIST, nullptr, &m, Shape3D::Blend, 0.0f, nullptr);
    if (!out)
        return;
    const uint32_t c = static_cast<uint32_t>(color);
    for (const Vec3& lift : {Vec3::ZERO, up})
    {
        Shape3D::PutLine(out, p[n - 1] + lift, p[0] + lift, c);
        for (int k = 0; k + 1 < n; ++k)
            Shape3D::PutLine(out, p[k] + lift, p[k + 1] + lift, c);
    }
    for (int k = 0; k < n; ++k)
        Shape3D::PutLine(out, p[k], p[k] + up, c);
    Unlock();
}

void CLineRender::DrawCylinder(int color, const Vec3& pos, float radius, float height)
{
    DrawCylinder(color, radius, height, Matrix::Translation(pos));
}

void CLineRender::DrawCone(uint32_t color, float angle, float length, const Matrix& m)
{
    // The angle is the full opening in degrees. The apex is the object's origin and the axis runs
    // along +y: an angle of 90 and a length of 2 give a rim of radius 2 at y = 2.
    const float rim = length * std::tan(angle * 0.5f * Shape3D::Pi / 180.0f);
    UtilVertex* out = Lock(96, SG_ComposeMaterial, PT_LINE_LIST, nullptr, &m, Shape3D::Blend, 0.0f, nullptr);
    if (!out)
        return;
    // This is the rim point at angle 0, which the first pass computes again, so the first rim line
    // has no length. It is still written, which keeps the total at 24 passes of two lines, the 96
    // vertices reserved.
    Vec3 prev(0.0f, length, rim);
    for (int f = 0; f < 24; ++f)
    {
        // Dividing by 23, not 24, brings the last of the 24 points round to the first, so the rim
        // closes without an extra segment.
        const float phi = static_cast<float>(f) * Shape3D::TwoPi / 23.0f;
        const Vec3 q(std::sin(phi) * rim, length, std::cos(phi) * rim);
        Shape3D::PutLine(out, prev, q, color);
        Shape3D::PutLine(out, q, Vec3::ZERO, color);
        prev = q;
    }
    Unlock();
}

void CLineRender::DrawFrustum(uint32_t color, const Matrix& m)
{
    // Expects corners 0 to 3 and 4 to 7 each in order around one end, with i and i + 4 joined
    // along the side. The table depends on the order in which GetFrustumVerts fills the array.
    static constexpr int Edges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                         {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    Vec3 corners[8];
    Frustum::GetFrustumVerts(corners, m);

    UtilVertex* out = Lock(24, SG_ComposeMaterial, PT_LINE_LIST, nullptr, nullptr, Shape3D::Blend, 0.0f, nullptr);
    if (!out)
        return;
    for (const auto& e : Edges)
        Shape3D::PutLine(out, corners[e[0]], corners[e[1]], color);
    Unlock();
}

// --- Gizmos and light outlines ---

void CLineRender::DrawBasis(const Matrix& m)
{
    // The axes keep the lengths they have in the matrix, unlike the quaternion form below, which
    // draws them one unit long.
    const Shape3D::SBasisVectors b = Shape3D::Basis(m);
    UtilVertex* out = Lock(6, SG_ComposeMaterial, PT_LINE_LIST, nullptr, nullptr, Shape3D::Blend, 0.0f, nullptr);
    if (!out)
        return;
    Shape3D::PutLine(out, b.t, b.t + b.x, Shape3D::BasisColors[0]);
    Shape3D::PutLine(out, b.t, b.t + b.y, Shape3D::BasisColors[1]);
    Shape3D::PutLine(out, b.t, b.t + b.z, Shape3D::BasisColors[2]);
    Unlock();
}

void CLineRender::DrawBasis(const Quaternion& q, const Vec3& pos)
{
    const Vec3 axes[3] = {q.Rotate(Vec3::EX).Normalized(), q.Rotate(Vec3::EY).Normalized(),
                          q.Rotate(Vec3::EZ).Normalized()};
    UtilVertex* out = Lock(6, SG_ComposeMaterial, PT_LINE_LIST, nullptr, nullptr, Shape3D::Blend, 0.0f, nullptr);
    if (!out)
        return;
    for (int i = 0; i < 3; ++i)
        Shape3D::PutLine(out, pos, pos + axes[i], Shape3D::BasisColors[i]);
    Unlock();
}

// Reads six colours: 0 to 2 for the square handles, 3 to 5 for the arrows along x, y and z. Handle
// i lies in the plane of the two other axes, so colour 0 belongs to the yz square.
void CLineRender::DrawTranslateGizmo(uint32_t* colors, const Matrix& m)
{
    const Shape3D::SBasisVectors b = Shape3D::Basis(m);
    const Vec3 planes[3][2] = {{b.y, b.z}, {b.x, b.z}, {b.x, b.y}};

    UtilVertex* out = Lock(18, SG_Overlay2, PT_TRIANGLE_LIST, nullptr, nullptr, Shape3D::Blend, 0.0f, nullptr);
    // No early return here: if the squares are refused, the arrows are still tried. The squares'
    // batch must be closed before them, because each arrow opens its own and Lock holds the
    // stream's mutex until Unlock.
    if (out)
    {
        for (int i = 0; i < 3; ++i)
        {
            const Vec3& a = planes[i][0];
            const Vec3& c = planes[i][1];
            // The square covers 0.7 to 0.9 of both axes, clear of the origin and of the arrow
            // shafts.
            const Vec3 k0 = b.t + a * 0.7f + c * 0.7f;
            const Vec3 k1 = b.t + a * 0.7f + c * 0.9f;
            const Vec3 k2 = b.t + a * 0.9f + c * 0.9f;
            const Vec3 k3 = b.t + a * 0.9f + c * 0.7f;
            for (const Vec3& k : {k0, k1, k2, k2, k3, k0})
                Shape3D::Put(out, k, colors[i]);
        }
        Unlock();
    }
    DrawLitArrow(colors[3], b.t, b.x, b.y, SG_Overlay1);
    DrawLitArrow(colors[4], b.t, b.y, b.z, SG_Overlay1);
    DrawLitArrow(colors[5], b.t, b.z, b.x, SG_Overlay1);
}

// A solid arrow with eight sides, lit on the CPU through vertex colours. up fixes only the
// rotation about the shaft, but it must not be parallel to dir, or the cross product leaves no
// side direction.
void CLineRender::DrawLitArrow(uint32_t color, const Vec3& start, const Vec3& dir, const Vec3& up, ESortGroup group)
{
    const float length = dir.Length();
    const Vec3 s = Cross(dir, up).Normalized();
    const Vec3 t = Cross(s, dir).Normalized();
    Vec3 e[8];
    uint32_t lit[8];
    for (int i = 0; i < 8; ++i)
    {
        const float a = static_cast<float>(i) * Shape3D::Pi / 4.0f;
        e[i] = s * std::sin(a) + t * std::cos(a);
        lit[i] = Shape3D::LitColor(color, e[i]);
    }
    // The discs facing back: at least half bright, brighter the more the
    // arrow points away from the light.
    const float v = std::clamp(0.5f - Shape3D::InvSqrt3 * (dir.x + dir.y + dir.z), 0.0f, 1.0f);
    const auto capChannel = [&](int shift)
    {
        // Half brightness is added to the channel, so even a channel of 0 comes out as 128. With v
        // = 0 a full channel also gives 128, and with v = 0.5 it reaches 255.
        const float f = std::clamp(static_cast<float>((color >> shift) & 0xFFu) / 255.0f * v + 0.5f, 0.0f, 1.0f);
        return static_cast<uint32_t>(std::lround(f * 255.0f)) << shift;
    };
    const uint32_t cap = 0xFF000000u | capChannel(16) | capChannel(8) | capChannel(0);
    // Proportions follow the length: for length 60 the shaft has radius 1, the head has radius 2
    // and begins at 42.
    const float shaft = length / 60.0f;
    const float head = length / 30.0f;
    const Vec3 headBase = start + dir * 0.7f;
    const Vec3 tip = start + dir;

    // Eight sides times 3 for the end disc, 6 for the shaft, 3 for the disc behind the head and 3
    // for the head: 24 + 48 + 24 + 24 = 120. The four loops below follow this order.
    UtilVertex* out = Lock(120, group, PT_TRIANGLE_LIST, nullptr, nullptr, Shape3D::Blend, 0.0f, nullptr);
    if (!out)
        return;
    for (int i = 0; i < 8; ++i)
    {
        const int j = (i + 1) % 8;
        Shape3D::Put(out, start + e[i] * shaft, cap);
        Shape3D::Put(out, start + e[j] * shaft, cap);
        Shape3D::Put(out, start, cap);
    }
    for (int i = 0; i < 8; ++i)
    {
        const int j = (i + 1) % 8;
        Shape3D::Put(out, start + e[i] * shaft, lit[i]);
        Shape3D::Put(out, start + e[j] * shaft, lit[j]);
        Shape3D::Put(out, headBase + e[j] * shaft, lit[j]);
        Shape3D::Put(out, headBase + e[j] * shaft, lit[j]);
        Shape3D::Put(out, headBase + e[i] * shaft, lit[i]);
        Shape3D::Put(out, start + e[i] * shaft, lit[i]);
    }
    for (int i = 0; i < 8; ++i)
    {
        const int j = (i + 1) % 8;
        Shape3D::Put(out, headBase + e[i] * head, cap);
        Shape3D::Put(out, headBase + e[j] * head, cap);
        Shape3D::Put(out, headBase, cap);
    }
    for (int i = 0; i < 8; ++i)
    {
        const int j = (i + 1) % 8;
        Shape3D::Put(out, headBase + e[i] * head, lit[i]);
        Shape3D::Put(out, headBase + e[j] * head, lit[j]);
        // The tip is shared by all sides but has no direction of its own, so each facet gives it
        // the shade of its first edge.
        Shape3D::Put(out, tip, lit[i]);
    }
    Unlock();
}

// Draws a flat band that follows the ellipse of u and v and extends halfWidth to both sides along
// their common normal; it has no round cross-section. u and v must not be parallel, as the normal
// comes from their cross product.
void CLineRender::DrawLitTorus(uint32_t color, const Vec3& centre, const Vec3& u, const Vec3& v, float halfWidth)
{
    const Vec3 h = Cross(u, v).Normalized() * halfWidth;
    Vec3 p[64];
    uint32_t lit[64];
    for (int i = 0; i < 64; ++i)
    {
        const float t = static_cast<float>(i) * Shape3D::TwoPi / 64.0f;
        const Vec3 d = u * std::sin(t) + v * std::cos(t);
        p[i] = centre + d;
        lit[i] = Shape3D::LitColor(color, d.Normalized());
    }

    // 64 quads of six vertices; the index j wraps so that the last quad joins the first.
    UtilVertex* out = Lock(384, SG_Overlay1, PT_TRIANGLE_LIST, nullptr, nullptr, Shape3D::Blend, 0.0f, nullptr);
    if (!out)
        return;
    for (int i = 0; i < 64; ++i)
    {
        const int j = (i + 1) % 64;
        Shape3D::Put(out, p[i] + h, lit[i]);
        Shape3D::Put(out, p[i] - h, lit[i]);
        Shape3D::Put(out, p[j] - h, lit[j]);
        Shape3D::Put(out, p[j] - h, lit[j]);
        Shape3D::Put(out, p[j] + h, lit[j]);
        Shape3D::Put(out, p[i] + h, lit[i]);
    }
    Unlock();
}

// The beam runs along the matrix's y axis and the angles are half-angles in radians. Each cone
// gets two crossing arcs at its range, one in the yz and one in the xy plane. The arcs are batches
// of their own, so they may appear even when the line batch after them is refused.
void CLineRender::DrawSpotlight(uint32_t outerColor, int innerColor, const Matrix& m, float innerRange,
                                float outerRange, float innerAngle, float outerAngle)
{
    const Shape3D::SBasisVectors b = Shape3D::Basis(m);
    const uint32_t inner = static_cast<uint32_t>(innerColor);
    DrawEllipseArc(outerColor, b.t, b.z * outerRange, b.y * outerRange, 12, -outerAngle, outerAngle);
    DrawEllipseArc(outerColor, b.t, b.x * outerRange, b.y * outerRange, 12, -outerAngle, outerAngle);
    DrawEllipseArc(inner, b.t, b.z * innerRange, b.y * innerRange, 12, -innerAngle, innerAngle);
    DrawEllipseArc(inner, b.t, b.x * innerRange, b.y * innerRange, 12, -innerAngle, innerAngle);

    // Four lines for each of the two cones and one extra, nine in all.
    UtilVertex* out = Lock(18, SG_ComposeMaterial, PT_LINE_LIST, nullptr, nullptr, Shape3D::Blend, 0.0f, nullptr);
    if (!out)
        return;
    const auto cone = [&](uint32_t c, float range, float angle)
    {
        // sin and cos of the half-angle place the line ends exactly on the ends of the arcs. For
        // range 10 and a half-angle of 30 degrees the ends lie 8.66 along the axis and 5 to the
        // side.
        const float rho = range * std::sin(angle);
        const Vec3 base = b.t + b.y * (std::cos(angle) * range);
        Shape3D::PutLine(out, b.t, base + b.z * rho, c);
        Shape3D::PutLine(out, b.t, base - b.z * rho, c);
        Shape3D::PutLine(out, b.t, base + b.x * rho, c);
        Shape3D::PutLine(out, b.t, base - b.x * rho, c);
    };
    cone(inner, innerRange, innerAngle);
    cone(outerColor, outerRange, outerAngle);
    // A single line along z, half the outer rim's radius long. It breaks the symmetry of the
    // outline and so shows how the light is turned about its axis.
    Shape3D::PutLine(out, b.t, b.t + b.z * (0.5f * outerRange * std::sin(outerAngle)), outerColor);
    Unlock();
}

// Two nested capsules along the matrix's y axis. halfLength reaches from the middle to the centre
// of each rounded end, so the outline extends a further radius beyond it.
void CLineRender::DrawTubeLight(uint32_t outerColor, int innerColor, const Matrix& m, float innerRadius,
                                float outerRadius, float halfLength)
{
    const Shape3D::SBasisVectors b = Shape3D::Basis(m);
    const Vec3 p0 = b.t - b.y * halfLength;
    const Vec3 p1 = b.t + b.y * halfLength;
    const struct
    {
        uint32_t color;
        float r;
    } tubes[2] = {{static_cast<uint32_t>(innerColor), innerRadius}, {outerColor, outerRadius}};

    for (const auto& tube : tubes)
    {
        const float r = tube.r;
        // With y as the sine axis the half turn starts at +x, passes the outermost point of the
        // end and finishes at -x. p0 takes -y and p1 takes +y so that both caps bulge outwards.
        DrawEllipseArc(tube.color, p0, -b.y * r, b.x * r, 12, 0.0f, Shape3D::Pi);
        DrawEllipseArc(tube.color, p0, -b.y * r, b.z * r, 12, 0.0f, Shape3D::Pi);
        DrawEllipseArc(tube.color, p1, b.y * r, b.x * r, 12, 0.0f, Shape3D::Pi);
        DrawEllipseArc(tube.color, p1, b.y * r, b.z * r, 12, 0.0f, Shape3D::Pi);
    }

    // Two tubes with four side lines each, starting where the arcs end.
    UtilVertex* out = Lock(16, SG_ComposeMaterial, PT_LINE_LIST, nullptr, nullptr, Shape3D::Blend, 0.0f, nullptr);
    if (!out)
        return;
    for (const auto& tube : tubes)
    {
        for (const Vec3& side : {b.z * tube.r, -b.z * tube.r, b.x * tube.r, -b.x * tube.r})
            Shape3D::PutLine(out, p0 + side, p1 + side, tube.color);
    }
    Unlock();
}

void CLineRender::DrawAngleTubeLight(uint32_t outerColor, int innerColor, const Matrix& m, float innerRadius,
                                     float outerRadius, float halfLength, float innerAngle, float outerAngle)
{
    const Shape3D::SBasisVectors b = Shape3D::Basis(m);
    const Vec3 p0 = b.t - b.y * halfLength;
    const Vec3 p1 = b.t + b.y * halfLength;
    const struct
    {
        uint32_t color;
        float r;
        float angle;
    } tubes[2] = {{static_cast<uint32_t>(innerColor), innerRadius, innerAngle}, {outerColor, outerRadius, outerAngle}};
    // A radius turned by the angle from x towards z, or away from z when sign is negative. At
    // angle 0 both sides fall on x; at a quarter turn they are +z and -z.
    const auto sides = [&](float r, float angle, float sign)
    { return (b.x * std::cos(angle) + b.z * (sign * std::sin(angle))) * r; };

    for (const auto& tube : tubes)
    {
        const float r = tube.r;
        const Vec3 plus = sides(r, tube.angle, 1.0f);
        const Vec3 minus = sides(r, tube.angle, -1.0f);
        // A quarter turn from the side line to the outermost point on the axis, where the plus and
        // minus arcs meet.
        DrawEllipseArc(tube.color, p0, -b.y * r, plus, 12, 0.0f, Shape3D::Pi * 0.5f);
        DrawEllipseArc(tube.color, p0, -b.y * r, minus, 12, 0.0f, Shape3D::Pi * 0.5f);
        DrawEllipseArc(tube.color, p1, b.y * r, plus, 12, 0.0f, Shape3D::Pi * 0.5f);
        DrawEllipseArc(tube.color, p1, b.y * r, minus, 12, 0.0f, Shape3D::Pi * 0.5f);
    }

    // Three lines per tube: one along the axis between the two outermost points, and the two sides
    // of the opening.
    UtilVertex* out = Lock(12, SG_ComposeMaterial, PT_LINE_LIST, nullptr, nullptr, Shape3D::Blend, 0.0f, nullptr);
    if (!out)
        return;
    for (const auto& tube : tubes)
    {
        const float r = tube.r;
        const Vec3 plus = sides(r, tube.angle, 1.0f);
        const Vec3 minus = sides(r, tube.angle, -1.0f);
        Shape3D::PutLine(out, p0 - b.y * r, p1 + b.y * r, tube.color);
        Shape3D::PutLine(out, p0 + plus, p1 + plus, tube.color);
        Shape3D::PutLine(out, p0 + minus, p1 + minus, tube.color);
    }
    Unlock();
}

// A ring sector with walls from 2 units below to 2 above the centre. Heading 0 points along +y and
// grows towards +x, in radians, matching the angles of DrawEllipseArc with EX and EY, so that the
// arcs meet the walls.
void CLineRender::DrawControlZone(int color, const Vec3& centre, float heading, float halfAngle, float innerRadius,
                                  float outerRadius, float midRadius)
{
    // The middle ring is optional: a midRadius that is zero, or not strictly between the other
    // two, leaves it out. The flag sets both the reservation and what is written, so the two
    // agree.
    const bool middle = midRadius > 0.0f && innerRadius < midRadius && midRadius < outerRadius;
    const uint32_t c = static_cast<uint32_t>(color);
    const Vec3 up(0.0f, 0.0f, 2.0f);
    const auto at = [&](float phi, float rho) { return centre + Vec3(std::sin(phi), std::cos(phi), 0.0f) * rho; };

    // Each of the two end walls has four lines, 16 vertices in all; the middle ring adds one
    // upright line to each wall.
    UtilVertex* out =
        Lock(middle ? 20 : 16, SG_ComposeMaterial, PT_LINE_LIST, nullptr, nullptr, Shape3D::Blend, 0.0f, nullptr);
    if (out)
    {
        for (const float phi : {heading - halfAngle, heading + halfAngle})
        {
            const Vec3 in = at(phi, innerRadius);
            const Vec3 outer = at(phi, outerRadius);
            Shape3D::PutLine(out, in + up, in - up, c);
            Shape3D::PutLine(out, in - up, outer - up, c);
            Shape3D::PutLine(out, outer - up, outer + up, c);
            Shape3D::PutLine(out, outer + up, in + up, c);
            if (middle)
            {
                const Vec3 mid = at(phi, midRadius);
                Shape3D::PutLine(out, mid + up, mid - up, c);
            }
        }
        Unlock();
    }

    // The middle radius stands last so that the loop can leave it out by stopping at two. The arcs
    // are drawn even if the walls were refused.
    const float radii[3] = {outerRadius, innerRadius, midRadius};
    for (int i = 0; i < (middle ? 3 : 2); ++i)
    {
        const float rho = radii[i];
        DrawEllipseArc(c, centre + up, Vec3::EX * rho, Vec3::EY * rho, 12, heading - halfAngle, heading + halfAngle);
        DrawEllipseArc(c, centre - up, Vec3::EX * rho, Vec3::EY * rho, 12, heading - halfAngle, heading + halfAngle);
    }
}

// --- Thick lines, boxes and truncated cones ---

void RenderQuad(UtilVertex*& out, Vec3 a, Vec3 b, Vec3 c, Vec3 d, uint32_t color)
{
    for (const Vec3& p : {a, b, c, a, c, d})
        Shape3D::Put(out, p, color);
}

// Draws a bar of square cross-section as a closed solid of six quads. The colour is written as
// given. A segment without length has no direction and draws nothing.
void RenderLine(Vec3 a, Vec3 b, float thickness, uint32_t color, ESortGroup group)
{
    const Vec3 d = b - a;
    Vec3 p;
    // Two components are set to 1 and the third is solved from dot(d, p) = 0, dividing by a
    // component that is not zero. For d (1, 2, 4) it gives (1, 1, -0.75), and 1 + 2 - 3 = 0.
    if (d.z != 0.0f)
        p = Vec3(1.0f, 1.0f, (-d.x - d.y) / d.z);
    else if (d.y != 0.0f)
        p = Vec3(1.0f, (-d.x - d.z) / d.y, 1.0f);
    else if (d.x != 0.0f)
        p = Vec3((-d.y - d.z) / d.x, 1.0f, 1.0f);
    else
        return;
    p = p.Normalized();
    const float half = thickness * 0.5f;
    // Must come before p is scaled: a thickness of zero would otherwise leave nothing to cross
    // with.
    const Vec3 q = Cross(d, p).Normalized() * half;
    p = p * half;
    // Both ends are extended by half the thickness, so bars that meet at a right angle, such as
    // the edges of RenderBox, fill their common corner.
    const Vec3 along = d.Normalized() * half;
    const Vec3 s = a - along;
    const Vec3 e = b + along;
    // Corners around the axis, in order, at the start and at the end.
    const Vec3 offsets[4] = {p + q, q - p, -p - q, p - q};

    UtilVertex* out = GLineRender.Lock(36, group, PT_TRIANGLE_LIST, nullptr, nullptr, Shape3D::Blend, 0.0f, nullptr);
    if (!out)
        return;
    RenderQuad(out, s + offsets[0], s + offsets[1], s + offsets[2], s + offsets[3], color);
    // The end cap takes the corners in reverse order. With the side quads below, each shared edge
    // is then run in opposite directions by its two faces, so all six faces wind the same way.
    RenderQuad(out, e + offsets[3], e + offsets[2], e + offsets[1], e + offsets[0], color);
    for (int i = 0; i < 4; ++i)
    {
        const int j = (i + 1) % 4;
        RenderQuad(out, s + offsets[i], e + offsets[i], e + offsets[j], s + offsets[j], color);
    }
    GLineRender.Unlock();
}

void RenderBox(const Box& box, uint32_t color, float thickness)
{
    // With a thickness each edge is a separate batch of solid geometry, and the edges of a box
    // that is flat along an axis are skipped where they have no length. With zero thickness all
    // twelve go out as thin lines in one batch.
    if (thickness != 0.0f)
    {
        for (const auto& e : Shape3D::BoxEdges)
            RenderLine(Shape3D::LineBoxCorner(box, e[0]), Shape3D::LineBoxCorner(box, e[1]), thickness, color,
                       SG_Translucent1);
        return;
    }
    TDynArray<TPair<Vec3, Vec3>> edges;
    edges.Reserve(12);
    for (const auto& e : Shape3D::BoxEdges)
        edges.PushBack({Shape3D::LineBoxCorner(box, e[0]), Shape3D::LineBoxCorner(box, e[1])});
    GLineRender.DrawLines(color, edges, SG_Translucent1);
}

// Two rings of 32 segments joined by eight lines. If the two ends coincide, GetOrto still supplies
// axes and the rings lie in the xy plane.
void RenderCone(const Vec3& from, const Vec3& to, float fromRadius, float toRadius, uint32_t color)
{
    Vec3 u, v;
    Shape3D::GetOrto(to - from, u, v, 1.0f);
    GLineRender.DrawEllipse(color, from, u * fromRadius, v * fromRadius, 32);
    GLineRender.DrawEllipse(color, to, u * toRadius, v * toRadius, 32);

    TDynArray<TPair<Vec3, Vec3>> sides;
    sides.Reserve(8);
    for (int k = 0; k < 8; ++k)
    {
        const float t = static_cast<float>(k) * Shape3D::TwoPi / 8.0f;
        // The same sine and cosine form as in DrawEllipse, so the eight lines start and end on
        // every fourth point of the 32-segment rings.
        const Vec3 d = u * std::sin(t) + v * std::cos(t);
        sides.PushBack({from + d * fromRadius, to + d * toRadius});
    }
    GLineRender.DrawLines(color, sides, SG_Translucent1);
}
