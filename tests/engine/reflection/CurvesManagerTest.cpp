// The curves manager: the text cache, ids, operations by id and the
// once-per-frame recalculation of queued curves.
#include "engine/reflection/CurvesManager.h"
#include "tests/engine/reflection/CurveTestSupport.h"

#include <gtest/gtest.h>

namespace
{

// Has no use_x_as_time, so the parameter follows the length of the line: 0.5 gives (0.5,1) and 1
// gives (1,2).
const String kLine("<curve><node position='(0,0)'/><node position='(1,2)'/></curve>");
// Has a colour track only, which is enough for a colour curve to be accepted.
const String kColour("<curve_color><curve id='color'><node position='(0,1,0,0)'/></curve></curve_color>");

TEST(CurvesManager, EqualTextsShareOneCurve)
{
    CCurvesManager manager;
    const CCurve2DPtr first = manager.GetCurve2D(kLine);
    ASSERT_TRUE(first);
    // The second String is built anew from the characters, so the match is made by content.
    EXPECT_EQ(first.Get(), manager.GetCurve2D(String(kLine.c_str())).Get());
    EXPECT_EQ(first->m_samplesCount, 64);
    EXPECT_TRUE(VecNear(first->GetValue(0.5f, Vec2::ONE), Vec2(0.5f, 1), 1e-5f));
    // An empty or unreadable text gives a null pointer, so callers have to test the result before
    // using it.
    EXPECT_FALSE(manager.GetCurve2D(StringEmpty));
    EXPECT_FALSE(manager.GetCurveColor(StringEmpty));
    EXPECT_FALSE(manager.GetCurve2D(String("<curve")));
    const CCurveColorPtr colour = manager.GetCurveColor(kColour);
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour.Get(), manager.GetCurveColor(kColour).Get());
}

// The text alone is the key, not the kind asked for. A text first read as one kind yields null
// when asked for as the other, and that failed request must not replace or drop the entry.
TEST(CurvesManager, OneCacheServesBothKindsAndKeepsTheFirst)
{
    CCurvesManager manager;
    const String both("<curve/>");
    ASSERT_TRUE(manager.GetCurve2D(both));
    EXPECT_FALSE(manager.GetCurveColor(both));
    ASSERT_TRUE(manager.GetCurveColor(kColour));
    EXPECT_FALSE(manager.GetCurve2D(kColour));
    EXPECT_TRUE(manager.GetCurveColor(kColour)); // the entry stays
}

TEST(CurvesManager, IdsCountUpAndFailuresUseNone)
{
    CCurvesManager manager;
    // A sample count of -1 asks for the default, which the check on curve 0 below shows to be 64.
    EXPECT_EQ(manager.CreateCurve3D(-1), 0);
    EXPECT_EQ(manager.CreateCurve2D(String("<curve")), -1);
    EXPECT_EQ(manager.CreateCurveColor(StringEmpty), -1);
    EXPECT_EQ(manager.CreateCurveColor(String("<curve/>")), -1); // not a colour curve
    // Three requests failed since id 0 was given out, and the next id is still 1.
    EXPECT_EQ(manager.CreateCurve3D(32), 1);
    EXPECT_EQ(manager.CreateCurve2D(kLine), 2);
    // Creating from the same text again gives a new id for the same cached curve, so a change made
    // through id 2 is also seen through id 3.
    EXPECT_EQ(manager.CreateCurve2D(kLine), 3);
    EXPECT_EQ(manager.CreateCurveColor(kColour), 4);
    EXPECT_EQ(manager.CreateCurveQuaternion(-1), 5);

    EXPECT_EQ(manager.GetCurve3D(0)->m_samplesCount, 64);
    EXPECT_EQ(manager.GetCurve3D(1)->m_samplesCount, 32);
    EXPECT_EQ(manager.FindCurve(2).Get(), manager.FindCurve(3).Get());
    // Id 2 exists but holds a 2D curve; the typed lookup answers null instead of handing out the
    // wrong type.
    EXPECT_FALSE(manager.GetCurve3D(2)); // another kind
    EXPECT_FALSE(manager.FindCurve(99));
}

