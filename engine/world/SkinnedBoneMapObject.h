#pragma once
// CSkinnedBoneMapObject: an entities-map object that follows one bone of a
// skinned mesh entity, for scripts. It stands at the centre of mass of the
// bone's ragdoll body with that body's box, and is polled by the map every
// 1.75 s of game time once registered. A new object is not in the map: it
// enters with Register and leaves with Unregister.
//
// Failure: without a ragdoll the object stands at the entity's centre of mass
// with an empty box, which lists it in no cell.
// Threads: main thread only.

#include "engine/world/EntitiesMap.h"

class CEntitySkinnedMesh;

class CSkinnedBoneMapObject : public CUpdateableEntityMapObject
{
public:
    static constexpr float UpdateInterval = 1.75f;

    // The entity is not owned and outlives the object's registration.
    CSkinnedBoneMapObject(CEntitySkinnedMesh* entity, int bone);

    Vec3 InternalGetEntityPosition() const override;
    CEntity* InternalGetEntity() const override;
    int InternalGetPrivateId() const override { return m_bone; }
    Box InternalGetBBox() const override;

    // Into and out of the agents manager's entities map.
    void Register();
    void Unregister();
    int GetBoneId() const { return m_bone; }

private:
    CEntitySkinnedMesh* m_entity;
    int m_bone;
};
