// The blend-tree factory: classes by "Class", the definition cache keyed by
// script table, the caching phase and its clears; and the creature and
// animable behaviours' spawning of their controller through it.
#include "engine/blendtree/BlendTreeFactory.h"

#include "core/base/DynArray.h"
#include "core/log/Log.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/blendtree/BlendTreeAnimatedSystem.h"
#include "engine/blendtree/BlendTreeAttachment.h"
#include "engine/blendtree/BlendTreeBoss.h"
#include "engine/blendtree/BlendTreeCamera.h"
#include "engine/blendtree/BlendTreeController.h"
#include "engine/blendtree/BlendTreeCutscene.h"
#include "engine/blendtree/BlendTreeFlyer.h"
#include "engine/blendtree/BlendTreeNPC.h"
#include "engine/blendtree/BlendTreePlayerController.h"
#include "engine/blendtree/BlendTreePlayerDefinition.h"
#include "engine/blendtree/BlendTreeSimplified.h"
#include "engine/blendtree/BlendTreeStationaryGun.h"
#include "engine/movement/CreatureMoveBehavior.h"
#include "engine/movement/MoveAgent.h"
#include "engine/resource/HavokRes.h"
#include "engine/world/Entity.h"
#include "engine/world/EntitySkinnedMesh.h"

namespace
{
// Turns a script table into a running controller in two steps. The table's "Class" number selects
// a pair of C++ types, then the definition is taken from the cache or read and stored, and a
// controller is built over it. Preloading uses the same class switch but stops once the definition
// is cached. The clears delete a definition only when its m_instanceCount is below 1; one still in
// use stays cached or, in the forced clear, is left for its last controller to delete. The
// behaviours' entry at the end takes the name from the agent's mesh and installs the result.
const char* const FactoryInvalidTypeMessage = "Invalid blend tree type defined!\n";

// The definition and controller classes of one "Class" value.
template <class TDefinitionClass, class TControllerClass>
struct SFactoryTreeClasses
{
    using TDefinition = TDefinitionClass;
    using TController = TControllerClass;
};

// Calls visit with the classes of the value; false for any other value.
template <class TVisit>
bool FactoryVisitTreeClasses(int treeClass, TVisit&& visit)
{
    // The visitor gets an empty tag object whose type names the two classes, so a generic lambda
    // is compiled once for each case. The value is compared whole, not by its bits: 16 picks the
    // simplified pair, while 17 matches no case and returns false. A new class needs a case here
    // as well as its enumerator.
    switch (EBlendTreeClasses(treeClass))
    {
        case EBlendTreeClasses::NPC:
            visit(SFactoryTreeClasses<CNPCBlendTreeControllerDefinition, CNPCBlendTreeController>());
            return true;
        case EBlendTreeClasses::FLYER:
            visit(SFactoryTreeClasses<CFlyerBlendTreeControllerDefinition, CFlyerBlendTreeController>());
            return true;
        case EBlendTreeClasses::PLAYER:
            visit(SFactoryTreeClasses<CPlayerBlendTreeControllerDefinition, CPlayerBlendTreeController>());
            return true;
        case EBlendTreeClasses::SIMPLIFIED:
            visit(SFactoryTreeClasses<CSimplifiedBlendTreeControllerDefinition, CSimplifiedBlendTreeController>());
            return true;
        case EBlendTreeClasses::ANIMATED_SYSTEM:
            visit(SFactoryTreeClasses<CAnimatedSystemBlendTreeControllerDefinition,
                                      CAnimatedSystemBlendTreeController>());
            return true;
        case EBlendTreeClasses::CAMERA:
            visit(SFactoryTreeClasses<CCameraBlendTreeControllerDefinition, CCameraBlendTreeController>());
            return true;
        case EBlendTreeClasses::WINGS:
            visit(SFactoryTreeClasses<CWingsBlendTreeControllerDefinition, CWingsBlendTreeController>());
            return true;
        case EBlendTreeClasses::STATIONARY_GUN:
            visit(
                SFactoryTreeClasses<CStationaryGunBlendTreeControllerDefinition, CStationaryGunBlendTreeController>());
            return true;
        case EBlendTreeClasses::BOSS:
            visit(SFactoryTreeClasses<CBossBlendTreeControllerDefinition, CBossBlendTreeController>());
            return true;
        case EBlendTreeClasses::ATTACHMENT:
            visit(SFactoryTreeClasses<CAttachmentBlendTreeControllerDefinition, CAttachmentBlendTreeController>());
            return true;
        case EBlendTreeClasses::CUTSCENE:
            visit(SFactoryTreeClasses<CCutsceneBlendTreeControllerDefinition, CCutsceneBlendTreeController>());
            return true;
        default: return false;
    }
}

// The name a new definition is read for: the skeleton's resource path, or
// the name given.
String FactoryDefinitionName(const CAnimAnimatedSkeleton* skeleton)
{
    // A missing skeleton and a skeleton without a resource both give StringEmpty.
    const CHavokRes* resource = skeleton ? skeleton->GetResource() : nullptr;
    return resource ? resource->GetPath().AsString() : StringEmpty;
}
// The overload for callers that already have a name. With both in place, CreateBlendTreeInternal
// can make the same call for a skeleton or a string.
const String& FactoryDefinitionName(const String& name) { return name; }
} // namespace

