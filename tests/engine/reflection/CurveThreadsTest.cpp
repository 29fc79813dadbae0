// Worker threads sample curves with GetValueMT while the main thread has
// brought them up to date: the sampler only reads, so any number of threads
// get the main thread's answers (ThreadSanitizer runs this).
#include "engine/reflection/CurveColor.h"
#include "engine/reflection/CurvesManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{

constexpr int kParameters = 257;
constexpr int kThreads = 4;
constexpr int kRounds = 20;

// Runs from -0.1 at k = 0 to 1.1 at k = 256, so the samples overshoot both ends and lie about
// 0.0047 apart.
float Parameter(int k) { return -0.1f + 1.2f * static_cast<float>(k) / (kParameters - 1); }

TEST(CurveThreads, WorkersSampleQueuedCurvesAsTheMainThreadDoes)
{
    CCurvesManager manager;
    CCurve2D steps(64);
    steps.SetUseXAsTime(true);
    steps.AddNode(Vec2(0, 0), false, -1.0f);
    // This node and the next share x = 0.5 and this one is a break, so the workers also sample
    // across a jump in y from 0 to 1.
    steps.AddNode(Vec2(0.5f, 0), true, -1.0f);
    steps.AddNode(Vec2(0.5f, 1), false, true, true, Vec2::ZERO, Vec2(0.2f, 0.5f), -1.0f);
    steps.AddNode(Vec2(1, 2), false, false, false, Vec2(-0.1f, 0), Vec2::ZERO, -1.0f);
    CCurve3D path(128);
    path.AddNode(Vec3(0, 0, 0), false, -1.0f);
    path.AddNode(Vec3(10, 5, 0), false, -1.0f);
    path.AddNode(Vec3(20, 0, 3), false, -1.0f);
    path.MakeSmooth(1.0f, false);
    CCurveQuaternion turn(32);
    turn.AddNode(Vec4(0, 0, 0, 1), false, 0.0f);
    turn.AddNode(Vec4(0, 0.6f, 0, 0.8f), false, 1.0f);
    CCurveColor colour;
    ASSERT_TRUE(colour.SetFromString(String("<curve_color><curve id='color'><node position='(0,0,0,0)'/>"
                                            "<node position='(1,1,0.5,0)'/></curve><curve id='alpha'>"
                                            "<node position='(0,1)'/><node position='(1,0)'/></curve></curve_color>")));

    // The frame's main-thread step: queue, then bring everything up to date.
    manager.AddDirtyCurve(&steps);
    manager.AddDirtyCurve(&path);
    manager.AddDirtyCurve(colour.m_colorCurve.Get());
    manager.AddDirtyCurve(colour.m_alphaCurve.Get());
    // Has to run after the last change to the queued curves and before the first GetValueMT, which
    // reads the calculated tables without bringing them up to date.
    manager.UpdateDirtyCurves();
    // The rotation curve was not queued, so it is calculated directly, with the same unit weights
    // that GetValueMT gets below.
    turn.CalculateIfChanged(Vec4::ONE);

    struct SExpected
    {
        Vec2 step;
        Vec3 point;
        Vec4 rotation, colour;
    };
    std::vector<SExpected> expected(kParameters);
    // The answers come from the same sampler, run here before any worker exists, so the workers
    // can compare with == and need no tolerance.
    for (int k = 0; k < kParameters; ++k)
    {
        const float t = Parameter(k);
        expected[k] = {steps.GetValueMT(t, Vec2::ONE), path.GetValueMT(t, Vec3::ONE), turn.GetValueMT(t, Vec4::ONE),
                       colour.GetValueMT(t)};
    }

    std::atomic<int> mismatches{0};
    // Through const references the workers can call only const methods of the curves.
    const CCurve2D& sharedSteps = steps;
    const CCurve3D& sharedPath = path;
    const CCurveQuaternion& sharedTurn = turn;
    const CCurveColor& sharedColour = colour;
    std::vector<std::thread> workers;
    for (int w = 0; w < kThreads; ++w)
    {
        // w is copied because the loop changes it while the thread runs; everything else is shared
        // by reference and has to outlive the threads.
        workers.emplace_back(
            [&, w]
            {
                for (int round = 0; round < kRounds; ++round)
                {
                    for (int j = 0; j < kParameters; ++j)
                    {
                        // Each worker starts 31 entries after the one before, so worker 3 begins
                        // at 93 and wraps from 256 to 0. A round still covers all 257 parameters,
                        // while the threads tend to read different places at the same moment.
                        const int k = (j + w * 31) % kParameters;
                        const float t = Parameter(k);
                        const bool same = sharedSteps.GetValueMT(t, Vec2::ONE) == expected[k].step &&
                                          sharedPath.GetValueMT(t, Vec3::ONE) == expected[k].point &&
                                          sharedTurn.GetValueMT(t, Vec4::ONE) == expected[k].rotation &&
                                          sharedColour.GetValueMT(t) == expected[k].colour;
                        if (!same)
                            mismatches.fetch_add(1);
                    }
                }
            });
    }
    // All workers must be done before the count is read and before the curves they refer to go out
    // of scope.
    for (std::thread& worker : workers)
        worker.join();
    EXPECT_EQ(mismatches.load(), 0);
}

} // namespace
