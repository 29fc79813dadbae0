// The creature behaviour's registration, senses and blend tree.
#include "engine/movement/CreatureMoveBehavior.h"

#include "engine/movement/AgentsManager.h"
#include "engine/movement/MoveAgent.h"
#include "engine/world/WorldHost.h"

#include <algorithm>

void CBlendTreeOwner::SetBlendTree(CBlendTreeController* controller)
{
    if (m_blendTree && m_blendTree != controller)
        GBlendTreeControllerCalls.Get().Delete(m_blendTree);
    m_blendTree = controller;
}

CCreatureMoveBehavior::~CCreatureMoveBehavior()
{
    const TDynArray<CMoveAgent*>& creatures = GAgentsManager.GetCreatures();
    if (m_agent && std::find(creatures.begin(), creatures.end(), m_agent) != creatures.end())
        GAgentsManager.OnCreatureUnregistered(m_agent);
}

// --- Life in the world ---

void CCreatureMoveBehavior::OnSpawn()
{
    if (m_registered || !m_agent)
        return;
    m_registered = true;
    GAgentsManager.OnCreatureRegistered(m_agent);
}

void CCreatureMoveBehavior::OnAttach(CWorld*)
{
    if (m_registered && m_agent)
        GAgentsManager.OnCreatureRegistered(m_agent);
}

void CCreatureMoveBehavior::OnDetach(CWorld*)
{
    if (m_registered && m_agent)
        GAgentsManager.OnCreatureUnregistered(m_agent);
}

void CCreatureMoveBehavior::PrePhysicsTick()
{
    if (m_agent && (m_agent->GetCollisionFlags() & COLLISION_USE_VISIBILITY))
    {
        const float now = WorldHost().GetClocks().m_gameTime;
        if (now >= m_visibility.m_nextUpdateTime)
        {
            m_visibility.m_nextUpdateTime = now + m_visibility.m_updateInterval;
            m_visibility.UpdateVisibility();
        }
    }
    if (m_blendTree)
        GBlendTreeControllerCalls.Get().Update(*m_blendTree);
}

// --- Senses ---

void CCreatureMoveBehavior::SetVisibilityRange(float visibility, float hearing)
{
    m_visibility.m_visibilityRange = visibility;
    m_visibility.m_hearingRange = hearing;
    if (!m_agent)
        return;
    const unsigned flags = m_agent->GetCollisionFlags();
    if (visibility == 0.0f && hearing == 0.0f)
        m_agent->SetCollisionFlags(flags & ~COLLISION_USE_VISIBILITY);
    else if (!m_visibility.m_unlimitedVisibility)
        m_agent->SetCollisionFlags(flags | COLLISION_USE_VISIBILITY);
}

void CCreatureMoveBehavior::SetUnlimitedVisibility(bool on)
{
    m_visibility.m_unlimitedVisibility = on;
    if (!m_agent)
        return;
    const unsigned flags = m_agent->GetCollisionFlags();
    if (on)
    {
        m_agent->SetCollisionFlags(flags & ~COLLISION_USE_VISIBILITY);
        GAgentsManager.OnCreatureHasUnlimitedVisibility(m_agent);
    }
    else if ((flags & COLLISION_IS_PLAYER) == 0)
        m_agent->SetCollisionFlags(flags | COLLISION_USE_VISIBILITY);
}

// --- Animation ---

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
