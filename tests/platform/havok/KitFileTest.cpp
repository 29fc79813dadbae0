// Kit files: what the writer saves loads back into equal objects (the same
// bytes when saved again, the same values, the same simulation), found by
// type in file order; cut, damaged and foreign files are refused with a
// warning and without a crash or a lost block; the kitwrite command writes
// loadable files.
#include "platform/havok/KitAnimationContainer.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitConstraints.h"
#include "platform/havok/KitFile.h"
#include "platform/havok/KitPhysicsData.h"
#include "platform/havok/KitShapes.h"
#include "platform/havok/KitWorld.h"
#include "tests/platform/havok/KitStepReader.h"
#include "tests/platform/havok/KitTestStart.h"
#include "tools/kitwriter/KitWriter.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

// POSIX leaves it to the program to declare this variable. The kitwrite test at the end hands it
// to posix_spawn, so the child runs in this process's environment.
extern char** environ;

namespace
{
using Bytes = std::vector<uint8_t>;
using ErrorDetails = hkSerializeUtil::ErrorDetails;

// The fixture's file; the fixture itself is released.
Bytes SaveFixture(const std::string& name)
{
    // MakeFixture hands over a reference, and the bytes hold no pointers into the resource, so it
    // can be released as soon as they are made.
    hkResource* fixture = KitWriter::MakeFixture(name);
    Bytes bytes = KitWriter::SaveToBytes(*fixture->getContents<hkRootLevelContainer>());
    fixture->removeReference();
    return bytes;
}

// Gives null when the loader refuses the bytes. Otherwise the caller owns one reference to the
// resource, and what is found inside it must not be used after that reference is released.
hkResource* Load(const Bytes& bytes, ErrorDetails* details = nullptr)
{
    return hkSerializeUtil::load(bytes.data(), static_cast<int>(bytes.size()), details);
}

// With no previous object this gives the first match in file order; passing the last result gives
// the one after it, and null ends the walk. The cast rests on the lookup having been made with T's
// own class name.
template <class T>
T* Find(const hkResource* resource, const void* previous = nullptr)
{
    return static_cast<T*>(
        resource->getContents<hkRootLevelContainer>()->findObjectByType(T::staticClass().getName(), previous));
}

// The offset of the first block with that tag (its header), or -1.
int FindBlock(const Bytes& bytes, const char* tag)
{
    // The first 8 bytes are the magic and the version, so blocks begin at 8. The condition keeps
    // the tag and the length word inside the buffer before either is read.
    for (size_t at = 8; at + 8 <= bytes.size();)
    {
        uint32_t length = 0;
        std::memcpy(&length, &bytes[at + 4], 4);
        if (std::memcmp(&bytes[at], tag, 4) == 0)
            return static_cast<int>(at);
        // A block is a 4-byte tag, a 4-byte payload length and the payload. One at offset 8 with a
        // length of 20 puts the next header at 8 + 8 + 20 = 36.
        at += 8 + length;
    }
    return -1;
}

// The offset just past the block's payload, which is also where the next header starts. Damage
// cases count back from here to reach a block's last fields without adding up all that precedes
// them. The block must be one FindBlock found, not -1.
int BlockEnd(const Bytes& bytes, int block)
{
    uint32_t length = 0;
    std::memcpy(&length, &bytes[block + 4], 4);
    return block + 8 + static_cast<int>(length);
}

// Overwrites sizeof(T) bytes in place and never grows the file, so the offset plus that size must
// lie within it. Callers spell out T because it fixes the width: a plain 1 written as uint32_t
// covers four bytes. The copy through memcpy allows offsets that are not aligned for T.
template <class T>
void Put(Bytes& bytes, int at, T value)
{
    std::memcpy(&bytes[at], &value, sizeof(T));
}

// A system's bodies stepped in a world of their own for a second.
std::vector<hkVector4f> Simulate(const hkpPhysicsSystem* system)
{
    // The run works on a clone, so the system passed in keeps its starting state and nothing of
    // the run reaches the resource that owns it.
    hkpWorldCinfo info;
    info.m_gravity.set(0, 0, -9.81f);
    auto* world = new hkpWorld(info);
    hkpPhysicsSystem* copy = system->clone();
    for (hkpRigidBody* body : copy->getRigidBodies())
        world->addEntity(body);
    // Constraints go in after the bodies, since the bodies they join must already be in the world.
    for (hkpConstraintInstance* constraint : copy->getConstraints())
        world->addConstraint(constraint);
    // 60 steps of 1/60 s make the one second. Two runs can be compared bit for bit only because
    // the gravity, the step length and the order of adding are the same in both.
    for (int step = 0; step < 60; ++step)
        world->stepDeltaTime(1.0f / 60.0f);
    std::vector<hkVector4f> positions;
    // Positions are listed in the system's body order, so index i means the same body in two runs
    // of matching systems. They are copied out before the world and the clone are released.
    for (const hkpRigidBody* body : copy->getRigidBodies())
        positions.push_back(body->getPosition());
    world->removeReference();
    copy->removeReference();
    return positions;
}
// Tests in this class share the base's kit and its list of reported messages. The list is handed
// out by reference and goes on growing, so a test that counts messages must note the size before
// it acts.
class KitFile : public CKitTest
{
protected:
    const std::vector<std::string>& Reports() const { return m_kit.Reports(); }

    // The refusal, seen through the details and the kit's error handler.
    void ExpectRefused(const Bytes& bytes, ErrorDetails::ErrorId id, const char* why)
    {
        // Taken before the load so that messages left by earlier loads in the same test do not
        // count. A refusal must add exactly one message, not none and not several.
        const size_t reports = Reports().size();
        ErrorDetails details;
        hkResource* resource = Load(bytes, &details);
        EXPECT_EQ(resource, nullptr) << why;
        // A file that loads against expectation has already failed the check above; releasing it
        // keeps that failure from leaving blocks behind as well.
        if (resource)
            resource->removeReference();
        EXPECT_EQ(details.id, id) << why;
        // This must stop the helper, because back() on the next line needs a list that is not
        // empty. An ASSERT returns from the helper alone, so a calling loop goes on to its next
        // case.
        ASSERT_EQ(Reports().size(), reports + 1) << why;
        EXPECT_NE(Reports().back().find("Kit file refused"), std::string::npos) << Reports().back();
    }
};
} // namespace

