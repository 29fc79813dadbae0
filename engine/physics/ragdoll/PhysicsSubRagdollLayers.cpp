// The sub-ragdoll's collision layers: per-type overrides of the bones'
// layer words and the restoration of every body to its bone's layer.
#include "engine/physics/ragdoll/PhysicsSubRagdoll.h"

#include "engine/physics/PhysicsCollisionFilter.h"
#include "engine/physics/ragdoll/PhysicsRagdoll.h"
#include "engine/physics/ragdoll/PhysicsSubRagdollBones.h"
#include "engine/physics/PhysicsWorld.h"
#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitRagdollInstance.h"

namespace
{
using namespace RagdollBones;

// The layer word's field of a type: unset pieces use the free type's.
unsigned FieldOf(CPhysicsSubRagdoll::EType type)
{
    return type == CPhysicsSubRagdoll::ST_UNSET ? unsigned(CPhysicsSubRagdoll::ST_RAGDOLL) : unsigned(type);
}

} // namespace

bool CPhysicsSubRagdoll::SetBodyLayer(hkpRigidBody* body, unsigned layer, bool disableOnly)
{
    const uint32_t word = CPhysicsCollisionFilter::UpdateHavokLayer(body->getCollisionFilterInfo(), layer);
    if (CPhysicsCollisionFilter* filter = GPhysicsWorld->m_collisionFilter)
        return filter->SetFilter(body, word, disableOnly);
    const bool changed = word != body->getCollisionFilterInfo();
    body->setCollisionFilterInfo(word);
    return changed;
}

int CPhysicsSubRagdoll::GetBoneHavokLayer(int bone) const { return int(GetLayerOfBone(bone, GetType())); }

void CPhysicsSubRagdoll::OverrideCollisionLayer(EPhysicsLayer layer, EType type)
{
    const int bones = m_ragdoll->GetRagdollSkeleton() ? m_ragdoll->GetRagdollSkeleton()->m_bones.getSize() : 0;
    for (int bone = 0; bone < bones; ++bone)
        OverrideCollisionLayer(layer, type, bone);
}

void CPhysicsSubRagdoll::OverrideCollisionLayer(EPhysicsLayer layer, EType type, int bone)
{
    const unsigned index = CPhysicsCollisionFilter::PhysicsLayerToHavokLayer(layer) & 31u;
    const unsigned shift = 5 * FieldOf(type);
    const uint16_t word = m_ragdoll->GetLayerWord(bone);
    const bool parentsBone = bone == 0 && m_ragdoll->GetLinkType() != 0;
    if (type == GetType() && !parentsBone)
    {
        // A body whose layer something else changed keeps it.
        hkpRigidBody* body = GetBoneBody(bone);
        if (body && (body->getCollisionFilterInfo() & 31u) == ((word >> shift) & 31u))
            SetBodyLayer(body, index, false);
    }
    m_ragdoll->SetLayerWord(bone, uint16_t((word & ~(31u << shift)) | (index << shift)));
}

void CPhysicsSubRagdoll::RestoreCollisionLayer()
{
    if (!m_ragdollInstance)
        return;
    for (int bone = FirstOwnBone(); bone < m_ragdollInstance->getNumBones(); ++bone)
    {
        const bool attachment = InMask(m_attachmentMask, bone);
        if (hkpRigidBody* body = attachment ? GetAttachmentBody(bone) : GetBoneBody(bone))
            RestoreCollisionLayer(body, bone, attachment);
    }
}

bool CPhysicsSubRagdoll::RestoreCollisionLayer(hkpRigidBody* body, int bone, bool isAttachment)
{
    if (!body)
        return false;
    const unsigned layer = isAttachment ? CPhysicsCollisionFilter::PhysicsLayerToHavokLayer(EPL_RagdollsAttachments)
                                        : unsigned(GetBoneHavokLayer(bone));
    return SetBodyLayer(body, layer, false);
}
