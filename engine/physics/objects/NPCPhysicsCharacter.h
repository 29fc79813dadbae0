#pragma once
// CNPCPhysicsCharacter: the physics character of non-player characters, a
// cheaper controller than the player's. Its movement behaviour calls
// PrePhysicsTick with the wanted velocity before every physics step. Support
// comes from the kit body's support check and one short downward trace;
// gravity is four times the world's with no steering in the air; a fall is
// reported to the owner when it starts (OnFall) and when it ends
// (OnFallenFromHeight); added forces are capped by whether the character
// stands; the kit body weighs ten times the stored mass.
//
// Failure: nothing reports an error; a refused force changes nothing.
// Threads: main thread only, like every physics character.

#include "core/math/Vector.h"
#include "engine/physics/PhysicsCharacter.h"

class CNPCPhysicsCharacter : public CPhysicsCharacter
{
public:
    // The two middle floats are the owner's agent radius and height, unused.
    CNPCPhysicsCharacter(COwner* owner, float radius, float height, float mass);
    ~CNPCPhysicsCharacter() override;

    // Before the physics step: support, gravity, falls, force decay and the
    // velocity sent to the body. Pin bit 0x40 alone does not stop it.
    void PrePhysicsTick(const Vec3& wanted);
    // The base tick, then the end of this frame's continuous move.
    void PostPhysicsTick() override;
    // Re-checks support when the last check is more than 0.2 s of game time old.
    bool IsOnGround() override;
    // A set force is a dash; an added one is scaled, damped from the next tick
    // and capped at 28.8 m/s standing, 7.2 m/s in the air. An added force
    // does nothing to a character of mass 0.
    void ApplyForce(const Vec3& force, bool set, int priority) override;
    float RigidBodyMass() const override;

    float m_lastGroundCheckTime = 0.0f; // game time of the last support check
    bool m_keepOnGround = false;        // set by the owner every tick: standing, no fall handling
    bool m_fallReported = false;        // OnFall was called, the landing not yet reported

private:
    // The short trace under the feet: a hit stands the character, and a
    // moving static mesh hit gives the ground its spin.
    void TraceStandingGround(const Vec3& position);
    // A downward trace against the level's static and dynamic geometry;
    // hit when something lies between from and to.
    bool TraceGround(const Vec3& from, const Vec3& to) const;
    // Off the ground: OnFall once a fall begins; back on it: OnFallenFromHeight.
    void UpdateFall(const Vec3& position, float t);

    // The steps of PrePhysicsTick, in order.
    // Pinned: drives a continuous move within this frame's physics time.
    void DriveContinuousMove(const CPhysicsWorld& world, const Vec3& position);
    // The kit's support check into support; true when unsupported.
    bool CheckSupport(float dt, float t, hkpSurfaceInfo& support);
    // Kept on the ground, or gravity and the fall reports.
    void UpdateVerticalVelocity(const Vec3& position, float dt, float t, bool unsupported);
    // A force decays while standing and ends once slow or airborne.
    void DecayForce(float dt);
    // The velocity to send: on the ground the wanted one, in the air the
    // measured motion.
    Vec3 WantedVelocity(const Vec3& wanted, const hkpSurfaceInfo& support) const;
    // A dash becomes a force after its one tick; without either the
    // horizontal force velocity is zero.
    void EndDash();
};
