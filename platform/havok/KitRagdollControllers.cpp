// The ragdoll controllers (KitRagdollControllers.h): velocities towards a
// pose for the rigid-body controller, motor targets for the powered one.

#include "platform/havok/KitRagdollControllers.h"

#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitBridgeBullet.h"
#include "platform/havok/KitConstraints.h"
#include "platform/havok/KitRagdollInstance.h"

#include <algorithm>

namespace
{
// The model-space pose of every bone from the local-space one (parents come
// before their children).
void kitRagdollModelPose(const hkaSkeleton& skeleton, const hkQsTransformf* poseLocalSpace,
                         hkArray<hkQsTransformf>& model)
{
    const int bones = skeleton.m_bones.getSize();
    model.setSize(bones);
    for (int bone = 0; bone < bones; ++bone)
    {
        const int parent = skeleton.m_parentIndices[bone];
        // A root's local pose already is its model pose. Any other bone builds on its parent's
        // finished entry: without turns or scale, a parent at height 1 and a child offset of 0.5
        // give 1.5.
        if (parent < 0)
            model[bone] = poseLocalSpace[bone];
        else
            model[bone].setMul(model[parent], poseLocalSpace[bone]);
    }
}

// Where the body's centre of mass would be in the world if its origin stood at this position and
// rotation. A local centre of (1,0,0), a quarter turn about z and position (5,0,0) give (5,1,0).
hkVector4f kitCentreAt(const hkpRigidBody* body, const hkVector4f& position, const hkQuaternionf& rotation)
{
    hkVector4f centre;
    centre.setRotatedDir(rotation, body->getCenterOfMassLocal());
    centre.add(position);
    return centre;
}

// v += gain * error / dt, the addition at most maxSpeed long.
void kitAddCapped(hkVector4f& velocity, const hkVector4f& error, hkReal gain, hkReal invDeltaTime, hkReal maxSpeed)
{
    hkVector4f add;
    add.setMul(error, gain * invDeltaTime);
    // The cap shortens the whole vector, so its direction stays. An error of 0.1 with gain 0.05 at
    // 60 steps a second asks for 0.3; with a cap of 0.2 only 0.2 is added. The cap limits this
    // addition, not the resulting velocity.
    const hkReal length = add.length3();
    if (length > maxSpeed && length > 0.0f)
        add.mul(maxSpeed / length);
    velocity.add(add);
}

// The data under a breakable wrapper.
hkpConstraintData* kitInnerData(hkpConstraintData* data)
{
    // A loop, because a wrapper may itself hold a wrapper. Callers cast by the type of the result,
    // so they need the innermost data.
    while (data->getType() == hkpConstraintData::CONSTRAINT_TYPE_BREAKABLE)
        data = static_cast<hkpBreakableConstraintData*>(data)->getWrappedConstraintData();
    return data;
}

// Wakes both bodies of a constraint that has an owner and does nothing for one without. Body A
// must be set; body B may be null.
void kitActivate(hkpConstraintInstance* constraint)
{
    if (!constraint->getOwner())
        return;
    constraint->getRigidBodyA()->activate();
    if (hkpRigidBody* b = constraint->getRigidBodyB())
        b->activate();
}

// Switching motors on or off changes what holds the bodies: a joint whose
// motors change wakes its bodies.
void kitSetMotorsEnabled(hkaRagdollInstance* ragdoll, hkBool enabled)
{
    for (hkpConstraintInstance* constraint : ragdoll->getConstraintArray())
    {
        hkpConstraintData* data = kitInnerData(constraint->getData());
        bool changed = false;
        if (data->getType() == hkpConstraintData::CONSTRAINT_TYPE_LIMITEDHINGE)
        {
            auto* hinge = static_cast<hkpLimitedHingeConstraintData*>(data);
            // Compared before the setter runs, because afterwards both sides would be equal. A
            // hinge without a motor is left untouched.
            changed = hinge->getMotor() && hinge->isMotorEnabled() != enabled;
            if (hinge->getMotor())
                hinge->setMotorEnabled(enabled);
        }
        else if (data->getType() == hkpConstraintData::CONSTRAINT_TYPE_RAGDOLL)
        {
            auto* joint = static_cast<hkpRagdollConstraintData*>(data);
            // One motor of the three is enough for the joint to count as powered; the switch then
            // applies to the joint as a whole.
            const bool powered = joint->getTwistMotor() || joint->getPlaneMotor() || joint->getConeMotor();
            changed = powered && joint->areMotorsEnabled() != enabled;
            if (powered)
                joint->setMotorsEnabled(enabled);
        }
        // A joint already in the wanted state wakes nothing, so calling startMotors again does not
        // keep a resting ragdoll awake.
        if (changed)
            kitActivate(constraint);
    }
}
} // namespace

