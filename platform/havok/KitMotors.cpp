// The position motor's settings and its rule (KitMotors.h), and the solver
// row a powered joint drives one axis with.

#include "platform/havok/KitMotors.h"

#include "platform/havok/KitBridgeBullet.h"

#include <algorithm>
#include <cmath>

hkpPositionConstraintMotor::hkpPositionConstraintMotor(hkReal /*currentPosition*/)
    : hkpConstraintMotor(TYPE_POSITION)
{
}

hkpConstraintMotor* hkpPositionConstraintMotor::clone() const { return new hkpPositionConstraintMotor(*this); }

hkReal hkpPositionConstraintMotor::getWantedVelocity(hkReal error, hkReal velocity, hkReal deltaTime) const
{
    const hkReal size = std::fabs(error);
    hkReal recovery = m_proportionalRecoveryVelocity * size + m_constantRecoveryVelocity;
    if (deltaTime > 0.0f)
        recovery = std::min(recovery, size / deltaTime);
    recovery = error < 0.0f ? -recovery : recovery;
    return velocity + m_tau * (recovery - m_damping * velocity);
}

void hkKitMotorRow(const hkpConstraintMotor* motor, const btVector3& axis, btScalar error, btScalar velocity,
                   btTypedConstraint::btConstraintInfo2* info, int row)
{
    if (!motor || motor->getType() != hkpConstraintMotor::TYPE_POSITION)
        return;
    const auto* position = static_cast<const hkpPositionConstraintMotor*>(motor);
    const hkReal deltaTime = info->fps > 0.0f ? 1.0f / info->fps : 0.0f;
    const hkReal wanted = position->getWantedVelocity(error, velocity, deltaTime);
    // The row points towards the target, so that the upper impulse bound
    // is the drive and the lower one the brake.
    const btScalar sign = error < 0.0f ? -1.0f : 1.0f;
    const btVector3 towards = axis * sign;
    const int at = row * info->rowskip;
    for (int i = 0; i < 3; ++i)
    {
        info->m_J1angularAxis[at + i] = towards[i];
        if (info->m_J2angularAxis)
            info->m_J2angularAxis[at + i] = -towards[i];
    }
    info->m_constraintError[at] = sign * wanted;
    info->m_lowerLimit[at] = std::fmin(position->m_minForce, 0.0f) * deltaTime;
    info->m_upperLimit[at] = std::fmax(position->m_maxForce, 0.0f) * deltaTime;
}
