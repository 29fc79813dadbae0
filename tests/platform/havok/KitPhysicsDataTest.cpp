// Physics systems and ragdoll instances: a clone is a system of its own
// (new bodies, constraints between them, fresh breakable state) with the
// source's settings; transform moves and turns a whole system; systems are
// found by name; a ragdoll answers bone and body questions by its map.
#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitBody.h"
#include "platform/havok/KitConstraints.h"
#include "platform/havok/KitPhysicsData.h"
#include "platform/havok/KitShapes.h"
#include "tests/platform/havok/KitTestStart.h"
#include "tools/kitwriter/KitWriter.h"

#include <gtest/gtest.h>

namespace
{
using KitPhysicsData = CKitTest;

// Returns a ball of radius 0.5 with one reference, which the caller must give back.
hkpRigidBody* MakeBall(const char* name, const hkVector4f& position)
{
    hkpRigidBodyCinfo info;
    info.m_shape = new hkpSphereShape(0.5f);
    info.m_position = position;
    auto* body = new hkpRigidBody(info);
    // The body holds its own reference to the shape, so dropping the creator's leaves the shape to
    // live exactly as long as the body.
    info.m_shape->removeReference();
    body->setName(name);
    return body;
}

// The first system of a fixture's physics data, with a reference of its own.
hkpPhysicsSystem* FixtureSystem(const char* fixture)
{
    hkResource* resource = KitWriter::MakeFixture(fixture);
    hkpPhysicsSystem* system = resource->getContents<hkpPhysicsData>()->getPhysicsSystems()[0];
    // The reference must be taken before the resource is released, or the system could go away
    // with the resource that holds it.
    system->addReference();
    resource->removeReference();
    return system;
}
} // namespace

TEST_F(KitPhysicsData, ClonesAreSystemsOfTheirOwn)
{
    for (const char* fixture : {"chain", "breakable"})
    {
        hkpPhysicsSystem* source = FixtureSystem(fixture);
        // Both settings are changed on the source before it is cloned, so that the clone has
        // particular values to carry over.
        source->setUserData(77);
        source->setActive(false);
        hkpPhysicsSystem* copy = source->clone();
        EXPECT_STREQ(copy->getName(), source->getName());
        EXPECT_EQ(copy->getUserData(), 77u);
        EXPECT_FALSE(copy->isActive());
        const auto& bodies = source->getRigidBodies();
        // A mismatch has to stop the test here, since the loop indexes the clone's bodies by the
        // source's count.
        ASSERT_EQ(copy->getRigidBodies().getSize(), bodies.getSize()) << fixture;
        for (int i = 0; i < bodies.getSize(); ++i)
        {
            const hkpRigidBody* body = copy->getRigidBodies()[i];
            EXPECT_NE(body, bodies[i]);
            EXPECT_STREQ(body->getName(), bodies[i]->getName());
            // The tolerance is 0: positions are copied, not recomputed, so they must match
            // exactly.
            EXPECT_TRUE(body->getPosition().equals3(bodies[i]->getPosition(), 0));
        }
        ASSERT_EQ(copy->getConstraints().getSize(), source->getConstraints().getSize()) << fixture;
        for (int i = 0; i < copy->getConstraints().getSize(); ++i)
        {
            const hkpConstraintInstance* original = source->getConstraints()[i];
            const hkpConstraintInstance* constraint = copy->getConstraints()[i];
            // The body's index in the source picks its counterpart in the clone: a constraint on
            // source body 2 must hold clone body 2. This relies on the clone keeping the order of
            // bodies, and on both bodies being in the system, as indexOf gives -1 for one that is
            // not.
            EXPECT_EQ(constraint->getRigidBodyA(), copy->getRigidBodies()[bodies.indexOf(original->getRigidBodyA())]);
            EXPECT_EQ(constraint->getRigidBodyB(), copy->getRigidBodies()[bodies.indexOf(original->getRigidBodyB())]);
            if (original->getData()->getType() != hkpConstraintData::CONSTRAINT_TYPE_BREAKABLE)
            {
                // Data without state of its own to break is shared between source and clone, so
                // the same pointer is expected.
                EXPECT_EQ(constraint->getData(), original->getData());
                continue;
            }
            // A clone that breaks leaves its source whole.
            auto* breakable = static_cast<hkpBreakableConstraintData*>(constraint->getData());
            // Breakable data carries the broken flag, so the clone needs its own copy, with the
            // same threshold but a separate flag.
            EXPECT_NE(breakable, original->getData());
            EXPECT_EQ(breakable->getThreshold(), 25.0f);
            breakable->setBroken(true);
            EXPECT_FALSE(static_cast<const hkpBreakableConstraintData*>(original->getData())->getIsBroken());
        }
        copy->removeReference();
        source->removeReference();
    }
}

