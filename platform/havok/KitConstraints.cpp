// Kit constraints over Bullet joints: ball and socket over
// btPoint2PointConstraint, the limited hinge over btHingeConstraint on the
// data's own frames (with limit rows of our own, and a motor row when
// powered), and
// breaking through Bullet's breaking impulse threshold, which disables the
// joint; the world reports that after the step.

#include "platform/havok/KitConstraints.h"

#include "platform/havok/KitBridgeBullet.h"
#include "platform/havok/KitChains.h"
#include "platform/havok/KitError.h"
#include "platform/havok/KitMotors.h"

#include <cmath>

namespace
{
constexpr int kKitConstraintReplaceOutside = 0x4b430002;
}

namespace
{
hkVector4f kitConstraintsToBody(const hkTransformf& body, const hkVector4f& worldPoint)
{
    hkVector4f local;
    local.setTransformedInversePos(body, worldPoint);
    return local;
}

hkVector4f kitConstraintsDirToBody(const hkTransformf& body, const hkVector4f& worldDir)
{
    hkVector4f local;
    local.setRotatedInverseDir(body.getRotation(), worldDir);
    return local;
}

btVector3 kitUnitOrZero(const btVector3& v) { return v.length2() > 1e-12f ? v.normalized() : btVector3(0, 0, 0); }

// A unit vector normal to the axis; zero for an axis of no length.
hkVector4f kitHingePerpendicular(const hkVector4f& axis)
{
    const btVector3 n = kitUnitOrZero(hkKitToBullet(axis));
    if (n.isZero())
        return hkVector4f();
    btVector3 p;
    btVector3 q;
    btPlaneSpace1(n, p, q);
    return hkKitFromBullet(p);
}

// Perpendiculars for axes given in body space, where nothing says how the
// bodies stood: A's is its x axis made normal to its axis (z when the axis
// lies along x), B's that one turned by the shortest arc from A's axis to
// B's. The angle is then zero where the bodies' spaces coincide.
void kitHingeBodyPerpendiculars(const hkVector4f& axisA, const hkVector4f& axisB, hkVector4f& perpA, hkVector4f& perpB)
{
    const btVector3 a = kitUnitOrZero(hkKitToBullet(axisA));
    const btVector3 b = kitUnitOrZero(hkKitToBullet(axisB));
    if (a.isZero() || b.isZero())
    {
        perpA = hkVector4f();
        perpB = hkVector4f();
        return;
    }
    const btVector3 x(1, 0, 0);
    const btScalar along = a.dot(x);
    btVector3 p;
    if (along >= 1.0f - SIMD_EPSILON)
        p = btVector3(0, 0, -1);
    else if (along <= -1.0f + SIMD_EPSILON)
        p = btVector3(0, 0, 1);
    else
        p = a.cross(x).cross(a).normalized();
    perpA = hkKitFromBullet(p);
    perpB = hkKitFromBullet(quatRotate(shortestArcQuat(a, b), p));
}

// A hinge frame in one body: columns the perpendicular, the axis across
// it and the axis; origin the pivot. Bullet's hinge angle is A's turn
// about its axis from where the two frames line up.
btTransform kitHingeFrame(const hkVector4f& pivot, const hkVector4f& axis, const hkVector4f& perpendicular)
{
    const btVector3 z = kitUnitOrZero(hkKitToBullet(axis));
    btVector3 x = hkKitToBullet(perpendicular);
    x = kitUnitOrZero(x - z * x.dot(z));
    const btVector3 y = z.cross(x);
    const btMatrix3x3 basis(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
    return btTransform(basis, hkKitToBullet(pivot));
}

// A limited hinge: Bullet's hinge rows (pivot and axis) and angle, its own
// limit off; two limit rows of ours (hkKitLimitRow), which hold the angle
// from before it reaches a bound, since Bullet's limit acts only once the
// angle is past it (a foot landing on the floor turned half a radian past
// its ankle's limit in one step) and then pushes back elastically; and,
// while the motor (of a hinge that had one when it joined the world) is
// enabled, one row that drives the angle towards the data's target.
class KitLimitedHinge final : public btHingeConstraint
{
public:
    KitLimitedHinge(btRigidBody& a, btRigidBody& b, const btTransform& frameA, const btTransform& frameB,
                    const hkpLimitedHingeConstraintData& data)
        : btHingeConstraint(a, b, frameA, frameB)
        , m_data(data)
        , m_powered(data.getMotor() != nullptr)
    {
        // Whether turning A about its axis raises Bullet's angle or lowers it.
        const btTransform& ta = a.getCenterOfMassTransform();
        const btTransform& tb = b.getCenterOfMassTransform();
        const btVector3 axis = ta.getBasis() * getAFrame().getBasis().getColumn(2);
        btTransform turned = ta;
        turned.setBasis(btMatrix3x3(btQuaternion(axis, 0.01f)) * ta.getBasis());
        m_angleSign = getHingeAngle(turned, tb) - getHingeAngle(ta, tb) >= 0.0f ? 1.0f : -1.0f;
        // An empty range: Bullet's limit is off.
        setLimit(1.0f, -1.0f);
    }

    void getInfo1(btConstraintInfo1* info) override
    {
        btHingeConstraint::getInfo1(info);
        m_hingeRows = info->m_numConstraintRows;
        info->m_numConstraintRows += 2 + (motorOn() ? 1 : 0);
    }

    void getInfo2(btConstraintInfo2* info) override
    {
        btHingeConstraint::getInfo2(info);
        const btVector3 axis =
            m_rbA.getCenterOfMassTransform().getBasis() * getAFrame().getBasis().getColumn(2) * m_angleSign;
        // Bullet's angle turns over at a half circle: it is taken within a
        // half circle of the range's middle.
        const btScalar low = m_data.getMinAngularLimit();
        const btScalar high = m_data.getMaxAngularLimit();
        const btScalar middle = 0.5f * (low + high);
        const btScalar angle = middle + std::remainder(getHingeAngle() - middle, SIMD_2_PI);
        hkKitLimitRow(angle, high, true, axis, info, m_hingeRows);
        hkKitLimitRow(angle, low, false, axis, info, m_hingeRows + 1);
        if (!motorOn())
            return;
        const btScalar velocity = (m_rbA.getAngularVelocity() - m_rbB.getAngularVelocity()).dot(axis);
        btScalar error = m_data.getMotorTargetAngle() - angle;
        error = std::remainder(error, SIMD_2_PI);
        hkKitMotorRow(m_data.getMotor(), axis, error, velocity, info, m_hingeRows + 2);
    }

private:
    bool motorOn() const
    {
        const hkpConstraintMotor* motor = m_data.getMotor();
        return m_powered && m_data.isMotorEnabled() && motor && motor->getType() == hkpConstraintMotor::TYPE_POSITION;
    }

    const hkpLimitedHingeConstraintData& m_data;
    // Whether the hinge had a motor when it joined the world.
    const bool m_powered;
    btScalar m_angleSign = 1.0f;
    int m_hingeRows = 0;
};
} // namespace

// ---- ball and socket

void hkpBallAndSocketConstraintData::setInWorldSpace(const hkTransformf& bodyATransform,
                                                     const hkTransformf& bodyBTransform, const hkVector4f& pivot)
{
    m_pivotA = kitConstraintsToBody(bodyATransform, pivot);
    m_pivotB = kitConstraintsToBody(bodyBTransform, pivot);
}

void hkpBallAndSocketConstraintData::setInBodySpace(const hkVector4f& pivotA, const hkVector4f& pivotB)
{
    m_pivotA = pivotA;
    m_pivotB = pivotB;
}

hkpConstraintData* hkpBallAndSocketConstraintData::clone() const { return new hkpBallAndSocketConstraintData(*this); }

btTypedConstraint* hkpBallAndSocketConstraintData::createBulletConstraint(btRigidBody& a, btRigidBody& b) const
{
    return new btPoint2PointConstraint(a, b, hkKitToBullet(m_pivotA), hkKitToBullet(m_pivotB));
}

// ---- limited hinge

void hkpLimitedHingeConstraintData::setInWorldSpace(const hkTransformf& bodyATransform,
                                                    const hkTransformf& bodyBTransform, const hkVector4f& pivot,
                                                    const hkVector4f& axis)
{
    m_pivotA = kitConstraintsToBody(bodyATransform, pivot);
    m_pivotB = kitConstraintsToBody(bodyBTransform, pivot);
    m_axisA = kitConstraintsDirToBody(bodyATransform, axis);
    m_axisB = kitConstraintsDirToBody(bodyBTransform, axis);
    // One world perpendicular seen from both bodies: the angle is zero at
    // these poses whatever the bodies' rotations.
    const hkVector4f perpendicular = kitHingePerpendicular(axis);
    m_perpA = kitConstraintsDirToBody(bodyATransform, perpendicular);
    m_perpB = kitConstraintsDirToBody(bodyBTransform, perpendicular);
}

void hkpLimitedHingeConstraintData::setInBodySpace(const hkVector4f& pivotA, const hkVector4f& pivotB,
                                                   const hkVector4f& axisA, const hkVector4f& axisB)
{
    m_pivotA = pivotA;
    m_pivotB = pivotB;
    m_axisA = axisA;
    m_axisB = axisB;
    kitHingeBodyPerpendiculars(axisA, axisB, m_perpA, m_perpB);
}

hkpLimitedHingeConstraintData::hkpLimitedHingeConstraintData(const hkpLimitedHingeConstraintData& other)
    : hkpConstraintData()
    , m_pivotA(other.m_pivotA)
    , m_pivotB(other.m_pivotB)
    , m_axisA(other.m_axisA)
    , m_axisB(other.m_axisB)
    , m_perpA(other.m_perpA)
    , m_perpB(other.m_perpB)
    , m_minAngle(other.m_minAngle)
    , m_maxAngle(other.m_maxAngle)
    , m_breachImpulse(other.m_breachImpulse)
    , m_motorTargetAngle(other.m_motorTargetAngle)
    , m_motorEnabled(other.m_motorEnabled)
{
    setMotor(other.m_motor);
}

hkpLimitedHingeConstraintData::~hkpLimitedHingeConstraintData() { setMotor(nullptr); }

void hkpLimitedHingeConstraintData::setMotor(hkpConstraintMotor* motor)
{
    if (motor)
        motor->addReference();
    if (m_motor)
        m_motor->removeReference();
    m_motor = motor;
}

hkReal hkpLimitedHingeConstraintData::getAngleOfBodies(const hkQuaternionf& bodyAInBodyB) const
{
    // Bullet's own measure over a hinge of the same frames.
    btHingeConstraint hinge(btTypedConstraint::getFixedBody(), btTypedConstraint::getFixedBody(), frameA(), frameB());
    return hinge.getHingeAngle(btTransform(hkKitToBullet(bodyAInBodyB)), btTransform::getIdentity());
}

hkpConstraintData* hkpLimitedHingeConstraintData::clone() const { return new hkpLimitedHingeConstraintData(*this); }

btTypedConstraint* hkpLimitedHingeConstraintData::createBulletConstraint(btRigidBody& a, btRigidBody& b) const
{
    // The frames come from the data, not from where the bodies stand now:
    // the zero angle stays where the frames were set.
    return new KitLimitedHinge(a, b, frameA(), frameB(), *this);
}

btTransform hkpLimitedHingeConstraintData::frameA() const { return kitHingeFrame(m_pivotA, m_axisA, m_perpA); }

btTransform hkpLimitedHingeConstraintData::frameB() const { return kitHingeFrame(m_pivotB, m_axisB, m_perpB); }

// ---- breakable

hkpBreakableConstraintData::hkpBreakableConstraintData(hkpConstraintData* constraintData)
    : m_wrapped(constraintData)
{
    m_wrapped->addReference();
}

hkpBreakableConstraintData::~hkpBreakableConstraintData() { m_wrapped->removeReference(); }

hkpConstraintData* hkpBreakableConstraintData::clone() const
{
    hkpConstraintData* wrapped = m_wrapped->clone();
    hkpBreakableConstraintData* copy = new hkpBreakableConstraintData(wrapped);
    wrapped->removeReference();
    copy->m_threshold = m_threshold;
    return copy;
}

btTypedConstraint* hkpBreakableConstraintData::createBulletConstraint(btRigidBody& a, btRigidBody& b) const
{
    btTypedConstraint* joint = m_wrapped->createBulletConstraint(a, b);
    joint->setBreakingImpulseThreshold(m_threshold);
    joint->enableFeedback(true);
    return joint;
}

void hkpBreakableConstraintData::setThreshold(hkReal threshold)
{
    m_threshold = threshold;
    if (m_instance && m_instance->m_bullet)
        m_instance->m_bullet->setBreakingImpulseThreshold(threshold);
}

void hkpBreakableConstraintData::setBroken(hkBool broken)
{
    if (broken == m_broken)
        return;
    m_broken = broken;
    hkpConstraintInstance* instance = m_instance;
    if (!instance)
        return;
    instance->updateBulletEnabled();
    if (hkpWorld* world = instance->getOwner())
    {
        if (broken)
            world->reportConstraintBroken(instance, 0.0f);
        else
            world->reportConstraintRepaired(instance);
    }
}

// ---- instance

btTypedConstraint* hkKitBulletConstraint(const hkpConstraintInstance* constraint)
{
    return constraint ? constraint->m_bullet : nullptr;
}

hkpConstraintInstance::hkpConstraintInstance(hkpEntity* entityA, hkpEntity* entityB, hkpConstraintData* data,
                                             ConstraintPriority priority)
    : m_entityA(entityA)
    , m_entityB(entityB)
    , m_data(data)
    , m_priority(priority)
{
    m_entityA->addReference();
    m_entityA->m_constraints.pushBack(this);
    if (m_entityB)
    {
        m_entityB->addReference();
        m_entityB->m_constraints.pushBack(this);
    }
    m_data->addReference();
    if (m_data->getType() == hkpConstraintData::CONSTRAINT_TYPE_BREAKABLE)
        static_cast<hkpBreakableConstraintData*>(m_data)->m_instance = this;
}

hkpConstraintInstance::hkpConstraintInstance(hkpConstraintData* data)
    : m_entityA(nullptr)
    , m_entityB(nullptr)
    , m_data(data)
    , m_priority(PRIORITY_PSI)
{
    m_data->addReference();
}

void hkpConstraintInstance::registerWith(hkpEntity* entity) { entity->m_constraints.pushBack(this); }

void hkpConstraintInstance::unregisterWith(hkpEntity* entity)
{
    hkArray<hkpConstraintInstance*>& list = entity->m_constraints;
    const int index = list.indexOf(this);
    if (index >= 0)
        list.removeAtAndCopy(index);
}

void hkpConstraintInstance::setPair(hkpEntity* a, hkpEntity* b)
{
    m_entityA = a;
    m_entityB = b;
}

void hkpConstraintInstance::replaceEntity(hkpEntity* oldEntity, hkpEntity* newEntity)
{
    hkpEntity** held = m_entityA == oldEntity ? &m_entityA : m_entityB == oldEntity ? &m_entityB : nullptr;
    if (!held || !oldEntity || !newEntity || oldEntity == newEntity)
        return;
    if (m_data->getType() == hkpConstraintData::CONSTRAINT_TYPE_BALL_SOCKET_CHAIN)
    {
        *held = newEntity;
        return;
    }
    hkpWorld* world = m_owner;
    if (world && newEntity->getWorld() != world)
    {
        HK_KIT_WARN(kKitConstraintReplaceOutside, "Constraint entity replaced by one outside its world");
        return;
    }
    if (world)
        world->removeBulletConstraint(this);
    newEntity->addReference();
    registerWith(newEntity);
    unregisterWith(oldEntity);
    *held = newEntity;
    oldEntity->removeReference();
    if (world)
        world->addBulletConstraint(this);
}

hkpConstraintInstance* hkpConstraintInstance::clone(hkpEntity* newEntityA, hkpEntity* newEntityB,
                                                    CloningMode mode) const
{
    // A breakable's data is always copied: its broken state belongs to one instance.
    const bool share = mode == CLONE_SHARE_DATA && m_data->getType() != hkpConstraintData::CONSTRAINT_TYPE_BREAKABLE;
    hkpConstraintData* data = share ? m_data : m_data->clone();
    if (mode == CLONE_DATA_AND_MOTORS)
        hkKitCloneMotors(data);
    auto* copy = new hkpConstraintInstance(newEntityA, newEntityB, data, m_priority);
    if (data != m_data)
        data->removeReference();
    copy->m_userData = m_userData;
    copy->m_enabled = m_enabled;
    return copy;
}

hkpConstraintInstance::~hkpConstraintInstance()
{
    if (m_data->getType() == hkpConstraintData::CONSTRAINT_TYPE_BREAKABLE)
    {
        hkpBreakableConstraintData* breakable = static_cast<hkpBreakableConstraintData*>(m_data);
        if (breakable->m_instance == this)
            breakable->m_instance = nullptr;
    }
    m_data->removeReference();
    for (hkpEntity* entity : {m_entityA, m_entityB})
    {
        if (!entity)
            continue;
        hkArray<hkpConstraintInstance*>& list = entity->m_constraints;
        const int index = list.indexOf(this);
        if (index >= 0)
            list.removeAtAndCopy(index);
        entity->removeReference();
    }
}

hkpRigidBody* hkpConstraintInstance::getRigidBodyA() const { return static_cast<hkpRigidBody*>(m_entityA); }

hkpRigidBody* hkpConstraintInstance::getRigidBodyB() const { return static_cast<hkpRigidBody*>(m_entityB); }

void hkpConstraintInstance::setEnabled(hkBool enabled)
{
    m_enabled = enabled;
    updateBulletEnabled();
    if (m_data->getType() == hkpConstraintData::CONSTRAINT_TYPE_BALL_SOCKET_CHAIN)
        static_cast<hkpConstraintChainInstance*>(this)->updateBulletLinksEnabled();
}

void hkpConstraintInstance::updateBulletEnabled()
{
    if (!m_bullet)
        return;
    bool on = m_enabled;
    if (m_data->getType() == hkpConstraintData::CONSTRAINT_TYPE_BREAKABLE)
        on = on && !static_cast<hkpBreakableConstraintData*>(m_data)->getIsBroken();
    m_bullet->setEnabled(on);
}

bool hkpConstraintDataUtils::getConstraintPivots(const hkpConstraintData* data, hkVector4f& pivotA, hkVector4f& pivotB)
{
    switch (data ? data->getType() : hkpConstraintData::CONSTRAINT_TYPE_BALL_SOCKET_CHAIN)
    {
        case hkpConstraintData::CONSTRAINT_TYPE_BALLANDSOCKET:
        {
            const auto* ball = static_cast<const hkpBallAndSocketConstraintData*>(data);
            pivotA = ball->getPivotA();
            pivotB = ball->getPivotB();
            return true;
        }
        case hkpConstraintData::CONSTRAINT_TYPE_LIMITEDHINGE:
        {
            const auto* hinge = static_cast<const hkpLimitedHingeConstraintData*>(data);
            pivotA = hinge->getPivotA();
            pivotB = hinge->getPivotB();
            return true;
        }
        case hkpConstraintData::CONSTRAINT_TYPE_RAGDOLL:
        {
            const auto* ragdoll = static_cast<const hkpRagdollConstraintData*>(data);
            pivotA = ragdoll->getFrameA().getTranslation();
            pivotB = ragdoll->getFrameB().getTranslation();
            return true;
        }
        case hkpConstraintData::CONSTRAINT_TYPE_BREAKABLE:
            return getConstraintPivots(static_cast<const hkpBreakableConstraintData*>(data)->getWrappedConstraintData(),
                                       pivotA, pivotB);
        default: return false;
    }
}
