// Seeded sparks falling onto the sample level's floor (its top at z = 0) in
// an open part of the level bounce off it within the emitter's restitution
// range, most of them through the trace cache.
#include "engine/physics/PhysicsParticles.h"

#include "engine/physics/PhysicsWorld.h"
#include "tests/engine/world/SampleMapScene.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
class PhysicsParticlesSampleLevelTest : public CSampleMapScene
{
};

TEST_F(PhysicsParticlesSampleLevelTest, SeededSparksBounceOffTheFloorWithinTheRestitutionRange)
{
    ASSERT_EQ(GPhysicsWorld, &Physics());
    CPhysicsParticles sparks;
    sparks.m_restitutionMin = 0.1f;
    sparks.m_restitutionMax = 0.3f;
    const uint32_t startTotal = CPhysicsParticles::m_traceCacheSize.load();
    srand(7);
    constexpr int Count = 400;
    int bounced = 0;
    for (int i = 0; i < Count; ++i)
    {
        // A 2 x 2 patch around (-3, -3): a few dozen cache cells.
        SPhysicsParticle spark;
        const float x = -4.0f + 2.0f * float(rand() % 1000) / 1000.0f;
        const float y = -4.0f + 2.0f * float(rand() % 1000) / 1000.0f;
        spark.m_positions[0] = Vec3(x, y, 0.5f);
        spark.m_position = Vec3(x + 0.1f, y, -0.5f);
        spark.m_velocity = Vec3(1.0f, 0.0f, -10.0f);
        const float speed = spark.m_velocity.Length();
        sparks.UpdateParticle(spark, nullptr, 0, false, true, true, true);
        sparks.ValidateTraceCache(0);
        if (spark.m_velocity.z <= 0.0f)
            continue;
        ++bounced;
        const float after = spark.m_velocity.Length();
        EXPECT_GE(after, 0.1f * speed - 1e-3f);
        EXPECT_LE(after, 0.3f * speed + 1e-3f);
        EXPECT_NEAR(spark.m_positions[0].z, 0.0f, 1e-3f) << "the hit is on the floor";
        EXPECT_GT(spark.m_position.z, 0.0f);
    }
    EXPECT_EQ(bounced, Count);
    EXPECT_LT(sparks.GetTraceCacheCount(), 100u) << "most sparks took their plane from the cache";
    EXPECT_EQ(CPhysicsParticles::m_traceCacheSize.load() - startTotal, sparks.GetTraceCacheCount());
}
} // namespace
