// The skeleton mapper: simple and chain mappings from skeleton A's model
// space into skeleton B's, then B's locked translations from the source.
#include "platform/havok/KitAnimation.h"

#include "platform/havok/KitSkeletonParents.h"

#include <cmath>

const hkClass& hkaSkeletonMapper::staticClass()
{
    static const hkClass mapperClass("hkaSkeletonMapper");
    return mapperClass;
}

// m_mapping's skeleton pointers are read again on every mapPose call, so the mapper holds a
// reference on both skeletons for its own lifetime. Either pointer may be null; mapPose checks for
// that later.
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
    // Releases the pointers the constructor referenced instead of rereading m_mapping, so the
    // counts balance whatever the mapping holds by now.
    if (m_heldA)
        m_heldA->removeReference();
    if (m_heldB)
        m_heldB->removeReference();
}

namespace
{
using KitSkeleton::ParentOf;

bool BoneInRange(int bone, const hkaSkeleton& skeleton) { return bone >= 0 && bone < skeleton.m_bones.getSize(); }

// The least rotation that turns direction from into direction to; identity
// when either has no length.
hkQuaternionf ShortestArcBetween(hkVector4f from, hkVector4f to)
{
    hkQuaternionf arc;
    // Both vectors are by-value copies, so normalizing them here leaves the caller's alone and
    // makes the dot product below the cosine of the angle.
    if (from.normalize3() != HK_SUCCESS || to.normalize3() != HK_SUCCESS)
        return arc;
    const hkReal cosine = from.dot3(to);
    // Nearly parallel directions have a cross product close to zero, whose axis would be mostly
    // rounding noise, so they count as no turn. The test also keeps the cosine given to acos below
    // 1.
    if (cosine > 1.0f - 1e-6f)
        return arc;
    hkVector4f axis;
    axis.setCross(from, to);
    // The helper axis is X unless from lies mostly along X, because crossing two parallel vectors
    // gives no axis: from (1, 0, 0) is crossed with Y and yields (0, 0, 1).
    if (axis.normalize3() != HK_SUCCESS)
    {
        // Opposite directions: half a turn about any axis across them.
        axis.setCross(from, std::fabs(from(0)) < 0.9f ? hkVector4f(1, 0, 0) : hkVector4f(0, 1, 0));
        axis.normalize3();
    }
    // Rounding can push the dot product of two unit vectors slightly under -1, where acos gives
    // NaN.
    arc.setAxisAngle(axis, std::acos(cosine < -1.0f ? -1.0f : cosine));
    return arc;
}

// One mapping of skeleton A's model-space pose into B's, bone by bone of B.
class CPoseMapping
{
public:
    // Keeps references and pointers to the caller's data, so the object must not outlive the call
    // that builds it. The incoming model pose is copied first because modelB is overwritten in
    // place, while later bones may still need their parent's old transform.
    CPoseMapping(const hkaSkeletonMapperData& data, const hkQsTransformf* poseA, const hkQsTransformf* localB,
                 hkQsTransformf* modelB, hkaSkeletonMapper::ConstraintSource source)
        : m_data(data)
        , m_b(*data.m_skeletonB)
        , m_poseA(poseA)
        , m_localB(localB)
        , m_modelB(modelB)
        , m_source(source)
    {
        const int bones = m_b.m_bones.getSize();
        m_before.setSize(bones);
        for (int bone = 0; bone < bones; ++bone)
            m_before[bone] = modelB[bone];
        m_role.setSize(bones, UNMAPPED);
        m_mappingOf.setSize(bones, -1);
    }

    // Bones are placed in ascending order. ParentOf only yields a lower index, so a bone's parent
    // already has its final model transform when MapUnmapped or Constrain reads it.
    void Run()
    {
        MarkRoles();
        for (int bone = 0; bone < m_b.m_bones.getSize(); ++bone)
        {
            switch (m_role[bone])
            {
                case SIMPLE:
                {
                    const hkaSkeletonMapperData::SimpleMapping& mapping = m_data.m_simpleMappings[m_mappingOf[bone]];
                    // The offset multiplies on the right, so it is applied in the space of A's
                    // bone: with that bone at (0, 5, 0), unrotated and unscaled, an offset of (0,
                    // 1, 0) puts B's bone at (0, 6, 0).
                    m_modelB[bone].setMul(m_poseA[mapping.m_boneA], mapping.m_aFromBTransform);
                    Constrain(bone);
                    break;
                }
                case CHAIN_START: MapChain(m_data.m_chainMappings[m_mappingOf[bone]]); break;
                case CHAIN_INNER: break; // placed with its chain's start, which comes first
                default:
                    MapUnmapped(bone);
                    Constrain(bone);
                    break;
            }
        }
    }

private:
    enum Role : hkUint8
    {
        UNMAPPED,
        SIMPLE,
        CHAIN_START,
        CHAIN_INNER
    };

