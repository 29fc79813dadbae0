// Breaking breakable physics systems: the sample crate shedding its panels
// slot by slot (list keys, states, pieces placed where they sat in the moved
// crate, the crate destroyed with its last panel), the sample wall breaking
// with its dependants depth first, breaks that must change nothing, the key
// switches and the slot and key queries, and systems of the test's own for
// destructible parts with a mesh-only child or dependants naming each other.
#include "engine/physics/objects/PhysicsSystem.h"

#include "engine/physics/PhysicsConversions.h"
#include "tests/engine/physics/PhysicsSystemTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
const Quaternion kNoRotation(1.0f, 0.0f, 0.0f, 0.0f);
// A quarter turn and a half turn about z.
const Quaternion kQuarterTurnZ(std::sqrt(0.5f), 0.0f, 0.0f, std::sqrt(0.5f));
const Quaternion kHalfTurnZ(0.0f, 0.0f, 0.0f, 1.0f);

using Indices = std::vector<uint32_t>;
using Keys = std::vector<int>;

Indices ToVector(const TDynArray<uint32_t>& list) { return Indices(list.begin(), list.end()); }

Keys EnabledKeys(const SPhysicsSystemObject& object)
{
    Keys keys;
    for (int key = 0; key < object.m_listShape->getNumChildShapes(); ++key)
        if (object.m_listShape->isChildEnabled(hkpShapeKey(key)))
            keys.push_back(key);
    return keys;
}

// Everything a break may change: per part its state, broken count, enabled
// keys and body position.
struct SSnapshot
{
    std::vector<uint32_t> states;
    std::vector<int> broken;
    std::vector<Keys> keys;
    std::vector<Vec3> positions;
};

SSnapshot Snapshot(const CPhysicsSystem& system)
{
    SSnapshot s;
    for (uint32_t i = 0; i < system.GetObjectNum(); ++i)
    {
        const SPhysicsSystemObject& object = system.GetObject(i);
        s.states.push_back(uint32_t(object.m_state));
        s.broken.push_back(object.m_brokenChildren);
        s.keys.push_back(object.m_listShape ? EnabledKeys(object) : Keys());
        s.positions.push_back(object.m_body ? HavokVectorToVec3(object.m_body->getPosition()) : Vec3(0, 0, 0));
    }
    return s;
}

void ExpectSameSnapshot(const SSnapshot& before, const SSnapshot& after)
{
    EXPECT_EQ(before.states, after.states);
    EXPECT_EQ(before.broken, after.broken);
    EXPECT_EQ(before.keys, after.keys);
    for (size_t i = 0; i < before.positions.size(); ++i)
        EXPECT_LT((before.positions[i] - after.positions[i]).Length(), 1e-5f) << "part " << i;
}

uint32_t StateAndBroken(const SPhysicsSystemObject& object) { return uint32_t(object.m_state) & 0x1F; }

// The two parts' frames (what their meshes are drawn at) agree.
void ExpectSameFrame(const CPhysicsSystem& system, uint32_t a, uint32_t b)
{
    Vec3 positionA, positionB;
    Quaternion rotationA, rotationB;
    system.GetObject(a).m_object->GetWorldTransform(positionA, rotationA);
    system.GetObject(b).m_object->GetWorldTransform(positionB, rotationB);
    EXPECT_LT((positionA - positionB).Length(), 1e-4f) << "parts " << a << " and " << b;
    const float dot =
        rotationA.w * rotationB.w + rotationA.x * rotationB.x + rotationA.y * rotationB.y + rotationA.z * rotationB.z;
    EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-4f) << "parts " << a << " and " << b;
}

class PhysicsSystemBreakTest : public CPhysicsSystemTest
{
protected:
    // The crate placed off the origin and turned, then its core moved and
    // turned again, so that pieces must follow the core's pose now.
    CPhysicsSystem* MovedCrate()
    {
        WriteSampleSystem("crate");
        TDynArray<uint32_t> roots;
        CPhysicsSystem* crate = LoadSystem("crate", Vec3(1, 2, 0), kQuarterTurnZ, roots);
        if (crate)
            crate->GetObject(0).m_object->SetWorldTransform(Vec3(3, -1, 0.25f), kHalfTurnZ);
        return crate;
    }

    CPhysicsSystem* Wall()
    {
        WriteSampleSystem("wall");
        return LoadSystem("wall", Vec3(0, 5, 0));
    }
};

