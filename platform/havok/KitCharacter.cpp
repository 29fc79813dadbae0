// The character body over a Bullet rigid body with angular factor 0 that
// never sleeps. Support is a closest-point query widened to the support
// distance (Bullet's contact test alone misses ground a little below the
// feet). Steep contacts are flattened on Bullet's manifold points right
// before the solve; a character's rows against a dynamic body treat that
// body as a wall, which then gets the character's push, capped by its
// maximum force, as a force in the next solve (where its friction answers
// it).
//
// Bullet makes no contact between a list child and a body it does not
// overlap (its test of their boxes takes no margin), so a character resting
// a millimetre above the ground at zero vertical speed would touch nothing
// there. A character's pairs keep, beside Bullet's own manifolds, a gap
// manifold: while Bullet's pass finds no point of the pair, the gap
// manifold holds the pair's closest points within its breaking threshold,
// kept from step to step as Bullet keeps its own.
#include "platform/havok/KitCharacter.h"

#include "platform/havok/KitBridgeBullet.h"
#include "platform/havok/KitQueries.h"
#include "platform/havok/KitQueriesBullet.h"
#include "platform/havok/KitWorld.h"

#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletDynamics/ConstraintSolver/btSolverBody.h>
#include <BulletDynamics/ConstraintSolver/btSolverConstraint.h>

#include <cmath>

namespace
{
// Touches whose normal leans further than this from the up vector (walls,
// ceilings) neither support nor slide the character.
constexpr hkReal kCharacterLeastSlideCosine = 0.01f;

hkpRigidBody* KitCharacterBodyOf(const btCollisionObject* object)
{
    hkpWorldObject* owner = object ? hkKitWorldObjectOf(object) : nullptr;
    if (!owner || owner->getCollidable()->getType() != hkpCollidable::BROAD_PHASE_ENTITY)
        return nullptr;
    return static_cast<hkpRigidBody*>(owner);
}

// The character body that moves by character motion, of a Bullet object.
hkpCharacterRigidBody* KitMovingCharacterOf(hkpRigidBody* body)
{
    if (!body || body->getMotionType() != hkpMotion::MOTION_CHARACTER)
        return nullptr;
    return body->getCharacterRigidBody();
}

// Half the narrower horizontal extent of the body's shape: the height over
// the feet up to which a steep touch is a step to climb, not a slope.
hkReal KitCharacterRadius(const btCollisionObject& object)
{
    btVector3 lo;
    btVector3 hi;
    object.getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
    return 0.5f * btMin(hi.x() - lo.x(), hi.y() - lo.y());
}

// Whether a touch lies on a face of the other body (a slope) rather than on
// an edge or corner (a step): a short ray back along the normal meets the
// surface there with the touch's normal.
bool KitTouchIsOnFace(const btCollisionObject& other, const btVector3& onOther, const btVector3& normal)
{
    const btVector3 from = onOther + normal * 0.05f;
    const btVector3 to = onOther - normal * 0.05f;
    btCollisionWorld::ClosestRayResultCallback hit(from, to);
    btCollisionWorld::rayTestSingle(
        btTransform(btQuaternion::getIdentity(), from), btTransform(btQuaternion::getIdentity(), to),
        const_cast<btCollisionObject*>(&other), other.getCollisionShape(), other.getWorldTransform(), hit);
    return hit.hasHit() && hit.m_hitNormalWorld.dot(normal) > 0.999f;
}

void KitFlattenSteepContacts(btPersistentManifold& manifold, const hkpCharacterRigidBody& character, bool isBody0)
{
    const btVector3 up = hkKitToBullet(character.m_up);
    const btCollisionObject* object = isBody0 ? manifold.getBody0() : manifold.getBody1();
    const btVector3 feet = object->getWorldTransform().getOrigin();
    // Worked out at the first steep touch: most manifolds have none.
    btScalar stepHeight = 0.0f;
    bool stepHeightKnown = false;
    // Bullet's normal points from body 1 to body 0.
    const btScalar sign = isBody0 ? 1.0f : -1.0f;
    for (int i = 0; i < manifold.getNumContacts(); ++i)
    {
        btManifoldPoint& point = manifold.getContactPoint(i);
        const btVector3 normal = point.m_normalWorldOnB * sign;
        const btScalar cosine = normal.dot(up);
        if (cosine >= character.m_maxSlopeCosine || cosine <= 0.0f)
            continue;
        const btVector3& onCharacter = isBody0 ? point.m_positionWorldOnA : point.m_positionWorldOnB;
        const btVector3& onOther = isBody0 ? point.m_positionWorldOnB : point.m_positionWorldOnA;
        const btCollisionObject& other = *(isBody0 ? manifold.getBody1() : manifold.getBody0());
        if (!stepHeightKnown)
        {
            stepHeight = character.m_unweldingHeightOffsetFactor * KitCharacterRadius(*object);
            stepHeightKnown = true;
        }
        if ((onCharacter - feet).dot(up) <= stepHeight && !KitTouchIsOnFace(other, onOther, normal))
            continue;
        btVector3 flat = normal - up * cosine;
        const btScalar length = flat.length();
        if (length < 1e-6f)
            continue;
        point.m_normalWorldOnB = flat * (sign / length);
    }
}

// The character body moving by character motion and the dynamic body it
// pushes, of a manifold; null when the manifold is not such a pair.
hkpCharacterRigidBody* KitCharacterPush(const btPersistentManifold& manifold, btRigidBody*& pushed, bool& pushedIs0)
{
    hkpCharacterRigidBody* character = KitMovingCharacterOf(KitCharacterBodyOf(manifold.getBody0()));
    pushedIs0 = !character;
    if (!character)
        character = KitMovingCharacterOf(KitCharacterBodyOf(manifold.getBody1()));
    pushed = const_cast<btRigidBody*>(btRigidBody::upcast(pushedIs0 ? manifold.getBody0() : manifold.getBody1()));
    // Characters meet each other, and what does not move, as Bullet solves it.
    if (!character || !pushed || pushed->getInvMass() == 0.0f || KitMovingCharacterOf(KitCharacterBodyOf(pushed)))
        return nullptr;
    return character;
}

// A closest-point pass's results, put in the gap manifold (the pass's own
// algorithms make manifolds of their own that die with them).
class KitGapResult : public btManifoldResult
{
public:
    KitGapResult(const btCollisionObjectWrapper* wrap0, const btCollisionObjectWrapper* wrap1,
                 btPersistentManifold* gap)
        : btManifoldResult(wrap0, wrap1)
        , m_gap(gap)
    {
        m_closestPointDistanceThreshold = gap->getContactBreakingThreshold();
    }

