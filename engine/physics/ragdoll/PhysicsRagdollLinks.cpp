// Links between ragdolls (a child hung by its root on a parent's bone) and
// a ragdoll's chains: one kit ball-and-socket chain along a run of bones,
// with the ordinary joints along it reduced to their limits, and their
// undoing when a cut goes through the run.
#include "engine/physics/ragdoll/PhysicsRagdoll.h"

#include "core/log/Log.h"
#include "engine/physics/PhysicsCollisionFilter.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/ragdoll/PhysicsRagdollHost.h"
#include "engine/physics/PhysicsVars.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/resource/HavokRes.h"
#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitChains.h"
#include "platform/havok/KitConstraints.h"
#include "platform/havok/KitInertia.h"
#include "platform/havok/KitRagdollInstance.h"

#include <cmath>
#include <utility>

// Body 0 is the root and hangs on nothing, so a map entry of 0 fails the same test as -1 for no
// body. A bone mapped to body 3 gives joint 2, provided the instance holds at least three joints.
int CPhysicsRagdoll::JointIndexOfBone(const hkaRagdollInstance* instance, int bone)
{
    const hkArray<int>& map = instance->getBoneToRigidBodyMap();
    if (bone < 0 || bone >= map.getSize() || map[bone] < 1)
        return -1;
    return map[bone] - 1 < instance->getConstraintArray().getSize() ? map[bone] - 1 : -1;
}

namespace
{
// Joint chains along a linked ragdoll's bones grow inertias by at most this.
constexpr float LinkInertiaFactor = 1.5f;

uint32_t SubSystemOfWord(uint32_t word)
{
    CPhysicsCollisionFilter::SUpdateParams params;
    CPhysicsCollisionFilter::GetFilterParamsFromFilterInfo(word, params);
    return params.m_subSystemId;
}

uint32_t DontCollideWithOfWord(uint32_t word)
{
    CPhysicsCollisionFilter::SUpdateParams params;
    CPhysicsCollisionFilter::GetFilterParamsFromFilterInfo(word, params);
    return params.m_dontCollideWith;
}

// May be null; both link functions test it and leave the filter words of the merge alone without
// one.
CPhysicsCollisionFilter* LinkFilter() { return GPhysicsWorld->m_collisionFilter; }

// Moves every joint and chain of the ragdoll that joins from onto to: the
// joints of the instance (taken out of the world first when asked), the
// chains' pairs and slots (always taken out: a slot changes only outside).
// The moved ones are appended for adding back.
void MoveJoints(hkaRagdollInstance* instance, const TDynArray<CPhysicsRagdoll::SChain>& chains, hkpRigidBody* from,
                hkpRigidBody* to, bool removeJoints, hkArray<hkpConstraintInstance*>& moved)
{
    // Walks the child's instance alone, so joints the parent's own bodies share with each other
    // keep their bodies.
    for (hkpConstraintInstance* joint : instance->getConstraintArray())
    {
        if (joint->getEntityA() != from && joint->getEntityB() != from)
            continue;
        if (removeJoints)
            GPhysicsWorld->RemoveConstraintChecked(joint);
        joint->replaceEntity(from, to);
        moved.pushBack(joint);
    }
    for (const CPhysicsRagdoll::SChain& record : chains)
    {
        auto* chain = static_cast<hkpConstraintChainInstance*>(record.m_chain);
        // A chain holds its bodies in a list of its own besides entities A and B, so a body in the
        // middle of the run is found through its slot alone. Both places have to name the new
        // body.
        const int slot = chain->getChainedEntities().indexOf(from);
        if (slot < 0)
            continue;
        if (chain->getEntityA() == from || chain->getEntityB() == from)
            chain->replaceEntity(from, to);
        GPhysicsWorld->RemoveConstraintChecked(chain);
        chain->setChainedEntity(slot, to);
        moved.pushBack(chain);
    }
}

// Expects both bodies of each constraint to be in the world again. Constraints found there already
// are skipped, so none is added twice.
void AddBack(const hkArray<hkpConstraintInstance*>& moved)
{
    for (hkpConstraintInstance* constraint : moved)
    {
        if (!GPhysicsWorld->IsAddedToWorld(constraint))
            GPhysicsWorld->AddConstraint(constraint);
    }
}

// The root has to be the body the joints hang on now, so this runs after MoveJoints and
// replaceRigidBody.
void OptimizeInertias(const hkaRagdollInstance* instance, hkpRigidBody* root)
{
    const hkArray<hkpConstraintInstance*>& joints = instance->getConstraintArray();
    hkpInertiaTensorComputer::optimizeInertiasOfConstraintTree(joints.begin(), joints.getSize(), root,
                                                               LinkInertiaFactor);
}
} // namespace

