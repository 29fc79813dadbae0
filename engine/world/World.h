#pragma once
// CWorld (GWorld): the single world of the game. It owns the physics world
// (its first member, also GPhysicsWorld), the transform manager
// (GTransformManager) and the render scene, and keeps every entity of the
// game by entity id: the entity table, the attached list and the tick lists
// the world tick walks, the queues through which entities ask to re-evaluate
// their tick lists, the movement agents by id, and the entities waiting for
// deletion at the end of the tick. It has no virtual operations.
//
// Entity ids are slots of the table: id 0 is never handed out and ids are
// never reused. Every list keeps its entities' slots: removal moves the last
// entity into the freed position and updates its slot, so a list's order is
// insertion order disturbed by removals. Entities are never deleted directly:
// callers Detach, then DestroyEntity; DeletePendingEntities deletes them at
// the end of the tick.
//
// Failure: GetEntity and GetAgent answer null for an unknown id; a second
// DestroyEntity of an entity changes nothing.
//
// Thread-safety: main thread (or the menus' loading thread while the main
// thread only draws). The world mutex guards only the three pre-tick lists.
// The checked trees assert that the ticks run on one thread, the one that
// ticked the world first (the start-up thread that creates the world and the
// loading thread that switches its sections never tick it).

#include "core/base/ArrayMap.h"
#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/base/Pair.h"
#include "core/base/SortedArray.h"
#include "core/base/String.h"
#include "core/log/ThreadCheck.h"
#include "core/math/Matrix.h"
#include "core/math/Vector.h"
#include "core/system/Mutex.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/visibility/RenderScene.h"
#include "engine/world/Entity.h"
#include "engine/world/EntityCamera.h"
#include "engine/world/TransformManager.h"
#include "engine/world/WorldTickJobs.h"

#include <cstdint>

class CEntityCamera;
class CEntityEnvMap;
class CEntityMirror;
class CEntityStaticMesh;
class CGeometryRes;
class CMoveAgent;
class CScriptObject;
class CTextureRes;
class CVar;

class CWorld
{
public:
    // The tick-list update queues.
    enum eEntityTickListType : uint32_t
    {
        TICK_LIST_PRE_TICK = 0,
        TICK_LIST_POST_TICK = 1,
        TICK_LIST_POST_TRANSFORM = 2,
        TICK_LIST_COUNT = 3,
    };

    using TEntityArray = TDynArray<CEntity*, TaggedAllocator<MEMTAG_DYNARRAY>>;
    using TAgentPair = TPair<int, CMoveAgent*>;

    // A map state: which sections are loaded, whom to tell, whether water
    // shows. Section i is bit (i mod 64) of the mask.
    struct SMapState
    {
        uint64_t m_sectionMask = 0;
        TDynArray<String> m_precache; // script objects or templates to notify
        bool m_cached = false;        // set by CacheObjectsForState
        bool m_waterEnabled = false;
    };
    // By name; a name may stand twice (the later entry after the first),
    // lookups find the first.
    using TMapStates = TArrayMap<String, SMapState, false>;
    // Mesh path -> geometry resource holding one reference.
    using TGeometryCache = TArrayMap<String, CGeometryRes*>;

    CWorld();
    ~CWorld();
    CWorld(const CWorld&) = delete;
    CWorld& operator=(const CWorld&) = delete;

    // --- Camera ---
    // A camera entity, attached at (30, 10, 5); observes r_fov and r_weapon_fov.
    void Init();
    void SpawnCamera();
    void DespawnCamera();
    static void FOVValueChanged(String name, CVar* variable);
    CEntityCamera* GetCamera() { return m_camera; }

    // --- Entity table and lifecycle ---
    // Called by the CEntity constructor only: the entity's new id.
    int CreateEntity(CEntity* entity);
    CEntity* GetEntity(int id) const;
    // The number of id slots, the null slot 0 included.
    uint32_t GetEntityTableSize() const { return m_entities.Count(); }
    void AttachEntity(CEntity* entity);
    // The caller has unlinked the transform (CEntity::Detach).
    void DetachEntity(CEntity* entity);
    // Empties the slot and the tick lists and queues the entity for deletion;
    // callers detach first (an entity still attached is detached here).
    void DestroyEntity(CEntity* entity);
    void DelayedDelete(CEntity* entity);
    // Deletes the queued entities, and whatever their destructors queue.
    void DeletePendingEntities();

