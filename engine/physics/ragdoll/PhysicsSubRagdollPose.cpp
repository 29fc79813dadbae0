// The sub-ragdoll's pose exchange with the animation: driving the bodies
// towards a pose before the step, placing them at one, sampling them back
// after it and mapping the sampled pose onto the animation skeleton.
#include "engine/physics/ragdoll/PhysicsSubRagdoll.h"

#include "engine/physics/PhysicsCollisionFilter.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/ragdoll/PhysicsRagdoll.h"
#include "engine/physics/ragdoll/PhysicsSubRagdollBones.h"
#include "engine/physics/ragdoll/PhysicsRagdollHost.h"
#include "engine/physics/ragdoll/PhysicsRagdollPenetrationController.h"
#include "engine/physics/PhysicsVars.h"
#include "engine/physics/PhysicsWorld.h"
#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitKeyFrame.h"
#include "platform/havok/KitRagdollControllers.h"
#include "platform/havok/KitRagdollInstance.h"

namespace
{
using namespace RagdollBones;

// A body's pose as a transform of unit scale.
hkQsTransformf BodyTransform(const hkpRigidBody* body)
{
    // The body is read as the simulation has it now. Havok bodies carry no scale, so callers that
    // need a bone's scale pass it in themselves, as SamplePose does.
    return hkQsTransformf(body->getPosition(), body->getRotation());
}

// inverse(a) * b.
hkQsTransformf InverseTimes(const hkQsTransformf& a, const hkQsTransformf& b)
{
    // The result is b as seen from a. With translations only, a at 3 and b at 5 give 2.
    hkQsTransformf inverse;
    inverse.setInverse(a);
    hkQsTransformf result;
    result.setMul(inverse, b);
    return result;
}

hkQsTransformf Times(const hkQsTransformf& a, const hkQsTransformf& b)
{
    hkQsTransformf result;
    result.setMul(a, b);
    return result;
}
} // namespace

void CPhysicsSubRagdoll::PrePhysicsStep(const hkaPose* pose, const hkQsTransformf& worldTransform, float timeStep,
                                        float)
{
    // The drive goes first because it sets m_poseValid, which the penetration part below asks for.
    // Without an instance or a pose it leaves the flag as it was.
    DriveToPose(pose, worldTransform, timeStep);
    if (!m_penetrationController || !m_poseValid || !IsAttachedToPhysicsWorld())
        return;

    // Checked while armed, while keyframed, and while something keyframed
    // may push into the bodies.
    bool check = m_penetrationCountdown > 0 || GetType() == ST_KEYFRAMED || IsPushedByKeyframed();
    // A ragdoll linked to a parent is also checked while the parent's bone it hangs from is itself
    // penetrating. The test for a body on bone 0 keeps this to a sub-ragdoll that holds the root,
    // and a missing parent, holder or controller simply means no check.
    if (!check && m_ragdoll->GetLinkType() != 0 && m_ragdollInstance->getRigidBodyOfBone(0))
    {
        const CPhysicsRagdoll* parent = m_ragdoll->GetParentRagdoll();
        const int hangingBone = m_ragdoll->GetLinkBone();
        const CPhysicsSubRagdoll* holder =
            parent ? parent->GetSubRagdoll(parent->GetSubRagdollIdForBone(hangingBone)) : nullptr;
        const CPhysicsRagdollPenetrationController* controller = holder ? holder->GetPenetrationController() : nullptr;
        check = controller && InMask(controller->GetPenetratingBones(), hangingBone);
    }
    // The countdown falls after it was read, so a value of 3 gives three checked steps, entered at
    // 3, 2 and 1.
    if (m_penetrationCountdown > 0)
        --m_penetrationCountdown;
    m_penetrationController->DetectPenetration(check);
    m_penetrationController->HandlePenetration();
    // Control ends only when nothing asks for a check and no bone is still penetrating, so it can
    // outlast the countdown.
    if (!check && m_penetrationController->GetPenetratingBones() == 0)
        DisablePenetrationControl();
}

void CPhysicsSubRagdoll::MapAnimationPose(const hkaPose* pose)
{
    // The result lands in m_pose, on the ragdoll skeleton. Without a pose or a mapper m_pose keeps
    // what it held, and the callers go on with that.
    const hkaSkeletonMapper* mapper = m_ragdoll->GetAnimToRagdollMapper();
    if (pose && mapper && m_pose)
        mapper->mapPose(*pose, *m_pose, hkaSkeletonMapper::REFERENCE_POSE);
}

