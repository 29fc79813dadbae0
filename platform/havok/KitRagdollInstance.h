#pragma once
// A ragdoll as the kit holds it: rigid bodies, the constraints between them
// and the skeleton they stand for, with the body of each bone. Body k
// (k >= 1) hangs on its parent bone's body by constraint k - 1, the child
// being the constraint's entity A. A body's frame is its bone's frame: the
// pose functions move bodies to bones and back with the skeleton's scale
// left out (bodies have none).
//
// The instance holds references on its bodies, constraints and skeleton.
// Clones own new bodies and constraints but share the skeleton object
// itself: the physics resource finds a ragdoll's mappers by comparing
// skeleton pointers. A shallow copy shares everything.
//
// Pose arrays hold one transform per bone of the skeleton; the functions
// write only bones that have a body and leave the others as the caller
// had them (the overload of getPoseWorldSpace with a local pose fills them).
//
// Failure: none reported; a pose array shorter than the skeleton is the
// caller's fault. Threads: as its bodies (between steps, stepping thread).

#include "platform/havok/KitArray.h"
#include "platform/havok/KitBase.h"
#include "platform/havok/KitClass.h"
#include "platform/havok/KitConstraints.h"
#include "platform/havok/KitMath.h"

class hkaSkeleton;
class hkpRigidBody;

class hkaRagdollInstance : public hkReferencedObject
{
public:
    static const hkClass& staticClass();

    // Takes references on the bodies, the constraints and the skeleton.
    // boneToRigidBodyMap gives each bone its body's index, -1 for none.
    hkaRagdollInstance(const hkArray<hkpRigidBody*>& rigidBodies, const hkArray<hkpConstraintInstance*>& constraints,
                       const hkaSkeleton* skeleton, const hkArray<int>& boneToRigidBodyMap);
    ~hkaRagdollInstance() override;
    hkaRagdollInstance(const hkaRagdollInstance&) = delete;
    hkaRagdollInstance& operator=(const hkaRagdollInstance&) = delete;

    // A copy with cloned bodies (outside any world, at the same poses and
    // velocities) and constraints cloned over them by the mode, the same
    // skeleton object and the same bone-to-body map; the caller holds it.
    hkaRagdollInstance* clone(hkpConstraintInstance::CloningMode mode = hkpConstraintInstance::CLONE_SHARE_DATA) const;

    const hkaSkeleton* getSkeleton() const { return m_skeleton; }
    int getNumBones() const;
    // The bone's body; null for a bone without one or out of range.
    hkpRigidBody* getRigidBodyOfBone(int bone) const;
    // The first bone whose body it is; -1 when none.
    int getBoneIndexOfRigidBody(const hkpRigidBody* body) const;

    const hkArray<hkpRigidBody*>& getRigidBodyArray() const { return m_rigidBodies; }
    const hkArray<hkpConstraintInstance*>& getConstraintArray() const { return m_constraints; }
    const hkArray<int>& getBoneToRigidBodyMap() const { return m_boneToRigidBodyMap; }
    // Constraint index takes the given one (a reference taken, the old one
    // released); nothing for an index out of range.
    void replaceConstraint(int index, hkpConstraintInstance* constraint);
    // Body index takes the given one (references as above); the bone map
    // stays.
    void replaceRigidBody(int index, hkpRigidBody* body);

    // Each body's bone in model space: the inverse of worldFromModel times
    // the body's transform.
    void getPoseModelSpace(hkQsTransformf* poseModelSpaceOut, const hkQsTransformf& worldFromModel) const;
    // Each body's bone in world space: the body's transform.
    void getPoseWorldSpace(hkQsTransformf* poseWorldSpaceOut) const;
    // The same, and every bone without a body at its parent's world
    // transform (worldFromModel for a root) times its local transform of
    // poseLocalSpace.
    void getPoseWorldSpace(hkQsTransformf* poseWorldSpaceOut, const hkQsTransformf& worldFromModel,
                           const hkQsTransformf* poseLocalSpace) const;
    // Places each body at worldFromModel times its bone's model-space
    // transform; velocities stay.
    void setPoseModelSpace(const hkQsTransformf* poseModelSpace, const hkQsTransformf& worldFromModel);
    // Places each body at its new pose and gives it the linear (of its
    // centre of mass) and angular velocities that carry it from its previous
    // pose to the new one in deltaTime (the hard key frame's, which
    // activates it); deltaTime <= 0 places the bodies without velocities.
    void setPoseAndVelocitiesModelSpace(const hkQsTransformf* previousPoseModelSpace,
                                        const hkQsTransformf& previousWorldFromModel,
                                        const hkQsTransformf* poseModelSpace, const hkQsTransformf& worldFromModel,
                                        hkReal deltaTime);

private:
    hkArray<hkpRigidBody*> m_rigidBodies;
    hkArray<hkpConstraintInstance*> m_constraints;
    const hkaSkeleton* m_skeleton;
    hkArray<int> m_boneToRigidBodyMap;
};

struct hkaRagdollUtils
{
    // A new instance over the same bodies, constraints, skeleton and map;
    // the caller holds it.
    static hkaRagdollInstance* copyRagdollInstanceShallow(const hkaRagdollInstance* ragdoll);
};
