// The player's controller. On a bone-less skeleton under an empty player
// definition: the velocity updater's speed and direction weights, the
// inertia step (range, damping, clamping, the yaw's wrap, the damping
// scale), the saved chunk (round trip, other look-at counts, cut and
// missing chunks), the look-ats' order of multiplication, and an update on
// a skeleton without the bones and float tracks.
#include "engine/blendtree/BlendTreePlayerController.h"

#include "engine/animation/AnimatedSkeleton.h"
#include "engine/animation/AnimationHost.h"
#include "engine/console/CVar.h"
#include "engine/movement/MoveAgentStandIn.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/reflection/BinaryStateBuffer.h"
#include "engine/world/EntityCamera.h"
#include "tests/core/log/LogTestSupport.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace
{
using PlayerControllerTestBytes = std::vector<uint8_t>;

constexpr float PlayerControllerTestPi = std::numbers::pi_v<float>;

class CPlayerControllerTestClock : public IAnimationHost
{
public:
    float GetGameTime() const override { return 0.0f; }
    float GetGameTimeStep() const override { return m_step; }
    float m_step = 0.0f;
};

// A console variable set for one test and put back after it.
class CPlayerControllerTestVar
{
public:
    CPlayerControllerTestVar(CVar& variable, const char* value)
        : m_variable(variable)
        , m_saved(variable.GetValue())
    {
        m_variable.ForceSet(value);
    }
    ~CPlayerControllerTestVar() { m_variable.ForceSet(m_saved); }

private:
    CVar& m_variable;
    String m_saved;
};

PlayerControllerTestBytes PlayerControllerTestSave(const CPlayerBlendTreeController& controller)
{
    BinarySerialization::CSerializationBuffer buffer(nullptr);
    controller.SerializeState(buffer);
    return PlayerControllerTestBytes(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

void PlayerControllerTestLoad(CPlayerBlendTreeController& controller, const PlayerControllerTestBytes& bytes)
{
    BinarySerialization::CDeserializationBuffer buffer(nullptr);
    buffer.Data().Resize(uint32_t(bytes.size()));
    if (!bytes.empty())
        std::memcpy(buffer.Data().Data(), bytes.data(), bytes.size());
    controller.DeserializeState(buffer);
}

uint32_t PlayerControllerTestWord(const PlayerControllerTestBytes& bytes, size_t at)
{
    uint32_t word = 0;
    std::memcpy(&word, bytes.data() + at, 4);
    return word;
}
void PlayerControllerTestSetWord(PlayerControllerTestBytes& bytes, size_t at, uint32_t word)
{
    std::memcpy(bytes.data() + at, &word, 4);
}

// Where the parts of the controller's own chunk lie.
constexpr size_t PlayerChunkLookAts = 8 + 5 * 4 + 1 + 4;       // the nested look-at chunk
constexpr size_t PlayerChunkCount = PlayerChunkLookAts + 8;    // its count
constexpr size_t PlayerChunkLowerSpine = PlayerChunkCount + 4 + 3 * 24;
constexpr size_t PlayerChunkEnd = PlayerChunkLowerSpine + 24; // the base state's chunk

void PlayerControllerTestExpectRotation(const Quaternion& actual, const Quaternion& expected)
{
    EXPECT_FLOAT_EQ(actual.w, expected.w);
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
}

// The held rotation of a look-at, as the controller's update would set it.
void PlayerControllerTestHold(const CPlayerAnimTransformLookAt& lookAt, const Quaternion& rotation)
{
    const_cast<CPlayerAnimTransformLookAt&>(lookAt).m_rotation = rotation;
}

const Quaternion PlayerTestHead(0.9f, 0.1f, 0.2f, 0.3f);
const Quaternion PlayerTestNeck(0.8f, -0.1f, 0.4f, 0.2f);
const Quaternion PlayerTestUpper(0.7f, 0.5f, -0.3f, 0.1f);
const Quaternion PlayerTestLower(0.6f, 0.0f, 0.0f, -0.8f);

// A controller of the player's agent (id 7) over an empty player
// definition on a bone-less skeleton with the 13 master weights.
class BlendTreePlayerControllerBasic : public CRecordingLogTest
{
protected:
    void SetUp() override
    {
        CRecordingLogTest::SetUp();
        SetAnimationHost(&m_clock);
        m_controller = Make(m_skeleton);
    }
    void TearDown() override
    {
        m_controller.reset();
        m_other.reset();
        SetAnimationHost(nullptr);
        CRecordingLogTest::TearDown();
    }

    std::unique_ptr<CPlayerBlendTreeController> Make(CAnimAnimatedSkeleton& skeleton)
    {
        auto controller = std::make_unique<CPlayerBlendTreeController>(m_agent, m_definition);
        EXPECT_TRUE(controller->Initialize(&skeleton, 0));
        return controller;
    }
    float Weight(unsigned index) const { return m_skeleton.GetBlendTreeMasterWeight(index); }
    // A second controller to load saves into.
    CPlayerBlendTreeController& Other()
    {
        m_other = Make(m_otherSkeleton);
        return *m_other;
    }
    int InvalidReads() const
    {
        const std::vector<std::string> texts = m_recorder.Texts();
        return int(std::count(texts.begin(), texts.end(),
                              "Invalid chunk read operation while deserializing animation state!\n"));
    }

    CPlayerControllerTestClock m_clock;
    CMoveAgent m_agent{7, CMoveAgent::BEHAVIOR_PLAYER_CREATURE};
    CPlayerBlendTreeControllerDefinition m_definition;
    CAnimAnimatedSkeleton m_skeleton;
    CAnimAnimatedSkeleton m_otherSkeleton;
    std::unique_ptr<CPlayerBlendTreeController> m_controller;
    std::unique_ptr<CPlayerBlendTreeController> m_other;
};
} // namespace

// --- Velocity updater ---

TEST_F(BlendTreePlayerControllerBasic, VelocityUpdaterWeightsSpeedAndTheTwoEnclosingDirections)
{
    const float r = std::sqrt(0.5f);
    struct SCase
    {
        const char* m_name;
        Vec2 m_input;
        float m_speed;
        float m_directions[8]; // forward, then clockwise
    };
    const SCase cases[] = {
        {"forward-right share", {0.3f, 0.4f}, 5.0f, {0.18f, 0.82f, 0, 0, 0, 0, 0, 0}},
        {"straight back", {0.0f, -1.0f}, 10.0f, {0, 0, 0, 0, 1, 0, 0, 0}},
        {"barely moving reads forward", {0.0f, 0.005f}, 0.05f, {1, 0, 0, 0, 0, 0, 0, 0}},
        {"standing reads forward", {0.0f, 0.0f}, 0.0f, {1, 0, 0, 0, 0, 0, 0, 0}},
        {"straight ahead", {0.0f, 0.5f}, 5.0f, {1, 0, 0, 0, 0, 0, 0, 0}},
        {"right", {1.0f, 0.0f}, 10.0f, {0, 0, 1, 0, 0, 0, 0, 0}},
        {"left", {-1.0f, 0.0f}, 10.0f, {0, 0, 0, 0, 0, 0, 1, 0}},
        {"forward-left boundary", {-r, r}, 10.0f, {0, 0, 0, 0, 0, 0, 0, 1}},
        {"back-left", {-r, -r}, 10.0f, {0, 0, 0, 0, 0, 1, 0, 0}},
        {"between left and forward-left", {-0.9238795f, 0.3826834f}, 10.0f, {0, 0, 0, 0, 0, 0, 0.5f, 0.5f}},
        {"between forward-left and forward", {-0.3826834f, 0.9238795f}, 10.0f, {0.5f, 0, 0, 0, 0, 0, 0, 0.5f}},
        {"sprint length", {0.0f, 1.5f}, 15.0f, {1, 0, 0, 0, 0, 0, 0, 0}},
        {"past sprint", {0.0f, 2.5f}, 15.0f, {1, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        for (unsigned i = 0; i < 9; ++i)
            m_skeleton.SetBlendTreeMasterWeight(i, -7.0f);
        CPlayerBlendTreeController::VelocityPropertyUpdater(*m_controller, c.m_input);
        EXPECT_NEAR(Weight(8), c.m_speed, 1e-4f);
        float sum = 0.0f;
        for (unsigned i = 0; i < 8; ++i)
        {
            EXPECT_NEAR(Weight(i), c.m_directions[i], 0.005f) << "direction " << i;
            sum += Weight(i);
        }
        EXPECT_NEAR(sum, 1.0f, 1e-5f);
    }
    EXPECT_TRUE(m_recorder.Texts(LOG_ERROR).empty());
}

// --- Inertia ---

TEST_F(BlendTreePlayerControllerBasic, InertiaStartsOnTheFirstStepThenFollowsTheTurnDamped)
{
    CPlayerControllerTestVar range(VPlayerModelInertiaRange, "25");
    CPlayerControllerTestVar damping(VPlayerModelInertiaDamping, "6.0");
    m_clock.m_step = 0.01f;

    m_controller->UpdatePlayerInertia(1.0f, 0.2f);
    EXPECT_EQ(m_controller->GetPitchInertia(), 0.0f);
    EXPECT_EQ(m_controller->GetYawInertia(), 0.0f);

    // 0.02 x 25 = 0.5 per radian, then damped by 6 x 0.01 of itself.
    m_controller->UpdatePlayerInertia(0.8f, -0.3f);
    EXPECT_NEAR(m_controller->GetPitchInertia(), 0.25f * 0.94f, 1e-6f);
    EXPECT_NEAR(m_controller->GetYawInertia(), 0.1f * 0.94f, 1e-6f);

    // Standing still the inertia dies away.
    m_controller->UpdatePlayerInertia(0.8f, -0.3f);
    EXPECT_NEAR(m_controller->GetPitchInertia(), 0.25f * 0.94f * 0.94f, 1e-6f);

    // A damping step that would cross 0 stops at 0.
    m_clock.m_step = 1.0f;
    m_controller->UpdatePlayerInertia(0.8f, -0.3f);
    EXPECT_EQ(m_controller->GetPitchInertia(), 0.0f);
    EXPECT_EQ(m_controller->GetYawInertia(), 0.0f);
}

TEST_F(BlendTreePlayerControllerBasic, InertiaIsClampedAndTheYawTakesTheShortWayAcrossPi)
{
    CPlayerControllerTestVar range(VPlayerModelInertiaRange, "50");
    m_clock.m_step = 0.0f; // no damping
    m_controller->UpdatePlayerInertia(3.1f, 0.0f);
    m_controller->UpdatePlayerInertia(-3.1f, 5.0f);
    // Across pi the turn is 2pi - 6.2 to the left, not 6.2 to the right.
    EXPECT_NEAR(m_controller->GetYawInertia(), 1.0f * (6.2f - 2.0f * PlayerControllerTestPi), 1e-4f);
    EXPECT_EQ(m_controller->GetPitchInertia(), -1.0f);

    // An unwrapped yaw is wrapped before it is stored.
    m_controller->UpdatePlayerInertia(-3.1f + 2.0f * PlayerControllerTestPi, 5.0f);
    EXPECT_NEAR(m_controller->GetYawInertia(), 6.2f - 2.0f * PlayerControllerTestPi, 1e-4f);
    m_controller->UpdatePlayerInertia(-1.0f, 5.0f);
    EXPECT_EQ(m_controller->GetYawInertia(), -1.0f) << "clamped";
}

TEST_F(BlendTreePlayerControllerBasic, InertiaRangeZeroClearsThePitchAndKeepsTheYaw)
{
    {
        CPlayerControllerTestVar range(VPlayerModelInertiaRange, "25");
        m_controller->UpdatePlayerInertia(0.0f, 0.0f);
        m_controller->UpdatePlayerInertia(0.4f, 0.4f);
    }
    const float yaw = m_controller->GetYawInertia();
    ASSERT_NE(yaw, 0.0f);
    ASSERT_NE(m_controller->GetPitchInertia(), 0.0f);

    CPlayerControllerTestVar range(VPlayerModelInertiaRange, "0");
    m_clock.m_step = 0.5f;
    m_controller->UpdatePlayerInertia(-1.0f, 1.0f);
    EXPECT_EQ(m_controller->GetPitchInertia(), 0.0f);
    EXPECT_EQ(m_controller->GetYawInertia(), yaw);
}

TEST_F(BlendTreePlayerControllerBasic, InertiaDampingScaleMultipliesTheDamping)
{
    CPlayerControllerTestVar range(VPlayerModelInertiaRange, "25");
    CPlayerControllerTestVar damping(VPlayerModelInertiaDamping, "2.0");
    m_clock.m_step = 0.1f;
    EXPECT_EQ(m_controller->GetInertiaDampingScale(), 1.0f);
    m_controller->SetInertiaDampingScale(3.0f);
    m_controller->UpdatePlayerInertia(0.0f, 0.0f);
    m_controller->UpdatePlayerInertia(0.0f, -1.0f);
    // 0.5 damped by 2 x 3 x 0.1 of itself.
    EXPECT_NEAR(m_controller->GetPitchInertia(), 0.5f * 0.4f, 1e-6f);
}

// --- Saved chunk ---

TEST_F(BlendTreePlayerControllerBasic, SavedChunkRoundTripsInertiaScaleFovAndLookAts)
{
    CPlayerControllerTestVar range(VPlayerModelInertiaRange, "25");
    m_controller->UpdatePlayerInertia(0.5f, 0.1f);
    m_controller->UpdatePlayerInertia(0.2f, 0.4f);
    m_controller->SetInertiaDampingScale(2.5f);
    PlayerControllerTestHold(m_controller->GetHeadLookAt(), PlayerTestHead);
    PlayerControllerTestHold(m_controller->GetNeckLookAt(), PlayerTestNeck);
    PlayerControllerTestHold(m_controller->GetUpperSpineLookAt(), PlayerTestUpper);
    PlayerControllerTestHold(m_controller->GetLowerSpineLookAt(), PlayerTestLower);
    const PlayerControllerTestBytes bytes = PlayerControllerTestSave(*m_controller);
    ASSERT_GT(bytes.size(), PlayerChunkEnd);
    EXPECT_EQ(PlayerControllerTestWord(bytes, 4), PlayerChunkEnd);
    EXPECT_EQ(PlayerControllerTestWord(bytes, PlayerChunkCount), 3u);
    EXPECT_EQ(PlayerControllerTestWord(bytes, PlayerChunkEnd), BinarySerialization::ChunkMarker);

    CPlayerBlendTreeController& loaded = Other();
    PlayerControllerTestLoad(loaded, bytes);
    EXPECT_EQ(loaded.GetPitchInertia(), m_controller->GetPitchInertia());
    EXPECT_EQ(loaded.GetYawInertia(), m_controller->GetYawInertia());
    EXPECT_EQ(loaded.GetInertiaDampingScale(), 2.5f);
    EXPECT_EQ(loaded.GetLastWeaponFovFactor(), -1.0f);
    PlayerControllerTestExpectRotation(loaded.GetHeadLookAt().m_rotation, PlayerTestHead);
    PlayerControllerTestExpectRotation(loaded.GetNeckLookAt().m_rotation, PlayerTestNeck);
    PlayerControllerTestExpectRotation(loaded.GetUpperSpineLookAt().m_rotation, PlayerTestUpper);
    PlayerControllerTestExpectRotation(loaded.GetLowerSpineLookAt().m_rotation, PlayerTestLower);
    // The started flag and previous angles came along: the next step goes
    // on from the saved angles instead of starting over.
    loaded.UpdatePlayerInertia(0.2f, 0.4f);
    m_controller->UpdatePlayerInertia(0.2f, 0.4f);
    EXPECT_EQ(loaded.GetPitchInertia(), m_controller->GetPitchInertia());
    EXPECT_NE(loaded.GetPitchInertia(), 0.0f);
    // And the base state after the chunk.
    EXPECT_EQ(PlayerControllerTestSave(loaded), PlayerControllerTestSave(*m_controller));
    EXPECT_EQ(InvalidReads(), 0);
}

TEST_F(BlendTreePlayerControllerBasic, SavedLookAtCountOtherThanThreeRestoresAtMostThree)
{
    PlayerControllerTestHold(m_controller->GetHeadLookAt(), PlayerTestHead);
    PlayerControllerTestHold(m_controller->GetNeckLookAt(), PlayerTestNeck);
    PlayerControllerTestHold(m_controller->GetUpperSpineLookAt(), PlayerTestUpper);
    PlayerControllerTestHold(m_controller->GetLowerSpineLookAt(), PlayerTestLower);
    m_controller->SetInertiaDampingScale(4.0f);
    const PlayerControllerTestBytes saved = PlayerControllerTestSave(*m_controller);

    {
        SCOPED_TRACE("count 1: the head alone");
        PlayerControllerTestBytes bytes = saved;
        PlayerControllerTestSetWord(bytes, PlayerChunkCount, 1);
        CPlayerBlendTreeController& loaded = Other();
        PlayerControllerTestLoad(loaded, bytes);
        PlayerControllerTestExpectRotation(loaded.GetHeadLookAt().m_rotation, PlayerTestHead);
        PlayerControllerTestExpectRotation(loaded.GetNeckLookAt().m_rotation, Quaternion::Identity());
        PlayerControllerTestExpectRotation(loaded.GetUpperSpineLookAt().m_rotation, Quaternion::Identity());
        PlayerControllerTestExpectRotation(loaded.GetLowerSpineLookAt().m_rotation, PlayerTestLower);
        EXPECT_EQ(loaded.GetInertiaDampingScale(), 4.0f);
    }
    {
        SCOPED_TRACE("count 5 with five rotations: three, the rest skipped");
        PlayerControllerTestBytes bytes = saved;
        // Two more rotation chunks (copies of the neck's) at the end of the
        // look-at chunk.
        const size_t neck = PlayerChunkCount + 4 + 24;
        PlayerControllerTestBytes extra(bytes.begin() + long(neck), bytes.begin() + long(neck + 24));
        extra.insert(extra.end(), extra.begin(), extra.end());
        bytes.insert(bytes.begin() + long(PlayerChunkLowerSpine), extra.begin(), extra.end());
        PlayerControllerTestSetWord(bytes, PlayerChunkCount, 5);
        PlayerControllerTestSetWord(bytes, PlayerChunkLookAts + 4,
                                    PlayerControllerTestWord(bytes, PlayerChunkLookAts + 4) + 48);
        PlayerControllerTestSetWord(bytes, 4, PlayerControllerTestWord(bytes, 4) + 48);
        CPlayerBlendTreeController& loaded = Other();
        PlayerControllerTestLoad(loaded, bytes);
        PlayerControllerTestExpectRotation(loaded.GetHeadLookAt().m_rotation, PlayerTestHead);
        PlayerControllerTestExpectRotation(loaded.GetNeckLookAt().m_rotation, PlayerTestNeck);
        PlayerControllerTestExpectRotation(loaded.GetUpperSpineLookAt().m_rotation, PlayerTestUpper);
        PlayerControllerTestExpectRotation(loaded.GetLowerSpineLookAt().m_rotation, PlayerTestLower);
        EXPECT_EQ(InvalidReads(), 0);
    }
    {
        SCOPED_TRACE("count 9 with three rotations: the reads stay inside the chunk");
        PlayerControllerTestBytes bytes = saved;
        PlayerControllerTestSetWord(bytes, PlayerChunkCount, 9);
        CPlayerBlendTreeController& loaded = Other();
        PlayerControllerTestLoad(loaded, bytes);
        PlayerControllerTestExpectRotation(loaded.GetUpperSpineLookAt().m_rotation, PlayerTestUpper);
        PlayerControllerTestExpectRotation(loaded.GetLowerSpineLookAt().m_rotation, PlayerTestLower);
        EXPECT_EQ(InvalidReads(), 0);
    }
}

TEST_F(BlendTreePlayerControllerBasic, CutOrMissingChunksKeepTheirFieldsAndTheBaseStateIsStillRead)
{
    m_controller->SetInertiaDampingScale(4.0f);
    PlayerControllerTestHold(m_controller->GetHeadLookAt(), PlayerTestHead);
    PlayerControllerTestHold(m_controller->GetLowerSpineLookAt(), PlayerTestLower);
    m_controller->OverwriteSpeed(0.5f);
    const PlayerControllerTestBytes saved = PlayerControllerTestSave(*m_controller);
    const PlayerControllerTestBytes base(saved.begin() + long(PlayerChunkEnd), saved.end());

    {
        SCOPED_TRACE("the chunk ends inside the damping scale: it and what follows keep their values");
        PlayerControllerTestBytes bytes = saved;
        bytes.erase(bytes.begin() + 8 + 18, bytes.begin() + long(PlayerChunkEnd));
        PlayerControllerTestSetWord(bytes, 4, 8 + 18);
        CPlayerBlendTreeController& loaded = Other();
        PlayerControllerTestLoad(loaded, bytes);
        EXPECT_EQ(loaded.GetInertiaDampingScale(), 1.0f);
        PlayerControllerTestExpectRotation(loaded.GetHeadLookAt().m_rotation, Quaternion::Identity());
        PlayerControllerTestExpectRotation(loaded.GetLowerSpineLookAt().m_rotation, Quaternion::Identity());
        EXPECT_GT(InvalidReads(), 0);
        EXPECT_EQ(loaded.GetSpeed(), 0.5f) << "base state read after the cut chunk";
    }
    {
        SCOPED_TRACE("a rotation chunk cut in the middle keeps its rotation whole");
        PlayerControllerTestBytes bytes = saved;
        const size_t head = PlayerChunkCount + 4;
        PlayerControllerTestSetWord(bytes, head + 4, 8 + 10);
        CPlayerBlendTreeController& loaded = Other();
        PlayerControllerTestLoad(loaded, bytes);
        PlayerControllerTestExpectRotation(loaded.GetHeadLookAt().m_rotation, Quaternion::Identity());
        EXPECT_EQ(loaded.GetInertiaDampingScale(), 4.0f);
    }
    {
        SCOPED_TRACE("an empty chunk: nothing of the player, the base state all the same");
        PlayerControllerTestBytes bytes(saved.begin(), saved.begin() + 8);
        PlayerControllerTestSetWord(bytes, 4, 8);
        bytes.insert(bytes.end(), base.begin(), base.end());
        CPlayerBlendTreeController& loaded = Other();
        PlayerControllerTestLoad(loaded, bytes);
        EXPECT_EQ(loaded.GetInertiaDampingScale(), 1.0f);
        PlayerControllerTestExpectRotation(loaded.GetLowerSpineLookAt().m_rotation, Quaternion::Identity());
        EXPECT_EQ(loaded.GetSpeed(), 0.5f);
    }
    {
        SCOPED_TRACE("too short for any chunk");
        CPlayerBlendTreeController& loaded = Other();
        PlayerControllerTestLoad(loaded, PlayerControllerTestBytes(saved.begin(), saved.begin() + 20));
        EXPECT_EQ(loaded.GetInertiaDampingScale(), 1.0f);
        EXPECT_EQ(loaded.GetSpeed(), 1.0f);
    }
}

// --- Look-at procedures ---

TEST(BlendTreePlayerLookAt, HeldRotationGoesLeftOfTheBoneRotationOrRightForTheSpecialOne)
{
    // Two turns that do not commute: the order shows.
    hkQuaternionf bone;
    bone.setAxisAngle(hkVector4f(1.0f, 0.0f, 0.0f), 1.2f);
    const Quaternion held(std::cos(0.35f), 0.0f, 0.0f, std::sin(0.35f));
    hkQuaternionf kitHeld;
    QuaternionToHavokQuaternion(held, kitHeld);
    hkQuaternionf left;
    left.setMul(kitHeld, bone);
    hkQuaternionf right;
    right.setMul(bone, kitHeld);
    ASSERT_GT(std::fabs(left.m_vec(0) - right.m_vec(0)) + std::fabs(left.m_vec(1) - right.m_vec(1)) +
                  std::fabs(left.m_vec(2) - right.m_vec(2)),
              0.1f);

    struct SCase
    {
        const char* m_name;
        CPlayerAnimTransformLookAt* m_lookAt;
        const hkQuaternionf& m_expected;
    };
    CPlayerAnimTransformLookAt plain;
    CPlayerSpecialAnimTransformLookAt special;
    for (const SCase& c : {SCase{"plain", &plain, left}, SCase{"special", &special, right}})
    {
        SCOPED_TRACE(c.m_name);
        EXPECT_TRUE(c.m_lookAt->IsDestroyedExternally());
        EXPECT_FALSE(c.m_lookAt->IsModelSpaceTransform());
        c.m_lookAt->m_rotation = held;
        hkQsTransformf local(hkVector4f(1.0f, 2.0f, 3.0f), bone, hkVector4f(2.0f, 2.0f, 2.0f, 1.0f));
        c.m_lookAt->ApplyTransform(nullptr, local);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(local.m_rotation.m_vec(i), c.m_expected.m_vec(i), 1e-6f) << i;
        EXPECT_EQ(local.m_translation(1), 2.0f);
        EXPECT_EQ(local.m_scale(0), 2.0f);
    }
}

// --- A skeleton without the bones and tracks ---

TEST_F(BlendTreePlayerControllerBasic, SkeletonWithoutBonesOrTracksGetsNoLookAtsAndReadsTheTracksAsZero)
{
    EXPECT_EQ(m_skeleton.GetProceduralTransformCount(), 0u);

    CTestWorld world;
    world->SpawnCamera();
    CEntityCamera* camera = world->GetCamera();
    ASSERT_NE(camera, nullptr);
    camera->m_weaponInFront = false;
    camera->SetWeaponFOVBlend(0.7f);
    auto* behavior = static_cast<CPlayerMoveBehavior*>(m_agent.GetBehavior());
    behavior->SetMouseInputMultiplier(0.3f);
    behavior->SetExternalInputMultiplier(0.3f);

    m_controller->Update();
    // Tracks of 0: the weapon's own field of view in front, all input let
    // through, the look all in the spine.
    EXPECT_EQ(m_controller->GetLastWeaponFovFactor(), 0.0f);
    EXPECT_TRUE(camera->m_weaponInFront);
    EXPECT_EQ(camera->m_weaponFovBlend, 0.0f);
    EXPECT_EQ(behavior->GetExternalInputMultiplier(), 1.0f);
    EXPECT_EQ(behavior->GetMouseInputMultiplier(), 1.0f);
    EXPECT_EQ(behavior->GetHeadToSpineFactor(), 1.0f);
    for (const std::string& text : m_recorder.Texts())
        EXPECT_EQ(text.find("GetFloatTrack"), std::string::npos) << text;

    // The same factor again leaves the camera alone.
    camera->m_weaponInFront = false;
    m_controller->Update();
    EXPECT_FALSE(camera->m_weaponInFront);
    world->DespawnCamera();
}
