#pragma once
// CFlyerPhysicsCharacter: the physics character of a flyer. Its behaviour
// sets the body's velocity every tick instead of letting it walk: the
// character never stands on ground and is not pulled by gravity, and hits
// (forces) become a velocity kick that fades out. The kit body weighs ten
// times the stored mass.
//
// Failure: nothing reports an error; a refused force changes nothing.
// Threads: main thread only, like every physics character.

#include "core/math/Vector.h"
#include "engine/physics/PhysicsCharacter.h"

class CFlyerPhysicsCharacter : public CPhysicsCharacter
{
public:
    // The two middle floats are the owner's agent radius and height, unused.
    CFlyerPhysicsCharacter(COwner* owner, float radius, float height, float mass);
    ~CFlyerPhysicsCharacter() override;

    // The velocity of the coming step: v plus the fading force velocity,
    // times the world's slow-down ratio.
    void PrePhysicsTick(const Vec3& velocity);
    bool IsOnGround() override { return false; }
    // force × 500 / mass joins the force velocity, capped at 16 m/s; none
    // moves a character of mass 0.
    void ApplyForce(const Vec3& force, bool set, int priority) override;
    float RigidBodyMass() const override;
};