// Loading and saving again gives the same bytes, entry for entry: the
// loaded objects carry everything the file says.
TEST_F(KitFile, FixturesSaveAgainToTheSameBytes)
{
    for (const std::string& name : KitWriter::FixtureNames())
    {
        const Bytes bytes = SaveFixture(name);
        ASSERT_FALSE(bytes.empty()) << name;
        hkResource* loaded = Load(bytes);
        ASSERT_NE(loaded, nullptr) << name;
        // Comparing whole files also covers fields that no other test here names: a value dropped
        // or altered by the loader would show up as a differing byte.
        EXPECT_EQ(KitWriter::SaveToBytes(*loaded->getContents<hkRootLevelContainer>()), bytes) << name;
        loaded->removeReference();
    }
}

// The values the engine reads come back as the writer set them.
TEST_F(KitFile, LoadedObjectsKeepTheirValues)
{
    hkResource* box = Load(SaveFixture("box"));
    ASSERT_NE(box, nullptr);
    const hkpPhysicsSystem* system = Find<hkpPhysicsData>(box)->findPhysicsSystemByName("Box");
    ASSERT_NE(system, nullptr);
    ASSERT_EQ(system->getRigidBodies().getSize(), 3);
    const hkpRigidBody* ground = system->getRigidBodies()[0];
    const hkpRigidBody* lamp = system->getRigidBodies()[2];
    EXPECT_STREQ(ground->getName(), "ground");
    EXPECT_EQ(ground->getMotionType(), hkpMotion::MOTION_FIXED);
    EXPECT_STREQ(lamp->getName(), "s_lamp");
    EXPECT_EQ(lamp->getMotionType(), hkpMotion::MOTION_DYNAMIC);
    EXPECT_EQ(lamp->getMass(), 3.0f);
    EXPECT_EQ(lamp->getCollisionFilterInfo(), 0x00010004u);
    // A tolerance of 0 asks for the exact floats: the position must go through the file without
    // rounding. The damping below is given a thousandth instead.
    EXPECT_TRUE(lamp->getPosition().equals3(hkVector4f(2, 0, 1), 0));
    EXPECT_NEAR(lamp->getLinearDamping(), 0.1f, 1e-3f);
    ASSERT_EQ(lamp->getShape()->getType(), hkcdShapeType::LIST);
    // static_cast does not check the type, so the ASSERT before it is what makes the cast valid.
    // The same pairing guards the hinge and breakable casts further down.
    const auto* list = static_cast<const hkpListShape*>(lamp->getShape());
    const hkpShapeType kinds[] = {hkcdShapeType::CYLINDER, hkcdShapeType::TRANSFORM, hkcdShapeType::CONVEX_TRANSFORM,
                                  hkcdShapeType::CONVEX_VERTICES};
    ASSERT_EQ(list->getNumChildShapes(), 4);
    // Child keys run from 0 in the order the shapes were listed. The filter word of child key is 3
    // + 2 * key, so 3, 5, 7 and 9; distinct values would reveal swapped children.
    for (hkpShapeKey key = 0; key < 4; ++key)
    {
        EXPECT_EQ(list->getChildShape(key)->getType(), kinds[key]) << key;
        EXPECT_EQ(list->getCollisionFilterInfo(key), 3 + 2 * key) << key;
    }
    // Child 1 is the TRANSFORM entry of the table above. Its sphere and its lift of 0.8 along z
    // show that nested shapes are restored along with their parent's placement.
    const auto* lifted = static_cast<const hkpTransformShape*>(list->getChildShape(1));
    EXPECT_EQ(lifted->getChildShape()->getType(), hkcdShapeType::SPHERE);
    EXPECT_TRUE(lifted->getTransform().getTranslation().equals3(hkVector4f(0, 0, 0.8f), 0));
    box->removeReference();

    hkResource* chain = Load(SaveFixture("chain"));
    ASSERT_NE(chain, nullptr);
    const hkpPhysicsSystem* links = Find<hkpPhysicsData>(chain)->getPhysicsSystems()[0];
    ASSERT_EQ(links->getConstraints().getSize(), 3);
    // The last of three constraints joins body 3 as A to body 2 as B. Comparing pointers shows
    // that it refers to the system's own bodies, not to copies, and that the two ends have not
    // changed places.
    const hkpConstraintInstance* hinge = links->getConstraints()[2];
    EXPECT_EQ(hinge->getRigidBodyA(), links->getRigidBodies()[3]);
    EXPECT_EQ(hinge->getRigidBodyB(), links->getRigidBodies()[2]);
    ASSERT_EQ(hinge->getData()->getType(), hkpConstraintData::CONSTRAINT_TYPE_LIMITEDHINGE);
    const auto* hingeData = static_cast<const hkpLimitedHingeConstraintData*>(hinge->getData());
    EXPECT_EQ(hingeData->getMinAngularLimit(), -1.0f);
    EXPECT_EQ(hingeData->getMaxAngularLimit(), 0.5f);
    EXPECT_TRUE(hingeData->getAxisA().equals3(hkVector4f(0, 1, 0), 1e-6f));
    chain->removeReference();

    hkResource* pair = Load(SaveFixture("breakable"));
    ASSERT_NE(pair, nullptr);
    // The breakable joint is a wrapper: its threshold is its own, and the joint that does the
    // holding is a second data object inside it. Both must return, and the joint must come back
    // unbroken.
    const hkpConstraintData* joint = Find<hkpPhysicsData>(pair)->getPhysicsSystems()[0]->getConstraints()[0]->getData();
    ASSERT_EQ(joint->getType(), hkpConstraintData::CONSTRAINT_TYPE_BREAKABLE);
    const auto* breakable = static_cast<const hkpBreakableConstraintData*>(joint);
    EXPECT_EQ(breakable->getThreshold(), 25.0f);
    EXPECT_FALSE(breakable->getIsBroken());
    EXPECT_EQ(breakable->getWrappedConstraintData()->getType(), hkpConstraintData::CONSTRAINT_TYPE_BALLANDSOCKET);
    pair->removeReference();
}

