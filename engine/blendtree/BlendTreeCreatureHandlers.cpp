// The creature's state handlers: script events and private flags of the
// agent, the turning rate and the animation control of its behaviour, the
// look-at solver held off, the custom slot driving the movement and an
// attachment following the animation set. Every one does nothing when the
// controller has no agent or the agent no behaviour of the needed kind.
#include "engine/blendtree/BlendTreeCreatureDefinition.h"

#include "engine/animation/AnimNode.h"
#include "engine/blendtree/BlendTreeController.h"
#include "engine/blendtree/BlendTreeCreatureController.h"
#include "engine/physics/AgentEvents.h"
#include "engine/movement/CreatureMoveBehavior.h"
#include "engine/movement/MoveAgent.h"
#include "engine/movement/MovementBehavior.h"
#include "engine/world/World.h"
#include "squirrel/host/ScriptCall.h"

// Adds no data of its own and acts only on the machine passed in, which is what lets one instance
// serve every tree at once.
CCreatureBlendTreeControllerDefinition::CustomHandlerFirePose
    CCreatureBlendTreeControllerDefinition::s_cCustomHandlerFirePose;

namespace
{
const CMoveAgent* CreatureHandlersAgent(const CBlendTreeFSM& fsm) { return fsm.GetController()->GetAgent(); }

CMovementBehavior* CreatureHandlersBehavior(const CBlendTreeFSM& fsm)
{
    const CMoveAgent* agent = CreatureHandlersAgent(fsm);
    return agent ? agent->GetBehavior() : nullptr;
}

// The child the select node has chosen last, null when it has none.
CAnimNode* CreatureHandlersSelectedChild(const CBlendTreeFSM& fsm)
{
    CAnimNodeSelect* select = fsm.GetSelectNode();
    return select ? select->GetChildren(int(select->GetCurrentChildIndex())) : nullptr;
}

void CreatureHandlersFirePose(const CBlendTreeFSM& fsm, bool on)
{
    const CMoveAgent* agent = CreatureHandlersAgent(fsm);
    // An event refused here is dropped, not kept for later, so a script can hear the true without
    // the false that follows, or the reverse.
    if (agent && CMoveAgent::CanSendScriptEvents())
        CMoveAgent::ScriptEvent(agent->GetId(), unsigned(EAgentEvents::FIREPOSE)).Argument(on);
}

void CreatureHandlersGameplayEvent(const CBlendTreeFSM& fsm, const String& name)
{
    const CMoveAgent* agent = CreatureHandlersAgent(fsm);
    // The empty name is tested here so that a handler can use one side only: with the init name
    // "Land" and no exit name, entering raises one event and leaving none.
    if (name.IsEmpty() || !agent || !CMoveAgent::CanSendScriptEvents())
        return;
    CMoveAgent::ScriptEvent(agent->GetId(), unsigned(EAgentEvents::GAMEPLAY)).Argument(name.c_str());
}

// SetPrivateVal(name, on) of the agent's script object, when it has one.
void CreatureHandlersPrivateFlag(const CBlendTreeFSM& fsm, const String& name, bool on)
{
    const CMoveAgent* agent = CreatureHandlersAgent(fsm);
    if (!agent)
        return;
    // Unlike the events above, this call isn't held back by CanSendScriptEvents; only a missing
    // agent or a null script object stops it.
    const CScriptObject object = CMoveAgent::GetScriptObject(agent->GetId());
    if (object.IsNull())
        return;
    CScriptCallObject(object).CallMethod("SetPrivateVal").Argument(name.c_str()).Argument(on);
}

void CreatureHandlersTurningRate(const CBlendTreeFSM& fsm, float multiplier)
{
    // A dynamic_cast of a null pointer gives null, so a missing agent, a missing behaviour and a
    // behaviour of another kind all end in this one test.
    if (auto* creature = dynamic_cast<CCreatureMoveBehavior*>(CreatureHandlersBehavior(fsm)))
        creature->SetTurningRateMultiplier(multiplier);
}

void CreatureHandlersAnimationControl(const CBlendTreeFSM& fsm, bool on, unsigned flags)
{
    if (CMovementBehavior* behavior = CreatureHandlersBehavior(fsm))
        behavior->AnimationControl(on, flags);
}

void CreatureHandlersLookAtState(const CBlendTreeFSM& fsm, bool allowed)
{
    // Starts from the controller, not the agent; one that isn't a creature controller gives null
    // and is left alone. STATE limits the change to the state's own permission.
    if (CCreatureBlendTreeController* creature = fsm.GetController()->AsCreatureBlendTreeController())
        creature->SetLookAtSolverEnabled(0, allowed, CAnimTransformLookAtIk::STATE);
}
} // namespace

CCreatureBlendTreeControllerDefinition::LookAtHandler& CCreatureBlendTreeControllerDefinition::GetLookAtHandler()
{
    // Built on the first call, and the language lets only one thread build it; later calls return
    // the same object.
    static LookAtHandler instance;
    return instance;
}

CCreatureBlendTreeControllerDefinition::AnimationSlotHandler&
CCreatureBlendTreeControllerDefinition::GetAnimationSlotHandler()
{
    static AnimationSlotHandler instance;
    return instance;
}

