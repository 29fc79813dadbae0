// The polygon clipper: what is kept of a textured square against clip
// polygons of both windings, in place or not; the exact vertices of the
// walk (points on edges, crossings, their texture coordinates), degenerate
// inputs and polygons past the working copy's inline room.

#include "engine/vuriviru/VuriviruClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>

namespace
{
// Texture coordinates follow the position (u = mu = x / divisor, v = mv =
// y / divisor).
TVuriviruPoints Polygon(std::initializer_list<Vec2> corners, float divisor = 100)
{
    TVuriviruPoints points;
    // Since the texture coordinates are linear in the position, a vertex the clipper adds at a
    // crossing must obey the same formula: at x = 50 with divisor 100, u and mu are 0.5.
    for (const Vec2& c : corners)
        points.PushBack(CVuriviruPoint{c.x, c.y, c.x / divisor, c.y / divisor, c.x / divisor, c.y / divisor});
    return points;
}

// Sums the cross products of neighbouring corners and halves the result. The absolute value makes
// both windings equal. An empty polygon skips the loop, so there is no division by zero in the
// index.
float AbsArea(const TVuriviruPoints& polygon)
{
    float sum = 0.0f;
    for (uint32_t i = 0, n = polygon.Count(); i < n; ++i)
        sum += polygon[i].x * polygon[(i + 1) % n].y - polygon[(i + 1) % n].x * polygon[i].y;
    return std::fabs(sum) / 2;
}

TEST(VuriviruClip2D, KeepsThePartInsideWithItsTextureCoordinates)
{
    const TVuriviruPoints square = Polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    struct SCase
    {
        const char* name;
        TVuriviruPoints clip;
        bool inPlace;
        float area;
        // Smallest x that may remain: the right half of the square must have nothing left of 50.
        float minX;
    } cases[] = {
        {"two points keep nothing", Polygon({{50, 0}, {60, 0}}), false, 0, 0},
        {"right half, one winding", Polygon({{50, -10}, {150, -10}, {150, 110}, {50, 110}}), false, 5000, 50},
        {"right half, the other", Polygon({{50, 110}, {150, 110}, {150, -10}, {50, -10}}), false, 5000, 50},
        {"in place", Polygon({{50, -10}, {150, -10}, {150, 110}, {50, 110}}), true, 5000, 50},
        {"a corner triangle", Polygon({{0, 0}, {100, 0}, {0, 100}}), false, 5000, 0},
        {"wholly outside", Polygon({{200, 0}, {300, 0}, {300, 100}}), false, 0, 0},
    };
    for (SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The subject, copied afresh for each case because the in-place case overwrites it.
        TVuriviruPoints output = square;
        TVuriviruPoints other;
        // In place means that subject and result are the same array, so the clipper must not write
        // over vertices it has yet to read.
        TVuriviruPoints& target = c.inPlace ? output : other;
        Clip2D(output, c.clip, target);
        EXPECT_NEAR(AbsArea(target), c.area, 0.01f);
        if (c.area == 0)
        {
            // An area of 0 could also come from a leftover point or line, so the count is checked
            // too.
            EXPECT_EQ(target.Count(), 0u);
        }
        for (uint32_t i = 0; i < target.Count(); ++i)
        {
            const CVuriviruPoint& p = target[i];
            EXPECT_GE(p.x, c.minX - 1e-3f);
            EXPECT_NEAR(p.u, p.x / 100, 1e-5f);
            EXPECT_NEAR(p.v, p.y / 100, 1e-5f);
            EXPECT_NEAR(p.mu, p.x / 100, 1e-5f);
            EXPECT_NEAR(p.mv, p.y / 100, 1e-5f);
        }
    }
}

// Flattens the vertices into plain numbers so that two polygons are compared exactly, in order,
// and a mismatch is printed as values. A result that is not a number would equal nothing, itself
// included.
std::vector<float> Values(const TVuriviruPoints& polygon)
{
    std::vector<float> values;
    for (const CVuriviruPoint& p : polygon)
        values.insert(values.end(), {p.x, p.y, p.u, p.v, p.mu, p.mv});
    return values;
}

TVuriviruPoints Points(std::initializer_list<CVuriviruPoint> points)
{
    TVuriviruPoints polygon;
    for (const CVuriviruPoint& p : points)
        polygon.PushBack(p);
    return polygon;
}

TEST(VuriviruClip2D, TheWalkGivesExactlyTheseVertices)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Small whole numbers divided by 2 are exact in a float, which is what allows a comparison
    // without a tolerance.
    const TVuriviruPoints unit = Polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 2);
    const TVuriviruPoints big = Polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 2);
    const TVuriviruPoints square = Polygon({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, 2);
    struct SCase
    {
        const char* name;
        TVuriviruPoints subject;
        TVuriviruPoints clip;
        // The starting vertex, the order and doubled points all count. A vertex lying on an edge
        // after one outside appears twice, as the crossing and as itself, hence (0, 2) two times.
        // The cut corner follows x + y = 3, which meets the square at (2, 1) and (1, 2).
        TVuriviruPoints expected;
    } cases[] = {
        {"empty subject", TVuriviruPoints(), big, TVuriviruPoints()},
        {"clip of none", square, TVuriviruPoints(), TVuriviruPoints()},
        {"clip of one", square, Polygon({{0, 0}}, 2), TVuriviruPoints()},
        {"clip of two", square, Polygon({{-9, -9}, {9, 9}}, 2), TVuriviruPoints()},
        {"inside, from the same vertex", Polygon({{2, 1}, {3, 3}, {1, 3}}, 2), big,
         Polygon({{2, 1}, {3, 3}, {1, 3}}, 2)},
        {"outside", Polygon({{5, 5}, {6, 5}, {6, 6}}, 2), big, TVuriviruPoints()},
        {"unit square by itself", unit, unit, unit},
        {"unit square by itself wound clockwise", unit, Polygon({{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 2), unit},
        {"a vertex on an edge after one inside", Polygon({{0, 2}, {2, 1}, {2, 3}}, 2), big,
         Polygon({{0, 2}, {2, 1}, {2, 3}}, 2)},
        {"a vertex on an edge after one outside, twice", Polygon({{-2, 1}, {0, 2}, {2, 1}}, 2), big,
         Polygon({{0, 1}, {0, 2}, {0, 2}, {2, 1}}, 2)},
        {"a corner cut off", square, Polygon({{-1, -1}, {4, -1}, {-1, 4}}, 2),
         Points({{0, 0, 0, 0, 0, 0},
                 {2, 0, 1, 0, 1, 0},
                 {2, 1, 1, 0.5f, 1, 0.5f},
                 {1, 2, 0.5f, 1, 0.5f, 1},
                 {0, 2, 0, 1, 0, 1}})},
        {"a clip vertex not a number", square, Polygon({{-1, -1}, {nan, -1}, {-1, 4}}, 2), TVuriviruPoints()},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Holds a stale vertex beforehand, so the clipper has to clear its output even where
        // nothing is kept.
        TVuriviruPoints output = Polygon({{7, 7}}, 2);
        Clip2D(c.subject, c.clip, output);
        EXPECT_EQ(Values(output), Values(c.expected));
        // The same clip with subject and output in one array must give the identical vertices.
        TVuriviruPoints inPlace = c.subject;
        Clip2D(inPlace, c.clip, inPlace);
        EXPECT_EQ(Values(inPlace), Values(output)) << "in place";
    }
}

TEST(VuriviruClip2D, TheFirstThreeClipVerticesChooseTheWinding)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct SCase
    {
        const char* name;
        TVuriviruPoints clip;
        // True for a positive turn at the second vertex: (0, 0), (1, 0), (1, 1) gives 1 and the
        // clockwise order gives -1. False also covers what cannot be decided: a turn of 0, a value
        // that is not a number, for which ordered comparisons fail, and fewer than three vertices.
        // So false alone does not prove a clockwise polygon.
        bool forward;
    } cases[] = {
        {"counter-clockwise", Polygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), true},
        {"clockwise", Polygon({{0, 0}, {0, 1}, {1, 1}, {1, 0}}), false},
        {"first three in a line", Polygon({{0, 0}, {1, 0}, {2, 0}, {1, 1}}), false},
        {"not a number", Polygon({{0, 0}, {nan, 0}, {1, 1}}), false},
        {"two vertices", Polygon({{0, 0}, {1, 0}}), false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Clip2DWindsForward(c.clip), c.forward);
    }
}

