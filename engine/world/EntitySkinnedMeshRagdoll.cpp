// The skinned mesh's ragdoll control: the switches that set its
// sub-ragdoll's type from enabled, pinned and motor (and pass them on to
// the ragdolls linked to its bones), pins, penetration control, impulses,
// layer overrides and links; the two splits, which make a part entity for
// the new sub-ragdoll and move the bone attachments' entities to it; and
// how parts are found and taken out of the world.
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/effects/DecalManager.h"
#include "engine/physics/ragdoll/PhysicsRagdoll.h"
#include "engine/physics/ragdoll/PhysicsSubRagdoll.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/resource/SkinnedMeshRes.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/world/World.h"
#include "engine/world/WorldAgents.h"
#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitRagdollInstance.h"

#include <cstring>

namespace
{
// The agent event that tells an agent its parent leaves the world.
constexpr unsigned AgentEventParentBeingDestroyed = 30;

// The states that the two AtAllStates overrides run through; a type left out here would keep its
// old layer.
constexpr CPhysicsSubRagdoll::EType AllTypes[] = {CPhysicsSubRagdoll::ST_RAGDOLL, CPhysicsSubRagdoll::ST_KEYFRAMED,
                                                  CPhysicsSubRagdoll::ST_POWERED};

CPhysicsSubRagdoll::EType AsType(uint8_t type) { return static_cast<CPhysicsSubRagdoll::EType>(type); }

// The sub-ragdoll's body of the bone; null without one.
hkpRigidBody* BodyOfBone(const CPhysicsSubRagdoll* sub, int bone)
{
    // Null for a missing sub-ragdoll, a missing instance or a bone without a body, so callers can
    // test all three at once.
    const hkaRagdollInstance* instance = sub ? sub->GetRagdollInstance() : nullptr;
    return instance ? instance->getRigidBodyOfBone(bone) : nullptr;
}
} // namespace

// --- Helpers ---

CPhysicsSubRagdoll* CEntitySkinnedMesh::GetOwnSubRagdoll() const
{
    // A mesh and the parts split off it share one ragdoll; m_subRagdollId tells which piece of it
    // this entity drives.
    return m_ragdoll ? m_ragdoll->GetSubRagdoll(m_subRagdollId) : nullptr;
}

// Finds the meshes of the ragdolls whose link bone lies in the given sub-ragdoll. The list is
// returned by value, so callers can switch the entities without walking the ragdoll's own list.
TDynArray<CEntitySkinnedMesh*> CEntitySkinnedMesh::GetLinkedEntities(uint8_t subRagdollId) const
{
    TDynArray<CEntitySkinnedMesh*> entities;
    if (!m_ragdoll)
        return entities;
    for (CPhysicsRagdoll* linked : m_ragdoll->GetLinkedRagdolls())
    {
        // The test asks for the bone's sub-ragdoll as it is now. After a split, a linked ragdoll
        // is therefore found under the new id if its link bone went with the part.
        if (!linked || m_ragdoll->GetSubRagdollIdForBone(linked->GetLinkBone()) != subRagdollId)
            continue;
        // A linked ragdoll is represented by the mesh of its sub-ragdoll 0.
        CPhysicsSubRagdoll* root = linked->GetSubRagdoll(0);
        if (CEntitySkinnedMesh* mesh = root ? root->GetSkinnedMesh() : nullptr)
            entities.PushBack(mesh);
    }
    return entities;
}

// Disabled or pinned wins over the motor, which only chooses between the two simulated types.
uint8_t CEntitySkinnedMesh::RunningType() const
{
    if (!m_ragdollEnabled || m_ragdollPinned)
        return CPhysicsSubRagdoll::ST_KEYFRAMED;
    return m_ragdollMotorEnabled ? CPhysicsSubRagdoll::ST_POWERED : CPhysicsSubRagdoll::ST_RAGDOLL;
}

// --- Switches ---