// ---- rigid-body controller

hkaRagdollRigidBodyController::hkaRagdollRigidBodyController(hkaRagdollInstance* ragdoll)
    : m_ragdollInstance(ragdoll)
{
    // Held until the destructor, so the ragdoll outlives this controller. The pointer must not be
    // null.
    m_ragdollInstance->addReference();
    // Entry 0 is what driveToPose falls back to, so the palette must keep at least one entry.
    m_controlDataPalette.expandOne();
}

hkaRagdollRigidBodyController::~hkaRagdollRigidBodyController() { m_ragdollInstance->removeReference(); }

// Emptying the history makes the next driveToPose count as a first call. Otherwise a target that
// jumped 3 units between two calls would read as a speed of 180 at 60 steps a second.
void hkaRagdollRigidBodyController::reinitialize()
{
    m_previousTargets.clear();
    m_previousLinear.clear();
    m_previousAngular.clear();
}

void hkaRagdollRigidBodyController::driveToPose(hkReal deltaTime, const hkQsTransformf* poseLocalSpace,
                                                const hkQsTransformf& worldFromModel,
                                                hkaKeyFrameHierarchyUtility::Output* output)
{
    // Written as a negation so that NaN is refused along with zero and negative steps. Velocities,
    // history and output all stay as they were.
    if (!(deltaTime > 0.0f))
        return;
    const hkReal invDeltaTime = 1.0f / deltaTime;
    const hkaSkeleton& skeleton = *m_ragdollInstance->getSkeleton();
    const hkArray<hkpRigidBody*>& bodies = m_ragdollInstance->getRigidBodyArray();
    const hkArray<int>& boneToBody = m_ragdollInstance->getBoneToRigidBodyMap();
    hkArray<hkQsTransformf> model;
    kitRagdollModelPose(skeleton, poseLocalSpace, model);

    // True on the first call, after reinitialize, or when the number of bodies differs from the
    // stored history.
    const bool first = m_previousTargets.getSize() != bodies.getSize();
    if (first)
    {
        m_previousTargets.setSize(bodies.getSize());
        m_previousLinear.setSize(bodies.getSize(), hkVector4f::getZero());
        m_previousAngular.setSize(bodies.getSize(), hkVector4f::getZero());
    }
    // Each body's velocity change of this call, for its children.
    hkArray<hkVector4f> linearChange;
    linearChange.setSize(bodies.getSize(), hkVector4f::getZero());
    hkArray<hkVector4f> angularChange;
    angularChange.setSize(bodies.getSize(), hkVector4f::getZero());
    hkArray<hkUint8> done;
    done.setSize(bodies.getSize(), 0);

    // Bones run parents first, so a parent body's change is normally known before its children
    // read it. When several bones map to one body, the first of them drives it and the rest are
    // skipped through done.
    for (int bone = 0; bone < skeleton.m_bones.getSize() && bone < boneToBody.getSize(); ++bone)
    {
        const int index = boneToBody[bone];
        if (index < 0 || index >= bodies.getSize() || done[index])
            continue;
        done[index] = 1;
        hkpRigidBody* body = bodies[index];
        // Bodies beyond the map, and map entries outside the palette, use entry 0.
        int paletteIndex = index < m_bodyIndexToPaletteIndex.getSize() ? m_bodyIndexToPaletteIndex[index] : 0;
        if (paletteIndex < 0 || paletteIndex >= m_controlDataPalette.getSize())
            paletteIndex = 0;
        const hkaKeyFrameHierarchyUtility::ControlData& control = m_controlDataPalette[paletteIndex];

        hkQsTransformf target;
        target.setMul(worldFromModel, model[bone]);
        hkQuaternionf targetRotation = target.getRotation();
        targetRotation.normalize();
        // Targets are compared at the centre of mass, the point whose speed the linear velocity
        // describes, not at the body's origin.
        const hkVector4f targetCentre = kitCentreAt(body, target.getTranslation(), targetRotation);

        // 1. the target's velocity and acceleration
        hkVector4f targetLinear = hkVector4f::getZero();
        hkVector4f targetAngular = hkVector4f::getZero();
        // Without an earlier target there is nothing to take a difference from, so the target
        // counts as standing still on a first call.
        if (!first)
        {
            const hkQsTransformf& before = m_previousTargets[index];
            targetLinear.setSub(targetCentre, kitCentreAt(body, before.getTranslation(), before.getRotation()));
            targetLinear.mul(invDeltaTime);
            targetAngular = hkKitTurnBetween(before.getRotation(), targetRotation);
            targetAngular.mul(invDeltaTime);
        }
        hkVector4f linearAcceleration;
        // This is the change in target velocity between two calls, not divided by the time step,
        // so an acceleration gain of 1 adds the whole change.
        linearAcceleration.setSub(targetLinear, m_previousLinear[index]);
        hkVector4f angularAcceleration;
        angularAcceleration.setSub(targetAngular, m_previousAngular[index]);

        // 2. damping, the parent's change, acceleration and velocity gains
        const hkVector4f oldLinear = body->getLinearVelocity();
        const hkVector4f oldAngular = body->getAngularVelocity();
        hkVector4f linear;
        linear.setMul(oldLinear, 1.0f - control.m_velocityDamping);
        hkVector4f angular;
        angular.setMul(oldAngular, 1.0f - control.m_velocityDamping);
        int parentBone = skeleton.m_parentIndices[bone];
        // Bones without a body are passed over, so the parent is the nearest ancestor that has
        // one.
        while (parentBone >= 0 && m_ragdollInstance->getRigidBodyOfBone(parentBone) == nullptr)
            parentBone = skeleton.m_parentIndices[parentBone];
        if (parentBone >= 0)
        {
            const int parent = boneToBody[parentBone];
            const hkpRigidBody* parentBody = bodies[parent];
            hkVector4f arm;
            arm.setSub(body->getCenterOfMassInWorld(), parentBody->getCenterOfMassInWorld());
            hkVector4f atPoint;
            // The parent's velocity change as felt at this body's centre: turn change cross arm,
            // plus linear change. A turn change of (0,0,2), an arm of (1,0,0) and a linear change
            // of (1,0,0) give (1,2,0); a hierarchy gain of 0.5 passes on (0.5,1,0).
            atPoint.setCross(angularChange[parent], arm);
            atPoint.add(linearChange[parent]);
            linear.addMul(atPoint, control.m_hierarchyGain);
            angular.addMul(angularChange[parent], control.m_hierarchyGain);
        }
        linear.addMul(linearAcceleration, control.m_accelerationGain);
        angular.addMul(angularAcceleration, control.m_accelerationGain);
        hkVector4f gap;
        // The gap is taken after damping, hierarchy and acceleration, so a velocity gain of 1
        // replaces their result with the target velocity. A velocity of 1, a target of 4 and a
        // gain of 0.5 give 2.5.
        gap.setSub(targetLinear, linear);
        linear.addMul(gap, control.m_velocityGain);
        gap.setSub(targetAngular, angular);
        angular.addMul(gap, control.m_velocityGain);

        // 3. and 4. position and snap
        const hkVector4f beforePull = linear;
        hkVector4f linearError;
        linearError.setSub(targetCentre, body->getCenterOfMassInWorld());
        const hkVector4f angularError = hkKitTurnBetween(body->getRotation(), targetRotation);
        // A position gain of 1 asks for the speed that closes the whole error in one step, as far
        // as the cap allows.
        kitAddCapped(linear, linearError, control.m_positionGain, invDeltaTime, control.m_positionMaxLinearVelocity);
        kitAddCapped(angular, angularError, control.m_positionGain, invDeltaTime, control.m_positionMaxAngularVelocity);
        // The snap is an extra pull near the target only. It uses the same error as the position
        // pull, not what that pull leaves over, and has its own cap, so the two add up. Linear and
        // angular parts are tested separately.
        if (linearError.length3() <= control.m_snapMaxLinearDistance)
            kitAddCapped(linear, linearError, control.m_snapGain, invDeltaTime, control.m_snapMaxLinearVelocity);
        if (angularError.length3() <= control.m_snapMaxAngularDistance)
            kitAddCapped(angular, angularError, control.m_snapGain, invDeltaTime, control.m_snapMaxAngularVelocity);
        if (output)
        {
            // Stress is the squared length of the velocity added by the position and snap pulls,
            // linear part only. The output is indexed by body, so it needs room for every body;
            // entries of bodies no bone drives are not written.
            hkVector4f pull;
            pull.setSub(linear, beforePull);
            output[index].m_stressSquared = pull.lengthSquared3();
        }

        // 5. the new velocities
        body->activate();
        body->setLinearVelocity(linear);
        body->setAngularVelocity(angular);
        // Measured from the velocities read before damping, so children receive the total change
        // of this call, pulls included.
        linearChange[index].setSub(linear, oldLinear);
        angularChange[index].setSub(angular, oldAngular);
        // The normalized rotation is stored, since the next call uses it as it stands for both the
        // centre and the turn.
        m_previousTargets[index] = hkQsTransformf(target.getTranslation(), targetRotation, target.getScale());
        m_previousLinear[index] = targetLinear;
        m_previousAngular[index] = targetAngular;
    }
}

