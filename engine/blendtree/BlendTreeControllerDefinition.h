#pragma once
// CBlendTreeControllerDefinition: the shared, read-only description of one
// blend tree, read once from a script table and used by every controller
// made from that table. It owns the node definition tree that controllers
// spawn, the state machines and custom event handlers that drive it, and
// the input property definitions, private values and custom animation slot
// that every controller starts from. One derived class per kind of actor
// reads its table layout through the virtual operations below.
//
// Ids: state machines and custom handlers are first known by name; when
// reading ends both maps are in String order (the identity of the interned
// text, so fixed for a run, not alphabetical) and each entry's id is its
// position there, custom handlers with bit 31 set. Node ids come from a
// counter: a state machine's select node, the custom slot nodes and
// whatever a derived reader wants to find again in a spawned tree.
//
// Failure: a derived reader that rejects the table makes ReadDefinition
// return false; whatever was built stays owned. Names nobody has give -1;
// GetFSM and GetEventHandler trust their ids.
//
// Threads: built by one thread, then only read; no locks. The custom slot's
// shared handler and signal are made on first use.

#include "core/base/ArrayMap.h"
#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/math/Vector.h"
#include "engine/animation/AnimNodeDefinition.h"
#include "engine/blendtree/BlendTreeFSM.h"
#include "squirrel/host/ScriptObject.h"

#include <cstdint>

class CAnimAnimatedSkeleton;
class CBlendTreeController;
class CBlendTreeCustomEventHandlerDefinition;

// One float per controller that handlers and scripts read and write by
// index; the definition holds the value every controller starts from.
struct CBlendTreePrivateValue
{
    float m_value = 0.0f;
    String m_name; // empty for unnamed values
};

class CBlendTreeControllerDefinition
{
public:
    // A value a controller moves toward its target at a rate and hands to
    // the updater: kinds 0 (scalar) and 1 (angle in radians) call the float
    // updater, kind 2 (two components) the vector one.
    class CInputPropertyDef
    {
    public:
        enum EKind : uint32_t
        {
            SCALAR = 0,
            ANGLE = 1,
            VECTOR = 2,
        };
        using TFloatUpdater = void (*)(CBlendTreeController&, float);
        using TVectorUpdater = void (*)(CBlendTreeController&, const Vec2&);

        CInputPropertyDef(EKind kind, float rate, TFloatUpdater updater)
            : m_kind(kind)
            , m_rate(rate)
            , m_floatUpdater(updater)
        {
        }
        CInputPropertyDef(float rate, TVectorUpdater updater)
            : m_kind(VECTOR)
            , m_rate(rate)
            , m_vectorUpdater(updater)
        {
        }

        uint32_t m_kind;
        float m_rate; // largest change per second of game time
        TFloatUpdater m_floatUpdater = nullptr;
        TVectorUpdater m_vectorUpdater = nullptr;
    };

    // What the reading records for the end: "dependent is active while owner
    // is in state", resolved once the ids exist.
    class CDefinitionContext
    {
    public:
        struct SDependency
        {
            CBlendTreeEventHandlerDefinition* m_owner;
            int m_state;
            CBlendTreeEventHandlerDefinition* m_dependent;
        };

        void AddDependency(CBlendTreeEventHandlerDefinition* owner, CBlendTreeEventHandlerDefinition* dependent,
                           int state)
        {
            m_dependencies.PushBack(SDependency{owner, state, dependent});
        }
        const TDynArray<SDependency>& GetDependencies() const { return m_dependencies; }

    private:
        TDynArray<SDependency> m_dependencies;
    };

    // The node spawn context of one controller's tree, with a node table as
    // large as the definition's node ids.
    class CSpawnContext : public CAnimNodeDefinition::CSpawnContext
    {
    public:
        CSpawnContext(CAnimAnimatedSkeleton* skeleton, unsigned ownerEntityId,
                      const CBlendTreeControllerDefinition& definition)
            : CAnimNodeDefinition::CSpawnContext(skeleton, ownerEntityId, definition.GetNextNodeId())
        {
        }
    };

    // What one state's table says about its animations; shared by all the
    // nodes of the state.
    struct CAnimationProperties
    {
        bool m_loop = false;
        bool m_loopHasDuration = false; // ends with LOOP_END after a duration
        bool m_useFloatTracks = false;
        bool m_restartOnEntry = true;
        float m_speedMultiplier = 1.0f;
    };

    // Which master weights sided movement writes: the speed, then the eight
    // directions forward, back, right, left, forward-right, forward-left,
    // back-right, back-left.
    class CSideMovementConfig
    {
    public:
        CSideMovementConfig(uint32_t speed, uint32_t forward, uint32_t back, uint32_t right, uint32_t left,
                            uint32_t forwardRight, uint32_t forwardLeft, uint32_t backRight, uint32_t backLeft)
            : m_speedMasterWeight(speed)
            , m_directionMasterWeights{forward, back, right, left, forwardRight, forwardLeft, backRight, backLeft}
        {
        }

