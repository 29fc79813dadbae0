// The move agents and their behaviours, until movement is built: the
// attachment registry, the blend trees the behaviours own, the agent's ticks,
// script events and sound layers. An agent made by behaviour type and the
// player behaviour it may own are in PlayerMoveBehaviorStandIn.cpp; an
// agent's move, which the agents manager hears of, is defined with the
// manager.
#include "engine/movement/MoveAgentStandIn.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/sound/SoundEngineStandIn.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptStrings.h"
#include "squirrel/host/SquirrelVM.h"

#include <algorithm>
#include <cmath>

// --- Behaviours ---

int CMovementBehavior::GetRegisteredAttachment(const String& name) const
{
    const auto* found = m_attachments.Find(name);
    return found == m_attachments.end() ? -1 : found->second;
}

void CBlendTreeOwner::SetBlendTree(CBlendTreeController* controller)
{
    if (m_blendTree && m_blendTree != controller)
        GBlendTreeControllerCalls.Get().Delete(m_blendTree);
    m_blendTree = controller;
}

void CCreatureMoveBehavior::PrePhysicsTick(CMoveAgent&)
{
    if (m_blendTree)
        GBlendTreeControllerCalls.Get().Update(*m_blendTree);
}

void CCreatureMoveBehavior::DoCustomAnimationEvent(const String& name)
{
    if (m_blendTree)
        GBlendTreeControllerCalls.Get().CustomEvent(*m_blendTree, name);
}

void CCreatureMoveBehavior::PlayBlendedAnimation(const String& name, unsigned index, float value)
{
    if (!m_blendTree)
        return;
    GBlendTreeControllerCalls.Get().SetMasterWeight(*m_blendTree, index, value);
    GBlendTreeControllerCalls.Get().PlayAnimation(*m_blendTree, name);
}

void CNPCMoveBehavior::AnimationControl(bool on, unsigned flags)
{
    CMovementBehavior::AnimationControl(on, flags);
    m_animationControlFlags = on ? flags | 64 : 0;
}

void CStaticAnimableBehavior::PrePhysicsTick(CMoveAgent&)
{
    if (m_blendTree)
        GBlendTreeControllerCalls.Get().Update(*m_blendTree);
}

// --- The agent ---

namespace
{
class CNoListedAgentMoves final : public IListedAgentMoves
{
public:
    void AgentMoved(CMoveAgent&, const Vec3&, bool) override {}
};
constinit CNoListedAgentMoves GNoListedAgentMoves;
} // namespace

constinit TInstalledService<IListedAgentMoves> GListedAgentMoves{GNoListedAgentMoves};

CMoveAgent::CMoveAgent() = default;

CMoveAgent::~CMoveAgent() = default;

float CMoveAgent::GetYaw() const
{
    const Quaternion& q = m_orientation;
    return std::atan2(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
}

void CMoveAgent::PrePhysicsTick()
{
    GStandInCalls.Record("CMoveAgent::PrePhysicsTick");
    if (m_behavior)
        m_behavior->PrePhysicsTick(*this);
}

void CMoveAgent::PostPhysicsTick()
{
    GStandInCalls.Record("CMoveAgent::PostPhysicsTick");
    if (m_behavior)
        m_behavior->PostPhysicsTick(*this);
}

CScriptCall CMoveAgent::ScriptEvent(int agentId, unsigned event)
{
    GStandInCalls.Record("CMoveAgent::ScriptEvent");
    CScriptCallObject root(GetScriptHostRootTable());
    return root.CallMethod(GSQStr_AgentEvent).Argument(static_cast<unsigned>(agentId)).Argument(event);
}

bool CMoveAgent::CanSendScriptEvents() { return SquirrelVM::_VM && !GetScriptHostRootTable().IsNull(); }

CScriptObject CMoveAgent::GetScriptObject(int id)
{
    if (GSquirrel.m_world.IsNull())
        return CScriptObject();
    CScriptCallObject world(GSquirrel.m_world);
    return world.CallMethod(GSQStr_GetById).Argument(id).ReturnValue();
}

CSoundAnimationEventLayers* CMoveAgent::GetSoundAnimationEventsLayer()
{
    if (!m_soundLayers)
        m_soundLayers = std::make_unique<CSoundAnimationEventLayers>();
    return m_soundLayers.get();
}

void CMoveAgent::SetPosition(const Vec3& position, bool continuous)
{
    m_position = position;
    if (m_listed)
        GListedAgentMoves.Get().AgentMoved(*this, position, continuous);
}

void CMoveAgent::SetVerticalOffsetFiltered(float target, float rate, float limit)
{
    const float k = std::min(1.0f, s_frameTimeStep * rate);
    m_verticalOffset = (1.0f - k) * m_verticalOffset + k * target;
    m_verticalOffset = std::min(limit, std::max(-limit, m_verticalOffset));
}
