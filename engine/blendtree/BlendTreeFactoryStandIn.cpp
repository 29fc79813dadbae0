// The blend-tree factory's stand-in: the animated-system and stationary-gun
// trees read from their tables, each tree owning the definition read for
// it; a shared empty definition for the other classes it accepts.
#include "engine/blendtree/BlendTreeFactoryStandIn.h"

#include "core/log/Log.h"
#include "engine/animation/AnimNodeDefinition.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/movement/MoveAgentStandIn.h"
#include "engine/resource/HavokRes.h"
#include "engine/world/Entity.h"
#include "squirrel/host/ScriptObject.h"

#include <memory>
#include <utility>

namespace
{
// An empty blend for a tree: spawned under the skeleton's root, it makes the
// tree active, so the skeleton's clock moves.
class CEmptyTreeDefinition final : public CBlendTreeControllerDefinition
{
public:
    CEmptyTreeDefinition() { m_rootNode = new CAnimNodeBlendDefinition(); }
};

// The definition a read tree was made from, kept until the tree has gone:
// the holder is the first base, so it is destroyed after the controller.
template <class TDefinition>
struct SDefinitionHolder
{
    std::unique_ptr<TDefinition> m_owned;
};

// A tree that owns the definition read for it.
template <class TDefinition, class TController>
class TDefinitionOwningTree final : private SDefinitionHolder<TDefinition>, public TController
{
public:
    TDefinitionOwningTree(CMoveAgent& agent, std::unique_ptr<TDefinition> definition)
        : SDefinitionHolder<TDefinition>{std::move(definition)}
        , TController(agent, *this->m_owned)
    {
    }
};
} // namespace

CBlendTreeFactory::~CBlendTreeFactory() { delete m_plainDefinition; }

void CBlendTreeFactory::Shutdown()
{
    CBlendTreeControllerDefinition*& plain = GBlendTreeFactory.m_plainDefinition;
    if (plain && plain->m_instanceCount < 1)
    {
        delete plain;
        plain = nullptr;
    }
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
    const CHavokRes* resource = skeleton.GetResource();
    auto definition = std::make_unique<TDefinition>();
    if (!resource || !definition->ReadDefinition(table, resource->GetPath().AsString()))
        return nullptr;
    return new TDefinitionOwningTree<TDefinition, TController>(agent, std::move(definition));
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
            controller =
                CreateReadTree<CAnimatedSystemBlendTreeControllerDefinition, CAnimatedSystemBlendTreeController>(
                    *agent, *skeleton, table);
        else if (treeClass == int(EBlendTreeClasses::PLAYER))
            controller = CreateReadTree<CPlayerBlendTreeControllerDefinition, CPlayerBlendTreeController>(
                *agent, *skeleton, table);
        else if (treeClass == int(EBlendTreeClasses::STATIONARY_GUN))
            controller = CreateReadTree<CStationaryGunBlendTreeControllerDefinition, CStationaryGunBlendTreeController>(
                *agent, *skeleton, table);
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