// --- Script functions and life ---

void CBlendTreeFactory::Shutdown() { GBlendTreeFactory.ForceClearDefinitions(); }

void CBlendTreeFactory::BeginCacheing() { GBlendTreeFactory.BeginCacheingInternal(); }

void CBlendTreeFactory::EndCacheing() { GBlendTreeFactory.EndCacheingInternal(); }

void CBlendTreeFactory::CreateBlendTreeDefinition(const char* name, CScriptObject table)
{
    GBlendTreeFactory.CreateBlendTreeDefinitionInternal(String(name), table);
}

void CBlendTreeFactory::ClearCache() { GBlendTreeFactory.ClearCacheInternal(); }

// --- The cache ---

const CBlendTreeControllerDefinition* CBlendTreeFactory::FindDefinition(const CScriptObject& table) const
{
    // Find yields the map's key and value pair, or null when the table has no entry.
    const auto* element = m_definitions.Find(table);
    return element ? element->second : nullptr;
}

void CBlendTreeFactory::BeginCacheingInternal()
{
    // Marks left from an earlier phase are dropped, so a definition has to be requested again in
    // this phase to be kept for its mark.
    for (TMap<CScriptObject, CBlendTreeControllerDefinition*>::iterator it(m_definitions); !it.IsEnd(); ++it)
        it->second->m_keepMark = false;
    m_caching = true;
}

void CBlendTreeFactory::EndCacheingInternal()
{
    // The marks are still set after this; the next BeginCacheingInternal clears them.
    ClearDefinitions();
    m_caching = false;
}

void CBlendTreeFactory::ClearDefinitions()
{
    // Either reason is enough to stay. Unmarked with no controllers goes; unmarked with one
    // controller stays, and so does marked with none.
    RemoveDefinitions([](const CBlendTreeControllerDefinition& definition)
                      { return !definition.m_keepMark && definition.m_instanceCount < 1; });
}

void CBlendTreeFactory::ClearCacheInternal()
{
    // The mark is ignored here, so a definition preloaded but not yet used goes too, and the next
    // request for its table reads it again.
    RemoveDefinitions([](const CBlendTreeControllerDefinition& definition) { return definition.m_instanceCount < 1; });
}

void CBlendTreeFactory::ForceClearDefinitions()
{
    // The loop deletes the definitions but leaves the map's nodes alone, so the iterator stays
    // valid; the stale pointers are dropped together by the Clear below.
    for (TMap<CScriptObject, CBlendTreeControllerDefinition*>::iterator it(m_definitions); !it.IsEnd(); ++it)
    {
        CBlendTreeControllerDefinition* definition = it->second;
        if (definition->m_instanceCount < 1)
            delete definition;
        else
            definition->m_deleteWithLastInstance = true;
    }
    // From here the cache no longer knows the definitions still in use. Their flag had to be set
    // before this, as only their controllers can reach them now.
    m_definitions.Clear();
}

