// The skinned mesh entity: creation from resources, destruction, world
// attachment, transforms, bone attachments across sub-ragdolls, procedural
// transforms and IK, agents, mass, boxes and skeleton mapping.
#include "engine/world/EntitySkinnedMesh.h"

#include "core/log/Log.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/effects/DecalManager.h"
#include "engine/physics/PhysicsContactListener.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/physics/objects/PhysicsObject.h"
#include "engine/physics/ragdoll/PhysicsRagdoll.h"
#include "engine/physics/ragdoll/PhysicsRagdollHost.h"
#include "engine/physics/ragdoll/PhysicsSubRagdoll.h"
#include "engine/physics/PhysicsUserData.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Render.h"
#include "engine/resource/HavokRes.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/SkinnedMeshRes.h"
#include "engine/world/EntityStaticMesh.h"
#include "engine/world/World.h"
#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitRagdollInstance.h"

#include <cstring>

namespace
{
// Bones a skeleton mapping never copies: the skeletons' shared frame.
bool IsMappingFrameBone(const char* name)
{
    // The whole name has to match, case included; a bone called "Root_01" is mapped like any
    // other.
    return std::strcmp(name, "Trajectory") == 0 || std::strcmp(name, "Root") == 0;
}

// Gives an empty string in place of null at every step that can be missing, so the result can go
// straight into a %s of the log.
const char* SkeletonName(const CAnimAnimatedSkeleton* skeleton)
{
    const hkaSkeleton* kit = skeleton ? skeleton->GetHavokSkeleton() : nullptr;
    return kit && kit->m_name.cString() ? kit->m_name.cString() : "";
}

// What the ragdolls of the physics layer ask of their skinned meshes.
class CSkinnedMeshRagdollHost : public IPhysicsRagdollHost
{
public:
    CEntity* GetEntity(CEntitySkinnedMesh* mesh) const override { return mesh; }
    float GetTimeDelta(const CEntitySkinnedMesh* mesh) const override { return mesh ? mesh->GetTimeDelta() : 0.0f; }
    Matrix GetUpdatedWorldMatrix(CEntitySkinnedMesh* mesh) override
    {
        if (!mesh || mesh->m_transformId == -1)
            return Matrix::Identity();
        // The update has to come before the read, so that a ragdoll asking in the middle of a
        // frame gets the place the mesh was last given and not the matrix of an earlier update.
        GTransformManager->UpdateResursive(mesh->m_transformId);
        return GTransformManager->GetWorldMatrix(mesh->m_transformId);
    }
    const hkaPose* GetAnimationPose(CEntitySkinnedMesh* mesh) const override
    {
        const CAnimAnimatedSkeleton* skeleton = mesh ? mesh->GetSkeleton() : nullptr;
        return skeleton ? skeleton->GetPose() : nullptr;
    }
    // A static mesh's physics body, its entity's world transform brought up
    // to date first; null for other entities and meshes without physics.
    hkpRigidBody* GetStaticMeshBody(CEntity* entity) override
    {
        CEntityStaticMesh* mesh = entity ? entity->As<CEntityStaticMesh>() : nullptr;
        CPhysicsObject* object = mesh ? mesh->GetPhysicsObject() : nullptr;
        hkpRigidBody* body = object ? object->GetHavokRigidBody() : nullptr;
        // The dirty test is made here, so the update runs only for a transform that has changed. A
        // mesh without a body skips it, since there is nothing to return.
        if (body && mesh->m_transformId != -1 && GTransformManager->IsDirty(mesh->m_transformId))
            GTransformManager->UpdateResursiveNoCheck(mesh->m_transformId);
        return body;
    }
};

// One host serves all skinned meshes. It has no fields and gets the mesh with each call, so
// sharing it carries nothing from one mesh to another.
CSkinnedMeshRagdollHost GRagdollHost;

// Whether a body of the ragdoll's own (not the parent's bone body a linked
// ragdoll hangs on) that the piece simulates is in the physics world or
// queued for it.
bool OwnBodiesInWorld(const CPhysicsRagdoll& ragdoll, const CPhysicsSubRagdoll& piece)
{
    const hkaRagdollInstance* instance = piece.GetRagdollInstance();
    const hkaRagdollInstance* complete = ragdoll.GetCompleteInstance();
    if (!instance || !complete)
        return false;
    // The piece's array can also list a body of the parent ragdoll. Only bodies found in the
    // complete instance count, otherwise a linked ragdoll would look attached as soon as its
    // parent is.
    for (hkpRigidBody* body : instance->getRigidBodyArray())
        if (complete->getRigidBodyArray().indexOf(body) >= 0 && GPhysicsWorld->IsAddedToWorld(body))
            return true;
    return false;
}
} // namespace

