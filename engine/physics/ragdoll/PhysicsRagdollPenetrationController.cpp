// The penetration controller: rays along the watched bones through a box
// phantom over the pose, and the layer changes and pushes that free them.
#include "engine/physics/ragdoll/PhysicsRagdollPenetrationController.h"

#include "engine/physics/PhysicsCollisionFilter.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/ragdoll/PhysicsRagdoll.h"
#include "engine/physics/ragdoll/PhysicsSubRagdollBones.h"
#include "engine/physics/ragdoll/PhysicsSubRagdoll.h"
#include "engine/physics/PhysicsWorld.h"
#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitPhantoms.h"
#include "platform/havok/KitQueries.h"
#include "platform/havok/KitRagdollInstance.h"
#include "platform/havok/KitWorld.h"

#include <algorithm>

namespace
{
using namespace RagdollBones;

// The normal speed a stuck bone is pushed towards, and the bounds of one
// push (the upper as a share of the body's mass).
constexpr float WantedNormalSpeed = 1.5f;
constexpr float MinCorrection = 0.01f;
constexpr float MaxCorrectionPerMass = 0.7f;

hkAabb EmptyAabb()
{
    hkAabb box;
    box.setEmpty();
    return box;
}
} // namespace

CPhysicsRagdollPenetrationController::CPhysicsRagdollPenetrationController(CPhysicsRagdoll* ragdoll,
                                                                           unsigned char subRagdollId)
    : m_ragdoll(ragdoll)
    , m_subRagdollId(subRagdollId)
{
    InitRagdollInfo();
    hkArray<hkQsTransformf> pose;
    GetPose(pose);
    hkAabb box = EmptyAabb();
    GetPoseAabb(pose.begin(), box);
    // The phantom gathers what the attachments' layer meets; the rays pick
    // the hard geometry among it.
    const unsigned layer = CPhysicsCollisionFilter::PhysicsLayerToHavokLayer(EPL_RagdollsAttachments);
    m_phantom = new hkpAabbPhantom(box, layer);
    if (GPhysicsWorld->m_world)
        GPhysicsWorld->m_world->addPhantom(m_phantom);
}

CPhysicsRagdollPenetrationController::~CPhysicsRagdollPenetrationController()
{
    if (CPhysicsSubRagdoll* piece = GetSubRagdoll())
    {
        piece->RestoreCollisionLayer();
        const unsigned layer = CPhysicsCollisionFilter::PhysicsLayerToHavokLayer(EPL_RagdollsAttachments);
        for (int bone = 0; bone < CPhysicsRagdoll::MASK_BONES; ++bone)
        {
            const CPhysicsRagdoll::SAttachment* record =
                InMask(piece->GetAttachmentMask(), bone) ? m_ragdoll->GetAttachmentRecord(bone) : nullptr;
            if (record && record->m_body)
                CPhysicsSubRagdoll::SetBodyLayer(record->m_body, layer, false);
        }
    }
    if (m_phantom)
    {
        if (hkpWorld* world = m_phantom->getWorld())
            world->removePhantom(m_phantom);
        m_phantom->removeReference();
    }
}

CPhysicsSubRagdoll* CPhysicsRagdollPenetrationController::GetSubRagdoll() const
{
    return m_ragdoll ? m_ragdoll->GetSubRagdoll(m_subRagdollId) : nullptr;
}

void CPhysicsRagdollPenetrationController::InitRagdollInfo()
{
    m_watchedBones = 0;
    m_boneCount = 0;
    m_penetratingBones = 0;
    m_descendantBones = 0;
    const CPhysicsSubRagdoll* piece = GetSubRagdoll();
    const hkaRagdollInstance* instance = piece ? piece->GetRagdollInstance() : nullptr;
    if (!instance)
        return;
    const hkArray<int>& map = instance->getBoneToRigidBodyMap();
    for (int bone = 0; bone < map.getSize(); ++bone)
    {
        if (map[bone] != -1)
            m_watchedBones |= Bit(bone);
    }
    m_watchedBones |= piece->GetAttachmentMask();
    m_boneCount = instance->getSkeleton() ? instance->getSkeleton()->m_bones.getSize() : 0;
}

void CPhysicsRagdollPenetrationController::GetPose(hkArray<hkQsTransformf>& pose) const
{
    const CPhysicsSubRagdoll* piece = GetSubRagdoll();
    const hkaSkeleton* skeleton = m_ragdoll ? m_ragdoll->GetRagdollSkeleton() : nullptr;
    pose.setSize(std::max(m_boneCount, skeleton ? skeleton->m_bones.getSize() : 0), hkQsTransformf::getIdentity());
    if (piece && pose.getSize() > 0)
        piece->GetPoseWorldSpace(pose.begin());
}

void CPhysicsRagdollPenetrationController::GetPoseAabb(const hkQsTransformf* pose, hkAabb& out) const
{
    out = EmptyAabb();
    const hkaSkeleton* skeleton = m_ragdoll ? m_ragdoll->GetRagdollSkeleton() : nullptr;
    if (!skeleton)
        return;
    const int bones = std::min(m_boneCount, skeleton->m_bones.getSize());
    for (int bone = 1; bone < bones; ++bone)
    {
        const int parent = ParentOf(*skeleton, bone);
        if (!InMask(m_watchedBones, parent))
            continue;
        out.includePoint(pose[bone].m_translation);
        out.includePoint(pose[parent].m_translation);
    }
}