    // --- Tick lists: Attach* answer the new slot, or 0 when already in ---
    int AttachPreTickListPreMT(CEntity* entity);
    int AttachPreTickListMT(CEntity* entity);
    int AttachPreTickList(CEntity* entity);
    int AttachPostTickList(CEntity* entity);
    int AttachPostTransformTickListPreMT(CEntity* entity);
    int AttachPostTransformTickListMT(CEntity* entity);
    int AttachPostTransformTickList(CEntity* entity);
    int AttachPausedTickList(CEntity* entity);
    void DetachPreTickListPreMT(CEntity* entity);
    void DetachPreTickListMT(CEntity* entity);
    void DetachPreTickList(CEntity* entity);
    void DetachPostTickList(CEntity* entity);
    void DetachPostTransformTickListPreMT(CEntity* entity);
    void DetachPostTransformTickListMT(CEntity* entity);
    void DetachPostTransformTickList(CEntity* entity);
    void DetachPausedTickList(CEntity* entity);
    // Queues a re-evaluation for the tick's update step (no duplicate check).
    void AttachToTickListUpdate(CEntity* entity, eEntityTickListType type);

    // --- Agents ---
    void AttachAgent(CMoveAgent* agent);
    void DetachAgent(CMoveAgent* agent);
    void OnAgentUpdateable(CMoveAgent* agent, bool updateable);
    CMoveAgent* GetAgent(int id) const;
    int GetAgentsCount() const { return static_cast<int>(m_agents.Count()); }
    // Visits the updateable agents as they stand when the pass begins (in
    // WorldTick.cpp): one detached meanwhile is skipped, one attached waits
    // for the next pass, and agents deleted meanwhile go after it.
    template <class TVisit>
    void AgentPass(TVisit visit);

    // --- Frame (WorldTick.cpp) ---
    void Tick(float delta);
    void PausedTick();
    // Whether this world is the one published: GWorld, with its physics world
    // and transform manager as GPhysicsWorld and GTransformManager.
    bool IsPublished() const;
    void SetLoadGameWarmup(bool warmup);
    void BeginWarmup();
    void EndWarmup();
    void EndScriptWarmup();

    // --- Dissolve bookkeeping (WorldDissolve.cpp) ---
    // Static meshes handed over wait in one of two lists, oldest first: light
    // ones (no physics body, or a mass below 25) and heavy ones (25 or more,
    // or a mass that is not a number). Each list lets its oldest start
    // dissolving while it holds more than its limit (g_autodelete_meshes_limit,
    // g_autodelete_meshes_limit_large). Skinned meshes wait by id until a
    // game time. Ids are kept, not pointers: an id whose entity is gone by its
    // turn is dropped without a call.
    //
    // Only for static meshes; other entities are ignored. An id already in
    // its list is not added again.
    void StoreToDissolveLater(CEntity* entity);
    // The skinned mesh starts dissolving once the game time passes now plus
    // the delay (a second call moves its time).
    void StoreSkinnedToDissolveLater(uint32_t id, float delay);
    // Forgets a static mesh (both lists, order kept) or a skinned mesh.
    void RemoveStoreToDissolveLater(CEntity* entity);
    // Once per tick after the physics step: pops light and heavy meshes over
    // their limits (each starts after 0.9 to 1.1 times
    // g_autodelete_meshes_min_time, drawn from GRand), then starts every
    // skinned mesh whose time is below the game time, in id order.
    void EntityDissolveManager();

    // --- Render gathering (WorldGather.cpp; main thread, after the tick) ---
    // Writes the frame header (menu flag, cascades, mirror, outline alphas),
    // then gathers: from r_vis 2 the camera and the render scene's gather
    // jobs, below it every attached entity's chunks on the main thread. Mode
    // 2 is a menu frame (no fog volumes, no mirror). The bool is not used.
    void RunGatherRenderListJobs(int mode, bool flag);
    // Waits for the gather jobs; when asked (not in mode 2, from r_vis 2)
    // raises the visibility events.
    void WaitForGatherRenderListJobs(int mode, bool fireEvents);
    void ClearVisibleFogVolumes() { m_visibleFogVolumes.Clear(); }
    // Sends every attached skinned mesh's skinning matrices to its constant
    // buffer again (after the renderer lost its buffers' contents).
    void ForceAllSkinnedMeshBuffersUpdate();
    // The fog volumes that count this frame: every one but those with a
    // render-scene record that the last visibility pass did not see.
    void UpdateVisibleFogVolumes();
    // --- Queries of the gather jobs (any number at once, each with its own
    // thread index 0 .. 7, whose scratch array of the render scene it uses) ---
    // The environment map of the highest priority that reaches the box (a
    // clip box wins, then the nearer map; ties keep the first); the system
    // texture "black_cube" when none does.
    const CTextureRes* GatherEnvMap(unsigned thread, const Box& box, EAlwaysVisibleLevel level) const;
    // The four lights of the highest priority that reach the box into the 15
    // forward-light vectors (zeroed first); flags: the frame's ambient-cube
    // bit (1), plus 2 when a light was gathered.
    void GatherForwardLights(unsigned thread, unsigned& flags, Vec4 params[15], const Box& box,
                             EAlwaysVisibleLevel level) const;
    // The eight lights of the highest priority that reach the box: negative
    // lights multiply, the others add.
    void GatherParticleLighting(unsigned thread, const Box& box, EAlwaysVisibleLevel level, Vec4& additive,
                                Vec4& multiplicative) const;
    void GatherRenderListDebug(bool, bool) {}
    void DumpFxStats() {}
    CRenderScene* GetRenderScene() { return &m_renderScene; }