// Works in two halves: checks that may refuse, then the change itself. The child's root leaves the
// world, its joints move to the parent's body, the filter words are merged, the child's instance
// takes the parent's body as body 0, and the joints go back. The child's own root stays reachable
// through its complete instance, where BreakLink looks for it.
bool CPhysicsRagdoll::CreateLink(CPhysicsRagdoll* parent, CPhysicsRagdoll* child, const char* boneName, int mergeType)
{
    if (!parent || !child || parent == child)
        return false;
    const hkaSkeleton* childSkeleton = child->m_ragdollSkeleton;
    // The same name is looked up in both skeletons: it must be bone 0 of the child and may be any
    // bone of the parent. A nonzero m_linkType means the child already hangs somewhere.
    if (child->m_linkType != 0 || !childSkeleton || childSkeleton->m_bones.isEmpty() || !boneName ||
        childSkeleton->m_bones[0].m_name != hkStringPtr(boneName))
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Can't link child ragdoll with other bone then root bone!");
        return false;
    }
    const String parentPath = parent->m_resource ? parent->m_resource->GetPath().AsString() : String();
    const int bone =
        parent->m_ragdollSkeleton ? hkaSkeletonUtils::findBoneWithName(*parent->m_ragdollSkeleton, boneName) : -1;
    if (bone < 0)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Can't find bone named \"%s\" in ragdoll \"%s\"", boneName,
                          parentPath.c_str());
        return false;
    }
    // Refused before anything changes: a link needs a body on the parent's
    // bone and a root body in the child's first piece, and a known merge.
    hkpRigidBody* parentBody = parent->GetBodyOfBone(bone);
    CPhysicsSubRagdoll* childPiece = child->GetSubRagdoll(0);
    hkaRagdollInstance* childInstance = childPiece ? childPiece->GetRagdollInstance() : nullptr;
    hkpRigidBody* childRoot = childInstance ? childInstance->getRigidBodyOfBone(0) : nullptr;
    if (!parentBody || !childRoot)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Can't link ragdoll to bone \"%s\" of ragdoll \"%s\": no body to link\n",
                          boneName, parentPath.c_str());
        return false;
    }
    if (mergeType != RMT_SYSTEM_EXPAND && mergeType != RMT_SYSTEMS_ATTACHED)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Can't link ragdolls with merge type %d\n", mergeType);
        return false;
    }

    parent->m_linkedRagdolls.PushBack(child);
    child->m_parentRagdoll = parent;
    child->m_linkBone = short(bone);

    // Havok takes a body's constraints out of the world along with the body, which is why
    // MoveJoints is told not to remove the joints itself.
    GPhysicsWorld->RemoveEntityChecked(childRoot);
    hkArray<hkpConstraintInstance*> moved;
    MoveJoints(childInstance, child->m_chains, childRoot, parentBody, false, moved);

    CPhysicsCollisionFilter* filter = LinkFilter();
    // Merging comes before replaceRigidBody, while the child's array still holds its own root;
    // after the swap parentBody would stand in both arrays. The loop looks for the parent piece
    // that holds the link body, since the parent may be in several pieces.
    if (mergeType == RMT_SYSTEM_EXPAND && filter)
    {
        for (const CPhysicsSubRagdoll& piece : parent->m_subRagdolls)
        {
            const hkaRagdollInstance* instance = piece.GetRagdollInstance();
            if (piece.GetType() != CPhysicsSubRagdoll::ST_UNSET && instance &&
                instance->getBoneIndexOfRigidBody(parentBody) >= 0)
            {
                filter->MergeSystems(instance->getRigidBodyArray(), childInstance->getRigidBodyArray());
                break;
            }
        }
    }
    childInstance->replaceRigidBody(0, parentBody);
    if (mergeType == RMT_SYSTEM_EXPAND && filter)
    {
        // Child bodies told not to collide with their old root must now spare the parent's body
        // instead. If the root's sub-system is 5 and the parent body's is 2, a child word naming 5
        // is changed to name 2. The sub-systems are read after MergeSystems, so the comparison
        // uses the words as merged.
        const uint32_t rootSubSystem = SubSystemOfWord(childRoot->getCollisionFilterInfo());
        const uint32_t parentSubSystem = SubSystemOfWord(parentBody->getCollisionFilterInfo());
        const hkArray<hkpRigidBody*>& bodies = childInstance->getRigidBodyArray();
        // Starts at 1 because body 0 is parentBody by now, and its word belongs to the parent.
        for (int i = 1; i < bodies.getSize(); ++i)
        {
            const uint32_t word = bodies[i]->getCollisionFilterInfo();
            if (DontCollideWithOfWord(word) == rootSubSystem)
                filter->SetFilter(bodies[i], CPhysicsCollisionFilter::UpdateDontCollideWith(word, parentSubSystem),
                                  true);
        }
    }
    AddBack(moved);
    OptimizeInertias(childInstance, parentBody);
    // Set last, when the joints are in place. Both accepted merge types are nonzero, so this value
    // doubles as the linked mark that CreateLink and BreakLink test.
    child->m_linkType = uint32_t(mergeType);
    return true;
}

