// The player's state handlers and signals: restarting a weapon's animation,
// firing turned off through the player's script object, animations played
// on the weapons' own trees, and the animation driving the character's
// movement. The shared instances are constant-initialised or made on first
// use.
#include "engine/blendtree/BlendTreePlayerDefinition.h"

#include "engine/animation/AnimNode.h"
#include "engine/animation/AnimNodeAnimation.h"
#include "engine/animation/AnimationControl.h"
#include "engine/blendtree/BlendTreeController.h"
#include "engine/blendtree/BlendTreeCustomEventHandler.h"
#include "engine/blendtree/BlendTreeFSMActions.h"
#include "engine/physics/AgentEvents.h"
#include "engine/movement/PlayerMoveBehavior.h"
#include "engine/movement/MoveAgent.h"
#include "engine/movement/MovementBehavior.h"
#include "engine/world/World.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptStrings.h"

CPlayerBlendTreeControllerDefinition::WeaponStateHandler CPlayerBlendTreeControllerDefinition::s_cWeaponStateHandler;
CPlayerBlendTreeControllerDefinition::CDistableFireHandler CPlayerBlendTreeControllerDefinition::s_cDisableFireHandler;

namespace
{
// The child the select node has chosen last, null when it has none.
CAnimNode* PlayerHandlersSelectedChild(const CBlendTreeFSM& fsm)
{
    CAnimNodeSelect* select = fsm.GetSelectNode();
    return select ? select->GetChildren(int(select->GetCurrentChildIndex())) : nullptr;
}

// The blend-tree controller of the player's primary or secondary weapon,
// null when the agent is no player, holds no such weapon or the weapon has
// no tree.
CBlendTreeController* PlayerHandlersWeaponController(const CBlendTreeFSM& fsm, bool secondary)
{
    const CMoveAgent* agent = fsm.GetController()->GetAgent();
    const auto* player = agent ? dynamic_cast<const CPlayerMoveBehavior*>(agent->GetBehavior()) : nullptr;
    if (!player)
        return nullptr;
    const CMoveAgent* weapon = GWorld->GetAgent(secondary ? player->GetSecondaryWeaponId() : player->GetWeaponId());
    CMovementBehavior* behavior = weapon ? weapon->GetBehavior() : nullptr;
    return behavior ? behavior->GetBlendTreeController() : nullptr;
}

// SetFireDisablingFlag(disable, 1) of the script world object's "qm_User";
// nothing while there is no world object or user.
void PlayerHandlersSetFireDisabling(bool disable)
{
    if (GSquirrel.m_world.IsNull())
        return;
    const CScriptObject user = GSquirrel.m_world.GetSubElement(GSQStr_qm_User);
    if (user.IsNull())
        return;
    CScriptCallObject(user).CallMethod(GSQStr_SetFireDisablingFlag).Argument(disable).Argument(1);
}
} // namespace

CPlayerBlendTreeControllerDefinition::DynamicHandler& CPlayerBlendTreeControllerDefinition::GetDynamicHandler()
{
    static DynamicHandler instance;
    return instance;
}

CPlayerBlendTreeControllerDefinition::AnimationSlotHandler&
CPlayerBlendTreeControllerDefinition::GetAnimationSlotHandler()
{
    static AnimationSlotHandler instance;
    return instance;
}

void CPlayerBlendTreeControllerDefinition::WeaponStateHandler::StateInit(CBlendTreeFSM* fsm,
                                                                         const CBlendTreeFSMState& state)
{
    CBlendTreeController* controller = fsm->GetController();
    const int id = controller->GetFSMId(state.GetName());
    const CBlendTreeFSM* weapon = id >= 0 ? controller->GetFSM(id) : nullptr;
    if (CAnimNode* current = weapon ? PlayerHandlersSelectedChild(*weapon) : nullptr)
    {
        current->SetSpeed(1.0f);
        current->SetProgress(0.0f);
    }
}

void CPlayerBlendTreeControllerDefinition::CDistableFireHandler::StateInit(CBlendTreeFSM*, const CBlendTreeFSMState&)
{
    PlayerHandlersSetFireDisabling(true);
}

void CPlayerBlendTreeControllerDefinition::CDistableFireHandler::StateExit(CBlendTreeFSM*, const CBlendTreeFSMState&)
{
    PlayerHandlersSetFireDisabling(false);
}

void CPlayerBlendTreeControllerDefinition::Handler::StateInit(CBlendTreeFSM* fsm, const CBlendTreeFSMState& state)
{
    CBlendTreeController* controller = fsm->GetController();
    float speed = 1.0f;
    if (m_privateValueId != -1)
    {
        CAnimNode* node = fsm->GetStateNode(state.GetIndex());
        CAnimNodeAnimation* animation = node ? node->AsAnimationNode() : nullptr;
        const float length = controller->GetPrivateValue(m_privateValueId);
        // A length that is not positive would give an endless or undefined
        // speed; the animation then keeps its own.
        if (animation && length > 0.0f)
        {
            const float duration = animation->GetAnimation() ? animation->GetAnimation()->GetDuration() : 0.0f;
            speed = duration / length;
            animation->SetSpeed(speed);
        }
    }
    if (m_weaponAnimation.IsEmpty())
        return;
    if (CBlendTreeController* weapon = PlayerHandlersWeaponController(*fsm, m_secondary))
    {
        weapon->PlayAnimation(m_weaponAnimation);
        weapon->OverwriteSpeed(speed);
    }
}

void CPlayerBlendTreeControllerDefinition::DynamicHandler::StateInit(CBlendTreeFSM* fsm, const CBlendTreeFSMState&)
{
    CBlendTreeController* controller = fsm->GetController();
    const CMoveAgent* agent = controller->GetAgent();
    if (CMovementBehavior* behavior = agent ? agent->GetBehavior() : nullptr)
        behavior->AnimationControl(true, 16);
    controller->SetMotionNode(PlayerHandlersSelectedChild(*fsm));
}

void CPlayerBlendTreeControllerDefinition::DynamicHandler::StateExit(CBlendTreeFSM* fsm, const CBlendTreeFSMState&)
{
    CBlendTreeController* controller = fsm->GetController();
    const CMoveAgent* agent = controller->GetAgent();
    if (CMovementBehavior* behavior = agent ? agent->GetBehavior() : nullptr)
        behavior->AnimationControl(false, 0);
    controller->SetMotionNode(nullptr);
}

void CPlayerBlendTreeControllerDefinition::WeaponAnimationSignal::DoSignal(CBlendTreeFSM* fsm)
{
    if (m_animation.IsEmpty())
        return;
    if (CBlendTreeController* weapon = PlayerHandlersWeaponController(*fsm, m_secondary))
        weapon->PlayAnimation(m_animation);
}

void CPlayerBlendTreeControllerDefinition::SignalEvent::DoSignal(CBlendTreeCustomEventHandler* handler)
{
    const CMoveAgent* agent = handler->GetController()->GetAgent();
    if (!agent || !CMoveAgent::CanSendScriptEvents())
        return;
    CMoveAgent::ScriptEvent(agent->GetId(), unsigned(EAgentEvents::GAMEPLAY)).Argument(m_name.c_str());
}
