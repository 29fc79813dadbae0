#pragma once
// Stand-in for the skinned mesh entity until it is built: a mesh entity of
// the skinned kind without a resource, so it has no chunk records and draws
// nothing. It may have a ragdoll (not owned), whose bone boxes it answers.
//
// Thread-safety: as CEntityMesh.

#include "engine/physics/PhysicsRagdollStandIn.h"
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

    // The ragdoll's box of a bone; the empty box without a ragdoll.
    Box GetBoundingBoxForBone(int bone) const { return m_ragdoll ? m_ragdoll->GetBBoxOfBone(bone) : Box::Empty(); }

    CPhysicsRagdoll* m_ragdoll = nullptr; // may be null
};
