// The part object of a breakable system: the pose of the part's frame
// F = B * T0^-1 for bodies whose kit pose T0 is the identity, a translation or
// a turn and a translation; the continuous setters; joints entering the world
// once both parts are attached; impulses; names; and the object's end before
// and after its system's.
#include "engine/physics/objects/PhysicsObjectDynamic.h"

#include "engine/physics/PhysicsCollisionFilter.h"
#include "engine/physics/objects/PhysicsSystem.h"
#include "platform/havok/KitConstraints.h"
#include "tests/engine/physics/PhysicsSystemTestSupport.h"
#include "tools/meshwriter/SystemMeshes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{
// A turn of angle radians about the axis (unit).
Quaternion Turn(float angle, Vec3 axis)
{
    const float s = std::sin(angle * 0.5f);
    return Quaternion(std::cos(angle * 0.5f), axis.x * s, axis.y * s, axis.z * s);
}

hkQuaternionf KitRotation(const Quaternion& q)
{
    hkQuaternionf out;
    QuaternionToHavokQuaternion(q, out);
    return out;
}

hkTransformf KitPose(const Vec3& position, const Quaternion& rotation)
{
    hkVector4f p;
    Vec3ToHavokVector(position, p);
    return hkTransformf(KitRotation(rotation), p);
}

