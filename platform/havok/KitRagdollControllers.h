#pragma once
// The two ways a ragdoll follows an animation pose:
// - hkaRagdollRigidBodyController gives each body (typically keyframed) the
//   velocities that take it towards its bone in the pose over the step,
//   shaped by the control data of the body's palette entry;
// - hkaRagdollPoweredConstraintController sets the motor targets of the
//   ragdoll's powered constraints to the pose's joint rotations and lets
//   the motors pull the bodies.
//
// The rigid-body controller's rule, per body in bone order (parents first),
// with T the bone's world transform in the pose and dt the step:
//   1. target velocity u = (T - previous T) / dt (zero on the first call
//      and after reinitialize()); acceleration a = u - previous u;
//   2. velocity v = the body's, damped: v *= 1 - m_velocityDamping;
//      the parent's change: v += m_hierarchyGain * (the parent body's
//      velocity change of this call at the body's centre of mass);
//      v += m_accelerationGain * a, then v += m_velocityGain * (u - v);
//   3. position error e = T - present pose (angular: the rotation's axis
//      times its angle): v += m_positionGain * e / dt, that addition at most
//      m_positionMaxLinearVelocity (angular: ..MaxAngularVelocity);
//   4. when |e| <= m_snapMaxLinearDistance (angular ..MaxAngularDistance):
//      v += m_snapGain * e / dt, at most m_snapMaxLinearVelocity (angular
//      ..MaxAngularVelocity);
//   5. the body gets v (linear at its centre of mass) and is activated.
// The output's stress of a body is the squared length of what steps 3 and
// 4 added to its linear velocity.
//
// Failure: a pose array shorter than the instance's skeleton is the
// caller's fault; dt <= 0 changes nothing. Threads: between steps, on the
// stepping thread.

#include "platform/havok/KitArray.h"
#include "platform/havok/KitBase.h"
#include "platform/havok/KitMath.h"

class hkaRagdollInstance;

struct hkaKeyFrameHierarchyUtility
{
    // How strongly a body follows its target (the kit's defaults).
    struct ControlData
    {
        hkReal m_hierarchyGain = 0.17f;
        hkReal m_velocityDamping = 0.0f;
        hkReal m_accelerationGain = 1.0f;
        hkReal m_velocityGain = 0.6f;
        hkReal m_positionGain = 0.05f;
        hkReal m_positionMaxLinearVelocity = 1.4f;
        hkReal m_positionMaxAngularVelocity = 1.8f;
        hkReal m_snapGain = 0.1f;
        hkReal m_snapMaxLinearVelocity = 0.3f;
        hkReal m_snapMaxAngularVelocity = 0.3f;
        hkReal m_snapMaxLinearDistance = 0.03f;
        hkReal m_snapMaxAngularDistance = 0.1f;
    };

    // Per body: how far the controller had to pull it.
    struct Output
    {
        hkReal m_stressSquared = 0.0f;
    };
};

class hkaRagdollRigidBodyController
{
public:
    HK_DECLARE_KIT_ALLOCATOR();

    // Holds a reference on the instance. The palette starts with one
    // default entry; the body-to-palette map starts empty.
    explicit hkaRagdollRigidBodyController(hkaRagdollInstance* ragdoll);
    ~hkaRagdollRigidBodyController();
    hkaRagdollRigidBodyController(const hkaRagdollRigidBodyController&) = delete;
    hkaRagdollRigidBodyController& operator=(const hkaRagdollRigidBodyController&) = delete;

    // Moves every body towards its bone of the local-space pose placed by
    // worldFromModel; output, when given, holds one entry per body.
    void driveToPose(hkReal deltaTime, const hkQsTransformf* poseLocalSpace, const hkQsTransformf& worldFromModel,
                     hkaKeyFrameHierarchyUtility::Output* output = nullptr);
    // Forgets the previous targets (after the bodies were placed by hand).
    void reinitialize();

    hkaRagdollInstance* getRagdollInstance() const { return m_ragdollInstance; }

    // The control data entries; entry 0 is used by every body the map does
    // not name (an empty map, an index beyond it or out of the palette).
    hkArray<hkaKeyFrameHierarchyUtility::ControlData> m_controlDataPalette;
    // By body index: its palette entry.
    hkArray<int> m_bodyIndexToPaletteIndex;

private:
    hkaRagdollInstance* m_ragdollInstance;
    hkArray<hkQsTransformf> m_previousTargets; // by body; empty until the first call
    hkArray<hkVector4f> m_previousLinear;      // by body: the previous target velocities
    hkArray<hkVector4f> m_previousAngular;
};

struct hkaRagdollPoweredConstraintController
{
    // Enables (disables) the motors of every powered constraint of the
    // instance; constraints without motors are left alone. Bodies of a
    // constraint whose motors change are activated.
    static void startMotors(hkaRagdollInstance* ragdollInstance);
    static void stopMotors(hkaRagdollInstance* ragdollInstance);
    // Sets each powered constraint's target to its child bone's rotation
    // relative to its parent body's bone in the local-space pose, expressed
    // in the joint's frames (a hinge takes the angle of that rotation about
    // its axis). Bodies whose target changed are activated.
    static void driveToPose(hkaRagdollInstance* ragdollInstance, const hkQsTransformf* poseLocalSpace);
};
