// The sample animated system (a door on a hinge and a swinging platform) on
// the sample level: its bodies mapped to the skeleton's bones by their
// names, driven as keyframed or as dynamic bodies without gravity while the
// skeleton's pose (a clip played on its kit skeleton) changes over time, only
// in frames with a physics step,
// released with the released-body settings, and its saved state round-trip.
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/physics/systems/PhysicsAnimationData.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/physics/systems/PhysicsSystemControllerScript.h"
#include "tests/support/ScriptVectorClasses.h"
#include "engine/reflection/BinaryStateSerializer.h"
#include "engine/save/SaveSystem.h"
#include "engine/world/EntityProxy.h"
#include "platform/havok/KitAnimation.h"
#include "tests/engine/animation/AnimationTestSupport.h"
#include "tests/engine/physics/PhysicsSystemControllerScene.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// The skeleton's bones and the sample's objects.
constexpr int HingeBone = 1, DoorBone = 2, PivotBone = 3, PlatformBone = 4;
// Indices into the controller's physics system. The same index picks an entry of the mapping, and
// that entry's value is a bone index, so mapping[DoorObject], entry 1, is expected to hold
// DoorBone, which is 2. Keep the two numberings apart.
constexpr uint32_t PostObject = 0, DoorObject = 1, PlatformObject = 2;

// The door opens at half a radian a second; the platform swings about x: a
// clip keyed every 0.05 s over 4 s, looping on the skeleton's kit skeleton.
// The caller holds the control.
hkaDefaultAnimationControl* PlaySwing(CAnimAnimatedSkeleton& skeleton)
{
    // 81 keys span 80 intervals, and 4 s / 80 gives the 0.05 s spacing with both ends keyed.
    // Angles are in radians: at t = 1 the hinge stands at 0.5 and the pivot at 0.4 * sin(2), about
    // 0.36. The door and platform bones get no track of their own here.
    return AnimationTest::PlayTurns(
        *skeleton.GetHavokAnimatedSkeleton(),
        {{HingeBone, hkVector4f(0, 0, 1), [](float t) { return 0.5f * t; }},
         {PivotBone, hkVector4f(1, 0, 0), [](float t) { return 0.4f * std::sin(2.0f * t); }}},
        4.0f, 81);
}

// A byte sink and source for the save's binary state stream.
class CBytes final : public BinarySerialization::IWriter, public BinarySerialization::IReader
{
public:
    // Appends and cannot report failure. The read position is left alone, so one object can be
    // filled by the serializer and then handed to a deserializer.
    bool Write(const void* bytes, unsigned count) override
    {
        const auto* first = static_cast<const uint8_t*>(bytes);
        m_bytes.insert(m_bytes.end(), first, first + count);
        return true;
    }
    // All or nothing: a request that runs past the end copies no bytes and leaves m_read where it
    // was. With 10 bytes held and m_read at 8, a count of 4 fails and a count of 2 still succeeds.
    bool Read(void* target, unsigned count) override
    {
        if (m_read + count > m_bytes.size())
            return false;
        std::memcpy(target, m_bytes.data() + m_read, count);
        m_read += count;
        return true;
    }
    std::vector<uint8_t> m_bytes;
    // Offset of the next unread byte. Nothing rewinds it, so the bytes can be read through once
    // per object.
    size_t m_read = 0;
};

// Sends a value through the kit's 8-bit float and back. Bodies store their speed limits in that
// coarse form, so an exact comparison needs an expected value with the same rounding.
hkReal Stored8(hkReal value) { return hkUFloat8(value); }
} // namespace

// Fixture for the tests that need a world. Call PlaceAnimated at most once per test: m_swing holds
// a single control, and a second call would overwrite the first without dropping its reference.
class CPhysicsAnimationDataTest : public CPhysicsSystemControllerScene
{
protected:
    // The id of the agent that SetUp attaches to the world. CreateSkeleton is expected to succeed
    // for a controller with this id and to refuse one whose id has no agent, such as 40.
    static constexpr int Agent = 7;
    // Off the origin in x and y, so a root or body that lost the system's pose would show up in
    // the position checks.
    const Vec3 Where = Vec3(2.0f, -3.0f, 0.0f);

    void SetUp() override
    {
        // The base class goes first, because World() is used right after it.
        CPhysicsSystemControllerScene::SetUp();
        World().AttachAgent(&m_agent);
    }
    void TearDown() override
    {
        // Undoes what the tests changed before the base class takes the scene down. GSaveSystem is
        // global, so a deserializer left in it would still be there for the next test; tests that
        // never touched these settings pass through the same resets.
        World().DetachAgent(&m_agent);
        GSaveSystem.ResetBinarySerializer();
        GSaveSystem.SetBinaryDeserializer(nullptr);
        World().SetLoadGameWarmup(false);
        if (m_swing)
            m_swing->removeReference();
        CPhysicsSystemControllerScene::TearDown();
    }

