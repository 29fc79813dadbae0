// Animation leaves and their control over in-memory kit files: wraps and
// their callbacks, once-playing controls that stop and report once, chains
// of clips with their slower passage, switch log and progress, SetProgress
// into a chain, leaves entering and leaving the kit skeleton with their
// weights, slot leaves loading, keeping and refusing animations through the
// cache, the answers of leaves without control; over the sample humanoid, a
// leaf's pose is its clip sampled directly and two leaves blend by weight;
// the leaves' and slots' saved state and checksums.
#include "engine/animation/AnimNodeAnimation.h"

#include "core/base/MurmurHash.h"
#include "engine/animation/AnimNodeDefinition.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/animation/AnimationControl.h"
#include "engine/animation/AnimationEvents.h"
#include "engine/animation/CustomAnimationCache.h"
#include "tests/engine/animation/BlendTreeControllerRecorder.h"
#include "engine/physics/PhysicsConversions.h"
#include "engine/resource/HavokRes.h"
#include "engine/resource/ResourceManagers.h"
#include "platform/havok/KitAnimatedSkeleton.h"
#include "tests/engine/animation/AnimationFileTestSupport.h"
#include "tests/engine/animation/StateBufferTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// The wraps a control reports.
class CLoopRecorder final : public hkaDefaultAnimationControlListener
{
public:
    // Stores one entry per callback, not per wrap: three wraps inside a single update arrive as
    // the one entry 3.
    void loopOverflowCallback(hkaDefaultAnimationControl*, hkReal, hkUint32 overflows) override
    {
        m_loops.push_back(int(overflows));
    }
    // Underflows are stored negated, so one list shows both the direction and the order of the
    // wraps.
    void loopUnderflowCallback(hkaDefaultAnimationControl*, hkReal, hkUint32 underflows) override
    {
        m_loops.push_back(-int(underflows));
    }
    void easedInCallback(hkaDefaultAnimationControl*, hkReal) override {}
    void easedOutCallback(hkaDefaultAnimationControl*, hkReal) override {}

    std::vector<int> m_loops;
};

// Counts lines equal to the whole text, so the text must carry the log line's trailing newline as
// well.
int Count(const std::vector<std::string>& lines, const std::string& text)
{
    return int(std::count(lines.begin(), lines.end(), text));
}

// Fixture with a two-bone rig and four animation files held in memory. Resources fetched through
// Resource() keep a reference until TearDown, so controls built straight on them can use their
// bindings for the whole test.
class AnimationLeaves : public CAnimationFileTest
{
protected:
    // The base SetUp comes first because the files are added to what it prepares. The lengths
    // matter to the numbers below: clip is 1 s, chain is 1 s + 2 s = 3 s, and pose is 0 s long.
    // The foreign file is made for a skeleton named "Other", which the rig must refuse.
    void SetUp() override
    {
        CAnimationFileTest::SetUp();
        AddSkeletonFile("data\\rig");
        AddAnimationFile("data\\clip", Clips({1.0f}));
        AddAnimationFile("data\\chain", Clips({1.0f, 2.0f}));
        AddAnimationFile("data\\pose", Clips({0.0f}));
        AddAnimationFile("data\\foreign", Clips({1.0f}), "Other");
    }
    // Tears down from the users to the owners: the references held by the test go first, then the
    // cached animations, then the resource manager, and the base fixture last. Shutting the
    // manager down earlier would leave references and cache slots pointing at resources that are
    // gone.
    void TearDown() override
    {
        for (CHavokRes* resource : m_resources)
            resource->RemoveRef(0);
        GAnimationCache.ClearCacheInternal(true);
        GHavokRes.Shutdown();
        CAnimationFileTest::TearDown();
    }

    // The animation resource of that name, held until the test ends.
    CHavokRes* Resource(const char* name)
    {
        // The reference gained here is paired with the RemoveRef in TearDown. A null result fails
        // the test but is not stored, so TearDown does not touch it.
        CHavokRes* resource = GHavokRes.GetRes(String(name), 0);
        EXPECT_NE(resource, nullptr) << name;
        if (resource)
            m_resources.push_back(resource);
        return resource;
    }

    std::vector<CHavokRes*> m_resources;
};
} // namespace

// Drives a control by hand, without a leaf or a skeleton: set the time and speed, update once,
// then compare the time, the counts, the speed and the callbacks.
TEST_F(AnimationLeaves, SingleClipWrapsWithItsCountsAndCallbacks)
{
    struct SCase
    {
        const char* name;
        bool loop;
        float start, speed, dt;
        float localTime;
        hkUint32 overflows, underflows;
        float speedAfter;
        std::vector<int> loops;
    };
    // The new time is start + speed * dt, folded into the 1 s clip: 0.9 + 0.3 = 1.2 gives 0.2 with
    // one overflow, 0.5 + 2.7 = 3.2 gives 0.2 with three, and 0.1 - 0.3 = -0.2 gives 0.8 with one
    // underflow. The huge negative speed is not folded: the time stays at -1e30 and the count
    // stops at 0x7fffffff, which still fits the recorder's int when negated. Played once, 1.2 is
    // held at 1.0 and the speed becomes 0.
    const SCase cases[] = {
        {"looping past the end", true, 0.9f, 1.0f, 0.3f, 0.2f, 1, 0, 1.0f, {1}},
        {"looping past the end three times", true, 0.5f, 1.0f, 2.7f, 0.2f, 3, 0, 1.0f, {3}},
        {"looping back past the start", true, 0.1f, -1.0f, 0.3f, 0.8f, 0, 1, -1.0f, {-1}},
        // A speed a hostile save can set: the counts saturate.
        {"looping back from before every count",
         true,
         0.1f,
         -1e30f,
         1.0f,
         -1e30f,
         0,
         0x7fffffffu,
         -1e30f,
         {-0x7fffffff}},
        {"inside the clip", true, 0.2f, 2.0f, 0.3f, 0.8f, 0, 0, 2.0f, {}},
        {"once: stops at the end", false, 0.9f, 1.0f, 0.3f, 1.0f, 1, 0, 0.0f, {1}},
    };
    CHavokRes* clip = Resource("data\\clip");
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The new control starts with one reference, owned by this loop and dropped by
        // removeReference at the end of the case.
        auto* control = new CAnimAnimationControl(clip, c.loop);
        CLoopRecorder recorder;
        control->addDefaultListener(&recorder);
        control->setLocalTime(c.start);
        control->m_playbackSpeed = c.speed;
        control->update(c.dt);
        EXPECT_NEAR(control->getLocalTime(), c.localTime, 1e-5f);
        EXPECT_EQ(control->m_overflowCount, c.overflows);
        EXPECT_EQ(control->m_underflowCount, c.underflows);
        EXPECT_EQ(control->m_playbackSpeed, c.speedAfter);
        EXPECT_EQ(recorder.m_loops, c.loops);
        // A stopped control stays where it stopped and reports nothing more.
        if (!c.loop)
        {
            // The speed is 0 by now, so another step neither moves the time nor calls the listener
            // again.
            control->update(c.dt);
            EXPECT_NEAR(control->getLocalTime(), c.localTime, 1e-5f);
            EXPECT_EQ(recorder.m_loops, c.loops);
        }
        // The recorder lives on the stack and the control holds its address, so it is taken off
        // while both still exist.
        control->removeDefaultListener(&recorder);
        control->removeReference();
    }
}

