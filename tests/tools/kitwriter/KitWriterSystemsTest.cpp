// The sample breakable systems' kit files: a body per piece of the system's
// description, in its order, named as its sub-mesh, with the piece's place,
// size, mass and motion; the door's leaf hangs on its post by the limited
// hinge; and the bodies, left alone on a floor, stay where they were made
// (nothing overlaps, the stacks stand, the hinge holds the leaf up).
#include "platform/havok/KitBody.h"
#include "platform/havok/KitConstraints.h"
#include "platform/havok/KitFile.h"
#include "platform/havok/KitPhysicsData.h"
#include "platform/havok/KitShapes.h"
#include "platform/havok/KitWorld.h"
#include "tests/platform/havok/KitTestStart.h"
#include "tools/kitwriter/KitWriter.h"
#include "tools/meshwriter/SystemMeshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
class KitWriterSystems : public CKitTest
{
protected:
    // The system of the fixture, saved and loaded again; the loaded file
    // stays held until the test ends.
    const hkpPhysicsSystem* Load(const std::string& name)
    {
        hkResource* fixture = KitWriter::MakeFixture(name);
        if (!fixture)
            return nullptr;
        const std::vector<uint8_t> bytes = KitWriter::SaveToBytes(*fixture->getContents<hkRootLevelContainer>());
        fixture->removeReference();
        hkResource* loaded = hkSerializeUtil::load(bytes.data(), static_cast<int>(bytes.size()));
        if (!loaded)
            return nullptr;
        m_loaded.push_back(loaded);
        const auto* data = static_cast<const hkpPhysicsData*>(
            loaded->getContents<hkRootLevelContainer>()->findObjectByType(hkpPhysicsData::staticClass().getName()));
        return data && data->getPhysicsSystems().getSize() == 1 ? data->getPhysicsSystems()[0] : nullptr;
    }

    void TearDown() override
    {
        for (hkResource* loaded : m_loaded)
            loaded->removeReference();
        CKitTest::TearDown();
    }

    std::vector<hkResource*> m_loaded;
};
} // namespace

TEST_F(KitWriterSystems, BodiesAreThePiecesInMeshOrder)
{
    const char* systemNames[] = {"Crate", "Wall", "Door", "Platform", "Animated"};
    for (size_t s = 0; s < MeshWriter::SystemNames().size(); ++s)
    {
        const std::string& name = MeshWriter::SystemNames()[s];
        const hkpPhysicsSystem* system = Load(name);
        ASSERT_NE(system, nullptr) << name;
        EXPECT_STREQ(systemNames[s], system->getName()) << name;
        const std::vector<MeshWriter::SSystemPiece> pieces = MeshWriter::MakeSystemPieces(name);
        ASSERT_EQ(static_cast<int>(pieces.size()), system->getRigidBodies().getSize()) << name;
        for (size_t i = 0; i < pieces.size(); ++i)
        {
            const MeshWriter::SSystemPiece& piece = pieces[i];
            const hkpRigidBody* body = system->getRigidBodies()[static_cast<int>(i)];
            EXPECT_EQ(piece.name, body->getName());
            EXPECT_EQ(piece.mass, body->getMass()) << piece.name;
            const hkpMotion::MotionType motion = piece.mass <= 0   ? hkpMotion::MOTION_FIXED
                                                 : piece.keyframed ? hkpMotion::MOTION_KEYFRAMED
                                                                   : hkpMotion::MOTION_DYNAMIC;
            EXPECT_EQ(motion, body->getMotionType()) << piece.name;
            EXPECT_TRUE(body->getPosition().equals3(hkVector4f(piece.centre[0], piece.centre[1], piece.centre[2]), 0))
                << piece.name;
            EXPECT_EQ(0u, body->getCollisionFilterInfo()) << piece.name;
            ASSERT_EQ(hkcdShapeType::BOX, body->getShape()->getType()) << piece.name;
            const hkVector4f& half = static_cast<const hkpBoxShape*>(body->getShape())->getHalfExtents();
            EXPECT_TRUE(half.equals3(hkVector4f(piece.halfExtents[0], piece.halfExtents[1], piece.halfExtents[2]), 0))
                << piece.name;
            if (piece.mass > 0)
            {
                // A solid box: the thin axes turn most easily.
                hkMatrix3f inertia;
                body->getInertiaLocal(inertia);
                const float* e = piece.halfExtents;
                EXPECT_NEAR(piece.mass * (e[1] * e[1] + e[2] * e[2]) / 3, inertia(0, 0), 1e-3f) << piece.name;
                EXPECT_NEAR(piece.mass * (e[0] * e[0] + e[1] * e[1]) / 3, inertia(2, 2), 1e-3f) << piece.name;
            }
        }
        EXPECT_EQ(name == "door" ? 1 : 0, system->getConstraints().getSize()) << name;
    }
    EXPECT_EQ(nullptr, KitWriter::MakeSystemFixture("bridge"));
}

