// The breakable physics system's queries over the sample crate, wall and
// door: layers rewritten in the list shapes, part states and the active
// list, the whole system moved, activity of the roots, objects of destroyed
// parts deleted (with their rolling watches), roots found by their full name
// and placed, and the constraints of an entity's parts with their tracking.
#include "engine/physics/objects/PhysicsSystem.h"

#include "engine/physics/PhysicsCollisionFilter.h"
#include "engine/physics/PhysicsConstraintListener.h"
#include "engine/physics/PhysicsContactListener.h"
#include "engine/physics/PhysicsConversions.h"
#include "platform/havok/KitConstraints.h"
#include "tests/engine/physics/PhysicsSystemAgentHost.h"
#include "tests/engine/physics/PhysicsSystemTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
const Quaternion kQuarterTurnZ(std::sqrt(0.5f), 0.0f, 0.0f, std::sqrt(0.5f));
const Quaternion kHalfTurnZ(0.0f, 0.0f, 0.0f, 1.0f);

using Indices = std::vector<uint32_t>;

Indices ToVector(const TDynArray<uint32_t>& list) { return Indices(list.begin(), list.end()); }

std::vector<uint32_t> ListWords(const SPhysicsSystemObject& object)
{
    std::vector<uint32_t> words;
    for (int key = 0; key < object.m_listShape->getNumChildShapes(); ++key)
        words.push_back(object.m_listShape->getCollisionFilterInfo(hkpShapeKey(key)));
    return words;
}

std::vector<Vec3> BodyPositions(const CPhysicsSystem& system)
{
    std::vector<Vec3> positions;
    for (uint32_t i = 0; i < system.GetObjectNum(); ++i)
        positions.push_back(HavokVectorToVec3(system.GetObject(i).m_body->getPosition()));
    return positions;
}

class PhysicsSystemQueriesTest : public CPhysicsSystemTest
{
protected:
    CPhysicsSystem* Sample(const std::string& name)
    {
        WriteSampleSystem(name);
        return LoadSystem(name);
    }
};

