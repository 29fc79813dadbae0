/*
 * Builds small physics, skeleton and animation scenes in code and serialises them to kit files.
 * MakeFixture picks a builder by name; the builders here go from shapes to bodies, constraints and
 * a system, or from skeletons to animations, and hand the result to an hkResource. Objects are
 * reference counted: a helper that stores an object in another drops the creation reference, so
 * each finished object is held by its owner alone. SaveToBytes collects the serialised container
 * in memory, and WriteKitFile puts those bytes on disk.
 */
#include "tools/kitwriter/KitWriter.h"

#include "platform/havok/KitAnimationContainer.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitConstraints.h"
#include "platform/havok/KitFile.h"
#include "platform/havok/KitPhysicsData.h"
#include "platform/havok/KitShapes.h"
#include "tools/common/WholeFile.h"

namespace KitWriter
{
// Takes over the caller's reference to the shape, so a shape made in the argument list needs no
// release. The returned body carries one reference, which MakeSystem or the ragdoll builder later
// gives up.
hkpRigidBody* MakeBody(const char* name, const hkpShape* shape, hkpMotion::MotionType type, const hkVector4f& position,
                       hkReal mass)
{
    hkpRigidBodyCinfo info;
    info.m_shape = shape;
    info.m_motionType = type;
    info.m_position = position;
    // A fixed body has mass 0 whatever was passed, and so a zero inertia tensor too. A dynamic
    // body of 3 kg gets 0.5 on each diagonal entry, whatever its real shape.
    info.m_mass = type == hkpMotion::MOTION_FIXED ? 0.0f : mass;
    // A solid box of side 1 and that mass.
    for (int axis = 0; axis < 3; ++axis)
        info.m_inertiaTensor(axis, axis) = info.m_mass / 6.0f;
    info.m_friction = 0.6f;
    info.m_restitution = 0.1f;
    info.m_linearDamping = 0.1f;
    auto* body = new hkpRigidBody(info);
    shape->removeReference();
    body->setName(name);
    return body;
}

// Packs two ids of five bits: the body's own from bit 5 and its parent's from bit 10. Ids are the
// index plus one, so that 0 can mean no parent. Body 2 under body 1 gives 3 << 5 | 2 << 10 = 96 +
// 2048 = 2144; a root body 0 gives 32. An index above 30 would spill into the next field.
hkUint32 RagdollFilterWord(int body, int parent)
{
    const hkUint32 parentId = parent >= 0 ? hkUint32(parent + 1) : 0u;
    return hkUint32(body + 1) << 5 | parentId << 10;
}

// Takes over the caller's reference to data but not those to the bodies. The bodies must come in
// the order in which data was set up, since its pivots are stored per body.
hkpConstraintInstance* MakeConstraint(hkpRigidBody* a, hkpRigidBody* b, hkpConstraintData* data)
{
    auto* constraint = new hkpConstraintInstance(a, b, data);
    data->removeReference();
    return constraint;
}

hkaSkeletonMapper* MakeMapper(const hkaSkeleton* a, const hkaSkeleton* b, hkaSkeletonMapperData::MappingType type)
{
    // Bones of the same name map onto each other; B's others are unmapped.
    hkaSkeletonMapperData data;
    data.m_skeletonA = a;
    data.m_skeletonB = b;
    data.m_mappingType = type;
    data.m_keepUnmappedLocal = true;
    // Walks B's bones and searches A by name, the first match winning. With the five-bone "Anim"
    // as A and "Ragdoll" as B, the pairs are 1-0, 2-1 and 4-2 and nothing is unmapped; the other
    // way round, B's bones 0 and 3 (root and neck) are unmapped. Bones of A without a partner are
    // not recorded.
    for (int boneB = 0; boneB < b->m_bones.getSize(); ++boneB)
    {
        int boneA = 0;
        while (boneA < a->m_bones.getSize() && !(a->m_bones[boneA].m_name == b->m_bones[boneB].m_name))
            ++boneA;
        if (boneA == a->m_bones.getSize())
        {
            data.m_unmappedBones.pushBack(static_cast<hkInt16>(boneB));
            continue;
        }
        hkaSkeletonMapperData::SimpleMapping& mapping = data.m_simpleMappings.expandOne();
        mapping.m_boneA = static_cast<hkInt16>(boneA);
        mapping.m_boneB = static_cast<hkInt16>(boneB);
        // Paired bones are taken to share one frame. That holds for the ragdoll fixture: its head
        // lies at 1 + 0.3 + 0.4 = 1.7 in one skeleton and at 1 + 0.3 + 0.3 + 0.1 = 1.7 in the
        // other.
        mapping.m_aFromBTransform.setIdentity();
    }
    return new hkaSkeletonMapper(data);
}

// Takes over one reference to each body and constraint, leaving the system as their holder. Bodies
// and constraints keep the order of the lists. Callers must finish everything that uses the
// bodies, such as making constraints, before this call.
hkpPhysicsSystem* MakeSystem(const char* name, const std::vector<hkpRigidBody*>& bodies,
                             const std::vector<hkpConstraintInstance*>& constraints)
{
    auto* system = new hkpPhysicsSystem();
    system->setName(name);
    for (hkpRigidBody* body : bodies)
    {
        system->addRigidBody(body);
        body->removeReference();
    }
    for (hkpConstraintInstance* constraint : constraints)
    {
        system->addConstraint(constraint);
        constraint->removeReference();
    }
    return system;
}

// Takes over the caller's reference to the system, like MakeSystem with its bodies.
hkpPhysicsData* MakeData(hkpPhysicsSystem* system)
{
    auto* data = new hkpPhysicsData();
    data->addPhysicsSystem(system);
    system->removeReference();
    return data;
}

namespace
{
// The arguments are half extents: 5, 5, 0.5 is a slab of 10 x 10 x 1.
hkpBoxShape* MakeBox(hkReal x, hkReal y, hkReal z) { return new hkpBoxShape(hkVector4f(x, y, z)); }

// A list of every other shape kind, each child with its own filter word.
hkpShape* MakeLampShape()
{
    // A tetrahedron with its right-angled corner at the origin and three edges of 0.4 along the
    // axes.
    hkArray<hkVector4f> corners;
    corners.pushBack(hkVector4f(0, 0, 0));
    corners.pushBack(hkVector4f(0.4f, 0, 0));
    corners.pushBack(hkVector4f(0, 0.4f, 0));
    corners.pushBack(hkVector4f(0, 0, 0.4f));
    // A quarter turn about x, which is also the capsule's axis: the child's transform carries a
    // rotation while the capsule still covers the same space.
    hkQuaternionf turn;
    turn.setAxisAngle(hkVector4f(1, 0, 0), 1.5707964f);
    const hkpShape* sphere = new hkpSphereShape(0.3f);
    auto* capsule = new hkpCapsuleShape(hkVector4f(-0.2f, 0, 0), hkVector4f(0.2f, 0, 0), 0.1f);
    const hkpShape* children[] = {
        new hkpCylinderShape(hkVector4f(0, 0, -0.5f), hkVector4f(0, 0, 0.5f), 0.2f),
        new hkpTransformShape(sphere, hkTransformf(hkQuaternionf::getIdentity(), hkVector4f(0, 0, 0.8f))),
        new hkpConvexTransformShape(capsule, hkTransformf(turn, hkVector4f(0, 0, -0.6f))),
        new hkpConvexVerticesShape(corners),
    };
    // The two transform shapes hold the sphere and the capsule from here on, so the creation
    // references go.
    sphere->removeReference();
    capsule->removeReference();
    auto* list = new hkpListShape(children, 4);
    for (int key = 0; key < 4; ++key)
    {
        // Children 0 to 3 get the words 3, 5, 7 and 9, so a mixed-up child order shows in the
        // file. Each child's creation reference is dropped once the list holds it.
        list->setCollisionFilterInfo(hkpShapeKey(key), hkUint32(3 + 2 * key));
        children[key]->removeReference();
    }
    return list;
}

// The pivot is given in world space and stored relative to each body, so both bodies must already
// stand in their final places. For the chain's first link at (0.5, 0, 5) a pivot at (0, 0, 5)
// becomes (-0.5, 0, 0).
hkpConstraintData* MakeBallAndSocket(const hkpRigidBody* a, const hkpRigidBody* b, const hkVector4f& pivot)
{
    auto* data = new hkpBallAndSocketConstraintData();
    data->setInWorldSpace(a->getTransform(), b->getTransform(), pivot);
    return data;
}

hkpConstraintData* MakeHinge(const hkpRigidBody* a, const hkpRigidBody* b, const hkVector4f& pivot,
                             const hkVector4f& axis)
{
    auto* data = new hkpLimitedHingeConstraintData();
    data->setInWorldSpace(a->getTransform(), b->getTransform(), pivot, axis);
    // Limits in radians, about -57 and 29 degrees. They are not symmetric, so swapping the bodies
    // or reversing the axis gives a different joint.
    data->setMinAngularLimit(-1.0f);
    data->setMaxAngularLimit(0.5f);
    return data;
}

hkpPhysicsData* MakeBoxSystem()
{
    // Half a metre thick either side of z = -0.5, so the ground's top is at z = 0. The box's
    // underside starts at 1.5.
    hkpRigidBody* ground = MakeBody("ground", MakeBox(5, 5, 0.5f), hkpMotion::MOTION_FIXED, hkVector4f(0, 0, -0.5f), 0);
    hkpRigidBody* box = MakeBody("s_box", MakeBox(0.5f, 0.5f, 0.5f), hkpMotion::MOTION_DYNAMIC, hkVector4f(0, 0, 2), 1);
    hkpRigidBody* lamp = MakeBody("s_lamp", MakeLampShape(), hkpMotion::MOTION_DYNAMIC, hkVector4f(2, 0, 1), 3);
    // The body's own filter word, separate from the words on the children of its list shape.
    lamp->setCollisionFilterInfo(0x00010004);
    return MakeData(MakeSystem("Box", {ground, box, lamp}, {}));
}

// A premade prop: one dynamic box.
hkpPhysicsData* MakePropSystem()
{
    hkpRigidBody* prop =
        MakeBody("prop", MakeBox(0.5f, 0.5f, 0.5f), hkpMotion::MOTION_DYNAMIC, hkVector4f(0, 0, 0.5f), 10);
    return MakeData(MakeSystem("Prop", {prop}, {}));
}

// Two unconnected unit boxes in one system, with a gap of 1 m between their facing sides.
hkpPhysicsData* MakeTwoBodySystem()
{
    hkpRigidBody* a = MakeBody("a", MakeBox(0.5f, 0.5f, 0.5f), hkpMotion::MOTION_DYNAMIC, hkVector4f(0, 0, 0.5f), 1);
    hkpRigidBody* b = MakeBody("b", MakeBox(0.5f, 0.5f, 0.5f), hkpMotion::MOTION_DYNAMIC, hkVector4f(2, 0, 0.5f), 1);
    return MakeData(MakeSystem("TwoBodies", {a, b}, {}));
}

// A fixed ground and a dynamic crate of 2 x 4 x 1.
hkpPhysicsData* MakeFloatingSystem()
{
    hkpRigidBody* ground = MakeBody("ground", MakeBox(5, 5, 0.5f), hkpMotion::MOTION_FIXED, hkVector4f(0, 0, -0.5f), 0);
    // The crate starts with its underside at z = 2.5, above the ground's top at 0.
    hkpRigidBody* crate = MakeBody("crate", MakeBox(1, 2, 0.5f), hkpMotion::MOTION_DYNAMIC, hkVector4f(0, 0, 3), 8);
    return MakeData(MakeSystem("Floating", {ground, crate}, {}));
}

// Three capsules in a row along x, hung from a fixed sphere. Each reaches 0.4 + 0.1 = 0.5 either
// side of its centre, so links centred at 0.5, 1.5 and 2.5 end exactly at the joints at x = 0, 1
// and 2.
hkpPhysicsData* MakeChainSystem()
{
    hkpRigidBody* anchor =
        MakeBody("anchor", new hkpSphereShape(0.1f), hkpMotion::MOTION_FIXED, hkVector4f(0, 0, 5), 0);
    hkpRigidBody* links[3];
    for (int i = 0; i < 3; ++i)
    {
        const char* names[] = {"s_link1", "s_link2", "s_link3"};
        links[i] = MakeBody(names[i], new hkpCapsuleShape(hkVector4f(-0.4f, 0, 0), hkVector4f(0.4f, 0, 0), 0.1f),
                            hkpMotion::MOTION_DYNAMIC, hkVector4f(i + 0.5f, 0, 5), 1);
    }
    // The joints are made while this function still holds its references to the bodies; MakeSystem
    // then takes over both. The first two joints are ball joints, the last a hinge about y. Each
    // link comes first in its pair, the body it hangs on second.
    hkpConstraintInstance* joints[] = {
        MakeConstraint(links[0], anchor, MakeBallAndSocket(links[0], anchor, hkVector4f(0, 0, 5))),
        MakeConstraint(links[1], links[0], MakeBallAndSocket(links[1], links[0], hkVector4f(1, 0, 5))),
        MakeConstraint(links[2], links[1], MakeHinge(links[2], links[1], hkVector4f(2, 0, 5), hkVector4f(0, 1, 0))),
    };
    return MakeData(MakeSystem("Chain", {anchor, links[0], links[1], links[2]}, {joints[0], joints[1], joints[2]}));
}

hkpPhysicsData* MakeBreakablePair()
{
    // The boxes are centred at x = -0.5 and 0.5, so their faces meet at x = 0, where the pivot
    // lies.
    hkpRigidBody* left =
        MakeBody("s_left", MakeBox(0.5f, 0.5f, 0.5f), hkpMotion::MOTION_FIXED, hkVector4f(-0.5f, 0, 1), 0);
    hkpRigidBody* right =
        MakeBody("d_right", MakeBox(0.5f, 0.5f, 0.5f), hkpMotion::MOTION_DYNAMIC, hkVector4f(0.5f, 0, 1), 2);
    hkpConstraintData* ball = MakeBallAndSocket(right, left, hkVector4f(0, 0, 1));
    // The breakable data wraps the ball joint and holds it, hence the release of ball. Its own
    // creation reference is dropped by MakeConstraint, which gets the bodies in the ball joint's
    // order, right then left.
    auto* breakable = new hkpBreakableConstraintData(ball);
    ball->removeReference();
    breakable->setThreshold(25.0f);
    return MakeData(MakeSystem("Breakable", {left, right}, {MakeConstraint(right, left, breakable)}));
}

// Capsule bodies at the ragdoll skeleton's bones; body k hangs on body k - 1.
hkaRagdollInstance* MakeRagdollInstance(const hkaSkeleton* skeleton)
{
    // Reference poses are relative to the parent bone, while bodies need places in one common
    // space, so the model-space pose is read.
    hkaPose pose(skeleton);
    const hkArray<hkQsTransformf>& model = pose.getSyncedPoseModelSpace();
    hkArray<hkpRigidBody*> bodies;
    hkArray<hkpConstraintInstance*> constraints;
    hkArray<int> boneToBody;
    for (int bone = 0; bone < model.getSize(); ++bone)
    {
        // Each capsule is 0.2 + 2 x 0.12 = 0.44 tall, more than the 0.3 and 0.4 between the
        // ragdoll's bones, so neighbours overlap. The filter word below therefore names the parent
        // body as well.
        auto* shape = new hkpCapsuleShape(hkVector4f(0, 0, -0.1f), hkVector4f(0, 0, 0.1f), 0.12f);
        bodies.pushBack(
            MakeBody(skeleton->m_bones[bone].m_name, shape, hkpMotion::MOTION_DYNAMIC, model[bone].m_translation, 5));
        // Bodies are made in bone order, so a body's index equals its bone's. This lets the parent
        // index of the skeleton serve as a body index here and in the filter word.
        boneToBody.pushBack(bone);
        bodies[bone]->setCollisionFilterInfo(RagdollFilterWord(bone, skeleton->m_parentIndices[bone]));
        // Bone 0 is the root: its parent index is -1 and must not be used to index bodies. Each
        // later bone must follow its parent in the skeleton, or the parent's body would not exist
        // yet.
        if (bone == 0)
            continue;
        hkpRigidBody* body = bodies[bone];
        hkpRigidBody* parent = bodies[skeleton->m_parentIndices[bone]];
        const hkVector4f& joint = model[bone].m_translation;
        // The joint sits at the child bone's origin. Bone 1 gets a ball joint and later bones a
        // hinge about x: in the ragdoll fixture, the spine and the head.
        constraints.pushBack(MakeConstraint(body, parent,
                                            bone == 1 ? MakeBallAndSocket(body, parent, joint)
                                                      : MakeHinge(body, parent, joint, hkVector4f(1, 0, 0))));
    }
    // The instance holds the bodies and constraints from here on, so the creation references are
    // dropped.
    auto* ragdoll = new hkaRagdollInstance(bodies, constraints, skeleton, boneToBody);
    for (hkpConstraintInstance* constraint : constraints)
        constraint->removeReference();
    for (hkpRigidBody* body : bodies)
        body->removeReference();
    return ragdoll;
}

// Builds an animation skeleton of five bones, a ragdoll skeleton of three, a mapper each way and
// the ragdoll instance. The resource takes over each object's creation reference, so nothing is
// released here.
hkResource* MakeRagdollFixture()
{
    auto* resource = new hkResource();
    hkaSkeleton* animation = MakeSkeleton("Anim", {{"root", -1, {0, 0, 0}},
                                                   {"pelvis", 0, {0, 0, 1}},
                                                   {"spine", 1, {0, 0, 0.3f}},
                                                   {"neck", 2, {0, 0, 0.3f}},
                                                   {"head", 3, {0, 0, 0.1f}}});
    // The root keeps its translation; a float slot and a frame on the head.
    animation->m_bones[0].m_lockTranslation = true;
    // Slot names and reference values are parallel arrays: one entry goes into each.
    animation->m_floatSlots.pushBack(hkStringPtr("blink"));
    animation->m_referenceFloats.pushBack(0.25f);
    hkaSkeleton::LocalFrameOnBone& frame = animation->m_localFrames.expandOne();
    frame.m_name = "eyes";
    frame.m_boneIndex = 4;
    frame.m_localFrame.setIdentity();
    frame.m_localFrame.m_translation.set(0, 0.1f, 0.05f);
    // The ragdoll has no root or neck bone, so its pelvis carries the full height of 1 and its
    // head the 0.3 + 0.1 of the two bones it spans.
    hkaSkeleton* ragdoll =
        MakeSkeleton("Ragdoll", {{"pelvis", -1, {0, 0, 1}}, {"spine", 0, {0, 0, 0.3f}}, {"head", 1, {0, 0, 0.4f}}});
    resource->adoptObject("Anim", animation);
    resource->adoptObject("Ragdoll", ragdoll);
    resource->adoptObject("AnimToRagdoll", MakeMapper(animation, ragdoll, hkaSkeletonMapperData::HK_RAGDOLL_MAPPING));
    resource->adoptObject("RagdollToAnim",
                          MakeMapper(ragdoll, animation, hkaSkeletonMapperData::HK_RETARGETING_MAPPING));
    // Shares the name "Ragdoll" with the skeleton adopted above; the two differ in type, so a
    // lookup needs the type as well as the name.
    resource->adoptObject("Ragdoll", MakeRagdollInstance(ragdoll));
    return resource;
}
// A skeleton "Rig" and an animation container over it; with animations,
// two of them, each with its binding, and a bone attachment.
hkResource* MakeAnimationFixture(bool withAnimations)
{
    // The creation reference stays with this function until the resource adopts the rig at the
    // end; until then the rig is also read for its reference pose.
    hkaSkeleton* rig = MakeSkeleton("Rig", {{"root", -1, {0, 0, 0}}, {"spine", 0, {0, 0, 1}}});
    rig->m_floatSlots.pushBack("blink");
    rig->m_referenceFloats.pushBack(0.25f);
    auto* container = new hkaAnimationContainer();
    container->addSkeleton(rig);
    if (withAnimations)
    {
        // 1 s: the spine turns 90 degrees about z, the float rises and
        // falls, the root moves 2 m along y and turns 90 degrees.
        auto* turn = new hkaAnimation();
        turn->m_duration = 1.0f;
        // Samples are stored frame by frame, and within a frame track by track: root then spine, 3
        // x 2 = 6 transforms. The floats and the extracted motion have one entry per frame.
        turn->m_numberOfTransformTracks = 2;
        turn->m_numberOfFloatTracks = 1;
        turn->m_numFrames = 3;
        const float blink[3] = {0.0f, 1.0f, 0.5f};
        for (int frame = 0; frame < 3; ++frame)
        {
            // Runs 0, 0.5, 1 over the three frames. At the middle one the spine and the root
            // motion have turned 45 degrees, the root has moved 1 m and the float is at its peak
            // of 1.
            const float along = 0.5f * float(frame);
            turn->m_transforms.pushBack(rig->m_referencePose[0]);
            hkQsTransformf spine = rig->m_referencePose[1];
            spine.m_rotation.setAxisAngle(hkVector4f(0, 0, 1), 0.5f * 3.14159265f * along);
            turn->m_transforms.pushBack(spine);
            turn->m_floats.pushBack(blink[frame]);
            hkQsTransformf motion;
            motion.setIdentity();
            motion.m_translation.set(0.0f, 2.0f * along, 0.0f);
            motion.m_rotation.setAxisAngle(hkVector4f(0, 0, 1), 0.5f * 3.14159265f * along);
            turn->m_extractedMotion.pushBack(motion);
        }
        // 2.5 s: the spine alone, still.
        auto* still = new hkaAnimation();
        still->m_duration = 2.5f;
        still->m_numberOfTransformTracks = 1;
        still->m_numFrames = 2;
        // The same pose is pushed once for each of the two frames, so the clip has length but no
        // movement.
        still->m_transforms.pushBack(rig->m_referencePose[1]);
        still->m_transforms.pushBack(rig->m_referencePose[1]);
        for (hkaAnimation* animation : {turn, still})
        {
            container->addAnimation(animation);
            auto* binding = new hkaAnimationBinding();
            // Names the skeleton the tracks were made for, so it must stay equal to the rig's
            // name.
            binding->m_originalSkeletonName = "Rig";
            binding->setAnimation(animation);
            // The still clip's only track drives bone 1, the spine, so its track and bone numbers
            // differ. The turning clip's tracks 0 and 1 drive the bones of the same numbers.
            if (animation == still)
                binding->m_transformTrackToBoneIndices.pushBack(1);
            else
            {
                binding->m_transformTrackToBoneIndices.pushBack(0);
                binding->m_transformTrackToBoneIndices.pushBack(1);
            }
            container->addBinding(binding);
            // The container holds the binding and the animation now, so both creation references
            // go.
            binding->removeReference();
            animation->removeReference();
        }
        auto* attachment = new hkaBoneAttachment();
        attachment->m_name = "hand_prop";
        attachment->m_originalSkeletonName = "Rig";
        attachment->m_boneIndex = 1;
        // The fourth column is the translation, which needs 1 as its last component.
        attachment->m_boneFromAttachment.m_col3 = hkVector4f(0.1f, 0, 0.2f, 1);
        container->addAttachment(attachment);
        attachment->removeReference();
    }
    auto* resource = new hkResource();
    resource->adoptObject("Rig", rig);
    resource->adoptObject("Animation Container", container);
    return resource;
}
} // namespace

// Appends to what earlier calls wrote and reports the full count, so the serialiser never sees a
// short write. The buffer must hold numBytes bytes, and numBytes must not be negative.
int CByteStreamWriter::write(const void* buffer, int numBytes)
{
    const auto* first = static_cast<const uint8_t*>(buffer);
    bytes.insert(bytes.end(), first, first + numBytes);
    return numBytes;
}

// An empty result means that saving failed; bytes gathered before the failure are dropped, so a
// partial file is never returned.
std::vector<uint8_t> SaveToBytes(const hkRootLevelContainer& container)
{
    CByteStreamWriter writer;
    if (hkSerializeUtil::save(container, &writer) != HK_SUCCESS)
        writer.bytes.clear();
    // A member of a local is not moved out by itself; without std::move the whole buffer would be
    // copied.
    return std::move(writer.bytes);
}

bool WriteKitFile(const hkRootLevelContainer& container, const std::string& path)
{
    const std::vector<uint8_t> bytes = SaveToBytes(container);
    // Saving is done in memory first, so when it fails the file at path is not opened and an
    // earlier one stays as it was.
    return !bytes.empty() && WriteWholeFile(path.c_str(), bytes.data(), bytes.size());
}

// Fills three parallel arrays, so index i means the same bone in names, parents and reference
// pose. Translations are relative to the parent, and rotation and scale stay identity. A root has
// parent -1; parents should come before their children, as the ragdoll builder relies on that. The
// caller owns the returned reference.
hkaSkeleton* MakeSkeleton(const char* name, const std::vector<SBone>& bones)
{
    auto* skeleton = new hkaSkeleton();
    skeleton->m_name = name;
    for (const SBone& source : bones)
    {
        hkaBone& bone = skeleton->m_bones.expandOne();
        bone.m_name = source.name.c_str();
        skeleton->m_parentIndices.pushBack(static_cast<hkInt16>(source.parent));
        hkQsTransformf& pose = skeleton->m_referencePose.expandOne();
        pose.setIdentity();
        pose.m_translation.set(source.translation[0], source.translation[1], source.translation[2]);
    }
    return skeleton;
}

// The list is built on the first call and lives until the program ends, so the reference may be
// kept. MakeFixture does not consult it: a new fixture needs an entry here and a branch there.
const std::vector<std::string>& FixtureNames()
{
    static const std::vector<std::string> names = {"box",
                                                   "chain",
                                                   "breakable",
                                                   "ragdoll",
                                                   "prop",
                                                   "twobodies",
                                                   "floating",
                                                   "anims",
                                                   "skeleton",
                                                   "humanoid",
                                                   "bigmesh",
                                                   "twobindings",
                                                   "index32",
                                                   "indexstrip",
                                                   "humanoid_idle",
                                                   "humanoid_walk",
                                                   "humanoid_run",
                                                   "humanoid_turn",
                                                   "humanoid_chain",
                                                   "crate",
                                                   "wall",
                                                   "door",
                                                   "platform",
                                                   "animated",
                                                   "cutscene_rig",
                                                   "cutscene_fadein",
                                                   "camera",
                                                   "camera_idle",
                                                   "camera_shake_blast",
                                                   "camera_shake_rumble",
                                                   "camera_roll_left",
                                                   "camera_roll_right",
                                                   "camera_bob",
                                                   "flamejet",
                                                   "gun",
                                                   "gun_idle",
                                                   "gun_mount",
                                                   "gun_aim",
                                                   "gun_fire",
                                                   "gun_dismount",
                                                   "door_closed",
                                                   "door_open",
                                                   "door_slam",
                                                   "door_still",
                                                   "door_swing"};
    return names;
}

// Tries the builders in turn, each returning null for a name it does not know, and gives null when
// none does. The caller owns the returned resource and releases it with removeReference.
hkResource* MakeFixture(const std::string& name)
{
    if (name == "ragdoll")
        return MakeRagdollFixture();
    if (name == "anims" || name == "skeleton")
        return MakeAnimationFixture(name == "anims");
    if (hkResource* scene = MakeSceneFixture(name))
        return scene;
    // Matches the prefix only, so plain "humanoid" passes by. The prefix has 9 characters:
    // "humanoid_walk" asks for the clip "walk". The result is returned even when null, so a name
    // with this prefix never reaches the builders below.
    if (name.rfind("humanoid_", 0) == 0)
        return MakeHumanoidClip(name.substr(9));
    if (hkResource* system = MakeSystemFixture(name))
        return system;
    if (hkResource* cutscene = MakeCutsceneFixture(name))
        return cutscene;
    if (hkResource* camera = MakeCameraFixture(name))
        return camera;
    if (hkResource* gun = MakeGunFixture(name))
        return gun;
    if (hkResource* clip = MakeDoorClip(name))
        return clip;
    // The remaining names are the physics systems built in this file, which share one wrapping
    // step at the end.
    hkpPhysicsData* data = nullptr;
    if (name == "box")
        data = MakeBoxSystem();
    else if (name == "chain")
        data = MakeChainSystem();
    else if (name == "breakable")
        data = MakeBreakablePair();
    else if (name == "prop")
        data = MakePropSystem();
    else if (name == "twobodies")
        data = MakeTwoBodySystem();
    else if (name == "floating")
        data = MakeFloatingSystem();
    if (!data)
        return nullptr;
    auto* resource = new hkResource();
    resource->adoptObject("Physics Data", data);
    return resource;
}
} // namespace KitWriter
