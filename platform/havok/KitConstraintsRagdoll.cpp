// The ragdoll joint's data and the conversions between plain and powered
// constraints (KitConstraints.h).

#include "platform/havok/KitBridgeBullet.h"
#include "platform/havok/KitConstraints.h"
#include "platform/havok/KitMotors.h"

#include <algorithm>
#include <cmath>

namespace
{
// Columns twist, plane (made normal to the twist), their cross product.
void kitRagdollSetFrame(hkTransformf& frame, const hkVector4f& pivot, const hkVector4f& twistAxis,
                        const hkVector4f& planeAxis)
{
    hkVector4f twist = twistAxis;
    twist.normalize3();
    hkVector4f plane = planeAxis;
    plane.addMul(twist, -plane.dot3(twist));
    if (plane.normalize3() != HK_SUCCESS)
    {
        btVector3 p;
        btVector3 q;
        btPlaneSpace1(hkKitToBullet(twist), p, q);
        plane = hkKitFromBullet(p);
    }
    hkVector4f cross;
    cross.setCross(twist, plane);
    frame.getRotation().setCols(twist, plane, cross);
    frame.setTranslation(pivot);
}

hkQuaternionf kitRagdollFrameRotation(const hkTransformf& frame)
{
    hkQuaternionf rotation;
    rotation.set(frame.getRotation());
    return rotation;
}

// The user type that marks the layer's ragdoll joints among Bullet's.
constexpr int kKitRagdollJointType = 0x4b52;

// A ragdoll landing from a metre stops its whole weight through light
// limbs within a step or two: with the world's four passes over its rows the
// knees parted by 9 cm and the feet and hands turned half a radian past
// their limits. A group of bodies holding a ragdoll joint gets more passes
// (over its contacts too, which must stop the weight that the joints pass
// on) and a firmer error reduction of its joint rows.
constexpr int kKitRagdollSolverIterations = 30;
constexpr btScalar kKitRagdollJointErrorReduction = 0.5f;

btScalar kitClampUnit(btScalar value) { return std::fmax(-1.0f, std::fmin(1.0f, value)); }

// The Bullet joint of a ragdoll constraint: three rows hold the pivots
// together, one row per limit keeps its angle within bounds, and one row
// per enabled motor drives frame A towards the target in frame B. A limit
// row works before the limit is reached too (hkKitLimitRow), so a joint
// comes to rest on its limit without overshoot.
// The joint reads its data every step: limits, motors and target may change.
class KitRagdollJoint final : public btTypedConstraint
{
public:
    KitRagdollJoint(btRigidBody& a, btRigidBody& b, const hkpRagdollConstraintData& data)
        : btTypedConstraint(MAX_CONSTRAINT_TYPE, a, b)
        , m_data(data)
    {
        setUserConstraintType(kKitRagdollJointType);
    }

    void getInfo1(btConstraintInfo1* info) override
    {
        measure();
        info->m_numConstraintRows = 3 + m_numLimitRows + m_numMotorRows;
        info->nub = 3;
    }

    void getInfo2(btConstraintInfo2* info) override
    {
        pivotRows(info);
        int row = 3;
        for (int i = 0; i < m_numLimitRows; ++i)
        {
            const SLimit& limit = m_limits[i];
            hkKitLimitRow(limit.angle, limit.bound, limit.upper, limit.axis, info, row++);
        }
        const btScalar velocities[3] = {m_relativeAngular.dot(m_frameBAxes[0]), m_relativeAngular.dot(m_frameBAxes[1]),
                                        m_relativeAngular.dot(m_frameBAxes[2])};
        for (int i = 0; i < 3; ++i)
            if (m_motorOn[i])
                hkKitMotorRow(m_data.getMotor(hkpRagdollConstraintData::MotorIndex(i)), m_frameBAxes[i],
                              m_motorError.dot(m_frameBAxes[i]), velocities[i], info, row++);
    }

    void setParam(int, btScalar, int) override {}
    btScalar getParam(int, int) const override { return 0.0f; }

private:
    // One angle bound: the angle, the bound, which side it bounds and the
    // axis along which A's angular velocity less B's raises the angle.
    struct SLimit
    {
        btScalar angle;
        btScalar bound;
        bool upper;
        btVector3 axis;
    };

