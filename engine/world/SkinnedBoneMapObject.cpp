#include "engine/world/SkinnedBoneMapObject.h"

#include "engine/physics/PhysicsRagdoll.h"
#include "engine/world/EntitiesMap.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/world/WorldManagers.h"

CSkinnedBoneMapObject::CSkinnedBoneMapObject(CEntitySkinnedMesh* entity, int bone)
    : CUpdateableEntityMapObject(UpdateInterval)
    , m_entity(entity)
    , m_bone(bone)
{
}

Vec3 CSkinnedBoneMapObject::InternalGetEntityPosition() const
{
    if (m_entity->GetRagdoll())
        return m_entity->GetRagdoll()->GetCenterOfMass(m_bone);
    return m_entity->GetCenterOfMass();
}

CEntity* CSkinnedBoneMapObject::InternalGetEntity() const { return m_entity; }

Box CSkinnedBoneMapObject::InternalGetBBox() const { return m_entity->GetBoundingBoxForBone(m_bone); }

void CSkinnedBoneMapObject::Register() { WorldAgentsManager().EntitiesMap().RegisterObject(this); }

void CSkinnedBoneMapObject::Unregister() { WorldAgentsManager().EntitiesMap().UnregisterObject(this); }
