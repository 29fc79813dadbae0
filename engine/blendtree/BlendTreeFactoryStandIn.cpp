// The blend-tree factory's stand-in: one shared empty definition per kind of
// tree, and the animated-system tree's running list kept by a handler that
// takes PLAY and STOP.
#include "engine/blendtree/BlendTreeFactoryStandIn.h"

#include "core/log/Log.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/blendtree/BlendTreeCustomEventHandler.h"
#include "engine/blendtree/BlendTreeCustomEventHandlerDefinition.h"
#include "engine/movement/MoveAgentStandIn.h"
#include "engine/world/Entity.h"
#include "squirrel/host/ScriptObject.h"

namespace
{
const String CustomAnimationName("CustomNode");

// Keeps the animated-system tree's running list from the PLAY and STOP
// events it is offered; takes both.
class CRunningAnimationsHandler final : public CBlendTreeCustomEventHandler
{
public:
    using CBlendTreeCustomEventHandler::CBlendTreeCustomEventHandler;

    bool OnEvent(const CBlendTreeEvent& event, bool) override
    {
        auto* tree = static_cast<CAnimatedSystemBlendTreeController*>(m_controller);
        if (event.m_type == CBlendTreeEvent::PLAY)
            tree->AnimationRun(event.m_name);
        else if (event.m_type == CBlendTreeEvent::STOP)
            tree->AnimationStop(event.m_name);
        else
            return false;
        return true;
    }
};

class CRunningAnimationsHandlerDefinition final : public CBlendTreeCustomEventHandlerDefinition
{
public:
    CRunningAnimationsHandlerDefinition()
        : CBlendTreeCustomEventHandlerDefinition(String("RunningAnimations"), true)
    {
    }
    CBlendTreeCustomEventHandler* SpawnInstance(const CBlendTreeControllerDefinition::CSpawnContext&,
                                                CBlendTreeController* controller) const override
    {
        return new CRunningAnimationsHandler(this, controller);
    }
};

class CAnimatedSystemDefinition final : public CBlendTreeControllerDefinition
{
public:
    CAnimatedSystemDefinition() { AddCustomEventHandler(new CRunningAnimationsHandlerDefinition()); }
};
} // namespace

// --- Animated-system tree ---

CAnimatedSystemBlendTreeController::CAnimatedSystemBlendTreeController(CMoveAgent& agent,
                                                                       const CBlendTreeControllerDefinition& definition)
    : CBlendTreeController(agent, definition)
{
}

bool CAnimatedSystemBlendTreeController::PlayCustomAnimationFile(const String& file, float blendTime, bool loop,
                                                                 bool cachedOnly)
{
    if (!CBlendTreeController::PlayCustomAnimationFile(file, blendTime, loop, cachedOnly))
        return false;
    AnimationRun(CustomAnimationName);
    return true;
}

void CAnimatedSystemBlendTreeController::AnimationRun(const String& name)
{
    if (m_running.Contains(name))
        return;
    if (m_running.Empty())
        EnableAnimation(true);
    m_running.PushBack(name);
}

void CAnimatedSystemBlendTreeController::AnimationStop(const String& name)
{
    const int32_t found = m_running.FindIndex(name);
    if (found < 0)
        return;
    m_running.RemoveAt(uint32_t(found));
    if (m_running.Empty())
        EnableAnimation(false);
}

void CAnimatedSystemBlendTreeController::EnableAnimation(bool on) const
{
    if (m_physicsSystemController && GAnimatedSystemAnimation)
        GAnimatedSystemAnimation->EnableAnimation(*m_physicsSystemController, on);
}

// --- Factory ---

CBlendTreeFactory::~CBlendTreeFactory()
{
    for (CBlendTreeControllerDefinition* definition : m_definitions)
        delete definition;
}

void CBlendTreeFactory::Shutdown()
{
    for (CBlendTreeControllerDefinition*& definition : GBlendTreeFactory.m_definitions)
    {
        if (definition && definition->m_instanceCount < 1)
        {
            delete definition;
            definition = nullptr;
        }
    }
}

const CBlendTreeControllerDefinition& CBlendTreeFactory::GetDefinition(EKind kind)
{
    CBlendTreeControllerDefinition*& definition = m_definitions[kind];
    if (!definition)
        definition =
            kind == KIND_ANIMATED_SYSTEM ? new CAnimatedSystemDefinition() : new CBlendTreeControllerDefinition();
    return *definition;
}

CBlendTreeController* CBlendTreeFactory::CreateBlendTree(CMoveAgent* agent, CAnimAnimatedSkeleton* skeleton,
                                                         const CScriptObject& table)
{
    if (!table.IsTable())
        return nullptr;
    const int treeClass = table.Exist("Class") ? table.GetInt("Class") : 0;
    CBlendTreeController* controller = nullptr;
    if (agent && skeleton && treeClass == int(EBlendTreeClasses::ANIMATED_SYSTEM))
        controller = new CAnimatedSystemBlendTreeController(*agent, GetDefinition(KIND_ANIMATED_SYSTEM));
    else if (agent && skeleton && (treeClass & (16 | 32)) != 0)
        controller = new CBlendTreeController(*agent, GetDefinition(KIND_PLAIN));
    const CEntity* entity = agent ? agent->GetEntity() : nullptr;
    if (controller && !controller->Initialize(skeleton, entity ? unsigned(entity->m_id) : 0u))
    {
        delete controller;
        controller = nullptr;
    }
    if (!controller)
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Invalid blend tree type defined!\n");
    return controller;
}