TEST(CurvesManager, ShutdownDropsEverythingButTheNumbering)
{
    CCurvesManager manager;
    manager.CreateCurve3D(-1);
    // Holding this pointer keeps the old curve alive past the shutdown, so its address cannot be
    // reused and the comparison of pointers below means something.
    const CCurve2DPtr cached = manager.GetCurve2D(kLine);
    manager.Shutdown();
    EXPECT_FALSE(manager.FindCurve(0));
    EXPECT_EQ(cached->GetRefCount(), 1); // only ours is left
    EXPECT_NE(manager.GetCurve2D(kLine).Get(), cached.Get());
    // Id 0 was used before the shutdown and is not given out again, so a stale id cannot reach a
    // newer curve.
    EXPECT_EQ(manager.CreateCurveQuaternion(-1), 1);
}

TEST(CurvesManager, DeletingAnIdKeepsTheCachedCurve)
{
    CCurvesManager manager;
    const int id = manager.CreateCurve2D(kLine);
    // A plain pointer kept for comparison only; it adds no reference, so it is the manager's cache
    // that keeps the curve alive after the id is deleted.
    const CCurve2D* curve = manager.GetCurve2D(kLine).Get();
    manager.DeleteCurve(id);
    // Deleting an id twice, or one that was never given out, has no effect.
    manager.DeleteCurve(id);
    manager.DeleteCurve(12345);
    EXPECT_FALSE(manager.FindCurve(id));
    const CCurve2DPtr again = manager.GetCurve2D(kLine);
    EXPECT_EQ(again.Get(), curve);
    EXPECT_TRUE(VecNear(again->GetValue(1.0f, Vec2::ONE), Vec2(1, 2), 1e-5f));
}

TEST(CurvesManager, QuaternionTrackByIdKeepsTheStoredOrder)
{
    CCurvesManager manager;
    const int id = manager.CreateCurveQuaternion(-1);
    const Quaternion q(0.8f, 0, 0, 0.6f);
    manager.AddNodeQuaternion(id, q, false);
    // With a single node the track returns that node at any parameter, with no rounding at all,
    // hence the zero tolerance.
    for (float t : {0.0f, 0.5f, 1.0f})
        EXPECT_TRUE(QuatNear(manager.GetValueQuaternion(id, t), q, 0.0f)) << t;

    const float h = std::sqrt(0.5f);
    const int timed = manager.CreateCurveQuaternion(9);
    manager.AddNodeQuaternionWithLengthPosition(timed, Quaternion(1, 0, 0, 0), 0.0f);
    manager.AddNodeQuaternionWithLengthPosition(timed, Quaternion(h, 0, 0, h), 1.0f);
    // Halfway between no turn and a quarter turn is an eighth turn, whose half angle is pi/8 =
    // 0.3926991. Plainly averaging the components would give 0.854 and 0.354 instead of 0.924 and
    // 0.383, so the blend has to keep unit length.
    EXPECT_TRUE(QuatNear(manager.GetValueQuaternion(timed, 0.5f),
                         Quaternion(std::cos(0.3926991f), 0, 0, std::sin(0.3926991f)), 1e-5f));
}

TEST(CurvesManager, PathBuiltById)
{
    CCurvesManager manager;
    const int id = manager.CreateCurve3D(11);
    manager.AddNode3D(id, Vec3(0, 0, 0), false, -1.0f);
    manager.AddNode3D(id, Vec3(5, 5, 0), false, -1.0f);
    manager.AddNode3D(id, Vec3(20, 0, 0), false, -1.0f);
    // Moves the middle node onto the x axis; the path is now a straight line of length 20, which
    // the numbers below rely on.
    manager.SetNode3D(id, 1, Vec3(5, 0, 0), false, -1.0f);
    // The parameter measures length, not nodes: half of 20 is x = 10, although the middle node
    // sits at x = 5.
    EXPECT_TRUE(VecNear(manager.GetValue3D(id, 0.5f), Vec3(10, 0, 0), 1e-4f));
    Vec3 ahead;
    // Returns the parameter reached: 4 units from the start of a path of 20 is 4 / 20 = 0.2.
    EXPECT_NEAR(manager.GetValueInDistance3D(id, 0.0f, 4.0f, ahead), 0.2f, 1e-5f);
    EXPECT_TRUE(VecNear(ahead, Vec3(4, 0, 0), 1e-4f));
    // The nearest point on the line is (15,0,0), and 15 / 20 = 0.75.
    EXPECT_NEAR(manager.GetDeltaFromNearestPoint3D(id, Vec3(15, 3, 0)), 0.75f, 1e-5f);
    EXPECT_TRUE(QuatNear(manager.GetTangentOrientation(id, 0.5f, Vec3(0, 0, 1)),
                         Quaternion(std::sqrt(0.5f), 0, 0, std::sqrt(0.5f)), 1e-5f));
    manager.MakeCurve3DSmooth(id, 1.0f, false);
    EXPECT_TRUE(manager.GetCurve3D(id)->m_nodes[1].m_isBezier);
}

