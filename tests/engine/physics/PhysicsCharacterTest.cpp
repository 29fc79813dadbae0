// The physics character over a small physics world: its list shape and
// slots, layer and ghost changes, pins and motion switches with the two-frame
// settle, force arbitration by frame and priority, the blocked test, position
// tests against boxes and the ground summary.

#include "engine/physics/PhysicsCharacter.h"

#include "engine/physics/PhysicsCollisionFilter.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/physics/PhysicsWorldHost.h"
#include "platform/havok/KitCharacter.h"
#include "tests/engine/physics/PhysicsObjectScene.h"
#include "tests/engine/physics/TestPhysicsCharacter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Answers the frame number the test sets and records debug labels.
class CCharacterHost final : public CNullPhysicsWorldHost
{
public:
    // Ticks and ApplyForce see a frame number only through this override, so a test can hold
    // several forces in one frame or jump ahead without stepping the world.
    uint32_t GetFrameNumber() const override { return m_frame; }
    // Keeps only the height of the base, since that is what the drawing test compares; x, y and
    // the first argument are dropped.
    void DebugDrawCylinder(uint32_t, const Vec3& base, float radius, float height) override
    {
        m_cylinders.push_back({base.z, radius, height});
    }
    // The text is copied into a std::string, so the label outlives the pointer the caller passed
    // in.
    void DebugDrawText(uint32_t, const Vec3&, int, const char* text) override { m_labels.emplace_back(text); }

    struct SCylinder
    {
        float m_baseZ, m_radius, m_height;
    };
    // Starts at 1 because a pinned character's last force frame is reset to 0; the first frame is
    // then never mistaken for that reset value. Frame() advances it, and the force tests overwrite
    // it directly.
    uint32_t m_frame = 1;
    std::vector<SCylinder> m_cylinders;
    std::vector<std::string> m_labels;
};

// A world with a static floor (top at z = 0) and a character, its frames
// running the character's post-physics tick after the step.
class PhysicsCharacterTest : public CPhysicsObjectScene
{
protected:
    // The base set-up comes first because the floor goes into its world. The floor box has half
    // extents of 0.5 in z around z = -0.5, which puts its top at 0, the height at which the
    // characters' feet are expected to rest.
    void SetUp() override
    {
        CPhysicsObjectScene::SetUp();
        GPhysicsWorldHost.Install(m_host);
        AddBox(hkVector4f(20.0f, 20.0f, 0.5f), hkVector4f(0.0f, 0.0f, -0.5f), EPL_LevelStatic, hkpMotion::MOTION_FIXED);
    }
    // Order matters here: each character leaves the world before it is deleted, and the world is
    // torn down last. The loop makes no distinction between attached and unattached characters, so
    // DetachFromPhysicsWorld must also accept one that a test never attached.
    void TearDown() override
    {
        for (CTestPhysicsCharacter* character : m_characters)
        {
            character->DetachFromPhysicsWorld(&m_world);
            delete character;
        }
        m_characters.clear();
        GPhysicsWorldHost.Reset();
        CPhysicsObjectScene::TearDown();
    }

    // A character of one capsule (radius 0.4 over 0..1.8), or of the shapes.
    CTestPhysicsCharacter& MakeCharacter(const TDynArray<CCharacterCollisionShapes>* shapes = nullptr)
    {
        // The fixture owns the object from here on. The list stores pointers, so a reference
        // returned earlier stays valid when a later call makes the vector grow.
        auto* character = new CTestPhysicsCharacter();
        m_characters.push_back(character);
        TDynArray<CCharacterCollisionShapes> capsule;
        // The entry reads form, layer, radius, top, bottom. The form is 0 for a capsule, 1 for a
        // cylinder and 7 for a candy, as the casts in the first test show; the AddShape functions
        // take radius, top and bottom in the same order.
        capsule.PushBack({0, EPL_Player, 0.4f, 1.8f, 0.0f, 0});
        character->CreateCharacterController(shapes ? *shapes : capsule, 1000.0f, 0.0f);
        return *character;
    }
    // The position is set before attaching, so the body enters the world where the test wants it.
    // PostTransformTick then runs at once, which lets a test query the world without a full Frame.
    // The returned character still carries its settle pins.
    CTestPhysicsCharacter& AttachedCharacter(const Vec3& position)
    {
        CTestPhysicsCharacter& character = MakeCharacter();
        character.SetWorldPosition(position);
        character.AttachToPhysicsWorld(&m_world);
        m_world.PostTransformTick();
        return character;
    }

    // One frame of frameTime (0: no step) for every character.
    void Frame(float frameTime = kStep)
    {
        // The characters tick after the world has finished its step, as they measure what the step
        // did to them. A frameTime of 0 still runs every tick, which is how the tests tell a frame
        // from a stepped frame. The frame number goes up last, so everything inside one Frame sees
        // the same number.
        m_world.PostTransformTick();
        m_world.PreTick(frameTime);
        m_world.Tick();
        m_world.PostTick();
        for (CTestPhysicsCharacter* character : m_characters)
            character->PostPhysicsTick();
        ++m_host.m_frame;
    }

    CCharacterHost m_host;
    // Owning list: MakeCharacter adds to it and TearDown deletes what it holds, so a test must not
    // delete a character itself.
    std::vector<CTestPhysicsCharacter*> m_characters;
};

// The key of a list shape's child is its index in the list, not the character's slot number. The
// two differ once a slot before it is empty: with slot 1 removed, child 1 is slot 2.
uint32_t ChildWord(const CPhysicsCharacter& character, int child)
{
    return character.GetListShape()->getCollisionFilterInfo(hkpShapeKey(child));
}

// The layer comes back as a one-bit flag, not as the index stored in the word, so it compares
// directly with the EPL_ values.
EPhysicsLayer ChildLayer(const CPhysicsCharacter& character, int child)
{
    return CPhysicsCollisionFilter::GetLayerFromFilterInfo(ChildWord(character, child));
}
} // namespace

