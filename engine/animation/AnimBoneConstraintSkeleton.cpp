// The animated skeleton's bone constraints: its share of the constraint
// cache's list and applying it to the pose.
#include "engine/animation/AnimBoneConstraint.h"
#include "engine/animation/AnimConstraintCache.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/resource/HavokRes.h"
#include "platform/havok/KitAnimation.h"

void CAnimAnimatedSkeleton::AcquireConstraints()
{
    if (m_holdsConstraints || !m_resource)
        return;
    const String path = m_resource->GetPath().AsString();
    if (!GAnimConstraintCache.GetEntry(path))
        return;
    m_constraints = GAnimConstraintCache.AcquireConstraintNode(path);
    m_holdsConstraints = true;
}

void CAnimAnimatedSkeleton::ReleaseConstraints()
{
    if (!m_holdsConstraints)
        return;
    GAnimConstraintCache.ReleaseConstraintNode(m_resource->GetPath().AsString());
    m_constraints = nullptr;
    m_holdsConstraints = false;
}

void CAnimAnimatedSkeleton::ApplyConstraints()
{
    if (VAnimConstraintsEnabled.GetInt() == 0 || !m_constraints || !m_pose)
        return;
    // Each constraint sees the pose up to date with the ones before it; a
    // write in one space must not be lost when the other is brought up to
    // date, so each goes through the pose. A model-space write keeps the
    // descendants where they are, a local one moves them with the bone.
    for (const SAnimConstraintNode* node = m_constraints; node; node = node->m_next)
    {
        const int bone = node->m_targetBone;
        if (node->m_constraint->IsModelSpaceTransform())
        {
            const hkArray<hkQsTransformf>& model = m_pose->getSyncedPoseModelSpace();
            hkQsTransformf target = model[bone];
            node->m_constraint->Apply(model.begin(), target);
            m_pose->setBoneModelSpace(bone, target, hkaPose::DONT_PROPAGATE);
        }
        else
        {
            const hkArray<hkQsTransformf>& local = m_pose->getSyncedPoseLocalSpace();
            hkQsTransformf target = local[bone];
            node->m_constraint->Apply(local.begin(), target);
            m_pose->setBoneLocalSpace(bone, target);
        }
    }
}
