// The creature controller over the creature fixture's tree: animation sets
// switched through "AnimSets" (pending when there is no transition), the
// root motion of the current set's animations, and the look-at procedure
// on the head: its smoothstep fade in and out by the flags, the cut, the
// distance bands, the cone and range limits about the neck, its
// registration on the bone, the one-solver rule and the saved chunk.
#include "engine/blendtree/BlendTreeCreatureController.h"

#include "engine/physics/PhysicsConversions.h"
#include "engine/reflection/BinaryStateBuffer.h"
#include "engine/world/TransformManager.h"
#include "platform/havok/KitAnimation.h"
#include "tests/core/log/LogTestSupport.h"
#include "tests/engine/blendtree/BlendTreeCreatureTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace
{
using namespace BlendTreeCreatureTest;

// Angles are written in degrees and multiplied by this factor, as the solver and the maths
// functions take radians: 45 * CreatureControlTestDeg is about 0.785.
constexpr float CreatureControlTestDeg = std::numbers::pi_v<float> / 180.0f;
using CreatureControlTestBytes = std::vector<uint8_t>;

float CreatureControlTestSmoothstep(float w) { return w * w * (3.0f - 2.0f * w); }

hkVector4f CreatureControlTestUnit(hkVector4f v)
{
    // The fourth component is cleared so that the result is a plain direction whatever the
    // argument carried there. The vector must not be zero, since a zero length gives no direction.
    v(3) = 0.0f;
    v.normalize3();
    return v;
}

float CreatureControlTestAngle(const hkVector4f& a, const hkVector4f& b)
{
    // Rounding can take the dot product of two unit vectors slightly past 1, where acos gives NaN,
    // hence the clamp. The result lies between 0 and pi and has no sign, so a test that cares
    // about the side has to look at a component as well.
    return std::acos(std::clamp(CreatureControlTestUnit(a).dot3(CreatureControlTestUnit(b)), -1.0f, 1.0f));
}

// The bone's looking direction (+y of its frame) in model space.
hkVector4f CreatureControlTestForward(const hkQsTransformf& bone)
{
    hkVector4f forward;
    forward.setRotatedDir(bone.m_rotation, hkVector4f(0, 1, 0));
    return CreatureControlTestUnit(forward);
}

CreatureControlTestBytes CreatureControlTestSave(const CCreatureBlendTreeController& controller)
{
    // The buffer lives only inside this function, so the bytes are copied out into a vector that
    // the tests can slice, compare and load again later.
    BinarySerialization::CSerializationBuffer buffer(nullptr);
    controller.SerializeState(buffer);
    return CreatureControlTestBytes(buffer.GetData(), buffer.GetData() + buffer.GetSize());
}

void CreatureControlTestLoad(CCreatureBlendTreeController& controller, const CreatureControlTestBytes& bytes)
{
    BinarySerialization::CDeserializationBuffer buffer(nullptr);
    // The storage has to have its full size before the copy. An empty vector skips the copy, as
    // its data pointer may be null and memcpy must not be given one.
    buffer.Data().Resize(uint32_t(bytes.size()));
    if (!bytes.empty())
        std::memcpy(buffer.Data().Data(), bytes.data(), bytes.size());
    controller.DeserializeState(buffer);
}

// The look-at chunk: header, count, target, weight, rate, parent, flags,
// limits given.
constexpr size_t CreatureChunkCount = 8;
// Marker, length and count take four bytes each, so the first solver starts at byte 12.
constexpr size_t CreatureChunkSolver = CreatureChunkCount + 4;
// One solver takes 28 bytes: 16 of target, 4 of weight, 4 of rate, 2 of parent bone, 1 of flags
// and 1 for whether limits were given. A chunk with one solver therefore ends at byte 40, where
// the base state begins.
constexpr size_t CreatureChunkSolverSize = 16 + 4 + 4 + 2 + 1 + 1;
constexpr size_t CreatureChunkEnd = CreatureChunkSolver + CreatureChunkSolverSize;

// Copies the four bytes instead of casting the pointer, so the offset need not be aligned. The
// caller makes sure that four bytes are there.
uint32_t CreatureControlTestWord(const CreatureControlTestBytes& bytes, size_t at)
{
    uint32_t word = 0;
    std::memcpy(&word, bytes.data() + at, 4);
    return word;
}

// A chunk of the saved solvers' bytes (each CreatureChunkSolverSize long,
// or cut), then the base state.
CreatureControlTestBytes CreatureControlTestChunk(uint32_t count, const CreatureControlTestBytes& solvers,
                                                  const CreatureControlTestBytes& base)
{
    CreatureControlTestBytes bytes(CreatureChunkSolver);
    const uint32_t marker = BinarySerialization::ChunkMarker;
    // The length takes in the marker, itself, the count and the solver bytes, but not the base
    // state: 40 for one whole solver, 12 for none. The count is passed separately so that a test
    // can let it disagree with the bytes that follow.
    const uint32_t length = uint32_t(CreatureChunkSolver + solvers.size());
    std::memcpy(bytes.data(), &marker, 4);
    std::memcpy(bytes.data() + 4, &length, 4);
    std::memcpy(bytes.data() + 8, &count, 4);
    bytes.insert(bytes.end(), solvers.begin(), solvers.end());
    // The base state goes behind the counted length, where a reader finds it by skipping to the
    // end of the chunk, however much of the chunk it used.
    bytes.insert(bytes.end(), base.begin(), base.end());
    return bytes;
}

// The creature of the fixture's default table with its controller; the
// look-at on "Head" (its parent "Neck") with the eye at the bone and a
// cone of 80 degrees.
class BlendTreeCreatureController : public CBlendTreeCreatureTest
{
protected:
    void SetUp() override
    {
        CBlendTreeCreatureTest::SetUp();
        // A fatal failure here keeps the test body from running, but TearDown still runs, which is
        // why it has to cope with members that were not yet set.
        ASSERT_NE(ReadCreature(), nullptr);
        m_creature = StartController<CCreatureBlendTreeController>();
        ASSERT_NE(m_creature, nullptr);
        m_head = CreatureBoneIndex("Head");
        m_neck = CreatureBoneIndex("Neck");
        // Comes last because it needs the started controller. A test that wants another cone or
        // bone calls it again, which replaces these values in the same solver.
        m_creature->InitializeLookAtSolver(0, "Head", Vec3(0.0f, 0.0f, 0.0f), 80.0f * CreatureControlTestDeg);
    }
    void TearDown() override
    {
        // The entity is detached while the world still exists, and only if a test attached it. The
        // raw controller pointer is dropped before the base class takes down what it points to.
        if (m_attached && m_entity)
            m_entity->Detach(m_world.Get());
        m_creature = nullptr;
        CBlendTreeCreatureTest::TearDown();
    }

    // Hands out the live solver and not a copy, so tests can set its weight or flags directly to
    // begin from a chosen state.
    CAnimTransformLookAtIk& Solver() { return m_creature->GetLookAtSolver(); }
    // The head's model-space transform in the pose, turned to the model's
    // +y (its parent's forward in the reference pose).
    hkQsTransformf HeadAtRest() const
    {
        // Works on a copy of the bone's transform: the position is the pose's, the rotation is
        // replaced, and the pose itself stays as it was.
        hkQsTransformf head = Skeleton()->GetPose()->getBoneModelSpace(m_head);
        head.m_rotation.setIdentity();
        return head;
    }
    // A model-space point offset from the head.
    hkVector4f FromHead(float x, float y, float z) const
    {
        // The offset is added to the head's position at the time of the call, so after a change to
        // the pose the point has to be computed again.
        hkVector4f point(x, y, z);
        point.add(HeadAtRest().m_translation);
        return point;
    }
    void Target(const hkVector4f& modelPoint)
    {
        // The solver takes a world position. A model-space point can stand for it here because the
        // tests that use this helper leave the entity where the fixture put it; the test that
        // moves the entity converts the point itself.
        m_creature->SetLookAtSolverTarget(0, HavokVectorToVec3(modelPoint));
    }
    // One application over a frame of that many seconds to a head at rest;
    // the head's forward afterwards.
    hkVector4f Apply(float seconds)
    {
        // The step has to be set before the solver runs, as the weight moves by it: 0.25 s at the
        // usual rate of 1 per second changes the weight by 0.25.
        m_clock.m_step = seconds;
        // Every application starts again from the head at rest, so turns do not add up from call
        // to call. What carries over is the solver's own state, above all its weight.
        hkQsTransformf head = HeadAtRest();
        Solver().ApplyTransform(m_entity.get(), head);
        return CreatureControlTestForward(head);
    }
    // The solver's weight brought to 1 by one long frame.
    void FadeIn()
    {
        // Five seconds are well past the one-second fade, so the weight is held at exactly 1 and
        // can be compared without a tolerance. The assertion leaves only this helper when it
        // fails; the calling test goes on but is marked as failed.
        Apply(5.0f);
        ASSERT_EQ(Solver().m_weight, 1.0f);
    }

    // A typed view of the controller that the fixture owns through m_controller. It must be
    // cleared whenever that one is reset.
    CCreatureBlendTreeController* m_creature = nullptr;
    int m_head = -1;
    int m_neck = -1;
    bool m_attached = false;
};

// --- Fading ---

TEST_F(BlendTreeCreatureController, LookAtFadesInOverOneSecondWithSmoothstepGain)
{
    // 45 degrees to the right, within the cone.
    Target(FromHead(2, 2, 0));
    // Nothing but the target was set since SetUp, so a fresh solver needs no further call before
    // it starts to look.
    EXPECT_EQ(Solver().m_flags, CAnimTransformLookAtIk::ALL);
    const hkVector4f rest(0, 1, 0);
    // Four frames of 0.25 s complete the fade; the fifth shows that the weight stays at 1 and does
    // not run on to 1.25.
    for (int frame = 1; frame <= 5; ++frame)
    {
        SCOPED_TRACE(frame);
        const float weight = std::min(0.25f * float(frame), 1.0f);
        const hkVector4f forward = Apply(0.25f);
        EXPECT_FLOAT_EQ(Solver().m_weight, weight);
        // The turn is the smoothstep of the weight times the full 45 degrees: about 7.03 degrees
        // after the first frame, 22.5 after the second, 37.97 after the third and 45 from the
        // fourth on.
        EXPECT_NEAR(CreatureControlTestAngle(forward, rest), CreatureControlTestSmoothstep(weight) * 45.0f *
                                                                 CreatureControlTestDeg,
                    1e-4f);
        // The angle above has no sign, so x shows that the head turned right, toward the target,
        // and not left by the same amount.
        EXPECT_GT(forward(0), -1e-6f);
    }
}

TEST_F(BlendTreeCreatureController, LookAtWithoutTargetStaysIdle)
{
    // Enabled and allowed, but no target yet.
    Solver().m_flags = CAnimTransformLookAtIk::STATE | CAnimTransformLookAtIk::CUT;
    // One second would be enough for a complete fade in, so a head still at rest means that the
    // weight did not start to rise.
    EXPECT_TRUE(Apply(1.0f).equals3(hkVector4f(0, 1, 0), 1e-6f));
    EXPECT_EQ(Solver().m_weight, 0.0f);
}

TEST_F(BlendTreeCreatureController, ClearingTargetOrStateFlagFadesOutOverOneSecond)
{
    // Both flags go through the same steps on one solver, so flags and weight are put back at the
    // top of each pass; otherwise the second flag would begin from the first one's half-finished
    // fade.
    for (int flag : {int(CAnimTransformLookAtIk::AGENT), int(CAnimTransformLookAtIk::STATE)})
    {
        SCOPED_TRACE(flag);
        Solver().m_flags = CAnimTransformLookAtIk::ALL;
        Solver().m_weight = 0.0f;
        Target(FromHead(2, 2, 0));
        FadeIn();
        m_creature->SetLookAtSolverEnabled(0, false, flag);
        EXPECT_FALSE(Solver().IsActive());
        // Half a second takes the weight from 1 to 0.5, where the smoothstep is 0.5 too, so the
        // head still holds 22.5 of the 45 degrees.
        const hkVector4f half = Apply(0.5f);
        EXPECT_FLOAT_EQ(Solver().m_weight, 0.5f);
        EXPECT_NEAR(CreatureControlTestAngle(half, hkVector4f(0, 1, 0)), 0.5f * 45.0f * CreatureControlTestDeg,
                    1e-4f);
        EXPECT_TRUE(Apply(0.5f).equals3(hkVector4f(0, 1, 0), 1e-5f));
        EXPECT_EQ(Solver().m_weight, 0.0f);
        // Faded out it stays idle.
        EXPECT_TRUE(Apply(0.5f).equals3(hkVector4f(0, 1, 0), 1e-6f));
        EXPECT_EQ(Solver().m_weight, 0.0f);
        // And set again it fades back in.
        m_creature->SetLookAtSolverEnabled(0, true, flag);
        // No target is given again: the old one was kept while the flag was off, and the weight
        // rises from 0 as in a first fade.
        Apply(0.5f);
        EXPECT_FLOAT_EQ(Solver().m_weight, 0.5f);
    }
}

TEST_F(BlendTreeCreatureController, CutSnapsTheHeadBackAtOnce)
{
    Target(FromHead(2, 2, 0));
    FadeIn();
    m_creature->SetLookAtSolverEnabled(0, false, CAnimTransformLookAtIk::CUT);
    // Checked before a frame has run: the call itself drops the weight, not the next application.
    // The flags for target and state stay set, so lifting the cut is enough to start again.
    EXPECT_EQ(Solver().m_weight, 0.0f);
    EXPECT_TRUE(Apply(0.1f).equals3(hkVector4f(0, 1, 0), 1e-6f));
    EXPECT_EQ(Solver().m_flags, CAnimTransformLookAtIk::AGENT | CAnimTransformLookAtIk::STATE);
    // Enabled again: it fades in, it does not snap.
    m_creature->SetLookAtSolverEnabled(0, true, CAnimTransformLookAtIk::CUT);
    Apply(0.5f);
    EXPECT_FLOAT_EQ(Solver().m_weight, 0.5f);
    // Cut together with the target flag: also at once.
    m_creature->SetLookAtSolverEnabled(0, false, CAnimTransformLookAtIk::AGENT | CAnimTransformLookAtIk::CUT);
    // The weight stood at 0.5. Clearing the target flag alone would have let it fade from there,
    // but the cut given in the same call takes it to 0 at once.
    EXPECT_EQ(Solver().m_weight, 0.0f);
    EXPECT_EQ(Solver().m_flags, CAnimTransformLookAtIk::STATE);
}

// --- Distance bands ---

TEST_F(BlendTreeCreatureController, NearTargetsAimFromTheEyeFartherFromTheBoneFarthestFadeOut)
{
    // The eye half a unit to the head's right; targets straight ahead of it.
    m_creature->SetLookAtSolverEyesPosition(0, Vec3(0.5f, 0.0f, 0.0f));
    struct SCase
    {
        float ahead;
        bool fromEye;
    };
    for (const SCase& c : {SCase{3.0f, true}, SCase{4.9f, true}, SCase{7.0f, false}, SCase{9.9f, false}})
    {
        SCOPED_TRACE(c.ahead);
        // The weight is put back so that each distance fades in by itself and a full weight left
        // by the case before cannot hide a band that fails to fade in.
        Solver().m_weight = 0.0f;
        Target(FromHead(0.5f, c.ahead, 0));
        FadeIn();
        // With the weight already at 1 a short frame shows the full turn, with nothing of the fade
        // left in it.
        const hkVector4f forward = Apply(0.1f);
        const hkVector4f expected = c.fromEye ? hkVector4f(0, 1, 0) : CreatureControlTestUnit(hkVector4f(0.5f, c.ahead, 0));
        EXPECT_TRUE(forward.equals3(expected, 1e-4f));
        // The stored eye is put back.
        EXPECT_TRUE(Solver().m_setup.m_eyePositionLS.equals3(hkVector4f(0.5f, 0, 0), 1e-6f));
    }

    // Beyond 10 units it fades out, though all flags are set...
    Target(FromHead(0.5f, 12.0f, 0));
    // The weight is still 1 from the last case, so half a second leaves 0.5 and the head holds
    // half of the small turn toward the far target.
    const hkVector4f fading = Apply(0.5f);
    EXPECT_FLOAT_EQ(Solver().m_weight, 0.5f);
    EXPECT_NEAR(CreatureControlTestAngle(fading, hkVector4f(0.5f, 12.0f, 0)),
                0.5f * CreatureControlTestAngle(hkVector4f(0, 1, 0), hkVector4f(0.5f, 12.0f, 0)), 1e-4f);
    Apply(0.5f);
    EXPECT_EQ(Solver().m_weight, 0.0f);
    // ...and once faded out it stays idle.
    EXPECT_TRUE(Apply(0.5f).equals3(hkVector4f(0, 1, 0), 1e-6f));
    EXPECT_EQ(Solver().m_weight, 0.0f);
    // The flags alone decide this, so a solver out of range still counts as active although its
    // weight is 0. That is why it needs no new call once the target is near again.
    EXPECT_TRUE(Solver().IsActive());
    // Back within range it fades in again.
    Target(FromHead(0.5f, 7.0f, 0));
    Apply(0.25f);
    EXPECT_FLOAT_EQ(Solver().m_weight, 0.25f);
}

TEST_F(BlendTreeCreatureController, WorldTargetIsTakenIntoTheEntitysModelSpace)
{
    // The entity gets its place in the world only in this test, and m_attached tells TearDown to
    // take it off again.
    m_entity->Attach(m_world.Get());
    m_attached = true;
    // An offset together with a quarter turn: a solver that left out either of them would aim
    // somewhere else.
    m_entity->SetLocalTransform(Vec3(10.0f, -4.0f, 2.0f), Quaternion(0.7071068f, 0.0f, 0.0f, 0.7071068f));
    const hkVector4f model = FromHead(1, 2, 0.5f);
    // The world point is made with the entity's own matrix, so the test checks the way back into
    // model space without repeating the conversion by hand.
    const Vec3 world = GTransformManager->GetWorldMatrix(m_entity->m_transformId).TransformPoint(HavokVectorToVec3(model));
    m_creature->SetLookAtSolverTarget(0, world);
    FadeIn();
    EXPECT_TRUE(Apply(0.1f).equals3(CreatureControlTestUnit(hkVector4f(1, 2, 0.5f)), 1e-4f));
}

// --- Limits ---

TEST_F(BlendTreeCreatureController, HeadNeverTurnsPastTheConeAboutTheNeck)
{
    m_creature->InitializeLookAtSolver(0, "Head", Vec3(0.0f, 0.0f, 0.0f), 30.0f * CreatureControlTestDeg);
    struct SCase
    {
        hkVector4f offset;
        float neckTurn; // degrees about z
    };
    // Only the fifth and sixth offsets have the neck turned, which moves the cone's axis from +y
    // to -x. {0, 3, 0} is then 90 degrees off and held at 30, while {-3, 0.2, 0} is about 3.8
    // degrees off and reached in full. With the neck straight, {3, 1, 0} is about 71.6 degrees off
    // and held at 30.
    const SCase cases[] = {
        {{3, 1, 0}, 0.0f},   {{-2, 0.5f, 1}, 0.0f}, {{0, -3, 0}, 0.0f},
        {{0, 1, 4}, 0.0f},   {{0, 3, 0}, 90.0f},    {{-3, 0.2f, 0}, 90.0f}, // the neck turned left: the cone follows
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.offset(0) << ", " << c.offset(1) << ", " << c.offset(2) << " neck "
                                        << c.neckTurn);
        // PROPAGATE makes the neck's children follow, so the head may move with it. The target is
        // therefore set further down, measured from the head's new position. The rotation is
        // assigned, not added, so the cases do not build on each other.
        hkQsTransformf& neck = Skeleton()->GetPose()->accessBoneModelSpace(m_neck, hkaPose::PROPAGATE);
        neck.m_rotation.setAxisAngle(hkVector4f(0, 0, 1), c.neckTurn * CreatureControlTestDeg);
        hkVector4f axis;
        axis.setRotatedDir(neck.m_rotation, hkVector4f(0, 1, 0));

        Solver().m_weight = 0.0f;
        Target(FromHead(c.offset(0), c.offset(1), c.offset(2)));
        FadeIn();
        const hkVector4f forward = Apply(0.1f);
        // The axis is taken from the neck's present rotation at each application and not once at
        // the start, which is what lets the cone follow the neck.
        EXPECT_TRUE(Solver().m_setup.m_limitAxisMS.equals3(axis, 1e-5f));
        const float toTarget = CreatureControlTestAngle(c.offset, axis);
        // Only the angle to the axis is compared, as for a target straight behind, like {0, -3,
        // 0}, several directions on the cone's edge are equally near.
        EXPECT_NEAR(CreatureControlTestAngle(forward, axis), std::min(toTarget, 30.0f * CreatureControlTestDeg),
                    1e-4f);
    }
}