TEST(CurvesManager, IdsWithoutACurveOfTheKindGiveDefaults)
{
    CCurvesManager manager;
    const int path = manager.CreateCurve3D(-1);
    manager.AddNode3D(path, Vec3(1, 1, 1), false, -1.0f);
    const int track = manager.CreateCurveQuaternion(-1);
    // Two ids without a curve and two whose curve is of another kind for some calls. Each call is
    // made only with ids it does not fit, so all of them have to fall back to a default.
    for (int id : {-1, 77, path, track})
    {
        const bool isPath = id == path;
        if (!isPath)
        {
            EXPECT_TRUE(VecNear(manager.GetValue3D(id, 0.5f), Vec3::ZERO, 0.0f)) << id;
            // Starts away from zero to show that the result is overwritten even when there is no
            // path.
            Vec3 result(5, 5, 5);
            EXPECT_EQ(manager.GetValueInDistance3D(id, 0.5f, 1.0f, result), 1.0f) << id;
            EXPECT_TRUE(VecNear(result, Vec3::ZERO, 0.0f)) << id;
            EXPECT_EQ(manager.GetDeltaFromNearestPoint3D(id, Vec3::ONE), 0.0f) << id;
            EXPECT_TRUE(QuatNear(manager.GetTangentOrientation(id, 0.5f, Vec3(0, 0, 1)), Quaternion::Identity(), 0.0f));
            // These calls return nothing; the node counts after the loop show that they left the
            // other curves alone.
            manager.AddNode3D(id, Vec3::ONE, false, -1.0f);
            manager.SetNode3D(id, 0, Vec3::ONE, false, -1.0f);
            manager.MakeCurve3DSmooth(id, 1.0f, true);
            manager.DrawCurve3D(id, Vec3::ZERO, 0);
        }
        EXPECT_TRUE(VecNear(manager.GetValue2D(id, 0.5f), Vec2::ZERO, 0.0f)) << id;
        if (id != track)
        {
            EXPECT_TRUE(QuatNear(manager.GetValueQuaternion(id, 0.5f), Quaternion::Identity(), 0.0f)) << id;
            manager.AddNodeQuaternion(id, Quaternion::Identity(), false);
        }
    }
    EXPECT_EQ(manager.GetCurve3D(path)->m_nodes.Count(), 1u);
    EXPECT_TRUE(manager.FindCurve(track)->Empty());
}

// --- Recalculation lists ---

struct CurvesManagerLists : ::testing::Test
{
    CCurvesManager manager;
    CCurve2D line2D{8};
    CCurve3D line3D{8};
    CCurve4D line4D{8};

    void SetUp() override
    {
        line2D.AddNode(Vec2(0, 0), false, -1.0f);
        line2D.AddNode(Vec2(1, 0), false, -1.0f);
        line3D.AddNode(Vec3(0, 0, 0), false, -1.0f);
        line3D.AddNode(Vec3(0, 1, 0), false, -1.0f);
        line4D.AddNode(Vec4(0, 0, 0, 0), false, -1.0f);
        line4D.AddNode(Vec4(0, 0, 0, 1), false, -1.0f);
    }
    // Calculated since the last change.
    template <class TCurve>
    static bool Current(const TCurve& curve)
    {
        // Both conditions are needed for a usable table; 8 is the sample count that all curves of
        // these tests are built with.
        return curve.m_version == curve.m_calculatedVersion && curve.m_calculated.Count() == 8;
    }
};

