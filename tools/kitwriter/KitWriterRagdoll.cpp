// The humanoid's ragdoll: a ragdoll skeleton whose bones carry the names of
// the humanoid bones they stand for (so the mappers pair them by name), a
// capsule body per bone sized to the humanoid's limb boxes, and a joint per
// body but the pelvis, hanging it on its parent bone's body (body k on
// constraint k - 1). The figure faces +y in a T pose: every bone turned as
// the model, so each hinge's zero and each ragdoll joint's aligned frames
// are the reference pose.
//
// Bodies of neighbouring bones do not collide: each carries the filter word
// of RagdollFilterWord (the system group comes from the engine).

#include "tools/kitwriter/KitWriter.h"

#include "platform/havok/KitConstraints.h"
#include "platform/havok/KitRagdollInstance.h"
#include "platform/havok/KitShapes.h"

#include <cmath>
#include <string>
#include <vector>

namespace KitWriter
{
namespace
{
enum class EJoint
{
    None,
    Ragdoll,
    Hinge
};

// One ragdoll bone: its name (the humanoid bone's), parent, capsule ends in
// its body's space, radius and mass, and the joint to its parent: pivot
// (model space), twist and plane axes with cone, plane and twist limits for
// a ragdoll joint, or the axis (as twist) with the angle range (as the twist
// limits) for a hinge. A limb's first bone names its parent; the others
// hang on the bone before them.
struct SRagdollBone
{
    std::string name;
    int parent;
    float a[3];
    float b[3];
    float radius;
    float mass;
    EJoint joint;
    float pivot[3];
    float twist[3];
    float plane[3];
    float cone;
    float planeMin, planeMax;
    float twistMin, twistMax;
};

// Spine and neck bend forward (towards +y) more than back; arms hang within
// their shoulder cones; elbows bend forward from straight, knees back,
// ankles a little both ways. Hands and feet weigh as much as the forearm and
// most of the calf they hang on: lighter ends of the chains are thrown past
// their limits by the contacts of a landing.
const SRagdollBone Trunk[] = {
    {"pelvis", -1, {-0.07f, 0, 0.05f}, {0.07f, 0, 0.05f}, 0.09f, 10.0f, EJoint::None, {}, {}, {}, 0, 0, 0, 0, 0},
    {"spine1",
     0,
     {0, 0, 0.1f},
     {0, 0, 0.28f},
     0.12f,
     15.0f,
     EJoint::Ragdoll,
     {0, 0, 1.15f},
     {0, 0, 1},
     {0, 1, 0},
     0.5f,
     -0.2f,
     0.5f,
     -0.35f,
     0.35f},
    {"head",
     1,
     {0, 0, 0.06f},
     {0, 0, 0.14f},
     0.09f,
     5.0f,
     EJoint::Ragdoll,
     {0, 0, 1.55f},
     {0, 0, 1},
     {0, 1, 0},
     0.6f,
     -0.5f,
     0.7f,
     -0.8f,
     0.8f},
};
const SRagdollBone LeftArm[] = {
    {"l_upperarm",
     1,
     {0.05f, 0, 0},
     {0.25f, 0, 0},
     0.05f,
     2.5f,
     EJoint::Ragdoll,
     {0.2f, 0, 1.5f},
     {1, 0, 0},
     {0, 1, 0},
     1.7f,
     -0.6f,
     1.4f,
     -0.8f,
     0.8f},
    {"l_forearm",
     0,
     {0.04f, 0, 0},
     {0.21f, 0, 0},
     0.045f,
     1.5f,
     EJoint::Hinge,
     {0.5f, 0, 1.5f},
     {0, 0, 1},
     {},
     0,
     0,
     0,
     0.0f,
     2.4f},
    {"l_hand",
     0,
     {0.03f, 0, 0},
     {0.07f, 0, 0},
     0.04f,
     1.5f,
     EJoint::Ragdoll,
     {0.75f, 0, 1.5f},
     {1, 0, 0},
     {0, 1, 0},
     0.8f,
     -0.8f,
     0.8f,
     -0.4f,
     0.4f},
};
const SRagdollBone LeftLeg[] = {
    {"l_thigh",
     0,
     {0, 0, -0.07f},
     {0, 0, -0.38f},
     0.07f,
     7.0f,
     EJoint::Ragdoll,
     {0.1f, 0, 0.95f},
     {0, 0, -1},
     {0, 1, 0},
     1.5f,
     -0.4f,
     1.4f,
     -0.5f,
     0.5f},
    {"l_calf",
     0,
     {0, 0, -0.06f},
     {0, 0, -0.38f},
     0.06f,
     4.0f,
     EJoint::Hinge,
     {0.1f, 0, 0.5f},
     {-1, 0, 0},
     {},
     0,
     0,
     0,
     0.0f,
     2.4f},
    {"l_foot",
     0,
     {0, -0.01f, -0.005f},
     {0, 0.11f, -0.005f},
     0.035f,
     3.0f,
     EJoint::Hinge,
     {0.1f, 0, 0.05f},
     {1, 0, 0},
     {},
     0,
     0,
     0,
     -0.7f,
     0.5f},
};

// The right side's bone: the left one's mirror image across x = 0. Points
// and directions change the sign of x; a hinge's axis, an axis of turning,
// changes y and z instead, so that its angles keep their sense.
SRagdollBone Mirrored(const SRagdollBone& left)
{
    SRagdollBone right = left;
    right.name = "r_" + left.name.substr(2);
    for (float* point : {right.a, right.b, right.pivot, right.plane})
        point[0] = -point[0];
    if (left.joint == EJoint::Hinge)
    {
        right.twist[1] = -right.twist[1];
        right.twist[2] = -right.twist[2];
    }
    else
        right.twist[0] = -right.twist[0];
    return right;
}

// Trunk, left arm, right arm, left leg, right leg.
std::vector<SRagdollBone> RagdollBones()
{
    std::vector<SRagdollBone> bones(std::begin(Trunk), std::end(Trunk));
    auto limb = [&bones](const SRagdollBone(&left)[3], bool mirror)
    {
        const int first = static_cast<int>(bones.size());
        for (int i = 0; i < 3; ++i)
        {
            bones.push_back(mirror ? Mirrored(left[i]) : left[i]);
            if (i > 0)
                bones.back().parent = first + i - 1;
        }
    };
    for (bool mirror : {false, true})
        limb(LeftArm, mirror);
    for (bool mirror : {false, true})
        limb(LeftLeg, mirror);
    return bones;
}

hkVector4f Vector(const float (&v)[3]) { return hkVector4f(v[0], v[1], v[2]); }

// Hands and feet, the light ends of the limbs.
bool IsLimbEnd(const SRagdollBone& bone)
{
    const std::string part = bone.name.size() > 2 ? bone.name.substr(2) : "";
    return part == "hand" || part == "foot";
}

// The inertia of hands and feet over that of their capsules.
constexpr float EndInertiaFactor = 15.0f;

// The bodies' angular damping (the engine doubles a ragdoll's): a limb spun
// by a landing (a hand, a bent leg) turns freely within its limits and
// would otherwise come to rest only after many seconds.
constexpr float AngularDamping = 1.5f;

// A solid capsule's inertia, taken as the box around it (length along the
// capsule's own axis, its diameter across), moved from the capsule's centre
// to the body's origin at its bone: the layer turns bodies about their
// origin (it keeps a centre of mass away from it but does not simulate it).
// A hand's or a foot's is raised fifteenfold: turned about its joint, such a
// short body has almost none, and a landing's contacts at its far end spin
// it past its limits faster than the solver's passes hold it.
void SetCapsuleInertia(hkpRigidBody& body, const SRagdollBone& bone)
{
    hkVector4f axis;
    axis.setSub(Vector(bone.b), Vector(bone.a));
    const float diameter = 2.0f * bone.radius;
    float extent[3];
    for (int i = 0; i < 3; ++i)
        extent[i] = std::fabs(axis(i)) + diameter;
    hkMatrix3f inertia;
    inertia.setZero();
    for (int i = 0; i < 3; ++i)
    {
        const float u = extent[(i + 1) % 3];
        const float v = extent[(i + 2) % 3];
        inertia(i, i) = bone.mass * (u * u + v * v) / 12.0f;
    }
    hkVector4f centre;
    centre.setInterpolate(Vector(bone.a), Vector(bone.b), 0.5f);
    for (int i = 0; i < 3; ++i)
    {
        const float u = centre((i + 1) % 3);
        const float v = centre((i + 2) % 3);
        inertia(i, i) += bone.mass * (u * u + v * v);
    }
    if (IsLimbEnd(bone))
        for (int i = 0; i < 3; ++i)
            inertia(i, i) *= EndInertiaFactor;
    body.setInertiaLocal(inertia);
}

hkpConstraintData* MakeRagdollJoint(const SRagdollBone& bone, const hkpRigidBody* child, const hkpRigidBody* parent)
{
    if (bone.joint == EJoint::Hinge)
    {
        auto* hinge = new hkpLimitedHingeConstraintData();
        hinge->setInWorldSpace(child->getTransform(), parent->getTransform(), Vector(bone.pivot), Vector(bone.twist));
        hinge->setMinAngularLimit(bone.twistMin);
        hinge->setMaxAngularLimit(bone.twistMax);
        return hinge;
    }
    auto* joint = new hkpRagdollConstraintData();
    joint->setInWorldSpace(child->getTransform(), parent->getTransform(), Vector(bone.pivot), Vector(bone.twist),
                           Vector(bone.plane));
    joint->setConeAngularLimit(bone.cone);
    joint->setPlaneMinAngularLimit(bone.planeMin);
    joint->setPlaneMaxAngularLimit(bone.planeMax);
    joint->setTwistMinAngularLimit(bone.twistMin);
    joint->setTwistMaxAngularLimit(bone.twistMax);
    return joint;
}

const hkaSkeleton* FindSkeleton(const hkResource& resource, const char* name)
{
    const hkRootLevelContainer* container = resource.getContents<hkRootLevelContainer>();
    const void* found = nullptr;
    while ((found = container->findObjectByType(hkaSkeleton::staticClass().getName(), found)))
        if (static_cast<const hkaSkeleton*>(found)->m_name == hkStringPtr(name))
            return static_cast<const hkaSkeleton*>(found);
    return nullptr;
}
} // namespace

void AddHumanoidRagdoll(hkResource& resource)
{
    const hkaSkeleton* animation = FindSkeleton(resource, "Humanoid");
    if (!animation)
        return;
    // Ragdoll bones stand where their humanoid bones stand.
    hkaPose animationPose(animation);
    const hkArray<hkQsTransformf>& animationModel = animationPose.getSyncedPoseModelSpace();
    const std::vector<SRagdollBone> ragdollBones = RagdollBones();
    std::vector<hkVector4f> model;
    std::vector<SBone> bones;
    for (const SRagdollBone& bone : ragdollBones)
    {
        int index = 0;
        while (!(animation->m_bones[index].m_name == hkStringPtr(bone.name.c_str())))
            ++index;
        model.push_back(animationModel[index].m_translation);
        SBone entry;
        entry.name = bone.name;
        entry.parent = bone.parent;
        hkVector4f local = model.back();
        if (bone.parent >= 0)
            local.sub(model[bone.parent]);
        for (int i = 0; i < 3; ++i)
            entry.translation[i] = local(i);
        bones.push_back(entry);
    }
    hkaSkeleton* ragdollSkeleton = MakeSkeleton("HumanoidRagdoll", bones);

    hkArray<hkpRigidBody*> bodies;
    hkArray<hkpConstraintInstance*> constraints;
    hkArray<int> boneToBody;
    for (int index = 0; index < int(bones.size()); ++index)
    {
        const SRagdollBone& bone = ragdollBones[index];
        hkpRigidBody* body =
            MakeBody(bone.name.c_str(), new hkpCapsuleShape(Vector(bone.a), Vector(bone.b), bone.radius),
                     hkpMotion::MOTION_DYNAMIC, model[index], bone.mass);
        SetCapsuleInertia(*body, bone);
        body->setAngularDamping(AngularDamping);
        body->setCollisionFilterInfo(RagdollFilterWord(index, bone.parent));
        bodies.pushBack(body);
        boneToBody.pushBack(index);
        if (bone.parent >= 0)
        {
            hkpRigidBody* parent = bodies[bone.parent];
            constraints.pushBack(MakeConstraint(body, parent, MakeRagdollJoint(bone, body, parent)));
        }
    }
    auto* ragdoll = new hkaRagdollInstance(bodies, constraints, ragdollSkeleton, boneToBody);
    for (hkpConstraintInstance* constraint : constraints)
        constraint->removeReference();
    for (hkpRigidBody* body : bodies)
        body->removeReference();

    resource.adoptObject("HumanoidRagdoll", ragdollSkeleton);
    resource.adoptObject("HumanoidToRagdoll",
                         MakeMapper(animation, ragdollSkeleton, hkaSkeletonMapperData::HK_RAGDOLL_MAPPING));
    resource.adoptObject("RagdollToHumanoid",
                         MakeMapper(ragdollSkeleton, animation, hkaSkeletonMapperData::HK_RETARGETING_MAPPING));
    resource.adoptObject("HumanoidRagdoll", ragdoll);
}
} // namespace KitWriter
