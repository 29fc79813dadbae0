// Phantoms: overlaps in the order bodies enter, the overlap hooks and
// listeners, moves, and the queries over a phantom's overlaps.

#include "tests/platform/havok/KitTestStart.h"
#include "tests/platform/havok/KitWorldScene.h"

#include "platform/havok/KitPhantoms.h"

#include <algorithm>
#include <vector>

namespace
{
constexpr int kPhantomLayer = 19;

// Records the bodies that start to overlap it, as the engine's trigger does,
// before the base keeps them; leaving is the base's alone.
class CRecordingPhantom final : public hkpSimpleShapePhantom
{
public:
    using hkpSimpleShapePhantom::hkpSimpleShapePhantom;

    void addOverlappingCollidable(hkpCollidable* collidable) override
    {
        if (collidable->getType() == hkpCollidable::BROAD_PHASE_ENTITY)
            m_entered.push_back(collidable);
        hkpSimpleShapePhantom::addOverlappingCollidable(collidable);
    }

    std::vector<const hkpCollidable*> m_entered;
};

// Rejects one collidable and logs what it is told.
class CRejectingListener final : public hkpPhantomOverlapListener
{
public:
    void collidableAddedCallback(const hkpCollidableAddedEvent& event) override
    {
        if (event.m_collidable == m_reject)
            event.m_collidableAccept = HK_COLLIDABLE_REJECT;
        ++m_added;
    }
    void collidableRemovedCallback(const hkpCollidableRemovedEvent& event) override
    {
        m_removedWasAdded.push_back(event.m_collidableWasAdded);
    }

    const hkpCollidable* m_reject = nullptr;
    int m_added = 0;
    std::vector<bool> m_removedWasAdded;
};

class KitPhantoms : public CKitTest
{
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        m_world = new hkpWorld(SKitScene::Cinfo());
        m_filter = new hkpGroupFilter();
        m_world->setCollisionFilter(m_filter);
        m_filter->removeReference();
    }
    void TearDown() override
    {
        m_world->removeReference();
        CKitTest::TearDown();
    }

    static hkTransformf At(hkReal x, hkReal y, hkReal z)
    {
        return hkTransformf(hkQuaternionf::getIdentity(), hkVector4f(x, y, z));
    }

    // A phantom box of those half extents on the phantom layer, added to the
    // world; the world's reference keeps it.
    template <class Phantom>
    Phantom* AddBoxPhantom(const hkVector4f& halfExtents, const hkTransformf& where)
    {
        hkpBoxShape* box = new hkpBoxShape(halfExtents, 0.0f);
        Phantom* phantom = new Phantom(box, where, hkpGroupFilter::calcFilterInfo(kPhantomLayer));
        box->removeReference();
        m_world->addPhantom(phantom);
        phantom->removeReference();
        return phantom;
    }

    hkpRigidBody* AddBox(const hkVector4f& position, hkpMotion::MotionType motion, int layer = 1,
                         hkReal halfExtent = 0.25f)
    {
        return SKitScene::Add(m_world, SKitScene::MakeBox(hkVector4f(halfExtent, halfExtent, halfExtent), position,
                                                          motion, hkpGroupFilter::calcFilterInfo(layer)));
    }

    static std::vector<const hkpCollidable*> Overlaps(const hkpPhantom* phantom)
    {
        const hkArray<hkpCollidable*>& overlaps = phantom->getOverlappingCollidables();
        return std::vector<const hkpCollidable*>(overlaps.begin(), overlaps.end());
    }

    hkpWorld* m_world = nullptr;
    hkpGroupFilter* m_filter = nullptr;
};

