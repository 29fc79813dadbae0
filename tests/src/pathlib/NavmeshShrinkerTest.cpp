// The navigation mesh shrinker over small meshes listed here: one triangle,
// two triangles sharing a diagonal, fans around border corners, a degenerate
// (collinear) triangle and a mesh whose ids are nearly used up.

#include "src/pathlib/NavmeshShrinker.h"

#include "tests/src/pathlib/PathlibTestFiles.h"
#include "tests/support/WarningLog.h"
#include "tools/navmeshwriter/NavmeshWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>
#include <vector>

namespace
{
using PathLib::CNavmesh;
using PathLib::CNavmeshShrinker;
using PathLib::INVALID_TRIANGLE;
using PathLib::u16;
using ShrinkerTestShape = NavmeshWriter::SShape;

constexpr float kShrinkerTestEps = 1e-4f;

void ShrinkerTestExpectNear(const Vec3& got, const Vec3& want, const char* what)
{
    EXPECT_NEAR(got.x, want.x, kShrinkerTestEps) << what;
    EXPECT_NEAR(got.y, want.y, kShrinkerTestEps) << what;
    EXPECT_NEAR(got.z, want.z, kShrinkerTestEps) << what;
}

// The legs along the axes, the hypotenuse from (4, 0) to (0, 4).
ShrinkerTestShape ShrinkerTestTriangle() { return {{{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}, {{{0, 1, 2}}}}; }

// The rectangle [0, width] × [0, height] split along its diagonal from the
// origin.
ShrinkerTestShape ShrinkerTestRectangle(float width, float height)
{
    return {{{0, 0, 0}, {width, 0, 0}, {width, height, 0}, {0, height, 0}}, {{{0, 1, 2}}, {{0, 2, 3}}}};
}

// The rectangle [-2, 2] × [0, 3] around two inner vertices. The bottom
// middle vertex C (0, 0) and the top right corner RT (2, 3) each have a fan
// of three triangles whose middle one touches the border only at them. The
// inner edges leave the rectangle's corners at 45°, so a corner moved along
// one lands the radius from both walls.
ShrinkerTestShape ShrinkerTestFans()
{
    enum : u16
    {
        C,
        R,
        RT,
        LT,
        L,
        I1,
        I2
    };
    return {{{0, 0, 0}, {2, 0, 0}, {2, 3, 0}, {-2, 3, 0}, {-2, 0, 0}, {0.5f, 1.5f, 0}, {-0.5f, 1.5f, 0}},
            {{{C, R, I1}}, {{C, I1, I2}}, {{C, I2, L}}, {{R, RT, I1}}, {{I1, RT, I2}}, {{I2, RT, LT}}, {{I2, LT, L}}}};
}

void ShrinkerTestApply(const ShrinkerTestShape& shape, CNavmesh& mesh, float radius)
{
    NavmeshWriter::ApplyShape(shape, mesh);
    CNavmeshShrinker shrinker(&mesh, radius);
}

Vec3 ShrinkerTestCorner(const CNavmesh& mesh, u16 triangle, int corner)
{
    return mesh.GetVertices()[mesh.GetTriangles()[triangle][corner]];
}

TEST(NavmeshShrinker, OneTriangleBecomesTheInsetTriangleOfItsThreeCurrentVertices)
{
    CNavmesh mesh;
    ShrinkerTestApply(ShrinkerTestTriangle(), mesh, 0.5f);
    ASSERT_EQ(mesh.GetTriangleCount(), 1);
    ASSERT_EQ(mesh.GetVertexCount(), 3);
    // Each side moved in by 0.5: legs at x = 0.5 and y = 0.5, the hypotenuse
    // at x + y = 4 - 0.5·√2.
    const float far = 4.0f - 0.5f * std::sqrt(2.0f) - 0.5f;
    ShrinkerTestExpectNear(ShrinkerTestCorner(mesh, 0, 0), {0.5f, 0.5f, 0}, "right-angle corner");
    ShrinkerTestExpectNear(ShrinkerTestCorner(mesh, 0, 1), {far, 0.5f, 0}, "corner on x");
    ShrinkerTestExpectNear(ShrinkerTestCorner(mesh, 0, 2), {0.5f, far, 0}, "corner on y");
    EXPECT_GT(mesh.GetNormals()[0].z, 0.99f) << "still faces up";
    // Ids follow the order of creation: the corner on x takes its last place
    // from the second edge, then the third edge moves the right-angle corner
    // before the corner on y.
    EXPECT_EQ(mesh.GetTriangles()[0][0], 1);
    EXPECT_EQ(mesh.GetTriangles()[0][1], 0);
    EXPECT_EQ(mesh.GetTriangles()[0][2], 2);
}

TEST(NavmeshShrinker, TwoTrianglesKeepTheirSharedEdgeAndShareItsMovedEnds)
{
    // The square's moved diagonal ends fall on the same point from both
    // sides; the rectangle's do not, so only the shared records keep it
    // joined there.
    for (const auto& [width, height] : std::vector<std::tuple<float, float>>{{4, 4}, {6, 4}})
    {
        SCOPED_TRACE(width);
        CNavmesh mesh;
        ShrinkerTestApply(ShrinkerTestRectangle(width, height), mesh, 0.5f);
        ASSERT_EQ(mesh.GetTriangleCount(), 2);
        EXPECT_EQ(mesh.GetVertexCount(), 4);
        const auto* n = mesh.GetNeighbours();
        EXPECT_EQ(n[0][2], 1) << "the diagonal is edge 2 of the first";
        EXPECT_EQ(n[1][0], 0) << "and edge 0 of the second";
        EXPECT_EQ(ShrinkerTestCorner(mesh, 0, 0), ShrinkerTestCorner(mesh, 1, 0));
        EXPECT_EQ(ShrinkerTestCorner(mesh, 0, 2), ShrinkerTestCorner(mesh, 1, 1));
        if (width == height)
        {
            ShrinkerTestExpectNear(ShrinkerTestCorner(mesh, 0, 0), {0.5f, 0.5f, 0}, "lower left");
            ShrinkerTestExpectNear(ShrinkerTestCorner(mesh, 0, 1), {3.5f, 0.5f, 0}, "lower right");
            ShrinkerTestExpectNear(ShrinkerTestCorner(mesh, 0, 2), {3.5f, 3.5f, 0}, "upper right");
            ShrinkerTestExpectNear(ShrinkerTestCorner(mesh, 1, 2), {0.5f, 3.5f, 0}, "upper left");
        }
    }
}

TEST(NavmeshShrinker, FanInnerCornersAreCutIntoTwoTrianglesEach)
{
    const float r = 0.25f;
    CNavmesh mesh;
    ShrinkerTestApply(ShrinkerTestFans(), mesh, r);
    // Five triangles kept, then two for each of the two cut corners.
    ASSERT_EQ(mesh.GetTriangleCount(), 9);
    for (u16 t = 0; t < mesh.GetTriangleCount(); ++t)
        EXPECT_GT(mesh.GetNormals()[t].z, 0.99f) << "triangle " << t << " faces up";
    // The border is now the rectangle pulled in by r: every vertex lies
    // inside it, the cut corners are gone and the cuts share the moved
    // border edges' vertices (no vertex twice).
    std::set<std::tuple<float, float>> seen;
    for (u16 v = 0; v < mesh.GetVertexCount(); ++v)
    {
        const Vec3& p = mesh.GetVertices()[v];
        EXPECT_GE(p.x, -2 + r - kShrinkerTestEps) << v;
        EXPECT_LE(p.x, 2 - r + kShrinkerTestEps) << v;
        EXPECT_GE(p.y, r - kShrinkerTestEps) << v;
        EXPECT_LE(p.y, 3 - r + kShrinkerTestEps) << v;
        EXPECT_TRUE(seen.insert({p.x, p.y}).second) << "vertex " << v << " repeats a position";
    }
    // The cut triangles join the kept ones across every edge but the cut.
    unsigned walls = 0;
    for (u16 t = 5; t < 9; ++t)
        for (int e = 0; e < 3; ++e)
            walls += mesh.GetNeighbours()[t][e] == INVALID_TRIANGLE;
    EXPECT_EQ(walls, 2u) << "one cut edge per corner";
}

TEST(NavmeshShrinker, ResultUsesEveryVertexWithIdsFromZero)
{
    ShrinkerTestShape withUnused = ShrinkerTestTriangle();
    withUnused.m_vertices.push_back({9, 9, 9});
    const std::vector<std::tuple<const char*, ShrinkerTestShape>> cases = {
        {"triangle with an unused vertex", withUnused},
        {"square", ShrinkerTestRectangle(4, 4)},
        {"rectangle", ShrinkerTestRectangle(6, 4)},
        {"fans", ShrinkerTestFans()},
        {"plane", NavmeshWriter::MakePlane(3, 2, 1.0f, 0.0f)},
        {"plane with a hole", NavmeshWriter::MakePlaneWithHole(4, 4, 1.0f, 0.0f, 1, 1)},
    };
    for (const auto& [name, shape] : cases)
    {
        SCOPED_TRACE(name);
        CNavmesh mesh;
        ShrinkerTestApply(shape, mesh, 0.1f);
        ASSERT_GT(mesh.GetTriangleCount(), 0);
        std::vector<bool> used(mesh.GetVertexCount(), false);
        for (u16 t = 0; t < mesh.GetTriangleCount(); ++t)
            for (int c = 0; c < 3; ++c)
            {
                const u16 v = mesh.GetTriangles()[t][c];
                ASSERT_LT(v, mesh.GetVertexCount());
                used[v] = true;
            }
        for (u16 v = 0; v < mesh.GetVertexCount(); ++v)
            EXPECT_TRUE(used[v]) << "vertex " << v << " unused";
    }
}

TEST(NavmeshShrinker, RefusesAResultPastTheLastIdAndLeavesTheMeshUnchanged)
{
    // Shrinking one triangle makes six vertices. With 65529 vertices before
    // them the last new id is 65534, the last the mesh can hold.
    for (const auto& [vertexCount, refused] : std::vector<std::tuple<unsigned, bool>>{{65529, false}, {65530, true}})
    {
        SCOPED_TRACE(vertexCount);
        ShrinkerTestShape shape = ShrinkerTestTriangle();
        for (unsigned v = 3; v < vertexCount; ++v)
            shape.m_vertices.push_back({float(v % 256), float(v / 256), -50.0f});
        CNavmesh mesh;
        NavmeshWriter::ApplyShape(shape, mesh);
        CWarningLog log;
        CNavmeshShrinker shrinker(&mesh, 0.5f);
        EXPECT_EQ(log.Has("more than 65535"), refused);
        if (!refused)
        {
            EXPECT_EQ(mesh.GetVertexCount(), 3);
            continue;
        }
        ASSERT_EQ(mesh.GetVertexCount(), vertexCount);
        ASSERT_EQ(mesh.GetTriangleCount(), 1);
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_EQ(mesh.GetTriangles()[0][c], c);
            EXPECT_EQ(mesh.GetVertices()[c], shape.m_vertices[c]);
        }
    }
}

TEST(NavmeshShrinker, CollinearCornerSlidesThePlainRadius)
{
    // Degenerate triangles: every corner's edges are collinear. Along an axis
    // the sine is exactly 0; on the diagonal sqrt(1 - cos²) would leave a
    // rounding residue and throw the corner far away.
    const std::vector<std::tuple<const char*, ShrinkerTestShape>> cases = {
        {"axis", {{{0, 0, 0}, {2, 0, 0}, {4, 0, 0}}, {{{0, 1, 2}}}}},
        {"diagonal", {{{0, 0, 0}, {1, 1, 0}, {3, 3, 0}}, {{{0, 1, 2}}}}},
    };
    const float r = 0.25f;
    PathlibTestFreshFile(PathlibTestErrorLogPath());
    for (const auto& [name, shape] : cases)
    {
        SCOPED_TRACE(name);
        CNavmesh mesh;
        ShrinkerTestApply(shape, mesh, r);
        ASSERT_EQ(mesh.GetTriangleCount(), 1);
        const Vec3 end = shape.m_vertices[2];
        for (u16 v = 0; v < mesh.GetVertexCount(); ++v)
        {
            // Each move is r along the segment, so every vertex stays on it
            // within a few radii of where it was.
            const Vec3& p = mesh.GetVertices()[v];
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << v;
            EXPECT_GE(p.x, -3 * r) << v;
            EXPECT_LE(p.x, end.x + 3 * r) << v;
            EXPECT_NEAR(p.y, p.x * (end.y / end.x), kShrinkerTestEps) << v;
        }
    }
    GFileSystem.RemoveVirtualFile(String(PathlibTestErrorLogPath().c_str()));
}
} // namespace
