// The kit file's records of powered and ragdoll joints, inside the
// constraint records of KitFileObjects.cpp: a motor is its kind (0 none,
// 1 position) and, for a position motor, its six settings; a ragdoll joint
// is its pivots and axes in each body's space, its five limits, its target,
// whether its motors are enabled and its three motors (twist, plane, cone);
// a powered hinge adds to the limited hinge's record its target angle,
// whether its motor is enabled and its motor.
//
// Values a joint cannot work with are refused as a damaged file: limits out
// of their range or crossed, axes without a length or twist and plane axes
// along each other, a target that is not a unit rotation, motor forces on
// the wrong side of zero, a stiffness or damping outside [0, 1], negative
// recovery velocities.

#include "platform/havok/KitFileObjects.h"

#include "platform/havok/KitConstraints.h"
#include "platform/havok/KitMotors.h"

#include <cmath>

using namespace KitFileFormat;

namespace
{
constexpr hkReal KitPi = 3.14159265f;
// Float noise allowed at the ends of the angle ranges.
constexpr hkReal KitAngleSlack = 1e-4f;

struct SKitMotorRecord
{
    hkInt8 kind = 0;
    hkReal minForce = 0.0f;
    hkReal maxForce = 0.0f;
    hkReal tau = 0.0f;
    hkReal damping = 0.0f;
    hkReal proportional = 0.0f;
    hkReal constant = 0.0f;
};

template <class TArchive>
bool KitFileTransferMotor(TArchive& archive, SKitMotorRecord& motor)
{
    archive.Enum(motor.kind, 0, 1);
    if (motor.kind == 0)
        return archive.Ok();
    for (hkReal* value :
         {&motor.minForce, &motor.maxForce, &motor.tau, &motor.damping, &motor.proportional, &motor.constant})
        archive.Real(*value);
    return archive.Ok();
}

bool KitFileMotorFits(const SKitMotorRecord& motor)
{
    return motor.kind == 0 ||
           (motor.minForce <= 0.0f && motor.maxForce >= 0.0f && motor.tau >= 0.0f && motor.tau <= 1.0f &&
            motor.damping >= 0.0f && motor.damping <= 1.0f && motor.proportional >= 0.0f && motor.constant >= 0.0f);
}

SKitMotorRecord KitFileMotorRecord(const hkpConstraintMotor* motor)
{
    SKitMotorRecord record;
    if (!motor || motor->getType() != hkpConstraintMotor::TYPE_POSITION)
        return record;
    const auto* position = static_cast<const hkpPositionConstraintMotor*>(motor);
    record = {1,
              position->m_minForce,
              position->m_maxForce,
              position->m_tau,
              position->m_damping,
              position->m_proportionalRecoveryVelocity,
              position->m_constantRecoveryVelocity};
    return record;
}

// The motor of a record (null for none); the caller holds it.
hkpConstraintMotor* KitFileMakeMotor(const SKitMotorRecord& record)
{
    if (record.kind == 0)
        return nullptr;
    auto* motor = new hkpPositionConstraintMotor();
    motor->m_minForce = record.minForce;
    motor->m_maxForce = record.maxForce;
    motor->m_tau = record.tau;
    motor->m_damping = record.damping;
    motor->m_proportionalRecoveryVelocity = record.proportional;
    motor->m_constantRecoveryVelocity = record.constant;
    return motor;
}

struct SKitRagdollRecord
{
    hkVector4f pivotA, pivotB, planeA, planeB, twistA, twistB;
    hkReal cone = 0.0f, planeMin = 0.0f, planeMax = 0.0f, twistMin = 0.0f, twistMax = 0.0f;
    hkQuaternionf target;
    hkBool motorsEnabled = false;
    SKitMotorRecord motors[3];
};

template <class TArchive>
bool KitFileTransferRagdoll(TArchive& archive, SKitRagdollRecord& joint)
{
    for (hkVector4f* axis : {&joint.pivotA, &joint.pivotB, &joint.planeA, &joint.planeB, &joint.twistA, &joint.twistB})
        TransferVector3(archive, *axis);
    for (hkReal* limit : {&joint.cone, &joint.planeMin, &joint.planeMax, &joint.twistMin, &joint.twistMax})
        archive.Real(*limit);
    for (int i = 0; i < 4; ++i)
        archive.Real(joint.target.m_vec(i));
    archive.Bool(joint.motorsEnabled);
    for (SKitMotorRecord& motor : joint.motors)
        KitFileTransferMotor(archive, motor);
    return archive.Ok();
}

bool KitFileInRange(hkReal low, hkReal value, hkReal high)
{
    return value >= low - KitAngleSlack && value <= high + KitAngleSlack;
}

// Twist and plane axes with a length and not along each other.
bool KitFileAxesFit(const hkVector4f& twist, const hkVector4f& plane)
{
    hkVector4f cross;
    cross.setCross(twist, plane);
    return twist.length3() > 1e-6f && plane.length3() > 1e-6f &&
           cross.length3() > 1e-3f * twist.length3() * plane.length3();
}

bool KitFileRagdollFits(const SKitRagdollRecord& joint)
{
    bool fits = KitFileAxesFit(joint.twistA, joint.planeA) && KitFileAxesFit(joint.twistB, joint.planeB);
    fits = fits && KitFileInRange(0.0f, joint.cone, KitPi);
    fits = fits && joint.planeMin <= joint.planeMax && KitFileInRange(-0.5f * KitPi, joint.planeMin, 0.5f * KitPi) &&
           KitFileInRange(-0.5f * KitPi, joint.planeMax, 0.5f * KitPi);
    fits = fits && joint.twistMin <= joint.twistMax && KitFileInRange(-KitPi, joint.twistMin, KitPi) &&
           KitFileInRange(-KitPi, joint.twistMax, KitPi);
    fits = fits && std::fabs(std::sqrt(joint.target.m_vec.dot4(joint.target.m_vec)) - 1.0f) < 1e-3f;
    for (const SKitMotorRecord& motor : joint.motors)
        fits = fits && KitFileMotorFits(motor);
    return fits;
}
} // namespace