void CEntitySkinnedMesh::EnableRagdoll()
{
    CPhysicsSubRagdoll* sub = GetOwnSubRagdoll();
    // The flag is set before the linked ragdolls are switched, so a mesh reached a second time
    // through links returns here.
    if (!sub || m_ragdollEnabled)
        return;
    m_ragdollEnabled = true;
    // Full weight with no duration also ends a blend that DisableRagdollBlended left running.
    m_blendOutWeight = 1.0f;
    m_blendOutDuration = 0.0f;
    // A bone still pinned is let go; -1 means that none is.
    if (sub->GetPinnedBone() != -1)
        sub->PinBone(sub->GetPinnedBone(), false);
    // While pinned, only the flag is kept and the type stays keyframed; PinRagdoll(false) sets the
    // type later.
    if (!m_ragdollPinned)
    {
        // RunningType reads m_ragdollEnabled, so the flag has to be set by now.
        sub->SetType(AsType(RunningType()));
        EnableLinkedRagdolls();
    }
    PreTickListUpdate();
}

void CEntitySkinnedMesh::DisableRagdoll() { StopRagdoll(false, 0.0f); }

void CEntitySkinnedMesh::DisableRagdollBlended(float duration) { StopRagdoll(true, duration); }

// Shared by both ways of disabling. Without a blend, the weight drops to 0 at once.
void CEntitySkinnedMesh::StopRagdoll(bool blended, float duration)
{
    CPhysicsSubRagdoll* sub = GetOwnSubRagdoll();
    if (!sub || !m_ragdollEnabled)
        return;
    m_ragdollEnabled = false;
    m_blendOutWeight = 0.0f;
    m_blendOutDuration = 0.0f;
    // A pinned ragdoll is already keyframed, so there is no simulated pose to blend out of.
    if (blended && !m_ragdollPinned)
    {
        m_blendOutWeight = 1.0f;
        m_blendOutDuration = duration;
    }
    sub->SetType(CPhysicsSubRagdoll::ST_KEYFRAMED);
    // Linked ragdolls stop without a blend, even when this one is blended.
    DisableLinkedRagdolls();
    // Also after a blended stop: the blend advances only in the pre-tick
    // list.
    PreTickListUpdate();
}

void CEntitySkinnedMesh::EnableLinkedRagdolls()
{
    for (CEntitySkinnedMesh* linked : GetLinkedEntities(m_subRagdollId))
        linked->EnableRagdoll();
}

void CEntitySkinnedMesh::DisableLinkedRagdolls()
{
    for (CEntitySkinnedMesh* linked : GetLinkedEntities(m_subRagdollId))
        linked->DisableRagdoll();
}

void CEntitySkinnedMesh::EnableRagdollMotor() { SetRagdollMotor(true); }

void CEntitySkinnedMesh::DisableRagdollMotor() { SetRagdollMotor(false); }

void CEntitySkinnedMesh::SetRagdollMotor(bool enabled)
{
    CPhysicsSubRagdoll* sub = GetOwnSubRagdoll();
    if (!sub || m_ragdollMotorEnabled == enabled)
        return;
    // The choice is kept even while the ragdoll is disabled or pinned; RunningType applies it when
    // the ragdoll is enabled later. It is not passed on to linked ragdolls.
    m_ragdollMotorEnabled = enabled;
    if (m_ragdollEnabled && !m_ragdollPinned)
        sub->SetType(AsType(RunningType()));
    PreTickListUpdate();
}

// Pinning makes the ragdoll keyframed without touching m_ragdollEnabled, so unpinning can tell
// whether to simulate again.
void CEntitySkinnedMesh::PinRagdoll(bool pin)
{
    CPhysicsSubRagdoll* sub = GetOwnSubRagdoll();
    if (!sub || pin == m_ragdollPinned)
        return;
    if (pin)
    {
        m_blendOutWeight = 0.0f;
        m_blendOutDuration = 0.0f;
        sub->SetType(CPhysicsSubRagdoll::ST_KEYFRAMED);
    }
    else if (m_ragdollEnabled)
    {
        m_blendOutWeight = 1.0f;
        m_blendOutDuration = 0.0f;
        // RunningType cannot be used here: m_ragdollPinned is still true until below, so it would
        // answer keyframed.
        sub->SetType(m_ragdollMotorEnabled ? CPhysicsSubRagdoll::ST_POWERED : CPhysicsSubRagdoll::ST_RAGDOLL);
    }
    m_ragdollPinned = pin;
    // The new pin state is stored before this walk, so a mesh met again through links finds
    // nothing to change and the recursion ends.
    for (CEntitySkinnedMesh* linked : GetLinkedEntities(m_subRagdollId))
        linked->PinRagdoll(pin);
}

