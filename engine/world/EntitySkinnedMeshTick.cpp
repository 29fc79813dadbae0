// The skinned mesh in the world tick: its tick-list answers, the skeleton's
// advance and the ragdoll's pose exchange before physics, the skeleton
// mapping, the in-place packing of the skinning matrices with the box and
// the renderer's constant-buffer command in the transform jobs.
#include "core/math/Box.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/physics/ragdoll/PhysicsRagdoll.h"
#include "engine/physics/ragdoll/PhysicsSubRagdoll.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Render.h"
#include "engine/resource/SkinnedMeshRes.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/world/World.h"
#include "platform/havok/KitAnimation.h"

#include <algorithm>
#include <cstring>

namespace
{
// Grows the box just enough to hold the point. Starting from the empty box, the skinning code
// builds its bounds one point at a time.
void ExtendBox(Box& box, const Vec3& p)
{
    box.min = Min(box.min, p);
    box.max = Max(box.max, p);
}
} // namespace

// --- Tick lists ---

int CEntitySkinnedMesh::UsePreTick()
{
    if (!IsAttached() || m_paused)
        return 0;
    // Animation has a say while the ragdoll is off or driven by motors. For a purely simulated
    // ragdoll, a request or an active blend tree does not bring the mesh into the list.
    const bool animated = !m_ragdollEnabled || m_ragdollMotorEnabled;
    const bool wanted = m_preTickRequested || m_skeletonUpdateForced || (m_skeleton && m_skeleton->IsBlendTreeActive());
    if (animated && wanted)
        return PreTickMainList;
    // The sub-ragdoll is used without a null test, so m_subRagdollId must name an existing one
    // whenever there is a ragdoll.
    if (m_ragdoll && m_ragdoll->GetSubRagdoll(m_subRagdollId)->GetPenetrationController())
        return PreTickMainList;
    // After the ragdoll is switched off, the ticks must go on until PrePhysicsTick has brought the
    // blend weight down to 0.
    if (!m_ragdollEnabled && m_blendOutWeight > 0.0f)
        return PreTickMainList;
    return 0;
}

bool CEntitySkinnedMesh::UsePostTick() { return IsAttached() && m_chunkDissolveRunning; }

int CEntitySkinnedMesh::UsePostTransformTick() { return IsAttached() ? PostTransformParallelList : 0; }

// --- Before physics ---

void CEntitySkinnedMesh::PrePhysicsTick()
{
    const float dt = GetTimeDelta();
    if (m_skeleton && (!m_ragdollEnabled || m_ragdollMotorEnabled))
    {
        // The order matters: the clock advances, sampling writes the pose, constraints correct it,
        // and the attachments follow the corrected bones.
        m_skeleton->Tick(dt);
        m_skeleton->Sample(this, true);
        m_skeleton->ApplyConstraints();
        m_skeleton->UpdateAttachments();
    }
    if (!m_ragdoll)
        return;
    const float simulated = GPhysicsWorld->m_simulatedTime;
    // In a frame without simulated time the ragdoll is left alone. The return comes before the
    // request is cleared, so the request lasts until a frame that does simulate.
    if (!(simulated > 0.0f))
        return;

    Matrix world = GetWorldMatrix();
    // This frame's world matrix is not computed yet; a top-level entity's
    // local position is already where it will be.
    if (m_transformId != -1 && GTransformManager->GetParent(m_transformId) == -1)
        world.SetTranslation(GTransformManager->GetLocalPosition(m_transformId));

    // The request is used up here. UsePreTick depends on it, so the list membership is asked for
    // again at the end.
    bool reevaluate = m_preTickRequested;
    m_preTickRequested = false;
    if (!m_ragdollEnabled && m_blendOutWeight > 0.0f)
    {
        // A duration of 0 ends the blend at once.
        const float step = m_blendOutDuration > 0.0f ? simulated / m_blendOutDuration : m_blendOutWeight;
        // With 0.02 s simulated and a duration of 0.5 s the step is 0.04, so a weight of 1 falls
        // to 0.96 and reaches 0 after about 25 ticks. The clamp gives an exact 0, which the
        // comparison below relies on.
        m_blendOutWeight = std::max(0.0f, m_blendOutWeight - step);
        if (m_blendOutWeight == 0.0f)
            reevaluate = true;
    }
    m_ragdoll->PrePhysicsTick(simulated, m_blendOutWeight, m_skeleton ? m_skeleton->GetPose() : nullptr, world,
                              m_subRagdollId);
    if (reevaluate)
        GWorld->AttachToTickListUpdate(this, CWorld::TICK_LIST_PRE_TICK);
}

