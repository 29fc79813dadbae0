// Ragdoll instances and what drives them: clones and shallow copies, poses
// into and out of the bodies (with velocities), hard key frames, inertia
// optimisation of a joint tree and the two ragdoll controllers.

#include "platform/havok/KitAnimation.h"
#include "platform/havok/KitInertia.h"
#include "platform/havok/KitKeyFrame.h"
#include "platform/havok/KitMotors.h"
#include "platform/havok/KitRagdollControllers.h"
#include "platform/havok/KitRagdollInstance.h"
#include "tests/platform/havok/KitTestStart.h"
#include "tests/platform/havok/KitTurns.h"
#include "tests/platform/havok/KitWorldScene.h"

#include <cmath>
#include <vector>

namespace
{
// Builds a small jointed figure, puts a known pose into its bodies or lets a controller drive them
// there, and reads the bodies back to compare them with that pose. CKitRagdollScene owns the
// figure and, once asked, a world to step it in; the KitBentPose helpers give one pose in both
// spaces, so that what goes in as a local pose can be checked in model space. Changes to motion
// types and joints come before AddToWorld. The key frame and inertia tests make their own bodies
// instead. Objects are reference counted: a creator drops its reference once another object holds
// the thing.
class KitRagdoll : public CKitTest
{
};

// The scale is 1, so products of these transforms stay rigid and distances mean the same in model
// and world space.
hkQsTransformf KitQs(const hkVector4f& translation, const hkQuaternionf& rotation = hkQuaternionf::getIdentity())
{
    return hkQsTransformf(translation, rotation, hkVector4f(1, 1, 1, 0));
}

// pelvis (root, z = 1) - spine - head, and eyes on the head without a body.
// The spine hangs on the pelvis by a ragdoll joint (twist z, plane x), the
// head on the spine by a hinge about x; body k is bone k's.
class CKitRagdollScene
{
public:
    // The motion type goes to all three bodies; nothing is in a world until AddToWorld.
    explicit CKitRagdollScene(hkpMotion::MotionType motion = hkpMotion::MOTION_DYNAMIC)
    {
        m_skeleton = new hkaSkeleton();
        const char* names[] = {"pelvis", "spine", "head", "eyes"};
        const hkInt16 parents[] = {-1, 0, 1, 2};
        const hkVector4f offsets[] = {hkVector4f(0, 0, 1), hkVector4f(0, 0, 0.3f), hkVector4f(0, 0, 0.3f),
                                      hkVector4f(0, 0.1f, 0.1f)};
        for (int bone = 0; bone < 4; ++bone)
        {
            hkaBone& b = m_skeleton->m_bones.expandOne();
            b.m_name = names[bone];
            m_skeleton->m_parentIndices.pushBack(parents[bone]);
            m_skeleton->m_referencePose.pushBack(KitQs(offsets[bone]));
        }
        // Model space sums the offsets up the chain: pelvis at z = 1, spine at 1 + 0.3 = 1.3, head
        // at 1.6. Bodies and joint pivots are both placed from it, so the joints start without an
        // error.
        hkaPose pose(m_skeleton);
        const hkArray<hkQsTransformf>& model = pose.getSyncedPoseModelSpace();
        hkArray<hkpRigidBody*> bodies;
        hkArray<int> map;
        for (int bone = 0; bone < 3; ++bone)
        {
            // With its round ends the capsule spans z = 0.01 to 0.24 above its bone. The next bone
            // is 0.3 up, which leaves 0.31 - 0.24 = 0.07 between neighbours.
            auto* shape = new hkpCapsuleShape(hkVector4f(0, 0, 0.05f), hkVector4f(0, 0, 0.2f), 0.04f);
            bodies.pushBack(SKitScene::MakeBody(shape, model[bone].m_translation, motion));
            shape->removeReference();
            map.pushBack(bone);
        }
        // The map has an entry for each bone, and -1 marks the eyes as having no body.
        map.pushBack(-1);
        // The child is body A and the parent body B in both joints, with the pivot at the child's
        // bone. Joint i therefore links body i + 1 to body i, an order the clone test counts on.
        auto* joint = new hkpRagdollConstraintData();
        joint->setInWorldSpace(bodies[1]->getTransform(), bodies[0]->getTransform(), model[1].m_translation,
                               hkVector4f(0, 0, 1), hkVector4f(1, 0, 0));
        // The limits must leave room for the poses the tests drive to: the largest bend is 0.5
        // against 0.8 here, the largest nod 0.6 against 1.0 on the hinge.
        joint->setConeAngularLimit(0.8f);
        auto* hinge = new hkpLimitedHingeConstraintData();
        hinge->setInWorldSpace(bodies[2]->getTransform(), bodies[1]->getTransform(), model[2].m_translation,
                               hkVector4f(1, 0, 0));
        hinge->setMinAngularLimit(-1.0f);
        hinge->setMaxAngularLimit(1.0f);
        hkArray<hkpConstraintInstance*> constraints;
        constraints.pushBack(new hkpConstraintInstance(bodies[1], bodies[0], joint));
        constraints.pushBack(new hkpConstraintInstance(bodies[2], bodies[1], hinge));
        joint->removeReference();
        hinge->removeReference();
        // From here the instance keeps bodies, joints and skeleton alive, so the references from
        // creating them can go. Dropping them earlier would leave it with dead pointers.
        m_ragdoll = new hkaRagdollInstance(bodies, constraints, m_skeleton, map);
        for (hkpConstraintInstance* constraint : constraints)
            constraint->removeReference();
        for (hkpRigidBody* body : bodies)
            body->removeReference();
        m_skeleton->removeReference();
    }
    ~CKitRagdollScene()
    {
        // The world is null in tests that never step. Where there is one, it lets go of the bodies
        // and joints before the ragdoll does.
        if (m_world)
            m_world->removeReference();
        m_ragdoll->removeReference();
    }

