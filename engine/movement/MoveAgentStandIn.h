#pragma once
// Stand-in for the movement behaviours until their own work is built: the
// least behaviours of the spawn table under their real names (their types,
// collision flags and updateability, and what the blend trees and the
// trigger zones already use of them). The player's behaviour turns the input
// client's move and look into a wanted velocity and a facing (its reading of
// the client is in engine/movement/PlayerMoveBehaviorStandIn.cpp) and drives
// the player's physics character (a capsule 1.8 high of radius 0.4, a crouch
// capsule 1.0 high) in the physics world from the agent's attachment to the
// world on. Static animable behaviours own the blend-tree controller they
// spawn and reach it through the calls the blend trees install
// (BlendTreeControllerCalls.h); the creature behaviour is
// CreatureMoveBehavior.h.
// Movement and flyers replace this file and its bodies
// (MoveAgentStandIn.cpp, PlayerMoveBehaviorStandIn.cpp).
//
// Failure: none. Threads: main thread only.

#include "core/base/InstalledService.h"
#include "core/base/String.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "engine/animation/BlendTreeControllerCalls.h"
#include "engine/console/CVar.h"
#include "engine/movement/CreatureMoveBehavior.h"
#include "engine/movement/MoveAgent.h"
#include "engine/movement/MovementBehavior.h"
#include "engine/physics/PlayerPhysicsCharacter.h"
#include "src/pathlib/PathfindData.h"

#include <algorithm>
#include <cmath>

class CBlendTreeController;
class CClient;

extern CVar VMoveSpeed; // "g_player_speed": the player's walking speed

// What the player's behaviour reads of the input client, which stands above
// the world: the client installs its reading when it is made.
class IPlayerClientInput
{
public:
    // The client's jump button, on the keyboard or a gamepad.
    virtual bool JumpHeld(const CClient& client) const = 0;

protected:
    ~IPlayerClientInput() = default;
};
extern TInstalledService<IPlayerClientInput> GPlayerClientInput;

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
// and the animation-control state.
class CNPCMoveBehavior : public CCreatureMoveBehavior
{
public:
    explicit CNPCMoveBehavior(CMoveAgent* agent = nullptr)
        : CCreatureMoveBehavior(agent, CREATURE)
    {
    }
    unsigned GetCollisionFlags() const override { return 0x1135; }
    // On: flags | 64 are kept and the movement stops for the animation;
    // off: the flags clear and the movement resumes.
    void AnimationControl(bool on, unsigned flags) override;
    unsigned GetAnimationControlFlags() const { return m_animationControlFlags; }
    bool IsUnderAnimationControl() const override { return m_animationControlFlags != 0; }
    unsigned GetPoseFlags() const { return m_poseFlags; }
    void SetPoseFlags(unsigned flags) { m_poseFlags = flags; }
    // The steering's movement of this tick (x across, y forward).
    const Vec3& GetSteeringMovement() const { return m_steeringMovement; }
    void SetSteeringMovement(const Vec3& movement) { m_steeringMovement = movement; }
    CSteeringAgent& GetSteeringAgent() { return m_steering; }
    const CSteeringAgent& GetSteeringAgent() const { return m_steering; }

private:
    unsigned m_animationControlFlags = 0;
    unsigned m_poseFlags = 0;
    Vec3 m_steeringMovement{0.0f, 0.0f, 0.0f};
    CSteeringAgent m_steering;
};

// A flying creature's behaviour: its turning rate (-1..1, moved by Turn,
// turning while above 0.05 in size) and its maximum speed; its velocity
// adds its physics character's (none in this stand-in).
class CFlyerMovementBehavior : public CCreatureMoveBehavior
{
public:
    explicit CFlyerMovementBehavior(CMoveAgent* agent = nullptr)
        : CCreatureMoveBehavior(agent, FLYER)
    {
    }
    unsigned GetCollisionFlags() const override { return 0x135; }
    void Turn(float rate) { m_turningRate = std::min(1.0f, std::max(-1.0f, rate)); }
    float GetTurningRate() const { return m_turningRate; }
    bool IsTurning() const { return std::fabs(m_turningRate) > 0.05f; }
    float GetMaxSpeed() const { return m_maxSpeed; }
    void SetMaxSpeed(float speed) { m_maxSpeed = speed; }

private:
    float m_turningRate = 0.0f;
    float m_maxSpeed = 1.0f;
};