// The simplified keys take the low layer, the mesh keys the high one, over
// the body's own word; the stored groups stay.
TEST_F(PhysicsSystemQueriesTest, UpdateCollisionGroupRewritesTheListKeysLayers)
{
    CPhysicsSystem* crate = Sample("crate");
    ASSERT_NE(crate, nullptr);
    const uint32_t low = CPhysicsCollisionFilter::PhysicsLayerToHavokLayer(EPL_PickableLowRes);
    const uint32_t high = CPhysicsCollisionFilter::PhysicsLayerToHavokLayer(EPL_LevelDynamicRagdoll);
    const uint32_t ids = 5u << 16 | 3u << 5 | 1u << 10;

    struct SCase
    {
        const char* what;
        uint32_t part;
        uint32_t bodyWord;
        std::vector<uint32_t> words;
    };
    const SCase cases[] = {
        {"the core: five simplified keys, five mesh keys",
         0,
         0,
         {low, low, low, low, low, high, high, high, high, high}},
        {"a panel: one of each", 1, 0, {low, high}},
        {"a body with a word of its own keeps its ids", 2, ids, {ids | low, ids | high}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        crate->GetObject(c.part).m_body->setCollisionFilterInfo(c.bodyWord);
        const std::vector<uint32_t> untouched = ListWords(crate->GetObject(4));
        crate->UpdateCollisionGroup(c.part, EPL_LevelDynamicRagdoll, EPL_PickableLowRes);
        EXPECT_EQ(ListWords(crate->GetObject(c.part)), c.words);
        EXPECT_EQ(ListWords(crate->GetObject(4)), untouched) << "another part";
    }
    EPhysicsLayer storedHigh, storedLow;
    crate->GetCollisionGroup(storedHigh, storedLow);
    EXPECT_EQ(storedHigh, EPL_LevelDynamic);
    EXPECT_EQ(storedLow, EPL_LevelDynamicLowRes);

    // The form without a part does every part.
    CPhysicsSystem* wall = Sample("wall");
    ASSERT_NE(wall, nullptr);
    wall->UpdateCollisionGroup(EPL_LevelDynamicRagdoll, EPL_PickableLowRes);
    for (uint32_t i = 0; i < wall->GetObjectNum(); ++i)
        EXPECT_EQ(ListWords(wall->GetObject(i)), (std::vector<uint32_t>{low, high})) << i;
}

// States keep the broken flag; the active list follows breaks and is
// appended to.
TEST_F(PhysicsSystemQueriesTest, StatesAndTheActiveList)
{
    CPhysicsSystem* wall = Sample("wall");
    ASSERT_NE(wall, nullptr);
    TDynArray<uint32_t> active;
    wall->GetActiveMeshes(active);
    EXPECT_EQ(ToVector(active), (Indices{0, 3, 6, 9}));

    TDynArray<uint32_t> destroyed, activated;
    ASSERT_TRUE(wall->Break(6, -1, destroyed, activated));
    active.Clear();
    active.PushBack(99);
    wall->GetActiveMeshes(active);
    EXPECT_EQ(ToVector(active), (Indices{99, 0, 3, 7, 8, 9}));

    // A broken part set active again is listed, but stays broken: it does not
    // break a second time.
    wall->SetObjectState(6, PSS_ACTIVE);
    EXPECT_EQ(uint32_t(wall->GetObject(6).m_state), uint32_t(PSS_ACTIVE | PSS_BROKEN));
    active.Clear();
    wall->GetActiveMeshes(active);
    EXPECT_EQ(ToVector(active), (Indices{0, 3, 6, 7, 8, 9}));
    destroyed.Clear();
    activated.Clear();
    EXPECT_FALSE(wall->Break(6, -1, destroyed, activated));
    EXPECT_TRUE(destroyed.Empty() && activated.Empty());
}

// Every body moves by the transform: a half turn about z after the shift.
TEST_F(PhysicsSystemQueriesTest, SetTransformMovesTheWholeSystem)
{
    CPhysicsSystem* crate = Sample("crate");
    ASSERT_NE(crate, nullptr);
    const std::vector<Vec3> before = BodyPositions(*crate);
    crate->SetTransform(Vec3(5, 0, 0), kHalfTurnZ);
    const std::vector<Vec3> after = BodyPositions(*crate);
    for (size_t i = 0; i < before.size(); ++i)
    {
        const Vec3 expected(5.0f - before[i].x, -before[i].y, before[i].z);
        EXPECT_LT((after[i] - expected).Length(), 1e-5f) << i;
    }
}

// Only the roots' bodies count.
TEST_F(PhysicsSystemQueriesTest, IsActiveAsksTheRootsBodies)
{
    CPhysicsSystem* wall = Sample("wall");
    ASSERT_NE(wall, nullptr);
    EXPECT_FALSE(wall->IsActive()) << "not in the world";
    AttachActiveParts(*wall);
    Frames(0);
    EXPECT_TRUE(wall->IsActive());
    for (uint32_t root : {0u, 3u, 6u})
        wall->GetObject(root).m_body->requestDeactivation();
    EXPECT_TRUE(wall->IsActive()) << "one root is still awake";
    wall->GetObject(9).m_body->requestDeactivation();
    EXPECT_FALSE(wall->IsActive());

    // An awake piece that is no root does not make the system active.
    TDynArray<uint32_t> destroyed, activated;
    ASSERT_TRUE(wall->Break(6, -1, destroyed, activated));
    AttachParts(*wall, activated);
    Frames(0);
    ASSERT_TRUE(wall->GetObject(7).m_body->isActive());
    EXPECT_FALSE(wall->IsActive());
}

// Objects of destroyed parts go, with their rolling watches; the others
// stay.
TEST_F(PhysicsSystemQueriesTest, DeleteDestroyedMeshesDeletesOnlyDestroyedPartsObjects)
{
    CPhysicsSystemAgentHost host;
    CPhysicsSystem* wall = Sample("wall");
    ASSERT_NE(wall, nullptr);
    int owners[2] = {};
    MakeStaticMeshOwner(*wall->GetObject(3).m_object, owners[0]);
    MakeStaticMeshOwner(*wall->GetObject(6).m_object, owners[1]);
    CPhysicsContactListener& contacts = *m_world.m_contactListener;
    for (uint32_t part : {3u, 6u})
        wall->GetObject(part).m_object->m_userData.m_partId = int16_t(part);
    for (uint32_t part : {3u, 6u})
        ASSERT_TRUE(contacts.AddToListener(wall->GetObject(part).m_body, 0.1f, 0.0f,
                                           CPhysicsContactEvents::EVENT_SEPARATING, 0.0f,
                                           CPhysicsContactEvents::AXIS_ANY));
    ASSERT_EQ(contacts.GetContacts().Count(), 2u);

    TDynArray<uint32_t> destroyed, activated;
    ASSERT_TRUE(wall->Break(3, -1, destroyed, activated));
    wall->DeleteDestroyedMeshes();
    for (uint32_t i = 0; i < wall->GetObjectNum(); ++i)
    {
        const bool gone = i == 3 || i == 9;
        EXPECT_EQ(wall->GetObject(i).m_object == nullptr, gone) << i;
    }
    EXPECT_EQ(contacts.GetContacts().Count(), 1u) << "the destroyed part's watch is removed";
    EXPECT_NE(wall->GetObject(6).m_object->m_userData.m_rollingSettings, nullptr);

    // Nothing is left to delete a second time.
    wall->DeleteDestroyedMeshes();
    EXPECT_NE(wall->GetObject(6).m_object, nullptr);
}

// Only roots with an object are found, by their whole body name and its
// case; the one found is placed and made active.
TEST_F(PhysicsSystemQueriesTest, GetPhysicsObjectFindsARootByItsFullName)
{
    CPhysicsSystem* wall = Sample("wall");
    ASSERT_NE(wall, nullptr);
    wall->SetObjectState(6, PSS_NOT_ACTIVE);

    struct SCase
    {
        const char* name;
        uint32_t index;
        bool found;
    };
    const SCase cases[] = {{"d_wallright", 6, true},   {"d_wallleft.d_walltop", 3, true}, {"d_wallleft", 0, false},
                           {"s_wallbase_a", 0, false}, {"D_WALLRIGHT", 0, false},         {"", 0, false}};
    float x = 0.0f;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<Vec3> before = BodyPositions(*wall);
        const Vec3 position(x += 1.0f, 10, 0);
        EXPECT_EQ(wall->GetPhysicsObject(String(c.name), position, kQuarterTurnZ), c.index);
        if (!c.found)
        {
            const std::vector<Vec3> after = BodyPositions(*wall);
            for (size_t i = 0; i < before.size(); ++i)
                EXPECT_LT((after[i] - before[i]).Length(), 1e-6f) << i;
            continue;
        }
        EXPECT_EQ(wall->GetObject(c.index).GetState(), uint32_t(PSS_ACTIVE));
        EXPECT_LT((wall->GetObject(c.index).m_object->GetWorldPosition() - position).Length(), 1e-4f);
    }

    // A root whose object was handed back is passed over.
    CPhysicsObjectDynamic* object = wall->GetObject(6).m_object;
    delete object;
    ASSERT_EQ(wall->GetObject(6).m_object, nullptr);
    EXPECT_EQ(wall->GetPhysicsObject(String("d_wallright"), Vec3(0, 0, 0), kQuarterTurnZ), 0u);
}

