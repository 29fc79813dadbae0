// The least polygon clipper: what is kept of a textured square against
// clip polygons of both windings, in place or not, and the texture
// coordinates of the points made on the clip edges.

#include "engine/vuriviru/VuriviruClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace
{
// Texture coordinates follow the position (u = mu = x / 100, v = mv = y / 100).
TVuriviruPoints Polygon(std::initializer_list<Vec2> corners)
{
    TVuriviruPoints points;
    for (const Vec2& c : corners)
        points.PushBack(CVuriviruPoint{c.x, c.y, c.x / 100, c.y / 100, c.x / 100, c.y / 100});
    return points;
}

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
        float minX;
    } cases[] = {
        {"two points clip nothing", Polygon({{50, 0}, {60, 0}}), false, 10000, 0},
        {"right half, one winding", Polygon({{50, -10}, {150, -10}, {150, 110}, {50, 110}}), false, 5000, 50},
        {"right half, the other", Polygon({{50, 110}, {150, 110}, {150, -10}, {50, -10}}), false, 5000, 50},
        {"in place", Polygon({{50, -10}, {150, -10}, {150, 110}, {50, 110}}), true, 5000, 50},
        {"a corner triangle", Polygon({{0, 0}, {100, 0}, {0, 100}}), false, 5000, 0},
        {"wholly outside", Polygon({{200, 0}, {300, 0}, {300, 100}}), false, 0, 0},
    };
    for (SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        TVuriviruPoints output = square;
        TVuriviruPoints other;
        TVuriviruPoints& target = c.inPlace ? output : other;
        Clip2D(output, c.clip, target);
        EXPECT_NEAR(AbsArea(target), c.area, 0.01f);
        if (c.area == 0)
            EXPECT_EQ(target.Count(), 0u);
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
} // namespace
