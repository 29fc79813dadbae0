// The player's controller. On a bone-less skeleton under an empty player
// definition: the velocity updater's speed and direction weights, the
// inertia step (range, damping, clamping, the yaw's wrap, the damping
// scale), the saved chunk (round trip, other look-at counts, cut and
// missing chunks), the look-ats' order of multiplication, and an update on
// a skeleton without the bones and float tracks. Over the player's tree
// and rig: turning on the spot, the movement vector, the weapon's field of
// view on the camera, the look-ats and the inertia's share, weapons and
// crouching.
#include "engine/blendtree/BlendTreePlayerController.h"

#include "engine/animation/AnimatedSkeleton.h"
#include "engine/animation/AnimationHost.h"
#include "engine/console/CVar.h"
#include "engine/movement/PlayerMoveBehavior.h"
#include "engine/movement/MoveAgent.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/reflection/BinaryStateBuffer.h"
#include "engine/world/EntityCamera.h"
#include "tests/core/log/LogTestSupport.h"
#include "tests/engine/blendtree/BlendTreePlayerTestSupport.h"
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

// Stands in for the host that supplies the animation's time. The game time stays 0, while tests
// change m_step after SetUp has installed the clock and the next inertia step sees the new value.
// The default step of 0 means no damping, so a test that leaves it alone gets the undamped
// inertia.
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
    // The old value is held in a String member, filled in before the constructor's body overwrites
    // the variable. Nesting works because destructors run in reverse order: an inner guard puts
    // back what the outer one had set.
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

// Returns the whole save: the controller's own chunk first, then the state of the base class
// behind it. The bytes are copied out because the buffer dies with this function.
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
    // The data pointer of an empty vector may be null, and memcpy requires valid pointers even for
    // a length of 0.
    if (!bytes.empty())
        std::memcpy(buffer.Data().Data(), bytes.data(), bytes.size());
    controller.DeserializeState(buffer);
}

// Copies the four bytes instead of casting the pointer, since most words of interest sit at
// unaligned offsets such as 41. The caller must see to it that at + 4 stays within the vector;
// nothing checks it here.
uint32_t PlayerControllerTestWord(const PlayerControllerTestBytes& bytes, size_t at)
{
    uint32_t word = 0;
    std::memcpy(&word, bytes.data() + at, 4);
    return word;
}
// Overwrites four bytes in place and leaves the length of the vector as it is. A test that also
// adds or removes bytes has to adjust the length words of the enclosing chunks itself.
void PlayerControllerTestSetWord(PlayerControllerTestBytes& bytes, size_t at, uint32_t word)
{
    std::memcpy(bytes.data() + at, &word, 4);
}

// Where the parts of the controller's own chunk lie.
constexpr size_t PlayerChunkLookAts = 8 + 5 * 4 + 1 + 4;    // the nested look-at chunk
// A chunk opens with 8 bytes, the second word of which is its length with those 8 included. The
// look-at chunk therefore starts at 8 + 20 + 1 + 4 = 33 and its count lies at 41.
constexpr size_t PlayerChunkCount = PlayerChunkLookAts + 8; // its count
// Each rotation is a chunk of its own: 8 bytes of header and four floats, 24 in all. Behind the
// count at 41 come three of them, for head, neck and upper spine, so the lower spine's starts at
// 41 + 4 + 72 = 117, outside the look-at chunk.
constexpr size_t PlayerChunkLowerSpine = PlayerChunkCount + 4 + 3 * 24;
// 117 + 24 = 141, which is also the length the controller's chunk must state in its second word.
// When a field is added to the saved state, these offsets have to move with it.
constexpr size_t PlayerChunkEnd = PlayerChunkLowerSpine + 24; // the base state's chunk

// Compares within a few units in the last place, component by component. A rotation with all signs
// flipped would fail although it turns the same way, which suits saved values that must come back
// as they were.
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
    // The getters hand out const references, but the controllers and their look-ats are not const
    // objects, so writing through the cast is defined.
    const_cast<CPlayerAnimTransformLookAt&>(lookAt).m_rotation = rotation;
}

// Four different values, so that a load that swaps two look-ats is noticed. The first three are
// not of unit length, for the head 0.81 + 0.01 + 0.04 + 0.09 = 0.95, so a load that normalized
// them would be noticed as well.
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
        GAnimationHost.Install(m_clock);
        m_controller = Make(m_skeleton);
    }
    // The controllers go first, while the host and the skeletons they were initialized on are
    // still there. The host is reset before the fixture's clock is destroyed.
    void TearDown() override
    {
        m_controller.reset();
        m_other.reset();
        GAnimationHost.Reset();
        CRecordingLogTest::TearDown();
    }

    // Both controllers of a test share the agent and the definition and differ in the skeleton. A
    // failed Initialize is reported by the EXPECT, but the controller is still returned.
    std::unique_ptr<CPlayerBlendTreeController> Make(CAnimAnimatedSkeleton& skeleton)
    {
        auto controller = std::make_unique<CPlayerBlendTreeController>(m_agent, m_definition);
        EXPECT_TRUE(controller->Initialize(&skeleton, 0));
        return controller;
    }
    // Master weights 0 to 7 are the movement directions, clockwise from forward in steps of 45
    // degrees, and 8 is the speed.
    float Weight(unsigned index) const { return m_skeleton.GetBlendTreeMasterWeight(index); }
    // A second controller to load saves into.
    CPlayerBlendTreeController& Other()
    {
        // Each call builds a fresh controller with starting values on the same second skeleton and
        // destroys the previous one, so a reference from an earlier call must not be used
        // afterwards.
        m_other = Make(m_otherSkeleton);
        return *m_other;
    }
    // Counts exact matches of the message over everything recorded so far in the test. The count
    // adds up over the blocks of a test, so an expected 0 also covers the loads that came before
    // it.
    int InvalidReads() const
    {
        const std::vector<std::string> texts = m_recorder.Texts();
        return int(std::count(texts.begin(), texts.end(),
                              "Invalid chunk read operation while deserializing animation state!\n"));
    }

    CPlayerControllerTestClock m_clock;
    // The agent comes with a player behavior, which the update test casts to CPlayerMoveBehavior.
    CMoveAgent m_agent{7, CMoveAgent::BEHAVIOR_PLAYER_CREATURE};
    CPlayerBlendTreeControllerDefinition m_definition;
    CAnimAnimatedSkeleton m_skeleton;
    CAnimAnimatedSkeleton m_otherSkeleton;
    // Declared after the agent, the definition and the skeletons, so the controllers are destroyed
    // before what they were built on.
    std::unique_ptr<CPlayerBlendTreeController> m_controller;
    std::unique_ptr<CPlayerBlendTreeController> m_other;
};
} // namespace

