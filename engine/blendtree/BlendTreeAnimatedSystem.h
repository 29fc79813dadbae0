#pragma once
// The animated-system blend tree: a simplified tree that animates a physics
// system. Its controller keeps the list of running animations, one key
// (machine id << 16 | state index) per state that is not its machine's
// default state, from the state's entry to its exit, or, for an animation
// that does not loop, to that animation's end. The physics system's
// animation is switched on when the list stops being empty and off when it
// empties again; the custom animation slot takes part the same way. The
// list is part of the saved state.
//
// Failure: stopping a key that is not in the list does nothing. A tree
// without a physics system controller keeps its list and switches nothing.
// A saved list is read inside its own chunk (bounded by it); a chunk that
// is not there leaves the list as it was.
//
// Threads: main thread only, as the controller.

#include "core/base/DynArray.h"
#include "core/base/InstalledService.h"
#include "core/base/String.h"
#include "engine/blendtree/BlendTreeFSM.h"
#include "engine/blendtree/BlendTreeSimplified.h"

#include <cstdint>

class CPhysicsSystemController;

// What the animated-system tree asks of its physics system controller:
// switch the controller's animation data on or off. The physics systems'
// library, above this one, installs it; until then nothing is switched.
class IAnimatedSystemAnimation
{
public:
    virtual void EnableAnimation(CPhysicsSystemController& controller, bool on) = 0;

protected:
    ~IAnimatedSystemAnimation() = default;
};
class CNoAnimatedSystemAnimation final : public IAnimatedSystemAnimation
{
public:
    void EnableAnimation(CPhysicsSystemController&, bool) override {}
};
extern constinit TInstalledService<IAnimatedSystemAnimation> GAnimatedSystemAnimation;

class CAnimatedSystemBlendTreeControllerDefinition : public CSimplifiedBlendTreeControllerDefinition
{
public:
    // On entry of a state that is not its machine's default, its key joins
    // the list; on exit it leaves.
    class CustomAnimationHandler : public CBlendTreeFSMState::GlobalHandler
    {
    public:
        void StateInit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;
        void StateExit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;
    };
    // The key of the machine's current state leaves the list (its one-shot
    // animation has ended while the state stays current); a looping custom
    // animation keeps its key.
    class CustomAnimationEndSignal : public CBlendTreeFSMState::GlobalSignal
    {
    public:
        void DoSignal(CBlendTreeFSM* fsm) override;
    };

    static CustomAnimationHandler s_cAnimHandler;
    static CustomAnimationEndSignal s_cAnimEndSignal;

protected:
    void InternalReadAnimation(const CScriptObject& table, CBlendTreeFSMState::Handler*& handler) override;
    CBlendTreeFSMState::Handler* GetCustomAnimationSlotHandler() override;
    CBlendTreeFSMState::Signal* GetCustomAnimationSlotSignal() override;
    // A state whose animation does not loop ends its key on the animation's
    // finish: a transition to itself on that event carries the end signal.
    void ReadCustomAnimationTransitions(const String& name, const CScriptObject& entry, CBlendTreeFSMDefinition* fsm,
                                        float blendTime) override;
};

class CAnimatedSystemBlendTreeController : public CSimplifiedBlendTreeController
{
public:
    CAnimatedSystemBlendTreeController(CMoveAgent& agent, const CBlendTreeControllerDefinition& definition);

    // A chunk holding the running list, then the base controller's state.
    void SerializeState(BinarySerialization::CSerializationBuffer& buffer) const override;
    // A saved list that is not empty switches the animation on.
    void DeserializeState(const BinarySerialization::CDeserializationBuffer& buffer) override;

    // The first key on an empty list switches the animation on; a key
    // already there is not added again. Stopping the last key switches it
    // off; a key not in the list changes nothing.
    void AnimationRun(int machine, int state);
    void AnimationStop(int machine, int state);
    static uint32_t RunningKey(int machine, int state) { return (uint32_t(machine) << 16) | uint32_t(state); }
    const TDynArray<uint32_t>& GetRunningAnimations() const { return m_running; }

    // Set by the physics animation data once the factory has made the tree.
    void SetPhysicsSystemController(CPhysicsSystemController* controller) { m_physicsSystemController = controller; }
    CPhysicsSystemController* GetPhysicsSystemController() const { return m_physicsSystemController; }

private:
    void EnableAnimation(bool on) const;

    TDynArray<uint32_t> m_running;
    CPhysicsSystemController* m_physicsSystemController = nullptr; // not owned
};