    // The animated sample placed and attached, with its skeleton (class
    // ANIMATED_SYSTEM) on the same pose; the skeleton plays the swing.
    CPhysicsSystemController& PlaceAnimated(bool dynamic, bool raise = false)
    {
        // Place also attaches the controller, so here the skeleton is made on an attached system.
        // SkeletonMadeBeforeAttachKeepsItsRoot covers the opposite order with Make.
        CPhysicsSystemController& controller = Place("animated", Where, Agent);
        // EXPECT and not ASSERT: gtest's fatal checks return without a value, which a function
        // returning a reference cannot do.
        EXPECT_TRUE(controller.CreateSkeleton(Definition(48), Path("animated").c_str(), Where, Quaternion::Identity(),
                                              raise, dynamic));
        m_swing = PlaySwing(*controller.GetSkeleton());
        return controller;
    }
    static CScriptObject Definition(int treeClass)
    {
        // 48 gives the full sample tree. Another number gives a table with nothing but that class
        // in it, which CreateSkeleton is expected to refuse.
        if (treeClass == 48)
            return AnimatedSystemTree();
        CScriptObject definition = CScriptObject::CreateTable();
        definition.Set("Class", treeClass);
        return definition;
    }

    // The part entity of the object.
    static CEntityStaticMesh* PartOf(CPhysicsSystemController& controller, uint32_t object)
    {
        // An entity's index need not equal its object's index, so the entities are searched for
        // the one that belongs to the object. The first match is returned, or null when there is
        // none.
        for (uint32_t i = 0; i < controller.GetEntitiesCount(); ++i)
            if (ObjectOf(controller.GetEntity(int(i))) == object)
                return controller.GetEntity(int(i));
        return nullptr;
    }
    static hkpRigidBody* Body(CPhysicsSystemController& controller, uint32_t object)
    {
        return controller.GetPhysicsSystem()->GetObject(object).m_body;
    }
    // Where the skeleton's pose puts the bone's body: the root's pose times
    // the bone's model-space transform.
    hkQsTransformf Target(CPhysicsSystemController& controller, int bone) const
    {
        hkQsTransformf root, target;
        // The kit's transform does not initialise itself, so identity must be set before the
        // translation is filled in. The rotation stays identity to match the one PlaceAnimated
        // passes to CreateSkeleton.
        root.setIdentity();
        Vec3ToHavokVector(Where, root.m_translation);
        // The synced accessor brings the model-space transforms up to date before returning them;
        // a pose changed in local space would otherwise give old values. The root is the left
        // operand, so the bone's transform is applied inside the system's frame.
        target.setMul(root, controller.GetSkeleton()->GetPose()->getSyncedPoseModelSpace()[bone]);
        return target;
    }
    static void ExpectAt(const hkpRigidBody* body, const hkQsTransformf& target, float tolerance)
    {
        hkVector4f off;
        off.setSub(body->getPosition(), target.m_translation);
        EXPECT_LT(off.length3(), tolerance) << body->getName();
        // q and -q are the same rotation, hence the absolute value. The dot product is the cosine
        // of half the angle between the two, so the rotation check is far looser than the position
        // check: a tolerance of 0.002 allows about 0.13 radians, or 7 degrees, but 2 mm of offset.
        const float dot = std::fabs(body->getRotation().m_vec.dot4(target.m_rotation.m_vec));
        EXPECT_GT(dot, 1.0f - tolerance) << body->getName();
    }

    // The swing's clock.
    float Time() const { return m_swing->getLocalTime(); }

    // Attached by address in SetUp, so it has to stay alive until TearDown has detached it.
    CMoveAgent m_agent{Agent, 0};
    // Holds the reference that TearDown drops; null in tests that never call PlaceAnimated. It is
    // also the tests' clock, and setting its local time moves the clip.
    hkaDefaultAnimationControl* m_swing = nullptr;
};

// The cases fix the naming rule: a one-letter prefix with its underscore is dropped, then an
// ending of "_n" and two digits. "_n1x" and "_x01" do not fit that ending and stay. "s__n01" keeps
// "_n01", since cutting it would leave no name. Without the prefix the result is empty.
TEST(PhysicsAnimationData, BodyNamesNameTheirBones)
{
    const struct
    {
        const char* body;
        const char* bone;
    } cases[] = {
        {"b_arm_n01", "arm"}, {"b_arm", "arm"}, {"b_arm_n1x", "arm_n1x"},
        {"s__n01", "_n01"},   {"s_a_n99", "a"}, {"b_arm_x01", "arm_x01"},
        {"barm", ""},         {"b", ""},        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.bone, CPhysicsAnimationData::BoneNameOfBody(c.body).c_str()) << c.body;
}