template <class TTest>
void CBlendTreeFactory::RemoveDefinitions(TTest remove)
{
    // Holds copies of the keys, so the map is not changed while it is being walked, and a key
    // stays usable after its own entry is erased.
    TDynArray<CScriptObject> keys;
    for (TMap<CScriptObject, CBlendTreeControllerDefinition*>::iterator it(m_definitions); !it.IsEnd(); ++it)
        if (remove(*it->second))
            keys.PushBack(it->first);
    for (const CScriptObject& key : keys)
    {
        // The pointer is read from the entry, so the delete has to come before the Erase. Find
        // cannot miss, since the key was just collected from this map.
        delete m_definitions.Find(key)->second;
        m_definitions.Erase(key);
    }
}

void CBlendTreeFactory::CreateBlendTreeDefinitionInternal(const String& name, const CScriptObject& table)
{
    if (!table.IsTable())
        return;
    // A hit returns without reading the table again, so neither a different name nor later changes
    // to the table's contents reach the cached definition.
    if (auto* cached = m_definitions.Find(table))
    {
        // Assigned rather than only raised: a request inside a phase sets the mark, and one
        // outside a phase clears it.
        cached->second->m_keepMark = m_caching;
        return;
    }
    CBlendTreeControllerDefinition* definition = nullptr;
    // The lambda creates the concrete definition class and keeps it through the base pointer. For
    // an unknown "Class" it is not called, and the pointer stays null.
    const bool known = FactoryVisitTreeClasses(table.GetInt("Class"), [&](auto classes)
                                               { definition = new typename decltype(classes)::TDefinition(); });
    if (!known)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, FactoryInvalidTypeMessage);
        return;
    }
    // Until the Insert below, this function owns the definition, so a failed read must delete it
    // here.
    if (!definition->ReadDefinition(table, name))
    {
        delete definition;
        return;
    }
    // Set at once, so a definition first read during a phase survives the end of that phase even
    // with no controller yet.
    definition->m_keepMark = m_caching;
    m_definitions.Insert(table, definition);
}

// --- Controllers ---

CBlendTreeController* CBlendTreeFactory::CreateBlendTree(CMoveAgent* agent, CAnimAnimatedSkeleton* skeleton,
                                                         const CScriptObject& table)
{
    return CreateBlendTreeOfClass(agent, skeleton, table);
}

CBlendTreeController* CBlendTreeFactory::CreateBlendTree(CMoveAgent* agent, const String& name,
                                                         const CScriptObject& table)
{
    // The type is spelled out because deduction would give a plain String and copy the name at
    // each level.
    return CreateBlendTreeOfClass<const String&>(agent, name, table);
}

template <class TSkeletonOrName>
CBlendTreeController* CBlendTreeFactory::CreateBlendTreeOfClass(CMoveAgent* agent, TSkeletonOrName skeletonOrName,
                                                                const CScriptObject& table)
{
    if (!table.IsTable())
        return nullptr;
    CBlendTreeController* controller = nullptr;
    // The result is not needed: an unknown class leaves controller null, which the test below
    // catches with the other failures.
    FactoryVisitTreeClasses(table.GetInt("Class"),
                            [&](auto classes)
                            {
                                using TClasses = decltype(classes);
                                // TSkeletonOrName is passed on explicitly, which keeps the string
                                // a reference and later selects the matching
                                // SpawnBlendTreeController overload.
                                controller = CreateBlendTreeInternal<typename TClasses::TDefinition,
                                                                     typename TClasses::TController, TSkeletonOrName>(
                                    agent, skeletonOrName, table);
                            });
    // One line for an unknown class, a table that does not read and a
    // controller that does not initialise.
    if (!controller)
        GLogSystem.PrintF(nullptr, LOG_ERROR, FactoryInvalidTypeMessage);
    return controller;
}

