#pragma once
// Stand-in for the skinned mesh entity until it is built: a mesh entity of
// the skinned kind without a resource, so it has no chunk records and draws
// nothing.
//
// Thread-safety: as CEntityMesh.

#include "engine/world/EntityMesh.h"

class CEntitySkinnedMesh : public CEntityMesh
{
public:
    static constexpr uint32_t ENTITY_TYPE = TYPE_MESH | TYPE_SKINNEDMESH;

    CEntitySkinnedMesh()
        : CEntityMesh(static_cast<eType>(TYPE_MESH | TYPE_SKINNEDMESH))
    {
    }
    CGeometryBaseRes* GetResource() const override { return nullptr; }
};
