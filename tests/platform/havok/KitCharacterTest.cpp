// The character body: support states over flat ground, slopes and walls;
// the ground summary with the supporters' velocities; list children that
// meet the ground by their own filter words; walking, and climbing a gentle
// ramp but not a steep one; contacts with ground a hair below the feet,
// which neither hold the body down when it leaves nor let it sink, and with
// a roof's edge a hair beside it, which do not hold it beside the roof.
#include "platform/havok/KitCharacter.h"
#include "platform/havok/KitFilter.h"
#include "platform/havok/KitWorld.h"
#include "tests/platform/havok/KitTestStart.h"
#include "tests/platform/havok/KitWorldScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr hkReal kRadius = 0.4f;
constexpr hkReal kDegrees = 0.017453292f;
constexpr hkReal kDt = 1.0f / 60.0f;

class KitCharacter : public CKitTest
{
protected:
    void SetUp() override
    {
        CKitTest::SetUp();
        m_world = new hkpWorld(SKitScene::Cinfo());
    }
    void TearDown() override
    {
        Release();
        CKitTest::TearDown();
    }
    void Release()
    {
        for (hkpCharacterRigidBody* character : m_characters)
            character->removeReference();
        m_characters.clear();
        if (m_world)
            m_world->removeReference();
        m_world = nullptr;
    }
    // An empty world for the next case.
    void Reset()
    {
        Release();
        m_world = new hkpWorld(SKitScene::Cinfo());
    }

    // A character of one capsule (feet at its origin, 1.8 tall) in a list,
    // child filter words as given, added to the world at its feet.
    hkpCharacterRigidBody* AddCharacter(const hkVector4f& feet, hkReal maxSlopeDegrees = 60.0f,
                                        hkReal maxForce = 1000.0f, hkUint32 childFilter = 0, hkUint32 secondChild = ~0u)
    {
        const hkpShape* children[2] = {
            new hkpCapsuleShape(hkVector4f(0, 0, kRadius), hkVector4f(0, 0, 1.8f - kRadius), kRadius),
            new hkpCylinderShape(hkVector4f(0, 0, 0), hkVector4f(0, 0, 1.8f), kRadius)};
        const int count = secondChild == ~0u ? 1 : 2;
        hkpListShape* list = new hkpListShape(children, count);
        list->setCollisionFilterInfo(0, childFilter);
        if (count == 2)
            list->setCollisionFilterInfo(1, secondChild);
        for (const hkpShape* child : children)
            child->removeReference();
        hkpCharacterRigidBodyCinfo info;
        info.m_shape = list;
        info.m_position = feet;
        info.m_maxSlope = maxSlopeDegrees * kDegrees;
        info.m_maxForce = maxForce;
        hkpCharacterRigidBody* character = new hkpCharacterRigidBody(info);
        list->removeReference();
        m_world->addEntity(character->getRigidBody());
        m_characters.push_back(character);
        return character;
    }

    // A fixed slab whose top face passes through the origin, tilted about
    // the y axis so that its normal is (sin a, 0, cos a).
    hkpRigidBody* AddSlope(hkReal degrees, hkpMotion::MotionType motion = hkpMotion::MOTION_FIXED)
    {
        const hkVector4f normal = Normal(degrees);
        hkpRigidBody* slab = SKitScene::MakeBox(hkVector4f(10, 10, 0.5f), hkVector4f(), motion);
        hkQuaternionf rotation;
        rotation.setAxisAngle(hkVector4f(0, 1, 0), degrees * kDegrees);
        hkVector4f centre;
        centre.setMul(normal, -0.5f);
        slab->setPositionAndRotation(centre, rotation);
        return SKitScene::Add(m_world, slab);
    }

    static hkVector4f Normal(hkReal degrees)
    {
        return hkVector4f(std::sin(degrees * kDegrees), 0, std::cos(degrees * kDegrees));
    }

