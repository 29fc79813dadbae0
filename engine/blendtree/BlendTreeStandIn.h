#pragma once
// Stand-in for the blend trees until they are built: the blend-tree
// controller, the animated-system tree and the blend-tree factory, under the
// real names and interfaces. A controller spawns no node tree.
//
// A controller initialises its skeleton as the real ones do: no master
// weights, an empty blend standing for the spawned tree under the root (so
// the tree is active and the skeleton's clock moves), and itself recorded as
// the skeleton's controller (not owned). The factory initialises every
// controller it makes.
//
// The controller keeps the names of the animations it is asked to play
// (each with its speed) until they are stopped; lengths and progress are
// unknown (false). It records what the animated skeleton and its leaves tell
// it: finished animations (their ids, in order), and the calls of the saved
// state (it writes nothing, reads nothing, and its checksum is 0). The
// animated-system tree also switches its physics system controller's
// animation on with the first animation and off with the last (through the
// interface the physics systems' library installs, GAnimatedSystemAnimation).
//
// What the blend-tree state machines ask of their controller is here as the
// real controller does it: the state machines and custom handlers by id
// (machines 0, 1, ...; handlers with the top bit set) in two active lists,
// events offered to every active machine from the head of its list, then to
// every active handler; the animation speed; private values; the timed-event
// heap, run by Update once the game clock (AnimationHost) reaches an entry;
// the agent and the skeleton. The machines come from the blend trees'
// library above this one, which wraps each in an IBlendTreeFSMEntry; the
// controller owns the entries and the handlers it is given. Played and
// stopped names and finished animations are also offered to the machines as
// PLAY, STOP and ANIM_FINISHED events. The custom animation slot is a node a
// caller sets; custom animation files are recorded with their arguments.
//
// Threads: main thread only.

#include "core/base/DynArray.h"
#include "core/base/Heap.h"
#include "core/base/String.h"
#include "core/log/StandInCalls.h"
#include "engine/blendtree/BlendTreeEvent.h"

#include <cstdint>

class CAnimAnimatedSkeleton;
class CAnimNodeAnimationSlot;
class CCreatureBlendTreeController;
class CMoveAgent;
class CPhysicsSystemController;
class CScriptObject;
namespace BinarySerialization
{
class CDeserializationBuffer;
class CSerializationBuffer;
} // namespace BinarySerialization

// The blend-tree class bits of a definition's integer "Class".
enum class EBlendTreeClasses : int
{
    SIMPLIFIED = 16,
    ANIMATED_SYSTEM = 48,
    STATIONARY_GUN = 272,
    CUTSCENE = 2064,
};

// One state machine of a controller as the stand-in reaches it; the blend
// trees' library implements it over its CBlendTreeFSM.
class IBlendTreeFSMEntry
{
public:
    virtual ~IBlendTreeFSMEntry() = default;
    virtual bool IsActive() const = 0;
    virtual bool OnEvent(const CBlendTreeEvent& event, bool force) = 0;
    virtual void OnActivate() = 0;
    virtual void OnDeactivate() = 0;
};

class CBlendTreeController;

// A controller's instance of a custom event handler: it receives the events
// the active machines receive while it is active. The base takes none.
class CBlendTreeCustomEventHandler
{
public:
    explicit CBlendTreeCustomEventHandler(CBlendTreeController* controller)
        : m_controller(controller)
    {
    }
    virtual ~CBlendTreeCustomEventHandler() = default;
    virtual bool OnEvent(const CBlendTreeEvent&, bool) { return false; }
    virtual void OnActivate() { m_active = true; }
    virtual void OnDeactivate() { m_active = false; }

    bool IsActive() const { return m_active; }
    CBlendTreeController* GetController() const { return m_controller; }

protected:
    CBlendTreeController* m_controller;
    bool m_active = false;
};

class CBlendTreeController
{
public:
    // An event the controller runs once the game clock reaches its time.
    // The heap owns it and deletes it after it has run, unless it is global
    // (its owner keeps it and may push it again).
    class CTimedEvent
    {
    public:
        virtual void DoEvent(CBlendTreeController& controller) = 0;
        virtual bool IsGlobal() const { return false; }
        virtual ~CTimedEvent() = default;
    };
    class CGlobalEvent : public CTimedEvent
    {
    public:
        bool IsGlobal() const override { return true; }
    };
    // Ordered by due time only.
    struct CEventHeapElem
    {
        float m_time; // game time, seconds
        CTimedEvent* m_event;
        bool operator<(const CEventHeapElem& other) const { return m_time < other.m_time; }
    };
    // One PlayCustomAnimationFile call.
    struct SCustomAnimationCall
    {
        String m_name;
        float m_blendTime;
        bool m_loop;
        bool m_cachedOnly;
    };

