// IK blockers and the IK ground rays: which blocker a ray hits (id order,
// bounds of the start point, one-sidedness, rotated rectangles, duplicate ids
// and removal), the nearer of a blocker and a level body with the body
// winning ties, and the replayed hit of the fake ray caster.

#include "engine/animation/IKBlockersManager.h"
#include "engine/animation/IKRaycaster.h"

#include "engine/physics/PhysicsWorld.h"
#include "platform/havok/KitBody.h"

#include "tests/engine/animation/AnimationExpect.h"
#include "tests/engine/physics/PhysicsEventsScene.h"
#include "tests/platform/havok/KitTestStart.h"
#include "tests/platform/havok/KitWorldScene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using AnimationTest::ExpectNear;
// The components go w first, so this is the identity: a rectangle in the xy plane facing +z.
const Quaternion Flat(1.0f, 0.0f, 0.0f, 0.0f);

// The axis must have unit length, or the result is not a rotation. Example: a quarter turn about z
// gives cos and sin of 0.785, so (0.707, 0, 0, 0.707).
Quaternion AxisAngle(const Vec3& axis, float angle)
{
    const float s = std::sin(angle * 0.5f);
    return Quaternion(std::cos(angle * 0.5f), axis.x * s, axis.y * s, axis.z * s);
}

// Sizes are full side lengths about the centre: a size of 2 reaches from -1 to 1.
struct SBlocker
{
    int m_id;
    Vec3 m_position;
    Quaternion m_orientation;
    float m_sizeX, m_sizeY;
};

// Blockers are added in the listed order and the removals follow. Fraction and normal are compared
// for a hit alone; for a miss they are fillers.
struct STraceCase
{
    const char* m_name;
    std::vector<SBlocker> m_blockers;
    std::vector<int> m_removed;
    Vec3 m_from, m_to;
    bool m_hit;
    float m_fraction;
    Vec3 m_normal;
};

} // namespace

TEST(IKBlockersManager, TraceFindsTheFirstBlockerByIdThatTheRayCrosses)
{
    const Vec3 up(0, 0, 1);
    const float half = 0.70710678f;
    // Fractions run from 0 at the start to 1 at the end. First row: the ray falls from z = 2 to
    // -3, so blocker 2 at z = -1 gives 3 / 5 = 0.6, where the nearer blocker 5 would give 0.4. The
    // quarter-turned 4 by 1 rectangle reaches 2 along y but 0.5 along x, so 1.5 is inside on y and
    // outside on x. In the tilted row a positive turn about x leans the normal towards +y, which
    // pins the direction of rotation.
    const STraceCase cases[] = {
        {"lower id wins over a nearer blocker",
         {{5, {0, 0, 0}, Flat, 2, 2}, {2, {0, 0, -1}, Flat, 2, 2}},
         {},
         {0, 0, 2},
         {0, 0, -3},
         true,
         0.6f,
         up},
        {"start outside the bounds misses", {{1, {0, 0, 0}, Flat, 2, 2}}, {}, {3, 0, 1}, {0, 0, -1}, false, 0, up},
        {"a ray from below passes", {{1, {0, 0, 0}, Flat, 2, 2}}, {}, {0, 0, -1}, {0, 0, 1}, false, 0, up},
        {"a start on the plane hits at 0", {{1, {0, 0, 0}, Flat, 2, 2}}, {}, {0, 0, 0}, {0, 0, -1}, true, 0, up},
        {"a ray ending above the plane misses", {{1, {0, 0, 0}, Flat, 2, 2}}, {}, {0, 0, 2}, {0, 0, 1}, false, 0, up},
        {"edges are outside", {{1, {0, 0, 0}, Flat, 2, 2}}, {}, {1, 0, 1}, {1, 0, -1}, false, 0, up},
        {"a second add keeps the first",
         {{1, {0, 0, 0}, Flat, 2, 2}, {1, {0, 0, -1}, Flat, 2, 2}},
         {},
         {0, 0, 1},
         {0, 0, -1},
         true,
         0.5f,
         up},
        {"a turned rectangle lies along its own axes (inside)",
         {{1, {0, 0, 0}, AxisAngle({0, 0, 1}, 1.5707963f), 4, 1}},
         {},
         {0, 1.5f, 1},
         {0, 1.5f, -1},
         true,
         0.5f,
         up},
        {"a turned rectangle lies along its own axes (outside)",
         {{1, {0, 0, 0}, AxisAngle({0, 0, 1}, 1.5707963f), 4, 1}},
         {},
         {1.5f, 0, 1},
         {1.5f, 0, -1},
         false,
         0,
         up},
        {"a tilted rectangle reports its normal",
         {{1, {0, 0, 0}, AxisAngle({1, 0, 0}, 0.7853982f), 2, 2}},
         {},
         {0, 0, 1},
         {0, 0, -1},
         true,
         0.5f,
         {0, half, half}},
        {"a removed blocker is gone, an unknown id changes nothing",
         {{1, {0, 0, 0}, Flat, 2, 2}, {3, {0, 0, -0.5f}, Flat, 2, 2}},
         {1, 7},
         {0, 0, 1},
         {0, 0, -1},
         true,
         0.75f,
         up},
    };
    for (const STraceCase& c : cases)
    {
        CIKBlockersManager blockers;
        for (const SBlocker& b : c.m_blockers)
            blockers.AddBlocker(b.m_id, b.m_position, b.m_orientation, b.m_sizeX, b.m_sizeY);
        for (int id : c.m_removed)
            blockers.RemoveBlocker(id);
        // Values no hit can produce. After a miss they must still be there, which shows that Trace
        // leaves its outputs alone when it returns false.
        float fraction = -7.0f;
        Vec3 normal(9, 9, 9);
        EXPECT_EQ(blockers.Trace(c.m_from, c.m_to, fraction, normal), c.m_hit) << c.m_name;
        if (c.m_hit)
        {
            EXPECT_NEAR(fraction, c.m_fraction, 1e-5f) << c.m_name;
            ExpectNear(normal, c.m_normal, c.m_name, 1e-5f);
        }
        else
        {
            EXPECT_EQ(fraction, -7.0f) << c.m_name;
            ExpectNear(normal, Vec3(9, 9, 9), c.m_name, 1e-5f);
        }
    }
}

