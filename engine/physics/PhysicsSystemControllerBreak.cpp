// The physics system controller's side of a break: the system's records
// change, and the controller turns the result into part entities, pushes
// them, removes the destroyed parts' entities, switches the hit part to its
// pieces' look and records the break.
#include "engine/physics/ForceInfo.h"
#include "engine/physics/PhysicsObjectDynamic.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsSystemController.h"
#include "engine/world/EntityStaticMesh.h"
#include "engine/world/World.h"

#include <algorithm>
#include <cmath>

namespace
{
Vec4 Point(const Vec3& v) { return Vec4(v.x, v.y, v.z, 0.0f); }

bool IsStaticMesh(const CEntity* entity)
{
    return entity && (entity->m_type & CEntityStaticMesh::ENTITY_TYPE) == CEntityStaticMesh::ENTITY_TYPE;
}
} // namespace

CPhysicsSystemController::CBreakInfo CPhysicsSystemController::Break(const CForceInfo& force, bool askScript,
                                                                     bool dissolve)
{
    // 1.
    CBreakInfo result;
    CEntity* hit = force.GetEntityHit();
    if (!hit)
        return result;
    result.m_newEntitiesIndex = int(m_partControls.Count());
    if (!IsStaticMesh(hit))
        return result;
    CEntityStaticMesh* hitPart = static_cast<CEntityStaticMesh*>(hit);
    // A static mesh whose object is no part of this system (a level section,
    // a prop) has nothing to break.
    CPhysicsObject* hitObject = hitPart->GetPhysicsObject();
    CPhysicsObjectDynamic* hitDynamic = hitObject ? hitObject->AsDynamic() : nullptr;
    if (!m_system || !hitDynamic || hitDynamic->GetPhysicsSystem() != m_system)
        return result;
    result.m_flags = CBreakInfo::SUCCESS;

    const uint32_t d = hitDynamic->GetObjectIndex();
    const SPhysicsSystemObject& object = m_system->GetObject(d);
    const String ownName = GetObjectName(d);
    bool switched = false;
    if (object.m_childCount > 0 && hitPart->IsMeshVisible(ownName))
    {
        hitPart->SetMeshVisible(false, ownName);
        switched = true;
    }

    TDynArray<uint32_t> removed, created;
    const bool explosion = force.m_type == EXPLOSION;
    if (explosion && object.m_childCount > 0)
    {
        // 2. Child by child, up to the first break that destroys something.
        bool broke = false;
        for (int slot = 0; slot < object.m_childCount; ++slot)
        {
            broke = m_system->Break(d, slot, removed, created);
            if (!created.Empty() || !removed.Empty() || broke)
                m_history.PushBack(SHistoryEntry{d, slot});
            if (switched && !broke)
                ShowPieces(hitPart, d);
            if (!created.Empty())
            {
                result.m_flags |= CBreakInfo::NEW_ENTITIES;
                for (uint32_t j : created)
                    MakeBrokenOffPart(j, hitPart, force, true, broke, askScript, dissolve);
                created.Clear();
            }
            if (!removed.Empty() || broke)
            {
                if (broke)
                    result.m_flags |= CBreakInfo::PARENT_ENTITY_DESTROYED;
                RemoveDestroyedParts(removed, result);
                removed.Clear();
                break;
            }
        }
        if (!broke)
            RefreshHitPart(hitPart, force);
        return result;
    }

    // A key of the list shape names a child slot only when it holds a
    // child's mesh shape; any other key names none.
    int slot = m_system->GetLocalIndexFromChildIndex(d, force.m_childIndex);
    if (slot < -1 || slot >= object.m_childCount)
        slot = -1;
    const bool broke = m_system->Break(d, slot, removed, created);
    if (switched && !broke)
        ShowPieces(hitPart, d);

    if (explosion)
    {
        // 3. No children: no piece, no history.
        if (!removed.Empty() || broke)
        {
            if (broke)
                result.m_flags = CBreakInfo::SUCCESS | CBreakInfo::PARENT_ENTITY_DESTROYED;
            RemoveDestroyedParts(removed, result);
        }
        if (!broke)
            RefreshHitPart(hitPart, force);
        return result;
    }

    // 4. A point force.
    const bool madeParts = !created.Empty();
    if (madeParts)
    {
        result.m_flags = CBreakInfo::SUCCESS | CBreakInfo::NEW_ENTITIES;
        for (uint32_t j : created)
            MakeBrokenOffPart(j, hitPart, force, false, broke, askScript, dissolve);
    }
    if (!removed.Empty() || broke)
    {
        if (broke)
            result.m_flags |= CBreakInfo::PARENT_ENTITY_DESTROYED;
        RemoveDestroyedParts(removed, result);
    }
    else
    {
        if (madeParts)
        {
            hitObject->DetachFromPhysicsWorld(GWorld->m_physicsWorld);
            hitObject->AttachToPhysicsWorld(GWorld->m_physicsWorld);
        }
        hitPart->ApplyImpulse(Point(force.GetHitPos()), Point(force.GetForce()));
    }
    if (result.m_flags & (CBreakInfo::PARENT_ENTITY_DESTROYED | CBreakInfo::NEW_ENTITIES))
        m_history.PushBack(SHistoryEntry{d, slot});
    return result;
}

