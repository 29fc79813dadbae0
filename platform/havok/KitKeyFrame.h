#pragma once
// Hard key framing: the velocities that carry a body to a pose in a given
// time. The linear velocity takes the body's centre of mass to where it is
// at the target pose; the angular velocity is the shortest turn from the
// present rotation to the target (axis times angle) times invDeltaTime.
// The body is activated and gets both velocities; its position stays.
//
// Failure: a turn too small to give an axis gives no angular velocity.
// Threads: between steps, on the stepping thread.

#include "platform/havok/KitBase.h"
#include "platform/havok/KitMath.h"

class hkpRigidBody;

class hkpKeyFrameUtility
{
public:
    static void applyHardKeyFrame(const hkVector4f& nextPosition, const hkQuaternionf& nextOrientation,
                                  hkReal invDeltaTime, hkpRigidBody* body);
};
