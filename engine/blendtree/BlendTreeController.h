#pragma once
// CBlendTreeController: the run-time blend tree of one actor. Made from a
// shared definition for an agent whose skinned entity it animates, it
// spawns the definition's node tree into the entity's skeleton, owns one
// state machine per machine definition and one custom event handler per
// handler definition, and keeps the actor's input properties, private
// values and timed events. Gameplay code and scripts steer it with named
// events (play, stop, animation set, pose, turn), speeds and master
// weights; leaves report finished animations to it; movement code reads
// the root motion of its animations through it. Per-actor controllers
// derive from it and override the virtual operations.
//
// Per frame the owner calls Update: input properties that are still moving
// step toward their targets at their rates (game time) and hand the value
// to their updaters, then the due timed events run, earliest first.
//
// Events go to every active state machine from the head of its list, then
// to every active handler, whatever the earlier ones answered; true when
// one of them took it. A machine activated during the walk goes to the head
// and misses the event; one deactivated during the walk keeps its links.
//
// Failure: Initialize() without a skinned entity logs and spawns nothing.
// Names nobody has give -1 or false, leaving outputs untouched. Ids and
// indexes out of range (activation, input properties, private values,
// master weights) are logged and ignored: scripts reach some of them.
//
// Threads: one thread at a time, the one that ticks the agent; no locks.
// All times come from the game clock (AnimationHost).

#include "core/base/DynArray.h"
#include "core/base/Heap.h"
#include "core/base/String.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "engine/blendtree/BlendTreeControllerDefinition.h"
#include "engine/blendtree/BlendTreeEvent.h"

#include <cstdint>

