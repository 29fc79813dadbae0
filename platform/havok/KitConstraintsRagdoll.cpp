// The ragdoll joint's data and the conversions between plain and powered
// constraints (KitConstraints.h).

#include "platform/havok/KitBridgeBullet.h"
#include "platform/havok/KitConstraints.h"
#include "platform/havok/KitMotors.h"

hkpRagdollConstraintData::hkpRagdollConstraintData()
{
    m_frameA.setIdentity();
    m_frameB.setIdentity();
}

hkpRagdollConstraintData::hkpRagdollConstraintData(const hkpRagdollConstraintData& other)
    : hkpConstraintData()
    , m_frameA(other.m_frameA)
    , m_frameB(other.m_frameB)
    , m_coneAngle(other.m_coneAngle)
    , m_planeMin(other.m_planeMin)
    , m_planeMax(other.m_planeMax)
    , m_twistMin(other.m_twistMin)
    , m_twistMax(other.m_twistMax)
    , m_target(other.m_target)
    , m_motorsEnabled(other.m_motorsEnabled)
{
    for (int i = 0; i < 3; ++i)
        setMotor(MotorIndex(i), other.m_motors[i]);
}

hkpRagdollConstraintData::~hkpRagdollConstraintData()
{
    for (hkpConstraintMotor* motor : m_motors)
        if (motor)
            motor->removeReference();
}

void hkpRagdollConstraintData::setInWorldSpace(const hkTransformf&, const hkTransformf&, const hkVector4f&,
                                               const hkVector4f&, const hkVector4f&)
{
}

void hkpRagdollConstraintData::setInBodySpace(const hkVector4f&, const hkVector4f&, const hkVector4f&,
                                              const hkVector4f&, const hkVector4f&, const hkVector4f&)
{
}

void hkpRagdollConstraintData::setMotor(MotorIndex index, hkpConstraintMotor* motor)
{
    if (motor)
        motor->addReference();
    if (m_motors[index])
        m_motors[index]->removeReference();
    m_motors[index] = motor;
}

void hkpRagdollConstraintData::setTargetRelativeOrientationOfBodies(const hkQuaternionf&) {}

hkpConstraintData* hkpRagdollConstraintData::clone() const { return new hkpRagdollConstraintData(*this); }

btTypedConstraint* hkpRagdollConstraintData::createBulletConstraint(btRigidBody& a, btRigidBody& b) const
{
    return new btPoint2PointConstraint(a, b, hkKitToBullet(m_frameA.getTranslation()),
                                       hkKitToBullet(m_frameB.getTranslation()));
}

hkpConstraintInstance* hkpConstraintUtils::convertToPowered(const hkpConstraintInstance* originalConstraint,
                                                            hkpConstraintMotor*, hkBool)
{
    return originalConstraint->clone(originalConstraint->getEntityA(), originalConstraint->getEntityB(),
                                     hkpConstraintInstance::CLONE_DATA);
}

hkpConstraintInstance* hkpConstraintUtils::convertToLimits(const hkpConstraintInstance* originalConstraint)
{
    return originalConstraint->clone(originalConstraint->getEntityA(), originalConstraint->getEntityB(),
                                     hkpConstraintInstance::CLONE_DATA);
}

void hkKitCloneMotors(hkpConstraintData* data)
{
    auto copied = [](hkpConstraintMotor* motor)
    {
        hkpConstraintMotor* copy = motor ? motor->clone() : nullptr;
        return copy;
    };
    switch (data->getType())
    {
        case hkpConstraintData::CONSTRAINT_TYPE_LIMITEDHINGE:
        {
            auto* hinge = static_cast<hkpLimitedHingeConstraintData*>(data);
            hkpConstraintMotor* copy = copied(hinge->getMotor());
            hinge->setMotor(copy);
            if (copy)
                copy->removeReference();
            break;
        }
        case hkpConstraintData::CONSTRAINT_TYPE_RAGDOLL:
        {
            auto* ragdoll = static_cast<hkpRagdollConstraintData*>(data);
            for (int i = 0; i < 3; ++i)
            {
                const auto index = hkpRagdollConstraintData::MotorIndex(i);
                hkpConstraintMotor* copy = copied(ragdoll->getMotor(index));
                ragdoll->setMotor(index, copy);
                if (copy)
                    copy->removeReference();
            }
            break;
        }
        case hkpConstraintData::CONSTRAINT_TYPE_BREAKABLE:
            hkKitCloneMotors(static_cast<hkpBreakableConstraintData*>(data)->getWrappedConstraintData());
            break;
        default: break;
    }
}