    // Both install the skeleton's calls (GBlendTreeControllerCalls).
    CBlendTreeController();
    explicit CBlendTreeController(CMoveAgent& agent);
    // Deletes the machines' entries, the handlers and the pending events
    // that are not global, without running them.
    virtual ~CBlendTreeController();
    CBlendTreeController(const CBlendTreeController&) = delete;
    CBlendTreeController& operator=(const CBlendTreeController&) = delete;

    CMoveAgent* GetAgent() const { return m_agent; }

    // --- State machines and custom handlers ---
    // Takes the entry; its id is the number of machines before.
    int AddFSM(IBlendTreeFSMEntry* fsm);
    // Takes the handler; its id is its index with the top bit set.
    int AddEventHandler(CBlendTreeCustomEventHandler* handler);
    // Ids are not checked. Activation puts an inactive machine or handler at
    // the head of its active list and calls its OnActivate; deactivation
    // unlinks an active one and calls its OnDeactivate.
    void ActivateFSM(int id);
    void DeactivateFSM(int id);
    // Ids with the top bit set name handlers, the others machines.
    void ActivateEventHandler(int id);
    void DeactivateEventHandler(int id);
    // Every active machine from the head, then every active handler, gets
    // the event (not forced); true when one of them took it. Entries
    // activated during the walk do not get it; deactivated ones keep their
    // links, so the walk goes on past them.
    bool OnEvent(const CBlendTreeEvent& event);

    // --- Speed, private values, timed events ---
    float GetSpeed() const { return m_speed; }
    // A new speed goes to every playing animation of the skeleton's tree.
    void OverwriteSpeed(float speed);
    // The new value's index.
    int AddPrivateValue(float value);
    void SetPrivateValue(int index, float value) { m_privateValues[uint32_t(index)] = value; }
    float GetPrivateValue(int index) const { return m_privateValues[uint32_t(index)]; }
    // Due at the game time plus delay.
    void AddTimedEvent(float delay, CTimedEvent* event);
    // Runs the due events, the earliest first (also those they push that are
    // already due).
    void UpdateHeapEvents();
    const THeap<CEventHeapElem>& GetTimedEvents() const { return m_heap; }

    // --- Custom animation slot ---
    CAnimNodeAnimationSlot* GetAnimationSlot() { return m_animationSlot; }
    const CAnimNodeAnimationSlot* GetAnimationSlot() const { return m_animationSlot; }
    void SetAnimationSlot(CAnimNodeAnimationSlot* slot) { m_animationSlot = slot; }
    // The blend time of the last PlayCustomAnimationFile.
    float GetCustomBlendTime() const { return m_customBlendTime; }
    const TDynArray<SCustomAnimationCall>& GetCustomAnimationCalls() const { return m_customAnimationCalls; }

    // False (nothing changed) for a null skeleton.
    virtual bool Initialize(CAnimAnimatedSkeleton* skeleton, unsigned entityId);
    virtual unsigned GetMasterWeightsCount() const { return 0; }
    CAnimAnimatedSkeleton* GetSkeleton() const { return m_skeleton; }

    // The due timed events.
    virtual void Update()
    {
        GStandInCalls.Record("CBlendTreeController::Update");
        UpdateHeapEvents();
    }
    virtual bool IsUpdateable() const { return true; }
    // The creature trees' controller; no stood-in controller is one.
    virtual CCreatureBlendTreeController* AsCreatureBlendTreeController() { return nullptr; }
    // Keeps the name and offers (PLAY, name); true.
    virtual bool PlayAnimation(const String& name);
    // A custom animation file: recorded, running until StopCustomAnimation.
    virtual bool PlayCustomAnimationFile(const String& name, float blendTime, bool loop, bool cachedOnly);
    // Drops the name and offers (STOP, name).
    virtual void StopAnimation(const String& name);
    virtual void StopCustomAnimation() { m_customAnimationRunning = false; }
    // A leaf with that finish id ended a loop while weighted: recorded and
    // offered as (ANIM_FINISHED, id).
    virtual void OnAnimationFinished(int id)
    {
        GStandInCalls.Record("CBlendTreeController::OnAnimationFinished");
        m_finishedIds.PushBack(id);
        OnEvent(CBlendTreeEvent(CBlendTreeEvent::ANIM_FINISHED, uint32_t(id)));
    }
    // The saved state: recorded, nothing written or read.
    virtual void SerializeState(BinarySerialization::CSerializationBuffer&) const
    {
        GStandInCalls.Record("CBlendTreeController::SerializeState");
    }
    virtual void DeserializeState(const BinarySerialization::CDeserializationBuffer&)
    {
        GStandInCalls.Record("CBlendTreeController::DeserializeState");
    }
    virtual uint32_t CalculateChecksum() const
    {
        GStandInCalls.Record("CBlendTreeController::CalculateChecksum");
        return 0;
    }

