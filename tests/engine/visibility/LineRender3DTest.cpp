// The line renderer's world-space shapes and gizmos without a device: the
// batches each call makes (sort group, primitive, vertex count, blend state,
// variant, the group-8 copy of group 17, ObjectToWorld), their colours
// (scaled, raw, fixed, lit) and the vertices where a fault would show.
#include "engine/reflection/CurveDebugLines.h"
#include "tests/engine/visibility/LineRenderFixture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr float Pi = 3.14159265f;

::testing::AssertionResult Near(const Vec3& actual, const Vec3& expected, float tolerance = 1e-5f)
{
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not ("
                                         << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

class LineRender3D : public LineRenderFixture
{
protected:
    // The frame's batches: a group-17 fragment stands for itself and its
    // group-8 copy, which must follow it over the same vertices.
    std::vector<const SFragmentObject*> Batches() const
    {
        std::vector<const SFragmentObject*> batches;
        for (unsigned i = 0; i < FragmentCount(); ++i)
        {
            const SFragmentObject& f = Fragment(i);
            batches.push_back(&f);
            if (f.m_sortGroup != SG_ComposeMaterial)
                continue;
            if (i + 1 >= FragmentCount())
            {
                ADD_FAILURE() << "group 17 without its group-8 copy";
                break;
            }
            const SFragmentObject& copy = Fragment(++i);
            EXPECT_EQ(copy.m_sortGroup, SG_GBuffer2);
            EXPECT_EQ(copy.m_baseVertex, f.m_baseVertex);
            EXPECT_EQ(copy.m_count, f.m_count);
            EXPECT_EQ(copy.m_primType, f.m_primType);
        }
        return batches;
    }

    Vec3 Pos(const SFragmentObject* f, unsigned i) const { return Vertices(*f)[i].m_pos; }
    uint32_t Color(const SFragmentObject* f, unsigned i) const { return Vertices(*f)[i].m_color; }

    // The fragment's ObjectToWorld, which must be the first three rows of
    // the transposed matrix.
    void ExpectObjectToWorld(const SFragmentObject& f, const Matrix& m) const
    {
        const float* c = Constant(f, "ObjectToWorld");
        ASSERT_NE(c, nullptr);
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(c[4 * r + k], m.m[4 * k + r]) << "row " << r << " column " << k;
    }
};

struct SExpectedBatch
{
    uint32_t group;
    uint32_t prim;
    unsigned count;
    uint8_t blend;
    bool worldSpace;
    int depthStencil; // -1: not checked here
};

SExpectedBatch Lines(ESortGroup group, unsigned count, bool worldSpace = true)
{
    return {group, PT_LINE_LIST, count, BS_ALPHA_RGB, worldSpace, -1};
}
SExpectedBatch Tris(ESortGroup group, unsigned count, int depthStencil = -1)
{
    return {group, PT_TRIANGLE_LIST, count, BS_ALPHA_RGB, true, depthStencil};
}
// Group 17: opaque, RGB written, whatever blend the call passes.
SExpectedBatch Opaque(unsigned count, bool worldSpace = true, EPrimType prim = PT_LINE_LIST)
{
    return {SG_ComposeMaterial, prim, count, BS_OPAQUE_RGB, worldSpace, -1};
}
std::vector<SExpectedBatch> Repeat(const SExpectedBatch& b, unsigned n) { return std::vector<SExpectedBatch>(n, b); }
std::vector<SExpectedBatch> Join(std::vector<SExpectedBatch> a, const std::vector<SExpectedBatch>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string ExpectedShader(const SExpectedBatch& b)
{
    const std::string space = b.worldSpace ? "//WORLD_SPACE" : "";
    if (b.group == SG_ComposeMaterial)
        return "lineOpaque" + space + "//VERTEX_COLOR";
    return "lineTranslucent" + space + "//VERTEX_COLOR" + (b.group == SG_Translucent1 ? "//HDR" : "");
}

const Matrix Moved = Matrix::Translation(Vec3(5.0f, -2.0f, 1.0f));

TDynArray<TPair<Vec3, Vec3>> Segments(unsigned n)
{
    TDynArray<TPair<Vec3, Vec3>> s;
    for (unsigned i = 0; i < n; ++i)
        s.PushBack({Vec3(float(i), 0, 0), Vec3(float(i), 1, 0)});
    return s;
}

struct SShapeCase
{
    const char* name;
    std::function<void()> draw;
    std::vector<SExpectedBatch> batches;
};

TEST_F(LineRender3D, EachShapeMakesItsBatchesInTheirGroupsWithTheirVariants)
{
    CLineRender& r = GLineRender;
    const Box box{Vec3(0, 0, 0), Vec3(1, 2, 3)};
    Vec4 quad[4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}};
    uint32_t gizmo[6] = {1, 2, 3, 4, 5, 6};
    const SShapeCase cases[] = {
        {"DrawLine3D", [&] { r.DrawLine3D(~0u, Vec3::ZERO, Vec3::EX, SG_HUD3); }, {Lines(SG_HUD3, 2)}},
        {"the curves' debug lines",
         [&] { DrawCurveLine3D(~0u, Vec3::ZERO, Vec3::EX); },
         {Lines(static_cast<ESortGroup>(kCurveDebugSortGroup), 2)}},
        {"DrawLines", [&] { r.DrawLines(~0u, Segments(3), SG_Translucent1); }, {Lines(SG_Translucent1, 6)}},
        {"DrawLines empty", [&] { r.DrawLines(~0u, Segments(0), SG_Translucent1); }, {}},
        {"DrawArrow3D", [&] { r.DrawArrow3D(~0u, Vec3::ZERO, Vec3::EX, SG_ComposeMaterial); }, {Opaque(10)}},
        {"DrawBox", [&] { r.DrawBox(-1, box, SG_Translucent1); }, {Lines(SG_Translucent1, 24)}},
        {"DrawBox matrix", [&] { r.DrawBox(-1, box, Moved, SG_HUD3); }, {Lines(SG_HUD3, 24)}},
        {"DrawFilledBox matrix",
         [&] { r.DrawFilledBox(-1, box, Moved, SG_Translucent1); },
         {Tris(SG_Translucent1, 36)}},
        {"DrawFilledBox", [&] { r.DrawFilledBox(-1, box, SG_ComposeMaterial); }, {Opaque(36, true, PT_TRIANGLE_LIST)}},
        {"DrawQuad3D",
         [&] { r.DrawQuad3D(~0u, quad, nullptr, SG_HUD3); },
         {{SG_HUD3, PT_TRIANGLE_LIST, 6, BS_ALPHA, true, -1}}},
        {"DrawPlane3D",
         [&] { r.DrawPlane3D(~0u, Vec4(0, 0, 1, 0), Vec3::ZERO, 1.0f, SG_Translucent1); },
         {Tris(SG_Translucent1, 6)}},
        {"DrawCircle", [&] { r.DrawCircle(-1, Vec3::ZERO, 1.0f, SG_HUD3); }, {Lines(SG_HUD3, 64)}},
        {"DrawEllipse", [&] { r.DrawEllipse(~0u, Vec3::ZERO, Vec3::EX, Vec3::EY, 20); }, {Opaque(40)}},
        {"DrawEllipseArc", [&] { r.DrawEllipseArc(~0u, Vec3::ZERO, Vec3::EX, Vec3::EY, 20, 0, 1); }, {Opaque(40)}},
        {"DrawEllipseArcFilled",
         [&] { r.DrawEllipseArcFilled(~0u, Vec3::ZERO, Vec3::EX, Vec3::EY, 0, 1); },
         {Tris(SG_Overlay2, 192, DSS_4)}},
        {"DrawElipsoid", [&] { r.DrawElipsoid(-1, Vec3(1, 1, 1), Moved, SG_HUD3); }, {Lines(SG_HUD3, 288, false)}},
        {"DrawSphere centre",
         [&] { r.DrawSphere(-1, Vec3(1, 2, 3), 10.0f, SG_Translucent1); },
         {Lines(SG_Translucent1, 18 * 64, false)}},
        {"DrawSphere matrix", [&] { r.DrawSphere(-1, Moved, 1.0f, SG_ComposeMaterial); }, {Opaque(288, false)}},
        {"DrawGeosphere filled",
         [&] { r.DrawGeosphere(~0u, Vec3::ZERO, 1, 0, true, SG_Translucent1); },
         {Tris(SG_Translucent1, 24)}},
        {"DrawGeosphere wire", [&] { r.DrawGeosphere(~0u, Vec3::ZERO, 1, 0, false, SG_HUD3); }, {Lines(SG_HUD3, 48)}},
        {"DrawCylinder matrix", [&] { r.DrawCylinder(-1, 1.0f, 2.0f, Moved); }, {Opaque(6 * 32, false)}},
        {"DrawCylinder position", [&] { r.DrawCylinder(-1, Vec3::ONE, 0.1f, 2.0f); }, {Opaque(6 * 15, false)}},
        {"DrawCone", [&] { r.DrawCone(~0u, 90.0f, 1.0f, Moved); }, {Opaque(96, false)}},
        {"DrawFrustum", [&] { r.DrawFrustum(~0u, Matrix::Identity()); }, {Opaque(24)}},
        {"DrawBasis matrix", [&] { r.DrawBasis(Moved); }, {Opaque(6)}},
        {"DrawBasis quaternion", [&] { r.DrawBasis(Quaternion::Identity(), Vec3::ONE); }, {Opaque(6)}},
        {"DrawTranslateGizmo", [&] { r.DrawTranslateGizmo(gizmo, Moved); },
         Join({Tris(SG_Overlay2, 18, DSS_4)}, Repeat(Tris(SG_Overlay1, 120, DSS_0), 3))},
        {"DrawLitArrow",
         [&] { r.DrawLitArrow(~0u, Vec3::ZERO, Vec3::EX, Vec3::EY, SG_Translucent1); },
         {Tris(SG_Translucent1, 120)}},
        {"DrawLitTorus",
         [&] { r.DrawLitTorus(~0u, Vec3::ZERO, Vec3::EX, Vec3::EY, 0.1f); },
         {Tris(SG_Overlay1, 384, DSS_0)}},
        {"DrawSpotlight", [&] { r.DrawSpotlight(~0u, -1, Moved, 1, 2, 0.3f, 0.5f); },
         Join(Repeat(Opaque(24), 4), {Opaque(18)})},
        {"DrawTubeLight", [&] { r.DrawTubeLight(~0u, -1, Moved, 1, 2, 3); }, Join(Repeat(Opaque(24), 8), {Opaque(16)})},
        {"DrawAngleTubeLight", [&] { r.DrawAngleTubeLight(~0u, -1, Moved, 1, 2, 3, 0.3f, 0.5f); },
         Join(Repeat(Opaque(24), 8), {Opaque(12)})},
        {"DrawControlZone", [&] { r.DrawControlZone(-1, Vec3::ZERO, 0, 0.5f, 1, 3, 0); },
         Join({Opaque(16)}, Repeat(Opaque(24), 4))},
        {"DrawControlZone middle", [&] { r.DrawControlZone(-1, Vec3::ZERO, 0, 0.5f, 1, 3, 2); },
         Join({Opaque(20)}, Repeat(Opaque(24), 6))},
        {"RenderLine", [&] { RenderLine(Vec3::ZERO, Vec3::ONE, 0.1f, ~0u, SG_HUD3); }, {Tris(SG_HUD3, 36)}},
        {"RenderLine a = b", [&] { RenderLine(Vec3::ONE, Vec3::ONE, 0.1f, ~0u, SG_HUD3); }, {}},
        {"RenderBox thin", [&] { RenderBox(box, ~0u, 0.0f); }, {Lines(SG_Translucent1, 24)}},
        {"RenderBox thick", [&] { RenderBox(box, ~0u, 0.1f); }, Repeat(Tris(SG_Translucent1, 36), 12)},
        {"RenderCone", [&] { RenderCone(Vec3::ZERO, Vec3::EZ, 1, 0.5f, ~0u); },
         Join(Repeat(Opaque(64), 2), {Lines(SG_Translucent1, 16)})},
    };
    for (const SShapeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        NewFrame();
        c.draw();
        const std::vector<const SFragmentObject*> batches = Batches();
        ASSERT_EQ(batches.size(), c.batches.size());
        for (size_t i = 0; i < batches.size(); ++i)
        {
            SCOPED_TRACE(i);
            const SFragmentObject& f = *batches[i];
            const SExpectedBatch& e = c.batches[i];
            EXPECT_EQ(f.m_sortGroup, e.group);
            EXPECT_EQ(f.m_primType, e.prim);
            EXPECT_EQ(f.m_count, e.count);
            EXPECT_EQ(f.m_blendState, e.blend);
            EXPECT_EQ(ShaderPath(f.m_shader), ExpectedShader(e));
            if (e.depthStencil >= 0)
            {
                EXPECT_EQ(f.m_depthStencilState, e.depthStencil);
            }
            EXPECT_EQ(f.m_textures[0], 0);
        }
    }
}

// With the alpha scale at one half: scaled calls halve the alpha byte of
// every vertex, raw calls keep the colour as given.
TEST_F(LineRender3D, ScaledShapesHalveAlphaAndRawShapesKeepTheirColour)
{
    constexpr uint32_t Given = 0xFF336699u;
    constexpr uint32_t Scaled = 0x80336699u;
    const int given = static_cast<int>(Given);
    CLineRender& r = GLineRender;
    const Box box{Vec3(0, 0, 0), Vec3(1, 2, 3)};
    Vec4 quad[4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}};
    struct SColorCase
    {
        const char* name;
        std::function<void()> draw;
        uint32_t expected;
    };
    const SColorCase cases[] = {
        {"DrawLine3D", [&] { r.DrawLine3D(Given, Vec3::ZERO, Vec3::EX, SG_HUD3); }, Scaled},
        {"DrawLines", [&] { r.DrawLines(Given, Segments(2), SG_HUD3); }, Scaled},
        {"DrawArrow3D", [&] { r.DrawArrow3D(Given, Vec3::ZERO, Vec3::EX, SG_HUD3); }, Scaled},
        {"DrawBox", [&] { r.DrawBox(given, box, SG_HUD3); }, Scaled},
        {"DrawBox matrix", [&] { r.DrawBox(given, box, Moved, SG_HUD3); }, Scaled},
        {"DrawFilledBox", [&] { r.DrawFilledBox(given, box, SG_HUD3); }, Scaled},
        {"DrawFilledBox matrix", [&] { r.DrawFilledBox(given, box, Moved, SG_HUD3); }, Scaled},
        {"DrawQuad3D", [&] { r.DrawQuad3D(Given, quad, nullptr, SG_HUD3); }, Scaled},
        {"DrawPlane3D", [&] { r.DrawPlane3D(Given, Vec4(0, 0, 1, 0), Vec3::ZERO, 1, SG_HUD3); }, Scaled},
        {"RenderBox thin", [&] { RenderBox(box, Given, 0.0f); }, Scaled},
        {"DrawCircle", [&] { r.DrawCircle(given, Vec3::ZERO, 1, SG_HUD3); }, Given},
        {"DrawEllipse", [&] { r.DrawEllipse(Given, Vec3::ZERO, Vec3::EX, Vec3::EY, 8); }, Given},
        {"DrawEllipseArc", [&] { r.DrawEllipseArc(Given, Vec3::ZERO, Vec3::EX, Vec3::EY, 8, 0, 1); }, Given},
        {"DrawEllipseArcFilled", [&] { r.DrawEllipseArcFilled(Given, Vec3::ZERO, Vec3::EX, Vec3::EY, 0, 1); }, Given},
        {"DrawElipsoid", [&] { r.DrawElipsoid(given, Vec3::ONE, Moved, SG_HUD3); }, Given},
        {"DrawSphere", [&] { r.DrawSphere(given, Vec3::ZERO, 1, SG_HUD3); }, Given},
        {"DrawGeosphere", [&] { r.DrawGeosphere(Given, Vec3::ZERO, 1, 1, false, SG_HUD3); }, Given},
        {"DrawCylinder", [&] { r.DrawCylinder(given, Vec3::ZERO, 1, 1); }, Given},
        {"DrawCone", [&] { r.DrawCone(Given, 30, 1, Moved); }, Given},
        {"DrawFrustum", [&] { r.DrawFrustum(Given, Matrix::Identity()); }, Given},
        {"DrawSpotlight", [&] { r.DrawSpotlight(Given, given, Moved, 1, 2, 0.3f, 0.5f); }, Given},
        {"DrawTubeLight", [&] { r.DrawTubeLight(Given, given, Moved, 1, 2, 3); }, Given},
        {"DrawAngleTubeLight", [&] { r.DrawAngleTubeLight(Given, given, Moved, 1, 2, 3, 0.3f, 0.5f); }, Given},
        {"DrawControlZone", [&] { r.DrawControlZone(given, Vec3::ZERO, 0, 0.5f, 1, 3, 2); }, Given},
        {"RenderLine", [&] { RenderLine(Vec3::ZERO, Vec3::ONE, 0.1f, Given, SG_HUD3); }, Given},
        {"RenderBox thick", [&] { RenderBox(box, Given, 0.1f); }, Given},
    };
    for (const SColorCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        NewFrame();
        GLineRender.m_alphaScale = 0.5f;
        c.draw();
        GLineRender.m_alphaScale = 1.0f;
        const std::vector<const SFragmentObject*> batches = Batches();
        ASSERT_FALSE(batches.empty());
        for (const SFragmentObject* f : batches)
            for (unsigned i = 0; i < f->m_count; ++i)
                ASSERT_EQ(Color(f, i), c.expected) << "vertex " << i;
    }

    // The truncated cone: its rims are raw ellipses, its side lines a scaled
    // list.
    NewFrame();
    GLineRender.m_alphaScale = 0.5f;
    RenderCone(Vec3::ZERO, Vec3::EZ, 1, 0.5f, Given);
    const std::vector<const SFragmentObject*> cone = Batches();
    ASSERT_EQ(cone.size(), 3u);
    EXPECT_EQ(Color(cone[0], 0), Given);
    EXPECT_EQ(Color(cone[1], 0), Given);
    EXPECT_EQ(Color(cone[2], 0), Scaled);
}

// Bases keep their axis colours, whatever the alpha scale; the quaternion
// form draws its rotated axes normalised, also from a quaternion that is not
// of unit length.
TEST_F(LineRender3D, BasesDrawTheirAxesInFixedColours)
{
    GLineRender.m_alphaScale = 0.5f;
    Matrix m = Matrix::Translation(Vec3(1, 2, 3));
    m.m[0] = 2.0f; // a longer X axis stays as long
    GLineRender.DrawBasis(m);
    // A quarter turn about z, in the engine's sense of rotating (q.Rotate).
    const Quaternion q = Quaternion::FromAxisAngle(Vec3::EZ, Pi / 2);
    GLineRender.DrawBasis(q, Vec3(1, 1, 1));
    GLineRender.DrawBasis(Quaternion(0.5f * q.w, 0.5f * q.x, 0.5f * q.y, 0.5f * q.z), Vec3(1, 1, 1));
    const std::vector<const SFragmentObject*> b = Batches();
    ASSERT_EQ(b.size(), 3u);
    const uint32_t colors[3] = {0xFFFF0000u, 0xFF008000u, 0xFF0000FFu};
    const Vec3 matrixEnds[3] = {Vec3(3, 2, 3), Vec3(1, 3, 3), Vec3(1, 2, 4)};
    const Vec3 quaternionEnds[3] = {Vec3(1, 1, 1) + q.Rotate(Vec3::EX), Vec3(1, 1, 1) + q.Rotate(Vec3::EY),
                                    Vec3(1, 1, 2)};
    for (unsigned axis = 0; axis < 3; ++axis)
    {
        SCOPED_TRACE(axis);
        EXPECT_TRUE(Near(Pos(b[0], 2 * axis), Vec3(1, 2, 3)));
        EXPECT_TRUE(Near(Pos(b[0], 2 * axis + 1), matrixEnds[axis]));
        EXPECT_TRUE(Near(Pos(b[1], 2 * axis), Vec3(1, 1, 1)));
        EXPECT_TRUE(Near(Pos(b[1], 2 * axis + 1), quaternionEnds[axis]));
        EXPECT_NEAR((Pos(b[2], 2 * axis + 1) - Pos(b[2], 2 * axis)).Length(), 1.0f, 1e-5f);
        for (unsigned k = 0; k < 2; ++k)
            for (unsigned i = 0; i < 3; ++i)
                EXPECT_EQ(Color(b[i], 2 * axis + k), colors[axis]);
    }
}

// Box corner i takes the lower bound on the axes whose bit is set, so the
// first edge of (0, 0, 0)-(1, 2, 3) joins (1, 2, 3) and (0, 2, 3); the
// edges come four along x, four along y, four along z.
TEST_F(LineRender3D, BoxEdgesAndFacesFollowTheCornerNumbering)
{
    const Box box{Vec3(0, 0, 0), Vec3(1, 2, 3)};
    GLineRender.DrawBox(-1, box, SG_HUD3);
    GLineRender.DrawBox(-1, box, Matrix::Translation(Vec3(10, 0, 0)), SG_HUD3);
    GLineRender.DrawFilledBox(-1, box, SG_HUD3);
    const std::vector<const SFragmentObject*> b = Batches();
    ASSERT_EQ(b.size(), 3u);

    EXPECT_TRUE(Near(Pos(b[0], 0), Vec3(1, 2, 3)));
    EXPECT_TRUE(Near(Pos(b[0], 1), Vec3(0, 2, 3)));
    const Vec3 axisLengths[3] = {Vec3(1, 0, 0), Vec3(0, 2, 0), Vec3(0, 0, 3)};
    for (unsigned e = 0; e < 12; ++e)
    {
        const Vec3 d = Pos(b[0], 2 * e) - Pos(b[0], 2 * e + 1);
        EXPECT_TRUE(Near(Vec3(std::fabs(d.x), std::fabs(d.y), std::fabs(d.z)), axisLengths[e / 4])) << "edge " << e;
        EXPECT_TRUE(Near(Pos(b[1], 2 * e), Pos(b[0], 2 * e) + Vec3(10, 0, 0))) << "edge " << e;
    }

    // The first face, corners 0 to 3, as (0, 1, 2) and (1, 2, 3).
    const Vec3 face[6] = {Vec3(1, 2, 3), Vec3(0, 2, 3), Vec3(1, 0, 3), Vec3(0, 2, 3), Vec3(1, 0, 3), Vec3(0, 0, 3)};
    for (unsigned i = 0; i < 6; ++i)
        EXPECT_TRUE(Near(Pos(b[2], i), face[i])) << "vertex " << i;
}

// About 24 segments per unit of circumference, 12 at least and 32 at most;
// the circle starts with the segment from its last point to (0, r) and lies
// in the plane of its centre.
TEST_F(LineRender3D, CircleSegmentCountFollowsItsRadius)
{
    const struct
    {
        float radius;
        unsigned segments;
    } cases[] = {{0.05f, 12}, {0.1f, 15}, {0.2122f, 31}, {0.2123f, 32}, {1.0f, 32}, {-1.0f, 12}, {1e8f, 32}};
    const Vec3 centre(1, 2, 3);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.radius);
        NewFrame();
        GLineRender.DrawCircle(-1, centre, c.radius, SG_HUD3);
        GLineRender.DrawCylinder(-1, centre, c.radius, 2.0f);
        const std::vector<const SFragmentObject*> b = Batches();
        ASSERT_EQ(b.size(), 2u);
        const unsigned n = c.segments;
        ASSERT_EQ(b[0]->m_count, 2 * n);
        EXPECT_EQ(b[1]->m_count, 6 * n);
        EXPECT_TRUE(Near(Pos(b[0], 1), centre + Vec3(0, c.radius, 0)));
        EXPECT_TRUE(Near(Pos(b[0], 0), Pos(b[0], 2 * n - 1)));
        for (unsigned i = 0; i < 2 * n; ++i)
        {
            const Vec3 d = Pos(b[0], i) - centre;
            ASSERT_NEAR(d.Length(), std::fabs(c.radius), 1e-5f * std::max(1.0f, std::fabs(c.radius))) << "vertex " << i;
            ASSERT_EQ(d.z, 0.0f);
        }
        // The cylinder's sides join each bottom point to the one above it.
        for (unsigned k = 0; k < n; ++k)
            ASSERT_TRUE(Near(Pos(b[1], 4 * n + 2 * k + 1), Pos(b[1], 4 * n + 2 * k) + Vec3(0, 0, 2)));
    }
}

