// The node tree of an animated skeleton: own weights (fixed, master,
// remapped), propagation from the root (inactive subtrees skipped), select
// cross-fades, override masks and balance with the root-motion scale, and
// what inner nodes forward to their children.
#include "engine/animation/AnimNode.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "tests/engine/animation/BlendTreeControllerRecorder.h"
#include "engine/resource/ResourceManagers.h"
#include "tests/engine/animation/AnimationTestSupport.h"
#include "tests/engine/resource/ResourceTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A leaf that records what reaches it.
class CProbeNode : public CAnimNode
{
public:
    // The skeleton must be a real one here: UpdateRecursive asks it for the bone count, so unlike
    // the blend built on a null skeleton further down, a probe cannot do without it once weights
    // reach it.
    explicit CProbeNode(CAnimAnimatedSkeleton* skeleton)
        : CAnimNode(skeleton)
    {
    }

    // Keeps the incoming weight apart from the product with the probe's own weight, so a test can
    // read exactly what the parent handed down. The third argument is ignored.
    void UpdateRecursive(float weight, const float* boneWeights, float*) override
    {
        ++m_visits;
        m_received = weight;
        m_computedWeight = weight * GetWeight();
        // Copied rather than kept as a pointer, so a test can compare the values after the update
        // has returned. The array must hold one weight for each bone of the skeleton.
        m_boneWeights.assign(boneWeights, boneWeights + m_skeleton->GetBoneCount());
    }
    void OnDeactivation() override
    {
        // Counted before the base handler runs, which still gets its turn, so the probe goes
        // through ordinary deactivation as well.
        ++m_deactivations;
        CAnimNode::OnDeactivation();
    }
    void SetSpeed(float speed) override { m_speed = speed; }
    float GetSpeed() const override { return m_speed; }
    // Stored apart from m_speed, so a test can tell whether a parent called SetSpeed or the
    // recursive override.
    void RecursiveOverrideSpeed(float speed) override { m_overrideSpeed = speed; }
    void SetProgress(float seconds) override { m_progress = seconds; }
    float GetProgress() const override { return m_progress; }

    int m_visits = 0;
    int m_deactivations = 0;
    // Starts below zero because the tests hand down weights of 0 and above: -1 means never
    // reached, while 0 means reached with no weight.
    float m_received = -1.0f;
    std::vector<float> m_boneWeights;
    float m_speed = 0.0f;
    float m_overrideSpeed = 0.0f;
    float m_progress = 0.0f;
};

// Bones "Spine1" (root), "Spine" below it, "Head" below that.
class AnimNode : public CResourceTest
{
protected:
    // The order matters: the skeleton file has to be registered before the skeleton is built from
    // it. The skeleton names it without the extension. The bone count is asserted because the
    // tests below compare masks and weights for exactly three bones.
    void SetUp() override
    {
        CResourceTest::SetUp();
        AddFile("data\\spine.hkt",
                AnimationTest::SkeletonFile(
                    "Spine", {{"Spine1", -1, {0, 0, 0}}, {"Spine", 0, {0, 0, 1}}, {"Head", 1, {0, 0, 1}}}));
        m_skeleton = new CAnimAnimatedSkeleton(String("data\\spine"));
        ASSERT_EQ(m_skeleton->GetBoneCount(), 3);
        // The tree counts as active only with a controller attached, so the tests that tick the
        // tree rely on this line; InactiveRootTicksNothing builds a skeleton without it.
        m_skeleton->SetBlendTreeController(m_controller.Controller());
    }
    // Undoes SetUp in reverse: the skeleton goes first, then the resource manager, then the base
    // fixture. Deleting is harmless if SetUp stopped early, since m_skeleton starts as null.
    void TearDown() override
    {
        delete m_skeleton;
        GHavokRes.Shutdown();
        CResourceTest::TearDown();
    }

