// The lightning's traces against level geometry in a physics world of fixed
// walls: the end trace cuts the bolt on the link it hits (and its strip ends
// after the hit's share of that link's samples), the start trace places the
// start effect on the nearest wall back from the middle, and a bolt of two
// nodes draws its one link whole.
#include "engine/effects/lightning/EntityLightning.h"

#include "engine/physics/PhysicsWorld.h"
#include "tests/engine/effects/LightningScene.h"
#include "tests/engine/physics/PhysicsEventsScene.h"
#include "tests/platform/havok/KitTestStart.h"
#include "tests/platform/havok/KitWorldScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using L = CEntityLightning;
using LightningTest::EntityLightning;

constexpr hkUint32 LevelStaticWord = 3; // EPL_LevelStatic, met by the lightning's traces

class LightningTraces : public EntityLightning
{
protected:
    void SetUp() override
    {
        EntityLightning::SetUp();
        ASSERT_TRUE(m_kit.Start());
        GPhysicsWorldHost.Install(m_host);
        ASSERT_TRUE(m_physics.Init());
        m_previous = GPhysicsWorld;
        GPhysicsWorld = &m_physics;
    }
    void TearDown() override
    {
        GPhysicsWorld = m_previous;
        for (hkpRigidBody* body : m_bodies)
            m_physics.RemoveEntity(body);
        m_physics.Shutdown();
        GPhysicsWorldHost.Reset();
        EXPECT_TRUE(m_kit.Stop());
        EntityLightning::TearDown();
    }
    // A fixed wall across the x axis, 1 m thick, centred at x.
    void AddWall(float x)
    {
        m_bodies.push_back(SKitScene::AddOwned(m_physics.m_world, new hkpBoxShape(hkVector4f(0.5f, 5.0f, 5.0f), 0.0f),
                                               hkVector4f(x, 0, 0), hkpMotion::MOTION_FIXED, LevelStaticWord, nullptr));
    }
    // A still bolt along x from 0 to length / 1.5 (its nodes on the axis),
    // drawn without background and arms.
    L& Bolt(float length, float segment, bool fromStart)
    {
        L& l = S().Make(Vec3(length / 1.5f, 0.0f, 0.0f),
                        [segment, fromStart](L& b)
                        {
                            b.SetEndNormal(-1.0f, 0.0f, 0.0f);
                            b.m_segmentLength = segment;
                            b.m_segmentMaxMoveDist = 0.0f;
                            b.m_movingTexWidth = 0.0f;
                            b.m_armSize = 0.0f;
                            b.m_startFxTraceGeometry = true;
                            b.m_endFxTraceGeometry = true;
                            b.m_endFxTraceGeometryFromStart = fromStart;
                        });
        S().Tick(l, 0.01f);
        return l;
    }

    CKitTestStart m_kit;
    CRecordingPhysicsHost m_host;
    CPhysicsWorld m_physics;
    CPhysicsWorld* m_previous = nullptr;
    std::vector<hkpRigidBody*> m_bodies;
};

TEST_F(LightningTraces, TheEndTraceCutsTheBoltOnTheLinkItHits)
{
    AddWall(1.5f); // faces at 1 and 2
    AddWall(5.3f); // its near face at 4.8
    L& l = Bolt(9.0f, 0.75f, false);
    const L::CLightning& bolt = *l.m_lightnings[0];
    const auto& nodes = bolt.m_nodes;
    ASSERT_EQ(nodes.Count(), 13u);

    // The link into node j crosses the wall's face at fraction f.
    unsigned j = 1;
    while (j < nodes.Count() && nodes[j].m_position.x < 4.8f)
        ++j;
    ASSERT_LT(j, nodes.Count());
    const float f = (4.8f - nodes[j - 1].m_position.x) / (nodes[j].m_position.x - nodes[j - 1].m_position.x);
    EXPECT_EQ(bolt.m_lastNode, int(j));
    EXPECT_NEAR(bolt.m_lastFraction, f, 1e-3f);
    EXPECT_NEAR(bolt.m_endFxPosition.x, 4.8f, 1e-3f);
    EXPECT_NEAR(bolt.m_endFxPosition.y, 0.0f, 1e-4f);
    // The start trace runs back from the middle and meets the first wall's
    // far face.
    EXPECT_NEAR(bolt.m_startFxPosition.x, 2.0f, 1e-3f);

    // Ten samples a whole link, the last one cut after floor(10 f).
    S().Draw(l);
    const unsigned points = 1 + 10 * (j - 1) + unsigned(std::floor(10.0f * bolt.m_lastFraction));
    EXPECT_EQ(S().LockedVertices(), 4 * (points - 1));
}

TEST_F(LightningTraces, TheEndTraceFromTheStartFindsTheFirstWallAndTwoNodesDrawWhole)
{
    AddWall(1.5f);
    AddWall(5.3f);
    L& fromStart = Bolt(9.0f, 0.75f, true);
    EXPECT_NEAR(fromStart.m_lightnings[0]->m_endFxPosition.x, 1.0f, 1e-3f) << "the first wall's near face";

    // Two nodes: the link is first and last, drawn whole.
    L& two = Bolt(9.0f, 0.0f, true);
    const L::CLightning& bolt = *two.m_lightnings[0];
    ASSERT_EQ(bolt.m_nodes.Count(), 2u);
    EXPECT_EQ(bolt.m_lastNode, 1);
    EXPECT_LT(bolt.m_lastFraction, 0.5f);
    S().Draw(two);
    EXPECT_EQ(S().LockedVertices(), 4u * 10u);
}
} // namespace