    // Gives B's bones their role and the index of the mapping that places them. Chains are marked
    // after simple mappings and so win where both name a bone; within one kind the later mapping
    // wins. Mappings with a bone out of range are passed over, which lets Run index without
    // further checks.
    void MarkRoles()
    {
        const hkaSkeleton& a = *m_data.m_skeletonA;
        for (int i = 0; i < m_data.m_simpleMappings.getSize(); ++i)
        {
            const hkaSkeletonMapperData::SimpleMapping& mapping = m_data.m_simpleMappings[i];
            if (!BoneInRange(mapping.m_boneA, a) || !BoneInRange(mapping.m_boneB, m_b))
                continue;
            m_role[mapping.m_boneB] = SIMPLE;
            m_mappingOf[mapping.m_boneB] = i;
        }
        for (int i = 0; i < m_data.m_chainMappings.getSize(); ++i)
        {
            const hkaSkeletonMapperData::ChainMapping& chain = m_data.m_chainMappings[i];
            if (!BoneInRange(chain.m_startBoneA, a) || !BoneInRange(chain.m_endBoneA, a) ||
                !BoneInRange(chain.m_startBoneB, m_b) || !BoneInRange(chain.m_endBoneB, m_b))
                continue;
            hkArray<int> bones;
            if (!ChainBones(chain, bones))
                continue;
            for (int k = 0; k < bones.getSize(); ++k)
            {
                m_role[bones[k]] = k == 0 ? CHAIN_START : CHAIN_INNER;
                m_mappingOf[bones[k]] = i;
            }
        }
    }

    // B's chain from its start down to its end; false when the start is not
    // an ancestor of (or the same as) the end.
    bool ChainBones(const hkaSkeletonMapperData::ChainMapping& chain, hkArray<int>& bones) const
    {
        // A trial walk comes first, so bones stays untouched when the start is never reached.
        int at = chain.m_endBoneB;
        while (at >= 0 && at != chain.m_startBoneB)
            at = ParentOf(m_b, at);
        if (at < 0)
            return false;
        for (at = chain.m_endBoneB; at != chain.m_startBoneB; at = ParentOf(m_b, at))
            bones.pushBack(at);
        bones.pushBack(chain.m_startBoneB);
        // The walk went upwards, so the list is turned round: with parents 0, 1 and 4 for bones 1,
        // 4 and 6, a chain from 0 to 6 is gathered as 6, 4, 1, 0 and becomes 0, 1, 4, 6. A chain
        // whose start is its end holds one bone.
        for (int i = 0, j = bones.getSize() - 1; i < j; ++i, --j)
        {
            const int swap = bones[i];
            bones[i] = bones[j];
            bones[j] = swap;
        }
        return true;
    }

    // Places the start from A, hangs the rest below it in their local pose, then swings the whole
    // chain about the start so its end points at the mapped end bone. MarkRoles has already
    // accepted the chain, so the list has at least one bone.
    void MapChain(const hkaSkeletonMapperData::ChainMapping& chain)
    {
        hkArray<int> bones;
        ChainBones(chain, bones);
        const int start = bones[0];
        m_modelB[start].setMul(m_poseA[chain.m_startBoneA], chain.m_startAFromBTransform);
        // The start must be settled before the chain is laid out, because both directions below
        // are measured from it.
        Constrain(start);
        PlaceChainBelowStart(bones);
        if (bones.getSize() < 2)
            return;

        hkQsTransformf target;
        target.setMul(m_poseA[chain.m_endBoneA], chain.m_endAFromBTransform);
        const int end = bones.back();
        hkVector4f natural, wanted;
        natural.setSub(m_modelB[end].m_translation, m_modelB[start].m_translation);
        wanted.setSub(target.m_translation, m_modelB[start].m_translation);
        hkQuaternionf turned;
        // The arc is a model-space rotation, so it multiplies the start's rotation from the left.
        // It aims the chain without stretching it: with unit scales, an end 2 units along X and a
        // target 3 units along Y leave the end 2 units along Y.
        turned.setMul(ShortestArcBetween(natural, wanted), m_modelB[start].m_rotation);
        m_modelB[start].m_rotation = turned;
        // The first placement only served to find the natural direction; the bones must be laid
        // out again from the turned start.
        PlaceChainBelowStart(bones);
        // The end takes its rotation and scale from A but keeps the translation the chain gave it,
        // so its distance from the bone before it is unchanged.
        m_modelB[end].m_rotation = target.m_rotation;
        m_modelB[end].m_scale = target.m_scale;
    }

