// The collision layers and filter: the word editors and the layer functions
// as tables, the pair table row by row (with and without dead-body
// collision), and the group, ray and re-filtering rules in small scenes.
#include "engine/physics/PhysicsCollisionFilter.h"

#include "engine/physics/PhysicsVars.h"
#include "engine/physics/PhysicsWorld.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitQueries.h"
#include "platform/havok/KitRayInput.h"
#include "platform/havok/KitShapes.h"
#include "platform/havok/KitWorld.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <vector>

namespace
{
using Filter = CPhysicsCollisionFilter;

// Turns layer indices into the bit mask the table rows and combined EPL_ values use. The shifted 1
// is unsigned so that layer 31 fits.
uint32_t Mask(std::initializer_list<int> layers)
{
    uint32_t mask = 0;
    for (int layer : layers)
        mask |= 1u << layer;
    return mask;
}

TEST(PhysicsCollisionFilter, WordEditorsKeepAndClearTheirBits)
{
    struct SCase
    {
        const char* m_name;
        uint32_t m_got;
        uint32_t m_want;
    };
    // From the lowest bit, a word holds the layer in 5 bits, the sub-system in 5, the
    // don't-collide id in 5, an unused bit 15 and the group in 16. Starting from all ones shows
    // what an edit keeps: layer 8 turns 0xFFFFFFFF into 0xFFFF7FE8, with the ids and group intact
    // and bit 15 cleared. Starting from zero shows that nothing else gets set.
    const SCase cases[] = {
        {"layer Player into all ones", Filter::UpdatePhysicsLayer(0xFFFFFFFF, EPL_Player), 0xFFFF7FE8},
        {"layer of two bits takes the lowest", Filter::UpdatePhysicsLayer(0, EPhysicsLayer(0x30)), 4},
        {"kit layer 31 into zero", Filter::UpdateHavokLayer(0, 31), 31},
        {"kit layer keeps ids and group", Filter::UpdateHavokLayer(0x12347FE3, 5), 0x12347FE5},
        {"sub-system into all ones", Filter::UpdateSubSystem(0xFFFFFFFF, 3), 0xFFFF7C7F},
        {"sub-system into zero", Filter::UpdateSubSystem(0, 31), 0x3E0},
        {"don't-collide into all ones", Filter::UpdateDontCollideWith(0xFFFFFFFF, 2), 0xFFFF0BFF},
        {"don't-collide into zero", Filter::UpdateDontCollideWith(0, 31), 0x7C00},
        {"group into all ones", Filter::UpdateSystemGroup(0xFFFFFFFF, 0x1234), 0x12347FFF},
        {"group zero clears the top", Filter::UpdateSystemGroup(0xFFFFFFFF, 0), 0x7FFF},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.m_got, c.m_want) << c.m_name;
}

TEST(PhysicsCollisionFilter, WordsPackAndUnpack)
{
    Filter::SUpdateParams params;
    // The group, both ids and the layer all differ, so two swapped fields can't cancel out in the
    // round trip. Bit 15 is set to show that unpacking ignores it.
    Filter::GetFilterParamsFromFilterInfo(0xABCD0000 | (7u << 10) | (9u << 5) | 18u | 0x8000u, params);
    EXPECT_EQ(params.m_layer, 18u);
    EXPECT_EQ(params.m_systemGroup, 0xABCDu);
    EXPECT_EQ(params.m_subSystemId, 9u);
    EXPECT_EQ(params.m_dontCollideWith, 7u);
    unsigned word = 0;
    Filter::GetFilterInfoFromFilterParams(params, word);
    EXPECT_EQ(word, 0xABCD0000 | (7u << 10) | (9u << 5) | 18u); // bit 15 is not kept
}

TEST(PhysicsCollisionFilter, LayerIndicesNamesAndMasks)
{
    // No flag at all gives 32, one past the last layer, so a caller can't mistake it for layer 0.
    // Of several flags the lowest wins: 0x30 has bits 4 and 5 and gives 4.
    EXPECT_EQ(Filter::PhysicsLayerToHavokLayer(EPhysicsLayer(0)), 32u);
    EXPECT_EQ(Filter::PhysicsLayerToHavokLayer(EPhysicsLayer(0x30)), 4u);
    EXPECT_EQ(Filter::PhysicsLayerToHavokLayer(EPL_System), 0u);
    EXPECT_EQ(Filter::PhysicsLayerToHavokLayer(EPL_Fluids), 31u);
    EXPECT_EQ(Filter::GetLayerFromFilterInfo(0xFFFF0008), EPL_Player);
    EXPECT_EQ(Filter::GetLayerFromFilterInfo(0x1F), EPL_Fluids);

    // Indices outside 0 to 31, such as -1 and 32, get the same name as the in-range layers 15 and
    // 28, and must not read past the name table.
    const std::pair<int, const char*> names[] = {
        {0, "sys"},  {3, "stic"},        {11, "Shoot NoC"}, {15, "inv"}, {19, "phantom"}, {20, "block P&C"},
        {28, "inv"}, {29, "block rain"}, {31, "fluids"},    {32, "inv"}, {-1, "inv"}};
    for (const auto& [index, name] : names)
        EXPECT_STREQ(Filter::Debug_GetLayerName(index), name) << index;

    // The combined values are spelled out by index here, so a layer that is renumbered or added to
    // a group shows up as a difference.
    EXPECT_EQ(uint32_t(All_HardGeometry), Mask({3, 4, 30}));
    EXPECT_EQ(uint32_t(All_LevelGeometry), Mask({3, 4, 13, 16, 26, 30}));
    EXPECT_EQ(uint32_t(All_LevelGeometryAndCreatures), Mask({1, 2, 3, 4, 9, 11, 13, 16, 18, 26, 30}));
    EXPECT_EQ(uint32_t(All_Visibility), Mask({3, 4, 16, 30}));
    EXPECT_EQ(uint32_t(All_VisibilityAndCreatures), Mask({1, 2, 3, 4, 9, 16, 18, 30}));
}

// The pairs by layer, besides layer 0; the player-ragdoll pair apart.
const std::vector<std::vector<int>> ExpectedRows = {
    {},
    {1, 3, 5, 7, 14, 17, 19, 26, 27, 30},
    {7, 19, 26},
    {1, 5, 7, 8, 9, 10, 14, 17, 26, 27, 28, 30},
    {7},
    {1, 3, 5, 8, 9, 10, 14, 17, 18, 19, 26, 27, 28, 30},
    {},
    {1, 2, 3, 4, 7, 14, 17, 18, 19, 27, 30},
    {3, 5, 17, 19, 20, 21, 30},
    {3, 5, 14, 17, 27},
    {3, 5, 12, 17, 19, 20, 22, 30},
    {},
    {10},
    {},
    {1, 3, 5, 7, 9, 14, 17, 26, 27, 30},
    {},
    {},
    {1, 3, 5, 7, 8, 9, 10, 14, 17, 26, 27, 30},
    {5, 7, 18, 19, 20, 22, 25, 26, 30},
    {1, 2, 5, 7, 8, 10, 18, 26, 27, 30},
    {8, 10, 18},
    {8},
    {10, 18},
    {},
    {},
    {18, 25},
    {1, 2, 3, 5, 14, 17, 18, 19, 26, 27, 30},
    {1, 3, 5, 7, 9, 14, 17, 19, 26, 27, 30},
    {3, 5},
    {},
    {1, 3, 5, 7, 8, 10, 14, 17, 18, 19, 26, 27, 30},
    {},
};

// Compares whole rows, so a pair too many fails just like a missing one. Dead-body collision adds
// the single pair 1 and 8, which has to appear in both rows, because the table is read from either
// side.
void ExpectPairTable(const Filter& filter, bool deadBodies)
{
    EXPECT_EQ(filter.getCollisionLayerBits(0), 0xFFFFFFFFu);
    for (int layer = 1; layer < 32; ++layer)
    {
        uint32_t want = 1u; // every layer meets layer 0
        for (int other : ExpectedRows[layer])
            want |= 1u << other;
        if (deadBodies && layer == 1)
            want |= 1u << 8;
        if (deadBodies && layer == 8)
            want |= 1u << 1;
        EXPECT_EQ(filter.getCollisionLayerBits(layer), want) << "layer " << layer;
    }
}

class PhysicsFilterWorld : public ::testing::Test
{
protected:
    // The world is initialised before the global points to it, and the former global is kept so
    // that TearDown can put it back.
    void SetUp() override
    {
        m_previous = GPhysicsWorld;
        m_world.Init();
        GPhysicsWorld = &m_world;
    }
    void TearDown() override
    {
        // Changing this variable makes its observer rebuild the table of GPhysicsWorld, so it is
        // reset first, while that still points to the live world. The reset also keeps the setting
        // out of the next test.
        VPhysicsPlayerVRagdoll.ForceSet(0);
        // The fixture holds the reference from each body's creation; it is dropped only after the
        // body has left the world.
        for (hkpRigidBody* body : m_bodies)
        {
            m_world.RemoveEntity(body);
            body->removeReference();
        }
        m_world.Shutdown();
        GPhysicsWorld = m_previous;
    }