// Checks both the values and the identity of what a container holds: skeletons and animations are
// compared as pointers where sharing matters. A second file, holding a skeleton alone, covers the
// container with empty lists.
TEST_F(KitFile, AnimationContainersKeepTheirPartsAndShareTheFileSkeletons)
{
    hkResource* anims = Load(SaveFixture("anims"));
    ASSERT_NE(anims, nullptr);
    const hkaAnimationContainer* container = Find<hkaAnimationContainer>(anims);
    ASSERT_NE(container, nullptr);
    // Asking for the next container after this one gives null, so the file yields exactly one.
    EXPECT_EQ(Find<hkaAnimationContainer>(anims, container), nullptr);
    ASSERT_EQ(container->m_skeletons.getSize(), 1);
    // The container's skeleton is the very object a search of the file finds. A second copy with
    // equal values would fail here.
    EXPECT_EQ(container->m_skeletons[0], Find<hkaSkeleton>(anims));
    ASSERT_EQ(container->m_animations.getSize(), 2);
    EXPECT_EQ(container->m_animations[0]->m_duration, 1.0f);
    EXPECT_EQ(container->m_animations[1]->m_duration, 2.5f);
    ASSERT_EQ(container->m_bindings.getSize(), 2);
    for (int i = 0; i < 2; ++i)
    {
        const hkaAnimationBinding* binding = container->m_bindings[i];
        EXPECT_EQ(binding->getAnimation(), container->m_animations[i]) << i;
        EXPECT_EQ(binding->m_originalSkeletonName, "Rig") << i;
        // Animation 0 has tracks for bones 0 and 1, so those bones give tracks 0 and 1. Animation
        // 1 has its single mapped track on bone 1, so bone 0 gives -1 and bone 1 gives track 0.
        // Bone 2 has no track in either, and -1 is the answer for that.
        EXPECT_EQ(binding->findTrackIndexFromBoneIndex(0), i == 0 ? 0 : -1) << i;
        EXPECT_EQ(binding->findTrackIndexFromBoneIndex(1), i == 0 ? 1 : 0) << i;
        EXPECT_EQ(binding->findTrackIndexFromBoneIndex(2), -1) << i;
    }
    // The keys come back as written.
    hkResource* made = KitWriter::MakeFixture("anims");
    // A freshly made fixture serves as the reference, so the expected keys need not be repeated
    // here. It must stay alive until the loop ends, since source points into it.
    const hkaAnimationContainer* source = Find<hkaAnimationContainer>(made);
    for (int i = 0; i < 2; ++i)
    {
        const hkaAnimation& loaded = *container->m_animations[i];
        const hkaAnimation& written = *source->m_animations[i];
        EXPECT_TRUE(loaded.isValid()) << i;
        EXPECT_EQ(loaded.m_numFrames, written.m_numFrames) << i;
        EXPECT_EQ(loaded.m_numberOfFloatTracks, written.m_numberOfFloatTracks) << i;
        ASSERT_EQ(loaded.m_transforms.getSize(), written.m_transforms.getSize()) << i;
        // The ASSERT on the sizes has to come first: k runs over the loaded keys but indexes the
        // written ones too. The tolerance of 0 makes the approximate comparison exact.
        for (int k = 0; k < loaded.m_transforms.getSize(); ++k)
            EXPECT_TRUE(loaded.m_transforms[k].isApproximatelyEqual(written.m_transforms[k], 0.0f)) << i << " " << k;
        ASSERT_EQ(loaded.m_floats.getSize(), written.m_floats.getSize()) << i;
        for (int k = 0; k < loaded.m_floats.getSize(); ++k)
            EXPECT_EQ(loaded.m_floats[k], written.m_floats[k]) << i << " " << k;
        ASSERT_EQ(loaded.m_extractedMotion.getSize(), written.m_extractedMotion.getSize()) << i;
        for (int k = 0; k < loaded.m_extractedMotion.getSize(); ++k)
            EXPECT_TRUE(loaded.m_extractedMotion[k].isApproximatelyEqual(written.m_extractedMotion[k], 0.0f))
                << i << " " << k;
    }
    // The reference copy is finished with, but anims must live on: container still points into it
    // for the attachment checks.
    made->removeReference();
    ASSERT_EQ(container->m_attachments.getSize(), 1);
    const hkaBoneAttachment* attachment = container->m_attachments[0];
    EXPECT_EQ(attachment->m_name, "hand_prop");
    EXPECT_EQ(attachment->m_boneIndex, 1);
    EXPECT_TRUE(attachment->m_boneFromAttachment.m_col3.equals4(hkVector4f(0.1f, 0, 0.2f, 1), 0));
    EXPECT_EQ(container->m_skins.getSize(), 0);
    anims->removeReference();

    hkResource* skeleton = Load(SaveFixture("skeleton"));
    ASSERT_NE(skeleton, nullptr);
    // The variable is pointed at the second file's container before it is used again; its old
    // target went with the release of anims.
    container = Find<hkaAnimationContainer>(skeleton);
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->m_skeletons.getSize(), 1);
    EXPECT_EQ(container->m_animations.getSize(), 0);
    EXPECT_EQ(container->m_bindings.getSize(), 0);
    skeleton->removeReference();
}