    // A member of the fixture, so it outlives the skeleton that was given its controller: TearDown
    // deletes the skeleton before members are destroyed.
    CBlendTreeControllerRecorder m_controller;
    CAnimAnimatedSkeleton* m_skeleton = nullptr;
};
} // namespace

TEST_F(AnimNode, OwnWeightFollowsItsModeAndRemap)
{
    struct SCase
    {
        const char* what;
        int mode; // 1 master, 2 three points, 3 four points
        // Rows with fewer than four values leave the rest at 0; the branches below pass on only as
        // many points as the mode takes.
        float p[4];
        float master;
        float expected;
    };
    // Three points make a triangle: with 0, 5, 10 a master of 2.5 gives 2.5 / 5 = 0.5 and 7.5
    // gives (10 - 7.5) / 5 = 0.5. Four points make a plateau of 1 between P2 and P3. Two equal
    // points leave no ramp to divide by, so the weight steps: with P1 = P2 = 2 it is 0 at 1 and
    // already 1 at 2.
    const SCase cases[] = {
        {"three points at 0", 2, {0, 5, 10}, 0.0f, 0.0f},
        {"three points rising", 2, {0, 5, 10}, 2.5f, 0.5f},
        {"three points top", 2, {0, 5, 10}, 5.0f, 1.0f},
        {"three points falling", 2, {0, 5, 10}, 7.5f, 0.5f},
        {"three points end", 2, {0, 5, 10}, 10.0f, 0.0f},
        {"P1 = P2 below", 3, {2, 2, 5, 8}, 1.0f, 0.0f},
        {"P1 = P2 at P1", 3, {2, 2, 5, 8}, 2.0f, 1.0f},
        {"P1 = P2 up to P3", 3, {2, 2, 5, 8}, 5.0f, 1.0f},
        {"P3 = P4 past P3", 3, {0, 1, 4, 4}, 4.5f, 0.0f},
        {"beyond P4 clamps", 3, {0, 1, 2, 3}, 9.0f, 0.0f},
        {"plain master", 1, {}, 0.3f, 0.3f},
    };
    m_skeleton->SetBlendTreeMasterWeightsCount(1);
    for (const SCase& c : cases)
    {
        // A fresh node for each row, so no mode or point carries over from the row before.
        CAnimNodeBlend* node = new CAnimNodeBlend(m_skeleton);
        if (c.mode == 1)
            node->SetMasterWeight(0);
        else if (c.mode == 2)
            node->SetMasterWeightRemapped(0, c.p[0], c.p[1], c.p[2]);
        else
            node->SetMasterWeightRemapped2(0, c.p[0], c.p[1], c.p[2], c.p[3]);
        // Set after the node was configured: GetWeight has to look the master up on the skeleton
        // when asked, not when the mode is chosen.
        m_skeleton->SetBlendTreeMasterWeight(0, c.master);
        EXPECT_NEAR(node->GetWeight(), c.expected, 1e-6f) << c.what;
        EXPECT_EQ(node->GetMasterWeightIndex(), 0) << c.what;
    }

    // A fixed weight, and a master index past the skeleton's weights.
    CAnimNodeBlend* fixed = new CAnimNodeBlend(m_skeleton);
    EXPECT_EQ(fixed->GetWeight(), 1.0f);
    EXPECT_EQ(fixed->GetMasterWeightIndex(), -1);
    fixed->SetWeight(0.25f);
    EXPECT_EQ(fixed->GetWeight(), 0.25f);
    // The skeleton has one master weight, so index 7 has no value behind it. The node then answers
    // 0, not the fixed 0.25 it held before nor the default of 1.
    fixed->SetMasterWeight(7);
    EXPECT_EQ(fixed->GetWeight(), 0.0f);
}

