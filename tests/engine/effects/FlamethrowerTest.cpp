// The flamethrower over a test world: the chain that trails a moving muzzle
// (node 0 on it, every segment its fixed length), the emitter's one spawn
// curve, both branches of the rows-to-quaternion step, the refused short
// chains, and the trace against fixed walls in a physics world.
#include "engine/effects/particles/Flamethrower.h"

#include "engine/effects/particles/ParticleEmitter.h"
#include "engine/physics/PhysicsContactInfo.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/reflection/CurvesManager.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/world/WorldHost.h"
#include "tests/engine/physics/PhysicsEventsScene.h"
#include "tests/engine/world/WorldStepClock.h"
#include "tests/platform/havok/KitTestStart.h"
#include "tests/platform/havok/KitWorldScene.h"
#include "tests/support/GlobalStateTest.h"
#include "tests/support/TestWorld.h"
#include "tests/support/WarningLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using F = CFlamethrower;

// Drives the one shared flamethrower instance with a skinned mesh as its muzzle. MoveMuzzle sets
// the mesh's transform, Initialize seeds a straight chain of nodes from it, Update lets the chain
// follow, and the static accessors and TraceS read it back. The instance, GWorldHost and the curve
// manager are global, so each test has to leave them as it found them. A second fixture further
// down adds a physics world for the tests that need walls.
class Flamethrower : public CGlobalStateTest
{
protected:
    void SetUp() override
    {
        CGlobalStateTest::SetUp();
        m_clocks.m_delta = 0.25f;
        GWorldHost.Install(m_clocks);
        m_mesh.Attach(m_world.Get());
    }
    void TearDown() override
    {
        // The instance keeps the mesh pointer it was given, so it is shut down before the mesh and
        // the emitter are detached.
        F::GetInstance()->Shutdown();
        // Only the spawn curve test attaches the emitter.
        if (m_emitter.IsAttached())
            m_emitter.Detach(GWorld);
        m_mesh.Detach(GWorld);
        GWorldHost.Reset();
        CGlobalStateTest::TearDown();
    }
    void MoveMuzzle(const Vec3& position)
    {
        m_mesh.SetLocalPosition(position);
        // Without this the mesh's world transform would still be the one from before the move.
        GTransformManager->UpdateResursive(m_mesh.m_transformId);
    }

    CTestWorld m_world;
    CWorldStepClock m_clocks;
    CEntitySkinnedMesh m_mesh;
    CEntityParticleEmitter m_emitter;
};

TEST_F(Flamethrower, TheChainTrailsTheMuzzleWithFixedSegments)
{
    F& f = *F::GetInstance();
    MoveMuzzle(Vec3(1, 2, 3));
    // Nine nodes over a length of 4 make eight segments of 0.5, so node 8 starts at y = 2 + 8 ×
    // 0.5 = 6.
    f.Initialize(&m_mesh, nullptr, 9, 4.0f, 1.0f, 2.0f);
    ASSERT_EQ(F::GetSize(), 9);
    EXPECT_EQ(F::GetPositionGlobal(8), Vec3(1, 6, 3)) << "seeded along +Y of the mesh";

    // The moves cover a muzzle at rest, a step shorter than a segment, jumps far longer than the
    // whole chain, and a repeated position where the muzzle does not move at all.
    const Vec3 moves[] = {{1, 2, 3}, {1.1f, 2, 3}, {30, -5, 3}, {-40, 0, 10}, {-40, 0, 10}, {0, 0, 0}};
    bool bent = false;
    for (const Vec3& muzzle : moves)
    {
        MoveMuzzle(muzzle);
        f.Update();
        const Vec3 start = F::StartPosS();
        EXPECT_NEAR((start - muzzle).Length(), 0.0f, 1e-4f) << muzzle.x;
        for (int i = 1; i < 9; ++i)
            EXPECT_NEAR((F::GetPositionGlobal(i) - F::GetPositionGlobal(i - 1)).Length(), 0.5f, 1e-4f)
                << muzzle.x << " segment " << i;
        // One lagging move is enough. While the muzzle rests on its seed position the chain is
        // straight and both x values agree, so the flag is gathered over all the moves.
        bent = bent || std::fabs(F::GetPositionGlobal(8).x - muzzle.x) > 0.01f;
        // No segment follows the last bone, and its rotation stays the identity (w comes first).
        // Bone 0 stays at zero while the muzzle travels, so m_position is not a world position;
        // GetPositionGlobal gives that.
        EXPECT_EQ(f.m_bones[8].m_rotation, Quaternion(1, 0, 0, 0));
        EXPECT_EQ(f.m_bones[0].m_position, Vec3(0, 0, 0));
    }
    EXPECT_TRUE(bent) << "the far end lags behind a fast muzzle";
}

