#pragma once
// CFlyerMovementBehavior: the movement behaviour of flying creatures (type
// FLYER). A flyer lives in flyer zones of its group and does one task at a
// time (idle, dodge, steer to a point, circle a target, follow a zone path,
// follow an animated path, script steering, position interpolation). Each
// tick it finds its zone (sending itself back when it left its zones), lets
// the task's algorithm (FlyerAlgorithms.h) add wishes into its steering
// state, turns the resulting direction into a smoothed velocity and into
// yaw, pitch and bank with bounded accelerations, adds root motion under
// animation control and hands the velocity to its physics character, which
// never stands on ground. The steering primitives' bodies are in
// FlyerSteering.cpp. The flyer tree reads GetTurningRate and GetMaxSpeed.
//
// Failure: no zone of its group: "FlyerHitEnviroment" every tick and no
// movement; hits with the level are reported as that GAMEPLAY event, never
// corrected. A speed, multiplier or acceleration of 0 gives ranges and
// braking distances of 0 instead of dividing by it.
// Threads: main thread only.

#include "core/base/String.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "engine/movement/CreatureMoveBehavior.h"
#include "engine/movement/FlyerAlgorithms.h"
#include "engine/movement/FlyerPathfinder.h"
#include "engine/movement/FlyerSteering.h"
#include "engine/movement/OrientationLocker.h"
#include "engine/movement/ZoneAstar.h"

#include <cstdint>
#include <variant>

class CFlyerZone;

class CFlyerMovementBehavior : public CCreatureMoveBehavior
{
public:
    enum eFlyingBehavior : uint32_t
    {
        FB_NONE = 0,
        FB_IDLE = 1,
        FB_STEER_TO = 2,
        FB_FLY_AROUND_TARGET = 3,
        FB_BACK_TO_ZONE = 4,
        FB_INTERPOLATE_POSITION = 5,
        FB_FOLLOW_PATH = 6,
        FB_FOLLOW_ANIMPATH = 7,
        FB_SCRIPT_CONTROL = 8,
        FB_STEER_TO_FREE = 9,
    };
    // Task flags, set with the desired behaviour.
    static constexpr unsigned TASK_IGNORES_ZONES = 1;
    static constexpr unsigned TASK_OWNS_STATE = 2; // the follower or a script function
    static constexpr unsigned TASK_PATHFINDING = 4;
    static constexpr unsigned TASK_NO_ENVIRONMENT_CHECK = 8;

    explicit CFlyerMovementBehavior(CMoveAgent* agent = nullptr);
    ~CFlyerMovementBehavior() override;

    // --- The tick ---
    void PrePhysicsTick() override;
    void PostPhysicsTick() override;
    // Leaves the zone and the physics world, unregisters the creature.
    void OnDetach(CWorld* world) override;
    // The yaw (and the root yaw) from the agent's orientation.
    void OnSetOrientation() override;
    unsigned GetCollisionFlags() const override { return 0x135; }
    CPhysicsCharacter* SpawnPhysicsCharacter() override;

    // --- Tasks ---
    void AssignTask_Idle(float speed, float height);
    void AssignTask_Dodge();
    void AssignTask_SteerTo(float x, float y, float z, float speed, float checkDistance, bool keepInZones);
    void CorrectTask_SteerTo(float x, float y, float z);
    void AssignTask_FlyAroundTarget(unsigned agentId, float radius, float heightOffset, float circlingSpeed);
    void AssignTask_FollowAnimpath(float x, float y, float z, float a, float b, float c, float d, int animPathId,
                                   bool usePathOrientation, float progress);
    void AssignTask_ScriptControl(const CScriptObject& function);
    // Scripts' AssignTask_PlotPathProcedural: a zone path to a zone whose id
    // the function accepts.
    bool AssignTask_PlotPathByScript(const CScriptObject& acceptFunction);
    // False without a current zone (the task stays); without a path the
    // task drops to FB_NONE.
    bool AssignTask_PlotPath(ZoneAstar::CAstar::CAcceptor* acceptor);
    bool AssignTask_PlotPathTo(CFlyerZone* zone);
    void AssignTask_BackToZone() { m_activeBehavior = FB_BACK_TO_ZONE; }
    void SetBehavior(eFlyingBehavior behavior);
    void BackToTask() { SetBehavior(m_desiredBehavior); }
    eFlyingBehavior GetActiveBehavior() const { return m_activeBehavior; }
    eFlyingBehavior GetDesiredBehavior() const { return m_desiredBehavior; }
    unsigned GetTaskFlags() const { return m_taskFlags; }
    bool IsOutOfZone() const { return m_outOfZone; }

