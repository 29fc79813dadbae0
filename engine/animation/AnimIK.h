#pragma once
// Inverse kinematics of an animated skeleton: the IK state (foot placement
// over two kit foot solvers, or any number of three-joint limbs aimed by
// CIKSolverBrenn), the settings its script tables give, and IAnimIKHost,
// what the solve needs of the world above this library (the owner entity's
// world matrix and time step, the move agent by id). The world installs its
// host; without one no entity has an agent and IK solves nothing.
//
// The skeleton's IK members (CAnimAnimatedSkeleton::IK*) are defined in
// AnimIK.cpp. A solve finds the ground with CIKRaycaster, moves the agent
// through its filtered vertical offset and bends the pose; it allocates
// nothing.
//
// Failure: missing script keys read as 0, false or empty. A leg or limb whose
// bone names name no bone is skipped with a warning when it is created.
// Threads: the thread that samples the skeleton (the main thread's
// pre-physics pass); the host is installed on the main thread before ticks.

#include "core/base/DynArray.h"
#include "core/base/InstalledService.h"
#include "core/base/String.h"
#include "core/math/Matrix.h"
#include "platform/havok/KitMath.h"

#include <cstdint>

class CEntity;
class CMoveAgent;
class CScriptObject;
class hkaFootPlacementIkSolver;
class hkaPose;

class IAnimIKHost
{
public:
    // The move agent of that id, null when none.
    virtual CMoveAgent* GetAgent(int) const { return nullptr; }
    // Places the agent's entity anew after its vertical offset changed.
    virtual void UpdateAgentPosition(CMoveAgent&, bool) {}
    // The agent's vertical offset (the visual lift of its entity), set
    // outright or moved towards target by the agent's filter (see
    // CMoveAgent::SetVerticalOffsetFiltered).
    virtual float GetAgentVerticalOffset(const CMoveAgent&) const { return 0.0f; }
    virtual void SetAgentVerticalOffset(CMoveAgent&, float) {}
    virtual void SetAgentVerticalOffsetFiltered(CMoveAgent&, float /*target*/, float /*rate*/, float /*limit*/) {}
    // The entity's world matrix.
    virtual Matrix GetWorldMatrix(const CEntity*) const { return Matrix::Identity(); }
    // The entity's time step of this frame.
    virtual float GetTimeDelta(const CEntity*) const { return 0.0f; }

protected:
    ~IAnimIKHost() = default;
};

// The installed host, else the neutral one.
extern constinit TInstalledService<IAnimIKHost> GAnimIKHost;
inline IAnimIKHost& AnimIKHost() { return GAnimIKHost.Get(); }

// A foot-placement table: one setup for both legs, the gains and distances.
struct SIKFootPlacementSettings
{
    struct SLeg
    {
        String m_hip, m_knee, m_foot;
    };
    hkVector4f m_kneeAxisBS{0.0f, 0.0f, 0.0f};
    float m_ankleHeightPlanted = 0, m_ankleHeightRaised = 0, m_ankleHeightMax = 0, m_ankleHeightMin = 0;
    float m_kneeAngleMax = 0, m_kneeAngleMin = 0; // degrees
    float m_raycastDistanceUp = 0, m_raycastDistanceDown = 0;
    bool m_useFootLocking = false;
    float m_groundAscendingGain = 0, m_groundDescendingGain = 0, m_plantedGain = 0, m_raisedGain = 0;
    float m_errorWeight = 0;
    SLeg m_left, m_right;

    // "KneeAxisBS", "AnkleHeightPlanted", ..., "LegLeft" and "LegRight".
    static SIKFootPlacementSettings Read(const CScriptObject& table);
};

// A three-joint table.
struct SIKThreeJointSettings
{
    String m_joint, m_effector;
    hkVector4f m_traceOffsetMS{0.0f, 0.0f, 0.0f};
    float m_heightMinToJoint = 0, m_heightMaxToJoint = 0, m_heightPlanted = 0, m_heightRaised = 0;

    // "Joint1", "Effector", "TraceOffsetMS" and the four heights.
    static SIKThreeJointSettings Read(const CScriptObject& table);
};

// One limb aimed at the ground.
struct SIKThreeJointEntry
{
    hkQuaternionf m_effectorReferenceRotation;
    hkVector4f m_previousTarget;
    hkVector4f m_traceOffset;
    int m_effector = -1;
    int m_joint = -1;
    float m_heightMinToJoint = 0, m_heightMaxToJoint = 0, m_heightPlanted = 0, m_heightRaised = 0;
    // Between the two passes of a solve: the target, the ground normal and
    // the joint's height (model space).
    hkVector4f m_target;
    hkVector4f m_normal;
    float m_jointZ = 0;
};

class CAnimIKState
{
public:
    ~CAnimIKState();

    TDynArray<SIKThreeJointEntry> m_threeJoints; // in creation order
    hkQuaternionf m_leftFootReferenceRotation{0, 0, 0, 1};
    hkQuaternionf m_rightFootReferenceRotation{0, 0, 0, 1};
    hkaFootPlacementIkSolver* m_leftFootSolver = nullptr; // one reference each
    hkaFootPlacementIkSolver* m_rightFootSolver = nullptr;
    int m_leftAnkle = -1, m_rightAnkle = -1;
    float m_groundAscendingGain = 0, m_groundDescendingGain = 0, m_plantedGain = 0, m_raisedGain = 0;
    float m_errorWeight = 0;
    float m_raycastDistanceUp = 0, m_raycastDistanceDown = 0;
    float m_filterRate = 0, m_filterLimit = 0;
    float m_blendFactor = 0;  // 1 after IKEnable(true), 0 after a solve
    int8_t m_enableCount = 1; // IKEnable adds or subtracts 1
};

// Swings the joint so that the effector, seen from it, points at the target,
// and turns the effector's x axis into the ground along -normal (model space).
class CIKSolverBrenn
{
public:
    static void Solve(const hkVector4f& target, const hkVector4f& normal, hkaPose& pose, int joint, int effector);
};

class CIKHelper
{
public:
    // Smooths the bone's model-space rotation: slerp from reference (w 0)
    // to the current rotation (w 1); the result becomes the reference.
    static void BlendBoneRotation(hkaPose& pose, hkQuaternionf& reference, float weight, int bone);
};