TEST_F(CPhysicsAnimationDataTest, SampleBodiesAreMappedToTheirBonesOnAProxyRoot)
{
    CPhysicsSystemController& controller = PlaceAnimated(false);
    CPhysicsAnimationData* data = controller.GetAnimationData();
    ASSERT_NE(data, nullptr);
    const TDynArray<uint16_t>& mapping = data->GetMapping();
    // One entry per object, including the post that has no bone. Fatal, because the lines below
    // index the list.
    ASSERT_EQ(3u, mapping.Count());
    // The fixed post is never driven; "s_platform_n01" is the bone "platform".
    EXPECT_EQ(CPhysicsAnimationData::NO_BONE, mapping[PostObject]);
    EXPECT_EQ(DoorBone, mapping[DoorObject]);
    EXPECT_EQ(PlatformBone, mapping[PlatformObject]);

    CEntityProxy* root = controller.GetRootEntity();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(uint32_t(CEntity::TYPE_PROXY), uint32_t(root->m_type));
    EXPECT_TRUE(root->IsAttached());
    EXPECT_EQ(&controller, root->GetPhysicsController());
    EXPECT_EQ(Agent, controller.GetSkeleton()->m_agentId);
    EXPECT_NE(nullptr, data->GetBlendTree());
    // The skeleton hangs from the root at the system's place.
    const Vec3 top = controller.GetAttachmentPosition("platform_top");
    // The attachment lies 3.0 along x and 1.1 up from the system's origin, which gives x = 5.0 and
    // z = 1.1 in the world.
    EXPECT_NEAR(Where.x + 3.0f, top.x, 1e-4f);
    EXPECT_NEAR(Where.z + 1.1f, top.z, 1e-4f);
}

TEST_F(CPhysicsAnimationDataTest, KeyframedBodiesFollowTheSkeletonWhileAnimating)
{
    CPhysicsSystemController& controller = PlaceAnimated(false);
    // The animated-system tree switches the animation on with its first
    // running state.
    EXPECT_FALSE(controller.IsAnimationPlaying("open"));
    // No EnableAnimation call comes before this, so the change to STATE_ANIMATING has to come from
    // playing the state.
    EXPECT_TRUE(controller.PlayAnimation("open"));
    EXPECT_EQ(CPhysicsAnimationData::STATE_ANIMATING, controller.GetAnimationData()->GetState());
    EXPECT_TRUE(controller.IsAnimationPlaying("open"));
    for (int frame = 0; frame < 60; ++frame)
        Frame();
    // 60 frames bring the clock to one second, so one Frame() is a sixtieth of a second. The
    // expected door angle below rests on this.
    EXPECT_NEAR(1.0f, Time(), 1e-3f);
    for (uint32_t object : {DoorObject, PlatformObject})
    {
        EXPECT_EQ(hkpMotion::MOTION_KEYFRAMED, Body(controller, object)->getMotionType());
        ExpectAt(Body(controller, object), Target(controller, controller.GetAnimationData()->GetMapping()[object]),
                 2e-3f);
    }
    // The door has turned half a radian about its hinge; the leaf's centre
    // went round the hinge 0.45 m from it.
    const hkVector4f door = Body(controller, DoorObject)->getPosition();
    // The hinge is 0.15 from the system's origin. With x = 2, y = -3 and an angle of 0.5, the
    // centre should be near x = 2 + 0.15 + 0.395 = 2.545 and y = -3 + 0.216 = -2.784. Unlike the
    // check against the skeleton, this one would catch a pose and a body that are wrong together.
    EXPECT_NEAR(Where.x + 0.15f + 0.45f * std::cos(0.5f), door(0), 3e-3f);
    EXPECT_NEAR(Where.y + 0.45f * std::sin(0.5f), door(1), 3e-3f);
    // The part entity follows its body.
    CEntityStaticMesh* part = PartOf(controller, DoorObject);
    ASSERT_NE(part, nullptr);
    // Bring the part's transform up to date before reading its world position, so that the
    // comparison does not use a value from before the last move.
    GTransformManager->UpdateResursive(part->m_transformId);
    const Vec3 frame = part->GetPhysicsObject()->GetWorldPosition();
    const Vec3 shown = part->GetWorldPosition();
    EXPECT_NEAR(frame.x, shown.x, 3e-3f);
    EXPECT_NEAR(frame.y, shown.y, 3e-3f);
}