bool CPhysicsRagdollPenetrationController::CastRay(hkArray<hkQsTransformf>& pose, int from, int to, hkVector4f& point,
                                                   hkVector4f& normal)
{
    if (!m_phantom || !m_phantom->getWorld() || from < 0 || to < 0 || from >= pose.getSize() || to >= pose.getSize())
        return false;
    hkpWorldRayCastInput input;
    input.m_from = pose[from].m_translation;
    input.m_to = pose[to].m_translation;
    input.m_enableShapeCollectionFilter = true;
    input.m_filterInfo = RAY_MASK;
    hkpClosestRayHitCollector collector;
    m_phantom->castRay(input, collector);
    if (!collector.hasHit())
        return false;
    point.setInterpolate(input.m_from, input.m_to, collector.getHit().m_hitFraction);
    normal = collector.getHit().m_normal;
    return true;
}

bool CPhysicsRagdollPenetrationController::DetectPenetration(bool force)
{
    // A piece found free stays unchecked until forced again.
    if (!force && m_hits.Count() == 0)
    {
        m_penetratingBones = 0;
        m_descendantBones = 0;
        return false;
    }
    m_hits.Clear();
    const hkaSkeleton* skeleton = m_ragdoll ? m_ragdoll->GetRagdollSkeleton() : nullptr;
    if (!skeleton || !m_phantom)
    {
        m_penetratingBones = 0;
        m_descendantBones = 0;
        return false;
    }
    hkArray<hkQsTransformf> pose;
    GetPose(pose);
    hkAabb box;
    GetPoseAabb(pose.begin(), box);
    m_phantom->setAabb(box);

    const int bones = std::min(m_boneCount, skeleton->m_bones.getSize());
    for (int bone = 1; bone < bones; ++bone)
    {
        const int parent = ParentOf(*skeleton, bone);
        if (!InMask(m_watchedBones, parent) || (!force && !InMask(m_penetratingBones, parent)))
            continue;
        SHit hit;
        if (CastRay(pose, parent, bone, hit.m_point, hit.m_normal))
        {
            hit.m_bones = uint32_t(bone) << 16 | uint32_t(parent);
            m_hits.PushBack(hit);
        }
    }

    m_penetratingBones = 0;
    m_descendantBones = 0;
    if (m_hits.Count() == 0)
        return false;
    for (const SHit& hit : m_hits)
    {
        const int parent = int(hit.m_bones & 0xffffu);
        m_penetratingBones |= Bit(parent);
        hkArray<hkInt16> descendants;
        hkaSkeletonUtils::getDescendants(*skeleton, parent, descendants);
        for (const hkInt16 descendant : descendants)
        {
            m_penetratingBones |= Bit(descendant);
            m_descendantBones |= Bit(descendant);
        }
    }
    return m_penetratingBones != 0;
}

void CPhysicsRagdollPenetrationController::HandlePenetration()
{
    CPhysicsSubRagdoll* piece = GetSubRagdoll();
    const hkaRagdollInstance* instance = piece ? piece->GetRagdollInstance() : nullptr;
    if (!instance)
        return;
    // Bone 0 of a linked ragdoll is the parent's bone: never ours to move.
    const int first = m_ragdoll->GetLinkType() != 0 ? 1 : 0;
    for (int bone = first; bone < m_boneCount; ++bone)
    {
        const bool attachment = InMask(piece->GetAttachmentMask(), bone);
        hkpRigidBody* body = nullptr;
        if (attachment)
        {
            const CPhysicsRagdoll::SAttachment* record = m_ragdoll->GetAttachmentRecord(bone);
            body = record ? record->m_body : nullptr;
        }
        else
        {
            body = instance->getRigidBodyOfBone(bone);
        }
        if (!body)
            continue;
        if (!InMask(m_penetratingBones, bone) || IsDriven(body))
        {
            piece->RestoreCollisionLayer(body, bone, attachment);
            continue;
        }
        // Only the topmost stuck bone of a branch is pushed.
        DisableCollisionsAndApplyCorrection(body, bone, !InMask(m_descendantBones, bone));
    }
}

bool CPhysicsRagdollPenetrationController::DisableCollisionsAndApplyCorrection(hkpRigidBody* body, int bone,
                                                                               bool correct)
{
    if (!body)
        return false;
    const bool changed = CPhysicsSubRagdoll::SetBodyLayer(
        body, CPhysicsCollisionFilter::PhysicsLayerToHavokLayer(EPL_NoCollisions), true);
    if (!correct)
        return changed;
    ApplyCorrection(body, bone);
    return true;
}

void CPhysicsRagdollPenetrationController::ApplyCorrection(hkpRigidBody* body, int bone) const
{
    hkVector4f point;
    hkVector4f normal;
    point.setZero();
    normal.setZero();
    for (const SHit& hit : m_hits)
    {
        if (int(hit.m_bones & 0xffffu) == bone)
        {
            point = hit.m_point;
            normal = hit.m_normal;
        }
    }
    // The speed of the body's point at the hit along the surface normal.
    const float mass = body->getMass();
    hkVector4f arm;
    arm.setSub(point, body->getCenterOfMassInWorld());
    hkVector4f spin;
    spin.setCross(body->getAngularVelocity(), arm);
    hkVector4f velocity;
    velocity.setAdd(body->getLinearVelocity(), spin);
    const float speed = velocity.dot3(normal);
    const float wanted = (WantedNormalSpeed - speed) * mass;
    const float magnitude = wanted < MinCorrection ? MinCorrection : std::min(MaxCorrectionPerMass * mass, wanted);
    hkVector4f impulse;
    impulse.setMul(normal, magnitude);
    body->activate();
    body->applyPointImpulse(impulse, point);
}