        uint32_t m_speedMasterWeight;
        uint32_t m_directionMasterWeights[8];
    };

    // What ReadSidedMovement found in a movement table; it only ever adds
    // bits. Derived readers may use higher bits of their own.
    enum EMovementFlag : unsigned
    {
        MOVEMENT_SPEED_BLEND = 1, // at least two gaits blended by speed
        MOVEMENT_DIRECTIONAL = 2, // at least one gait in eight directions
        MOVEMENT_SPRINT = 8,      // a sprint gait
    };

    // The names of the two custom slot states.
    static const String CUSTOM_ANIMATION_NODE_NAME[2];

    CBlendTreeControllerDefinition() = default;
    // Deletes the node tree, the skeleton, the state machines and the custom
    // handlers. No controller made from the definition may be left.
    virtual ~CBlendTreeControllerDefinition();
    CBlendTreeControllerDefinition(const CBlendTreeControllerDefinition&) = delete;
    CBlendTreeControllerDefinition& operator=(const CBlendTreeControllerDefinition&) = delete;

    // Reads the whole definition: the skeleton of that name, the table and
    // its "Path", the derived reader, the ids, the dependencies, the derived
    // post-read and the node identities. False when a derived step rejects
    // the table.
    bool ReadDefinition(const CScriptObject& table, const String& skeletonName);

    // --- Building (from inside the derived readers) ---
    // A state machine over the select node, which takes a node id when it
    // has none; its states are added afterwards.
    CBlendTreeFSMDefinition* SpawnFSM(const String& name, CAnimNodeSelectDefinition* select, int defaultState,
                                      bool activeAtStart);
    // The definition owns the handler from then on.
    void AddCustomEventHandler(CBlendTreeCustomEventHandlerDefinition* handler);
    // Appends a private value and returns its index; names may repeat.
    int DefinePrivateValue(float value);
    int DefinePrivateValue(float value, const String& name);
    // Adds the two custom slot states to the machine and writes their state
    // ids into states[0] and states[1].
    void SpawnCustomAnimationSlot(CBlendTreeFSMDefinition* fsm, int* states);

    // --- States and transitions from script tables: first ReadAnimation for
    // every entry of a table, then ReadAnimationTransitions for every entry,
    // so that every target exists. A table entry's key is the state's name.
    // The state's id, or -1 (nothing added) when no animation could be read.
    int ReadAnimation(const String& name, const CScriptObject& value, CBlendTreeFSMDefinition* fsm);
    // Fills the properties and combines the handlers the table asks for
    // after the handler; nodeId is the state's node id.
    void ReadAnimationProperties(const CScriptObject& table, CAnimationProperties& properties,
                                 CBlendTreeFSMState::Handler*& handler, int nodeId);
    // A node description or an animation name; null when it gives no node.
    CAnimNodeDefinition* ReadAnimationDefinition(const CScriptObject& description, CAnimationProperties& properties,
                                                 CBlendTreeFSMState::Handler*& handler, int nodeId, bool stateRoot);
    // The animation under the animations path, set up from the properties.
    CAnimNodeAnimationDefinition* CreateAnimNodeDefinition(const String& name, const CAnimationProperties& properties,
                                                           int nodeId);
    // The signal run after a transition out of sourceState; null when the
    // table asks for none.
    CBlendTreeFSMState::Signal* ReadSignals(const CScriptObject& table, CBlendTreeFSMDefinition* fsm, int sourceState,
                                            CAnimNodeDefinition* sourceNode);
    // "Event", "EventData" and "EventUseAnimationId" of the table.
    void ReadAnimationEvent(CBlendTreeEvent& event, const CScriptObject& table, int animationNodeId);
    // One transition out of the named state; a second one on the same event
    // is dropped (logged unless silent).
    void ReadTransition(const String& source, const CScriptObject& table, CBlendTreeFSMDefinition* fsm,
                        float defaultBlendTime, bool silent);
    // Every transition into and out of the named state, then the machine's
    // default transitions where the state has none of its own.
    void ReadAnimationTransitions(const String& name, const CScriptObject& table, CBlendTreeFSMDefinition* fsm,
                                  float defaultBlendTime, bool noDefaultTransitionIn,
                                  const CScriptObject& defaultTransitions);

    // Locomotion from a movement table: idle, walk, run and sprint blended
    // by the speed master weight (0 idle, 5 walk, 10 run, 15 sprint), each
    // gait in eight directions when the table has all of them; a string is
    // one looping animation. Null when the value names no gait.
    CAnimNodeDefinition* ReadSidedMovement(const CScriptObject& movement, const CSideMovementConfig& config,
                                           unsigned& movementFlags);

