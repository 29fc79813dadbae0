/*
 * Splits the contacts of a moving surface two ways. The contact point callback goes on to the kit
 * utility while the listener is enabled, and the added, removed and process callbacks write to a
 * character on the other side. Those three find it through OtherCharacter, which takes the body
 * that is not the utility's own and checks the kind in its user data. The setters change the
 * velocity and the enabled flag that the callbacks read.
 */
#include "engine/physics/objects/PhysicsSurfaceVelocity.h"

#include "engine/physics/PhysicsCharacter.h"
#include "engine/physics/PhysicsConversions.h"
#include "platform/havok/KitBody.h"

namespace
{
hkVector4f SurfaceKitVector(const Vec3& v)
{
    hkVector4f out;
    Vec3ToHavokVector(v, out);
    return out;
}

// Collidables can be nested in compound shapes, so the owner is taken from the root. The type test
// must come before the cast, because a phantom's owner is not a rigid body.
const hkpRigidBody* OwnerBody(const hkpCollidable* collidable)
{
    const hkpCollidable* root = collidable ? collidable->getRootCollidable() : nullptr;
    if (!root || root->getType() != hkpCollidable::BROAD_PHASE_ENTITY)
        return nullptr;
    return static_cast<const hkpRigidBody*>(static_cast<const hkpWorldObject*>(root->getOwner()));
}
} // namespace

CPhysicsSurfaceVelocity::CPhysicsSurfaceVelocity(hkpRigidBody* body, const Vec3& velocity)
    : hkpSurfaceVelocityUtil(body, SurfaceKitVector(velocity))
{
    body->activate();
}

void CPhysicsSurfaceVelocity::Enable(bool enable)
{
    // The body may be gone already (the kit utility then forgets it).
    if (enable && m_rigidBody)
        m_rigidBody->activate();
    m_enabled = enable ? 1 : 0;
}

void CPhysicsSurfaceVelocity::SetSurfaceVelocity(const Vec3& velocity)
{
    setSurfaceVelocity(SurfaceKitVector(velocity));
}

Vec3 CPhysicsSurfaceVelocity::GetSurfaceVelocity() const { return HavokVectorToVec3(m_surfaceVelocity); }

CPhysicsCharacter* CPhysicsSurfaceVelocity::OtherCharacter(const hkpCollidable* a, const hkpCollidable* b) const
{
    const hkpRigidBody* other = OwnerBody(a);
    if (other == m_rigidBody)
        other = OwnerBody(b);
    CPhysicsUserData* data = CPhysicsUserData::FromWorldObject(other);
    if (!data || data->m_kind != CPhysicsUserData::KIND_PHYSICS_CHARACTER)
        return nullptr;
    return static_cast<CPhysicsCharacter*>(data);
}

void CPhysicsSurfaceVelocity::contactPointCallback(const hkpContactPointEvent& event)
{
    if (m_enabled)
        hkpSurfaceVelocityUtil::contactPointCallback(event);
}

void CPhysicsSurfaceVelocity::contactPointAddedCallback(hkpContactPointAddedEvent& event)
{
    if (CPhysicsCharacter* character = OtherCharacter(event.m_collidableA, event.m_collidableB))
    {
        // Counted even while disabled, so that a removal matches its addition whatever Enable did
        // in between. The velocity is a copy, refreshed when another point is added.
        ++character->m_surfaceContactCount;
        character->m_surfaceVelocity = GetSurfaceVelocity();
    }
}

void CPhysicsSurfaceVelocity::contactPointRemovedCallback(hkpContactPointRemovedEvent& event)
{
    if (CPhysicsCharacter* character = OtherCharacter(event.m_collidableA, event.m_collidableB))
        --character->m_surfaceContactCount;
}

void CPhysicsSurfaceVelocity::contactProcessCallback(hkpContactProcessEvent& event)
{
    // Refreshing the flag during processing lets Enable reach a character that is already touching
    // the body.
    if (CPhysicsCharacter* character = OtherCharacter(event.m_collidableA, event.m_collidableB))
        character->m_surfaceVelocityFlag = m_enabled;
}
