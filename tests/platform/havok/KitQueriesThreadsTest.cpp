// The kit world's queries asked from several threads at once.

#include "tests/platform/havok/KitQueriesWorld.h"

#include "platform/havok/KitQueries.h"

#include <thread>
#include <vector>

namespace
{
// Surveys one unchanging world of fixed boxes on the test thread, then on four threads at once,
// and expects the four lists to match the first. The threads share the world and the box pointers
// but write to separate lists.
TEST_F(KitQueries, QueriesFromSeveralThreadsAgreeWithOneThread)
{
    SKitScene::AddGround(m_world);
    std::vector<hkpRigidBody*> boxes;
    for (int i = 0; i < 16; ++i)
    {
        // Four by four at spacing 2, in three heights: box 6 stands at x = 2 * 2 - 3 = 1, y = 1 *
        // 2 - 3 = -1, z = 0.42.
        const hkVector4f position(hkReal(i % 4) * 2.0f - 3.0f, hkReal(i / 4) * 2.0f - 3.0f, 0.42f + hkReal(i % 3));
        boxes.push_back(SKitScene::Add(
            m_world, SKitScene::MakeBox(hkVector4f(0.4f, 0.4f, 0.4f), position, hkpMotion::MOTION_FIXED)));
    }
    // Nearest fractions and hit counts of a grid of rays, then the number of
    // closest points of each box.
    const auto survey = [&]
    {
        std::vector<hkReal> seen;
        for (int i = 0; i < 64; ++i)
        {
            const hkpWorldRayCastInput ray = Down(hkReal(i % 8) - 3.5f, hkReal(i / 8) - 3.5f);
            hkpWorldRayCastOutput output;
            m_world->castRay(ray, output);
            hkpAllRayHitCollector all;
            m_world->castRay(ray, all);
            seen.push_back(output.m_hitFraction);
            seen.push_back(hkReal(all.getNumHits()));
        }
        for (const hkpRigidBody* box : boxes)
        {
            hkpAllCdPointCollector points;
            m_world->getClosestPoints(box->getCollidable(), *m_world->getCollisionInput(), points);
            seen.push_back(hkReal(points.getNumHits()));
        }
        return seen;
    };
    const std::vector<hkReal> alone = survey();

    // Sized before the threads start: they hold references to its elements, which a growing vector
    // would move.
    std::vector<std::vector<hkReal>> together(4);
    std::vector<std::thread> threads;
    for (std::vector<hkReal>& result : together)
        threads.emplace_back([&] { result = survey(); });
    for (std::thread& thread : threads)
        thread.join();
    // Compared without a tolerance, 64 * 2 + 16 = 144 values a list.
    for (const std::vector<hkReal>& result : together)
        EXPECT_EQ(result, alone);
}
} // namespace
