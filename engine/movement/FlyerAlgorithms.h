#pragma once
// The flyer's task algorithms. Each tick the flyer runs the algorithm of its
// active task: most add weighted wishes into its steering state with the
// steering primitives (idle wandering, flying to a point, circling a target
// agent, back into the zone, a script's wish); the position interpolator and
// the animated-path follower place the flyer themselves. One state is alive
// at a time in the flyer's task state, made when the task is chosen.
//
// Failure: a missing target agent or animated path adds nothing; a drifted
// physics character is put back onto the animated path with a warning.
// Threads: main thread only.

#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "squirrel/host/ScriptObject.h"

#include <cstdint>

class CAnimPath;
class CFlyerMovementBehavior;
class CFlyerSteeringState;
class CFlyerZone;

// Wanders in the zone at a cruising speed, optionally at a height.
class CFlyerIdleAlgorithm
{
public:
    void Steer(CFlyerMovementBehavior& flyer, CFlyerSteeringState& state);
    // A new wander direction and the time to keep it (three draws of GRand).
    void UpdateRandomizer(float now);

    float m_height = -1.0f; // negative: no height kept
    float m_speed = 1.0f;
    float m_nextWanderTime = 0.0f; // game time
    float m_nextCheckTime = 0.0f;  // game time
    Vec3 m_direction{0.0f, 0.0f, 0.0f};
};

// Flies to a point (FB_STEER_TO, FB_STEER_TO_FREE): FLIGHT_COMPLETED within
// a metre of it, FLIGHT_BLOCKED when the line ahead leaves the zones.
class CFlyerFlyToPoint
{
public:
    void Steer(CFlyerMovementBehavior& flyer, CFlyerSteeringState& state);

    Vec3 m_target{0.0f, 0.0f, 0.0f};
    float m_speed = 1.0f;
    float m_checkDistance = 0.0f; // 0 or less: no line check
};

// Circles a target agent at a radius and a height above it, moving into
// another zone along a zone path when the target is out of reach.
class CFlyerFlyAroundLockedTarget
{
public:
    // Circle flags (Steer_KeepDistanceToTarget).
    static constexpr unsigned CIRCLE_ON = 1, CIRCLE_CLOCKWISE = 2, CIRCLE_FROM_VELOCITY = 4, CIRCLE_RECHECK = 8;

    void Steer(CFlyerMovementBehavior& flyer, CFlyerSteeringState& state);
    void Initialize(CFlyerMovementBehavior& flyer);
    // The locker's point when it is locked on the target, else the target
    // agent's position; false when no such agent exists.
    bool GetTargetLocation(CFlyerMovementBehavior& flyer, Vec3& out) const;
    // Path mode on when a closer zone of the group is found and reached by a
    // zone path.
    bool CheckInterzoneMovement(CFlyerMovementBehavior& flyer, CFlyerZone* zone);

    unsigned m_targetId = ~0u;
    float m_radius = 0.0f;
    float m_heightOffset = 5.0f;
    float m_nextInterzoneCheck = 0.0f; // game time
    float m_circlingSpeed = 0.2f;
    unsigned m_circleFlags = 0;
    float m_nextDirectionCheck = 0.0f; // game time
    bool m_pathMode = false;
};

// Back into the zone: toward its centre, then back to the desired task.
class CFlyerBackToZoneAlgorithm
{
public:
    void Steer(CFlyerMovementBehavior& flyer, CFlyerSteeringState& state);
};

// A script function's vector as the wish.
class CFlyerScriptedBehavior
{
public:
    void Steer(CFlyerMovementBehavior& flyer, CFlyerSteeringState& state);

    CScriptObject m_function;
};

// Places the flyer on the way to a target position and yaw over a time.
class CFlyerPositionInterpolator
{
public:
    void Set(const Vec3& target, float yaw, float time);
    // The flyer's whole tick while it interpolates.
    void Control(CFlyerMovementBehavior& flyer);

    Vec3 m_target{0.0f, 0.0f, 0.0f};
    float m_yaw = 0.0f;
    float m_timeLeft = 0.0f; // seconds
    bool m_running = false;
};

// Moves the flyer along an animated path at its speed (and the path's speed
// curve), placing it and its physics character on the path.
class CAnimpathFollower
{
public:
    void Set(const Vec3& positionOffset, const Quaternion& rotationOffset, int animPathId, bool usePathOrientation,
             float progress);
    // The character leaves collisions; the path jumps to the progress.
    void Initialize(CFlyerMovementBehavior& flyer);
    // The character collides again.
    void Shutdown(CFlyerMovementBehavior& flyer);
    void Steer(CFlyerMovementBehavior& flyer, CFlyerSteeringState& state);
    // The rotation offset times the path's rotation at the progress.
    Quaternion ComputeOrientation(CAnimPath* path, float progress) const;

    float m_progress = 0.0f; // 0..1
    Vec3 m_positionOffset{0.0f, 0.0f, 0.0f};
    Quaternion m_rotationOffset{1.0f, 0.0f, 0.0f, 0.0f};
    int m_animPathId = -1;
    bool m_usePathOrientation = false;
    bool m_synced = false;
};
