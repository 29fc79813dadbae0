// The kit world over a Bullet discrete dynamics world.
//
// Bullet's step, in its own order, is: gravity and damping, prediction,
// collision detection, islands (the collision half, A), then solving,
// integration and activation (the integration half, B). The kit's step is
// B then A: the first integration (and any after a change that makes the
// found contacts stale) runs A first, so a run of kit steps is Bullet's run
// of steps followed by the next step's A, and the poses match Bullet's bit
// for bit. A applies its damping once, so that running it again before B
// changes nothing; gravity waits for B.
//
// The layer's own rules ride on Bullet's hooks: the collision filter on the
// pair cache's overlap filter, list children on the compound child-pair
// callbacks (the pair being processed is set by our near callback), velocity
// caps and keyframed motion on integrateTransforms. Reports are made after
// each step from Bullet's state: new manifold points (marked through their
// user data), disabled breakable joints, boxes outside the border and
// changed activation states.

#include "platform/havok/KitWorld.h"

#include "core/log/Assert.h"

#include "platform/havok/KitChains.h"
#include "platform/havok/KitBridgeBullet.h"
#include "platform/havok/KitError.h"
#include "platform/havok/KitCharacter.h"
#include "platform/havok/KitSurfaceVelocity.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

namespace
{
constexpr int kKitWorldAddTwice = 0x4b570201;
constexpr int kKitWorldNotHere = 0x4b570202;
constexpr int kKitWorldNoShape = 0x4b570203;
constexpr int kKitWorldConstraintBodies = 0x4b570204;
constexpr int kKitWorldBorderFix = 0x4b570205;

// The kit body behind a Bullet rigid body: each is a kit body's own, tagged
// with it when made (phantoms are not rigid bodies).
const hkpRigidBody* kitWorldBodyOf(const btRigidBody* body)
{
    return static_cast<const hkpRigidBody*>(hkKitWorldObjectOf(body));
}

// The pair the dispatcher is working on, for the child-pair callbacks.
thread_local const btCollisionObject* tKitWorldPairA = nullptr;
thread_local const btCollisionObject* tKitWorldPairB = nullptr;
// Set while a world without character bodies finds its contacts.
thread_local bool tKitWorldNoCharacters = false;
void kitWorldNearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info)
{
    const hkKitScopedChildPairFilter scope(static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject),
                                           static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject));
    if (tKitWorldNoCharacters || !hkKitCharacterPairCollision(pair, dispatcher, info))
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

// Which of the pair's objects holds the list: the one whose shape is the
// list's compound, else the preferred one (a list inside a list).
const btCollisionObject* kitWorldListOwner(const hkpListShape* list, const btCollisionObject* preferred,
                                           const btCollisionObject* other)
{
    const btCollisionShape* compound = hkKitBulletShape(list);
    if (preferred->getCollisionShape() == compound)
        return preferred;
    if (other->getCollisionShape() == compound)
        return other;
    return preferred;
}

// A list child may meet the other side when the world's filter lets its
// word meet the other side's (Bullet's compound of a list holds only its
// enabled children).
bool kitWorldChildPair(const btCollisionShape* shape0, const btCollisionShape* shape1)
{
    const btCollisionObject* a = tKitWorldPairA;
    const btCollisionObject* b = tKitWorldPairB;
    if (!a || !b)
        return true;
    const hkpListShape* list0 = nullptr;
    const hkpListShape* list1 = nullptr;
    hkpShapeKey key0 = HK_INVALID_SHAPE_KEY;
    hkpShapeKey key1 = HK_INVALID_SHAPE_KEY;
    const bool child0 = hkKitListChildOf(shape0, list0, key0);
    const bool child1 = hkKitListChildOf(shape1, list1, key1);
    if (!child0 && !child1)
        return true;

    const hkpWorldObject* objectA = hkKitWorldObjectOf(a);
    const hkpWorldObject* objectB = hkKitWorldObjectOf(b);
    const hkpCollisionFilter* filter =
        objectA && objectA->getWorld() ? objectA->getWorld()->getCollisionFilter() : nullptr;
    if (!filter || !objectB)
        return true;

    // The object holding each side: a child's, found by its list; a plain
    // shape's, the pair's other object.
    const btCollisionObject* owner0 = child0 ? kitWorldListOwner(list0, a, b) : nullptr;
    const btCollisionObject* owner1 = child1 ? kitWorldListOwner(list1, b, a) : nullptr;
    if (!owner0)
        owner0 = owner1 == a ? b : a;
    if (!owner1 || owner1 == owner0)
        owner1 = owner0 == a ? b : a;
    const hkpCollidable* collidable0 = hkKitWorldObjectOf(owner0)->getCollidable();
    const hkpCollidable* collidable1 = hkKitWorldObjectOf(owner1)->getCollidable();

    const hkpCdBody childBody0 = child0 ? hkpCdBody(list0->getChildShape(key0), key0, collidable0) : hkpCdBody();
    const hkpCdBody childBody1 = child1 ? hkpCdBody(list1->getChildShape(key1), key1, collidable1) : hkpCdBody();
    const hkpCdBody& side0 = child0 ? childBody0 : *collidable0;
    const hkpCdBody& side1 = child1 ? childBody1 : *collidable1;
    if (child1 && !filter->isCollisionEnabled(side0, side1, *list1, key1))
        return false;
    if (child0 && !filter->isCollisionEnabled(side1, side0, *list0, key0))
        return false;
    return true;
}

// The world's filter on new broadphase pairs, after Bullet's own static and
// kinematic groups.
class KitWorldOverlapFilter : public btOverlapFilterCallback
{
public:
    explicit KitWorldOverlapFilter(const hkpWorld* world)
        : m_world(world)
    {
    }

    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override
    {
        if (!(proxy0->m_collisionFilterGroup & proxy1->m_collisionFilterMask) ||
            !(proxy1->m_collisionFilterGroup & proxy0->m_collisionFilterMask))
            return false;
        const hkpCollisionFilter* filter = m_world->getCollisionFilter();
        if (!filter)
            return true;
        const hkpWorldObject* a = hkKitWorldObjectOf(static_cast<const btCollisionObject*>(proxy0->m_clientObject));
        const hkpWorldObject* b = hkKitWorldObjectOf(static_cast<const btCollisionObject*>(proxy1->m_clientObject));
        if (!a || !b)
            return true;
        return filter->isCollisionEnabled(*a->getCollidable(), *b->getCollidable());
    }

private:
    const hkpWorld* m_world;
};

