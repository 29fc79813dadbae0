// Constraint chains over Bullet: one point-to-point joint per link.
#include "platform/havok/KitChains.h"

#include "platform/havok/KitBody.h"
#include "platform/havok/KitBridgeBullet.h"
#include "platform/havok/KitError.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

namespace
{
constexpr int kKitChainSlotInWorld = 0x4b430001;
}

void hkpBallSocketChainData::addConstraintInfoInBodySpace(const hkVector4f& pivotInA, const hkVector4f& pivotInB)
{
    // The position in this array is the link number, so pivots have to be appended in the same
    // order as the chained entities.
    m_infos.pushBack({pivotInA, pivotInB});
}

hkpConstraintData* hkpBallSocketChainData::clone() const { return new hkpBallSocketChainData(*this); }

hkpConstraintChainInstance::hkpConstraintChainInstance(hkpConstraintChainData* data)
    : hkpConstraintInstance(data)
{
}

hkpConstraintChainInstance::~hkpConstraintChainInstance()
{
    // References and registrations are counted per slot, so an entity sitting in two slots is
    // unregistered and released twice, matching what addEntity did.
    for (hkpEntity* entity : m_chainedEntities)
    {
        if (!entity)
            continue;
        unregisterWith(entity);
        entity->removeReference();
    }
    // The pair held no references of its own.
    clearEntities();
}

void hkpConstraintChainInstance::addEntity(hkpEntity* entity)
{
    // A null entity still takes a slot, which keeps later slots lined up with their pivots.
    m_chainedEntities.pushBack(entity);
    if (!entity)
        return;
    entity->addReference();
    registerWith(entity);
    // Only the first two non-null entities reach the pair; a third finds both places taken and
    // lives in its slot alone.
    if (!getEntityA())
        setPair(entity, nullptr);
    else if (!getEntityB())
        setPair(getEntityA(), entity);
}

void hkpConstraintChainInstance::setChainedEntity(int slot, hkpEntity* entity)
{
    if (slot < 0 || slot >= m_chainedEntities.getSize())
        return;
    // The Bullet joints are built from the slots when the chain joins a world, so a slot changed
    // after that would leave them on the old body.
    if (getOwner())
    {
        HK_KIT_WARN(kKitChainSlotInWorld, "Chained entity changed while the chain is in a world");
        return;
    }
    hkpEntity*& held = m_chainedEntities[slot];
    if (held == entity)
        return;
    if (entity)
    {
        entity->addReference();
        registerWith(entity);
    }
    if (held)
    {
        unregisterWith(held);
        held->removeReference();
    }
    held = entity;
}

bool hkpConstraintChainInstance::entitiesIn(const hkpWorld* world) const
{
    int present = 0;
    for (const hkpEntity* entity : m_chainedEntities)
    {
        if (!entity)
            continue;
        if (entity->getWorld() != world)
            return false;
        ++present;
    }
    // At least two filled slots are needed: a chain holding one entity and a null is refused even
    // if that entity is in the world.
    return present >= 2;
}

void hkpConstraintChainInstance::addBulletLinks(btDynamicsWorld& world)
{
    const hkpConstraintChainData* data = getChainData();
    const auto* balls = static_cast<const hkpBallSocketChainData*>(data);
    // With 3 pivots and 3 entities this gives min(3, 2) = 2 links. With no entities it gives -1
    // and the loop does not run.
    const int links = std::min(balls->m_infos.getSize(), m_chainedEntities.getSize() - 1);
    for (int i = 0; i < links; ++i)
    {
        const auto* a = static_cast<const hkpRigidBody*>(m_chainedEntities[i]);
        const auto* b = static_cast<const hkpRigidBody*>(m_chainedEntities[i + 1]);
        // A null in slot 1 drops links 0 and 1; slots 0 and 2 are not joined across the gap.
        if (!a || !b)
            continue;
        const hkpBallSocketChainData::ConstraintInfo& info = balls->m_infos[i];
        auto* link = new btPoint2PointConstraint(*hkKitBulletBody(a), *hkKitBulletBody(b),
                                                 hkKitToBullet(info.m_pivotInA), hkKitToBullet(info.m_pivotInB));
        link->m_setting.m_tau = data->m_tau;
        link->m_setting.m_damping = data->m_damping;
        link->m_setting.m_impulseClamp = data->m_maxImpulse;
        m_links.pushBack(link);
        // Chained neighbours are jointed otherwise too; their contacts stay
        // as the filter says.
        world.addConstraint(link, false);
    }
    // New joints start enabled, so a chain disabled beforehand has to pass its state on here.
    updateBulletLinksEnabled();
}

void hkpConstraintChainInstance::removeBulletLinks(btDynamicsWorld& world)
{
    for (btTypedConstraint* link : m_links)
    {
        // The world keeps a plain pointer to the joint, so it must let go before the delete.
        world.removeConstraint(link);
        delete link;
    }
    m_links.clear();
}

void hkpConstraintChainInstance::updateBulletLinksEnabled()
{
    for (btTypedConstraint* link : m_links)
        link->setEnabled(isEnabled());
}
