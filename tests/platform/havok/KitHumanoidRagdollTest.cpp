// The humanoid's ragdoll as the writer makes it and the kit file keeps it:
// its mappers hold the file's own skeletons, powered joints come back with
// their motors and targets, damaged joint values are refused, and the
// ragdoll dropped in its reference pose comes to rest on the floor within
// every joint's limits.

#include "platform/havok/KitFile.h"
#include "platform/havok/KitMotors.h"
#include "platform/havok/KitRagdollInstance.h"
#include "tests/platform/havok/KitJointAngles.h"
#include "tests/platform/havok/KitTestStart.h"
#include "tests/platform/havok/KitWorldScene.h"
#include "tools/kitwriter/KitWriter.h"

#include <functional>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// Saves the writer's humanoid to bytes, loads it back and checks what survives, what is refused
// and how the ragdoll behaves in a world. A test may pass Save a function that alters the fixture
// before it is written; MakePowered is one such change and the damage cases are others. The
// helpers below then find the ragdoll, its spine joint and its elbow in either the fixture or the
// loaded resource. Those helpers return borrowed pointers, so the resource has to outlive their
// use, which the drop test gets round by cloning the ragdoll.
class KitHumanoidRagdoll : public CKitTest
{
protected:
    // The humanoid fixture, changed by spoil before it is saved.
    static Bytes Save(const std::function<void(hkResource*)>& spoil = {})
    {
        hkResource* fixture = KitWriter::MakeFixture("humanoid");
        // Calling an empty std::function throws, so the default argument has to be tested for.
        if (spoil)
            spoil(fixture);
        // The bytes are a separate vector, so the fixture can be released before they are
        // returned.
        Bytes bytes = KitWriter::SaveToBytes(*fixture->getContents<hkRootLevelContainer>());
        fixture->removeReference();
        return bytes;
    }
    // Returns null when the data is refused; otherwise the caller has to release the resource. The
    // details can be left out when the reason does not matter.
    static hkResource* Load(const Bytes& bytes, hkSerializeUtil::ErrorDetails* details = nullptr)
    {
        return hkSerializeUtil::load(bytes.data(), static_cast<int>(bytes.size()), details);
    }
};

// Without previous this gives the first object whose type name matches, and with it the next one
// after that object. Passing each result back in walks all objects of a type, which is how the
// second skeleton and second mapper are reached.
template <class T>
T* FindIn(const hkResource* resource, const void* previous = nullptr)
{
    return static_cast<T*>(
        resource->getContents<hkRootLevelContainer>()->findObjectByType(T::staticClass().getName(), previous));
}

hkaRagdollInstance* RagdollOf(const hkResource* resource) { return FindIn<hkaRagdollInstance>(resource); }

// The index is not checked. The pointer is not const, so the same helper serves to alter a fixture
// and to read a loaded file.
hkpConstraintData* JointOf(const hkResource* resource, int constraint)
{
    return RagdollOf(resource)->getConstraintArray()[constraint]->getData();
}

// Constraint 0 is the spine's ragdoll joint, 3 the left elbow's hinge.
constexpr int SpineJoint = 0;
constexpr int LeftElbow = 3;

hkpRagdollConstraintData* Spine(const hkResource* resource)
{
    // The cast is unchecked and holds only while the writer keeps this joint at its place in the
    // constraint array.
    return static_cast<hkpRagdollConstraintData*>(JointOf(resource, SpineJoint));
}

hkpLimitedHingeConstraintData* Elbow(const hkResource* resource)
{
    return static_cast<hkpLimitedHingeConstraintData*>(JointOf(resource, LeftElbow));
}

hkpPositionConstraintMotor* MakeMotor(hkReal maxForce, hkReal tau)
{
    auto* motor = new hkpPositionConstraintMotor();
    motor->m_maxForce = maxForce;
    motor->m_tau = tau;
    motor->m_proportionalRecoveryVelocity = 3.5f;
    motor->m_constantRecoveryVelocity = 0.2f;
    return motor;
}