// A parent index of -1 marks a root. Bones 0 and 2 are roots and bone 1 is a child, so with roots
// excepted only bone 1 is locked, and without the exception all three are. The second root stands
// after a child, which shows that roots are told by their parent and not by being first.
TEST_F(KitFile, LockingTranslationsLeavesRootsWhenAsked)
{
    for (bool exceptRoots : {true, false})
    {
        // A new skeleton for each pass, so that locks set in one pass cannot decide the result of
        // the other.
        hkaSkeleton* skeleton =
            KitWriter::MakeSkeleton("s", {{"root", -1, {}}, {"spine", 0, {}}, {"second root", -1, {}}});
        hkaSkeletonUtils::lockTranslations(*skeleton, exceptRoots);
        EXPECT_EQ(bool(skeleton->m_bones[0].m_lockTranslation), !exceptRoots);
        EXPECT_TRUE(skeleton->m_bones[1].m_lockTranslation);
        EXPECT_EQ(bool(skeleton->m_bones[2].m_lockTranslation), !exceptRoots);
        skeleton->removeReference();
    }
}

// Clones of a loaded system and of the system it was saved from step alike,
// bit for bit: nothing that the simulation uses is lost on the way.
TEST_F(KitFile, LoadedSystemsSimulateAsTheirSources)
{
    for (const char* name : {"box", "chain", "breakable"})
    {
        hkResource* fixture = KitWriter::MakeFixture(name);
        // The bytes are made from the same fixture that is simulated below, so source and loaded
        // system start from one set of values.
        hkResource* loaded = Load(KitWriter::SaveToBytes(*fixture->getContents<hkRootLevelContainer>()));
        ASSERT_NE(loaded, nullptr) << name;
        const std::vector<hkVector4f> expected = Simulate(Find<hkpPhysicsData>(fixture)->getPhysicsSystems()[0]);
        const std::vector<hkVector4f> seen = Simulate(Find<hkpPhysicsData>(loaded)->getPhysicsSystems()[0]);
        ASSERT_EQ(seen.size(), expected.size()) << name;
        // memcmp compares all four floats of the vector, the fourth included, and tells apart
        // values that == would call equal, such as 0 and -0.
        for (size_t i = 0; i < seen.size(); ++i)
            EXPECT_EQ(std::memcmp(&seen[i], &expected[i], sizeof(hkVector4f)), 0) << name << " body " << i;
        loaded->removeReference();
        fixture->removeReference();
    }
}

// Skeletons, mappers and ragdolls come back in file order, each naming the
// loaded skeletons themselves, so a mapper is found by its skeleton.
TEST_F(KitFile, RagdollObjectsAreFoundInFileOrderAndShareTheirSkeletons)
{
    hkResource* resource = Load(SaveFixture("ragdoll"));
    ASSERT_NE(resource, nullptr);
    const hkRootLevelContainer* container = resource->getContents<hkRootLevelContainer>();
    const auto* animation = Find<hkaSkeleton>(resource);
    // Passing the first skeleton back in gives the second. The animation skeleton comes before the
    // ragdoll one in the file, and a third search below finds no more.
    const auto* ragdollSkeleton = Find<hkaSkeleton>(resource, animation);
    ASSERT_NE(ragdollSkeleton, nullptr);
    EXPECT_EQ(Find<hkaSkeleton>(resource, ragdollSkeleton), nullptr);
    EXPECT_EQ(animation->m_name, "Anim");
    EXPECT_EQ(ragdollSkeleton->m_name, "Ragdoll");
    ASSERT_EQ(animation->m_bones.getSize(), 5);
    EXPECT_EQ(animation->m_bones[3].m_name, "neck");
    EXPECT_EQ(animation->m_parentIndices[3], 2);
    EXPECT_TRUE(animation->m_referencePose[1].m_translation.equals3(hkVector4f(0, 0, 1), 0));
    EXPECT_TRUE(animation->m_bones[0].m_lockTranslation);
    EXPECT_FALSE(animation->m_bones[1].m_lockTranslation);
    ASSERT_EQ(animation->m_floatSlots.getSize(), 1);
    EXPECT_EQ(animation->m_floatSlots[0], "blink");
    EXPECT_EQ(animation->m_referenceFloats[0], 0.25f);
    ASSERT_EQ(animation->m_localFrames.getSize(), 1);
    EXPECT_EQ(animation->m_localFrames[0].m_name, "eyes");
    // Bone 4 is the last of the five bones, so the local frame hangs on the end of the skeleton.
    EXPECT_EQ(animation->m_localFrames[0].m_boneIndex, 4);
    EXPECT_TRUE(animation->m_localFrames[0].m_localFrame.getTranslation().equals3(hkVector4f(0, 0.1f, 0.05f), 0));

    const auto* toRagdoll = Find<hkaSkeletonMapper>(resource);
    // The mapper towards the ragdoll precedes the one back to the animation. The name lookup below
    // confirms which is which by a route that does not depend on the order.
    const auto* toAnimation = Find<hkaSkeletonMapper>(resource, toRagdoll);
    EXPECT_EQ(container->findObjectByName("RagdollToAnim"), toAnimation);
    // A previous object of another class finds nothing; names are shared
    // across classes.
    EXPECT_EQ(Find<hkaSkeleton>(resource, toRagdoll), nullptr);
    EXPECT_EQ(container->findObjectByName("Ragdoll"), ragdollSkeleton);
    // The ragdoll skeleton and the ragdoll instance are both named "Ragdoll". The search by name
    // gives the skeleton first and, continued from it, the instance.
    EXPECT_EQ(container->findObjectByName("Ragdoll", ragdollSkeleton), Find<hkaRagdollInstance>(resource));
    EXPECT_EQ(resource->getContentsPointer("hkaSkeletonMapper"), toRagdoll);
    // The two mappers run in opposite directions: A is the animation skeleton in the first and the
    // ragdoll skeleton in the second. These are pointer comparisons, because a mapper is picked by
    // the skeleton object it names.
    EXPECT_EQ(toRagdoll->m_mapping.m_skeletonA, animation);
    EXPECT_EQ(toRagdoll->m_mapping.m_skeletonB, ragdollSkeleton);
    EXPECT_EQ(toAnimation->m_mapping.m_skeletonA, ragdollSkeleton);
    EXPECT_EQ(toAnimation->m_mapping.m_mappingType, hkaSkeletonMapperData::HK_RETARGETING_MAPPING);
    // root and neck have no ragdoll bone.
    ASSERT_EQ(toAnimation->m_mapping.m_unmappedBones.getSize(), 2);
    // The animation skeleton's five bones divide into three mapped ones and two unmapped ones. The
    // second unmapped index is 3, the bone checked above as "neck".
    EXPECT_EQ(toAnimation->m_mapping.m_unmappedBones[1], 3);
    ASSERT_EQ(toAnimation->m_mapping.m_simpleMappings.getSize(), 3);
    // The third pair takes bone 2 of the ragdoll, whose body is named "head", to bone 4 of the
    // animation skeleton. Equal indices would be wrong here, since the two skeletons number their
    // bones differently.
    EXPECT_EQ(toAnimation->m_mapping.m_simpleMappings[2].m_boneA, 2);
    EXPECT_EQ(toAnimation->m_mapping.m_simpleMappings[2].m_boneB, 4);

    const auto* ragdoll = Find<hkaRagdollInstance>(resource);
    ASSERT_NE(ragdoll, nullptr);
    EXPECT_EQ(ragdoll->getSkeleton(), ragdollSkeleton);
    EXPECT_EQ(ragdoll->getNumBones(), 3);
    EXPECT_STREQ(ragdoll->getRigidBodyOfBone(2)->getName(), "head");
    EXPECT_EQ(ragdoll->getBoneIndexOfRigidBody(ragdoll->getRigidBodyArray()[1]), 1);
    // Constraint 1 has the body of bone 1 as its B end, so constraints and bone lookups share the
    // same body objects.
    EXPECT_EQ(ragdoll->getConstraintArray()[1]->getRigidBodyB(), ragdoll->getRigidBodyOfBone(1));
    // The ragdoll carries its own bodies and constraints, so this file has no separate physics
    // data to find.
    EXPECT_EQ(container->findObjectByType("hkpPhysicsData"), nullptr);
    resource->removeReference();
}

