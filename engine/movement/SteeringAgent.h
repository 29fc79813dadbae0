#pragma once
// CSteeringAgent: a walking NPC's path agent and steering. Each tick Steer
// blends weighted wishes (follow the path, keep off walls, make room for
// other NPCs, avoid debris, step aside for oncoming NPCs, obey a steering
// script) into a direction and a speed, then turns and accelerates toward
// them with its constants, handing turns to the blend tree when the pose
// offers animated turns, and keeps the step on the navigation mesh. The path
// agent's callbacks set the path state and send the agent's events.
//
// Failure: no safe spot off the mesh for over 2 s sends
// STEERING_OUT_OF_NAVMESH, then every failing tick; a failing steering
// script or one answering no table keeps the last wish. Threads: main
// thread only.

#include "core/math/Vector.h"
#include "engine/movement/MoveAgent.h"
#include "squirrel/host/ScriptObject.h"
#include "src/pathlib/PathfindData.h"

#include <cstdint>

class CNPCMoveBehavior;

// Indices of the tuning constants, as scripts name them.
enum ESteeringConstants : unsigned
{
    SPEED_MULTIPLIER = 0,
    DECELERATION_DISTANCE = 1,
    TURNING_RATE = 2,
    BASE_STEERING_WEIGHT = 3,
    ACCELERATION = 4,
    AVOID_WALLS_DIST = 5,
    MAX_DESIRED_MOVESPEED = 6,
    IMPORTANCE_PATHFOLLOW = 7,
    IMPORTANCE_AVOIDWALLS = 8,
    IMPORTANCE_AVOIDAGENTS = 9,
    IMPORTANCE_AVOIDDEBRIS = 10,
    IMPORTANCE_AVOIDCOLLISIONS = 11, // not exported to scripts
    BLENDED_TURNS_MIN_ANGLE = 12,
    STEERING_CONSTANT_COUNT = 13,
};

enum EAgentMoveFlags : unsigned
{
    NO_RUN = 1,
    NO_SMOOTH = 2,
    DONT_USE_NAVMESH = 4,
    ALLOW_INEXECT = 8,
    LINE_TEST = 32,
    FOLLOW = 64,
};

class CSteeringAgent : public PathLib::TPathfindAgent<CMoveAgent>
{
public:
    // Control bits.
    static constexpr unsigned STOPPED = 0x01;
    static constexpr unsigned ORIENTATION_LOCKED = 0x02;
    static constexpr unsigned SCRIPT_STEERING = 0x04;
    static constexpr unsigned NO_ANIMTURN_ON_MOVE = 0x08;
    // Pose turn bits.
    static constexpr unsigned POSE_STRICT_90 = 0x02;
    static constexpr unsigned POSE_STRICT_180 = 0x04;
    static constexpr unsigned POSE_BLENDED = 0x08;
    static constexpr unsigned POSE_FREE = 0x10;
    // Blend flags.
    static constexpr uint8_t BACK_ON_WALKMESH = 1;
    static constexpr uint8_t NEAR_WALL = 2;
    static constexpr uint8_t DECELERATING = 4;
    static constexpr uint8_t TARGET_BEHIND = 8;

    // The blend of one tick: weighted running means of the wishes.
    struct SteerState
    {
        Vec2 m_direction{0.0f, 0.0f};
        float m_directionWeight = 0.0f;
        float m_speed = 1.0f;
        float m_speedWeight = 0.0f;
        uint8_t m_flags = 0;

        void Input(const Vec2& direction, float weight);
        void Input(float speed, float weight);
        bool HasDirection() const;
    };

    explicit CSteeringAgent(CMoveAgent* agent = nullptr);

    // --- Path agent callbacks ---
    void NoticeExternalScript(unsigned id) override;
    void OnMovementComplete() override;
    void OnMovementBlocked() override;
    void OnPathfindRequest() override;
    void OnPathfindRequestDone() override;
    void OnPatfindRequestFailed() override;
    void OnIdle() override;
    void OnExternalControl() override;
    void OnOutOfNavgraph() override;

    // One tick: the heading, and the velocity (right, forward, 0) in the
    // heading frame.
    void Steer(float& heading, Vec3& velocity);
    void SetStateIdle() { m_state = 0; }
    void SteeringExternalControl(const CScriptObject& function);
    void ResetExternalControl();
    // Aims the locked heading at the point and sets the lock bit.
    void LockOrientation(const Vec3& point);
    // Desired minus current heading, wrapped.
    float GetTurningState() const;
    // Test hook and the blend tree's tests: the turn still to make.
    void SetTurningState(float radians);
    bool SendOnBlockedEvents() const;
    bool IsBlockedByCreature();
    bool TryWalkaround() const { return false; }
    // Indices outside the table are ignored.
    void SetConstant(unsigned index, float value);
    float GetConstant(unsigned index) const { return index < STEERING_CONSTANT_COUNT ? m_constants[index] : 0.0f; }
    void ResetMovement() { m_velocity = Vec2(0.0f, 0.0f); }
    void DontUseAnimturnOnMove() { m_controlBits |= NO_ANIMTURN_ON_MOVE; }
    float CheckTargetReachable(const Vec3& target, float radius);
    // The agent's path-finding state (the agent itself).
    PathLib::CPathfindData& GetPathData() { return *this; }
    const Vec2& GetVelocity() const { return m_velocity; }
    const SteerState& GetLastSteerState() const { return m_lastState; }
    // The push away from nearby NPCs through the agents manager's X-sorted
    // list (one wish of Steer; public for its benchmark's peer).
    void Steer_AvoidAgents(SteerState& state);

    CNPCMoveBehavior* m_owner = nullptr; // the behaviour that embeds it
    float m_constants[STEERING_CONSTANT_COUNT];
    float m_steeringWeight = 1.0f;
    float m_heading = 0.0f;
    float m_desiredHeading = 0.0f;
    Vec2 m_velocity{0.0f, 0.0f};
    SteerState m_lastState;
    int m_followedAgentId = -1;
    float m_lockedHeading = 0.0f;
    unsigned m_moveFlags = 0;
    unsigned m_requestFlags = 0;
    unsigned m_externalFlags = 0;
    unsigned m_defaultMoveFlags = 0;
    float m_requestValue = 0.0f;
    unsigned m_controlBits = 0;
    unsigned m_poseTurnBits = 0;
    bool m_blockedEvents = true; // the blocked-events switch
    CScriptObject m_steeringScript;
    float m_nextScriptPoll = 0.0f;
    SteerState m_scriptWish;
    bool m_hasScriptWish = false;
    // The out-of-navmesh streak: game times of its last and first failures.
    float m_lastSafeSpotFailure = -1e30f;
    float m_firstSafeSpotFailure = 0.0f;

private:
    void ResetFlags();
    void Steer_FollowPath(SteerState& state);
    void Steer_AvoidWalls(SteerState& state);
    void Steer_BackOnWalkmesh(SteerState& state);
    void Steer_AvoidDebris(SteerState& state);
    void Steer_AvoidCollisions(SteerState& state);
    void Steer_ScriptControl(SteerState& state);
    bool TryAnimturn(float target);
    void TurnStep(float target, float dt);
    void StayOnNavmesh(const SteerState& state);
    bool IsUnderForce(const CMoveAgent& agent) const;
};
