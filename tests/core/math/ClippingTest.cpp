/*
 * Checks two kinds of cutting: flat polygons clipped by other polygons, and 3D convex polygons
 * split by planes. The clipper takes the clip polygon first and the subject second, and its engine
 * applies edges registered beforehand to each polygon it is given. A split sends the pieces to a
 * front and a back polygon and returns which of them were filled.
 */
#include "core/math/polygons/Clipping.h"
#include "core/math/ConvexPolygon.h"
#include "tests/core/math/MathTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ClipPolygon, SquareBySelfKeepsItsCorners)
{
    const TDynArray<Vec2> square = Polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    TDynArray<Vec2> out;
    Math::ClipPolygon(square, square, out);
    EXPECT_TRUE(SameLoop(out, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}));
}

TEST(ClipPolygon, EitherClipWindingKeepsTheInside)
{
    const TDynArray<Vec2> subject = Polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    const TDynArray<Vec2> ccw = Polygon({{0.5f, -1}, {2, -1}, {2, 2}, {0.5f, 2}});
    const TDynArray<Vec2> cw = Polygon({{0.5f, -1}, {0.5f, 2}, {2, 2}, {2, -1}});
    // Both lists describe the same rectangle in opposite orders, so neither order may be assumed
    // when choosing the side to keep. The part with x from 0.5 to 1 remains.
    for (const TDynArray<Vec2>* clip : {&ccw, &cw})
    {
        TDynArray<Vec2> out;
        Math::ClipPolygon(*clip, subject, out);
        EXPECT_TRUE(SameLoop(out, {{0.5f, 0}, {1, 0}, {1, 1}, {0.5f, 1}}));
    }
}

TEST(ClipPolygon, DisjointClipGivesEmptyOutput)
{
    // The stray point shows that an empty result clears the output, whereas the two-point clip
    // below leaves the same point in place.
    TDynArray<Vec2> out = Polygon({{9, 9}});
    Math::ClipPolygon(Polygon({{5, 5}, {6, 5}, {5, 6}}), Polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), out);
    EXPECT_EQ(out.Count(), 0u);
}

TEST(ClipPolygon, TwoPointClipLeavesOutputAlone)
{
    TDynArray<Vec2> out = Polygon({{9, 9}});
    Math::ClipPolygon(Polygon({{0, 0}, {1, 0}}), Polygon({{0, 0}, {1, 0}, {1, 1}}), out);
    EXPECT_EQ(ToVector(out), (std::vector<Vec2>{{9, 9}}));
}

// The engine's work lists are reused: a second clip must not see the first's
// result.
TEST(SutherlandHodgman, EngineIsReusableAndTinyInputsVanish)
{
    Math::SutherlandHodgmanPolygonClipperEngine<Vec2> engine;
    engine.RegisterEdge({0, 2}, {0, -2}); // heading down y, so x < 0 lies to its right
    TDynArray<Vec2> out;
    engine.clip(Polygon({{-1, 0}, {1, 0}, {1, 1}, {-1, 1}}), out);
    EXPECT_TRUE(SameLoop(out, {{-1, 0}, {0, 0}, {0, 1}, {-1, 1}}));

    // The edge registered above still applies. This triangle lies wholly to its right and comes
    // through unchanged.
    engine.clip(Polygon({{-3, 0}, {-2, 0}, {-2, 1}}), out);
    EXPECT_TRUE(SameLoop(out, {{-3, 0}, {-2, 0}, {-2, 1}}));

    engine.clip(Polygon({{-1, 0}}), out);
    EXPECT_EQ(out.Count(), 0u);
}

TEST(SutherlandHodgman, HalfPlaneIsStrictlyRightOfEdge)
{
    // The edge runs along +x, so its right side is y < 0. (5, 0) lies on the line through the
    // edge, which is not enough.
    const Math::SutherlandHodgmanPolygonClipperEngine<Vec2>::HalfPlaneEdge edge({0, 0}, {1, 0});
    EXPECT_TRUE(edge.IsInside({0.5f, -1}));
    EXPECT_FALSE(edge.IsInside({0.5f, 1}));
    EXPECT_FALSE(edge.IsInside({5, 0}));
}