    // The feet of a capsule whose lower sphere is gap away from a slope
    // through the origin.
    static hkVector4f FeetOver(hkReal degrees, hkReal gap)
    {
        hkVector4f feet;
        feet.setMul(Normal(degrees), kRadius + gap);
        feet.m_quad[2] -= kRadius;
        return feet;
    }

    static hkpSurfaceInfo Check(hkpCharacterRigidBody* character)
    {
        hkpSurfaceInfo ground;
        character->checkSupport(hkStepInfo(0.0f, kDt), ground);
        return ground;
    }

    // Steps the world with the character driven along +x at 2 m/s, under a
    // gravity of its own as the owners add it.
    void Drive(hkpCharacterRigidBody* character, int steps)
    {
        for (int i = 0; i < steps; ++i)
        {
            hkVector4f velocity = character->getLinearVelocity();
            velocity.m_quad[0] = 2.0f;
            velocity.m_quad[2] -= 9.81f * kDt;
            character->setLinearVelocity(velocity, kDt);
            m_world->stepDeltaTime(kDt);
        }
    }

    hkpWorld* m_world = nullptr;
    std::vector<hkpCharacterRigidBody*> m_characters;
};

// The contact points of one body added and not yet removed.
class CKitPointCount : public hkpCollisionListener
{
public:
    void contactPointAddedCallback(hkpContactPointAddedEvent&) override { ++m_points; }
    void contactPointRemovedCallback(hkpContactPointRemovedEvent&) override { --m_points; }

    int m_points = 0;
};

TEST_F(KitCharacter, TheCinfoDefaultsAndTheBodyItMakes)
{
    const hkpCharacterRigidBodyCinfo defaults;
    EXPECT_EQ(defaults.m_allowedPenetrationDepth, -0.1f);
    EXPECT_EQ(defaults.m_unweldingHeightOffsetFactor, 0.5f);
    EXPECT_EQ(defaults.m_maxSpeedForSimplexSolver, 10.0f);
    EXPECT_EQ(defaults.m_supportDistance, 0.1f);
    EXPECT_EQ(defaults.m_hardSupportDistance, 0.0f);
    EXPECT_EQ(defaults.m_vdbColor, 0xA0FF0000u);
    EXPECT_TRUE(defaults.m_up.equals3(hkVector4f(0, 0, 1), 0.0f));

    hkpCharacterRigidBody* character = AddCharacter(hkVector4f(1, 2, 3), 45.0f, 250.0f, 0x00050002u);
    const hkpRigidBody* body = character->getRigidBody();
    EXPECT_EQ(body->getMotionType(), hkpMotion::MOTION_CHARACTER);
    EXPECT_EQ(body->getQualityType(), HK_COLLIDABLE_QUALITY_CHARACTER);
    EXPECT_EQ(body->getCharacterRigidBody(), character);
    EXPECT_TRUE(body->getPosition().equals3(hkVector4f(1, 2, 3), 0.0f));
    EXPECT_NEAR(character->getMaxSlope(), 45.0f * kDegrees, 1e-5f);
    EXPECT_EQ(character->m_maxForce, 250.0f);
    EXPECT_EQ(body->getAllowedPenetrationDepth(), -0.1f);
}