TEST(IKBlockersManager, KeepsIdsSortedThroughAddsAndRemoves)
{
    CIKBlockersManager blockers;
    // Added out of order and with 3 twice; the repeat is dropped, hence a count of 4. Each blocker
    // lies at z = -id and the ray is 10 long, so the fraction is id / 10 and tells which blocker
    // was hit.
    for (int id : {9, 3, 6, 3, 1})
        blockers.AddBlocker(id, Vec3(0, 0, -float(id)), Flat, 2, 2);
    EXPECT_EQ(blockers.Count(), 4u);
    // Blocker 1 lies at z = -1: the ray meets it first by id order.
    float fraction = 0;
    Vec3 normal;
    ASSERT_TRUE(blockers.Trace(Vec3(0, 0, 0), Vec3(0, 0, -10), fraction, normal));
    EXPECT_NEAR(fraction, 0.1f, 1e-6f);
    blockers.RemoveBlocker(1);
    ASSERT_TRUE(blockers.Trace(Vec3(0, 0, 0), Vec3(0, 0, -10), fraction, normal));
    EXPECT_NEAR(fraction, 0.3f, 1e-6f);
    blockers.RemoveBlocker(3);
    blockers.RemoveBlocker(6);
    // With 1, 3 and 6 gone, 9 is the last one left, at 9 / 10.
    ASSERT_TRUE(blockers.Trace(Vec3(0, 0, 0), Vec3(0, 0, -10), fraction, normal));
    EXPECT_NEAR(fraction, 0.9f, 1e-6f);
}

// A physics world with a level ground slab (top at z = 0) and the global
// blockers emptied around each case.
class IKRaycasterTest : public ::testing::Test
{
protected:
    // The host is installed before the world is initialised, and the global pointer is set once
    // Init has succeeded, so the ray caster never gets a half-made world.
    void SetUp() override
    {
        ASSERT_TRUE(m_kit.Start());
        GPhysicsWorldHost.Install(m_host);
        ASSERT_TRUE(m_world.Init());
        GPhysicsWorld = &m_world;
    }
    void TearDown() override
    {
        // These blockers live in a global manager and would outlast the test. Some ids may be gone
        // already; removing an unknown id changes nothing.
        for (int id : m_ids)
            GIKBlockersManager.RemoveBlocker(id);
        GPhysicsWorld = nullptr;
        // Bodies leave the world before it shuts down, and the kit stops last because the world is
        // built on it.
        for (hkpRigidBody* body : m_bodies)
            m_world.RemoveEntity(body);
        m_world.Shutdown();
        GPhysicsWorldHost.Reset();
        ASSERT_TRUE(m_kit.Stop());
    }
    void AddGround(hkUint32 layerWord)
    {
        // The box takes half extents: 0.5 high on either side of a centre at z = -0.5 puts the top
        // at exactly 0. The zero convex radius keeps the surface there.
        m_bodies.push_back(SKitScene::AddOwned(m_world.m_world, new hkpBoxShape(hkVector4f(20, 20, 0.5f), 0.0f),
                                               hkVector4f(0, 0, -0.5f), hkpMotion::MOTION_FIXED, layerWord, nullptr));
    }
    void AddBlocker(int id, float z, const Quaternion& orientation)
    {
        GIKBlockersManager.AddBlocker(id, Vec3(0, 0, z), orientation, 2, 2);
        // Remembered for removal. The list is not shortened when a test removes a blocker itself.
        m_ids.push_back(id);
    }

    CKitTestStart m_kit;
    CRecordingPhysicsHost m_host;
    CPhysicsWorld m_world;
    std::vector<hkpRigidBody*> m_bodies;
    std::vector<int> m_ids;
};