// What a reported contact point keeps between steps: it marks the Bullet
// point as seen and tells the removal whom to report.
struct KitWorldContactRecord
{
    HK_DECLARE_KIT_ALLOCATOR();
    hkpWorld* m_world;
    const hkpCollidable* m_collidableA;
    const hkpCollidable* m_collidableB;
    hkContactPoint m_point;
};

// The velocity of an object's material at a world point; zero for what is
// not a rigid body.
btVector3 kitWorldPointVelocity(const btCollisionObject* object, const btVector3& point)
{
    const btRigidBody* body = btRigidBody::upcast(object);
    return body ? body->getVelocityInLocalPoint(point - body->getCenterOfMassPosition()) : btVector3(0, 0, 0);
}

// Which collision listeners take process events, each asked once per report
// (a step's report tells the same few listeners about every pair).
class KitWorldCollisionListeners
{
public:
    // The collision listener when it takes process events, else null.
    hkpCollisionListener* processing(hkpContactListener* listener)
    {
        return m_process[indexOf(listener)] ? listener->asCollisionListener() : nullptr;
    }

    template <class Listeners>
    bool takeProcessEvents(const Listeners& listeners)
    {
        for (hkpContactListener* listener : listeners)
            if (m_process[indexOf(listener)])
                return true;
        return false;
    }

private:
    int indexOf(hkpContactListener* listener)
    {
        const int at = m_listeners.indexOf(listener);
        if (at >= 0)
            return at;
        hkpCollisionListener* collision = listener->asCollisionListener();
        m_listeners.pushBack(listener);
        m_process.pushBack(collision && collision->takesProcessEvents());
        return m_listeners.getSize() - 1;
    }

    hkKitFewFirst<hkpContactListener*, 8> m_listeners;
    hkKitFewFirst<bool, 8> m_process;
};

template <class Listeners, class Event, class Call>
void kitWorldTellContact(const Listeners& listeners, Event& event, Call call)
{
    for (hkpContactListener* listener : listeners)
        if (hkpCollisionListener* collision = listener->asCollisionListener())
            call(*collision, event);
}
} // namespace

hkKitScopedChildPairFilter::hkKitScopedChildPairFilter(const btCollisionObject* a, const btCollisionObject* b)
    : m_previousA(tKitWorldPairA)
    , m_previousB(tKitWorldPairB)
{
    tKitWorldPairA = a;
    tKitWorldPairB = b;
}

hkKitScopedChildPairFilter::~hkKitScopedChildPairFilter()
{
    tKitWorldPairA = m_previousA;
    tKitWorldPairB = m_previousB;
}

// Bullet's solver; while the world holds character bodies, the contacts
// between them and dynamic bodies are solved as against a wall (see
// KitCharacter.cpp).
class hkKitSolver : public btSequentialImpulseConstraintSolver
{
public:
    bool m_characters = false;

    // A group (the islands Bullet solves together) holding a ragdoll joint
    // is solved with the ragdoll's own settings (hkKitRagdollSolverInfo).
    btScalar solveGroup(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds, int numManifolds,
                        btTypedConstraint** constraints, int numConstraints, const btContactSolverInfo& info,
                        btIDebugDraw* debugDrawer, btDispatcher* dispatcher) override
    {
        bool ragdoll = false;
        for (int i = 0; i < numConstraints && !ragdoll; ++i)
            ragdoll = hkKitIsRagdollJoint(*constraints[i]);
        if (!ragdoll)
            return btSequentialImpulseConstraintSolver::solveGroup(
                bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, debugDrawer, dispatcher);
        btContactSolverInfo tuned = info;
        hkKitRagdollSolverInfo(tuned);
        return btSequentialImpulseConstraintSolver::solveGroup(bodies, numBodies, manifolds, numManifolds, constraints,
                                                               numConstraints, tuned, debugDrawer, dispatcher);
    }

protected:
    void convertContacts(btPersistentManifold** manifolds, int numManifolds, const btContactSolverInfo& info) override
    {
        btSequentialImpulseConstraintSolver::convertContacts(manifolds, numManifolds, info);
        if (m_characters)
            hkKitCharacterContactRows(m_tmpSolverContactConstraintPool, m_tmpSolverBodyPool);
    }
};

// The Bullet parts the world is made of, built before the world itself.
struct hkKitBulletParts
{
    explicit hkKitBulletParts(const hkpWorld* world)
        : m_dispatcher(&m_configuration)
        , m_overlapFilter(world)
        , m_compoundQueries(
              m_configuration.getClosestPointsAlgorithmCreateFunc(COMPOUND_SHAPE_PROXYTYPE, COMPOUND_SHAPE_PROXYTYPE))
    {
        m_dispatcher.setNearCallback(kitWorldNearCallback);
        m_dispatcher.registerClosestPointsCreateFunc(COMPOUND_SHAPE_PROXYTYPE, COMPOUND_SHAPE_PROXYTYPE,
                                                     &m_compoundQueries);
        m_broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&m_overlapFilter);
    }

    btDefaultCollisionConfiguration m_configuration;
    btCollisionDispatcher m_dispatcher;
    btDbvtBroadphase m_broadphase;
    hkKitSolver m_solver;
    KitWorldOverlapFilter m_overlapFilter;
    hkKitCompoundPairQueries m_compoundQueries;
};

class hkKitBulletWorld : private hkKitBulletParts, public btDiscreteDynamicsWorld
{
public:
    BT_DECLARE_ALIGNED_ALLOCATOR();

    explicit hkKitBulletWorld(hkpWorld* owner)
        : hkKitBulletParts(owner)
        , btDiscreteDynamicsWorld(&m_dispatcher, &m_broadphase, &m_solver, &m_configuration)
    {
        gCompoundChildShapePairCallback = kitWorldChildPair;
        gCompoundCompoundChildShapePairCallback = kitWorldChildPair;
        gContactDestroyedCallback = hkKitContactDestroyed;
        gContactAddedCallback = hkKitWeldContact;
    }

    ~hkKitBulletWorld() override
    {
        // The pairs go while the dispatcher still exists.
        for (int i = getNumCollisionObjects() - 1; i >= 0; --i)
            removeCollisionObject(getCollisionObjectArray()[i]);
    }

    // Whether the world holds character bodies; set before each solve.
    void setCharacters(bool characters) { m_solver.m_characters = characters; }
    btCollisionDispatcher& collisionDispatcher() { return m_dispatcher; }

    // Whether the pairs go straight to Bullet's own near callback; set
    // before each collision half.
    void setPlainPairs(bool plain)
    {
        m_dispatcher.setNearCallback(plain ? btCollisionDispatcher::defaultNearCallback : kitWorldNearCallback);
    }