// Powered joints: the spine's three motors and target, the elbow's motor.
void MakePowered(hkResource* resource)
{
    // One motor serves the three spine slots and the elbow, so a value changed through any of them
    // is changed for all four. The joints hold their own references, which lets the local one go
    // at the end.
    hkpPositionConstraintMotor* motor = MakeMotor(100.0f, 0.2f);
    hkpRagdollConstraintData* spine = Spine(resource);
    spine->setTwistMotor(motor);
    spine->setPlaneMotor(motor);
    spine->setConeMotor(motor);
    // Only the spine is switched on. The elbow gets a motor and a target but stays off, so the
    // file is tested with both states.
    spine->setMotorsEnabled(true);
    hkQuaternionf target;
    target.setAxisAngle(hkVector4f(0, 1, 0), 0.3f);
    spine->setTarget(target);
    hkpLimitedHingeConstraintData* elbow = Elbow(resource);
    elbow->setMotor(motor);
    elbow->setMotorTargetAngle(1.2f);
    motor->removeReference();
}
} // namespace

TEST_F(KitHumanoidRagdoll, TheFileHoldsTheRagdollWithMappersOnItsOwnSkeletons)
{
    hkResource* resource = Load(Save());
    ASSERT_NE(resource, nullptr);
    const hkaRagdollInstance* ragdoll = RagdollOf(resource);
    ASSERT_NE(ragdoll, nullptr);
    // A tree of 15 bodies needs 14 joints, one for each body but the root.
    EXPECT_EQ(ragdoll->getRigidBodyArray().getSize(), 15);
    EXPECT_EQ(ragdoll->getConstraintArray().getSize(), 14);
    EXPECT_EQ(ragdoll->getNumBones(), 15);
    const hkaSkeleton* animation = FindIn<hkaSkeleton>(resource);
    ASSERT_NE(animation, nullptr);
    EXPECT_STREQ(animation->m_name.cString(), "Humanoid");
    // Compares addresses: the ragdoll must refer to the very skeleton stored in the file, not to
    // an equal copy. The mapper checks below do the same. They also fix the order in the file,
    // animation before ragdoll.
    EXPECT_EQ(FindIn<hkaSkeleton>(resource, animation), ragdoll->getSkeleton());

    // Body k hangs on its parent bone's body by constraint k - 1.
    for (int body = 1; body < 15; ++body)
    {
        // Body 0 is the root and has no joint, so the loop starts at 1 and body 1 uses constraint
        // 0. Body A is the child and body B the parent, the order in which the angles are measured
        // in the drop test.
        const hkpConstraintInstance* constraint = ragdoll->getConstraintArray()[body - 1];
        EXPECT_EQ(constraint->getRigidBodyA(), ragdoll->getRigidBodyOfBone(body));
        EXPECT_EQ(constraint->getRigidBodyB(),
                  ragdoll->getRigidBodyOfBone(ragdoll->getSkeleton()->m_parentIndices[body]));
    }
    const hkaSkeletonMapper* toRagdoll = FindIn<hkaSkeletonMapper>(resource);
    ASSERT_NE(toRagdoll, nullptr);
    const hkaSkeletonMapper* toAnimation = FindIn<hkaSkeletonMapper>(resource, toRagdoll);
    ASSERT_NE(toAnimation, nullptr);
    EXPECT_EQ(toRagdoll->m_mapping.m_skeletonA, animation);
    EXPECT_EQ(toRagdoll->m_mapping.m_skeletonB, ragdoll->getSkeleton());
    EXPECT_EQ(toAnimation->m_mapping.m_skeletonA, ragdoll->getSkeleton());
    EXPECT_EQ(toAnimation->m_mapping.m_skeletonB, animation);
    EXPECT_EQ(toRagdoll->m_mapping.m_simpleMappings.getSize(), 15);
    EXPECT_EQ(toRagdoll->m_mapping.m_unmappedBones.getSize(), 0);
    EXPECT_EQ(toAnimation->m_mapping.m_simpleMappings.getSize(), 15);
    // Unmapped bones are those of the target skeleton with no partner. The ragdoll has none, while
    // the animation skeleton has five bones that no body drives.
    EXPECT_EQ(toAnimation->m_mapping.m_unmappedBones.getSize(), 5) << "root, spine2, neck and the clavicles";
    resource->removeReference();
}