    // --- Mirrors (WorldMirror.cpp; main thread) ---
    // At most one local and one global mirror; the local one, when there is
    // one, is the effective mirror. The blend fades in from a mirror's second
    // tick over r_mirror_blend_time and out when it goes; the blended plane's
    // offset glides to a new offset over the same time, a new normal snaps.
    //
    // Enabling stores the mirror in the slot and the force flag; disabling
    // empties the slot and clears the flag only when the slot holds it.
    void SetLocalMirror(CEntityMirror* mirror, bool enable, bool force);
    void SetGlobalMirror(CEntityMirror* mirror, bool enable, bool force);
    // Empties whichever slot holds the mirror; the force flag stays.
    void OnDetachMirror(CEntityMirror* mirror);
    // The local mirror, else the global one; null without either.
    CEntityMirror* GetEffectiveMirror() const { return m_localMirror ? m_localMirror : m_globalMirror; }
    // (r_draw_mirror above 0, or forced) and an effective mirror.
    bool IsMirrorEnabled() const;
    // The tick's mirror stage with the real frame delta: mode, blend target,
    // blend and blended plane from the effective mirror.
    void UpdateMirror(float realDelta);

    // --- Environment maps (WorldEnvMaps.cpp; main thread) ---
    // The attached environment maps; removal moves the last into the gap.
    void OnAttachEnvMap(CEntityEnvMap* envMap);
    void OnDetachEnvMap(CEntityEnvMap* envMap);
    // The map's index in the list, or -1.
    int FindEnvMap(const CEntityEnvMap* envMap) const;
    const TDynArray<CEntityEnvMap*>& GetEnvMaps() const { return m_envMaps; }
    // Developer generation of every map's cube texture. Begin sorts the list
    // by map state, puts the camera unparented at the origin and switches
    // r_vis, r_draw_lens_flares and pp_sun_shafts_enable off; Update, once a
    // frame, moves the camera to the next map and generates it once its map
    // state is in (asking for the switch when it is not); after the last map
    // End puts the camera, the area modifier and the variables back. Nothing
    // happens while idle (GetEnvMapGenerationIndex -1) or while the menus
    // load; Begin without maps only warns, Begin while generating and End
    // while idle do nothing.
    void GenerateEnvMapsBegin();
    void GenerateEnvMapsUpdate();
    void GenerateEnvMapsEnd();
    int GetEnvMapGenerationIndex() const { return m_envMapGenerateIndex; }

    // --- Shadow cascades (WorldCSM.cpp): fitted to the camera, main thread ---
    void UpdateCSMMatrices();
    // The four split distances for near and far.
    static void CSMComputeSplits(float out[4], float nearDist, float farDist);
    // The bounding sphere of the camera frustum between two distances, its
    // centre in the light frame (the origin and 0 without a camera).
    void CSMComputeFrustumSphere(Vec3& centre, float& radius, float nearDist, float farDist,
                                 const Matrix& lightView) const;
    // That sphere's box with the centre snapped to whole shadow-map texels.
    void CSMComputeCascadeBSphere(Vec3& boxMin, Vec3& boxMax, float& radius, const Matrix& lightView, float nearDist,
                                  float farDist) const;
    // The directional-shadow matrix: the widest (third) cascade's.
    const Matrix& GetShadowMatrix() const { return m_cascadeMatrices[2]; }

    // --- Map sections and map states (WorldMap.cpp) ---
    // A level's geometry is a list of sections, each a mesh with a static
    // physics shape of the same path, and one level mesh (a static mesh
    // entity) per section in section order. A section whose mesh fails to
    // load keeps its place in the level-mesh list as a null entry, so a
    // section's number indexes both lists; meshes placed by Spawn follow the
    // sections there and no section switch touches them. A map state names
    // the sections that have geometry; the others stay as unloaded entities.
    //
    // Failure: everything is logged and the load goes on (a failed mesh
    // leaves a null entry, a failed shape an entity without physics, an
    // unknown initial state falls back to "#"), except LoadMapDelayed's two
    // errors, which leave the world without a map.
    //
    // Threads: the main thread, or the menus' loading thread while the
    // system is in full pause (state switches always run there).