TEST_F(CPhysicsAnimationDataTest, DynamicBodiesWithoutGravityFollowAndAreReleased)
{
    CPhysicsSystemController& controller = PlaceAnimated(true);
    controller.EnableAnimation(true);
    for (uint32_t object : {DoorObject, PlatformObject})
    {
        const hkpRigidBody* body = Body(controller, object);
        EXPECT_EQ(hkpMotion::MOTION_DYNAMIC, body->getMotionType());
        EXPECT_EQ(HK_COLLIDABLE_QUALITY_MOVING, body->getQualityType());
        EXPECT_EQ(0.0f, body->getGravityFactor());
    }
    // A second switch-on finds the animation running and leaves the bodies.
    Body(controller, DoorObject)->setGravityFactor(0.5f);
    // 0.5 serves as a marker. Switching on sets the factor to 0, so the value survives only if the
    // second call does not set the bodies up again.
    controller.EnableAnimation(true);
    EXPECT_EQ(0.5f, Body(controller, DoorObject)->getGravityFactor());
    // Back to no gravity, or the door would be driven under different conditions from the platform
    // in the frames below.
    Body(controller, DoorObject)->setGravityFactor(0.0f);

    for (int frame = 0; frame < 30; ++frame)
        Frame();
    // Ten times the tolerance of the keyframed test: dynamic bodies pass through the solver with
    // their constraints and contacts, so they track the pose less exactly.
    ExpectAt(Body(controller, PlatformObject), Target(controller, PlatformBone), 2e-2f);
    ExpectAt(Body(controller, DoorObject), Target(controller, DoorBone), 2e-2f);

    // Switching off takes two steps. The call itself moves the state to STATE_STOPPING, and the
    // release settings are checked after the next frame has brought it to STATE_STOPPED.
    controller.EnableAnimation(false);
    EXPECT_EQ(CPhysicsAnimationData::STATE_STOPPING, controller.GetAnimationData()->GetState());
    Frame();
    EXPECT_EQ(CPhysicsAnimationData::STATE_STOPPED, controller.GetAnimationData()->GetState());
    for (uint32_t object : {DoorObject, PlatformObject})
    {
        const hkpRigidBody* body = Body(controller, object);
        EXPECT_EQ(hkpMotion::MOTION_DYNAMIC, body->getMotionType());
        EXPECT_EQ(HK_COLLIDABLE_QUALITY_DEBRIS, body->getQualityType());
        EXPECT_EQ(1.0f, body->getGravityFactor());
        EXPECT_EQ(Stored8(50.0f), body->getMaxLinearVelocity());
        EXPECT_EQ(Stored8(10.0f), body->getMaxAngularVelocity());
    }
    // Released, the platform falls.
    const float height = Body(controller, PlatformObject)->getPosition()(2);
    for (int frame = 0; frame < 20; ++frame)
        Frame();
    // Index 2 is z, the height. Twenty frames are a third of a second, and a drop of 5 cm is
    // enough to show that gravity acts again.
    EXPECT_LT(Body(controller, PlatformObject)->getPosition()(2), height - 0.05f);
}

TEST_F(CPhysicsAnimationDataTest, StoppingKeyframedBodiesStillsThemInPlace)
{
    CPhysicsSystemController& controller = PlaceAnimated(false);
    controller.EnableAnimation(true);
    for (int frame = 0; frame < 20; ++frame)
        Frame();
    controller.EnableAnimation(false);
    Frame();
    const hkVector4f stopped = Body(controller, DoorObject)->getPosition();
    for (uint32_t object : {DoorObject, PlatformObject})
    {
        const hkpRigidBody* body = Body(controller, object);
        EXPECT_EQ(hkpMotion::MOTION_KEYFRAMED, body->getMotionType());
        // A keyframed body has no finite mass to be slowed by forces and keeps moving at whatever
        // velocity it was last given. Exactly zero is therefore required here, or the door would
        // drift on after the drive ends.
        EXPECT_EQ(0.0f, body->getLinearVelocity().length3());
        EXPECT_EQ(0.0f, body->getAngularVelocity().length3());
        EXPECT_EQ(HK_COLLIDABLE_QUALITY_DEBRIS, body->getQualityType());
        EXPECT_EQ(Stored8(50.0f), body->getMaxLinearVelocity());
        EXPECT_EQ(Stored8(10.0f), body->getMaxAngularVelocity());
    }
    const float time = Time();
    for (int frame = 0; frame < 10; ++frame)
        Frame();
    // Compared exactly: once stopped, the clock must not advance at all, even though these frames
    // do step the physics.
    EXPECT_EQ(time, Time());
    hkVector4f moved;
    moved.setSub(Body(controller, DoorObject)->getPosition(), stopped);
    EXPECT_LT(moved.length3(), 1e-4f);
}

