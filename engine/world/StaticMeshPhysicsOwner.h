#pragma once
// CStaticMeshPhysicsOwner: what the physics objects ask of the static mesh
// that owns them, answered from the entity (the physics library sits below
// the world): the material of the mesh's chunk 0 in its current material
// set, and its physics object. The shell installs one at start-up (GPhysicsObjectOwner).
//
// Failure: null for an owner that is no static mesh or has no geometry.
// Thread-safety: main thread, as the physics objects ask.

#include "engine/physics/objects/PhysicsObjectOwner.h"

class CStaticMeshPhysicsOwner final : public IPhysicsObjectOwner
{
public:
    CMaterialRes* GetFirstChunkMaterial(const CEntity* staticMesh) const override;
    CPhysicsObject* GetStaticMeshPhysicsObject(const CEntity* staticMesh) const override;
};

// The one the shell installs.
CStaticMeshPhysicsOwner& StaticMeshPhysicsOwner();