    // A map of one section whose mesh path is the name; state "*".
    void LoadMap(const String& name);
    // A map from script data: sections an array of mesh paths, states a table
    // of name -> array of section numbers or table {Sections, Precache,
    // Water = {Enabled}}; empty sector and foliage names mean the map name.
    void LoadMapDelayed(const CScriptObject& sections, const CScriptObject& states, const char* initialState,
                        const char* sectorName, const char* foliageName);
    // One level mesh (and static physics object) per section.
    void LoadMapInternal();
    // Destroys the level meshes and forgets the sections and states; the
    // current and pending states and the geometry cache stay.
    void UnloadMap();
    // 0: refused (a load is running) or no such state; 1: done at once (same
    // sections); 2: the menu manager switches the sections on its loading
    // thread (flag and value go to it).
    int ChangeMapStateRequest(const String& name, bool flag, int value);
    // The two halves of a section switch; each answers whether it unloaded
    // or loaded a section.
    bool ChangeMapState_UnloadOld();
    bool ChangeMapState_LoadNew();
    // Notify the state's precache objects (a missing state is created).
    void CacheObjectsForState(const String& name);
    void UncacheObjectsForState(const String& name);
    // Appends every state's name in table order.
    void GetMapStates(TDynArray<String>& names) const;
    bool IsWaterEnabledInCurrentMapState() const;
    // The geometry cache. CacheMap: takes the listed meshes not yet held;
    // whether any was added (false for an empty list). UncacheMap: lets go of
    // every mesh not in the keep list; 1 when one went, else 2. CleanMapCache:
    // lets go of all.
    bool CacheMap(const CScriptObject& meshes);
    int UncacheMap(const CScriptObject& keep);
    void CleanMapCache();
    void LoadAllMapStateLayers() {}
    void LoadProperMapStateLayers() {}

    const String& GetMapName() const { return m_mapName; }
    const TDynArray<String>& GetMapSections() const { return m_mapSections; }
    const TMapStates& GetMapStateTable() const { return m_mapStates; }
    const TGeometryCache& GetGeometryCache() const { return m_geometryCache; }
    const TDynArray<CEntityStaticMesh*>& GetLevelMeshes() const { return m_levelMeshes; }

    // --- Editor and diagnostics ---
    void OnEditorOpen() { m_editorOpen = true; }
    void OnEditorClose() { m_editorOpen = false; }
    // Developer placement: a static mesh of that name (loaded), attached a
    // unit in front of the camera, turned a quarter about x from the
    // camera's rotation, and kept with the level meshes, so that UnloadMap
    // removes it. Without a camera, or when the mesh does not load, nothing
    // is placed (logged).
    void Spawn(const String& meshName);
    // Logs the entity counts, total and per type, all and attached.
    void DumpEntityStats() const;

    CPhysicsWorld m_physicsWorld; // first member: the world as the physics sees it
    CTransformManager m_transformManager;
    CRenderScene m_renderScene;

    // Map data (the area loader reads the current state's name).
    String m_mapName;                // base name of the sector and foliage files
    TDynArray<String> m_mapSections; // mesh paths; a section's number is its index
    TMapStates m_mapStates;
    String m_currentMapState;
    uint64_t m_currentSectionMask = 0;
    String m_pendingMapState; // set by ChangeMapStateRequest
    uint64_t m_pendingSectionMask = 0;
    TGeometryCache m_geometryCache;

    bool m_editorOpen = false;
    bool m_warmup = false;
    bool m_loadGameWarmup = false;

    using TDissolveIds = TDynArray<uint32_t, TaggedAllocator<MEMTAG_DYNARRAY>>;
    TDissolveIds m_dissolveNormal;         // light static meshes, oldest first
    TDissolveIds m_dissolveLarge;          // heavy static meshes, oldest first
    TMap<uint32_t, float> m_dissolveLater; // skinned meshes: id -> game time to start