    // Bullet's step before solving; damping once per step.
    void collideHalf(btScalar timeStep)
    {
        predictUnconstraintMotion(timeStep);
        m_prepared = true;
        btDispatcherInfo& dispatchInfo = getDispatchInfo();
        dispatchInfo.m_timeStep = timeStep;
        dispatchInfo.m_stepCount = 0;
        dispatchInfo.m_debugDraw = getDebugDrawer();
        createPredictiveContacts(timeStep);
        performDiscreteCollisionDetection();
        calculateSimulationIslands();
    }

    // Bullet's step from solving on. Gravity comes in here, not with the
    // collision half, so that a mass or gravity change made between steps
    // counts in the next one (nothing before the solver reads forces).
    void integrateHalf(btScalar timeStep)
    {
        clearForces();
        applyGravity();
        // The characters' pushes of the last solve, as forces that this
        // solve answers (a crate's friction holds it against a weak push).
        if (m_solver.m_characters)
            hkKitPushByCharacters(getDispatcher(), timeStep);
        getSolverInfo().m_timeStep = timeStep;
        solveConstraints(getSolverInfo());
        integrateTransforms(timeStep);
        updateActions(timeStep);
        updateActivationState(timeStep);
        clearForces();
        m_prepared = false;
    }

protected:
    void predictUnconstraintMotion(btScalar timeStep) override
    {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (body->isStaticOrKinematicObject())
                continue;
            if (!m_prepared)
                body->applyDamping(timeStep);
            body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
        }
    }

    // Keyframed bodies move with the others, in integrateTransforms.
    void saveKinematicState(btScalar) override {}

    void integrateTransforms(btScalar timeStep) override
    {
        // Most bodies share their caps: a stored cap is decoded when it
        // differs from the last body's.
        SDecodedCap linearCap;
        SDecodedCap angularCap;
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (!body->isActive())
                continue;
            if (body->isKinematicObject())
            {
                btTransform moved;
                integrateKeyframed(body->getWorldTransform(), body->getLinearVelocity(), body->getAngularVelocity(),
                                   timeStep, moved);
                body->setInterpolationWorldTransform(moved);
                body->setWorldTransform(moved);
                continue;
            }
            if (const hkpRigidBody* kit = kitWorldBodyOf(body))
                clampVelocities(*body, linearCap.of(kit->getMaxLinearVelocityStored()),
                                angularCap.of(kit->getMaxAngularVelocityStored()));
        }
        btDiscreteDynamicsWorld::integrateTransforms(timeStep);
    }

private:
    struct SDecodedCap
    {
        hkUint8 m_code = 0;
        hkReal m_value = hkUFloat8::getEncodedFloat(0);
        hkReal of(const hkUFloat8& stored)
        {
            if (stored.m_value != m_code)
            {
                m_code = stored.m_value;
                m_value = hkUFloat8::getEncodedFloat(m_code);
            }
            return m_value;
        }
    };

    // Bullet's integration caps a step's turn at a quarter of pi; a keyframed
    // body turns by all of its velocity (a hard key frame asks for a whole
    // turn in one step). Under the cap it is Bullet's own, bit for bit.
    static void integrateKeyframed(const btTransform& current, const btVector3& linear, const btVector3& angular,
                                   btScalar timeStep, btTransform& moved)
    {
        const btScalar speed = angular.length();
        if (speed * timeStep <= ANGULAR_MOTION_THRESHOLD)
        {
            btTransformUtil::integrateTransform(current, linear, angular, timeStep, moved);
            return;
        }
        moved.setOrigin(current.getOrigin() + linear * timeStep);
        btQuaternion rotation = btQuaternion(angular / speed, speed * timeStep) * current.getRotation();
        rotation.normalize();
        moved.setRotation(rotation);
    }

    static void clampVelocities(btRigidBody& body, btScalar maxLinear, btScalar maxAngular)
    {
        const btVector3& linear = body.getLinearVelocity();
        if (linear.length2() > maxLinear * maxLinear)
            body.setLinearVelocity(linear * (maxLinear / linear.length()));
        const btVector3& angular = body.getAngularVelocity();
        if (angular.length2() > maxAngular * maxAngular)
            body.setAngularVelocity(angular * (maxAngular / angular.length()));
    }

    bool m_prepared = false; // damping of the coming step applied
};

hkKitBulletWorld* hkKitBulletWorldOf(const hkpWorld* world) { return world ? world->m_bullet : nullptr; }

btDiscreteDynamicsWorld* hkKitDynamicsWorldOf(const hkpWorld* world) { return hkKitBulletWorldOf(world); }

// Bullet drops a point that we reported: tell the listeners and free its
// record.
bool hkKitContactDestroyed(void* userPersistentData)
{
    KitWorldContactRecord* record = static_cast<KitWorldContactRecord*>(userPersistentData);
    hkpWorld* world = record->m_world;
    if (world && !world->isBeingDestroyed())
    {
        hkpContactPointRemovedEvent event;
        event.m_collidableA = record->m_collidableA;
        event.m_collidableB = record->m_collidableB;
        event.m_contactPoint = &record->m_point;
        world->reportContactRemoved(event);
    }
    delete record;
    return true;
}

// ---- cinfo, border, agents

namespace
{
// hkAabb::containsPoint on Bullet's points.
bool kitWorldInside(const btVector3& point, const btVector3& low, const btVector3& high)
{
    return !(point.x() < low.x() || point.x() > high.x() || point.y() < low.y() || point.y() > high.y() ||
             point.z() < low.z() || point.z() > high.z());
}
} // namespace

hkpWorldCinfo::hkpWorldCinfo() { setBroadPhaseWorldSize(1000.0f); }

void hkpWorldCinfo::setBroadPhaseWorldSize(hkReal size)
{
    const hkReal half = size * 0.5f;
    m_broadPhaseWorldAabb = hkAabb(hkVector4f(-half, -half, -half), hkVector4f(half, half, half));
}

void hkpWorldCinfo::setupSolverInfo(SolverType type)
{
    if (type == SOLVER_TYPE_INVALID)
        return;
    const int index = int(type) - 1;
    static const int iterations[3] = {2, 4, 8};
    static const hkReal taus[3] = {0.3f, 0.6f, 0.9f};
    static const hkReal damps[3] = {0.9f, 1.0f, 1.1f};
    m_solverIterations = iterations[index / 3];
    m_solverTau = taus[index % 3];
    m_solverDamp = damps[index % 3];
}

void hkpAgentRegisterUtil::registerAllAgents(hkpCollisionDispatcher*) {}