TEST_F(KitHumanoidRagdoll, PoweredJointsComeBackWithTheirMotorsAndTargets)
{
    const Bytes bytes = Save(MakePowered);
    hkResource* resource = Load(bytes);
    ASSERT_NE(resource, nullptr);
    // Saving the loaded file again must give the same bytes, which also covers values that are not
    // compared one by one below.
    EXPECT_EQ(KitWriter::SaveToBytes(*resource->getContents<hkRootLevelContainer>()), bytes);
    const hkpRagdollConstraintData* spine = Spine(resource);
    EXPECT_TRUE(spine->areMotorsEnabled());
    for (const hkpConstraintMotor* motor : {spine->getTwistMotor(), spine->getPlaneMotor(), spine->getConeMotor()})
    {
        ASSERT_NE(motor, nullptr);
        ASSERT_EQ(motor->getType(), hkpConstraintMotor::TYPE_POSITION);
        const auto* position = static_cast<const hkpPositionConstraintMotor*>(motor);
        // Exact comparison is right here, since the floats are stored and read back without any
        // arithmetic.
        EXPECT_EQ(position->m_maxForce, 100.0f);
        EXPECT_EQ(position->m_minForce, -1.0e6f);
        EXPECT_EQ(position->m_tau, 0.2f);
        EXPECT_EQ(position->m_damping, 1.0f);
        EXPECT_EQ(position->m_proportionalRecoveryVelocity, 3.5f);
        EXPECT_EQ(position->m_constantRecoveryVelocity, 0.2f);
    }
    hkQuaternionf target;
    target.setAxisAngle(hkVector4f(0, 1, 0), 0.3f);
    EXPECT_TRUE(spine->getTarget().m_vec.equals4(target.m_vec, 1e-6f));
    // MakePowered leaves the limits alone, so these are the fixture's own. The damage cases build
    // on them: a plane minimum of 0.6 is wrong only because the maximum is 0.5.
    EXPECT_EQ(spine->getConeAngularLimit(), 0.5f);
    EXPECT_EQ(spine->getPlaneMinAngularLimit(), -0.2f);
    EXPECT_EQ(spine->getPlaneMaxAngularLimit(), 0.5f);
    EXPECT_EQ(spine->getTwistMaxAngularLimit(), 0.35f);
    const hkpLimitedHingeConstraintData* elbow = Elbow(resource);
    ASSERT_NE(elbow->getMotor(), nullptr);
    EXPECT_FALSE(elbow->isMotorEnabled());
    EXPECT_EQ(elbow->getMotorTargetAngle(), 1.2f);
    EXPECT_EQ(elbow->getMaxAngularLimit(), 2.4f);
    resource->removeReference();
}

