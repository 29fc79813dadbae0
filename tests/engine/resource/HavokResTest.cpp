// The physics-kit resource through GHavokRes over in-memory kit files: the
// buoyancy properties of movable bodies, one system group per load, the
// reload after the last release (and nothing reachable before it), foreign
// files refused, the physics systems and their instances, the skeleton
// mappers, the animation container's getters and the statistics line.
#include "engine/resource/HavokRes.h"

#include "engine/physics/PhysicsCollisionFilter.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/resource/ResourceManagers.h"
#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitAnimationContainer.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitConstraints.h"
#include "platform/havok/KitPhysicsData.h"
#include "platform/havok/KitRootLevelContainer.h"
#include "platform/havok/KitShapes.h"
#include "tests/engine/resource/ResourceTestSupport.h"
#include "tools/kitwriter/KitWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace
{
// Gives each test its own physics world behind the global GPhysicsWorld. The resource manager used
// is the global GHavokRes, so TearDown has to empty it or resources would reach the next test.
class HavokRes : public CResourceTest
{
protected:
    void SetUp() override
    {
        CResourceTest::SetUp();
        // The old pointer is kept so that TearDown can put it back, also after a test that sets
        // the global to null.
        m_previousWorld = GPhysicsWorld;
        m_world.Init();
        GPhysicsWorld = &m_world;
    }
    void TearDown() override
    {
        // The resources go first, while the world they were loaded under still exists. The global
        // is switched back before m_world shuts down, so it never points to a world that is
        // already down.
        GHavokRes.Shutdown();
        GPhysicsWorld = m_previousWorld;
        m_world.Shutdown();
        CResourceTest::TearDown();
    }

    // Takes a reference that the test returns with RemoveRef(0). The path is given without ".hkt",
    // and a file that fails to load gives null.
    CHavokRes* Get(const std::string& path) { return GHavokRes.GetRes(CProbeRes::MakePath(path.c_str()), 0); }

    // Returned by reference so that a test can set the counter to a known number as well as read
    // it.
    uint16_t& NextGroup() { return m_world.m_collisionFilter->m_nextSystemGroup; }

    // The kit file of the container's objects at path + ".hkt".
    void AddKitFile(const std::string& path, const hkRootLevelContainer& container)
    {
        // The objects are written out to bytes here, so the stored file does not depend on them
        // and the caller may release them afterwards.
        const std::vector<uint8_t> bytes = KitWriter::SaveToBytes(container);
        // A failed ASSERT leaves only this helper, not the test that called it. The test then goes
        // on without the file and fails at its own check of Get.
        ASSERT_FALSE(bytes.empty());
        AddFile(path + ".hkt", std::string(bytes.begin(), bytes.end()));
    }
    // A file of one object; the caller keeps its reference.
    template <class T>
    void AddKitFile(const std::string& path, T* object)
    {
        hkRootLevelContainer container;
        // The class written to the file is that of the pointer's declared type, so the object
        // should be passed as a pointer to its own class and not to a base class.
        container.m_namedVariants.pushBack(hkRootLevelContainer::NamedVariant("object", object, T::staticClass()));
        AddKitFile(path, container);
    }
    // A fixture of the kit writer at path + ".hkt".
    void AddFixture(const std::string& path, const char* fixture)
    {
        hkResource* made = KitWriter::MakeFixture(fixture);
        ASSERT_NE(made, nullptr) << fixture;
        AddKitFile(path, *made->getContents<hkRootLevelContainer>());
        // Released only after the bytes are written, because the container belongs to this
        // resource.
        made->removeReference();
    }

    CPhysicsWorld m_world;
    CPhysicsWorld* m_previousWorld = nullptr;
};

// A named body over the shape, whose reference it takes over.
hkpRigidBody* MakeBody(const char* name, hkpShape* shape, hkpMotion::MotionType type)
{
    hkpRigidBodyCinfo info;
    info.m_shape = shape;
    info.m_motionType = type;
    // A fixed body gets mass 0; dynamic and keyframed bodies both get mass 1.
    info.m_mass = type == hkpMotion::MOTION_FIXED ? 0.0f : 1.0f;
    hkpRigidBody* body = new hkpRigidBody(info);
    // The body holds the shape from here on, so the caller's reference can go. A caller that wants
    // to use the shape again must take one of its own before the call.
    shape->removeReference();
    body->setName(name);
    return body;
}

// Physics data of one system per list of bodies, whose references it takes
// over; the caller holds the one reference.
hkpPhysicsData* MakeData(std::initializer_list<std::initializer_list<hkpRigidBody*>> systems)
{
    hkpPhysicsData* data = new hkpPhysicsData();
    int number = 0;
    for (const auto& bodies : systems)
    {
        hkpPhysicsSystem* system = new hkpPhysicsSystem();
        // Systems are named in list order, "system0", "system1" and so on, which lets a test tell
        // which one it was given.
        system->setName(("system" + std::to_string(number++)).c_str());
        for (hkpRigidBody* body : bodies)
        {
            // The system must take its own reference before the caller's is dropped. In the other
            // order the count would reach zero and the body would be gone before it was added. The
            // same holds for adding the system to the data below.
            system->addRigidBody(body);
            body->removeReference();
        }
        data->addPhysicsSystem(system);
        system->removeReference();
    }
    return data;
}

// The three numbers are half extents: 0.5, 0.5, 0.5 makes a box of 1 x 1 x 1. The second argument
// gives it a convex radius of 0.
hkpShape* BoxShape(float x, float y, float z) { return new hkpBoxShape(hkVector4f(x, y, z), 0.0f); }

// One dynamic box of 1 x 1 x 1 in one system.
hkpPhysicsData* MakeCrate()
{
    return MakeData({{MakeBody("crate", BoxShape(0.5f, 0.5f, 0.5f), hkpMotion::MOTION_DYNAMIC)}});
}

// Searches the systems in order and returns the first body of that name, or null if there is none.
// The resource must hold physics data, since its pointer is used unchecked, and the body found
// lives only as long as the loaded file.
const hkpRigidBody* FindBody(const CHavokRes* resource, const char* name)
{
    for (const hkpPhysicsSystem* system : resource->GetPhysicaData()->getPhysicsSystems())
    {
        for (const hkpRigidBody* body : system->getRigidBodies())
        {
            if (std::string(body->getName()) == name)
                return body;
        }
    }
    return nullptr;
}

TEST_F(HavokRes, MovableBodiesGetVolumeLongestSideSquaredAndAWaterMarker)
{
    // MakeBody releases only the outer transform shape, so the inner box is kept in a variable and
    // its first reference is dropped separately once the data is built.
    hkpConvexShape* wrapped = new hkpBoxShape(hkVector4f(1, 1, 1), 0.0f);
    hkpPhysicsData* data = MakeData({
        {MakeBody("ground", BoxShape(1.0f, 2.0f, 0.5f), hkpMotion::MOTION_FIXED),
         MakeBody("crate", BoxShape(1.0f, 2.0f, 0.5f), hkpMotion::MOTION_DYNAMIC),
         // A shape kind without a volume estimate.
         MakeBody("hollow", new hkpConvexTransformShape(wrapped, hkTransformf::getIdentity()),
                  hkpMotion::MOTION_DYNAMIC)},
        {MakeBody("ball", new hkpSphereShape(1.0f), hkpMotion::MOTION_KEYFRAMED)},
    });
    wrapped->removeReference();
    AddKitFile("data\\physics\\crates", data);
    data->removeReference();

    CHavokRes* resource = Get("data\\physics\\crates");
    ASSERT_NE(resource, nullptr);
    struct SCase
    {
        const char* body;
        bool buoyant;
        float volume;
        float longestSideSquared;
    };
    // Half extents 1, 2, 0.5 give sides of 2, 4 and 1: volume 8 and longest side squared 16. The
    // ball of radius 1 has volume 4/3 * pi = 4.18879 and a longest side of 2, squared 4. The fixed
    // body has the crate's very shape, so only its motion type can be the reason it gets nothing.
    const SCase cases[] = {
        {"ground", false, 0, 0},
        {"crate", true, 8.0f, 16.0f}, // a 2 x 4 x 1 box
        {"hollow", false, 0, 0},
        {"ball", true, 4.1887903f, 4.0f}, // the second system's bodies too
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.body);
        const hkpRigidBody* body = FindBody(resource, c.body);
        ASSERT_NE(body, nullptr);
        // The three properties come together or not at all. Key 1 holds the volume, key 2 the
        // longest side squared and key 3 the marker.
        for (hkUint32 key : {1u, 2u, 3u})
            EXPECT_EQ(body->hasProperty(key), c.buoyant) << "property " << key;
        if (!c.buoyant)
            continue;
        // Floats in the low half of the value, the high half zero.
        EXPECT_FLOAT_EQ(body->getProperty(1).getReal(), c.volume);
        EXPECT_EQ(body->getProperty(1).getInt() >> 32, 0u);
        EXPECT_FLOAT_EQ(body->getProperty(2).getReal(), c.longestSideSquared);
        EXPECT_EQ(body->getProperty(2).getInt() >> 32, 0u);
        // The marker's value is 0, so a reader has to ask whether the property is there and cannot
        // go by its value.
        EXPECT_EQ(body->getProperty(3).getInt(), 0u);
    }
    resource->RemoveRef(0);
}

