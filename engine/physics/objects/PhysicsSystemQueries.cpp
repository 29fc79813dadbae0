// The physics system's layers, part states, placing and lookups, and the
// constraints of one entity's parts with their tracking.
//
// Roots are found by stepping from part 0 by subtree sizes. A part's
// constraints belong to an entity through the owner of the entity info its
// body carries (set when the controller hands the part out).
#include "engine/physics/objects/PhysicsSystem.h"

#include "core/base/CharArray.h"
#include "engine/physics/PhysicsCollisionFilter.h"
#include "engine/physics/PhysicsConstraintListener.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/physics/objects/PhysicsObjectDynamic.h"
#include "engine/physics/PhysicsUserData.h"
#include "engine/physics/PhysicsWorld.h"
#include "platform/havok/KitConstraints.h"
#include "platform/havok/KitPhysicsData.h"
#include "platform/havok/KitShapes.h"

namespace
{
// Whether the body carries an entity info naming the entity as owner.
bool QueryIsOwnedBy(const hkpEntity* body, const CEntity* entity)
{
    // A constraint side without a body, or a body without entity info, counts as not owned. Only
    // the owner pointers are compared, so the entity is not read here.
    const CPhysicsEntityInfo* info = body ? CPhysicsEntityInfo::FromWorldObject(body) : nullptr;
    return info && info->m_owner == entity;
}

// Must run while the object still exists, because both the settings and the body that identifies
// the watch are read from it. Without rolling settings the world is not touched.
void QueryRemoveRollingWatch(CPhysicsObjectDynamic& object)
{
    if (object.m_userData.m_rollingSettings && GPhysicsWorld->m_contactListener)
        GPhysicsWorld->m_contactListener->RemoveFromListener(object.GetHavokRigidBody());
}
} // namespace

void CPhysicsSystem::UpdateCollisionGroup(uint32_t index, EPhysicsLayer high, EPhysicsLayer low)
{
    const SPhysicsSystemObject& object = m_objects[index];
    hkpListShape* list = object.m_listShape;
    if (!list)
        return;
    // Each key's new word is built from the body's own word, not from the key's former one, so
    // repeated calls do not add up. The body's word is only read.
    const uint32_t word = object.m_body->getCollisionFilterInfo();
    const int n = object.GetListChildCount() + 1;
    // The key is declared outside both loops so that the second layer goes on where the first
    // stopped. With three children n is 4: the first four keys visited get low, the next four
    // high.
    hkpShapeKey key = list->getFirstKey();
    // The simplified keys first; the mesh keys only when all of those exist.
    for (const EPhysicsLayer layer : {low, high})
    {
        for (int i = 0; i < n; ++i, key = list->getNextKey(key))
        {
            if (key == HK_INVALID_SHAPE_KEY)
                return;
            list->setCollisionFilterInfo(key, CPhysicsCollisionFilter::UpdatePhysicsLayer(word, layer));
        }
    }
}

void CPhysicsSystem::UpdateCollisionGroup(EPhysicsLayer high, EPhysicsLayer low)
{
    for (uint32_t index = 0; index < m_objects.Count(); ++index)
        UpdateCollisionGroup(index, high, low);
}

// Changes the record alone: no pose, list shape key or object follows, and the index is not
// checked.
void CPhysicsSystem::SetObjectState(uint32_t index, EPhysicsSystemState state) { m_objects[index].SetState(state); }

void CPhysicsSystem::SetTransform(const Vec3& position, const Quaternion& rotation)
{
    if (!m_havokSystem)
        return;
    hkQuaternionf kitRotation;
    QuaternionToHavokQuaternion(rotation, kitRotation);
    hkVector4f kitPosition;
    Vec3ToHavokVector(position, kitPosition);
    m_havokSystem->transform(hkTransformf(kitRotation, kitPosition));
}