// A stream is read to its end, whatever the size of its pieces; one that
// does not end is given up at 64 MiB.
TEST_F(KitFile, StreamsLoadLikeMemory)
{
    // Fills whatever buffer it is given and reports full success, so neither a short read nor a
    // bad status ever tells the loader to stop. Only the loader's own limit can end the load.
    struct SEndless : hkStreamReader
    {
        hkBool isOk() const override { return true; }
        int read(void* buffer, int numBytes) override
        {
            std::memset(buffer, 'I', numBytes);
            return numBytes;
        }
    } endless;
    ErrorDetails details;
    EXPECT_EQ(hkSerializeUtil::load(&endless, &details), nullptr);
    // The answer is a failed read and not an unknown format, although the stream's content is no
    // kit file either.
    EXPECT_EQ(details.id, ErrorDetails::ERRORID_READ_FAILED);

    const Bytes bytes = SaveFixture("chain");
    // Single bytes split each multi-byte field, pieces of 7 keep falling across 4-byte fields at
    // changing places, and the last value allows up to 1 MiB in one piece. Saving again must give
    // the same bytes for all three.
    for (int step : {1, 7, 1 << 20})
    {
        CStepReader reader(bytes, step);
        hkResource* resource = hkSerializeUtil::load(&reader);
        ASSERT_NE(resource, nullptr) << step;
        EXPECT_EQ(KitWriter::SaveToBytes(*resource->getContents<hkRootLevelContainer>()), bytes) << step;
        resource->removeReference();
    }
}

// Every prefix of a file is refused, and nothing made before the cut stays.
// (The large scenes are cut at their block edges and a spread of places in
// the scene tests.)
TEST_F(KitFile, EveryCutFileIsRefused)
{
    for (const std::string& name : KitWriter::FixtureNames())
    {
        // Each cut is a load of its own, so the work grows roughly with the square of the file
        // size. That is why the large fixtures are left out.
        if (name == "bigmesh" || name == "humanoid")
            continue;
        const Bytes bytes = SaveFixture(name);
        // Sizes run from 0 to one byte short of the whole, so the empty file is covered and the
        // complete one is not.
        for (size_t size = 0; size < bytes.size(); ++size)
        {
            // The buffer keeps its full length and only the stated size shrinks. The rest of the
            // file still lies behind the cut, so a loader that read past the size would find
            // plausible data and load it.
            hkResource* resource = hkSerializeUtil::load(bytes.data(), static_cast<int>(size));
            EXPECT_EQ(resource, nullptr) << name << " cut at " << size;
            if (resource)
                resource->removeReference();
        }
    }
}