template <class TDefinition, class TController, class TSkeletonOrName>
CBlendTreeController* CBlendTreeFactory::CreateBlendTreeInternal(CMoveAgent* agent, TSkeletonOrName skeletonOrName,
                                                                 const CScriptObject& table)
{
    // A cached definition serves whatever skeleton or name comes along.
    if (const auto* cached = m_definitions.Find(table))
        return SpawnBlendTreeController<TDefinition, TController>(agent, skeletonOrName, *cached->second);
    // Only a cache miss gets here, so the name or skeleton influences the definition just this
    // once, through the name it is read for.
    auto* definition = new TDefinition();
    if (!definition->ReadDefinition(table, FactoryDefinitionName(skeletonOrName)))
    {
        delete definition;
        return nullptr;
    }
    // Stored before the controller is made. If the controller then fails, the definition is
    // already owned by the cache and the next request finds it there.
    m_definitions.Insert(table, definition);
    return SpawnBlendTreeController<TDefinition, TController>(agent, skeletonOrName, *definition);
}

// A cached definition of another class (the table's "Class" changed after it
// was read) makes no controller rather than one of the wrong kind.
template <class TDefinition, class TController>
CBlendTreeController* CBlendTreeFactory::SpawnBlendTreeController(CMoveAgent* agent, CAnimAnimatedSkeleton* skeleton,
                                                                  const CBlendTreeControllerDefinition& definition)
{
    const auto* typed = dynamic_cast<const TDefinition*>(&definition);
    // Both tests must pass before the constructor call, which dereferences the two pointers.
    if (!agent || !typed)
        return nullptr;
    auto* controller = new TController(*agent, *typed);
    const CEntity* entity = agent->GetEntity();
    // An agent without an entity passes 0 as the id.
    if (!controller->Initialize(skeleton, entity ? unsigned(entity->m_id) : 0u))
    {
        // The failed controller has not been handed to anyone, so it is destroyed here; the
        // definition belongs to the cache and is left alone.
        delete controller;
        return nullptr;
    }
    return controller;
}

// The string parameter is unnamed because the name matters only when a definition is read. It
// remains in the signature to select this overload.
template <class TDefinition, class TController>
CBlendTreeController* CBlendTreeFactory::SpawnBlendTreeController(CMoveAgent* agent, const String&,
                                                                  const CBlendTreeControllerDefinition& definition)
{
    const auto* typed = dynamic_cast<const TDefinition*>(&definition);
    if (!agent || !typed)
        return nullptr;
    CBlendTreeController* controller = new TController(*agent, *typed);
    // The qualified name calls the base class's Initialize directly, without virtual dispatch, so
    // an override in TController is not run on this path.
    if (!controller->CBlendTreeController::Initialize())
    {
        delete controller;
        return nullptr;
    }
    return controller;
}

// --- Behaviours ---

bool CBlendTreeOwner::SpawnBlendTreeController(CMoveAgent& agent, const CScriptObject& table)
{
    // An agent with no entity, or one that is not a skinned mesh, is turned away before anything
    // is created or logged.
    CEntity* entity = agent.GetEntity();
    CEntitySkinnedMesh* mesh = entity ? entity->As<CEntitySkinnedMesh>() : nullptr;
    if (!mesh)
        return false;
    // FactoryDefinitionName returns a string here, so the overload taking a name is chosen, and
    // the controller is initialised without being passed the skeleton.
    CBlendTreeController* controller =
        GBlendTreeFactory.CreateBlendTree(&agent, FactoryDefinitionName(mesh->GetSkeleton()), table);
    if (!controller)
        return false;
    // The tree is installed before the agent is told, so whatever the notification triggers
    // already finds it in place.
    SetBlendTree(controller);
    agent.OnBehaviorUpdateabilityChanged(); // an animable agent starts ticking
    return true;
}
