#pragma once
// IPhysicsObjectOwner: what a physics object needs to know of the entity
// that owns it, installed by the world (the entities live above physics):
// the material of a static mesh owner's first chunk, which says whether the
// object's surface moves what touches it, and the physics object of a
// static mesh (what a character stands on).
//
// Failure: without an installed one a do-nothing one answers that no owner
// has chunks or objects.
// Threads: installed, removed and asked on the main thread.

#include "core/base/InstalledService.h"

class CEntity;
class CMaterialRes;
class CPhysicsObject;

class IPhysicsObjectOwner
{
public:
    virtual ~IPhysicsObjectOwner() = default;

    // The material of chunk 0 of a static mesh entity; null when it has no
    // chunk. The entity keeps the material.
    virtual CMaterialRes* GetFirstChunkMaterial(const CEntity* staticMesh) const = 0;
    // The physics object of a static mesh entity; null when it has none or
    // the entity is no static mesh.
    virtual CPhysicsObject* GetStaticMeshPhysicsObject(const CEntity* staticMesh) const
    {
        (void)staticMesh;
        return nullptr;
    }
};

// The installed owner query, or the do-nothing one.
extern constinit TInstalledService<IPhysicsObjectOwner> GPhysicsObjectOwner;
inline IPhysicsObjectOwner& GetPhysicsObjectOwner() { return GPhysicsObjectOwner.Get(); }
