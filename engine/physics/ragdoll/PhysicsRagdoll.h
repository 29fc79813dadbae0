#pragma once
// CPhysicsRagdoll: the physical body of a skinned mesh entity: kit rigid
// bodies joined by powered joints, cloned from the ragdoll of a physics
// resource (CHavokRes), with optimised inertias, and mapped to and from the
// entity's animation skeleton by the resource's two skeleton mappers. It is
// simulated in one or more pieces (CPhysicsSubRagdoll, slots by id); at
// creation the whole body is piece 0, keyframed. The ragdoll keeps the
// per-bone layer words, attachment records and body entity infos, answers
// the bone queries and passes the per-frame pose exchange to its pieces.
//
// Bones: ragdoll bones unless named otherwise. A bone mask is a 32-bit set
// with bit b for ragdoll bone b; bones 32 and above are left out of every
// mask (a resource with more is logged once when it loads). Sub-ragdoll ids
// are 8-bit, 255 meaning none, and stay below 32, the width of the free-slot
// mask: a piece that would need a 33rd slot is refused (255, logged).
// Bone 0 of a ragdoll linked to a parent stands for the parent's link bone.
//
// Lifetime: the ragdoll holds a reference on the resource and on its
// complete instance for its whole life; the mesh (its entity, time delta,
// world matrix and animation pose) is reached through the installed ragdoll
// host (PhysicsRagdollHost.h) and is not owned.
//
// Failure: a resource without a ragdoll logs "Failed to load %s" and leaves
// the ragdoll without pieces; every bone query then answers none (null, 0,
// -1, 255 or the empty box). Bones without a body answer the same.
// Threads: main thread only.

#include "core/base/DynArray.h"
#include "core/base/StaticArray.h"
#include "core/base/String.h"
#include "core/math/Box.h"
#include "core/math/Matrix.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "engine/physics/ragdoll/PhysicsSubRagdoll.h"
#include "engine/physics/PhysicsUserData.h"

#include <cstdint>

class CEntity;
class CEntitySkinnedMesh;
class CHavokRes;
class CPhysicsWorld;
class hkaPose;
class hkaRagdollInstance;
class hkaSkeleton;
class hkaSkeletonMapper;
class hkpConstraintInstance;
class hkpRigidBody;

// How a linked ragdoll joins its parent's collision system.
enum ERagdollMergeType
{
    RMT_SYSTEM_EXPAND = 1,
    RMT_SYSTEMS_ATTACHED = 2,
};

class CPhysicsRagdoll
{
public:
    static constexpr unsigned char NO_SUB_RAGDOLL = 255;
    // Slots the free-slot mask can mark; the ids of live pieces stay below.
    static constexpr unsigned MAX_SUB_RAGDOLLS = 32;
    // Bones a mask can hold.
    static constexpr int MASK_BONES = 32;
    // The most animation bones a bone list holds.
    static constexpr uint32_t MAX_BONE_LIST = 114;
    using TBoneList = TStaticArray<int, MAX_BONE_LIST>;
    // The bone's bit in a bone mask; 0 for a bone no mask holds.
    static constexpr uint32_t BoneBit(int bone) { return bone >= 0 && bone < MASK_BONES ? 1u << bone : 0u; }

    // The split-off copy of a bone's body, jointed to its parent's body.
    struct SAttachment
    {
        hkpRigidBody* m_body = nullptr;
        hkpConstraintInstance* m_constraint = nullptr;
        CPhysicsEntityInfo m_entityInfo;
    };

    // A chain constraint along a run of bones, with the bones' mask.
    struct SChain
    {
        hkpConstraintInstance* m_chain = nullptr;
        uint32_t m_bones = 0;
    };

    // Clones the resource's ragdoll with powered joints (motors off),
    // optimises the inertias, takes a system group, fills the body entity
    // infos and the layer words and creates piece 0, keyframed.
    CPhysicsRagdoll(CHavokRes* resource, const hkaSkeleton* animationSkeleton, CEntitySkinnedMesh* mesh);
    // Destroys every live piece, releases chains, the complete instance and
    // the resource reference.
    ~CPhysicsRagdoll();
    CPhysicsRagdoll(const CPhysicsRagdoll&) = delete;
    CPhysicsRagdoll& operator=(const CPhysicsRagdoll&) = delete;