void CEntitySkinnedMesh::PinRagdollBone(int bone, bool pin)
{
    if (CPhysicsSubRagdoll* sub = GetOwnSubRagdoll())
        sub->PinBone(bone, pin);
}

void CEntitySkinnedMesh::EnableRagdollPenetrationControl()
{
    CPhysicsSubRagdoll* sub = GetOwnSubRagdoll();
    // The tick list is brought up to date only when the call reports true.
    if (sub && sub->EnablePenetrationControl())
        PreTickListUpdate();
}

void CEntitySkinnedMesh::DisableRagdollPenetrationControl()
{
    CPhysicsSubRagdoll* sub = GetOwnSubRagdoll();
    if (sub && sub->DisablePenetrationControl())
        PreTickListUpdate();
}

bool CEntitySkinnedMesh::IsRagdollPenetrating()
{
    CPhysicsSubRagdoll* sub = GetOwnSubRagdoll();
    return sub && sub->IsPenetrating();
}

bool CEntitySkinnedMesh::IsRagdollPenetrationControlEnabled() const
{
    const CPhysicsSubRagdoll* sub = GetOwnSubRagdoll();
    return sub && sub->GetPenetrationController() != nullptr;
}

bool CEntitySkinnedMesh::IsRagdollActive() const
{
    const CPhysicsSubRagdoll* sub = GetOwnSubRagdoll();
    return sub && sub->IsActive();
}

void CEntitySkinnedMesh::ApplyRagdollImpulse(const Vec3& impulse)
{
    if (CPhysicsSubRagdoll* sub = GetOwnSubRagdoll())
        sub->ApplyImpulse(impulse);
}

void CEntitySkinnedMesh::ApplyRagdollImpulseToBone(int bone, const Vec3& impulse, float spread)
{
    CPhysicsSubRagdoll* sub = GetOwnSubRagdoll();
    // BodyOfBone gives null for a null sub-ragdoll, so this one test covers both the pointer and
    // the bone.
    if (BodyOfBone(sub, bone))
        sub->ApplyImpulse(bone, impulse, spread);
}

void CEntitySkinnedMesh::ApplyRagdollImpulseAtPoint(int bone, const Vec3& point, const Vec3& impulse)
{
    CPhysicsSubRagdoll* sub = GetOwnSubRagdoll();
    if (BodyOfBone(sub, bone))
        sub->ApplyImpulse(bone, point, impulse);
}

void CEntitySkinnedMesh::DisableJointForBone(int bone)
{
    const CPhysicsSubRagdoll* sub = GetOwnSubRagdoll();
    const hkaRagdollInstance* instance = sub ? sub->GetRagdollInstance() : nullptr;
    if (!instance || !instance->getRigidBodyOfBone(bone))
        return;
    // Body i > 0 hangs on joint i - 1; the root has none.
    const int body = instance->getBoneToRigidBodyMap()[bone];
    const hkArray<hkpConstraintInstance*>& joints = instance->getConstraintArray();
    // Body 3 hangs on joint 2. The root, a negative index and a body past the last joint leave
    // everything as it is.
    if (body >= 1 && body - 1 < joints.getSize())
        GPhysicsWorld->SetConstraintEnabled(joints[body - 1], false);
}

void CEntitySkinnedMesh::SetSlowMotion(float a, float b)
{
    if (CPhysicsSubRagdoll* sub = GetOwnSubRagdoll())
        sub->SetSlowMotion(a, b);
}

// --- Layer overrides ---

// The parts go first: the stored layers are the ragdoll's, one per bone for
// all its sub-ragdolls, and a body takes a new layer only while it holds the
// stored one, so an override stored here first would leave the parts'
// bodies as they were.
void CEntitySkinnedMesh::OverrideRagdollCollisionGroup(EPhysicsLayer layer)
{
    for (const CPart& part : m_parts)
        if (part.m_entity)
            part.m_entity->OverrideRagdollCollisionGroup(layer);
    // Each entity writes the layer for the type its own sub-ragdoll has now, so a mesh and its
    // parts may change different states.
    if (CPhysicsSubRagdoll* sub = GetOwnSubRagdoll())
        sub->OverrideCollisionLayer(layer, sub->GetType());
}