// A constraint on a body that is not the system's keeps that body.
TEST_F(KitPhysicsData, ClonesKeepBodiesOutsideTheSystem)
{
    hkpRigidBody* inside = MakeBall("inside", hkVector4f(0, 0, 0));
    hkpRigidBody* outside = MakeBall("outside", hkVector4f(1, 0, 0));
    auto* data = new hkpBallAndSocketConstraintData();
    // With the balls at x = 0 and x = 1, the pivots 0.5 and -0.5 both fall on x = 0.5, so the
    // joint starts closed.
    data->setInBodySpace(hkVector4f(0.5f, 0, 0), hkVector4f(-0.5f, 0, 0));
    auto* constraint = new hkpConstraintInstance(inside, outside, data);
    auto* system = new hkpPhysicsSystem();
    // Only one of the two bodies is added; the constraint still refers to the other, which is the
    // case under test.
    system->addRigidBody(inside);
    system->addConstraint(constraint);
    hkpPhysicsSystem* copy = system->clone();
    // A body the system does not list has no counterpart in the clone, so the pointer stays the
    // same, while body A is replaced by its copy.
    EXPECT_EQ(copy->getConstraints()[0]->getRigidBodyB(), outside);
    EXPECT_EQ(copy->getConstraints()[0]->getRigidBodyA(), copy->getRigidBodies()[0]);
    // The clone and the system go before the objects they refer to; after that each creator's
    // reference is given back, one for every new above.
    copy->removeReference();
    system->removeReference();
    constraint->removeReference();
    data->removeReference();
    outside->removeReference();
    inside->removeReference();
}

TEST_F(KitPhysicsData, TransformMovesAndTurnsEveryBody)
{
    auto* system = new hkpPhysicsSystem();
    hkpRigidBody* ball = MakeBall("ball", hkVector4f(1, 0, 0));
    ball->setLinearVelocity(hkVector4f(2, 0, 0));
    ball->setAngularVelocity(hkVector4f(0, 3, 0));
    system->addRigidBody(ball);
    hkQuaternionf quarter;
    // A quarter turn about z takes x to y and y to -x, which gives the expected values below.
    quarter.setAxisAngle(hkVector4f(0, 0, 1), 1.5707964f);
    system->transform(hkTransformf(quarter, hkVector4f(0, 0, 5)));
    // The position is turned and then moved: (1, 0, 0) becomes (0, 1, 0), and the offset of 5
    // along z makes it (0, 1, 5).
    EXPECT_TRUE(ball->getPosition().equals3(hkVector4f(0, 1, 5), 1e-5f));
    // Velocities are directions, so they turn without taking the offset: (2, 0, 0) becomes (0, 2,
    // 0), and the spin (0, 3, 0) becomes (-3, 0, 0).
    EXPECT_TRUE(ball->getLinearVelocity().equals3(hkVector4f(0, 2, 0), 1e-5f));
    EXPECT_TRUE(ball->getAngularVelocity().equals3(hkVector4f(-3, 0, 0), 1e-5f));
    hkVector4f forward;
    // The body's own x axis shows that its orientation turned too, not just its position.
    forward.setRotatedDir(ball->getRotation(), hkVector4f(1, 0, 0));
    EXPECT_TRUE(forward.equals3(hkVector4f(0, 1, 0), 1e-5f));
    ball->removeReference();
    system->removeReference();
}