TEST_F(AnimNode, RemapPointsAreClampedAndTruncatedWithWarnings)
{
    CAnimNodeBlend node(nullptr);
    // Each point meets a different rule: -200 is clamped to -127, 0.5 is cut to 0, 3 is whole and
    // in range and passes silently, 300 is clamped to 127. That makes three warnings for four
    // points, logged in the order of the points. No skeleton is needed to store them.
    node.SetMasterWeightRemapped2(2, -200.0f, 0.5f, 3.0f, 300.0f);
    const SAnimNodeWeight& weight = node.GetWeightSettings();
    EXPECT_EQ(weight.m_mode, SAnimNodeWeight::MODE_MASTER_REMAPPED2);
    EXPECT_EQ(std::vector<int>(weight.m_remap, weight.m_remap + 4), (std::vector<int>{-127, 0, 3, 127}));
    EXPECT_EQ(Logged(LOG_WARNING),
              (std::vector<std::string>{"Master weight remap value out of range, clamping to -127!",
                                        "Master weight remap value should be integer, casting!",
                                        "Master weight remap value out of range, clamping to 127!"}));
}

TEST_F(AnimNode, PropagationWeighsChildrenAndSkipsInactiveSubtrees)
{
    // The tree is blend over inner and other, inner over below, below over leaf. The extra level
    // between inner and leaf is what lets the test see a subtree being skipped.
    auto* blend = new CAnimNodeBlend(m_skeleton);
    auto* inner = new CAnimNodeBlend(m_skeleton);
    auto* below = new CAnimNodeBlend(m_skeleton);
    auto* leaf = new CProbeNode(m_skeleton);
    auto* other = new CProbeNode(m_skeleton);
    blend->AddChild(inner);
    blend->AddChild(other);
    inner->AddChild(below);
    below->AddChild(leaf);
    m_skeleton->SetBlendTreeMasterWeightsCount(1);
    inner->SetMasterWeight(0);
    blend->SetWeight(0.5f);
    m_skeleton->SetBlendTreeMasterWeight(0, 0.4f);
    // Setting the root already propagates once, without a tick, so the weights have to be in place
    // before it. The leaf gets 0.5 * 0.4 = 0.2, while its cousin gets 0.5, untouched by inner's
    // weight.
    m_skeleton->SetBlendTreeRoot(blend);
    EXPECT_TRUE(m_skeleton->IsBlendTreeActive());
    EXPECT_NEAR(leaf->m_received, 0.2f, 1e-6f);
    EXPECT_NEAR(other->m_received, 0.5f, 1e-6f);
    // No override node sits in this tree, so each bone arrives at full weight; the node weights
    // travel separately from the bone weights.
    EXPECT_EQ(leaf->m_boneWeights, (std::vector<float>{1.0f, 1.0f, 1.0f}));

    // The inner blend's own weight falls to 0: the blend below it passes
    // that on once, then is no longer visited (nor its leaf) while the
    // sibling still is.
    m_skeleton->SetBlendTreeMasterWeight(0, 0.0f);
    for (int tick = 0; tick < 3; ++tick)
        m_skeleton->Tick(0.1f);
    // One visit from setting the root and one from the first tick, which delivers the 0. The
    // second and third ticks stop above the leaf.
    EXPECT_EQ(leaf->m_visits, 2);
    EXPECT_EQ(leaf->m_received, 0.0f);
    EXPECT_EQ(below->GetComputedWeight(), 0.0f);
    // One visit from setting the root plus three ticks.
    EXPECT_EQ(other->m_visits, 4);
    // The length of the latest tick, not the 0.3 that the three add up to.
    EXPECT_FLOAT_EQ(m_skeleton->GetLastTimeStep(), 0.1f);

    // Switching the tree off deactivates every node below the root.
    m_skeleton->SetBlendTreeActive(false);
    EXPECT_FALSE(m_skeleton->IsBlendTreeActive());
    // The count runs over the whole test, so losing its weight earlier and being switched off now
    // add up to a single deactivation for the leaf.
    EXPECT_EQ(leaf->m_deactivations, 1);
    EXPECT_EQ(other->m_deactivations, 1);
    EXPECT_EQ(blend->GetComputedWeight(), 0.0f);
}