// Panels in a mixed order: the first one switches the core's simplified
// shape for the panels', each takes its two keys with it, the last destroys
// the core.
TEST_F(PhysicsSystemBreakTest, TheCrateShedsItsPanelsSlotBySlot)
{
    CPhysicsSystem* crate = MovedCrate();
    ASSERT_NE(crate, nullptr);
    ASSERT_EQ(EnabledKeys(crate->GetObject(0)), (Keys{0, 6, 7, 8, 9}));

    struct SStep
    {
        int slot;
        Keys keysAfter;
        bool destroysCore;
    };
    const SStep steps[] = {{2, {1, 2, 4, 6, 7, 9}, false}, {0, {2, 4, 7, 9}, false}, {3, {2, 7}, false}, {1, {}, true}};
    int broken = 0;
    for (const SStep& step : steps)
    {
        SCOPED_TRACE(step.slot);
        TDynArray<uint32_t> destroyed, activated;
        const uint32_t panel = uint32_t(step.slot + 1);
        ASSERT_EQ(crate->GetObject(panel).GetState(), uint32_t(PSS_NOT_ACTIVE));
        EXPECT_EQ(crate->Break(0, step.slot, destroyed, activated), step.destroysCore);
        EXPECT_EQ(EnabledKeys(crate->GetObject(0)), step.keysAfter);
        EXPECT_EQ(ToVector(activated), Indices{panel});
        EXPECT_EQ(ToVector(destroyed), step.destroysCore ? Indices{0} : Indices{});
        EXPECT_EQ(StateAndBroken(crate->GetObject(panel)), uint32_t(PSS_ACTIVE));
        EXPECT_EQ(crate->GetObject(0).m_brokenChildren, ++broken);
        EXPECT_EQ(StateAndBroken(crate->GetObject(0)),
                  step.destroysCore ? uint32_t(PSS_DESTROYED | PSS_BROKEN) : uint32_t(PSS_ACTIVE));
        // The panel's body is where it sat on the moved core: the frames agree.
        ExpectSameFrame(*crate, 0, panel);
    }
    // The +x panel (slot 0) sits 0.45 m along the core's turned x axis: the
    // half turn points it along -x from (3, -1).
    const Vec3 panelPosition = HavokVectorToVec3(crate->GetObject(1).m_body->getPosition());
    EXPECT_LT((panelPosition - Vec3(2.55f, -1.0f, 0.75f)).Length(), 1e-4f);
}

// Breaks that must leave the system exactly as it is, at three stages of the
// crate: intact, one panel off, and the core destroyed.
TEST_F(PhysicsSystemBreakTest, RepeatedAndInvalidBreaksChangeNothing)
{
    CPhysicsSystem* crate = MovedCrate();
    ASSERT_NE(crate, nullptr);
    struct SCall
    {
        const char* what;
        uint32_t part;
        int slot;
    };
    const SCall intact[] = {{"no slot on a shootable part", 0, -1},
                            {"a slot past the children", 0, 4},
                            {"a slot from a hit on the core's own key", 0, crate->GetLocalIndexFromChildIndex(0, 0)},
                            {"a part past the system", crate->GetObjectNum(), 0},
                            {"a panel that is not active", 1, -1}};
    const SCall onePanelOff[] = {{"the same slot again", 0, 0}, {"the childless panel that came off", 1, 0}};
    const SCall destroyed[] = {{"the destroyed core", 0, 2}, {"the destroyed core, no slot", 0, -1}};

    auto expectNoChange = [&](const SCall* calls, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
        {
            SCOPED_TRACE(calls[i].what);
            const SSnapshot before = Snapshot(*crate);
            TDynArray<uint32_t> destroyedList, activated;
            EXPECT_FALSE(crate->Break(calls[i].part, calls[i].slot, destroyedList, activated));
            EXPECT_TRUE(destroyedList.Empty());
            EXPECT_TRUE(activated.Empty());
            ExpectSameSnapshot(before, Snapshot(*crate));
        }
    };
    expectNoChange(intact, std::size(intact));

    TDynArray<uint32_t> destroyedList, activated;
    crate->Break(0, 0, destroyedList, activated);
    expectNoChange(onePanelOff, std::size(onePanelOff));

    for (int slot = 1; slot < 4; ++slot)
        crate->Break(0, slot, destroyedList, activated);
    ASSERT_EQ(ToVector(destroyedList), Indices{0});
    expectNoChange(destroyed, std::size(destroyed));
}