    void addLimit(btScalar angle, btScalar bound, bool upper, const btVector3& axis)
    {
        m_limits[m_numLimitRows++] = {angle, bound, upper, axis};
    }

    // The angles, limits and motors of the present poses.
    void measure()
    {
        const btMatrix3x3& ra = m_rbA.getCenterOfMassTransform().getBasis();
        const btMatrix3x3& rb = m_rbB.getCenterOfMassTransform().getBasis();
        const btMatrix3x3 frameA = ra * kitBasis(m_data.getFrameA());
        const btMatrix3x3 frameB = rb * kitBasis(m_data.getFrameB());
        const btVector3 twistA = frameA.getColumn(0);
        const btVector3 twistB = frameB.getColumn(0);
        const btVector3 planeB = frameB.getColumn(1);
        m_numLimitRows = 0;

        // Cone: the angle between the twist axes grows along twistB x twistA.
        const btVector3 coneAxis = twistB.cross(twistA);
        if (coneAxis.length2() > 1e-10f)
            addLimit(std::acos(kitClampUnit(twistA.dot(twistB))), m_data.getConeAngularLimit(), true,
                     coneAxis.normalized());

        // Plane: A's twist axis out of the plane normal to B's plane axis.
        const btVector3 planeTurn = twistA.cross(planeB);
        if (planeTurn.length2() > 1e-10f)
        {
            const btScalar angle = std::asin(kitClampUnit(twistA.dot(planeB)));
            const btVector3 axis = planeTurn.normalized();
            addLimit(angle, m_data.getPlaneMaxAngularLimit(), true, axis);
            addLimit(angle, m_data.getPlaneMinAngularLimit(), false, axis);
        }

        // Twist: A's turn about the twist axis in frame B, the swing taken out.
        btQuaternion frameAInB;
        (frameB.transpose() * frameA).getRotation(frameAInB);
        const btScalar twist = kitWrapAngle(2.0f * std::atan2(frameAInB.x(), frameAInB.w()));
        btVector3 twistAxis = twistA + twistB;
        twistAxis = twistAxis.length2() > 1e-10f ? twistAxis.normalized() : twistA;
        addLimit(twist, m_data.getTwistMaxAngularLimit(), true, twistAxis);
        addLimit(twist, m_data.getTwistMinAngularLimit(), false, twistAxis);

        // Motors: the turn that takes frame A to the target, about B's axes.
        m_numMotorRows = 0;
        for (int i = 0; i < 3; ++i)
        {
            const hkpConstraintMotor* motor = m_data.getMotor(hkpRagdollConstraintData::MotorIndex(i));
            m_motorOn[i] = m_data.areMotorsEnabled() && motor && motor->getType() == hkpConstraintMotor::TYPE_POSITION;
            m_numMotorRows += m_motorOn[i] ? 1 : 0;
            m_frameBAxes[i] = frameB.getColumn(i);
        }
        if (m_numMotorRows > 0)
        {
            btQuaternion worldFrameA;
            frameA.getRotation(worldFrameA);
            btQuaternion worldFrameB;
            frameB.getRotation(worldFrameB);
            btQuaternion turn = worldFrameB * hkKitToBullet(m_data.getTarget()) * worldFrameA.inverse();
            turn.normalize();
            if (turn.w() < 0.0f)
                turn = -turn;
            const btVector3 imaginary(turn.x(), turn.y(), turn.z());
            const btScalar sinHalf = imaginary.length();
            m_motorError =
                sinHalf > 1e-7f ? imaginary * (2.0f * std::atan2(sinHalf, turn.w()) / sinHalf) : btVector3(0, 0, 0);
            m_relativeAngular = m_rbA.getAngularVelocity() - m_rbB.getAngularVelocity();
        }
    }