// --- Velocity updater ---

TEST_F(BlendTreePlayerControllerBasic, VelocityUpdaterWeightsSpeedAndTheTwoEnclosingDirections)
{
    // The components of a unit vector at 45 degrees: 0.7071 to the side and 0.7071 ahead.
    const float r = std::sqrt(0.5f);
    struct SCase
    {
        const char* m_name;
        Vec2 m_input;
        float m_speed;
        float m_directions[8]; // forward, then clockwise
    };
    // The speed is 10 times the input's length, held at 15. The direction is the angle from
    // forward in steps of 45 degrees, split between its two neighbours: (0.3, 0.4) has length 0.5,
    // so speed 5, and lies at 36.87 degrees, which is 0.82 of a step, leaving 0.18 for forward and
    // 0.82 for forward-right. Between forward-left and forward the shares wrap round from index 7
    // to index 0.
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
        // Fills the nine weights with a value the updater does not produce, so a weight it fails
        // to write shows up instead of passing with what the previous case left.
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
        // The direction weights are shares of one whole, also when standing, where forward gets
        // everything. This check is tighter than the one on the single weights, whose expected
        // values are rounded.
        EXPECT_NEAR(sum, 1.0f, 1e-5f);
    }
    EXPECT_TRUE(m_recorder.Texts(LOG_ERROR).empty());
}

// --- Inertia ---

TEST_F(BlendTreePlayerControllerBasic, InertiaStartsOnTheFirstStepThenFollowsTheTurnDamped)
{
    CPlayerControllerTestVar range(VPlayerModelInertiaRange, "25");
    CPlayerControllerTestVar damping(VPlayerModelInertiaDamping, "6.0");
    // With a damping of 6, each step of 0.01 takes away 0.06 of the inertia and leaves 0.94 of it.
    m_clock.m_step = 0.01f;

    // The arguments are the yaw and then the pitch. The first call has no previous angles to
    // compare with, so it stores these and yields no inertia, however far they are from 0.
    m_controller->UpdatePlayerInertia(1.0f, 0.2f);
    EXPECT_EQ(m_controller->GetPitchInertia(), 0.0f);
    EXPECT_EQ(m_controller->GetYawInertia(), 0.0f);

    // 0.02 x 25 = 0.5 per radian, then damped by 6 x 0.01 of itself.
    m_controller->UpdatePlayerInertia(0.8f, -0.3f);
    // The inertia works against the turn: the pitch went from 0.2 to -0.3, a change of -0.5, which
    // gives +0.25 before damping. The yaw went from 1.0 to 0.8 and gives +0.1.
    EXPECT_NEAR(m_controller->GetPitchInertia(), 0.25f * 0.94f, 1e-6f);
    EXPECT_NEAR(m_controller->GetYawInertia(), 0.1f * 0.94f, 1e-6f);

    // Standing still the inertia dies away.
    m_controller->UpdatePlayerInertia(0.8f, -0.3f);
    EXPECT_NEAR(m_controller->GetPitchInertia(), 0.25f * 0.94f * 0.94f, 1e-6f);

    // A damping step that would cross 0 stops at 0.
    m_clock.m_step = 1.0f;
    // The damping would take away 6 x 1 times the inertia and turn its sign round. Exact zeros are
    // expected, not merely small values.
    m_controller->UpdatePlayerInertia(0.8f, -0.3f);
    EXPECT_EQ(m_controller->GetPitchInertia(), 0.0f);
    EXPECT_EQ(m_controller->GetYawInertia(), 0.0f);
}

TEST_F(BlendTreePlayerControllerBasic, InertiaIsClampedAndTheYawTakesTheShortWayAcrossPi)
{
    // At a range of 50 the factor is 0.02 x 50 = 1, so the inertia in this test equals the turn in
    // radians with its sign reversed.
    CPlayerControllerTestVar range(VPlayerModelInertiaRange, "50");
    m_clock.m_step = 0.0f; // no damping
    m_controller->UpdatePlayerInertia(3.1f, 0.0f);
    m_controller->UpdatePlayerInertia(-3.1f, 5.0f);
    // Across pi the turn is 2pi - 6.2 to the left, not 6.2 to the right.
    EXPECT_NEAR(m_controller->GetYawInertia(), 1.0f * (6.2f - 2.0f * PlayerControllerTestPi), 1e-4f);
    // The pitch moved by 5 radians, which would give -5; the inertia is held within -1 to 1.
    EXPECT_EQ(m_controller->GetPitchInertia(), -1.0f);

    // An unwrapped yaw is wrapped before it is stored.
    m_controller->UpdatePlayerInertia(-3.1f + 2.0f * PlayerControllerTestPi, 5.0f);
    // -3.1 + 2 pi is the same direction as the stored -3.1, so the turn is 0 and, with no damping,
    // the inertia stays as it was.
    EXPECT_NEAR(m_controller->GetYawInertia(), 6.2f - 2.0f * PlayerControllerTestPi, 1e-4f);
    // A further turn of 2.1 radians adds -2.1 to the -0.083 already there, and the sum is held at
    // -1.
    m_controller->UpdatePlayerInertia(-1.0f, 5.0f);
    EXPECT_EQ(m_controller->GetYawInertia(), -1.0f) << "clamped";
}

