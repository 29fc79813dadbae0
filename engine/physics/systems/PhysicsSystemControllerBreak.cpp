// The physics system controller's side of a break: the system's records
// change, and the controller turns the result into part entities, pushes
// them, removes the destroyed parts' entities, switches the hit part to its
// pieces' look and records the break. Also the single-part removal that
// tells the owner, and the history readers.
#include "core/log/Log.h"
#include "engine/movement/MoveAgent.h"
#include "engine/physics/ForceInfo.h"
#include "engine/physics/objects/PhysicsObjectDynamic.h"
#include "engine/physics/objects/PhysicsSystem.h"
#include "engine/physics/systems/PhysicsSystemController.h"
#include "engine/world/EntityStaticMesh.h"
#include "engine/world/World.h"
#include "platform/havok/KitBody.h"

#include <algorithm>
#include <cmath>

namespace
{
Vec4 Point(const Vec3& v) { return Vec4(v.x, v.y, v.z, 0.0f); }

bool IsStaticMesh(const CEntity* entity)
{
    return entity && (entity->m_type & CEntityStaticMesh::ENTITY_TYPE) == CEntityStaticMesh::ENTITY_TYPE;
}

// The push an explosion at the force's hit position gives a piece of the hit
// part: along c - p - l (c the hit part's centre of mass, p the hit
// position, l the piece's local centre of mass), falling off linearly to
// nothing at the range. None (false) for a piece 0.05 or nearer.
bool ExplosionImpulse(const CEntityStaticMesh* hitPart, const CPhysicsObject& piece, const CForceInfo& force,
                      Vec3& impulse)
{
    const Vec3 away = hitPart->GetCenterOfMass() - force.GetHitPos() - piece.GetLocalCenterOfMass();
    const float distance = away.Length();
    if (!(double(distance) > 0.05))
        return false;
    const float ratio = std::max(0.0f, distance / force.GetRange());
    const float falloff = ratio > 1.0f ? 0.0f : 1.0f - ratio;
    impulse = away * (falloff * force.GetForce().Length() / distance);
    return true;
}
} // namespace

CPhysicsObjectDynamic* CPhysicsSystemController::GetOwnPartObject(const CEntity* part, const char* operation) const
{
    // A static mesh of another controller, of the level or a prop names an
    // object index of another system: breaking it here would break
    // something unrelated.
    CPhysicsObject* object = static_cast<const CEntityStaticMesh*>(part)->GetPhysicsObject();
    CPhysicsObjectDynamic* dynamic = object ? object->AsDynamic() : nullptr;
    if (m_system && dynamic && dynamic->GetPhysicsSystem() == m_system && FindPartControl(part) >= 0)
        return dynamic;
    GLogSystem.PrintF(nullptr, LOG_WARNING,
                      "CPhysicsSystemController::%s: entity %d is not a part of this physics system, refused\n",
                      operation, part->GetId());
    return nullptr;
}

bool CPhysicsSystemController::SwitchToPiecesLook(CEntityStaticMesh* part, uint32_t objectIndex)
{
    const String ownName = GetObjectName(objectIndex);
    if (m_system->GetObject(objectIndex).m_childCount <= 0 || !part->IsMeshVisible(ownName))
        return false;
    part->SetMeshVisible(false, ownName);
    return true;
}