// Ellipses take 8 to 64 segments, arcs 8 to 63; an ellipse closes on its
// first point, an arc runs from P(from) to P(to).
TEST_F(LineRender3D, EllipsesAndArcsClampTheirSegmentCounts)
{
    const struct
    {
        int count;
        unsigned ellipse, arc;
    } cases[] = {{100, 64, 63}, {64, 64, 63}, {3, 8, 8}, {-5, 8, 8}, {20, 20, 20}};
    const Vec3 centre(1, 1, 1);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.count);
        NewFrame();
        GLineRender.DrawEllipse(~0u, centre, Vec3(2, 0, 0), Vec3(0, 1, 0), c.count);
        GLineRender.DrawEllipseArc(~0u, centre, Vec3(2, 0, 0), Vec3(0, 1, 0), c.count, 0.0f, Pi / 2);
        const std::vector<const SFragmentObject*> b = Batches();
        ASSERT_EQ(b.size(), 2u);
        ASSERT_EQ(b[0]->m_count, 2 * c.ellipse);
        ASSERT_EQ(b[1]->m_count, 2 * c.arc);
        EXPECT_TRUE(Near(Pos(b[0], 0), centre + Vec3(0, 1, 0)));
        EXPECT_TRUE(Near(Pos(b[0], 2 * c.ellipse - 1), centre + Vec3(0, 1, 0)));
        EXPECT_TRUE(Near(Pos(b[1], 0), centre + Vec3(0, 1, 0)));
        EXPECT_TRUE(Near(Pos(b[1], 2 * c.arc - 1), centre + Vec3(2, 0, 0)));
    }

    // The filled arc: a fan of 64 triangles from the centre.
    NewFrame();
    GLineRender.DrawEllipseArcFilled(~0u, centre, Vec3(2, 0, 0), Vec3(0, 1, 0), 0.0f, Pi / 2);
    const std::vector<const SFragmentObject*> fan = Batches();
    ASSERT_EQ(fan.size(), 1u);
    EXPECT_TRUE(Near(Pos(fan[0], 0), centre));
    EXPECT_TRUE(Near(Pos(fan[0], 1), centre + Vec3(0, 1, 0)));
    EXPECT_TRUE(Near(Pos(fan[0], 191), centre + Vec3(2, 0, 0)));
}