void CEntitySkinnedMesh::OverrideRagdollCollisionGroupAtAllStates(EPhysicsLayer layer)
{
    // Each type makes its own walk through the parts, so in every state the parts come before this
    // entity.
    for (CPhysicsSubRagdoll::EType type : AllTypes)
        OverrideRagdollCollisionGroupAtState(layer, type);
}

void CEntitySkinnedMesh::OverrideRagdollCollisionGroupAtState(EPhysicsLayer layer, uint8_t type)
{
    for (const CPart& part : m_parts)
        if (part.m_entity)
            part.m_entity->OverrideRagdollCollisionGroupAtState(layer, type);
    if (CPhysicsSubRagdoll* sub = GetOwnSubRagdoll())
        sub->OverrideCollisionLayer(layer, AsType(type));
}

// Writes this entity's sub-ragdoll only, for its present type; the two bone overrides below reach
// the parts as well.
void CEntitySkinnedMesh::OverrideRagdollCollisionGroupOfBone(EPhysicsLayer layer, int bone)
{
    if (CPhysicsSubRagdoll* sub = GetOwnSubRagdoll())
        sub->OverrideCollisionLayer(layer, sub->GetType(), bone);
}

void CEntitySkinnedMesh::OverrideRagdollCollisionGroupOfBoneAtAllStates(EPhysicsLayer layer, int bone)
{
    for (CPhysicsSubRagdoll::EType type : AllTypes)
        OverrideRagdollCollisionGroupOfBoneAtState(layer, type, bone);
}

void CEntitySkinnedMesh::OverrideRagdollCollisionGroupOfBoneAtState(EPhysicsLayer layer, uint8_t type, int bone)
{
    // The parts share this ragdoll, so the bone index means the same bone in each of them. They go
    // first for the reason given above.
    for (const CPart& part : m_parts)
        if (part.m_entity)
            part.m_entity->OverrideRagdollCollisionGroupOfBoneAtState(layer, type, bone);
    if (CPhysicsSubRagdoll* sub = GetOwnSubRagdoll())
        sub->OverrideCollisionLayer(layer, AsType(type), bone);
}

// --- Links ---

bool CEntitySkinnedMesh::CreateRagdollLink(CEntitySkinnedMesh* other, const String& boneName, uint32_t mode)
{
    if (!m_ragdoll || !other || !other->m_ragdoll)
        return false;
    if (!CPhysicsRagdoll::CreateLink(m_ragdoll, other->m_ragdoll, boneName.c_str(), static_cast<int>(mode)))
        return false;
    // Both follow-ups run only once the link exists: this side rebuilds its controller data
    // palette, the other side is reinitialized.
    if (CPhysicsSubRagdoll* sub = GetOwnSubRagdoll())
        sub->ReinitializeRbControllerDataPalette();
    if (CPhysicsSubRagdoll* sub = other->GetOwnSubRagdoll())
        sub->Reinitialize();
    return true;
}

// Also false when there is no ragdoll at all.
bool CEntitySkinnedMesh::BreakRagdollLink() { return m_ragdoll && CPhysicsRagdoll::BreakLink(m_ragdoll); }

void CEntitySkinnedMesh::CreateRagdollChain(const String& firstBoneName, const String& secondBoneName)
{
    if (m_ragdoll)
        m_ragdoll->CreateChain(firstBoneName.c_str(), secondBoneName.c_str());
}

// --- Splitting ---

uint8_t CEntitySkinnedMesh::SplitRagdollAtMiddle(int bone, int reattachedBone)
{
    // The bone travels through Split as unsigned and is cast back there, so -1 comes out as -1
    // again.
    return Split(true, bone, static_cast<uint32_t>(reattachedBone));
}

uint8_t CEntitySkinnedMesh::SplitRagdollAtBone(int bone, uint32_t attachmentFlag)
{
    return Split(false, bone, attachmentFlag);
}