template <class TMakePiece>
bool CPhysicsSystemController::BreakChildren(CEntityStaticMesh* part, uint32_t objectIndex, bool switched,
                                             CBreakInfo& result, TMakePiece&& makePiece)
{
    TDynArray<uint32_t> removed, created;
    bool broke = false;
    const int children = m_system->GetObject(objectIndex).m_childCount;
    for (int slot = 0; slot < children; ++slot)
    {
        broke = m_system->Break(objectIndex, slot, removed, created);
        if (!created.Empty() || !removed.Empty() || broke)
            m_history.PushBack(SHistoryEntry{objectIndex, slot});
        if (switched && !broke)
            ShowPieces(part, objectIndex);
        if (!created.Empty())
        {
            result.m_flags |= CBreakInfo::NEW_ENTITIES;
            for (uint32_t j : created)
                makePiece(j, broke);
            created.Clear();
        }
        if (!removed.Empty() || broke)
        {
            if (broke)
                result.m_flags |= CBreakInfo::PARENT_ENTITY_DESTROYED;
            RemoveDestroyedParts(removed, result);
            break;
        }
    }
    return broke;
}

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
    CPhysicsObjectDynamic* hitObject = GetOwnPartObject(hitPart, "Break");
    if (!hitObject)
        return result;
    result.m_flags = CBreakInfo::SUCCESS;
    const uint32_t d = hitObject->GetObjectIndex();
    const int children = m_system->GetObject(d).m_childCount;
    const bool switched = SwitchToPiecesLook(hitPart, d);
    const bool explosion = force.m_type == EXPLOSION;

    if (explosion && children > 0)
    {
        // 2. Child by child, up to the first break that destroys something.
        const bool broke =
            BreakChildren(hitPart, d, switched, result,
                          [&](uint32_t j, bool parentDestroyed)
                          { MakePushedPart(j, hitPart, force, true, parentDestroyed, askScript, dissolve); });
        if (!broke)
            RefreshHitPart(hitPart, force);
        return result;
    }

    // A key of the list shape names a child slot only when it holds a
    // child's mesh shape; any other key names none.
    int slot = m_system->GetLocalIndexFromChildIndex(d, force.m_childIndex);
    if (slot < -1 || slot >= children)
        slot = -1;
    TDynArray<uint32_t> removed, created;
    const bool broke = m_system->Break(d, slot, removed, created);
    if (switched && !broke)
        ShowPieces(hitPart, d);

    if (explosion)
    {
        // 3. No children: nothing breaks off, but a destructible part goes,
        // its dependants with it, and their pieces come. Recorded like any
        // other change, or a system rebuilt from the history would have it
        // whole again.
        if (!created.Empty())
        {
            result.m_flags |= CBreakInfo::NEW_ENTITIES;
            for (uint32_t j : created)
                MakePushedPart(j, hitPart, force, true, broke, askScript, dissolve);
        }
        if (!removed.Empty() || broke)
        {
            if (broke)
                result.m_flags |= CBreakInfo::PARENT_ENTITY_DESTROYED;
            RemoveDestroyedParts(removed, result);
        }
        if (!created.Empty() || !removed.Empty() || broke)
            m_history.PushBack(SHistoryEntry{d, slot});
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
            MakePushedPart(j, hitPart, force, false, broke, askScript, dissolve);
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
            ReattachPhysics(hitPart);
        hitPart->ApplyImpulse(Point(force.GetHitPos()), Point(force.GetForce()));
    }
    if (result.m_flags & (CBreakInfo::PARENT_ENTITY_DESTROYED | CBreakInfo::NEW_ENTITIES))
        m_history.PushBack(SHistoryEntry{d, slot});
    return result;
}

CPhysicsSystemController::CBreakInfo CPhysicsSystemController::BreakPassive(CEntity* entity)
{
    // 1.
    CBreakInfo result;
    if (!IsStaticMesh(entity))
        return result;
    CEntityStaticMesh* part = static_cast<CEntityStaticMesh*>(entity);
    CPhysicsObjectDynamic* partObject = GetOwnPartObject(part, "BreakPassive");
    if (!partObject)
        return result;
    result.m_newEntitiesIndex = int(m_partControls.Count());
    const uint32_t d = partObject->GetObjectIndex();
    const bool switched = SwitchToPiecesLook(part, d);
    const hkpMotion::MotionType motion = partObject->GetHavokRigidBody()->getMotionType();
    const bool keyframed = motion == hkpMotion::MOTION_KEYFRAMED || motion == hkpMotion::MOTION_FIXED;

    // 2, 3. The pieces of a pinned part stay pinned where they sat.
    bool broke = false;
    if (m_system->GetObject(d).m_childCount > 0)
        broke = BreakChildren(part, d, switched, result,
                              [&](uint32_t j, bool parentDestroyed)
                              {
                                  CEntityStaticMesh* piece =
                                      MakeBrokenOffPart(j, part, parentDestroyed, false, Vec3(), Vec3());
                                  if (piece)
                                      piece->GetPhysicsObject()->Pin(keyframed);
                              });
    // 4.
    if (!broke)
        ReattachPhysics(part);
    return result;
}

