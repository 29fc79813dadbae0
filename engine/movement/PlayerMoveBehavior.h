#pragma once
// CPlayerMoveBehavior: moves the player's character. Each frame the input
// client hands it the look and the movement (PlayerControl): the yaw turns
// by the look (Z up, yaw 0 faces +Y, positive yaw turns left), the aim pitch
// follows within a limit that shrinks with the look freedom and crouching,
// the movement input eases towards the keys at g_player_acceleration
// (backward at g_player_backward_ratio), the crouch is decided (button,
// forced, forbidden, water too deep, room to stand) and reported to the
// scripts as GAMEPLAY "CrouchPressed" / "CrouchReleased", and a jump starts
// once per press of the button on the ground (qm_User.OnJump). Before the
// physics step it hands its physics character (made on the first attach of
// the shapes asked for, else a capsule 1.8 high of radius 0.4 with a crouch
// capsule 1.0 high) the velocity of that movement at g_player_speed,
// corrected on the first grounded tick after a jump, and turns with a
// rotating ground; after the step the agent stands where the character is.
// Under animation control the blend tree's root motion moves the root
// position and yaw, which the character and the yaw follow by the share the
// input multiplier leaves; a restored interpolation moves it to its target.
// While stopped the agent follows its entity and the character is left
// alone.
// IPlayerClientInput: what it reads of the input client, which stands above
// the world and installs its reading when it is made.
//
// Failure: none; a refused stand-up keeps the player crouched, a refused
// blend-tree crouch change keeps the previous crouch and sends nothing.
// Threads: main thread only.

#include "core/base/InstalledService.h"
#include "core/math/Vector.h"
#include "engine/movement/CreatureMoveBehavior.h"
#include "engine/physics/objects/PlayerPhysicsCharacter.h"

#include <cmath>

class CClient;

class IPlayerClientInput
{
public:
    // The client's jump and crouch buttons, on the keyboard or a gamepad.
    virtual bool JumpHeld(const CClient& client) const = 0;
    virtual bool CrouchHeld(const CClient& client) const = 0;
    // The client's look delta of the frame (pitch, yaw, roll in radians) and
    // its move (x right, y up, z backward; length at most 1).
    virtual Vec3 LookDelta(const CClient& client) const = 0;
    virtual Vec3 Move(const CClient& client) const = 0;

protected:
    ~IPlayerClientInput() = default;
};
extern constinit TInstalledService<IPlayerClientInput> GPlayerClientInput;

class CPlayerMoveBehavior : public CCreatureMoveBehavior, public CPlayerPhysicsCharacter::CPlayerOwner
{
public:
    // The shapes and the body of a player none were asked for.
    static constexpr float Radius = 0.4f;
    static constexpr float Height = 1.8f;
    static constexpr float CrouchHeight = 1.0f;
    static constexpr float Mass = 80.0f;
    static constexpr float MaxForce = 1000.0f;

    explicit CPlayerMoveBehavior(CMoveAgent* agent);
    unsigned GetCollisionFlags() const override { return 0x1113; }
    eControlState InitialControlState() const override { return CS_PLAYER; }
    // A player character of the shapes asked for (or the default ones), the
    // jump strength and the movement speed.
    CPhysicsCharacter* SpawnPhysicsCharacter() override;

    // Reads the client's look, move, crouch and jump; true with a client.
    bool PlayerControl(CClient* client) override;
    // The controls and the eased movement input go back to zero.
    void ResetControls() override;
    // Stopped: the character is pinned (bit 32) and neither ticked nor read.
    void StopMovement(unsigned reason) override;
    void ResumeMovement(unsigned reason) override;
    bool IsStopped() const { return m_stopped; }
    Vec3 GetForward() const { return Vec3(-std::sin(m_yaw), std::cos(m_yaw), 0.0f); }
    Vec3 GetRight() const { return Vec3(std::cos(m_yaw), std::sin(m_yaw), 0.0f); }
    // The local movement (x right, y forward) in world space.
    Vec3 GetInputDirection() const { return GetRight() * m_localMovement.x + GetForward() * m_localMovement.y; }
    // The velocity of the local movement at the movement speed.
    Vec3 GetWantedVelocity() const { return GetInputDirection() * Speed(); }
    // A dash of the local vector, turned by the negative yaw; true.
    bool PerformDash(const Vec3& local);
    void SetJumpStrength(float strength);
    void SetGravityMultiplier(float multiplier);
    void SetForceCrouch(bool on);
    void SetForceCrouchDisabled(bool on);
    // The yaw rate of the look input; 1 is normal.
    void SetRotationSpeedMultiplier(float multiplier) { m_rotationSpeedMultiplier = multiplier; }
    // Set each frame by the player tree: the look's share the animation
    // leaves free (jumping needs more than 0.25).
    void SetLookFreedom(float freedom) { m_lookFreedom = freedom; }
    float GetCrouchFactor() const { return m_crouchFactor; }

