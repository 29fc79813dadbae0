// The animated path registry: lookups by id, the active set and the per-tick
// walk. Every operation on a path runs under CDeferDeletes, so a script
// callback that deletes the path (or any other) cannot destroy it under the
// caller's feet.
#include "engine/animation/AnimPathManager.h"

#include "core/log/Log.h"

// The depth is shared by all scopes, so only the outermost one destroys. A Delete called from a
// callback inside Update closes its own scope at depth 1 and the path lives until Update ends.
CAnimPathManager::CDeferDeletes::~CDeferDeletes()
{
    if (--s_deferDepth == 0)
        DestroyDeleted();
}

void CAnimPathManager::DestroyDeleted()
{
    // A path's destructor runs no script, but take them one at a time anyway.
    while (!s_deleted.Empty())
    {
        CAnimPath* path = s_deleted.Back();
        // Taken off the list before the delete, so the list never holds a destroyed path.
        s_deleted.PopBack();
        delete path;
    }
}

namespace
{
// action's answer for the path, or the fallback without one.
template <class TResult, class TAction>
TResult WithPath(CAnimPath* path, TResult fallback, TAction action)
{
    return path ? action(*path) : fallback;
}
} // namespace

CAnimPath* CAnimPathManager::GetAnimPath(int id)
{
    // The pair is searched with a null path, so the map's order must depend on the id alone. The
    // Erase in Delete relies on the same.
    const TPathPair* found = m_animPaths.Find(TPathPair{id, nullptr});
    return found == m_animPaths.end() ? nullptr : found->second;
}

// The logging form of GetAnimPath, used by the operations below. An unknown id is reported and
// otherwise ignored.
CAnimPath* CAnimPathManager::Find(int id)
{
    CAnimPath* path = GetAnimPath(id);
    if (!path)
        NotFound();
    return path;
}

void CAnimPathManager::NotFound() { GLogSystem.PrintF(nullptr, LOG_ERROR, "CAnimPathManager animpath not found\n"); }

bool CAnimPathManager::IsActive(CAnimPath* path) { return m_active.Find(path) != m_active.end(); }

// --- Life ---

int CAnimPathManager::CreateFromTemplate(const CScriptObject& owner, int ownerId, const CScriptObject& table)
{
    CAnimPath* path = CAnimPath::CreateFromTemplate(owner, ownerId, table);
    // Ids only count up and are not taken back from deleted paths, so an old id finds nothing
    // instead of a newer path.
    const int id = m_nextId++;
    m_animPaths.Insert(TPathPair{id, path});
    return id;
}

void CAnimPathManager::Delete(int id)
{
    CDeferDeletes defer;
    CAnimPath* path = Find(id);
    if (!path)
        return;
    // Has to come before the id is erased, because Deactivate looks the path up by id. The pointer
    // stays valid afterwards thanks to the scope above.
    Deactivate(id);
    // A script run by the deactivation may have deleted it already.
    if (path->IsDeleted())
        return;
    path->MarkDeleted();
    m_animPaths.Erase(TPathPair{id, nullptr});
    m_active.Erase(path); // a script may have activated it again meanwhile
    // Destroyed when the outermost scope closes. Until then the mark tells code still working on
    // the path to stop.
    s_deleted.PushBack(path);
}

void CAnimPathManager::Activate(int id)
{
    CDeferDeletes defer;
    CAnimPath* path = Find(id);
    // Activating an active path does nothing, so no second start event is sent.
    if (!path || IsActive(path))
        return;
    // Inserted before the path's own activation, so a start handler that deactivates the path
    // finds it in the set.
    m_active.Insert(path);
    path->Activate();
}

void CAnimPathManager::Deactivate(int id)
{
    CDeferDeletes defer;
    CAnimPath* path = Find(id);
    if (!path || !IsActive(path))
        return;
    path->Deactivate();
    m_active.Erase(path);
}

void CAnimPathManager::Update(float dt)
{
    CDeferDeletes defer;
    // The walk goes over a copy: callbacks may activate, deactivate and
    // delete paths. The copy's storage is kept from tick to tick.
    s_walk.Clear();
    for (CAnimPath* path : m_active)
        s_walk.PushBack(path);
    // A path deleted by an earlier callback is skipped by its mark, and its pointer is still valid
    // because of the scope. Paths activated during the walk are not in the copy and wait for the
    // next tick.
    for (uint32_t i = 0; i < s_walk.Count(); ++i)
        if (!s_walk[i]->IsDeleted())
            s_walk[i]->Update(dt);
    s_walk.Clear();
}