CEntitySkinnedMesh::CEntitySkinnedMesh()
    : CEntityMesh(static_cast<eType>(ENTITY_TYPE))
{
    // Cleared when a ragdoll part is split off.
    m_stateFlags |= STATE_SKINNED;
    // The ragdolls reach their meshes through it; installing it again
    // changes nothing.
    GPhysicsRagdollHost.Install(GRagdollHost);
}

// Gives up what the mesh holds in turn: skinning memory and constant buffer, skeleton, ragdoll
// piece, part entities, mesh resource. The base destructor runs after all of this and takes the
// mesh out of the render scene if it is still there.
CEntitySkinnedMesh::~CEntitySkinnedMesh()
{
    FreeSkinningMatrices();
    // An entity that ends still attached (not through the world) gives its
    // attachment transforms back before the base leaves the world.
    if (m_skeleton && m_skeleton->IsAttached())
        m_skeleton->Detach(GWorld);
    delete m_skeleton;
    m_skeleton = nullptr;
    if (m_ragdoll)
    {
        m_ragdoll->DestroySubRagdoll(m_subRagdollId);
        // After a split several meshes share one CPhysicsRagdoll, each showing a piece. Each
        // destroys its own piece, and the one that leaves no live piece deletes the ragdoll. With
        // three pieces, the first two meshes to end merely drop their pointer.
        if (m_ragdoll->GetLiveSubRagdollCount() == 0)
            delete m_ragdoll;
        m_ragdoll = nullptr;
    }
    for (CPart& part : m_parts)
    {
        // Parts belong to this mesh and are destroyed through the world, not with delete.
        if (part.m_entity)
            GWorld->DestroyEntity(part.m_entity);
        part.m_entity = nullptr;
    }
    if (m_resource)
        m_resource->RemoveRef(0);
    m_resource = nullptr;
}

// --- Creation ---

bool CEntitySkinnedMesh::Create(const String& skeletonName, const String& meshName, const String& ragdollName,
                                const String& materialSetName)
{
    // Builds in order of need: the skeleton gives the bone count for the skinning data and the
    // Havok skeleton for the ragdoll. The result is false for too many bones or for a ragdoll
    // without a live piece; a ragdoll resource that is not found still gives true.
    delete m_skeleton;
    m_skeleton = new CAnimAnimatedSkeleton(skeletonName);
    m_skeleton->Sample(this, false);

    const uint32_t bones = m_skeleton->GetBoneCount();
    // Exactly MaxBones bones are accepted. Beyond that the method stops before mesh and ragdoll
    // are touched, while the new skeleton stays in place with m_boneCount at 0.
    if (bones > MaxBones)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Too many (%d/%d) bones in '%s'.\n", static_cast<int>(bones),
                          static_cast<int>(MaxBones), skeletonName.c_str());
        // No skinning data: nothing is packed for a skeleton the buffer
        // cannot hold.
        FreeSkinningMatrices();
        m_boneCount = 0;
        return false;
    }
    m_boneCount = bones;
    CreateSkinnedData(nullptr);

    if (!meshName.IsEmpty())
    {
        if (m_resource)
            m_resource->RemoveRef(0);
        m_resource = GAnimSkinneshMeshRes.GetRes(meshName, 0);
        SetMaterialSetByNameNoRebind(materialSetName.c_str());
        BindShaders(SB_Normal);
        // The first chunk's distance stands for the whole entity. A missing resource or one
        // without chunks gives -1, which the base class turns into the largest extent of the box;
        // an entity created without a mesh name gets no distance limit.
        m_distanceVisibility = m_resource && m_resource->GetChunks().Count() != 0
                                   ? m_resource->GetChunks()[0].m_visibilityDistance
                                   : -1.0f;
    }
    else
        m_distanceVisibility = NoDistanceLimit;

    if (!ragdollName.IsEmpty())
    {
        if (CHavokRes* physics = GHavokRes.GetRes(ragdollName, 0))
        {
            delete m_ragdoll;
            m_ragdoll = new CPhysicsRagdoll(physics, m_skeleton->GetHavokSkeleton(), this);
            // Returns the reference that GetRes took. It stands before the live-piece test so that
            // both results below pass through it.
            physics->RemoveRef(0);
            if (m_ragdoll->GetLiveSubRagdollCount() > 0)
                return true;
            // A ragdoll without a piece has nothing to show or simulate.
            delete m_ragdoll;
            m_ragdoll = nullptr;
            return false;
        }
    }
    return true;
}