TEST_F(KitHumanoidRagdoll, DamagedJointValuesAreRefused)
{
    auto motorOf = [](hkResource* r)
    {
        // Puts the motors in first, so there is one to damage. The cast holds because MakeMotor
        // makes position motors.
        MakePowered(r);
        return static_cast<hkpPositionConstraintMotor*>(Spine(r)->getConeMotor());
    };
    struct SCase
    {
        const char* what;
        std::function<void(hkResource*)> spoil;
    };
    // Each row breaks one rule, mostly by a small margin: 3.3 is just past pi (3.142) and 1.7 just
    // past half of it (1.571).
    const SCase cases[] = {
        {"a negative cone", [](hkResource* r) { Spine(r)->setConeAngularLimit(-0.1f); }},
        {"a cone past a half turn", [](hkResource* r) { Spine(r)->setConeAngularLimit(3.3f); }},
        {"crossed plane limits", [](hkResource* r) { Spine(r)->setPlaneMinAngularLimit(0.6f); }},
        {"a plane limit past a quarter turn", [](hkResource* r) { Spine(r)->setPlaneMaxAngularLimit(1.7f); }},
        {"crossed twist limits", [](hkResource* r) { Spine(r)->setTwistMaxAngularLimit(-0.5f); }},
        {"a twist limit past a half turn", [](hkResource* r) { Spine(r)->setTwistMinAngularLimit(-3.3f); }},
        {"a twist axis without a length",
         [](hkResource* r)
         {
             // The fifth argument is the twist axis in body A, given no length here; the other
             // axes stay unit vectors.
             hkpRagdollConstraintData* spine = Spine(r);
             spine->setInBodySpace(hkVector4f(), hkVector4f(), hkVector4f(0, 1, 0), hkVector4f(0, 1, 0), hkVector4f(),
                                   hkVector4f(0, 0, 1));
         }},
        {"a target that is not a rotation", [](hkResource* r) { Spine(r)->setTarget(hkQuaternionf(0, 0, 0, 2)); }},
        {"a motor whose drive is negative", [&](hkResource* r) { motorOf(r)->m_maxForce = -1.0f; }},
        {"a motor whose brake is positive", [&](hkResource* r) { motorOf(r)->m_minForce = 1.0f; }},
        {"a stiffness above one", [&](hkResource* r) { motorOf(r)->m_tau = 1.5f; }},
        {"a negative damping", [&](hkResource* r) { motorOf(r)->m_damping = -0.5f; }},
        {"a negative recovery velocity", [&](hkResource* r) { motorOf(r)->m_constantRecoveryVelocity = -1.0f; }},
        {"a hinge motor that is damaged",
         [](hkResource* r)
         {
             MakePowered(r);
             static_cast<hkpPositionConstraintMotor*>(Elbow(r)->getMotor())->m_tau = 2.0f;
         }},
    };
    for (const SCase& c : cases)
    {
        const Bytes bytes = Save(c.spoil);
        // The writer must not reject the value itself, or the load below would fail for another
        // reason than the damage.
        ASSERT_FALSE(bytes.empty()) << c.what << ": the writer takes values as given";
        // Counted after saving, so the one extra report expected below can only come from loading.
        const size_t reports = m_kit.Reports().size();
        hkSerializeUtil::ErrorDetails details;
        hkResource* resource = Load(bytes, &details);
        EXPECT_EQ(resource, nullptr) << c.what;
        if (resource)
            resource->removeReference();
        EXPECT_EQ(details.id, hkSerializeUtil::ErrorDetails::ERRORID_LOAD_FAILED) << c.what;
        EXPECT_EQ(m_kit.Reports().size(), reports + 1) << c.what;
    }
}