    // The point comes in the terms of the manifold the pass's algorithm set
    // (its normal on that manifold's second body); Bullet's addContactPoint
    // keeps the normal as it comes. So the gap manifold takes that
    // manifold's order of the bodies: a point put into the other order would
    // hold the character to the ground instead of holding it up, and the
    // welding of mesh edges reads the point as it reads Bullet's own.
    void addContactPoint(const btVector3& normalOnBInWorld, const btVector3& pointInWorld, btScalar depth) override
    {
        btPersistentManifold* own = m_manifoldPtr;
        const btCollisionObject* first = own ? own->getBody0() : m_body0Wrap->getCollisionObject();
        const btCollisionObject* second = own ? own->getBody1() : m_body1Wrap->getCollisionObject();
        if (m_gap->getBody0() != first)
        {
            m_gap->clearManifold();
            m_gap->setBodies(first, second);
        }
        m_manifoldPtr = m_gap;
        btManifoldResult::addContactPoint(normalOnBInWorld, pointInWorld, depth);
        m_manifoldPtr = own;
    }

private:
    btPersistentManifold* m_gap;
};

// Every point of a support query, in the order found: a character meets
// its support at a few points, held in place.
class KitSupportPoints final : public hkpCdPointCollector
{
public:
    void addCdPoint(const hkpCdPoint& point) override
    {
        hkpRootCdPoint hit;
        hit.set(point);
        m_hits.pushBack(hit);
    }