TEST_F(BlendTreeCreatureController, RangeLimitsHoldTheSideAndHeightAboutTheNecksUp)
{
    // 45 degrees to the right, then 45 up: first within the cone only, then
    // within the range angles (10 left, 20 right, 5 up, 15 down).
    Target(FromHead(2, 2, 0));
    FadeIn();
    EXPECT_NEAR(CreatureControlTestAngle(Apply(0.1f), hkVector4f(0, 1, 0)), 45.0f * CreatureControlTestDeg, 1e-4f);

    // The angles come in the order left, right, up, down. All four differ, so two that were
    // swapped would show up below.
    m_creature->SetLookAtSolverLimits(0, 10.0f * CreatureControlTestDeg, 20.0f * CreatureControlTestDeg,
                                      5.0f * CreatureControlTestDeg, 15.0f * CreatureControlTestDeg);
    EXPECT_TRUE(Solver().m_limitsGiven);
    hkVector4f forward = Apply(0.1f);
    EXPECT_TRUE(Solver().m_rangeLimits.m_upAxisMS.equals3(hkVector4f(0, 0, 1), 1e-5f));
    // atan2(x, y) measures the turn from +y toward the right. The target asks for 45 degrees and
    // the right limit holds it at 20; z stays 0 because the target is level with the head.
    EXPECT_NEAR(std::atan2(forward(0), forward(1)), 20.0f * CreatureControlTestDeg, 1e-4f);
    EXPECT_NEAR(forward(2), 0.0f, 1e-5f);

    Target(FromHead(-2, 2, 0));
    forward = Apply(0.1f);
    EXPECT_NEAR(std::atan2(-forward(0), forward(1)), 10.0f * CreatureControlTestDeg, 1e-4f);

    Target(FromHead(0, 2, 2));
    forward = Apply(0.1f);
    // For a unit vector asin(z) is the height above the level. 45 degrees up is held at 5, and the
    // target below is held at 15 down, hence the negative value.
    EXPECT_NEAR(std::asin(forward(2)), 5.0f * CreatureControlTestDeg, 1e-4f);
    Target(FromHead(0, 2, -2));
    forward = Apply(0.1f);
    EXPECT_NEAR(std::asin(forward(2)), -15.0f * CreatureControlTestDeg, 1e-4f);
}