::testing::AssertionResult SamePosition(const Vec3& a, const Vec3& b, float tolerance = 1e-4f)
{
    if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

// q and -q are the same turn.
::testing::AssertionResult SameRotation(const Quaternion& a, const Quaternion& b, float tolerance = 1e-4f)
{
    const float dot = a.w * b.w + a.x * b.x + a.y * b.y + a.z * b.z;
    if (std::fabs(dot) >= 1.0f - tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.w << ", " << a.x << ", " << a.y << ", " << a.z << ") is not ("
                                         << b.w << ", " << b.x << ", " << b.y << ", " << b.z << ")";
}

::testing::AssertionResult SameTransform(const hkTransformf& a, const hkTransformf& b)
{
    if (a.isApproximatelyEqual(b, 1e-4f))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the transforms differ";
}

class PhysicsObjectDynamicTest : public CPhysicsSystemTest
{
protected:
    // A system of one body "s_body" whose kit pose is (position, rotation).
    CPhysicsObjectDynamic* LoadBody(const std::string& name, const Vec3& position, const Quaternion& rotation)
    {
        const std::vector<MeshWriter::SSystemPiece> pieces = {Piece("s_body", position, Vec3(0.3f, 0.2f, 0.1f), 2.0f)};
        hkpRigidBody* body = MakePieceBody(pieces[0]);
        body->setRotation(KitRotation(rotation));
        WriteSystem(name, pieces, {body});
        CPhysicsSystem* system = LoadSystem(name);
        return system ? system->GetObject(0).m_object : nullptr;
    }
};

struct SInitialPose
{
    const char* name;
    Vec3 position;
    Quaternion rotation;
};

const SInitialPose kInitialPoses[] = {
    {"identity", Vec3(0, 0, 0), kSystemNoRotation},
    {"translated", Vec3(1, 2, 3), kSystemNoRotation},
    {"turned", Vec3(1, 0, 0.5f), Turn(1.5707963f, Vec3(0, 0, 1))},
    {"tilted", Vec3(-2, 1, 1), Turn(0.6f, Vec3(0.6f, 0, 0.8f))},
};

// Reading and setting the frame's pose moves the body as B = F * T0 says;
// the position and rotation setters keep the other half of F.
TEST_F(PhysicsObjectDynamicTest, ThePartsFrameIsTheBodyTimesTheInverseInitialPose)
{
    for (const SInitialPose& initial : kInitialPoses)
    {
        SCOPED_TRACE(initial.name);
        CPhysicsObjectDynamic* object = LoadBody(initial.name, initial.position, initial.rotation);
        ASSERT_NE(object, nullptr);
        const hkpRigidBody* body = object->GetHavokRigidBody();
        const hkTransformf t0 = KitPose(initial.position, initial.rotation);
        EXPECT_TRUE(SameTransform(object->GetInitialTransform(), t0));
        // Loaded at the origin: the frame is the system's origin.
        EXPECT_TRUE(SamePosition(object->GetWorldPosition(), Vec3(0, 0, 0)));
        EXPECT_TRUE(SameRotation(object->GetWorldRotation(), kSystemNoRotation));
        // The centre of mass (the body's origin) seen from the frame is T0's
        // translation; in the world it is the body's position.
        EXPECT_TRUE(SamePosition(object->GetLocalCenterOfMass(), initial.position));
        EXPECT_TRUE(SamePosition(object->GetCenterOfMass(), HavokVectorToVec3(body->getPosition())));

        const Vec3 p(4, -1, 2);
        const Quaternion q = Turn(0.8f, Vec3(0, 0.6f, 0.8f));
        // Not normalised on purpose: the setter normalises.
        object->SetWorldTransform(p, Quaternion(2 * q.w, 2 * q.x, 2 * q.y, 2 * q.z));
        hkTransformf expected;
        expected.setMul(KitPose(p, q), t0);
        EXPECT_TRUE(SameTransform(body->getTransform(), expected));
        Vec3 position;
        Quaternion rotation;
        object->GetWorldTransform(position, rotation);
        EXPECT_TRUE(SamePosition(position, p));
        EXPECT_TRUE(SameRotation(rotation, q));
        // The body sits at p + q * t0.
        hkVector4f t0Turned;
        t0Turned.setRotatedDir(KitRotation(q), t0.getTranslation());
        EXPECT_TRUE(SamePosition(HavokVectorToVec3(body->getPosition()), p + HavokVectorToVec3(t0Turned)));

        const Vec3 p2(-3, 5, 1);
        object->SetWorldPosition(p2);
        EXPECT_TRUE(SamePosition(object->GetWorldPosition(), p2));
        EXPECT_TRUE(SameRotation(object->GetWorldRotation(), q)) << "the frame keeps its rotation";
        const Quaternion q2 = Turn(-1.2f, Vec3(1, 0, 0));
        object->SetWorldRotation(q2);
        EXPECT_TRUE(SamePosition(object->GetWorldPosition(), p2)) << "the frame keeps its position";
        EXPECT_TRUE(SameRotation(object->GetWorldRotation(), q2));
        expected.setMul(KitPose(p2, q2), t0);
        EXPECT_TRUE(SameTransform(body->getTransform(), expected));
    }
}

// The continuous setters bring the frame to the pose over the next step, and
// keep the half of F they are not given.
TEST_F(PhysicsObjectDynamicTest, ContinuousSettersDriveTheFrameOverOneStep)
{
    for (const SInitialPose& initial : kInitialPoses)
    {
        SCOPED_TRACE(initial.name);
        CPhysicsObjectDynamic* object = LoadBody(initial.name, initial.position, initial.rotation);
        ASSERT_NE(object, nullptr);
        hkpRigidBody* body = object->GetHavokRigidBody();
        body->setGravityFactor(0.0f);
        body->setLinearDamping(0.0f);
        body->setAngularDamping(0.0f);
        object->AttachToPhysicsWorld(m_world);
        Frames(1);

        const Vec3 p(0.1f, 0.05f, -0.05f);
        const Quaternion q = Turn(0.2f, Vec3(0, 0, 1));
        object->SetWorldTransformContinuous(p, q);
        Frames(1);
        EXPECT_TRUE(SamePosition(object->GetWorldPosition(), p, 2e-3f));
        EXPECT_TRUE(SameRotation(object->GetWorldRotation(), q, 1e-5f));

        const Quaternion q2 = Turn(0.35f, Vec3(0, 0, 1));
        object->SetWorldRotationContinuous(q2);
        Frames(1);
        EXPECT_TRUE(SamePosition(object->GetWorldPosition(), p, 4e-3f)) << "the frame keeps its position";
        EXPECT_TRUE(SameRotation(object->GetWorldRotation(), q2, 1e-5f));

        const Vec3 p2(0.2f, 0.0f, 0.0f);
        object->SetWorldPositionContinuous(p2);
        Frames(1);
        EXPECT_TRUE(SamePosition(object->GetWorldPosition(), p2, 4e-3f));
        EXPECT_TRUE(SameRotation(object->GetWorldRotation(), q2, 1e-5f)) << "the frame keeps its rotation";
        object->DetachFromPhysicsWorld(m_world);
    }
}

// The door's hinge joins its two parts: it is in the world exactly while
// both are; attach and detach in any order.
TEST_F(PhysicsObjectDynamicTest, AJointEntersTheWorldOnceBothPartsAreAttached)
{
    WriteSampleSystem("door");
    CPhysicsSystem* door = LoadSystem("door");
    ASSERT_NE(door, nullptr);
    ASSERT_EQ(door->GetConstraintRecords().Count(), 1u);
    hkpConstraintInstance* hinge = door->GetConstraintRecords()[0].m_constraint;
    CPhysicsObjectDynamic* post = door->GetObject(0).m_object;
    CPhysicsObjectDynamic* leaf = door->GetObject(1).m_object;

    struct SStep
    {
        bool attach;
        CPhysicsObjectDynamic* part;
        bool hingeIn;
        int count;
    };
    const SStep steps[] = {
        {true, leaf, false, 1},  {true, post, true, 2},   {false, leaf, false, 1}, {false, post, false, 0},
        {true, post, false, 1},  {true, leaf, true, 2},   {false, post, false, 1}, {true, post, true, 2},
        {false, post, false, 1}, {false, leaf, false, 0},
    };
    int number = 0;
    for (const SStep& step : steps)
    {
        SCOPED_TRACE(number++);
        if (step.attach)
            step.part->AttachToPhysicsWorld(m_world);
        else
            step.part->DetachFromPhysicsWorld(m_world);
        EXPECT_EQ(step.part->IsAttached(), step.attach);
        EXPECT_EQ(m_world.IsAddedToWorld(hinge), step.hingeIn);
        EXPECT_EQ(door->GetConstraintRecords()[0].m_attachedCount, step.count);
        Frames(1);
        EXPECT_EQ(m_world.IsAddedToWorld(hinge), step.hingeIn);
    }
}

// A joint of one part to the world is in while its part is.
TEST_F(PhysicsObjectDynamicTest, AOneBodyJointFollowsItsPart)
{
    // A mesh without a body besides: its empty record takes no joint.
    const std::vector<MeshWriter::SSystemPiece> pieces = {
        Piece("s_lamp", Vec3(0, 0, 2), Vec3(0.1f, 0.1f, 0.3f), 1.0f),
        Piece("s_unused", Vec3(1, 0, 2), Vec3(0.1f, 0.1f, 0.3f), 1.0f)};
    hkpRigidBody* lamp = MakePieceBody(pieces[0]);
    auto* data = new hkpBallAndSocketConstraintData();
    data->setInBodySpace(hkVector4f(0, 0, 0.3f), hkVector4f(0, 0, 2.3f));
    WriteSystem("lamp", pieces, {lamp}, {KitWriter::MakeConstraint(lamp, nullptr, data)});
    CPhysicsSystem* system = LoadSystem("lamp");
    ASSERT_NE(system, nullptr);
    ASSERT_EQ(system->GetConstraintRecords().Count(), 1u);
    const SPhysicsSystemConstraint& joint = system->GetConstraintRecords()[0];
    EXPECT_EQ(joint.m_attachedCount, 1);
    EXPECT_EQ(system->GetObject(0).m_constraintCount, 1);
    EXPECT_EQ(system->GetObject(1).m_constraintCount, 0);
    EXPECT_EQ(system->GetConstraintIndices().Count(), 1u);
    CPhysicsObjectDynamic* object = system->GetObject(0).m_object;
    object->AttachToPhysicsWorld(m_world);
    EXPECT_TRUE(m_world.IsAddedToWorld(joint.m_constraint));
    object->DetachFromPhysicsWorld(m_world);
    EXPECT_FALSE(m_world.IsAddedToWorld(joint.m_constraint));
    EXPECT_EQ(joint.m_attachedCount, 1);
}

TEST_F(PhysicsObjectDynamicTest, ImpulsesWakeAndPushTheBody)
{
    WriteSampleSystem("platform");
    CPhysicsSystem* platform = LoadSystem("platform");
    ASSERT_NE(platform, nullptr);
    CPhysicsObjectDynamic* object = platform->GetObject(0).m_object;
    hkpRigidBody* body = object->GetHavokRigidBody();
    object->AttachToPhysicsWorld(m_world);
    Frames(1);
    body->requestDeactivation();
    body->setLinearVelocity(hkVector4f(0, 0, 0));
    body->setAngularVelocity(hkVector4f(0, 0, 0));

    object->ApplyImpulse(Vec4(0.0f, 50.0f, 0.0f, 0.0f));
    EXPECT_TRUE(body->isActive());
    EXPECT_TRUE(SamePosition(object->GetVelocity(), Vec3(0, 0.5f, 0)));
    EXPECT_TRUE(SamePosition(object->GetAngularVelocity(), Vec3(0, 0, 0)));
    // At a point beside the centre: the same push and a turn about z.
    const Vec3 centre = object->GetCenterOfMass();
    object->ApplyImpulse(Vec4(centre.x + 1.0f, centre.y, centre.z, 0.0f), Vec4(0.0f, 50.0f, 0.0f, 0.0f));
    EXPECT_TRUE(SamePosition(object->GetVelocity(), Vec3(0, 1.0f, 0)));
    EXPECT_GT(object->GetAngularVelocity().z, 0.0f);
    object->DetachFromPhysicsWorld(m_world);
}

TEST_F(PhysicsObjectDynamicTest, NamesAndChildrenOfAPart)
{
    WriteSampleSystem("crate");
    CPhysicsSystem* crate = LoadSystem("crate");
    ASSERT_NE(crate, nullptr);
    const CPhysicsObjectDynamic* core = crate->GetObject(0).m_object;
    EXPECT_EQ(core->GetName(), String("s_crate"));
    EXPECT_EQ(core->GetChildNum(), 4);
    const char* children[] = {"sm_crate_px", "sm_crate_nx", "s_crate_py", "s_crate_ny"};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(core->GetChildName(k), String(children[k])) << k;
    EXPECT_EQ(core->GetChildName(4), String());
    EXPECT_EQ(core->GetChildName(-1), String());
    EXPECT_EQ(crate->GetObject(1).m_object->GetChildNum(), 0);
    EXPECT_EQ(core->GetPhysicsShapeResource(), crate->GetPhysicsShapeRes());
    EXPECT_EQ(core->AsDynamic(), core);
    EXPECT_FALSE(core->IsAttached());
}

// A handed-out part deleted while its system lives empties its record; one
// that outlives its system forgets it and goes without touching it. Parts
// never handed out go with the system.
TEST_F(PhysicsObjectDynamicTest, APartObjectEndsBeforeOrAfterItsSystem)
{
    WriteSampleSystem("crate");
    WriteSampleSystem("platform");
    CPhysicsSystem* crate = LoadSystem("crate");
    ASSERT_NE(crate, nullptr);
    hkpRigidBody* panel = crate->GetObject(1).m_body;
    crate->GetObject(1).SetState(PSS_ACTIVE);
    delete crate->GetObject(1).m_object;
    EXPECT_EQ(crate->GetObject(1).m_object, nullptr);
    EXPECT_EQ(panel->getUserData(), 0u) << "the body names no deleted record";

    auto platform = std::make_unique<CPhysicsSystem>(nullptr);
    TDynArray<uint32_t> roots;
    const String path(SystemPath("platform").c_str());
    ASSERT_TRUE(
        platform->Init(path, path, Vec3(0, 0, 0), kSystemNoRotation, roots, 1.0f, HK_COLLIDABLE_QUALITY_DEBRIS));
    CPhysicsObjectDynamic* handedOut = platform->GetObject(0).m_object;
    platform.reset();
    EXPECT_EQ(handedOut->GetPhysicsSystem(), nullptr);
    EXPECT_EQ(handedOut->GetPhysicsShapeResource(), nullptr);
    EXPECT_EQ(handedOut->GetChildNum(), 0);
    delete handedOut;
}

// The door's leaf, pushed either way, turns about its hinge on the fixed
// post and stays on it.
TEST_F(PhysicsObjectDynamicTest, TheDoorsLeafSwingsBothWaysOnItsHinge)
{
    WriteSampleSystem("door");
    for (const float push : {1.0f, -1.0f})
    {
        SCOPED_TRACE(push);
        TDynArray<uint32_t> roots;
        CPhysicsSystem* door = LoadSystem("door", Vec3(0, 0, 0), kSystemNoRotation, roots);
        ASSERT_NE(door, nullptr);
        AttachActiveParts(*door);
        CPhysicsObjectDynamic* leaf = door->GetObject(1).m_object;
        const Vec3 start = leaf->GetCenterOfMass();
        Frames(1);
        // A push on the leaf's far edge, across it.
        leaf->ApplyImpulse(Vec4(start.x + 0.4f, start.y, start.z, 0.0f), Vec4(0.0f, 40.0f * push, 0.0f, 0.0f));
        Frames(30);
        const Vec3 moved = leaf->GetCenterOfMass();
        EXPECT_GT(moved.y * push, 0.1f) << "the leaf turned the pushed way";
        // Still on the hinge (the leaf's near edge): its centre keeps its
        // distance from the axis.
        const MeshWriter::SSystemPiece leafPiece = MeshWriter::MakeSystemPieces("door")[1];
        const float axisX = leafPiece.centre[0] - leafPiece.halfExtents[0];
        const float before = std::hypot(start.x - axisX, start.y);
        const float after = std::hypot(moved.x - axisX, moved.y);
        EXPECT_NEAR(after, before, 0.03f);
        EXPECT_NEAR(moved.z, start.z, 0.03f);
        for (uint32_t i = 0; i < 2; ++i)
            door->GetObject(i).m_object->DetachFromPhysicsWorld(m_world);
    }
}

// The door's post and leaf are flagged parts of one depth in the group that
// every door of the file shares: they never meet, within a door or across
// doors. A second door placed with its post through the first's leaf (and
// its leaf through the first's) leaves both leaves hanging still; once the
// second door's parts are in a group of their own, its post throws the
// first's leaf aside.
TEST_F(PhysicsObjectDynamicTest, TheDoorsFlaggedPartsOfOneGroupNeverMeet)
{
    WriteSampleSystem("door");
    // Group 0 is no group at all: let the kit resource take a real one.
    CPhysicsObject::TakeSystemGroup();
    for (const bool ownGroup : {false, true})
    {
        SCOPED_TRACE(ownGroup ? "second door in a group of its own" : "one group");
        CPhysicsSystem* first = LoadSystem("door");
        CPhysicsSystem* second = LoadSystem("door", Vec3(0.3f, 0.0f, 0.0f));
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        if (ownGroup)
        {
            const uint32_t group = CPhysicsObject::TakeSystemGroup();
            for (uint32_t i = 0; i < 2; ++i)
            {
                hkpListShape* list = second->GetObject(i).m_listShape;
                list->setCollisionFilterInfo(
                    0, CPhysicsCollisionFilter::UpdateSystemGroup(list->getCollisionFilterInfo(0), group));
            }
        }
        AttachActiveParts(*first);
        AttachActiveParts(*second);
        CPhysicsObjectDynamic* leaves[] = {first->GetObject(1).m_object, second->GetObject(1).m_object};
        const Vec3 starts[] = {leaves[0]->GetCenterOfMass(), leaves[1]->GetCenterOfMass()};
        Frames(30);
        if (ownGroup)
            EXPECT_GT(std::fabs(leaves[0]->GetCenterOfMass().y - starts[0].y), 0.1f) << "the post threw the leaf aside";
        else
            for (int i = 0; i < 2; ++i)
                EXPECT_TRUE(SamePosition(leaves[i]->GetCenterOfMass(), starts[i], 0.01f)) << "leaf " << i;
        for (CPhysicsSystem* door : {first, second})
            for (uint32_t i = 0; i < 2; ++i)
                door->GetObject(i).m_object->DetachFromPhysicsWorld(m_world);
    }
}
} // namespace