    // A world without gravity holding the ragdoll, the pelvis fixed.
    void AddToWorld(bool gravity = false)
    {
        // Bodies enter with the motion type they already have, so a test that needs a still pelvis
        // sets that first. Call this once per scene: a second call would overwrite m_world and the
        // destructor would release just the later world.
        hkpWorldCinfo info = SKitScene::Cinfo();
        if (!gravity)
            info.m_gravity.setZero();
        m_world = new hkpWorld(info);
        // Bodies go in before joints, since a joint can be added only when the bodies it links are
        // in the world.
        for (hkpRigidBody* body : m_ragdoll->getRigidBodyArray())
            m_world->addEntity(body);
        for (hkpConstraintInstance* constraint : m_ragdoll->getConstraintArray())
            m_world->addConstraint(constraint);
    }

    // For the three bones with a body, i is both the bone and the body index. It looks through
    // m_ragdoll on each call, so it stays right when a test swaps the instance.
    hkpRigidBody* Body(int i) const { return m_ragdoll->getRigidBodyArray()[i]; }

    // Not owned: it lives as long as an instance in m_ragdoll holds it.
    hkaSkeleton* m_skeleton;
    // Owned by one reference. A test may replace it if it releases the old instance and hands over
    // its reference to the new one.
    hkaRagdollInstance* m_ragdoll;
    hkpWorld* m_world = nullptr;
};

// A pose in model space: the reference pose with the spine bent and the
// head nodded.
std::vector<hkQsTransformf> KitBentPoseModel(const hkaSkeleton* skeleton, hkReal bend, hkReal nod)
{
    // Changing the local rotations and setting them back makes the pose work out model space anew,
    // so a bend carries the bones above it. Both turns are about x and add up: bend 0.5 with nod
    // -0.6 leaves the head turned by -0.1 in model space.
    hkaPose pose(skeleton);
    hkArray<hkQsTransformf> local = pose.getSyncedPoseLocalSpace();
    local[1].m_rotation = KitTurn(hkVector4f(1, 0, 0), bend);
    local[2].m_rotation = KitTurn(hkVector4f(1, 0, 0), nod);
    pose.setPoseLocalSpace(local);
    const hkArray<hkQsTransformf>& model = pose.getSyncedPoseModelSpace();
    // Copied out, because the array belongs to the pose, which ends with this function.
    return std::vector<hkQsTransformf>(model.begin(), model.begin() + model.getSize());
}

// The same pose relative to the parent bones, as the controllers take it. It must turn the same
// bones as KitBentPoseModel, or a driven pose would be checked against a different one.
std::vector<hkQsTransformf> KitBentPoseLocal(const hkaSkeleton* skeleton, hkReal bend, hkReal nod)
{
    std::vector<hkQsTransformf> local(skeleton->m_referencePose.begin(),
                                      skeleton->m_referencePose.begin() + skeleton->m_referencePose.getSize());
    local[1].m_rotation = KitTurn(hkVector4f(1, 0, 0), bend);
    local[2].m_rotation = KitTurn(hkVector4f(1, 0, 0), nod);
    return local;
}

// A quaternion and its negative are the same rotation, hence the absolute dot product. It is the
// cosine of half the angle between the two, so an epsilon of 1e-4 lets through about 0.028 radians
// and 1e-3 about 0.09.
bool KitSameRotation(const hkQuaternionf& a, const hkQuaternionf& b, hkReal epsilon)
{
    return std::fabs(std::fabs(a.m_vec.dot4(b.m_vec)) - 1.0f) < epsilon;
}
} // namespace