// Nine ellipses of n segments, n from the radii's length (16 to 64), in
// object space with the matrix as ObjectToWorld (also on the normals copy).
TEST_F(LineRender3D, EllipsoidDrawsNineEllipsesThroughItsMatrix)
{
    const struct
    {
        Vec3 radii;
        unsigned n;
    } counts[] = {{Vec3(1, 1, 1), 16}, {Vec3(10, 10, 10), 64}, {Vec3(2, 1, 1), 16}, {Vec3(3, 2, 1), 23}};
    for (const auto& c : counts)
    {
        NewFrame();
        GLineRender.DrawElipsoid(-1, c.radii, Moved, SG_HUD3);
        ASSERT_EQ(FragmentCount(), 1u);
        EXPECT_EQ(Fragment(0).m_count, 18 * c.n) << c.radii.x;
    }

    NewFrame();
    const float rx = 1, ry = 2, rz = 3, h = 0.70710677f;
    GLineRender.DrawElipsoid(-1, Vec3(rx, ry, rz), Moved, SG_ComposeMaterial);
    const std::vector<const SFragmentObject*> b = Batches();
    ASSERT_EQ(b.size(), 1u);
    const unsigned n = b[0]->m_count / 18;
    // Each ellipse starts at its centre offset plus its cosine axis.
    const Vec3 starts[9] = {Vec3(0, 0, rz), Vec3(h * rx, 0, h * rz), Vec3(-h * rx, 0, h * rz),
                            Vec3(rx, 0, 0), Vec3(h * rx, h * ry, 0), Vec3(h * rx, -h * ry, 0),
                            Vec3(0, ry, 0), Vec3(0, h * ry, h * rz), Vec3(0, h * ry, -h * rz)};
    for (unsigned e = 0; e < 9; ++e)
    {
        EXPECT_TRUE(Near(Pos(b[0], 2 * n * e), starts[e])) << "ellipse " << e;
        EXPECT_TRUE(Near(Pos(b[0], 2 * n * e + 2 * n - 1), starts[e])) << "ellipse " << e;
    }
    ExpectObjectToWorld(Fragment(0), Moved);
    ExpectObjectToWorld(Fragment(1), Moved);

    // A sphere round a centre is the ellipsoid moved there.
    NewFrame();
    GLineRender.DrawSphere(-1, Vec3(4, 5, 6), 1.0f, SG_HUD3);
    ASSERT_EQ(FragmentCount(), 1u);
    EXPECT_EQ(Fragment(0).m_count, 288u);
    ExpectObjectToWorld(Fragment(0), Matrix::Translation(Vec3(4, 5, 6)));
}