TEST_F(BlendTreePlayerControllerBasic, InertiaRangeZeroClearsThePitchAndKeepsTheYaw)
{
    {
        // This guard lives in an inner block so that the variable is put back before the next
        // guard saves its value.
        CPlayerControllerTestVar range(VPlayerModelInertiaRange, "25");
        m_controller->UpdatePlayerInertia(0.0f, 0.0f);
        m_controller->UpdatePlayerInertia(0.4f, 0.4f);
    }
    const float yaw = m_controller->GetYawInertia();
    ASSERT_NE(yaw, 0.0f);
    ASSERT_NE(m_controller->GetPitchInertia(), 0.0f);

    CPlayerControllerTestVar range(VPlayerModelInertiaRange, "0");
    m_clock.m_step = 0.5f;
    // With a range of 0 the yaw inertia is neither fed by the turn of this step nor damped,
    // although the time step is 0.5. The pitch inertia is set to 0 at once.
    m_controller->UpdatePlayerInertia(-1.0f, 1.0f);
    EXPECT_EQ(m_controller->GetPitchInertia(), 0.0f);
    EXPECT_EQ(m_controller->GetYawInertia(), yaw);
}

TEST_F(BlendTreePlayerControllerBasic, InertiaDampingScaleMultipliesTheDamping)
{
    CPlayerControllerTestVar range(VPlayerModelInertiaRange, "25");
    CPlayerControllerTestVar damping(VPlayerModelInertiaDamping, "2.0");
    m_clock.m_step = 0.1f;
    // The scale is 1 until somebody sets it, which the tests on cut chunks rely on to tell a field
    // that was not read.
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
    // Two steps are needed: the first merely stores the angles, the second yields inertia. The yaw
    // falls by 0.3 and the pitch rises by 0.3, so the two come out as +0.15 and -0.15 and a swap
    // would be noticed.
    m_controller->UpdatePlayerInertia(0.5f, 0.1f);
    m_controller->UpdatePlayerInertia(0.2f, 0.4f);
    m_controller->SetInertiaDampingScale(2.5f);
    PlayerControllerTestHold(m_controller->GetHeadLookAt(), PlayerTestHead);
    PlayerControllerTestHold(m_controller->GetNeckLookAt(), PlayerTestNeck);
    PlayerControllerTestHold(m_controller->GetUpperSpineLookAt(), PlayerTestUpper);
    PlayerControllerTestHold(m_controller->GetLowerSpineLookAt(), PlayerTestLower);
    const PlayerControllerTestBytes bytes = PlayerControllerTestSave(*m_controller);
    // More than the controller's own chunk has to be there, because the base class writes its
    // state behind it. The checks that follow tie the offsets above to the real layout before
    // other tests cut at them.
    ASSERT_GT(bytes.size(), PlayerChunkEnd);
    EXPECT_EQ(PlayerControllerTestWord(bytes, 4), PlayerChunkEnd);
    EXPECT_EQ(PlayerControllerTestWord(bytes, PlayerChunkCount), 3u);
    EXPECT_EQ(PlayerControllerTestWord(bytes, PlayerChunkEnd), BinarySerialization::ChunkMarker);

    CPlayerBlendTreeController& loaded = Other();
    PlayerControllerTestLoad(loaded, bytes);
    EXPECT_EQ(loaded.GetPitchInertia(), m_controller->GetPitchInertia());
    EXPECT_EQ(loaded.GetYawInertia(), m_controller->GetYawInertia());
    EXPECT_EQ(loaded.GetInertiaDampingScale(), 2.5f);
    // No Update has run on either controller, so this is still the starting value from before any
    // factor went to the camera.
    EXPECT_EQ(loaded.GetLastWeaponFovFactor(), -1.0f);
    PlayerControllerTestExpectRotation(loaded.GetHeadLookAt().m_rotation, PlayerTestHead);
    PlayerControllerTestExpectRotation(loaded.GetNeckLookAt().m_rotation, PlayerTestNeck);
    PlayerControllerTestExpectRotation(loaded.GetUpperSpineLookAt().m_rotation, PlayerTestUpper);
    PlayerControllerTestExpectRotation(loaded.GetLowerSpineLookAt().m_rotation, PlayerTestLower);
    // The started flag and previous angles came along: the next step goes
    // on from the saved angles instead of starting over.
    loaded.UpdatePlayerInertia(0.2f, 0.4f);
    // The clock's step is 0 and the angles repeat the last ones, so neither controller may change.
    // Had the previous angles been lost, the loaded one would see a turn here and its inertia
    // would differ.
    m_controller->UpdatePlayerInertia(0.2f, 0.4f);
    EXPECT_EQ(loaded.GetPitchInertia(), m_controller->GetPitchInertia());
    EXPECT_NE(loaded.GetPitchInertia(), 0.0f);
    // And the base state after the chunk.
    EXPECT_EQ(PlayerControllerTestSave(loaded), PlayerControllerTestSave(*m_controller));
    EXPECT_EQ(InvalidReads(), 0);
}