// --- Body and shapes ---

TEST_F(PhysicsCharacterTest, TheControllerBuildsAMarkedBodyOverOneListChildPerShape)
{
    // One shape of each form, each with a different layer and a bottom above zero, so that a
    // mixed-up order or an ignored bottom shows in the checks below.
    TDynArray<CCharacterCollisionShapes> shapes;
    shapes.PushBack({0, EPL_Player, 0.4f, 1.8f, 0.2f, 0});
    shapes.PushBack({1, EPL_CharacterGhost, 0.3f, 1.0f, 0.5f, 0});
    shapes.PushBack({7, EPL_CharacterAttachments, 0.5f, 2.0f, 0.25f, 0});
    // Read before the character exists but after the floor was added, so the three groups handed
    // out next must be this value, plus 1 and plus 2.
    const uint32_t firstGroup = m_world.m_collisionFilter->m_nextSystemGroup;
    CTestPhysicsCharacter& character = MakeCharacter(&shapes);

    hkpRigidBody* body = character.GetCharacterBody()->getRigidBody();
    // The user data leads from the body back to its character, which is how code that only has the
    // body finds the owner.
    EXPECT_EQ(CPhysicsUserData::FromWorldObject(body), &character);
    EXPECT_TRUE(body->hasProperty(0));
    EXPECT_EQ(body->getProperty(0).getInt(), 1u);
    EXPECT_EQ(body->getRestitution(), 0.0f);
    EXPECT_FLOAT_EQ(body->getMass(), 80.0f);
    // The slope limit is 60 degrees, held by the kit in radians: 60 * 0.017453292 is about 1.0472.
    EXPECT_NEAR(character.GetCharacterBody()->getMaxSlope(), 60.0f * 0.017453292f, 1e-5f);
    // The body must use the very list the character hands out; a copy would keep its old words
    // when the character changes a child's layer.
    EXPECT_EQ(body->getCollidable()->getShape(), character.GetListShape());

    // Stops the test here on a wrong count, because the loops below index the children without a
    // check of their own.
    ASSERT_EQ(character.GetListShape()->getNumChildShapes(), 3);
    const EPhysicsLayer layers[] = {EPL_Player, EPL_CharacterGhost, EPL_CharacterAttachments};
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(ChildLayer(character, k), layers[k]) << k;
    // Every shape has a system group of its own, taken from the counter the
    // physics objects take theirs from (the floor's came before), so no
    // other body shares it.
    EXPECT_NE(firstGroup, 0u);
    // The top 16 bits of the filter word hold the system group; the shift leaves only them.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(ChildWord(character, k) >> 16, firstGroup + uint32_t(k)) << k;
    EXPECT_EQ(m_world.m_collisionFilter->m_nextSystemGroup, firstGroup + 3u);

    // The capsule spans bottom..top; the cylinder runs bottom..top; the candy
    // is 26 points from the feet to its height.
    const auto* capsule = static_cast<const hkpCapsuleShape*>(character.m_shapes[0]);
    // A capsule's vertices are the centres of its end spheres, so they lie one radius inside the
    // ends: 0.2 + 0.4 = 0.6 and 1.8 - 0.4 = 1.4.
    EXPECT_FLOAT_EQ(capsule->getVertex(0).getComponent(2), 0.6f);
    EXPECT_FLOAT_EQ(capsule->getVertex(1).getComponent(2), 1.4f);
    EXPECT_FLOAT_EQ(capsule->getRadius(), 0.4f);
    const auto* cylinder = static_cast<const hkpCylinderShape*>(character.m_shapes[1]);
    // A cylinder has flat ends, so here the vertices are the bottom and top themselves, with no
    // radius taken off.
    EXPECT_FLOAT_EQ(cylinder->getVertex(0).getComponent(2), 0.5f);
    EXPECT_FLOAT_EQ(cylinder->getVertex(1).getComponent(2), 1.0f);
    EXPECT_FLOAT_EQ(cylinder->getCylinderRadius(), 0.3f);
    const auto* candy = static_cast<const hkpConvexVerticesShape*>(character.m_shapes[2]);
    const hkArray<hkVector4f>& points = candy->getVertices();
    // The 26 points are two poles, at index 0 and 25, and two rings of twelve between them. The
    // assertion protects the fixed indices used below.
    ASSERT_EQ(points.getSize(), 26);
    // The lower pole is at 0 and not at the bottom value of 0.25: that value sets how far the
    // rings lie from the two ends.
    EXPECT_FLOAT_EQ(points[0].getComponent(2), 0.0f);
    EXPECT_FLOAT_EQ(points[25].getComponent(2), 2.0f);
    // Points 1 to 12 form the lower ring at 0.25, and 13 to 24 the upper one at 2.0 - 0.25 = 1.75.
    // The 0.25 in the distance check is something else, the squared radius 0.5 * 0.5.
    for (int i = 1; i <= 24; ++i)
    {
        const hkVector4f& p = points[i];
        EXPECT_NEAR(p.getComponent(0) * p.getComponent(0) + p.getComponent(1) * p.getComponent(1), 0.25f, 1e-5f);
        EXPECT_FLOAT_EQ(p.getComponent(2), i <= 12 ? 0.25f : 1.75f);
    }
    // The ring closes at 360 degrees: its last point lies on +x.
    EXPECT_NEAR(points[12].getComponent(0), 0.5f, 1e-6f);
    EXPECT_NEAR(points[12].getComponent(1), 0.0f, 1e-6f);
}

