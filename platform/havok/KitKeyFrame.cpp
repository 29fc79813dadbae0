// Hard key framing (KitKeyFrame.h).

#include "platform/havok/KitKeyFrame.h"

#include "platform/havok/KitBody.h"

void hkpKeyFrameUtility::applyHardKeyFrame(const hkVector4f& nextPosition, const hkQuaternionf& nextOrientation,
                                           hkReal invDeltaTime, hkpRigidBody* body)
{
    // Where the centre of mass will be at the target pose.
    hkVector4f centre;
    centre.setRotatedDir(nextOrientation, body->getCenterOfMassLocal());
    centre.add(nextPosition);
    hkVector4f linear;
    linear.setSub(centre, body->getCenterOfMassInWorld());
    linear.mul(invDeltaTime);

    hkQuaternionf inverse;
    inverse.setInverse(body->getRotation());
    hkQuaternionf turn;
    turn.setMul(nextOrientation, inverse);
    turn.normalize();
    // The shortest turn: its axis and angle (none when too small for an axis).
    hkVector4f angular;
    angular.setZero();
    if (turn.getImag().lengthSquared3() > 1e-12f)
    {
        angular = turn.getAxis();
        angular.mul(turn.getAngle() * invDeltaTime);
    }

    body->activate();
    body->setLinearVelocity(linear);
    body->activate();
    body->setAngularVelocity(angular);
}