// --- Forwarding ---

void CAnimPathManager::CreatePath(int id, const CScriptObject& table)
{
    // Only the curves and loop flags are replaced. The id, the progress and the controlled objects
    // are kept.
    if (CAnimPath* path = Find(id))
        path->CreatePath(table);
}

void CAnimPathManager::CreateSpeed(int id, const CScriptObject& table)
{
    if (CAnimPath* path = Find(id))
        path->CreateSpeed(table);
}

void CAnimPathManager::ClearControlledObjects(int id)
{
    if (CAnimPath* path = Find(id))
        path->ClearControlledObjects();
}

void CAnimPathManager::AddControlledObject(int id, int objectId, unsigned entityId, CPhysicsSystemController* system,
                                           const CScriptObject& extra)
{
    CDeferDeletes defer;
    if (CAnimPath* path = Find(id))
        path->AddControlledObject(objectId, entityId, system, extra);
}

void CAnimPathManager::RemoveControlledObject(int id, int objectId)
{
    if (CAnimPath* path = Find(id))
        path->RemoveControlledObject(objectId);
}

void CAnimPathManager::SetProgress(int id, float progress, bool jump, bool onlyRecent)
{
    CDeferDeletes defer;
    if (CAnimPath* path = Find(id))
        path->SetProgress(progress, jump, onlyRecent);
}

void CAnimPathManager::GetCurrentPositionAndOrientation(int id, CScriptObject& position, CScriptObject& orientation)
{
    CDeferDeletes defer;
    if (CAnimPath* path = Find(id))
        path->GetCurrentPositionAndOrientation(position, orientation);
}

float CAnimPathManager::GetDeltaFromNearestPoint3D(int id, float x, float y, float z)
{
    // Zero is also the answer for an unknown id or a path without a curve, so it does not prove
    // that the point lies on the path.
    return WithPath(Find(id), 0.0f,
                    [&](CAnimPath& path)
                    {
                        const CCurve3DPtr& curve = path.GetPositionCurve();
                        return curve ? curve->GetDeltaFromNearestPoint(Vec3(x, y, z)) : 0.0f;
                    });
}

float CAnimPathManager::GetDuration(int id)
{
    return WithPath(Find(id), -1.0f, [](CAnimPath& path) { return path.GetDuration(); });
}

void CAnimPathManager::SetDuration(int id, float duration)
{
    if (CAnimPath* path = Find(id))
        path->SetDuration(duration);
}

float CAnimPathManager::GetTime(int id)
{
    // The time here is the path's progress, not seconds. An unknown id answers -1.
    return WithPath(Find(id), -1.0f, [](CAnimPath& path) { return path.GetProgress(); });
}

void CAnimPathManager::SetTime(int id, float progress)
{
    if (CAnimPath* path = Find(id))
        path->SetTime(progress);
}

float CAnimPathManager::GetTarget(int id)
{
    return WithPath(Find(id), -1.0f, [](CAnimPath& path) { return path.GetTarget(); });
}

void CAnimPathManager::SetTarget(int id, float target)
{
    if (CAnimPath* path = Find(id))
        path->SetTarget(target);
}

void CAnimPathManager::UseSelectedMesh(int id, const String& name)
{
    // The scope is needed because a missing mesh is logged with the owner's name, which a script
    // supplies.
    CDeferDeletes defer;
    if (CAnimPath* path = Find(id))
        path->UseSelectedMesh(name);
}

void CAnimPathManager::SetEventsReceiverId(int id, int receiverId)
{
    if (CAnimPath* path = Find(id))
        path->SetEventsReceiverId(receiverId);
}

Vec3 CAnimPathManager::GetLastVertPosition(int id)
{
    return WithPath(Find(id), Vec3::ZERO,
                    [](CAnimPath& path)
                    {
                        const CCurve3DPtr& curve = path.GetPositionCurve();
                        // This is the last node, which for a closed path is not the last vertex:
                        // CreatePath ends vertices A, B, C with A again, so the answer is A.
                        return curve && !curve->Empty() ? curve->m_nodes.Back().m_value : Vec3::ZERO;
                    });
}