// Reverses CreateLink: the child's own root is placed and given its motion while outside the
// world, takes the joints back, gets its filter word and only then enters the world.
bool CPhysicsRagdoll::BreakLink(CPhysicsRagdoll* child)
{
    if (!child || child->m_linkType == 0)
        return false;
    CPhysicsRagdoll* parent = child->m_parentRagdoll;
    hkpRigidBody* parentBody = parent ? parent->GetBodyOfBone(child->m_linkBone) : nullptr;
    hkpRigidBody* ownRoot = child->m_completeInstance ? child->m_completeInstance->getRigidBodyOfBone(0) : nullptr;
    CPhysicsSubRagdoll* piece = child->GetSubRagdoll(0);
    hkaRagdollInstance* instance = piece ? piece->GetRagdollInstance() : nullptr;
    // Without one of these bodies or the piece's instance the physical part is skipped, but the
    // link is still cleared below and the answer is still true.
    if (parentBody && ownRoot && instance)
    {
        // The own root has been out of the simulation since the link was made, so its transform is
        // stale until it is copied from the body that stood in for it.
        ownRoot->setTransform(parentBody->getTransform());
        SetBodyFilter(ownRoot, CPhysicsCollisionFilter::UpdatePhysicsLayer(ownRoot->getCollisionFilterInfo(),
                                                                           EPL_RagdollsAttachments));
        hkArray<hkpConstraintInstance*> moved;
        // Here the joints are removed explicitly: parentBody stays in the world, so nothing else
        // takes them out before their bodies change.
        MoveJoints(instance, child->m_chains, parentBody, ownRoot, true, moved);

        CSlowMotionInfo values;
        // When the resource has no values for the root, the slow motion calls below are skipped
        // and the defaults in values go unused.
        const bool known = piece->GetResourceBodyValues(0, values);
        values.m_linearDamping *= VPhysicsRagdollLinearDampingMultiplier.GetFloat();
        values.m_angularDamping *= VPhysicsRagdollAngularDampingMultiplier.GetFloat();
        // A keyframed body travels by whatever velocity it has, so it starts at zero. In the other
        // case the root inherits the parent body's velocities, and the freed part carries on with
        // the motion it had while linked.
        if (piece->GetType() == CPhysicsSubRagdoll::ST_KEYFRAMED)
        {
            if (known)
                CPhysicsWorld::ClearSlowMotion(ownRoot, values);
            CPhysicsWorld::SetKeyframedMotion(ownRoot);
            ownRoot->activate();
            ownRoot->setLinearVelocity(hkVector4f::getZero());
            ownRoot->setAngularVelocity(hkVector4f::getZero());
        }
        else
        {
            CPhysicsWorld::SetRagdollMotion(ownRoot);
            if (known)
                CPhysicsWorld::SetSlowMotion(ownRoot, piece->GetSlowMotionA(), piece->GetSlowMotionB(), values);
            ownRoot->activate();
            ownRoot->setLinearVelocity(parentBody->getLinearVelocity());
            ownRoot->setAngularVelocity(parentBody->getAngularVelocity());
        }
        // Has to precede the filter loop: with parentBody still in the array, the loop would move
        // the parent's body into the child's new group.
        instance->replaceRigidBody(0, ownRoot);

        CPhysicsCollisionFilter* filter = LinkFilter();
        if (child->m_linkType == RMT_SYSTEM_EXPAND && filter)
        {
            // The merged child shared the parent's collision system; a fresh group separates the
            // two again. Words that spare the parent body's sub-system are turned back to the own
            // root's, the reverse of the loop in CreateLink.
            const uint32_t group = filter->m_nextSystemGroup++;
            const uint32_t parentSubSystem = SubSystemOfWord(parentBody->getCollisionFilterInfo());
            const uint32_t ownSubSystem = SubSystemOfWord(ownRoot->getCollisionFilterInfo());
            for (hkpRigidBody* body : instance->getRigidBodyArray())
            {
                uint32_t word = CPhysicsCollisionFilter::UpdateSystemGroup(body->getCollisionFilterInfo(), group);
                if (DontCollideWithOfWord(word) == parentSubSystem)
                    word = CPhysicsCollisionFilter::UpdateDontCollideWith(word, ownSubSystem);
                filter->SetFilter(body, word, false);
            }
            filter->OptimizeSubSystems(instance->getRigidBodyArray());
        }
        // The body enters with its final filter word, and before AddBack, because a constraint can
        // be added only once its bodies are in the world.
        GPhysicsWorld->AddEntity(ownRoot);
        AddBack(moved);
        OptimizeInertias(instance, ownRoot);
    }
    child->m_linkType = 0;
    if (parent)
    {
        // Shortens the parent's list, so a caller breaking several links while walking it has to
        // start from the end.
        for (uint32_t i = 0; i < parent->m_linkedRagdolls.Count(); ++i)
        {
            if (parent->m_linkedRagdolls[i] == child)
            {
                parent->m_linkedRagdolls.RemoveAt(i);
                break;
            }
        }
    }
    return true;
}