// m_boneCount must be set before the call, as it sizes both the matrices and the constant buffer.
// A source has to hold at least m_boneCount matrices, since that many are copied; with null, each
// bone starts at identity. Old data is freed first, so repeated calls do not pile up.
void CEntitySkinnedMesh::CreateSkinnedData(const Matrix* source)
{
    FreeSkinningMatrices();
    const size_t bytes = size_t(m_boneCount) * SourceMatrixBytes;
    // A skeleton without bones still gets room for one matrix, so the allocator is not asked for 0
    // bytes.
    m_skinningMatrices = static_cast<Matrix*>(GMallocTagged(bytes ? bytes : SourceMatrixBytes, MEMTAG_ENTITY));
    if (source)
        std::memcpy(m_skinningMatrices, source, bytes);
    else
        for (uint32_t bone = 0; bone < m_boneCount; ++bone)
            m_skinningMatrices[bone] = Matrix::Identity();
    m_constantBufferId = GRender.CreateConstantBufferObject(static_cast<unsigned>(bytes));
}

void CEntitySkinnedMesh::DestroySkinnedData() { FreeSkinningMatrices(); }

// Leaves the pointer null and the buffer id 0, the value for no buffer, so that a second call does
// nothing. The destructor, a failed Create and CreateSkinnedData rely on this, as they call it
// without knowing whether data exists.
void CEntitySkinnedMesh::FreeSkinningMatrices()
{
    if (m_skinningMatrices)
        GFree(m_skinningMatrices);
    m_skinningMatrices = nullptr;
    if (m_constantBufferId != 0)
        GRender.DestroyConstantBufferObject(m_constantBufferId);
    m_constantBufferId = 0;
}

// --- World attachment ---

void CEntitySkinnedMesh::Attach(CWorld* world)
{
    // The base goes first. The skeleton comes last and is hung on m_transformId as it stands after
    // the base has attached.
    CEntityRenderable::Attach(world);
    if (m_ragdoll)
    {
        // A part made by a split shows bodies the split left in the world:
        // adding them again would queue its joints twice, and a cut made
        // before the queue empties would leave one of them to be added.
        const CPhysicsSubRagdoll* sub = GetOwnSubRagdoll();
        if (sub && !OwnBodiesInWorld(*m_ragdoll, *sub))
            m_ragdoll->AttachSubRagdoll(m_subRagdollId);
        // Only parts marked m_attached follow the mesh into the world. Detach below does not
        // change that mark, so a mesh that is detached and attached again brings the same parts
        // back.
        for (CPart& part : m_parts)
            if (part.m_attached && part.m_entity)
                part.m_entity->Attach(world);
    }
    if (m_skeleton)
        m_skeleton->Attach(world, m_transformId);
}

void CEntitySkinnedMesh::Detach(CWorld* world)
{
    // Undoes Attach with the base last: the skeleton, the ragdoll piece, the parts, the decals and
    // the outline are let go while the entity itself is still attached.
    world->RemoveStoreToDissolveLater(this);
    if (m_skeleton)
        m_skeleton->Detach(world);
    if (m_ragdoll)
    {
        m_ragdoll->DetachSubRagdoll(m_subRagdollId);
        // Asks the part whether it is attached and not for its m_attached mark, so a part that has
        // already left the world is not detached twice.
        for (CPart& part : m_parts)
            if (part.m_entity && part.m_entity->IsAttached())
                part.m_entity->Detach(world);
    }
    GDecalManager.DeleteDecals(this);
    CEntityMesh::UnregisterOutline(this);
    CEntityRenderable::Detach(world);
}

// --- Transforms ---

void CEntitySkinnedMesh::SetLocalTransform(const Vec3& position, const Quaternion& rotation)
{
    // The new place is stored before the ragdoll is reinitialized. The setters for position and
    // rotation alone keep the same order.
    CEntity::SetLocalTransform(position, rotation);
    ReinitializeRagdoll();
}

