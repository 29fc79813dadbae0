// Skeleton helpers. Parent indices are read as the pose reads them
// (KitSkeletonParents.h), so every walk here ends and one pass in bone
// order sees parents first.
#include "platform/havok/KitAnimation.h"

#include "platform/havok/KitSkeletonParents.h"

#include <cstring>
#include <utility>

using KitSkeleton::ParentOf;

// Only sets locks: a root that is already locked stays locked when exceptRoots is given.
void hkaSkeletonUtils::lockTranslations(hkaSkeleton& skeleton, hkBool exceptRoots)
{
    for (int bone = 0; bone < skeleton.m_bones.getSize(); ++bone)
    {
        const bool root = bone >= skeleton.m_parentIndices.getSize() || skeleton.m_parentIndices[bone] < 0;
        if (!(exceptRoots && root))
            skeleton.m_bones[bone].m_lockTranslation = true;
    }
}

// Compares case-sensitively and returns the lowest matching index when several bones share a name.
hkInt16 hkaSkeletonUtils::findBoneWithName(const hkaSkeleton& skeleton, const char* name)
{
    if (!name)
        return -1;
    for (int bone = 0; bone < skeleton.m_bones.getSize(); ++bone)
    {
        const char* boneName = skeleton.m_bones[bone].m_name.cString();
        if (boneName && std::strcmp(boneName, name) == 0)
            return static_cast<hkInt16>(bone);
    }
    return -1;
}

// Multiplies scales component by component from the bone up to its root and ignores rotations: a
// bone scaled (2, 1, 1) under a parent scaled (3, 1, 1) gives (6, 1, 1). A negative bone leaves
// all ones.
void hkaSkeletonUtils::getModelSpaceScale(const hkaSkeleton& skeleton, const hkQsTransformf* poseLocal, int bone,
                                          hkVector4f& scaleOut)
{
    scaleOut.set(1.0f, 1.0f, 1.0f, 1.0f);
    for (int at = bone; at >= 0; at = ParentOf(skeleton, at))
        scaleOut.mul(poseLocal[at].m_scale);
}

// The bone must not be negative, since the product starts from the last entry of the chain and
// needs at least one.
void hkaSkeletonUtils::transformLocalBoneToModelBone(int bone, const hkQsTransformf* poseLocal,
                                                     const hkaSkeleton& skeleton, hkQsTransformf& boneModelOut)
{
    // From the root down, as a whole pose multiplies: with unequal scales
    // the products do not regroup.
    hkArray<int> chain;
    for (int at = bone; at >= 0; at = ParentOf(skeleton, at))
        chain.pushBack(at);
    boneModelOut = poseLocal[chain.back()];
    // The chain was gathered upwards, so it is read backwards: for bone 5 under 2 under root 0 it
    // holds 5, 2, 0, and the product runs local 0, then 2, then 5.
    for (int i = chain.getSize() - 2; i >= 0; --i)
    {
        hkQsTransformf below;
        below.setMul(boneModelOut, poseLocal[chain[i]]);
        boneModelOut = below;
    }
}

// numBones also stands for the length of parentIndices, so that array must hold as many entries.
// Each product uses the parent's finished output, which relies on parents coming first.
void hkaSkeletonUtils::transformLocalPoseToModelPose(int numBones, const hkInt16* parentIndices,
                                                     const hkQsTransformf* poseLocal, hkQsTransformf* poseModelOut)
{
    for (int bone = 0; bone < numBones; ++bone)
    {
        const int parent = ParentOf(parentIndices, numBones, bone);
        if (parent >= 0)
            poseModelOut[bone].setMul(poseModelOut[parent], poseLocal[bone]);
        else
            poseModelOut[bone] = poseLocal[bone];
    }
}

// Undoes transformLocalPoseToModelPose by taking the parent's inverse times the bone. The parent
// is read from poseModel after its local result has been written, so the output must be a separate
// array; in place, children would use a parent already turned local.
void hkaSkeletonUtils::transformModelPoseToLocalPose(int numBones, const hkInt16* parentIndices,
                                                     const hkQsTransformf* poseModel, hkQsTransformf* poseLocalOut)
{
    for (int bone = 0; bone < numBones; ++bone)
    {
        const int parent = ParentOf(parentIndices, numBones, bone);
        if (parent < 0)
        {
            poseLocalOut[bone] = poseModel[bone];
            continue;
        }
        hkQsTransformf parentInverse;
        parentInverse.setInverse(poseModel[parent]);
        poseLocalOut[bone].setMul(parentInverse, poseModel[bone]);
    }
}

// Appends in ascending bone order without clearing descendantsOut, so a caller can gather several
// subtrees in one array. A bone out of range adds nothing.
void hkaSkeletonUtils::getDescendants(const hkaSkeleton& skeleton, int bone, hkArray<hkInt16>& descendantsOut,
                                      hkBool includeSelf)
{
    const int bones = skeleton.m_bones.getSize();
    if (bone < 0 || bone >= bones)
        return;
    // In bone order a bone is below the given one when its parent is it or
    // is below it.
    hkArray<hkUint8> below;
    below.setSize(bones, 0);
    below[bone] = 1;
    if (includeSelf)
        descendantsOut.pushBack(static_cast<hkInt16>(bone));
    // Starting after the given bone is enough, because a child has a higher index than its parent.
    // With parents -1, 0, 1, 0 and bone 1, bone 2 is marked through 1, while bone 3 hangs from 0
    // and is not.
    for (int at = bone + 1; at < bones; ++at)
    {
        const int parent = ParentOf(skeleton, at);
        if (parent >= 0 && below[parent])
        {
            below[at] = 1;
            descendantsOut.pushBack(static_cast<hkInt16>(at));
        }
    }
}

// Yields the bones from start down to end, both included; equal ends give one bone. Unlike
// getDescendants it clears the output first, and on failure the output is left empty.
hkResult hkaSkeletonUtils::getBoneChain(const hkaSkeleton& skeleton, hkInt16 start, hkInt16 end,
                                        hkArray<hkInt16>& chainOut)
{
    chainOut.clear();
    const int bones = skeleton.m_bones.getSize();
    if (start < 0 || end < 0 || start >= bones || end >= bones)
        return HK_FAILURE;
    // Up from the end; a parent that does not come before its bone ends the walk.
    for (int bone = end; bone >= 0; bone = ParentOf(skeleton, bone))
    {
        chainOut.pushBack(static_cast<hkInt16>(bone));
        if (bone == start)
        {
            // The walk ran from end to start, so the list is reversed before it is returned.
            for (int i = 0, j = chainOut.getSize() - 1; i < j; ++i, --j)
                std::swap(chainOut[i], chainOut[j]);
            return HK_SUCCESS;
        }
    }
    chainOut.clear();
    return HK_FAILURE;
}
