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
// It also holds the physics character once one is given, its control state
// and the saved state as fields of a script table.
//
// Failure: none; without a controller the animation calls answer false,
// without a physics character the pin, ghost and velocity calls do nothing
// and answer neutrally. A saved control state outside 0..3 restores the
// initial state with a warning.
// Threads: main thread only.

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

protected:
    CBlendTreeController* m_blendTree = nullptr; // owned
};

class CCreatureMoveBehavior : public CMovementBehavior, public CTriggerable, public CBlendTreeOwner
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
    // Animation-control flag: root motion accumulates into the root position.
    static constexpr unsigned ACF_ROOT_POSITION = 0x80;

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
    virtual void OnHighVelocity(const Vec3& velocity);
    virtual void OnFallenFromHeight(float height);
    virtual void OnFall();
    CPhysicsCharacter* GetPhysicsCharacter() const { return m_character; }
    void Pin(bool on, unsigned short bits) override;
    bool GetPin() override { return m_character && m_character->IsPinned(); }
    unsigned short GetPinned() const { return m_character ? m_character->GetPins() : 0; }
    void SetGhostMode(bool on);
    bool GetGhostMode() const;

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

    using CBlendTreeOwner::SpawnBlendTreeController;
    using CMovementBehavior::SpawnBlendTreeController;
    CTriggerable* AsTriggerable() override { return this; }
    CBlendTreeController* GetBlendTreeController() override { return m_blendTree; }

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

    // --- Animation ---
    // Velocity as the movement sets it (tests too).
    Vec3 GetVelocity() const override { return m_velocity; }
    void SetVelocity(const Vec3& velocity) { m_velocity = velocity; }
    // Offers (CUSTOM, name) to the controller.
    bool DoCustomAnimationEvent(const String& name) override;
    // Sets the master weight, then plays the animation.
    bool PlayBlendedAnimation(const String& name, unsigned index, float value) override;
    // The complex slot's weight (10).
    bool PlayComplexAnimation(const String& name, float value) override
    {
        return PlayBlendedAnimation(name, 10, value);
    }
    // The speed the creature moves at now, as its movement sets it.
    void SetMovementSpeed(float speed) { m_movementSpeed = speed; }
    float GetMovementSpeed() const { return m_movementSpeed; }
    // Scales the turning rate; 1 is normal.
    virtual void SetTurningRateMultiplier(float multiplier) { m_turningRateMultiplier = multiplier; }
    float GetTurningRateMultiplier() const { return m_turningRateMultiplier; }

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
    float m_turningRateMultiplier = 1.0f;
    bool m_registered = false;
};
