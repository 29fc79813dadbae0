// The cable entity: its points along curves of the curves manager (spacing,
// directions, smoothed directions, a curve of fewer than two keys), the
// curve choice, the step counter and the world box of its tick.
#include "engine/reflection/CurvesManager.h"
#include "engine/world/EntityCable.h"
#include "engine/world/World.h"
#include "engine/world/WorldHost.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// World host whose clocks are all zero except the second one, which comes from m_realDelta. The
// tick test installs it so that every frame advances the cable's timer by the same known 0.2.
class CRealDelta final : public IWorldHost
{
public:
    SWorldClocks GetClocks() const override { return {0.0f, m_realDelta, 0.0f, 0.0f}; }
    void Unpause(uint32_t) override {}
    float m_realDelta = 0.2f;
};

class EntityCable : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The curves live in the global manager, not in the fixture, so they stay until deleted by
        // id. A curve that a test creates without the Curve helper is not in this list and has to
        // be deleted by that test.
        for (int id : m_curves)
            GCurvesManager.DeleteCurve(id);
    }
    // A polyline curve through the points.
    int Curve(std::initializer_list<Vec3> points)
    {
        const int id = GCurvesManager.CreateCurve3D(-1);
        for (const Vec3& p : points)
            GCurvesManager.AddNode3D(id, p, false, -1.0f);
        m_curves.push_back(id);
        return id;
    }

    CTestWorld m_world;
    std::vector<int> m_curves;
};

TEST_F(EntityCable, PointsFollowTheCurveAtTheSegmentLength)
{
    // The lengths are 1, 3 and about 2.83. The last case is diagonal and its length is no whole
    // number of segments (2.83 / 0.3 is about 9.4), so spacing measured along a single axis would
    // fail it.
    struct SCase
    {
        Vec3 end;
        float segment;
    } cases[] = {{{1.0f, 0.0f, 0.0f}, 0.25f}, {{0.0f, 3.0f, 0.0f}, 0.5f}, {{2.0f, 0.0f, 2.0f}, 0.3f}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.segment);
        CEntityCable cable;
        cable.m_segmentLength = c.segment;
        cable.SetCurve(Curve({Vec3(0.0f, 0.0f, 0.0f), c.end}));
        // Create returns the index of the last point, not the number of points, hence the + 1 in
        // the count check.
        const int last = cable.Create();
        const float length = c.end.Length();
        const Vec3 direction = c.end / length;
        ASSERT_EQ(last + 1, static_cast<int>(cable.m_points.Count()));
        // About one point per segment: the first at the start, then each
        // time the sampled chord length reaches a segment, up to within a
        // segment of the end.
        ASSERT_GE(last, 2);
        // The curve starts at the origin, so the length of the last position is the distance
        // covered. With a segment of 0.25 on a curve of length 1, less than 0.3 may be left
        // uncovered.
        EXPECT_LT(length - cable.m_points[static_cast<uint32_t>(last)].m_position.Length(), c.segment * 1.2f);
        EXPECT_EQ(cable.m_points[0].m_position, Vec3(0.0f, 0.0f, 0.0f));
        for (int i = 1; i <= last; ++i)
        {
            const CEntityCable::CPoint& p = cable.m_points[static_cast<uint32_t>(i)];
            const float gap = (p.m_position - cable.m_points[static_cast<uint32_t>(i - 1)].m_position).Length();
            // A point is placed at a sample of the curve, so a gap can overshoot the segment but
            // not fall short of it beyond rounding. For a segment of 0.5 the gap has to lie
            // between 0.4995 and 0.6.
            EXPECT_GE(gap, c.segment * 0.999f) << i;
            EXPECT_LT(gap, c.segment * 1.2f) << i;
            EXPECT_NEAR(Dot(p.m_direction, direction), 1.0f, 1e-4f) << i;
        }
        // The first point has no predecessor to take a direction from, so it shares that of the
        // second, bit for bit.
        EXPECT_EQ(cable.m_points[0].m_direction, cable.m_points[1].m_direction);
    }
}