// The saved bytes are altered in three ways while the lower spine, which lies behind the look-at
// chunk, has to come through each time. That works because the reader goes on from the chunk's
// stated end and not from where its reads stopped.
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
        // Two rotation chunks remain in the look-at chunk, unread. Neck and upper spine keep the
        // identity of a new controller, and the lower spine is still found.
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
        // Goes in at 117, right behind the upper spine's chunk, so the look-at chunk now holds
        // five rotations in a row and the lower spine's moves back by 48 bytes.
        bytes.insert(bytes.begin() + long(PlayerChunkLowerSpine), extra.begin(), extra.end());
        PlayerControllerTestSetWord(bytes, PlayerChunkCount, 5);
        // Both enclosing lengths have to grow by the 2 x 24 bytes put in: the look-at chunk from
        // 84 to 132 and the controller's chunk from 141 to 189. Otherwise the reader would look
        // for the lower spine and the base state in the wrong places.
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
        // The count promises six rotations more than there are. Reading is bounded at three, so
        // the lower spine's chunk is not taken for a fourth, and no invalid read is reported.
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
    // The speed belongs to the base state and is 1 in a new controller. A loaded 0.5 therefore
    // proves that the reader found the base state behind whatever was done to the player's chunk.
    m_controller->OverwriteSpeed(0.5f);
    const PlayerControllerTestBytes saved = PlayerControllerTestSave(*m_controller);
    const PlayerControllerTestBytes base(saved.begin() + long(PlayerChunkEnd), saved.end());

    {
        SCOPED_TRACE("the chunk ends inside the damping scale: it and what follows keep their values");
        PlayerControllerTestBytes bytes = saved;
        // Leaves the header and 18 bytes of content and closes the gap, so the base state follows
        // directly at 26. The length word has to say the same, because it tells the reader where
        // the base state begins.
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
        // The rotation chunk now claims 8 + 10 bytes, room for two and a half of its four floats.
        // None of them may reach the look-at: a half-read rotation would mix new components with
        // old ones.
        PlayerControllerTestSetWord(bytes, head + 4, 8 + 10);
        CPlayerBlendTreeController& loaded = Other();
        PlayerControllerTestLoad(loaded, bytes);
        PlayerControllerTestExpectRotation(loaded.GetHeadLookAt().m_rotation, Quaternion::Identity());
        // The damping scale lies ahead of the look-ats, so the damage further on does not touch
        // it.
        EXPECT_EQ(loaded.GetInertiaDampingScale(), 4.0f);
    }
    {
        SCOPED_TRACE("an empty chunk: nothing of the player, the base state all the same");
        PlayerControllerTestBytes bytes(saved.begin(), saved.begin() + 8);
        // A length of 8 is a header without content, the smallest valid chunk.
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
        // The header is intact but claims 141 bytes where 20 exist. Nothing is taken from such
        // data, neither the player's part nor the base state, whose speed stays at 1.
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
    // A turn of 0.7 radians about z; the quaternion holds the cosine and sine of half of it.
    const Quaternion held(std::cos(0.35f), 0.0f, 0.0f, std::sin(0.35f));
    hkQuaternionf kitHeld;
    QuaternionToHavokQuaternion(held, kitHeld);
    hkQuaternionf left;
    left.setMul(kitHeld, bone);
    hkQuaternionf right;
    right.setMul(bone, kitHeld);
    // Guards the test itself. The two products agree except in y, where they have opposite signs
    // and differ by about 2 x sin(0.35) x sin(0.6) = 0.39. If they were nearly equal, both orders
    // would pass below.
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
        // Translation and scale get values of their own, so that the checks after the call can
        // show that the rotation alone is changed.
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
    // Camera and behavior start from values the update must not leave, so each expectation below
    // proves a write and not a default.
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
    // The tracks count as 0 without asking the skeleton for them, since asking would show up in
    // the log under this name.
    for (const std::string& text : m_recorder.Texts())
        EXPECT_EQ(text.find("GetFloatTrack"), std::string::npos) << text;

    // The same factor again leaves the camera alone.
    camera->m_weaponInFront = false;
    m_controller->Update();
    EXPECT_FALSE(camera->m_weaponInFront);
    world->DespawnCamera();
}

// --- Over the player's tree ---

namespace
{
using namespace BlendTreePlayerTest;

// How far the agent faces from yaw 0, about Z.
Quaternion PlayerControllerTestFacing(float degrees)
{
    // Half the angle in radians: degrees x pi / 180 / 2. For 90 degrees this is pi / 4.
    const float half = degrees * PlayerControllerTestPi / 360.0f;
    return Quaternion(std::cos(half), 0.0f, 0.0f, std::sin(half));
}

// The expected look-at rotations: first about x, then about z, each angle
// the whole turn (the quaternion takes half of it).
Quaternion PlayerControllerTestXThenZ(float xAngle, float zAngle)
{
    return Quaternion(std::cos(xAngle / 2), std::sin(xAngle / 2), 0.0f, 0.0f) *
           Quaternion(std::cos(zAngle / 2), 0.0f, 0.0f, std::sin(zAngle / 2));
}

void PlayerControllerTestExpectNear(const Quaternion& actual, const Quaternion& expected)
{
    EXPECT_NEAR(actual.w, expected.w, 1e-5f);
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// Weapons whose "Rifle" passes its float tracks on (other animations
// leave them out).
const char* const PlayerControllerTestTrackWeapons = R"({
    Rifle = { Default = { Animation = "rifle_idle", Loop = true, LoopForever = true, UseFloatTracks = true } },
    })";

