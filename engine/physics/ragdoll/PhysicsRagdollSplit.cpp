// Cutting a ragdoll's piece at a bone or around a middle segment, the new
// free piece that takes the cut-off bones, and the attachment records the
// cuts leave: copies of a cut bone's body jointed to the remaining piece.
#include "engine/physics/ragdoll/PhysicsRagdoll.h"

#include "engine/physics/PhysicsCollisionFilter.h"
#include "engine/physics/PhysicsContactListener.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsWorld.h"
#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitConstraints.h"
#include "platform/havok/KitRagdollInstance.h"
#include "platform/havok/KitSkeletonParents.h"

namespace
{
// Lets the filter unpack the word, so the position of the sub-system id inside it stays known to
// the filter alone.
uint32_t SubSystemOf(uint32_t word)
{
    CPhysicsCollisionFilter::SUpdateParams params;
    CPhysicsCollisionFilter::GetFilterParamsFromFilterInfo(word, params);
    return params.m_subSystemId;
}

// The attachment record's entity info for a copy of the body: the same
// owner, kind and bone, nothing else.
CPhysicsEntityInfo CopyEntityInfo(const hkpRigidBody* body)
{
    CPhysicsEntityInfo copy;
    // A body without entity info yields a default-built record, so the copy still has a record to
    // point at.
    if (const CPhysicsEntityInfo* info = CPhysicsEntityInfo::FromWorldObject(body))
    {
        copy.m_owner = info->m_owner;
        copy.m_ownerKind = info->m_ownerKind;
        copy.m_partId = info->m_partId;
    }
    return copy;
}
} // namespace

// The joint that hangs the bone's body on its parent; null for none.
static hkpConstraintInstance* JointOfBone(const hkaRagdollInstance* instance, int bone)
{
    // A negative index means the bone has no joint, as for a piece's root body.
    const int index = CPhysicsRagdoll::JointIndexOfBone(instance, bone);
    return index >= 0 ? instance->getConstraintArray()[index] : nullptr;
}

// Sorts the bodies and joints of an instance into two new instances without cloning any of them or
// touching the world. The lower part takes the bone and its descendants, the upper part the rest.
// Both results carry a creation reference that the caller has to release or hand on. On false,
// neither output is written.
bool CPhysicsRagdoll::SplitRagdollInstanceShallow(const hkaRagdollInstance* instance, int bone,
                                                  hkaRagdollInstance*& upper, hkaRagdollInstance*& lower,
                                                  bool dropCutJoint)
{
    const hkpRigidBody* cut = instance ? instance->getRigidBodyOfBone(bone) : nullptr;
    // A null instance, a bone without a body and a body without user data are all refused here,
    // before anything is allocated.
    if (!cut || cut->getUserData() == 0)
        return false;
    const hkaSkeleton& skeleton = *instance->getSkeleton();
    const hkArray<int>& map = instance->getBoneToRigidBodyMap();
    const hkArray<hkpRigidBody*>& bodies = instance->getRigidBodyArray();
    const hkArray<hkpConstraintInstance*>& joints = instance->getConstraintArray();
    const int bones = map.getSize();

    // The root is the first bone that has a body. It hangs on nothing, so it has no joint to
    // collect.
    int root = 0;
    while (root < bones && map[root] < 0)
        ++root;
    hkArray<hkInt16> below;
    // The last argument includes the bone itself; otherwise its body would stay in the upper part.
    hkaSkeletonUtils::getDescendants(skeleton, bone, below, true);
    hkArray<hkUint8> marked;
    marked.setSize(bones, 0);
    for (hkInt16 b : below)
    {
        // The skeleton can list more bones than the map covers, and marked has just the map's
        // size.
        if (b < bones)
            marked[b] = 1;
    }

    auto build = [&](hkUint8 part)
    {
        hkArray<hkpRigidBody*> partBodies;
        hkArray<hkpConstraintInstance*> partJoints;
        hkArray<int> partMap;
        // Both maps keep the full bone count, with -1 for bones of the other part, so bone numbers
        // mean the same in either instance.
        partMap.setSize(bones, -1);
        for (int b = 0; b < bones; ++b)
        {
            const int k = map[b];
            if (marked[b] != part || k < 0)
                continue;
            partMap[b] = partBodies.getSize();
            partBodies.pushBack(bodies[k]);
            // Body k hangs on joint k - 1, since body 0 is the root. With bodies 0 to 3 in a chain
            // cut at bone 2, the upper part gets bodies 0 and 1 with joint 0, the lower part
            // bodies 2 and 3 with joint 2. Joint 1 goes to neither when dropCutJoint is set, so in
            // both parts body k still matches joint k - 1.
            if (b != root && !(dropCutJoint && b == bone) && k >= 1 && k - 1 < joints.getSize())
                partJoints.pushBack(joints[k - 1]);
        }
        return new hkaRagdollInstance(partBodies, partJoints, &skeleton, partMap);
    };
    upper = build(0);
    lower = build(1);
    return true;
}