TEST_F(KitRagdoll, ClonesOwnTheirBodiesAndShareTheSkeleton)
{
    CKitRagdollScene scene;
    // Set before cloning, so that a clone which dropped the velocities would be noticed.
    scene.Body(1)->setLinearVelocity(hkVector4f(1, 2, 3));
    struct SCase
    {
        hkpConstraintInstance::CloningMode mode;
        bool sharesData;
    };
    // Both modes must give new bodies and new joint instances; they differ in whether the joint's
    // data is the same object.
    for (const SCase& c : {SCase{hkpConstraintInstance::CLONE_SHARE_DATA, true},
                           SCase{hkpConstraintInstance::CLONE_DATA_AND_MOTORS, false}})
    {
        hkaRagdollInstance* copy = scene.m_ragdoll->clone(c.mode);
        EXPECT_EQ(copy->getSkeleton(), scene.m_ragdoll->getSkeleton()) << "the mappers find it by pointer";
        ASSERT_EQ(copy->getRigidBodyArray().getSize(), 3);
        ASSERT_EQ(copy->getConstraintArray().getSize(), 2);
        EXPECT_EQ(copy->getBoneToRigidBodyMap().getSize(), 4);
        for (int i = 0; i < 3; ++i)
        {
            const hkpRigidBody* body = copy->getRigidBodyArray()[i];
            EXPECT_NE(body, scene.Body(i));
            EXPECT_TRUE(body->getTransform().isApproximatelyEqual(scene.Body(i)->getTransform(), 1e-6f));
            EXPECT_EQ(copy->getRigidBodyOfBone(i), body);
        }
        EXPECT_TRUE(copy->getRigidBodyArray()[1]->getLinearVelocity().equals3(hkVector4f(1, 2, 3)));
        for (int i = 0; i < 2; ++i)
        {
            const hkpConstraintInstance* constraint = copy->getConstraintArray()[i];
            EXPECT_NE(constraint, scene.m_ragdoll->getConstraintArray()[i]);
            // A copied joint has to link the clone's own bodies. One still tied to the source
            // would pull on the original figure.
            EXPECT_EQ(constraint->getEntityA(), copy->getRigidBodyArray()[i + 1]);
            EXPECT_EQ(constraint->getEntityB(), copy->getRigidBodyArray()[i]);
            EXPECT_EQ(constraint->getData() == scene.m_ragdoll->getConstraintArray()[i]->getData(), c.sharesData);
        }
        copy->removeReference();
    }

    // A shallow copy is a new instance over the very same bodies, joints and skeleton, so moving a
    // body through it moves the original.
    hkaRagdollInstance* shallow = hkaRagdollUtils::copyRagdollInstanceShallow(scene.m_ragdoll);
    EXPECT_NE(shallow, scene.m_ragdoll);
    EXPECT_EQ(shallow->getSkeleton(), scene.m_ragdoll->getSkeleton());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(shallow->getRigidBodyArray()[i], scene.Body(i));
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(shallow->getConstraintArray()[i], scene.m_ragdoll->getConstraintArray()[i]);
    shallow->removeReference();
    // The two holders left are the scene's instance and the spine joint, which has the pelvis as
    // its body B.
    EXPECT_EQ(scene.Body(0)->getReferenceCount(), 2) << "the copy's references are gone with it";
}