    // --- The character's owner ---
    // The first grounded tick after a jump: the horizontal speed kept or
    // cut to the movement speed (the excess handed on as a landing force).
    Vec3 OnLand() override;
    // qm_User.OnLand(height).
    void OnFallenFromHeight(float height) override;

    // --- Ticks and the world ---
    void PrePhysicsTick() override;
    void PostPhysicsTick() override;
    // The yaw and the aim pitch of the agent's orientation.
    void OnSetOrientation() override;

    // The player character; null before the first attach.
    CPlayerPhysicsCharacter* GetCharacter() const
    {
        return static_cast<CPlayerPhysicsCharacter*>(GetPhysicsCharacter());
    }

    // --- What the player's blend tree reads and writes ---
    // The local movement: x across, y forward, length 1 at full input.
    Vec2 GetMovementInput() const { return m_localMovement; }
    void SetMovementInput(const Vec2& input) { m_localMovement = input; }
    // Whether the player crouches, as the blend tree last reported it.
    bool IsCrouching() const { return m_crouched; }
    void SetCrouching(bool crouching) { m_crouched = crouching; }
    float GetMaxMovementSpeed() const { return m_maxMovementSpeed; }
    void SetMaxMovementSpeed(float speed) { m_maxMovementSpeed = speed; }
    // How much of the movement and turning input the animation lets through.
    // A full multiplier lets go of the look-yaw offset; a rising one lets go
    // of it in proportion.
    void SetExternalInputMultiplier(float multiplier);
    float GetExternalInputMultiplier() const { return m_inputMultiplier; }
    // Scales mouse look and the limit of the look-yaw offset.
    void SetMouseInputMultiplier(float multiplier) { m_mouseInputMultiplier = multiplier; }
    float GetMouseInputMultiplier() const { return m_mouseInputMultiplier; }
    // How the look is shared between head and spine.
    void SetHeadToSpineFactor(float factor) { m_headToSpineFactor = factor; }
    float GetHeadToSpineFactor() const { return m_headToSpineFactor; }
    // The look-yaw offset (the look the body has not followed) and the aim
    // pitch, radians; tests set them.
    void SetLookDirections(float yawOffset, float pitch);
    // The look-yaw offset limited to +-(mouse input multiplier * pi / 3).
    void GetLookDirections(float& yawOffset, float& pitch) const;
    // The agent ids of the held weapons: the player's script object's
    // "qm_oidWeapon" and "qm_oidSecondaryWeapon", -1 without them.
    int GetWeaponId() const { return ReadScriptId("qm_oidWeapon"); }
    int GetSecondaryWeaponId() const { return ReadScriptId("qm_oidSecondaryWeapon"); }
    // On: the root motion moves the player from where it stands (or from the
    // root given); ACF_KEYFRAMED pins the character (64). Off: the player
    // stands at the root position and yaw, the pin goes and the input takes
    // over again.
    void AnimationControl(bool on, unsigned flags) override;
    bool IsUnderAnimationControl() const override { return GetControlState() == CS_ANIMATION; }

private:
    float Speed() const;
    // The local movement turned by the agent's orientation, at the speed.
    Vec3 MovementVelocity() const;
    // Decides the crouch from the button, the switches, the water and the
    // room to stand, and eases the crouch factor; whether crouched.
    bool UpdateCrouch();
    int ReadScriptId(const char* member) const;
    // The character is in a physics world.
    bool InWorld() const;
    // The steps of PrePhysicsTick by control state.
    void PlayerTick();
    void AnimationTick();
    void InterpolationTick();

    bool m_stopped = false;
    bool m_jumping = false;     // started, its landing not handled yet
    bool m_jumpStarted = false; // in this frame's PlayerControl
    bool m_jumpLatch = false;   // the button must be let go on the ground first
    bool m_crouched = false;    // as the blend tree reports it
    bool m_crouchHeld = false;
    bool m_forceCrouch = false;
    bool m_forceCrouchDisabled = false;
    float m_inputMultiplier = 1.0f;
    float m_rotationSpeedMultiplier = 1.0f;
    float m_lookFreedom = 1.0f;
    float m_lookYawOffset = 0.0f;  // radians
    float m_crouchFactor = 1.0f;   // 0.75 crouched, 1 standing
    float m_crouchProgress = 1.0f; // 0 crouched, 1 standing
    Vec2 m_airMovement{0.0f, 0.0f};
    Vec2 m_localMovement{0.0f, 0.0f};
    float m_landingTime = 0.0f; // game time
    float m_jumpStrength = 0.0f;
    float m_maxMovementSpeed = 1.0f;
    float m_mouseInputMultiplier = 1.0f;
    float m_headToSpineFactor = 0.0f;
};