TEST_F(KitCharacter, SupportFollowsTheSlopeUnderTheFeet)
{
    struct SCase
    {
        const char* what;
        bool ground;
        hkReal slope;    // degrees
        hkReal gap;      // between the lower sphere and the slope
        hkReal maxSlope; // degrees
        hkpSurfaceInfo::SupportedState state;
    };
    const SCase cases[] = {
        {"standing on flat ground", true, 0, 0.0f, 60, hkpSurfaceInfo::SUPPORTED},
        {"a little above the ground", true, 0, 0.05f, 60, hkpSurfaceInfo::SUPPORTED},
        {"beyond the support distance", true, 0, 0.3f, 60, hkpSurfaceInfo::UNSUPPORTED},
        {"a gentle slope", true, 30, 0.01f, 60, hkpSurfaceInfo::SUPPORTED},
        {"a slope steeper than the maximum", true, 70, 0.01f, 60, hkpSurfaceInfo::SLIDING},
        {"the same slope with a steeper maximum", true, 70, 0.01f, 75, hkpSurfaceInfo::SUPPORTED},
        {"a gentle slope over a gentler maximum", true, 30, 0.01f, 20, hkpSurfaceInfo::SLIDING},
        {"nothing below", false, 0, 0.0f, 60, hkpSurfaceInfo::UNSUPPORTED},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Reset();
        if (c.ground)
            AddSlope(c.slope);
        hkpCharacterRigidBody* character = AddCharacter(FeetOver(c.slope, c.gap), c.maxSlope);
        const hkpSurfaceInfo ground = Check(character);
        EXPECT_EQ(ground.m_supportedState, c.state);
        if (c.state == hkpSurfaceInfo::UNSUPPORTED)
            continue;
        EXPECT_TRUE(ground.m_surfaceNormal.equals3(Normal(c.slope), 0.01f));
        EXPECT_NEAR(ground.m_surfaceDistanceExcess, c.gap, 0.01f);
        EXPECT_TRUE(ground.m_surfaceVelocity.equals3(hkVector4f(), 0.0f));
        EXPECT_FALSE(ground.m_surfaceIsDynamic);
    }
}

TEST_F(KitCharacter, WallsAndCeilingsNeitherSupportNorSlide)
{
    struct SCase
    {
        const char* what;
        bool ground;
        hkpSurfaceInfo::SupportedState state;
    };
    const SCase cases[] = {
        {"a wall beside a character in the air", false, hkpSurfaceInfo::UNSUPPORTED},
        {"a wall beside a standing character", true, hkpSurfaceInfo::SUPPORTED},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Reset();
        if (c.ground)
            SKitScene::AddGround(m_world);
        SKitScene::Add(m_world, SKitScene::MakeBox(hkVector4f(0.5f, 5, 5), hkVector4f(kRadius + 0.55f, 0, 0),
                                                   hkpMotion::MOTION_FIXED));
        // A ceiling just over the head.
        SKitScene::Add(m_world, SKitScene::MakeBox(hkVector4f(5, 5, 0.5f), hkVector4f(0, 0, 1.8f + 0.55f),
                                                   hkpMotion::MOTION_FIXED));
        const hkpSurfaceInfo ground = Check(AddCharacter(hkVector4f(0, 0, c.ground ? 0.0f : 0.5f)));
        EXPECT_EQ(ground.m_supportedState, c.state);
        if (c.ground)
        {
            EXPECT_TRUE(ground.m_surfaceNormal.equals3(hkVector4f(0, 0, 1), 0.01f)) << "walls stay out of the mean";
        }
    }
}