TEST_F(KitPhantoms, BodiesAreReportedInTheOrderTheyEnterAndNotWhenTheyLeave)
{
    SKitScene::AddGround(m_world);
    // A slab between z = 2.5 and 3.5 that falling boxes cross, high enough
    // above the ground that none bounces back into it.
    CRecordingPhantom* phantom = AddBoxPhantom<CRecordingPhantom>(hkVector4f(5, 5, 0.5f), At(0, 0, 3));
    // Dropped from different heights, the lowest first: they enter in the
    // order low, middle, high. The box on layer 5 is not let meet the phantom.
    m_filter->disableCollisionsBetween(kPhantomLayer, 5);
    hkpRigidBody* high = AddBox(hkVector4f(-2, 0, 6.0f), hkpMotion::MOTION_DYNAMIC);
    hkpRigidBody* low = AddBox(hkVector4f(0, 0, 4.0f), hkpMotion::MOTION_DYNAMIC);
    hkpRigidBody* unseen = AddBox(hkVector4f(-1, 0, 4.5f), hkpMotion::MOTION_DYNAMIC, 5);
    hkpRigidBody* middle = AddBox(hkVector4f(2, 0, 5.0f), hkpMotion::MOTION_DYNAMIC);

    SKitScene::Step(m_world, 20);
    EXPECT_EQ(phantom->m_entered, (std::vector<const hkpCollidable*>{low->getCollidable()}));
    EXPECT_EQ(Overlaps(phantom), (std::vector<const hkpCollidable*>{low->getCollidable()}));

    // All through and resting on the ground, below the slab.
    SKitScene::Step(m_world, 100);
    EXPECT_EQ(phantom->m_entered, (std::vector<const hkpCollidable*>{low->getCollidable(), middle->getCollidable(),
                                                                     high->getCollidable()}));
    EXPECT_TRUE(Overlaps(phantom).empty());
    EXPECT_LT(unseen->getPosition()(2), 2.0f) << "the unseen box fell through the slab too";
}

TEST_F(KitPhantoms, ABodyLeavesTheOverlapsTheStepItLeavesInABusyWorld)
{
    // Forty boxes resting on the ground keep the broadphase's pair list long.
    SKitScene::AddGround(m_world);
    for (int i = 0; i < 40; ++i)
        AddBox(hkVector4f(hkReal(i % 10) - 4.5f, 5.0f + hkReal(i / 10), 0.25f), hkpMotion::MOTION_DYNAMIC);
    hkpSimpleShapePhantom* phantom = AddBoxPhantom<hkpSimpleShapePhantom>(hkVector4f(1, 1, 1), At(0, 0, 1));
    hkpRigidBody* passing = AddBox(hkVector4f(0, 0, 1), hkpMotion::MOTION_KEYFRAMED);
    passing->setLinearVelocity(hkVector4f(3.0f, 0, 0));
    ASSERT_TRUE(phantom->isOverlappingCollidableAdded(passing->getCollidable()));

    // Clear of the phantom by more than the broadphase margins, it is gone.
    for (int step = 0; step < 60; ++step)
    {
        SKitScene::Step(m_world, 1);
        if (passing->getPosition()(0) - 0.25f > 1.3f)
        {
            EXPECT_FALSE(phantom->isOverlappingCollidableAdded(passing->getCollidable())) << "step " << step;
        }
    }
    EXPECT_GT(passing->getPosition()(0), 2.5f);
}