// --- Transform ticks ---

void CEntitySkinnedMesh::TransformTick()
{
    if (m_transformId == -1 || GTransformManager->GetParent(m_transformId) == -1)
        return;
    // A parented mesh gets one more pre-physics tick after its parent moved.
    m_preTickRequested = true;
    PreTickListUpdate();
}

void CEntitySkinnedMesh::TransformTickPrepareMT()
{
    const uint16_t counter = GTransformManager->GetUpdateCounter();
    // Runs the mapping once per transform update, however often it is called. The value 0xFFFF
    // stands for "not prepared yet" and so never counts as a match.
    if (m_preparedUpdateCounter != 0xFFFF && m_preparedUpdateCounter == counter)
        return;
    m_preparedUpdateCounter = counter;
    if (!m_ragdoll || !m_skeleton)
        return;
    const Matrix world = GetWorldMatrix();
    // The direction depends on who leads. While the ragdoll is on or still fading out, it writes
    // the animation pose, and constraints and attachments are redone because the pose has changed.
    // Otherwise the animation pose is written to the ragdoll.
    if (m_ragdollEnabled || m_blendOutWeight > 0.0f)
    {
        m_ragdoll->MapRagdollToAnimPose(m_skeleton->GetPose(), world, m_subRagdollId);
        m_skeleton->ApplyConstraints();
        m_skeleton->UpdateAttachments();
    }
    else
        m_ragdoll->MapAnimToRagdollPose(m_skeleton->GetPose(), world, m_subRagdollId);
}

void CEntitySkinnedMesh::TransformTickMT()
{
    // A paused mesh keeps the box and matrices of its last tick.
    if (m_paused)
        return;
    // Must come before the matrices are read, since it replaces bones in the pose they are
    // computed from.
    ApplySkeletonMapping();
    m_boundingBox = Box::Empty();
    if (m_skeleton && m_skinningMatrices)
    {
        // The buffer first receives model-space matrices and is then packed in place, so its
        // content changes layout between these calls.
        m_skeleton->GetMatricesModelSpace(m_skinningMatrices, m_boneCount);
        const Matrix world = GetWorldMatrix();
        const Matrix* inverseBind = m_resource ? m_resource->GetBoneMatrices() : nullptr;
        // Without a resource the bound is 0, and every bone is packed with its world matrix alone.
        const uint32_t bound = inverseBind ? m_resource->GetBoneCount() : 0;
        PackSkinningMatrices(m_skinningMatrices, m_boneCount, inverseBind, bound, world, m_boundingBox);
        SendSkinningMatrices();
        // Bones are points inside the body, so the box gets a margin of 0.5 on each side for the
        // skin around them. The resource's bounding points are added afterwards, without a margin.
        m_boundingBox.min = m_boundingBox.min - Vec3(0.5f, 0.5f, 0.5f);
        m_boundingBox.max = m_boundingBox.max + Vec3(0.5f, 0.5f, 0.5f);
        if (m_resource && m_resource->GetBoundingPoints())
            for (uint32_t i = 0; i < m_resource->GetBoundingPointCount(); ++i)
                ExtendBox(m_boundingBox, world.TransformPoint(m_resource->GetBoundingPoints()[i]));
    }
    CEntityRenderable::TransformTickMT();
}