TEST_F(HavokRes, EveryLoadTakesTheNextSystemGroupAndTheLastReleaseLeavesNothingReachable)
{
    hkpPhysicsData* data = MakeCrate();
    AddKitFile("data\\physics\\a", data);
    AddKitFile("data\\physics\\b", data);
    data->removeReference();
    // A known start makes the groups below exact: a gets 7, b gets 8, and the failed load leaves
    // the counter at 9.
    NextGroup() = 7;

    CHavokRes* a = Get("data\\physics\\a");
    CHavokRes* b = Get("data\\physics\\b");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->GetSystemGroup(), 7u);
    EXPECT_EQ(b->GetSystemGroup(), 8u);
    EXPECT_EQ(Get("data\\physics\\missing"), nullptr); // a failed load takes none
    EXPECT_EQ(NextGroup(), 9);

    // A second holder takes no new load.
    EXPECT_EQ(Get("data\\physics\\a"), a);
    // RemoveRef returns the references that remain. With one left the physics system must still be
    // there.
    EXPECT_EQ(a->RemoveRef(0), 1);
    EXPECT_EQ(a->GetSystemGroup(), 7u);
    EXPECT_NE(a->GetHavokPhysicalSystem(), nullptr);

    // The last release gives the file back: no stale kit object stays.
    EXPECT_EQ(a->RemoveRef(0), 0);
    // The object itself may still be asked after the last release, and each getter has to answer
    // null or 0 instead of handing out a pointer into the freed file.
    EXPECT_EQ(a->GetRootLevelContainer(), nullptr);
    EXPECT_EQ(a->GetPhysicaData(), nullptr);
    EXPECT_EQ(a->GetHavokPhysicalSystem(), nullptr);
    EXPECT_EQ(a->GetAnimationContainer(), nullptr);
    EXPECT_EQ(a->GetHavokSkeleton(0), nullptr);
    EXPECT_EQ(a->GetHavokBindingNum(), 0);

    // The next reference loads it again, with the next group.
    EXPECT_EQ(Get("data\\physics\\a"), a);
    // Group 7 is not given back or used again. The reload takes the counter's current value, 9,
    // and moves it on to 10.
    EXPECT_EQ(a->GetSystemGroup(), 9u);
    EXPECT_EQ(NextGroup(), 10);
    ASSERT_NE(a->GetHavokPhysicalSystem(), nullptr);
    // A reload builds new bodies, so their properties have to be set again. The volume of the 1 x
    // 1 x 1 crate is 1.
    EXPECT_FLOAT_EQ(FindBody(a, "crate")->getProperty(1).getReal(), 1.0f);
    a->RemoveRef(0);
    b->RemoveRef(0);
}