TEST_F(IKRaycasterTest, KeepsTheNearerHitAndThePhysicsHitOnATie)
{
    constexpr hkUint32 LevelStaticWord = 3;
    AddGround(LevelStaticWord);
    // The tilt makes the blocker's normal differ from the ground's: its z is cos 0.5, about 0.878,
    // against 1. That tells which of the two won even when the fractions are equal.
    const Quaternion tilted = AxisAngle(Vec3(1, 0, 0), 0.5f);
    struct SCase
    {
        const char* m_name;
        float m_blockerZ; // no blocker when above 5
        float m_fraction;
        bool m_blockerNormal;
    } cases[] = {
        {"only the ground", 10.0f, 0.5f, false},
        {"a blocker above the ground", 0.5f, 0.25f, true},
        {"a blocker on the ground: a tie", 0.0f, 0.5f, false},
        {"a blocker below the ground", -0.5f, 0.5f, false},
    };
    int id = 100;
    for (const SCase& c : cases)
    {
        // One blocker at a time: an older one left in place has the lower id and would win over
        // the new one.
        for (int old : m_ids)
            GIKBlockersManager.RemoveBlocker(old);
        if (c.m_blockerZ < 5.0f)
            AddBlocker(++id, c.m_blockerZ, tilted);
        CIKRaycaster rays;
        hkReal fraction = -1.0f;
        hkVector4f normal;
        // The ray runs down the z axis from 1 to -1 and meets the blocker at its centre, so the
        // tilt does not shift the fraction. At z = 0.5 the blocker gives 0.25 and beats the
        // ground's 0.5; at -0.5 it would give 0.75 and loses.
        ASSERT_TRUE(rays.castRay(hkVector4f(0, 0, 1), hkVector4f(0, 0, -1), fraction, normal)) << c.m_name;
        EXPECT_NEAR(fraction, c.m_fraction, 1e-4f) << c.m_name;
        const float nz = c.m_blockerNormal ? std::cos(0.5f) : 1.0f;
        EXPECT_NEAR(normal(2), nz, 1e-4f) << c.m_name;
    }
}

TEST_F(IKRaycasterTest, SeesOnlyLevelLayersAndBlockers)
{
    constexpr hkUint32 PlayerWord = 2; // not a level layer
    AddGround(PlayerWord);
    CIKRaycaster rays;
    hkReal fraction = -1.0f;
    hkVector4f normal(7, 7, 7);
    // The ray does cross the slab, but the layer rules it out. The outputs keep their starting
    // values, as they do after a miss of the blockers.
    EXPECT_FALSE(rays.castRay(hkVector4f(0, 0, 1), hkVector4f(0, 0, -1), fraction, normal));
    EXPECT_EQ(fraction, -1.0f);
    EXPECT_EQ(normal(0), 7.0f);

    AddBlocker(1, -0.25f, Flat);
    ASSERT_TRUE(rays.castRay(hkVector4f(0, 0, 1), hkVector4f(0, 0, -1), fraction, normal));
    // (1 + 0.25) / 2 = 0.625. The blocker lies inside the slab, whose top would be met at 0.5, so
    // the ignored body does not hide it either.
    EXPECT_NEAR(fraction, 0.625f, 1e-5f);
}

TEST(IKFakeRaycaster, ReplaysTheHitAsAGroundPlaneAtItsHeight)
{
    // Unit length and not vertical, so a caster that returned a plain up vector would fail.
    const hkVector4f normal(0, 0.6f, 0.8f);
    struct SCase
    {
        const char* m_name;
        bool m_hit;
        float m_hitZ, m_fromZ, m_toZ;
        float m_fraction;
    } cases[] = {
        {"a stored miss", false, 0, 1, -1, 0},
        {"between the ends", true, 0.3f, 1, -1, 0.35f},
        {"above the start clamps to 0", true, 2, 1, -1, 0},
        {"below the end clamps to 1", true, -3, 1, -1, 1},
        {"a flat ray gives 0", true, 0.5f, 1, 1, 0},
        {"a flat ray on the plane gives 0", true, 1, 1, 1, 0},
    };
    for (const SCase& c : cases)
    {
        // The stored hit's x and y play no part.
        CIKFakeRaycaster rays(c.m_hit, hkVector4f(40, -3, c.m_hitZ), normal);
        hkReal fraction = -1.0f;
        hkVector4f out(9, 9, 9);
        // The ray also moves sideways, to (1, 2), which must not change the fraction.
        EXPECT_EQ(rays.castRay(hkVector4f(0, 0, c.m_fromZ), hkVector4f(1, 2, c.m_toZ), fraction, out), c.m_hit)
            << c.m_name;
        if (!c.m_hit)
        {
            EXPECT_EQ(fraction, -1.0f) << c.m_name;
            EXPECT_EQ(out(0), 9.0f) << c.m_name;
            continue;
        }
        EXPECT_NEAR(fraction, c.m_fraction, 1e-6f) << c.m_name;
        // The stored normal comes back unchanged, also when the fraction was clamped.
        EXPECT_TRUE(out.equals3(normal, 1e-6f)) << c.m_name;
    }
}