// 8·4^level faces with every corner on the sphere; a level whose count does
// not fit draws nothing, also where the count would wrap in 32 bits.
TEST_F(LineRender3D, GeosphereSubdividesOntoTheSphere)
{
    const struct
    {
        int level;
        bool filled;
        unsigned count;
    } cases[] = {{0, true, 24}, {0, false, 48}, {1, false, 192}, {2, true, 384}, {3, false, 3072}};
    const Vec3 centre(1, -2, 3);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.level);
        NewFrame();
        GLineRender.DrawGeosphere(~0u, centre, 2.0f, c.level, c.filled, SG_HUD3);
        ASSERT_EQ(FragmentCount(), 1u);
        const SFragmentObject* f = &Fragment(0);
        ASSERT_EQ(f->m_count, c.count);
        EXPECT_EQ(f->m_primType, c.filled ? uint32_t{PT_TRIANGLE_LIST} : uint32_t{PT_LINE_LIST});
        for (unsigned i = 0; i < c.count; ++i)
            ASSERT_NEAR((Pos(f, i) - centre).Length(), 2.0f, 1e-5f) << "vertex " << i;
    }
    // The first face of the octahedron: -x, +y, bottom.
    NewFrame();
    GLineRender.DrawGeosphere(~0u, centre, 2.0f, 0, true, SG_HUD3);
    EXPECT_TRUE(Near(Pos(&Fragment(0), 0), centre + Vec3(-2, 0, 0)));
    EXPECT_TRUE(Near(Pos(&Fragment(0), 1), centre + Vec3(0, 2, 0)));
    EXPECT_TRUE(Near(Pos(&Fragment(0), 2), centre + Vec3(0, 0, -2)));

    for (int level : {6, 15, 16, 40})
    {
        NewFrame();
        GLineRender.DrawGeosphere(~0u, centre, 2.0f, level, true, SG_HUD3);
        EXPECT_EQ(FragmentCount(), 0u) << level;
    }
    GLineRender.DrawLine3D(~0u, Vec3::ZERO, Vec3::EX, SG_HUD3);
    EXPECT_EQ(FragmentCount(), 1u);
}