// --- Registration and the one solver ---

TEST_F(BlendTreeCreatureController, InitializingRegistersOnTheBoneWithItsParent)
{
    CAnimAnimatedSkeleton& skeleton = *Skeleton();
    ASSERT_NE(skeleton.ProceduralTransformGet(unsigned(m_head)), nullptr);
    // The skeleton points at the solver inside the controller and has no copy of it, so the entry
    // must go no later than the controller does.
    EXPECT_EQ(skeleton.ProceduralTransformGet(unsigned(m_head))->m_procedure, &Solver());
    EXPECT_EQ(Solver().m_parentBone, m_neck);
    EXPECT_FLOAT_EQ(Solver().m_setup.m_limitAngle, 80.0f * CreatureControlTestDeg);
    const unsigned count = skeleton.GetProceduralTransformCount();

    // A bone the skeleton lacks: nothing changes.
    m_creature->InitializeLookAtSolver(0, "Tail", Vec3(1.0f, 2.0f, 3.0f), 0.5f);
    // The call passed an eye and a cone that differ from SetUp's, so the checks show that the bone
    // is looked up before anything is stored.
    EXPECT_EQ(skeleton.GetProceduralTransformCount(), count);
    EXPECT_EQ(skeleton.ProceduralTransformGet(unsigned(m_head))->m_procedure, &Solver());
    EXPECT_EQ(Solver().m_parentBone, m_neck);
    EXPECT_FLOAT_EQ(Solver().m_setup.m_limitAngle, 80.0f * CreatureControlTestDeg);
    EXPECT_TRUE(Solver().m_setup.m_eyePositionLS.equals3(hkVector4f(0, 0, 0), 1e-6f));

    // Another bone moves it; a root bone is its own parent.
    m_creature->InitializeLookAtSolver(0, "Root", Vec3(1.0f, 2.0f, 3.0f), 0.5f);
    // The count stays the same because the entry is moved: it leaves the head and appears on bone
    // 0.
    EXPECT_EQ(skeleton.GetProceduralTransformCount(), count);
    EXPECT_EQ(skeleton.ProceduralTransformGet(unsigned(m_head)), nullptr);
    ASSERT_NE(skeleton.ProceduralTransformGet(0), nullptr);
    EXPECT_EQ(skeleton.ProceduralTransformGet(0)->m_procedure, &Solver());
    EXPECT_EQ(Solver().m_parentBone, 0);
    EXPECT_TRUE(Solver().m_setup.m_eyePositionLS.equals3(hkVector4f(1, 2, 3), 1e-6f));

    // The controller takes it off the skeleton when it goes.
    m_controller.reset();
    m_creature = nullptr;
    EXPECT_EQ(skeleton.GetProceduralTransformCount(), count - 1);
}