void CPhysicsSubRagdoll::DriveToPose(const hkaPose* pose, const hkQsTransformf& worldTransform, float timeStep, float)
{
    // A keyframed sub-ragdoll passes the mapped local pose to its rigid body controller, a powered
    // one sets its motors' targets and keyframes one pinned body. Otherwise nothing is mapped or
    // driven, and only m_poseValid and m_worldTransform change.
    if (!m_ragdollInstance || !m_pose)
        return;
    m_poseValid = 1;
    // Without simulated time there is no velocity that reaches the pose: the
    // bodies are driven only when time passes.
    if (GetType() == ST_KEYFRAMED && m_rbController)
    {
        MapAnimationPose(pose);
        if (timeStep > 0.0f)
            m_rbController->driveToPose(timeStep, m_pose->getSyncedPoseLocalSpace().begin(), worldTransform, nullptr);
    }
    else if (GetType() == ST_POWERED)
    {
        MapAnimationPose(pose);
        const hkArray<hkQsTransformf>& local = m_pose->getSyncedPoseLocalSpace();
        hkpRigidBody* pinned = m_ragdollInstance->getRigidBodyOfBone(m_pinnedBone);
        if (pinned && timeStep > 0.0f)
        {
            // The local transforms from the root down to the pinned bone are chained into its
            // model transform, and worldTransform then carries that into the world, because the
            // keyframe call takes a world position and rotation.
            hkQsTransformf model;
            hkaSkeletonUtils::transformLocalBoneToModelBone(m_pinnedBone, local.begin(),
                                                            *m_ragdoll->GetRagdollSkeleton(), model);
            const hkQsTransformf target = Times(worldTransform, model);
            // The inverse step turns the remaining offset into a velocity. With a step of 1/60 the
            // factor is 60, so a body 0.1 away gets a speed of 6 and arrives as the step ends.
            hkpKeyFrameUtility::applyHardKeyFrame(target.m_translation, target.m_rotation, 1.0f / timeStep, pinned);
        }
        // No test of the time here: motor targets are orientations between bones, not velocities
        // worked out from the step.
        hkaRagdollPoweredConstraintController::startMotors(m_ragdollInstance);
        hkaRagdollPoweredConstraintController::driveToPose(m_ragdollInstance, local.begin());
    }
    // Kept as the starting point of the next placement with velocities, and as the frame
    // GetPoseWorldSpace and GetPoseLocalSpace work in.
    m_worldTransform = worldTransform;
}

void CPhysicsSubRagdoll::ApplyPose(const hkArray<hkQsTransformf>& modelPose, const hkQsTransformf& worldTransform,
                                   bool withVelocities)
{
    // SetAnimationPose and SetPose both end here and have already checked the instance and m_pose,
    // which are used below without a test. The pose is in model space with one entry for each
    // ragdoll bone.
    const float timeDelta = GetPhysicsRagdollHost().GetTimeDelta(m_skinnedMesh);
    // Velocities need the last pose and some time to have moved in.
    if (m_poseValid && withVelocities && timeDelta > 0.0f)
    {
        // The velocities come from the difference between the last pose at the last transform and
        // the new pose at the new one, so m_pose and m_worldTransform must be read here before
        // they are overwritten. A bone that moved 0.2 in 0.1 seconds gets a speed of 2.
        m_ragdollInstance->setPoseAndVelocitiesModelSpace(m_pose->getSyncedPoseModelSpace().begin(), m_worldTransform,
                                                          modelPose.begin(), worldTransform, timeDelta);
        m_pose->setPoseModelSpace(modelPose);
    }
    else
    {
        m_pose->setPoseModelSpace(modelPose);
        m_ragdollInstance->setPoseModelSpace(modelPose.begin(), worldTransform);
        // Attachment bodies are placed one by one at their bone's world transform. The loop ends
        // at the width of the mask or at the end of the pose, whichever comes first.
        for (int bone = 0; bone < CPhysicsRagdoll::MASK_BONES && bone < modelPose.getSize(); ++bone)
        {
            hkpRigidBody* body = InMask(m_attachmentMask, bone) ? GetAttachmentBody(bone) : nullptr;
            if (!body)
                continue;
            const hkQsTransformf placed = Times(worldTransform, modelPose[bone]);
            body->setPositionAndRotation(placed.m_translation, placed.m_rotation);
        }
        m_poseValid = 1;
    }
    m_worldTransform = worldTransform;
    if (GetType() == ST_KEYFRAMED)
    {
        // The bodies were moved without the controller, so what it keeps from its last drive no
        // longer fits them and it starts afresh.
        if (m_rbController)
            m_rbController->reinitialize();
    }
    else if (!withVelocities)
    {
        // A plain placement can put bodies inside other geometry, so penetration control is armed.
        // A call that asked for velocities does not arm it, even when it had no last pose or no
        // time and took the plain path above.
        EnablePenetrationControl();
    }
}