hkpBroadPhaseBorder::hkpBroadPhaseBorder(hkpWorld* world, hkpWorldCinfo::BroadPhaseBorderBehaviour type,
                                         hkBool postponeAndSortCallbacks)
    : m_type(type)
    , m_postponeAndSortCallbacks(postponeAndSortCallbacks)
    , m_world(world)
{
}

void hkpBroadPhaseBorder::maxPositionExceededCallback(hkpEntity* entity)
{
    hkpRigidBody* body = static_cast<hkpRigidBody*>(entity);
    const hkpMotion::MotionType motion = body->getMotionType();
    if (motion == hkpMotion::MOTION_FIXED || motion == hkpMotion::MOTION_KEYFRAMED)
        return;
    switch (m_type)
    {
        case hkpWorldCinfo::BROADPHASE_BORDER_ASSERT:
            HK_KIT_WARN(kKitWorldBorderFix, "A body left the broadphase and was fixed in place");
            [[fallthrough]];
        case hkpWorldCinfo::BROADPHASE_BORDER_FIX_ENTITY:
            body->setMotionType(hkpMotion::MOTION_FIXED, HK_ENTITY_ACTIVATION_DO_ACTIVATE,
                                HK_UPDATE_FILTER_ON_ENTITY_FULL_CHECK);
            break;
        case hkpWorldCinfo::BROADPHASE_BORDER_REMOVE_ENTITY:
            if (m_world)
                m_world->removeEntity(entity);
            break;
        case hkpWorldCinfo::BROADPHASE_BORDER_DO_NOTHING: break;
    }
}

// ---- world

hkpWorld::hkpWorld(const hkpWorldCinfo& info, unsigned int)
    : m_bullet(new hkKitBulletWorld(this))
    , m_gravity(info.m_gravity)
    , m_broadPhaseAabb(info.m_broadPhaseWorldAabb)
    , m_collisionTolerance(info.m_collisionTolerance)
    , m_enableDeactivation(info.m_enableDeactivation)
{
    m_bullet->setGravity(hkKitToBullet(m_gravity));
    m_bullet->getSolverInfo().m_numIterations = info.m_solverIterations;
}

hkpWorld::~hkpWorld()
{
    m_destroying = true;
    if (hkReferencedObject* state = m_queryState.exchange(nullptr))
        state->removeReference();
    while (!m_constraints.isEmpty())
        removeConstraint(m_constraints.back());
    while (!m_entities.isEmpty())
        removeEntity(m_entities.back());
    if (m_border)
        m_border->removeReference();
    if (m_filter)
        m_filter->removeReference();
    delete m_bullet;
}

hkpEntity* hkpWorld::addEntity(hkpEntity* entity, hkpEntityActivation activation)
{
    if (!entity)
        return nullptr;
    if (entity->m_world)
    {
        HK_KIT_WARN(kKitWorldAddTwice, "Entity is in a world already");
        return nullptr;
    }
    hkpRigidBody* body = static_cast<hkpRigidBody*>(entity);
    if (!hkKitBulletShape(body->getShape()))
    {
        HK_KIT_WARN(kKitWorldNoShape,
                    "Entity refused: its shape is none or cannot collide alone (a mesh needs a tree)");
        return nullptr;
    }
    entity->addReference();
    entity->m_world = this;
    m_entities.pushBack(entity);
    if (body->getCharacterRigidBody())
        ++m_characterBodies;
    if (!entity->getContactListeners().isEmpty())
        ++m_listeningEntities;
    insertBullet(body);
    if (activation == HK_ENTITY_ACTIVATION_DO_ACTIVATE)
        body->activate();
    else if (body->getMotionType() != hkpMotion::MOTION_FIXED)
        body->requestDeactivation();
    body->m_outsideBorder = false;
    body->m_wasActive = body->isActive();
    reportEntity(entity, true);
    return entity;
}

void hkpWorld::addEntityBatch(hkpEntity* const* entities, int numEntities, hkpEntityActivation activation)
{
    for (int i = 0; i < numEntities; ++i)
        addEntity(entities[i], activation);
}

hkBool hkpWorld::removeEntity(hkpEntity* entity)
{
    if (!entity || entity->m_world != this)
    {
        HK_KIT_WARN(kKitWorldNotHere, "Entity is not in this world");
        return false;
    }
    for (int i = entity->getNumConstraints() - 1; i >= 0; --i)
        if (entity->getConstraint(i)->m_owner == this)
            removeConstraint(entity->getConstraint(i));
    m_bullet->removeRigidBody(static_cast<hkpRigidBody*>(entity)->m_bullet);
    forgetLists(static_cast<hkpRigidBody*>(entity));
    if (static_cast<hkpRigidBody*>(entity)->getCharacterRigidBody())
        --m_characterBodies;
    IRONVALE_ASSERT(m_characterBodies >= 0);
    if (!entity->getContactListeners().isEmpty())
        --m_listeningEntities;
    IRONVALE_ASSERT(m_listeningEntities >= 0);
    m_entities.removeAtAndCopy(m_entities.indexOf(entity));
    entity->m_world = nullptr;
    m_collided = false;
    markIslandsStale();
    reportEntity(entity, false);
    entity->removeReference();
    return true;
}

void hkpWorld::removeEntityBatch(hkpEntity* const* entities, int numEntities)
{
    for (int i = 0; i < numEntities; ++i)
        removeEntity(entities[i]);
}

void hkpWorld::insertBullet(hkpRigidBody* body)
{
    btRigidBody* bullet = body->m_bullet;
    body->applyBulletGravity();
    m_bullet->addRigidBody(bullet);
    if (!m_enableDeactivation && body->getMotionType() != hkpMotion::MOTION_FIXED)
        bullet->forceActivationState(DISABLE_DEACTIVATION);
    body->m_lists.clear();
    body->collectLists(body->getShape(), 0);
    if (!body->m_lists.isEmpty())
        ++m_listBodies;
    m_collided = false;
    markIslandsStale();
}

// A body leaving Bullet's world (for good, or to come back with its lists
// collected again) no longer counts among the bodies with lists.
void hkpWorld::forgetLists(hkpRigidBody* body)
{
    if (!body->m_lists.isEmpty())
        --m_listBodies;
    IRONVALE_ASSERT(m_listBodies >= 0);
}

void hkpWorld::reinsertBody(hkpRigidBody* body)
{
    m_bullet->removeRigidBody(body->m_bullet);
    forgetLists(body);
    insertBullet(body);
}