TEST_F(EntityCable, InnerPointsSmoothTheirDirectionWithTheNeighbours)
{
    CEntityCable cable;
    cable.m_segmentLength = 0.5f;
    // The right angle at (2, 0, 0) makes neighbouring directions differ. On a straight curve the
    // weighted sum would equal the point's own direction and prove nothing.
    cable.SetCurve(Curve({Vec3(0.0f, 0.0f, 0.0f), Vec3(2.0f, 0.0f, 0.0f), Vec3(2.0f, 2.0f, 0.0f)}));
    const uint32_t count = static_cast<uint32_t>(cable.Create() + 1);
    ASSERT_GE(count, 6u);
    for (uint32_t i = 1; i + 1 < count; ++i)
    {
        const auto& p = cable.m_points;
        // The weights 1/2, 1/4 and 1/4 sum to one, and the result is not normalized: own and
        // previous direction (1, 0, 0) with next (0, 1, 0) give (0.75, 0.25, 0). The comparison
        // below is exact, so reordering these float operations can fail it by rounding alone.
        const Vec3 expected = p[i].m_direction * 0.5f + (p[i - 1].m_direction + p[i + 1].m_direction) * 0.25f;
        EXPECT_EQ(p[i].m_smoothedDirection, expected) << i;
    }
    EXPECT_EQ(cable.m_points[count - 1].m_smoothedDirection, Vec3(0.0f, 0.0f, 0.0f)) << "the ends are left alone";
}

TEST_F(EntityCable, CurvesOfFewerThanTwoKeysAndMissingCurves)
{
    CEntityCable cable;
    // A single key has no length to walk: the cable gets one point at the key itself, and the last
    // index is 0.
    cable.SetCurve(Curve({Vec3(1.0f, 2.0f, 3.0f)}));
    EXPECT_EQ(cable.Create(), 0);
    ASSERT_EQ(cable.m_points.Count(), 1u);
    EXPECT_EQ(cable.m_points[0].m_position, Vec3(1.0f, 2.0f, 3.0f));

    const int other = GCurvesManager.CreateCurveQuaternion(-1); // a curve of another kind
    for (int id : {-1, 123456, other})
    {
        SCOPED_TRACE(id);
        cable.SetCurve(id);
        EXPECT_TRUE(cable.m_curve.IsNull());
        // Zero is also the result for the one-key curve above, so the return value alone cannot
        // tell the two apart. The point count shows that the point from the earlier Create was
        // left in place.
        EXPECT_EQ(cable.Create(), 0) << "nothing happens without a curve";
        EXPECT_EQ(cable.m_points.Count(), 1u);
    }
    GCurvesManager.DeleteCurve(other);
}

TEST_F(EntityCable, TickStepsWhenTheTimerPassesThePeriodAndBoxesThePointsInTheWorld)
{
    CRealDelta clocks;
    // The global host refers to the local clocks from here on, which is why it is reset at the end
    // of the test, before they go out of scope.
    GWorldHost.Install(clocks);
    CEntityCable cable;
    EXPECT_EQ(cable.UsePostTransformTick(), 0);
    cable.Attach(m_world.Get());
    EXPECT_EQ(cable.UsePostTransformTick(), 2);
    cable.SetLocalTransform(Vec3(10.0f, 0.0f, 0.0f), Quaternion::FromAxisAngle(Vec3(0.0f, 0.0f, 1.0f), 1.5707963f));
    // Brings the world transform up to date before the first tick, which needs the turned and
    // moved position for its box.
    GTransformManager->UpdateResursive(cable.m_transformId);
    cable.SetCurve(Curve({Vec3(0.0f, 0.0f, 0.0f), Vec3(1.0f, 0.0f, 0.0f)}));
    cable.Create();

    // 0.2 s a frame: a step every third frame.
    const uint32_t steps[] = {0, 0, 1, 1, 1, 2, 2, 2, 3};
    for (uint32_t frame = 0; frame < 9; ++frame)
    {
        cable.PostTransformTickMT();
        EXPECT_EQ(cable.m_stepCounter, steps[frame]) << frame;
        EXPECT_TRUE(GTransformManager->IsDirty(cable.m_transformId)) << "the ticks run again next frame";
        // Updating between frames separates them: the dirty mark checked in the next round then
        // has to come from that round's tick.
        GTransformManager->UpdateResursive(cable.m_transformId);
    }
    // The points run along x locally; the box holds them turned and moved.
    const Quaternion turn = cable.GetWorldRotation();
    const Box box = cable.GetBoundingBox();
    const Vec3 first = turn.Rotate(cable.m_points[0].m_position) + Vec3(10.0f, 0.0f, 0.0f);
    const Vec3 last = turn.Rotate(cable.m_points[cable.m_points.Count() - 1].m_position) + Vec3(10.0f, 0.0f, 0.0f);
    // A quarter turn about z lays the local x extent along world y. Its sign depends on the
    // turning direction, hence fabs here and fmin and fmax for the box below.
    EXPECT_NEAR(std::fabs(last.y - first.y), cable.m_points[cable.m_points.Count() - 1].m_position.x, 1e-4f);
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_NEAR(box.min[axis], std::fmin(first[axis], last[axis]), 1e-4f) << axis;
        EXPECT_NEAR(box.max[axis], std::fmax(first[axis], last[axis]), 1e-4f) << axis;
    }
    cable.Detach(m_world.Get());
    GWorldHost.Reset();
}
} // namespace
