// Ragdoll instances (KitRagdollInstance.h): bodies and constraints over a
// skeleton, their clones and the poses between bodies and bones.

#include "platform/havok/KitRagdollInstance.h"

#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitKeyFrame.h"

namespace
{
// Every pose getter reads its bodies through here, so a bone with a body comes back without scale
// whatever the animation pose carried.
hkQsTransformf kitRagdollBodyPose(const hkpRigidBody* body)
{
    hkQsTransformf pose;
    pose.setFromTransformNoScale(body->getTransform());
    return pose;
}

// Composes model to world first and hands over only translation and rotation; the product's scale
// is dropped because a body cannot hold one.
void kitRagdollPlaceBody(hkpRigidBody* body, const hkQsTransformf& worldFromModel, const hkQsTransformf& boneModel)
{
    hkQsTransformf world;
    world.setMul(worldFromModel, boneModel);
    hkQuaternionf rotation = world.getRotation();
    // Multiplying quaternions lets rounding pull the length away from one, and the body needs a
    // pure rotation.
    rotation.normalize();
    body->setPositionAndRotation(world.getTranslation(), rotation);
}

} // namespace

const hkClass& hkaRagdollInstance::staticClass()
{
    static const hkClass ragdollClass("hkaRagdollInstance");
    return ragdollClass;
}

// The pointer arrays are copied and one reference is taken per entry, so the caller keeps, and
// must still release, its own. The skeleton and all entries must be non-null, as they are used
// unchecked.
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

// Gives back exactly what the constructor or a later replace call took. Constraints go first,
// while this instance's references still keep their bodies alive.
hkaRagdollInstance::~hkaRagdollInstance()
{
    for (hkpConstraintInstance* constraint : m_constraints)
        constraint->removeReference();
    for (hkpRigidBody* body : m_rigidBodies)
        body->removeReference();
    m_skeleton->removeReference();
}

// Bodies are cloned before constraints because each cloned constraint is built over the new
// bodies. The local arrays hold the creator's references until the new instance has taken its own.
hkaRagdollInstance* hkaRagdollInstance::clone(hkpConstraintInstance::CloningMode mode) const
{
    hkArray<hkpRigidBody*> bodies;
    for (const hkpRigidBody* body : m_rigidBodies)
    {
        hkpRigidBody* copy = body->clone();
        copy->setLinearVelocity(body->getLinearVelocity());
        copy->setAngularVelocity(body->getAngularVelocity());
        bodies.pushBack(copy);
    }
    // A constraint's entities map to the clones by index; one on another
    // entity (the world, an outside body) keeps it.
    auto counterpart = [&](hkpEntity* entity) -> hkpEntity*
    {
        // The cast serves only to compare addresses, so an entity that is no rigid body is
        // harmless here. Clones were pushed in the order of m_rigidBodies, so one index fits both
        // arrays: an entity found at index 2 becomes bodies[2].
        const int index = m_rigidBodies.indexOf(static_cast<hkpRigidBody*>(entity));
        return index >= 0 ? bodies[index] : entity;
    };
    hkArray<hkpConstraintInstance*> constraints;
    for (const hkpConstraintInstance* constraint : m_constraints)
        constraints.pushBack(
            constraint->clone(counterpart(constraint->getEntityA()), counterpart(constraint->getEntityB()), mode));
    auto* copy = new hkaRagdollInstance(bodies, constraints, m_skeleton, m_boneToRigidBodyMap);
    // The new instance now has its own references, so the creator's are released here; doing this
    // before its construction could destroy the clones.
    for (hkpConstraintInstance* constraint : constraints)
        constraint->removeReference();
    for (hkpRigidBody* body : bodies)
        body->removeReference();
    return copy;
}

int hkaRagdollInstance::getNumBones() const { return m_skeleton->m_bones.getSize(); }

// Two checks in turn: the bone must lie within the map, and the mapped index within the bodies,
// which also turns the map's -1 into null. The pose functions rely on that null to skip bones.
hkpRigidBody* hkaRagdollInstance::getRigidBodyOfBone(int bone) const
{
    if (bone < 0 || bone >= m_boneToRigidBodyMap.getSize())
        return nullptr;
    const int body = m_boneToRigidBodyMap[bone];
    return body >= 0 && body < m_rigidBodies.getSize() ? m_rigidBodies[body] : nullptr;
}

// Searches twice, for the body's index and then for the first bone mapped to it. With the map {0,
// -1, 1}, the second body gives bone 2. A body outside the ragdoll and one that no bone names both
// give -1.
int hkaRagdollInstance::getBoneIndexOfRigidBody(const hkpRigidBody* body) const
{
    const int index = m_rigidBodies.indexOf(const_cast<hkpRigidBody*>(body));
    return index < 0 ? -1 : m_boneToRigidBodyMap.indexOf(index);
}

void hkaRagdollInstance::getPoseModelSpace(hkQsTransformf* poseModelSpaceOut,
                                           const hkQsTransformf& worldFromModel) const
{
    hkQsTransformf modelFromWorld;
    // The inverse is the same for all bones, so it is taken once before the loop.
    modelFromWorld.setInverse(worldFromModel);
    const int bones = getNumBones();
    for (int bone = 0; bone < bones; ++bone)
        if (const hkpRigidBody* body = getRigidBodyOfBone(bone))
            poseModelSpaceOut[bone].setMul(modelFromWorld, kitRagdollBodyPose(body));
}