// A chain plays its clips one after the other as a single animation. Each clip is stretched by
// 1/30 s for the switch, so a clip of length L runs at the factor L / (L + 1/30).
TEST_F(AnimationLeaves, ChainPassesToItsNextClipAfterTheSwitchTime)
{
    CHavokRes* chain = Resource("data\\chain");
    auto* control = new CAnimAnimationControl(chain, true);
    EXPECT_FLOAT_EQ(control->GetDuration(), 3.0f);
    // The step is small because the moment of the switch is only known to within a step; the check
    // below allows two.
    const float dt = 1.0f / 600.0f;
    float elapsed = 0.0f;
    // The limit of 2 s ends the loop if the chain does not move on; the checks after it then fail
    // instead of the test hanging.
    while (control->GetCurrentBinding() == 0 && elapsed < 2.0f)
    {
        control->update(dt);
        elapsed += dt;
    }
    // 1.0 s of clip at the chain factor 1 / (1 + 1/30).
    EXPECT_NEAR(elapsed, 1.0f + 1.0f / 30.0f, 2.0f * dt);
    EXPECT_EQ(control->getAnimationBinding(), chain->GetHavokBinding(1));
    // The offset is the summed length of the clips already passed, here the 1 s of the first one.
    EXPECT_FLOAT_EQ(control->GetChainOffset(), 1.0f);
    EXPECT_EQ(Count(Logged(LOG_INFO), "0.000,1 - animation: data\\chain\n"), 1);
    const float before = control->GetProgress();
    control->update(0.5f);
    // The second clip is 2 s long, so its factor is 2 / (2 + 1/30) = 0.9836 and half a second of
    // play advances the progress by about 0.4918.
    EXPECT_NEAR(control->GetProgress() - before, 0.5f * 2.0f / (2.0f + 1.0f / 30.0f), 1e-4f);
    EXPECT_FLOAT_EQ(control->GetProgress(), 1.0f + control->getLocalTime());
    // Still one line: the log is written at the switch, not at each update of the clip that
    // follows it.
    EXPECT_EQ(Count(Logged(LOG_INFO), "0.000,1 - animation: data\\chain\n"), 1);
    control->removeReference();
}

// Progress runs over the whole chain, 0 to 3 s. SetProgress folds the value into that range, picks
// the clip it falls in and turns the rest into that clip's local time.
TEST_F(AnimationLeaves, SetProgressLandsInTheChainsClips)
{
    struct SCase
    {
        float progress;
        int binding;
        float localTime, offset;
        hkUint32 overflows, underflows;
    };
    // Traced for the 3 s chain: 2.5 lies 1.5 into the second clip; 3.5 folds to 0.5 with one
    // overflow; -0.5 and -3.5 both fold to 2.5 with one and two underflows; 7.25 folds to 1.25,
    // which is 0.25 into the second clip, with two overflows.
    const SCase cases[] = {
        {2.5f, 1, 1.5f, 1.0f, 0, 0},  {0.5f, 0, 0.5f, 0.0f, 0, 0},  {3.5f, 0, 0.5f, 0.0f, 1, 0},
        {-0.5f, 1, 1.5f, 1.0f, 0, 1}, {-3.5f, 1, 1.5f, 1.0f, 0, 2}, {7.25f, 1, 0.25f, 1.0f, 2, 0},
    };
    CHavokRes* chain = Resource("data\\chain");
    auto* control = new CAnimAnimationControl(chain, true);
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.progress);
        // One control serves all the cases, so the counts must be set afresh by each call and not
        // added up: the case after 3.5 expects 0 overflows again.
        control->SetProgress(c.progress);
        EXPECT_EQ(control->GetCurrentBinding(), c.binding);
        EXPECT_EQ(control->getAnimationBinding(), chain->GetHavokBinding(c.binding));
        EXPECT_NEAR(control->getLocalTime(), c.localTime, 1e-5f);
        EXPECT_FLOAT_EQ(control->GetChainOffset(), c.offset);
        EXPECT_EQ(control->m_overflowCount, c.overflows);
        EXPECT_EQ(control->m_underflowCount, c.underflows);
    }
    // Far beyond what a float can count in clip lengths: it still lands
    // inside a clip of the chain.
    control->SetProgress(3.0e7f);
    // At this size neighbouring floats lie 2 apart, so the clip it lands in is not worth fixing.
    // The test takes the length of whichever clip was chosen and checks only the bounds.
    const float length = control->GetCurrentBinding() == 0 ? 1.0f : 2.0f;
    EXPECT_GE(control->getLocalTime(), 0.0f);
    EXPECT_LE(control->getLocalTime(), length);
    // No switch is logged.
    for (const std::string& line : Logged(LOG_INFO))
        EXPECT_EQ(line.find("- animation:"), std::string::npos) << line;
    control->removeReference();
}

// With a length of 0 there is nothing to fold the time by, so an update must leave it at exactly
// 0, while the weight still has to be refreshed.
TEST_F(AnimationLeaves, ClipOfNoLengthHoldsStillAndFollowsItsWeight)
{
    auto* control = new CAnimAnimationControl(Resource("data\\pose"), true);
    control->m_masterWeight = 0.5f;
    // An ease-in of 0 s is complete at once, which leaves the master weight as the control's whole
    // weight.
    control->easeIn(0.0f);
    EXPECT_FLOAT_EQ(control->getWeight(), 0.5f);
    control->m_masterWeight = 0.8f;
    // The changed master weight is read back after an update, so this step belongs between setting
    // it and checking it.
    control->update(0.1f);
    EXPECT_FLOAT_EQ(control->getWeight(), 0.8f);
    EXPECT_EQ(control->getLocalTime(), 0.0f);
    control->removeReference();
}

// --- Leaves on an animated skeleton ---