    // --- Slots ---
    // The lowest free slot, else a new one; 255 (logged) when all 32 ids
    // are taken.
    unsigned char GetNewPart();
    // Null for an id beyond the slots.
    CPhysicsSubRagdoll* GetSubRagdoll(unsigned id);
    const CPhysicsSubRagdoll* GetSubRagdoll(unsigned id) const;
    // The slot index; 255 for a piece of another ragdoll.
    unsigned char GetSubRagdollId(const CPhysicsSubRagdoll* subRagdoll) const;
    // Moves piece from to slot to (swapping when to is used); refused
    // (logged) for a slot of 32 or above.
    void SetSubRagdollId(unsigned char from, unsigned char to);
    unsigned GetSubRagdollCount() const { return m_subRagdolls.Count(); }
    int GetLiveSubRagdollCount() const { return m_liveSubRagdolls; }
    uint32_t GetFreeSlots() const { return m_freeSlots; }

    void DestroySubRagdoll(unsigned char id);
    void AttachSubRagdoll(unsigned char id);
    void DetachSubRagdoll(unsigned char id);
    void Reinitialize(unsigned char id);
    void SetSubRagdollSystem(unsigned char id, unsigned group);
    // The piece's type is not ST_KEYFRAMED; false for an unknown id.
    bool IsDynamic(unsigned char id) const;
    // Every body of the complete instance.
    void Activate();
    void Deactivate();

    // --- Pose exchange (the skinned mesh's ticks) ---
    // time: this frame's simulated time; weight: the mesh's blend-out weight.
    void PrePhysicsTick(float time, float weight, const hkaPose* pose, const Matrix& world, unsigned char id);
    void MapRagdollToAnimPose(hkaPose* pose, const Matrix& world, unsigned char id);
    void MapAnimToRagdollPose(hkaPose* pose, const Matrix& world, unsigned char id);

    // --- Bone queries ---
    CPhysicsEntityInfo* GetEntityInfoForBone(int bone);
    hkpRigidBody* GetRigidBodyForRagdollBone(int bone);
    // The ragdoll bone of the nearest mapped animation bone up the chain; 0
    // when none maps.
    int GetRagdollBoneForAnimBone(int animBone) const;
    void GetAnimBonesForRagdollBone(int bone, TBoneList& out) const;
    // The bone's children in index order, then its parent.
    void GetNeighboringRagdollBones(int bone, TBoneList& out);
    hkpRigidBody* GetRigidBodyForAnimBone(int animBone);
    hkpConstraintInstance* GetConstraintForBone(int bone);
    unsigned char GetSubRagdollIdForBone(int bone) const;
    hkaRagdollInstance* GetRagdollInstanceForBone(int bone);
    const hkaRagdollInstance* GetRagdollInstanceForBone(int bone) const;
    unsigned char GetSubRagdollIdForRigidBody(const hkpRigidBody* body) const;
    hkaRagdollInstance* GetRagdollInstanceForRigidBody(const hkpRigidBody* body);
    const hkaRagdollInstance* GetRagdollInstanceForRigidBody(const hkpRigidBody* body) const;
    static uint32_t GetBonesMask(const hkaRagdollInstance* instance);
    Vec3 GetCenterOfMass() const;
    Vec3 GetLocalCenterOfMass() const;
    Vec3 GetCenterOfMass(int bone) const;
    Quaternion GetRotationOfBone(int bone) const;
    Box GetBBoxOfBone(int bone) const;
    int GetRootBone(int bone) const;
    int GetParentBone(int bone) const;
    int GetAnimParentBone(short animBone) const;
    String GetBoneName(int bone) const;
    short GetBoneByName(const String& name) const;
    static int GetDistanceBetweenBones(const hkaRagdollInstance* instance, int a, int b);
    // The index of the joint that hangs the bone's body on its parent in the
    // instance (constraint k - 1 for body k); -1 for none.
    static int JointIndexOfBone(const hkaRagdollInstance* instance, int bone);
    float GetBoneMass(int bone) const;
    void SetBoneTranslationLocked(unsigned bone, bool locked);
    float GetRootBoneVelocity() const;
    bool IsUnderPenetrationControl(int bone);

