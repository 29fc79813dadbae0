/*
 * Casts the entity handed in to a static mesh and reads the chunk material or the body from it;
 * the pointer is tested before and after the cast, so null and other entity kinds give null.
 */
#include "engine/world/StaticMeshPhysicsOwner.h"

#include "engine/world/EntityStaticMesh.h"

CMaterialRes* CStaticMeshPhysicsOwner::GetFirstChunkMaterial(const CEntity* staticMesh) const
{
    const CEntityStaticMesh* mesh = staticMesh ? staticMesh->As<CEntityStaticMesh>() : nullptr;
    return mesh ? mesh->GetChunkMaterial(0) : nullptr;
}

CPhysicsObject* CStaticMeshPhysicsOwner::GetStaticMeshPhysicsObject(const CEntity* staticMesh) const
{
    const CEntityStaticMesh* mesh = staticMesh ? staticMesh->As<CEntityStaticMesh>() : nullptr;
    return mesh ? mesh->GetPhysicsObject() : nullptr;
}

CStaticMeshPhysicsOwner& StaticMeshPhysicsOwner()
{
    static CStaticMeshPhysicsOwner owner;
    return owner;
}
