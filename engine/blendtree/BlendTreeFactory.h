#pragma once
// CBlendTreeFactory: the one factory (GBlendTreeFactory) that turns a
// blend-tree table into a running controller for an agent. The table's
// integer "Class" picks the definition and controller classes; the
// definition is read once and cached under the table itself (the script
// value, not its text), and every controller made from that table shares
// it. Scripts preload definitions and bracket a caching phase: at its end
// the definitions not asked for during it and used by no controller go.
//
// Every definition counts its live controllers (m_instanceCount) and carries
// the keep mark of the caching phase. A definition first made by
// CreateBlendTree starts with its mark clear. Shutdown deletes the cached
// definitions no controller uses and hands the others to their controllers:
// the last one to go deletes it, so no controller outlives its definition.
//
// Failure: a value that is not a table gives nothing, silently. Another
// "Class" logs "Invalid blend tree type defined!\n" (priority 4 when
// preloading, 8 when making a controller). A table that fails to read is not
// cached (read again on every request); CreateBlendTree logs the same
// priority 8 line for it, for a controller that fails to initialise
// (destroyed; the definition stays cached) and for a missing agent.
//
// Threads: main thread only (script calls, world and physics code); no lock.

#include "core/base/Map.h"
#include "core/base/String.h"
#include "squirrel/host/ScriptObject.h"

#include <cstdint>

class CAnimAnimatedSkeleton;
class CBlendTreeController;
class CBlendTreeControllerDefinition;
class CMoveAgent;
class IExporterImpl;

// The blend-tree classes of a table's "Class". The values carry family bits
// (1: creatures, 16: simplified trees) that other code tests; the factory
// takes exactly these values.
enum class EBlendTreeClasses : int
{
    NPC = 3,
    FLYER = 5,
    PLAYER = 8,
    SIMPLIFIED = 16,
    ANIMATED_SYSTEM = 48,
    CAMERA = 64,
    WINGS = 128,
    STATIONARY_GUN = 272,
    BOSS = 513,
    ATTACHMENT = 1024,
    CUTSCENE = 2064,
};

class CBlendTreeFactory
{
public:
    CBlendTreeFactory() = default;
    // Frees the cache's nodes, not the definitions: Shutdown runs before.
    ~CBlendTreeFactory() = default;
    CBlendTreeFactory(const CBlendTreeFactory&) = delete;
    CBlendTreeFactory& operator=(const CBlendTreeFactory&) = delete;

    // Nothing to do; called on the start-up thread before the world exists.
    static void Init() {}
    // Empties the cache (ForceClearDefinitions); called before the world and
    // its agents are deleted.
    static void Shutdown();

    // --- The script class "CBlendTreeFactory", on GBlendTreeFactory ---
    static void BeginCacheing();
    static void EndCacheing();
    static void CreateBlendTreeDefinition(const char* name, CScriptObject table);
    static void ClearCache();

    // Clears every keep mark; caching on.
    void BeginCacheingInternal();
    // ClearDefinitions; caching off.
    void EndCacheingInternal();
    // Reads and caches the table's definition for the skeleton of that name,
    // or only marks it when cached already; the mark is the caching flag.
    void CreateBlendTreeDefinitionInternal(const String& name, const CScriptObject& table);
    // Frees every definition no controller uses, marked or not.
    void ClearCacheInternal();
    // Empties the cache: definitions no controller uses are deleted, the
    // others are deleted by their last controller.
    void ForceClearDefinitions();

    // The controller of the table's tree on a skeleton the caller has; a new
    // definition is read for the skeleton's resource path. The caller owns
    // the result; null on failure.
    CBlendTreeController* CreateBlendTree(CMoveAgent* agent, CAnimAnimatedSkeleton* skeleton,
                                          const CScriptObject& table);
    // The same on the skeleton of the agent's skinned-mesh entity; a new
    // definition is read for the skeleton of that name.
    CBlendTreeController* CreateBlendTree(CMoveAgent* agent, const String& name, const CScriptObject& table);

    // --- Inspection ---
    // The cached definition of the table, or null.
    const CBlendTreeControllerDefinition* FindDefinition(const CScriptObject& table) const;
    uint32_t GetDefinitionCount() const { return m_definitions.Count(); }
    bool IsCaching() const { return m_caching; }

private:
    template <class TDefinition, class TController, class TSkeletonOrName>
    CBlendTreeController* CreateBlendTreeInternal(CMoveAgent* agent, TSkeletonOrName skeletonOrName,
                                                  const CScriptObject& table);
    // The new controller of the definition, initialised; null (destroyed)
    // when initialising fails.
    template <class TDefinition, class TController>
    static CBlendTreeController* SpawnBlendTreeController(CMoveAgent* agent, CAnimAnimatedSkeleton* skeleton,
                                                          const CBlendTreeControllerDefinition& definition);
    template <class TDefinition, class TController>
    static CBlendTreeController* SpawnBlendTreeController(CMoveAgent* agent, const String& name,
                                                          const CBlendTreeControllerDefinition& definition);
    template <class TSkeletonOrName>
    CBlendTreeController* CreateBlendTreeOfClass(CMoveAgent* agent, TSkeletonOrName skeletonOrName,
                                                 const CScriptObject& table);
    // Frees the unmarked definitions no controller uses.
    void ClearDefinitions();
    // Removes and deletes the definitions the test picks; the keys are
    // collected first, then removed.
    template <class TTest>
    void RemoveDefinitions(TTest remove);

    TMap<CScriptObject, CBlendTreeControllerDefinition*> m_definitions; // definitions owned
    bool m_caching = false;
};

inline CBlendTreeFactory GBlendTreeFactory;

namespace BlendTreeFactoryScript
{
// Registers the script class "CBlendTreeFactory" with its static functions
// in the running VM's root table.
void RegisterClass();
// Writes the enumeration EBlendTreeClasses through the constants exporter.
void ExportConstants(IExporterImpl& exporter);
} // namespace BlendTreeFactoryScript