    // The chain's bones after its start from their local transforms (locked
    // translations from the source).
    void PlaceChainBelowStart(const hkArray<int>& bones)
    {
        for (int k = 1; k < bones.getSize(); ++k)
        {
            // Works on a copy, so a locked translation replaces the local one for this placement
            // without changing the caller's pose.
            hkQsTransformf local = m_localB[bones[k]];
            SourceTranslation(bones[k], local.m_translation);
            m_modelB[bones[k]].setMul(m_modelB[bones[k - 1]], local);
        }
    }

    void MapUnmapped(int bone)
    {
        // Without the flag the bone keeps its incoming model transform, even if its parent has
        // moved. With it, the bone follows its parent's new transform through its local pose.
        if (!m_data.m_keepUnmappedLocal)
        {
            m_modelB[bone] = m_before[bone];
            return;
        }
        const int parent = ParentOf(m_b, bone);
        if (parent >= 0)
            m_modelB[bone].setMul(m_modelB[parent], m_localB[bone]);
        else
            m_modelB[bone] = m_localB[bone];
    }

    // The local translation the source gives a locked bone; false (and the
    // translation unchanged) when the bone is free or there is no source.
    bool SourceTranslation(int bone, hkVector4f& translation) const
    {
        if (m_source == hkaSkeletonMapper::NO_CONSTRAINTS || !m_b.m_bones[bone].m_lockTranslation)
            return false;
        if (m_source == hkaSkeletonMapper::REFERENCE_POSE)
        {
            if (bone >= m_b.m_referencePose.getSize())
                return false;
            translation = m_b.m_referencePose[bone].m_translation;
            return true;
        }
        // The remaining source is the pose as it came in. It must be read from m_before, since the
        // parent's entry in m_modelB has been overwritten by now. A root's model translation is
        // already its local one.
        const int parent = ParentOf(m_b, bone);
        if (parent < 0)
        {
            translation = m_before[bone].m_translation;
            return true;
        }
        hkQsTransformf parentInverse, local;
        parentInverse.setInverse(m_before[parent]);
        local.setMul(parentInverse, m_before[bone]);
        translation = local.m_translation;
        return true;
    }

    // A locked bone's model translation from its source local translation.
    void Constrain(int bone)
    {
        hkVector4f translation;
        if (!SourceTranslation(bone, translation))
            return;
        // Uses the parent's new transform, so the bone keeps its source offset within the moved
        // parent. Its mapped rotation and scale stay as they are.
        const int parent = ParentOf(m_b, bone);
        if (parent >= 0)
            m_modelB[bone].m_translation.setTransformedPos(m_modelB[parent], translation);
        else
            m_modelB[bone].m_translation = translation;
    }

    const hkaSkeletonMapperData& m_data;
    const hkaSkeleton& m_b;
    const hkQsTransformf* m_poseA;
    const hkQsTransformf* m_localB;
    hkQsTransformf* m_modelB;
    hkaSkeletonMapper::ConstraintSource m_source;
    hkArray<hkQsTransformf> m_before; // B's model pose as it came in
    hkArray<hkUint8> m_role;          // by bone of B
    hkArray<int> m_mappingOf;         // by bone of B: its simple or chain mapping
};
} // namespace

// The arrays are indexed by bone: poseA must reach the mapped bones of A, and both B arrays need
// one transform for each bone of B. With a skeleton missing, the output is left unchanged.
void hkaSkeletonMapper::mapPose(const hkQsTransformf* poseAModelSpace, const hkQsTransformf* poseBLocalSpace,
                                hkQsTransformf* poseBModelSpaceInOut, ConstraintSource source) const
{
    if (!m_mapping.m_skeletonA || !m_mapping.m_skeletonB)
        return;
    CPoseMapping(m_mapping, poseAModelSpace, poseBLocalSpace, poseBModelSpaceInOut, source).Run();
}

hkResult hkaSkeletonMapper::mapPose(const hkaPose& poseA, hkaPose& poseBInOut, ConstraintSource source) const
{
    // Skeletons are compared by pointer, so an equal copy of a skeleton is refused. On failure
    // poseBInOut is not modified.
    if (!m_mapping.m_skeletonA || poseA.getSkeleton() != m_mapping.m_skeletonA ||
        poseBInOut.getSkeleton() != m_mapping.m_skeletonB)
        return HK_FAILURE;
    // The local pose is held as a copy, taken before write access to the model pose is requested
    // from the same object, so the mapping reads stable local transforms while it writes.
    const hkArray<hkQsTransformf> localB = poseBInOut.getSyncedPoseLocalSpace();
    hkArray<hkQsTransformf>& modelB = poseBInOut.accessSyncedPoseModelSpace();
    mapPose(poseA.getSyncedPoseModelSpace().begin(), localB.begin(), modelB.begin(), source);
    return HK_SUCCESS;
}
