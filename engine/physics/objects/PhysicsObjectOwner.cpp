/*
 * Supplies the stand-by owner query, which answers null for a first chunk's material until the
 * world installs its own.
 */
#include "engine/physics/objects/PhysicsObjectOwner.h"

namespace
{
class CNullPhysicsObjectOwner final : public IPhysicsObjectOwner
{
public:
    CMaterialRes* GetFirstChunkMaterial(const CEntity*) const override { return nullptr; }
};

CNullPhysicsObjectOwner GNullPhysicsObjectOwner;
} // namespace

constinit TInstalledService<IPhysicsObjectOwner> GPhysicsObjectOwner{GNullPhysicsObjectOwner};
