#pragma once
// How far apart a joint's pivots stand on its two bodies, and the angles of
// a ragdoll joint between its two bodies, measured from the
// bodies' poses and the joint's frames on their own (not through the joint's
// Bullet rows): cone (between the twist axes), plane (A's twist axis out of
// the plane normal to B's plane axis) and twist (A's plane axis, brought back
// along the shortest swing, against B's about the twist axis).

#include "platform/havok/KitBody.h"
#include "platform/havok/KitConstraints.h"

#include <algorithm>
#include <cmath>

// The three angles of a ragdoll joint between two bodies: cone, plane, twist.
struct SKitRagdollAngles
{
    hkReal cone;
    hkReal plane;
    hkReal twist;
};

inline hkVector4f KitFrameAxis(const hkpRigidBody* body, const hkTransformf& frame, int column)
{
    hkVector4f axis;
    axis.setRotatedDir(body ? body->getRotation() : hkQuaternionf::getIdentity(),
                       frame.getRotation().getColumn(column));
    return axis;
}

inline SKitRagdollAngles KitMeasure(const hkpRigidBody* a, const hkpRigidBody* b, const hkpRagdollConstraintData& data)
{
    const hkVector4f twistA = KitFrameAxis(a, data.getFrameA(), 0);
    const hkVector4f planeA = KitFrameAxis(a, data.getFrameA(), 1);
    const hkVector4f twistB = KitFrameAxis(b, data.getFrameB(), 0);
    const hkVector4f planeB = KitFrameAxis(b, data.getFrameB(), 1);
    SKitRagdollAngles angles;
    angles.cone = std::acos(std::clamp(twistA.dot3(twistB), -1.0f, 1.0f));
    angles.plane = std::asin(std::clamp(twistA.dot3(planeB), -1.0f, 1.0f));
    // Twist: A's plane axis brought back along the shortest swing onto B's
    // twist axis, then its angle from B's plane axis about that axis.
    hkVector4f swingAxis;
    swingAxis.setCross(twistA, twistB);
    hkVector4f planeBack = planeA;
    if (swingAxis.length3() > 1e-6f)
    {
        swingAxis.normalize3();
        hkQuaternionf swing;
        swing.setAxisAngle(swingAxis, angles.cone);
        planeBack.setRotatedDir(swing, planeA);
    }
    hkVector4f third;
    third.setCross(twistB, planeB);
    angles.twist = std::atan2(planeBack.dot3(third), planeBack.dot3(planeB));
    return angles;
}

// The distance between the pivots of a ragdoll joint or a limited hinge on
// its two bodies (0 for a joint of another kind).
inline hkReal KitPivotGap(const hkpRigidBody* a, const hkpRigidBody* b, const hkpConstraintData& data)
{
    hkVector4f pivotA;
    hkVector4f pivotB;
    if (data.getType() == hkpConstraintData::CONSTRAINT_TYPE_RAGDOLL)
    {
        const auto& joint = static_cast<const hkpRagdollConstraintData&>(data);
        pivotA.setTransformedPos(a->getTransform(), joint.getFrameA().getTranslation());
        pivotB.setTransformedPos(b->getTransform(), joint.getFrameB().getTranslation());
    }
    else if (data.getType() == hkpConstraintData::CONSTRAINT_TYPE_LIMITEDHINGE)
    {
        const auto& hinge = static_cast<const hkpLimitedHingeConstraintData&>(data);
        pivotA.setTransformedPos(a->getTransform(), hinge.getPivotA());
        pivotB.setTransformedPos(b->getTransform(), hinge.getPivotB());
    }
    else
        return 0.0f;
    return pivotA.distanceTo3(pivotB);
}
