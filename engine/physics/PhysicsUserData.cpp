/*
 * Turns kit objects back into engine records. The collidable lookup ends in the world-object one,
 * which checks the base record's kind byte before casting down.
 */
#include "engine/physics/PhysicsUserData.h"

#include "platform/havok/KitBody.h"

CPhysicsUserData* CPhysicsUserData::FromWorldObject(const hkpWorldObject* object)
{
    return object ? reinterpret_cast<CPhysicsUserData*>(object->getUserData()) : nullptr;
}

CPhysicsEntityInfo::~CPhysicsEntityInfo()
{
    m_owner = nullptr;
    m_rollingSettings = nullptr;
}

CPhysicsEntityInfo* CPhysicsEntityInfo::FromWorldObject(const hkpWorldObject* object)
{
    CPhysicsUserData* data = CPhysicsUserData::FromWorldObject(object);
    return data && data->m_kind == KIND_ENTITY_INFO ? static_cast<CPhysicsEntityInfo*>(data) : nullptr;
}

CPhysicsEntityInfo* CPhysicsEntityInfo::FromCollidable(const hkpCollidable* collidable)
{
    if (!collidable)
        return nullptr;
    const hkpCollidable* root = collidable->getRootCollidable();
    // Phantoms must be turned away here: a water phantom's user data is an IPhantom pointer, which
    // the base lookup would misread.
    if (!root || root->getType() != hkpCollidable::BROAD_PHASE_ENTITY)
        return nullptr;
    return FromWorldObject(static_cast<const hkpWorldObject*>(root->getOwner()));
}