// Takes the pivots from the existing joints along the run, swaps those joints for limit-only forms
// so that the chain alone holds the bodies together, then builds the chain over the same bodies.
// The checks come first, so a refusal leaves the joints as they were.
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
    // The piece is chosen by the second bone; the first must have a body in the same instance, or
    // the run has been cut apart.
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
    if (bones.getSize() <= 2)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING,
                          "To short chain defined between bone %s and %s - chain wasn't created\n", firstBoneName,
                          secondBoneName);
        return;
    }

    auto* data = new hkpBallSocketChainData();
    const int count = bones.getSize();
    // Stops at 1 because the joint of bones[0] hangs it on its own parent, outside the run. For
    // four bones a, b, c, d the infos come from the joints of d, c and b, one fewer than the
    // bodies.
    for (int i = count - 1; i >= 1; --i)
    {
        const int index = JointIndexOfBone(instance, bones[i]);
        hkpConstraintInstance* joint = index >= 0 ? instance->getConstraintArray()[index] : nullptr;
        // A bone without a joint still adds an info, with zero pivots, so that the infos stay in
        // step with the bodies added below.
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
            // The limit form enters the world only if the powered joint was there, so a detached
            // piece stays out. BreakChainsAtBone later gets the powered joint back through
            // GetConstraintForBone.
            if (GPhysicsWorld->RemoveConstraintChecked(joint))
                GPhysicsWorld->AddConstraint(limits);
            instance->replaceConstraint(index, limits);
        }
        // Drops the reference convertToLimits handed over; the ragdoll instance holds its own.
        limits->removeReference();
    }

    // The chain keeps its own reference on the data. The reference from creating the chain is kept
    // by the m_chains record and released in BreakChainsAtBone.
    auto* chain = new hkpConstraintChainInstance(data);
    data->removeReference();
    uint32_t mask = 0;
    // Bodies go in from the far end up, the order of the infos, so that info n joins bodies n and
    // n + 1. Bones 2, 3 and 5 give the mask 4 + 8 + 32 = 44.
    for (int i = count - 1; i >= 0; --i)
    {
        chain->addEntity(instance->getRigidBodyOfBone(bones[i]));
        mask |= BoneBit(bones[i]);
    }
    if (piece->IsAttachedToPhysicsWorld())
        GPhysicsWorld->AddConstraint(chain);
    m_chains.PushBack(SChain{chain, mask});
}

