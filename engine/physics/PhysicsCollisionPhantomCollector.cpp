/*
 * Matches each arriving point by owner against the hits already held, so the list never has two
 * entries for one owner.
 */
#include "engine/physics/PhysicsCollisionPhantomCollector.h"

#include "platform/havok/KitBody.h"

namespace
{
const void* OwnerOf(const hkpCollidable* root) { return root ? root->getOwner() : nullptr; }
} // namespace

void CPhysicsClosestPerOwnerCdPointCollector::addCdPoint(const hkpCdPoint& point)
{
    const void* owner = OwnerOf(point.m_cdBodyB.getRootCollidable());
    for (hkpRootCdPoint& held : m_hits)
    {
        if (OwnerOf(held.m_rootCollidableB) != owner)
            continue;
        // Penetration gives negative distances, so the deeper point wins: -0.02 replaces 0.01.
        if (point.m_contact.getDistance() <= held.m_contact.getDistance())
            held.set(point);
        return;
    }
    m_hits.expandOne().set(point);
}