TEST_F(CPhysicsAnimationDataTest, OnlyFramesWithAPhysicsStepAdvanceTheSkeleton)
{
    CPhysicsSystemController& controller = PlaceAnimated(false);
    controller.EnableAnimation(true);
    Frame();
    const float time = Time();
    // Taken while the drive is running. The check that it is above zero, further down, gives the
    // zero velocity after the short frame its meaning: a drive would have set the door moving
    // again.
    const hkVector4f velocity = Body(controller, DoorObject)->getLinearVelocity();
    // A frame too short for a step: no tick, no drive.
    Body(controller, DoorObject)->setLinearVelocity(hkVector4f(0, 0, 0));
    // A quarter of a step is too little to simulate, so m_simulatedTime stays 0 and the velocity
    // cleared above must still be zero.
    Frame(Step * 0.25f);
    EXPECT_EQ(0.0f, Physics().m_simulatedTime);
    EXPECT_EQ(time, Time());
    EXPECT_EQ(0.0f, Body(controller, DoorObject)->getLinearVelocity().length3());
    EXPECT_GT(velocity.length3(), 0.0f);

    // During the load-game warm-up the skeleton advances a thousandth of the
    // simulated time.
    World().SetLoadGameWarmup(true);
    const float before = Time();
    Frame();
    const float simulated = Physics().m_simulatedTime;
    // Without this the check below could pass with no step taken, as 0 would equal 0.
    ASSERT_GT(simulated, 0.0f);
    // A step of 1/60 s should move the clock by about 0.0000167 s. The tolerance is well below
    // that, so neither a stopped clock nor one at full speed would pass.
    EXPECT_NEAR(simulated * 0.001f, Time() - before, 1e-7f);
}

TEST_F(CPhysicsAnimationDataTest, RaisedSpeedLimitsLetAFastDriveThrough)
{
    CPhysicsSystemController& controller = PlaceAnimated(false, true);
    hkpRigidBody* door = Body(controller, DoorObject);
    // Far below the 60 m/s needed to cover one metre in a sixtieth of a second. The drive can
    // reach its speed only if the limit is raised along with it.
    door->setMaxLinearVelocity(1.0f);
    hkVector4f far = door->getPosition();
    far(0) += 1.0f;
    // One metre in a sixtieth of a second.
    CPhysicsAnimationData::ApplyKeyFrame(far, door->getRotation(), 60.0f, door, true);
    // No frame runs in between, so these are the velocities the call itself left on the body. The
    // angular one is zero because the door's current rotation was passed as the target.
    EXPECT_NEAR(60.0f, door->getLinearVelocity().length3(), 0.5f);
    // 59 and not 60, as the limit is stored in the coarse 8-bit form and may not read back
    // exactly.
    EXPECT_GE(door->getMaxLinearVelocity(), 59.0f);
    EXPECT_EQ(0.0f, door->getAngularVelocity().length3());
}

TEST_F(CPhysicsAnimationDataTest, BreakAndDisableEndTheDrive)
{
    CPhysicsSystemController& controller = PlaceAnimated(false);
    CPhysicsSystemController& other = Place("crate", Vec3(-6.0f, 0.0f, 0.0f), 9);
    controller.EnableAnimation(true);
    // Another controller's part leaves the mapping alone.
    controller.DisableAnimationOnEntity(other.GetEntity(0)->GetId());
    controller.DisableAnimationOnEntity(controller.GetRootEntity()->GetId());
    // Neither a foreign part nor the controller's own root entity belongs to a mapped object, so
    // both calls above leave the door's entry in place.
    EXPECT_EQ(DoorBone, controller.GetAnimationData()->GetMapping()[DoorObject]);

    CEntityStaticMesh* doorPart = PartOf(controller, DoorObject);
    // Acts on this one object and at once: the entry is cleared and the body released without a
    // frame in between, unlike the two-step EnableAnimation(false).
    controller.DisableAnimationOnEntity(doorPart->GetId());
    EXPECT_EQ(CPhysicsAnimationData::NO_BONE, controller.GetAnimationData()->GetMapping()[DoorObject]);
    const hkpRigidBody* door = Body(controller, DoorObject);
    EXPECT_EQ(hkpMotion::MOTION_DYNAMIC, door->getMotionType());
    EXPECT_EQ(1.0f, door->getGravityFactor());
    EXPECT_EQ(HK_COLLIDABLE_QUALITY_DEBRIS, door->getQualityType());

    // Lets go of the platform, the last object still mapped. The state stays STATE_ANIMATING, so
    // that state does not imply that a body is being driven.
    controller.DynamicAnimationBreak();
    EXPECT_EQ(CPhysicsAnimationData::NO_BONE, controller.GetAnimationData()->GetMapping()[PlatformObject]);
    EXPECT_EQ(Stored8(50.0f), Body(controller, PlatformObject)->getMaxLinearVelocity());
    EXPECT_EQ(CPhysicsAnimationData::STATE_ANIMATING, controller.GetAnimationData()->GetState());
}