// Does both kinds of split. secondValue is the reattached bone for a split at the middle and a
// flag for a split at a bone. Returns the new sub-ragdoll's id, or NoSubRagdoll when nothing was
// split.
uint8_t CEntitySkinnedMesh::Split(bool middle, int bone, uint32_t secondValue)
{
    if (!m_ragdoll)
        return NoSubRagdoll;
    // Only the low byte of the flag counts: 1 is true, 0x100 is false.
    const uint8_t id = middle ? m_ragdoll->SplitRagdollAtMiddle(m_subRagdollId, bone, static_cast<int>(secondValue))
                              : m_ragdoll->SplitRagdollAtBone(m_subRagdollId, bone, (secondValue & 0xFFu) != 0);
    // Checked before CreatePart, so a refused split leaves no entity and no record behind.
    if (id == NoSubRagdoll)
        return NoSubRagdoll;
    CEntitySkinnedMesh* part = CreatePart(id);
    CPart record;
    record.m_entity = part;
    record.m_bone = static_cast<uint32_t>(bone);
    record.m_secondValue = secondValue;
    record.m_type = middle ? 1 : 0;
    record.m_attached = 1;
    // From here on, calls that walk m_parts reach the new entity. A part that splits again keeps
    // its own list, so the parts form a tree.
    m_parts.PushBack(record);
    // A mesh outside the world makes a part outside the world; the part then takes no local
    // transform from here.
    if (IsAttached())
    {
        part->Attach(GWorld);
        // Written and invalidated only: the new sub-ragdoll has no mesh yet
        // and samples its pose below.
        part->SetLocalTransformContinuous(GTransformManager->GetLocalPosition(m_transformId),
                                          GTransformManager->GetLocalRotation(m_transformId));
    }
    CPhysicsSubRagdoll* sub = m_ragdoll->GetSubRagdoll(id);
    // From now on GetPartForBone and GetDisjoinedPart answer with the part for the bones that went
    // with it.
    sub->SetSkinnedMesh(part);
    hkQsTransformf world = hkQsTransformf::getIdentity();
    // Without a transform, the pose is sampled at the identity.
    if (part->m_transformId != -1)
        world.set4x4ColumnMajor(
            reinterpret_cast<const float*>(&GTransformManager->GetWorldMatrix(part->m_transformId)));
    sub->SamplePose(world);
    DisjoinAttachments(part);
    // Ragdolls linked to bones that moved to the new sub-ragdoll are switched on, in step with the
    // part, which starts enabled.
    for (CEntitySkinnedMesh* linked : GetLinkedEntities(id))
        linked->EnableRagdoll();
    return id;
}

// Builds an entity that looks like this one at the moment of the split but drives another
// sub-ragdoll. Recording it, attaching it and tying it to the sub-ragdoll is left to Split.
CEntitySkinnedMesh* CEntitySkinnedMesh::CreatePart(uint8_t subRagdollId)
{
    auto* part = new CEntitySkinnedMesh();
    if (m_skeleton)
    {
        // The part gets a skeleton of its own from the same resource, so the two can be posed
        // apart while bone and attachment indices stay equal.
        part->m_skeleton = m_skeleton->CreateOfSameResource();
        const hkaPose* pose = m_skeleton->GetPose();
        hkaPose* partPose = part->m_skeleton->GetPose();
        // The synced getter brings the model-space pose up to date before it is copied, so the
        // part starts in the pose this mesh has now.
        if (pose && partPose)
            partPose->setPoseModelSpace(pose->getSyncedPoseModelSpace());
    }
    part->m_boneCount = m_boneCount;
    part->CreateSkinnedData(m_skinningMatrices);
    part->m_resource = m_resource;
    // The pointer is shared, so the part needs its own reference.
    if (m_resource)
        m_resource->AddRef(false, 0);
    part->m_materialSet = m_materialSet;
    part->BindShaders(m_shaderBind);
    part->m_ragdoll = m_ragdoll;
    // The part starts enabled and unpinned, whatever the switches of this mesh say.
    part->m_ragdollEnabled = true;
    part->m_ragdollPinned = false;
    part->m_subRagdollId = subRagdollId;
    part->m_boundingBox = m_boundingBox;
    // With the alphas copied, a half-faded chunk does not jump back to opaque on the part.
    part->m_dissolveParams = m_dissolveParams;
    // A part taken from a mesh that is already dissolving ignores a new StartDissolving.
    part->m_autoDissolveStarted = m_autoDissolveStarted;
    part->SetAgent(m_agent);
    GDecalManager.CloneDecals(this, part);
    return part;
}

