// A pose keeps a dirty mark per bone: a bone's model-space transform is its
// parent's model-space transform times its local one, so a model transform
// is computed from the root down and is valid while no local one changes.
#include "platform/havok/KitAnimation.h"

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
    m_modelDirty.setSize(bones);
    setToReferencePose();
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
    markAllModelDirty();
}

hkResult hkaPose::setPoseLocalSpace(const hkArray<hkQsTransformf>& pose)
{
    if (pose.getSize() != m_local.getSize())
        return HK_FAILURE;
    for (int bone = 0; bone < pose.getSize(); ++bone)
        m_local[bone] = pose[bone];
    markAllModelDirty();
    return HK_SUCCESS;
}

const hkArray<hkQsTransformf>& hkaPose::getSyncedPoseModelSpace() const
{
    // Parents come first, so one pass in bone order computes every bone.
    for (int bone = 0; bone < m_model.getSize(); ++bone)
    {
        if (m_modelDirty[bone])
            updateModelFromParent(bone);
    }
    return m_model;
}

const hkQsTransformf& hkaPose::calculateBoneModelSpace(int bone) const
{
    // The out-of-date bones from this one up to the first up-to-date
    // ancestor, then computed from the top down.
    hkArray<int> chain;
    for (int at = bone; at >= 0 && m_modelDirty[at]; at = parentOf(at))
        chain.pushBack(at);
    for (int i = chain.getSize() - 1; i >= 0; --i)
        updateModelFromParent(chain[i]);
    return m_model[bone];
}

void hkaPose::updateModelFromParent(int bone) const
{
    const int parent = parentOf(bone);
    if (parent >= 0)
        m_model[bone].setMul(m_model[parent], m_local[bone]);
    else
        m_model[bone] = m_local[bone];
    m_modelDirty[bone] = 0;
}

int hkaPose::parentOf(int bone) const
{
    const hkArray<hkInt16>& parents = m_skeleton->m_parentIndices;
    const int parent = bone < parents.getSize() ? parents[bone] : -1;
    // A parent that does not come before its bone could close a loop: such a
    // bone counts as a root.
    return parent < bone ? parent : -1;
}

void hkaPose::markAllModelDirty() const
{
    for (int bone = 0; bone < m_modelDirty.getSize(); ++bone)
        m_modelDirty[bone] = 1;
}

const hkClass& hkaSkeletonMapper::staticClass()
{
    static const hkClass mapperClass("hkaSkeletonMapper");
    return mapperClass;
}

hkaSkeletonMapper::hkaSkeletonMapper(const hkaSkeletonMapperData& mapping)
    : m_mapping(mapping)
    , m_heldA(mapping.m_skeletonA)
    , m_heldB(mapping.m_skeletonB)
{
    if (m_heldA)
        m_heldA->addReference();
    if (m_heldB)
        m_heldB->addReference();
}

hkaSkeletonMapper::~hkaSkeletonMapper()
{
    if (m_heldA)
        m_heldA->removeReference();
    if (m_heldB)
        m_heldB->removeReference();
}

void hkaSkeletonUtils::lockTranslations(hkaSkeleton& skeleton, hkBool exceptRoots)
{
    for (int bone = 0; bone < skeleton.m_bones.getSize(); ++bone)
    {
        const bool root = bone >= skeleton.m_parentIndices.getSize() || skeleton.m_parentIndices[bone] < 0;
        if (!(exceptRoots && root))
            skeleton.m_bones[bone].m_lockTranslation = true;
    }
}