// Damaged files: each case damages a good file in one place.
TEST_F(KitFile, DamagedFilesAreRefused)
{
    // A row names the fixture to start from, the change to make in its bytes and the error that
    // must come back. The text in what labels failures.
    struct SCase
    {
        const char* what;
        const char* fixture;
        std::function<void(Bytes&)> damage;
        ErrorDetails::ErrorId id;
    };
    constexpr auto Damaged = ErrorDetails::ERRORID_LOAD_FAILED;
    // The first skeleton's bone count follows the entry name "Anim" and the
    // skeleton name "Anim".
    const int boneCountAt = 8 + 8 + (2 + 4) + (2 + 4);
    // The offset of the first animation's duration: 8 for the block header, 21 for the name (2 for
    // its length, 19 characters), 8 for the skeleton count and its one index, 4 for the animation
    // count. From there the transform track count is at +4, the frame count at +12 and the first
    // key at +16.
    const auto animationAt = [](const Bytes& b) { return FindBlock(b, "ANIC") + 8 + 21 + 8 + 4; };
    // Offsets are worked out by hand from the fixtures' layout, so a change to a fixture's names
    // or field order means redoing them. Names are a 2-byte length and then the characters; offset
    // 16 is the first block's name length and offset 12 its payload length. Offsets counted back
    // from BlockEnd use the last record: in "breakable" the ball and socket takes 25 bytes, a kind
    // and two pivots of three floats, so the end minus 25 is its kind byte.
    const SCase cases[] = {
        {"a bone count beyond the bytes left", "ragdoll", [&](Bytes& b) { Put<uint32_t>(b, boneCountAt, 1u << 30); },
         Damaged},
        {"a bone count one too many", "ragdoll", [&](Bytes& b) { Put<uint32_t>(b, boneCountAt, 6); }, Damaged},
        {"a bone whose parent comes after it", "ragdoll",
         [&](Bytes& b)
         {
             // bone 0: its name "root", the lock flag, then its parent.
             Put<int16_t>(b, boneCountAt + 4 + 2 + 4 + 1, 2);
         },
         Damaged},
        {"a ragdoll bone on a body it does not have", "ragdoll",
         [&](Bytes& b) { Put<int32_t>(b, BlockEnd(b, FindBlock(b, "RAGI")) - 4, 3); }, Damaged},
        {"a constraint on a body out of range", "breakable",
         [&](Bytes& b)
         {
             // The last record: body A, body B, then a breakable (kind,
             // threshold) over a ball and socket (kind, two pivots).
             Put<int32_t>(b, BlockEnd(b, FindBlock(b, "PHYD")) - (1 + 24) - (1 + 4) - 8, 2);
         },
         Damaged},
        {"a body rotation far from unit length", "breakable",
         [&](Bytes& b)
         {
             // The first body follows the entry name "Physics Data", the
             // system count, name "Breakable", user data, active flag and
             // body count; its rotation's w follows its name "s_left",
             // motion, quality, filter word, mass, centre of mass, inertia,
             // eight settings, position and the rotation's x, y and z.
             const int body = FindBlock(b, "PHYD") + 8 + 14 + 4 + 11 + 8 + 1 + 4;
             // The terms follow the fields listed above and add up to 122 bytes from the start of
             // the body. A w of 2 alone makes the rotation at least 2 long, whatever x, y and z
             // are.
             Put<float>(b, body + 8 + 1 + 1 + 4 + 4 + 12 + 36 + 32 + 12 + 12, 2.0f);
         },
         Damaged},
        {"a constraint of an unknown kind", "breakable",
         [&](Bytes& b) { Put<uint8_t>(b, BlockEnd(b, FindBlock(b, "PHYD")) - 25, 9); }, Damaged},
        {"a mapper on a skeleton the file does not have", "ragdoll",
         [&](Bytes& b) { Put<int32_t>(b, FindBlock(b, "SKMP") + 8 + 2 + 13, 2); }, Damaged},
        {"a mapping type out of range", "ragdoll",
         [&](Bytes& b) { Put<int8_t>(b, BlockEnd(b, FindBlock(b, "SKMP")) - 1, 2); }, Damaged},
        {"a name longer than the cap", "ragdoll", [&](Bytes& b) { Put<uint16_t>(b, 16, 257); }, Damaged},
        // The animation container's payload: its name "Animation Container",
        // one skeleton index, then two animations. The first: duration,
        // track counts, frame count, 3 x 2 transform keys, 3 float keys, the
        // motion key count and 3 motion keys (392 bytes); the second 100
        // bytes. Then the first binding: its animation, skeleton name "Rig",
        // track map length.
        {"an animation container on a skeleton the file does not have", "anims",
         [&](Bytes& b) { Put<int32_t>(b, FindBlock(b, "ANIC") + 8 + 21 + 4, 1); }, Damaged},
        {"a negative animation duration", "anims", [&](Bytes& b) { Put<float>(b, animationAt(b), -1.0f); }, Damaged},
        {"a frame count beyond the bytes left", "anims",
         [&](Bytes& b) { Put<int32_t>(b, animationAt(b) + 12, 1 << 28); }, Damaged},
        {"a frame count one too many", "anims", [&](Bytes& b) { Put<int32_t>(b, animationAt(b) + 12, 4); }, Damaged},
        {"tracks without keys", "anims", [&](Bytes& b) { Put<int32_t>(b, animationAt(b) + 12, 0); }, Damaged},
        {"a negative frame count", "anims", [&](Bytes& b) { Put<int32_t>(b, animationAt(b) + 12, -1); }, Damaged},
        {"a track count that overflows with the frames", "anims",
         [&](Bytes& b) { Put<int32_t>(b, animationAt(b) + 4, 0x7fffffff); }, Damaged},
        {"a key that is not finite", "anims",
         [&](Bytes& b) { Put<float>(b, animationAt(b) + 16, std::numeric_limits<float>::infinity()); }, Damaged},
        {"extracted motion with fewer keys than frames", "anims",
         [&](Bytes& b) { Put<uint32_t>(b, animationAt(b) + 16 + 240 + 12, 2); }, Damaged},
        {"a binding of an animation the container does not have", "anims",
         [&](Bytes& b) { Put<int32_t>(b, animationAt(b) + 492 + 4, 2); }, Damaged},
        {"a track map shorter than its animation's tracks", "anims",
         [&](Bytes& b) { Put<uint32_t>(b, animationAt(b) + 492 + 4 + 4 + 5, 1); }, Damaged},
        {"a float that is not finite", "breakable",
         [&](Bytes& b)
         { Put<float>(b, BlockEnd(b, FindBlock(b, "PHYD")) - 4, std::numeric_limits<float>::quiet_NaN()); },
         Damaged},
        {"a block with bytes its object does not use", "breakable",
         [&](Bytes& b)
         {
             // Found before the insert, and still right after it, because the new byte goes in at
             // the block's end and does not move its header.
             const int block = FindBlock(b, "PHYD");
             b.insert(b.begin() + BlockEnd(b, block), 0);
             // BlockEnd still reads the old length here, so the expression is that length plus
             // one. With the length raised, the blocks after this one still line up, and the fault
             // is confined to one byte that the object does not consume.
             Put<uint32_t>(b, block + 4, uint32_t(BlockEnd(b, block) - block - 8 + 1));
         },
         Damaged},
        {"bytes after the end block", "breakable", [&](Bytes& b) { b.push_back(0); }, Damaged},
        {"no end block", "breakable", [&](Bytes& b) { b.resize(b.size() - 8); }, Damaged},
        {"a block longer than the file", "breakable", [&](Bytes& b) { Put<uint32_t>(b, 12, 1u << 20); }, Damaged},
        {"the version before animations had keys", "breakable", [&](Bytes& b) { Put<uint32_t>(b, 4, 1); },
         ErrorDetails::ERRORID_VERSIONING_FAILED},
        {"another magic", "breakable", [&](Bytes& b) { b[0] = 'X'; }, ErrorDetails::ERRORID_UNSUPPORTED_FORMAT},
        {"the kit's binary packfile", "breakable",
         [&](Bytes& b)
         {
             // Both words read the same from either end, so the bytes in the file do not depend on
             // the host's byte order. They are the same eight bytes as the bare packfile tried
             // after the loop.
             Put<uint32_t>(b, 0, 0x57e0e057);
             Put<uint32_t>(b, 4, 0x10c0c010);
         },
         ErrorDetails::ERRORID_UNSUPPORTED_FORMAT},
        {"the kit's binary tagfile", "breakable",
         [&](Bytes& b)
         {
             Put<uint32_t>(b, 0, 0xcab00d1e);
             Put<uint32_t>(b, 4, 0xd011face);
         },
         ErrorDetails::ERRORID_UNSUPPORTED_FORMAT},
        {"the kit's XML", "breakable",
         [&](Bytes& b)
         {
             // A UTF-8 byte order mark and a line break stand before the declaration, so the text
             // does not start with its angle bracket.
             const char xml[] = "\xEF\xBB\xBF\n<?xml version=\"1.0\"?><hkpackfile>";
             // Replaces the whole file rather than its first bytes; the minus one leaves out the
             // literal's closing zero.
             b.assign(xml, xml + sizeof(xml) - 1);
         },
         ErrorDetails::ERRORID_UNSUPPORTED_FORMAT},
    };
    for (const SCase& c : cases)
    {
        // The fixture is saved anew for each row, so damage does not add up and the offsets are
        // taken on an intact file.
        Bytes bytes = SaveFixture(c.fixture);
        c.damage(bytes);
        ExpectRefused(bytes, c.id, c.what);
    }
    // The eight signature bytes with nothing after them. The loop checked for the general refusal
    // wording; here the message must also name the kind of file.
    const Bytes packfile = {0x57, 0xe0, 0xe0, 0x57, 0x10, 0xc0, 0xc0, 0x10};
    Load(packfile);
    EXPECT_NE(Reports().back().find("binary packfile"), std::string::npos) << Reports().back();
}