TEST_F(CPhysicsAnimationDataTest, CreateSkeletonWithoutAgentOrTreeKeepsTheData)
{
    // The tree is valid here and only the agent is missing, since SetUp attaches just the one with
    // id 7.
    CPhysicsSystemController& stranger = Place("animated", Where, 40);
    EXPECT_FALSE(
        stranger.CreateSkeleton(Definition(48), Path("animated").c_str(), Where, Quaternion::Identity(), false, false));
    ASSERT_NE(nullptr, stranger.GetAnimationData());
    EXPECT_EQ(nullptr, stranger.GetAnimationData()->GetBlendTree());

    // The reverse case: the agent exists but the class is not the animated one. Six metres away in
    // y, to stay clear of the system placed above.
    CPhysicsSystemController& plain = Place("animated", Where + Vec3(0, 6, 0), Agent);
    EXPECT_FALSE(
        plain.CreateSkeleton(Definition(1), Path("animated").c_str(), Where, Quaternion::Identity(), false, false));
    EXPECT_EQ(nullptr, plain.GetAnimationData()->GetBlendTree());
    EXPECT_FALSE(plain.PlayAnimation("open"));
    EXPECT_EQ(0.0f, plain.GetAnimationLength("open"));
    // Without animation data everything answers nothing.
    CPhysicsSystemController& bare = Place("crate", Vec3(-6.0f, 0.0f, 0.0f), 9);
    EXPECT_EQ(nullptr, bare.GetSkeleton());
    EXPECT_EQ(nullptr, bare.GetRootEntity());
    EXPECT_FALSE(bare.PlayAnimation("open"));
    EXPECT_FALSE(bare.DeserializeAnimationState(CScriptObject::CreateTable()));
}

TEST_F(CPhysicsAnimationDataTest, DetachAndAttachTakeTheRootAlong)
{
    CPhysicsSystemController& controller = PlaceAnimated(false);
    CEntityProxy* root = controller.GetRootEntity();
    // Called on the controller directly, so it is the controller's own handling that must take the
    // root out of the world and bring it back.
    controller.OnDetach(&World());
    EXPECT_FALSE(root->IsAttached());
    EXPECT_EQ(-1, root->GetAttachmentTransformId(String("platform_top")));
    controller.OnAttach(&World());
    EXPECT_TRUE(root->IsAttached());
    EXPECT_GE(root->GetAttachmentTransformId(String("platform_top")), 0);
    // The root keeps the system's pose across the detach, and the bodies
    // are posed there.
    const Vec3 position = root->GetLocalPosition();
    // Compared exactly, because the pose is meant to be carried over and not worked out again.
    EXPECT_EQ(Where.x, position.x);
    EXPECT_EQ(Where.y, position.y);
    ExpectAt(Body(controller, DoorObject), Target(controller, DoorBone), 1e-4f);
    // No frame has run, so the clip is at time 0 with the hinge unturned: 0.15 to the hinge plus
    // 0.45 to the door's centre gives 0.6.
    EXPECT_NEAR(Where.x + 0.6f, Body(controller, DoorObject)->getPosition()(0), 1e-4f);
}