void CPhysicsSubRagdoll::SetAnimationPose(const hkaPose* pose, const hkQsTransformf& worldTransform,
                                          bool withVelocities)
{
    if (!m_ragdollInstance || !m_pose)
        return;
    const hkaSkeletonMapper* mapper = m_ragdoll->GetAnimToRagdollMapper();
    const hkaSkeleton& skeleton = *m_ragdoll->GetRagdollSkeleton();
    // With velocities the new pose is mapped into an array of its own, because m_pose must still
    // hold the last pose when ApplyPose compares the two. Without them it is mapped straight into
    // m_pose.
    if (m_poseValid && withVelocities)
    {
        // Unmapped bones take the reference pose.
        hkArray<hkQsTransformf> mapped;
        mapped.setSize(skeleton.m_bones.getSize());
        // The reference pose is turned from local to model space before the mapping overwrites the
        // mapped bones. Without a pose or a mapper it is applied as it stands.
        hkaSkeletonUtils::transformLocalPoseToModelPose(skeleton.m_bones.getSize(), skeleton.m_parentIndices.begin(),
                                                        skeleton.m_referencePose.begin(), mapped.begin());
        if (pose && mapper)
        {
            mapper->mapPose(pose->getSyncedPoseModelSpace().begin(), skeleton.m_referencePose.begin(), mapped.begin(),
                            hkaSkeletonMapper::REFERENCE_POSE);
        }
        ApplyPose(mapped, worldTransform, true);
        return;
    }
    MapAnimationPose(pose);
    // A copy, not a reference: ApplyPose writes to m_pose while it still reads the pose it was
    // given.
    const hkArray<hkQsTransformf> mapped = m_pose->getSyncedPoseModelSpace();
    ApplyPose(mapped, worldTransform, false);
}

void CPhysicsSubRagdoll::SetPose(const hkArray<hkQsTransformf>& modelPose, const hkQsTransformf& worldTransform,
                                 bool withVelocities)
{
    // The sizes must match exactly, because ApplyPose hands the pose to the kit as a bare pointer
    // without a length. A pose of another size is dropped and the bodies stay where they are.
    if (!m_ragdollInstance || !m_pose || modelPose.getSize() != m_pose->getSyncedPoseModelSpace().getSize())
        return;
    ApplyPose(modelPose, worldTransform, withVelocities);
}

void CPhysicsSubRagdoll::SetHavokTransform(const hkQsTransformf& worldTransform)
{
    // Stored before the checks, so the transform is remembered even when there are no bodies to
    // move. The bodies then take the pose already in m_pose at the new place, and the ragdoll
    // moves without changing its shape.
    m_worldTransform = worldTransform;
    if (!m_ragdollInstance || !m_pose)
        return;
    m_ragdollInstance->setPoseModelSpace(m_pose->getSyncedPoseModelSpace().begin(), worldTransform);
    if (GetType() == ST_KEYFRAMED)
    {
        if (m_rbController)
            m_rbController->reinitialize();
    }
    else
    {
        EnablePenetrationControl();
    }
}

void CPhysicsSubRagdoll::Reinitialize()
{
    // The old pose no longer counts as a start for velocities. With a mesh, SetAnimationPose can
    // place the bodies at once and set the flag again; without one it stays 0 until a later drive,
    // placement or sample.
    m_poseValid = 0;
    if (!m_skinnedMesh)
        return;
    IPhysicsRagdollHost& host = GetPhysicsRagdollHost();
    hkQsTransformf transform;
    MatrixToHavokTransform(host.GetUpdatedWorldMatrix(m_skinnedMesh), transform);
    SetAnimationPose(host.GetAnimationPose(m_skinnedMesh), transform, false);
}

