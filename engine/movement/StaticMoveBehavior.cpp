// The static animable behaviour's tick.
#include "engine/movement/StaticMoveBehavior.h"

#include "engine/movement/MoveAgent.h"

void CStaticAnimableBehavior::PrePhysicsTick()
{
    if (!m_blendTree)
        return;
    GBlendTreeControllerCalls.Get().Update(*m_blendTree);
    if (m_agent && !GetIsUpdateable())
        m_agent->OnBehaviorUpdateabilityChanged(); // off the ticked agents
}
