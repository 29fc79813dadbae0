// The least movement behaviours, until movement is built: the NPC's
// animation control and the static animable behaviour's blend tree. The player's behaviour is
// in PlayerMoveBehaviorStandIn.cpp.
#include "engine/movement/MoveAgentStandIn.h"

void CNPCMoveBehavior::AnimationControl(bool on, unsigned flags)
{
    CMovementBehavior::AnimationControl(on, flags);
    m_animationControlFlags = on ? flags | 64 : 0;
}

void CStaticAnimableBehavior::PrePhysicsTick()
{
    if (m_blendTree)
        GBlendTreeControllerCalls.Get().Update(*m_blendTree);
}
