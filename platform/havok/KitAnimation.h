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

// Skeleton helpers over whole poses and single bones. Pose arrays hold one
// transform per bone of the skeleton (the caller's to size). A parent that
// does not come before its bone counts as no parent, as in hkaPose.
struct hkaSkeletonUtils
{
    // Marks the bones' translations as locked for sampling (they keep their
    // reference values); with exceptRoots, bones without a parent are left
    // as they are.
    static void lockTranslations(hkaSkeleton& skeleton, hkBool exceptRoots = true);

    // The first bone of that name (exact, case counts); -1 when none or for
    // a null name.
    static hkInt16 findBoneWithName(const hkaSkeleton& skeleton, const char* name);

    // The product of the local scales from the root down to the bone.
    static void getModelSpaceScale(const hkaSkeleton& skeleton, const hkQsTransformf* poseLocal, int bone,
                                   hkVector4f& scaleOut);

    // One bone's model-space transform from a local pose, along its parents.
    static void transformLocalBoneToModelBone(int bone, const hkQsTransformf* poseLocal, const hkaSkeleton& skeleton,
                                              hkQsTransformf& boneModelOut);
    // Whole poses between the spaces; in and out must not overlap.
    static void transformLocalPoseToModelPose(int numBones, const hkInt16* parentIndices,
                                              const hkQsTransformf* poseLocal, hkQsTransformf* poseModelOut);
    static void transformModelPoseToLocalPose(int numBones, const hkInt16* parentIndices,
                                              const hkQsTransformf* poseModel, hkQsTransformf* poseLocalOut);

    // Appends every bone below the bone (children, their children, ...) in
    // bone order; with includeSelf the bone itself first. Nothing for a
    // bone out of range.
    static void getDescendants(const hkaSkeleton& skeleton, int bone, hkArray<hkInt16>& descendantsOut,
                               hkBool includeSelf = false);

    // The bones from start down to end along the parents, start first, into
    // chainOut (cleared first); HK_FAILURE (chainOut empty) when end is not
    // start or below it, or either is out of range.
    static hkResult getBoneChain(const hkaSkeleton& skeleton, hkInt16 start, hkInt16 end, hkArray<hkInt16>& chainOut);
};

// A pose over a skeleton: every bone's local-space transform (relative to its
// parent) and its model-space transform. Either space may be the one last
// written; the other is computed from it when read and kept until a write
// makes it stale. Per bone at most one of the two is out of date (its flag
// below); the parent chain links them: model = parent's model * local.
//
// Writes in model space:
// - setPoseModelSpace, accessSyncedPoseModelSpace and
//   accessUnsyncedPoseModelSpace make the model space the truth for every
//   bone (every local transform out of date). The unsynced access returns
//   the model array as it is, stale where it was out of date: the caller
//   writes every bone.
// - setBoneModelSpace / accessBoneModelSpace with PROPAGATE move the bone's
//   descendants with it (they keep their local transforms); with
//   DONT_PROPAGATE the descendants keep their model transforms (the bone's
//   children's local transforms become out of date).
// Writes in local space (setPoseLocalSpace, accessSyncedPoseLocalSpace,
// setBoneLocalSpace) keep the local transforms and move the descendants.
// accessUnsyncedPoseLocalSpace returns the local array as it is (stale where
// the model space was the truth): the caller writes every bone, and every
// model transform then counts as out of date.
//
// The pose also holds one value per float slot of the skeleton (the
// reference floats in the reference pose; slots without one read 0).
//
// Failure: a bone index out of range is the caller's fault (unchecked); an
// array of the wrong size is refused as documented.
class hkaPose
{
public:
    HK_DECLARE_KIT_ALLOCATOR();

    enum PoseSpace
    {
        MODEL_SPACE = 0,
        LOCAL_SPACE = 1
    };

    enum PropagateOrNot
    {
        DONT_PROPAGATE = 0,
        PROPAGATE = 1
    };

    // Per-bone flags of getBoneFlags.
    enum
    {
        F_BONE_LOCAL_DIRTY = 0x1,
        F_BONE_MODEL_DIRTY = 0x2
    };

    // Starts at the skeleton's reference pose.
    explicit hkaPose(const hkaSkeleton* skeleton);
    // Starts from the transforms in the given space; an array of another
    // size than the skeleton's bones gives the reference pose.
    hkaPose(PoseSpace space, const hkaSkeleton* skeleton, const hkArray<hkQsTransformf>& pose);

    const hkaSkeleton* getSkeleton() const { return m_skeleton; }

    void setToReferencePose();
    // Take one transform per bone; an array of another size changes nothing
    // and returns HK_FAILURE.
    hkResult setPoseLocalSpace(const hkArray<hkQsTransformf>& pose);
    hkResult setPoseModelSpace(const hkArray<hkQsTransformf>& pose);