// The head's reference axis is Y for a vertical arrow (a cross product with
// Z would collapse it), else Z; a zero arrow collapses onto its start.
TEST_F(LineRender3D, ArrowHeadSpreadsAcrossItsReferenceAxis)
{
    const Vec3 start(1, 1, 1);
    const struct
    {
        Vec3 dir;
        Vec3 p2, p3; // the two spreads of the head
    } cases[] = {
        {Vec3(0, 0, 2), Vec3(0, -0.2f, 0), Vec3(0.2f, 0, 0)},
        {Vec3(0, 0, -2), Vec3(0, -0.2f, 0), Vec3(-0.2f, 0, 0)},
        {Vec3(2, 0, 0), Vec3(0, 0, -0.2f), Vec3(0, 0.2f, 0)},
        {Vec3(0, 0, 0), Vec3(0, 0, 0), Vec3(0, 0, 0)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.dir.x + 10 * c.dir.z);
        NewFrame();
        GLineRender.DrawArrow3D(~0u, start, c.dir, SG_HUD3);
        ASSERT_EQ(FragmentCount(), 1u);
        const SFragmentObject* f = &Fragment(0);
        const Vec3 tip = start + c.dir;
        const Vec3 base = tip - c.dir * 0.1f;
        const Vec3 expected[10] = {start, tip, tip, base + c.p2, tip, base - c.p2, tip, base + c.p3, tip, base - c.p3};
        for (unsigned i = 0; i < 10; ++i)
            EXPECT_TRUE(Near(Pos(f, i), expected[i])) << "vertex " << i;
    }
}

// Rim radius length·tan(angle/2), angle in degrees; the rim closes on its
// first point; every fourth vertex is the apex.
TEST_F(LineRender3D, ConeRimRadiusFollowsItsAngleInDegrees)
{
    const struct
    {
        float angle, length, rim;
    } cases[] = {{90, 1, 1}, {60, 2, 2 * 0.57735026f}, {0, 3, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.angle);
        NewFrame();
        GLineRender.DrawCone(~0u, c.angle, c.length, Moved);
        const std::vector<const SFragmentObject*> b = Batches();
        ASSERT_EQ(b.size(), 1u);
        for (unsigned f = 0; f < 24; ++f)
        {
            const Vec3 q = Pos(b[0], 4 * f + 1);
            EXPECT_NEAR(q.y, c.length, 1e-6f);
            EXPECT_NEAR(Vec3(q.x, 0, q.z).Length(), c.rim, 1e-5f) << "rim point " << f;
            EXPECT_TRUE(Near(Pos(b[0], 4 * f + 2), q));
            EXPECT_TRUE(Near(Pos(b[0], 4 * f + 3), Vec3::ZERO));
        }
        EXPECT_TRUE(Near(Pos(b[0], 0), Vec3(0, c.length, c.rim)));
        EXPECT_TRUE(Near(Pos(b[0], 4 * 23 + 1), Vec3(0, c.length, c.rim)));
        ExpectObjectToWorld(Fragment(0), Moved);
        ExpectObjectToWorld(Fragment(1), Moved);
    }
}

// The frustum's corners are clip-space corners taken through the matrix
// with the divide; the quad's points likewise, and its clip box bounds them.
TEST_F(LineRender3D, FrustumAndQuadDivideByW)
{
    // Scales by 2, 4, 6, moves by (2, 2, 2), all over w = 2.
    Matrix m = Matrix::Identity();
    m.m[0] = 2;
    m.m[5] = 4;
    m.m[10] = 6;
    m.m[12] = m.m[13] = m.m[14] = 2;
    m.m[15] = 2;
    GLineRender.DrawFrustum(~0u, m);
    Vec4 quad[4] = {{0, 0, 0, 9}, {1, 0, 0, 9}, {1, 1, 1, 9}, {0, 1, 0, 9}};
    GLineRender.DrawQuad3D(~0u, quad, &m, SG_HUD3);
    GLineRender.DrawQuad3D(~0u, quad, nullptr, SG_HUD3);
    const std::vector<const SFragmentObject*> b = Batches();
    ASSERT_EQ(b.size(), 3u);

    const auto corner = [](float x, float y, float z) { return Vec3(x + 1, 2 * y + 1, 3 * z + 1); };
    const Vec3 frustum[24] = {corner(-1, -1, 0), corner(1, -1, 0),  corner(1, -1, 0), corner(1, 1, 0),
                              corner(1, 1, 0),   corner(-1, 1, 0),  corner(-1, 1, 0), corner(-1, -1, 0),
                              corner(-1, -1, 1), corner(1, -1, 1),  corner(1, -1, 1), corner(1, 1, 1),
                              corner(1, 1, 1),   corner(-1, 1, 1),  corner(-1, 1, 1), corner(-1, -1, 1),
                              corner(-1, -1, 0), corner(-1, -1, 1), corner(1, -1, 0), corner(1, -1, 1),
                              corner(1, 1, 0),   corner(1, 1, 1),   corner(-1, 1, 0), corner(-1, 1, 1)};
    for (unsigned i = 0; i < 24; ++i)
        EXPECT_TRUE(Near(Pos(b[0], i), frustum[i])) << "vertex " << i;

    const Vec3 mapped[6] = {corner(0, 0, 0), corner(1, 0, 0), corner(1, 1, 1),
                            corner(0, 0, 0), corner(1, 1, 1), corner(0, 1, 0)};
    for (unsigned i = 0; i < 6; ++i)
    {
        EXPECT_TRUE(Near(Pos(b[1], i), mapped[i])) << "vertex " << i;
        EXPECT_TRUE(Near(Pos(b[2], i), quad[(i < 3) ? i : (i == 3 ? 0 : i - 2)].Xyz())) << "vertex " << i;
    }
    EXPECT_EQ(b[1]->m_flags & 1u, 1u);
    EXPECT_TRUE(b[1]->m_bounds == Box(corner(0, 0, 0), corner(1, 1, 1)));
    EXPECT_TRUE(b[2]->m_bounds == Box(Vec3(0, 0, 0), Vec3(1, 1, 1)));
}

// The plane's square: centred on the point's foot on the plane, half-side
// size, whatever the length of the plane's normal.
TEST_F(LineRender3D, PlaneSquareLiesOnThePlaneAroundThePointsFoot)
{
    const struct
    {
        Vec4 plane;
        Vec3 foot;
    } cases[] = {
        {Vec4(0, 0, 1, -1), Vec3(2, 3, 1)},
        {Vec4(0, 0, -2, 2), Vec3(2, 3, 1)},
        {Vec4(1, 0, 0, 0), Vec3(0, 3, 7)},
        {Vec4(0.6f, 0.8f, 0, -5), Vec3(2, 3, 7) - Vec3(0.6f, 0.8f, 0) * (0.6f * 2 + 0.8f * 3 - 5)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.plane.w);
        NewFrame();
        GLineRender.DrawPlane3D(~0u, c.plane, Vec3(2, 3, 7), 0.5f, SG_HUD3);
        ASSERT_EQ(FragmentCount(), 1u);
        const SFragmentObject* f = &Fragment(0);
        Vec3 sum = Vec3::ZERO;
        for (unsigned i = 0; i < 6; ++i)
        {
            EXPECT_NEAR(c.plane.PlaneValue(Pos(f, i)), 0.0f, 1e-4f) << "vertex " << i;
            EXPECT_NEAR((Pos(f, i) - c.foot).Length(), 0.5f * std::sqrt(2.0f), 1e-5f) << "vertex " << i;
            sum += Pos(f, i);
        }
        // Two triangles sharing the diagonal of corners 0 and 2.
        EXPECT_TRUE(Near(Pos(f, 0), Pos(f, 3)));
        EXPECT_TRUE(Near(Pos(f, 2), Pos(f, 4)));
        EXPECT_TRUE(Near((Pos(f, 1) + Pos(f, 5)) * 0.5f, c.foot));
    }
}