TEST_F(KitPhantoms, OverlapsFollowMovesListenersAndRemovals)
{
    hkpRigidBody* a = AddBox(hkVector4f(0, 0, 0), hkpMotion::MOTION_FIXED);
    hkpRigidBody* b = AddBox(hkVector4f(10, 0, 0), hkpMotion::MOTION_KEYFRAMED);
    hkpRigidBody* c = AddBox(hkVector4f(10, 1, 0), hkpMotion::MOTION_DYNAMIC);
    CRecordingPhantom* phantom = AddBoxPhantom<CRecordingPhantom>(hkVector4f(1, 1, 1), At(0, 0, 0));
    phantom->addReference(); // kept past the world's removal below
    EXPECT_EQ(Overlaps(phantom), (std::vector<const hkpCollidable*>{a->getCollidable()})) << "found when added";

    CRejectingListener listener;
    listener.m_reject = b->getCollidable();
    phantom->addPhantomOverlapListener(&listener);

    // Moves take effect at once, without a step.
    phantom->setTransform(At(10, 0.5f, 0));
    EXPECT_TRUE(phantom->isOverlappingCollidableAdded(c->getCollidable()));
    EXPECT_FALSE(phantom->isOverlappingCollidableAdded(b->getCollidable())) << "rejected by the listener";
    EXPECT_FALSE(phantom->isOverlappingCollidableAdded(a->getCollidable())) << "left behind";
    EXPECT_EQ(listener.m_added, 2);
    EXPECT_EQ(listener.m_removedWasAdded, std::vector<bool>{true});

    // The overlaps in the order the bodies entered the world.
    phantom->ensureDeterministicOrder();
    EXPECT_EQ(Overlaps(phantom), (std::vector<const hkpCollidable*>{c->getCollidable()}));
    phantom->removePhantomOverlapListener(&listener);
    phantom->setPosition(hkVector4f(5, 0, 0));
    phantom->setPosition(hkVector4f(5, 0.5f, 0));
    phantom->setTransform(At(10, 0.5f, 0));
    phantom->ensureDeterministicOrder();
    EXPECT_EQ(Overlaps(phantom), (std::vector<const hkpCollidable*>{b->getCollidable(), c->getCollidable()}));

    // A body that leaves the world leaves the overlaps; so does everything
    // when the phantom leaves.
    m_world->removeEntity(c);
    EXPECT_EQ(Overlaps(phantom), (std::vector<const hkpCollidable*>{b->getCollidable()}));
    m_world->removePhantom(phantom);
    EXPECT_TRUE(Overlaps(phantom).empty());
    EXPECT_EQ(phantom->getWorld(), nullptr);
    EXPECT_EQ(phantom->getReferenceCount(), 1) << "the world gave its reference back";
    phantom->removeReference();

    // A phantom left in the world goes with it.
    AddBoxPhantom<hkpCachingShapePhantom>(hkVector4f(1, 1, 1), At(0, 0, 0));
}

TEST_F(KitPhantoms, ShapePhantomQueriesCoverItsOverlapsOnly)
{
    // A water-like box between z = -1 and 1: one body inside, one 0.01 above
    // its top, one far away, and another phantom inside. One step grows the
    // broadphase boxes by Bullet's contact margin, so that the body above
    // overlaps the phantom's box.
    hkpCachingShapePhantom* phantom = AddBoxPhantom<hkpCachingShapePhantom>(hkVector4f(2, 2, 1), At(0, 0, 0));
    hkpRigidBody* inside = AddBox(hkVector4f(0, 0, 0), hkpMotion::MOTION_FIXED, 2);
    hkpRigidBody* above = AddBox(hkVector4f(1, 1, 1.26f), hkpMotion::MOTION_FIXED, 3);
    AddBox(hkVector4f(20, 0, 0), hkpMotion::MOTION_FIXED, 3);
    AddBoxPhantom<hkpSimpleShapePhantom>(hkVector4f(0.5f, 0.5f, 0.5f), At(-1, -1, 0));
    SKitScene::Step(m_world, 1);

    hkpAllCdBodyPairCollector pairs;
    phantom->getPenetrations(*m_world->getCollisionInput(), pairs);
    ASSERT_EQ(pairs.getNumHits(), 1);
    EXPECT_EQ(pairs.getHits()[0].m_rootCollidableA, phantom->getCollidable());
    EXPECT_EQ(pairs.getHits()[0].m_rootCollidableB, inside->getCollidable());

    hkpAllCdPointCollector points;
    phantom->getClosestPoints(*m_world->getCollisionInput(), points);
    points.sortHits();
    ASSERT_EQ(points.getNumHits(), 2);
    EXPECT_EQ(points.getHits()[0].m_rootCollidableB, inside->getCollidable());
    EXPECT_LT(points.getHits()[0].getContact().getDistance(), 0.0f);
    EXPECT_EQ(points.getHits()[1].m_rootCollidableB, above->getCollidable());
    EXPECT_NEAR(points.getHits()[1].getContact().getDistance(), 0.01f, 1e-3f);

    // World rays hit shape phantoms too (the water's own ray asks for them).
    hkpWorldRayCastInput ray;
    ray.m_from.set(0, 0, 10);
    ray.m_to.set(0, 0, -10);
    hkpWorldRayCastOutput hit;
    m_world->castRay(ray, hit);
    ASSERT_EQ(hit.m_rootCollidable, phantom->getCollidable());
    EXPECT_EQ(hit.m_rootCollidable->getType(), hkpCollidable::BROAD_PHASE_PHANTOM);
    EXPECT_NEAR(hit.m_hitFraction, 0.45f, 1e-3f);

    // A private filter of the query keeps the phantom layer to layer 3.
    hkpGroupFilter* only3 = new hkpGroupFilter();
    only3->disableCollisionsUsingBitfield(0xfffffffeu, 0xfffffffeu);
    only3->enableCollisionsUsingBitfield(1u << kPhantomLayer, 1u << 3);
    hkpCollisionInput input = *m_world->getCollisionInput();
    input.m_filter = only3;
    points.reset();
    phantom->getClosestPoints(input, points);
    ASSERT_EQ(points.getNumHits(), 1);
    EXPECT_EQ(points.getHits()[0].m_rootCollidableB, above->getCollidable());
    only3->removeReference();
}