TEST_F(PhysicsCharacterTest, AnEmptyShapeListGivesTheDefaultCapsule)
{
    // An empty list is passed on purpose instead of no argument, since MakeCharacter without one
    // would supply its own capsule.
    TDynArray<CCharacterCollisionShapes> none;
    CTestPhysicsCharacter& character = MakeCharacter(&none);
    const hkpShape* shape = character.GetCharacterBody()->getRigidBody()->getCollidable()->getShape();
    // The body holds a bare capsule here, not a list with one child. The type is asserted first
    // because the static_cast below checks nothing.
    ASSERT_EQ(shape->getType(), hkcdShapeType::CAPSULE);
    const auto* capsule = static_cast<const hkpCapsuleShape*>(shape);
    // Sphere centres at 0.5 and 1.5 with a radius of 0.5 make a capsule that stands on the feet
    // and reaches 2.0.
    EXPECT_FLOAT_EQ(capsule->getVertex(0).getComponent(2), 0.5f);
    EXPECT_FLOAT_EQ(capsule->getVertex(1).getComponent(2), 1.5f);
    EXPECT_FLOAT_EQ(capsule->getRadius(), 0.5f);
}

TEST_F(PhysicsCharacterTest, RemovedSlotsAreReusedOnceAndTheListFollowsThePresentSlots)
{
    CTestPhysicsCharacter& character = MakeCharacter();
    // The AddShape functions return the slot they filled. Slot 0 already holds the fixture's
    // capsule, so the new shapes get 1 and 2.
    EXPECT_EQ(character.AddShapeCylinder(EPL_CharacterGhost, 0.3f, 1.0f, 0.0f, 0), 1u);
    EXPECT_EQ(character.AddShapeCapsule(EPL_CharacterAttachments, 0.2f, 2.0f, 1.0f, 0), 2u);
    ASSERT_EQ(character.GetListShape()->getNumChildShapes(), 3);

    // Removing rebuilds the list at once and closes the gap: slot 2 moves from child 2 to child 1
    // but keeps its slot number.
    character.RemoveShape(1);
    ASSERT_EQ(character.GetListShape()->getNumChildShapes(), 2);
    EXPECT_EQ(ChildLayer(character, 0), EPL_Player);
    EXPECT_EQ(ChildLayer(character, 1), EPL_CharacterAttachments);
    // The old list is replaced, so the body has to be given the new one as well; otherwise it
    // would go on colliding with the removed shape.
    EXPECT_EQ(character.GetCharacterBody()->getRigidBody()->getCollidable()->getShape(), character.GetListShape());

    // Removing the empty slot again, or one never made, changes nothing, so
    // the two next shapes get different slots.
    character.RemoveShape(1);
    character.RemoveShape(9);
    // The freed slot 1 is taken first, and only then a new slot 3. Had the repeated removal
    // recorded slot 1 as free twice, both calls would return 1 and one shape would overwrite the
    // other.
    EXPECT_EQ(character.AddShapeCandy(EPL_Player, 0.5f, 2.0f, 0.2f, 0), 1u);
    EXPECT_EQ(character.AddShapeCandy(EPL_Player, 0.5f, 2.0f, 0.2f, 0), 3u);
    EXPECT_EQ(character.GetListShape()->getNumChildShapes(), 4);

    // RemoveAllShapes leaves the body's list until the next rebuild.
    const hkpListShape* before = character.GetListShape();
    character.RemoveAllShapes();
    EXPECT_EQ(character.GetListShape(), before);
    // With every slot free, numbering begins again at 0, and this add is also the rebuild that
    // finally replaces the old list.
    EXPECT_EQ(character.AddShapeCapsule(EPL_Player, 0.4f, 1.8f, 0.0f, 0), 0u);
    EXPECT_EQ(character.GetListShape()->getNumChildShapes(), 1);
}

TEST_F(PhysicsCharacterTest, LayerChangesAndGhostModeRefilterOnlyTheirChildren)
{
    // Two equal capsules that differ only in layer, plus a third shape, so a change that reaches
    // the wrong child can't go unseen.
    TDynArray<CCharacterCollisionShapes> shapes;
    shapes.PushBack({0, EPL_Player, 0.4f, 1.8f, 0.0f, 0});
    shapes.PushBack({0, EPL_CharacterGhost, 0.4f, 1.8f, 0.0f, 0});
    shapes.PushBack({1, EPL_CharacterAttachments, 0.3f, 1.0f, 0.0f, 0});
    CTestPhysicsCharacter& character = MakeCharacter(&shapes);
    // Whole words are kept, not just layers, so that the later comparisons also notice a lost
    // group or id.
    const uint32_t words[] = {ChildWord(character, 0), ChildWord(character, 1), ChildWord(character, 2)};

    // The mask selects by the stored layer index.
    character.ChangeCollisionLayer(EPL_NoCollisions, EPL_Player | EPL_CharacterAttachments);
    // The mask names the player and attachment layers, so children 0 and 2 change and the ghost
    // child between them is left alone.
    EXPECT_EQ(ChildLayer(character, 0), EPL_NoCollisions);
    EXPECT_EQ(ChildLayer(character, 1), EPL_CharacterGhost);
    EXPECT_EQ(ChildLayer(character, 2), EPL_NoCollisions);
    EXPECT_EQ(ChildWord(character, 0) >> 16, words[0] >> 16); // the group stays
    // The layer each shape was made with is stored apart from the word in the list, so a rebuild
    // brings it back. The words match in full, which means a rebuild hands out no new system
    // groups.
    character.UpdateShapes();
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(ChildWord(character, k), words[k]) << k;

    // Ghost mode takes the collisions away from the ghost-layer child alone; player and attachment
    // children keep their words to the bit.
    character.SetGhostMode(true);
    EXPECT_EQ(ChildWord(character, 0), words[0]);
    EXPECT_EQ(ChildLayer(character, 1), EPL_NoCollisions);
    EXPECT_EQ(ChildWord(character, 2), words[2]);
    // Leaving ghost mode restores the exact former word, so switching on and off can be repeated
    // without drift.
    character.SetGhostMode(false);
    EXPECT_EQ(ChildWord(character, 1), words[1]);
}