// Moves what hangs on the attachments of the split-off bones to the same attachments of the part.
// One index serves both skeletons because they come from the same resource.
void CEntitySkinnedMesh::DisjoinAttachments(CEntitySkinnedMesh* part)
{
    if (!m_ragdoll || !m_skeleton || !part || !part->m_skeleton)
        return;
    for (unsigned index = 0; index < m_skeleton->GetAttachmentCount(); ++index)
    {
        const CAnimAttachment* attachment = m_skeleton->GetAttachment(index);
        const int ragdollBone = m_ragdoll->GetRagdollBoneForAnimBone(attachment->GetBoneIndex());
        // An attachment whose bone has no ragdoll bone, or whose ragdoll bone stayed in another
        // sub-ragdoll, keeps its children.
        if (ragdollBone < 0 || m_ragdoll->GetSubRagdollIdForBone(ragdollBone) != part->m_subRagdollId)
            continue;
        const int from = attachment->GetTransformId();
        const int to = part->m_skeleton->GetAttachmentTransformId(index);
        if (from == -1 || to == -1)
            continue;
        // Re-parenting takes the child out of the list walked.
        for (int child = GTransformManager->GetFirstChild(from); child != -1;)
        {
            const int next = GTransformManager->GetNextSibling(child);
            GTransformManager->SetParent(child, to);
            child = next;
        }
    }
}

// --- Parts ---

CEntitySkinnedMesh* CEntitySkinnedMesh::GetPart(int entityId)
{
    // The search starts with this entity and then goes depth first through the parts; null when
    // the id is nowhere in the tree.
    if (GetId() == entityId)
        return this;
    for (const CPart& part : m_parts)
        if (CEntitySkinnedMesh* found = part.m_entity ? part.m_entity->GetPart(entityId) : nullptr)
            return found;
    return nullptr;
}

// Goes through the shared ragdoll, not m_parts, so it gives the same answer on the mesh and on its
// parts. The result may be this entity itself, or null for a bone without a sub-ragdoll.
CEntitySkinnedMesh* CEntitySkinnedMesh::GetPartForBone(int ragdollBone) const
{
    if (!m_ragdoll)
        return nullptr;
    const uint8_t id = m_ragdoll->GetSubRagdollIdForBone(ragdollBone);
    const CPhysicsSubRagdoll* sub = id == NoSubRagdoll ? nullptr : m_ragdoll->GetSubRagdoll(id);
    return sub ? sub->GetSkinnedMesh() : nullptr;
}

CEntitySkinnedMesh* CEntitySkinnedMesh::GetDisjoinedPart(uint8_t subRagdollId)
{
    // Without a ragdoll nothing can have been split off, so the mesh stands for every id.
    if (!m_ragdoll)
        return this;
    const CPhysicsSubRagdoll* sub = m_ragdoll->GetSubRagdoll(subRagdollId);
    return sub ? sub->GetSkinnedMesh() : nullptr;
}

// Takes the part with this id out of the world, searching parts of parts too. The entity is not
// deleted and its record stays in m_parts, marked as no longer attached.
bool CEntitySkinnedMesh::DetachDisjoinedPart(int entityId)
{
    for (CPart& part : m_parts)
    {
        CEntitySkinnedMesh* entity = part.m_entity;
        if (!entity)
            continue;
        if (entity->GetId() == entityId)
        {
            // The agents are collected before any event is sent, so a handler that changes the
            // transform tree cannot disturb the walk.
            TDynArray<int> agents;
            if (entity->m_skeleton)
                for (unsigned index = 0; index < entity->m_skeleton->GetAttachmentCount(); ++index)
                {
                    const int transform = entity->m_skeleton->GetAttachment(index)->GetTransformId();
                    if (transform == -1)
                        continue;
                    for (int child = GTransformManager->GetFirstChild(transform); child != -1;
                         child = GTransformManager->GetNextSibling(child))
                    {
                        const CEntity* owner = GTransformManager->GetOwner(child);
                        // Children without an owner or without an agent (-1) have nobody to tell.
                        if (owner && owner->GetAgent() != -1)
                            agents.PushBack(owner->GetAgent());
                    }
                }
            // Sent before the Detach below, while the part is still in the world and its children
            // still hang on it.
            if (CanSendAgentScriptEvents())
                for (int agent : agents)
                    AgentScriptEvent(agent, AgentEventParentBeingDestroyed);
            if (entity->IsAttached())
                entity->Detach(GWorld);
            part.m_attached = 0;
            return true;
        }
        if (entity->DetachDisjoinedPart(entityId))
            return true;
    }
    return false;
}