    // --- Position interpolation (runs whatever the stop reasons and zones) ---
    void InterpolatePosition(float x, float y, float z, float yaw, float time, bool pin) override;
    bool IsInterpolatingPosition() const override;
    // The follower's progress on an animated path, else 1.
    float GetFollowAnimpathProgress() const;

    // --- Stopping and control ---
    void StopMovement(unsigned reason) override;
    void ResumeMovement(unsigned reason) override;
    unsigned GetStopReasons() const { return m_stopReasons; }
    void AnimationControl(bool on, unsigned flags) override;
    // A negative max stands for the top speed.
    void LimitVelocity(float max);

    // --- Zones ---
    void SetZoneId(const char* group);
    const String& Scripts_GetZoneId() const { return m_zoneGroup; }
    CFlyerZone* GetCurrentZone() const;
    // Leaves the zone it is registered in (by id), then registers in zone.
    void SetCurrentZone(CFlyerZone* zone);
    void ClearCurrentZone();
    // The zone's extended line test: true when from-to stays inside the zone
    // and its neighbour chain, else false with exit where it leaves.
    bool TestLine(const CFlyerZone* zone, const Vec3& from, const Vec3& to) const;
    bool TestLine(const CFlyerZone* zone, const Vec3& from, const Vec3& to, Vec3& exit) const;
    // (top speed)² / (speed multiplier × acceleration), 0 when either is 0.
    float BrakingDistance() const;

    // --- Orientation locking ---
    void LockOrientation(unsigned agentId) override { m_locker.LockOrientation(int(agentId)); }
    // A fixed point: no agent is followed any more.
    void LockOrientation(float x, float y, float z) override { m_locker.LockOrientation(Vec3(x, y, z)); }
    void SetLockOrientationShift(float x, float y, float z) override { m_locker.m_shift = Vec3(x, y, z); }
    void SetDefaultLockOrientationShift(float x, float y, float z) override { m_locker.m_defaultShift = Vec3(x, y, z); }
    void UnlockOrientation() override { m_locker.Unlock(); }
    Vec3 GetLockedTarget() const override { return m_locker.GetCurrentPoint(); }
    bool IsOrientationLocked() const override { return m_locker.IsLocked(); }
    void SetTargetingRate(float rate) { m_locker.m_followRate = rate; }
    void SetMoveApproximationStaticConst(float c) { m_locker.m_leadTime = c; }
    void SetMoveApproximationDistanceConst(float c) { m_locker.m_leadTimePerMetre = c; }
    COrientationLocker& GetOrientationLocker() { return m_locker; }
    const COrientationLocker& GetOrientationLocker() const { return m_locker; }

    // --- Tuning and readers ---
    void SetTurningRate(float rate) { m_turningRate = rate; }
    void SetSpeedMultiplier(float multiplier) { m_speedMultiplier = multiplier; }
    void SetManeuverability(float maneuverability) { m_maneuverability = maneuverability; }
    void OverrideMaxPitch(float pitch) { m_maxPitch = pitch; }
    void SetPreferedFriendsSeparation(float weight, float fullDistance, float maxDistance);
    float GetSpeedMultiplier() const { return m_speedMultiplier; }
    // The normalised yaw speed (-1..1), which the flyer tree reads.
    float GetCurrentTurningRate() const { return m_currentTurningRate; }
    float GetTurningRate() const { return m_currentTurningRate; }
    bool IsTurning() const { return m_currentTurningRate > 0.05f || m_currentTurningRate < -0.05f; }
    // Movement speed × speed multiplier.
    float GetMaxSpeed() const { return GetMovementSpeed() * m_speedMultiplier; }
    void GetYawPitchRoll(float& yaw, float& pitch, float& roll) const;
    void SetYawPitchRoll(float yaw, float pitch, float roll);
    // The agent's orientation from the yaw, pitch and roll.
    void InternalUpdateOrientation();
    // The physics velocity and the character's force velocity.
    Vec3 GetVelocity() const override;
    Vec3 GetSteeringForce() const { return m_steering.m_output; }
    void InternalSetCurrentVelocity(const Vec3& v) { m_velocity = m_physicsVelocity = v; }
    // Places the flyer at p; the controls become the move there at top speed
    // (unchanged while the top speed is 0).
    void InternalOnManualPositionSet(const Vec3& p);
    // The agent's position (the origin without an agent).
    const Vec3& GetPosition() const;
    const Vec3& GetPhysicsVelocity() const { return m_physicsVelocity; }
    float GetRoll() const { return m_roll; }
    CFlyerPathfinder& GetPathfinder() { return m_pathfinder; }
    CFlyerSteeringState& GetSteeringState() { return m_steering; }
    // The state of the desired task, when it is of that algorithm.
    template <class T>
    T* GetTaskState()
    {
        return std::get_if<T>(&m_taskState);
    }