TEST_F(BlendTreeCreatureController, SolverIndexesOtherThanZeroAreLoggedAndIgnored)
{
    Target(FromHead(1, 2, 0));
    Solver().m_weight = 0.5f;
    // The saved bytes serve as a snapshot of target, weight, rate, parent, flags and the mark for
    // given limits. The eye and the cone are not among them and are compared separately below.
    const CreatureControlTestBytes before = CreatureControlTestSave(*m_creature);
    const unsigned count = Skeleton()->GetProceduralTransformCount();
    for (int index : {1, -1, 7})
    {
        SCOPED_TRACE(index);
        CScopedRecordingLog log;
        m_creature->InitializeLookAtSolver(index, "Neck", Vec3(1.0f, 0.0f, 0.0f), 0.2f);
        m_creature->SetLookAtSolverLimits(index, 0.1f, 0.1f, 0.1f, 0.1f);
        m_creature->SetLookAtSolverEyesPosition(index, Vec3(0.0f, 3.0f, 0.0f));
        m_creature->SetLookAtSolverTarget(index, Vec3(9.0f, 9.0f, 9.0f));
        m_creature->SetLookAtSolverEnabled(index, false, CAnimTransformLookAtIk::ALL);
        // One warning from each of the five setters, counted afresh for each index since the log
        // is made inside the loop.
        EXPECT_EQ(log.Texts(LOG_WARNING).size(), 5u);
        EXPECT_EQ(CreatureControlTestSave(*m_creature), before);
        EXPECT_EQ(Skeleton()->GetProceduralTransformCount(), count);
        EXPECT_EQ(Skeleton()->ProceduralTransformGet(unsigned(m_head))->m_procedure, &Solver());
        EXPECT_FALSE(Solver().m_limitsGiven);
        EXPECT_TRUE(Solver().m_setup.m_eyePositionLS.equals3(hkVector4f(0, 0, 0), 1e-6f));
        EXPECT_FLOAT_EQ(Solver().m_setup.m_limitAngle, 80.0f * CreatureControlTestDeg);
    }
}