    TEntityArray m_entities; // by entity id; slot 0 stays null
    TEntityArray m_attached;
    TEntityArray m_tickable;
    TEntityArray m_preTickMain;
    TEntityArray m_preTickParallel;
    TEntityArray m_preTickPrepare;
    CMutex m_mutex;                       // guards the three pre-tick lists
    TDynArray<CPreTickJob> m_preTickJobs; // kept between frames
    TEntityArray m_postTick;
    TEntityArray m_postTransformMain;
    TEntityArray m_postTransformParallel;
    TEntityArray m_postTransformPrepare;
    TEntityArray m_paused;
    TEntityArray m_pendingDeletes;
    TEntityArray m_tickListUpdates[TICK_LIST_COUNT]; // by eEntityTickListType
    TEntityArray m_fogVolumes;                       // attached entities of type TYPE_FOG_VOLUME
    TEntityArray m_visibleFogVolumes;                // of the frame
    // By section (null for a section whose mesh failed), then the spawned meshes.
    TDynArray<CEntityStaticMesh*> m_levelMeshes;

    TSortedArray<TAgentPair> m_agents;         // by agent id
    TDynArray<CMoveAgent*> m_updateableAgents; // null slots: detached during a pass
    int m_agentPasses = 0;                     // agent passes running

    CEntityCamera* m_camera = nullptr; // null until Init

    // Mirrors (WorldMirror.cpp).
    CEntityMirror* m_globalMirror = nullptr;
    CEntityMirror* m_localMirror = nullptr; // wins over the global one
    bool m_mirrorForced = false;            // of the last enabling SetLocalMirror / SetGlobalMirror
    int m_mirrorMode = 0;                   // 0 none, 1 mirror, 2 forced; copied into the frame
    float m_mirrorBlendTarget = 0.0f;       // 1 from a mirror's second tick, 0 without one
    float m_mirrorBlend = 0.0f;
    float m_mirrorDistanceBlendSpan = 1.0f;        // offset distance to glide since it last changed
    Vec4 m_mirrorPlane = {0.0f, 0.0f, 1.0f, 0.0f}; // blended: normal, offset; handed to the renderer
    Vec4 m_mirrorFramePlane = {0.0f, 0.0f, 1.0f, 0.0f};
    Vec4 m_mirrorPreviousPlane = {0.0f, 0.0f, 1.0f, 0.0f};
    bool m_mirrorPreviousSet = false; // the previous plane starts as the first tick's plane
    int m_mirrorTicks = 0;            // consecutive ticks with an effective mirror

    // Environment maps (WorldEnvMaps.cpp) and the generation's saved state.
    TDynArray<CEntityEnvMap*> m_envMaps;
    int m_envMapGenerateIndex = -1; // -1: idle
    int m_envMapSavedCameraParent = -1;
    Vec3 m_envMapSavedCameraPosition = {0.0f, 0.0f, 0.0f};
    Quaternion m_envMapSavedCameraRotation = Quaternion::Identity();
    int m_envMapSavedVis = 0;
    int m_envMapSavedLensFlares = 0;
    int m_envMapSavedSunShafts = 0;
    // The sun's cascades (UpdateCSMMatrices): world to cascade clip space
    // with depth 0..1 and y up; the same as drawn (y flipped, depth -1..1);
    // each cascade's bounding radius (the fourth is not read).
    Matrix m_cascadeMatrices[3] = {Matrix::Identity(), Matrix::Identity(), Matrix::Identity()};
    Matrix m_cascadeDrawMatrices[3] = {Matrix::Identity(), Matrix::Identity(), Matrix::Identity()};
    float m_cascadeRadii[4] = {};

private:
    // A static mesh entity of the path's whole mesh, not attached; null
    // (logged, the entity destroyed) when it does not load.
    CEntityStaticMesh* NewLevelMesh(const String& path, bool load);
    // The level meshes that stand for sections (the section switches' range).
    uint32_t SectionMeshCount() const;
    // Appends to / swap-removes from a list whose slot field is given.
    static int AttachToList(TEntityArray& list, CEntity* entity, int CEntity::*slot);
    static void DetachFromList(TEntityArray& list, CEntity* entity, int CEntity::*slot);
    // The camera entity's detach and destruction.
    void DestroyCamera();
    // The local or global mirror slot's enable and disable.
    void SetMirrorSlot(CEntityMirror*& slot, CEntityMirror* mirror, bool enable, bool force);

    CThreadCheck m_frameThread; // the thread that ticks the world
};

// The world; set when start-up creates it, before any entity exists, and null
// again once shutdown has deleted it, together with GPhysicsWorld and
// GTransformManager (its members). While the game runs none of the three is
// null: the frame and the world's ticks check that in the checked trees
// (CWorld::IsPublished), and the code that runs only then uses them without a
// test. Code that may run before or after (start-up, variable observers,
// console commands, the loading screen's drawing, shutdown, tools) tests it.
inline CWorld* GWorld = nullptr;