// Values the writer takes as given and the loader refuses, and blocks it
// does not know, which it passes over.
TEST_F(KitFile, WrittenNonsenseLoadsRefusedAndUnknownBlocksAreSkipped)
{
    // Unlike the damage rows above, these change the live objects before saving, so the file is
    // well formed and only its values are wrong.
    struct SCase
    {
        const char* what;
        std::function<void(hkResource*)> spoil;
    };
    // The limits come from the fixture: a bone's parent must come before it, so bone 1 cannot have
    // parent 1. The first mapper's B side is the ragdoll skeleton with bones 0 to 2, so 3 is one
    // past the end.
    const SCase cases[] = {
        {"a parent that is its bone", [](hkResource* r) { Find<hkaSkeleton>(r)->m_parentIndices[1] = 1; }},
        {"a mapper bone out of range",
         [](hkResource* r) { Find<hkaSkeletonMapper>(r)->m_mapping.m_simpleMappings[0].m_boneB = 3; }},
        {"a pose that is not finite",
         [](hkResource* r) { Find<hkaSkeleton>(r)->m_referencePose[0].m_scale(1) = INFINITY; }},
        {"a negative mass", [](hkResource* r) { Find<hkaRagdollInstance>(r)->getRigidBodyArray()[0]->setMass(-1); }},
    };
    for (const SCase& c : cases)
    {
        hkResource* fixture = KitWriter::MakeFixture("ragdoll");
        c.spoil(fixture);
        const Bytes bytes = KitWriter::SaveToBytes(*fixture->getContents<hkRootLevelContainer>());
        fixture->removeReference();
        // The writer must have accepted the spoiled values; otherwise the refusal below would say
        // nothing about the loader's own checks.
        ASSERT_FALSE(bytes.empty()) << c.what;
        ExpectRefused(bytes, ErrorDetails::ERRORID_LOAD_FAILED, c.what);
    }

    Bytes bytes = SaveFixture("ragdoll");
    // A complete block under a tag the loader does not know: four tag characters, the length 3
    // with its lowest byte first, and three payload bytes.
    const uint8_t later[] = {'N', 'E', 'X', 'T', 3, 0, 0, 0, 1, 2, 3};
    // The last 8 bytes are the end block, a header without payload. The new block has to go before
    // it, because bytes after the end block are refused in their own right.
    bytes.insert(bytes.end() - 8, later, later + sizeof(later));
    hkResource* resource = Load(bytes);
    ASSERT_NE(resource, nullptr);
    // The ragdoll is still found, so skipping the block did not cost the file its other objects.
    EXPECT_NE(Find<hkaRagdollInstance>(resource), nullptr);
    resource->removeReference();
}

