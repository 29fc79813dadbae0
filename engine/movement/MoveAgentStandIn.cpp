// The least movement behaviours, until movement is built: the blend trees
// the creature and static animable behaviours own. The player's behaviour is
// in PlayerMoveBehaviorStandIn.cpp.
#include "engine/movement/MoveAgentStandIn.h"

void CBlendTreeOwner::SetBlendTree(CBlendTreeController* controller)
{
    if (m_blendTree && m_blendTree != controller)
        GBlendTreeControllerCalls.Get().Delete(m_blendTree);
    m_blendTree = controller;
}

void CCreatureMoveBehavior::PrePhysicsTick()
{
    if (m_blendTree)
        GBlendTreeControllerCalls.Get().Update(*m_blendTree);
}

bool CCreatureMoveBehavior::DoCustomAnimationEvent(const String& name)
{
    if (!m_blendTree)
        return false;
    GBlendTreeControllerCalls.Get().CustomEvent(*m_blendTree, name);
    return true;
}

bool CCreatureMoveBehavior::PlayBlendedAnimation(const String& name, unsigned index, float value)
{
    if (!m_blendTree)
        return false;
    GBlendTreeControllerCalls.Get().SetMasterWeight(*m_blendTree, index, value);
    GBlendTreeControllerCalls.Get().PlayAnimation(*m_blendTree, name);
    return true;
}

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