// One break of the base takes the base, its dependants and theirs, depth
// first; every piece's halves fall out where they sat in their own piece.
TEST_F(PhysicsSystemBreakTest, TheWallBreaksWithItsDependantsDepthFirst)
{
    CPhysicsSystem* wall = Wall();
    ASSERT_NE(wall, nullptr);
    // The base is knocked aside first: its halves follow it, the other
    // pieces' halves stay with theirs.
    wall->GetObject(0).m_object->SetWorldTransform(Vec3(1, 5, 0.5f), kQuarterTurnZ);

    TDynArray<uint32_t> destroyed, activated;
    EXPECT_TRUE(wall->Break(0, -1, destroyed, activated));
    EXPECT_EQ(ToVector(destroyed), (Indices{0, 3, 9, 6}));
    EXPECT_EQ(ToVector(activated), (Indices{1, 2, 4, 5, 10, 11, 7, 8}));
    for (uint32_t piece : {0u, 3u, 6u, 9u})
    {
        EXPECT_EQ(StateAndBroken(wall->GetObject(piece)), uint32_t(PSS_DESTROYED | PSS_BROKEN)) << piece;
        for (uint32_t half : {piece + 1, piece + 2})
        {
            EXPECT_EQ(StateAndBroken(wall->GetObject(half)), uint32_t(PSS_ACTIVE)) << half;
            ExpectSameFrame(*wall, piece, half);
        }
    }

    // Nothing of it breaks again.
    const SSnapshot before = Snapshot(*wall);
    for (uint32_t piece : {0u, 3u, 6u, 9u})
    {
        TDynArray<uint32_t> again, more;
        EXPECT_FALSE(wall->Break(piece, -1, again, more)) << piece;
        EXPECT_TRUE(again.Empty() && more.Empty()) << piece;
    }
    ExpectSameSnapshot(before, Snapshot(*wall));
}

// A dependant broken before stops the chain at itself: its own dependants are
// not reached through it.
TEST_F(PhysicsSystemBreakTest, ABrokenDependantEndsTheChainThere)
{
    struct SCase
    {
        std::vector<uint32_t> brokenFirst;
        Indices destroyed;
        Indices activated;
    };
    const SCase cases[] = {
        {{3}, {0, 6}, {1, 2, 7, 8}},
        {{6}, {0, 3, 9}, {1, 2, 4, 5, 10, 11}},
        {{9}, {0, 3, 6}, {1, 2, 4, 5, 7, 8}},
    };
    WriteSampleSystem("wall");
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.brokenFirst[0]);
        CPhysicsSystem* wall = LoadSystem("wall");
        ASSERT_NE(wall, nullptr);
        TDynArray<uint32_t> destroyed, activated;
        for (uint32_t part : c.brokenFirst)
            wall->Break(part, -1, destroyed, activated);
        destroyed.Clear();
        activated.Clear();
        EXPECT_TRUE(wall->Break(0, -1, destroyed, activated));
        EXPECT_EQ(ToVector(destroyed), c.destroyed);
        EXPECT_EQ(ToVector(activated), c.activated);
    }
}

// Break appends to the caller's lists.
TEST_F(PhysicsSystemBreakTest, BreakAppendsToTheListsItIsGiven)
{
    CPhysicsSystem* wall = Wall();
    ASSERT_NE(wall, nullptr);
    TDynArray<uint32_t> destroyed, activated;
    destroyed.PushBack(77);
    activated.PushBack(88);
    EXPECT_TRUE(wall->Break(6, -1, destroyed, activated));
    EXPECT_EQ(ToVector(destroyed), (Indices{77, 6}));
    EXPECT_EQ(ToVector(activated), (Indices{88, 7, 8}));
}