TEST_F(PhysicsCharacterTest, GhostShapesStopCollidingInTheWorld)
{
    TDynArray<CCharacterCollisionShapes> ghost;
    // Ghost layer only: with a player shape in the list, the two characters could block each other
    // whatever the ghost mode says.
    ghost.PushBack({0, EPL_CharacterGhost, 0.4f, 1.8f, 0.0f, 0});
    CTestPhysicsCharacter& character = MakeCharacter(&ghost);
    character.SetWorldPosition(Vec3(0.0f, 0.0f, 0.0f));
    character.AttachToPhysicsWorld(&m_world);
    // Two stepped frames use up the settle pins, so the first character stands there under its
    // normal motion when the second is tested against it.
    Frame();
    Frame();
    // Ghosts meet ghosts: a second one may not stand in the first's place
    // until the first turns ghost.
    CTestPhysicsCharacter& other = MakeCharacter(&ghost);
    other.SetWorldPosition(Vec3(5.0f, 0.0f, 0.0f));
    other.AttachToPhysicsWorld(&m_world);
    m_world.PostTransformTick();
    // The first capsule fills 0 to 1.8, and one placed at z = 1 overlaps it by 0.8 while staying
    // clear of the floor. A named variable is needed because IsPositionAvailable may move the
    // position it is given.
    Vec3 onTop(0.0f, 0.0f, 1.0f);
    EXPECT_FALSE(other.IsPositionAvailable(onTop, 0.0f));
    // No frame runs between the mode change and the query, so the new filter word must count at
    // once and not from the next step.
    character.SetGhostMode(true);
    EXPECT_TRUE(other.IsPositionAvailable(onTop, 0.0f));
    character.SetGhostMode(false);
    EXPECT_FALSE(other.IsPositionAvailable(onTop, 0.0f));
}

TEST_F(PhysicsCharacterTest, AChangedLayerTakesEffectOnTheBodyInTheWorldUntilTheShapesAreRebuilt)
{
    CTestPhysicsCharacter& character = AttachedCharacter(Vec3(0.0f, 0.0f, 0.0f));
    // The first two of these frames are spent settling; the rest show that the floor really holds
    // the character before its collisions are taken away.
    for (int i = 0; i < 30; ++i)
        Frame();
    ASSERT_NEAR(character.GetWorldPosition().z, 0.0f, 0.05f);

    // Without collisions it goes down through the floor when asked to; the
    // rebuilt list stands on it again. (The character body feels no world
    // gravity: the owner's tick asks for the velocity it wants.)
    const Vec3 down(0.0f, 0.0f, -2.0f);
    // Unlike the list checks above, this changes a body that is already in the world and touching
    // the floor, so the existing contact has to be filtered again too.
    character.ChangeCollisionLayer(EPL_NoCollisions, EPL_Player);
    for (int i = 0; i < 15; ++i)
    {
        // Asked again every frame, because the character falls only as far as its owner keeps
        // requesting it.
        character.SetLinearVelocity(down);
        Frame();
    }
    const float dropped = character.GetWorldPosition().z;
    EXPECT_LT(dropped, -0.2f);
    // The collisions come back while the character is still inside or below the floor, so it is
    // lifted to 0.3 and its speed cleared before the next frame can step it there.
    character.UpdateShapes();
    character.SetWorldPosition(Vec3(0.0f, 0.0f, 0.3f));
    character.ZeroVelocity();
    for (int i = 0; i < 30; ++i)
    {
        character.SetLinearVelocity(down);
        Frame();
    }
    // It was asked down at the same speed as before, so coming to rest at 0 rather than passing
    // through is the work of the restored layer.
    EXPECT_NEAR(character.GetWorldPosition().z, 0.0f, 0.05f);
}

// --- Pins and motion ---

