#pragma once
// The blend-tree definition shared by every creature that walks or flies
// (NPCs, bosses, flyers). The script table names animation sets; the tree:
//
//   "Root" (root select, active at start): "Default" holds "AnimSets", then
//          the "Common" states and the custom animation slot
//   "AnimSets": one state per set, holding the set's own machine; active
//          while "Root" is in "Default"; starts in "DefaultAnimationSet",
//          else the set "Default", else the first set
//   <set>: "Default" (the set's default node) and the set's "Special"
//          states; active while "AnimSets" is in the set's state
//   default nodes: "Movement" (read by the concrete kind), "Override" (two
//          more machines, <set>_D_Input and <set>_D_Override, under an
//          override node) or "MultiStates" (a machine <set>_DefaultState
//          whose states are poses, each again a default node)
//
// Sets switch on the animation-set event of the target's name (0.25 s)
// unless "Transitions" or "NoDefaultTransitions" say otherwise; an explicit
// transition may play an animation in a transitional state between them.
// Poses switch on the pose event of their name (0.25 s).
//
// The class is abstract: ReadMovementNode, the reader of a "Movement"
// table, belongs to the concrete kind, which adds the state itself and makes
// it the machine's default.
//
// Failure: a table whose "AnimationSets" is not a table is rejected. Missing
// keys read as empty tables; a set without a default node has no "Default"
// state. A "DefaultAnimationSet" that names no set counts as absent.
//
// Threads: built once by the factory, then only read. The shared handlers
// live for the whole process; the handlers act on the controller's agent on
// the thread that ticks it.

#include "core/base/String.h"
#include "engine/blendtree/BlendTreeControllerDefinition.h"
#include "engine/blendtree/BlendTreeFSM.h"

class CCreatureBlendTreeControllerDefinition : public CBlendTreeControllerDefinition
{
public:
    // The agent's script hears AgentEvent(id, FIREPOSE, true) on entering and
    // (id, FIREPOSE, false) on leaving. One shared instance.
    class CustomHandlerFirePose : public CBlendTreeFSMState::GlobalHandler
    {
    public:
        void StateInit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;
        void StateExit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;
    };

    // The agent's script object hears SetPrivateVal(name, true) on entering
    // and SetPrivateVal(name, false) on leaving.
    class CustomHandlerPosePrivateFlag : public CBlendTreeFSMState::Handler
    {
    public:
        explicit CustomHandlerPosePrivateFlag(const String& name)
            : m_name(name)
        {
        }
        void StateInit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;
        void StateExit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;

        String m_name;
    };

    // A default node's script events: AgentEvent(id, GAMEPLAY, name) with the
    // init name on entering and the exit name on leaving; an empty name
    // raises nothing.
    class CustomHandler : public CBlendTreeFSMState::Handler
    {
    public:
        CustomHandler(const String& initName, const String& exitName)
            : m_initName(initName)
            , m_exitName(exitName)
        {
        }
        void StateInit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;
        void StateExit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;

        String m_initName;
        String m_exitName;
    };

    // The creature turns at rate times its normal turning rate while the
    // state is current, and at its normal rate again after it.
    class TurnHandler : public CBlendTreeFSMState::Handler
    {
    public:
        explicit TurnHandler(float rate)
            : m_rate(rate)
        {
        }
        void StateInit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;
        void StateExit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;

        float m_rate;
    };

    // The animation drives the behaviour while the state is current:
    // AnimationControl(true, flags) on entering, (false, 0) on leaving.
    class DynamicHandler : public CBlendTreeFSMState::Handler
    {
    public:
        // The flags the behaviour reads.
        enum EFlags : unsigned
        {
            TURN_RATE = 1,
            CONTROL_Z = 2,
            CONTROL_TURN = 4,
            REPORT_COLLISIONS = 8,
            KEYFRAMED_MOVEMENT = 16,
            NO_COLLISION_DETECTION = 32,
        };

