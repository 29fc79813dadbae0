#pragma once
// CNPCMoveBehavior: the behaviour of a walking non-player creature. It
// embeds a steering agent and an orientation locker and, by control state,
// steers with the blend tree's root-motion speed, lets the root motion move
// it tested against the navigation mesh (sliding along walls, pushed out of
// obstacles), or interpolates to a target. After the physics step it ends
// interpolations and reports and works around blocked movement. The NPC
// blend tree reads its steering movement, the steering agent's turning
// state, and sets its pose flags.
//
// Failure: none reported to callers; blocked movement goes to the agent's
// script as CREATURE_BLOCK_MOVEMENT, PHYSICS_BLOCK_MOVEMENT and
// STEERING_OUT_OF_NAVMESH. Threads: main thread only.

#include "core/math/Vector.h"
#include "engine/movement/CreatureMoveBehavior.h"
#include "engine/movement/OrientationLocker.h"
#include "engine/movement/SteeringAgent.h"

class CNPCMoveBehavior : public CCreatureMoveBehavior
{
public:
    // Stop reasons the behaviours set (scripts add their own bits).
    static constexpr unsigned STOP_ANIMATION_CONTROL = 2;
    static constexpr unsigned STOP_INTERPOLATION = 16;
    static constexpr unsigned STOP_PINNED = 32;
    // Character pin bits.
    static constexpr unsigned short PIN_INTERPOLATION = 4;
    static constexpr unsigned short PIN_KEYFRAMED = 64;

    explicit CNPCMoveBehavior(CMoveAgent* agent = nullptr);

    unsigned GetCollisionFlags() const override { return 0x1135; }
    CPhysicsCharacter* SpawnPhysicsCharacter() override;
    void PrePhysicsTick() override;
    void PostPhysicsTick() override;
    void OnSetOrientation() override;
    void OnSetRadius() override;
    bool GetPin() override;
    void AnimationControl(bool on, unsigned flags) override;
    bool IsUnderAnimationControl() const override
    {
        return GetControlState() == CS_ANIMATION || GetControlState() == CS_PLAYER;
    }
    int MoveRequest(const Vec3& target, unsigned moveFlags, float goalRadius, float maxSubstitute, int value) override;
    int CorrectRequest(const Vec3& target) override;
    void StopMovement(unsigned reason) override;
    void ResumeMovement(unsigned reason) override;
    void ResetControls() override;
    void LockOrientation(unsigned agentId) override;
    void LockOrientation(float x, float y, float z) override;
    void SetLockOrientationShift(float x, float y, float z) override { m_locker.m_shift = Vec3(x, y, z); }
    void SetDefaultLockOrientationShift(float x, float y, float z) override { m_locker.m_defaultShift = Vec3(x, y, z); }
    void UnlockOrientation() override;
    Vec3 GetLockedTarget() const override { return m_locker.GetCurrentPoint(); }
    int GetLockedObject() const override { return m_locker.GetLockedAgentId(); }
    bool IsOrientationLocked() const override { return m_locker.IsLocked(); }
    void InterpolatePosition(float x, float y, float z, float yaw, float time, bool pin) override;
    void Pin(bool on, unsigned short bits) override;

    CSteeringAgent* CheckAndGetSteeringAgent() { return &m_steering; }
    void ApproximateMovement(bool on) { m_locker.m_lead = on; }
    Vec3 GetSteeringForce() const { return Vec3(m_steering.GetVelocity().x, m_steering.GetVelocity().y, 0.0f); }
    void SetCollisionGroup(unsigned group) { m_steering.SetCollisionGroup(group); }
    unsigned GetCollisionTestDefaultFlags() const { return m_steering.m_testFlags; }
    bool CanPerformCreatureEvasion();
    bool IsTurning() const;
    void SetTurningRate(float rate);
    void SetTargetingRate(float rate) { m_locker.m_followRate = rate; }
    void SetTurningRateMultiplier(float multiplier) override;
    void SetMoveApproximationStaticConst(float c) { m_locker.m_leadTime = c; }
    void SetMoveApproximationDistanceConst(float c) { m_locker.m_leadTimePerMetre = c; }
    // A strict turn of the blend tree (degrees, 90 or 180 with a sign).
    bool StrictTurn(int degrees);

    // With the state's entry and exit steps.
    void SetControlState(eControlState state);
    // The 2D displacement d turned aside until its line is clear; false when
    // none is.
    bool Slide(const Vec3& position, Vec2& displacement);
    bool TryWalkaround();
    float GetRatioForInterpolation(float step) const;

    // What the NPC blend tree reads and sets.
    unsigned GetPoseFlags() const { return m_steering.m_poseTurnBits; }
    void SetPoseFlags(unsigned flags) { m_steering.m_poseTurnBits = flags; }
    const Vec3& GetSteeringMovement() const { return m_controls; }
    void SetSteeringMovement(const Vec3& movement) { m_controls = movement; }
    CSteeringAgent& GetSteeringAgent() { return m_steering; }
    const CSteeringAgent& GetSteeringAgent() const { return m_steering; }
    COrientationLocker& GetOrientationLocker() { return m_locker; }
    unsigned GetStopReasons() const { return m_stopReasons; }
    bool IsBlocked() const { return m_blocked; }

    float m_turningRate;
    unsigned m_stopReasons = 0;
    Vec3 m_blockedPosition{0.0f, 0.0f, 0.0f};
    bool m_blocked = false;
    float m_freeSince = 0.0f;
    float m_blockedSince = 0.0f;
    float m_nextBlockedCheck = 0.0f;

private:
    void SteeringTick();
    void RootPositionTick();
    void AnimationTick();
    void InterpolationTick();
    void BlockedTick();
    void ReportBlockedRootMotion();
    // The velocity of this tick to the character's pre-tick; set directly
    // (and so reported by GetVelocity) while the character is not in the
    // world.
    void SendVelocity(const Vec3& velocity);
    // The root motion of the blend tree over dt.
    void RootMotion(float dt, Vec3& translation, Quaternion& rotation) const;
    // The point at path distance b ahead; reached is set when the path ends
    // first.
    Vec3 PointAlongPath(float distance, bool& ended) const;

    COrientationLocker m_locker;
    CSteeringAgent m_steering;
};
