#pragma once
// CSkinnedBoneMapObject: an entities-map object that follows one bone of a
// skinned mesh entity, for scripts. It stands at the centre of mass of the
// bone's ragdoll body with that body's box, and is polled by the map every
// 1.75 s of game time once registered. A new object is not in the map: it
// enters with Register and leaves with Unregister.
//
// The mesh is held by its id in the world's entity table (ids are never
// reused), so a script may delete the mesh while the object is registered:
// from then on the object names no entity, keeps the position it was last
// filed at and has an empty box.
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

    // The entity is not owned; a null one makes an object that names none.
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
    // The mesh while the world still lists it under its id, else null.
    CEntitySkinnedMesh* LiveMesh() const;

    // Compared with the world's entry for m_entityId, never followed alone.
    CEntitySkinnedMesh* m_entity;
    int m_entityId;
    int m_bone;
};