TEST_F(AnimationLeaves, BoneWeightsReachTheTracksOfTheCurrentBinding)
{
    // Two clips of one track each: the first drives the spine, the second
    // the root.
    std::vector<AnimationTest::SClip> clips = Clips({1.0f, 1.0f});
    for (size_t c = 0; c < clips.size(); ++c)
    {
        // Each clip has a single track, and trackToBone names the bone it moves: bone 1, the
        // spine, in the first clip and bone 0, the root, in the second. Track 0 therefore means
        // another bone after the switch.
        clips[c].transformTracks = 1;
        clips[c].transforms.assign(2, hkQsTransformf::getIdentity());
        clips[c].trackToBone = {hkInt16(c == 0 ? 1 : 0)};
    }
    AddAnimationFile("data\\mapped", clips);
    CAnimAnimatedSkeleton skeleton{String("data\\rig")};
    auto* leaf = new CAnimNodeAnimation(&skeleton, String("data\\mapped"), true);
    ASSERT_NE(leaf->GetAnimation(), nullptr);
    skeleton.SetBlendTreeRoot(leaf);
    CAnimAnimationControl& control = *leaf->GetAnimation();
    // Indexed by bone, not by track: the root has 1.0 and the spine 0.5.
    const float boneWeights[] = {1.0f, 0.5f};
    float scale = 1.0f;

    leaf->UpdateRecursive(1.0f, boneWeights, &scale);
    // One weight per track of the current binding, although the skeleton has two bones.
    ASSERT_EQ(control.m_transformTrackWeights.getSize(), 1);
    // Weights are stored as bytes: 0.5 * 255 = 127.5, cut down to 127.
    EXPECT_EQ(control.m_transformTrackWeights[0], 127); // the spine's half

    // Played past the first clip: the chain moves on to the second.
    for (int i = 0; i < 100 && control.GetCurrentBinding() == 0; ++i)
        control.update(0.05f);
    ASSERT_EQ(control.GetCurrentBinding(), 1);
    // Track weights are written by UpdateRecursive, so it has to run again after the switch for
    // track 0 to take the root's weight.
    leaf->UpdateRecursive(1.0f, boneWeights, &scale);
    EXPECT_EQ(control.m_transformTrackWeights[0], 255); // the root's whole
}

// Follows a control in and out of the kit skeleton as its leaf's weight goes 0, 0.5, 0, 0. The
// repeated 0 covers leaving a skeleton the control has already left.
TEST_F(AnimationLeaves, LeafEntersAndLeavesTheKitSkeletonOnceEach)
{
    CAnimAnimatedSkeleton skeleton{String("data\\rig")};
    ASSERT_EQ(skeleton.GetBoneCount(), 2);
    auto* leaf = new CAnimNodeAnimation(&skeleton, String("data\\clip"), true);
    ASSERT_NE(leaf->GetAnimation(), nullptr);
    skeleton.SetBlendTreeRoot(leaf);
    hkaAnimatedSkeleton* kit = skeleton.GetHavokAnimatedSkeleton();
    struct SStep
    {
        float weight;
        int controls;
        float masterWeight;
    };
    for (const SStep& step : {SStep{0.0f, 0, 0.0f}, SStep{0.5f, 1, 0.5f}, SStep{0.0f, 0, 0.0f}, SStep{0.0f, 0, 0.0f}})
    {
        SCOPED_TRACE(step.weight);
        // SetWeight alone does not move the control; ActivateAnimations carries the weight down
        // the tree, and the results are checked after it.
        leaf->SetWeight(step.weight);
        skeleton.ActivateAnimations();
        EXPECT_EQ(kit->getNumAnimationControls(), step.controls);
        EXPECT_FLOAT_EQ(leaf->GetAnimation()->m_masterWeight, step.masterWeight);
        EXPECT_FLOAT_EQ(leaf->GetComputedWeight(), step.weight);
    }
    // A second removal, or a second entry, would be expected to show up here as a warning.
    EXPECT_TRUE(Logged(LOG_WARNING).empty());
}

// Wraps travel from the control through the leaf to the skeleton's blend tree controller, which
// receives the node id of the leaf's definition. Only a leaf with weight passes them on.
TEST_F(AnimationLeaves, LeafReportsFinishedLoopsWhileWeighted)
{
    struct SCase
    {
        const char* name;
        bool loop;
        int ticks; // of 0.1 s
        uint32_t reports;
    };
    // 25 ticks of 0.1 s play 2.5 s of the 1 s clip. Looping, it wraps near 1 s and 2 s, so two
    // reports; played once, it stops at 1 s with a single report. Ending at 2.5 s keeps float
    // rounding away from the next wrap.
    const SCase cases[] = {
        {"once: at its end only", false, 25, 1},
        {"looping: at every wrap", true, 25, 2},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CAnimAnimatedSkeleton skeleton{String("data\\rig")};
        CBlendTreeControllerRecorder controller;
        skeleton.SetBlendTreeController(controller.Controller());
        CAnimNodeAnimationDefinition definition(String("data\\clip"), &skeleton, c.loop);
        // This id must come back in each report; 7 sets it apart from a default of 0.
        definition.m_nodeId = 7;
        auto* leaf = new CAnimNodeAnimation(definition, &skeleton);
        leaf->SetSpeed(1.0f);
        skeleton.SetBlendTreeRoot(leaf);
        for (int tick = 0; tick < c.ticks; ++tick)
            skeleton.Tick(0.1f);
        EXPECT_EQ(controller.m_finishedIds.size(), c.reports);
        for (int id : controller.m_finishedIds)
            EXPECT_EQ(id, 7);
        if (!c.loop)
        {
            EXPECT_FLOAT_EQ(leaf->GetProgress(), 1.0f);
            EXPECT_EQ(leaf->GetSpeed(), 0.0f);
        }
        // Unweighted, a wrap is not reported.
        leaf->SetWeight(0.0f);
        // Lets the weight of 0 take effect before the clip is brought to a wrap.
        skeleton.Tick(0.1f);
        // 0.95 + 0.1 passes the end of the 1 s clip, so the update below certainly wraps. The
        // speed is set again because the leaf that plays once has stopped at 0. The number of
        // reports must stay as it was.
        leaf->SetProgress(0.95f);
        leaf->SetSpeed(1.0f);
        leaf->GetAnimation()->update(0.1f);
        EXPECT_EQ(controller.m_finishedIds.size(), c.reports);
    }
}