void CPhysicsRagdoll::BreakChainsAtBone(int bone, bool)
{
    // Runs backwards because RemoveAt shortens the array inside the loop.
    for (uint32_t c = m_chains.Count(); c-- > 0;)
    {
        const SChain record = m_chains[c];
        // A bone outside the mask range has bit 0 and matches no chain, so the call then does
        // nothing.
        if (!(record.m_bones & BoneBit(bone)))
            continue;
        GPhysicsWorld->RemoveConstraintChecked(record.m_chain);
        hkaRagdollInstance* instance = GetRagdollInstanceForBone(bone);
        // Havok skeletons list parents before children, so the lowest bit is the top bone of the
        // run, whose joint CreateChain left alone. For mask 44 that is bone 2, and the joints of
        // bones 3 and 5 are restored.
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
            if (limits == restored)
                continue;
            // Keeps the limit joint alive past replaceConstraint, where the instance lets go of
            // it; its bodies and world state are still read below.
            limits->addReference();
            instance->replaceConstraint(index, restored);
            // Links made or broken since the chain was created may have moved the limit joint to
            // another body, so the powered joint takes over its current bodies before it goes into
            // the world.
            if (restored->getEntityA() != limits->getEntityA())
                restored->replaceEntity(restored->getEntityA(), limits->getEntityA());
            if (restored->getEntityB() != limits->getEntityB())
                restored->replaceEntity(restored->getEntityB(), limits->getEntityB());
            if (GPhysicsWorld->IsAddedToWorld(limits))
            {
                GPhysicsWorld->RemoveConstraintChecked(limits);
                GPhysicsWorld->AddConstraint(restored);
            }
            limits->removeReference();
        }
        // Releases the reference CreateChain left with the record. This happens even when no
        // instance holds the bone and no joint was restored.
        record.m_chain->removeReference();
        m_chains.RemoveAt(c);
    }
}

int CPhysicsRagdoll::CreateConstrain(int bone, CEntity* entity, Vec3& pivot, Vec3& axis, float)
{
    hkpRigidBody* body = GetBodyOfBone(bone);
    // The host is asked only when there is a body and an entity, so other stays null in both
    // refusals and the message depends on body alone.
    hkpRigidBody* other = body && entity ? GetPhysicsRagdollHost().GetStaticMeshBody(entity) : nullptr;
    if (!body || !other)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR,
                          body ? "Can't constrain ragdoll bone %d: the entity is not a static mesh with physics\n"
                               : "Can't constrain ragdoll bone %d: it has no body\n",
                          bone);
        return 0;
    }
    body->setAngularDamping(10.0f);
    const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    // An axis of (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8), also in the caller's vector. A
    // near-zero axis is passed on unchanged, which avoids dividing by almost nothing.
    if (length > 1e-7f)
        axis = Vec3(axis.x / length, axis.y / length, axis.z / length);

    auto* data = new hkpLimitedHingeConstraintData();
    // Converts the world-space pivot and axis into the space of both bodies from their present
    // transforms, so the current pose becomes angle zero of the hinge.
    data->setInWorldSpace(body->getTransform(), other->getTransform(), hkVector4f(pivot.x, pivot.y, pivot.z, 0.0f),
                          hkVector4f(axis.x, axis.y, axis.z, 0.0f));
    // Only the upper limit is set to zero; the lower one keeps its default, which leaves the turn
    // to one side.
    data->setMaxAngularLimit(0.0f);
    data->setBreachImpulse(100.0f);
    auto* hinge = new hkpConstraintInstance(body, other, data, hkpConstraintInstance::PRIORITY_PSI);
    GPhysicsWorld->AddConstraint(hinge);
    // The world keeps the hinge and the hinge keeps its data. The ragdoll stores no record of it,
    // so the hinge lasts as long as the world holds it.
    data->removeReference();
    hinge->removeReference();

    // A bone in no piece answers id 255, for which GetSubRagdoll gives null, and the layer change
    // is skipped.
    if (CPhysicsSubRagdoll* piece = GetSubRagdoll(GetSubRagdollIdForBone(bone)))
        piece->OverrideCollisionLayer(EPL_ProjectileLowRes, piece->GetType());
    return 1;
}
