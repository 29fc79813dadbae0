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
// Failure: none; without a controller the animation calls answer false.
// Threads: main thread only.

#include "core/base/String.h"
#include "engine/animation/BlendTreeControllerCalls.h"
#include "engine/movement/MovementBehavior.h"
#include "engine/movement/VisibilityAgent.h"

class CBlendTreeController;

// A behaviour that owns the blend-tree controller it spawned for its agent's
// skinned mesh (SpawnBlendTreeController, defined with the factory) and
// deletes it when it goes.
class CBlendTreeOwner
{
public:
    ~CBlendTreeOwner() { SetBlendTree(nullptr); }
    // Asks the factory for the table's tree on the agent's skinned mesh,
    // replacing any earlier one; false without a skinned mesh or a tree.
    bool SpawnBlendTreeController(CMoveAgent& agent, const CScriptObject& table);
    // Takes the controller (replacing and deleting any earlier one).
    void SetBlendTree(CBlendTreeController* controller);

protected:
    CBlendTreeController* m_blendTree = nullptr; // owned
};

class CCreatureMoveBehavior : public CMovementBehavior, public CTriggerable, public CBlendTreeOwner
{
public:
    explicit CCreatureMoveBehavior(CMoveAgent* agent = nullptr, eType type = BASE_CREATURE)
        : CMovementBehavior(agent, type)
        , m_visibility(agent)
    {
    }
    // A creature the agents manager still holds is unregistered.
    ~CCreatureMoveBehavior() override;

    using CBlendTreeOwner::SpawnBlendTreeController;
    using CMovementBehavior::SpawnBlendTreeController;
    CTriggerable* AsTriggerable() override { return this; }
    CBlendTreeController* GetBlendTreeController() override { return m_blendTree; }

    // --- Life in the world ---
    // Registers once; later calls do nothing.
    void OnSpawn() override;
    // Registers again a creature registered before.
    void OnAttach(CWorld* world) override;
    // Unregisters a registered creature; it stays marked registered.
    void OnDetach(CWorld* world) override;
    bool IsRegistered() const { return m_registered; }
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
    CVisibilityAgent m_visibility;
    Vec3 m_velocity{0.0f, 0.0f, 0.0f};
    float m_movementSpeed = 1.0f;
    float m_turningRateMultiplier = 1.0f;
    bool m_registered = false;
};