TEST_F(KitHumanoidRagdoll, DroppedInItsReferencePoseItRestsOnTheFloorWithinItsLimits)
{
    hkResource* resource = Load(Save());
    ASSERT_NE(resource, nullptr);
    // The resource is released straight after, so the clone has to keep alive what it still uses,
    // such as its skeleton.
    hkaRagdollInstance* ragdoll = RagdollOf(resource)->clone(hkpConstraintInstance::CLONE_DATA_AND_MOTORS);
    resource->removeReference();

    hkpWorld* world = new hkpWorld(SKitScene::Cinfo());
    // No layers are disabled in this filter, so within the ragdoll's group only the ids keep parts
    // from meeting.
    auto* filter = new hkpGroupFilter();
    const int group = filter->getNewSystemGroup();
    world->setCollisionFilter(filter);
    filter->removeReference();
    SKitScene::AddGround(world);
    // Half a metre up, the figure falls onto its feet and folds.
    const hkQsTransformf start(hkVector4f(0, 0, 0.5f), hkQuaternionf::getIdentity(), hkVector4f(1, 1, 1));
    hkaPose pose(ragdoll->getSkeleton());
    ragdoll->setPoseModelSpace(pose.getSyncedPoseModelSpace().begin(), start);
    for (hkpRigidBody* body : ragdoll->getRigidBodyArray())
    {
        // The group sits in the upper 16 bits: group 1 adds 0x10000 and leaves the layer and ids
        // from the file as they were. In group 0 the ids would not count. Doing this before
        // addEntity means the world sees only the final word and needs no filter update.
        body->setCollisionFilterInfo(body->getCollisionFilterInfo() | hkUint32(group) << 16);
        world->addEntity(body);
    }
    // Constraints go in last because both of their bodies must already be in the world.
    for (hkpConstraintInstance* constraint : ragdoll->getConstraintArray())
        world->addConstraint(constraint);
    SKitScene::Step(world, 600);

    for (const hkpRigidBody* body : ragdoll->getRigidBodyArray())
    {
        hkAabb box;
        // With a tolerance of 0 the box is not padded, so its minimum shows how deep the body
        // really reaches.
        body->getShape()->getAabb(body->getTransform(), 0.0f, box);
        // Resting contacts of a loaded body sink a few centimetres with the
        // few solver iterations of a game world.
        EXPECT_GT(box.m_min(2), -0.05f) << body->getName() << " sank into the floor";
        EXPECT_LT(body->getLinearVelocity().length3(), 0.05f) << body->getName() << " still moves";
    }
    // In radians, about 2.9 degrees. The solver approaches limits by iteration and may overshoot a
    // little: a cone limit of 0.5 passes up to 0.55.
    constexpr hkReal slack = 0.05f;
    for (const hkpConstraintInstance* constraint : ragdoll->getConstraintArray())
    {
        const hkpRigidBody* a = constraint->getRigidBodyA();
        const hkpRigidBody* b = constraint->getRigidBodyB();
        const hkpConstraintData* data = constraint->getData();
        if (data->getType() == hkpConstraintData::CONSTRAINT_TYPE_RAGDOLL)
        {
            const auto* joint = static_cast<const hkpRagdollConstraintData*>(data);
            const SKitRagdollAngles angles = KitMeasure(a, b, *joint);
            EXPECT_LE(angles.cone, joint->getConeAngularLimit() + slack) << a->getName();
            EXPECT_GE(angles.plane, joint->getPlaneMinAngularLimit() - slack) << a->getName();
            EXPECT_LE(angles.plane, joint->getPlaneMaxAngularLimit() + slack) << a->getName();
            EXPECT_GE(angles.twist, joint->getTwistMinAngularLimit() - slack) << a->getName();
            EXPECT_LE(angles.twist, joint->getTwistMaxAngularLimit() + slack) << a->getName();
        }
        else
        {
            // Every joint that is not a ragdoll joint is taken for a limited hinge, so a further
            // kind in the fixture would need a branch of its own.
            const auto* hinge = static_cast<const hkpLimitedHingeConstraintData*>(data);
            hkQuaternionf inverse;
            inverse.setInverse(b->getRotation());
            hkQuaternionf aInB;
            // Inverse of B times A gives A's rotation as seen from B, which takes out any turn of
            // the whole figure. Two bodies turned alike give the identity, wherever they have
            // fallen.
            aInB.setMul(inverse, a->getRotation());
            const hkReal angle = hinge->getAngleOfBodies(aInB);
            EXPECT_GE(angle, hinge->getMinAngularLimit() - slack) << a->getName();
            EXPECT_LE(angle, hinge->getMaxAngularLimit() + slack) << a->getName();
        }
        // The pivots stay together.
        EXPECT_LT(KitPivotGap(a, b, *data), 0.02f) << a->getName();
    }
    world->removeReference();
    ragdoll->removeReference();
}