TEST_F(CPhysicsAnimationDataTest, SavedStateRestoresMappingAndMotion)
{
    CPhysicsSystemController& controller = PlaceAnimated(false);
    controller.EnableAnimation(true);
    for (int frame = 0; frame < 30; ++frame)
        Frame();
    controller.EnableAnimation(false);
    Frame();
    // The door's place at the time of saving, after half a second of swing. It is compared with
    // the restored place at the end.
    const hkQsTransformf door = Target(controller, DoorBone);
    // The platform is let go; the door stays keyframed.
    controller.DisableAnimationOnEntity(PartOf(controller, PlatformObject)->GetId());
    const CScriptObject saved = controller.SerializeAnimationState();
    const CScriptObject mapping = saved.GetSubElement("Mapping");
    const CScriptObject pinned = saved.GetSubElement("Pinned");
    ASSERT_EQ(3, mapping.GetSize());
    // NO_BONE as the script sees it: the 16-bit entry comes out as the integer 65535.
    EXPECT_EQ(65535, mapping.GetInt(0));
    EXPECT_EQ(DoorBone, mapping.GetInt(1));
    EXPECT_EQ(65535, mapping.GetInt(2));
    ASSERT_EQ(3, pinned.GetSize());
    EXPECT_TRUE(pinned.GetBool(0)); // fixed
    // True stands for a body that is not dynamic, here the fixed post and the keyframed door; the
    // platform was released to dynamic just before.
    EXPECT_TRUE(pinned.GetBool(1));
    EXPECT_FALSE(pinned.GetBool(2));
    CBytes bytes;
    // Has to follow SerializeAnimationState, so that what the skeleton wrote to the binary stream
    // is among these bytes.
    ASSERT_TRUE(GSaveSystem.GetBinarySerializer()->Save(bytes));

    // Without the save's binary stream the skeleton is not restored.
    controller.DynamicAnimationBreak();
    // The table alone is valid, but no deserializer is set on GSaveSystem yet, so the call must
    // refuse.
    EXPECT_FALSE(controller.DeserializeAnimationState(saved));

    // The same system, moved on: mapping and motion come back, and the
    // bodies are posed where the skeleton's clip now stands (the saved
    // skeleton holds the tree's state, not a pose).
    m_swing->setLocalTime(0.1f);
    // Puts the system in a state the restore has to undo: the mapping is cleared and the two
    // motion types are swapped. Left as they were, the checks below would pass even if nothing was
    // restored.
    controller.DynamicAnimationBreak();
    Body(controller, DoorObject)->setMotionType(hkpMotion::MOTION_DYNAMIC);
    Body(controller, PlatformObject)->setMotionType(hkpMotion::MOTION_KEYFRAMED);
    auto deserializer = std::make_unique<BinarySerialization::CBinaryDeserializer>();
    ASSERT_TRUE(deserializer->Load(bytes));
    // GSaveSystem takes ownership, and TearDown clears it again.
    GSaveSystem.SetBinaryDeserializer(std::move(deserializer));
    ASSERT_TRUE(controller.DeserializeAnimationState(saved));
    EXPECT_EQ(DoorBone, controller.GetAnimationData()->GetMapping()[DoorObject]);
    EXPECT_EQ(CPhysicsAnimationData::NO_BONE, controller.GetAnimationData()->GetMapping()[PlatformObject]);
    EXPECT_EQ(hkpMotion::MOTION_KEYFRAMED, Body(controller, DoorObject)->getMotionType());
    EXPECT_EQ(hkpMotion::MOTION_DYNAMIC, Body(controller, PlatformObject)->getMotionType());
    // The post is pinned in the saved table as well, but it must come back fixed and not be turned
    // into a keyframed body.
    EXPECT_EQ(hkpMotion::MOTION_FIXED, Body(controller, PostObject)->getMotionType());
    ExpectAt(Body(controller, DoorObject), Target(controller, DoorBone), 1e-4f);
    hkVector4f moved;
    moved.setSub(Target(controller, DoorBone).m_translation, door.m_translation);
    // The clip was moved to 0.1 s, a hinge angle of 0.05, against 0.25 at the save. At 0.45 m from
    // the hinge that is about 9 cm, so the door follows the clip and not the saved place.
    EXPECT_GT(moved.length3(), 1e-3f);
}

TEST_F(CPhysicsAnimationDataTest, DamagedSavedStateIsRefusedAndChangesNothing)
{
    CPhysicsSystemController& controller = PlaceAnimated(false);
    // The bones run from 0 to 4, so 5 is the first index past the end. Narrowed to 16 bits, -1
    // would turn into 65535, the mark for no bone, and 65536 into 0, so both would pass for usable
    // entries. The list lengths are wrong against the system's three objects.
    const struct
    {
        const char* name;
        const char* table;
    } cases[] = {
        {"bone past the skeleton", "{Mapping = [65535, 5, 4], Pinned = [true, false, false]}"},
        {"negative bone", "{Mapping = [65535, -1, 4], Pinned = [true, false, false]}"},
        {"bone beyond 16 bits", "{Mapping = [65535, 65536, 4], Pinned = [true, false, false]}"},
        {"short mapping", "{Mapping = [65535, 2], Pinned = [true, false, false]}"},
        {"short pinned", "{Mapping = [65535, 2, 4], Pinned = [true, false]}"},
        {"long pinned", "{Mapping = [65535, 2, 4], Pinned = [true, false, false, true]}"},
        {"no pinned", "{Mapping = [65535, 2, 4]}"},
        {"mapping not a list", "{Mapping = 3, Pinned = [true, false, false]}"},
        {"text bone", "{Mapping = [65535, \"door\", 4], Pinned = [true, false, false]}"},
    };
    for (const auto& c : cases)
    {
        // The slot is replaced on every pass, while the controller stays the same. A change that
        // slipped through would show in the checks of the case that caused it, which c.name
        // identifies.
        ASSERT_TRUE(GSquirrel.RunCode((std::string("::q_State <- ") + c.table + ";").c_str())) << c.name;
        const CScriptObject table = GSquirrel.m_rootTable.GetSubElement("q_State");
        EXPECT_FALSE(controller.DeserializeAnimationState(table)) << c.name;
        EXPECT_EQ(DoorBone, controller.GetAnimationData()->GetMapping()[DoorObject]) << c.name;
        EXPECT_EQ(PlatformBone, controller.GetAnimationData()->GetMapping()[PlatformObject]) << c.name;
        EXPECT_EQ(hkpMotion::MOTION_KEYFRAMED, Body(controller, DoorObject)->getMotionType()) << c.name;
    }
}