    void pivotRows(btConstraintInfo2* info) const
    {
        const btTransform& ta = m_rbA.getCenterOfMassTransform();
        const btTransform& tb = m_rbB.getCenterOfMassTransform();
        const btVector3 ra = ta.getBasis() * hkKitToBullet(m_data.getFrameA().getTranslation());
        const btVector3 rb = tb.getBasis() * hkKitToBullet(m_data.getFrameB().getTranslation());
        const btVector3 gap = (tb.getOrigin() + rb) - (ta.getOrigin() + ra);
        const btScalar k = info->fps * info->erp;
        for (int j = 0; j < 3; ++j)
        {
            const int at = j * info->rowskip;
            btVector3 axis(0, 0, 0);
            axis[j] = 1.0f;
            const btVector3 angularA = ra.cross(axis);
            const btVector3 angularB = rb.cross(axis);
            for (int i = 0; i < 3; ++i)
            {
                info->m_J1linearAxis[at + i] = axis[i];
                info->m_J1angularAxis[at + i] = angularA[i];
                info->m_J2linearAxis[at + i] = -axis[i];
                info->m_J2angularAxis[at + i] = -angularB[i];
            }
            info->m_constraintError[at] = k * gap[j];
        }
    }

    static btMatrix3x3 kitBasis(const hkTransformf& frame) { return hkKitToBullet(frame).getBasis(); }

    static btScalar kitWrapAngle(btScalar angle)
    {
        if (angle > SIMD_PI)
            return angle - SIMD_2_PI;
        if (angle < -SIMD_PI)
            return angle + SIMD_2_PI;
        return angle;
    }

    const hkpRagdollConstraintData& m_data;
    SLimit m_limits[5];
    int m_numLimitRows = 0;
    int m_numMotorRows = 0;
    bool m_motorOn[3] = {false, false, false};
    btVector3 m_frameBAxes[3];
    btVector3 m_motorError{0, 0, 0};
    btVector3 m_relativeAngular{0, 0, 0};
};
} // namespace

bool hkKitIsRagdollJoint(const btTypedConstraint& joint)
{
    return joint.getUserConstraintType() == kKitRagdollJointType;
}

void hkKitRagdollSolverInfo(btContactSolverInfo& info)
{
    info.m_numIterations = std::max(info.m_numIterations, kKitRagdollSolverIterations);
    info.m_erp = kKitRagdollJointErrorReduction;
}

void hkKitLimitRow(btScalar angle, btScalar bound, bool upper, const btVector3& axis,
                   btTypedConstraint::btConstraintInfo2* info, int row)
{
    // The share of an overshoot taken back per step.
    constexpr btScalar limitErrorReduction = 0.5f;
    // The row's velocity is the rate at which the angle moves away from the
    // bound towards the allowed side.
    const btScalar side = upper ? -1.0f : 1.0f;
    const btScalar beyond = upper ? angle - bound : bound - angle;
    const int at = row * info->rowskip;
    for (int i = 0; i < 3; ++i)
    {
        info->m_J1angularAxis[at + i] = side * axis[i];
        info->m_J2angularAxis[at + i] = -side * axis[i];
    }
    info->m_constraintError[at] =
        beyond * (beyond > 0.0f ? info->fps * std::fmax(info->erp, limitErrorReduction) : info->fps);
    info->m_lowerLimit[at] = 0.0f;
    info->m_upperLimit[at] = SIMD_INFINITY;
}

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

void hkpRagdollConstraintData::setInWorldSpace(const hkTransformf& bodyATransform, const hkTransformf& bodyBTransform,
                                               const hkVector4f& pivot, const hkVector4f& twistAxis,
                                               const hkVector4f& planeAxis)
{
    hkVector4f pivots[2];
    hkVector4f twists[2];
    hkVector4f planes[2];
    const hkTransformf* bodies[2] = {&bodyATransform, &bodyBTransform};
    for (int i = 0; i < 2; ++i)
    {
        pivots[i].setTransformedInversePos(*bodies[i], pivot);
        twists[i].setRotatedInverseDir(bodies[i]->getRotation(), twistAxis);
        planes[i].setRotatedInverseDir(bodies[i]->getRotation(), planeAxis);
    }
    setInBodySpace(pivots[0], pivots[1], planes[0], planes[1], twists[0], twists[1]);
}

void hkpRagdollConstraintData::setInBodySpace(const hkVector4f& pivotA, const hkVector4f& pivotB,
                                              const hkVector4f& planeAxisA, const hkVector4f& planeAxisB,
                                              const hkVector4f& twistAxisA, const hkVector4f& twistAxisB)
{
    kitRagdollSetFrame(m_frameA, pivotA, twistAxisA, planeAxisA);
    kitRagdollSetFrame(m_frameB, pivotB, twistAxisB, planeAxisB);
}

