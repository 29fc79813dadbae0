// The ragdoll instance of KitAnimation.h, apart from the animation types
// because it holds physics objects.
#include "platform/havok/KitAnimation.h"

#include "platform/havok/KitBody.h"
#include "platform/havok/KitConstraints.h"

const hkClass& hkaRagdollInstance::staticClass()
{
    static const hkClass ragdollClass("hkaRagdollInstance");
    return ragdollClass;
}

hkaRagdollInstance::hkaRagdollInstance(const hkArray<hkpRigidBody*>& rigidBodies,
                                       const hkArray<hkpConstraintInstance*>& constraints, const hkaSkeleton* skeleton,
                                       const hkArray<int>& boneToRigidBodyMap)
    : m_rigidBodies(rigidBodies)
    , m_constraints(constraints)
    , m_skeleton(skeleton)
    , m_boneToRigidBodyMap(boneToRigidBodyMap)
{
    for (hkpRigidBody* body : m_rigidBodies)
        body->addReference();
    for (hkpConstraintInstance* constraint : m_constraints)
        constraint->addReference();
    m_skeleton->addReference();
}

hkaRagdollInstance::~hkaRagdollInstance()
{
    for (hkpConstraintInstance* constraint : m_constraints)
        constraint->removeReference();
    for (hkpRigidBody* body : m_rigidBodies)
        body->removeReference();
    m_skeleton->removeReference();
}

hkpRigidBody* hkaRagdollInstance::getRigidBodyOfBone(int bone) const
{
    if (bone < 0 || bone >= m_boneToRigidBodyMap.getSize())
        return nullptr;
    const int body = m_boneToRigidBodyMap[bone];
    return body >= 0 && body < m_rigidBodies.getSize() ? m_rigidBodies[body] : nullptr;
}

int hkaRagdollInstance::getBoneIndexOfRigidBody(const hkpRigidBody* body) const
{
    const int index = m_rigidBodies.indexOf(const_cast<hkpRigidBody*>(body));
    return index < 0 ? -1 : m_boneToRigidBodyMap.indexOf(index);
}
