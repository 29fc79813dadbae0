#pragma once
// CRenderScene: the visibility side of the world, one inside the world object
// for the whole run. It registers every drawable thing of the level in three
// visibility grids (entity chunks, lights, environment maps), answers the
// gather code's queries on them, keeps the occluder polygons that feed the
// occluder BSP, and owns the beam trees, visible lists and jobs of the
// per-frame visibility work.
//
// Grid indices are 16-bit and stay stable while the object is registered;
// callers keep the index they got and pass the same always-visible level to
// every later call. A grid out of object indices answers CVisGrid::None,
// which Remove and Update ignore.
//
// Thread-safety: the main thread calls everything except the Update*MT moves
// (transform jobs, one job per object at a time) and the read-only queries
// (gather jobs, each with the scratch array of its own fragment list). No
// lock guards the grids against the jobs: the frame order keeps the writers
// out of the windows in which the jobs read, and a writer called inside one
// anyway (a script rebuilding occluders, an entity deleted while the
// visibility jobs run) first waits for the jobs that read what it writes.

#include "core/base/BitSet.h"
#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/math/Box.h"
#include "core/math/Matrix.h"
#include "core/math/Vector.h"
#include "engine/visibility/SectorManager.h"
#include "engine/visibility/VisBeamTree.h"
#include "engine/visibility/VisConvex.h"
#include "engine/visibility/VisGrid.h"
#include "engine/visibility/VisibilityJobs.h"

#include <cstdint>

class CEntity;
class CEntityEnvMap;
class CEntityLight;

class CRenderScene
{
public:
    static constexpr uint32_t FragmentListCount = 8;

    // Made with the world (engine/world/RenderSceneFrame.cpp), which makes
    // the jobs.
    CRenderScene();
    ~CRenderScene();
    CRenderScene(const CRenderScene&) = delete;
    CRenderScene& operator=(const CRenderScene&) = delete;

    // --- Registration ---
    // object: the entity, chunk: the number its gather calls get back; a
    // negative visibilityDistance means no distance limit.
    uint16_t AddEntity(void* object, uint16_t chunk, const Box& box, float visibilityDistance,
                       EAlwaysVisibleLevel level);
    void RemoveEntity(uint16_t index, EAlwaysVisibleLevel level);
    // Worker threads: written in place while the object stays in its grid
    // node, else queued for FlushVisGridUpdates.
    void UpdateEntityMT(uint16_t index, const Box& box, float visibilityDistance, EAlwaysVisibleLevel level);
    uint16_t AddLight(void* light, uint16_t id, const Box& box, float visibilityDistance, EAlwaysVisibleLevel level);
    void RemoveLight(uint16_t index, EAlwaysVisibleLevel level);
    void UpdateLightMT(uint16_t index, const Box& box, float visibilityDistance, EAlwaysVisibleLevel level);
    // Environment maps have no distance limit.
    uint16_t AddEnvMap(void* envMap, uint16_t id, const Box& box, EAlwaysVisibleLevel level);
    void RemoveEnvMap(uint16_t index, EAlwaysVisibleLevel level);
    void UpdateEnvMapMT(uint16_t index, const Box& box, EAlwaysVisibleLevel level);
    // The queued moves of the entity, light and env-map grids, in that order.
    void FlushVisGridUpdates();
    // Merges the sparse nodes of the three grids.
    void Merge();
    // Every object of the three grids takes the sector of its box again.
    void UpdateSectors();

    // --- Queries ---
    void GetEntity(uint32_t index, void*& object, uint32_t& chunk) const;
    void GetLight(uint32_t index, CEntityLight*& light) const;
    void GetEnvMap(uint32_t index, CEntityEnvMap*& envMap) const;
    // Append the indices of the objects whose boxes touch box; no sector,
    // distance or beam-tree test.
    void GetObjectsTouchingBox(const Box& box, TDynArray<uint16_t>& out) const;
    void GetLightsTouchingBox(const Box& box, TDynArray<uint16_t>& out) const;
    void GetEnvMapsTouchingBox(const Box& box, TDynArray<uint16_t>& out) const;
    // The scratch array of a fragment list (0 .. 7), emptied; its memory
    // stays.
    TDynArray<uint16_t>& GetTempGatherIndices(uint32_t fragmentList);
    // Whether the entity-grid object was visible to the camera in the last
    // visibility pass; false for a record made after it.
    bool WasEntityVisibleLastFrame(uint16_t index) const;

    // --- Occluder store ---
    // Stores the polygon in the most recently released slot, or a new one.
    uint32_t AddConvex(CVisConvex& polygon, const char* name);
    // Releases a slot; a slot not in the store or already released is
    // ignored with a warning.
    void RemoveConvex(uint32_t slot);
    // Rebuilds the BSP from every slot in use, in slot order.
    bool UpdateBSP();
    // Empties the store and the BSP (map unload).
    void ClearBSP();

