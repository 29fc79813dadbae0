/*
 * Answers the entities map's questions about one bone of a skinned mesh. Each answer first goes
 * through LiveMesh, so the stored pointer is used only while the world still lists that mesh under
 * the remembered id.
 */
#include "engine/world/SkinnedBoneMapObject.h"

#include "engine/physics/ragdoll/PhysicsRagdoll.h"
#include "engine/world/EntitiesMap.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/world/World.h"
#include "engine/world/WorldManagers.h"

CSkinnedBoneMapObject::CSkinnedBoneMapObject(CEntitySkinnedMesh* entity, int bone)
    : CUpdateableEntityMapObject(UpdateInterval)
    , m_entity(entity)
    , m_entityId(entity ? entity->GetId() : 0)
    , m_bone(bone)
{
}

CEntitySkinnedMesh* CSkinnedBoneMapObject::LiveMesh() const
{
    // The pointer is only compared here, never followed, so it may be stale. Id 0, given to a null
    // entity, names no mesh.
    if (!m_entity || m_entityId == 0 || GWorld->GetEntity(m_entityId) != m_entity)
        return nullptr;
    return m_entity;
}

Vec3 CSkinnedBoneMapObject::InternalGetEntityPosition() const
{
    const CEntitySkinnedMesh* mesh = LiveMesh();
    if (!mesh)
        return m_position;
    if (mesh->GetRagdoll())
        return mesh->GetRagdoll()->GetCenterOfMass(m_bone);
    return mesh->GetCenterOfMass();
}

CEntity* CSkinnedBoneMapObject::InternalGetEntity() const { return LiveMesh(); }

Box CSkinnedBoneMapObject::InternalGetBBox() const
{
    const CEntitySkinnedMesh* mesh = LiveMesh();
    // An empty box once the mesh is gone.
    return mesh ? mesh->GetBoundingBoxForBone(m_bone) : Box::Empty();
}

void CSkinnedBoneMapObject::Register() { WorldAgentsManager().EntitiesMap().RegisterObject(this); }

void CSkinnedBoneMapObject::Unregister() { WorldAgentsManager().EntitiesMap().UnregisterObject(this); }
