// The bodies behind the collidables of contact events.

#include "platform/havok/KitListeners.h"

#include "platform/havok/KitBody.h"

namespace
{
// The type is checked before the owner is read, since the static casts below are right only for an
// entity's collidable.
hkpRigidBody* kitListenersBodyOf(const hkpCollidable* collidable)
{
    if (!collidable || collidable->getType() != hkpCollidable::BROAD_PHASE_ENTITY)
        return nullptr;
    return static_cast<hkpRigidBody*>(static_cast<hkpWorldObject*>(collidable->getOwner()));
}
} // namespace

// Index 0 picks the first collidable; every other value picks the second.
hkpRigidBody* hkpContactPointEvent::getBody(int i) const
{
    return kitListenersBodyOf(i == 0 ? m_collidableA : m_collidableB);
}

hkpRigidBody* hkpContactProcessEvent::getBody(int i) const
{
    return kitListenersBodyOf(i == 0 ? m_collidableA : m_collidableB);
}