    // A box body in the kit world at once.
    hkpRigidBody* Box(float x, float y, float z, uint32_t word, hkpMotion::MotionType type, float half = 0.5f)
    {
        hkpBoxShape* shape = new hkpBoxShape(hkVector4f(half, half, half));
        hkpRigidBody* body = MakeBody(shape, x, y, z, word, type);
        // The body took its own reference to the shape, so giving up this one leaves the body as
        // the owner.
        shape->removeReference();
        return body;
    }
    // Adds to the kit world directly, without the wrapper's ticks, and records the body for
    // TearDown. Tests find bodies by their creation order in m_bodies, so the order of these calls
    // matters.
    hkpRigidBody* MakeBody(const hkpShape* shape, float x, float y, float z, uint32_t word, hkpMotion::MotionType type)
    {
        hkpRigidBodyCinfo info;
        info.m_shape = shape;
        info.m_position = hkVector4f(x, y, z);
        info.m_motionType = type;
        info.m_collisionFilterInfo = word;
        hkpRigidBody* body = new hkpRigidBody(info);
        m_world.m_world->addEntity(body);
        m_bodies.push_back(body);
        return body;
    }
    // Steps the kit world itself in fixed sixtieths of a second, so only collision and gravity are
    // at work and none of the wrapper's frame code.
    void StepFor(float seconds)
    {
        for (float t = 0.0f; t < seconds; t += 1.0f / 60.0f)
            m_world.m_world->stepDeltaTime(1.0f / 60.0f);
    }