// Lit colours: a light along (1, 1, 1); a face turned away is half bright,
// the alpha byte is always 255.
TEST_F(LineRender3D, LitTorusShadesEachPointByItsDirection)
{
    // Direction of point 0 is v = (0.8, -0.6, 0): factor 0.5 + 0.2/sqrt 3.
    GLineRender.DrawLitTorus(0x00FF8040u, Vec3(1, 1, 1), Vec3(0.6f, 0.8f, 0), Vec3(0.8f, -0.6f, 0), 0.1f);
    ASSERT_EQ(FragmentCount(), 1u);
    const SFragmentObject* f = &Fragment(0);
    EXPECT_EQ(f->m_blendState, BS_ALPHA_RGB);
    // h = normalise(u x v)·0.1 = (0, 0, -0.1).
    EXPECT_TRUE(Near(Pos(f, 0), Vec3(1.8f, 0.4f, 0.9f)));
    EXPECT_TRUE(Near(Pos(f, 1), Vec3(1.8f, 0.4f, 1.1f)));
    EXPECT_EQ(Color(f, 0), 0xFF9D4F27u);
    EXPECT_EQ(Color(f, 1), 0xFF9D4F27u);
    // Point 1's vertices (the third to fifth) take point 1's colour.
    EXPECT_NE(Color(f, 2), Color(f, 0));
    EXPECT_EQ(Color(f, 2), Color(f, 6));
    EXPECT_EQ(Color(f, 5), Color(f, 0));
    // Point 32 faces the other way: half of each channel.
    EXPECT_EQ(Color(f, 6 * 32), 0xFF804020u);
    EXPECT_EQ(Color(f, 382), Color(f, 0));
}

TEST_F(LineRender3D, LitArrowHasShadedSidesAndBrightenedCaps)
{
    // dir (0, 0, -0.5), up y: side s = x, t = y; ring direction 0 is +y
    // (fully lit), 4 is -y (half).
    const Vec3 start(1, 2, 3);
    const Vec3 dir(0, 0, -0.5f);
    GLineRender.DrawLitArrow(0x00FF8040u, start, dir, Vec3::EY, SG_HUD3);
    ASSERT_EQ(FragmentCount(), 1u);
    const SFragmentObject* f = &Fragment(0);
    const float shaft = 0.5f / 60, head = 0.5f / 30;
    const Vec3 headBase = start + dir * 0.7f;
    // Caps at 0.5 + colour·(0.5 + 0.5/sqrt 3): red saturates.
    constexpr uint32_t Cap = 0xFFFFE4B2u;
    EXPECT_TRUE(Near(Pos(f, 0), start + Vec3(0, shaft, 0)));
    EXPECT_TRUE(Near(Pos(f, 2), start));
    EXPECT_EQ(Color(f, 0), Cap);
    // Shaft side from ring direction 0 to 1.
    EXPECT_TRUE(Near(Pos(f, 24), start + Vec3(0, shaft, 0)));
    EXPECT_TRUE(Near(Pos(f, 26), headBase + Vec3(std::sin(Pi / 4), std::cos(Pi / 4), 0) * shaft));
    EXPECT_EQ(Color(f, 24), 0xFFFF8040u);
    EXPECT_EQ(Color(f, 24 + 6 * 4), 0xFF804020u);
    // Head's back disc, then its cone ending at the tip.
    EXPECT_TRUE(Near(Pos(f, 72), headBase + Vec3(0, head, 0)));
    EXPECT_EQ(Color(f, 72), Cap);
    EXPECT_TRUE(Near(Pos(f, 96), headBase + Vec3(0, head, 0)));
    for (unsigned i = 0; i < 8; ++i)
    {
        EXPECT_TRUE(Near(Pos(f, 96 + 3 * i + 2), start + dir));
        EXPECT_EQ(Color(f, 96 + 3 * i + 2), Color(f, 96 + 3 * i));
    }
}

// Plane handles at 0.7 to 0.9 of two axes in colours 0 to 2 (raw), then an
// arrow along each axis in colours 3 to 5.
TEST_F(LineRender3D, TranslateGizmoDrawsHandlesAndArrowsAlongItsAxes)
{
    Matrix m = Matrix::Translation(Vec3(1, 2, 3));
    m.m[0] = 2; // X twice as long
    uint32_t colors[6] = {0x11FF0000u, 0x2200FF00u, 0x330000FFu, 0x44FFFFFFu, 0x55FFFFFFu, 0x66FFFFFFu};
    GLineRender.m_alphaScale = 0.5f;
    GLineRender.DrawTranslateGizmo(colors, m);
    const std::vector<const SFragmentObject*> b = Batches();
    ASSERT_EQ(b.size(), 4u);
    const Vec3 t(1, 2, 3);
    // YZ, XZ, XY: (k0, k1, k2), (k2, k3, k0).
    const Vec3 handles[3][2] = {
        {Vec3(0, 1, 0), Vec3(0, 0, 1)}, {Vec3(2, 0, 0), Vec3(0, 0, 1)}, {Vec3(2, 0, 0), Vec3(0, 1, 0)}};
    for (unsigned h = 0; h < 3; ++h)
    {
        const Vec3& a = handles[h][0];
        const Vec3& c = handles[h][1];
        const Vec3 k[4] = {t + a * 0.7f + c * 0.7f, t + a * 0.7f + c * 0.9f, t + a * 0.9f + c * 0.9f,
                           t + a * 0.9f + c * 0.7f};
        const int order[6] = {0, 1, 2, 2, 3, 0};
        for (unsigned i = 0; i < 6; ++i)
        {
            EXPECT_TRUE(Near(Pos(b[0], 6 * h + i), k[order[i]])) << "handle " << h << " vertex " << i;
            EXPECT_EQ(Color(b[0], 6 * h + i), colors[h]);
        }
    }
    const Vec3 tips[3] = {t + Vec3(2, 0, 0), t + Vec3(0, 1, 0), t + Vec3(0, 0, 1)};
    for (unsigned a = 0; a < 3; ++a)
    {
        EXPECT_TRUE(Near(Pos(b[1 + a], 98), tips[a])) << "arrow " << a;
        EXPECT_EQ(Color(b[1 + a], 0) >> 24, 0xFFu);
    }
}

