#pragma once
// Stand-in for the movement behaviours until their own work is built: the
// least behaviours of the spawn table under their real names (their types,
// collision flags and updateability, and what the blend trees and the
// trigger zones already use of them). The creature behaviour is
// CreatureMoveBehavior.h, the player's PlayerMoveBehavior.h, the physical and
// ragdoll behaviours PhysicalBehavior.h, the static ones StaticMoveBehavior.h.
// Movement and flyers replace this file and its body (MoveAgentStandIn.cpp).
//
// Failure: none. Threads: main thread only.

#include "core/base/String.h"
#include "core/math/Vector.h"
#include "engine/animation/BlendTreeControllerCalls.h"
#include "engine/movement/CreatureMoveBehavior.h"
#include "engine/movement/CustomMoveBehavior.h"
#include "engine/movement/MoveAgent.h"
#include "engine/movement/MovementBehavior.h"
#include "engine/movement/PhysicalBehavior.h"
#include "engine/movement/StaticMoveBehavior.h"
#include "engine/movement/PlayerMoveBehavior.h"
#include "src/pathlib/PathfindData.h"

#include <algorithm>
#include <cmath>

class CBlendTreeController;
class CFlyerSteeringState;
class CFlyerZone;

// The steering of an NPC, as far as its blend tree reads it: the turn still
// to make (desired minus current yaw, wrapped into [-pi, pi]); tests and the
// movement set it.
class CSteeringAgent
{
public:
    float GetTurningState() const { return m_turningState; }
    void SetTurningState(float radians) { m_turningState = radians; }
    // The agent's path-finding state.
    PathLib::CPathfindData& GetPathData() { return m_pathData; }

private:
    float m_turningState = 0.0f;
    PathLib::CPathfindData m_pathData;
};

// An NPC's behaviour: its steering and the movement vector of this tick,
// the pose flags its blend tree sets (1 turning idle, 2 strict 90-degree
// turns, 4 strict 180-degree turns, 8 blended turn, 16 eight directions)
// and the animation-control state; its physics character stands where it
// is put (no steering moves it yet).
class CNPCMoveBehavior : public CCreatureMoveBehavior
{
public:
    explicit CNPCMoveBehavior(CMoveAgent* agent = nullptr)
        : CCreatureMoveBehavior(agent, CREATURE)
    {
    }
    unsigned GetCollisionFlags() const override { return 0x1135; }
    // An NPC character of the agent's radius and height and the behaviour's
    // mass, of the shapes asked for.
    CPhysicsCharacter* SpawnPhysicsCharacter() override;
    // The character stands still before the step.
    void PrePhysicsTick() override;
    // The yaw of the agent's orientation (the root yaw stays).
    void OnSetOrientation() override;
    // On: flags | ACF_SET are kept and steering hands over to the animation;
    // off: the flags clear and steering takes over again.
    void AnimationControl(bool on, unsigned flags) override;
    bool IsUnderAnimationControl() const override
    {
        return GetControlState() == CS_ANIMATION || GetControlState() == CS_PLAYER;
    }
    unsigned GetPoseFlags() const { return m_poseFlags; }
    void SetPoseFlags(unsigned flags) { m_poseFlags = flags; }
    // The steering's movement of this tick (x across, y forward).
    const Vec3& GetSteeringMovement() const { return m_steeringMovement; }
    void SetSteeringMovement(const Vec3& movement) { m_steeringMovement = movement; }
    CSteeringAgent& GetSteeringAgent() { return m_steering; }
    const CSteeringAgent& GetSteeringAgent() const { return m_steering; }

private:
    unsigned m_poseFlags = 0;
    Vec3 m_steeringMovement{0.0f, 0.0f, 0.0f};
    CSteeringAgent m_steering;
};

// A flying creature's behaviour: its turning rate (-1..1, moved by Turn,
// turning while above 0.05 in size) and its maximum speed; its velocity
// adds its physics character's (none in this stand-in). For the steering
// primitives and the path finder (FlyerSteering.cpp): its controls, speeds,
// zone group, friends' separation, the zone it is registered in and the
// line test against a zone and its neighbours.
class CFlyerMovementBehavior : public CCreatureMoveBehavior
{
public:
    explicit CFlyerMovementBehavior(CMoveAgent* agent = nullptr)
        : CCreatureMoveBehavior(agent, FLYER)
    {
    }
    ~CFlyerMovementBehavior() override;
    unsigned GetCollisionFlags() const override { return 0x135; }
    void Turn(float rate) { m_turningRate = std::min(1.0f, std::max(-1.0f, rate)); }
    float GetTurningRate() const { return m_turningRate; }
    bool IsTurning() const { return std::fabs(m_turningRate) > 0.05f; }
    float GetMaxSpeed() const { return m_maxSpeed; }
    void SetMaxSpeed(float speed) { m_maxSpeed = speed; }

    // The agent's position (the origin without an agent).
    const Vec3& GetPosition() const;
    // Leaves the zone it is registered in (by id), then registers in zone.
    void SetCurrentZone(CFlyerZone* zone);
    void ClearCurrentZone();
    // The zone's extended line test: true when from-to stays inside the zone
    // and its neighbour chain, else false with exit where it leaves.
    bool TestLine(const CFlyerZone* zone, const Vec3& from, const Vec3& to, Vec3& exit) const;
    // (movement speed × speed multiplier)² / (speed multiplier ×
    // acceleration multiplier): the braking distance.
    float BrakingDistance() const;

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

    Vec3 m_controls{0.0f, 0.0f, 0.0f}; // the normalised steering of the last tick
    float m_accelerationMultiplier = 1.0f;
    float m_speedMultiplier = 1.0f;
    String m_zoneGroup;
    unsigned m_currentZoneId = 0xFFFFFFFFu;
    int m_indexInZone = -1;
    float m_friendsSeparationWeight = 1.0f;
    float m_friendsFullDistance = 6.0f;
    float m_friendsMaxDistance = 20.0f;

private:
    float m_turningRate = 0.0f;
    float m_maxSpeed = 1.0f;
};
