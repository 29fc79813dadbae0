#pragma once
// The kit's constraint motors: settings that a powered joint (the limited
// hinge and the ragdoll joint) reads every step to drive its bodies towards
// a target angle. A motor holds settings only; several joints may share one
// (each holds a reference).
//
// The position motor's rule, per driven axis with error e (target angle
// minus present angle) and present relative angular velocity v:
//   recovery velocity  r = sign(e) * min(|e| / dt,
//                              m_proportionalRecoveryVelocity * |e| + m_constantRecoveryVelocity)
//   wanted velocity    w = v + m_tau * (r - m_damping * v)
// and the joint's solver reaches w with a torque towards the target of at
// most m_maxForce and against it (braking an overshoot) of at most
// -m_minForce. m_tau closes that share of the gap each step; m_damping 1
// removes the whole of the present velocity from the correction, 0 none.
//
// Failure: none; values are taken as they are (the kit file reader checks
// its own). Threads: changed between steps on the stepping thread.

#include "platform/havok/KitBase.h"

class hkpConstraintMotor : public hkReferencedObject
{
public:
    enum MotorType
    {
        TYPE_INVALID = 0,
        TYPE_POSITION = 1
    };

    MotorType getType() const { return m_type; }
    // A copy with the same settings.
    virtual hkpConstraintMotor* clone() const = 0;

protected:
    explicit hkpConstraintMotor(MotorType type)
        : m_type(type)
    {
    }

private:
    MotorType m_type;
};

// A motor that drives its joint towards a target position (an angle).
class hkpPositionConstraintMotor final : public hkpConstraintMotor
{
public:
    // The position the motor starts at is the joint's own; the argument is
    // the kit's and is not used.
    explicit hkpPositionConstraintMotor(hkReal currentPosition = 0.0f);

    hkpConstraintMotor* clone() const override;

    // The wanted relative velocity along one axis (the rule above).
    hkReal getWantedVelocity(hkReal error, hkReal velocity, hkReal deltaTime) const;

    hkReal m_minForce = -1.0e6f;
    hkReal m_maxForce = 1.0e6f;
    hkReal m_tau = 0.8f;
    hkReal m_damping = 1.0f;
    hkReal m_proportionalRecoveryVelocity = 2.0f;
    hkReal m_constantRecoveryVelocity = 1.0f;
};