TEST_F(KitPhantoms, AResizedBoxPhantomCoversItsNewSizeFromTheNextStep)
{
    // A rounded box (its radius inside the half extents) and a body 2 above
    // its centre, outside until the box grows, outside again once it shrinks.
    hkpBoxShape* box = new hkpBoxShape(hkVector4f(1, 1, 1), 0.05f);
    hkpCachingShapePhantom* phantom =
        new hkpCachingShapePhantom(box, At(0, 0, 0), hkpGroupFilter::calcFilterInfo(kPhantomLayer));
    m_world->addPhantom(phantom);
    phantom->removeReference();
    hkpRigidBody* above = AddBox(hkVector4f(0, 0, 2), hkpMotion::MOTION_FIXED, 2);
    const auto penetrating = [&]
    {
        SKitScene::Step(m_world, 1);
        hkpAllCdBodyPairCollector pairs;
        phantom->getPenetrations(*m_world->getCollisionInput(), pairs);
        return pairs.getNumHits() == 1 && pairs.getHits()[0].m_rootCollidableB == above->getCollidable();
    };
    EXPECT_FALSE(penetrating());

    box->setHalfExtents(hkVector4f(1, 1, 2));
    EXPECT_TRUE(box->getHalfExtents().equals3(hkVector4f(1, 1, 2), 0.0f));
    hkAabb aabb;
    box->getAabb(hkTransformf::getIdentity(), 0.0f, aabb);
    EXPECT_TRUE(aabb.m_max.equals3(hkVector4f(1, 1, 2), 1e-5f)) << "the radius stays inside";
    EXPECT_TRUE(penetrating());

    box->setHalfExtents(hkVector4f(1, 1, 0.5f));
    EXPECT_FALSE(penetrating());
    box->removeReference();
}