// The spotlight: arcs of the outer then the inner range, then four lines to
// each cone's rim (inner first) and the outer colour's short marker on Z.
TEST_F(LineRender3D, SpotlightOutlinesItsConesAlongY)
{
    const uint32_t outer = 0xFF0000AAu;
    const int inner = static_cast<int>(0xFF00BB00u);
    const Vec3 t(5, -2, 1);
    GLineRender.DrawSpotlight(outer, inner, Moved, 2.0f, 4.0f, Pi / 6, Pi / 3);
    const std::vector<const SFragmentObject*> b = Batches();
    ASSERT_EQ(b.size(), 5u);
    const uint32_t arcColors[4] = {outer, outer, uint32_t(inner), uint32_t(inner)};
    // Arcs from -angle to +angle: the first point at Y·cos - (Z or X)·sin.
    const Vec3 arcStarts[4] = {t + Vec3(0, 4 * 0.5f, -4 * 0.8660254f), t + Vec3(-4 * 0.8660254f, 4 * 0.5f, 0),
                               t + Vec3(0, 2 * 0.8660254f, -2 * 0.5f), t + Vec3(-2 * 0.5f, 2 * 0.8660254f, 0)};
    for (unsigned a = 0; a < 4; ++a)
    {
        EXPECT_EQ(Color(b[a], 0), arcColors[a]) << "arc " << a;
        EXPECT_TRUE(Near(Pos(b[a], 0), arcStarts[a])) << "arc " << a;
    }
    const SFragmentObject* lines = b[4];
    // Inner: rho = 2·sin 30° = 1, base = T + Y·2·cos 30°.
    const Vec3 innerBase = t + Vec3(0, 2 * 0.8660254f, 0);
    const Vec3 outerBase = t + Vec3(0, 4 * 0.5f, 0);
    const float outerRho = 4 * 0.8660254f;
    const Vec3 ends[9] = {
        innerBase + Vec3(0, 0, 1),        innerBase - Vec3(0, 0, 1),        innerBase + Vec3(1, 0, 0),
        innerBase - Vec3(1, 0, 0),        outerBase + Vec3(0, 0, outerRho), outerBase - Vec3(0, 0, outerRho),
        outerBase + Vec3(outerRho, 0, 0), outerBase - Vec3(outerRho, 0, 0), t + Vec3(0, 0, 0.5f * outerRho)};
    for (unsigned l = 0; l < 9; ++l)
    {
        EXPECT_TRUE(Near(Pos(lines, 2 * l), t)) << "line " << l;
        EXPECT_TRUE(Near(Pos(lines, 2 * l + 1), ends[l])) << "line " << l;
        EXPECT_EQ(Color(lines, 2 * l), l < 4 ? uint32_t(inner) : outer) << "line " << l;
    }
}

// Tube lights: caps of the inner then the outer radius, then the side lines
// along Y; the angled tube's caps are quarter circles opening to S+ and S-.
TEST_F(LineRender3D, TubeLightsOutlineCapsAndSidesAlongY)
{
    const uint32_t outer = 0xFF0000AAu;
    const int inner = static_cast<int>(0xFF00BB00u);
    const Vec3 t(5, -2, 1);
    const Vec3 p0 = t - Vec3(0, 3, 0), p1 = t + Vec3(0, 3, 0);
    GLineRender.DrawTubeLight(outer, inner, Moved, 1.0f, 2.0f, 3.0f);
    std::vector<const SFragmentObject*> b = Batches();
    ASSERT_EQ(b.size(), 9u);
    // Half circles: around P0 from X·r over -Y·r to -X·r.
    EXPECT_TRUE(Near(Pos(b[0], 0), p0 + Vec3(1, 0, 0)));
    EXPECT_TRUE(Near(Pos(b[0], 12), p0 - Vec3(0, 1, 0)));
    EXPECT_TRUE(Near(Pos(b[0], 23), p0 - Vec3(1, 0, 0)));
    EXPECT_TRUE(Near(Pos(b[3], 12), p1 + Vec3(0, 1, 0)));
    EXPECT_TRUE(Near(Pos(b[4], 0), p0 + Vec3(2, 0, 0)));
    EXPECT_EQ(Color(b[3], 0), uint32_t(inner));
    EXPECT_EQ(Color(b[4], 0), outer);
    const Vec3 sides[4] = {Vec3(0, 0, 1), Vec3(0, 0, -1), Vec3(1, 0, 0), Vec3(-1, 0, 0)};
    for (unsigned l = 0; l < 8; ++l)
    {
        const float r = l < 4 ? 1.0f : 2.0f;
        EXPECT_TRUE(Near(Pos(b[8], 2 * l), p0 + sides[l % 4] * r)) << "line " << l;
        EXPECT_TRUE(Near(Pos(b[8], 2 * l + 1), p1 + sides[l % 4] * r)) << "line " << l;
        EXPECT_EQ(Color(b[8], 2 * l), l < 4 ? uint32_t(inner) : outer);
    }

    NewFrame();
    GLineRender.DrawAngleTubeLight(outer, inner, Moved, 1.0f, 2.0f, 3.0f, Pi / 2, 0.0f);
    b = Batches();
    ASSERT_EQ(b.size(), 9u);
    // Inner angle 90°: S+ = Z·r, S- = -Z·r; outer angle 0: S± = X·r.
    EXPECT_TRUE(Near(Pos(b[0], 0), p0 + Vec3(0, 0, 1)));
    EXPECT_TRUE(Near(Pos(b[0], 23), p0 - Vec3(0, 1, 0)));
    EXPECT_TRUE(Near(Pos(b[1], 0), p0 - Vec3(0, 0, 1)));
    EXPECT_TRUE(Near(Pos(b[4], 0), p0 + Vec3(2, 0, 0)));
    const Vec3 from[6] = {p0 - Vec3(0, 1, 0), p0 + Vec3(0, 0, 1), p0 - Vec3(0, 0, 1),
                          p0 - Vec3(0, 2, 0), p0 + Vec3(2, 0, 0), p0 + Vec3(2, 0, 0)};
    const Vec3 to[6] = {p1 + Vec3(0, 1, 0), p1 + Vec3(0, 0, 1), p1 - Vec3(0, 0, 1),
                        p1 + Vec3(0, 2, 0), p1 + Vec3(2, 0, 0), p1 + Vec3(2, 0, 0)};
    for (unsigned l = 0; l < 6; ++l)
    {
        EXPECT_TRUE(Near(Pos(b[8], 2 * l), from[l])) << "line " << l;
        EXPECT_TRUE(Near(Pos(b[8], 2 * l + 1), to[l])) << "line " << l;
        EXPECT_EQ(Color(b[8], 2 * l), l < 3 ? uint32_t(inner) : outer);
    }
}

// A wedge from heading - halfAngle to heading + halfAngle, 2 units above and
// below the centre; the middle radius only strictly between the others.
TEST_F(LineRender3D, ControlZoneDrawsItsMiddleRadiusOnlyBetweenTheOthers)
{
    const struct
    {
        float mid;
        unsigned lines, arcs;
    } cases[] = {{2.0f, 20, 6}, {0.0f, 16, 4}, {-2.0f, 16, 4}, {1.0f, 16, 4}, {3.0f, 16, 4}, {5.0f, 16, 4}};
    const Vec3 centre(1, 1, 10);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mid);
        NewFrame();
        GLineRender.DrawControlZone(-1, centre, Pi / 2, Pi / 4, 1.0f, 3.0f, c.mid);
        const std::vector<const SFragmentObject*> b = Batches();
        ASSERT_EQ(b.size(), 1 + c.arcs);
        EXPECT_EQ(b[0]->m_count, c.lines);
        for (unsigned a = 0; a < c.arcs; ++a)
            EXPECT_EQ(b[1 + a]->m_count, 24u);
    }

    NewFrame();
    GLineRender.DrawControlZone(-1, centre, Pi / 2, Pi / 4, 1.0f, 3.0f, 2.0f);
    const std::vector<const SFragmentObject*> b = Batches();
    ASSERT_EQ(b.size(), 7u);
    // The first edge at heading - halfAngle = 45°: the inner corner's
    // vertical line from the top down, then the bottom radial line.
    const Vec3 dir(0.70710677f, 0.70710677f, 0);
    const Vec3 up(0, 0, 2);
    EXPECT_TRUE(Near(Pos(b[0], 0), centre + dir + up));
    EXPECT_TRUE(Near(Pos(b[0], 1), centre + dir - up));
    EXPECT_TRUE(Near(Pos(b[0], 3), centre + dir * 3 - up));
    EXPECT_TRUE(Near(Pos(b[0], 8), centre + dir * 2 + up));
    EXPECT_TRUE(Near(Pos(b[0], 9), centre + dir * 2 - up));
    // Arcs: outer, inner, middle, each at the top then the bottom; they run
    // from 45° to 135°.
    const float radii[3] = {3, 1, 2};
    for (unsigned a = 0; a < 6; ++a)
    {
        const float r = radii[a / 2];
        const Vec3 z = a % 2 ? -up : up;
        EXPECT_TRUE(Near(Pos(b[1 + a], 0), centre + dir * r + z)) << "arc " << a;
        EXPECT_TRUE(Near(Pos(b[1 + a], 23), centre + Vec3(dir.x, -dir.y, 0) * r + z)) << "arc " << a;
    }
}