    // --- Per-frame visibility work (engine/world/RenderSceneFrame.cpp) ---
    // The world calls these on the main thread in its frame order: occluder
    // jobs (group 2), visibility and node jobs (group 3), gather jobs
    // (group 4), then the events. Below r_vis 2 no job is pushed, every
    // object counts as visible and no event fires.
    void RunUpdateOccludersJobs();
    void RunUpdateVisibilityJobs();
    void WaitForVisibilityJobs();
    void RunGatherRenderListJobs(bool menuFrame, bool alwaysVisibleOnly);
    void WaitForGatherRenderListJobs();
    // Raises "EntityVisibleEvent" for every entity registered for events
    // whose visibility to the camera changed since the last call.
    void FireVisiblityEvents();
    // Registers or unregisters the entity for visibility events; answers
    // whether it was visible at the last event pass (always true below
    // r_vis 2).
    bool FilterVisibilityEventsByEntity(CEntity* entity, bool enable);
    // Appends gather jobs of at most perJob indices each (one job for an
    // empty list); 0xFFFFFFFF: all in one job.
    void AddGatherJobs(const CVisGrid& grid, const TDynArray<uint16_t>& indices, uint16_t viewMask, uint32_t perJob);
    // Pushes the gather jobs as one batch (priority 5, group 4).
    void SubmitGatherJobs(TDynArray<CGatherRenderListJob>& gatherJobs);
    // The entity grid's objects of the list gather on the calling thread.
    void GatherRenderListForIndexArray(const TDynArray<uint16_t>& indices, uint16_t viewMask);
    // Debug: like the gather above over any grid, each object's debug gather
    // once (marked in done), then its chunk's.
    void DebugGatherRenderListForIndexArray(const CVisGrid& grid, bool* done, uint32_t doneSize,
                                            const TDynArray<uint16_t>& indices, uint16_t viewMask);
    void GatherRenderListDebug(bool, bool) {}
    void AssertNoPendingVisGridUpdates() {}

    // --- Phase markers (the world brackets its tick, its transform tick and
    // its map loads with them); they do nothing ---
    void MarkForRead() {}
    void UnmarkForRead() {}
    void MarkForWrite() {}
    void UnmarkForWrite() {}

    CVisGrid m_entityGrid;
    CVisGrid m_lightGrid;
    CVisGrid m_envMapGrid;
    CVisBSP m_bsp;
    TDynArray<CVisConvex> m_convexes;                // occluder polygons by slot
    TDynArray<String> m_convexNames;                 // occluder name of each slot
    TDynArray<uint16_t> m_freeConvexSlots;           // released slots, most recent last
    Matrix m_cameraViewProj = Matrix::Identity();    // world to clip, depth 0..1
    Matrix m_cameraInvViewProj = Matrix::Identity(); // clip to world
    Vec3 m_cameraEye = {0.0f, 0.0f, 0.0f};
    CVisBeamTree m_cameraBeamTree;
    TDynArray<uint16_t> m_visibleObjects; // entity-grid indices the camera sees this frame
    CBitSet m_visibleLastFrame;           // by entity-grid index, as of the last visibility pass
    CVisConvex m_cameraFarQuad;           // far corners of the camera frustum, for debug drawing
    CBitSet m_visibleEntities;            // by entity id, scratch of the event pass
    CBitSet m_visibleEntitiesLastFrame;   // by entity id, as of the previous event pass
    CBitSet m_eventEntities;              // by entity id: entities that asked for events
    CBitSet m_becameVisible;
    CBitSet m_becameInvisible;
    TDynArray<uint16_t> m_visibleLights; // light-grid indices the camera sees this frame
    Matrix m_shadowMatrix = Matrix::Identity();
    CVisBeamTree m_cascadeBeamTree;
    TDynArray<uint16_t> m_cascadeVisibleObjects;
    Vec4 m_mirrorPlane = {0.0f, 0.0f, 0.0f, 0.0f};
    Matrix m_mirrorInvViewProj = Matrix::Identity();
    Matrix m_mirrorCameraMatrix = Matrix::Identity(); // translation row: the mirror eye
    CVisBeamTree m_mirrorBeamTree;
    TDynArray<uint16_t> m_mirrorVisibleObjects;
    TDynArray<CGatherRenderListJob> m_gatherJobs; // this frame's; memory kept between frames
    CCameraOccludersJob* m_cameraOccludersJob = nullptr;
    CCascadeOccludersJob* m_cascadeOccludersJob = nullptr;
    CMirrorOccludersJob* m_mirrorOccludersJob = nullptr;
    CCameraVisibilityJob* m_cameraVisibilityJob = nullptr;
    CCascadeVisibilityJob* m_cascadeVisibilityJob = nullptr;
    CMirrorVisibilityJob* m_mirrorVisibilityJob = nullptr;
    TDynArray<uint16_t> m_tempGatherIndices[FragmentListCount];
};