namespace KitFileObjects
{
hkpConstraintData* ReadRagdollJoint(CKitFileIn& in)
{
    SKitRagdollRecord record;
    if (!KitFileTransferRagdoll(in, record) || !KitFileRagdollFits(record))
    {
        in.Fail();
        return nullptr;
    }
    auto* joint = new hkpRagdollConstraintData();
    joint->setInBodySpace(record.pivotA, record.pivotB, record.planeA, record.planeB, record.twistA, record.twistB);
    joint->setConeAngularLimit(record.cone);
    joint->setPlaneMinAngularLimit(record.planeMin);
    joint->setPlaneMaxAngularLimit(record.planeMax);
    joint->setTwistMinAngularLimit(record.twistMin);
    joint->setTwistMaxAngularLimit(record.twistMax);
    record.target.normalize();
    joint->setTarget(record.target);
    joint->setMotorsEnabled(record.motorsEnabled);
    for (int i = 0; i < 3; ++i)
    {
        hkpConstraintMotor* motor = KitFileMakeMotor(record.motors[i]);
        joint->setMotor(hkpRagdollConstraintData::MotorIndex(i), motor);
        if (motor)
            motor->removeReference();
    }
    return joint;
}

bool WriteRagdollJoint(CKitFileOut& out, const hkpRagdollConstraintData& joint)
{
    SKitRagdollRecord record;
    const hkTransformf& frameA = joint.getFrameA();
    const hkTransformf& frameB = joint.getFrameB();
    record.pivotA = frameA.getTranslation();
    record.pivotB = frameB.getTranslation();
    record.twistA = frameA.getRotation().getColumn(0);
    record.planeA = frameA.getRotation().getColumn(1);
    record.twistB = frameB.getRotation().getColumn(0);
    record.planeB = frameB.getRotation().getColumn(1);
    record.cone = joint.getConeAngularLimit();
    record.planeMin = joint.getPlaneMinAngularLimit();
    record.planeMax = joint.getPlaneMaxAngularLimit();
    record.twistMin = joint.getTwistMinAngularLimit();
    record.twistMax = joint.getTwistMaxAngularLimit();
    record.target = joint.getTarget();
    record.motorsEnabled = joint.areMotorsEnabled();
    for (int i = 0; i < 3; ++i)
        record.motors[i] = KitFileMotorRecord(joint.getMotor(hkpRagdollConstraintData::MotorIndex(i)));
    return KitFileTransferRagdoll(out, record);
}

bool ReadHingeMotor(CKitFileIn& in, hkpLimitedHingeConstraintData& hinge)
{
    hkReal target = 0.0f;
    hkBool enabled = false;
    SKitMotorRecord record;
    in.Real(target);
    in.Bool(enabled);
    if (!KitFileTransferMotor(in, record) || !KitFileMotorFits(record))
        return in.Fail();
    hkpConstraintMotor* motor = KitFileMakeMotor(record);
    hinge.setMotor(motor);
    if (motor)
        motor->removeReference();
    hinge.setMotorTargetAngle(target);
    hinge.setMotorEnabled(enabled);
    return true;
}

bool WriteHingeMotor(CKitFileOut& out, const hkpLimitedHingeConstraintData& hinge)
{
    out.Real(hinge.getMotorTargetAngle());
    out.Bool(hinge.isMotorEnabled());
    SKitMotorRecord record = KitFileMotorRecord(hinge.getMotor());
    return KitFileTransferMotor(out, record);
}
} // namespace KitFileObjects
