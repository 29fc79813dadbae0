// The ragdoll's bone queries: bodies, pieces, masks, centres, boxes,
// parents, distances and names.
#include "engine/physics/ragdoll/PhysicsRagdoll.h"

#include "engine/physics/PhysicsConversions.h"
#include "engine/physics/ragdoll/PhysicsRagdollPenetrationController.h"
#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitRagdollInstance.h"
#include "platform/havok/KitShapes.h"

#include <algorithm>

namespace
{
int ParentIn(const hkaSkeleton* skeleton, int bone)
{
    if (!skeleton || bone < 0 || bone >= skeleton->m_parentIndices.getSize())
        return -1;
    return skeleton->m_parentIndices[bone];
}

bool IsBoneOf(const hkaSkeleton* skeleton, int bone)
{
    return skeleton && bone >= 0 && bone < skeleton->m_bones.getSize();
}

// The ragdoll bone of the nearest simple mapping of the animation bone or
// its ancestors; -1 when none maps.
int MappedRagdollBone(const hkaSkeletonMapper* mapper, const hkaSkeleton* animation, int animBone)
{
    if (!mapper)
        return -1;
    const hkArray<hkaSkeletonMapperData::SimpleMapping>& mappings = mapper->m_mapping.m_simpleMappings;
    // Parents come before their bones, so the walk ends.
    for (int bone = IsBoneOf(animation, animBone) ? animBone : -1; bone >= 0; bone = ParentIn(animation, bone))
    {
        for (const hkaSkeletonMapperData::SimpleMapping& mapping : mappings)
        {
            if (mapping.m_boneA == bone)
                return mapping.m_boneB;
        }
    }
    return -1;
}
} // namespace

const CPhysicsRagdoll* CPhysicsRagdoll::ResolveBone(int& bone) const
{
    const CPhysicsRagdoll* ragdoll = this;
    while (bone == 0 && ragdoll->m_linkType != 0 && ragdoll->m_parentRagdoll)
    {
        bone = ragdoll->m_linkBone;
        ragdoll = ragdoll->m_parentRagdoll;
    }
    return ragdoll;
}

hkpRigidBody* CPhysicsRagdoll::GetBodyOfBone(int bone) const
{
    const CPhysicsRagdoll* ragdoll = ResolveBone(bone);
    return ragdoll->m_completeInstance ? ragdoll->m_completeInstance->getRigidBodyOfBone(bone) : nullptr;
}

CPhysicsEntityInfo* CPhysicsRagdoll::GetEntityInfoForBone(int bone)
{
    const hkpRigidBody* body = GetBodyOfBone(bone);
    return body ? CPhysicsEntityInfo::FromWorldObject(body) : nullptr;
}

hkpRigidBody* CPhysicsRagdoll::GetRigidBodyForRagdollBone(int bone) { return GetBodyOfBone(bone); }

int CPhysicsRagdoll::GetRagdollBoneForAnimBone(int animBone) const
{
    return std::max(0, MappedRagdollBone(m_animToRagdollMapper, m_animationSkeleton, animBone));
}

void CPhysicsRagdoll::GetAnimBonesForRagdollBone(int bone, TBoneList& out) const
{
    const int count = m_animationSkeleton ? m_animationSkeleton->m_bones.getSize() : 0;
    for (int animBone = 0; animBone < count && out.Count() < MAX_BONE_LIST; ++animBone)
    {
        if (GetRagdollBoneForAnimBone(animBone) == bone)
            out.PushBack(animBone);
    }
}

void CPhysicsRagdoll::GetNeighboringRagdollBones(int bone, TBoneList& out)
{
    if (!IsBoneOf(m_ragdollSkeleton, bone))
        return;
    for (int child = 0; child < m_ragdollSkeleton->m_bones.getSize() && out.Count() < MAX_BONE_LIST; ++child)
    {
        if (ParentIn(m_ragdollSkeleton, child) == bone)
            out.PushBack(child);
    }
    const int parent = ParentIn(m_ragdollSkeleton, bone);
    if (parent >= 0 && out.Count() < MAX_BONE_LIST)
        out.PushBack(parent);
}

hkpRigidBody* CPhysicsRagdoll::GetRigidBodyForAnimBone(int animBone)
{
    const int bone = MappedRagdollBone(m_animToRagdollMapper, m_animationSkeleton, animBone);
    return bone < 0 ? nullptr : GetBodyOfBone(bone);
}

