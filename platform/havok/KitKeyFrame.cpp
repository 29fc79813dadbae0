// Hard key framing (KitKeyFrame.h).

#include "platform/havok/KitKeyFrame.h"

#include "platform/havok/KitBody.h"
#include "platform/havok/KitBridgeBullet.h"

#include <cmath>

hkVector4f hkKitTurnBetween(const hkQuaternionf& from, const hkQuaternionf& to)
{
    hkQuaternionf inverse;
    inverse.setInverse(from);
    hkQuaternionf turn;
    turn.setMul(to, inverse);
    turn.normalize();
    hkVector4f imaginary = turn.getImag();
    const hkReal sinHalf = imaginary.length3();
    if (!(sinHalf > 1e-6f))
        return hkVector4f::getZero();
    // The shorter way round: a negative real part is the same rotation the
    // long way.
    const hkReal real = turn.getReal();
    const hkReal angle = 2.0f * std::atan2(sinHalf, std::fabs(real));
    imaginary.mul((real < 0.0f ? -angle : angle) / sinHalf);
    return imaginary;
}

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

    hkVector4f angular = hkKitTurnBetween(body->getRotation(), nextOrientation);
    angular.mul(invDeltaTime);

    body->activate();
    body->setLinearVelocity(linear);
    body->activate();
    body->setAngularVelocity(angular);
}
