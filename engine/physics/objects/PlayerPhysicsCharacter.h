#pragma once
// CPlayerPhysicsCharacter: the player's physics character. Every world tick
// the player behaviour hands it a wanted velocity, the input direction in
// world space and a jump request; the character turns them into the velocity
// its kit body must reach in this frame's step: it reads the kit's ground
// support, traces for level geometry under the feet, rides moving platforms,
// slides off other characters' heads, jumps, applies gravity by its own
// rules, steers in the air with limited control, lets forces and dashes
// decay and slows down in bullet time. It owns the crouch shapes: shapes
// added with extra word 1 stand in for the others while crouched, and
// standing up is refused while the standing shapes would penetrate the level.
//
// The owner is the player behaviour, which besides the character owner's
// calls answers the wanted velocity of a landing tick (OnLand).
//
// Failure: nothing reports an error; a refused force changes nothing; Crouch
// answers false when standing up was refused. Every operation that touches
// the body needs CreateCharacterController first, as the base says.
// Threads: main thread only. The jump remembered from a frame without
// physics time is shared by all players.

#include "core/base/DynArray.h"
#include "core/math/Vector.h"
#include "engine/physics/PhysicsCharacter.h"

#include <cstdint>

class CPhysicsContactInfo;

class CPlayerPhysicsCharacter : public CPhysicsCharacter
{
public:
    // The player behaviour as its character sees it. The owner interface is
    // a virtual base, so that a behaviour that is already an owner (every
    // creature is) stays one owner.
    class CPlayerOwner : public virtual COwner
    {
    public:
        // Called on landing (unless a force acts): the wanted velocity for
        // the rest of that tick.
        virtual Vec3 OnLand() = 0;

    protected:
        ~CPlayerOwner() = default;
    };

    // The two middle floats are the agent's radius and height, unused.
    CPlayerPhysicsCharacter(CPlayerOwner* owner, float radius, float height, float mass);
    // Zeroes the sound listener's velocity while the sound engine exists.
    ~CPlayerPhysicsCharacter() override;

    void PostPhysicsTick() override;
    void AttachToPhysicsWorld(CPhysicsWorld* world) override;
    void DetachFromPhysicsWorld(CPhysicsWorld* world) override;
    void SetWorldPosition(const Vec3& position) override;
    void ApplyForce(const Vec3& force, bool set, int priority) override;
    unsigned AddShapeCapsule(EPhysicsLayer layer, float radius, float top, float bottom, unsigned extra) override;
    unsigned AddShapeCylinder(EPhysicsLayer layer, float radius, float top, float bottom, unsigned extra) override;
    unsigned AddShapeCandy(EPhysicsLayer layer, float radius, float height, float capHeight, unsigned extra) override;
    // Movement speed = factor x g_player_speed.
    void SetMovementSpeed(float factor) override;
    void ZeroVelocity() override;
    void UpdateShapes() override;
    float RigidBodyMass() const override;

    // The tick before the physics step: wanted is the behaviour's wanted
    // velocity (a landing may replace it), inputDirection the movement input
    // in world space, jump a jump request.
    virtual void PrePhysicsTick(Vec3 wanted, Vec3& inputDirection, bool jump);

    // The horizontal force velocity outright, decaying like a force.
    void ApplyLandingForce(const Vec2& velocity);
    // Adds to the force velocity; it decays from the next tick on.
    void PerformDash(const Vec3& velocity);

    // Enables the crouch shapes (crouch) or the standing ones; false, with
    // the crouch shapes left on, when the standing shapes would penetrate.
    bool Crouch(bool crouch);
    // The children switch without a test.
    void SetCrouchShapesEnabled(bool crouch);

    // Fields in declaration order.
    float m_jumpStrength = 0.0f;          // vertical speed of a jump
    Vec3 m_airVelocity{0.0f, 0.0f, 0.0f}; // velocity carried into the air
    float m_gravityMultiplier = 1.0f;     // scales gravity and the reported fall speed
    float m_lastJumpTime = -1.0f;         // game time of the last jump
    float m_fallSpeed = 0.0f;             // measured vertical velocity while unsupported
    bool m_crouched = false;
    bool m_crouchReevaluation = false;  // the next Crouch runs even without a change
    bool m_pushedOff = false;           // this tick pushed off another character
    TDynArray<uint8_t> m_crouchFlags;   // per shape slot: 1 crouch shape, 0 standing shape
    float m_maxSpeedWhenJumping = 1.0f; // cap of the carried horizontal speed in the air

private:
    CPlayerOwner* m_playerOwner; // the owner as the player behaviour

private:
    // The player behaviour.
    CPlayerOwner* PlayerOwner() const { return m_playerOwner; }
    // Records the crouch flag of a slot just added.
    unsigned RecordCrouchFlag(unsigned slot, unsigned extra);
    // Enables the children whose crouch flag equals crouch, disables the
    // others and recomputes the list's bounds.
    void EnableShapesOf(bool crouch);
    // Standing on another character: pushes off it; true when it did.
    bool PushOff();
    // The horizontal velocity steered in the air from the wanted velocity:
    // the carried velocity, turned with the input, limited to the jump cap
    // and steered.
    Vec2 AirControl(const Vec2& wanted, const Vec3& inputDirection, float frameTime);

    // The steps of PrePhysicsTick, in order.
    // Pinned: drives a continuous move, sends nothing else.
    void DriveContinuousMove(float dt, float invDt);
    // The kit's ground support; a landing may replace wanted.
    void CheckSupport(float dt, float invDt, float now, Vec3& wanted);
    // The landing after an unsupported tick: the fall report and OnLand.
    void Land(float now, Vec3& wanted);
    void ShareListenerVelocity() const;
    // Level geometry under the feet: the platform velocity it moves with;
    // a push-off off another character cancels the jump.
    Vec3 TraceGroundUnderFeet(float dt, bool& jump);
    // A keyframed platform hit by the ground trace: its velocity and spin.
    void RideMovingPlatform(const CPhysicsContactInfo& hit, const Vec3& position, Vec3& platform);
    // The measured velocity moves with the ground's change of velocity.
    void FollowGroundVelocity(const Vec3& platform);
    void Jump(const Vec3& wanted, const Vec3& platform, float now);
    void ApplyGravity(float dt, const Vec3& platform);
    // The velocity asked of the body on the ground, sliding or under a
    // force; and in the air, steered and slowed by bullet time.
    Vec3 GroundRequest(const Vec3& wanted);
    Vec3 AirRequest(const Vec3& wanted, const Vec3& inputDirection, float frameTime);
    // Forces decay on the ground and end in the air; a dash becomes a force
    // after its one tick.
    void DecayForce(float frameTime);
};
