// A pose keeps one flag per bone: which of its two transforms is out of
// date. A model transform is computed from the parent's model and the
// bone's local one; a local transform from the parent's model and the
// bone's model one. Parents come before their children, so one pass in bone
// order brings a whole space up to date, and a write that moves a subtree
// first fixes in the subtree what the write would otherwise lose.
#include "platform/havok/KitAnimation.h"

#include "platform/havok/KitSkeletonParents.h"

const hkClass& hkaSkeleton::staticClass()
{
    static const hkClass skeletonClass("hkaSkeleton");
    return skeletonClass;
}

hkaPose::hkaPose(const hkaSkeleton* skeleton)
    : m_skeleton(skeleton)
{
    const int bones = skeleton->m_bones.getSize();
    m_local.setSize(bones);
    m_model.setSize(bones);
    m_flags.setSize(bones);
    m_floatSlotValues.setSize(skeleton->m_floatSlots.getSize());
    setToReferencePose();
}

hkaPose::hkaPose(PoseSpace space, const hkaSkeleton* skeleton, const hkArray<hkQsTransformf>& pose)
    : hkaPose(skeleton)
{
    if (space == MODEL_SPACE)
        setPoseModelSpace(pose);
    else
        setPoseLocalSpace(pose);
}

void hkaPose::setToReferencePose()
{
    const hkArray<hkQsTransformf>& reference = m_skeleton->m_referencePose;
    for (int bone = 0; bone < m_local.getSize(); ++bone)
    {
        if (bone < reference.getSize())
            m_local[bone] = reference[bone];
        else
            m_local[bone].setIdentity();
    }
    const hkArray<hkReal>& floats = m_skeleton->m_referenceFloats;
    for (int slot = 0; slot < m_floatSlotValues.getSize(); ++slot)
        m_floatSlotValues[slot] = slot < floats.getSize() ? floats[slot] : 0.0f;
    setAllFlags(F_BONE_MODEL_DIRTY);
}

hkResult hkaPose::setPoseLocalSpace(const hkArray<hkQsTransformf>& pose)
{
    if (pose.getSize() != m_local.getSize())
        return HK_FAILURE;
    m_local = pose;
    setAllFlags(F_BONE_MODEL_DIRTY);
    return HK_SUCCESS;
}

hkResult hkaPose::setPoseModelSpace(const hkArray<hkQsTransformf>& pose)
{
    if (pose.getSize() != m_model.getSize())
        return HK_FAILURE;
    m_model = pose;
    setAllFlags(F_BONE_LOCAL_DIRTY);
    return HK_SUCCESS;
}

const hkArray<hkQsTransformf>& hkaPose::getSyncedPoseLocalSpace() const
{
    syncLocalSpace();
    return m_local;
}

const hkArray<hkQsTransformf>& hkaPose::getSyncedPoseModelSpace() const
{
    syncModelSpace();
    return m_model;
}

hkArray<hkQsTransformf>& hkaPose::accessSyncedPoseLocalSpace()
{
    syncLocalSpace();
    setAllFlags(F_BONE_MODEL_DIRTY);
    return m_local;
}

hkArray<hkQsTransformf>& hkaPose::accessSyncedPoseModelSpace()
{
    syncModelSpace();
    setAllFlags(F_BONE_LOCAL_DIRTY);
    return m_model;
}

hkArray<hkQsTransformf>& hkaPose::accessUnsyncedPoseModelSpace()
{
    setAllFlags(F_BONE_LOCAL_DIRTY);
    return m_model;
}

hkArray<hkQsTransformf>& hkaPose::accessUnsyncedPoseLocalSpace()
{
    setAllFlags(F_BONE_MODEL_DIRTY);
    return m_local;
}

void hkaPose::syncLocalSpace() const
{
    for (int bone = 0; bone < m_local.getSize(); ++bone)
    {
        if (m_flags[bone] & F_BONE_LOCAL_DIRTY)
            updateLocalFromModel(bone);
    }
}

void hkaPose::syncModelSpace() const
{
    for (int bone = 0; bone < m_model.getSize(); ++bone)
    {
        if (m_flags[bone] & F_BONE_MODEL_DIRTY)
            updateModelFromParent(bone);
    }
}

const hkQsTransformf& hkaPose::getBoneLocalSpace(int bone) const
{
    if (m_flags[bone] & F_BONE_LOCAL_DIRTY)
        updateLocalFromModel(bone);
    return m_local[bone];
}

const hkQsTransformf& hkaPose::calculateBoneModelSpace(int bone) const
{
    // The out-of-date bones from this one up to the first up-to-date
    // ancestor, then computed from the top down.
    hkArray<int> chain;
    for (int at = bone; at >= 0 && (m_flags[at] & F_BONE_MODEL_DIRTY); at = parentOf(at))
        chain.pushBack(at);
    for (int i = chain.getSize() - 1; i >= 0; --i)
        updateModelFromParent(chain[i]);
    return m_model[bone];
}

void hkaPose::setBoneLocalSpace(int bone, const hkQsTransformf& local)
{
    makeDescendantsLocal(bone);
    // The bone's own local transform is replaced: its model one is stale.
    m_local[bone] = local;
    m_flags[bone] = F_BONE_MODEL_DIRTY;
}

void hkaPose::setBoneModelSpace(int bone, const hkQsTransformf& model, PropagateOrNot propagate)
{
    accessBoneModelSpace(bone, propagate) = model;
}

hkQsTransformf& hkaPose::accessBoneModelSpace(int bone, PropagateOrNot propagate)
{
    calculateBoneModelSpace(bone);
    if (propagate == PROPAGATE)
        makeDescendantsLocal(bone);
    else
        makeChildrenModel(bone);
    m_flags[bone] = F_BONE_LOCAL_DIRTY;
    return m_model[bone];
}

void hkaPose::makeDescendantsLocal(int bone)
{
    hkArray<hkInt16> descendants;
    hkaSkeletonUtils::getDescendants(*m_skeleton, bone, descendants);
    // All local transforms first, while every model one still holds: each
    // reads its parent's model transform.
    for (hkInt16 descendant : descendants)
        getBoneLocalSpace(descendant);
    for (hkInt16 descendant : descendants)
        m_flags[descendant] = F_BONE_MODEL_DIRTY;
}

void hkaPose::makeChildrenModel(int bone)
{
    // Grandchildren keep their local transforms: their parents stay put.
    for (int child = bone + 1; child < m_model.getSize(); ++child)
    {
        if (parentOf(child) != bone)
            continue;
        calculateBoneModelSpace(child);
        m_flags[child] = F_BONE_LOCAL_DIRTY;
    }
}

void hkaPose::updateLocalFromModel(int bone) const
{
    const int parent = parentOf(bone);
    if (parent >= 0)
    {
        hkQsTransformf parentInverse;
        parentInverse.setInverse(calculateBoneModelSpace(parent));
        m_local[bone].setMul(parentInverse, m_model[bone]);
    }
    else
    {
        m_local[bone] = m_model[bone];
    }
    m_flags[bone] = 0;
}

void hkaPose::updateModelFromParent(int bone) const
{
    const int parent = parentOf(bone);
    if (parent >= 0)
        m_model[bone].setMul(m_model[parent], m_local[bone]);
    else
        m_model[bone] = m_local[bone];
    m_flags[bone] = 0;
}

int hkaPose::parentOf(int bone) const { return KitSkeleton::ParentOf(*m_skeleton, bone); }

void hkaPose::setAllFlags(hkUint8 flags) const
{
    for (int bone = 0; bone < m_flags.getSize(); ++bone)
        m_flags[bone] = flags;
}