    // v turned into the world by the orientation (w, u): v + 2w (v × u) +
    // 2 ((v × u) × u); a yaw of π/2 turns the forward +Y into +X.
    static Vec3 TurnIntoWorld(const Quaternion& q, const Vec3& v);
    // An angle difference brought into −π..π by whole turns (±π stay).
    static float WrapAngle(float a);

    // --- Movement (ControlMovement's parts) ---
    void ControlMovement(float dt);
    void ControlRotation(const Vec3& v, float dt);
    // Turns the yaw toward target with the bounded yaw acceleration.
    void Turn(float targetYaw, float dt);

    // --- Steering primitives: each adds one weighted wish to state ---
    void Steer_KeepVelocity(CFlyerSteeringState& state, float w);
    void Steer_KeepHeight(CFlyerSteeringState& state, float w);
    void Steer_Cruise(CFlyerSteeringState& state, float w, float speed);
    bool Steer_KeepInZone(CFlyerSteeringState& state, float w, float lookahead);
    bool Steer_CheckHeading(CFlyerSteeringState& state, float w);
    bool Steer_CheckHeading(CFlyerSteeringState& state, const Vec3& v, float length, float w);
    void Steer_ReachHeight(CFlyerSteeringState& state, float w, float height);
    void Steer_KeepDistanceToClosestFriend(CFlyerSteeringState& state, float w);
    bool Steer_ToPoint(CFlyerSteeringState& state, float w, const Vec3& point, float speed);
    bool Steer_ToPoint(CFlyerSteeringState& state, float w, const Vec3& point, float arriveDistance, float slowDistance,
                       float minSpeed);
    void Steer_KeepDistanceToTarget(CFlyerSteeringState& state, float w, const Vec3& target, float radius,
                                    float heightOffset, unsigned& circleFlags, float circlingSpeed);
    void Steer_GetBackToZone(CFlyerSteeringState& state, float w);

    // The agent event with the "FlyerHitEnviroment" argument.
    void SendHitEnvironment() const;
    // The agent event alone (nothing without scripts).
    void SendEvent(unsigned event) const;

    // Read and set by the steering primitives, the zones and tests.
    using CCreatureMoveBehavior::m_controls; // the normalised steering of the last tick
    String m_zoneGroup;
    unsigned m_currentZoneId = 0xFFFFFFFFu;
    int m_indexInZone = -1;
    float m_friendsSeparationWeight = 1.0f;
    float m_friendsFullDistance = 6.0f;
    float m_friendsMaxDistance = 20.0f;
    float m_currentTurningRate = 0.0f; // -1..1
    float m_yawAcceleration = 0.0f;
    float m_pitchAcceleration = 0.0f;

private:
    using TTaskState = std::variant<std::monostate, CFlyerIdleAlgorithm, CFlyerFlyToPoint, CFlyerFlyAroundLockedTarget,
                                    CFlyerPositionInterpolator, CAnimpathFollower, CFlyerScriptedBehavior>;

    // Step 1 of choosing a task: a new desired behaviour gets fresh state
    // and flags; the same one keeps its state.
    void OnDesiredBehaviorSet(eFlyingBehavior behavior);
    // The old task's resource goes (the follower's collision layer).
    void ReleaseTaskState();
    // FB_NONE while stopped, else the desired task unless it must first get
    // back into its zones.
    eFlyingBehavior EvaluateActive(eFlyingBehavior desired) const;
    // The tick's zone; false when no zone of the group exists.
    bool UpdateZone(CFlyerZone*& tickZone);
    void RunTask();
    void ApplyRootMotion(float dt, const CFlyerZone* tickZone);
    void CheckEnvironment();
    // A path the pathfinder found is followed; without one the flyer stops.
    bool FollowPathIfFound(bool found);

    eFlyingBehavior m_activeBehavior = FB_NONE;
    eFlyingBehavior m_desiredBehavior = FB_NONE;
    bool m_outOfZone = true;
    CFlyerSteeringState m_steering;
    unsigned m_stopReasons = 0;
    unsigned m_taskFlags = 0;
    float m_turningRate = 3.1415927f; // radians per second
    float m_speedMultiplier = 1.0f;
    float m_maxPitch = 0.7853982f;
    float m_maneuverability = 1.0f;
    Vec3 m_velocity{0.0f, 0.0f, 0.0f};
    Vec3 m_physicsVelocity{0.0f, 0.0f, 0.0f};
    float m_roll = 0.0f;
    TTaskState m_taskState;
    COrientationLocker m_locker;
    CFlyerBackToZoneAlgorithm m_backToZone;
    CFlyerPathfinder m_pathfinder;
};