void hkpRagdollConstraintData::setMotor(MotorIndex index, hkpConstraintMotor* motor)
{
    if (motor)
        motor->addReference();
    if (m_motors[index])
        m_motors[index]->removeReference();
    m_motors[index] = motor;
}

void hkpRagdollConstraintData::setTargetRelativeOrientationOfBodies(const hkQuaternionf& bodyAInBodyB)
{
    // Frame A in frame B = inverse(frame B) * (A in B) * frame A.
    const hkQuaternionf frameA = kitRagdollFrameRotation(m_frameA);
    const hkQuaternionf frameB = kitRagdollFrameRotation(m_frameB);
    hkQuaternionf inverseB;
    inverseB.setInverse(frameB);
    hkQuaternionf partial;
    partial.setMul(inverseB, bodyAInBodyB);
    m_target.setMul(partial, frameA);
    m_target.normalize();
}

hkpConstraintData* hkpRagdollConstraintData::clone() const { return new hkpRagdollConstraintData(*this); }

btTypedConstraint* hkpRagdollConstraintData::createBulletConstraint(btRigidBody& a, btRigidBody& b) const
{
    return new KitRagdollJoint(a, b, *this);
}

namespace
{
// Every motor slot of the powered kinds in data (through a breakable's
// wrapped data) gets replace(its motor), a motor the caller holds a
// reference to or null; enable 0 or 1 sets the motors' enabling, -1 keeps it.
template <class F>
void kitEachMotorSlot(hkpConstraintData* data, F replace, int enable)
{
    auto put = [&](hkpConstraintMotor* motor, auto set)
    {
        hkpConstraintMotor* next = replace(motor);
        set(next);
        if (next)
            next->removeReference();
    };
    switch (data->getType())
    {
        case hkpConstraintData::CONSTRAINT_TYPE_LIMITEDHINGE:
        {
            auto* hinge = static_cast<hkpLimitedHingeConstraintData*>(data);
            put(hinge->getMotor(), [&](hkpConstraintMotor* motor) { hinge->setMotor(motor); });
            if (enable >= 0)
                hinge->setMotorEnabled(enable != 0);
            break;
        }
        case hkpConstraintData::CONSTRAINT_TYPE_RAGDOLL:
        {
            auto* ragdoll = static_cast<hkpRagdollConstraintData*>(data);
            for (int i = 0; i < 3; ++i)
            {
                const auto index = hkpRagdollConstraintData::MotorIndex(i);
                put(ragdoll->getMotor(index), [&](hkpConstraintMotor* motor) { ragdoll->setMotor(index, motor); });
            }
            if (enable >= 0)
                ragdoll->setMotorsEnabled(enable != 0);
            break;
        }
        case hkpConstraintData::CONSTRAINT_TYPE_BREAKABLE:
            kitEachMotorSlot(static_cast<hkpBreakableConstraintData*>(data)->getWrappedConstraintData(), replace,
                             enable);
            break;
        default: break;
    }
}

// A new instance over a copy of the original's data, whose motors are all
// the given one (null: none).
hkpConstraintInstance* kitConverted(const hkpConstraintInstance* original, hkpConstraintMotor* motor, hkBool enable)
{
    hkpConstraintInstance* copy =
        original->clone(original->getEntityA(), original->getEntityB(), hkpConstraintInstance::CLONE_DATA);
    kitEachMotorSlot(
        copy->getData(),
        [&](hkpConstraintMotor*)
        {
            if (motor)
                motor->addReference();
            return motor;
        },
        motor && enable ? 1 : 0);
    return copy;
}
} // namespace

hkpConstraintInstance* hkpConstraintUtils::convertToPowered(const hkpConstraintInstance* originalConstraint,
                                                            hkpConstraintMotor* constraintMotor, hkBool enableMotors)
{
    return kitConverted(originalConstraint, constraintMotor, enableMotors);
}

hkpConstraintInstance* hkpConstraintUtils::convertToLimits(const hkpConstraintInstance* originalConstraint)
{
    return kitConverted(originalConstraint, nullptr, false);
}

void hkKitCloneMotors(hkpConstraintData* data)
{
    kitEachMotorSlot(
        data, [](hkpConstraintMotor* motor) { return motor ? motor->clone() : nullptr; }, -1);
}