// --- Saved chunk ---

TEST_F(BlendTreeCreatureController, SavedChunkRoundTripsTheSolver)
{
    // These numbers, like the weight and rate below, are exact in binary, so the loaded values can
    // be compared without a tolerance.
    m_creature->SetLookAtSolverTarget(0, Vec3(1.5f, -2.0f, 3.25f));
    m_creature->SetLookAtSolverLimits(0, 0.1f, 0.2f, 0.3f, 0.4f);
    m_creature->SetLookAtSolverEnabled(0, false, CAnimTransformLookAtIk::STATE);
    Solver().m_weight = 0.625f;
    Solver().m_weightRate = 2.5f;
    // The number need not be a bone of the skeleton, as the solver is not applied in this test.
    Solver().m_parentBone = 0x0102; // both bytes of the u16
    const CreatureControlTestBytes bytes = CreatureControlTestSave(*m_creature);
    ASSERT_GT(bytes.size(), CreatureChunkEnd);
    // The length word is 40, and at byte 40 the next marker must stand. Together they show that
    // the solver fills its chunk exactly and that the base state starts right after it.
    EXPECT_EQ(CreatureControlTestWord(bytes, 4), CreatureChunkEnd);
    EXPECT_EQ(CreatureControlTestWord(bytes, CreatureChunkCount), 1u);
    EXPECT_EQ(CreatureControlTestWord(bytes, CreatureChunkEnd), BinarySerialization::ChunkMarker);

    // Changed after the save, solver and set; the load brings both back.
    m_creature->SetLookAtSolverTarget(0, Vec3(0.0f, 0.0f, 0.0f));
    m_creature->SetLookAtSolverEnabled(0, false, CAnimTransformLookAtIk::ALL);
    Solver().m_weight = 0.0f;
    Solver().m_weightRate = 1.0f;
    Solver().m_parentBone = 3;
    Solver().m_limitsGiven = false;
    ASSERT_TRUE(m_creature->SetAnimationSet("Combat"));
    CScopedRecordingLog log;
    CreatureControlTestLoad(*m_creature, bytes);
    const CAnimTransformLookAtIk& solver = Solver();
    EXPECT_TRUE(solver.m_target.equals4(hkVector4f(1.5f, -2.0f, 3.25f, 0.0f), 0.0f));
    EXPECT_EQ(solver.m_weight, 0.625f);
    EXPECT_EQ(solver.m_weightRate, 2.5f);
    EXPECT_EQ(solver.m_parentBone, 0x0102);
    EXPECT_EQ(solver.m_flags, CAnimTransformLookAtIk::AGENT | CAnimTransformLookAtIk::CUT);
    EXPECT_TRUE(solver.m_limitsGiven);
    EXPECT_EQ(std::string(m_creature->GetCurrentAnimationSet().c_str()), "Default");
    // Saving again gives the same bytes, which also covers whatever the base state holds beyond
    // the current set.
    EXPECT_EQ(CreatureControlTestSave(*m_creature), bytes);
    EXPECT_TRUE(log.Texts(LOG_WARNING).empty());
}

