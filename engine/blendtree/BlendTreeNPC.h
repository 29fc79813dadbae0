#pragma once
// The NPC's blend tree: the creature tree whose "Movement" default nodes are
// walking movement (idle, walk, run and sprint, each in eight directions
// when the table has them) with turning on the spot, strict 90- and
// 180-degree turn animations and a blended turn of eight animations.
//
// Master weights (the controller declares 11): 0-7 the directions clockwise
// from forward, 8 movement speed (10 per unit of movement vector length),
// 9 turning (NPC_TURN: on the spot -1..1, the blended turn -4..4), 10
// (NPC_COMPLEX) the blend of complex animations, written by the behaviour.
// Input properties: 0 the steering's movement vector (the velocity updater,
// 2.0 per second), 1 turning on the spot (master weight 9, 4.0 per second).
//
// Pose flags tell the controller and the NPC's behaviour what the current
// movement state can do: 1 turning on the spot ("turnL" and "turnR"), 2
// strict 90-degree turns, 4 strict 180-degree turns, 8 the blended turn, 16
// eight-direction movement. A movement state with turns sets them on entry
// and clears them on exit; a turn state hands the behaviour's movement to
// its animation (flag 4) while it plays.
//
// Failure: a turn whose partner keys are missing is not built and its pose
// bit stays clear; the movement of an override's override side (no turns
// allowed) is plain movement without pose flags. Everything else fails as
// the creature reader does.
//
// Threads: the definition is built once by the factory, then only read; the
// controller runs on the thread that ticks the agent. The shared handlers
// live for the whole process.

#include "core/base/String.h"
#include "core/math/Vector.h"
#include "engine/blendtree/BlendTreeCreatureController.h"
#include "engine/blendtree/BlendTreeCreatureDefinition.h"
#include "engine/blendtree/BlendTreeFSM.h"

class CAnimNodeDefinition;
class CMoveAgent;
class CNPCMoveBehavior;

class CNPCBlendTreeControllerDefinition : public CCreatureBlendTreeControllerDefinition
{
public:
    // The master weights of the NPC's tree that code names.
    enum EMasterWeights : unsigned
    {
        MASTER_WEIGHT_SPEED = 8,
        NPC_TURN = 9,
        NPC_COMPLEX = 10,
        MASTER_WEIGHT_COUNT = 11,
    };
    // What a movement state can do, for the controller and the behaviour.
    enum EPoseFlag : unsigned
    {
        POSE_TURN_ON_SPOT = 1,
        POSE_TURN_90 = 2,
        POSE_TURN_180 = 4,
        POSE_BLENDED_TURN = 8,
        POSE_DIRECTIONAL = 16,
    };
    // The movement flag the NPC's idle reader adds for turning on the spot.
    static constexpr unsigned MOVEMENT_TURNING_IDLE = 4;
    // Blend time of every turn's transitions, in seconds.
    static constexpr float TurnBlendTime = 0.15f;

    // A movement state's pose flags, stored in the controller and the NPC's
    // behaviour while the state is current, 0 after it.
    class CPoseEventHandler : public CBlendTreeFSMState::Handler
    {
    public:
        explicit CPoseEventHandler(unsigned poseFlags)
            : m_poseFlags(poseFlags)
        {
        }
        void StateInit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;
        void StateExit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;

        unsigned m_poseFlags;
    };

    // A strict turn: its animation plays from the start at the controller's
    // speed while the behaviour is under animation control (flag 4), and
    // stops on leaving.
    class TurnAnimationHandler : public CBlendTreeFSMState::GlobalHandler
    {
    public:
        void StateInit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;
        void StateExit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;
    };

    // The same for every child of the blended turn.
    class TurnBlendedHandler : public CBlendTreeFSMState::GlobalHandler
    {
    public:
        void StateInit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;
        void StateExit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state) override;
    };

    // Speed 8; the directions clockwise from forward: forward 0, back 4,
    // right 2, left 6, forward-right 1, forward-left 7, back-right 3,
    // back-left 5.
    static const CSideMovementConfig s_cSideMovementConfig;
    static TurnAnimationHandler s_cTurnAnimationHandler;
    static TurnBlendedHandler s_cTurnBlendedHandler;

protected:
    // The creature's reader, then the two input properties.
    bool ReadDefinitionInternal(const CScriptObject& table, CDefinitionContext& context) override;
    // With "turnL" and "turnR": the idle and the two turns blended by master
    // weight 9 (-1 left, 0 still, 1 right), movement flag 4.
    CAnimNodeDefinition* ReadIdleAnimation(const CScriptObject& table, unsigned& movementFlags) override;
    // Sided movement as the machine's default state; with turns allowed the
    // pose handler in front of the handlers and the turns the table has.
    CAnimNodeDefinition* ReadMovementNode(const CScriptObject& table, const String& stateName,
                                          CBlendTreeFSMDefinition* fsm, bool allowTurns,
                                          CBlendTreeFSMState::Handler* handler,
                                          CBlendTreeFSMDefinition* outerFsm) override;

    // A turn state playing the file once: from the machine's default state
    // on (TURN, angle), back when the animation finishes, 0.15 s each way.
    static void MakeStrictTurn(CNPCBlendTreeControllerDefinition& definition, CBlendTreeFSMDefinition* fsm,
                               const String& file, const String& stateName, int angle, float speedMultiplier);
    // The state "BlendedTurn": eight turns blended by master weight 9, from
    // the default state on (TURN, "BlendedTurn"), back when an animation
    // finishes or on (STOP, "BlendedTurn"), 0.15 s each.
    static void MakeBlendedTurn(CNPCBlendTreeControllerDefinition& definition, CBlendTreeFSMDefinition* fsm,
                                const CScriptObject& table, float speedMultiplier);
};

class CNPCBlendTreeController : public CCreatureBlendTreeController
{
public:
    CNPCBlendTreeController(CMoveAgent& agent, const CNPCBlendTreeControllerDefinition& definition);

    // The steering's movement into property 0; with turning on the spot the
    // steering's turning state (per 45 degrees, within -1..1) into property
    // 1; then the creature's update.
    void Update() override;
    unsigned GetMasterWeightsCount() const override { return CNPCBlendTreeControllerDefinition::MASTER_WEIGHT_COUNT; }
    // The length of the movement vector the tree uses now: master weight 8
    // over 10.
    float GetCurrentSpeed() const override;

    // Input property 0: the movement vector into the eight direction
    // weights and the speed (master weight 8, 10 per unit, no upper limit).
    static void VelocityPropertyUpdater(CBlendTreeController& controller, const Vec2& value);

    // The pose flags of the current movement state (0 outside one).
    unsigned GetPoseFlags() const { return m_poseFlags; }
    void SetPoseFlags(unsigned flags) { m_poseFlags = flags; }
    // The agent's behaviour when it is an NPC's, else null.
    CNPCMoveBehavior* GetNPCBehavior() const;

private:
    unsigned m_poseFlags = 0;
};
