#pragma once
// CAnimPathManager: the registry of animated paths (CAnimPath). It makes
// paths from script templates, hands out ids (from 1, never reused), keeps
// the set of active paths and advances them once per world tick (Update,
// called by CWorld::Tick before the move agents). Scripts reach paths only
// through it; every member is static.
//
// Deletion: Deactivate first (forced events, recently-controlled marks), then
// the entry goes. While any path or manager operation that may run a script
// callback is on the stack (CDeferDeletes), a deleted path is only marked
// and waits; the last such operation to return destroys it. So a path deleted
// by a callback is never touched after it, and Update's walk skips it.
//
// Failure: an unknown id logs "CAnimPathManager animpath not found\n" and
// the function does nothing else; getters answer -1.0 (GetDeltaFromNearestPoint3D
// 0, GetLastVertPosition the zero vector, GetAnimPath null).
//
// Lifetime: nothing deletes paths at a level change or at exit; scripts do.
// Threads: main thread only; no locks. Update is not re-entrant.

#include "core/base/DynArray.h"
#include "core/base/Pair.h"
#include "core/base/SortedArray.h"
#include "core/base/String.h"
#include "core/math/Vector.h"
#include "engine/animation/AnimPath.h"
#include "squirrel/host/ScriptObject.h"

class CAnimPathManager
{
public:
    using TPathPair = TPair<int, CAnimPath*>;

    // Defers the destruction of deleted paths while one lives.
    class CDeferDeletes
    {
    public:
        CDeferDeletes() { ++s_deferDepth; }
        ~CDeferDeletes();
        CDeferDeletes(const CDeferDeletes&) = delete;
        CDeferDeletes& operator=(const CDeferDeletes&) = delete;
    };

    // The new path's id; the path is inactive.
    static int CreateFromTemplate(const CScriptObject& owner, int ownerId, const CScriptObject& table);
    static void Delete(int id);
    // Nothing for an active path; else enters the active set and starts it.
    static void Activate(int id);
    // Nothing for an inactive path; else deactivates it and leaves the set.
    static void Deactivate(int id);

    static void CreatePath(int id, const CScriptObject& table);
    static void CreateSpeed(int id, const CScriptObject& table);
    static void ClearControlledObjects(int id);
    static void AddControlledObject(int id, int objectId, unsigned entityId, CPhysicsSystemController* system,
                                    const CScriptObject& extra);
    static void RemoveControlledObject(int id, int objectId);
    static void SetProgress(int id, float progress, bool jump, bool onlyRecent);
    static void GetCurrentPositionAndOrientation(int id, CScriptObject& position, CScriptObject& orientation);
    // The normalised place on the path nearest the point.
    static float GetDeltaFromNearestPoint3D(int id, float x, float y, float z);
    // The setters only store: nothing moves until the next Update or SetProgress.
    static float GetDuration(int id);
    static void SetDuration(int id, float duration);
    static float GetTime(int id);
    static void SetTime(int id, float progress);
    static float GetTarget(int id);
    static void SetTarget(int id, float target);
    static void UseSelectedMesh(int id, const String& name);
    static void SetEventsReceiverId(int id, int receiverId);
    // The position curve's last node (the closing vertex of a closed loop).
    static Vec3 GetLastVertPosition(int id);

    // The path of the id, or null (nothing logged).
    static CAnimPath* GetAnimPath(int id);
    // Advances every path active when the walk starts, skipping those deleted
    // on the way; paths activated on the way wait for the next tick.
    static void Update(float dt);
    static void NotFound();

    static bool IsActive(CAnimPath* path);
    static int GetPathsCount() { return static_cast<int>(m_animPaths.Count()); }
    static int GetActiveCount() { return static_cast<int>(m_active.Count()); }

    static inline TSortedArray<TPathPair> m_animPaths;                       // by id; owns the paths
    static inline TSortedArray<CAnimPath*, Less<CAnimPath*>, true> m_active; // by address
    static inline int32_t m_nextId = 1;

private:
    // The path of the id; logs NotFound when there is none.
    static CAnimPath* Find(int id);
    static void DestroyDeleted();

    static inline TDynArray<CAnimPath*> s_walk;    // Update's copy of the active set; keeps its storage
    static inline TDynArray<CAnimPath*> s_deleted; // marked paths waiting for destruction
    static inline int s_deferDepth = 0;
};