TEST_F(Flamethrower, OneSpawnCurvePerEmitter)
{
    m_emitter.Attach(m_world.Get());
    F& f = *F::GetInstance();
    f.Initialize(&m_mesh, &m_emitter, 5, 2.0f, 1.0f, 1.0f);
    f.Update();
    // The id is saved because the next Update replaces it in the emitter.
    const int first = m_emitter.m_spawnPathId;
    ASSERT_GE(first, 0);
    f.Update();
    const int second = m_emitter.m_spawnPathId;
    EXPECT_NE(second, first);
    EXPECT_FALSE(GCurvesManager.FindCurve(first)) << "the previous curve is deleted";
    ASSERT_TRUE(GCurvesManager.GetCurve3D(second));
    EXPECT_EQ(GCurvesManager.GetCurve3D(second)->m_nodes.Count(), 5u) << "a node per bone";
    // The latest curve is still registered in the global manager, so the test removes it itself.
    GCurvesManager.DeleteCurve(second);
}

TEST_F(Flamethrower, RowsToQuaternion)
{
    // Both cosine and sine of 45°, the half angle of a quarter turn.
    const float h = std::sqrt(0.5f);
    // The identity and the quarter turn have a positive trace (3 and 1), so w can be found from
    // it. Each half turn has trace -1, which makes w zero, and the result must come from the
    // diagonal instead. In the X+Y case the two largest diagonal entries tie at 0, yet x and y
    // must both come out as h.
    const struct
    {
        const char* name;
        float rows[3][3];
        Quaternion expected;
    } cases[] = {
        {"identity", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {1, 0, 0, 0}},
        {"quarter turn", {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}, {h, 0, 0, -h}},
        {"half turn about X", {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {0, 1, 0, 0}},
        {"half turn about Y", {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}, {0, 0, 1, 0}},
        {"half turn about Z", {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}, {0, 0, 0, 1}},
        {"half turn about X+Y", {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {0, h, h, 0}},
    };
    for (const auto& c : cases)
    {
        // A quaternion and its negative are the same rotation, but comparing each component pins
        // the sign as well.
        const Quaternion q = F::RowsToQuaternion(c.rows);
        EXPECT_NEAR(q.w, c.expected.w, 1e-5f) << c.name;
        EXPECT_NEAR(q.x, c.expected.x, 1e-5f) << c.name;
        EXPECT_NEAR(q.y, c.expected.y, 1e-5f) << c.name;
        EXPECT_NEAR(q.z, c.expected.z, 1e-5f) << c.name;
    }
}

TEST_F(Flamethrower, ShortChainsAreRefused)
{
    F& f = *F::GetInstance();
    // A chain needs a mesh and at least three nodes; the last row is the smallest one accepted.
    const struct
    {
        int nodes;
        bool mesh;
        int size;
    } cases[] = {{1, true, 0}, {2, true, 0}, {0, true, 0}, {3, false, 0}, {3, true, 3}};
    for (const auto& c : cases)
    {
        // A valid chain of four comes first, so a size of 0 afterwards proves that a refusal also
        // drops the previous chain.
        f.Initialize(&m_mesh, nullptr, 4, 1.0f, 1.0f, 1.0f);
        // Opened after the valid call, so it counts only the warnings of the call under test: one
        // for each refusal.
        CWarningLog log;
        F::InitializeS(c.mesh ? &m_mesh : nullptr, nullptr, c.nodes, 2.0f, 1.0f, 1.0f);
        EXPECT_EQ(F::GetSize(), c.size) << c.nodes;
        EXPECT_EQ(log.m_lines.size(), c.size ? 0u : 1u) << c.nodes;
        EXPECT_EQ(f.m_mesh, c.size ? &m_mesh : nullptr) << c.nodes;
        f.Update(); // inactive or not, nothing breaks
        // The sevens are markers that show whether the trace wrote to its outputs.
        Vec3 position(7, 7, 7), direction(7, 7, 7);
        const CPhysicsContactInfo contact = F::TraceS(position, direction);
        EXPECT_FALSE(contact.m_hit);
        if (!c.size)
        {
            EXPECT_EQ(position, Vec3(7, 7, 7)) << "an inactive chain reports nothing";
        }
    }
}

constexpr hkUint32 LevelStaticWord = 3; // met by the flame's traces

// Starts the physics kit and a world of its own, and points GPhysicsWorld at that world only after
// Init has succeeded. Teardown goes backwards and ends with the base fixture, which still needs
// its own world.
class FlamethrowerTraces : public Flamethrower
{
protected:
    void SetUp() override
    {
        Flamethrower::SetUp();
        ASSERT_TRUE(m_kit.Start());
        GPhysicsWorldHost.Install(m_host);
        ASSERT_TRUE(m_physics.Init());
        GPhysicsWorld = &m_physics;
    }
    void TearDown() override
    {
        // The global goes back to the test world's physics before this world shuts down, so the
        // base teardown never meets a closed one.
        GPhysicsWorld = &m_world->m_physicsWorld;
        for (hkpRigidBody* body : m_bodies)
            m_physics.RemoveEntity(body);
        m_physics.Shutdown();
        GPhysicsWorldHost.Reset();
        EXPECT_TRUE(m_kit.Stop());
        Flamethrower::TearDown();
    }
    // A fixed wall across the y axis, 0.2 m thick, centred at y.
    void AddWall(float y)
    {
        // The shape takes half extents and a zero convex radius, so a wall at 3.5 fills y from 3.4
        // to 3.6. The body is recorded so that it can be removed later.
        m_bodies.push_back(SKitScene::AddOwned(m_physics.m_world, new hkpBoxShape(hkVector4f(5.0f, 0.1f, 5.0f), 0.0f),
                                               hkVector4f(0, y, 0), hkpMotion::MOTION_FIXED, LevelStaticWord, nullptr));
    }

    CKitTestStart m_kit;
    CRecordingPhysicsHost m_host;
    CPhysicsWorld m_physics;
    std::vector<hkpRigidBody*> m_bodies;
};

TEST_F(FlamethrowerTraces, AHitReportsTheSegmentBeforeIt)
{
    // Nine nodes along +Y from the origin, 1 m apart.
    const struct
    {
        float wall; // none when 0
        bool hit;
        float reportedY; // the reported segment's start
    } cases[] = {
        {0.0f, false, 6.0f}, // no hit: the segment before the last
        {7.5f, true, 6.0f},  // a hit on the last segment: the one before it
        {3.5f, true, 3.0f},  // segment 4 (node 3 to node 4): reported from node 3
        {0.5f, true, 0.0f},  // the first segment
    };
    for (const auto& c : cases)
    {
        for (hkpRigidBody* body : m_bodies)
            m_physics.RemoveEntity(body);
        // Emptied along with the removal, or TearDown would remove the same bodies again.
        m_bodies.clear();
        if (c.wall != 0.0f)
            AddWall(c.wall);
        // Length 8 over eight segments gives 1 m each. No Update follows, so the chain stays as
        // seeded and the direction is +Y in every case.
        F::InitializeS(&m_mesh, nullptr, 9, 8.0f, 1.0f, 1.0f);
        Vec3 position(0, 0, 0), direction(0, 0, 0);
        const CPhysicsContactInfo contact = F::TraceS(position, direction);
        EXPECT_EQ(contact.m_hit, c.hit) << c.wall;
        EXPECT_NEAR(position.y, c.reportedY, 1e-4f) << c.wall;
        EXPECT_NEAR(direction.y, 1.0f, 1e-5f) << c.wall;
    }
}
} // namespace