TEST_F(BlendTreeCreatureController, SavedSolverCountOtherThanOneRestoresAtMostOne)
{
    m_creature->SetLookAtSolverTarget(0, Vec3(1.0f, 2.0f, 3.0f));
    Solver().m_weight = 0.75f;
    const CreatureControlTestBytes saved = CreatureControlTestSave(*m_creature);
    // The saved state is cut into the 28 bytes of the solver and the base state, which the cases
    // put together again with other counts.
    const CreatureControlTestBytes solver(saved.begin() + CreatureChunkSolver, saved.begin() + CreatureChunkEnd);
    const CreatureControlTestBytes base(saved.begin() + CreatureChunkEnd, saved.end());
    // A second solver that would give other values.
    CreatureControlTestBytes other = solver;
    const float otherWeight = 0.125f;
    // Byte 16 of a solver is its weight, right after the target. 0.125 in the result would mean
    // that the second solver had overwritten the first.
    std::memcpy(other.data() + 16, &otherWeight, 4);

    struct SCase
    {
        uint32_t count;
        CreatureControlTestBytes solvers;
        float weight; // restored
    };
    CreatureControlTestBytes two = solver;
    two.insert(two.end(), other.begin(), other.end());
    // With a count of 0 the solver is left alone even if its bytes are there. With 2 or 5 the
    // first one is taken and the others are skipped, though 5 promises more than the chunk holds,
    // and no warning is logged.
    for (const SCase& c : {SCase{0, {}, 0.0f}, SCase{0, solver, 0.0f}, SCase{2, two, 0.75f}, SCase{5, two, 0.75f}})
    {
        SCOPED_TRACE(c.count);
        Solver().m_weight = 0.0f;
        // The saved state was in "Default", so the set is changed first; otherwise finding
        // "Default" after the load would prove nothing.
        ASSERT_TRUE(m_creature->SetAnimationSet("Combat"));
        CScopedRecordingLog log;
        CreatureControlTestLoad(*m_creature, CreatureControlTestChunk(c.count, c.solvers, base));
        EXPECT_EQ(Solver().m_weight, c.weight);
        // The base state after the chunk is read all the same.
        EXPECT_EQ(std::string(m_creature->GetCurrentAnimationSet().c_str()), "Default");
        EXPECT_TRUE(log.Texts(LOG_WARNING).empty());
    }
}