TEST_F(CPhysicsAnimationDataTest, ScriptsCreateAndPlayTheSkeleton)
{
    // The script below uses the controller and vector classes, so both have to be registered
    // before it runs.
    PhysicsSystemControllerScript::RegisterClass();
    RegisterScriptVectorClasses();
    // The same setup as PlaceAnimated, but built by a script: agent 7 and the position of Where.
    // Results go into root table slots, which the checks below read once the script has finished.
    // The default state is "closed", so "open" must not be playing before PlayAnimation.
    const std::string script =
        "::q_Door <- CPhysicsSystemController(7);"
        "::q_Door.InitializePhysicSystem(\"data\\\\meshes\\\\systems\\\\animated\", "
        "\"data\\\\meshes\\\\systems\\\\animated\", {X = 2.0, Y = -3.0, Z = 0.0}, "
        "{W = 1.0, X = 0.0, Y = 0.0, Z = 0.0}, 16, 32, 1.0, 2, 0, \"\", false, true);"
        "CPhysicsSystemController.AttachToWorld(::q_Door);"
        "::q_Made <- ::q_Door.CreateSkeleton({Class = 48, DefaultState = \"closed\", "
        "Animations = {closed = \"closed\", open = {Animation = \"open\", Loop = true}}}, "
        "\"data\\\\meshes\\\\systems\\\\animated\", "
        "{X = 2.0, Y = -3.0, Z = 0.0}, {W = 1.0, X = 0.0, Y = 0.0, Z = 0.0}, false, false);"
        "::q_Before <- ::q_Door.IsAnimationPlaying(\"open\");"
        "::q_Played <- ::q_Door.PlayAnimation(\"open\");"
        "::q_Playing <- ::q_Door.IsAnimationPlaying(\"open\");"
        "::q_Speed <- ::q_Door.SetAnimationSpeed(\"open\", 2.0);"
        "::q_Top <- ::q_Door.GetAttachmentPosition(\"platform_top\");"
        "::q_State <- ::q_Door.SerializeAnimationState();"
        "::q_Restored <- ::q_Door.DeserializeAnimationState({Mapping = [65535, 9, 4], Pinned = [true, true, true]});";
    ASSERT_TRUE(GSquirrel.RunCode(script.c_str())) << GSquirrel.GetLastError();
    const CScriptObject& root = GSquirrel.m_rootTable;
    EXPECT_TRUE(root.GetBool("q_Made"));
    EXPECT_FALSE(root.GetBool("q_Before"));
    EXPECT_TRUE(root.GetBool("q_Played"));
    // Its state "open" is current: it answers and takes the speed.
    EXPECT_TRUE(root.GetBool("q_Playing"));
    EXPECT_TRUE(root.GetBool("q_Speed"));
    EXPECT_NEAR(5.0f, root.GetSubElement("q_Top").GetVector().x, 1e-4f);
    EXPECT_EQ(3, root.GetSubElement("q_State").GetSubElement("Mapping").GetSize());
    EXPECT_FALSE(root.GetBool("q_Restored"));
    // Detach first, then drop the script's references, so that the controller, the saved state and
    // the vector are not kept alive by the root table when TearDown runs.
    ASSERT_TRUE(GSquirrel.RunCode(
        "CPhysicsSystemController.DetachFromWorld(::q_Door); ::q_Door = null; ::q_State = null; ::q_Top = null;"));
}

TEST_F(CPhysicsAnimationDataTest, SkeletonMadeBeforeAttachKeepsItsRoot)
{
    // The root is attached when made; the controller's attach must not give
    // it a second transform (which would lose the system's pose).
    CPhysicsSystemController& controller = Make("animated", Where, Agent);
    ASSERT_TRUE(controller.CreateSkeleton(Definition(48), Path("animated").c_str(), Where, Quaternion::Identity(),
                                          false, false));
    CEntityProxy* root = controller.GetRootEntity();
    // Taken before the attach: an unchanged id afterwards shows that the root kept the transform
    // it already had.
    const int transform = root->m_transformId;
    controller.OnAttach(&World());
    EXPECT_EQ(transform, root->m_transformId);
    EXPECT_EQ(Where.x, root->GetLocalPosition().x);
    ExpectAt(Body(controller, DoorObject), Target(controller, DoorBone), 1e-4f);
}