void hkpWorld::replaceShape(hkpRigidBody* body, const hkpShape* shape)
{
    reportEntity(body, false);
    m_bullet->removeRigidBody(body->m_bullet);
    forgetLists(body);
    body->m_collidable.setShape(shape);
    body->m_bullet->setCollisionShape(hkKitBulletShape(shape));
    hkKitApplyWeldingFlag(body->m_bullet, shape);
    insertBullet(body);
    reportEntity(body, true);
}

void hkpWorld::reportEntity(hkpEntity* entity, bool added)
{
    hkArray<hkpEntityListener*> listeners = m_entityListeners;
    for (hkpEntityListener* listener : entity->getEntityListeners())
        listeners.pushBack(listener);
    for (hkpEntityListener* listener : listeners)
    {
        if (added)
            listener->entityAddedCallback(entity);
        else
            listener->entityRemovedCallback(entity);
    }
}

hkpConstraintInstance* hkpWorld::addConstraint(hkpConstraintInstance* constraint)
{
    if (!constraint)
        return nullptr;
    if (constraint->m_owner)
    {
        HK_KIT_WARN(kKitWorldAddTwice, "Constraint is in a world already");
        return nullptr;
    }
    hkpEntity* a = constraint->getEntityA();
    hkpEntity* b = constraint->getEntityB();
    const bool inHere = constraint->getData()->getType() == hkpConstraintData::CONSTRAINT_TYPE_BALL_SOCKET_CHAIN
                            ? static_cast<hkpConstraintChainInstance*>(constraint)->entitiesIn(this)
                            : a && a->getWorld() == this && (!b || b->getWorld() == this);
    if (!inHere)
    {
        HK_KIT_WARN(kKitWorldConstraintBodies, "Constraint refused: its entities are not in this world");
        return nullptr;
    }
    constraint->addReference();
    constraint->m_owner = this;
    m_constraints.pushBack(constraint);
    addBulletConstraint(constraint);
    markIslandsStale();
    hkArray<hkpConstraintListener*> listeners = m_constraintListeners;
    for (hkpConstraintListener* listener : listeners)
        listener->constraintAddedCallback(constraint);
    return constraint;
}

hkBool hkpWorld::removeConstraint(hkpConstraintInstance* constraint)
{
    if (!constraint || constraint->m_owner != this)
    {
        HK_KIT_WARN(kKitWorldNotHere, "Constraint is not in this world");
        return false;
    }
    removeBulletConstraint(constraint);
    m_constraints.removeAtAndCopy(m_constraints.indexOf(constraint));
    constraint->m_owner = nullptr;
    markIslandsStale();
    hkArray<hkpConstraintListener*> listeners = m_constraintListeners;
    for (hkpConstraintListener* listener : listeners)
        listener->constraintRemovedCallback(constraint);
    constraint->removeReference();
    return true;
}

void hkpWorld::addBulletConstraint(hkpConstraintInstance* constraint)
{
    if (constraint->getData()->getType() == hkpConstraintData::CONSTRAINT_TYPE_BALL_SOCKET_CHAIN)
    {
        static_cast<hkpConstraintChainInstance*>(constraint)->addBulletLinks(*m_bullet);
        return;
    }
    btRigidBody* a = constraint->getRigidBodyA()->m_bullet;
    hkpRigidBody* kitB = constraint->getRigidBodyB();
    btRigidBody& b = kitB ? *kitB->m_bullet : btTypedConstraint::getFixedBody();
    constraint->m_bullet = constraint->getData()->createBulletConstraint(*a, b);
    constraint->updateBulletEnabled();
    m_bullet->addConstraint(constraint->m_bullet);
}

void hkpWorld::removeBulletConstraint(hkpConstraintInstance* constraint)
{
    if (constraint->getData()->getType() == hkpConstraintData::CONSTRAINT_TYPE_BALL_SOCKET_CHAIN)
    {
        static_cast<hkpConstraintChainInstance*>(constraint)->removeBulletLinks(*m_bullet);
        return;
    }
    m_bullet->removeConstraint(constraint->m_bullet);
    delete constraint->m_bullet;
    constraint->m_bullet = nullptr;
}

// ---- stepping

hkpStepResult hkpWorld::integrate(hkReal physicsDeltaTime)
{
    m_lastDeltaTime = physicsDeltaTime;
    // Contacts found before a list changed are stale: find them again.
    if (dropStaleListPairs() || !m_collided)
        collide();
    // The solve reads the contacts of the poses it starts from.
    IRONVALE_ASSERT(m_collided);
    hkpSurfaceVelocityUtil::applyBeforeSolve(this);
    m_bullet->setCharacters(hkpCharacterRigidBody::applyBeforeSolve(this));
    m_bullet->integrateHalf(physicsDeltaTime);
    m_collided = false;
    m_psiTime = m_currentTime + physicsDeltaTime;
    m_integrated = true;
    markIslandsStale();
    return HK_STEP_RESULT_SUCCESS;
}

hkpStepResult hkpWorld::collide()
{
    dropStaleListPairs();
    const bool wasWithout = tKitWorldNoCharacters;
    tKitWorldNoCharacters = m_characterBodies == 0;
    // Without bodies whose shapes hold lists, no pair holds a list child
    // (phantoms collide with nothing) nor a character: Bullet's own pair
    // test is the whole of it.
    m_bullet->setPlainPairs(m_listBodies == 0 && m_characterBodies == 0);
    m_bullet->collideHalf(m_lastDeltaTime);
    tKitWorldNoCharacters = wasWithout;
    m_collided = true;
    return HK_STEP_RESULT_SUCCESS;
}

hkpStepResult hkpWorld::advanceTime()
{
    if (!m_integrated)
        return HK_STEP_RESULT_SUCCESS;
    m_currentTime = m_psiTime;
    m_integrated = false;
    reportContacts();
    reportBreaks();
    reportBorderAndActivations();
    return HK_STEP_RESULT_SUCCESS;
}

hkpStepResult hkpWorld::stepDeltaTime(hkReal physicsDeltaTime)
{
    integrate(physicsDeltaTime);
    collide();
    return advanceTime();
}

hkpStepResult hkpWorld::stepMultithreaded(hkJobQueue*, hkJobThreadPool*, hkReal physicsDeltaTime)
{
    return stepDeltaTime(physicsDeltaTime);
}

hkpStepResult hkpWorld::initMtStep(hkJobQueue*, hkReal physicsDeltaTime)
{
    integrate(physicsDeltaTime);
    return collide();
}

hkpStepResult hkpWorld::finishMtStep(hkJobQueue*, hkJobThreadPool*) { return advanceTime(); }

void hkpWorld::registerWithJobQueue(hkJobQueue*) {}