class CAnimAnimatedSkeleton;
class CAnimNode;
class CAnimNodeAnimation;
class CAnimNodeAnimationSlot;
class CAnimNodeSelect;
class CBlendTreeCustomEventHandler;
class CBlendTreeFSM;
class CCreatureBlendTreeController;
class CMoveAgent;
namespace BinarySerialization
{
class CDeserializationBuffer;
class CSerializationBuffer;
} // namespace BinarySerialization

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

    // One input property: moves from its current value toward its target at
    // its rate; kinds 0 and 1 use the first component only.
    struct CInputProperty
    {
        CInputProperty(const CBlendTreeControllerDefinition::CInputPropertyDef& definition, float initial);

        uint32_t m_kind;
        float m_rate; // per second of game time
        CBlendTreeControllerDefinition::CInputPropertyDef::TFloatUpdater m_floatUpdater;
        CBlendTreeControllerDefinition::CInputPropertyDef::TVectorUpdater m_vectorUpdater;
        Vec2 m_current;
        Vec2 m_target;
    };

    // Stores agent and definition, copies the definition's private values
    // and counts itself in the definition's instances.
    CBlendTreeController(CMoveAgent& agent, const CBlendTreeControllerDefinition& definition);
    // Deletes the machines and handlers and the pending events that are not
    // global, without running them; the last controller of a definition the
    // factory let go of deletes the definition too.
    virtual ~CBlendTreeController();
    CBlendTreeController(const CBlendTreeController&) = delete;
    CBlendTreeController& operator=(const CBlendTreeController&) = delete;

    // Initialises on the agent's entity, which must be a skinned mesh
    // (logged otherwise); then the entity joins the pre-tick list.
    bool Initialize();

    // --- The virtual operations, in this order ---
    // Spawns the tree under the skeleton's root, makes the machines and
    // handlers, activates those active at start and records itself as the
    // skeleton's controller (not owned).
    virtual bool Initialize(CAnimAnimatedSkeleton* skeleton, unsigned entityId);
    // The moving input properties, then the due timed events.
    virtual void Update();
    // Whether the owner should tick the agent for this controller alone.
    virtual bool IsUpdateable() const { return false; }
    virtual unsigned GetMasterWeightsCount() const { return 0; }
    // Dispatches (SET_ANIMSET, name).
    virtual bool SetAnimationSet(const String& name);
    virtual const String& GetCurrentAnimationSet() const;
    // Dispatches (POSE, name).
    virtual bool SetPose(const String& name);
    virtual bool GetAnimationTransposition(const String& name, Vec3& translation);
    // The duration of the current state's or custom animation of that name.
    virtual bool GetAnimationLength(const String& name, float& length) const;
    // The duration of the first state of that name of any machine.
    virtual bool GetAnimationLength_R(const String& name, float& length) const;
    virtual bool GetAnimationProgress(const String& name, float& progress) const;
    // Loads the file into the other custom slot and selects its state; a
    // file that cannot be loaded changes nothing (false).
    virtual bool PlayCustomAnimationFile(const String& file, float blendTime, bool loop, bool cachedOnly);
    virtual CCreatureBlendTreeController* AsCreatureBlendTreeController() { return nullptr; }
    // The saved state, one chunk: speed, slot, the machines' and handlers'
    // chunks by name, input properties, moving list, private values. Saved
    // files are outside input: every read stays inside its chunk; machines
    // and handlers are matched by name whatever their number, properties
    // and private values by position (a differing count or kind keeps the
    // values); the moving list keeps property indexes once each. Restored
    // machines and handlers join or leave their lists without their
    // activation calls. The checksum describes which states the active
    // machines are in.
    virtual void SerializeState(BinarySerialization::CSerializationBuffer& buffer) const;
    virtual void DeserializeState(const BinarySerialization::CDeserializationBuffer& buffer);
    virtual uint32_t CalculateChecksum() const;
    // Derived controllers look up the nodes they need by node id here.
    virtual void ReadIdentyficableNodes(CBlendTreeControllerDefinition::CSpawnContext context);

    // The updater of a scalar input property that writes its value into
    // master weight N.
    template <unsigned N>
    static void BasicPropertyUpdater(CBlendTreeController& controller, float value)
    {
        controller.SetMasterWeight(N, value);
    }
    // Master weights 0-7, the eight movement directions clockwise from
    // forward, from a movement vector (x across, y forward): forward alone
    // up to a length of 0.01, else the two directions enclosing the vector
    // share 1 linearly across their 45 degrees.
    void SetDirectionMasterWeights(const Vec2& movement);

    // --- Per frame ---
    void UpdateInputProperties();
    // Only the timed events of Update.
    void UpdateHeapEvents();
    // Due at the game time plus delay; the heap takes the event.
    void AddTimedEvent(float delay, CTimedEvent* event);
    const THeap<CEventHeapElem>& GetTimedEvents() const { return m_timedEvents; }
    void SetInputProperty(unsigned index, float value);
    void SetInputProperty(unsigned index, const Vec2& value);

    // --- Activation: machines by id; handlers by id with bit 31 set ---
    void ActivateFSM(int id);
    void DeactivateFSM(int id);
    void ActivateEventHandler(int id);
    void DeactivateEventHandler(int id);
    // The index of the machine or handler of that name, -1 if none; handler
    // ids come without bit 31.
    int GetFSMId(const String& name) const;
    int GetHandlerId(const String& name) const;
    CBlendTreeFSM* GetFSM(int id) const;
    CBlendTreeCustomEventHandler* GetEventHandler(int id) const;

    // --- Events ---
    bool OnEvent(const CBlendTreeEvent& event);
    void OnAnimationFinished(int nodeId);
    bool PlayAnimation(const String& name);
    bool StopAnimation(const String& name);
    bool StrictTurn(int id);
    // Writes the turn into the master weight (±90..±180 degrees map to
    // ±2..±3) and dispatches (TURN, "BlendedTurn").
    bool BlendedTurn(unsigned masterWeight, float degrees);

    // --- Speeds and weights ---
    float GetSpeed() const { return m_speed; }
    // A new speed goes to every playing animation of the tree.
    void OverwriteSpeed(float speed);
    void SetMasterWeight(unsigned index, float value);
    bool SetAnimationSpeed(const String& name, float speed);

    // --- Queries by animation name ---
    bool IsAnimationPlaying(const String& name) const;
    // The select node of the first active machine whose state is not
    // "Default"; null when every one is.
    CAnimNodeSelect* GetCurrentAnimation();

    // --- Custom animation slot ---
    CAnimNodeAnimationSlot* GetAnimationSlot();
    const CAnimNodeAnimationSlot* GetAnimationSlot() const;
    String GetSlotAnimationName() const;
    float GetSlotAnimationLength() const;
    // The blend time of the last PlayCustomAnimationFile.
    float GetCustomBlendTime() const { return m_customBlendTime; }
    uint32_t GetActiveSlot() const { return m_activeSlot; }

    // --- Private values ---
    void SetPrivateValue(int index, float value);
    float GetPrivateValue(int index) const;
    // The first value of that name, -1 if none.
    int GetPrivateValueId(const String& name) const;

    // --- Root motion: of the motion node's animation alone when it is set,
    // else of the whole skeleton (scaled by its root-motion scale) ---
    void GetAnimationControlDelta(float dt, Vec3& translation) const;
    void GetAnimationControlDelta(float dt, Vec3& translation, Quaternion& rotation) const;
    void SetMotionNode(CAnimNode* node) { m_motionNode = node; }
    CAnimNode* GetMotionNode() const { return m_motionNode; }

    CMoveAgent* GetAgent() const { return m_agent; }
    CAnimAnimatedSkeleton* GetSkeleton() const { return m_skeleton; }
    const CBlendTreeControllerDefinition* GetDefinition() const { return m_definition; }

