// Surface velocity over Bullet's friction: a contact point of the util's
// body gets its friction direction and target speed set so that the other
// body's sliding over it tends to the surface velocity's part along the
// contact plane (Bullet's cached friction directions, enabled in the
// world's solver once a util touches it; points of other bodies never have
// them set, so they keep Bullet's own friction). Bullet resets a point's
// friction settings whenever a collision pass refreshes the point, so the
// world asks the utils about every point of their bodies right before each
// solve.
#include "platform/havok/KitSurfaceVelocity.h"

#include "platform/havok/KitBody.h"
#include "platform/havok/KitBridgeBullet.h"

namespace
{
const btCollisionObject* KitSurfaceObjectOf(const hkpCollidable* collidable)
{
    if (collidable->getType() != hkpCollidable::BROAD_PHASE_ENTITY)
        return nullptr;
    return hkKitBulletBody(static_cast<const hkpRigidBody*>(static_cast<hkpWorldObject*>(collidable->getOwner())));
}

hkpRigidBody* KitSurfaceBodyOf(const btCollisionObject* object)
{
    hkpWorldObject* owner = hkKitWorldObjectOf(object);
    if (!owner || owner->getCollidable()->getType() != hkpCollidable::BROAD_PHASE_ENTITY)
        return nullptr;
    return static_cast<hkpRigidBody*>(owner);
}

// The points of the body's manifolds back to plain friction.
void KitSurfaceClearPoints(hkpRigidBody* body)
{
    hkpWorld* world = body->getWorld();
    if (!world)
        return;
    btDispatcher* dispatcher = hkKitDynamicsWorldOf(world)->getDispatcher();
    const btRigidBody* bullet = hkKitBulletBody(body);
    for (int m = 0; m < dispatcher->getNumManifolds(); ++m)
    {
        btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
        if (manifold->getBody0() != bullet && manifold->getBody1() != bullet)
            continue;
        for (int i = 0; i < manifold->getNumContacts(); ++i)
            manifold->getContactPoint(i).m_contactPointFlags &= ~BT_CONTACT_FLAG_LATERAL_FRICTION_INITIALIZED;
    }
}
} // namespace

hkpSurfaceVelocityUtil::hkpSurfaceVelocityUtil(hkpRigidBody* body, const hkVector4f& surfaceVelocity)
    : m_rigidBody(body)
    , m_surfaceVelocity(surfaceVelocity)
{
    m_rigidBody->addContactListener(this);
    m_rigidBody->addEntityListener(this);
    m_rigidBody->m_surfaceVelocityUtils.pushBack(this);
}

hkpSurfaceVelocityUtil::~hkpSurfaceVelocityUtil() { detach(); }

void hkpSurfaceVelocityUtil::setSurfaceVelocity(const hkVector4f& velocity) { m_surfaceVelocity = velocity; }

void hkpSurfaceVelocityUtil::detach()
{
    if (!m_rigidBody)
        return;
    m_rigidBody->removeContactListener(this);
    m_rigidBody->removeEntityListener(this);
    hkArray<hkpSurfaceVelocityUtil*>& utils = m_rigidBody->m_surfaceVelocityUtils;
    const int at = utils.indexOf(this);
    if (at >= 0)
        utils.removeAtAndCopy(at);
    KitSurfaceClearPoints(m_rigidBody);
    m_rigidBody = nullptr;
}

void hkpSurfaceVelocityUtil::entityDeletedCallback(hkpEntity*) { detach(); }