void CEntitySkinnedMesh::SetLocalPosition(const Vec3& position)
{
    CEntity::SetLocalPosition(position);
    ReinitializeRagdoll();
}

void CEntitySkinnedMesh::SetLocalRotation(const Quaternion& rotation)
{
    CEntity::SetLocalRotation(rotation);
    ReinitializeRagdoll();
}

// Moves the entity without reinitializing the ragdoll, for motion that goes on from the last
// place. SetLocalTransform is the one for a jump.
void CEntitySkinnedMesh::SetLocalTransformContinuous(const Vec3& position, const Quaternion& rotation)
{
    CEntity::SetLocalTransform(position, rotation);
}

void CEntitySkinnedMesh::ReinitializeRagdoll()
{
    if (m_ragdoll)
        m_ragdoll->Reinitialize(m_subRagdollId);
}

// A new parent can change the place in the world without a call to any of the setters above, so
// the ragdoll is reinitialized here as well.
void CEntitySkinnedMesh::OnParentSet()
{
    PreTickListUpdate();
    ReinitializeRagdoll();
    if (m_transformId != -1)
        GTransformManager->UpdateResursive(m_transformId);
}

// Returns the matrix as last computed, without an update. A caller that has just moved the entity
// or its parent needs UpdateResursive first, as the ragdoll host does.
Matrix CEntitySkinnedMesh::GetWorldMatrix() const
{
    if (m_transformId == -1)
        return Matrix::Identity();
    return GTransformManager->GetWorldMatrix(m_transformId);
}

// --- Bone attachments ---

CEntitySkinnedMesh* CEntitySkinnedMesh::GetEntityShowingBone(int animationBone) const
{
    // Null means that no other mesh has to be asked: the ragdoll is whole, the bone has no ragdoll
    // bone, its piece is this mesh's own, or no piece has it. Callers then go on with their own
    // skeleton.
    if (!m_ragdoll || m_ragdoll->GetLiveSubRagdollCount() <= 1)
        return nullptr;
    const int ragdollBone = m_ragdoll->GetRagdollBoneForAnimBone(animationBone);
    if (ragdollBone < 0)
        return nullptr;
    // An attachment bone hangs on its parent's body, whose piece counts.
    const bool attachmentBone = ragdollBone < 32 && (m_ragdoll->GetAttachments() & (1u << ragdollBone)) != 0;
    // For ragdoll bone 5 the mask is tested with 1 << 5, which is 32. If that bit is set and the
    // parent is bone 3, the piece of bone 3 decides. The mask has 32 bits, so bones from 32 up are
    // taken as ordinary ones and the shift stays in range.
    const int bone = attachmentBone ? m_ragdoll->GetParentBone(ragdollBone) : ragdollBone;
    const uint8_t id = m_ragdoll->GetSubRagdollIdForBone(bone);
    if (id == m_subRagdollId || id == NoSubRagdoll)
        return nullptr;
    CEntitySkinnedMesh* shown = m_ragdoll->GetSubRagdoll(id)->GetSkinnedMesh();
    return shown != this ? shown : nullptr;
}

const CAnimAttachment* CEntitySkinnedMesh::GetAttachment(const String& name) const
{
    if (!m_skeleton)
        return nullptr;
    const CAnimAttachment* attachment = m_skeleton->GetAttachment(name);
    if (!attachment)
        return nullptr;
    // The own skeleton is asked first merely to learn the bone. If another piece shows that bone,
    // the attachment is looked up again by name there, because an attachment belongs to the
    // skeleton it came from.
    if (const CEntitySkinnedMesh* part = GetEntityShowingBone(attachment->GetBoneIndex()))
        return part->m_skeleton ? part->m_skeleton->GetAttachment(name) : nullptr;
    return attachment;
}

// Follows the same path as GetAttachment but brings the attachment's transform up to date and
// returns its id, or -1 when the skeleton, the attachment or the showing part's skeleton is
// missing.
int CEntitySkinnedMesh::UpdateAttachment(const String& name) const
{
    if (!m_skeleton)
        return -1;
    const CAnimAttachment* attachment = m_skeleton->GetAttachment(name);
    if (!attachment)
        return -1;
    if (const CEntitySkinnedMesh* part = GetEntityShowingBone(attachment->GetBoneIndex()))
        return part->m_skeleton ? part->m_skeleton->UpdateAttachment(name) : -1;
    return m_skeleton->UpdateAttachment(attachment);
}