TEST_F(KitRagdoll, PosesGoIntoTheBodiesAndComeBack)
{
    CKitRagdollScene scene;
    // Both a shift and a turn, so that mixing up model and world space, or the order of the
    // product, gives a visible error.
    const hkQsTransformf worldFromModel = KitQs(hkVector4f(3, -2, 0.5f), KitTurn(hkVector4f(0, 0, 1), 0.7f));
    const std::vector<hkQsTransformf> pose = KitBentPoseModel(scene.m_skeleton, 0.4f, -0.3f);
    scene.m_ragdoll->setPoseModelSpace(pose.data(), worldFromModel);

    // Bones without a body keep what the caller had.
    const hkQsTransformf untouched = KitQs(hkVector4f(9, 9, 9));
    // A marker far from any real bone, so that an entry written by mistake stands out.
    std::vector<hkQsTransformf> model(4, untouched);
    scene.m_ragdoll->getPoseModelSpace(model.data(), worldFromModel);
    std::vector<hkQsTransformf> world(4, untouched);
    scene.m_ragdoll->getPoseWorldSpace(world.data());
    for (int bone = 0; bone < 3; ++bone)
    {
        EXPECT_TRUE(model[bone].isApproximatelyEqual(pose[bone], 1e-4f)) << bone;
        hkQsTransformf expected;
        // For the pelvis at (0, 0, 1) this gives (3, -2, 1.5): the turn about z leaves a point on
        // that axis alone and the shift is added.
        expected.setMul(worldFromModel, pose[bone]);
        EXPECT_TRUE(world[bone].isApproximatelyEqual(expected, 1e-4f)) << bone;
        EXPECT_TRUE(scene.Body(bone)->getPosition().equals3(expected.m_translation, 1e-4f)) << bone;
    }
    // Zero tolerance, as the eyes' entry must not have been written at all.
    EXPECT_TRUE(model[3].isApproximatelyEqual(untouched, 0.0f));
    EXPECT_TRUE(world[3].isApproximatelyEqual(untouched, 0.0f));

    // The overload with a local pose fills the bone without a body.
    const std::vector<hkQsTransformf> local = KitBentPoseLocal(scene.m_skeleton, 0.4f, -0.3f);
    // world[3] still holds the marker here, so a match below means this call wrote it, from the
    // head's body and the eyes' local offset.
    scene.m_ragdoll->getPoseWorldSpace(world.data(), worldFromModel, local.data());
    hkQsTransformf eyes;
    eyes.setMul(worldFromModel, pose[3]);
    EXPECT_TRUE(world[3].isApproximatelyEqual(eyes, 1e-4f));
}

TEST_F(KitRagdoll, PosesWithVelocitiesCarryTheBodiesOnAsBefore)
{
    // Bodies placed at the new pose move on as they moved from the previous
    // one: after a free step of the same time they stand at the pose as far
    // again beyond it.
    CKitRagdollScene scene;
    // Damping would slow the turn during the step and the bodies would stop short of the next
    // pose.
    for (hkpRigidBody* body : scene.m_ragdoll->getRigidBodyArray())
        body->setAngularDamping(0.0f);
    const hkReal dt = 1.0f / 60.0f;
    // Three placements at equal steps: x runs 0, 0.05, 0.1, the turn 0, 0.05, 0.1, and the bend
    // below 0.2, 0.3, 0.4. Going on at the speed from the first to the second therefore leads to
    // the third.
    const hkQsTransformf previousWorld = KitQs(hkVector4f(0, 0, 0));
    const hkQsTransformf world = KitQs(hkVector4f(0.05f, 0, 0.02f), KitTurn(hkVector4f(0, 0, 1), 0.05f));
    const hkQsTransformf nextWorld = KitQs(hkVector4f(0.1f, 0, 0.04f), KitTurn(hkVector4f(0, 0, 1), 0.1f));
    const std::vector<hkQsTransformf> previous = KitBentPoseModel(scene.m_skeleton, 0.2f, 0.1f);
    const std::vector<hkQsTransformf> pose = KitBentPoseModel(scene.m_skeleton, 0.3f, 0.1f);
    const std::vector<hkQsTransformf> next = KitBentPoseModel(scene.m_skeleton, 0.4f, 0.1f);
    scene.m_ragdoll->setPoseAndVelocitiesModelSpace(previous.data(), previousWorld, pose.data(), world, dt);
    std::vector<hkQsTransformf> placed(4);
    scene.m_ragdoll->getPoseModelSpace(placed.data(), world);
    for (int bone = 0; bone < 3; ++bone)
        EXPECT_TRUE(placed[bone].isApproximatelyEqual(pose[bone], 1e-4f)) << bone;

    // The pelvis is not turned by the bend: its velocity is the model's.
    EXPECT_TRUE(scene.Body(0)->getAngularVelocity().equals3(hkVector4f(0, 0, 0.05f / dt), 1e-2f));

    // Free bodies are wanted: active joints would correct the small errors of straight-line motion
    // and change the velocities being tested.
    for (hkpConstraintInstance* constraint : scene.m_ragdoll->getConstraintArray())
        constraint->disable();
    scene.AddToWorld();
    SKitScene::Step(scene.m_world, 1, dt);
    std::vector<hkQsTransformf> moved(4);
    // Read back relative to the next placement, so the result can be compared with the next pose
    // directly.
    scene.m_ragdoll->getPoseModelSpace(moved.data(), nextWorld);
    for (int bone = 0; bone < 3; ++bone)
    {
        // Bodies move straight while the pose turns them on arcs: a few millimetres apart.
        EXPECT_TRUE(moved[bone].m_translation.equals3(next[bone].m_translation, 5e-3f)) << bone;
        EXPECT_TRUE(KitSameRotation(moved[bone].m_rotation, next[bone].m_rotation, 1e-4f)) << bone;
    }

    // Without a time there are no velocities.
    scene.m_ragdoll->setPoseAndVelocitiesModelSpace(previous.data(), previousWorld, pose.data(), world, 0.0f);
    // The bodies were moving until this call, the pelvis turning at 0.05 * 60 = 3 radians a
    // second, so exact zeros mean the velocities were written and not just left alone.
    for (const hkpRigidBody* body : scene.m_ragdoll->getRigidBodyArray())
    {
        EXPECT_TRUE(body->getLinearVelocity().equals3(hkVector4f(), 0.0f));
        EXPECT_TRUE(body->getAngularVelocity().equals3(hkVector4f(), 0.0f));
    }
}