        explicit DynamicHandler(unsigned flags)
            : m_flags(flags)
        {
        }
        void StateInit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;
        void StateExit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;

        unsigned m_flags;
    };

    // Holds the look-at solver off while the state is current: clears flag 2
    // (the state allows looking) of the creature controller's solver on
    // entering and sets it again on leaving. One shared instance.
    class LookAtHandler : public CBlendTreeFSMState::GlobalHandler
    {
    public:
        void StateInit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;
        void StateExit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;
    };

    // The custom slot's own part: the slot animation drives the behaviour
    // (AnimationControl(true, 182)) and is the controller's motion node while
    // it plays. One shared instance.
    class AnimationSlotHandler : public CBlendTreeFSMState::GlobalHandler
    {
    public:
        static constexpr unsigned Flags = 182; // 2, 4, 16, 32 and 128

        void StateInit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;
        void StateExit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;
    };

    // While the set's state is current, the agent's registered attachment of
    // that name takes the animation set of that name (on entering only).
    class SynchronizeAnimsetWithAttachmentHandler : public CBlendTreeFSMState::Handler
    {
    public:
        SynchronizeAnimsetWithAttachmentHandler(const String& attachment, const String& animationSet)
            : m_attachment(attachment)
            , m_animationSet(animationSet)
        {
        }
        void StateInit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;

        String m_attachment;
        String m_animationSet;
    };

    static CustomHandlerFirePose s_cCustomHandlerFirePose;
    static LookAtHandler& GetLookAtHandler();
    static AnimationSlotHandler& GetAnimationSlotHandler();

    // --- What the controller reads; ids exist from the post-read on ---
    int GetRootFSMId() const { return m_rootFSMId; }
    int GetAnimSetsFSMId() const { return m_animSetsFSMId; }

protected:
    bool ReadDefinitionInternal(const CScriptObject& table, CDefinitionContext& context) override;
    bool PostReadInternal(const CScriptObject& table) override;
    void InternalReadAnimation(const CScriptObject& table, CBlendTreeFSMState::Handler*& handler) override;
    CBlendTreeFSMState::Handler* GetCustomAnimationSlotHandler() override;

    // The node of a "Movement" table. The reader adds the state (stateName,
    // the node, the handler, which it takes) to fsm and makes it the default
    // state. allowTurns is false on the override side of an "Override" node;
    // outer is the machine of the set the node belongs to.
    virtual CAnimNodeDefinition* ReadMovementNode(const CScriptObject& movement, const String& stateName,
                                                  CBlendTreeFSMDefinition* fsm, bool allowTurns,
                                                  CBlendTreeFSMState::Handler* handler,
                                                  CBlendTreeFSMDefinition* outer) = 0;
    // The machine of one animation set (or of one side of an "Override"
    // node): its "Default" state and "Special" states. Combines the handlers
    // of the state that will hold the machine after handler.
    virtual CBlendTreeFSMDefinition* ReadAnimationSelection(const String& name, const CScriptObject& table,
                                                            CDefinitionContext& context,
                                                            CBlendTreeFSMState::Handler*& handler, bool allowTurns,
                                                            CBlendTreeFSMDefinition* outer);
    // The default node of a set or a pose, added to fsm as stateName and
    // made its default; null (no state) when the table has none.
    virtual CAnimNodeDefinition* ReadAnimationSetDefaultNode(const String& setName, const CScriptObject& table,
                                                             const String& stateName, CBlendTreeFSMDefinition* fsm,
                                                             CDefinitionContext& context, bool allowTurns,
                                                             CBlendTreeFSMDefinition* outer);

private:
    // The transitions between every two sets, explicit or automatic.
    void ReadAnimationSetTransitions(const CScriptObject& sets, CBlendTreeFSMDefinition* animSets);
    // One explicit transition from set to target.
    void ReadAnimationSetTransition(const String& source, const String& target, const CScriptObject& value,
                                    CBlendTreeFSMDefinition* animSets);

    int m_rootFSMId = -1;
    int m_animSetsFSMId = -1;
};