int CEntitySkinnedMesh::GetAttachmentTransformId(const String& name) const { return UpdateAttachment(name); }

// Asks this mesh's skeleton directly and does not look for the piece that shows the bone. The
// attachment should therefore come from this skeleton; the overload by name handles split
// ragdolls.
int CEntitySkinnedMesh::UpdateAttachment(const CAnimAttachment* attachment) const
{
    return m_skeleton && attachment ? m_skeleton->UpdateAttachment(attachment) : -1;
}

int CEntitySkinnedMesh::GetAttachmentForBoneTransformId(unsigned bone) const
{
    if (!m_ragdoll)
        return -1;
    int ragdollBone = static_cast<int>(bone);
    // A bone of a linked ragdoll's instance is looked up again through its
    // bone map; a map that leads nowhere ends the search.
    for (uint32_t hop = 0; hop <= MaxBones; ++hop)
    {
        CPhysicsRagdoll::TBoneList animationBones;
        m_ragdoll->GetAnimBonesForRagdollBone(ragdollBone, animationBones);
        if (animationBones.Count() != 0)
        {
            // The bone may have gone to another piece, so the transform is taken from the skeleton
            // of the mesh that shows it. Where several animation bones share the ragdoll bone, the
            // last in the list is used: of 10, 11 and 12 it is 12.
            const uint8_t id = m_ragdoll->GetSubRagdollIdForBone(ragdollBone);
            if (id == NoSubRagdoll)
                return -1;
            const CEntitySkinnedMesh* shown = m_ragdoll->GetSubRagdoll(id)->GetSkinnedMesh();
            if (!shown || !shown->m_skeleton)
                return -1;
            return shown->m_skeleton->GetAttachmentTransformId(animationBones[animationBones.Count() - 1]);
        }
        const hkaRagdollInstance* instance = m_ragdoll->GetRagdollInstanceForBone(ragdollBone);
        // The bone index is checked against the map before it is used, since a bone taken from one
        // map need not exist in the next.
        if (!instance || ragdollBone < 0 || ragdollBone >= instance->getBoneToRigidBodyMap().getSize())
            return -1;
        const int mapped = instance->getBoneToRigidBodyMap()[ragdollBone];
        // Ends at once on a bone mapped to itself. A longer circle, such as 4 to 7 and back to 4,
        // passes this test and is ended by the hop limit of the loop.
        if (mapped < 0 || mapped == ragdollBone)
            return -1;
        ragdollBone = mapped;
    }
    return -1;
}

// --- Procedural transforms and IK ---

void CEntitySkinnedMesh::ProceduralTransformCreateRotation(int bone, const Vec3& axis, float angle, float secondAngle)
{
    // Like the other procedural and IK calls below, this does nothing without a skeleton. The bone
    // is passed on as unsigned, so callers must give an index of 0 or more.
    if (m_skeleton)
        m_skeleton->ProceduralTransformCreateRotation(unsigned(bone), axis, angle, secondAngle);
}

void CEntitySkinnedMesh::ProceduralTransformCreateLookAt(int bone, int secondBone, const String& name,
                                                         const Vec3& eyeOffset, float limit, float secondLimit,
                                                         float weight)
{
    // Both limits lose their fraction on the way, so 45.9 arrives as 45. They must not be
    // negative, as such a float has no defined unsigned value.
    if (m_skeleton)
        m_skeleton->ProceduralTransformCreateLookAt(unsigned(bone), unsigned(secondBone), name.c_str(), eyeOffset,
                                                    unsigned(limit), unsigned(secondLimit), weight);
}

void CEntitySkinnedMesh::ProceduralTransformCreateOverride(int bone)
{
    if (m_skeleton)
        m_skeleton->ProceduralTransformCreateOverride(unsigned(bone));
}

void CEntitySkinnedMesh::ProceduralTransformCreateLocalSpace(int bone)
{
    if (m_skeleton)
        m_skeleton->ProceduralTransformCreateLocalSpace(unsigned(bone));
}

void CEntitySkinnedMesh::ProceduralTransformSetFloat(int bone, const String& name, float value)
{
    if (m_skeleton)
        m_skeleton->ProceduralTransformSetFloat(unsigned(bone), name.c_str(), value);
}