TEST_F(KitRagdoll, AHardKeyFrameCarriesABodyToItsTargetInTheTimeGiven)
{
    hkpWorldCinfo info = SKitScene::Cinfo();
    // Gravity would add to the velocity of the dynamic case during the step and make it miss its
    // target.
    info.m_gravity.setZero();
    hkpWorld* world = new hkpWorld(info);
    struct SCase
    {
        hkpMotion::MotionType motion;
        hkVector4f centre; // the body's local centre of mass
        hkVector4f target;
        hkQuaternionf rotation;
    };
    const SCase cases[] = {
        {hkpMotion::MOTION_KEYFRAMED, hkVector4f(), hkVector4f(0.3f, -0.2f, 1.1f), KitTurn(hkVector4f(1, 2, 3), 0.6f)},
        {hkpMotion::MOTION_KEYFRAMED, hkVector4f(), hkVector4f(0, 0, 1), KitTurn(hkVector4f(0, 0, 1), -2.5f)},
        {hkpMotion::MOTION_DYNAMIC, hkVector4f(), hkVector4f(0.1f, 0, 1), KitTurn(hkVector4f(0, 1, 0), 0.2f)},
    };
    const hkReal dt = 1.0f / 30.0f;
    for (const SCase& c : cases)
    {
        hkpRigidBody* body =
            SKitScene::Add(world, SKitScene::MakeBox(hkVector4f(0.1f, 0.1f, 0.1f), hkVector4f(0, 0, 1), c.motion));
        body->setAngularDamping(0.0f);
        body->setCenterOfMassLocal(c.centre);
        // Put to sleep on purpose: the key frame has to wake the body, or the velocity it sets
        // would not move it.
        body->requestDeactivation();
        // Takes the inverse of the time. In the first case the way from (0, 0, 1) is (0.3, -0.2,
        // 0.1), and times 30 that is a velocity of (9, -6, 3), which covers it in one step.
        hkpKeyFrameUtility::applyHardKeyFrame(c.target, c.rotation, 1.0f / dt, body);
        EXPECT_TRUE(body->isActive());
        SKitScene::Step(world, 1, dt);
        EXPECT_TRUE(body->getPosition().equals3(c.target, 1e-3f)) << c.motion;
        EXPECT_TRUE(KitSameRotation(body->getRotation(), c.rotation, 1e-4f)) << c.motion;
        // The next box starts at the same place and would collide with this one.
        world->removeEntity(body);
    }
    // The centre of mass moves to where it is at the target pose.
    hkpRigidBody* body = SKitScene::MakeBox(hkVector4f(0.1f, 0.1f, 0.1f), hkVector4f(), hkpMotion::MOTION_KEYFRAMED);
    body->setCenterOfMassLocal(hkVector4f(1, 0, 0));
    // A quarter turn about z takes the centre of mass from (1, 0, 0) to (0, 1, 0) while the origin
    // stays. The way (-1, 1, 0) times the inverse time 2 is the linear velocity (-2, 2, 0), and
    // half of pi times 2 is pi for the turn.
    hkpKeyFrameUtility::applyHardKeyFrame(hkVector4f(), KitTurn(hkVector4f(0, 0, 1), 1.5707963f), 2.0f, body);
    EXPECT_TRUE(body->getLinearVelocity().equals3(hkVector4f(-2, 2, 0), 1e-4f));
    EXPECT_TRUE(body->getAngularVelocity().equals3(hkVector4f(0, 0, 3.1415927f), 1e-4f));
    body->removeReference();
    world->removeReference();
}