// Runs the player's controller over a complete tree and rig. A test calls Start once for each
// controller, moves time on with Frame and then reads the weights, the look-ats and the play
// events. A test that starts several controllers drops each one before the next.
class BlendTreePlayerController : public CBlendTreePlayerTest
{
protected:
    // The player tree with every clip carrying those track values and the
    // play-event log. With tracks the weapons are replaced by one that
    // passes them on, and it is held.
    CPlayerBlendTreeController* Start(const PlayerClipTracks* tracks = nullptr)
    {
        // Without given tracks the clips carry the default values of PlayerClipTracks.
        for (const auto& [name, duration] : PlayerClips())
            AddPlayerClip(name, duration, tracks ? *tracks : PlayerClipTracks());
        if (!ReadPlayer(tracks ? PlayerTable({{"Weapons", PlayerControllerTestTrackWeapons}}) : PlayerTable()))
            return nullptr;
        // Active from the start; its name sorts after the player's own handler,
        // whose id stays.
        m_definition->AddCustomEventHandler(
            new BlendTreeFSMTest::CLogEventsHandlerDefinition(m_events, "ZPlayLog", true, true));
        m_player = StartController<CPlayerBlendTreeController>();
        if (m_player && tracks)
        {
            // The tracks reach the skeleton by way of the held weapon's animation, so without this
            // selection the tests would not see the values they set.
            EXPECT_TRUE(m_player->SetAnimationSet(String("Rifle")));
        }
        return m_player;
    }
    // A frame: the animation ticks (game step seconds) and is sampled, so
    // the float tracks are this frame's, then the controller updates.
    void Frame(float seconds = 1.0f)
    {
        TickAnimation(seconds);
        Skeleton()->Sample(m_entity.get(), false);
        m_player->Update();
    }
    // The play events the log heard since the last call, in order.
    std::vector<std::string> TakePlayed()
    {
        // The swap leaves m_events empty for the next call. The handler keeps writing to that same
        // member, so it has to stay in place.
        std::vector<std::string> played;
        played.swap(m_events);
        return played;
    }
    // Besides the directions and the speed, index 9 is the turn on the spot as a share of 90
    // degrees and 10 follows the yaw inertia.
    float Weight(unsigned index) const { return Skeleton()->GetBlendTreeMasterWeight(index); }

    std::vector<std::string> m_events;
    // Borrowed: the controller belongs to the base fixture. The pointer must not be used after
    // DropPlayer or a reset of m_controller until Start has set it again.
    CPlayerBlendTreeController* m_player = nullptr;
};

using PlayerControllerTestTurns = std::vector<std::string>;
} // namespace

TEST_F(BlendTreePlayerController, StandingPlaysOneTurnOnTheSpotPastNinetyDegreesAndNoneWhileMoving)
{
    ASSERT_NE(Start(), nullptr);
    CMoveAgent& agent = MakeAgent();
    CPlayerMoveBehavior& behavior = Behavior();
    struct SStep
    {
        float m_facing; // degrees
        PlayerControllerTestTurns m_played;
        float m_turning; // master weight 9
    };
    auto run = [&](const std::vector<SStep>& steps)
    {
        for (const SStep& step : steps)
        {
            SCOPED_TRACE(step.m_facing);
            agent.SetOrientation(PlayerControllerTestFacing(step.m_facing));
            Frame();
            EXPECT_EQ(TakePlayed(), step.m_played);
            EXPECT_NEAR(Weight(9), step.m_turning, 1e-4f);
        }
    };
    // The first frame takes the agent's facing, yaw 0, as the direction the feet point in. What it
    // plays while starting is thrown away, so the steps see their own events alone.
    Frame();
    TakePlayed();
    {
        SCOPED_TRACE("standing");
        // The weight is the angle from the direction of the feet. At 100 degrees it is past 90, so
        // one turn plays, the feet now point to 100 and the weight falls back to 0. From there 150
        // gives 50 / 90 and 185 gives 85 / 90 without another turn, and -5 is 105 to the left and
        // plays the other one.
        run({{40, {}, 40.0f / 90},
             {80, {}, 80.0f / 90},
             {100, {"RotateRight"}, 0},
             {150, {}, 50.0f / 90},
             {185, {}, 85.0f / 90},
             {100, {}, 0},
             {-5, {"RotateLeft"}, 0}});
        EXPECT_EQ(CurrentState("LegsAnim"), "RotateLeft");
    }
    {
        SCOPED_TRACE("crouched");
        ASSERT_TRUE(m_player->SetCrouch(true));
        // The controller's pose and the behavior's own crouching flag are set separately, and the
        // test keeps the two in step.
        behavior.SetCrouching(true);
        // Still measured from the -5 of the last turn, so crouching does not reset it: 60 is 65
        // away, and 90 is 95 away and turns. The feet then point to 90, from where -10 is 100 to
        // the left.
        run({{60, {}, 65.0f / 90}, {90, {"CrouchRotateRight"}, 0}, {-10, {"CrouchRotateLeft"}, 0}});
    }
    {
        SCOPED_TRACE("moving");
        behavior.SetMovementInput(Vec2(0.0f, 0.3f));
        // While moving, the feet follow the facing each frame. Even the jump from 170 to -100
        // plays nothing and leaves the weight at 0.
        run({{80, {}, 0}, {170, {}, 0}, {-100, {}, 0}, {30, {}, 0}});
        // Stopping measures from where the agent last moved.
        behavior.SetMovementInput(Vec2(0.0f, 0.0f));
        // The last facing while moving was 30, so 60 is 30 away. From there -70 is 100 to the left
        // and plays a turn, in the crouched form because the pose has not changed.
        run({{60, {}, 30.0f / 90}, {-70, {"CrouchRotateLeft"}, 0}});
    }
}

