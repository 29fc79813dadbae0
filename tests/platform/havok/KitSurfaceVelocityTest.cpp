// The surface velocity util: a box resting on a fixed slab whose surface
// moves is carried at the surface's speed along the slab, whichever body
// entered the world first; once the util goes, friction stops the box. The
// util hears its body's contacts, and a deleted body detaches it.
#include "platform/havok/KitSurfaceVelocity.h"
#include "platform/havok/KitWorld.h"
#include "tests/platform/havok/KitTestStart.h"
#include "tests/platform/havok/KitWorldScene.h"

#include <gtest/gtest.h>

namespace
{
// Builds a small world for each check, ties a surface velocity util to a fixed body, steps, then
// reads the box's velocity and position back. SKitScene::Add gives the caller's reference to the
// world, so the raw body pointers stay good until the world is released. The util's reference
// stays with the test, which drops it by hand. CKitTest fails a test that leaves a kit block held,
// so each world, util and unadded body has to be released.
class KitSurfaceVelocity : public CKitTest
{
};

// Counts the callbacks a subclass may take over.
class CCountingUtil : public hkpSurfaceVelocityUtil
{
public:
    using hkpSurfaceVelocityUtil::hkpSurfaceVelocityUtil;
    // Neither override calls the base version, so the carrying expected below has to come about
    // without it.
    void contactPointAddedCallback(hkpContactPointAddedEvent&) override { ++m_added; }
    void contactProcessCallback(hkpContactProcessEvent&) override { ++m_processed; }
    int m_added = 0;
    int m_processed = 0;
};

TEST_F(KitSurfaceVelocity, ABoxOnTheSlabIsCarriedAlongItAndStopsOnceTheUtilGoes)
{
    struct SCase
    {
        const char* what;
        bool slabFirst;
        hkVector4f velocity;
        hkVector4f carried; // the part along the slab
    };
    // The last row has a part along the slab's normal, z. Only y is expected to carry: (0, -1,
    // 0.8) gives (0, -1, 0), and the box keeps its height.
    const SCase cases[] = {
        {"slab added first", true, hkVector4f(1.5f, 0, 0), hkVector4f(1.5f, 0, 0)},
        {"box added first", false, hkVector4f(1.5f, 0, 0), hkVector4f(1.5f, 0, 0)},
        {"a velocity off the slab's plane", true, hkVector4f(0, -1.0f, 0.8f), hkVector4f(0, -1.0f, 0)},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        hkpWorld* world = new hkpWorld(SKitScene::Cinfo());
        // Half thickness 0.5 centred at z -0.5 puts the top at 0, where the box starts in touch.
        // Two seconds at 1.5 move it about 3, well inside the slab's half width of 6.
        hkpRigidBody* slab =
            SKitScene::MakeBox(hkVector4f(6, 6, 0.5f), hkVector4f(0, 0, -0.5f), hkpMotion::MOTION_FIXED);
        hkpRigidBody* box =
            SKitScene::MakeBox(hkVector4f(0.5f, 0.5f, 0.5f), hkVector4f(0, 0, 0.5f), hkpMotion::MOTION_DYNAMIC);
        SKitScene::Add(world, c.slabFirst ? slab : box);
        SKitScene::Add(world, c.slabFirst ? box : slab);
        CCountingUtil* util = new CCountingUtil(slab, c.velocity);
        EXPECT_TRUE(util->getSurfaceVelocity().equals3(c.velocity, 0.0f));

        // The first second brings the box up to speed. The next 60 steps of 1/60 s make one
        // second, so the distance moved can be compared with the velocity itself.
        SKitScene::Step(world, 60);
        const hkVector4f start = box->getPosition();
        SKitScene::Step(world, 60);
        hkVector4f moved;
        moved.setSub(box->getPosition(), start);
        EXPECT_TRUE(box->getLinearVelocity().equals3(c.carried, 0.05f));
        EXPECT_TRUE(moved.equals3(c.carried, 0.05f)) << "one second's travel";
        EXPECT_NEAR(box->getPosition()(2), 0.5f, 0.05f);
        EXPECT_GT(util->m_added, 0);
        EXPECT_GT(util->m_processed, 60);

        util->removeReference();
        SKitScene::Step(world, 60);
        EXPECT_LT(box->getLinearVelocity().length3(), 0.01f);
        world->removeReference();
    }
}

TEST_F(KitSurfaceVelocity, ANewVelocityTakesOverAndZeroStopsTheCarrying)
{
    hkpWorld* world = new hkpWorld(SKitScene::Cinfo());
    hkpRigidBody* slab = SKitScene::AddGround(world);
    hkpRigidBody* box = SKitScene::Add(
        world, SKitScene::MakeBox(hkVector4f(0.5f, 0.5f, 0.5f), hkVector4f(0, 0, 0.5f), hkpMotion::MOTION_DYNAMIC));
    auto* util = new hkpSurfaceVelocityUtil(slab, hkVector4f(1, 0, 0));
    SKitScene::Step(world, 60);
    util->setSurfaceVelocity(hkVector4f(0, 2, 0));
    SKitScene::Step(world, 90);
    EXPECT_TRUE(box->getLinearVelocity().equals3(hkVector4f(0, 2, 0), 0.05f));
    // The util stays attached here, so it is the zero velocity that stops the box, not the util's
    // end.
    util->setSurfaceVelocity(hkVector4f());
    SKitScene::Step(world, 60);
    EXPECT_LT(box->getLinearVelocity().length3(), 0.01f);
    util->removeReference();
    world->removeReference();
}

TEST_F(KitSurfaceVelocity, ADeletedBodyDetachesTheUtil)
{
    hkpRigidBody* body = SKitScene::MakeBox(hkVector4f(1, 1, 1), hkVector4f(), hkpMotion::MOTION_FIXED);
    auto* util = new hkpSurfaceVelocityUtil(body, hkVector4f(1, 0, 0));
    EXPECT_EQ(util->getRigidBody(), body);
    // This is the body's only reference, as it never entered a world. Were the util to hold a
    // counted one, the body would live on and the next check would fail.
    body->removeReference();
    EXPECT_EQ(util->getRigidBody(), nullptr);
    util->removeReference();
}
} // namespace