// An attachment stays with the kept part if that part has a body for the parent of the
// attachment's bone; otherwise its bit goes from mask to moved. Bits of mask that aren't in
// m_attachments are left as they are.
void CPhysicsRagdoll::SplitAttachments(const hkaRagdollInstance* keptPart, uint32_t& mask, uint32_t& moved) const
{
    const uint32_t candidates = mask & m_attachments;
    for (int bone = 0; bone < MASK_BONES; ++bone)
    {
        if (!(candidates & BoneBit(bone)))
            continue;
        const int parent = m_ragdollSkeleton ? KitSkeleton::ParentOf(*m_ragdollSkeleton, bone) : -1;
        if (!keptPart->getRigidBodyOfBone(parent))
        {
            mask &= ~BoneBit(bone);
            moved |= BoneBit(bone);
        }
    }
}

// Asked before a split changes joints or bodies, so that a cut isn't begun without a slot for its
// new piece.
bool CPhysicsRagdoll::CanMakeNewPart() const { return m_freeSlots != 0 || m_subRagdolls.Count() < MAX_SUB_RAGDOLLS; }

// Takes over the caller's reference to the instance. Create adds the piece's own, so the caller's
// is dropped whether or not a slot was found, and the pointer in info is cleared with it.
unsigned char CPhysicsRagdoll::CreateNewPartAndRemoveReference(CSubRagdollInfo& info)
{
    const unsigned char id = GetNewPart();
    if (id != NO_SUB_RAGDOLL)
    {
        m_subRagdolls[id].Create(info, CPhysicsSubRagdoll::ST_RAGDOLL);
        ++m_liveSubRagdolls;
    }
    if (info.m_ragdollInstance)
        info.m_ragdollInstance->removeReference();
    info.m_ragdollInstance = nullptr;
    if (id != NO_SUB_RAGDOLL)
    {
        CPhysicsCollisionFilter* filter = GPhysicsWorld->m_collisionFilter;
        // The counter moves on with each use, so the next piece to ask gets a different system
        // group. Without a filter the group is 0.
        SetSubRagdollSystem(id, filter ? filter->m_nextSystemGroup++ : 0u);
    }
    return id;
}

// Gives one more than the highest sub-system id in use among the pieces' bodies, and doesn't look
// for gaps: ids 0 and 3 give 4, and no bodies give 0.
int CPhysicsRagdoll::FindFreeSubSystem() const
{
    int free = 0;
    for (const CPhysicsSubRagdoll& piece : m_subRagdolls)
    {
        if (piece.GetType() == CPhysicsSubRagdoll::ST_UNSET || !piece.GetRagdollInstance())
            continue;
        for (const hkpRigidBody* body : piece.GetRagdollInstance()->getRigidBodyArray())
        {
            const int id = int(SubSystemOf(body->getCollisionFilterInfo()));
            if (id + 1 > free)
                free = id + 1;
        }
    }
    return free;
}