TEST_F(KitPhysicsData, SystemsAreFoundByTheirFirstName)
{
    auto* data = new hkpPhysicsData();
    hkpPhysicsSystem* systems[3];
    // The name used twice shows which system wins: the search for "door" must give index 0, not 2.
    const char* names[] = {"door", "crate", "door"};
    for (int i = 0; i < 3; ++i)
    {
        systems[i] = new hkpPhysicsSystem();
        systems[i]->setName(names[i]);
        data->addPhysicsSystem(systems[i]);
        // The data keeps a reference of its own, so the pointers in the array stay valid for the
        // comparisons until the data is released.
        systems[i]->removeReference();
    }
    EXPECT_EQ(data->findPhysicsSystemByName("door"), systems[0]);
    EXPECT_EQ(data->findPhysicsSystemByName("crate"), systems[1]);
    // Names are compared with their case, and a null name finds nothing.
    EXPECT_EQ(data->findPhysicsSystemByName("Door"), nullptr);
    EXPECT_EQ(data->findPhysicsSystemByName(nullptr), nullptr);
    data->removeReference();
}

// Bones without a body, two bones on one body, bodies of other ragdolls.
TEST_F(KitPhysicsData, RagdollsAnswerByTheirBoneMap)
{
    hkaSkeleton* skeleton = KitWriter::MakeSkeleton(
        "Four", {{"hips", -1, {0, 0, 1}}, {"twist", 0, {0, 0, 0.1f}}, {"chest", 1, {0, 0, 0.3f}}, {"tip", 2, {}}});
    hkArray<hkpRigidBody*> bodies;
    bodies.pushBack(MakeBall("hips", hkVector4f(0, 0, 1)));
    bodies.pushBack(MakeBall("chest", hkVector4f(0, 0, 1.4f)));
    hkArray<hkpConstraintInstance*> constraints;
    hkArray<int> map;
    // The map is indexed by bone and holds body indices, with -1 for a bone without a body: bone 1
    // has none, and bones 2 and 3 share body 1.
    for (int body : {0, -1, 1, 1})
        map.pushBack(body);
    auto* ragdoll = new hkaRagdollInstance(bodies, constraints, skeleton, map);
    hkpRigidBody* stranger = MakeBall("stranger", hkVector4f(5, 0, 0));

    struct SBoneCase
    {
        int bone;
        const hkpRigidBody* body;
    };
    // Bones 4 and -1 lie outside the four of the skeleton and must give null, just like the
    // unmapped bone 1.
    const SBoneCase bones[] = {{0, bodies[0]}, {1, nullptr}, {2, bodies[1]},
                               {3, bodies[1]}, {4, nullptr}, {-1, nullptr}};
    for (const SBoneCase& c : bones)
        EXPECT_EQ(ragdoll->getRigidBodyOfBone(c.bone), c.body) << c.bone;
    EXPECT_EQ(ragdoll->getNumBones(), 4);
    // Bones 2 and 3 both map to this body; the lower index is the answer. A body outside the
    // ragdoll, or null, gives -1.
    EXPECT_EQ(ragdoll->getBoneIndexOfRigidBody(bodies[1]), 2);
    EXPECT_EQ(ragdoll->getBoneIndexOfRigidBody(stranger), -1);
    EXPECT_EQ(ragdoll->getBoneIndexOfRigidBody(nullptr), -1);

    // The ragdoll holds its own references.
    EXPECT_EQ(skeleton->getReferenceCount(), 2);
    // One reference is the test's and one the ragdoll's; releasing the ragdoll brings the count
    // back to 1.
    EXPECT_EQ(bodies[0]->getReferenceCount(), 2);
    ragdoll->removeReference();
    EXPECT_EQ(bodies[0]->getReferenceCount(), 1);
    stranger->removeReference();
    // The array holds plain pointers and releases nothing itself, so each body's creation
    // reference is given back here.
    for (hkpRigidBody* body : bodies)
        body->removeReference();
    skeleton->removeReference();
}