    // --- Lookups; the ids exist from the post-read on ---
    int GetFSMId(const String& name) const;
    CBlendTreeFSMDefinition* GetFSM(int id) const { return m_fsms.begin()[id].second; }
    // The id, bit 31 set; -1 when none.
    int GetEventHandlerId(const String& name) const;
    // Bit 31 of the id is ignored.
    CBlendTreeCustomEventHandlerDefinition* GetEventHandler(int id) const
    {
        return m_eventHandlers.begin()[id & 0x7fffffff].second;
    }
    // The first private value of that name, -1 when none.
    int GetPrivateValueId(const String& name) const;

    // --- What controllers start from ---
    CAnimNodeDefinition* GetRootNodeDefinition() const { return m_rootNode; }
    CAnimAnimatedSkeleton* GetSkeleton() const { return m_skeleton; }
    const CScriptObject& GetTable() const { return m_table; }
    const TDynArray<CInputPropertyDef>& GetInputPropertyDefs() const { return m_inputPropertyDefs; }
    const TArrayMap<String, CBlendTreeFSMDefinition*, false>& GetFSMs() const { return m_fsms; }
    const TArrayMap<String, CBlendTreeCustomEventHandlerDefinition*, false>& GetEventHandlers() const
    {
        return m_eventHandlers;
    }
    int GetNextNodeId() const { return m_nextNodeId; }
    const String& GetAnimationsPath() const { return m_animationsPath; }
    const TDynArray<CBlendTreePrivateValue>& GetPrivateValues() const { return m_privateValues; }
    int GetCustomSlotState(int slot) const { return m_customSlotStates[slot]; }
    CBlendTreeFSMDefinition* GetCustomSlotFSM() const { return m_customSlotFSM; }

    // Live controllers made from the definition: each one's constructor adds
    // 1 and its destructor takes it away again.
    mutable int m_instanceCount = 0;
    // The factory's keep mark: asked for during the current caching phase.
    bool m_keepMark = false;
    // Set when the factory let go of the definition while controllers still
    // used it: the last of them deletes it.
    bool m_deleteWithLastInstance = false;

protected:
    // The derived readers; the base reads nothing and accepts.
    virtual bool ReadDefinitionInternal(const CScriptObject& table, CDefinitionContext& context);
    // Runs once the ids exist.
    virtual bool PostReadInternal(const CScriptObject& table);
    // Extra signal for every transition, extra handler for every state the
    // script readers build; the base adds none.
    virtual CBlendTreeFSMState::Signal* InternalReadSignals(const CScriptObject& table, CAnimNodeDefinition* node);
    virtual void InternalReadAnimation(const CScriptObject& table, CBlendTreeFSMState::Handler*& handler);
    // The idle animation of sided movement; the base gives the looping
    // "idle" animation and leaves the flags.
    virtual CAnimNodeDefinition* ReadIdleAnimation(const CScriptObject& table, unsigned& movementFlags);
    // Added after the shared ones to each custom slot state; none in the base.
    virtual CBlendTreeFSMState::Handler* GetCustomAnimationSlotHandler();
    virtual CBlendTreeFSMState::Signal* GetCustomAnimationSlotSignal();

    CAnimNodeDefinition* m_rootNode = nullptr; // owned; set by the derived reader
    CScriptObject m_table;
    CAnimAnimatedSkeleton* m_skeleton = nullptr; // owned; for loading and checking animations
    TDynArray<CInputPropertyDef> m_inputPropertyDefs;
    TArrayMap<String, CBlendTreeFSMDefinition*, false> m_fsms;                         // owned
    TArrayMap<String, CBlendTreeCustomEventHandlerDefinition*, false> m_eventHandlers; // owned
    int m_nextNodeId = 0;
    String m_animationsPath; // "Path" + "animations/", or empty
    TDynArray<CBlendTreePrivateValue> m_privateValues;
    int m_customSlotStates[2] = {-1, -1};
    CBlendTreeFSMDefinition* m_customSlotFSM = nullptr; // one of m_fsms

private:
    // Ids from the positions in the two maps.
    void AssignIds();
};

// The entry and exit of a custom slot state: entering starts the slot's
// animation on every registered attachment that has a controller (the
// attachment's own version of the file, from its cache only); leaving tells
// the agent's script "CustomAnimationFinished". One shared instance.
class CustomAnimationSlotHandler : public CBlendTreeFSMState::GlobalHandler
{
public:
    static CustomAnimationSlotHandler& GetInstance();

    void StateInit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;
    void StateExit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;
};

// Runs at each end of a custom slot animation's cycle: a slot that does not
// loop hands over to the machine's default state. One shared instance.
class CustomAnimationSlotSignal : public CBlendTreeFSMState::GlobalSignal
{
public:
    static CustomAnimationSlotSignal& GetInstance();

    void DoSignal(CBlendTreeFSM* fsm) override;
};
