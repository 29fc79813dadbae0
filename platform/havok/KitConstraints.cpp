// Kit constraints over Bullet joints: ball and socket over
// btPoint2PointConstraint, the limited hinge over btHingeConstraint, and
// breaking through Bullet's breaking impulse threshold, which disables the
// joint; the world reports that after the step.

#include "platform/havok/KitConstraints.h"

#include "platform/havok/KitBridgeBullet.h"
#include "platform/havok/KitMotors.h"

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
}

void hkpLimitedHingeConstraintData::setInBodySpace(const hkVector4f& pivotA, const hkVector4f& pivotB,
                                                   const hkVector4f& axisA, const hkVector4f& axisB)
{
    m_pivotA = pivotA;
    m_pivotB = pivotB;
    m_axisA = axisA;
    m_axisB = axisB;
}

hkpLimitedHingeConstraintData::hkpLimitedHingeConstraintData(const hkpLimitedHingeConstraintData& other)
    : hkpConstraintData()
    , m_pivotA(other.m_pivotA)
    , m_pivotB(other.m_pivotB)
    , m_axisA(other.m_axisA)
    , m_axisB(other.m_axisB)
    , m_minAngle(other.m_minAngle)
    , m_maxAngle(other.m_maxAngle)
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

hkReal hkpLimitedHingeConstraintData::getAngleOfBodies(const hkQuaternionf&) const { return 0.0f; }

hkpConstraintData* hkpLimitedHingeConstraintData::clone() const { return new hkpLimitedHingeConstraintData(*this); }

btTypedConstraint* hkpLimitedHingeConstraintData::createBulletConstraint(btRigidBody& a, btRigidBody& b) const
{
    btHingeConstraint* hinge = new btHingeConstraint(a, b, hkKitToBullet(m_pivotA), hkKitToBullet(m_pivotB),
                                                     hkKitToBullet(m_axisA), hkKitToBullet(m_axisB));
    hinge->setLimit(m_minAngle, m_maxAngle);
    return hinge;
}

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