bool CPhysicsSystem::IsActive() const
{
    // A root's subtree lies directly behind it, so adding its size lands on the next root: a root
    // at 0 with three descendants has size 4, and the next root is 4. The size is at least 1, so
    // the walk always advances. The body's own activity is asked for here, not the part's recorded
    // state.
    for (uint32_t index = 0; index < m_objects.Count(); index += uint32_t(GetChildSize(index)))
    {
        const hkpRigidBody* body = m_objects[index].m_body;
        if (body && body->isActive())
            return true;
    }
    return false;
}

void CPhysicsSystem::GetActiveMeshes(TDynArray<uint32_t>& active) const
{
    // Every part is visited, not just the roots, since a child becomes active once it has broken
    // off.
    for (uint32_t index = 0; index < m_objects.Count(); ++index)
        if (m_objects[index].GetState() == PSS_ACTIVE)
            active.PushBack(index);
}

void CPhysicsSystem::DeleteDestroyedMeshes()
{
    for (SPhysicsSystemObject& object : m_objects)
    {
        if (object.GetState() != PSS_DESTROYED || !object.m_object)
            continue;
        CPhysicsObjectDynamic* partObject = object.m_object;
        // The watch goes first, as the object is needed to find it. Clearing the pointer
        // afterwards makes a later call skip this record, which stays destroyed.
        QueryRemoveRollingWatch(*partObject);
        delete partObject;
        object.m_object = nullptr;
    }
}

uint32_t CPhysicsSystem::GetPhysicsObject(const String& name, const Vec3& position, const Quaternion& rotation)
{
    for (uint32_t index = 0; index < m_objects.Count(); index += uint32_t(GetChildSize(index)))
    {
        SPhysicsSystemObject& object = m_objects[index];
        // The object test comes first, so a root whose object is gone is passed over and a later
        // root of the same name can still match.
        if (!object.m_object || CompareStrings(object.m_body->getName(), name.c_str(), true) != 0)
            continue;
        object.m_object->SetWorldTransform(position, rotation);
        // Active is the state Break requires; the broken flag is left as it was.
        object.SetState(PSS_ACTIVE);
        return index;
    }
    return 0;
}

void CPhysicsSystem::GetConstraints(const CEntity* entity, TDynArray<hkpConstraintInstance*>& constraints) const
{
    for (const SPhysicsSystemConstraint& record : m_constraints)
    {
        const hkpConstraintInstance* constraint = record.m_constraint;
        if (record.m_attachedCount == 0 || !constraint)
            continue;
        // One test covers both sides, so a constraint joining two bodies of the same entity is
        // appended once.
        if (QueryIsOwnedBy(constraint->getEntityA(), entity) || QueryIsOwnedBy(constraint->getEntityB(), entity))
            constraints.PushBack(record.m_constraint);
    }
}

hkpConstraintInstance* CPhysicsSystem::GetConstraint(const CEntity* entity, int n) const
{
    // The whole list is gathered on each call, so n follows the order of GetConstraints. With two
    // constraints, 1 gives the second and 2 gives null.
    TDynArray<hkpConstraintInstance*> constraints;
    GetConstraints(entity, constraints);
    return n >= 0 && uint32_t(n) < constraints.Count() ? constraints[uint32_t(n)] : nullptr;
}

bool CPhysicsSystem::TrackConstraints(const CEntity* entity, float minInterval, float speedThreshold,
                                      bool reportReversal, bool angular)
{
    TDynArray<hkpConstraintInstance*> constraints;
    GetConstraints(entity, constraints);
    // Without a listener the answer is false even if the entity has constraints, because nothing
    // gets tracked.
    if (!GPhysicsWorld->m_constraintListener)
        return false;
    for (hkpConstraintInstance* constraint : constraints)
        GPhysicsWorld->m_constraintListener->AddToListener(constraint, minInterval, speedThreshold, reportReversal,
                                                           angular);
    return !constraints.Empty();
}