TEST_F(KitWriterSystems, DoorLeafHangsOnItsPostByALimitedHinge)
{
    const hkpPhysicsSystem* door = Load("door");
    ASSERT_NE(door, nullptr);
    ASSERT_EQ(door->getConstraints().getSize(), 1);
    const hkpConstraintInstance* hinge = door->getConstraints()[0];
    EXPECT_STREQ("sg_door", hinge->getRigidBodyA()->getName());
    EXPECT_STREQ("sg_doorframe", hinge->getRigidBodyB()->getName());
    ASSERT_EQ(hinge->getData()->getType(), hkpConstraintData::CONSTRAINT_TYPE_LIMITEDHINGE);
    const auto* data = static_cast<const hkpLimitedHingeConstraintData*>(hinge->getData());
    EXPECT_FLOAT_EQ(-1.6f, data->getMinAngularLimit());
    EXPECT_FLOAT_EQ(1.6f, data->getMaxAngularLimit());
    // The pivot is on the leaf's near edge at its height, 5 cm off the
    // post's +x face (more than the leaf's half thickness: it swings clear
    // of the post), the axis z.
    EXPECT_TRUE(data->getPivotB().equals3(hkVector4f(0.15f, 0, -0.05f), 1e-5f));
    EXPECT_TRUE(data->getPivotA().equals3(hkVector4f(-0.45f, 0, 0), 1e-5f));
    EXPECT_TRUE(data->getAxisA().equals3(hkVector4f(0, 0, 1), 1e-5f));
}

// Pushed either way, the leaf turns about its hinge up to the limit (1.6
// radians) without meeting its post, and stays on the hinge.
TEST_F(KitWriterSystems, DoorSwingsToItsLimitsBothWays)
{
    const hkpPhysicsSystem* door = Load("door");
    ASSERT_NE(door, nullptr);
    for (float turn : {3.0f, -3.0f})
    {
        hkpWorldCinfo info;
        info.m_gravity.set(0, 0, -9.81f);
        auto* world = new hkpWorld(info);
        hkpPhysicsSystem* copy = door->clone();
        for (hkpRigidBody* body : copy->getRigidBodies())
            world->addEntity(body);
        world->addConstraint(copy->getConstraints()[0]);
        hkpRigidBody* leaf = copy->getRigidBodies()[1];
        // Turning about the pivot: the centre, 0.45 m out along x, moves along y.
        leaf->setAngularVelocity(hkVector4f(0, 0, turn));
        leaf->setLinearVelocity(hkVector4f(0, 0.45f * turn, 0));
        float widest = 0.0f;
        for (int step = 0; step < 90; ++step)
        {
            world->stepDeltaTime(1.0f / 60.0f);
            const auto* hinge = static_cast<const hkpLimitedHingeConstraintData*>(copy->getConstraints()[0]->getData());
            const float angle = hinge->getAngleOfBodies(leaf->getRotation());
            widest = turn > 0 ? std::max(widest, angle) : std::min(widest, angle);
        }
        EXPECT_GT(std::abs(widest), 1.5f) << turn;
        EXPECT_LT(std::abs(widest), 1.7f) << turn;
        hkVector4f drift = leaf->getPosition();
        drift.sub(hkVector4f(0.15f, 0, 1.05f));
        EXPECT_NEAR(drift.length3(), 0.45f, 0.02f) << turn; // the leaf's centre, a half width from the pivot
        world->removeReference();
        copy->removeReference();
    }
}

// Two seconds on a fixed floor: every body ends within 2 cm of where it
// was made (the door's leaf, 5 cm above the floor, stays on its hinge). Bodies are
// simulated as the system shows them: the roots as they start, then every
// piece but the destructible parents (which leave their children behind;
// a shootable parent holds its children until they break off).
TEST_F(KitWriterSystems, BodiesRestWhereTheyAreMade)
{
    for (const std::string& name : MeshWriter::SystemNames())
    {
        const hkpPhysicsSystem* system = Load(name);
        ASSERT_NE(system, nullptr) << name;
        const std::vector<MeshWriter::SSystemPiece> pieces = MeshWriter::MakeSystemPieces(name);
        std::vector<bool> roots(pieces.size(), false), broken(pieces.size(), false);
        for (size_t index = 0, next = 0; index < pieces.size(); ++index)
        {
            roots[index] = index == next;
            if (roots[index]) // the samples' children have no children of their own
                next = index + 1 + pieces[index].childNum;
            broken[index] = !(pieces[index].name[0] == 'd' && pieces[index].childNum > 0);
        }
        for (const std::vector<bool>* chosen : {&roots, &broken})
        {
            hkpWorldCinfo info;
            info.m_gravity.set(0, 0, -9.81f);
            auto* world = new hkpWorld(info);
            hkpRigidBodyCinfo floorInfo;
            floorInfo.m_shape = new hkpBoxShape(hkVector4f(5, 5, 0.5f));
            floorInfo.m_position.set(0, 0, -0.5f);
            floorInfo.m_motionType = hkpMotion::MOTION_FIXED;
            auto* floor = new hkpRigidBody(floorInfo);
            floorInfo.m_shape->removeReference();
            world->addEntity(floor);
            hkpPhysicsSystem* copy = system->clone();
            for (size_t i = 0; i < pieces.size(); ++i)
                if ((*chosen)[i])
                    world->addEntity(copy->getRigidBodies()[static_cast<int>(i)]);
            for (hkpConstraintInstance* constraint : copy->getConstraints())
                world->addConstraint(constraint);
            for (int step = 0; step < 120; ++step)
                world->stepDeltaTime(1.0f / 60.0f);
            for (size_t i = 0; i < pieces.size(); ++i)
            {
                if (!(*chosen)[i])
                    continue;
                hkVector4f moved = copy->getRigidBodies()[static_cast<int>(i)]->getPosition();
                moved.sub(system->getRigidBodies()[static_cast<int>(i)]->getPosition());
                EXPECT_LT(moved.length3(), 0.02f)
                    << name << " " << pieces[i].name << (chosen == &roots ? " (roots)" : " (broken)");
            }
            world->removeReference();
            floor->removeReference();
            copy->removeReference();
        }
    }
}