void CEntitySkinnedMesh::ProceduralTransformSetVec4(int bone, const String& name, float x, float y, float z, float w)
{
    if (m_skeleton)
        m_skeleton->ProceduralTransformSetVec4(unsigned(bone), name.c_str(), Vec4(x, y, z, w));
}

void CEntitySkinnedMesh::ProceduralTransformClear(int bone)
{
    if (m_skeleton)
        m_skeleton->ProceduralTransformClear(unsigned(bone));
}

void CEntitySkinnedMesh::IKSetFilterParams(float first, float second)
{
    if (m_skeleton)
        m_skeleton->IKSetFilterParams(first, second);
}

void CEntitySkinnedMesh::IKCreateFootPlacementSolver(CScriptObject& table)
{
    if (m_skeleton)
        m_skeleton->IKCreateFootPlacementSolver(table);
}

void CEntitySkinnedMesh::IKCreateThreeJointsSolver(CScriptObject& table)
{
    if (m_skeleton)
        m_skeleton->IKCreateThreeJointsSolver(table);
}

void CEntitySkinnedMesh::IKEnable(bool enable)
{
    if (m_skeleton)
        m_skeleton->IKEnable(enable);
}

bool CEntitySkinnedMesh::IsIKEnable() const { return m_skeleton && m_skeleton->IsIKEnable(); }

float CEntitySkinnedMesh::GetRootBoneVelocity() const { return m_ragdoll ? m_ragdoll->GetRootBoneVelocity() : 0.0f; }

// --- Agents, mass and boxes ---

void CEntitySkinnedMesh::SetAgent(int agent)
{
    // Read before the base call, which may already store the new agent: the contact listener needs
    // the old id together with the new one.
    const int previous = m_agent;
    CEntity::SetAgent(agent);
    if (m_ragdoll && GPhysicsWorld->m_contactListener)
    {
        const hkaRagdollInstance* instance = m_ragdoll->GetSubRagdoll(m_subRagdollId)->GetRagdollInstance();
        for (int body = 0; instance && body < instance->getRigidBodyArray().getSize(); ++body)
        {
            hkpRigidBody* rigidBody = instance->getRigidBodyArray()[body];
            const CPhysicsEntityInfo* info = CPhysicsEntityInfo::FromWorldObject(rigidBody);
            // Only bodies whose entity info carries rolling settings are reported to the listener;
            // the others are passed over.
            if (info && info->m_rollingSettings)
                GPhysicsWorld->m_contactListener->ChangeAgentId(rigidBody, previous, agent);
        }
    }
    m_agent = agent;
    if (m_skeleton)
        m_skeleton->m_agentId = agent;
    // Parts are entities with an agent of their own. Each goes through its own SetAgent, so that
    // its previous id is the one reported for its bodies.
    for (CPart& part : m_parts)
        if (part.m_entity)
            part.m_entity->SetAgent(agent);
}

// Body 0 of the piece this mesh shows, or null without a ragdoll, an instance or a body. Both
// centre of mass getters build on it, so they describe that one body and not an average over the
// piece.
const hkpRigidBody* CEntitySkinnedMesh::GetFirstRigidBody() const
{
    const hkaRagdollInstance* instance =
        m_ragdoll ? m_ragdoll->GetSubRagdoll(m_subRagdollId)->GetRagdollInstance() : nullptr;
    return instance && instance->getRigidBodyArray().getSize() != 0 ? instance->getRigidBodyArray()[0] : nullptr;
}

Vec3 CEntitySkinnedMesh::GetCenterOfMass() const
{
    if (const hkpRigidBody* body = GetFirstRigidBody())
        return HavokVectorToVec3(body->getCenterOfMassInWorld());
    // Without a body the entity's position stands in; the local variant falls back to the origin,
    // which is the same point seen from the entity.
    return GetWorldPosition();
}

Vec3 CEntitySkinnedMesh::GetLocalCenterOfMass() const
{
    if (const hkpRigidBody* body = GetFirstRigidBody())
        return HavokVectorToVec3(body->getCenterOfMassLocal());
    return Vec3(0.0f, 0.0f, 0.0f);
}

float CEntitySkinnedMesh::GetMass() const
{
    const CPhysicsSubRagdoll* piece = m_ragdoll ? m_ragdoll->GetSubRagdoll(m_subRagdollId) : nullptr;
    return piece ? piece->GetMass() : 0.0f;
}

