// CVisConvex: the corner limit, the supporting plane and cuts by a plane
// with their edge flags (inner along the cut, kept on cut edges).
#include "engine/visibility/VisConvex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace
{
// Bit i of flags becomes the edge flag of corner i, which belongs to the edge from corner i to the
// next one. With 0x5, corners 0 and 2 are added with their flag set.
CVisConvex Polygon(std::initializer_list<Vec3> corners, uint16_t flags = 0)
{
    CVisConvex c;
    unsigned i = 0;
    for (const Vec3& v : corners)
        c.Add(v, (flags >> i++) & 1u);
    return c;
}

// The unit square in z = 0, counter-clockwise seen from +z.
CVisConvex Square(uint16_t flags = 0)
{
    // In this corner order bit 0 is the bottom edge, bit 1 the right, bit 2 the top and bit 3 the
    // left, so 0xA flags the two upright sides.
    return Polygon({Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(1, 1, 0), Vec3(0, 1, 0)}, flags);
}

// Sums the cross products of a triangle fan around corner 0; the sum's length is twice the area of
// a flat polygon. With fewer than three corners the loop does not run and the result is 0.
float Area(const CVisConvex& c)
{
    Vec3 sum = Vec3::ZERO;
    for (unsigned i = 2; i < c.m_vertexCount; ++i)
        sum += Cross(c.m_vertices[i - 1] - c.m_vertices[0], c.m_vertices[i] - c.m_vertices[0]);
    return 0.5f * sum.Length();
}

TEST(VisConvex, SeventeenthCornerIsIgnoredWithFlagsKept)
{
    CVisConvex c;
    for (unsigned i = 0; i < 16; ++i)
        c.Add(Vec3(float(i), 0, 0), i & 1u);
    // Taken after the sixteenth corner, when only the odd corners carry a flag.
    const uint16_t flags = c.m_edgeFlags;
    ASSERT_EQ(c.m_vertexCount, 16u);
    // The extra corner comes with its flag set while corner 0's flag is clear, so an index that
    // wrapped round to 0 would show up in the flags.
    c.Add(Vec3(99, 99, 99), 1);
    EXPECT_EQ(c.m_vertexCount, 16u);
    EXPECT_EQ(c.m_edgeFlags, flags);
    EXPECT_EQ(c.m_vertices[15], Vec3(15, 0, 0));
}

TEST(VisConvex, GetPlaneUsesFirstTriangleWithArea)
{
    struct SCase
    {
        const char* name;
        CVisConvex polygon;
        bool found;
        Vec4 plane;
    };
    // Every search starts from this value, so the cases without a plane also prove that GetPlane
    // leaves its argument alone when it returns false.
    const Vec4 untouched(7, 7, 7, 7);
    // A plane is the unit normal plus w = -Dot(normal, corner). The square in z = 2 has normal (0,
    // 0, 1) and so w = -2; walking the corners the other way round negates all four terms.
    const SCase cases[] = {
        {"empty", CVisConvex(), false, untouched},
        {"two corners", Polygon({Vec3(0, 0, 0), Vec3(1, 0, 0)}), false, untouched},
        {"one line", Polygon({Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(2, 0, 0), Vec3(5, 0, 0)}), false, untouched},
        {"one point", Polygon({Vec3(1, 2, 3), Vec3(1, 2, 3), Vec3(1, 2, 3)}), false, untouched},
        {"square in z = 2", Polygon({Vec3(0, 0, 2), Vec3(1, 0, 2), Vec3(1, 1, 2), Vec3(0, 1, 2)}), true,
         Vec4(0, 0, 1, -2)},
        {"clockwise faces down", Polygon({Vec3(0, 0, 2), Vec3(0, 1, 2), Vec3(1, 1, 2)}), true, Vec4(0, 0, -1, 2)},
        // q2 lies on the line q0 q1, so (q0, q1, q3) gives the plane.
        {"first triangle degenerate", Polygon({Vec3(0, 3, 0), Vec3(1, 3, 0), Vec3(2, 3, 0), Vec3(0, 3, 1)}), true,
         Vec4(0, -1, 0, 3)},
        // The first normal is 0.0005 long (too short), the second 1.
        {"tiny first triangle", Polygon({Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 0.0005f, 0), Vec3(0, 1, 0)}), true,
         Vec4(0, 0, 1, 0)},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Vec4 plane = untouched;
        EXPECT_EQ(c.polygon.GetPlane(plane), c.found);
        EXPECT_NEAR(plane.x, c.plane.x, 1e-6f);
        EXPECT_NEAR(plane.y, c.plane.y, 1e-6f);
        EXPECT_NEAR(plane.z, c.plane.z, 1e-6f);
        EXPECT_NEAR(plane.w, c.plane.w, 1e-6f);
    }
}

