#pragma once
// Stand-in for the flyer behaviour until its own work is built, and the one
// header of the spawn table's behaviours: the creature behaviour is
// CreatureMoveBehavior.h, the NPC's NPCMoveBehavior.h, the custom one
// CustomMoveBehavior.h, the player's PlayerMoveBehavior.h, the physical and
// ragdoll behaviours PhysicalBehavior.h, the static ones StaticMoveBehavior.h.
// Flyers replace the rest of this file.
//
// Failure: none. Threads: main thread only.

#include "core/base/String.h"
#include "core/math/Vector.h"
#include "engine/animation/BlendTreeControllerCalls.h"
#include "engine/movement/CreatureMoveBehavior.h"
#include "engine/movement/CustomMoveBehavior.h"
#include "engine/movement/MoveAgent.h"
#include "engine/movement/NPCMoveBehavior.h"
#include "engine/movement/MovementBehavior.h"
#include "engine/movement/PhysicalBehavior.h"
#include "engine/movement/StaticMoveBehavior.h"
#include "engine/movement/PlayerMoveBehavior.h"

#include <algorithm>
#include <cmath>

class CBlendTreeController;
class CFlyerSteeringState;
class CFlyerZone;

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