// The door's hinge belongs to the entities of both of its parts once it
// counts an attached body; tracking hands it to the constraint listener.
TEST_F(PhysicsSystemQueriesTest, ConstraintsOfAnEntitysParts)
{
    CPhysicsSystem* door = Sample("door");
    ASSERT_NE(door, nullptr);
    ASSERT_EQ(door->GetConstraintRecords().Count(), 1u);
    hkpConstraintInstance* hinge = door->GetConstraintRecords()[0].m_constraint;
    int frame = 0, leaf = 0, stranger = 0;
    MakeStaticMeshOwner(*door->GetObject(0).m_object, frame);
    MakeStaticMeshOwner(*door->GetObject(1).m_object, leaf);
    const CEntity* frameEntity = reinterpret_cast<CEntity*>(&frame);
    const CEntity* leafEntity = reinterpret_cast<CEntity*>(&leaf);
    const CEntity* strangerEntity = reinterpret_cast<CEntity*>(&stranger);

    auto constraintsOf = [&](const CEntity* entity)
    {
        TDynArray<hkpConstraintInstance*> list;
        door->GetConstraints(entity, list);
        return std::vector<hkpConstraintInstance*>(list.begin(), list.end());
    };
    using Constraints = std::vector<hkpConstraintInstance*>;
    EXPECT_TRUE(constraintsOf(leafEntity).empty()) << "no body of the hinge attached";
    EXPECT_EQ(door->GetConstraint(leafEntity, 0), nullptr);
    EXPECT_FALSE(door->TrackConstraints(leafEntity, 0.5f, 1.0f, true, false));

    door->GetObject(1).m_object->AttachToPhysicsWorld(m_world);
    door->GetObject(0).m_object->AttachToPhysicsWorld(m_world);
    Frames(0);
    ASSERT_EQ(door->GetConstraintRecords()[0].m_attachedCount, 2);
    EXPECT_EQ(constraintsOf(leafEntity), Constraints{hinge});
    EXPECT_EQ(constraintsOf(frameEntity), Constraints{hinge});
    EXPECT_TRUE(constraintsOf(strangerEntity).empty());
    EXPECT_EQ(door->GetConstraint(leafEntity, 0), hinge);
    EXPECT_EQ(door->GetConstraint(leafEntity, 1), nullptr);
    EXPECT_EQ(door->GetConstraint(leafEntity, -1), nullptr);

    CPhysicsConstraintListener& listener = *m_world.m_constraintListener;
    EXPECT_FALSE(door->TrackConstraints(strangerEntity, 0.5f, 1.0f, true, false));
    EXPECT_EQ(listener.GetRegistered().Count(), 0u);
    EXPECT_TRUE(door->TrackConstraints(leafEntity, 0.5f, 1.0f, true, false));
    ASSERT_EQ(listener.GetRegistered().Count(), 1u);
    EXPECT_EQ(listener.GetRegistered()[0], hinge);
    const CPhysicsConstraintListener::STrackedConstraint* tracked = CPhysicsConstraintListener::GetTracked(hinge);
    ASSERT_NE(tracked, nullptr);
    EXPECT_FLOAT_EQ(tracked->m_minInterval, 0.5f);
    EXPECT_FLOAT_EQ(tracked->m_speedThreshold, 1.0f);
    EXPECT_EQ(tracked->m_flags & (CPhysicsConstraintListener::STrackedConstraint::FLAG_REPORT_REVERSAL |
                                  CPhysicsConstraintListener::STrackedConstraint::FLAG_ANGULAR),
              CPhysicsConstraintListener::STrackedConstraint::FLAG_REPORT_REVERSAL);
    listener.RemoveFromListener(hinge);

    // Detaching either part takes the hinge out of the world and out of
    // both entities' lists only when no body is left attached.
    door->GetObject(0).m_object->DetachFromPhysicsWorld(m_world);
    EXPECT_EQ(constraintsOf(leafEntity), Constraints{hinge});
    door->GetObject(1).m_object->DetachFromPhysicsWorld(m_world);
    EXPECT_TRUE(constraintsOf(leafEntity).empty());
}
} // namespace