TEST_F(CurvesManagerLists, QueuedCurvesAreRecalculatedWithUnitWeights)
{
    manager.AddDirtyCurve(&line4D);
    manager.AddDirtyCurve(&line3D);
    manager.AddDirtyCurve(&line2D);
    // A null curve is ignored, so callers need not test before queuing.
    manager.AddDirtyCurve(static_cast<CCurve2D*>(nullptr));
    manager.UpdateDirtyCurves();
    EXPECT_TRUE(Current(line2D));
    EXPECT_TRUE(Current(line3D));
    EXPECT_TRUE(Current(line4D));
    EXPECT_TRUE(VecNear(line3D.m_lengthScale, Vec3::ONE, 0.0f));
    // The last of the 8 samples lies exactly on the last node.
    EXPECT_TRUE(VecNear(line2D.m_calculated[7].m_value, Vec2(1, 0), 0.0f));
}

TEST_F(CurvesManagerLists, QueuingTwiceQueuesOnce)
{
    for (int k = 0; k < 3; ++k)
        manager.AddDirtyCurve(&line2D);
    // If the curve had been queued three times, two entries would remain and the update would
    // calculate it.
    manager.RemoveDirtyCurve(&line2D); // one removal empties the queue
    manager.UpdateDirtyCurves();
    EXPECT_FALSE(Current(line2D));
}

TEST_F(CurvesManagerLists, UnchangedCurvesAreSkipped)
{
    // Calculates with the same unit weights as the update, so neither the nodes nor the weights
    // give it a reason to calculate again.
    line3D.GetValue(0.5f, Vec3::ONE);
    line3D.m_calculated[3].m_value = Vec3(9, 9, 9); // a recalculation would overwrite it
    manager.AddDirtyCurve(&line3D);
    manager.UpdateDirtyCurves();
    EXPECT_TRUE(VecNear(line3D.m_calculated[3].m_value, Vec3(9, 9, 9), 0.0f));
}

TEST_F(CurvesManagerLists, UpdateEmptiesTheLists)
{
    manager.AddDirtyCurve(&line2D);
    manager.UpdateDirtyCurves();
    // The change comes after the list was emptied, so the second update does not see it: a curve
    // has to be queued again after each change.
    line2D.AddNode(Vec2(2, 0), false, -1.0f);
    manager.UpdateDirtyCurves();
    EXPECT_FALSE(Current(line2D));
}

TEST_F(CurvesManagerLists, RemovingOneLeavesTheOthersQueued)
{
    CCurve2D third(8);
    third.AddNode(Vec2(0, 0), false, -1.0f);
    third.AddNode(Vec2(0, 1), false, -1.0f);
    CCurve2D second(third);
    manager.AddDirtyCurve(&line2D);
    manager.AddDirtyCurve(&second);
    manager.AddDirtyCurve(&third);
    // Removes the first of three entries, then repeats the removal and tries null; neither may
    // cost one of the remaining curves its place.
    manager.RemoveDirtyCurve(&line2D);
    manager.RemoveDirtyCurve(&line2D);
    manager.RemoveDirtyCurve(static_cast<CCurve2D*>(nullptr));
    manager.UpdateDirtyCurves();
    EXPECT_FALSE(Current(line2D));
    EXPECT_TRUE(Current(second));
    EXPECT_TRUE(Current(third));
}

TEST(CurvesManagerGlobal, DestroyedCurvesLeaveTheLists)
{
    for (int kind = 0; kind < 3; ++kind)
    {
        ICurvePtr curve;
        if (kind == 0)
            GCurvesManager.AddDirtyCurve(dynamic_cast<CCurve2D*>((curve = new CCurve2D()).Get()));
        else if (kind == 1)
            GCurvesManager.AddDirtyCurve(dynamic_cast<CCurve3D*>((curve = new CCurve3D()).Get()));
        else
            GCurvesManager.AddDirtyCurve(dynamic_cast<CCurve4D*>((curve = new CCurve4D()).Get()));
        // Drops the only counted reference. The queue keeps none of its own, so the curve's
        // destruction has to take it off the list.
        curve = nullptr; // freed while queued
    }
    GCurvesManager.UpdateDirtyCurves(); // would touch freed curves otherwise
}

} // namespace
