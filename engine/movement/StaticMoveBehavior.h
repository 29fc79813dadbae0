#pragma once
// The behaviours of agents that do not walk: CStaticMoveBehavior never moves
// by itself and is never ticked; CStaticAnimableBehavior is animated by the
// blend-tree controller it owns, ticked while the controller asks to be
// updated (each tick updates it, and a controller that no longer asks takes
// the agent off the world's ticked agents); CAnimableBehaviorWithCol is the
// same with collision (an animated obstacle that explosions push), its type
// read as the static animable's.
//
// Failure: none; without a controller the animable behaviour is not ticked.
// Threads: main thread only.

#include "engine/movement/CreatureMoveBehavior.h"
#include "engine/movement/MovementBehavior.h"

class CStaticMoveBehavior : public CMovementBehavior
{
public:
    using CMovementBehavior::CMovementBehavior;
    bool GetIsUpdateable() const override { return false; }
};

class CStaticAnimableBehavior : public CStaticMoveBehavior, public CBlendTreeOwner
{
public:
    explicit CStaticAnimableBehavior(CMoveAgent* agent = nullptr)
        : CStaticMoveBehavior(agent, STATIC_ANIMABLE)
    {
    }
    using CBlendTreeOwner::SpawnBlendTreeController;
    // The factory's tree for the agent's skinned mesh; false without one.
    bool SpawnBlendTreeController(const CScriptObject& table) override
    {
        return m_agent && GBlendTreeSpawn.Get()(*this, *m_agent, table);
    }
    CBlendTreeController* GetBlendTreeController() override { return m_blendTree; }
    // Animation goes to the controller, as a creature's does.
    void SetBlendTreeActive(bool on) override { ForwardSetBlendTreeActive(m_agent, on); }
    bool PlayAnimation(const String& name) override { return ForwardPlayAnimation(name); }
    bool SetAnimationSet(const String& name) override { return ForwardSetAnimationSet(name); }
    bool StopAnimation(const String& name) override { return ForwardStopAnimation(name); }
    bool IsAnimationPlaying(const String& name) const override { return ForwardIsAnimationPlaying(name); }
    bool SetAnimationSpeed(const String& name, float speed) override { return ForwardSetAnimationSpeed(name, speed); }
    bool GetAnimationLength(const String& name, float& length) override
    {
        return ForwardGetAnimationLength(name, false, length);
    }
    bool GetAnimationProgress(const String& name, float& progress) override
    {
        return ForwardGetAnimationProgress(name, progress);
    }
    bool PlayCustomAnimationFile(const String& name, float speed, bool loop) override
    {
        return ForwardPlayCustomAnimationFile(name, speed, loop);
    }
    bool GetIsUpdateable() const override
    {
        return m_blendTree && GBlendTreeControllerCalls.Get().IsUpdateable(*m_blendTree);
    }
    void PrePhysicsTick() override;
};

class CAnimableBehaviorWithCol : public CStaticAnimableBehavior
{
public:
    using CStaticAnimableBehavior::CStaticAnimableBehavior;
    unsigned GetCollisionFlags() const override { return 0x4100; }
};