    // --- Splitting (PhysicsRagdollSplit.cpp) ---
    // Cuts the piece at the bone: the bone's subtree becomes a new free
    // piece (ST_RAGDOLL, no mesh yet), the rest stays in the piece. With an
    // attachment, a copy of the cut bone's body stays jointed to its parent
    // as the stump. Answers the new piece's id; 255 when nothing was split
    // (bone 0, a bone the piece does not hold as a body with user data, or
    // no free slot). Chains through the bone are broken first either way.
    unsigned char SplitRagdollAtBone(unsigned char id, int bone, bool withAttachment);
    // Cuts out the segment from bone down to reattachedBone's parent as a
    // new free piece; reattachedBone's subtree stays jointed to the rest
    // through a copy of bone's body. Answers the middle piece's id or 255,
    // as SplitRagdollAtBone.
    unsigned char SplitRagdollAtMiddle(unsigned char id, int bone, int reattachedBone);
    // Two new instances over the instance's skeleton, bodies and joints:
    // lower holds the bone and its descendants, upper the other bones.
    // Each body keeps its joint to its parent except the part roots' and,
    // with dropCutJoint, the bone's. False (nothing made) when the bone has
    // no body or its body no user data; on success the caller holds one
    // reference on each.
    static bool SplitRagdollInstanceShallow(const hkaRagdollInstance* instance, int bone, hkaRagdollInstance*& upper,
                                            hkaRagdollInstance*& lower, bool dropCutJoint);
    // Undoes every chain through the bone, last first: the chain leaves the
    // world and the ragdoll, the chain's joints get their powered form back.
    // The flag is not read.
    void BreakChainsAtBone(int bone, bool = false);
    // Of the attachment mask (limited to the ragdoll's attachments), the
    // attachments whose bone's parent has no body in keptPart move from
    // mask to moved.
    void SplitAttachments(const hkaRagdollInstance* keptPart, uint32_t& mask, uint32_t& moved) const;
    // A new free piece from the info in a new slot, with its own system
    // group; the info's instance reference is released. 255 (the reference
    // released all the same) when no slot is free.
    unsigned char CreateNewPartAndRemoveReference(CSubRagdollInfo& info);
    // One more than the largest sub-system id among the bodies of the live
    // pieces; 0 without bodies.
    int FindFreeSubSystem() const;

    // --- Links, chains and constraints (PhysicsRagdollLinks.cpp) ---
    // Hangs the child ragdoll by its root on the parent's bone: the bone's
    // body takes the child root body's place in the child's joints. False
    // (logged, nothing changed) for a child already linked, a name other
    // than the child's root bone, a bone the parent does not have or that
    // has no body, and a merge type other than RMT_SYSTEM_EXPAND and
    // RMT_SYSTEMS_ATTACHED.
    static bool CreateLink(CPhysicsRagdoll* parent, CPhysicsRagdoll* child, const char* boneName, int mergeType);
    // Unhangs the child: its own root body comes back where the parent's
    // bone body is, with its velocities; false when it is not linked.
    static bool BreakLink(CPhysicsRagdoll* child);
    // One ball-socket chain along the bones from the first down to the
    // second (three bones at least, one piece); the joints along it keep
    // only their limits. Problems are logged and change nothing.
    void CreateChain(const char* firstBoneName, const char* secondBoneName);
    // Pins the bone's body to the entity's physics body by a limited hinge
    // about the axis through the pivot (world space), turning half a circle
    // to one side; the axis is normalised in place when not near zero. The
    // float is not read. Answers 1; a bone without a body and an entity that
    // is not a static mesh with a physics object are refused (logged, 0).
    int CreateConstrain(int bone, CEntity* entity, Vec3& pivot, Vec3& axis, float);

    // --- Attachments (used by the pieces) ---
    // Adds the attachment bodies and joints of mask ∩ attachments; answers
    // that set.
    uint32_t AttachAttachments(CPhysicsWorld* world, uint32_t mask);
    void DetachAttachments(CPhysicsWorld* world, uint32_t mask);
    // Releases the attachment bodies and joints of mask ∩ attachments and
    // clears their bits.
    void DestroyAttachments(uint32_t mask);