// A static agent animated by its blend tree: the owner ticks it while the
// controller asks to be updated, and each pre-physics tick updates it.
class CStaticAnimableBehavior : public CMovementBehavior, public CBlendTreeOwner
{
public:
    explicit CStaticAnimableBehavior(CMoveAgent* agent = nullptr)
        : CMovementBehavior(agent, STATIC_ANIMABLE)
    {
    }
    using CBlendTreeOwner::SpawnBlendTreeController;
    using CMovementBehavior::SpawnBlendTreeController;
    CBlendTreeController* GetBlendTreeController() override { return m_blendTree; }
    bool GetIsUpdateable() const override
    {
        return m_blendTree && GBlendTreeControllerCalls.Get().IsUpdateable(*m_blendTree);
    }
    void PrePhysicsTick() override;
};

// The same with collision (an animated obstacle that explosions push).
class CAnimableBehaviorWithCol : public CStaticAnimableBehavior
{
public:
    using CStaticAnimableBehavior::CStaticAnimableBehavior;
    unsigned GetCollisionFlags() const override { return 0x4100; }
};

// A behaviour the scripts drive; ticked while its updateable flag is set.
class CCustomMoveBehavior : public CMovementBehavior
{
public:
    explicit CCustomMoveBehavior(CMoveAgent* agent = nullptr)
        : CMovementBehavior(agent, CUSTOM)
    {
    }
    bool GetIsUpdateable() const override { return m_updateable; }

    bool m_updateable = true;
};

// An agent that never moves by itself and is never ticked.
class CStaticMoveBehavior : public CMovementBehavior
{
public:
    using CMovementBehavior::CMovementBehavior;
    bool GetIsUpdateable() const override { return false; }
};

// An agent moved by its physics body, and one moved by its ragdoll.
class CPhysicalBehavior : public CMovementBehavior
{
public:
    using CMovementBehavior::CMovementBehavior;
};

class CRagdollMoveBehavior : public CPhysicalBehavior
{
public:
    using CPhysicalBehavior::CPhysicalBehavior;
};

// The player's behaviour: the client's move (x right, z backward, length at
// most 1) and its yaw turns, kept from the last PlayerControl, as a wanted
// velocity in world space (Z up; yaw 0 faces +Y, positive yaw turns left)
// at g_player_speed, and a jump request, handed to its physics character
// before each step; after the step the agent stands where the character is.
class CPlayerMoveBehavior : public CCreatureMoveBehavior, public CPlayerPhysicsCharacter::CPlayerOwner
{
public:
    static constexpr float Radius = 0.4f;
    static constexpr float Height = 1.8f;
    static constexpr float CrouchHeight = 1.0f;
    static constexpr float Mass = 80.0f;
    static constexpr float MaxForce = 1000.0f;

    explicit CPlayerMoveBehavior(CMoveAgent* agent);
    ~CPlayerMoveBehavior() override { Leave(); }
    unsigned GetCollisionFlags() const override { return 0x1113; }

    // Reads the client's move, look and jump button.
    bool PlayerControl(CClient* client) override;
    void ResetControls() override;
    void Pin(bool pin, unsigned short reason) override;
    Vec3 GetForward() const { return Vec3(-std::sin(m_yaw), std::cos(m_yaw), 0.0f); }
    Vec3 GetRight() const { return Vec3(std::cos(m_yaw), std::sin(m_yaw), 0.0f); }
    // The move turned into world space, length at most 1.
    Vec3 GetInputDirection() const { return GetRight() * m_move.x - GetForward() * m_move.z; }
    Vec3 GetWantedVelocity() const { return GetInputDirection() * VMoveSpeed.GetFloat(); }

    // --- The character's owner ---
    CMoveAgent* GetMoveAgent() const override { return m_agent; }
    // The wanted velocity of the landing tick.
    Vec3 OnLand() override { return GetWantedVelocity(); }