TEST_F(KitRagdoll, InertiaOptimisationRaisesBodiesToWhatTheyCarry)
{
    // root - thin - leaf, and a fixed anchor joined to the root; each
    // diagonal element ends at least the carried largest over 1.5.
    struct SBody
    {
        hkVector4f inertia;
        hkpMotion::MotionType motion;
        hkVector4f expected;
    };
    // What a body carries includes itself and all that hangs below it. The leaf's largest is 6, so
    // its own small elements and those of thin rise to 6 / 1.5 = 4. The root's own 8 is the
    // largest of its tree, giving 8 / 1.5 = 5.33. The fixed anchor neither changes nor counts: its
    // 100 would otherwise lift the root to 66.7.
    const SBody table[] = {
        {hkVector4f(8.0f, 2.0f, 0.5f), hkpMotion::MOTION_DYNAMIC, hkVector4f(8.0f, 8.0f / 1.5f, 8.0f / 1.5f)}, // root
        {hkVector4f(0.01f, 0.3f, 0.3f), hkpMotion::MOTION_DYNAMIC, hkVector4f(4.0f, 4.0f, 4.0f)},              // thin
        {hkVector4f(6.0f, 1.0f, 3.0f), hkpMotion::MOTION_DYNAMIC, hkVector4f(6.0f, 4.0f, 4.0f)},               // leaf
        {hkVector4f(100.0f, 100.0f, 100.0f), hkpMotion::MOTION_FIXED, hkVector4f(100.0f, 100.0f, 100.0f)},     // anchor
    };
    std::vector<hkpRigidBody*> bodies;
    for (const SBody& entry : table)
    {
        hkpRigidBody* body = SKitScene::MakeBox(hkVector4f(0.1f, 0.1f, 0.1f), hkVector4f(), entry.motion);
        hkMatrix3f inertia;
        inertia.setZero();
        for (int axis = 0; axis < 3; ++axis)
            inertia(axis, axis) = entry.inertia(axis);
        // A small element off the diagonal, checked afterwards to show that just the diagonal is
        // raised.
        inertia(0, 1) = 0.001f;
        body->setInertiaLocal(inertia);
        bodies.push_back(body);
    }
    // One data object serves all three joints; the optimisation is about which bodies are linked,
    // and the instances keep the data after the release below.
    auto* ball = new hkpBallAndSocketConstraintData();
    // Joints listed leaf first, the anchor's last, so that the tree is found
    // from the root and not from the list's order.
    hkpConstraintInstance* constraints[] = {
        new hkpConstraintInstance(bodies[2], bodies[1], ball),
        new hkpConstraintInstance(bodies[1], bodies[0], ball),
        new hkpConstraintInstance(bodies[0], bodies[3], ball),
    };
    ball->removeReference();
    // The root is named by its body, and the count is that of the joints, not of the bodies.
    hkpInertiaTensorComputer::optimizeInertiasOfConstraintTree(constraints, 3, bodies[0], 1.5f);
    for (size_t i = 0; i < bodies.size(); ++i)
    {
        hkMatrix3f inertia;
        bodies[i]->getInertiaLocal(inertia);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(inertia(axis, axis), table[i].expected(axis), 1e-5f) << i << " " << axis;
        EXPECT_EQ(inertia(0, 1), 0.001f);
        EXPECT_EQ(bodies[i]->getMass(), 1.0f);
    }
    for (hkpConstraintInstance* constraint : constraints)
        constraint->removeReference();
    for (hkpRigidBody* body : bodies)
        body->removeReference();
}

namespace
{
// The palette entry the sub-ragdolls append for stiffly driven bodies.
hkaKeyFrameHierarchyUtility::ControlData KitStiffControl()
{
    // The speed caps of 100 lie far above the walk of 1.2 a second in the controller test, so they
    // do not hold the bodies back there.
    hkaKeyFrameHierarchyUtility::ControlData data;
    data.m_hierarchyGain = 0.17f;
    data.m_velocityDamping = 0.0f;
    data.m_accelerationGain = 1.0f;
    data.m_velocityGain = 0.9f;
    data.m_positionGain = 0.5f;
    data.m_positionMaxLinearVelocity = 100.0f;
    data.m_positionMaxAngularVelocity = 100.0f;
    data.m_snapGain = 0.9f;
    data.m_snapMaxLinearVelocity = 100.0f;
    data.m_snapMaxAngularVelocity = 100.0f;
    data.m_snapMaxLinearDistance = 1.0f;
    data.m_snapMaxAngularDistance = 1.0f;
    return data;
}

// The largest distance of a body from its bone of the pose placed by world.
hkReal KitWorstGap(const hkaRagdollInstance* ragdoll, const std::vector<hkQsTransformf>& poseModel,
                   const hkQsTransformf& world)
{
    // Measured in model space, with world taken out of the body positions. The eyes are left out
    // of the loop: without a body their entry is never filled and says nothing about the drive.
    std::vector<hkQsTransformf> model(poseModel.size());
    ragdoll->getPoseModelSpace(model.data(), world);
    hkReal worst = 0.0f;
    for (int bone = 0; bone < 3; ++bone)
        worst = std::max(worst, model[bone].m_translation.distanceTo3(poseModel[bone].m_translation));
    return worst;
}
} // namespace