// A leaf multiplies each speed it is given by its definition's scale, here 2; a slot takes the
// speed as it is. An override changes only what is already moving.
TEST_F(AnimationLeaves, SpeedCallsScaleAndSpareStoppedLeaves)
{
    CAnimAnimatedSkeleton skeleton{String("data\\rig")};
    CAnimNodeAnimationDefinition definition(String("data\\clip"), &skeleton, true);
    definition.m_speedScale = 2.0f;
    auto* leaf = new CAnimNodeAnimation(definition, &skeleton);
    CAnimNodeAnimationSlotDefinition slotDefinition;
    auto* slot = new CAnimNodeAnimationSlot(slotDefinition, &skeleton);
    // The slot has no control until an animation is loaded, and speed belongs to the control.
    ASSERT_TRUE(slot->LoadAnimation(String("data\\clip"), true, false));
    // A made-up count, there to show that SetSpeed clears it.
    leaf->GetAnimation()->m_overflowCount = 4;
    leaf->SetSpeed(1.5f);
    slot->SetSpeed(1.5f);
    EXPECT_FLOAT_EQ(leaf->GetSpeed(), 3.0f) << "the definition's scale";
    EXPECT_EQ(leaf->GetAnimation()->m_overflowCount, 0u);
    EXPECT_FLOAT_EQ(slot->GetSpeed(), 1.5f) << "slots have no scale";
    // The override replaces the speed and does not multiply the present one: the leaf goes from
    // 3.0 to 0.5 * 2 = 1.0, not to 1.5.
    leaf->RecursiveOverrideSpeed(0.5f);
    slot->RecursiveOverrideSpeed(0.5f);
    EXPECT_FLOAT_EQ(leaf->GetSpeed(), 1.0f);
    EXPECT_FLOAT_EQ(slot->GetSpeed(), 0.5f);
    // A stopped leaf stays stopped.
    leaf->SetSpeed(0.0f);
    slot->SetSpeed(0.0f);
    leaf->RecursiveOverrideSpeed(2.0f);
    slot->RecursiveOverrideSpeed(2.0f);
    EXPECT_EQ(leaf->GetSpeed(), 0.0f);
    EXPECT_EQ(slot->GetSpeed(), 0.0f);
    EXPECT_EQ(*leaf->Debug_GetSpeedPointer(), 0.0f);
}

// The handler follows the progress of the whole chain, and its activity follows the leaf's weight.
TEST_F(AnimationLeaves, LeafFeedsItsEventsHandlerWhileWeighted)
{
    CAnimAnimatedSkeleton skeleton{String("data\\rig")};
    auto* leaf = new CAnimNodeAnimation(&skeleton, String("data\\chain"), true);
    leaf->CreateEventsHandler(5, 9);
    CAnimationEventsHandler* handler = leaf->GetEventsHandler();
    ASSERT_NE(handler, nullptr);
    // The length is that of both clips together, 1 + 2, not of the clip now playing.
    EXPECT_FLOAT_EQ(handler->GetLength(), 3.0f);
    EXPECT_EQ(handler->GetReceiverId(), 5);
    EXPECT_EQ(handler->GetEntityId(), 9u);
    EXPECT_FALSE(handler->IsActive());
    skeleton.SetBlendTreeRoot(leaf);
    // Putting the leaf into the tree is enough to activate the handler; no tick is needed.
    EXPECT_TRUE(handler->IsActive());
    skeleton.Tick(0.25f);
    EXPECT_FLOAT_EQ(handler->GetLastProgress(), 0.0f) << "fed before the step";
    skeleton.Tick(0.25f);
    // A tick hands over the progress first and steps the control afterwards, so the handler stays
    // one step behind. That step is 0.25 s times the first clip's factor 1 / (1 + 1/30), about
    // 0.242.
    EXPECT_NEAR(handler->GetLastProgress(), leaf->GetProgress() - 0.25f * (1.0f / (1.0f + 1.0f / 30.0f)), 1e-5f);
    leaf->SetProgress(2.5f);
    // SetProgress passes the new place to the handler at once, with no tick in between, so the
    // handler does not see the jump as played time.
    EXPECT_FLOAT_EQ(handler->GetLastProgress(), 2.5f);
    leaf->SetWeight(0.0f);
    skeleton.Tick(0.25f);
    EXPECT_FALSE(handler->IsActive());
}

// Two ways to end up without a control: the missing file gives no resource at all, while the
// foreign one loads but belongs to another skeleton. Callers must get the same harmless answers
// from both.
TEST_F(AnimationLeaves, LeavesWithoutControlAnswerEmpty)
{
    CAnimAnimatedSkeleton skeleton{String("data\\rig")};
    auto* missing = new CAnimNodeAnimation(&skeleton, String("data\\missing"), true);
    auto* foreign = new CAnimNodeAnimation(&skeleton, String("data\\foreign"), true);
    EXPECT_EQ(Count(Logged(LOG_WARNING), "Unable to load animation 'data\\missing'\n"), 1);
    EXPECT_EQ(Count(Logged(LOG_ERROR), "Skeleton from animation 'data\\foreign' does not match animated skeleton\n"),
              1);
    EXPECT_NE(foreign->GetResource(), nullptr);
    for (CAnimNodeAnimation* leaf : {missing, foreign})
    {
        EXPECT_EQ(leaf->GetAnimation(), nullptr);
        EXPECT_EQ(leaf->GetAnimationName(), String("<invalid>"));
        EXPECT_EQ(leaf->GetName(), String("Empty animation"));
        EXPECT_EQ(leaf->GetDescription(), String("Animation invalid"));
        EXPECT_EQ(leaf->GetProgress(), 0.0f);
        EXPECT_EQ(leaf->GetProgressNormalized(), 0.0f);
        EXPECT_EQ(leaf->GetAnimationLength(), 0.0f);
        EXPECT_EQ(leaf->GetAnimationTransposition(0.5f).x, 0.0f);
        // Activating a leaf without a control logs a warning and puts nothing into the kit
        // skeleton. The count of 2 below is one line per leaf.
        leaf->DynamicActivate(&skeleton);
    }
    EXPECT_EQ(Count(Logged(LOG_WARNING), "Unable to activate animation node <invalid>\n"), 2);
    EXPECT_EQ(skeleton.GetHavokAnimatedSkeleton()->getNumAnimationControls(), 0);

    // A leaf of a clip of no length has no normalised progress.
    auto* pose = new CAnimNodeAnimation(&skeleton, String("data\\pose"), true);
    ASSERT_NE(pose->GetAnimation(), nullptr);
    // Dividing by the length would be 0 / 0 here, so the answer has to be a plain 0.
    EXPECT_EQ(pose->GetProgressNormalized(), 0.0f);
    EXPECT_EQ(pose->GetName(), String("Animation pose"));
}