void hkpSurfaceVelocityUtil::contactPointCallback(const hkpContactPointEvent& event)
{
    if (!event.m_solverPoint || !m_rigidBody || !event.m_collidableA || !event.m_collidableB)
        return;
    const bool onA = event.m_collidableA->getOwner() == m_rigidBody;
    const bool onB = event.m_collidableB->getOwner() == m_rigidBody;
    if (onA == onB)
        return;
    btManifoldPoint& point = *event.m_solverPoint;
    const btVector3 normal = point.m_normalWorldOnB;
    const btVector3 velocity = hkKitToBullet(m_surfaceVelocity);
    // The solver drives dir . (velocity of A - velocity of B) at the point to
    // the target: the other body is to move with the surface.
    btVector3 wanted = velocity - normal * normal.dot(velocity);
    if (onA)
        wanted = -wanted;
    if (!(wanted.length2() > btScalar(1e-12)))
    {
        point.m_contactPointFlags &= ~BT_CONTACT_FLAG_LATERAL_FRICTION_INITIALIZED;
        return;
    }
    // One friction direction per point (as Bullet's own): along the error
    // between the wanted and the present sliding velocity, so that both its
    // components go (a box pushed across the belt stops sliding across).
    btVector3 sliding(0, 0, 0);
    const btCollisionObject* objects[2] = {KitSurfaceObjectOf(event.m_collidableA),
                                           KitSurfaceObjectOf(event.m_collidableB)};
    for (int i = 0; i < 2; ++i)
        if (const btRigidBody* body = btRigidBody::upcast(objects[i]))
        {
            const btVector3 at = point.getPositionWorldOnB() - body->getCenterOfMassPosition();
            const btVector3 pointVelocity = body->getLinearVelocity() + body->getAngularVelocity().cross(at);
            sliding += i == 0 ? pointVelocity : -pointVelocity;
        }
    sliding -= normal * normal.dot(sliding);
    btVector3 direction = wanted - sliding;
    if (!(direction.length2() > btScalar(1e-8)))
        direction = wanted;
    direction.normalize();
    point.m_lateralFrictionDir1 = direction;
    point.m_lateralFrictionDir2 = normal.cross(direction);
    point.m_contactMotion1 = direction.dot(wanted);
    point.m_contactMotion2 = 0;
    point.m_contactPointFlags |= BT_CONTACT_FLAG_LATERAL_FRICTION_INITIALIZED;
}

void hkpSurfaceVelocityUtil::applyBeforeSolve(hkpWorld* world)
{
    if (!world->mayHoldListeningEntities())
        return;
    bool any = false;
    for (hkpEntity* entity : world->getEntities())
        any = any || !static_cast<hkpRigidBody*>(entity)->m_surfaceVelocityUtils.isEmpty();
    if (!any)
        return;
    btDiscreteDynamicsWorld* bullet = hkKitDynamicsWorldOf(world);
    bullet->getSolverInfo().m_solverMode |= SOLVER_ENABLE_FRICTION_DIRECTION_CACHING;
    btDispatcher* dispatcher = bullet->getDispatcher();
    for (int m = 0; m < dispatcher->getNumManifolds(); ++m)
    {
        btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
        hkpRigidBody* a = KitSurfaceBodyOf(manifold->getBody0());
        hkpRigidBody* b = KitSurfaceBodyOf(manifold->getBody1());
        if (!a || !b || (a->m_surfaceVelocityUtils.isEmpty() && b->m_surfaceVelocityUtils.isEmpty()))
            continue;
        for (int i = 0; i < manifold->getNumContacts(); ++i)
        {
            btManifoldPoint& solverPoint = manifold->getContactPoint(i);
            hkContactPoint point;
            point.setPosition(hkKitFromBullet(solverPoint.getPositionWorldOnB()));
            point.setSeparatingNormal(hkKitFromBullet(solverPoint.m_normalWorldOnB), solverPoint.getDistance());
            hkpContactPointEvent event;
            event.m_collidableA = a->getCollidable();
            event.m_collidableB = b->getCollidable();
            event.m_contactPoint = &point;
            event.m_solverPoint = &solverPoint;
            for (hkpRigidBody* body : {a, b})
            {
                // Copy: a callback may take its util off.
                hkArray<hkpSurfaceVelocityUtil*> utils = body->m_surfaceVelocityUtils;
                for (hkpSurfaceVelocityUtil* util : utils)
                    util->contactPointCallback(event);
            }
        }
    }
}