void CEntitySkinnedMesh::PostTransformTickMT()
{
    // A mesh that animates in place does not move its transform. Invalidating it makes the next
    // transform update include the mesh all the same.
    const bool animating = m_skeleton && !m_ragdollEnabled && m_skeleton->IsBlendTreeActive();
    if ((m_skeletonUpdateForced || animating) && m_transformId != -1)
        GTransformManager->InvalidateRecursiveMT(m_transformId);
}

// --- Skinning ---

void CEntitySkinnedMesh::PackSkinningMatrices(Matrix* matrices, uint32_t count, const Matrix* inverseBind,
                                              uint32_t inverseBindCount, const Matrix& world, Box& box)
{
    // Packing runs forward over its own source. Each bone takes 12 floats, so bone 2 is written to
    // bytes 96 to 143. The source stride must not be smaller than these 48 bytes, or a write would
    // reach bones not yet read.
    float* packed = reinterpret_cast<float*>(matrices);
    for (uint32_t bone = 0; bone < count; ++bone)
    {
        // The whole source is read before its first bytes are overwritten.
        Matrix model;
        std::memcpy(&model, reinterpret_cast<const uint8_t*>(matrices) + size_t(bone) * SourceMatrixBytes,
                    sizeof(model));
        // Products apply from left to right: inverse bind takes a vertex into bone space, then
        // come model and world. Bones beyond the resource's count have no bind matrix and keep the
        // world matrix.
        const Matrix boneWorld = model * world;
        const Matrix skin = bone < inverseBindCount ? inverseBind[bone] * boneWorld : boneWorld;
        float record[12];
        // Stores the transpose without the constant last column: each group of four floats is one
        // column of skin, with the translation in floats 3, 7 and 11.
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 4; ++r)
                record[4 * c + r] = skin(r, c);
        std::memcpy(packed + size_t(bone) * 12, record, sizeof(record));
        // The bone's position comes from boneWorld; the translation of skin also contains the
        // inverse bind and is no place in the world.
        ExtendBox(box, boneWorld.GetTranslation());
    }
}

void CEntitySkinnedMesh::SendSkinningMatrices() const
{
    // Buffer id 0 means that there is no constant buffer to write.
    if (m_constantBufferId == 0 || !m_skinningMatrices)
        return;
    GRender.WriteConstantBuffer(m_constantBufferId, m_skinningMatrices, m_boneCount * PackedMatrixBytes);
}

// Sends the matrices as last packed, without computing them again.
void CEntitySkinnedMesh::UpdateConstantBuffer() const { SendSkinningMatrices(); }

// --- Skeleton mapping ---

void CEntitySkinnedMesh::ApplySkeletonMapping()
{
    if (m_mappingSource == 0)
        return;
    CEntity* found = GWorld->GetEntity(m_mappingSource);
    CEntitySkinnedMesh* source = found ? found->As<CEntitySkinnedMesh>() : nullptr;
    // After a split the mapped bone may belong to another piece. The source then becomes the mesh
    // of the sub-ragdoll that holds the bone now.
    if (source && m_mappingSourceRagdollBone != -1 && source->m_ragdoll)
    {
        const uint8_t id = source->m_ragdoll->GetSubRagdollIdForBone(m_mappingSourceRagdollBone);
        if (id != NoSubRagdoll)
            source = source->m_ragdoll->GetSubRagdoll(id)->GetSkinnedMesh();
    }
    // A source that is gone or has no skeleton ends the mapping for good, instead of being looked
    // up again each tick.
    if (!source || !source->m_skeleton || !m_skeleton)
    {
        ClearSkeletonMapping();
        return;
    }
    const hkArray<hkQsTransformf>& from = source->m_skeleton->GetPose()->getSyncedPoseLocalSpace();
    hkaPose* pose = m_skeleton->GetPose();
    // Local-space transforms are copied, so each bone stays relative to its parent in this
    // skeleton. Neither index is checked, so the pairs must fit both skeletons.
    for (const SMappingPair& pair : m_mappingPairs)
        pose->setBoneLocalSpace(pair.m_bone, from[pair.m_sourceBone]);
}