    // --- Ticks and the world ---
    void PrePhysicsTick() override;
    void PostPhysicsTick() override;
    // Enters the physics world where the agent stands; a new position or
    // orientation moves the character along.
    void OnAttach(CWorld* world) override;
    void OnDetach(CWorld* world) override
    {
        Leave();
        CCreatureMoveBehavior::OnDetach(world);
    }
    void OnSetPosition() override;
    void OnSetOrientation() override;

    CPlayerPhysicsCharacter& GetCharacter() { return m_character; }

    // --- What the player's blend tree reads and writes ---
    // The smoothed movement input: x across, y forward, length 1 at full
    // input; tests and the behaviour set it each frame.
    const Vec2& GetMovementInput() const { return m_movementInput; }
    void SetMovementInput(const Vec2& input) { m_movementInput = input; }
    // Whether the player crouches, as the blend tree last reported it.
    bool IsCrouching() const { return m_crouching; }
    void SetCrouching(bool crouching) { m_crouching = crouching; }
    float GetMaxMovementSpeed() const { return m_maxMovementSpeed; }
    void SetMaxMovementSpeed(float speed) { m_maxMovementSpeed = speed; }
    // How much of the movement and turning input the animation lets through.
    // A full multiplier lets go of the view's held yaw offset; a rising one
    // lets go of it in proportion.
    void SetExternalInputMultiplier(float multiplier);
    float GetExternalInputMultiplier() const { return m_externalInputMultiplier; }
    // Scales mouse look and the limit of the view's yaw offset.
    void SetMouseInputMultiplier(float multiplier) { m_mouseInputMultiplier = multiplier; }
    float GetMouseInputMultiplier() const { return m_mouseInputMultiplier; }
    // How the look is shared between head and spine.
    void SetHeadToSpineFactor(float factor) { m_headToSpineFactor = factor; }
    float GetHeadToSpineFactor() const { return m_headToSpineFactor; }
    // The view's yaw offset from the body (the turning the external input
    // multiplier held back) and the look pitch, radians; tests set them.
    void SetLookDirections(float heldYawOffset, float pitch);
    // The yaw offset limited to +-(mouse input multiplier * pi / 3).
    void GetLookDirections(float& yawOffset, float& pitch) const;
    // The agent ids of the held weapons: the player's script object's
    // "qm_oidWeapon" and "qm_oidSecondaryWeapon", -1 without them.
    int GetWeaponId() const { return ReadScriptId("qm_oidWeapon"); }
    int GetSecondaryWeaponId() const { return ReadScriptId("qm_oidSecondaryWeapon"); }
    // On: the movement goes to the animation, position and yaw kept; flag 16
    // pins the character and stops it. Off: stopped, put back where it was
    // and, when flag 16 came with the on, let go.
    void AnimationControl(bool on, unsigned flags) override;
    bool IsUnderAnimationControl() const override { return m_underAnimationControl; }
    unsigned GetAnimationControlFlags() const { return m_animationControlFlags; }

    float m_yaw = 0.0f; // radians about Z
    Vec3 m_move{0.0f, 0.0f, 0.0f};
    bool m_jump = false;

private:
    // Takes the character out of the physics world.
    void Leave();
    int ReadScriptId(const char* member) const;

    CPlayerPhysicsCharacter m_character;
    bool m_inWorld = false; // attached to GPhysicsWorld
    Vec2 m_movementInput{0.0f, 0.0f};
    bool m_crouching = false;
    float m_maxMovementSpeed = 1.0f;
    float m_externalInputMultiplier = 1.0f;
    float m_mouseInputMultiplier = 1.0f;
    float m_headToSpineFactor = 0.0f;
    float m_heldYawOffset = 0.0f; // radians
    float m_lookPitch = 0.0f;     // radians
    bool m_underAnimationControl = false;
    unsigned m_animationControlFlags = 0; // of the last AnimationControl(true, ...)
    Vec3 m_controlPosition{0.0f, 0.0f, 0.0f};
    float m_controlYaw = 0.0f;
};