TEST_F(KitRagdoll, TheRigidBodyControllerKeepsKeyframedBodiesOnAMovingPose)
{
    CKitRagdollScene scene(hkpMotion::MOTION_KEYFRAMED);
    // Gravity stays on here, as keyframed bodies move by their velocity alone and must not sink.
    scene.AddToWorld(true);
    hkaRagdollRigidBodyController controller(scene.m_ragdoll);
    ASSERT_EQ(controller.m_controlDataPalette.getSize(), 1) << "the default entry";
    controller.m_controlDataPalette.pushBack(KitStiffControl());
    // Index 1 is the entry just appended, chosen for all three bodies; index 0 remains the default
    // one.
    controller.m_bodyIndexToPaletteIndex.setSize(3, 1);
    const hkReal dt = 1.0f / 60.0f;
    hkReal worstLate = 0.0f;
    hkaKeyFrameHierarchyUtility::Output unwritten;
    // A square is never negative, so -1 surviving the loop would mean a body's entry was not
    // written.
    unwritten.m_stressSquared = -1.0f;
    std::vector<hkaKeyFrameHierarchyUtility::Output> output(3, unwritten);
    for (int step = 0; step < 120; ++step)
    {
        // The model walks along x at 1.2 per second, the spine swaying.
        const hkReal time = step * dt;
        const hkQsTransformf world = KitQs(hkVector4f(1.2f * time, 0, 0), KitTurn(hkVector4f(0, 0, 1), 0.5f * time));
        const hkReal bend = 0.4f * std::sin(3.0f * time);
        // The temporary pose lives until the call returns, which is long enough for its pointer.
        // Giving the head the opposite of the spine's bend keeps it upright in model space while
        // the spine sways.
        controller.driveToPose(dt, KitBentPoseLocal(scene.m_skeleton, bend, -bend).data(), world, output.data());
        SKitScene::Step(scene.m_world, 1, dt);
        // The first 60 steps, one second, are for settling. After that the bodies are held against
        // the pose they were just driven to, not the one of the step before.
        if (step >= 60)
            worstLate = std::max(worstLate,
                                 KitWorstGap(scene.m_ragdoll, KitBentPoseModel(scene.m_skeleton, bend, -bend), world));
    }
    // The walk covers 1.2 / 60 = 0.02 a step, so along it the bound allows a lag of about one and
    // a half steps.
    EXPECT_LT(worstLate, 0.03f) << "bodies follow the pose";
    for (const hkaKeyFrameHierarchyUtility::Output& entry : output)
    {
        EXPECT_GE(entry.m_stressSquared, 0.0f) << "every body's entry is written";
        EXPECT_LT(entry.m_stressSquared, 0.25f) << "a body on its pose needs little pull";
    }
}

TEST_F(KitRagdoll, ReinitializingForgetsAJumpOfThePose)
{
    // After bodies were placed at a far pose by hand, the default entry
    // pulls them back at its capped speeds, not at the jump's speed.
    for (bool reinitialize : {false, true})
    {
        // A new scene each time, so the second run does not start with velocities or a remembered
        // pose from the first.
        CKitRagdollScene scene(hkpMotion::MOTION_KEYFRAMED);
        hkaRagdollRigidBodyController controller(scene.m_ragdoll);
        const hkReal dt = 1.0f / 60.0f;
        const std::vector<hkQsTransformf> local = KitBentPoseLocal(scene.m_skeleton, 0.0f, 0.0f);
        // Gives the controller a previous pose at the origin to remember.
        controller.driveToPose(dt, local.data(), KitQs(hkVector4f()));
        const hkQsTransformf far = KitQs(hkVector4f(5, 0, 0));
        const std::vector<hkQsTransformf> model = KitBentPoseModel(scene.m_skeleton, 0.0f, 0.0f);
        scene.m_ragdoll->setPoseModelSpace(model.data(), far);
        if (reinitialize)
            controller.reinitialize();
        // The bodies already stand at the far pose, so what they still get comes from the
        // remembered one: 5 in 1/60 of a second reads as a speed of 300, well past the 100 asked
        // for below. No step follows; the velocity is read as the drive sets it.
        controller.driveToPose(dt, local.data(), far);
        const hkReal speed = scene.Body(0)->getLinearVelocity().length3();
        if (reinitialize)
            EXPECT_LT(speed, 0.01f);
        else
            EXPECT_GT(speed, 100.0f) << "the jump reads as the pose's velocity";
    }
}

