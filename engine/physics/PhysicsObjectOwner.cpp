/*
 * Holds the one installed owner for all callers; it starts as a built-in object that answers null
 * for a material, so the getter itself never returns null.
 */
#include "engine/physics/PhysicsObjectOwner.h"

namespace
{
class CNullPhysicsObjectOwner final : public IPhysicsObjectOwner
{
public:
    CMaterialRes* GetFirstChunkMaterial(const CEntity*) const override { return nullptr; }
};

CNullPhysicsObjectOwner GNullPhysicsObjectOwner;
IPhysicsObjectOwner* GInstalledPhysicsObjectOwner = &GNullPhysicsObjectOwner;
} // namespace

IPhysicsObjectOwner* GetPhysicsObjectOwner() { return GInstalledPhysicsObjectOwner; }

void SetPhysicsObjectOwner(IPhysicsObjectOwner* owner)
{
    // Null reinstates the built-in owner.
    GInstalledPhysicsObjectOwner = owner ? owner : &GNullPhysicsObjectOwner;
}
