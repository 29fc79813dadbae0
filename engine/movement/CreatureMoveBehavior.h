#pragma once
// CCreatureMoveBehavior: the common base of every behaviour that walks in
// the world as a creature (the NPC's, the player's and the flyer's): the
// trigger zones it is inside, the blend-tree controller it spawned, its
// senses (a CVisibilityAgent updated at its interval from the pre-physics
// tick while the agent has COLLISION_USE_VISIBILITY), its registration with
// the agents manager (once, on spawn; unregistered on detach and again
// registered on attach) and the calls its blend tree answers.
// CBlendTreeOwner: a behaviour that owns the controller it spawned for its
// agent's skinned mesh.
//
// It owns the physics character its first attach makes (it is the
// character's owner, whose calls reach the scripts as agent events) with the
// collision shapes asked for, and keeps the yaw, the aim pitch, the controls
// of this tick, the control state (who moves it: steering, animation,
// interpolation or the player), the animation-control flags, a root position
// and yaw for root motion, an interpolation target, and its saved state as
// fields of a script table. Its animation calls go to its controller.
//
// Failure: none; without a controller the animation calls answer false,
// without a physics character the pin, ghost and velocity calls do nothing
// and answer neutrally. A saved control state outside 0..3 restores the
// initial state with a warning.
// Threads: main thread only.

#include "core/base/InstalledService.h"
#include "core/base/String.h"
#include "engine/animation/BlendTreeControllerCalls.h"
#include "engine/movement/MovementBehavior.h"
#include "engine/movement/VisibilityAgent.h"
#include "engine/physics/PhysicsCharacter.h"

class CBlendTreeController;
class CScriptObject;

// A behaviour that owns the blend-tree controller it spawned for its agent's
// skinned mesh (SpawnBlendTreeController, defined with the factory) and
// deletes it when it goes.
class CBlendTreeOwner
{
public:
    ~CBlendTreeOwner() { SetBlendTree(nullptr); }
    // Asks the factory for the table's tree on the agent's skinned mesh,
    // replacing any earlier one, and tells the agent its updateability may
    // have changed; false without a skinned mesh or a tree.
    bool SpawnBlendTreeController(CMoveAgent& agent, const CScriptObject& table);
    // Takes the controller (replacing and deleting any earlier one).
    void SetBlendTree(CBlendTreeController* controller);

    // What the owning behaviours forward to their controller; false
    // (nothing) without one.
    void ForwardSetBlendTreeActive(CMoveAgent* agent, bool on);
    bool ForwardPlayAnimation(const String& name);
    bool ForwardSetAnimationSet(const String& name);
    bool ForwardStopAnimation(const String& name);
    bool ForwardIsAnimationPlaying(const String& name) const;
    bool ForwardSetAnimationSpeed(const String& name, float speed);
    bool ForwardGetAnimationLength(const String& name, bool real, float& length);
    bool ForwardGetAnimationProgress(const String& name, float& progress);
    bool ForwardPlayCustomAnimationFile(const String& name, float speed, bool loop);

protected:
    CBlendTreeController* m_blendTree = nullptr; // owned
};

// The blend-tree library's SpawnBlendTreeController, installed where that
// library is linked; without it no controller is made.
using TBlendTreeSpawn = bool(CBlendTreeOwner&, CMoveAgent&, const CScriptObject&);
extern constinit TInstalledService<TBlendTreeSpawn> GBlendTreeSpawn;