TEST_F(AnimNode, InactiveRootTicksNothing)
{
    // This select is never made the root, so the tick has no tree to run and the one-second fade
    // requested below stays at progress 0.
    auto* select = new CAnimNodeSelect(m_skeleton);
    select->AddChild(new CProbeNode(m_skeleton));
    select->AddChild(new CProbeNode(m_skeleton));
    select->Switch(1, 1.0f);
    m_skeleton->Tick(0.5f);
    EXPECT_EQ(select->GetEntry(1).m_blendProgress, 0.0f);
    EXPECT_EQ(m_skeleton->GetLastTimeStep(), 0.0f);

    // Without a controller the tree is never active, even with a root set.
    CAnimAnimatedSkeleton alone{String("data\\spine")};
    alone.SetBlendTreeRoot(new CAnimNodeBlend(&alone));
    EXPECT_FALSE(alone.IsBlendTreeActive());
}

TEST_F(AnimNode, SelectCrossFadesWithSmoothstep)
{
    auto* select = new CAnimNodeSelect(m_skeleton);
    CProbeNode* children[3];
    for (CProbeNode*& child : children)
    {
        child = new CProbeNode(m_skeleton);
        select->AddChild(child);
    }
    // Reads the entries anew at each call, so the same lambda serves before and after each switch
    // or tick.
    auto weights = [&]
    {
        std::vector<float> current;
        for (unsigned i = 0; i < 3; ++i)
            current.push_back(select->GetEntry(i).m_currentWeight);
        return current;
    };
    // Walks the length of the first list, so the second must be at least as long; here both hold
    // three weights.
    auto near = [](const std::vector<float>& a, const std::vector<float>& b)
    {
        for (size_t i = 0; i < a.size(); ++i)
            if (std::fabs(a[i] - b[i]) > 1e-5f)
                return false;
        return true;
    };
    // A duration of 0 takes effect inside Switch itself: the weights are right before any tick,
    // and even before the select is the root.
    select->Switch(0, 0.0f);
    EXPECT_EQ(weights(), (std::vector<float>{1, 0, 0}));
    m_skeleton->SetBlendTreeRoot(select);

    select->Switch(1, 0.5f);
    EXPECT_EQ(select->GetCurrentChildIndex(), 1u);
    // Two ticks reach 0.25 of 0.5 seconds, so progress is 0.5 and smoothstep gives 3 * 0.25 - 2 *
    // 0.125 = 0.5. Splitting the time matters: the first tick gives 0.15625, and blending on from
    // that value instead of from the weights at the start of the fade would overshoot 0.5.
    m_skeleton->Tick(0.125f);
    m_skeleton->Tick(0.125f);
    EXPECT_TRUE(near(weights(), {0.5f, 0.5f, 0.0f}));
    EXPECT_NEAR(children[1]->m_received, 0.5f, 1e-5f);
    m_skeleton->Tick(0.25f);
    EXPECT_TRUE(near(weights(), {0.0f, 1.0f, 0.0f}));
    EXPECT_EQ(select->GetEntry(1).m_blendProgress, 1.0f);
    EXPECT_EQ(select->GetDescription(), String("Select ( weight: 1.00, target: 1 )"));

    select->Switch(2, 0.0f);
    EXPECT_EQ(weights(), (std::vector<float>{0, 0, 1}));

    // One entry alone, and an index past the entries, which shows none.
    select->BlendNodeWeight(0, 0.6f, 0.0f);
    EXPECT_EQ(weights(), (std::vector<float>{0.6f, 0, 1}));
    // The index is accepted and returned as given, without a warning. As no child is current,
    // GetProgress has nobody to ask and answers 0.
    EXPECT_EQ(select->Switch(3, 0.0f), 3u);
    EXPECT_EQ(select->GetCurrentChildIndex(), 3u);
    EXPECT_EQ(weights(), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ(select->GetProgress(), 0.0f);
    EXPECT_TRUE(Logged(LOG_WARNING).empty());

    // Deactivation settles a fade where it was heading.
    select->Switch(0, 1.0f);
    m_skeleton->Tick(0.25f);
    select->OnDeactivation();
    EXPECT_EQ(weights(), (std::vector<float>{1, 0, 0}));
    EXPECT_EQ(children[2]->m_deactivations, 1);
}

TEST_F(AnimNode, OverrideSplitsBoneWeightsAndAddsToRootMotionScale)
{
    auto* input = new CProbeNode(m_skeleton);
    auto* over = new CProbeNode(m_skeleton);
    auto* node = new CAnimNodeOverride(m_skeleton, input, over);
    // The mask becomes 1, 0, 0.5. At the starting balance of 1 the override side gets the mask
    // itself and the input side what is left of 1: 0, 1, 0.5. The node's own weight of 0.8 goes
    // into the propagated weight, not into the bone weights.
    node->OverrideBone("Spine1", 1.0f);
    node->OverrideBone("Head", 0.5f);
    node->SetWeight(0.8f);
    m_skeleton->SetBlendTreeRoot(node);
    EXPECT_EQ(input->m_boneWeights, (std::vector<float>{0.0f, 1.0f, 0.5f}));
    EXPECT_EQ(over->m_boneWeights, (std::vector<float>{1.0f, 0.0f, 0.5f}));
    EXPECT_NEAR(over->m_received, 0.8f, 1e-6f);
    // Bone 0 fully overridden at balance 1: nothing added.
    EXPECT_EQ(m_skeleton->GetRootMotionScale(), 1.0f);

    // Balance 0 at once: the override subtree gets weight 0, the input all
    // of bone 0, and the scale grows by the override's weight.
    node->SetBalance(0.0f, 0.0f);
    // The new balance is set at once, but the children and the root-motion scale learn of it only
    // through the next propagation. The scale becomes 1 + 0.8 = 1.8.
    m_skeleton->Tick(0.1f);
    EXPECT_EQ(over->m_received, 0.0f);
    EXPECT_EQ(input->m_boneWeights, (std::vector<float>{1.0f, 1.0f, 1.0f}));
    EXPECT_NEAR(m_skeleton->GetRootMotionScale(), 1.8f, 1e-6f);

    // A timed balance moves at its rate and stops on the target.
    node->SetBalance(1.0f, 0.5f);
    m_skeleton->Tick(0.25f);
    EXPECT_NEAR(node->GetBalance(), 0.5f, 1e-6f);
    m_skeleton->Tick(0.5f);
    EXPECT_EQ(node->GetBalance(), 1.0f);
    EXPECT_EQ(node->GetDescription(), String("Override ( balance: 1.00, weight: 0.80 )"));

    // From a definition: its mask (bones it lacks at 0) and balance.
    const float mask[] = {0.5f, 1.0f};
    auto* spawned = new CAnimNodeOverride(m_skeleton, nullptr, input, over, mask, 2, 0.25f);
    EXPECT_EQ(std::vector<float>(spawned->GetMask().Data(), spawned->GetMask().Data() + 3),
              (std::vector<float>{0.5f, 1.0f, 0.0f}));
    EXPECT_EQ(spawned->GetBalance(), 0.25f);
    // Target and current balance agree, so a spawned node does not begin with a fade.
    EXPECT_EQ(spawned->GetTargetBalance(), 0.25f);
}

TEST_F(AnimNode, OverrideBoneTakesTheFirstBoneByPrefix)
{
    struct SCase
    {
        const char* name;
        std::vector<float> mask;
    };
    // "Spine" is a prefix of "Spine1", which comes first; "" matches bone 0.
    const SCase cases[] = {{"Spine", {1, 0, 0}}, {"Hea", {0, 0, 1}}, {"", {1, 0, 0}}, {"spine", {0, 0, 0}}};
    for (const SCase& c : cases)
    {
        // A new node each time, as masks would otherwise add up over the rows. The mask is sized
        // from the skeleton, so it works with both children null.
        CAnimNodeOverride* registered = new CAnimNodeOverride(m_skeleton, nullptr, nullptr);
        registered->OverrideBone(c.name, 1.0f);
        const TAnimArray<float>& mask = registered->GetMask();
        EXPECT_EQ(std::vector<float>(mask.Data(), mask.Data() + mask.Count()), c.mask) << c.name;
    }
    // Compared word for word with the logged text, so the two must change together. One entry also
    // shows that the other three names were found silently.
    EXPECT_EQ(Logged(LOG_WARNING), (std::vector<std::string>{"Unable to fine bone 'spine' in skeleton\n"}));
}

TEST_F(AnimNode, InnerNodesForwardProgressAndSpeed)
{
    auto* first = new CProbeNode(m_skeleton);
    auto* second = new CProbeNode(m_skeleton);
    auto* blend = new CAnimNodeBlend(m_skeleton);
    blend->AddChild(first);
    blend->AddChild(second);
    blend->SetSpeed(2.0f);
    blend->SetProgress(0.7f);
    EXPECT_EQ(first->m_speed, 2.0f);
    EXPECT_EQ(second->m_speed, 2.0f);
    EXPECT_EQ(second->m_progress, 0.7f);
    // Changing only the first child's speed shows whom the blend asks: it answers 3 from the first
    // child, not 2 from the second.
    first->m_speed = 3.0f;
    EXPECT_EQ(blend->GetSpeed(), 3.0f);

    // A select reaches its current child only, except for the override of
    // speed, which reaches every child.
    auto* a = new CProbeNode(m_skeleton);
    auto* b = new CProbeNode(m_skeleton);
    auto* select = new CAnimNodeSelect(m_skeleton);
    select->AddChild(a);
    select->AddChild(b);
    select->Switch(1, 0.0f);
    select->SetSpeed(4.0f);
    select->SetProgress(0.3f);
    // Still the probe's initial value: the child that is not current was passed over.
    EXPECT_EQ(a->m_speed, 0.0f);
    EXPECT_EQ(b->m_speed, 4.0f);
    EXPECT_EQ(b->m_progress, 0.3f);
    EXPECT_EQ(select->GetProgress(), 0.3f);
    select->RecursiveOverrideSpeed(5.0f);
    EXPECT_EQ(a->m_overrideSpeed, 5.0f);
    EXPECT_EQ(b->m_overrideSpeed, 5.0f);

    // The root and an override pass a speed override down; their own
    // progress stays 0.
    auto* override = new CAnimNodeOverride(m_skeleton, first, second);
    m_skeleton->SetBlendTreeRoot(override);
    // SetSpeed on the root reaches the probes as a recursive override, which is why
    // m_overrideSpeed is checked and not m_speed.
    m_skeleton->GetBlendTreeRoot()->SetSpeed(6.0f);
    EXPECT_EQ(first->m_overrideSpeed, 6.0f);
    EXPECT_EQ(second->m_overrideSpeed, 6.0f);
    EXPECT_EQ(override->GetProgress(), 0.0f);

    // An empty blend sets its weight and passes nothing on.
    auto* empty = new CAnimNodeBlend(m_skeleton);
    // Null arrays are fine only because there is no child to hand them to; a probe below would
    // read them. The computed weight is 0.5 times the default own weight of 1.
    empty->UpdateRecursive(0.5f, nullptr, nullptr);
    EXPECT_EQ(empty->GetComputedWeight(), 0.5f);
    EXPECT_EQ(empty->GetSpeed(), 0.0f);
    EXPECT_EQ(empty->GetProgressNormalized(), 0.0f);
    EXPECT_EQ(empty->AsAnimationNode(), nullptr);
    EXPECT_EQ(empty->GetDescription(), String("Blend ( weight: 0.50 )"));
}