void hkpWorld::setGravity(const hkVector4f& gravity)
{
    m_gravity = gravity;
    m_bullet->setGravity(hkKitToBullet(gravity));
    for (hkpEntity* entity : m_entities)
        static_cast<hkpRigidBody*>(entity)->applyBulletGravity();
}

// ---- filter

void hkpWorld::setCollisionFilter(hkpCollisionFilter* filter, hkBool checkBroadPhase,
                                  hkpUpdateCollisionFilterOnWorldMode, hkpUpdateCollectionFilterMode)
{
    if (filter)
        filter->addReference();
    if (m_filter)
        m_filter->removeReference();
    m_filter = filter;
    if (checkBroadPhase)
        for (hkpEntity* entity : m_entities)
            refilterBody(static_cast<hkpRigidBody*>(entity));
}

void hkpWorld::updateCollisionFilterOnEntity(hkpEntity* entity, hkpUpdateCollisionFilterOnEntityMode,
                                             hkpUpdateCollectionFilterMode)
{
    if (!entity || entity->m_world != this)
    {
        HK_KIT_WARN(kKitWorldNotHere, "Entity is not in this world");
        return;
    }
    refilterBody(static_cast<hkpRigidBody*>(entity));
}

void hkpWorld::refilterBody(hkpRigidBody* body)
{
    m_bullet->refreshBroadphaseProxy(body->m_bullet);
    for (hkpRigidBody::SeenList& seen : body->m_lists)
        seen.m_changeCount = seen.m_list->getChangeCount();
    m_collided = false;
}

// Bullet keeps a list child's contacts after the child is disabled or
// filtered out: a body whose lists changed loses its pairs' contacts, and
// the next collision half finds them again under the new words.
bool hkpWorld::dropStaleListPairs()
{
    if (m_listBodies == 0)
        return false;
    // The bodies' counts were those of their lists after the last look (or
    // when they came in or were refiltered): no list changed since, none is
    // stale.
    const hkUint32 changes = hkpListShape::getChangesOfAllLists();
    if (changes == m_listChangesSeen)
        return false;
    m_listChangesSeen = changes;
    bool dropped = false;
    btOverlappingPairCache* pairs = m_bullet->getBroadphase()->getOverlappingPairCache();
    for (hkpEntity* entity : m_entities)
    {
        hkpRigidBody* body = static_cast<hkpRigidBody*>(entity);
        bool changed = false;
        for (hkpRigidBody::SeenList& seen : body->m_lists)
            if (seen.m_changeCount != seen.m_list->getChangeCount())
            {
                seen.m_changeCount = seen.m_list->getChangeCount();
                changed = true;
            }
        if (changed && body->m_bullet->getBroadphaseHandle())
        {
            pairs->cleanProxyFromPairs(body->m_bullet->getBroadphaseHandle(), m_bullet->getDispatcher());
            dropped = true;
        }
    }
    return dropped;
}

void hkpWorld::setBroadPhaseBorder(hkpBroadPhaseBorder* border)
{
    if (border)
        border->addReference();
    if (m_border)
        m_border->removeReference();
    m_border = border;
}

// ---- listeners

namespace
{
template <class T>
void kitWorldAddListener(hkArray<T*>& listeners, T* listener)
{
    if (listener && listeners.indexOf(listener) < 0)
        listeners.pushBack(listener);
}

template <class T>
void kitWorldRemoveListener(hkArray<T*>& listeners, T* listener)
{
    const int index = listeners.indexOf(listener);
    if (index >= 0)
        listeners.removeAtAndCopy(index);
}
} // namespace

void hkpWorld::addContactListener(hkpContactListener* listener) { kitWorldAddListener(m_contactListeners, listener); }

void hkpWorld::removeContactListener(hkpContactListener* listener)
{
    kitWorldRemoveListener(m_contactListeners, listener);
}

void hkpWorld::addConstraintListener(hkpConstraintListener* listener)
{
    kitWorldAddListener(m_constraintListeners, listener);
}

void hkpWorld::removeConstraintListener(hkpConstraintListener* listener)
{
    kitWorldRemoveListener(m_constraintListeners, listener);
}

void hkpWorld::addIslandActivationListener(hkpIslandActivationListener* listener)
{
    kitWorldAddListener(m_islandListeners, listener);
}

void hkpWorld::removeIslandActivationListener(hkpIslandActivationListener* listener)
{
    kitWorldRemoveListener(m_islandListeners, listener);
}

void hkpWorld::addEntityListener(hkpEntityListener* listener) { kitWorldAddListener(m_entityListeners, listener); }

void hkpWorld::removeEntityListener(hkpEntityListener* listener)
{
    kitWorldRemoveListener(m_entityListeners, listener);
}

// ---- reports after a step

// The world's contact listeners and those of both bodies.
void hkpWorld::gatherContactListeners(const hkpCollidable* a, const hkpCollidable* b, ContactListeners& out) const
{
    for (hkpContactListener* listener : m_contactListeners)
        out.pushBack(listener);
    if (m_listeningEntities == 0)
        return;
    for (const hkpCollidable* collidable : {a, b})
        if (collidable->getType() == hkpCollidable::BROAD_PHASE_ENTITY)
            for (hkpContactListener* listener :
                 static_cast<const hkpEntity*>(static_cast<hkpWorldObject*>(collidable->getOwner()))
                     ->getContactListeners())
                if (out.indexOf(listener) < 0)
                    out.pushBack(listener);
}

namespace
{
// Whether the copy holds the listeners of the list, in order.
template <class Copy>
bool kitWorldSameListeners(const Copy& copy, const hkArray<hkpContactListener*>& listeners)
{
    if (copy.getSize() != listeners.getSize())
        return false;
    for (int i = 0; i < copy.getSize(); ++i)
        if (copy[i] != listeners[i])
            return false;
    return true;
}

// Whether one of the manifold's first count points has not been reported.
bool kitWorldHasNewPoint(const btPersistentManifold& manifold, int count)
{
    for (int i = 0; i < count; ++i)
        if (!manifold.getContactPoint(i).m_userPersistentData)
            return true;
    return false;
}

// The collidables of the manifold's two kit objects; false when either side
// is not a kit object.
bool kitWorldCollidables(const btPersistentManifold& manifold, const hkpCollidable*& a, const hkpCollidable*& b)
{
    const hkpWorldObject* objectA = hkKitWorldObjectOf(manifold.getBody0());
    const hkpWorldObject* objectB = hkKitWorldObjectOf(manifold.getBody1());
    if (!objectA || !objectB)
        return false;
    a = objectA->getCollidable();
    b = objectB->getCollidable();
    return true;
}
} // namespace