void CPhysicsSystemController::MakePushedPart(uint32_t objectIndex, CEntityStaticMesh* hitPart, const CForceInfo& force,
                                              bool explosion, bool parentDestroyed, bool askScript, bool dissolve)
{
    const CPhysicsObjectDynamic* object = m_system->GetObject(objectIndex).m_object;
    if (!object)
        return;
    Vec3 impulse = force.GetForce();
    const bool push = !explosion || ExplosionImpulse(hitPart, *object, force, impulse);
    CEntityStaticMesh* part =
        MakeBrokenOffPart(objectIndex, hitPart, parentDestroyed, push, force.GetHitPos(), impulse);
    if (part && TestAutodeletePart(part->GetPhysicsObject()->AsDynamic(), askScript))
        part->ScheduleForDeletion(dissolve);
}

CEntityStaticMesh* CPhysicsSystemController::MakeBrokenOffPart(uint32_t objectIndex, CEntityStaticMesh* hitPart,
                                                               bool parentDestroyed, bool push, const Vec3& point,
                                                               const Vec3& impulse)
{
    CEntityStaticMesh* part = MakePartEntity(objectIndex, m_system->GetPhysicsSystemResName());
    if (!part)
        return nullptr;
    if (push)
        part->ApplyImpulse(Point(point), Point(impulse));
    part->Attach(GWorld);
    part->PostPhysicsTick();
    AddSubMesh(part);
    if (!parentDestroyed)
        hitPart->SetMeshVisible(false, GetObjectName(objectIndex));
    return part;
}

void CPhysicsSystemController::RemoveDestroyedParts(const TDynArray<uint32_t>& removed, CBreakInfo& result)
{
    for (uint32_t index : removed)
        if (CEntityStaticMesh* part = GetPartEntityOfObject(index))
            DestroyPart(part, false);
    result.m_newEntitiesIndex -= int(removed.Count());
}

void CPhysicsSystemController::DestroySubMesh(CEntity* part)
{
    if (part && FindPartControl(part) >= 0)
        DestroyPart(part, true);
}

void CPhysicsSystemController::DestroyPart(CEntity* part, bool letOwnerGo)
{
    SendSubEntityBeingDestroyed(part);
    if (letOwnerGo)
        if (CMoveAgent* owner = GWorld->GetAgent(m_ownerAgentId); owner && owner->GetEntity() == part)
            owner->ControlEntity(nullptr);
    part->Detach(GWorld);
    // Looked up after the script ran: it may have changed the parts.
    const int control = FindPartControl(part);
    if (control >= 0)
        DeletePartControl(uint32_t(control));
}

void CPhysicsSystemController::ShowPieces(CEntityStaticMesh* hitPart, uint32_t objectIndex)
{
    const SPhysicsSystemObject& object = m_system->GetObject(objectIndex);
    for (int slot = 0; slot < object.m_childCount; ++slot)
        hitPart->SetMeshVisible(true, GetObjectName(m_system->GetChildIndex(objectIndex, slot)));
}

void CPhysicsSystemController::ReattachPhysics(CEntityStaticMesh* part)
{
    CPhysicsObject* object = part->GetPhysicsObject();
    object->DetachFromPhysicsWorld(GWorld->m_physicsWorld);
    object->AttachToPhysicsWorld(GWorld->m_physicsWorld);
}

void CPhysicsSystemController::RefreshHitPart(CEntityStaticMesh* hitPart, const CForceInfo& force)
{
    ReattachPhysics(hitPart);
    hitPart->ApplyImpulse(Point(force.GetHitPos()), Point(force.GetForce()));
}

// --- The history ---

int CPhysicsSystemController::HistoryBreakParentIdx(int i) const
{
    if (i >= 0 && i < HistoryBreaksCount())
        return int(m_history[uint32_t(i)].m_objectIndex);
    GLogSystem.PrintF(nullptr, LOG_WARNING, "CPhysicsSystemController::HistoryBreakParentIdx: no break %d\n", i);
    return -1;
}

int CPhysicsSystemController::HistoryBreakChildIdx(int i) const
{
    if (i >= 0 && i < HistoryBreaksCount())
        return m_history[uint32_t(i)].m_childIndex;
    GLogSystem.PrintF(nullptr, LOG_WARNING, "CPhysicsSystemController::HistoryBreakChildIdx: no break %d\n", i);
    return -1;
}