TEST(ConvexPolygon, SplitTriangleInPlaneGoesBack)
{
    const Vec3 tri[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    ConvexPolygon poly, front, back;
    poly.CreateTri(tri);
    // All vertices have distance 0 to the plane z = 0, and such a polygon goes whole to the back.
    // With w = 1 the distances become 1 and it goes to the front.
    EXPECT_EQ(poly.Split(Vec4(0, 0, 1, 0), front, back), ConvexPolygon::SPLIT_BACK);
    EXPECT_EQ(back.count, 3);
    EXPECT_EQ(front.count, 0);
    EXPECT_EQ(poly.Split(Vec4(0, 0, 1, 1), front, back), ConvexPolygon::SPLIT_FRONT);
    EXPECT_EQ(front.count, 3);
}

TEST(ConvexPolygon, SplitThroughVertexGivesTwoTriangles)
{
    // One vertex on the plane x = 0, one on each side.
    const Vec3 tri[3] = {{0, 0, 0}, {1, 1, 0}, {-1, 1, 0}};
    ConvexPolygon poly, front, back;
    poly.CreateTri(tri);
    // The vertex on the plane goes into both parts, and so does the crossing (0, 1, 0) of the edge
    // from (1, 1, 0) to (−1, 1, 0). Only that computed vertex is compared with a tolerance.
    ASSERT_EQ(poly.Split(Vec4(1, 0, 0, 0), front, back), ConvexPolygon::SPLIT_BOTH);
    ASSERT_EQ(front.count, 3);
    ASSERT_EQ(back.count, 3);
    EXPECT_EQ(front.vertices[0], Vec3(0, 0, 0));
    EXPECT_EQ(front.vertices[1], Vec3(1, 1, 0));
    EXPECT_TRUE(VecNear(front.vertices[2], Vec3(0, 1, 0)));
    EXPECT_EQ(back.vertices[0], Vec3(0, 0, 0));
    EXPECT_TRUE(VecNear(back.vertices[1], Vec3(0, 1, 0)));
    EXPECT_EQ(back.vertices[2], Vec3(-1, 1, 0));
}

TEST(ConvexPolygon, SplitBySixPlanesKeepsThePartInside)
{
    // The inward planes of the cube [−1, 1]³.
    const Vec4 planes[6] = {{1, 0, 0, 1}, {-1, 0, 0, 1}, {0, 1, 0, 1}, {0, -1, 0, 1}, {0, 0, 1, 1}, {0, 0, -1, 1}};
    const Vec3 big[3] = {{-4, -4, 0}, {4, -4, 0}, {-4, 4, 0}};
    ConvexPolygon poly, out;
    poly.CreateTri(big);
    ASSERT_TRUE(poly.Split(planes, out));
    // The triangle's hypotenuse x + y = 0 cuts the square z = 0 slice.
    ASSERT_EQ(out.count, 3);
    for (int i = 0; i < out.count; ++i)
    {
        EXPECT_LE(std::fabs(out.vertices[i].x), 1.0001f);
        EXPECT_LE(std::fabs(out.vertices[i].y), 1.0001f);
    }

    const Vec3 outside[3] = {{3, 3, 0}, {4, 3, 0}, {3, 4, 0}};
    poly.CreateTri(outside);
    EXPECT_FALSE(poly.Split(planes, out));
}

// Cutting one corner off a full 32-gon gives a front part of 33 vertices; the
// polygon holds 32, so the extra vertex is dropped instead of overrunning it.
TEST(ConvexPolygon, SplitNeverExceedsCapacity)
{
    ConvexPolygon full, front, back;
    for (int i = 0; i < ConvexPolygon::kMaxVertices; ++i)
    {
        const float angle = 6.2831853f * static_cast<float>(i) / ConvexPolygon::kMaxVertices;
        full.Add({std::cos(angle), std::sin(angle), 0.0f});
    }
    ASSERT_EQ(full.count, ConvexPolygon::kMaxVertices);
    // Keeps everything but vertex 0 at (1, 0, 0) in front.
    ASSERT_EQ(full.Split(Vec4(-1, 0, 0, 0.99f), front, back), ConvexPolygon::SPLIT_BOTH);
    // The neighbours of vertex 0 have x = cos(11.25°), about 0.981, which is below 0.99 and so in
    // front: 31 kept vertices and 2 crossings make the 33. The back gets vertex 0 and both
    // crossings.
    EXPECT_EQ(front.count, ConvexPolygon::kMaxVertices);
    EXPECT_EQ(back.count, 3);
    EXPECT_EQ(back.vertices[0], full.vertices[0]);
}