TEST_F(HavokRes, WithoutAPhysicsWorldAFileStillLoadsWithGroupZero)
{
    hkpPhysicsData* data = MakeCrate();
    AddKitFile("data\\physics\\early", data);
    data->removeReference();
    // The world has to be gone before Get, because the group is taken during the load. TearDown
    // restores the global, so the test does not have to.
    GPhysicsWorld = nullptr;
    CHavokRes* resource = Get("data\\physics\\early");
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->GetSystemGroup(), 0u);
    EXPECT_NE(resource->GetHavokPhysicalSystem(), nullptr);
    resource->RemoveRef(0);
}

TEST_F(HavokRes, FilesThatAreNotOurKitFilesAreRefused)
{
    hkpPhysicsData* data = MakeCrate();
    // The lambda returns the container by value, and that temporary lives until SaveToBytes has
    // returned. The crate data is needed until then too, so its reference is dropped only
    // afterwards.
    const std::vector<uint8_t> whole = KitWriter::SaveToBytes(
        [&]
        {
            hkRootLevelContainer container;
            container.m_namedVariants.pushBack(
                hkRootLevelContainer::NamedVariant("crate", data, hkpPhysicsData::staticClass()));
            return container;
        }());
    data->removeReference();
    struct SCase
    {
        const char* name;
        std::string bytes; // empty: no file
    };
    // One name has no file, three have content of another kind, and the last is a real kit file
    // without its final 9 bytes. That one starts like a good file, so it can be refused only for
    // being incomplete.
    const SCase cases[] = {
        {"missing", ""},
        {"text", "not a kit file at all"},
        {"packfile", std::string("\x57\xe0\xe0\x57\x10\xc0\xc0\x10", 8) + std::string(64, '\0')},
        {"xml", "<?xml version=\"1.0\"?><hkpackfile></hkpackfile>"},
        {"cut", std::string(whole.begin(), whole.end() - 9)},
    };
    // None of the failed loads may use up a group, so the counter must still be 3 after the loop.
    NextGroup() = 3;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_recorder.m_messages.clear();
        const std::string path = std::string("data\\physics\\") + c.name;
        if (!c.bytes.empty())
            AddFile(path + ".hkt", c.bytes);
        EXPECT_EQ(Get(path), nullptr);
        const std::vector<std::string> warnings = Logged(LOG_WARNING);
        // Exactly one warning with this text is required; other warnings during the load are
        // allowed.
        EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "Unable to load '" + path + "'\n"), 1);
        // A refused file must not stay registered, or a later search would find a resource without
        // content.
        EXPECT_EQ(GHavokRes.FindRes(CProbeRes::MakePath(path.c_str())), nullptr);
    }
    EXPECT_EQ(NextGroup(), 3);
}