// The thick line is a square prism lengthened by half the thickness at both
// ends; nothing for a zero-length line.
TEST_F(LineRender3D, ThickLineIsAPrismAroundTheSegment)
{
    const struct
    {
        Vec3 a, b;
    } cases[] = {{Vec3(0, 0, 0), Vec3(0, 0, 4)},
                 {Vec3(1, 2, 0), Vec3(1, 6, 0)},
                 {Vec3(-1, 0, 0), Vec3(3, 0, 0)},
                 {Vec3(1, 1, 1), Vec3(3, 4, 5)}};
    const float thickness = 0.2f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.b.z);
        NewFrame();
        RenderLine(c.a, c.b, thickness, 0xFF123456u, SG_HUD3);
        ASSERT_EQ(FragmentCount(), 1u);
        const SFragmentObject* f = &Fragment(0);
        const Vec3 d = c.b - c.a;
        const Vec3 axis = d.Normalized();
        float lo = 1e9f, hi = -1e9f;
        for (unsigned i = 0; i < 36; ++i)
        {
            const Vec3 p = Pos(f, i) - c.a;
            const float along = Dot(p, axis);
            lo = std::min(lo, along);
            hi = std::max(hi, along);
            EXPECT_NEAR((p - axis * along).Length(), thickness * 0.5f * std::sqrt(2.0f), 1e-5f) << "vertex " << i;
            EXPECT_EQ(Color(f, i), 0xFF123456u);
        }
        EXPECT_NEAR(lo, -thickness * 0.5f, 1e-5f);
        EXPECT_NEAR(hi, d.Length() + thickness * 0.5f, 1e-5f);
    }

    NewFrame();
    RenderLine(Vec3(1, 2, 3), Vec3(1, 2, 3), thickness, ~0u, SG_HUD3);
    EXPECT_EQ(FragmentCount(), 0u);
}

// A box of thickness 0 is one list of 24 line vertices in group 27; any
// other thickness twelve thick lines there, one per edge.
TEST_F(LineRender3D, RenderBoxDrawsTwelveEdgesThinOrThick)
{
    const Box box{Vec3(0, 0, 0), Vec3(1, 2, 3)};
    RenderBox(box, ~0u, 0.0f);
    ASSERT_EQ(FragmentCount(), 1u);
    EXPECT_EQ(Fragment(0).m_sortGroup, SG_Translucent1);
    EXPECT_EQ(Fragment(0).m_count, 24u);
    EXPECT_TRUE(Near(Pos(&Fragment(0), 0), Vec3(1, 2, 3)));
    EXPECT_TRUE(Near(Pos(&Fragment(0), 1), Vec3(0, 2, 3)));

    // Twice in a row: the list is the call's own, not left over.
    RenderBox(box, ~0u, 0.0f);
    ASSERT_EQ(FragmentCount(), 2u);
    EXPECT_EQ(Fragment(1).m_count, 24u);

    NewFrame();
    RenderBox(box, ~0u, -0.1f);
    ASSERT_EQ(FragmentCount(), 12u);
    for (unsigned e = 0; e < 12; ++e)
    {
        EXPECT_EQ(Fragment(e).m_primType, uint32_t{PT_TRIANGLE_LIST});
        EXPECT_EQ(Fragment(e).m_count, 36u);
    }
}

// Two rims of 32 segments around the axis from one end to the other, and
// eight side lines between them; a degenerate axis still draws finite rims.
TEST_F(LineRender3D, TruncatedConeJoinsTwoRimsAroundItsAxis)
{
    const struct
    {
        Vec3 from, to;
    } cases[] = {{Vec3(0, 0, 0), Vec3(0, 0, 2)},
                 {Vec3(1, 1, 1), Vec3(4, 1, 1)},
                 {Vec3(0, 0, 0), Vec3(0, 3, 0)},
                 {Vec3(1, 2, 3), Vec3(2, 4, 6)}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.to.x + 10 * c.to.y);
        NewFrame();
        RenderCone(c.from, c.to, 1.0f, 0.5f, ~0u);
        const std::vector<const SFragmentObject*> b = Batches();
        ASSERT_EQ(b.size(), 3u);
        const Vec3 axis = (c.to - c.from).Normalized();
        for (unsigned rim = 0; rim < 2; ++rim)
        {
            const Vec3 centre = rim ? c.to : c.from;
            const float radius = rim ? 0.5f : 1.0f;
            for (unsigned i = 0; i < 64; ++i)
            {
                const Vec3 p = Pos(b[rim], i) - centre;
                ASSERT_NEAR(p.Length(), radius, 1e-5f) << "rim " << rim << " vertex " << i;
                ASSERT_NEAR(Dot(p, axis), 0.0f, 1e-5f) << "rim " << rim << " vertex " << i;
            }
        }
        for (unsigned l = 0; l < 8; ++l)
        {
            const Vec3 bottom = Pos(b[2], 2 * l) - c.from;
            const Vec3 top = Pos(b[2], 2 * l + 1) - c.to;
            EXPECT_NEAR(bottom.Length(), 1.0f, 1e-5f);
            EXPECT_TRUE(Near(top, bottom * 0.5f)) << "side " << l;
        }
    }

    NewFrame();
    RenderCone(Vec3::ONE, Vec3::ONE, 1.0f, 0.5f, ~0u);
    const std::vector<const SFragmentObject*> b = Batches();
    ASSERT_EQ(b.size(), 3u);
    for (const SFragmentObject* f : b)
        for (unsigned i = 0; i < f->m_count; ++i)
            ASSERT_TRUE(std::isfinite(Pos(f, i).x) && std::isfinite(Pos(f, i).y) && std::isfinite(Pos(f, i).z));
}

// A shape that no longer fits the frame's stream draws nothing; a later,
// smaller one still draws.
TEST_F(LineRender3D, ShapeThatDoesNotFitDrawsNothingWhileSmallerOnesDraw)
{
    GLineRender.DrawElipsoid(-1, Vec3(10, 10, 10), Moved, SG_HUD3); // 1152
    GLineRender.DrawElipsoid(-1, Vec3(10, 10, 10), Moved, SG_HUD3); // 2304
    GLineRender.DrawElipsoid(-1, Vec3(10, 10, 10), Moved, SG_HUD3); // 3456
    ASSERT_EQ(FragmentCount(), 3u);
    GLineRender.DrawElipsoid(-1, Vec3(10, 10, 10), Moved, SG_HUD3);
    GLineRender.DrawGeosphere(~0u, Vec3::ZERO, 1.0f, 3, false, SG_HUD3); // 3072
    EXPECT_EQ(FragmentCount(), 3u);
    GLineRender.DrawBox(-1, Box{Vec3::ZERO, Vec3::ONE}, SG_ComposeMaterial);
    ASSERT_EQ(FragmentCount(), 5u);
    EXPECT_EQ(Fragment(3).m_count, 24u);
    EXPECT_EQ(Fragment(3).m_baseVertex, 3456u);
}
} // namespace