TEST_F(KitCharacter, TheGroundMovesWithItsSupporters)
{
    struct SCase
    {
        const char* what;
        hkpMotion::MotionType motion;
        hkVector4f linear;
        hkVector4f angular;
        bool dynamicVelocities;
        hkVector4f velocity; // of the ground under feet at (2, 0, 0)
        bool dynamic;
    };
    const SCase cases[] = {
        {"still level ground", hkpMotion::MOTION_FIXED, hkVector4f(), hkVector4f(), true, hkVector4f(), false},
        {"a sliding platform", hkpMotion::MOTION_KEYFRAMED, hkVector4f(1, 0, 0.5f), hkVector4f(), true,
         hkVector4f(1, 0, 0.5f), false},
        {"a turning platform", hkpMotion::MOTION_KEYFRAMED, hkVector4f(), hkVector4f(0, 0, 1), true,
         hkVector4f(0, 2, 0), false},
        {"a moving crate", hkpMotion::MOTION_DYNAMIC, hkVector4f(0, -1, 0), hkVector4f(), true, hkVector4f(0, -1, 0),
         true},
        {"a moving crate, its velocity left out", hkpMotion::MOTION_DYNAMIC, hkVector4f(0, -1, 0), hkVector4f(), false,
         hkVector4f(), true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Reset();
        hkpRigidBody* platform = AddSlope(0, c.motion);
        platform->setLinearVelocity(c.linear);
        platform->setAngularVelocity(c.angular);
        hkpCharacterRigidBody* character = AddCharacter(hkVector4f(2, 0, 0.02f));

        hkArray<hkpCharacterRigidBody::SupportInfo> supports;
        ASSERT_EQ(character->getSupportInfo(hkStepInfo(0.0f, kDt), supports), hkpSurfaceInfo::SUPPORTED);
        ASSERT_FALSE(supports.isEmpty());
        EXPECT_EQ(supports[0].m_rigidBody, platform);
        hkpSurfaceInfo ground;
        character->getGround(supports, c.dynamicVelocities, ground);
        EXPECT_TRUE(ground.m_surfaceVelocity.equals3(c.velocity, 0.02f));
        EXPECT_EQ(ground.m_surfaceIsDynamic, c.dynamic);
    }
}

TEST_F(KitCharacter, ListChildrenMeetTheGroundByTheirOwnFilterWords)
{
    struct SCase
    {
        const char* what;
        hkUint32 first;
        hkUint32 second; // ~0: no second child
        hkpSurfaceInfo::SupportedState state;
        bool fallsThrough;
    };
    const hkUint32 meets = hkpGroupFilter::calcFilterInfo(1, 1);
    const hkUint32 passes = hkpGroupFilter::calcFilterInfo(2, 2);
    const SCase cases[] = {
        {"one child that meets the ground", meets, ~0u, hkpSurfaceInfo::SUPPORTED, false},
        {"one child that passes through it", passes, ~0u, hkpSurfaceInfo::UNSUPPORTED, true},
        {"a passing child and one that meets it", passes, meets, hkpSurfaceInfo::SUPPORTED, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Reset();
        hkpGroupFilter* filter = new hkpGroupFilter();
        filter->disableCollisionsBetween(2, 3);
        m_world->setCollisionFilter(filter);
        filter->removeReference();
        SKitScene::AddGround(m_world, hkpGroupFilter::calcFilterInfo(3, 3));
        hkpCharacterRigidBody* character = AddCharacter(hkVector4f(0, 0, 0.02f), 60, 1000, c.first, c.second);
        EXPECT_EQ(Check(character).m_supportedState, c.state);
        character->setLinearVelocity(hkVector4f(0, 0, -5), kDt);
        SKitScene::Step(m_world, 30);
        EXPECT_EQ(character->getPosition()(2) < -0.5f, c.fallsThrough);
    }
}

TEST_F(KitCharacter, TwoCharactersMeetWhileTheFilterLetsTheirChildrenMeet)
{
    // One walks into another standing in its way, both of one capsule on
    // layer 1; the filter's answer for layer 1 against itself may change
    // before they touch or after, with the bodies refiltered or not.
    struct SCase
    {
        const char* what;
        bool meetBefore;
        int changeAt; // the step the answer changes before
        bool meetAfter;
        bool refilter;
        bool passes;
    };
    const SCase cases[] = {
        {"they meet throughout", true, 0, true, false, false},
        {"they never meet", false, 0, false, false, true},
        {"they meet from before they touch", false, 5, true, false, false},
        {"they meet from before they touch, refiltered", false, 5, true, true, false},
        {"they stop meeting once they touch, refiltered", true, 40, false, true, true},
    };
    const hkUint32 layer = hkpGroupFilter::calcFilterInfo(1);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Reset();
        hkpGroupFilter* filter = new hkpGroupFilter();
        if (!c.meetBefore)
            filter->disableCollisionsBetween(1, 1);
        m_world->setCollisionFilter(filter);
        SKitScene::AddGround(m_world);
        hkpCharacterRigidBody* walker = AddCharacter(hkVector4f(0, 0, 0), 60, 1000, layer);
        hkpCharacterRigidBody* standing = AddCharacter(hkVector4f(1.2f, 0, 0), 60, 1000, layer);
        for (int i = 0; i < 100; ++i)
        {
            if (i == c.changeAt && c.meetAfter != c.meetBefore)
            {
                if (c.meetAfter)
                    filter->enableCollisionsBetween(1, 1);
                else
                    filter->disableCollisionsBetween(1, 1);
                if (c.refilter)
                    for (hkpCharacterRigidBody* character : {walker, standing})
                        m_world->updateCollisionFilterOnEntity(character->getRigidBody(),
                                                               HK_UPDATE_FILTER_ON_ENTITY_FULL_CHECK,
                                                               HK_UPDATE_COLLECTION_FILTER_PROCESS_SHAPE_COLLECTIONS);
            }
            walker->setLinearVelocity(hkVector4f(2, 0, 0), kDt);
            standing->setLinearVelocity(hkVector4f(), kDt);
            m_world->stepDeltaTime(kDt);
        }
        const hkReal walkerX = walker->getPosition()(0);
        const hkReal standingX = standing->getPosition()(0);
        if (c.passes)
            EXPECT_GT(walkerX, standingX + 2 * kRadius);
        else
            EXPECT_LT(walkerX, standingX - kRadius);
        filter->removeReference();
    }
}

TEST_F(KitCharacter, ContactsOfTwoCharactersGoAsTheyPartAfterTheFilterStoppedThem)
{
    // The walker meets the other at a slant, where their boxes overlap
    // before they touch, so that Bullet's own pass makes their points. Told
    // only by the filter that they no longer meet (no refilter), the pair
    // makes no new points but still keeps and drops its old ones as Bullet
    // does: they go as the walker steps aside, the boxes still overlapping.
    hkpGroupFilter* filter = new hkpGroupFilter();
    m_world->setCollisionFilter(filter);
    SKitScene::AddGround(m_world);
    const hkUint32 layer = hkpGroupFilter::calcFilterInfo(1);
    hkpCharacterRigidBody* walker = AddCharacter(hkVector4f(0, 0, 0), 60, 1000, layer);
    hkpCharacterRigidBody* standing = AddCharacter(hkVector4f(1.2f, 0.6f, 0), 60, 1000, layer);
    CKitPointCount points;
    walker->getRigidBody()->addContactListener(&points);
    const auto drive = [&](const hkVector4f& velocity, int steps)
    {
        for (int i = 0; i < steps; ++i)
        {
            walker->setLinearVelocity(velocity, kDt);
            standing->setLinearVelocity(hkVector4f(), kDt);
            m_world->stepDeltaTime(kDt);
        }
    };
    // The ground's points alone, then those of the other character too.
    drive(hkVector4f(2, 0, 0), 5);
    const int groundPoints = points.m_points;
    for (int i = 0; i < 40 && points.m_points == groundPoints; ++i)
        drive(hkVector4f(2, 0, 0), 1);
    EXPECT_GT(points.m_points, groundPoints);
    filter->disableCollisionsBetween(1, 1);
    drive(hkVector4f(0, -1, 0), 6);
    EXPECT_EQ(points.m_points, groundPoints);
    walker->getRigidBody()->removeContactListener(&points);
    filter->removeReference();
}

TEST_F(KitCharacter, DrivenAlongTheGroundItKeepsItsPaceAndNeitherTurnsNorSleeps)
{
    SKitScene::AddGround(m_world);
    hkpCharacterRigidBody* character = AddCharacter(hkVector4f(0, 0, 0));
    character->setAngularVelocity(hkVector4f(0, 0, 3));
    for (int i = 0; i < 120; ++i)
    {
        character->setLinearVelocity(hkVector4f(2, 0, 0), kDt);
        m_world->stepDeltaTime(kDt);
    }
    EXPECT_NEAR(character->getPosition()(0), 4.0f, 0.05f);
    EXPECT_NEAR(character->getPosition()(2), 0.0f, 0.02f);
    EXPECT_TRUE(character->getRigidBody()->getRotation().m_vec.equals4(hkVector4f(0, 0, 0, 1), 1e-6f));

    character->setLinearVelocity(hkVector4f(), kDt);
    SKitScene::Step(m_world, 600);
    EXPECT_TRUE(character->getRigidBody()->isActive()) << "ten seconds at rest";
    EXPECT_EQ(Check(character).m_supportedState, hkpSurfaceInfo::SUPPORTED);

    // In the air the velocity set is the velocity after the step: no
    // gravity of the world's on top.
    character->getRigidBody()->setPosition(hkVector4f(0, 0, 5));
    character->setLinearVelocity(hkVector4f(1, 0, 3), kDt);
    m_world->stepDeltaTime(kDt);
    EXPECT_TRUE(character->getLinearVelocity().equals3(hkVector4f(1, 0, 3), 1e-5f));
}

TEST_F(KitCharacter, ItClimbsLowStepsAndGentleRampsButNotHighStepsOrSteepRamps)
{
    struct SCase
    {
        const char* what;
        hkReal degrees; // a ramp of that slope; 0: a step
        hkReal step;    // the step's height
        hkReal maxSlope;
        bool climbs;
    };
    // The capsule's radius is 0.4: touches up to 0.2 over the feet are steps.
    const SCase cases[] = {
        {"a gentle ramp", 20, 0, 60, true},
        {"a ramp steeper than the maximum", 70, 0, 60, false},
        {"a gentle ramp just steeper than a low maximum", 20, 0, 15, false},
        {"a low step", 0, 0.15f, 60, true},
        {"a low step under a low maximum", 0, 0.15f, 15, true},
        {"a high step", 0, 0.3f, 60, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Reset();
        SKitScene::AddGround(m_world);
        // The obstacle's foot is at x = 1.
        const hkReal a = c.degrees * kDegrees;
        hkpRigidBody* obstacle = SKitScene::MakeBox(hkVector4f(5, 5, 0.5f), hkVector4f(), hkpMotion::MOTION_FIXED);
        if (c.degrees > 0)
        {
            hkQuaternionf rotation;
            rotation.setAxisAngle(hkVector4f(0, 1, 0), -a);
            obstacle->setPositionAndRotation(
                hkVector4f(1 + 5 * std::cos(a) + 0.5f * std::sin(a), 0, 5 * std::sin(a) - 0.5f * std::cos(a)),
                rotation);
        }
        else
            obstacle->setPosition(hkVector4f(6, 0, c.step - 0.5f));
        SKitScene::Add(m_world, obstacle);
        hkpCharacterRigidBody* character = AddCharacter(hkVector4f(-1, 0, 0), c.maxSlope);
        Drive(character, 120);
        if (c.climbs)
        {
            EXPECT_GT(character->getPosition()(0), 2.0f);
            EXPECT_GT(character->getPosition()(2), c.degrees > 0 ? 0.3f : c.step - 0.02f);
        }
        else
        {
            EXPECT_LT(character->getPosition()(2), 0.05f);
            EXPECT_LT(character->getPosition()(0), 1.0f);
        }
    }
}
TEST_F(KitCharacter, ItPushesACrateOnlyWithEnoughForceAndIsStoppedByOneItCannotMove)
{
    struct SCase
    {
        hkReal maxForce; // the crate's friction on the ground holds it with about 245 N
        bool pushed;
    };
    const SCase cases[] = {{100.0f, false}, {5000.0f, true}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.maxForce);
        Reset();
        SKitScene::AddGround(m_world);
        hkpRigidBody* crate =
            SKitScene::MakeBox(hkVector4f(0.5f, 0.5f, 0.5f), hkVector4f(1.5f, 0, 0.5f), hkpMotion::MOTION_DYNAMIC);
        crate->setMass(50.0f);
        hkMatrix3f inertia; // of a 50 kg cube of 1 m
        inertia.setCols(hkVector4f(8.33f, 0, 0), hkVector4f(0, 8.33f, 0), hkVector4f(0, 0, 8.33f));
        crate->setInertiaLocal(inertia);
        SKitScene::Add(m_world, crate);
        hkpCharacterRigidBody* character = AddCharacter(hkVector4f(0, 0, 0), 60, c.maxForce);
        Drive(character, 120);
        const hkReal moved = crate->getPosition()(0) - 1.5f;
        if (c.pushed)
        {
            EXPECT_GT(moved, 1.0f);
            EXPECT_GT(character->getPosition()(0), 1.5f);
        }
        else
        {
            EXPECT_LT(moved, 0.05f);
            EXPECT_LT(character->getPosition()(0), 0.65f);
        }
    }
}

TEST_F(KitCharacter, ItKeepsItsContactsWithGroundAHairBelowItsFeet)
{
    // Bullet's own pass makes no point between a list child and a body its
    // box does not reach; a character at rest a millimetre over the ground,
    // or walking there, still touches it.
    struct SCase
    {
        const char* what;
        hkReal gap;   // of the feet over the ground
        hkReal speed; // along +x, no vertical speed
        bool touches;
    };
    const SCase cases[] = {
        {"at rest a millimetre over the ground", 0.001f, 0.0f, true},
        {"walking a millimetre over the ground", 0.001f, 1.0f, true},
        {"at rest on the ground", 0.0f, 0.0f, true},
        {"at rest well over the ground", 0.08f, 0.0f, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Reset();
        SKitScene::AddGround(m_world);
        hkpCharacterRigidBody* character = AddCharacter(hkVector4f(0, 0, c.gap));
        CKitPointCount points;
        character->getRigidBody()->addContactListener(&points);
        int stepsWithout = 0;
        for (int i = 0; i < 60; ++i)
        {
            character->setLinearVelocity(hkVector4f(c.speed, 0, 0), kDt);
            m_world->stepDeltaTime(kDt);
            stepsWithout += points.m_points > 0 ? 0 : 1;
        }
        EXPECT_EQ(stepsWithout, c.touches ? 0 : 60);
        // The points hold the body where it is: neither pushed up nor drawn
        // down.
        EXPECT_NEAR(character->getPosition()(2), c.gap, 1e-4f);
        EXPECT_NEAR(character->getPosition()(0), c.speed, 0.01f);
        // Out of the world: every point added is removed.
        m_world->removeEntity(character->getRigidBody());
        EXPECT_EQ(points.m_points, 0);
        character->getRigidBody()->removeContactListener(&points);
    }
}

TEST_F(KitCharacter, ContactsWithGroundAHairBelowLetItLeaveAtOnceAndStopItOnTheGround)
{
    // At rest a millimetre over the ground the character touches it through
    // the points found within the breaking threshold. Asked upwards, it
    // leaves in the first step at the speed asked; asked downwards, it stops
    // on the ground. Either way round the world holds the pair.
    struct SCase
    {
        const char* what;
        bool groundFirst; // the ground added to the world before the character
        hkReal speed;     // asked along z after resting
    };
    const SCase cases[] = {
        {"up, the ground added first", true, 4.5f},
        {"up, the character added first", false, 4.5f},
        {"down, the ground added first", true, -1.0f},
        {"down, the character added first", false, -1.0f},
    };
    constexpr hkReal gap = 0.001f;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Reset();
        if (c.groundFirst)
            SKitScene::AddGround(m_world);
        hkpCharacterRigidBody* character = AddCharacter(hkVector4f(0, 0, gap));
        if (!c.groundFirst)
            SKitScene::AddGround(m_world);
        for (int i = 0; i < 30; ++i)
        {
            character->setLinearVelocity(hkVector4f(0, 0, 0), kDt);
            m_world->stepDeltaTime(kDt);
        }
        ASSERT_NEAR(character->getPosition()(2), gap, 1e-4f);
        hkReal lowest = gap;
        character->setLinearVelocity(hkVector4f(0, 0, c.speed), kDt);
        m_world->stepDeltaTime(kDt);
        if (c.speed > 0.0f)
        {
            EXPECT_NEAR(character->getPosition()(2), gap + c.speed * kDt, 1e-3f) << "left in the first step";
            EXPECT_NEAR(character->getLinearVelocity()(2), c.speed, 1e-3f);
            continue;
        }
        for (int i = 0; i < 30; ++i)
        {
            lowest = std::min(lowest, character->getPosition()(2));
            character->setLinearVelocity(hkVector4f(0, 0, c.speed), kDt);
            m_world->stepDeltaTime(kDt);
        }
        EXPECT_GT(lowest, -0.002f) << "stopped on the ground";
    }
}

TEST_F(KitCharacter, StandingUpBesideAnOverhangItWalksOffFromUnderIt)
{
    // A crouched character (a capsule 1.0 tall on, one 1.8 tall off) walks
    // out from under a roof whose underside is 1.4 up and stands up where
    // its standing capsule's side is a few centimetres clear of the roof's
    // edge: the roof's points found within the breaking threshold must keep
    // it off the roof, not hold it there. Driven on, it walks away.
    struct SCase
    {
        const char* what;
        bool roofFirst; // the roof added to the world before the character
        hkReal clear;   // of the standing capsule's side from the roof's edge
    };
    const SCase cases[] = {
        {"the roof added first, 1 cm clear", true, 0.01f}, {"the character added first, 1 cm clear", false, 0.01f},
        {"the roof added first, 3 cm clear", true, 0.03f}, {"the character added first, 3 cm clear", false, 0.03f},
        {"the roof added first, 5 cm clear", true, 0.05f},
    };
    constexpr hkReal underside = 1.4f, speed = 2.0f;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Reset();
        SKitScene::AddGround(m_world);
        // The roof: 0.2 thick over x < 0.
        auto addRoof = [&]
        {
            SKitScene::Add(m_world, SKitScene::MakeBox(hkVector4f(2, 2, 0.1f), hkVector4f(-2, 0, underside + 0.1f),
                                                       hkpMotion::MOTION_FIXED));
        };
        if (c.roofFirst)
            addRoof();
        const hkpShape* children[2] = {
            new hkpCapsuleShape(hkVector4f(0, 0, kRadius), hkVector4f(0, 0, 1.8f - kRadius), kRadius),
            new hkpCapsuleShape(hkVector4f(0, 0, kRadius), hkVector4f(0, 0, 1.0f - kRadius), kRadius)};
        hkpListShape* list = new hkpListShape(children, 2);
        for (const hkpShape* child : children)
            child->removeReference();
        list->disableChild(0);
        list->recalcAabbExtents();
        hkpCharacterRigidBodyCinfo info;
        info.m_shape = list;
        info.m_position = hkVector4f(-1.0f, 0, 0);
        hkpCharacterRigidBody* character = new hkpCharacterRigidBody(info);
        list->removeReference();
        m_world->addEntity(character->getRigidBody());
        m_characters.push_back(character);
        if (!c.roofFirst)
            addRoof();

        const hkReal standAt = kRadius + c.clear;
        hkReal x = character->getPosition()(0);
        for (int i = 0; i < 120 && x < standAt; ++i)
        {
            character->setLinearVelocity(hkVector4f(std::min(speed, (standAt - x) / kDt), 0, 0), kDt);
            m_world->stepDeltaTime(kDt);
            x = character->getPosition()(0);
        }
        ASSERT_NEAR(x, standAt, 1e-3f) << "walked out crouched";
        // Stands up: the tall capsule on, the short one off, on the move.
        list->enableChild(0);
        list->disableChild(1);
        list->recalcAabbExtents();
        for (int i = 0; i < 30; ++i)
        {
            character->setLinearVelocity(hkVector4f(speed, 0, 0), kDt);
            m_world->stepDeltaTime(kDt);
        }
        EXPECT_NEAR(character->getPosition()(0), standAt + 30 * kDt * speed, 0.02f) << "walked away";
        EXPECT_NEAR(character->getLinearVelocity()(0), speed, 0.01f);
        EXPECT_NEAR(character->getPosition()(2), 0.0f, 0.01f);
    }
}
} // namespace