protected:
    // One machine or handler with its links in its active list (-1: none).
    // A record that is not in its list keeps the links it last had.
    template <class TInstance>
    struct SEntry
    {
        TInstance* m_instance = nullptr; // owned
        int m_next = -1;
        int m_previous = -1;
        String m_name; // the definition's
    };
    using SFSMEntry = SEntry<CBlendTreeFSM>;
    using SHandlerEntry = SEntry<CBlendTreeCustomEventHandler>;

    // The animation leaf a name matches in the active machines: the node of
    // a current state of that name, or the current custom slot node; null
    // when none.
    CAnimNodeAnimation* FindPlayingAnimation(const String& name) const;
    // After a restored machine or handler set its active flag: at the head
    // of its list or out of it, as the flag now says (no activation calls).
    void RelinkRestoredFSM(int id, bool wasActive);
    void RelinkRestoredHandler(int index, bool wasActive);
    // The parts of DeserializeState after the machines and handlers.
    void DeserializeInputProperties(const BinarySerialization::CDeserializationBuffer& buffer);
    void DeserializeMovingProperties(const BinarySerialization::CDeserializationBuffer& buffer);
    void DeserializePrivateValues(const BinarySerialization::CDeserializationBuffer& buffer);

    CMoveAgent* m_agent;
    CAnimAnimatedSkeleton* m_skeleton = nullptr;
    const CBlendTreeControllerDefinition* m_definition;
    THeap<CEventHeapElem> m_timedEvents; // the earliest due time on top
    TDynArray<SFSMEntry> m_fsms;         // in id order
    int m_activeFSMs = -1;               // head of the active machines
    TDynArray<SHandlerEntry> m_handlers; // in id order, without bit 31
    int m_activeHandlers = -1;
    float m_speed = 1.0f;
    uint32_t m_activeSlot = 0;
    float m_customBlendTime = 0.0f;
    TDynArray<CInputProperty> m_inputProperties;
    TDynArray<uint32_t> m_movingProperties; // in the order they started moving
    TDynArray<CBlendTreePrivateValue> m_privateValues;
    CAnimNode* m_motionNode = nullptr;
};
