// The blend-tree factory's stand-in: the animated-system and stationary-gun
// trees read from their tables, one definition per tree made; a shared
// empty definition for the other classes it accepts.
#include "engine/blendtree/BlendTreeFactoryStandIn.h"

#include "core/log/Log.h"
#include "engine/animation/AnimNodeDefinition.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/movement/MoveAgentStandIn.h"
#include "engine/resource/HavokRes.h"
#include "engine/world/Entity.h"
#include "squirrel/host/ScriptObject.h"

namespace
{
// An empty blend for a tree: spawned under the skeleton's root, it makes the
// tree active, so the skeleton's clock moves.
class CEmptyTreeDefinition final : public CBlendTreeControllerDefinition
{
public:
    CEmptyTreeDefinition() { m_rootNode = new CAnimNodeBlendDefinition(); }
};

// Frees the read definitions that no controller uses any more.
void FreeUnused(TDynArray<CBlendTreeControllerDefinition*>& definitions)
{
    for (uint32_t i = definitions.Count(); i-- > 0;)
    {
        if (definitions[i]->m_instanceCount < 1)
        {
            delete definitions[i];
            definitions.RemoveAt(i);
        }
    }
}
} // namespace

CBlendTreeFactory::~CBlendTreeFactory()
{
    delete m_plainDefinition;
    for (CBlendTreeControllerDefinition* definition : m_readDefinitions)
        delete definition;
}

void CBlendTreeFactory::Shutdown()
{
    CBlendTreeControllerDefinition*& plain = GBlendTreeFactory.m_plainDefinition;
    if (plain && plain->m_instanceCount < 1)
    {
        delete plain;
        plain = nullptr;
    }
    FreeUnused(GBlendTreeFactory.m_readDefinitions);
}

const CBlendTreeControllerDefinition& CBlendTreeFactory::GetPlainDefinition()
{
    if (!m_plainDefinition)
        m_plainDefinition = new CEmptyTreeDefinition();
    return *m_plainDefinition;
}

template <class TDefinition, class TController>
CBlendTreeController* CBlendTreeFactory::CreateReadTree(CMoveAgent& agent, const CAnimAnimatedSkeleton& skeleton,
                                                        const CScriptObject& table)
{
    FreeUnused(m_readDefinitions);
    const CHavokRes* resource = skeleton.GetResource();
    auto* definition = new TDefinition();
    if (!resource || !definition->ReadDefinition(table, resource->GetPath().AsString()))
    {
        delete definition;
        return nullptr;
    }
    m_readDefinitions.PushBack(definition);
    return new TController(agent, *definition);
}

CBlendTreeController* CBlendTreeFactory::CreateBlendTree(CMoveAgent* agent, CAnimAnimatedSkeleton* skeleton,
                                                         const CScriptObject& table)
{
    if (!table.IsTable())
        return nullptr;
    const int treeClass = table.Exist("Class") ? table.GetInt("Class") : 0;
    CBlendTreeController* controller = nullptr;
    if (agent && skeleton)
    {
        if (treeClass == int(EBlendTreeClasses::ANIMATED_SYSTEM))
            controller = CreateReadTree<CAnimatedSystemBlendTreeControllerDefinition,
                                        CAnimatedSystemBlendTreeController>(*agent, *skeleton, table);
        else if (treeClass == int(EBlendTreeClasses::STATIONARY_GUN))
            controller = CreateReadTree<CStationaryGunBlendTreeControllerDefinition,
                                        CStationaryGunBlendTreeController>(*agent, *skeleton, table);
        else if ((treeClass & (16 | 32)) != 0)
            controller = new CBlendTreeController(*agent, GetPlainDefinition());
    }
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