// Walks one slot through its life: cached-only lookup, failed load, load, reload, change of loop
// flag and refusal. The steps build on each other, since each starts from the animation and cache
// slot the previous one left.
TEST_F(AnimationLeaves, SlotLoadsKeepsAndRefusesAnimations)
{
    CAnimAnimatedSkeleton skeleton{String("data\\rig")};
    CAnimNodeAnimationSlotDefinition definition;
    definition.m_nodeId = 3;
    auto* slot = new CAnimNodeAnimationSlot(definition, &skeleton);
    EXPECT_EQ(slot->GetFinishId(), 3);
    EXPECT_EQ(slot->GetAnimation(), nullptr);

    // Nothing cached yet: a cached-only load finds nothing and makes nothing.
    EXPECT_FALSE(slot->LoadAnimation(String("data\\clip"), true, true));
    EXPECT_EQ(GAnimationCache.GetSlotCount(), 0u);
    // A failed load must not leave the slot holding a cache entry for a name that gave no
    // animation.
    EXPECT_FALSE(slot->LoadAnimation(String("data\\missing"), true, false));
    EXPECT_EQ(slot->GetCacheSlot(), nullptr);

    ASSERT_TRUE(slot->LoadAnimation(String("data\\clip"), true, false));
    CAnimAnimationControl* control = slot->GetAnimation();
    ASSERT_NE(control, nullptr);
    ASSERT_NE(slot->GetCacheSlot(), nullptr);
    EXPECT_EQ(slot->GetCacheSlot()->GetUsers(), 1);
    // -1 stands for looping without end; a control that plays once has 1, as checked further down.
    EXPECT_EQ(control->m_maxCycles, -1);
    skeleton.SetBlendTreeRoot(slot);
    EXPECT_EQ(skeleton.GetHavokAnimatedSkeleton()->getNumAnimationControls(), 1);

    // The same animation and loop flag: the control keeps playing.
    control->SetProgress(0.4f);
    EXPECT_TRUE(slot->LoadAnimation(String("data\\clip"), true, false));
    EXPECT_EQ(slot->GetAnimation(), control);
    EXPECT_FLOAT_EQ(slot->GetProgress(), 0.4f);
    // Reloading what already plays must not count the slot as a second user, or one release would
    // no longer free the cache entry.
    EXPECT_EQ(slot->GetCacheSlot()->GetUsers(), 1);

    // Another loop flag: a new control, out of the kit skeleton until the
    // next propagation.
    EXPECT_TRUE(slot->LoadAnimation(String("data\\clip"), false, false));
    ASSERT_NE(slot->GetAnimation(), nullptr);
    EXPECT_EQ(slot->GetAnimation()->m_maxCycles, 1);
    EXPECT_FLOAT_EQ(slot->GetProgress(), 0.0f);
    // The old control leaves the kit skeleton as soon as it is replaced, while the new one has to
    // wait for ActivateAnimations, so for a moment there is none.
    EXPECT_EQ(skeleton.GetHavokAnimatedSkeleton()->getNumAnimationControls(), 0);
    skeleton.ActivateAnimations();
    EXPECT_EQ(skeleton.GetHavokAnimatedSkeleton()->getNumAnimationControls(), 1);

    // Another skeleton's animation: refused, the resource kept, no cache slot.
    EXPECT_FALSE(slot->LoadAnimation(String("data\\foreign"), false, false));
    EXPECT_EQ(Count(Logged(LOG_ERROR), "Skeleton from animation 'data\\foreign' does not match animated skeleton\n"),
              1);
    EXPECT_EQ(slot->GetAnimation(), nullptr);
    EXPECT_NE(slot->GetResource(), nullptr);
    EXPECT_EQ(slot->GetCacheSlot(), nullptr);
    EXPECT_EQ(skeleton.GetHavokAnimatedSkeleton()->getNumAnimationControls(), 0);
    EXPECT_EQ(GAnimationCache.GetSlotCount(), 0u) << "released slots are temporary";
    // Asked again, it is refused again rather than kept as if it played.
    EXPECT_FALSE(slot->LoadAnimation(String("data\\foreign"), false, false));
    EXPECT_EQ(slot->GetAnimation(), nullptr);
}

// A slot without weight gives up its animation, but not while its control is still in the kit
// skeleton. Fading out therefore takes two propagations.
TEST_F(AnimationLeaves, SlotUnloadsWhenReachedWithoutWeight)
{
    CAnimAnimatedSkeleton skeleton{String("data\\rig")};
    CAnimNodeAnimationSlotDefinition definition;
    auto* slot = new CAnimNodeAnimationSlot(definition, &skeleton);
    auto* select = new CAnimNodeSelect(&skeleton);
    // No child has been switched to yet, so the select hands the slot a weight of 0 from the
    // start.
    select->AddChild(slot);
    skeleton.SetBlendTreeRoot(select);
    ASSERT_TRUE(slot->LoadAnimation(String("data\\clip"), true, false));
    // The select passes weight 0 to the slot, which is inactive: it unloads.
    skeleton.ActivateAnimations();
    EXPECT_EQ(slot->GetAnimation(), nullptr);
    EXPECT_EQ(slot->GetResource(), nullptr);
    EXPECT_EQ(slot->GetCacheSlot(), nullptr);
    EXPECT_EQ(GAnimationCache.GetSlotCount(), 0u);

    // Loaded and weighted, it plays; faded out it leaves the kit skeleton
    // first and unloads at the next propagation.
    ASSERT_TRUE(slot->LoadAnimation(String("data\\clip"), true, false));
    // A blend time of 0 gives the child its full weight at once, so the next propagation already
    // brings the control in.
    select->Switch(0, 0.0f);
    skeleton.ActivateAnimations();
    EXPECT_EQ(skeleton.GetHavokAnimatedSkeleton()->getNumAnimationControls(), 1);
    select->BlendNodeWeight(0, 0.0f, 0.0f);
    // First propagation at weight 0: the control leaves the kit skeleton but the animation stays
    // loaded.
    skeleton.ActivateAnimations();
    EXPECT_EQ(skeleton.GetHavokAnimatedSkeleton()->getNumAnimationControls(), 0);
    EXPECT_NE(slot->GetAnimation(), nullptr);
    // Second propagation: the slot is now inactive as well as unweighted, so it unloads.
    skeleton.ActivateAnimations();
    EXPECT_EQ(slot->GetAnimation(), nullptr);
}

// --- The sample humanoid ---

namespace
{
// Fixture for a full humanoid with real tracks and root motion. The skeleton and clips are built
// in memory, turned into file bytes and loaded through the usual resource path.
class HumanoidLeaves : public CAnimationFileTest
{
protected:
    void SetUp() override
    {
        CAnimationFileTest::SetUp();
        AddFixture("humanoid", "data\\humanoid");
        for (const char* clip : {"walk", "run", "turn", "turnright", "chain"})
            AddClip(clip);
    }
    void TearDown() override
    {
        GHavokRes.Shutdown();
        CAnimationFileTest::TearDown();
    }