hkpConstraintInstance* CPhysicsRagdoll::GetConstraintForBone(int bone)
{
    const CPhysicsRagdoll* ragdoll = ResolveBone(bone);
    const hkaRagdollInstance* instance = ragdoll->m_completeInstance;
    if (!instance || !instance->getRigidBodyOfBone(bone))
        return nullptr;
    const int body = instance->getBoneToRigidBodyMap()[bone];
    const hkArray<hkpConstraintInstance*>& constraints = instance->getConstraintArray();
    return body >= 1 && body - 1 < constraints.getSize() ? constraints[body - 1] : nullptr;
}

unsigned char CPhysicsRagdoll::GetSubRagdollIdForBone(int bone) const
{
    if (bone < 0)
        return NO_SUB_RAGDOLL;
    const hkpRigidBody* body = GetBodyOfBone(bone);
    return body ? GetSubRagdollIdForRigidBody(body) : NO_SUB_RAGDOLL;
}

hkaRagdollInstance* CPhysicsRagdoll::GetRagdollInstanceForBone(int bone)
{
    const CPhysicsSubRagdoll* piece = GetSubRagdoll(GetSubRagdollIdForBone(bone));
    return piece ? piece->GetRagdollInstance() : nullptr;
}

const hkaRagdollInstance* CPhysicsRagdoll::GetRagdollInstanceForBone(int bone) const
{
    const CPhysicsSubRagdoll* piece = GetSubRagdoll(GetSubRagdollIdForBone(bone));
    return piece ? piece->GetRagdollInstance() : nullptr;
}

unsigned char CPhysicsRagdoll::GetSubRagdollIdForRigidBody(const hkpRigidBody* body) const
{
    if (!body)
        return NO_SUB_RAGDOLL;
    for (unsigned id = 0; id < m_subRagdolls.Count(); ++id)
    {
        const CPhysicsSubRagdoll& piece = m_subRagdolls[id];
        if (piece.GetType() != CPhysicsSubRagdoll::ST_UNSET && piece.GetRagdollInstance() &&
            piece.GetRagdollInstance()->getBoneIndexOfRigidBody(body) >= 0)
            return static_cast<unsigned char>(id);
    }
    return NO_SUB_RAGDOLL;
}

hkaRagdollInstance* CPhysicsRagdoll::GetRagdollInstanceForRigidBody(const hkpRigidBody* body)
{
    const CPhysicsSubRagdoll* piece = GetSubRagdoll(GetSubRagdollIdForRigidBody(body));
    return piece ? piece->GetRagdollInstance() : nullptr;
}

const hkaRagdollInstance* CPhysicsRagdoll::GetRagdollInstanceForRigidBody(const hkpRigidBody* body) const
{
    const CPhysicsSubRagdoll* piece = GetSubRagdoll(GetSubRagdollIdForRigidBody(body));
    return piece ? piece->GetRagdollInstance() : nullptr;
}

uint32_t CPhysicsRagdoll::GetBonesMask(const hkaRagdollInstance* instance)
{
    if (!instance)
        return 0;
    const int bones = std::min(instance->getBoneToRigidBodyMap().getSize(), MASK_BONES);
    uint32_t mask = 0;
    for (int bone = 0; bone < bones; ++bone)
    {
        if (instance->getRigidBodyOfBone(bone))
            mask |= 1u << bone;
    }
    return mask;
}

Vec3 CPhysicsRagdoll::GetCenterOfMass() const { return GetCenterOfMass(0); }

Vec3 CPhysicsRagdoll::GetLocalCenterOfMass() const
{
    const hkpRigidBody* body = GetBodyOfBone(0);
    return body ? HavokVectorToVec3(body->getCenterOfMassLocal()) : Vec3(0.0f, 0.0f, 0.0f);
}

Vec3 CPhysicsRagdoll::GetCenterOfMass(int bone) const
{
    const hkpRigidBody* body = GetBodyOfBone(bone);
    return body ? HavokVectorToVec3(body->getCenterOfMassInWorld()) : Vec3(0.0f, 0.0f, 0.0f);
}

Quaternion CPhysicsRagdoll::GetRotationOfBone(int bone) const
{
    const hkpRigidBody* body = GetBodyOfBone(bone);
    return body ? HavokQuaternionToQuaternion(body->getRotation()) : Quaternion::Identity();
}