TEST_F(KitRagdoll, PoweredConstraintsPullTheBodiesToThePose)
{
    CKitRagdollScene scene;
    hkpPositionConstraintMotor* motor = new hkpPositionConstraintMotor();
    motor->m_maxForce = 100.0f;
    motor->m_tau = 0.2f;
    motor->m_proportionalRecoveryVelocity = 3.5f;
    motor->m_constantRecoveryVelocity = 0.2f;
    hkArray<hkpConstraintInstance*> powered;
    // Conversion gives new joint instances over the same bodies, each with a reference this test
    // must drop once the new ragdoll holds them.
    for (hkpConstraintInstance* constraint : scene.m_ragdoll->getConstraintArray())
        powered.pushBack(hkpConstraintUtils::convertToPowered(constraint, motor, false));
    motor->removeReference();
    hkArray<int> map = scene.m_ragdoll->getBoneToRigidBodyMap();
    hkaRagdollInstance* ragdoll =
        new hkaRagdollInstance(scene.m_ragdoll->getRigidBodyArray(), powered, scene.m_skeleton, map);
    for (hkpConstraintInstance* constraint : powered)
        constraint->removeReference();
    // Released only after the new instance was built from its bodies, skeleton and map, so none of
    // them runs out of holders in between. The scene then owns the new instance.
    scene.m_ragdoll->removeReference();
    scene.m_ragdoll = ragdoll;
    // With the pelvis held at its reference place, model space is world space, and the later
    // checks can use an identity transform.
    scene.Body(0)->setMotionType(hkpMotion::MOTION_FIXED);
    scene.AddToWorld();

    const std::vector<hkQsTransformf> local = KitBentPoseLocal(scene.m_skeleton, 0.5f, -0.6f);
    const std::vector<hkQsTransformf> model = KitBentPoseModel(scene.m_skeleton, 0.5f, -0.6f);
    // This sets the joints' targets and does not switch the motors on. The head's target is 2 *
    // 0.3 * sin(0.25) = 0.148 from where it starts, so a gap above 0.05 after 120 steps shows that
    // nothing pulled.
    hkaRagdollPoweredConstraintController::driveToPose(ragdoll, local.data());
    SKitScene::Step(scene.m_world, 120);
    EXPECT_GT(KitWorstGap(ragdoll, model, KitQs(hkVector4f())), 0.05f) << "motors start stopped";
    // A sleeping ragdoll: starting the motors wakes it.
    for (hkpRigidBody* body : ragdoll->getRigidBodyArray())
        body->requestDeactivation();
    // Without this the wake-up would not be tested: a figure still awake would reach the pose
    // anyway.
    ASSERT_FALSE(scene.Body(1)->isActive());

    hkaRagdollPoweredConstraintController::startMotors(ragdoll);
    SKitScene::Step(scene.m_world, 240);
    EXPECT_LT(KitWorstGap(ragdoll, model, KitQs(hkVector4f())), 0.01f);
    // Starts at the spine, as the fixed pelvis cannot turn.
    for (int bone = 1; bone < 3; ++bone)
        EXPECT_TRUE(KitSameRotation(scene.Body(bone)->getRotation(), model[bone].m_rotation, 1e-3f)) << bone;

    hkaRagdollPoweredConstraintController::stopMotors(ragdoll);
    for (hkpConstraintInstance* constraint : ragdoll->getConstraintArray())
    {
        const hkpConstraintData* data = constraint->getData();
        // The type decides the cast: the spine's joint is a ragdoll joint and the head's a limited
        // hinge, and each has its own way of telling whether its motors run. Another joint type in
        // the scene would need a branch here.
        if (data->getType() == hkpConstraintData::CONSTRAINT_TYPE_RAGDOLL)
            EXPECT_FALSE(static_cast<const hkpRagdollConstraintData*>(data)->areMotorsEnabled());
        else
            EXPECT_FALSE(static_cast<const hkpLimitedHingeConstraintData*>(data)->isMotorEnabled());
    }
}