// The new piece's record: the lower part with the old piece's pose, place,
// slow motion and mass, no mesh yet; taken before the old piece changes.
CSubRagdollInfo CPhysicsRagdoll::MakePartInfo(const CPhysicsSubRagdoll& piece, hkaRagdollInstance* part,
                                              uint32_t attachments, bool keepPin) const
{
    CSubRagdollInfo info;
    info.m_ragdollInstance = part;
    // Just the pointer is taken. Create reads the pose after SetPhysics has run on the old piece,
    // which works because SetPhysics leaves the pose alone.
    info.m_pose = piece.GetPose();
    info.m_worldTransform = piece.GetWorldTransform();
    info.m_attachmentMask = attachments;
    // The pin belongs to one side: -1 here when the old piece keeps it, else the old piece's
    // pinned bone.
    info.m_pinnedBone = keepPin ? -1 : piece.GetPinnedBone();
    info.m_slowMotionA = piece.GetSlowMotionA();
    info.m_slowMotionB = piece.GetSlowMotionB();
    info.m_massMultiplier = piece.GetMassMultiplier();
    return info;
}

// The copy's user data points into the record, so the record must stay in place while the copy is
// in use. No references are added here. The record owns the two objects if the bone's bit in
// m_attachments is set, as SplitRagdollAtBone does; SplitRagdollAtMiddle leaves them to the joined
// instance.
void CPhysicsRagdoll::FillAttachmentRecord(int bone, hkpRigidBody* copy, hkpConstraintInstance* joint,
                                           const hkpRigidBody* original)
{
    SAttachment& record = m_attachmentRecords[uint32_t(bone)];
    record.m_body = copy;
    record.m_constraint = joint;
    record.m_entityInfo = CopyEntityInfo(original);
    copy->setUserData(reinterpret_cast<hkUlong>(&record.m_entityInfo));
}

// Cuts the piece in two at the bone: the old piece keeps the upper part, and the returned id is
// that of the new piece with the bone and all below it. With an attachment, a copy of the cut body
// stays jointed to the upper part.
unsigned char CPhysicsRagdoll::SplitRagdollAtBone(unsigned char id, int bone, bool withAttachment)
{
    if (bone == 0)
        return NO_SUB_RAGDOLL;
    BreakChainsAtBone(bone);
    CPhysicsSubRagdoll* piece = GetSubRagdoll(id);
    const hkaRagdollInstance* instance = piece ? piece->GetRagdollInstance() : nullptr;
    // The cast turns a negative bone into a huge number, so one comparison covers both ends of the
    // range.
    if (!instance || uint32_t(bone) >= m_attachmentRecords.Count() || !CanMakeNewPart())
        return NO_SUB_RAGDOLL;
    hkaRagdollInstance* upper = nullptr;
    hkaRagdollInstance* lower = nullptr;
    if (!SplitRagdollInstanceShallow(instance, bone, upper, lower, true))
        return NO_SUB_RAGDOLL;
    // Cutting at the piece's own root would leave it without a body.
    if (upper->getRigidBodyArray().isEmpty())
    {
        upper->removeReference();
        lower->removeReference();
        return NO_SUB_RAGDOLL;
    }

    const int pinned = piece->GetPinnedBone();
    const bool keepPin = pinned != -1 && upper->getRigidBodyOfBone(pinned);
    hkpRigidBody* cut = instance->getRigidBodyOfBone(bone);
    // The joint is in neither new part, so the old instance is what keeps it for this function. It
    // must be removed and cloned before SetPhysics lets that instance go.
    hkpConstraintInstance* cutJoint = JointOfBone(instance, bone);
    if (cutJoint)
        GPhysicsWorld->RemoveConstraintChecked(cutJoint);

    uint32_t attachments = piece->GetAttachmentMask();
    if (withAttachment && cutJoint)
    {
        hkpRigidBody* copy = cut->clone();
        copy->setCollisionFilterInfo(CPhysicsCollisionFilter::PhysicsLayerToHavokLayer(EPL_RagdollsAttachments));
        CPhysicsWorld::SetRagdollMotion(copy);
        hkpConstraintInstance* joint = cutJoint->clone(copy, cutJoint->getEntityB(), hkpConstraintInstance::CLONE_DATA);
        // The body goes in before the joint, which needs both its bodies in the world.
        GPhysicsWorld->AddEntity(copy);
        GPhysicsWorld->AddConstraint(joint);
        FillAttachmentRecord(bone, copy, joint, cut);
        // This bit makes the record the owner of the copy and the joint, for DestroyAttachments to
        // release. The bit set next hands the attachment to the piece.
        m_attachments |= BoneBit(bone);
        attachments |= BoneBit(bone);
    }

    SetBodyFilter(cut, CPhysicsCollisionFilter::UpdateDontCollideWith(cut->getCollisionFilterInfo(), 0));

    uint32_t moved = 0;
    SplitAttachments(upper, attachments, moved);
    // Has to come before SetPhysics, which overwrites the pinned bone read here.
    CSubRagdollInfo info = MakePartInfo(*piece, lower, moved, keepPin);
    // SetPhysics takes its own reference, so the one from the split is released right after.
    piece->SetPhysics(upper, int(attachments), keepPin ? pinned : -1);
    upper->removeReference();

    m_splitOffBones |= GetBonesMask(lower);
    return CreateNewPartAndRemoveReference(info);
}