TEST(VisConvex, SplitWithoutCutCopiesWholePolygon)
{
    struct SCase
    {
        const char* name;
        Vec4 plane;
        int result;
    };
    // Corners within epsilon of the plane count for neither side, and a polygon with no corner in
    // front goes to the back. In the last case the distances are 0 or 0.0001, below the 0.001
    // passed in, so all four corners count as on the plane.
    const SCase cases[] = {
        {"wholly in front", Vec4(1, 0, 0, 1), CVisConvex::SPLIT_FRONT},
        {"touching at a corner, else in front", Vec4(1, 1, 0, 0), CVisConvex::SPLIT_FRONT},
        {"touching along an edge, else in front", Vec4(1, 0, 0, 0), CVisConvex::SPLIT_FRONT},
        {"wholly behind", Vec4(1, 0, 0, -5), CVisConvex::SPLIT_BACK},
        {"touching along an edge, else behind", Vec4(-1, 0, 0, 0), CVisConvex::SPLIT_BACK},
        {"lying on the plane", Vec4(0, 0, 1, 0), CVisConvex::SPLIT_BACK},
        {"within epsilon of the plane", Vec4(0, 0.0001f, 1, 0), CVisConvex::SPLIT_BACK},
    };
    const CVisConvex square = Square(0x5);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both outputs start with one flagged corner. The chosen one must end with 4 corners, not
        // 5: without a cut the polygon replaces what was there, whereas a real cut appends.
        CVisConvex front = Polygon({Vec3(9, 9, 9)}, 1);
        CVisConvex back = Polygon({Vec3(9, 9, 9)}, 1);
        EXPECT_EQ(square.Split(c.plane, front, back, 0.001f), c.result);
        const CVisConvex& got = c.result == CVisConvex::SPLIT_FRONT ? front : back;
        const CVisConvex& other = c.result == CVisConvex::SPLIT_FRONT ? back : front;
        ASSERT_EQ(got.m_vertexCount, 4u);
        EXPECT_EQ(got.m_edgeFlags, 0x5u);
        for (unsigned i = 0; i < 4; ++i)
            EXPECT_EQ(got.m_vertices[i], square.m_vertices[i]);
        EXPECT_EQ(other.m_vertexCount, 1u) << "the other output is left alone";
    }

    CVisConvex front, back;
    // An empty polygon has no corner in front, so it takes the same path as one lying on the
    // plane.
    EXPECT_EQ(CVisConvex().Split(Vec4(1, 0, 0, 0), front, back, 0.001f), CVisConvex::SPLIT_BACK);
    EXPECT_EQ(back.m_vertexCount, 0u);
}

TEST(VisConvex, SplitThroughOppositeCornersMakesTwoTrianglesFlaggedAlongCut)
{
    // The diagonal from corner 0 to corner 2; (0, 1) lies in front. No
    // crossing point is made: both pieces share the two on-plane corners.
    // Front edges: the cut, the old top, the old left; back edges: the old
    // bottom, the old right, the cut.
    struct SCase
    {
        uint16_t flags;
        uint16_t front, back;
    };
    // For 0x5 the bottom and top are inner. Front then has cut 1, top 1, left 0, which is 0b011;
    // back has bottom 1, right 0, cut 1, which is 0b101.
    const SCase cases[] = {
        {0x0, 0b001, 0b100},
        {0x5, 0b011, 0b101},
        {0xA, 0b101, 0b110},
    };
    // The normal has unit length, so plane values are distances comparable with epsilon: corners 0
    // and 2 give 0, corner 3 about 0.71 and corner 1 about -0.71.
    const Vec4 diagonal(-std::sqrt(0.5f), std::sqrt(0.5f), 0, 0);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.flags);
        CVisConvex front, back;
        ASSERT_EQ(Square(c.flags).Split(diagonal, front, back, 0.001f), CVisConvex::SPLIT_BOTH);
        ASSERT_EQ(front.m_vertexCount, 3u);
        EXPECT_EQ(front.m_vertices[0], Vec3(0, 0, 0));
        EXPECT_EQ(front.m_vertices[1], Vec3(1, 1, 0));
        EXPECT_EQ(front.m_vertices[2], Vec3(0, 1, 0));
        EXPECT_EQ(front.m_edgeFlags, c.front);
        ASSERT_EQ(back.m_vertexCount, 3u);
        EXPECT_EQ(back.m_vertices[0], Vec3(0, 0, 0));
        EXPECT_EQ(back.m_vertices[1], Vec3(1, 0, 0));
        EXPECT_EQ(back.m_vertices[2], Vec3(1, 1, 0));
        EXPECT_EQ(back.m_edgeFlags, c.back);
    }
}