// ---- powered constraint controller

void hkaRagdollPoweredConstraintController::startMotors(hkaRagdollInstance* ragdollInstance)
{
    kitSetMotorsEnabled(ragdollInstance, true);
}

void hkaRagdollPoweredConstraintController::stopMotors(hkaRagdollInstance* ragdollInstance)
{
    kitSetMotorsEnabled(ragdollInstance, false);
}

void hkaRagdollPoweredConstraintController::driveToPose(hkaRagdollInstance* ragdollInstance,
                                                        const hkQsTransformf* poseLocalSpace)
{
    hkArray<hkQsTransformf> model;
    kitRagdollModelPose(*ragdollInstance->getSkeleton(), poseLocalSpace, model);
    for (hkpConstraintInstance* constraint : ragdollInstance->getConstraintArray())
    {
        const int boneA = ragdollInstance->getBoneIndexOfRigidBody(constraint->getRigidBodyA());
        const int boneB = ragdollInstance->getBoneIndexOfRigidBody(constraint->getRigidBodyB());
        // Both bodies must belong to bones, since the target comes from two bone poses. Other
        // constraints keep their present target.
        if (boneA < 0 || boneB < 0)
            continue;
        hkQuaternionf inverseB;
        // A's rotation seen from B is the inverse of B's times A's: with A at 90 degrees and B at
        // 30 about one axis, the target is 60. Model space is enough, as a rotation shared by both
        // bones cancels out.
        inverseB.setInverse(model[boneB].getRotation());
        hkQuaternionf aInB;
        aInB.setMul(inverseB, model[boneA].getRotation());
        aInB.normalize();
        hkpConstraintData* data = kitInnerData(constraint->getData());
        bool changed = false;
        if (data->getType() == hkpConstraintData::CONSTRAINT_TYPE_RAGDOLL)
        {
            auto* joint = static_cast<hkpRagdollConstraintData*>(data);
            // Copied before the set and compared with the target read back afterwards, so only a
            // change in what the joint really holds wakes the bodies. Differences within the
            // tolerance let a ragdoll held in a constant pose come to rest.
            const hkQuaternionf before = joint->getTarget();
            joint->setTargetRelativeOrientationOfBodies(aInB);
            changed = !before.m_vec.equals4(joint->getTarget().m_vec, 1e-6f);
        }
        else if (data->getType() == hkpConstraintData::CONSTRAINT_TYPE_LIMITEDHINGE)
        {
            auto* hinge = static_cast<hkpLimitedHingeConstraintData*>(data);
            const hkReal before = hinge->getMotorTargetAngle();
            // A hinge has one degree of freedom, so the joint data reduces the relative rotation
            // to a single angle for its motor.
            hinge->setMotorTargetAngle(hinge->getAngleOfBodies(aInB));
            changed = before != hinge->getMotorTargetAngle();
        }
        if (changed)
            kitActivate(constraint);
    }
}