void CPhysicsSubRagdoll::SamplePose(const hkQsTransformf& worldTransform)
{
    if (!m_ragdollInstance || !m_pose)
        return;
    // The bodies' world transforms become a model-space pose relative to worldTransform, stored in
    // m_pose. How the bones without a body are filled in depends on whether bone 0 has one.
    const hkaSkeleton& skeleton = *m_ragdoll->GetRagdollSkeleton();
    const int bones = skeleton.m_bones.getSize();
    // The pose for bones without a body: the reference pose for ST_RAGDOLL, otherwise the local
    // pose m_pose already holds. It is copied because m_pose is rewritten below.
    const hkArray<hkQsTransformf> local =
        GetType() == ST_RAGDOLL ? skeleton.m_referencePose : m_pose->getSyncedPoseLocalSpace();

    int first = 0;
    while (first < bones && !m_ragdollInstance->getRigidBodyOfBone(first))
        ++first;
    // No bone has a body, so there is nothing to sample and m_pose, its flag and the transform
    // stay as they are.
    if (first == bones)
        return;

    hkArray<hkQsTransformf> model;
    model.setSize(bones);
    if (first == 0)
    {
        // Simulated bones from their bodies, the others from the local pose.
        m_ragdollInstance->getPoseModelSpace(model.begin(), worldTransform);
        for (int bone = 0; bone < bones; ++bone)
        {
            if (m_ragdollInstance->getRigidBodyOfBone(bone))
                continue;
            // Bones are visited in rising order and a skeleton lists parents before their
            // children, so model[parent] is final when it is used.
            const int parent = ParentOf(skeleton, bone);
            model[bone] = parent < 0 ? local[bone] : Times(model[parent], local[bone]);
        }
    }
    else
    {
        // The root bones have no body: the model is placed so that the
        // first simulated bone sits on its body.
        hkVector4f scale;
        // The body gives only position and rotation; the scale is gathered from the local pose so
        // that the inverse below cancels it.
        hkaSkeletonUtils::getModelSpaceScale(skeleton, local.begin(), first, scale);
        const hkpRigidBody* body = m_ragdollInstance->getRigidBodyOfBone(first);
        const hkQsTransformf bodyTransform(body->getPosition(), body->getRotation(), scale);
        hkQsTransformf boneModel;
        hkaSkeletonUtils::transformLocalBoneToModelBone(first, local.begin(), skeleton, boneModel);
        hkQsTransformf boneModelInverse;
        boneModelInverse.setInverse(boneModel);
        // Chosen so that worldFromModel times boneModel gives the body's transform. With
        // translations only, a bone at 1 in the model and its body at 5 in the world put the
        // model's origin at 4.
        const hkQsTransformf worldFromModel = Times(bodyTransform, boneModelInverse);
        hkArray<hkQsTransformf> world;
        world.setSize(bones);
        m_ragdollInstance->getPoseWorldSpace(world.begin(), worldFromModel, local.begin());
        // Back from the world into the model space of worldTransform, which need not equal
        // worldFromModel. With worldTransform at 3, the bone at 5 ends at 2.
        for (int bone = 0; bone < bones; ++bone)
            model[bone] = InverseTimes(worldTransform, world[bone]);
    }
    m_pose->setPoseModelSpace(model);
    m_poseValid = 1;
    // This has to follow setPoseModelSpace, which replaces the whole pose and would wipe out the
    // attachment bones written here.
    if (m_attachmentMask != 0 && VPhysicsRagdollAttachments.GetInt() != 0)
        SampleAttachments(worldTransform);
    m_worldTransform = worldTransform;
}

void CPhysicsSubRagdoll::SampleAttachments(const hkQsTransformf& worldTransform)
{
    if (!m_pose)
        return;
    const int bones = m_pose->getSyncedPoseModelSpace().getSize();
    for (int bone = 0; bone < CPhysicsRagdoll::MASK_BONES && bone < bones; ++bone)
    {
        const hkpRigidBody* body = InMask(m_attachmentMask, bone) ? GetAttachmentBody(bone) : nullptr;
        // The children are not carried along: their model transforms were set by SamplePose and
        // must not shift with this bone.
        if (body)
            m_pose->setBoneModelSpace(bone, InverseTimes(worldTransform, BodyTransform(body)), hkaPose::DONT_PROPAGATE);
    }
}