void hkpWorld::reportContactRemoved(hkpContactPointRemovedEvent& event)
{
    ContactListeners listeners;
    gatherContactListeners(event.m_collidableA, event.m_collidableB, listeners);
    kitWorldTellContact(listeners, event,
                        [](hkpCollisionListener& l, hkpContactPointRemovedEvent& e)
                        { l.contactPointRemovedCallback(e); });
}

void hkpWorld::reportContacts()
{
    if (m_contactListeners.isEmpty() && m_listeningEntities == 0)
        return;

    btCollisionDispatcher* dispatcher = &m_bullet->collisionDispatcher();
    KitWorldCollisionListeners takers;
    // Each pair's points, set afresh for every pair (made once: making them
    // zeroes them).
    hkContactPoint points[MANIFOLD_CACHE_SIZE];
    // While no body has listeners of its own, every pair is told the world's:
    // one copy serves the pairs until a listener changes the world's list.
    ContactListeners worldCopy;
    bool worldCopyProcess = false;
    bool worldCopyMade = false;
    ContactListeners ownCopy; // a pair's own, made afresh for each pair
    // Asked again for every pair (a listener may add or remove bodies), of
    // the dispatcher the world is made with, without the virtual calls.
    for (int m = 0; m < dispatcher->btCollisionDispatcher::getNumManifolds(); ++m)
    {
        btPersistentManifold* manifold = dispatcher->btCollisionDispatcher::getManifoldByIndexInternal(m);
        const int count = manifold->getNumContacts();
        if (count == 0)
            continue;
        // A copy: a listener may add or remove listeners.
        const ContactListeners* copy = &ownCopy;
        bool process;
        const hkpCollidable* a = nullptr;
        const hkpCollidable* b = nullptr;
        if (m_listeningEntities == 0)
        {
            if (!worldCopyMade || !kitWorldSameListeners(worldCopy, m_contactListeners))
            {
                worldCopy.clear();
                gatherContactListeners(nullptr, nullptr, worldCopy); // no entity listens: the world's alone
                worldCopyProcess = takers.takeProcessEvents(worldCopy);
                worldCopyMade = true;
            }
            copy = &worldCopy;
            process = worldCopyProcess;
            // Without a process event, a pair whose points were all reported
            // has nothing to tell: its bodies are not read.
            if (!process && !kitWorldHasNewPoint(*manifold, count))
                continue;
            if (!kitWorldCollidables(*manifold, a, b))
                continue;
        }
        else
        {
            if (!kitWorldCollidables(*manifold, a, b))
                continue;
            ownCopy.clear();
            gatherContactListeners(a, b, ownCopy);
            process = takers.takeProcessEvents(ownCopy);
        }
        const ContactListeners& listeners = *copy;
        if (listeners.getSize() == 0)
            continue;

        // A pair's points are read for its process event, else only its new
        // points.
        for (int i = 0; i < count; ++i)
        {
            btManifoldPoint& point = manifold->getContactPoint(i);
            const bool seen = point.m_userPersistentData != nullptr;
            if (seen && !process)
                continue;
            points[i].setPosition(hkKitFromBullet(point.getPositionWorldOnB()));
            points[i].setSeparatingNormal(hkKitFromBullet(point.m_normalWorldOnB), point.getDistance());
            if (seen)
                continue;
            KitWorldContactRecord* record = new KitWorldContactRecord{this, a, b, points[i]};
            point.m_userPersistentData = record;

            const btVector3 velocityA = kitWorldPointVelocity(manifold->getBody0(), point.getPositionWorldOnA());
            const btVector3 velocityB = kitWorldPointVelocity(manifold->getBody1(), point.getPositionWorldOnB());
            hkpContactPointConfirmedEvent event;
            event.m_collidableA = a;
            event.m_collidableB = b;
            event.m_contactPoint = &record->m_point;
            event.m_projectedVelocity = (velocityA - velocityB).dot(point.m_normalWorldOnB);
            for (hkpContactListener* listener : listeners)
                listener->contactPointCallback(event);
            kitWorldTellContact(listeners, event,
                                [](hkpCollisionListener& l, hkpContactPointConfirmedEvent& e)
                                {
                                    l.contactPointAddedCallback(e);
                                    l.contactPointConfirmedCallback(e);
                                });
        }
        if (!process)
            continue;
        hkpContactProcessEvent event;
        event.m_collidableA = a;
        event.m_collidableB = b;
        event.m_contactPoints = points;
        event.m_numContactPoints = count;
        for (hkpContactListener* listener : listeners)
            if (hkpCollisionListener* collision = takers.processing(listener))
                collision->contactProcessCallback(event);
    }
}

void hkpWorld::reportBreaks()
{
    for (int i = 0; i < m_constraints.getSize(); ++i)
    {
        hkpConstraintInstance* constraint = m_constraints[i];
        if (constraint->getData()->getType() != hkpConstraintData::CONSTRAINT_TYPE_BREAKABLE)
            continue;
        hkpBreakableConstraintData* data = static_cast<hkpBreakableConstraintData*>(constraint->getData());
        if (data->m_broken || !constraint->isEnabled() || constraint->m_bullet->isEnabled())
            continue;
        data->m_broken = true;
        reportConstraintBroken(constraint, constraint->m_bullet->getAppliedImpulse());
    }
}

void hkpWorld::reportConstraintBroken(hkpConstraintInstance* constraint, hkReal impulse)
{
    hkpConstraintBrokenEvent event;
    event.m_world = this;
    event.m_constraintInstance = constraint;
    event.m_actualImpulse = impulse;
    event.m_impulseLimit = static_cast<hkpBreakableConstraintData*>(constraint->getData())->getThreshold();
    hkArray<hkpConstraintListener*> listeners = m_constraintListeners;
    for (hkpConstraintListener* listener : listeners)
        listener->constraintBreakingCallback(event);
}

void hkpWorld::reportConstraintRepaired(hkpConstraintInstance* constraint)
{
    hkpConstraintRepairedEvent event;
    event.m_world = this;
    event.m_constraintInstance = constraint;
    hkArray<hkpConstraintListener*> listeners = m_constraintListeners;
    for (hkpConstraintListener* listener : listeners)
        listener->constraintRepairedCallback(event);
}

// Files the body under woke or slept when its activity is not what was last
// reported.
inline void hkpWorld::noteActivity(hkpRigidBody* body, hkArray<hkpEntity*>& woke, hkArray<hkpEntity*>& slept)
{
    const bool active = hkKitBodyAwake(body); // one of the world's entities
    if (active != body->m_wasActive)
        (active ? woke : slept).pushBack(body);
}

