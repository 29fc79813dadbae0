// A ragdoll's chains: one kit ball-and-socket chain along a run of bones,
// with the ordinary joints along it reduced to their limits, and their
// undoing when a cut goes through the run.
#include "engine/physics/PhysicsRagdoll.h"

#include "core/log/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/resource/HavokRes.h"
#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitChains.h"
#include "platform/havok/KitConstraints.h"
#include "platform/havok/KitRagdollInstance.h"

// Turns a bone into the slot of its joint in the instance's constraint array. Body 0 has no joint
// and body n uses constraint n - 1, so a bone mapped to body 3 gives 2. The answer is -1 for a
// bone outside the map, without a body, on body 0, or whose slot lies past the array's end.
int CPhysicsRagdoll::JointIndexOfBone(const hkaRagdollInstance* instance, int bone)
{
    const hkArray<int>& map = instance->getBoneToRigidBodyMap();
    if (bone < 0 || bone >= map.getSize() || map[bone] < 1)
        return -1;
    return map[bone] - 1 < instance->getConstraintArray().getSize() ? map[bone] - 1 : -1;
}

// Works on the piece that holds the second bone, and the first must have a body there too. The
// checks all come before the first joint is changed, so a refused chain leaves the ragdoll as it
// was.
void CPhysicsRagdoll::CreateChain(const char* firstBoneName, const char* secondBoneName)
{
    if (!m_ragdollSkeleton)
        return;
    const String path = m_resource ? m_resource->GetPath().AsString() : String();
    const int first = hkaSkeletonUtils::findBoneWithName(*m_ragdollSkeleton, firstBoneName);
    const int second = hkaSkeletonUtils::findBoneWithName(*m_ragdollSkeleton, secondBoneName);
    if (first < 0 || second < 0)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR,
                          "Can't find one or both bones \"%s\" and \"%s\" in ragdoll \"%s\" when tried to create chain",
                          firstBoneName ? firstBoneName : "", secondBoneName ? secondBoneName : "", path.c_str());
        return;
    }
    CPhysicsSubRagdoll* piece = GetSubRagdoll(GetSubRagdollIdForBone(second));
    hkaRagdollInstance* instance = piece ? piece->GetRagdollInstance() : nullptr;
    if (!instance)
        return;
    if (!instance->getRigidBodyOfBone(first))
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Couldn't create chain because bone %s and %s are separated\n",
                          firstBoneName, secondBoneName);
        return;
    }
    hkArray<hkInt16> bones;
    if (hkaSkeletonUtils::getBoneChain(*m_ragdollSkeleton, hkInt16(first), hkInt16(second), bones) != HK_SUCCESS)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Invalid chain defined between bone %s and %s\n", firstBoneName,
                          secondBoneName);
        return;
    }
    // Two bones share a single joint; three bones, giving two links, are the shortest run
    // accepted.
    if (bones.getSize() <= 2)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING,
                          "To short chain defined between bone %s and %s - chain wasn't created\n", firstBoneName,
                          secondBoneName);
        return;
    }

    // Links and bodies must be listed in the same order, last bone first: bones 2, 5, 7 give the
    // links of 7 and 5 here and the bodies 7, 5, 2 below. Changing the direction of one loop alone
    // would put pivots on the wrong bodies.
    auto* data = new hkpBallSocketChainData();
    const int count = bones.getSize();
    for (int i = count - 1; i >= 1; --i)
    {
        const int index = JointIndexOfBone(instance, bones[i]);
        hkpConstraintInstance* joint = index >= 0 ? instance->getConstraintArray()[index] : nullptr;
        // A bone without a joint still adds a link, with zero pivots, which keeps the links one
        // fewer than the bodies.
        hkVector4f pivotA = hkVector4f::getZero();
        hkVector4f pivotB = hkVector4f::getZero();
        if (joint)
            hkpConstraintDataUtils::getConstraintPivots(joint->getData(), pivotA, pivotB);
        data->addConstraintInfoInBodySpace(pivotA, pivotB);
        if (!joint)
            continue;
        hkpConstraintInstance* limits = hkpConstraintUtils::convertToLimits(joint);
        if (limits != joint)
        {
            // The limits enter the world only in exchange for a joint that was taken out of it.
            if (GPhysicsWorld && GPhysicsWorld->RemoveConstraintChecked(joint))
                GPhysicsWorld->AddConstraint(limits);
            instance->replaceConstraint(index, limits);
        }
        limits->removeReference();
    }

    auto* chain = new hkpConstraintChainInstance(data);
    // The chain instance holds its own reference to the data.
    data->removeReference();
    uint32_t mask = 0;
    for (int i = count - 1; i >= 0; --i)
    {
        chain->addEntity(instance->getRigidBodyOfBone(bones[i]));
        mask |= BoneBit(bones[i]);
    }
    if (piece->IsAttachedToPhysicsWorld() && GPhysicsWorld)
        GPhysicsWorld->AddConstraint(chain);
    // The record keeps the chain's creation reference until BreakChainsAtBone releases it.
    m_chains.PushBack(SChain{chain, mask});
}

// Drops each chain whose mask holds the bone, as a whole, and puts the ordinary joints back along
// it.
void CPhysicsRagdoll::BreakChainsAtBone(int bone, bool)
{
    // Counting down keeps the indices still to visit valid after RemoveAt.
    for (uint32_t c = m_chains.Count(); c-- > 0;)
    {
        const SChain record = m_chains[c];
        if (!(record.m_bones & BoneBit(bone)))
            continue;
        if (GPhysicsWorld)
            GPhysicsWorld->RemoveConstraintChecked(record.m_chain);
        hkaRagdollInstance* instance = GetRagdollInstanceForBone(bone);
        // The lowest bone is taken as the start of the run, whose joint CreateChain leaves alone,
        // so restoring begins above it.
        int lowest = 0;
        while (lowest < MASK_BONES && !(record.m_bones & BoneBit(lowest)))
            ++lowest;
        for (int chained = lowest + 1; instance && chained < MASK_BONES; ++chained)
        {
            if (!(record.m_bones & BoneBit(chained)))
                continue;
            const int index = JointIndexOfBone(instance, chained);
            hkpConstraintInstance* restored = GetConstraintForBone(chained);
            if (index < 0 || !restored)
                continue;
            hkpConstraintInstance* limits = instance->getConstraintArray()[index];
            // Equal when the joint was not converted or is already back in place.
            if (limits == restored)
                continue;
            // Keeps the limits alive through replaceConstraint, because their bodies and world
            // state are still read below.
            limits->addReference();
            instance->replaceConstraint(index, restored);
            // The restored joint must connect the bodies the limits connect now, and must do so
            // before it enters the world.
            if (restored->getEntityA() != limits->getEntityA())
                restored->replaceEntity(restored->getEntityA(), limits->getEntityA());
            if (restored->getEntityB() != limits->getEntityB())
                restored->replaceEntity(restored->getEntityB(), limits->getEntityB());
            if (GPhysicsWorld && GPhysicsWorld->IsAddedToWorld(limits))
            {
                GPhysicsWorld->RemoveConstraintChecked(limits);
                GPhysicsWorld->AddConstraint(restored);
            }
            limits->removeReference();
        }
        record.m_chain->removeReference();
        m_chains.RemoveAt(c);
    }
}