void hkaRagdollInstance::getPoseWorldSpace(hkQsTransformf* poseWorldSpaceOut) const
{
    const int bones = getNumBones();
    for (int bone = 0; bone < bones; ++bone)
        if (const hkpRigidBody* body = getRigidBodyOfBone(bone))
            poseWorldSpaceOut[bone] = kitRagdollBodyPose(body);
}

void hkaRagdollInstance::getPoseWorldSpace(hkQsTransformf* poseWorldSpaceOut, const hkQsTransformf& worldFromModel,
                                           const hkQsTransformf* poseLocalSpace) const
{
    // Parents come before their children, so a parent's world transform is
    // ready when its child needs it.
    const int bones = getNumBones();
    for (int bone = 0; bone < bones; ++bone)
    {
        // A body overrides the local pose, and bones below it hang on the simulated transform. If
        // bones 0 and 2 of a chain have bodies, bone 1 becomes world[0] * local[1], and local[2]
        // is never read.
        if (const hkpRigidBody* body = getRigidBodyOfBone(bone))
        {
            poseWorldSpaceOut[bone] = kitRagdollBodyPose(body);
            continue;
        }
        const int parent = m_skeleton->m_parentIndices[bone];
        poseWorldSpaceOut[bone].setMul(parent < 0 ? worldFromModel : poseWorldSpaceOut[parent], poseLocalSpace[bone]);
    }
}

// Bones are placed in index order, so if several share one body the last of them decides where it
// stands.
void hkaRagdollInstance::setPoseModelSpace(const hkQsTransformf* poseModelSpace, const hkQsTransformf& worldFromModel)
{
    const int bones = getNumBones();
    for (int bone = 0; bone < bones; ++bone)
        if (hkpRigidBody* body = getRigidBodyOfBone(bone))
            kitRagdollPlaceBody(body, worldFromModel, poseModelSpace[bone]);
}

void hkaRagdollInstance::setPoseAndVelocitiesModelSpace(const hkQsTransformf* previousPoseModelSpace,
                                                        const hkQsTransformf& previousWorldFromModel,
                                                        const hkQsTransformf* poseModelSpace,
                                                        const hkQsTransformf& worldFromModel, hkReal deltaTime)
{
    const int bones = getNumBones();
    for (int bone = 0; bone < bones; ++bone)
    {
        hkpRigidBody* body = getRigidBodyOfBone(bone);
        if (!body)
            continue;
        // The test also keeps the division by deltaTime below away from zero.
        if (deltaTime > 0.0f)
        {
            // The hard key frame's velocities from the previous pose to the new one.
            kitRagdollPlaceBody(body, previousWorldFromModel, previousPoseModelSpace[bone]);
            // The key frame measures from where the body stands, so it must first be put at its
            // previous pose; otherwise the velocities would start from wherever the simulation
            // left it.
            hkQsTransformf after;
            after.setMul(worldFromModel, poseModelSpace[bone]);
            hkQuaternionf rotation = after.getRotation();
            rotation.normalize();
            // The inverse step turns distance into speed: 0.1 units in a step of 1/60 gives 6
            // units per second.
            hkpKeyFrameUtility::applyHardKeyFrame(after.getTranslation(), rotation, 1.0f / deltaTime, body);
        }
        else
        {
            body->setLinearVelocity(hkVector4f::getZero());
            body->setAngularVelocity(hkVector4f::getZero());
        }
        // The key frame only set velocities and left the body at the previous pose, so the final
        // placement is needed on both paths.
        kitRagdollPlaceBody(body, worldFromModel, poseModelSpace[bone]);
    }
}

// The constructor takes fresh references on the shared objects. The pointer arrays belong to the
// copy, so replacing a slot in one instance leaves the other's slot alone.
hkaRagdollInstance* hkaRagdollUtils::copyRagdollInstanceShallow(const hkaRagdollInstance* ragdoll)
{
    return new hkaRagdollInstance(ragdoll->getRigidBodyArray(), ragdoll->getConstraintArray(), ragdoll->getSkeleton(),
                                  ragdoll->getBoneToRigidBodyMap());
}

namespace
{
// Slot index of a held array takes the object: a reference taken on it, the
// old one's released.
template <class T>
void kitReplaceHeld(hkArray<T*>& held, int index, T* object)
{
    // A null object or the one already in the slot changes nothing, so a slot never becomes empty.
    if (index < 0 || index >= held.getSize() || !object || held[index] == object)
        return;
    // The new reference comes before the release, in case the old object was what kept the new one
    // alive.
    object->addReference();
    held[index]->removeReference();
    held[index] = object;
}
} // namespace

void hkaRagdollInstance::replaceConstraint(int index, hkpConstraintInstance* constraint)
{
    kitReplaceHeld(m_constraints, index, constraint);
}

// Only the array slot changes: constraints keep the entities they were built with, and bones
// mapped to this index now find the new body.
void hkaRagdollInstance::replaceRigidBody(int index, hkpRigidBody* body) { kitReplaceHeld(m_rigidBodies, index, body); }