    // --- Fields the pieces read ---
    hkaRagdollInstance* GetCompleteInstance() const { return m_completeInstance; }
    const hkaSkeleton* GetRagdollSkeleton() const { return m_ragdollSkeleton; }
    const hkaSkeleton* GetAnimationSkeleton() const { return m_animationSkeleton; }
    const hkaSkeletonMapper* GetAnimToRagdollMapper() const { return m_animToRagdollMapper; }
    const hkaSkeletonMapper* GetRagdollToAnimMapper() const { return m_ragdollToAnimMapper; }
    CHavokRes* GetResource() const { return m_resource; }
    uint16_t GetLayerWord(int bone) const;
    void SetLayerWord(int bone, uint16_t word);
    // Null for a bone outside the records.
    SAttachment* GetAttachmentRecord(int bone);
    const SAttachment* GetAttachmentRecord(int bone) const;
    uint32_t GetAttachments() const { return m_attachments; }
    uint32_t GetSplitOffBones() const { return m_splitOffBones; }
    // Bit n set: bone n is disabled (left out of the skeleton's debug lines).
    uint32_t GetDisabledBones() const { return m_disabledBones; }
    void SetDisabledBones(uint32_t mask) { m_disabledBones = mask; }
    CPhysicsRagdoll* GetParentRagdoll() const { return m_parentRagdoll; }
    short GetLinkBone() const { return m_linkBone; }
    uint32_t GetLinkType() const { return m_linkType; }
    const TDynArray<CPhysicsRagdoll*>& GetLinkedRagdolls() const { return m_linkedRagdolls; }
    const TDynArray<SChain>& GetChains() const { return m_chains; }
    const TDynArray<CPhysicsEntityInfo>& GetBodyEntityInfos() const { return m_bodyEntityInfos; }

    // The ragdoll that owns the bone after link resolution, and the bone
    // there: bone 0 of a linked ragdoll becomes the parent's link bone.
    const CPhysicsRagdoll* ResolveBone(int& bone) const;
    // The bone's body in the complete instance after link resolution.
    hkpRigidBody* GetBodyOfBone(int bone) const;

private:
    // Marks the slot free; ids of 32 or above are never marked.
    void MarkSlotFree(unsigned id);
    // The chains whose bones lie in the piece's bone mask but not in its
    // attachment mask.
    bool ChainBelongsTo(const SChain& chain, const CPhysicsSubRagdoll& piece) const;
    // Breaks the links of the children hanging on a bone of the piece, last
    // first.
    void BreakLinksOnPiece(unsigned char id);
    // A slot is free or can still be added.
    bool CanMakeNewPart() const;
    // The record of the piece cut off the given one.
    CSubRagdollInfo MakePartInfo(const CPhysicsSubRagdoll& piece, hkaRagdollInstance* part, uint32_t attachments,
                                 bool keepPin) const;
    // The bone's attachment record over a copy of the original body, which
    // then reports the record's entity info.
    void FillAttachmentRecord(int bone, hkpRigidBody* copy, hkpConstraintInstance* joint, const hkpRigidBody* original);
    // Gives the body the filter word, through the world's filter when there
    // is one.
    static void SetBodyFilter(hkpRigidBody* body, uint32_t word);
    // Removes the body from rolling tracking and clears its user data.
    static void ReleaseBodyUserData(hkpRigidBody* body);

    // Fields in this order.
    hkaRagdollInstance* m_completeInstance = nullptr;
    const hkaSkeleton* m_ragdollSkeleton = nullptr;
    const hkaSkeleton* m_animationSkeleton = nullptr;
    const hkaSkeletonMapper* m_animToRagdollMapper = nullptr;
    const hkaSkeletonMapper* m_ragdollToAnimMapper = nullptr;
    CHavokRes* m_resource = nullptr;
    int m_liveSubRagdolls = 0;
    TDynArray<CPhysicsSubRagdoll> m_subRagdolls;
    uint32_t m_freeSlots = 0;
    TDynArray<SAttachment> m_attachmentRecords;
    TDynArray<uint16_t> m_layerWords;
    TDynArray<CPhysicsEntityInfo> m_bodyEntityInfos;
    uint32_t m_attachments = 0;
    uint32_t m_splitOffBones = 0;
    CPhysicsRagdoll* m_parentRagdoll = nullptr;
    short m_linkBone = -1;
    uint32_t m_linkType = 0;
    TDynArray<CPhysicsRagdoll*> m_linkedRagdolls;
    TDynArray<SChain> m_chains;
    uint32_t m_disabledBones = 0;
};