    // Every bone's transform in that space, brought up to date.
    const hkArray<hkQsTransformf>& getSyncedPoseLocalSpace() const;
    const hkArray<hkQsTransformf>& getSyncedPoseModelSpace() const;
    // For writing: up to date, then the other space counts as stale.
    hkArray<hkQsTransformf>& accessSyncedPoseLocalSpace();
    hkArray<hkQsTransformf>& accessSyncedPoseModelSpace();
    // For writing every bone: not brought up to date first.
    hkArray<hkQsTransformf>& accessUnsyncedPoseModelSpace();
    hkArray<hkQsTransformf>& accessUnsyncedPoseLocalSpace();

    // By float slot of the skeleton.
    hkArray<hkReal>& getFloatSlotValues() { return m_floatSlotValues; }
    const hkArray<hkReal>& getFloatSlotValues() const { return m_floatSlotValues; }

    // Bring every bone's transform of that space up to date.
    void syncLocalSpace() const;
    void syncModelSpace() const;

    // One bone, brought up to date (with what it needs of its ancestors).
    const hkQsTransformf& getBoneLocalSpace(int bone) const;
    const hkQsTransformf& getBoneModelSpace(int bone) const { return calculateBoneModelSpace(bone); }
    const hkQsTransformf& calculateBoneModelSpace(int bone) const;

    void setBoneLocalSpace(int bone, const hkQsTransformf& local);
    void setBoneModelSpace(int bone, const hkQsTransformf& model, PropagateOrNot propagate);
    // The bone's model transform, up to date, for writing; the flags change
    // as setBoneModelSpace's.
    hkQsTransformf& accessBoneModelSpace(int bone, PropagateOrNot propagate);

    // F_BONE_LOCAL_DIRTY / F_BONE_MODEL_DIRTY of the bone.
    hkUint8 getBoneFlags(int bone) const { return m_flags[bone]; }

private:
    int parentOf(int bone) const;
    void setAllFlags(hkUint8 flags) const;
    // The bone's local transform from its model one and its parent's.
    void updateLocalFromModel(int bone) const;
    // The bone's model transform from its local one and its parent's.
    void updateModelFromParent(int bone) const;
    // Before a write to the bone that moves its descendants: their local
    // transforms up to date, their model ones stale.
    void makeDescendantsLocal(int bone);
    // Before a write to the bone that keeps its descendants in place: its
    // children's model transforms up to date, their local ones stale.
    void makeChildrenModel(int bone);

    const hkaSkeleton* m_skeleton;
    mutable hkArray<hkQsTransformf> m_local;
    mutable hkArray<hkQsTransformf> m_model;
    mutable hkArray<hkUint8> m_flags;  // by bone: at most one of the two dirty bits
    hkArray<hkReal> m_floatSlotValues; // by float slot
};

// What a skeleton mapper pairs: simple mappings (one bone of skeleton A to
// one of skeleton B with a fixed transform between them), chain mappings
// (a chain of A to a chain of B: each start bone is an ancestor of its end
// bone) and the bones of B that nothing maps (as the file lists them; the
// mapper itself goes by the mappings).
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

    // Where the locked translations of B's bones come from after a mapping.
    enum ConstraintSource
    {
        NO_CONSTRAINTS = 0,
        REFERENCE_POSE = 1,
        CURRENT_POSE = 2
    };

    // Maps a model-space pose of skeleton A into skeleton B. Every array
    // holds one transform per bone of its skeleton. Bone by bone of B, in
    // bone order:
    // - a simple mapping: B's model = A's model * aFromB;
    // - a chain mapping: the chain's start as a simple mapping with
    //   startAFromB; the bones after it keep their local transforms (from
    //   poseBLocalSpace) and the start turns by the least rotation that
    //   points the chain's end at A's end * endAFromB; the end takes that
    //   target's rotation and scale where the chain puts it (B's bone
    //   lengths stay; the chain does not stretch);
    // - an unmapped bone (no mapping names it): with m_keepUnmappedLocal,
    //   its parent's new model * its transform in poseBLocalSpace; without,
    //   its model transform as poseBModelSpaceInOut held it.
    // Then the source: for a bone of B whose translation is locked
    // (hkaBone::m_lockTranslation) the local translation is put back to
    // B's reference pose (REFERENCE_POSE) or to the local translation the
    // bone had in poseBModelSpaceInOut before the call (CURRENT_POSE), and
    // its model translation follows (its model rotation and scale stay).
    // NO_CONSTRAINTS changes nothing. So B keeps the lengths of its locked
    // bones whatever A's proportions are.
    // Both mapping types map this way. Mappings that name a bone outside
    // their skeleton are skipped.
    void mapPose(const hkQsTransformf* poseAModelSpace, const hkQsTransformf* poseBLocalSpace,
                 hkQsTransformf* poseBModelSpaceInOut, ConstraintSource source) const;
    // The same between poses: poseB's synced local space gives the
    // unmapped values and its model space is written (its local space then
    // out of date). Poses over other skeletons than the mapper's give
    // HK_FAILURE and change nothing.
    hkResult mapPose(const hkaPose& poseA, hkaPose& poseBInOut, ConstraintSource source) const;

    // The skeletons stay those given at construction.
    hkaSkeletonMapperData m_mapping;

private:
    const hkaSkeleton* m_heldA;
    const hkaSkeleton* m_heldB;
};
