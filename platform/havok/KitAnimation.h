#pragma once
// The animation kit's data types that ragdolls, the physics resource and the
// skeletal animation share: bones and skeletons, poses over a skeleton, and
// the skeleton mappers that pair the bones of two skeletons. Kit files carry
// skeletons and mappers (platform/havok/KitFile.h).
//
// A skeleton lists its bones in an order where every parent comes before its
// children (parent index -1 for a root); the kit file reader refuses any
// other. The pose reads the skeleton it was made over, which must outlive it.
// A mapper holds references on its two skeletons. Ragdoll instances are in
// platform/havok/KitRagdollInstance.h.
//
// Threads: one object belongs to one thread at a time; a skeleton that no one
// changes may be read from several.

#include "platform/havok/KitArray.h"
#include "platform/havok/KitBase.h"
#include "platform/havok/KitClass.h"
#include "platform/havok/KitMath.h"
#include "platform/havok/KitRagdollInstance.h"
#include "platform/havok/KitString.h"

struct hkaBone
{
    hkStringPtr m_name;
    // Sampling keeps the bone's translation at its reference value.
    hkBool m_lockTranslation = false;
};

class hkaSkeleton : public hkReferencedObject
{
public:
    // A frame of reference attached to a bone (a named point on it).
    struct LocalFrameOnBone
    {
        hkStringPtr m_name;
        hkTransformf m_localFrame;
        hkInt16 m_boneIndex = -1;
    };

    static const hkClass& staticClass();

    hkStringPtr m_name;
    hkArray<hkInt16> m_parentIndices;        // by bone
    hkArray<hkaBone> m_bones;                // by bone
    hkArray<hkQsTransformf> m_referencePose; // by bone, local space
    hkArray<hkReal> m_referenceFloats;       // by float slot
    hkArray<hkStringPtr> m_floatSlots;       // by float slot
    hkArray<LocalFrameOnBone> m_localFrames;
};

struct hkaSkeletonUtils
{
    // Marks the bones' translations as locked for sampling (they keep their
    // reference values); with exceptRoots, bones without a parent are left
    // as they are.
    static void lockTranslations(hkaSkeleton& skeleton, hkBool exceptRoots = true);
};

// A pose over a skeleton: every bone's local-space transform (relative to its
// parent) and its model-space transform, computed from the local ones along
// the parent chain when asked for and kept until a local transform changes.
class hkaPose
{
public:
    HK_DECLARE_KIT_ALLOCATOR();

    // Starts at the skeleton's reference pose.
    explicit hkaPose(const hkaSkeleton* skeleton);

    const hkaSkeleton* getSkeleton() const { return m_skeleton; }

    void setToReferencePose();
    // Takes one local transform per bone; an array of another size changes
    // nothing and returns HK_FAILURE.
    hkResult setPoseLocalSpace(const hkArray<hkQsTransformf>& pose);

    const hkArray<hkQsTransformf>& getSyncedPoseLocalSpace() const { return m_local; }
    // Every bone's model-space transform, brought up to date.
    const hkArray<hkQsTransformf>& getSyncedPoseModelSpace() const;

    const hkQsTransformf& getBoneLocalSpace(int bone) const { return m_local[bone]; }
    // The bone's model-space transform, computed (with its ancestors') when
    // it is out of date.
    const hkQsTransformf& calculateBoneModelSpace(int bone) const;

private:
    void markAllModelDirty() const;
    int parentOf(int bone) const;
    // The bone's model transform from its parent's, which is up to date.
    void updateModelFromParent(int bone) const;

    const hkaSkeleton* m_skeleton;
    hkArray<hkQsTransformf> m_local;
    mutable hkArray<hkQsTransformf> m_model;
    mutable hkArray<hkUint8> m_modelDirty; // by bone: 1 when m_model is out of date
};

// What a skeleton mapper pairs: simple mappings (one bone of skeleton A to
// one of skeleton B with a fixed transform between them), chain mappings
// (a chain of A to a chain of B) and the bones of B that nothing maps.
struct hkaSkeletonMapperData
{
    enum MappingType
    {
        HK_RAGDOLL_MAPPING = 0,
        HK_RETARGETING_MAPPING = 1
    };

    struct SimpleMapping
    {
        hkInt16 m_boneA = -1;
        hkInt16 m_boneB = -1;
        hkQsTransformf m_aFromBTransform;
    };

    struct ChainMapping
    {
        hkInt16 m_startBoneA = -1;
        hkInt16 m_endBoneA = -1;
        hkInt16 m_startBoneB = -1;
        hkInt16 m_endBoneB = -1;
        hkQsTransformf m_startAFromBTransform;
        hkQsTransformf m_endAFromBTransform;
    };

    const hkaSkeleton* m_skeletonA = nullptr;
    const hkaSkeleton* m_skeletonB = nullptr;
    hkArray<SimpleMapping> m_simpleMappings;
    hkArray<ChainMapping> m_chainMappings;
    hkArray<hkInt16> m_unmappedBones; // bones of skeleton B
    hkBool m_keepUnmappedLocal = false;
    MappingType m_mappingType = HK_RAGDOLL_MAPPING;
};

class hkaSkeletonMapper : public hkReferencedObject
{
public:
    static const hkClass& staticClass();

    // Takes references on the data's skeletons (null ones are skipped).
    explicit hkaSkeletonMapper(const hkaSkeletonMapperData& mapping);
    ~hkaSkeletonMapper() override;
    hkaSkeletonMapper(const hkaSkeletonMapper&) = delete;
    hkaSkeletonMapper& operator=(const hkaSkeletonMapper&) = delete;

    // The skeletons stay those given at construction.
    hkaSkeletonMapperData m_mapping;

private:
    const hkaSkeleton* m_heldA;
    const hkaSkeleton* m_heldB;
};