Box CPhysicsRagdoll::GetBBoxOfBone(int bone) const
{
    Box result = Box::Empty();
    const hkaRagdollInstance* instance = GetRagdollInstanceForBone(bone);
    if (!instance)
        return result;
    for (const hkpRigidBody* body : instance->getRigidBodyArray())
    {
        if (!body->getShape())
            continue;
        hkAabb aabb;
        body->getShape()->getAabb(body->getTransform(), 0.0f, aabb);
        const Box box = HavokAabbToBox(aabb);
        result.min = Vec3(std::min(result.min.x, box.min.x), std::min(result.min.y, box.min.y),
                          std::min(result.min.z, box.min.z));
        result.max = Vec3(std::max(result.max.x, box.max.x), std::max(result.max.y, box.max.y),
                          std::max(result.max.z, box.max.z));
    }
    return result;
}

int CPhysicsRagdoll::GetRootBone(int bone) const
{
    const hkaRagdollInstance* instance = GetRagdollInstanceForBone(bone);
    return instance ? instance->getBoneToRigidBodyMap().indexOf(0) : -1;
}

int CPhysicsRagdoll::GetParentBone(int bone) const { return ParentIn(m_ragdollSkeleton, bone); }

int CPhysicsRagdoll::GetAnimParentBone(short animBone) const { return ParentIn(m_animationSkeleton, animBone); }

String CPhysicsRagdoll::GetBoneName(int bone) const
{
    const hkpRigidBody* body = GetBodyOfBone(bone);
    const char* name = body ? body->getName() : nullptr;
    return name ? String(name) : String();
}

short CPhysicsRagdoll::GetBoneByName(const String& name) const
{
    return m_ragdollSkeleton ? hkaSkeletonUtils::findBoneWithName(*m_ragdollSkeleton, name.c_str()) : short(-1);
}

int CPhysicsRagdoll::GetDistanceBetweenBones(const hkaRagdollInstance* instance, int a, int b)
{
    const hkaSkeleton* skeleton = instance ? instance->getSkeleton() : nullptr;
    if (!IsBoneOf(skeleton, a) || !IsBoneOf(skeleton, b))
        return -1;
    // Steps from one bone up to the other when it is an ancestor.
    const auto stepsUp = [skeleton](int from, int to)
    {
        int steps = 0;
        for (int bone = from; bone >= 0; bone = ParentIn(skeleton, bone), ++steps)
        {
            if (bone == to)
                return steps;
        }
        return -1;
    };
    // The bones from one up to its root, the root counted.
    const auto depth = [skeleton](int from)
    {
        int bones = 0;
        for (int bone = from; bone >= 0; bone = ParentIn(skeleton, bone))
            ++bones;
        return bones;
    };
    const int up = stepsUp(a, b);
    if (up >= 0)
        return up;
    const int down = stepsUp(b, a);
    return down >= 0 ? down : depth(a) + depth(b);
}

float CPhysicsRagdoll::GetBoneMass(int bone) const
{
    const hkpRigidBody* body = GetBodyOfBone(bone);
    return body ? body->getMass() : 0.0f;
}

void CPhysicsRagdoll::SetBoneTranslationLocked(unsigned bone, bool locked)
{
    if (!IsBoneOf(m_ragdollSkeleton, int(bone)))
        return;
    // The flag lives in the skeleton the ragdoll shares with its resource.
    const_cast<hkaSkeleton*>(m_ragdollSkeleton)->m_bones[int(bone)].m_lockTranslation = locked;
}

float CPhysicsRagdoll::GetRootBoneVelocity() const
{
    const CPhysicsSubRagdoll* piece = GetSubRagdoll(0);
    const hkaRagdollInstance* instance = piece ? piece->GetRagdollInstance() : nullptr;
    if (!instance || instance->getRigidBodyArray().isEmpty())
        return 0.0f;
    return instance->getRigidBodyArray()[0]->getLinearVelocity().length3();
}

bool CPhysicsRagdoll::IsUnderPenetrationControl(int bone)
{
    const CPhysicsSubRagdoll* piece = GetSubRagdoll(GetSubRagdollIdForBone(bone));
    return piece && piece->GetPenetrationController() != nullptr;
}