    CPhysicsWorld m_world;
    CPhysicsWorld* m_previous = nullptr;
    std::vector<hkpRigidBody*> m_bodies;
};

TEST_F(PhysicsFilterWorld, PairTableIsTheFixedOneAndFollowsDeadBodyCollision)
{
    const Filter& filter = *m_world.m_collisionFilter;
    ExpectPairTable(filter, false);
    // Every pair is read from both rows: a meets b exactly when b meets a. This catches an entry
    // made in one row only, even if the expected rows above had the same slip.
    for (int a = 0; a < 32; ++a)
        for (int b = 0; b < 32; ++b)
            EXPECT_EQ((filter.getCollisionLayerBits(a) >> b) & 1u, (filter.getCollisionLayerBits(b) >> a) & 1u);

    VPhysicsPlayerVRagdoll.ForceSet(1); // the observer rebuilds GPhysicsWorld's table
    ExpectPairTable(filter, true);
    VPhysicsPlayerVRagdoll.ForceSet(0);
    ExpectPairTable(filter, false);
}

TEST_F(PhysicsFilterWorld, SubLayersAndSubFilters)
{
    // IsSubLayer asks whether everything the first layer meets is also met by the second, so
    // swapping the arguments can change the answer. IsSubFilter asks the same of the layers in two
    // words, and also wants equal groups.
    const Filter& filter = *m_world.m_collisionFilter;
    EXPECT_TRUE(filter.IsSubLayer(4, 7)); // {0, 7} within row 7
    EXPECT_FALSE(filter.IsSubLayer(7, 4));
    EXPECT_TRUE(filter.IsSubLayer(6, 4));                     // a layer that meets only layer 0
    EXPECT_TRUE(filter.IsSubLayer(21, 20));                   // {0, 8} within {0, 8, 10, 18}
    EXPECT_TRUE(filter.IsSubFilter(0x00020015, 0x00020014));  // layers 21 and 20, same group
    EXPECT_FALSE(filter.IsSubFilter(0x00030015, 0x00020014)); // the groups differ
    EXPECT_FALSE(filter.IsSubFilter(0x00020014, 0x00020015));
}

TEST_F(PhysicsFilterWorld, BodyPairsFollowTheGroupRuleAndTheLayers)
{
    struct SCase
    {
        const char* m_name;
        uint32_t m_ground;
        uint32_t m_box;
        // True if the box stays on the ground box, false if it falls through.
        bool m_rests;
    };
    const uint32_t group = 7u << 16;
    // Within one group the layers don't count: a pair is dropped if either body's sub-system
    // equals the other's don't-collide id, and meets otherwise. An id of 0 is compared like any
    // other, which is why the boxes meant to rest carry a don't-collide id of 3. Between groups 8
    // and 7 the ids would match, but only the layers decide.
    const SCase cases[] = {
        {"static meets ragdoll", 3, 1, true},
        {"static does not meet projectile", 3, 6, false},
        {"layer 0 meets every layer", 0, 6, true},
        {"same group, box's sub-system is ground's don't-collide", group | 3 | (1u << 10), group | 1 | (1u << 5),
         false},
        {"same group, other ids", group | 3 | (2u << 10), group | 1 | (1u << 5) | (3u << 10), true},
        // A keyframed piece of a ragdoll under a free one: layers 2 and 1 do
        // not meet, pieces of one system do.
        {"same group, other ids, layers apart", group | 2 | (2u << 10), group | 1 | (1u << 5) | (3u << 10), true},
        {"same group, ground's sub-system 0 is box's don't-collide 0", group | 3 | (2u << 10), group | 1 | (1u << 5),
         false},
        {"other groups use the layers", (8u << 16) | 3 | (1u << 10), group | 1 | (1u << 5), true},
    };
    for (const SCase& c : cases)
    {
        // Ten units between the cases keep a falling box away from its neighbours.
        const float y = float(&c - cases) * 10.0f;
        Box(0.0f, y, 0.0f, c.m_ground, hkpMotion::MOTION_FIXED);
        Box(0.0f, y, 1.5f, c.m_box, hkpMotion::MOTION_DYNAMIC);
    }
    StepFor(1.5f);
    for (const SCase& c : cases)
    {
        // Each case made two bodies, the ground first, so its box is at 2 * i + 1. The ground's
        // top is at 0.5, so a resting box has its centre near 1.0 and one that passed through is
        // below 0.5.
        const float z = m_bodies[2 * (&c - cases) + 1]->getPosition().m_quad[2];
        EXPECT_EQ(z > 0.5f, c.m_rests) << c.m_name << " z " << z;
    }
}

TEST_F(PhysicsFilterWorld, RaysHitByTheirLayerMask)
{
    // The rays run upwards from z = -5, so in each column the box at z = 2 is reached before the
    // one at z = 6. The order of these four calls gives the indices used in the table.
    Box(0.0f, 0.0f, 2.0f, 10, hkpMotion::MOTION_FIXED);               // a character in front
    Box(0.0f, 0.0f, 6.0f, 3, hkpMotion::MOTION_FIXED);                // hard geometry behind it
    Box(0.0f, 10.0f, 2.0f, 0, hkpMotion::MOTION_FIXED);               // a word of 0
    Box(0.0f, 10.0f, 6.0f, (5u << 16) | 30, hkpMotion::MOTION_FIXED); // layer 30, any group

    struct SCase
    {
        const char* m_name;
        float m_y;
        uint32_t m_mask;
        int m_hitBody; // -1: none
    };
    const SCase cases[] = {
        {"hard geometry passes the character", 0.0f, All_HardGeometry, 1},
        {"creatures' mask stops on the character", 0.0f, EPL_Character, 0},
        {"a mask without either passes both", 0.0f, EPL_Ragdolls, -1},
        {"a word of 0 is hit by every mask", 10.0f, EPL_Ragdolls, 2},
        {"layer bit of a grouped word", 10.0f, EPL_LevelDynamicRagdoll | EPL_Fluids, 2},
    };
    for (const SCase& c : cases)
    {
        hkpWorldRayCastInput input;
        input.m_from = hkVector4f(0.0f, c.m_y, -5.0f);
        input.m_to = hkVector4f(0.0f, c.m_y, 20.0f);
        // For a ray this field holds a mask of layer flags, not a packed word as on a body, so a
        // ray has no group or sub-system.
        input.m_filterInfo = c.m_mask;
        hkpWorldRayCastOutput output;
        m_world.m_world->castRay(input, output);
        // The hit is compared by address, and a miss leaves the collidable null, which is what the
        // -1 case expects.
        const hkpCollidable* want = c.m_hitBody < 0 ? nullptr : m_bodies[c.m_hitBody]->getCollidable();
        EXPECT_EQ(output.m_rootCollidable, want) << c.m_name;
    }
}

TEST_F(PhysicsFilterWorld, SetFilterGivesListChildrenLayerAndGroupAndRefilters)
{
    hkpBoxShape* box = new hkpBoxShape(hkVector4f(0.5f, 0.5f, 0.5f));
    // One box serves as both children; the filter words belong to the list's entries, so the two
    // can still differ.
    const hkpShape* children[] = {box, box};
    hkpListShape* list = new hkpListShape(children, 2);
    list->setCollisionFilterInfo(0, (3u << 16) | (2u << 10) | (1u << 5) | 1 | 0x8000);
    list->setCollisionFilterInfo(1, (3u << 16) | (4u << 5) | 1);
    Box(0.0f, 0.0f, 0.0f, 3, hkpMotion::MOTION_FIXED, 2.0f);
    hkpRigidBody* body = MakeBody(list, 0.0f, 0.0f, 3.0f, 1, hkpMotion::MOTION_DYNAMIC);
    list->removeReference();
    box->removeReference();

    Filter& filter = *m_world.m_collisionFilter;
    // Setting the word the body already has returns false and touches nothing: child 0 even keeps
    // its bit 15, which a real change clears.
    EXPECT_FALSE(filter.SetFilter(body, 1u, false)); // the current word
    EXPECT_EQ(list->getCollisionFilterInfo(0), (3u << 16) | (2u << 10) | (1u << 5) | 1 | 0x8000);
    StepFor(1.0f);
    ASSERT_GT(body->getPosition().m_quad[2], 2.0f); // resting on the ground

    // A projectile layer in group 9: the ground no longer meets it.
    ASSERT_TRUE(filter.SetFilter(body, (9u << 16) | 6u, false));
    // The body takes the new word whole, while each child takes only its layer and group. Child 0
    // keeps sub-system 1 and don't-collide id 2, so parts of one system still tell each other
    // apart.
    EXPECT_EQ(body->getCollisionFilterInfo(), (9u << 16) | 6u);
    EXPECT_EQ(list->getCollisionFilterInfo(0), (9u << 16) | (2u << 10) | (1u << 5) | 6);
    EXPECT_EQ(list->getCollisionFilterInfo(1), (9u << 16) | (4u << 5) | 6);
    StepFor(1.5f);
    // The body was already resting on the ground, so falling through shows that the existing
    // contact was filtered again and not only new pairs.
    EXPECT_LT(body->getPosition().m_quad[2], 0.0f);

    // Only layer and group are filled in; the ids in the parameters have no say, as the child
    // still has its own 1 and 2 afterwards.
    Filter::SUpdateParams params;
    params.m_layer = 1;
    params.m_systemGroup = 2;
    Filter::UpdateShapeCollisionInfo(list, params);
    EXPECT_EQ(list->getCollisionFilterInfo(0), (2u << 16) | (2u << 10) | (1u << 5) | 1);
}

TEST_F(PhysicsFilterWorld, MergingAndOptimisingRenumberSubSystems)
{
    // Arguments run group, sub-system, don't-collide, layer, which is not the order of the bits in
    // the word.
    const auto word = [](uint32_t group, uint32_t sub, uint32_t dont, uint32_t layer)
    { return (group << 16) | (dont << 10) | (sub << 5) | layer; };
    hkArray<hkpRigidBody*> a;
    a.pushBack(Box(0.0f, 0.0f, 0.0f, word(4, 1, 0, 1), hkpMotion::MOTION_FIXED));
    a.pushBack(Box(3.0f, 0.0f, 0.0f, word(4, 2, 1, 1), hkpMotion::MOTION_FIXED));
    hkArray<hkpRigidBody*> b;
    b.pushBack(Box(6.0f, 0.0f, 0.0f, word(9, 1, 0, 26), hkpMotion::MOTION_FIXED));
    b.pushBack(Box(9.0f, 0.0f, 0.0f, word(9, 2, 1, 2), hkpMotion::MOTION_FIXED));

    Filter& filter = *m_world.m_collisionFilter;
    // System b joins a's group 4, and its ids move up by 3, one past a's highest id of 2: 1 and 0
    // become 4 and 3, 2 and 1 become 5 and 4. Even b's 0 has to move, or it would match an id in
    // a. The layers stay.
    filter.MergeSystems(a, b);
    EXPECT_EQ(b[0]->getCollisionFilterInfo(), word(4, 4, 3, 26));
    EXPECT_EQ(b[1]->getCollisionFilterInfo(), word(4, 5, 4, 2));
    EXPECT_EQ(a[1]->getCollisionFilterInfo(), word(4, 2, 1, 1)); // a is left alone

    // Brings the ids back down without gaps: 3, 4 and 5 become 0, 1 and 2. The second body still
    // names the first as the one it doesn't collide with, and the group stays 4. The ids have just
    // 5 bits, so repeated merges would otherwise run out of room.
    filter.OptimizeSubSystems(b);
    EXPECT_EQ(b[0]->getCollisionFilterInfo(), word(4, 1, 0, 26));
    EXPECT_EQ(b[1]->getCollisionFilterInfo(), word(4, 2, 1, 2));
}
} // namespace