void CCreatureBlendTreeControllerDefinition::CustomHandlerFirePose::StateInit(CBlendTreeFSM* fsm,
                                                                              const CBlendTreeFSMState&)
{
    CreatureHandlersFirePose(*fsm, true);
}

void CCreatureBlendTreeControllerDefinition::CustomHandlerFirePose::StateExit(CBlendTreeFSM* fsm,
                                                                              const CBlendTreeFSMState&)
{
    CreatureHandlersFirePose(*fsm, false);
}

void CCreatureBlendTreeControllerDefinition::CustomHandlerPosePrivateFlag::StateInit(CBlendTreeFSM* fsm,
                                                                                     const CBlendTreeFSMState&)
{
    CreatureHandlersPrivateFlag(*fsm, m_name, true);
}

void CCreatureBlendTreeControllerDefinition::CustomHandlerPosePrivateFlag::StateExit(CBlendTreeFSM* fsm,
                                                                                     const CBlendTreeFSMState&)
{
    CreatureHandlersPrivateFlag(*fsm, m_name, false);
}

void CCreatureBlendTreeControllerDefinition::CustomHandler::StateInit(CBlendTreeFSM* fsm, const CBlendTreeFSMState&)
{
    CreatureHandlersGameplayEvent(*fsm, m_initName);
}

void CCreatureBlendTreeControllerDefinition::CustomHandler::StateExit(CBlendTreeFSM* fsm, const CBlendTreeFSMState&)
{
    CreatureHandlersGameplayEvent(*fsm, m_exitName);
}

void CCreatureBlendTreeControllerDefinition::TurnHandler::StateInit(CBlendTreeFSM* fsm, const CBlendTreeFSMState&)
{
    CreatureHandlersTurningRate(*fsm, m_rate);
}

void CCreatureBlendTreeControllerDefinition::TurnHandler::StateExit(CBlendTreeFSM* fsm, const CBlendTreeFSMState&)
{
    CreatureHandlersTurningRate(*fsm, 1.0f);
}

// The flags pass through unchanged: TURN_RATE with CONTROL_TURN is 1 + 4, so the behaviour gets
// (true, 5) here and (false, 0) on leaving.
void CCreatureBlendTreeControllerDefinition::DynamicHandler::StateInit(CBlendTreeFSM* fsm, const CBlendTreeFSMState&)
{
    CreatureHandlersAnimationControl(*fsm, true, m_flags);
}

void CCreatureBlendTreeControllerDefinition::DynamicHandler::StateExit(CBlendTreeFSM* fsm, const CBlendTreeFSMState&)
{
    CreatureHandlersAnimationControl(*fsm, false, 0);
}

void CCreatureBlendTreeControllerDefinition::LookAtHandler::StateInit(CBlendTreeFSM* fsm, const CBlendTreeFSMState&)
{
    CreatureHandlersLookAtState(*fsm, false);
}

void CCreatureBlendTreeControllerDefinition::LookAtHandler::StateExit(CBlendTreeFSM* fsm, const CBlendTreeFSMState&)
{
    CreatureHandlersLookAtState(*fsm, true);
}

void CCreatureBlendTreeControllerDefinition::AnimationSlotHandler::StateInit(CBlendTreeFSM* fsm,
                                                                             const CBlendTreeFSMState&)
{
    // 182 is CONTROL_Z, CONTROL_TURN, KEYFRAMED_MOVEMENT and NO_COLLISION_DETECTION (2 + 4 + 16 +
    // 32 = 54) plus 128, which EFlags doesn't name. TURN_RATE and REPORT_COLLISIONS stay off.
    CreatureHandlersAnimationControl(*fsm, true, Flags);
    // The child is looked up once, on entering, so the select node must already have chosen the
    // slot's child. A later choice doesn't reach the motion node from here, and without a select
    // node it is set to null.
    fsm->GetController()->SetMotionNode(CreatureHandlersSelectedChild(*fsm));
}

void CCreatureBlendTreeControllerDefinition::AnimationSlotHandler::StateExit(CBlendTreeFSM* fsm,
                                                                             const CBlendTreeFSMState&)
{
    CreatureHandlersAnimationControl(*fsm, false, 0);
    fsm->GetController()->SetMotionNode(nullptr);
}

void CCreatureBlendTreeControllerDefinition::SynchronizeAnimsetWithAttachmentHandler::StateInit(
    CBlendTreeFSM* fsm, const CBlendTreeFSMState&)
{
    const CMovementBehavior* behavior = CreatureHandlersBehavior(*fsm);
    // -1 stands for no attachment, while 0 counts as a valid id.
    const int id = behavior ? behavior->GetRegisteredAttachment(m_attachment) : -1;
    const CMoveAgent* attached = id >= 0 ? GWorld->GetAgent(id) : nullptr;
    CMovementBehavior* attachedBehavior = attached ? attached->GetBehavior() : nullptr;
    // Each step yields null when its link is missing, so the set is handed over only if the whole
    // chain exists at this moment. An attachment registered after entering gets it at the next
    // entering, and leaving doesn't take it back.
    if (CBlendTreeController* controller = attachedBehavior ? attachedBehavior->GetBlendTreeController() : nullptr)
        controller->SetAnimationSet(m_animationSet);
}