TEST_F(HavokRes, PhysicsSystemsAndTheirInstances)
{
    // Physics data with no systems is a valid file: it loads, and only the request for a system
    // comes back null.
    hkpPhysicsData* none = MakeData({});
    AddKitFile("data\\physics\\empty", none);
    none->removeReference();
    hkpPhysicsData* two = MakeData({{MakeBody("first", BoxShape(1, 1, 1), hkpMotion::MOTION_DYNAMIC)},
                                    {MakeBody("second", BoxShape(1, 1, 1), hkpMotion::MOTION_DYNAMIC)}});
    AddKitFile("data\\physics\\two", two);
    two->removeReference();
    AddFixture("data\\physics\\breakable", "breakable");

    CHavokRes* empty = Get("data\\physics\\empty");
    ASSERT_NE(empty, nullptr);
    // Cleared after the load, so that the messages compared below are those of the two getters
    // alone.
    m_recorder.m_messages.clear();
    EXPECT_EQ(empty->GetHavokPhysicalSystem(), nullptr);
    EXPECT_EQ(empty->GetHavokPhysicalSystemInstance(), nullptr);
    // Two equal warnings are expected, one from each getter.
    EXPECT_EQ(Logged(LOG_WARNING),
              std::vector<std::string>(2, "Unable to find physics system in 'data\\physics\\empty'"));

    CHavokRes* several = Get("data\\physics\\two");
    ASSERT_NE(several, nullptr);
    m_recorder.m_messages.clear();
    // With several systems the first in file order is returned, along with a warning that gives
    // the number found.
    const hkpPhysicsSystem* first = several->GetHavokPhysicalSystem();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::string(first->getName()), "system0");
    EXPECT_EQ(
        Logged(LOG_WARNING),
        std::vector<std::string>{"Getting 1st physics system from 'data\\physics\\two'. Found: 2 physics systems\n"});

    // An instance is a clone of its own, with the file's breaking threshold.
    CHavokRes* breakable = Get("data\\physics\\breakable");
    ASSERT_NE(breakable, nullptr);
    const hkpPhysicsSystem* source = breakable->GetHavokPhysicalSystem();
    // The caller owns the instance and releases it below, while source belongs to the resource.
    hkpPhysicsSystem* instance = breakable->GetHavokPhysicalSystemInstance();
    ASSERT_NE(instance, nullptr);
    EXPECT_NE(instance, source);
    ASSERT_EQ(instance->getRigidBodies().getSize(), source->getRigidBodies().getSize());
    // Each body has to be a new object with the name of the body at the same position, so that
    // moving or changing an instance does not touch the loaded file.
    for (int i = 0; i < instance->getRigidBodies().getSize(); ++i)
    {
        EXPECT_NE(instance->getRigidBodies()[i], source->getRigidBodies()[i]);
        EXPECT_EQ(std::string(instance->getRigidBodies()[i]->getName()), source->getRigidBodies()[i]->getName());
    }
    ASSERT_EQ(instance->getConstraints().getSize(), 1);
    const hkpConstraintData* joint = instance->getConstraints()[0]->getData();
    // The type is asserted before the static_cast, which checks nothing itself. A clone that lost
    // the breakable wrapper would otherwise be read as the wrong class.
    ASSERT_EQ(joint->getType(), hkpConstraintData::CONSTRAINT_TYPE_BREAKABLE);
    EXPECT_EQ(static_cast<const hkpBreakableConstraintData*>(joint)->getThreshold(), 25.0f);
    instance->removeReference();

    for (CHavokRes* resource : {empty, several, breakable})
        resource->RemoveRef(0);
}