// The border first, then the activity changes. One walk of the bodies finds
// both; when the border is told of a body leaving, what it does may change
// any body's activity, so the activity is looked at again after it.
void hkpWorld::reportBorderAndActivations()
{
    hkArray<hkpEntity*> woke;
    hkArray<hkpEntity*> slept;
    if (reportBorder(woke, slept))
    {
        woke.clear();
        slept.clear();
        for (hkpEntity* entity : m_entities)
            noteActivity(static_cast<hkpRigidBody*>(entity), woke, slept);
    }
    for (hkpEntity* entity : woke)
        static_cast<hkpRigidBody*>(entity)->m_wasActive = true;
    for (hkpEntity* entity : slept)
        static_cast<hkpRigidBody*>(entity)->m_wasActive = false;
    reportIslands(slept, false);
    reportIslands(woke, true);
}

bool hkpWorld::reportBorder(hkArray<hkpEntity*>& woke, hkArray<hkpEntity*>& slept)
{
    if (!m_border)
    {
        for (hkpEntity* entity : m_entities)
            noteActivity(static_cast<hkpRigidBody*>(entity), woke, slept);
        return false;
    }
    hkArray<hkpEntity*> leaving;
    const btVector3 low = hkKitToBullet(m_broadPhaseAabb.m_min);
    const btVector3 high = hkKitToBullet(m_broadPhaseAabb.m_max);
    for (hkpEntity* entity : m_entities)
    {
        hkpRigidBody* body = static_cast<hkpRigidBody*>(entity);
        noteActivity(body, woke, slept);
        const btBroadphaseProxy* proxy = body->m_bullet->getBroadphaseHandle();
        if (!proxy || body->getMotionType() == hkpMotion::MOTION_FIXED)
            continue;
        const bool outside =
            !(kitWorldInside(proxy->m_aabbMin, low, high) && kitWorldInside(proxy->m_aabbMax, low, high));
        if (outside && !body->m_outsideBorder)
        {
            entity->addReference();
            leaving.pushBack(entity);
        }
        body->m_outsideBorder = outside;
    }
    if (leaving.isEmpty())
        return false;
    hkpBroadPhaseBorder* border = m_border;
    border->addReference();
    for (hkpEntity* entity : leaving)
    {
        border->maxPositionExceededCallback(entity);
        entity->removeReference();
    }
    border->removeReference();
    return true;
}

// Entities whose activity changed, told to their own listeners one by one
// and to the world's island listeners by Bullet island.
void hkpWorld::reportIslands(const hkArray<hkpEntity*>& changed, bool active)
{
    for (hkpEntity* entity : changed)
    {
        hkArray<hkpEntityActivationListener*> listeners = entity->getEntityActivationListeners();
        for (hkpEntityActivationListener* listener : listeners)
        {
            if (active)
                listener->entityActivatedCallback(entity);
            else
                listener->entityDeactivatedCallback(entity);
        }
    }
    if (m_islandListeners.isEmpty() || changed.isEmpty())
        return;
    hkArray<hkpSimulationIsland> islands;
    groupIslands(changed, islands);
    hkArray<hkpIslandActivationListener*> listeners = m_islandListeners;
    for (hkpSimulationIsland& island : islands)
    {
        island.m_active = active;
        for (hkpIslandActivationListener* listener : listeners)
        {
            if (active)
                listener->islandActivatedCallback(&island);
            else
                listener->islandDeactivatedCallback(&island);
        }
    }
}

// Island numbers by Bullet tag, given in the order the tags are first met;
// bodies outside Bullet's islands (keyframed ones, tag < 0) are alone.
// Bullet's tags are indices of its objects, so a table by tag finds each
// island at once; endIslandNumbers leaves the table all free again.
inline int hkpWorld::islandNumber(int tag, int& count) const
{
    constexpr int kMostTableTag = 1 << 22; // beyond it (never seen), a search of the tags so far
    if (tag < 0)
        return count++;
    if (tag >= kMostTableTag)
        return farIslandNumber(tag, count);
    hkArray<int>& table = m_islandOfTag;
    if (tag >= table.getSize())
        table.setSize(tag + 1, -1);
    if (table[tag] < 0)
    {
        table[tag] = count++;
        m_islandTags.pushBack(tag);
    }
    return table[tag];
}

int hkpWorld::farIslandNumber(int tag, int& count) const
{
    const int at = m_islandFarTags.indexOf(tag);
    if (at >= 0)
        return m_islandFarNumbers[at];
    m_islandFarTags.pushBack(tag);
    m_islandFarNumbers.pushBack(count);
    return count++;
}

void hkpWorld::endIslandNumbers() const
{
    for (int tag : m_islandTags)
        m_islandOfTag[tag] = -1;
    m_islandTags.clear();
    m_islandFarTags.clear();
    m_islandFarNumbers.clear();
}

void hkpWorld::groupIslands(const hkArray<hkpEntity*>& entities, hkArray<hkpSimulationIsland>& islands) const
{
    int count = 0;
    for (hkpEntity* entity : entities)
    {
        const int island = islandNumber(static_cast<hkpRigidBody*>(entity)->m_bullet->getIslandTag(), count);
        if (island == islands.getSize())
            islands.expandOne().m_world = const_cast<hkpWorld*>(this);
        islands[island].m_entities.pushBack(entity);
    }
    endIslandNumbers();
}

// The kept islands are reused from step to step, with their arrays, side by
// side in one block (which moves when it grows: the list is made anew). One
// walk of the entities finds the awake ones and numbers their islands.
const hkArray<hkpSimulationIsland*>& hkpWorld::getActiveSimulationIslands() const
{
    if (!m_islandsStale)
        return m_activeIslands;
    m_islandsStale = false;
    int count = 0;
    for (hkpEntity* entity : m_entities)
    {
        const hkpRigidBody* body = static_cast<const hkpRigidBody*>(entity);
        if (!hkKitBodyAwake(body))
            continue;
        const int before = count;
        const int island = islandNumber(body->m_bullet->getIslandTag(), count);
        if (count != before) // the island's first entity
        {
            if (island == m_islandStore.getSize())
                m_islandStore.expandOne();
            hkpSimulationIsland& kept = m_islandStore[island];
            kept.m_entities.clear();
            kept.m_world = const_cast<hkpWorld*>(this);
            kept.m_active = true;
        }
        m_islandStore[island].m_entities.pushBack(entity);
    }
    endIslandNumbers();
    m_activeIslands.setSize(count);
    for (int i = 0; i < count; ++i)
        m_activeIslands[i] = &m_islandStore[i];
    return m_activeIslands;
}