// A destructible part's child mesh that no body matched is no part: it
// neither becomes active nor is reported.
TEST_F(PhysicsSystemBreakTest, ADestructiblesMeshOnlyChildStaysOut)
{
    const std::vector<MeshWriter::SSystemPiece> pieces = {
        Piece("d_block", Vec3(0, 0, 0.5f), Vec3(0.5f, 0.25f, 0.5f), 10.0f, 2),
        Piece("s_block_a", Vec3(-0.25f, 0, 0.5f), Vec3(0.25f, 0.25f, 0.5f), 5.0f),
        Piece("s_block_b", Vec3(0.25f, 0, 0.5f), Vec3(0.25f, 0.25f, 0.5f), 5.0f)};
    WriteSystem("block", pieces, {MakePieceBody(pieces[0]), MakePieceBody(pieces[1])});
    CPhysicsSystem* block = LoadSystem("block");
    ASSERT_NE(block, nullptr);
    ASSERT_EQ(block->GetObject(2).m_body, nullptr);

    TDynArray<uint32_t> destroyed, activated;
    EXPECT_TRUE(block->Break(0, -1, destroyed, activated));
    EXPECT_EQ(ToVector(destroyed), Indices{0});
    EXPECT_EQ(ToVector(activated), Indices{1});
    EXPECT_EQ(uint32_t(block->GetObject(2).m_state), uint32_t(PSS_NONE));
}

// Two pieces that name each other as dependants break once each.
TEST_F(PhysicsSystemBreakTest, DependantsNamingEachOtherBreakOnceEach)
{
    const std::vector<MeshWriter::SSystemPiece> pieces = {
        Piece("d_a.d_b", Vec3(-0.5f, 0, 0.5f), Vec3(0.5f, 0.25f, 0.5f), 10.0f),
        Piece("d_b.d_a", Vec3(0.5f, 0, 0.5f), Vec3(0.5f, 0.25f, 0.5f), 10.0f)};
    WriteSystem("pair", pieces, {MakePieceBody(pieces[0]), MakePieceBody(pieces[1])});
    CPhysicsSystem* pair = LoadSystem("pair");
    ASSERT_NE(pair, nullptr);

    TDynArray<uint32_t> destroyed, activated;
    EXPECT_TRUE(pair->Break(1, -1, destroyed, activated));
    EXPECT_EQ(ToVector(destroyed), (Indices{1, 0}));
    EXPECT_TRUE(activated.Empty());
}

// Slots and keys of the crate's core (four panels), of a panel (no
// children) and of a destructible wall piece (children, none in its keys).
TEST_F(PhysicsSystemBreakTest, SlotAndKeyQueries)
{
    CPhysicsSystem* crate = MovedCrate();
    ASSERT_NE(crate, nullptr);
    CPhysicsSystem* wall = Wall();
    ASSERT_NE(wall, nullptr);

    struct SSlot
    {
        const CPhysicsSystem* system;
        uint32_t part;
        int slot;
        int breakIndex;
    };
    const SSlot slots[] = {{crate, 0, -1, -1}, {crate, 0, 0, 1},  {crate, 0, 3, 4}, {crate, 0, 4, -1},
                           {crate, 0, -3, -1}, {crate, 1, 0, -1}, {wall, 0, 1, 2},  {wall, 3, 0, 4}};
    for (const SSlot& s : slots)
        EXPECT_EQ(s.system->GetBreakIndexFromChildIndex(s.part, s.slot), s.breakIndex) << s.part << " slot " << s.slot;

    struct SKey
    {
        const CPhysicsSystem* system;
        uint32_t part;
        int key;
        int local;
        int global;
    };
    const SKey keys[] = {
        {crate, 0, -1, -1, -1}, // no key
        {crate, 0, 6, 0, 1},    // the +x panel's mesh shape
        {crate, 0, 9, 3, 4},    // the -y panel's mesh shape
        {crate, 0, 5, -1, -1},  // the core's own mesh shape
        {crate, 0, 1, -5, -1},  // a panel's simplified shape: no mesh key
        {crate, 0, 10, 4, -1},  // past the list
        {crate, 1, 1, -1, -1},  // a panel has no children
        {wall, 0, 1, -1, -1},   // a destructible piece's keys are its own
    };
    for (const SKey& k : keys)
    {
        EXPECT_EQ(k.system->GetLocalIndexFromChildIndex(k.part, k.key), k.local) << k.part << " key " << k.key;
        EXPECT_EQ(k.system->GetGlobalIndexFromChildIndex(k.part, k.key), k.global) << k.part << " key " << k.key;
    }
}