TEST_F(HavokRes, SkeletonMappersAreFoundFromEitherSide)
{
    AddFixture("data\\physics\\ragdoll", "ragdoll");
    CHavokRes* resource = Get("data\\physics\\ragdoll");
    ASSERT_NE(resource, nullptr);
    const hkRootLevelContainer* container = resource->GetRootLevelContainer();
    // The lookup goes by name and static_cast does not check the type, so the code relies on the
    // fixture storing an object of the expected class under each of these names.
    const auto* anim = static_cast<const hkaSkeleton*>(container->findObjectByName("Anim"));
    const auto* ragdoll = static_cast<const hkaSkeleton*>(container->findObjectByName("Ragdoll"));
    const auto* animToRagdoll = static_cast<const hkaSkeletonMapper*>(container->findObjectByName("AnimToRagdoll"));
    const auto* ragdollToAnim = static_cast<const hkaSkeletonMapper*>(container->findObjectByName("RagdollToAnim"));
    ASSERT_TRUE(anim && ragdoll && animToRagdoll && ragdollToAnim);
    // The name finds the skeleton entry first, not the ragdoll instance.
    ASSERT_EQ(animToRagdoll->m_mapping.m_skeletonB, ragdoll);

    struct SCase
    {
        const hkaSkeleton* skeleton;
        const hkaSkeletonMapper* a; // mapping to the skeleton
        const hkaSkeletonMapper* b; // mapping from it
    };
    // A skeleton that is in no loaded file. It belongs to the test, so it stays valid after the
    // resource is released and can be used for the last check too.
    hkaSkeleton* stranger = KitWriter::MakeSkeleton("Stranger", {{"root"}});
    const SCase cases[] = {
        {anim, ragdollToAnim, animToRagdoll},
        {ragdoll, animToRagdoll, ragdollToAnim},
        {stranger, nullptr, nullptr},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.skeleton->m_name.cString());
        // Both start out as a real mapper, so the nulls expected for the stranger prove that the
        // call wrote them.
        const hkaSkeletonMapper* outA = animToRagdoll;
        const hkaSkeletonMapper* outB = animToRagdoll;
        resource->GetHavokSkeletonMapper(c.skeleton, nullptr, outA, outB);
        EXPECT_EQ(outA, c.a);
        EXPECT_EQ(outB, c.b);
    }

    // Without a loaded file both come back null.
    resource->RemoveRef(0);
    // By now the file is released and animToRagdoll points to an object that is gone. It serves
    // only as a value that is not null and is never dereferenced; the skeleton passed in is the
    // test's own for the same reason.
    const hkaSkeletonMapper* outA = animToRagdoll;
    const hkaSkeletonMapper* outB = animToRagdoll;
    resource->GetHavokSkeletonMapper(stranger, nullptr, outA, outB);
    EXPECT_EQ(outA, nullptr);
    EXPECT_EQ(outB, nullptr);
    stranger->removeReference();
}