    bool IsAnimationPlaying(const String& name) const { return Find(name) >= 0; }
    // False for an animation that is not playing.
    bool SetAnimationSpeed(const String& name, float speed);
    float GetAnimationSpeed(const String& name) const;
    // The stand-in has no animation data: always false.
    bool GetAnimationLength(const String& name, float& length) const;
    bool GetAnimationProgress(const String& name, float& progress) const;
    int GetRunningCount() const { return static_cast<int>(m_running.Count()); }
    // The ids OnAnimationFinished received, in order.
    const TDynArray<int>& GetFinishedIds() const { return m_finishedIds; }

    // The animated-system tree's controller, set by the controller.
    void SetPhysicsSystemController(CPhysicsSystemController* controller) { m_physicsSystemController = controller; }
    CPhysicsSystemController* GetPhysicsSystemController() const { return m_physicsSystemController; }

    bool m_customAnimationRunning = false;

protected:
    struct SRunning
    {
        String m_name;
        float m_speed = 1.0f;
    };
    int Find(const String& name) const;

    // An active list's links, through the entries' indexes (-1: none).
    struct SLinks
    {
        int m_next = -1;
        int m_previous = -1;
    };
    struct SFSMRecord
    {
        IBlendTreeFSMEntry* m_instance;
        SLinks m_links;
    };
    struct SHandlerRecord
    {
        CBlendTreeCustomEventHandler* m_instance;
        SLinks m_links;
    };
    template <class TRecord>
    static void Link(TDynArray<TRecord>& records, int& head, int index);
    template <class TRecord>
    static void Unlink(TDynArray<TRecord>& records, int& head, int index);

    CMoveAgent* m_agent = nullptr;
    CAnimAnimatedSkeleton* m_skeleton = nullptr;
    THeap<CEventHeapElem> m_heap; // the earliest due time on top
    TDynArray<SFSMRecord> m_fsms;
    int m_activeFSMs = -1; // head of the active machines
    TDynArray<SHandlerRecord> m_handlers;
    int m_activeHandlers = -1;
    float m_speed = 1.0f;
    float m_customBlendTime = 0.0f;
    TDynArray<float> m_privateValues;
    CAnimNodeAnimationSlot* m_animationSlot = nullptr;
    TDynArray<SCustomAnimationCall> m_customAnimationCalls;
    TDynArray<SRunning> m_running;
    TDynArray<int> m_finishedIds;
    CPhysicsSystemController* m_physicsSystemController = nullptr;
};

// What the animated-system blend tree asks of its controller: switch the
// controller's animation data on or off. The physics systems' library, above
// this one, installs it.
class IAnimatedSystemAnimation
{
public:
    virtual void EnableAnimation(CPhysicsSystemController& controller, bool on) = 0;

protected:
    ~IAnimatedSystemAnimation() = default;
};
inline IAnimatedSystemAnimation* GAnimatedSystemAnimation = nullptr;

// The blend tree of an animated physics system: the first animation started
// on an empty list switches the controller's animation on, the stop that
// empties the list (or the end of a custom animation that leaves it empty)
// switches it off.
class CAnimatedSystemBlendTreeController : public CBlendTreeController
{
public:
    bool PlayAnimation(const String& name) override;
    bool PlayCustomAnimationFile(const String& name, float blendTime, bool loop, bool cachedOnly) override;
    void StopAnimation(const String& name) override;
    void StopCustomAnimation() override;

private:
    void Enable(bool on) const;
};

class CBlendTreeFactory
{
public:
    static void Init() {}
    static void Shutdown() {}
    // The tree of the definition's "Class", initialised on the skeleton: the
    // animated-system tree for ANIMATED_SYSTEM, a plain tree for another
    // class with bit 16 or 32; null (logged) for any other class or without
    // a skeleton.
    CBlendTreeController* CreateBlendTree(CMoveAgent* agent, CAnimAnimatedSkeleton* skeleton,
                                          const CScriptObject& definition);
};
inline CBlendTreeFactory GBlendTreeFactory;