void CPhysicsSystemController::MakeBrokenOffPart(uint32_t objectIndex, CEntityStaticMesh* hitPart,
                                                 const CForceInfo& force, bool explosion, bool parentDestroyed,
                                                 bool askScript, bool dissolve)
{
    CEntityStaticMesh* part = MakePartEntity(objectIndex, m_system->GetPhysicsSystemResName());
    if (!part)
        return;
    CPhysicsObject* object = part->GetPhysicsObject();
    const Vec3 hitPosition = force.GetHitPos();
    if (!explosion)
        part->ApplyImpulse(Point(hitPosition), Point(force.GetForce()));
    else
    {
        // Away from the explosion, falling off linearly to nothing at the
        // range; none for a piece (nearly) at the explosion.
        const Vec3 away = hitPart->GetCenterOfMass() - hitPosition - object->GetLocalCenterOfMass();
        const float distance = away.Length();
        if (double(distance) > 0.05)
        {
            const float ratio = std::max(0.0f, distance / force.GetRange());
            const float falloff = ratio > 1.0f ? 0.0f : 1.0f - ratio;
            part->ApplyImpulse(Point(hitPosition), Point(away * (falloff * force.GetForce().Length() / distance)));
        }
    }
    part->Attach(GWorld);
    part->PostPhysicsTick();
    AddSubMesh(part);
    if (TestAutodeletePart(object->AsDynamic(), askScript))
        part->ScheduleForDeletion(dissolve);
    if (!parentDestroyed)
        hitPart->SetMeshVisible(false, GetObjectName(objectIndex));
}

void CPhysicsSystemController::RemoveDestroyedParts(const TDynArray<uint32_t>& removed, CBreakInfo& result)
{
    for (uint32_t index : removed)
    {
        CEntityStaticMesh* part = GetPartEntityOfObject(index);
        if (!part)
            continue;
        SendSubEntityBeingDestroyed(part);
        part->Detach(GWorld);
        const int control = FindPartControl(part);
        if (control >= 0)
            DeletePartControl(uint32_t(control));
    }
    result.m_newEntitiesIndex -= int(removed.Count());
}

void CPhysicsSystemController::ShowPieces(CEntityStaticMesh* hitPart, uint32_t objectIndex)
{
    const SPhysicsSystemObject& object = m_system->GetObject(objectIndex);
    for (int slot = 0; slot < object.m_childCount; ++slot)
        hitPart->SetMeshVisible(true, GetObjectName(m_system->GetChildIndex(objectIndex, slot)));
}

void CPhysicsSystemController::RefreshHitPart(CEntityStaticMesh* hitPart, const CForceInfo& force)
{
    CPhysicsObject* object = hitPart->GetPhysicsObject();
    object->DetachFromPhysicsWorld(GWorld->m_physicsWorld);
    object->AttachToPhysicsWorld(GWorld->m_physicsWorld);
    hitPart->ApplyImpulse(Point(force.GetHitPos()), Point(force.GetForce()));
}