TEST_F(BlendTreeCreatureController, CutChunkRestoresWhatItHoldsAndKeepsTheRest)
{
    m_creature->SetLookAtSolverTarget(0, Vec3(1.0f, 2.0f, 3.0f));
    Solver().m_weight = 0.75f;
    Solver().m_weightRate = 3.0f;
    const CreatureControlTestBytes saved = CreatureControlTestSave(*m_creature);
    const CreatureControlTestBytes base(saved.begin() + CreatureChunkEnd, saved.end());
    // Target and weight only, and half of the rate.
    const CreatureControlTestBytes cut(saved.begin() + CreatureChunkSolver, saved.begin() + CreatureChunkSolver + 22);

    m_creature->SetLookAtSolverTarget(0, Vec3(0.0f, 0.0f, 0.0f));
    Solver().m_weight = 0.0f;
    Solver().m_weightRate = 1.0f;
    Solver().m_flags = CAnimTransformLookAtIk::CUT;
    CScopedRecordingLog log;
    // The count says one solver, but of its 28 bytes only 22 are there: 16 of target, 4 of weight
    // and 2 of the 4 of the rate. The chunk's length is 34, so reading the rate runs into its end.
    CreatureControlTestLoad(*m_creature, CreatureControlTestChunk(1, cut, base));
    const CAnimTransformLookAtIk& solver = Solver();
    EXPECT_TRUE(solver.m_target.equals3(hkVector4f(1, 2, 3), 0.0f));
    EXPECT_EQ(solver.m_weight, 0.75f);
    // The half-read rate is not taken, neither as the saved 3.0 nor in part. The flags and the
    // parent behind it keep what they had before the load as well.
    EXPECT_EQ(solver.m_weightRate, 1.0f);
    EXPECT_EQ(solver.m_flags, CAnimTransformLookAtIk::CUT);
    EXPECT_EQ(solver.m_parentBone, m_neck);
    const std::vector<std::string> warnings = log.Texts(LOG_WARNING);
    EXPECT_NE(std::find(warnings.begin(), warnings.end(),
                        "Invalid chunk read operation while deserializing animation state!\n"),
              warnings.end());
}

// --- Over the creature's tree ---