TEST_F(BlendTreePlayerController, MovementVectorIsScaledTowardTheSprintAnchorOnlyWithASprintGait)
{
    ASSERT_NE(Start(), nullptr);
    // The cases rest on the test definition having a sprint gait when standing and none when
    // crouching. Should the player's table change, the test stops here and not with puzzling
    // weights.
    ASSERT_NE(m_definition->GetStandingMovementFlags() & CBlendTreeControllerDefinition::MOVEMENT_SPRINT, 0u);
    ASSERT_EQ(m_definition->GetCrouchingMovementFlags() & CBlendTreeControllerDefinition::MOVEMENT_SPRINT, 0u);
    CPlayerMoveBehavior& behavior = Behavior();
    struct SCase
    {
        const char* m_name;
        bool m_crouching;
        float m_speed;
        float m_maxSpeed;
        float m_speedWeight; // 10 x the property's length
    };
    // With a sprint gait the input is scaled by speed / maximum x 1.5: 2 / 4 x 1.5 = 0.75, a
    // weight of 7.5. At a speed of 0.8 that would be 0.3, but the length is the speed itself,
    // hence 8. Without a sprint gait the input keeps its length of 1 and gives 10.
    const SCase cases[] = {
        {"running at the maximum reaches the sprint", false, 4.0f, 4.0f, 15.0f},
        {"half the maximum", false, 2.0f, 4.0f, 7.5f},
        {"slow: by the speed alone", false, 0.8f, 4.0f, 8.0f},
        {"crouching has no sprint", true, 4.0f, 4.0f, 10.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        behavior.SetCrouching(c.m_crouching);
        behavior.SetMovementSpeed(c.m_speed);
        behavior.SetMaxMovementSpeed(c.m_maxSpeed);
        behavior.SetMovementInput(Vec2(0.0f, 1.0f));
        Frame(5.0f); // long enough for the property to arrive
        EXPECT_NEAR(Weight(8), c.m_speedWeight, 1e-4f);
        // The scaling changes the length alone; the direction stays straight ahead.
        EXPECT_NEAR(Weight(0), 1.0f, 1e-5f);
    }
}

TEST_F(BlendTreePlayerController, WeaponFovTrackTellsTheCameraOnlyWhenItChanges)
{
    struct SCase
    {
        float m_track;
        bool m_forcedOff;
        float m_told;
        bool m_inFront;
    };
    // The camera gets the track's value, with 0.995 rounded up to 1. The weapon is drawn in front
    // at 0.5 but not at 0.95, and the camera's forced-off flag overrules that without changing the
    // factor it is told.
    const SCase cases[] = {
        {0.995f, false, 1.0f, false}, // near 1 counts as 1
        {0.95f, false, 0.95f, false},
        {0.5f, false, 0.5f, true},
        {0.5f, true, 0.5f, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_track);
        m_world->SpawnCamera();
        CEntityCamera* camera = m_world->GetCamera();
        // Starts from the opposite of what is expected, so a camera that was not told at all fails
        // the case.
        camera->m_weaponInFront = !c.m_inFront;
        camera->m_weaponInFrontForcedOff = c.m_forcedOff;
        PlayerClipTracks tracks;
        tracks.weaponFov = c.m_track;
        ASSERT_NE(Start(&tracks), nullptr);
        Frame(0.1f);
        // Checks that the value made it from the clip to the skeleton, so a failure further down
        // points to the controller.
        EXPECT_NEAR(Skeleton()->GetFloatTrack(m_definition->GetWeaponFovTrack()), c.m_track, 1e-5f);
        EXPECT_NEAR(m_player->GetLastWeaponFovFactor(), c.m_told, 1e-5f);
        EXPECT_EQ(camera->m_weaponFovBlend, m_player->GetLastWeaponFovFactor());
        EXPECT_EQ(camera->m_weaponInFront, c.m_inFront);
        const float weapon = camera->m_fov[CAMERA_MODE_WEAPON];
        // Turned over by hand between two frames with the same track. If the controller told the
        // camera again, the flag would flip back.
        camera->m_weaponInFront = !c.m_inFront;
        Frame(0.1f);
        EXPECT_EQ(camera->m_weaponInFront, !c.m_inFront) << "the same factor is not told again";
        EXPECT_EQ(camera->m_fov[CAMERA_MODE_WEAPON], weapon);
        // The last told factor lives in the controller, so each case needs a new one to be told
        // afresh.
        DropPlayer();
        m_world->DespawnCamera();
    }
}

TEST_F(BlendTreePlayerController, LookAtsShareTheLookBetweenHeadAndSpineAndEngineMovementTakesTheInertiaOut)
{
    const float q = 0.4f; // the look's yaw offset
    const float p = 0.3f; // its pitch
    struct SCase
    {
        const char* m_name;
        float m_engineMovement;
        const char* m_range;
        bool m_inertiaShows;
    };
    // The yaw inertia exists in the second case too, but with an engine movement of 1 it is scaled
    // to nothing in the look-ats. In the third, half of the control is left to the input and the
    // inertia shows.
    const SCase cases[] = {
        // Half the input: a full multiplier would let go of the look's yaw
        // offset (the body turns with the view).
        {"no inertia", 0.5f, "0", false},
        {"the animation in full control", 1.0f, "25", false},
        {"inertia leans against the look", 0.5f, "25", true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        CPlayerControllerTestVar range(VPlayerModelInertiaRange, c.m_range);
        PlayerClipTracks tracks;
        tracks.engineMovement = c.m_engineMovement;
        tracks.mouseInput = 0.0f;   // all the mouse look
        tracks.headToSpine = 0.25f; // three quarters of it in the spine
        ASSERT_NE(Start(&tracks), nullptr);
        CMoveAgent& agent = MakeAgent();
        CPlayerMoveBehavior& behavior = Behavior();
        behavior.SetLookDirections(0.0f, 0.0f);
        // The first frame stores the angles for the inertia, as yaw 0 and pitch 0. Without it the
        // turn below would be the first step and would give none.
        Frame(0.01f);
        // Turning and looking down give both inertias.
        agent.SetOrientation(PlayerControllerTestFacing(20.0f));
        behavior.SetLookDirections(q, p);
        Frame(0.01f);
        EXPECT_EQ(behavior.GetHeadToSpineFactor(), 0.75f);
        EXPECT_EQ(behavior.GetExternalInputMultiplier(), 1.0f - c.m_engineMovement);
        // The first character is enough to tell the ranges "0" and "25" apart.
        EXPECT_EQ(c.m_range[0] != '0', m_player->GetYawInertia() != 0.0f);

        // The spine's share, 1 minus the headToSpine track of 0.25. Head and neck split the
        // remaining quarter evenly.
        const float s = 0.75f;
        // The yaw turns about the bones' x and the pitch about z. Over the four bones the parts
        // add up to the whole look: yaw 2 x 0.05 + 0.3 = 0.4, and pitch 2 x 0.0375 + 0.135 + 0.09
        // = 0.3.
        const Quaternion head = PlayerControllerTestXThenZ(0.5f * (1 - s) * q, -0.5f * (1 - s) * p);
        const Quaternion upper = PlayerControllerTestXThenZ(s * q, -0.6f * s * p);
        const Quaternion lower = PlayerControllerTestXThenZ(0.0f, -0.4f * s * p);
        if (c.m_inertiaShows)
        {
            EXPECT_GT(std::fabs(m_player->GetHeadLookAt().m_rotation.x - head.x), 1e-3f);
            EXPECT_GT(std::fabs(m_player->GetUpperSpineLookAt().m_rotation.z - upper.z), 1e-3f);
            // Property 2 on its way to the yaw inertia.
            EXPECT_GT(Weight(10) * m_player->GetYawInertia(), 0.0f);
        }
        else
        {
            PlayerControllerTestExpectNear(m_player->GetHeadLookAt().m_rotation, head);
            PlayerControllerTestExpectNear(m_player->GetNeckLookAt().m_rotation, head);
            PlayerControllerTestExpectNear(m_player->GetUpperSpineLookAt().m_rotation, upper);
            PlayerControllerTestExpectNear(m_player->GetLowerSpineLookAt().m_rotation, lower);
            EXPECT_EQ(Weight(10), 0.0f);
        }
        DropPlayer();
    }
}

TEST_F(BlendTreePlayerController, LookAtsSitOnTheirBonesUntilTheControllerGoes)
{
    ASSERT_NE(Start(), nullptr);
    CAnimAnimatedSkeleton* skeleton = Skeleton();
    const std::pair<const char*, const IAnimTransformProcedure*> expected[] = {
        {"Head", &m_player->GetHeadLookAt()},
        {"Neck", &m_player->GetNeckLookAt()},
        {"Spine1", &m_player->GetUpperSpineLookAt()},
        {"Spine", &m_player->GetLowerSpineLookAt()},
    };
    // Exactly four, so nothing else has been attached. The pointers compared below show that the
    // skeleton uses the controller's own objects and not copies.
    EXPECT_EQ(skeleton->GetProceduralTransformCount(), 4u);
    for (const auto& [bone, procedure] : expected)
    {
        const auto* pair = skeleton->ProceduralTransformGet(unsigned(PlayerBoneIndex(bone)));
        ASSERT_NE(pair, nullptr) << bone;
        EXPECT_EQ(pair->m_procedure, procedure) << bone;
    }
    // The look-ats are part of the controller, so it has to take them off the skeleton when it
    // goes; otherwise the skeleton would hold pointers to destroyed objects.
    m_controller.reset();
    EXPECT_EQ(skeleton->GetProceduralTransformCount(), 0u);
}

TEST_F(BlendTreePlayerController, KnownWeaponSwitchesAtOnceAndRestartsAlsoWhenHeldUnknownChangesNothing)
{
    ASSERT_NE(Start(), nullptr);
    Frame(0.1f);
    EXPECT_EQ(CurrentState("Torso"), "-");

    // Looks the node up again at each use instead of keeping a pointer across a weapon change.
    auto weaponNode = [this](const char* weapon) { return Machine(weapon)->GetCurrentNode(); };
    ASSERT_TRUE(m_player->SetAnimationSet(String("Rifle")));
    EXPECT_EQ(CurrentState("Torso"), "Rifle");
    const CBlendTreeFSM* torso = Machine("Torso");
    const int rifle = torso->GetCurrentState();
    // A normal change of state would fade in over time; a weight of 1 before any frame has passed
    // shows that the switch is immediate.
    EXPECT_EQ(torso->GetSelectNode()->GetEntry(unsigned(rifle)).m_currentWeight, 1.0f) << "no blend";
    ASSERT_NE(weaponNode("Rifle"), nullptr);
    EXPECT_EQ(weaponNode("Rifle")->GetProgress(), 0.0f);

    // Held already: the machine would not select its current state again.
    Frame(0.2f);
    ASSERT_GT(weaponNode("Rifle")->GetProgress(), 0.1f);
    // An odd speed as a mark: when it is back at 1 below, the animation was started anew and not
    // merely wound back.
    weaponNode("Rifle")->SetSpeed(0.25f);
    ASSERT_TRUE(m_player->SetAnimationSet(String("Rifle")));
    EXPECT_EQ(torso->GetCurrentState(), rifle);
    EXPECT_EQ(weaponNode("Rifle")->GetProgress(), 0.0f);
    EXPECT_EQ(weaponNode("Rifle")->GetSpeed(), 1.0f);

    ASSERT_TRUE(m_player->SetAnimationSet(String("Pistol")));
    EXPECT_EQ(CurrentState("Torso"), "Pistol");
    EXPECT_EQ(torso->GetSelectNode()->GetEntry(unsigned(torso->GetCurrentState())).m_currentWeight, 1.0f);
    EXPECT_FALSE(Machine("Rifle")->IsActive());
    EXPECT_TRUE(Machine("Pistol")->IsActive());

    // Clears what was logged so far, so the comparison covers the unknown weapon's message alone.
    m_recorder.m_messages.clear();
    EXPECT_FALSE(m_player->SetAnimationSet(String("Knife")));
    EXPECT_EQ(m_recorder.Texts(LOG_ERROR), std::vector<std::string>{"Weapon Knife undefined!!!\n"});
    EXPECT_EQ(CurrentState("Torso"), "Pistol");
}

TEST_F(BlendTreePlayerController, CrouchWithoutAMatchingTransitionWaitsAsThePendingEvent)
{
    ASSERT_NE(Start(), nullptr);
    const CBlendTreeFSM* legs = Machine("LegsPose");
    const CBlendTreeEvent crouch(CBlendTreeEvent::PLAY, String("Crouch"));
    const CBlendTreeEvent stand(CBlendTreeEvent::PLAY, String("Default"));
    EXPECT_FALSE(m_player->IsCrouching());

    // The legs are in the default pose already and no transition leads there from itself. The call
    // reports false and the machine keeps the event as its forced one.
    EXPECT_FALSE(m_player->SetCrouch(false));
    EXPECT_TRUE(legs->GetForcedEvent() == stand);
    EXPECT_FALSE(m_player->IsCrouching());

    // The waiting stand event does not get in the way: the crouch has a transition and is taken at
    // once.
    EXPECT_TRUE(m_player->SetCrouch(true));
    EXPECT_TRUE(m_player->IsCrouching());
    EXPECT_EQ(CurrentState("LegsPose"), "Crouch");

    EXPECT_FALSE(m_player->SetCrouch(true));
    EXPECT_TRUE(legs->GetForcedEvent() == crouch);
    EXPECT_TRUE(m_player->IsCrouching());

    // Now the pending event is the crouch, and standing up succeeds all the same.
    EXPECT_TRUE(m_player->SetCrouch(false));
    EXPECT_FALSE(m_player->IsCrouching());
}

TEST_F(BlendTreePlayerController, RigWithoutNeckOrMouseInputTrackGetsNoNeckLookAtAndReadsTheTrackAsZero)
{
    // The rig without "Neck" (the head hangs from "Spine1") and without
    // "MouseInput": the clips' third track lands on "Head2Spine", so both
    // carry the same value.
    std::vector<KitWriter::SBone> bones;
    for (const KitWriter::SBone& bone : PlayerBones())
    {
        if (bone.name == "Neck")
            continue;
        KitWriter::SBone kept = bone;
        // The parents are indices, so taking a bone out shifts those behind it. Children of the
        // neck move to its own parent, and parents with a higher index go down by one.
        const int neck = PlayerBoneIndex("Neck");
        if (kept.parent == neck)
            kept.parent = PlayerBones()[size_t(neck)].parent;
        else if (kept.parent > neck)
            --kept.parent;
        bones.push_back(kept);
    }
    // Stored under the rig's usual name ahead of Start, so the player is built on this skeleton.
    AddFile(
        std::string(PlayerRig) + ".hkt",
        AnimationTest::SkeletonFile(PlayerSkeletonName, bones, {"Weapon2WorldFov", "EngineMovement", "Head2Spine"}));
    PlayerClipTracks tracks;
    // Both tracks get 0.6, so the expected share does not depend on which of them ends up in the
    // third place.
    tracks.mouseInput = 0.6f;
    tracks.headToSpine = 0.6f;
    ASSERT_NE(Start(&tracks), nullptr);
    ASSERT_EQ(Skeleton()->GetBoneCount(), 11);
    // An index of -1 marks a track the skeleton does not have; the controller takes its value as
    // 0.
    EXPECT_EQ(m_definition->GetMouseInputTrack(), -1);
    EXPECT_EQ(Skeleton()->GetBoneIndex("Neck"), -1);
    EXPECT_EQ(Skeleton()->GetProceduralTransformCount(), 3u);
    for (const char* bone : {"Head", "Spine1", "Spine"})
        EXPECT_NE(Skeleton()->ProceduralTransformGet(unsigned(Skeleton()->GetBoneIndex(bone))), nullptr) << bone;

    // Set to something other than the result, so the 1 found below must have been written. It is 1
    // minus the missing track's 0, and the spine's share is 1 - 0.6 = 0.4.
    Behavior().SetMouseInputMultiplier(0.2f);
    Frame(0.1f);
    EXPECT_EQ(Behavior().GetMouseInputMultiplier(), 1.0f);
    EXPECT_NEAR(Behavior().GetHeadToSpineFactor(), 0.4f, 1e-5f);
    for (const std::string& text : m_recorder.Texts())
        EXPECT_EQ(text.find("GetFloatTrack"), std::string::npos) << text;
    // Taking the look-ats off must work with three of them too, with no bone for the neck's.
    m_controller.reset();
    EXPECT_EQ(Skeleton()->GetProceduralTransformCount(), 0u);
}