// The convex and mesh key switches by slot, and keys from 256 on, which are
// always enabled.
TEST_F(PhysicsSystemBreakTest, KeySwitchesBySlotAndKey)
{
    CPhysicsSystem* crate = MovedCrate();
    ASSERT_NE(crate, nullptr);
    const SPhysicsSystemObject& core = crate->GetObject(0);

    crate->EnableConvexShapeFromListShape(0, 1, true);
    EXPECT_TRUE(core.m_listShape->isChildEnabled(2));
    EXPECT_TRUE(crate->IsEnabledConvexShapeFromListShape(0, 1));
    crate->EnableMoppShapeFromListShape(0, 1, false);
    EXPECT_FALSE(core.m_listShape->isChildEnabled(7));
    EXPECT_FALSE(crate->IsEnabledMoppShapeFromListShape(0, 1));
    crate->EnableShapeFromListShape(0, 0, false);
    EXPECT_EQ(EnabledKeys(core), (Keys{2, 6, 8, 9}));

    struct SQuery
    {
        int slot;
        bool convex;
        bool mopp;
    };
    // Convex key slot + 1, mesh key slot + 6.
    const SQuery queries[] = {{-1, false, false}, {0, false, true},  {1, true, false},
                              {3, false, true},   {4, false, false}, {249, false, false},
                              {250, false, true}, {255, true, true}, {-2, false, false}};
    for (const SQuery& q : queries)
    {
        EXPECT_EQ(crate->IsEnabledConvexShapeFromListShape(0, q.slot), q.convex) << "slot " << q.slot;
        EXPECT_EQ(crate->IsEnabledMoppShapeFromListShape(0, q.slot), q.mopp) << "slot " << q.slot;
    }
    // Keys from 256 on cannot be switched off.
    crate->EnableShapeFromListShape(0, 300, false);
    EXPECT_TRUE(crate->IsEnabledConvexShapeFromListShape(0, 299));
}

// In the world: the core resting on the floor keeps no shape where the
// panel that left it sits, so the panel is not thrown out of the core; with
// the panel's keys switched back on it would be.
TEST_F(PhysicsSystemBreakTest, ABrokenOffPanelIsNotPushedOutOfTheCore)
{
    AddFloor();
    WriteSampleSystem("crate");
    for (const bool keysBackOn : {false, true})
    {
        SCOPED_TRACE(keysBackOn ? "keys back on" : "keys as the break left them");
        CPhysicsSystem* crate = LoadSystem("crate");
        ASSERT_NE(crate, nullptr);
        AttachActiveParts(*crate);
        Frames(30);
        TDynArray<uint32_t> destroyed, activated;
        ASSERT_FALSE(crate->Break(0, 0, destroyed, activated));
        if (keysBackOn)
        {
            crate->EnableConvexShapeFromListShape(0, 0, true);
            crate->EnableMoppShapeFromListShape(0, 0, true);
        }
        // The core's changed list takes effect as the controller does it.
        crate->GetObject(0).m_object->DetachFromPhysicsWorld(m_world);
        crate->GetObject(0).m_object->AttachToPhysicsWorld(m_world);
        AttachParts(*crate, activated);
        const Vec3 start = HavokVectorToVec3(crate->GetObject(1).m_body->getPosition());
        Frames(30);
        const float moved = (HavokVectorToVec3(crate->GetObject(1).m_body->getPosition()) - start).Length();
        if (keysBackOn)
            EXPECT_GT(moved, 0.05f);
        else
            EXPECT_LT(moved, 0.02f);
        // Out of the way of the next round.
        for (uint32_t i = 0; i < crate->GetObjectNum(); ++i)
            if (crate->GetObject(i).m_object->IsAttached())
                crate->GetObject(i).m_object->DetachFromPhysicsWorld(m_world);
    }
}

// The piece is placed as a break places it; its velocity is not touched.
TEST_F(PhysicsSystemBreakTest, CopyTransformPlacesThePieceWithoutVelocity)
{
    CPhysicsSystem* crate = MovedCrate();
    ASSERT_NE(crate, nullptr);
    crate->GetObject(0).m_body->setLinearVelocity(hkVector4f(0, 0, 3));
    crate->CopyTransformAndVelocities(0, 2);
    ExpectSameFrame(*crate, 0, 3);
    EXPECT_LT(HavokVectorToVec3(crate->GetObject(3).m_body->getLinearVelocity()).Length(), 1e-6f);
    EXPECT_EQ(crate->GetObject(3).GetState(), uint32_t(PSS_NOT_ACTIVE));
    EXPECT_EQ(EnabledKeys(crate->GetObject(0)), (Keys{0, 6, 7, 8, 9}));
}
} // namespace