TEST(VisConvex, SplitAcrossTwoEdgesKeepsCutEdgeFlagsOnBothPieces)
{
    // x = 0.25 cuts the bottom and top edges. Flags per case: each piece's
    // corners and flags, walking from the square's corner 0.
    struct SCase
    {
        const char* name;
        uint16_t flags;
        uint16_t front, back;
    };
    // The cut is the front piece's edge 3 and the back piece's edge 1, hence 0b1000 and 0b0010 in
    // every row. A cut edge hands its flag to both halves: an inner bottom adds bit 0 to each. The
    // right edge goes only to the front as bit 1, the left only to the back as bit 3.
    const SCase cases[] = {
        // front: (0.25,0) (1,0) (1,1) (0.25,1); back: (0,0) (0.25,0) (0.25,1) (0,1)
        {"all outline", 0x0, 0b1000, 0b0010},
        {"bottom inner", 0x1, 0b1001, 0b0011},
        {"top inner", 0x4, 0b1100, 0b0110},
        {"left and right inner", 0xA, 0b1010, 0b1010},
    };
    const Vec4 plane(1, 0, 0, -0.25f);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CVisConvex front, back;
        ASSERT_EQ(Square(c.flags).Split(plane, front, back, 0.001f), CVisConvex::SPLIT_BOTH);
        ASSERT_EQ(front.m_vertexCount, 4u);
        ASSERT_EQ(back.m_vertexCount, 4u);
        EXPECT_EQ(front.m_vertices[0], Vec3(0.25f, 0, 0));
        EXPECT_EQ(front.m_vertices[3], Vec3(0.25f, 1, 0));
        EXPECT_EQ(back.m_vertices[0], Vec3(0, 0, 0));
        EXPECT_EQ(back.m_vertices[1], Vec3(0.25f, 0, 0));
        EXPECT_EQ(front.m_edgeFlags, c.front);
        EXPECT_EQ(back.m_edgeFlags, c.back);
        // The pieces measure 0.75 and 0.25; a gap or an overlap between them would change the sum.
        EXPECT_NEAR(Area(front) + Area(back), 1.0f, 1e-5f);
    }
}

TEST(VisConvex, SplitAppendsToOutputs)
{
    // Each output already holds one corner, so the four corners of its half bring it to five.
    CVisConvex front = Polygon({Vec3(5, 5, 5)});
    CVisConvex back = Polygon({Vec3(6, 6, 6)}, 1);
    ASSERT_EQ(Square().Split(Vec4(1, 0, 0, -0.5f), front, back, 0.001f), CVisConvex::SPLIT_BOTH);
    EXPECT_EQ(front.m_vertexCount, 5u);
    EXPECT_EQ(back.m_vertexCount, 5u);
    EXPECT_EQ(front.m_vertices[0], Vec3(5, 5, 5));
    EXPECT_EQ(back.m_vertices[0], Vec3(6, 6, 6));
    // Bit 0 belongs to the corner that was there before; the flags of the appended corners must go
    // in above it.
    EXPECT_EQ(back.m_edgeFlags & 1u, 1u);
}

TEST(VisConvex, SplitOfSixteenCornersKeepsAtMostSixteenPerPiece)
{
    // A 16-gon cut just off one corner: the front piece gains two crossing
    // points and is capped at 16 corners; the back one is a triangle.
    CVisConvex c;
    for (unsigned i = 0; i < 16; ++i)
    {
        // The corners are 22.5 degrees apart, with corner 0 at x = 1 and its neighbours 1 and 15
        // at x = 0.924.
        const float a = float(i) * 6.2831853f / 16.0f;
        c.Add(Vec3(std::cos(a), std::sin(a), 0), 0);
    }
    CVisConvex front, back;
    // Front is x below 0.95, so only corner 0 lies behind. The front piece would need 15 + 2 = 17
    // corners and stops at 16; the back one has corner 0 and the two crossing points.
    ASSERT_EQ(c.Split(Vec4(-1, 0, 0, 0.95f), front, back, 0.001f), CVisConvex::SPLIT_BOTH);
    EXPECT_EQ(front.m_vertexCount, 16u);
    EXPECT_EQ(back.m_vertexCount, 3u);
}
} // namespace