// More vertices than the working copy holds inline: none is lost.
TEST(VuriviruClip2D, A200GonInsideKeepsEveryVertex)
{
    TVuriviruPoints gon;
    for (int i = 0; i < 200; ++i)
    {
        const double angle = 2.0 * 3.14159265358979 * i / 200;
        // A circle of radius 40 around (50, 50) reaches from 10 to 90 and so lies wholly inside
        // the square.
        const float x = float(50 + 40 * std::cos(angle));
        const float y = float(50 + 40 * std::sin(angle));
        gon.PushBack(CVuriviruPoint{x, y, x / 100, y / 100, x / 100, y / 100});
    }
    const TVuriviruPoints square = Polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    TVuriviruPoints output;
    Clip2D(gon, square, output);
    // Compared exactly: vertices inside pass through unchanged, from the same starting vertex.
    EXPECT_EQ(Values(output), Values(gon));
    // Cut by a line through its middle, the half keeps about 100 vertices.
    Clip2D(gon, Polygon({{0, 0}, {50, 0}, {50, 100}, {0, 100}}), output);
    // Vertices 51 to 149 lie left of x = 50, which makes 99, and the ends of the cut bring the
    // total to at least 100.
    EXPECT_GE(output.Count(), 100u);
    // The output was used for the first clip too, so a vertex left over from the right half would
    // fail here.
    for (const CVuriviruPoint& p : output)
        EXPECT_LE(p.x, 50.0f + 1e-4f);
}
} // namespace