class CCreatureMoveBehavior : public CMovementBehavior,
                              public CTriggerable,
                              public virtual CPhysicsCharacter::COwner,
                              public CBlendTreeOwner
{
public:
    // Who moves the creature.
    enum eControlState : uint32_t
    {
        CS_STEERING = 0,
        CS_ANIMATION = 1,
        CS_INTERPOLATION = 2,
        CS_PLAYER = 3,
    };
    // Animation-control flags, given by scripts with AnimationControl.
    static constexpr unsigned ACF_STEER_TO_LOCK = 0x01;
    static constexpr unsigned ACF_VERTICAL_MOTION = 0x02;
    static constexpr unsigned ACF_ROOT_ROTATION = 0x04;
    static constexpr unsigned ACF_REPORT_BLOCKED = 0x08;
    static constexpr unsigned ACF_KEYFRAMED = 0x10; // pins the character (64)
    static constexpr unsigned ACF_NO_COLLISION_TEST = 0x20;
    static constexpr unsigned ACF_SET = 0x40;
    static constexpr unsigned ACF_ROOT_POSITION = 0x80; // root motion accumulates into the root

    explicit CCreatureMoveBehavior(CMoveAgent* agent = nullptr, eType type = BASE_CREATURE);
    // A creature the agents manager still holds is unregistered.
    ~CCreatureMoveBehavior() override;

    // --- Physics character ---
    // The character the first attach makes; none here, each concrete
    // creature makes its own.
    virtual CPhysicsCharacter* SpawnPhysicsCharacter() { return nullptr; }
    // Takes the character (replacing and deleting any earlier one).
    void SetPhysicsCharacter(CPhysicsCharacter* character);
    // Each shape is kept, and given to the character when there is one.
    void OnCreateCapsule(unsigned layer, float a, float b, float c, unsigned extra) override;
    void OnCreateCylinder(unsigned layer, float a, float b, float c, unsigned extra) override;
    void OnCreateCandy(unsigned layer, float a, float b, float c, unsigned extra) override;
    void OnClearCollisionShape() override;
    const TDynArray<CCharacterCollisionShapes>& GetCollisionShapes() const { return m_shapes; }
    void SetMass(float mass) override;
    void SetMaxForce(float force) override { m_maxForce = force; }
    float GetMass() const { return m_mass; }
    float GetMaxForce() const { return m_maxForce; }
    // The character's tick, then the agent follows it.
    void PostPhysicsTick() override;
    // What the character tells its owner, as the agent's script events.
    CMoveAgent* GetMoveAgent() const override { return m_agent; }
    void OnHighVelocity(const Vec3& velocity) override;
    void OnFallenFromHeight(float height) override;
    void OnFall() override;
    CPhysicsCharacter* GetPhysicsCharacter() const { return m_character; }
    void Pin(bool on, unsigned short bits) override;
    bool GetPin() override { return m_character && m_character->IsPinned(); }
    unsigned short GetPinned() const { return m_character ? m_character->GetPins() : 0; }
    bool GetKeyframed() const { return m_character && m_character->IsForcedKeyframed(); }
    // The character is keyframed, or animation control keyframes it.
    bool IsKeyframed() const { return GetKeyframed() || (m_animControlFlags & ACF_KEYFRAMED); }
    void SetGhostMode(bool on);
    bool GetGhostMode() const;
    // The force's vector, with the flag and priority, to the character.
    void ApplyForce(const CForceInfo& force, bool set, int priority) override;
    void ZeroVelocity() override;
    // The character's measured velocity (without one, the velocity set).
    Vec3 GetVelocity() const override;
    void SetVelocity(const Vec3& velocity);
    // Whether the character's body overlaps nothing where it stands (true
    // without a character).
    bool CheckIsCapsuleNonColliding() const;
    // Both multipliers are kept; the speed goes to the character.
    void SetMovementSpeed(float speed, float acceleration = 1.0f);
    float GetMovementSpeed() const { return m_movementSpeed; }
    float GetAccelerationMultiplier() const { return m_accelerationMultiplier; }

    // --- Facing and controls ---
    float GetYaw() const override { return m_yaw; }
    // The aim pitch about X after the yaw about Z.
    Quaternion GetYawOrientation() const override;
    Quaternion GetPitchOrientation() const override;
    virtual void SetAimPitch(float pitch) { m_aimPitch = pitch; }
    float GetAimPitch() const { return m_aimPitch; }
    // The movement wanted this tick (local steering force or movement).
    const Vec3& GetControls() const { return m_controls; }
    void ResetControls() override { m_controls = Vec3(0.0f, 0.0f, 0.0f); }

    // --- Control state and saved state ---
    eControlState GetControlState() const { return m_controlState; }
    void SetControlState(eControlState state) { m_controlState = state; }
    unsigned GetAnimationControlFlags() const { return m_animControlFlags; }
    void SetAnimationControlFlags(unsigned flags) { m_animControlFlags = flags; }
    void SetRootPositionAndOrientation(float x, float y, float z, float yaw) override;
    const Vec3& GetRootPosition() const { return m_rootPosition; }
    float GetRootYaw() const { return m_rootYaw; }
    bool IsInterpolatingPosition() const override { return m_controlState == CS_INTERPOLATION; }
    // The target, yaw and time left of a position interpolation.
    void SetInterpolation(const Vec3& target, float yaw, float time);
    const Vec3& GetInterpolationTarget() const { return m_interpolationTarget; }
    float GetInterpolationYaw() const { return m_interpolationYaw; }
    float GetInterpolationTime() const { return m_interpolationTime; }
    // Writes the state as new fields of table; true.
    bool Serialize(CScriptObject& table) const;
    // Restores what table holds; missing keys keep the state; true.
    bool Deserialize(const CScriptObject& table);
    // The state construction gives; the player's is CS_PLAYER.
    virtual eControlState InitialControlState() const { return CS_STEERING; }

    CTriggerable* AsTriggerable() override { return this; }

    // --- Life in the world ---
    // Registers once; later calls do nothing.
    void OnSpawn() override;
    // Makes the character on the first attach and puts it into the physics
    // world; registers again a creature registered before.
    void OnAttach(CWorld* world) override;
    // Takes the character out of the physics world and unregisters a
    // registered creature; it stays marked registered.
    void OnDetach(CWorld* world) override;
    bool IsRegistered() const { return m_registered; }
    // The character moves to the agent, whose position becomes the root.
    void OnSetPosition() override;
    // The yaw becomes the root yaw.
    void OnSetOrientation() override { m_rootYaw = GetYaw(); }
    // The visibility update when due, then the blend tree's.
    void PrePhysicsTick() override;

    // --- Senses ---
    // Either range non-zero sets COLLISION_USE_VISIBILITY (unless the
    // visibility is unlimited); both zero clear it.
    void SetVisibilityRange(float visibility, float hearing);
    // On: the flag clears and the agent perceives every registered creature
    // its masks allow. Off: the flag is set again (not for the player's).
    void SetUnlimitedVisibility(bool on);
    // The next tick updates.
    void ForceUpdateVisibility() { m_visibility.m_nextUpdateTime = 0.0f; }
    void ResetVisibility() { m_visibility.Reset(); }
    void SetVisibilityMask(uint32_t mask) { m_visibility.m_visibilityMask = mask; }
    void SetVisibilityObserveMask(uint32_t mask) { m_visibility.m_observeMask = mask; }
    float GetVisibilityRange() const { return m_visibility.m_visibilityRange; }
    float GetHearingRange() const { return m_visibility.m_hearingRange; }
    CVisibilityAgent& GetVisibilityAgent() { return m_visibility; }
    const CVisibilityAgent& GetVisibilityAgent() const { return m_visibility; }

    // --- Animation: each goes to the controller; false (nothing, the empty
    // string) without one ---
    // The factory's tree for the agent's skinned mesh; false without one.
    bool SpawnBlendTreeController(const CScriptObject& table) override;
    using CBlendTreeOwner::SpawnBlendTreeController;
    // The table's bone constraints on the agent's skinned mesh.
    bool AcquireSkeletonConstraints(const CScriptObject& table) override;
    CBlendTreeController* GetBlendTreeController() override { return m_blendTree; }
    // The skeleton runs its tree or not, and the entity's tick follows.
    void SetBlendTreeActive(bool on) override;
    bool PlayAnimation(const String& name) override;
    // Sets the master weight, then plays the animation.
    bool PlayBlendedAnimation(const String& name, unsigned index, float value) override;
    // The complex slot's weight (10), set even when the play fails.
    bool PlayComplexAnimation(const String& name, float value) override
    {
        return PlayBlendedAnimation(name, ComplexWeight, value);
    }
    void SetMasterWeight(unsigned index, float value) override;
    // A turn on the turn slot's weight (9).
    bool BlendedTurn(float angle) override;
    void OverrideAnimationSpeed(float speed);
    void OverrideAnimationWeight(float weight) { SetMasterWeight(ComplexWeight, weight); }
    bool SetAnimationSet(const String& name) override;
    String GetCurrentAnimationSet() const override;
    bool StopAnimation(const String& name) override;
    bool SetCurrentAnimSpeed(float speed) override;
    // Offers (CUSTOM, name) to the controller; whether it took it.
    bool DoCustomAnimationEvent(const String& name) override;
    bool IsAnimationPlaying(const String& name) const override;
    bool SetAnimationSpeed(const String& name, float speed) override;
    bool SetPose(const String& name) override;
    bool GetAnimationTransposition(const String& name, Vec3& translation) override;
    bool GetAnimationLength(const String& name, float& length) override;
    bool GetAnimationLength_R(const String& name, float& length) override;
    bool GetAnimationProgress(const String& name, float& progress) override;
    bool PlayCustomAnimationFile(const String& name, float speed, bool loop) override;
    // Scales the turning rate; 1 is normal.
    virtual void SetTurningRateMultiplier(float multiplier) { m_turningRateMultiplier = multiplier; }
    float GetTurningRateMultiplier() const { return m_turningRateMultiplier; }

protected:
    static constexpr unsigned TurnWeight = 9;     // NPC_TURN
    static constexpr unsigned ComplexWeight = 10; // NPC_COMPLEX

    // The root position and yaw the character follows under animation.
    void SetRoot(const Vec3& position, float yaw)
    {
        m_rootPosition = position;
        m_rootYaw = yaw;
    }
    bool IsRootPositionSet() const { return m_rootPositionSet; }
    void ClearRootPositionSet() { m_rootPositionSet = false; }
    // Time left of the interpolation.
    void SetInterpolationTime(float time) { m_interpolationTime = time; }

    float m_yaw = 0.0f;      // radians about Z
    float m_aimPitch = 0.0f; // radians
    Vec3 m_controls{0.0f, 0.0f, 0.0f};

private:
    void AddShape(uint32_t kind, unsigned layer, float a, float b, float c, unsigned extra);

    CPhysicsCharacter* m_character = nullptr; // owned
    TDynArray<CCharacterCollisionShapes> m_shapes;
    float m_mass = 1.0f;
    float m_maxForce = 10000.0f;
    eControlState m_controlState = CS_STEERING;
    unsigned m_animControlFlags = 0;
    Vec3 m_rootPosition{0.0f, 0.0f, 0.0f};
    float m_rootYaw = 0.0f;
    Vec3 m_interpolationTarget{0.0f, 0.0f, 0.0f};
    float m_interpolationYaw = 0.0f;
    float m_interpolationTime = 0.0f;
    bool m_rootPositionSet = false;
    CVisibilityAgent m_visibility;
    Vec3 m_velocity{0.0f, 0.0f, 0.0f};
    float m_movementSpeed = 1.0f;
    float m_accelerationMultiplier = 1.0f;
    float m_turningRateMultiplier = 1.0f;
    bool m_registered = false;
};
