#pragma once
// IPhysicsRagdollHost: what a ragdoll needs of its skinned mesh entity,
// which lives above the physics layer (engine/world): the mesh as the entity
// its bodies report, its time delta, its world matrix brought up to date and
// its current animation pose; and of other entities, a static mesh's body
// to pin a bone to. The skinned mesh installs the host; the
// ragdoll hands it the CEntitySkinnedMesh pointer it was given and never
// reads the mesh itself.
//
// Failure: GetPhysicsRagdollHost never answers null: without an installed
// host a do-nothing one answers (no entity, time delta 0, the identity
// matrix, no pose). A null mesh gets the same answers from every host.
// Threads: installed, removed and called on the main thread.

#include "core/base/InstalledService.h"
#include "core/math/Matrix.h"

class CEntity;
class CEntitySkinnedMesh;
class hkaPose;
class hkpRigidBody;

class IPhysicsRagdollHost
{
public:
    virtual ~IPhysicsRagdollHost() = default;

    // The mesh as the entity of its bodies' entity infos.
    virtual CEntity* GetEntity(CEntitySkinnedMesh* mesh) const = 0;
    // The mesh's time delta of this frame (its entity's).
    virtual float GetTimeDelta(const CEntitySkinnedMesh* mesh) const = 0;
    // Brings the mesh's transform up to date and answers its world matrix.
    virtual Matrix GetUpdatedWorldMatrix(CEntitySkinnedMesh* mesh) = 0;
    // The mesh's current animation pose over its animation skeleton; null
    // while it has none.
    virtual const hkaPose* GetAnimationPose(CEntitySkinnedMesh* mesh) const = 0;
    // The kit body of the entity's physics object when the entity is a
    // static mesh with one, the entity's world transform brought up to date
    // first; null for any other entity (and from hosts that know none).
    virtual hkpRigidBody* GetStaticMeshBody(CEntity*) { return nullptr; }
};

// The host in place while none is installed.
class CNullPhysicsRagdollHost : public IPhysicsRagdollHost
{
public:
    CEntity* GetEntity(CEntitySkinnedMesh*) const override { return nullptr; }
    float GetTimeDelta(const CEntitySkinnedMesh*) const override { return 0.0f; }
    Matrix GetUpdatedWorldMatrix(CEntitySkinnedMesh*) override { return Matrix::Identity(); }
    const hkaPose* GetAnimationPose(CEntitySkinnedMesh*) const override { return nullptr; }
};

// The installed host, or the do-nothing one.
extern constinit TInstalledService<IPhysicsRagdollHost> GPhysicsRagdollHost;
inline IPhysicsRagdollHost& GetPhysicsRagdollHost() { return GPhysicsRagdollHost.Get(); }