// Frees the segment from bone down to just above reattachedBone and keeps both ends in the old
// piece, bridged by a copy of the bone's body. In a chain 0 to 4 with bone 2 and reattachedBone 3,
// X is {0, 1, 2} and Y {3, 4}; X then splits into rest {0, 1} and middle {2}. The old piece ends
// up with 0, 1, the copy, 3 and 4, and the new one with the original body 2.
unsigned char CPhysicsRagdoll::SplitRagdollAtMiddle(unsigned char id, int bone, int reattachedBone)
{
    if (bone == 0 || reattachedBone == 0)
        return NO_SUB_RAGDOLL;
    BreakChainsAtBone(reattachedBone);
    BreakChainsAtBone(bone);
    CPhysicsSubRagdoll* piece = GetSubRagdoll(id);
    const hkaRagdollInstance* instance = piece ? piece->GetRagdollInstance() : nullptr;
    if (!instance || uint32_t(bone) >= m_attachmentRecords.Count() || !CanMakeNewPart())
        return NO_SUB_RAGDOLL;

    hkaRagdollInstance* x = nullptr;
    hkaRagdollInstance* y = nullptr;
    if (!SplitRagdollInstanceShallow(instance, reattachedBone, x, y, true))
        return NO_SUB_RAGDOLL;
    hkaRagdollInstance* rest = nullptr;
    hkaRagdollInstance* middle = nullptr;
    hkpConstraintInstance* jointA = JointOfBone(x, bone);
    // The first cut dropped this joint from both X and Y, so it's looked up in the old instance.
    hkpConstraintInstance* jointB = JointOfBone(instance, reattachedBone);
    // The middle must lie strictly between the rest and the reattached
    // subtree: A inside X, below X's root, and B hanging on the middle.
    const bool split = jointA && jointB && SplitRagdollInstanceShallow(x, bone, rest, middle, true);
    if (!split || rest->getRigidBodyArray().isEmpty() ||
        middle->getRigidBodyArray().indexOf(static_cast<hkpRigidBody*>(jointB->getEntityB())) < 0)
    {
        // The second split may not have run or may have failed, so these two can be null; X and Y
        // exist by now.
        if (rest)
            rest->removeReference();
        if (middle)
            middle->removeReference();
        x->removeReference();
        y->removeReference();
        return NO_SUB_RAGDOLL;
    }

    const int pinned = piece->GetPinnedBone();
    const bool keepPin = pinned != -1 && x->getRigidBodyOfBone(pinned);
    hkpRigidBody* a = middle->getRigidBodyOfBone(bone);
    hkpRigidBody* b = y->getRigidBodyOfBone(reattachedBone);
    GPhysicsWorld->RemoveConstraintChecked(jointB);
    GPhysicsWorld->RemoveConstraintChecked(jointA);
    // One copy serves both joints: it hangs on the parent of bone, and the reattached body hangs
    // on it. It's cloned before the filter words change below, so it starts from the old word of
    // a.
    hkpRigidBody* copy = a->clone();
    hkpConstraintInstance* copyA = jointA->clone(copy, jointA->getEntityB(), hkpConstraintInstance::CLONE_DATA);
    hkpConstraintInstance* copyB = jointB->clone(b, copy, hkpConstraintInstance::CLONE_DATA);
    FillAttachmentRecord(bone, copy, copyA, a);

    // The copy starts in the same place as a, so it gets a sub-system of its own that a and b are
    // told not to collide with. If the highest id in use is 6, the copy gets 7 and both others
    // name 7.
    const uint32_t free = uint32_t(FindFreeSubSystem());
    SetBodyFilter(a, CPhysicsCollisionFilter::UpdateDontCollideWith(a->getCollisionFilterInfo(), free));
    uint32_t copyWord =
        CPhysicsCollisionFilter::UpdatePhysicsLayer(copy->getCollisionFilterInfo(), EPL_RagdollsAttachments);
    SetBodyFilter(copy, CPhysicsCollisionFilter::UpdateSubSystem(copyWord, free));
    SetBodyFilter(b, CPhysicsCollisionFilter::UpdateDontCollideWith(b->getCollisionFilterInfo(), free));
    GPhysicsWorld->AddEntity(copy);
    GPhysicsWorld->AddConstraint(copyA);
    GPhysicsWorld->AddConstraint(copyB);

    // The rest: P's bodies, the copy, Y's; P's joints, the two copies, Y's.
    hkArray<hkpRigidBody*> bodies;
    hkArray<hkpConstraintInstance*> joints;
    hkArray<int> map;
    map.setSize(instance->getNumBones(), -1);
    auto append = [&](const hkaRagdollInstance* part)
    {
        const int first = bodies.getSize();
        for (hkpRigidBody* body : part->getRigidBodyArray())
            bodies.pushBack(body);
        for (hkpConstraintInstance* joint : part->getConstraintArray())
            joints.pushBack(joint);
        const hkArray<int>& partMap = part->getBoneToRigidBodyMap();
        for (int i = 0; i < partMap.getSize() && i < map.getSize(); ++i)
        {
            // Body indices shift by the number of bodies already collected: body 1 of Y becomes
            // body 4 when three come before it.
            if (partMap[i] >= 0)
                map[i] = first + partMap[i];
        }
    };
    // The order keeps body k matched to joint k - 1. With two bodies and one joint in the rest,
    // the copy is body 2 with copyA as joint 1, and the first body of Y is body 3 with copyB as
    // joint 2.
    append(rest);
    map[bone] = bodies.getSize();
    bodies.pushBack(copy);
    joints.pushBack(copyA);
    joints.pushBack(copyB);
    append(y);
    hkaRagdollInstance* joined = new hkaRagdollInstance(bodies, joints, instance->getSkeleton(), map);

    uint32_t attachments = piece->GetAttachmentMask();
    uint32_t moved = 0;
    SplitAttachments(joined, attachments, moved);
    CSubRagdollInfo info = MakePartInfo(*piece, middle, moved, keepPin);
    piece->SetPhysics(joined, int(attachments), keepPin ? pinned : -1);
    joined->removeReference();
    x->removeReference();
    y->removeReference();
    // The middle isn't released here, because info carries its reference on to
    // CreateNewPartAndRemoveReference.
    rest->removeReference();
    // The joined instance holds its own references to the copy and its joints, so the ones from
    // cloning are dropped. The bone's bit in m_attachments isn't set here, so DestroyAttachments
    // won't release them a second time.
    copy->removeReference();
    copyA->removeReference();
    copyB->removeReference();

    m_splitOffBones |= GetBonesMask(middle);
    return CreateNewPartAndRemoveReference(info);
}

// Releases the bodies and joints that the records own, for those bones of mask that m_attachments
// marks as owned.
void CPhysicsRagdoll::DestroyAttachments(uint32_t mask)
{
    const uint32_t owned = mask & m_attachments;
    for (int bone = 0; bone < MASK_BONES; ++bone)
    {
        if (!(owned & BoneBit(bone)) || uint32_t(bone) >= m_attachmentRecords.Count())
            continue;
        SAttachment& record = m_attachmentRecords[uint32_t(bone)];
        if (record.m_body)
        {
            // The user data points into the record, so it's released while the body is still held.
            ReleaseBodyUserData(record.m_body);
            record.m_body->removeReference();
        }
        if (record.m_constraint)
            record.m_constraint->removeReference();
        record.m_body = nullptr;
        record.m_constraint = nullptr;
    }
    m_attachments &= ~owned;
}