// A body of a list shape (a breakable system's part): the penetrations name
// the list's convex children inside the phantom, and skip disabled ones.
TEST_F(KitPhantoms, ShapePhantomPenetrationsReachTheConvexChildrenOfALists)
{
    hkpCachingShapePhantom* phantom = AddBoxPhantom<hkpCachingShapePhantom>(hkVector4f(2, 2, 1), At(0, 0, 0));
    hkpBoxShape* box = new hkpBoxShape(hkVector4f(0.25f, 0.25f, 0.25f));
    hkpTransformShape* placed = new hkpTransformShape(box, At(1, 0, 0));
    const hkpShape* children[3] = {box, placed, box};
    hkpListShape* list = new hkpListShape(children, 3);
    list->disableChild(2);
    placed->removeReference();
    box->removeReference();
    const struct
    {
        hkReal z;
        std::vector<hkpShapeKey> keys;
    } cases[] = {
        {0.0f, {0, 1}}, // inside
        {1.0f, {0, 1}}, // across the top
        {1.5f, {}},     // above
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.z);
        hkpRigidBody* body =
            SKitScene::Add(m_world, SKitScene::MakeBody(list, hkVector4f(0, 0, c.z), hkpMotion::MOTION_FIXED,
                                                        hkpGroupFilter::calcFilterInfo(2)));
        SKitScene::Step(m_world, 1);
        hkpAllCdBodyPairCollector pairs;
        phantom->getPenetrations(*m_world->getCollisionInput(), pairs);
        std::vector<hkpShapeKey> keys;
        for (const hkpRootCdBodyPair& pair : pairs.getHits())
        {
            EXPECT_EQ(pair.m_rootCollidableB, body->getCollidable());
            keys.push_back(pair.m_shapeKeyB);
        }
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, c.keys);
        m_world->removeEntity(body);
    }
    list->removeReference();
}

TEST_F(KitPhantoms, AabbPhantomCastsRaysAtItsOverlapsOnly)
{
    // Two boxes on the ray's line; the phantom's box holds only the far one.
    hkpRigidBody* nearBox = AddBox(hkVector4f(0, 0, 4), hkpMotion::MOTION_FIXED);
    hkpRigidBody* farBox = AddBox(hkVector4f(0, 0, 1), hkpMotion::MOTION_FIXED);
    hkAabb box(hkVector4f(-1, -1, 0), hkVector4f(1, 1, 2));
    hkpAabbPhantom* phantom = new hkpAabbPhantom(box, hkpGroupFilter::calcFilterInfo(kPhantomLayer));
    m_world->addPhantom(phantom);
    phantom->removeReference();

    hkpWorldRayCastInput ray;
    ray.m_from.set(0, 0, 10);
    ray.m_to.set(0, 0, -10);
    const auto firstHit = [&]
    {
        hkpClosestRayHitCollector closest;
        phantom->castRay(ray, closest);
        return closest.hasHit() ? closest.getHit().m_rootCollidable : nullptr;
    };
    EXPECT_EQ(firstHit(), farBox->getCollidable());

    hkpWorldRayCastOutput world;
    m_world->castRay(ray, world);
    EXPECT_EQ(world.m_rootCollidable, nearBox->getCollidable()) << "the world's ray sees both";

    phantom->setAabb(hkAabb(hkVector4f(-1, -1, 0), hkVector4f(1, 1, 5)));
    EXPECT_EQ(firstHit(), nearBox->getCollidable());

    hkAabb empty;
    empty.setEmpty();
    phantom->setAabb(empty);
    EXPECT_TRUE(phantom->getOverlappingCollidables().isEmpty());
    EXPECT_EQ(firstHit(), nullptr);
}
TEST_F(KitPhantoms, DeterministicOrderIsTheOrderBodiesEnteredTheWorld)
{
    // The resting body entered first; after some steps the broadphase keeps
    // it among the resting boxes and meets the moving one first.
    hkpRigidBody* resting = AddBox(hkVector4f(0, 0, 0), hkpMotion::MOTION_FIXED);
    hkpRigidBody* moving = AddBox(hkVector4f(0.6f, 0, 0), hkpMotion::MOTION_DYNAMIC);
    moving->setGravityFactor(0.0f);
    moving->setLinearVelocity(hkVector4f(0.01f, 0, 0));
    SKitScene::Step(m_world, 30);

    CRecordingPhantom* phantom = AddBoxPhantom<CRecordingPhantom>(hkVector4f(2, 2, 2), At(0, 0, 0));
    ASSERT_EQ(phantom->m_entered,
              (std::vector<const hkpCollidable*>{moving->getCollidable(), resting->getCollidable()}))
        << "the scene should make the broadphase report out of entry order";
    phantom->ensureDeterministicOrder();
    EXPECT_EQ(Overlaps(phantom),
              (std::vector<const hkpCollidable*>{resting->getCollidable(), moving->getCollidable()}));
}
} // namespace
