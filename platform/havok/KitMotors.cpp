// The position motor's settings and its rule (KitMotors.h).

#include "platform/havok/KitMotors.h"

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