TEST_F(HavokRes, TheAnimationContainerGivesItsOnlyAnimationAndCheckedBindings)
{
    struct SCase
    {
        const char* name;
        int animations;
        int bindings;
    };
    // One animation is the only count that gives a result from GetHavokAnimation; the other two
    // cases try more than one and none.
    const SCase cases[] = {
        {"one animation, two bindings", 1, 2},
        {"two animations", 2, 0},
        {"skeletons without bindings", 0, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        hkaAnimationContainer* container = new hkaAnimationContainer();
        // Both skeletons have the same three bones, so a difference in their translation locks can
        // come only from their place in the container.
        for (const char* name : {"Body", "Other"})
        {
            hkaSkeleton* skeleton = KitWriter::MakeSkeleton(name, {{"root"}, {"hip", 0, {0, 0, 1}}, {"leg", 1}});
            container->addSkeleton(skeleton);
            skeleton->removeReference();
        }
        for (int i = 0; i < c.animations; ++i)
        {
            hkaAnimation* animation = new hkaAnimation();
            // The durations are 1 for the first animation and 2 for the second, so the one handed
            // back can be recognized.
            animation->m_duration = 1.0f + float(i);
            container->addAnimation(animation);
            animation->removeReference();
        }
        for (int i = 0; i < c.bindings; ++i)
        {
            hkaAnimationBinding* binding = new hkaAnimationBinding();
            // Takes the first animation unchecked, so a case with bindings needs at least one
            // animation.
            binding->setAnimation(container->m_animations[0]);
            binding->m_originalSkeletonName = "Body";
            container->addBinding(binding);
            binding->removeReference();
        }
        // The distance of c from the start of the array is the case number, giving "case0",
        // "case1" and "case2". This works only because c is a reference into cases; the separate
        // paths keep each case from finding the file of another.
        const std::string path = "data\\anims\\case" + std::to_string(&c - cases);
        hkRootLevelContainer root;
        // Each skeleton is also listed in the root under its own name, beside the container that
        // holds it.
        for (hkaSkeleton* skeleton : container->m_skeletons)
            root.m_namedVariants.pushBack(
                hkRootLevelContainer::NamedVariant(skeleton->m_name.cString(), skeleton, hkaSkeleton::staticClass()));
        root.m_namedVariants.pushBack(
            hkRootLevelContainer::NamedVariant("anims", container, hkaAnimationContainer::staticClass()));
        AddKitFile(path, root);
        container->removeReference();

        CHavokRes* resource = Get(path);
        ASSERT_NE(resource, nullptr);
        ASSERT_NE(resource->GetAnimationContainer(), nullptr);
        const hkaSkeleton* body = resource->GetHavokSkeleton(0);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(std::string(body->m_name.cString()), "Body");
        // The first skeleton's translations are locked, the root's left free.
        EXPECT_FALSE(body->m_bones[0].m_lockTranslation);
        EXPECT_TRUE(body->m_bones[1].m_lockTranslation);
        EXPECT_TRUE(body->m_bones[2].m_lockTranslation);
        // The second skeleton has the same bones and must keep its translations free, so only the
        // first one in the container is changed.
        EXPECT_FALSE(resource->GetAnimationContainer()->m_skeletons[1]->m_bones[2].m_lockTranslation);

        const hkaAnimation* only = resource->GetHavokAnimation();
        EXPECT_EQ(only != nullptr, c.animations == 1);
        if (only)
        {
            EXPECT_EQ(only->m_duration, 1.0f);
        }
        EXPECT_EQ(resource->GetHavokBindingNum(), c.bindings);
        // Runs from one below the first binding to one past the last. With two bindings that is -1
        // to 2, where only 0 and 1 may give a result.
        for (int i = -1; i <= c.bindings; ++i)
        {
            const bool valid = i >= 0 && i < c.bindings;
            EXPECT_EQ(resource->GetHavokBinding(i) != nullptr, valid) << "binding " << i;
            if (valid)
            {
                // The unchecked getter is called only with numbers known to be valid, where it
                // must agree with the checked one.
                EXPECT_EQ(resource->GetHavokBindingUnchecked(i), resource->GetHavokBinding(i));
            }
        }
        EXPECT_EQ(resource->GetHavokAttachmentsNum(), 0);
        EXPECT_EQ(resource->GetHavokMeshBindingNum(), 0);
        EXPECT_EQ(resource->GetHavokScene(), nullptr);
        resource->RemoveRef(0);
    }

    // A file of physics alone has no animation data.
    hkpPhysicsData* data = MakeCrate();
    AddKitFile("data\\physics\\crate", data);
    data->removeReference();
    CHavokRes* crate = Get("data\\physics\\crate");
    ASSERT_NE(crate, nullptr);
    // The file loads, but it has no animation container, so each getter has to cope with that: the
    // pointers are null and the counts add up to 0.
    EXPECT_EQ(crate->GetAnimationContainer(), nullptr);
    EXPECT_EQ(crate->GetHavokSkeleton(0), nullptr);
    EXPECT_EQ(crate->GetHavokAnimation(), nullptr);
    EXPECT_EQ(crate->GetHavokBinding(0), nullptr);
    EXPECT_EQ(crate->GetHavokBindingNum() + crate->GetHavokAttachmentsNum() + crate->GetHavokMeshBindingNum(), 0);
    crate->RemoveRef(0);
}

// Loads the kit writer's own animation fixture, which unlike the files built above has an
// attachment as well as bindings.
TEST_F(HavokRes, TheKitWritersAnimatedRigHasNoSingleAnimationButItsBindingsAndAttachment)
{
    AddFixture("data\\anims\\rig", "anims");
    CHavokRes* resource = Get("data\\anims\\rig");
    ASSERT_NE(resource, nullptr);
    ASSERT_NE(resource->GetHavokSkeleton(0), nullptr);
    EXPECT_EQ(std::string(resource->GetHavokSkeleton(0)->m_name.cString()), "Rig");
    EXPECT_EQ(resource->GetHavokAnimation(), nullptr); // two animations
    EXPECT_EQ(resource->GetHavokBindingNum(), 2);
    // Asserted and not just expected, because the next line asks for attachment 0.
    ASSERT_EQ(resource->GetHavokAttachmentsNum(), 1);
    EXPECT_NE(resource->GetHavokAttachment(0), nullptr);
    resource->RemoveRef(0);
}

TEST_F(HavokRes, TheStatsLinePadsThePathToColumnNinetyAndKeepsLongPathsWhole)
{
    const std::string shortPath = "data\\physics\\crate";
    // The prefix has 13 characters, so this path has 113, well past column 90.
    const std::string longPath = "data\\physics\\" + std::string(100, 'p');
    hkpPhysicsData* data = MakeCrate();
    AddKitFile(shortPath, data);
    AddKitFile(longPath, data);
    data->removeReference();
    // The counts start with a blank of their own, so a long path that gets no padding is still set
    // apart from them.
    const std::string counts = " ref#:   1 dep:   0 internal mem usage=        0\n";
    for (const std::string& path : {shortPath, longPath})
    {
        CHavokRes* resource = Get(path);
        ASSERT_NE(resource, nullptr);
        CResStats stats;
        resource->GetStats(stats);
        EXPECT_TRUE(stats.loaded);
        // Drops the messages of the load, since the comparison below allows exactly one line.
        m_recorder.m_messages.clear();
        resource->LogStats();
        // The short path has 18 characters and gets 90 - 18 = 72 blanks. The long one gets none
        // and must not be cut. The test is needed because size() is unsigned and the subtraction
        // would wrap around for a longer path.
        const std::string padded = path + std::string(path.size() < 90 ? 90 - path.size() : 0, ' ');
        EXPECT_EQ(Logged(LOG_INFO), std::vector<std::string>{padded + counts});
        resource->RemoveRef(0);
    }
}
} // namespace