Box CEntitySkinnedMesh::GetBoundingBox() const
{
    // The largest float marks a corner that has not been set, and testing the minimum is enough to
    // tell. Until then a cube of side 2 around the origin is returned, so a mesh with a distance
    // value of -1 enters the render scene with size 2.
    constexpr float Unset = 3.4028235e38f;
    if (m_boundingBox.min.x < Unset && m_boundingBox.min.y < Unset && m_boundingBox.min.z < Unset)
        return m_boundingBox;
    return Box(Vec3(-1.0f, -1.0f, -1.0f), Vec3(1.0f, 1.0f, 1.0f));
}

Box CEntitySkinnedMesh::GetBoundingBoxForBone(int bone) const
{
    return m_ragdoll ? m_ragdoll->GetBBoxOfBone(bone) : Box::Empty();
}

// Counts the bones of the ragdoll piece's skeleton, which can differ from m_boneCount, the bones
// of the animated skeleton.
int CEntitySkinnedMesh::GetNumBones() const
{
    if (!m_ragdoll)
        return 0;
    const hkaRagdollInstance* instance = m_ragdoll->GetSubRagdoll(m_subRagdollId)->GetRagdollInstance();
    return instance && instance->getSkeleton() ? instance->getSkeleton()->m_bones.getSize() : 0;
}

CGeometryBaseRes* CEntitySkinnedMesh::GetResource() const { return m_resource; }

String CEntitySkinnedMesh::GetResourceName() const { return m_resource ? m_resource->GetPath().AsString() : String(); }

void CEntitySkinnedMesh::SetPaused(bool paused)
{
    // An unchanged flag returns early and spares the tick list update. Otherwise the flag is
    // stored first, so the update runs with the new value in place.
    if (paused == m_paused)
        return;
    m_paused = paused;
    PreTickListUpdate();
}

void CEntitySkinnedMesh::SetSkeletonUpdateForced(bool forced)
{
    if (forced == m_skeletonUpdateForced)
        return;
    m_skeletonUpdateForced = forced;
    PreTickListUpdate();
}

// --- Skeleton mapping ---

void CEntitySkinnedMesh::CreateSkeletonMapping(CEntitySkinnedMesh* source)
{
    // The source is remembered by id, and a second call with the same one keeps the existing
    // pairs. After a change of either skeleton, ClearSkeletonMapping has to come first for the
    // pairs to be built anew.
    if (!source || source->GetId() == m_mappingSource)
        return;
    m_mappingSource = source->GetId();
    m_mappingPairs.Clear();
    if (m_skeleton && source->m_skeleton)
    {
        const hkaSkeleton* own = m_skeleton->GetHavokSkeleton();
        bool first = true;
        for (int bone = 0; own && bone < own->m_bones.getSize(); ++bone)
        {
            const char* name = own->m_bones[bone].m_name.cString();
            if (IsMappingFrameBone(name))
                continue;
            // Bones are paired by name, so the two skeletons may order them differently. A bone
            // the source lacks is left out.
            const int sourceBone = source->m_skeleton->GetBoneIndex(String(name));
            if (sourceBone < 0)
                continue;
            if (first)
            {
                // The first shared bone places the skeleton; the source's
                // ragdoll bone of it finds the part that shows it.
                first = false;
                if (source->m_ragdoll)
                    m_mappingSourceRagdollBone = source->m_ragdoll->GetRagdollBoneForAnimBone(sourceBone);
                continue;
            }
            m_mappingPairs.PushBack({static_cast<uint16_t>(bone), static_cast<uint16_t>(sourceBone)});
        }
    }
    // The first shared bone makes no pair, so at least two are needed. Sharing Hips, Spine and
    // Head gives two pairs; sharing Hips alone gives none, and the mapping is dropped with a
    // warning.
    if (m_mappingPairs.Count() == 0)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING,
                          "Mapping for %s and %s isn't needed and wasn't created(mapping can be used only when "
                          "skeletons have more then one shared bone)\n",
                          SkeletonName(m_skeleton), SkeletonName(source->m_skeleton));
        ClearSkeletonMapping();
    }
}

// Resetting the source id matters as much as dropping the pairs: CreateSkeletonMapping compares
// against it and would otherwise return early for the same source.
void CEntitySkinnedMesh::ClearSkeletonMapping()
{
    m_mappingSource = 0;
    m_mappingSourceRagdollBone = -1;
    m_mappingPairs = TDynArray<SMappingPair>();
}