void CPhysicsSubRagdoll::MapPose(hkaPose* animationPose, bool useCurrentPose) const
{
    const hkaSkeletonMapper* mapper = m_ragdoll->GetRagdollToAnimMapper();
    const hkaSkeleton* animation = m_ragdoll->GetAnimationSkeleton();
    if (!animationPose || !mapper || !m_pose || !animation)
        return;
    // The mapper writes straight into the animation pose's model-space array, and the access call
    // marks the local pose as outdated. With useCurrentPose locked bones keep the local
    // translations animationPose already has.
    mapper->mapPose(m_pose->getSyncedPoseModelSpace().begin(), animation->m_referencePose.begin(),
                    animationPose->accessSyncedPoseModelSpace().begin(),
                    useCurrentPose ? hkaSkeletonMapper::CURRENT_POSE : hkaSkeletonMapper::NO_CONSTRAINTS);
}

void CPhysicsSubRagdoll::MapAttachments(hkaPose* animationPose) const
{
    const hkaSkeletonMapper* mapper = m_ragdoll->GetRagdollToAnimMapper();
    if (!animationPose || !mapper || !m_pose || m_attachmentMask == 0)
        return;
    // The scratch pose starts as the animation's model-space pose: the
    // mapping's current-pose source reads the locked bones' local
    // translations from it.
    hkArray<hkQsTransformf> scratch = animationPose->getSyncedPoseModelSpace();
    mapper->mapPose(m_pose->getSyncedPoseModelSpace().begin(), animationPose->getSyncedPoseLocalSpace().begin(),
                    scratch.begin(), hkaSkeletonMapper::CURRENT_POSE);
    // The attachment's bone moves; its children keep their places.
    for (const hkaSkeletonMapperData::SimpleMapping& mapping : mapper->m_mapping.m_simpleMappings)
    {
        // The mapper goes from ragdoll to animation, so m_boneA is tested against the ragdoll's
        // attachment mask and m_boneB indexes the animation pose. Bones outside the mask keep the
        // animation's own transforms.
        if (!InMask(m_attachmentMask, mapping.m_boneA) || mapping.m_boneB < 0 || mapping.m_boneB >= scratch.getSize())
            continue;
        animationPose->setBoneModelSpace(mapping.m_boneB, scratch[mapping.m_boneB], hkaPose::DONT_PROPAGATE);
    }
}

void CPhysicsSubRagdoll::GetPoseWorldSpace(hkQsTransformf* out) const
{
    if (!m_ragdollInstance)
        return;
    // The caller's array needs room for each bone of the ragdoll skeleton. Without an instance it
    // is left untouched.
    const hkaSkeleton& skeleton = *m_ragdoll->GetRagdollSkeleton();
    const int bones = skeleton.m_bones.getSize();
    // Bones without a body hang on their parents at the reference pose.
    m_ragdollInstance->getPoseWorldSpace(out, m_worldTransform, skeleton.m_referencePose.begin());
    for (int bone = 0; bone < CPhysicsRagdoll::MASK_BONES && bone < bones; ++bone)
    {
        const hkpRigidBody* body = InMask(m_attachmentMask, bone) ? GetAttachmentBody(bone) : nullptr;
        if (!body)
            continue;
        hkVector4f scale;
        hkaSkeletonUtils::getModelSpaceScale(skeleton, skeleton.m_referencePose.begin(), bone, scale);
        // The attachment's body overrides what the kit wrote for this bone, with the scale taken
        // from the reference pose.
        out[bone] = hkQsTransformf(body->getPosition(), body->getRotation(), scale);
        hkArray<hkInt16> descendants;
        hkaSkeletonUtils::getDescendants(skeleton, bone, descendants);
        // The descendants were placed from the bone's earlier transform, so they are rebuilt from
        // its new one. Each reads its parent's finished entry, so parents have to come before
        // their children in the list.
        for (const hkInt16 descendant : descendants)
            out[descendant] = Times(out[ParentOf(skeleton, descendant)], skeleton.m_referencePose[descendant]);
    }
}

void CPhysicsSubRagdoll::GetPoseLocalSpace(hkQsTransformf* out) const
{
    if (m_ragdollInstance)
        m_ragdollInstance->getPoseModelSpace(out, m_worldTransform);
}