    void AddClip(const char* clip)
    {
        hkResource* made = KitWriter::MakeHumanoidClip(clip);
        ASSERT_NE(made, nullptr) << clip;
        AddResourceFile(made, std::string("data\\humanoid_") + clip);
    }
    // An ASSERT inside this helper returns from the helper only, so SetUp carries on with the next
    // file; the failure is still recorded.
    void AddFixture(const char* name, const std::string& path)
    {
        hkResource* made = KitWriter::MakeFixture(name);
        ASSERT_NE(made, nullptr) << name;
        AddResourceFile(made, path);
    }
    void AddResourceFile(hkResource* made, const std::string& path)
    {
        // The bytes are a copy of the contents, so they have to be taken before the resource is
        // released on the next line.
        const std::vector<uint8_t> bytes = KitWriter::SaveToBytes(*made->getContents<hkRootLevelContainer>());
        made->removeReference();
        ASSERT_FALSE(bytes.empty());
        AddFile(path + ".hkt", std::string(bytes.begin(), bytes.end()));
    }

    // The clip's tracks at the time, as one local transform per bone (the
    // reference transform where the clip has no track).
    static std::vector<hkQsTransformf> ClipPose(const CAnimNodeAnimation& leaf, const hkaSkeleton& skeleton, float time)
    {
        // Takes the binding that is playing now, so for a chain the time must be local to that
        // clip.
        const hkaAnimationBinding* binding = leaf.GetAnimation()->getAnimationBinding();
        const hkaAnimation* animation = binding->getAnimation();
        std::vector<hkQsTransformf> tracks(size_t(animation->m_numberOfTransformTracks));
        animation->sampleTracks(time, tracks.data(), nullptr);
        std::vector<hkQsTransformf> pose;
        for (int bone = 0; bone < skeleton.m_bones.getSize(); ++bone)
        {
            const int track = binding->findTrackIndexFromBoneIndex(bone);
            // Tracks are numbered in the binding's own order, so each bone looks up its track; a
            // negative index means the clip does not move that bone.
            pose.push_back(track >= 0 ? tracks[size_t(track)] : skeleton.m_referencePose[bone]);
            // A bone with locked translation keeps the skeleton's offset even where the clip has a
            // track for it; only rotation and scale come from the clip.
            if (skeleton.m_bones[bone].m_lockTranslation)
                pose.back().m_translation = skeleton.m_referencePose[bone].m_translation;
        }
        return pose;
    }

    static void ExpectNear(const hkQsTransformf& actual, const hkQsTransformf& expected, int bone)
    {
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR(actual.m_translation(i), expected.m_translation(i), 1e-4f) << "bone " << bone;
            EXPECT_NEAR(actual.m_scale(i), expected.m_scale(i), 1e-4f) << "bone " << bone;
        }
        // q and -q are one rotation.
        float dot = 0.0f;
        // For unit quaternions the dot product is 1 or -1 exactly when the rotations are the same,
        // which is why its absolute value is compared with 1.
        for (int i = 0; i < 4; ++i)
            dot += actual.m_rotation.m_vec(i) * expected.m_rotation.m_vec(i);
        EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-4f) << "bone " << bone;
    }
};
} // namespace

// Compares the pose that came through the tree and the kit skeleton with the same clip sampled
// outside them. A leaf alone at full weight must change nothing on the way.
TEST_F(HumanoidLeaves, LeafPoseIsItsClipSampledDirectly)
{
    CAnimAnimatedSkeleton skeleton{String("data\\humanoid")};
    ASSERT_GT(skeleton.GetBoneCount(), 0);
    auto* walk = new CAnimNodeAnimation(&skeleton, String("data\\humanoid_walk"), true);
    ASSERT_NE(walk->GetAnimation(), nullptr);
    skeleton.SetBlendTreeRoot(walk);
    // Tick and Sample allocate nothing (the memory groups' counters are fed by
    // no allocation): the pose's and the control's arrays stay where they are.
    hkaPose& kitPose = *skeleton.GetPose();
    // Collects the addresses of the arrays' data and not their contents; an array that grew during
    // play would normally show a new address.
    const auto arrays = [&]
    {
        return std::vector<const void*>{kitPose.accessUnsyncedPoseLocalSpace().begin(),
                                        kitPose.getSyncedPoseModelSpace().begin(), kitPose.getFloatSlotValues().begin(),
                                        walk->GetAnimation()->m_transformTrackWeights.begin()};
    };
    // Taken before the first tick, so the arrays must have reached their size when the skeleton
    // and tree were set up.
    const std::vector<const void*> before = arrays();
    for (int i = 0; i < 25; ++i)
    {
        skeleton.Tick(1.0f / 15.0f);
        skeleton.Sample(nullptr, false);
    }
    EXPECT_EQ(arrays(), before);
    // 25 / 15 s into a 1 s loop.
    EXPECT_NEAR(walk->GetProgress(), 2.0f / 3.0f, 1e-4f);
    // Sampled at the leaf's own progress and not at 2/3, so rounding from the 25 steps cannot show
    // up as a difference in the pose.
    const std::vector<hkQsTransformf> expected = ClipPose(*walk, *skeleton.GetHavokSkeleton(), walk->GetProgress());
    const hkArray<hkQsTransformf>& pose = skeleton.GetPose()->getSyncedPoseLocalSpace();
    for (int bone = 0; bone < skeleton.GetBoneCount(); ++bone)
        ExpectNear(pose[bone], expected[size_t(bone)], bone);
}