TEST_F(PhysicsCharacterTest, AnAttachedCharacterSettlesForExactlyTwoSteppedFrames)
{
    CTestPhysicsCharacter& character = AttachedCharacter(Vec3(0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(character.IsAddedToWorld());
    EXPECT_TRUE(character.IsPinned());
    // Attaching sets two settle pins, 0x08 and 0x10. Each stepped frame clears one of them, so the
    // value runs 0x18, 0x10, 0 and the body stays keyframed until both are gone.
    EXPECT_EQ(character.GetPins(), 0x18);

    // Keyframed: it hangs in the air.
    Frame(0.0f); // no step: does not count
    EXPECT_EQ(character.GetPins(), 0x18);
    // The first stepped frame clears 0x08 and leaves 0x10, so the character is still pinned.
    Frame();
    EXPECT_EQ(character.GetPins(), 0x10);
    EXPECT_TRUE(character.IsPinned());
    // A frame without a step in the middle of the count must not use up the second pin either.
    Frame(0.0f);
    EXPECT_TRUE(character.IsPinned());
    Frame();
    EXPECT_EQ(character.GetPins(), 0);
    EXPECT_FALSE(character.IsPinned());
    // Still at its starting place: nothing moved it while it was keyframed, and no stray speed is
    // left from the switch back to character motion.
    EXPECT_NEAR(character.GetWorldPosition().x, 0.0f, 1e-4f);
    EXPECT_NEAR(character.GetWorldPosition().z, 1.0f, 1e-4f);
    // The next asked velocity moves it.
    character.SetLinearVelocity(Vec3(3.0f, 0.0f, 0.0f));
    Frame();
    EXPECT_GT(character.GetWorldPosition().x, 0.01f);

    // Under character motion an asked fall reaches the floor and stops there.
    for (int i = 0; i < 60; ++i)
    {
        character.SetLinearVelocity(Vec3(0.0f, 0.0f, -4.0f));
        Frame();
    }
    EXPECT_NEAR(character.GetWorldPosition().z, 0.0f, 0.05f);
}

// Each case replays a list of calls on a new character and checks IsPinned after every call, but
// the pin mask only at the end. The two can disagree: forced keyframing pins with an empty mask,
// and disabled keyframed movement frees the body with a pin still set.
TEST_F(PhysicsCharacterTest, PinsForcedKeyframingAndContinuousMovesSwitchMotion)
{
    enum EOp
    {
        PIN,
        UNPIN,
        FORCE,
        UNFORCE,
        CONTINUOUS,
        POSITION,
        ENABLE_KEYFRAMED,
        DISABLE_KEYFRAMED
    };
    struct SStep
    {
        EOp m_op;
        // Read by PIN and UNPIN only; the other operations leave it at 0.
        unsigned short m_mask;
        bool m_pinnedAfter;
    };
    struct SCase
    {
        const char* m_name;
        std::vector<SStep> m_steps;
        unsigned short m_pinsAfter;
    };
    // Pins are a bit mask: 0x20 with 0x60 unpinned leaves 0, while 0x20 with 0x40 unpinned stays
    // 0x20. Forcing is a flag beside the mask and isn't counted, so one unforce undoes two forces.
    // A continuous move sets a pin of its own, which a set position clears without touching 0x04.
    const SCase cases[] = {
        {"pin and unpin", {{PIN, 0x20, true}, {UNPIN, 0x20, false}}, 0},
        {"one of two pins left", {{PIN, 0x20, true}, {PIN, 0x40, true}, {UNPIN, 0x20, true}}, 0x40},
        {"a wider unpin mask still frees the body", {{PIN, 0x20, true}, {UNPIN, 0x60, false}}, 0},
        {"unpinning what is not pinned", {{PIN, 0x20, true}, {UNPIN, 0x40, true}}, 0x20},
        {"forced keyframing outlasts the pins", {{FORCE, 0, true}, {PIN, 0x20, true}, {UNPIN, 0x20, true}}, 0},
        {"unforcing with a pin left", {{PIN, 0x20, true}, {FORCE, 0, true}, {UNFORCE, 0, true}}, 0x20},
        {"force and unforce", {{FORCE, 0, true}, {FORCE, 0, true}, {UNFORCE, 0, false}}, 0},
        {"a continuous move ends at a set position", {{CONTINUOUS, 0, true}, {POSITION, 0, false}}, 0},
        {"a set position keeps other pins", {{PIN, 0x04, true}, {CONTINUOUS, 0, true}, {POSITION, 0, true}}, 0x04},
        {"keyframed movement ignores pins",
         {{PIN, 0x20, true}, {DISABLE_KEYFRAMED, 0, false}, {ENABLE_KEYFRAMED, 0, true}},
         0x20},
    };
    for (const SCase& c : cases)
    {
        // Never attached, so it has no settle pins and starts out free; the assertion below makes
        // sure of that before the steps run.
        CTestPhysicsCharacter& character = MakeCharacter();
        ASSERT_FALSE(character.IsPinned()) << c.m_name;
        for (const SStep& step : c.m_steps)
        {
            switch (step.m_op)
            {
                case PIN: character.Pin(step.m_mask); break;
                case UNPIN: character.UnPin(step.m_mask); break;
                case FORCE: character.ForceKeyframed(); break;
                case UNFORCE: character.UnforceKeyframed(); break;
                case CONTINUOUS: character.SetWorldPositionContinuous(Vec3(1.0f, 2.0f, 3.0f)); break;
                case POSITION: character.SetWorldPosition(Vec3(1.0f, 2.0f, 3.0f)); break;
                case ENABLE_KEYFRAMED: character.EnableKeyframedMovement(); break;
                case DISABLE_KEYFRAMED: character.DisableKeyframedMovement(); break;
            }
            // The number in the message is the operation's value in EOp, not the position of the
            // step in the case.
            EXPECT_EQ(character.IsPinned(), step.m_pinnedAfter) << c.m_name << ", step " << int(step.m_op);
        }
        EXPECT_EQ(character.GetPins(), c.m_pinsAfter) << c.m_name;
    }
}

TEST_F(PhysicsCharacterTest, KeyframingLiftsTheVelocityCapAndDropsTheAskedVelocity)
{
    CTestPhysicsCharacter& character = MakeCharacter();
    // Off the world no step can measure anything, so the request is written to the output as well
    // as to the input.
    character.SetLinearVelocity(Vec3(1.0f, 2.0f, 0.0f));
    EXPECT_EQ(character.vLastVelocityInput, Vec3(1.0f, 2.0f, 0.0f));
    EXPECT_EQ(character.vLastVelocityOutput, Vec3(1.0f, 2.0f, 0.0f));
    // A keyframed body is moved by velocities that can be far above walking speed, so the cap has
    // to rise. The request is cleared too, so that it doesn't come back to life after the unpin.
    character.Pin(0x20);
    EXPECT_EQ(character.vLastVelocityInput, Vec3(0.0f, 0.0f, 0.0f));
    EXPECT_GE(character.GetCharacterBody()->getRigidBody()->getMaxLinearVelocity(), 90000.0f);
    character.UnPin(0x20);
    // Checks that the normal cap returns; the wide tolerance of 10 leaves room for a cap that
    // isn't exactly 100.
    EXPECT_NEAR(character.GetCharacterBody()->getRigidBody()->getMaxLinearVelocity(), 100.0f, 10.0f);
}

TEST_F(PhysicsCharacterTest, ASteppedFrameMeasuresTheVelocityAndUndoesAnyRotation)
{
    CTestPhysicsCharacter& character = AttachedCharacter(Vec3(0.0f, 0.0f, 0.0f));
    // Uses up the two settle frames, since the checks below need the character under its own
    // motion.
    Frame();
    Frame();
    ASSERT_FALSE(character.IsPinned());

    hkpRigidBody* body = character.GetCharacterBody()->getRigidBody();
    hkQuaternionf tilted;
    // A tiny turn about z, giving a quaternion z part of about 0.00005. It is small but not zero,
    // which is all the exact comparisons below need.
    tilted.setAxisAngle(hkVector4f(0.0f, 0.0f, 1.0f), 1e-4f);
    body->setRotation(tilted);
    Frame(0.0f); // without a step nothing is measured or reset
    EXPECT_NE(body->getRotation().m_vec.m_quad[2], 0.0f);

    character.SetLinearVelocity(Vec3(2.0f, 0.0f, 0.0f));
    Frame();
    const hkVector4f& q = body->getRotation().m_vec;
    // Compared exactly: the rotation is set back to identity, not merely eased towards it, so no
    // small turn can build up over many frames.
    EXPECT_EQ(q.m_quad[0], 0.0f);
    EXPECT_EQ(q.m_quad[1], 0.0f);
    EXPECT_EQ(q.m_quad[2], 0.0f);
    EXPECT_EQ(q.m_quad[3], 1.0f);
    // After a stepped frame the output is what the body really did, so it only comes near the
    // asked 2.0; the tolerance allows for the solver.
    EXPECT_NEAR(character.vLastVelocityOutput.x, 2.0f, 0.1f);
    EXPECT_GT(character.GetWorldPosition().x, 0.0f);

    // Clears the request, the measured value and the body's own speed together and at once, with
    // no frame needed in between.
    character.ZeroVelocity();
    EXPECT_EQ(character.vLastVelocityOutput, Vec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(character.vLastVelocityInput, Vec3(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(body->getLinearVelocity().getComponent(0), 0.0f);
}

TEST_F(PhysicsCharacterTest, SetMassGivesTheBodyTheVirtualMass)
{
    CTestPhysicsCharacter& character = MakeCharacter();
    // The controller gives the body a mass of 80, so 120 can only come from this call. Both the
    // stored value and the body must follow.
    character.SetMass(120.0f);
    EXPECT_FLOAT_EQ(character.m_mass, 120.0f);
    EXPECT_FLOAT_EQ(character.GetCharacterBody()->getRigidBody()->getMass(), 120.0f);
}

// --- Forces ---

TEST_F(PhysicsCharacterTest, AWeakerForceIsRefusedOnlyInTheFrameOfAStrongerOne)
{
    struct SForce
    {
        uint32_t m_frame;
        int m_priority;
    };
    struct SCase
    {
        const char* m_name;
        std::vector<SForce> m_forces;
        // The priorities of the forces that were let through, in order, as the test character
        // records them.
        std::vector<int> m_accepted;
    };
    // A force is refused only if a stronger one was taken in the same frame. After {5, 2}, the
    // force {5, 1} is dropped and {5, 2} passes because equal is not weaker; {6, 0} passes because
    // the frame has changed, however low its priority.
    const SCase cases[] = {
        {"stronger first", {{5, 2}, {5, 1}}, {2}},
        {"weaker first", {{5, 1}, {5, 2}}, {1, 2}},
        {"equal priorities", {{5, 2}, {5, 2}}, {2, 2}},
        {"the next frame takes any", {{5, 2}, {5, 1}, {6, 0}}, {2, 0}},
    };
    for (const SCase& c : cases)
    {
        // A new character for each case, so the priority and frame remembered from the last case
        // can't refuse a force in this one.
        CTestPhysicsCharacter& character = MakeCharacter();
        for (const SForce& force : c.m_forces)
        {
            m_host.m_frame = force.m_frame;
            character.ApplyForce(Vec3(1.0f, 0.0f, 0.0f), false, force.m_priority);
        }
        EXPECT_EQ(character.m_acceptedForces, c.m_accepted) << c.m_name;
    }
}

TEST_F(PhysicsCharacterTest, APinnedCharacterRefusesForcesAndForgetsTheLastOne)
{
    CTestPhysicsCharacter& character = MakeCharacter();
    m_host.m_frame = 5;
    character.ApplyForce(Vec3(1.0f, 0.0f, 0.0f), false, 3);
    // The force tried while pinned is refused although its priority equals the last one, and
    // afterwards the remembered priority and frame are both 0.
    character.Pin(0x20);
    character.ApplyForce(Vec3(1.0f, 0.0f, 0.0f), false, 3);
    EXPECT_EQ(character.m_lastForcePriority, 0);
    EXPECT_EQ(character.m_lastForceFrame, 0u);
    character.UnPin(0x20);
    // Same frame, weaker than the force before the pin: accepted now.
    character.ApplyForce(Vec3(1.0f, 0.0f, 0.0f), false, 1);
    // Without the reset, priority 1 would lose to the remembered 3 in frame 5, and the list would
    // end after the first entry.
    EXPECT_EQ(character.m_acceptedForces, (std::vector<int>{3, 1}));
}

// --- Queries ---

TEST_F(PhysicsCharacterTest, BlockedWhenTheMeasuredSpeedFallsBelowAFifthOfTheAskedOne)
{
    struct SCase
    {
        const char* m_name;
        Vec3 m_output, m_input;
        bool m_blocked;
    };
    // Only the horizontal lengths are compared, not the directions. For an asked 2.0 the limit is
    // 0.4: 0.39 is blocked and 0.4 is not, even though it points along y. A request of 1e-8 counts
    // as none, so a character that wants to stand still is never reported as blocked.
    const SCase cases[] = {
        {"as asked", Vec3(1.0f, 1.0f, 0.0f), Vec3(1.0f, 1.0f, 5.0f), false},
        {"nothing asked", Vec3(0.0f, 0.0f, 0.0f), Vec3(1e-8f, -1e-8f, 3.0f), false},
        {"stopped", Vec3(0.0f, 0.0f, 0.0f), Vec3(2.0f, 0.0f, 0.0f), true},
        {"just under a fifth", Vec3(0.39f, 0.0f, 0.0f), Vec3(2.0f, 0.0f, 0.0f), true},
        {"a fifth", Vec3(0.0f, 0.4f, 0.0f), Vec3(2.0f, 0.0f, 0.0f), false},
        {"vertical speed does not count", Vec3(0.0f, 0.0f, 9.0f), Vec3(2.0f, 0.0f, 0.0f), true},
    };
    for (const SCase& c : cases)
    {
        CTestPhysicsCharacter& character = MakeCharacter();
        // Both values are written directly, so the test covers the comparison alone and needs no
        // world or step.
        character.vLastVelocityOutput = c.m_output;
        character.vLastVelocityInput = c.m_input;
        EXPECT_EQ(character.CheckIsBlocked(), c.m_blocked) << c.m_name;
    }
}

TEST_F(PhysicsCharacterTest, APositionIsFreePushedOutOrRefused)
{
    // A wall whose face is at x = 1.
    AddBox(hkVector4f(0.5f, 5.0f, 3.0f), hkVector4f(1.5f, 0.0f, 3.0f), EPL_LevelStatic, hkpMotion::MOTION_FIXED);
    // The character waits far from the wall; the query tests its shape at another place, and only
    // the case named own spot overlaps its own body.
    CTestPhysicsCharacter& character = AttachedCharacter(Vec3(-5.0f, 0.0f, 0.05f));
    m_world.PostTransformTick();

    struct SCase
    {
        const char* m_name;
        Vec3 m_position;
        // How far the test may move the position to get it clear; 0 allows no move.
        float m_pushOut;
        bool m_available;
        Vec3 m_after;
    };
    // At x = 0.8 the capsule of radius 0.4 reaches 1.2, which is 0.2 into the wall. A push of 0.5
    // moves it the full distance to 0.3, not just the 0.2 it needs. A push of 0.05 would leave it
    // 0.15 inside, so it is refused and the position comes back unchanged.
    const SCase cases[] = {
        {"free", Vec3(-2.0f, 0.0f, 0.2f), 0.0f, true, Vec3(-2.0f, 0.0f, 0.2f)},
        {"own spot", Vec3(-5.0f, 0.0f, 0.2f), 0.0f, true, Vec3(-5.0f, 0.0f, 0.2f)},
        {"touching, no push", Vec3(0.8f, 0.0f, 0.5f), 0.0f, false, Vec3(0.8f, 0.0f, 0.5f)},
        {"pushed clear", Vec3(0.8f, 0.0f, 0.5f), 0.5f, true, Vec3(0.3f, 0.0f, 0.5f)},
        {"push too short", Vec3(0.8f, 0.0f, 0.5f), 0.05f, false, Vec3(0.8f, 0.0f, 0.5f)},
    };
    for (const SCase& c : cases)
    {
        // Copied because the call writes the pushed position back through its argument, and the
        // table must stay as it is.
        Vec3 position = c.m_position;
        EXPECT_EQ(character.IsPositionAvailable(position, c.m_pushOut), c.m_available) << c.m_name;
        EXPECT_NEAR(position.x, c.m_after.x, 1e-3f) << c.m_name;
        EXPECT_NEAR(position.y, c.m_after.y, 1e-3f) << c.m_name;
        EXPECT_NEAR(position.z, c.m_after.z, 1e-3f) << c.m_name;
    }
}

TEST_F(PhysicsCharacterTest, TheCurrentLocationIsValidUnlessSunkDeeperThanTheDepth)
{
    // Placed one unit down inside the floor but never attached. Outside a world there is nothing
    // to collide with, so the location counts as valid even at depth 0.
    CTestPhysicsCharacter& outside = MakeCharacter();
    outside.SetWorldPosition(Vec3(0.0f, 0.0f, -1.0f));
    EXPECT_TRUE(outside.IsCurrentLocationValid(0.0f));

    // The feet are 0.2 below the floor's top: more than an allowed 0.1, so invalid, but less than
    // 0.3, so valid.
    CTestPhysicsCharacter& sunk = AttachedCharacter(Vec3(0.0f, 0.0f, -0.2f));
    EXPECT_FALSE(sunk.IsCurrentLocationValid(0.1f));
    EXPECT_TRUE(sunk.IsCurrentLocationValid(0.3f));
    CTestPhysicsCharacter& clear = AttachedCharacter(Vec3(3.0f, 0.0f, 0.5f));
    EXPECT_TRUE(clear.IsCurrentLocationValid(0.0f));
    EXPECT_FALSE(clear.IsInWater());
}

// A character is tagged by the water it stands in, never pushed by it.
TEST_F(PhysicsCharacterTest, ACharacterStandingInWaterIsInWaterUntilItLeaves)
{
    // The pool covers x from 3 to 7 and z from 0 to 1, so a character at x = 5 stands in it with
    // its lower part, and one at x = -5 is well outside.
    CPhysicsWaterPhantomInfo pool;
    pool.m_halfExtents = Vec3(2.0f, 2.0f, 0.5f);
    pool.m_position = Vec3(5.0f, 0.0f, 0.5f);
    pool.m_density = 1000.0f;
    m_world.m_water.CreateWater(pool);
    CTestPhysicsCharacter& character = AttachedCharacter(Vec3(5.0f, 0.0f, 0.0f));
    // One frame is enough to set the tag, though the character still holds a settle pin at that
    // point; being keyframed doesn't hide it from the water.
    Frame();
    EXPECT_TRUE(character.IsInWater());
    character.SetWorldPosition(Vec3(-5.0f, 0.0f, 0.0f));
    // The tag is renewed by the frame after the move, so it must also be cleared there and not
    // only set.
    Frame();
    EXPECT_FALSE(character.IsInWater());
}

TEST_F(PhysicsCharacterTest, TheGroundSummaryAveragesSupportsAndPushesWhatMoves)
{
    // GetGround is called directly with supports made by hand, so the character isn't attached and
    // stands on none of these bodies.
    CTestPhysicsCharacter& character = MakeCharacter();
    hkpRigidBody* floor =
        AddBox(hkVector4f(1.0f, 1.0f, 0.1f), hkVector4f(10.0f, 0.0f, 0.0f), EPL_LevelStatic, hkpMotion::MOTION_FIXED);
    hkpRigidBody* lift = AddBox(hkVector4f(1.0f, 1.0f, 0.1f), hkVector4f(-10.0f, 0.0f, 0.0f), EPL_LevelDynamic,
                                hkpMotion::MOTION_KEYFRAMED);
    // The lift is keyframed: it has a velocity to pass on but can't be pushed, which separates
    // moving ground from dynamic ground in the checks below.
    lift->setLinearVelocity(hkVector4f(0.0f, 0.0f, 2.0f));
    hkpRigidBody* crate = AddBox(hkVector4f(0.5f, 0.5f, 0.5f), hkVector4f(0.0f, 10.0f, 0.5f), EPL_LevelDynamic);
    m_world.PostTransformTick();
    m_world.PreTick(kStep);

    // Makes one contact as the kit would report it, placed at the body's own position, with the
    // normal pointing from the supporter up to the character.
    auto support = [](hkpRigidBody* body, const hkVector4f& normal, float distance)
    {
        hkpCharacterRigidBody::SupportInfo info;
        info.m_rigidBody = body;
        info.m_point.setPosition(body->getPosition());
        info.m_point.setSeparatingNormal(normal, distance);
        return info;
    };

    hkArray<hkpCharacterRigidBody::SupportInfo> still;
    // Two supports with equal normals, so normal, velocity and distance should come out as plain
    // averages: speeds 0 and 2 give 1, distances 0.02 and 0.04 give 0.03.
    still.pushBack(support(floor, hkVector4f(0.0f, 0.0f, 1.0f), 0.02f));
    still.pushBack(support(lift, hkVector4f(0.0f, 0.0f, 1.0f), 0.04f));
    hkpSurfaceInfo ground;
    character.GetGround(still, ground);
    EXPECT_NEAR(ground.m_surfaceNormal.getComponent(2), 1.0f, 1e-6f);
    EXPECT_NEAR(ground.m_surfaceVelocity.getComponent(2), 1.0f, 1e-5f); // the lift's 2, halved
    EXPECT_NEAR(ground.m_surfaceDistanceExcess, 0.03f, 1e-6f);
    // Moving isn't enough to count as dynamic: the keyframed lift has a speed, yet the ground
    // isn't marked.
    EXPECT_FALSE(ground.m_surfaceIsDynamic);

    // A dynamic supporter on a slope falling towards +x: the summary marks
    // it and the weight pushes it down the slope, not into it.
    const float s = 0.70710678f;
    // The normal (s, 0, s) has length 1, since s * s is one half.
    hkArray<hkpCharacterRigidBody::SupportInfo> onCrate;
    onCrate.pushBack(support(crate, hkVector4f(s, 0.0f, s), 0.02f));
    character.GetGround(onCrate, ground);
    EXPECT_TRUE(ground.m_surfaceIsDynamic);
    // With a dynamic supporter the excess isn't the plain distance as it was above: 0.02 gives
    // 0.01 here.
    EXPECT_FLOAT_EQ(ground.m_surfaceDistanceExcess, 0.01f);
    const hkVector4f push = crate->getLinearVelocity();
    // The second check is the push's dot product with the normal. Zero there, together with a
    // positive x, means an equal negative z: the crate is driven along the slope and downwards.
    EXPECT_GT(push.getComponent(0), 0.0f);
    EXPECT_NEAR(push.getComponent(0) * s + push.getComponent(2) * s, 0.0f, 1e-4f);

    hkArray<hkpCharacterRigidBody::SupportInfo> none;
    // The same summary object is passed again, still filled from the crate, so an empty support
    // list has to clear the old normal rather than leave it.
    character.GetGround(none, ground);
    EXPECT_EQ(ground.m_surfaceNormal.getComponent(2), 0.0f);
}

// --- Debug drawing ---

TEST_F(PhysicsCharacterTest, DebugDrawingShowsTheCylindersAndTheChosenVectors)
{
    CTestPhysicsCharacter& character = MakeCharacter();
    // The character now has a capsule in slot 0 and a cylinder in slot 1, yet a single cylinder is
    // expected: the capsule is not drawn through this call.
    character.AddShapeCylinder(EPL_Player, 0.3f, 1.5f, 0.5f, 0);
    character.SetWorldPosition(Vec3(0.0f, 0.0f, 2.0f));
    character.Debug_RenderShape();
    ASSERT_EQ(m_host.m_cylinders.size(), 1u);
    // Base and height come from the shape's bottom and top: 2.0 + 0.5 = 2.5 for the base, and 1.5
    // - 0.5 = 1.0 for the height.
    EXPECT_FLOAT_EQ(m_host.m_cylinders[0].m_baseZ, 2.5f);
    EXPECT_FLOAT_EQ(m_host.m_cylinders[0].m_radius, 0.3f);
    EXPECT_FLOAT_EQ(m_host.m_cylinders[0].m_height, 1.0f);

    struct SCase
    {
        int m_mode;
        std::vector<std::string> m_labels;
    };
    // Mode 1 draws all three vectors in this order, 2 to 4 one each, and a value beyond them draws
    // nothing.
    const SCase cases[] = {
        {1, {"vLastVelocityOutput", "vLastVelocityInput", "linearVelocity"}},
        {2, {"vLastVelocityOutput"}},
        {3, {"vLastVelocityInput"}},
        {4, {"linearVelocity"}},
        {5, {}},
    };
    for (const SCase& c : cases)
    {
        // The same host serves every case, so labels left from the last mode would be counted
        // again.
        m_host.m_labels.clear();
        character.Debug_RenderVectors(c.m_mode);
        EXPECT_EQ(m_host.m_labels, c.m_labels) << c.m_mode;
    }
}