// Shape trees are followed down to a depth of 16 and refused below.
TEST_F(KitFile, ShapeTreesDeeperThanSixteenAreRefused)
{
    for (int depth : {16, 17})
    {
        const hkpShape* shape = new hkpSphereShape(0.5f);
        // The sphere is level 1 and each turn wraps one more transform around it. Depth 16 is
        // therefore 15 transforms over a sphere, the deepest tree that loads, and 17 is one more.
        for (int level = 1; level < depth; ++level)
        {
            const hkpShape* wrapped = new hkpTransformShape(shape, hkTransformf::getIdentity());
            // The wrapper holds its own reference to the child, so the local one is given up
            // before shape moves on to the wrapper. Shape, body and system are handed on in the
            // same way below.
            shape->removeReference();
            shape = wrapped;
        }
        hkpRigidBodyCinfo info;
        info.m_shape = shape;
        auto* body = new hkpRigidBody(info);
        shape->removeReference();
        auto* system = new hkpPhysicsSystem();
        system->addRigidBody(body);
        body->removeReference();
        auto* data = new hkpPhysicsData();
        data->addPhysicsSystem(system);
        system->removeReference();
        KitWriter::CByteStreamWriter writer;
        // Saves the physics data directly, with its class, instead of through a root level
        // container. The loaded resource is accordingly asked for hkpPhysicsData as its contents.
        // The save must succeed at both depths, which leaves the limit to the loader.
        ASSERT_EQ(hkSerializeUtil::save(data, hkpPhysicsData::staticClass(), &writer), HK_SUCCESS);
        data->removeReference();
        if (depth == 16)
        {
            hkResource* resource = Load(writer.bytes);
            ASSERT_NE(resource, nullptr);
            EXPECT_NE(resource->getContents<hkpPhysicsData>(), nullptr);
            resource->removeReference();
        }
        else
        {
            ExpectRefused(writer.bytes, ErrorDetails::ERRORID_LOAD_FAILED, "17 levels");
        }
    }
}

// What the format cannot say is not saved, with a warning.
TEST_F(KitFile, SavingRefusesWhatTheFormatCannotSay)
{
    hkResource* fixture = KitWriter::MakeFixture("ragdoll");
    // The copied entries refer to the fixture's own objects, so the fixture must outlive the copy.
    // A change made through the fixture, such as the long bone name below, is seen when the copy
    // is saved.
    hkRootLevelContainer container = *fixture->getContents<hkRootLevelContainer>();
    KitWriter::CByteStreamWriter writer;
    const size_t reports = Reports().size();

    // Mappers and ragdolls refer to skeletons by their place in the file. With the skeleton
    // entries left out there is no index to write for them, so the save must fail.
    hkRootLevelContainer noSkeletons;
    for (const hkRootLevelContainer::NamedVariant& entry : container.m_namedVariants)
    {
        if (!(entry.m_className == "hkaSkeleton"))
            noSkeletons.m_namedVariants.pushBack(entry);
    }
    EXPECT_EQ(hkSerializeUtil::save(noSkeletons, &writer), HK_FAILURE);

    // A root level container listed as an entry of another one is an object of a class the format
    // has no block for.
    hkRootLevelContainer foreign;
    foreign.m_namedVariants.pushBack(
        hkRootLevelContainer::NamedVariant("c", &container, hkRootLevelContainer::staticClass()));
    EXPECT_EQ(hkSerializeUtil::save(foreign, &writer), HK_FAILURE);

    // 257 is the same name length the loader refuses in the damaged files, so the writer turns
    // away a name that could not be loaded again.
    Find<hkaSkeleton>(fixture)->m_bones[0].m_name = std::string(257, 'b').c_str();
    EXPECT_EQ(hkSerializeUtil::save(container, &writer), HK_FAILURE);
    // All three saves were given this one writer. It is still empty, so a refused save does not
    // leave the start of a file behind.
    EXPECT_TRUE(writer.bytes.empty());
    // One message for each of the three failed saves.
    EXPECT_EQ(Reports().size(), reports + 3);
    fixture->removeReference();
}

// kitwrite writes each fixture as a file that loads; a bad command line
// writes nothing.
TEST_F(KitFile, KitwriteWritesLoadableFiles)
{
    // mkdtemp needs the name to end in six X characters and replaces them in place, which is why
    // the string is not const and is passed through data().
    std::string folder = (std::filesystem::temp_directory_path() / "ironvale-kitwrite-XXXXXX").string();
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    // Runs the tool and gives its exit status, or -1 if it could not be started or did not exit
    // normally. Exit statuses are not negative, so -1 cannot be taken for one. The arguments come
    // by value because argv needs writable character pointers; they point into these strings,
    // which live until the child has ended.
    auto run = [](std::vector<std::string> arguments)
    {
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        // The argument array must end with a null pointer, as that is how the child's argument
        // count is found.
        argv.push_back(nullptr);
        pid_t pid = 0;
        // The path to run is given separately, so the first argument, "kitwrite", is only the name
        // the tool sees as its own. posix_spawn returns the error number itself, with 0 for
        // success.
        if (posix_spawn(&pid, KITWRITE_PATH, nullptr, nullptr, argv.data(), environ) != 0)
            return -1;
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    for (const std::string& name : KitWriter::FixtureNames())
    {
        const std::string path = folder + "/" + name + ".hkt";
        ASSERT_EQ(run({"kitwrite", name, path}), 0) << name;
        Bytes bytes;
        FILE* file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr) << name;
        // c is an int so that EOF stays distinct from a byte of 0xFF, which may well occur in a
        // binary file.
        for (int c; (c = std::fgetc(file)) != EOF;)
            bytes.push_back(static_cast<uint8_t>(c));
        std::fclose(file);
        // The tool's file must match what the library saves for the same fixture. The other tests
        // here load those bytes, so this file is covered by them.
        EXPECT_EQ(bytes, SaveFixture(name)) << name;
    }
    // A fixture name the tool does not know and a missing output path are both command line
    // errors, with status 2. A sound command line whose output folder does not exist gives 1.
    EXPECT_EQ(run({"kitwrite", "pyramid", folder + "/p.hkt"}), 2);
    EXPECT_EQ(run({"kitwrite", "box"}), 2);
    EXPECT_EQ(run({"kitwrite", "box", folder + "/missing/box.hkt"}), 1);
    std::filesystem::remove_all(folder);
}