// Rebuilds the blend by hand from both clips. The weights 0.25 and 0.75 add up to 1, so
// translation and scale need no division by the sum.
TEST_F(HumanoidLeaves, TwoWeightedLeavesBlendByWeight)
{
    CAnimAnimatedSkeleton skeleton{String("data\\humanoid")};
    auto* blend = new CAnimNodeBlend(&skeleton);
    auto* walk = new CAnimNodeAnimation(&skeleton, String("data\\humanoid_walk"), true);
    auto* run = new CAnimNodeAnimation(&skeleton, String("data\\humanoid_run"), true);
    ASSERT_NE(walk->GetAnimation(), nullptr);
    ASSERT_NE(run->GetAnimation(), nullptr);
    walk->SetWeight(0.25f);
    run->SetWeight(0.75f);
    blend->AddChild(walk);
    blend->AddChild(run);
    skeleton.SetBlendTreeRoot(blend);
    skeleton.Tick(0.4f);
    skeleton.Sample(nullptr, false);

    const hkaSkeleton& kit = *skeleton.GetHavokSkeleton();
    // Each clip is sampled at its own leaf's progress, since the two need not be at the same time
    // after the tick.
    const std::vector<hkQsTransformf> a = ClipPose(*walk, kit, walk->GetProgress());
    const std::vector<hkQsTransformf> b = ClipPose(*run, kit, run->GetProgress());
    const hkArray<hkQsTransformf>& pose = skeleton.GetPose()->getSyncedPoseLocalSpace();
    for (int bone = 0; bone < kit.m_bones.getSize(); ++bone)
    {
        const hkQsTransformf& ta = a[size_t(bone)];
        const hkQsTransformf& tb = b[size_t(bone)];
        hkQsTransformf expected;
        float dot = 0.0f;
        for (int i = 0; i < 4; ++i)
            dot += ta.m_rotation.m_vec(i) * tb.m_rotation.m_vec(i);
        // Two opposite quaternions can mean nearly the same rotation. With a dot product of -0.9,
        // the second one is negated before mixing; otherwise the two would partly cancel and give
        // a wrong rotation.
        const float sign = dot < 0.0f ? -1.0f : 1.0f;
        float length = 0.0f;
        for (int i = 0; i < 4; ++i)
        {
            const float q = 0.25f * ta.m_rotation.m_vec(i) + 0.75f * sign * tb.m_rotation.m_vec(i);
            expected.m_rotation.m_vec(i) = q;
            // Holds the squared length; the root is taken in the division below. A weighted sum of
            // unit quaternions is shorter than 1 and must be brought back to unit length.
            length += q * q;
        }
        for (int i = 0; i < 4; ++i)
            expected.m_rotation.m_vec(i) /= std::sqrt(length);
        for (int i = 0; i < 3; ++i)
        {
            expected.m_translation(i) = 0.25f * ta.m_translation(i) + 0.75f * tb.m_translation(i);
            expected.m_scale(i) = 0.25f * ta.m_scale(i) + 0.75f * tb.m_scale(i);
        }
        ExpectNear(pose[bone], expected, bone);
    }
}

// These queries read the motion stored in the animation at a given time and do not depend on play:
// no leaf here is in a tree, and none is ticked.
TEST_F(HumanoidLeaves, RootMotionQueriesReadTheOnlyAnimationsFrame)
{
    CAnimAnimatedSkeleton skeleton{String("data\\humanoid")};
    auto* walk = new CAnimNodeAnimation(&skeleton, String("data\\humanoid_walk"), true);
    auto* turn = new CAnimNodeAnimation(&skeleton, String("data\\humanoid_turn"), false);
    auto* right = new CAnimNodeAnimation(&skeleton, String("data\\humanoid_turnright"), false);
    auto* chain = new CAnimNodeAnimation(&skeleton, String("data\\humanoid_chain"), true);
    ASSERT_NE(turn->GetAnimation(), nullptr);
    ASSERT_NE(right->GetAnimation(), nullptr);
    ASSERT_NE(chain->GetAnimation(), nullptr);
    for (float time : {0.25f, 0.5f})
    {
        SCOPED_TRACE(time);
        hkQsTransformf frame;
        // The expected frame comes straight from the resource's animation, so the test checks the
        // leaf's reading and conversion of it.
        walk->GetResource()->GetHavokAnimation()->getExtractedMotionReferenceFrame(time, frame);
        const Vec3 moved = walk->GetAnimationTransposition(time);
        EXPECT_NEAR(moved.x, frame.m_translation(0), 1e-5f);
        EXPECT_NEAR(moved.y, frame.m_translation(1), 1e-5f);
        EXPECT_GT(moved.y, 0.0f) << "walks forward";

        // The turn's frame as a rotation; q and -q are one rotation.
        turn->GetResource()->GetHavokAnimation()->getExtractedMotionReferenceFrame(time, frame);
        const Quaternion expected = HavokQuaternionToQuaternion(frame.m_rotation);
        const Quaternion turned = turn->GetAnimationRotation(time);
        const float dot = turned.w * expected.w + turned.x * expected.x + turned.y * expected.y + turned.z * expected.z;
        EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-4f);
        // 90 degrees over the clip, evenly, about z.
        EXPECT_NEAR(std::fabs(turned.w), std::cos(0.5f * time * 1.5707964f), 1e-3f);
        EXPECT_NEAR(turned.x, 0.0f, 1e-4f);
        EXPECT_NEAR(turned.y, 0.0f, 1e-4f);
        // The right turn is its mirror.
        const Quaternion rightTurned = right->GetAnimationRotation(time);
        // z * w is half the sine of the turn about z and stays the same when the whole quaternion
        // is negated. Comparing z alone could fail on the sign for an equal rotation.
        EXPECT_NEAR(rightTurned.z * rightTurned.w, -turned.z * turned.w, 1e-4f);
    }
    // Two animations in the resource: no single frame to read.
    const Vec3 none = chain->GetAnimationTransposition(0.5f);
    EXPECT_EQ(none.x + none.y + none.z, 0.0f);
    const Quaternion identity = chain->GetAnimationRotation(0.5f);
    EXPECT_EQ(identity.w, 1.0f);
}

using AnimationTest::SetState;
using AnimationTest::SLeafState;
using AnimationTest::StateOf;

// Rebuilds the checksum from its parts: a hash of speed and time, combined by XOR with a rotated
// hash of the resource path when there is a resource.
TEST_F(AnimationLeaves, LeafChecksumHashesSpeedTimeAndResourcePath)
{
    auto floats = [](float speed, float time)
    {
        const float values[2] = {speed, time};
        // Hashes the raw 8 bytes of both floats, so speed comes before time and even a tiny
        // difference in either changes the result.
        return MurmurHash2(values, 8, 0x9abcdef1u);
    };
    auto path = [](const char* text)
    { return std::rotl(MurmurHash2(text, uint32_t(std::strlen(text)), 0xa2c4fe78u), 10); };
    struct SCase
    {
        const char* what;
        const char* name;
        bool playing;
        uint32_t checksum;
    };
    // The foreign leaf separates the two parts: its resource adds the path, while the lack of a
    // control leaves speed and time at 0.
    const SCase cases[] = {
        {"no resource, no control", "data\\missing", false, floats(0.0f, 0.0f)},
        {"a resource without control", "data\\foreign", false, floats(0.0f, 0.0f) ^ path("data\\foreign")},
        {"playing", "data\\clip", true, floats(0.5f, 0.25f) ^ path("data\\clip")},
    };
    CAnimAnimatedSkeleton skeleton{String("data\\rig")};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto* leaf = new CAnimNodeAnimation(&skeleton, String(c.name), true);
        if (c.playing)
            SetState(*leaf, {0.5f, 0.25f});
        EXPECT_EQ(leaf->CalculateChecksum(), c.checksum);
        // Speed and time, then the base chunk: fixed weight 1 and the checksum.
        const std::vector<uint8_t> bytes = AnimationTest::SavedState(*leaf);
        // Two nested chunks: the outer one starts at 0 and has its size, 32, at offset 4, then
        // speed at 8 and time at 12. The base chunk starts at 16 with its size, 16, at offset 20,
        // the weight at 24 and the checksum at 28. The outer size includes the inner chunk.
        ASSERT_EQ(bytes.size(), 32u);
        EXPECT_EQ(AnimationTest::Word(bytes, 4), 32u);
        EXPECT_EQ(AnimationTest::Float(bytes, 8), c.playing ? 0.5f : 0.0f);
        EXPECT_EQ(AnimationTest::Float(bytes, 12), c.playing ? 0.25f : 0.0f);
        EXPECT_EQ(AnimationTest::Word(bytes, 20), 16u);
        EXPECT_EQ(AnimationTest::Float(bytes, 24), 1.0f);
        EXPECT_EQ(AnimationTest::Word(bytes, 28), c.checksum);
    }
}