    hkKitFewFirst<hkpRootCdPoint, 8> m_hits;
};

// The points of an algorithm's manifolds, listed in manifolds (emptied
// first; a caller keeps it between steps so that no block is made each time).
int KitPointCount(btCollisionAlgorithm& algorithm, btManifoldArray& manifolds)
{
    manifolds.resize(0);
    algorithm.getAllContactManifolds(manifolds);
    int count = 0;
    for (int i = 0; i < manifolds.size(); ++i)
        count += manifolds[i]->getNumContacts();
    return count;
}

// Compounds with more children than this are not looked at before their
// passes.
constexpr int kKitMostChildrenLookedAt = 4;

// What the children of a compound with a tree all are: convex (a
// character's list; an empty list counts as one), meshes (a level section's
// list of mesh trees: concave shapes that Bullet meets a convex one with by
// its convex-against-mesh algorithm, which makes its manifold as it is made;
// not planes), or neither (also any other shape). Read from the compound's
// own child records, not from the children.
enum class EKitListChildren
{
    Mixed,
    Convex,
    Meshes
};

bool KitMeshChild(int shapeType)
{
    return btBroadphaseProxy::isConcave(shapeType) && shapeType != STATIC_PLANE_PROXYTYPE;
}

EKitListChildren KitListChildren(const btCollisionShape* shape)
{
    if (!shape->isCompound() || !static_cast<const btCompoundShape*>(shape)->getDynamicAabbTree())
        return EKitListChildren::Mixed;
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    // Bullet hands the records out only through a non-const getter; read.
    const btCompoundShapeChild* children = const_cast<btCompoundShape*>(compound)->getChildList();
    bool convex = true;
    bool meshes = true;
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
    {
        convex = convex && btBroadphaseProxy::isConvex(children[i].m_childShapeType);
        meshes = meshes && KitMeshChild(children[i].m_childShapeType);
    }
    return convex ? EKitListChildren::Convex : meshes ? EKitListChildren::Meshes : EKitListChildren::Mixed;
}

// The compound of a shape with a tree and a few children, all convex; null
// for any other shape.
const btCompoundShape* KitFewConvexChildren(const btCollisionShape* shape)
{
    if (KitListChildren(shape) != EKitListChildren::Convex)
        return nullptr;
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    return compound->getNumChildShapes() <= kKitMostChildrenLookedAt ? compound : nullptr;
}

// False when both shapes are compounds with trees and a few convex
// children and the child pair hook turns down every pair of their
// children: then Bullet's passes over the pair's trees meet no child pair
// (characters whose layers pass through each other). True otherwise.
bool KitSomeChildPairMeets(const btCollisionObjectWrapper* wrap0, const btCollisionObjectWrapper* wrap1)
{
    if (!gCompoundCompoundChildShapePairCallback)
        return true;
    const btCompoundShape* compound1 = KitFewConvexChildren(wrap1->getCollisionShape());
    const btCompoundShape* compound0 = compound1 ? KitFewConvexChildren(wrap0->getCollisionShape()) : nullptr;
    if (!compound0)
        return true;
    for (int i = 0; i < compound0->getNumChildShapes(); ++i)
        for (int j = 0; j < compound1->getNumChildShapes(); ++j)
            if (gCompoundCompoundChildShapePairCallback(compound0->getChildShape(i), compound1->getChildShape(j)))
                return true;
    return false;
}

// Bullet's algorithm of a pair of a character body and another body, with
// the pair's gap manifold.
//
// While the child pair hook has turned down every child pair since the
// algorithm was made, Bullet's contact pass holds no child algorithm and
// would do nothing but walk the trees: it is left out, and so is the gap
// pass, which would find no point. Once it has run, it runs every step, as
// it then may hold points to keep or drop.
//
// Between a list of convex shapes and a list of mesh trees (a character and
// a level section), every child pair Bullet's contact pass keeps holds a
// manifold of its own (convex against mesh): while the pass lists no
// manifold it keeps no child pair, and a call in which no pair of the two
// trees' leaves meets would do nothing. Such calls are left out (most steps
// of a character walking clear of a section's other meshes).
class KitCharacterPairAlgorithm : public btCollisionAlgorithm
{
public:
    KitCharacterPairAlgorithm(const btCollisionAlgorithmConstructionInfo& info, btCollisionAlgorithm* inner,
                              const btCollisionObject* object0, const btCollisionObject* object1)
        : btCollisionAlgorithm(info)
        , m_inner(inner)
        , m_gap(info.m_dispatcher1->getNewManifold(object0, object1))
    {
    }