TEST_F(BlendTreeCreatureController, AnimationSetsSwitchThroughAnimSets)
{
    EXPECT_EQ(m_creature->AsCreatureBlendTreeController(), m_creature);
    ASSERT_NE(m_creature->GetRootFSM(), nullptr);
    ASSERT_NE(m_creature->GetAnimationSetFSM(), nullptr);
    EXPECT_EQ(m_creature->GetRootFSM(), Machine("Root"));
    EXPECT_EQ(m_creature->GetAnimationSetFSM(), Machine("AnimSets"));
    EXPECT_EQ(std::string(m_creature->GetCurrentAnimationSet().c_str()), "Default");

    EXPECT_TRUE(m_creature->SetAnimationSet("Combat"));
    EXPECT_EQ(std::string(m_creature->GetCurrentAnimationSet().c_str()), "Combat");
    // 0.3 s is longer than the quarter second a set switch takes, so the new set has its full
    // weight.
    Tick(0.3f);
    EXPECT_FLOAT_EQ(StateWeight("AnimSets", "Combat"), 1.0f);

    // No set of that name: the event waits as the pending one.
    EXPECT_FALSE(m_creature->SetAnimationSet("Flying"));
    EXPECT_EQ(std::string(m_creature->GetCurrentAnimationSet().c_str()), "Combat");
    EXPECT_EQ(m_creature->GetAnimationSetFSM()->GetForcedEvent(),
              CBlendTreeEvent(CBlendTreeEvent::SET_ANIMSET, String("Flying")));
}

TEST_F(BlendTreeCreatureController, TranspositionOfRootAndCurrentSetAnimationsOnly)
{
    struct SCase
    {
        const char* name;
        bool inDefault;
        bool inCombat;
        float forward;
    };
    const SCase cases[] = {
        {"Hit", true, true, -0.2f},    // common, in "Root"
        {"Attack", true, false, 0.5f}, // the "Default" set's
        {"Roar", true, false, 0.0f},
        {"Shoot", false, true, 0.0f},  // the "Combat" set's
        {"Nothing", false, false, 0},
    };
    for (const char* set : {"Default", "Combat"})
    {
        m_creature->SetAnimationSet(set);
        for (const SCase& c : cases)
        {
            SCOPED_TRACE(testing::Message() << set << ": " << c.name);
            // The sevens are a mark: when the animation is not found, the vector has to come back
            // as it was given.
            Vec3 translation(7.0f, 7.0f, 7.0f);
            const bool expected = std::string(set) == "Default" ? c.inDefault : c.inCombat;
            // Finding an animation and moving by it are separate: "Roar" and "Shoot" are found in
            // their sets and report a translation of zero.
            EXPECT_EQ(m_creature->GetAnimationTransposition(c.name, translation), expected);
            if (!expected)
            {
                EXPECT_EQ(translation.x, 7.0f);
                continue;
            }
            EXPECT_NEAR(translation.x, 0.0f, 1e-5f);
            EXPECT_NEAR(translation.y, c.forward, 1e-4f);
            EXPECT_NEAR(translation.z, 0.0f, 1e-5f);
        }
    }
}

TEST_F(BlendTreeCreatureController, StateWithLookAtDisabledFadesTheLookAtOut)
{
    Target(FromHead(2, 2, 0));
    FadeIn();
    ASSERT_TRUE(m_creature->PlayAnimation("Attack"));
    // Entering "Attack" takes away the STATE flag alone, so the look-at fades out over time as it
    // would after a direct call and does not snap back.
    EXPECT_EQ(Solver().m_flags & CAnimTransformLookAtIk::STATE, 0);
    Apply(0.5f);
    EXPECT_FLOAT_EQ(Solver().m_weight, 0.5f);
    // A state that allows looking gives the flag back.
    EXPECT_TRUE(m_creature->StopAnimation("Attack"));
    EXPECT_EQ(CurrentState("Default"), "Default");
    EXPECT_TRUE(Solver().IsActive());
    Apply(0.25f);
    // The fade turns round where it stood: 0.5 plus a quarter second gives 0.75, with no restart
    // from 0.
    EXPECT_FLOAT_EQ(Solver().m_weight, 0.75f);
}

TEST_F(BlendTreeCreatureController, SkeletonSampleTurnsTheHeadAtTheTarget)
{
    // Through the skeleton's own sampling: a second of frames turns the
    // sampled head fully toward the target.
    const hkVector4f target = FromHead(1.5f, 2, 0.5f);
    Target(target);
    // Twelve ticks of 0.1 s make 1.2 s, enough for the one-second fade even with rounding in the
    // sums.
    for (int frame = 0; frame < 12; ++frame)
    {
        Tick(0.1f);
        Skeleton()->Sample(m_entity.get(), false);
    }
    EXPECT_EQ(Solver().m_weight, 1.0f);
    const hkQsTransformf& head = Skeleton()->GetPose()->getBoneModelSpace(m_head);
    // The wanted direction is measured from where the sampled head is now, since the animation may
    // have moved it after the target was chosen.
    hkVector4f toTarget = target;
    toTarget.sub(head.m_translation);
    const hkVector4f forward = CreatureControlTestForward(head);
    EXPECT_TRUE(forward.equals3(CreatureControlTestUnit(toTarget), 1e-4f));
}
} // namespace