TEST_F(AnimationLeaves, LeafRestoresSpeedAndLocalTime)
{
    CAnimAnimatedSkeleton skeleton{String("data\\rig")};
    auto* saved = new CAnimNodeAnimation(&skeleton, String("data\\clip"), true);
    SetState(*saved, {0.5f, 0.25f});
    saved->SetWeight(0.5f);
    const std::vector<uint8_t> bytes = AnimationTest::SavedState(*saved);

    auto* loaded = new CAnimNodeAnimation(&skeleton, String("data\\clip"), true);
    // RestoreState gives the number of bytes read; anything short of the full size would put
    // whatever follows in a save out of step.
    EXPECT_EQ(AnimationTest::RestoreState(*loaded, bytes), bytes.size());
    EXPECT_EQ(StateOf(*loaded), (SLeafState{0.5f, 0.25f}));
    EXPECT_EQ(loaded->GetWeight(), 0.5f);
    EXPECT_EQ(loaded->CalculateChecksum(), saved->CalculateChecksum());

    // Without control only the base part is taken.
    auto* empty = new CAnimNodeAnimation(&skeleton, String("data\\missing"), true);
    // Making the leaf has just logged that the file is missing. Clearing the log leaves only what
    // the restore itself writes.
    m_recorder.m_messages.clear();
    // The speed and time have no control to go to, yet their bytes must still be read past to
    // reach the base part.
    EXPECT_EQ(AnimationTest::RestoreState(*empty, bytes), bytes.size());
    EXPECT_TRUE(Logged(LOG_WARNING).empty());
    EXPECT_EQ(empty->GetWeight(), 0.5f);
    EXPECT_EQ(empty->GetAnimation(), nullptr);
}

// Restoring a slot compares the saved path and loop flag with what it plays. It keeps the control
// if both match, makes a new one if they differ, and keeps the present animation if the save is
// empty or cannot be loaded.
TEST_F(AnimationLeaves, SlotRestoresItsAnimationWithItsFlag)
{
    struct SCase
    {
        const char* what;
        const char* saved; // null: empty
        bool savedLoop;
        const char* loaded; // null: empty
        bool loadedLoop;
        bool unloadable; // the saved path names no animation
        const char* plays;
        bool loops;
        SLeafState state;
        bool sameControl;
    };
    const SLeafState savedState{1.5f, 0.4f};
    const SLeafState loadedState{2.0f, 0.3f};
    // The two states tell the outcomes apart: 1.5 / 0.4 means the saved state was taken, 2.0 / 0.3
    // that the slot's own was left alone. The state must go with the animation; a saved time put
    // on a chain that was merely kept would be wrong.
    const SCase cases[] = {
        {"an empty slot loads the saved animation", "data\\clip", false, nullptr, false, false, "data\\clip", false,
         savedState, false},
        {"the same animation of the other kind is made anew", "data\\clip", false, "data\\clip", true, false,
         "data\\clip", false, savedState, false},
        {"the same animation and kind keeps its control", "data\\clip", true, "data\\clip", true, false, "data\\clip",
         true, savedState, true},
        {"an empty saved slot keeps what the slot plays", nullptr, false, "data\\chain", true, false, "data\\chain",
         true, loadedState, true},
        {"an animation that cannot be loaded keeps what the slot plays", "data\\clip", false, "data\\chain", true, true,
         "data\\chain", true, loadedState, true},
    };
    CAnimAnimatedSkeleton skeleton{String("data\\rig")};
    CAnimNodeAnimationSlotDefinition definition;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto* saved = new CAnimNodeAnimationSlot(definition, &skeleton);
        if (c.saved)
        {
            ASSERT_TRUE(saved->LoadAnimation(String(c.saved), c.savedLoop, false));
            SetState(*saved, savedState);
        }
        std::vector<uint8_t> bytes = AnimationTest::SavedState(*saved);
        // The loop flag, then the path as a string: "" for an empty slot.
        EXPECT_EQ(bytes[8], c.savedLoop ? 1 : 0);
        EXPECT_EQ(AnimationTest::Word(bytes, 9), c.saved ? std::strlen(c.saved) + 1 : 1u);
        if (!c.saved)
        {
            EXPECT_EQ(bytes[13], 0);
        }
        // Overwrites the path in place with one of the same nine characters' length, so the length
        // field and the terminator stay valid. A case with a saved path of another length would
        // need a different patch.
        if (c.unloadable)
            std::memcpy(bytes.data() + 13, "data\\none", 9);

        auto* loaded = new CAnimNodeAnimationSlot(definition, &skeleton);
        if (c.loaded)
        {
            ASSERT_TRUE(loaded->LoadAnimation(String(c.loaded), c.loadedLoop, false));
            SetState(*loaded, loadedState);
        }
        // A mark that a new control would not carry.
        if (c.loaded)
            loaded->GetAnimation()->m_overflowCount = 7;
        // All the bytes are read in every case, also when the saved path names nothing that can be
        // loaded.
        EXPECT_EQ(AnimationTest::RestoreState(*loaded, bytes), bytes.size());
        ASSERT_NE(loaded->GetAnimation(), nullptr);
        EXPECT_EQ(loaded->GetAnimationName(), String(c.plays));
        EXPECT_EQ(loaded->IsLooping(), c.loops);
        EXPECT_EQ(loaded->GetAnimation()->m_maxCycles, c.loops ? -1 : 1);
        EXPECT_EQ(StateOf(*loaded), c.state);
        // 7 survives only on the control that was there before the restore; a new one starts at 0.
        // This catches a slot that reloads an animation it should have kept, which the name and
        // state alone would not show.
        EXPECT_EQ(loaded->GetAnimation()->m_overflowCount, c.sameControl ? 7u : 0u);
    }
}