    ~KitCharacterPairAlgorithm() override
    {
        m_inner->~btCollisionAlgorithm();
        m_dispatcher->freeCollisionAlgorithm(m_inner);
        m_dispatcher->releaseManifold(m_gap);
    }

    void processCollision(const btCollisionObjectWrapper* wrap0, const btCollisionObjectWrapper* wrap1,
                          const btDispatcherInfo& info, btManifoldResult* result) override
    {
        hkpRigidBody* body0 = KitCharacterBodyOf(wrap0->getCollisionObject());
        hkpRigidBody* body1 = KitCharacterBodyOf(wrap1->getCollisionObject());
        // Only pairs of two character bodies are looked at: the shapes of
        // the others (the level's) are left untouched here.
        const bool meets = !body0 || !body1 || !body0->getCharacterRigidBody() || !body1->getCharacterRigidBody() ||
                           KitSomeChildPairMeets(wrap0, wrap1);
        if ((meets || m_innerRan) && !innerIdle(wrap0, wrap1, result->m_closestPointDistanceThreshold))
        {
            m_inner->processCollision(wrap0, wrap1, info, result);
            m_innerRan = true;
        }
        const bool moving = KitMovingCharacterOf(body0) || KitMovingCharacterOf(body1);
        if (!moving || KitPointCount(*m_inner, m_manifolds) > 0)
        {
            m_dispatcher->clearManifold(m_gap);
            return;
        }
        m_gap->refreshContactPoints(m_gap->getBody0()->getWorldTransform(), m_gap->getBody1()->getWorldTransform());
        if (!meets)
            return;
        btCollisionAlgorithm* pass = m_dispatcher->findAlgorithm(wrap0, wrap1, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
        if (!pass)
            return;
        KitGapResult gapResult(wrap0, wrap1, m_gap);
        pass->processCollision(wrap0, wrap1, info, &gapResult);
        pass->~btCollisionAlgorithm();
        m_dispatcher->freeCollisionAlgorithm(pass);
    }

    btScalar calculateTimeOfImpact(btCollisionObject* body0, btCollisionObject* body1, const btDispatcherInfo& info,
                                   btManifoldResult* result) override
    {
        return m_inner->calculateTimeOfImpact(body0, body1, info, result);
    }

    void getAllContactManifolds(btManifoldArray& manifolds) override
    {
        m_inner->getAllContactManifolds(manifolds);
        if (m_gap->getNumContacts() > 0)
            manifolds.push_back(m_gap);
    }

private:
    // Whether Bullet's contact pass would do nothing in this call (above).
    bool innerIdle(const btCollisionObjectWrapper* wrap0, const btCollisionObjectWrapper* wrap1, btScalar threshold)
    {
        const EKitListChildren children0 = KitListChildren(wrap0->getCollisionShape());
        if (children0 == EKitListChildren::Mixed)
            return false;
        const EKitListChildren children1 = KitListChildren(wrap1->getCollisionShape());
        if (children1 == EKitListChildren::Mixed || children1 == children0)
            return false;
        m_manifolds.resize(0);
        m_inner->getAllContactManifolds(m_manifolds);
        return m_manifolds.size() == 0 && !hkKitCompoundLeavesMeet(wrap0, wrap1, threshold);
    }

    btCollisionAlgorithm* m_inner;
    btPersistentManifold* m_gap;
    btManifoldArray m_manifolds;
    bool m_innerRan = false;
};
// The dispatcher's pool hands out blocks the size of Bullet's largest
// algorithm and does not check the size asked for.
static_assert(sizeof(KitCharacterPairAlgorithm) <= sizeof(btConvexConvexAlgorithm));
} // namespace

hkStepInfo::hkStepInfo(hkTime startTime, hkTime endTime)
    : m_startTime(startTime)
    , m_endTime(endTime)
    , m_deltaTime(endTime - startTime)
    , m_invDeltaTime(endTime > startTime ? 1.0f / (endTime - startTime) : 0.0f)
{
}

hkpCharacterRigidBody::hkpCharacterRigidBody(const hkpCharacterRigidBodyCinfo& info)
    : m_maxForce(info.m_maxForce)
    , m_supportDistance(info.m_supportDistance)
    , m_hardSupportDistance(info.m_hardSupportDistance)
    , m_unweldingHeightOffsetFactor(info.m_unweldingHeightOffsetFactor)
    , m_maxSpeedForSimplexSolver(info.m_maxSpeedForSimplexSolver)
    , m_vdbColor(info.m_vdbColor)
{
    const hkReal upLength = info.m_up.length3();
    m_up = upLength > 0.0f ? hkVector4f(info.m_up.m_quad[0] / upLength, info.m_up.m_quad[1] / upLength,
                                        info.m_up.m_quad[2] / upLength)
                           : hkVector4f(0.0f, 0.0f, 1.0f);
    setMaxSlope(info.m_maxSlope);

    hkpRigidBodyCinfo body;
    body.m_shape = info.m_shape;
    body.m_collisionFilterInfo = info.m_collisionFilterInfo;
    body.m_position = info.m_position;
    body.m_rotation = info.m_rotation;
    body.m_mass = info.m_mass;
    body.m_friction = info.m_friction;
    body.m_maxLinearVelocity = info.m_maxLinearVelocity;
    body.m_allowedPenetrationDepth = info.m_allowedPenetrationDepth;
    // The velocity set is the one after the step: the world's gravity stays
    // out (the owner adds its own).
    body.m_gravityFactor = 0.0f;
    body.m_motionType = hkpMotion::MOTION_CHARACTER;
    body.m_qualityType = HK_COLLIDABLE_QUALITY_CHARACTER;
    m_character = new hkpRigidBody(body);
    m_character->m_characterBody = this;
    hkKitBulletBody(m_character)->forceActivationState(DISABLE_DEACTIVATION);
}

hkpCharacterRigidBody::~hkpCharacterRigidBody()
{
    m_character->m_characterBody = nullptr;
    m_character->removeReference();
}

void hkpCharacterRigidBody::checkSupport(const hkStepInfo& stepInfo, hkpSurfaceInfo& ground)
{
    hkArray<SupportInfo> supports;
    const hkpSurfaceInfo::SupportedState state = getSupportInfo(stepInfo, supports);
    getGround(supports, true, ground);
    ground.m_supportedState = state;
}

hkpSurfaceInfo::SupportedState hkpCharacterRigidBody::getSupportInfo(const hkStepInfo&,
                                                                     hkArray<SupportInfo>& supportInfo) const
{
    supportInfo.clear();
    hkpWorld* world = m_character->getWorld();
    if (!world)
        return hkpSurfaceInfo::UNSUPPORTED;
    hkpCollisionInput input = *world->getCollisionInput();
    input.setTolerance(m_supportDistance);
    KitSupportPoints collector;
    world->getClosestPoints(m_character->getCollidable(), input, collector);

    hkArray<SupportInfo> sliding;
    for (int i = 0; i < collector.m_hits.getSize(); ++i)
    {
        const hkpRootCdPoint& hit = collector.m_hits[i];
        const hkReal cosine = hit.m_contact.getNormal().dot3(m_up);
        if (cosine <= kCharacterLeastSlideCosine)
            continue;
        SupportInfo info;
        info.m_point = hit.m_contact;
        info.m_rigidBody = static_cast<hkpRigidBody*>(static_cast<hkpWorldObject*>(hit.m_rootCollidableB->getOwner()));
        (cosine >= m_maxSlopeCosine ? supportInfo : sliding).pushBack(info);
    }
    if (!supportInfo.isEmpty())
        return hkpSurfaceInfo::SUPPORTED;
    if (sliding.isEmpty())
        return hkpSurfaceInfo::UNSUPPORTED;
    supportInfo = sliding;
    return hkpSurfaceInfo::SLIDING;
}

void hkpCharacterRigidBody::getGround(const hkArray<SupportInfo>& supportInfo, bool useDynamicBodyVelocities,
                                      hkpSurfaceInfo& ground) const
{
    ground.m_surfaceNormal.setZero();
    ground.m_surfaceVelocity.setZero();
    ground.m_surfaceDistanceExcess = 0.0f;
    ground.m_surfaceIsDynamic = false;
    const int count = supportInfo.getSize();
    if (count == 0)
        return;
    hkReal distance = 0.0f;
    for (const SupportInfo& support : supportInfo)
    {
        hkVector4f normal = support.m_point.getNormal();
        normal.m_quad[3] = 0.0f;
        ground.m_surfaceNormal.add(normal);
        distance += support.m_point.getDistance();
        const hkpMotion::MotionType type = support.m_rigidBody->getMotionType();
        if (type == hkpMotion::MOTION_FIXED)
            continue;
        const bool dynamic = type != hkpMotion::MOTION_KEYFRAMED;
        ground.m_surfaceIsDynamic = ground.m_surfaceIsDynamic || dynamic;
        if (!dynamic || useDynamicBodyVelocities)
            ground.m_surfaceVelocity.add(support.m_rigidBody->getPointVelocity(support.m_point.getPosition()));
    }
    const hkReal length = ground.m_surfaceNormal.length3();
    if (length > 0.0f)
        ground.m_surfaceNormal.mul(1.0f / length);
    ground.m_surfaceVelocity.mul(1.0f / hkReal(count));
    ground.m_surfaceDistanceExcess = distance / hkReal(count) - m_hardSupportDistance;
}

void hkpCharacterRigidBody::setLinearVelocity(const hkVector4f& velocity, hkReal timestep, bool)
{
    hkVector4f change;
    change.setSub(velocity, getLinearVelocity());
    m_acceleration.setMul(change, timestep > 0.0f ? 1.0f / timestep : 0.0f);
    m_character->setLinearVelocity(velocity);
    m_character->activate();
}

hkVector4f hkpCharacterRigidBody::getLinearVelocity() const { return m_character->getLinearVelocity(); }

void hkpCharacterRigidBody::setAngularVelocity(const hkVector4f& velocity)
{
    m_character->setAngularVelocity(velocity);
}

hkVector4f hkpCharacterRigidBody::getAngularVelocity() const { return m_character->getAngularVelocity(); }

hkVector4f hkpCharacterRigidBody::getPosition() const { return m_character->getPosition(); }

void hkpCharacterRigidBody::setMaxSlope(hkReal slope) { m_maxSlopeCosine = std::cos(slope); }

hkReal hkpCharacterRigidBody::getMaxSlope() const { return std::acos(m_maxSlopeCosine); }

bool hkpCharacterRigidBody::applyBeforeSolve(hkpWorld* world)
{
    if (!world->mayHoldCharacterBodies())
        return false;
    bool any = false;
    for (hkpEntity* entity : world->getEntities())
        any = any || static_cast<hkpRigidBody*>(entity)->getCharacterRigidBody();
    if (!any)
        return false;
    btDispatcher* dispatcher = hkKitDynamicsWorldOf(world)->getDispatcher();
    for (int m = 0; m < dispatcher->getNumManifolds(); ++m)
    {
        btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
        if (hkpCharacterRigidBody* a = KitMovingCharacterOf(KitCharacterBodyOf(manifold->getBody0())))
            KitFlattenSteepContacts(*manifold, *a, true);
        if (hkpCharacterRigidBody* b = KitMovingCharacterOf(KitCharacterBodyOf(manifold->getBody1())))
            KitFlattenSteepContacts(*manifold, *b, false);
    }
    return true;
}

void hkKitCharacterContactRows(btAlignedObjectArray<btSolverConstraint>& contacts,
                               const btAlignedObjectArray<btSolverBody>& bodies)
{
    for (int i = 0; i < contacts.size(); ++i)
    {
        btSolverConstraint& row = contacts[i];
        const btRigidBody* a = bodies[row.m_solverBodyIdA].m_originalBody;
        const btRigidBody* b = bodies[row.m_solverBodyIdB].m_originalBody;
        if (!a || !b)
            continue;
        const bool characterIsA = KitMovingCharacterOf(KitCharacterBodyOf(a)) != nullptr;
        const btRigidBody* character = characterIsA ? a : b;
        const btRigidBody* pushed = characterIsA ? b : a;
        if (!KitMovingCharacterOf(KitCharacterBodyOf(character)) || pushed->getInvMass() == 0.0f ||
            KitMovingCharacterOf(KitCharacterBodyOf(pushed)))
            continue;
        // The pushed body as a wall: its share of the row goes, the row's
        // mass is the character's alone.
        const btScalar denominator =
            character->getInvMass() + (characterIsA ? row.m_relpos1CrossNormal.dot(row.m_angularComponentA)
                                                    : row.m_relpos2CrossNormal.dot(row.m_angularComponentB));
        if (denominator <= 0.0f || row.m_jacDiagABInv <= 0.0f)
            continue;
        const btScalar scale = (1.0f / denominator) / row.m_jacDiagABInv;
        row.m_jacDiagABInv = 1.0f / denominator;
        row.m_rhs *= scale;
        row.m_rhsPenetration *= scale;
        btVector3& normal = characterIsA ? row.m_contactNormal2 : row.m_contactNormal1;
        btVector3& cross = characterIsA ? row.m_relpos2CrossNormal : row.m_relpos1CrossNormal;
        btVector3& angular = characterIsA ? row.m_angularComponentB : row.m_angularComponentA;
        normal.setZero();
        cross.setZero();
        angular.setZero();
    }
}

void hkKitPushByCharacters(btDispatcher* dispatcher, btScalar timeStep)
{
    if (timeStep <= 0.0f)
        return;
    for (int m = 0; m < dispatcher->getNumManifolds(); ++m)
    {
        btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
        btRigidBody* pushed;
        bool pushedIs0;
        const hkpCharacterRigidBody* character = KitCharacterPush(*manifold, pushed, pushedIs0);
        if (!character)
            continue;
        btScalar total = 0.0f;
        for (int i = 0; i < manifold->getNumContacts(); ++i)
            total += manifold->getContactPoint(i).m_appliedImpulse;
        // The last solve's impulses become this step's force, at most the
        // maximum force.
        const btScalar share = total > 0.0f ? btMin(1.0f, character->m_maxForce * timeStep / total) / timeStep : 0.0f;
        // Bullet's normal points from body 1 to body 0.
        const btScalar sign = pushedIs0 ? 1.0f : -1.0f;
        for (int i = 0; i < manifold->getNumContacts(); ++i)
        {
            btManifoldPoint& point = manifold->getContactPoint(i);
            const btVector3& at = pushedIs0 ? point.m_positionWorldOnA : point.m_positionWorldOnB;
            if (share > 0.0f)
                pushed->applyForce(point.m_normalWorldOnB * (sign * point.m_appliedImpulse * share),
                                   at - pushed->getCenterOfMassPosition());
            // A push starts afresh each step: no warm start from the last one.
            point.m_appliedImpulse = 0.0f;
        }
    }
}

bool hkKitCharacterPairCollision(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                 const btDispatcherInfo& info)
{
    btCollisionObject* object0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    btCollisionObject* object1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    const hkpRigidBody* body0 = KitCharacterBodyOf(object0);
    const hkpRigidBody* body1 = KitCharacterBodyOf(object1);
    // Bodies of both sides (not phantoms), one a character body; whether a
    // body is one never changes.
    if (!body0 || !body1 || (!body0->getCharacterRigidBody() && !body1->getCharacterRigidBody()) ||
        info.m_dispatchFunc != btDispatcherInfo::DISPATCH_DISCRETE)
        return false;
    if (!dispatcher.needsCollision(object0, object1))
        return true;
    const btCollisionObjectWrapper wrap0(nullptr, object0->getCollisionShape(), object0, object0->getWorldTransform(),
                                         -1, -1);
    const btCollisionObjectWrapper wrap1(nullptr, object1->getCollisionShape(), object1, object1->getWorldTransform(),
                                         -1, -1);
    if (!pair.m_algorithm)
    {
        btCollisionAlgorithm* inner = dispatcher.findAlgorithm(&wrap0, &wrap1, nullptr, BT_CONTACT_POINT_ALGORITHMS);
        if (!inner)
            return true;
        btCollisionAlgorithmConstructionInfo construction(&dispatcher, 0);
        void* memory = dispatcher.allocateCollisionAlgorithm(sizeof(KitCharacterPairAlgorithm));
        pair.m_algorithm = new (memory) KitCharacterPairAlgorithm(construction, inner, object0, object1);
    }
    btManifoldResult result(&wrap0, &wrap1);
    pair.m_algorithm->processCollision(&wrap0, &wrap1, info, &result);
    return true;
}
