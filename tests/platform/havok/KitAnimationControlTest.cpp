// The default animation control: local time wraps with their counts and
// callbacks, cycle limits, crops and speed; the future time agrees with the
// step without changing anything; eases follow their curves, finish with one
// callback and reverse without a jump; track weights follow the binding.
#include "platform/havok/KitAnimationControl.h"
#include "tests/platform/havok/KitAnimationClips.h"
#include "tests/platform/havok/KitTestStart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using KitAnimationControl = CKitTest;
using KitClips::Bind;
using KitClips::MakeClip;
using KitClips::Qs;

// Records every callback as text; may remove itself from its control when
// told of a wrap.
class CRecordingListener : public hkaDefaultAnimationControlListener
{
public:
    // The count is the number of wraps in the one update being reported, not a running total: a
    // step across three ends is told once, as "over 3".
    void loopOverflowCallback(hkaDefaultAnimationControl* control, hkReal, hkUint32 overflows) override
    {
        calls.push_back("over " + std::to_string(overflows));
        if (leaveOnWrap)
            control->removeDefaultListener(this);
    }
    void loopUnderflowCallback(hkaDefaultAnimationControl*, hkReal, hkUint32 underflows) override
    {
        calls.push_back("under " + std::to_string(underflows));
    }
    void easedInCallback(hkaDefaultAnimationControl*, hkReal) override { calls.push_back("eased in"); }
    void easedOutCallback(hkaDefaultAnimationControl*, hkReal) override { calls.push_back("eased out"); }

    // In the order received, so comparing the whole list checks the order and number of calls as
    // well as their kind.
    std::vector<std::string> calls;
    // Acted on for overflows only; an underflow is just recorded.
    bool leaveOnWrap = false;
};

// A 1 s clip of one track.
hkaAnimationBinding* OneSecond() { return Bind(MakeClip(1.0f, 2, 1, {Qs(0, 0, 0), Qs(1, 0, 0)})); }

TEST_F(KitAnimationControl, StepsWrapCountAndStopAtTheirCycleLimit)
{
    struct SCase
    {
        const char* what;
        hkReal start, speed, step;
        // -1 sets no limit.
        hkInt32 maxCycles;
        // Amounts cut from each end, not times: 0.2 and 0.3 leave 0.2 to 0.7 of the 1 s clip. From
        // 0.6 a step of 0.2 goes 0.1 past that end and lands at 0.2 + 0.1 = 0.3.
        hkReal cropStart, cropEnd;
        hkReal time;
        hkUint32 overflows, underflows;
        std::vector<std::string> calls;
    };
    const SCase cases[] = {
        {"a loop past its end", 0.9f, 1, 0.3f, -1, 0, 0, 0.2f, 1, 0, {"over 1"}},
        {"three wraps in one step", 0.5f, 1, 2.7f, -1, 0, 0, 0.2f, 3, 0, {"over 3"}},
        {"within the clip", 0.1f, 2, 0.2f, -1, 0, 0, 0.5f, 0, 0, {}},
        {"backward past the start", 0.2f, -1, 0.5f, -1, 0, 0, 0.7f, 0, 1, {"under 1"}},
        {"backward three times round", 0.2f, -1, 2.5f, -1, 0, 0, 0.7f, 0, 3, {"under 3"}},
        {"once, past its end", 0.9f, 1, 0.3f, 1, 0, 0, 1.0f, 1, 0, {"over 1"}},
        {"once, backward past its start", 0.2f, -1, 0.5f, 1, 0, 0, 0.7f, 0, 1, {"under 1"}},
        {"once, backward past its start twice", 0.2f, -1, 1.5f, 1, 0, 0, 0.0f, 0, 2, {"under 2"}},
        {"cropped to 0.2 .. 0.7", 0.6f, 1, 0.2f, -1, 0.2f, 0.3f, 0.3f, 1, 0, {"over 1"}},
    };
    for (const SCase& c : cases)
    {
        hkaAnimationBinding* binding = OneSecond();
        // A new control for each case, so the wrap counts start from zero.
        auto* control = new hkaDefaultAnimationControl(binding, true, c.maxCycles);
        binding->removeReference();
        CRecordingListener listener;
        control->addDefaultListener(&listener);
        control->m_localTime = c.start;
        control->m_playbackSpeed = c.speed;
        control->m_cropStartAmountLocalTime = c.cropStart;
        control->m_cropEndAmountLocalTime = c.cropEnd;

        // No case expects -1 or 99, so an output that is not written fails the checks.
        hkReal future = -1.0f;
        int loops = 99;
        // Has to come before the update, which moves the time the prediction starts from.
        control->getFutureTime(c.step, future, loops);
        EXPECT_EQ(control->m_localTime, c.start) << c.what;
        control->update(c.step);
        EXPECT_NEAR(control->m_localTime, c.time, 1e-5f) << c.what;
        // Compared exactly, not within a tolerance: the prediction and the step must arrive at the
        // very same value.
        EXPECT_EQ(future, control->m_localTime) << c.what;
        // The loop count is signed, forward wraps less backward ones, so three underflows read as
        // -3.
        EXPECT_EQ(loops, int(c.overflows) - int(c.underflows)) << c.what;
        EXPECT_EQ(control->m_overflowCount, c.overflows) << c.what;
        EXPECT_EQ(control->m_underflowCount, c.underflows) << c.what;
        EXPECT_EQ(listener.calls, c.calls) << c.what;

        // At the limit it holds: no time, no wrap, no callback.
        if (c.maxCycles > 0 && c.overflows + c.underflows >= 1 && (c.overflows > 0 || c.underflows > 1))
        {
            // The condition leaves out a single underflow, since backward play has not reached its
            // limit there and would move on from 0.7.
            control->update(c.step);
            EXPECT_NEAR(control->m_localTime, c.time, 1e-5f) << c.what;
            EXPECT_EQ(listener.calls.size(), c.calls.size()) << c.what;
        }
        control->removeReference();
    }
}

// The leaving listener is added first, so its removal shifts the list just as the next one is due.
// The first update goes from 0.9 to 0.2 and the second wraps again, which only the staying
// listener may hear of.
TEST_F(KitAnimationControl, ListenersRemovedWhileToldLeaveTheOthersToldOnce)
{
    hkaAnimationBinding* binding = OneSecond();
    auto* control = new hkaDefaultAnimationControl(binding);
    binding->removeReference();
    CRecordingListener leaving, staying;
    leaving.leaveOnWrap = true;
    control->addDefaultListener(&leaving);
    control->addDefaultListener(&staying);
    control->m_localTime = 0.9f;
    control->update(0.3f);
    control->update(1.0f);
    EXPECT_EQ(leaving.calls, std::vector<std::string>({"over 1"}));
    EXPECT_EQ(staying.calls, std::vector<std::string>({"over 1", "over 1"}));
    control->removeReference();
}

TEST_F(KitAnimationControl, EasesFollowTheirCurvesAndReverseWhereTheWeightStands)
{
    hkaAnimationBinding* binding = OneSecond();
    // Starts eased out, so the weight is 0 until the first ease in.
    auto* control = new hkaDefaultAnimationControl(binding, false);
    binding->removeReference();
    control->m_playbackSpeed = 0.0f; // no wraps in the way
    CRecordingListener listener;
    control->addDefaultListener(&listener);
    EXPECT_EQ(control->getEaseStatus(), hkaDefaultAnimationControl::EASED_OUT);
    EXPECT_EQ(control->getWeight(), 0.0f);

    // The default curves: ease in (0, 0, 1, 1), ease out (1, 1, 0, 0).
    EXPECT_FLOAT_EQ(control->easeIn(0.5f), 0.5f);
    EXPECT_EQ(control->getEaseStatus(), hkaDefaultAnimationControl::EASING_IN);
    // Half of the 0.5 s ease; the default curve is symmetric and gives 0.5 there.
    control->update(0.25f);
    EXPECT_NEAR(control->getWeight(), 0.5f, 1e-6f);
    // 0.25 + 0.3 passes the 0.5 s, so the ease ends in this update and the callback comes once.
    // The update after it must add none.
    control->update(0.3f);
    EXPECT_EQ(control->getEaseStatus(), hkaDefaultAnimationControl::EASED_IN);
    EXPECT_EQ(control->getWeight(), 1.0f);
    control->update(0.3f);
    EXPECT_EQ(listener.calls, std::vector<std::string>({"eased in"}));

    // Out a quarter of the way, then back in: no jump in the weight.
    control->m_masterWeight = 0.5f;
    control->easeOut(1.0f);
    control->update(0.25f);
    const hkReal outWeight = control->getWeight();
    // The ease-out curve (1, 1, 0, 0) a quarter of the way along: 0.75^3 + 3 x 0.75^2 x 0.25 =
    // 0.84375, scaled by the master weight of 0.5.
    EXPECT_NEAR(outWeight, 0.5f * 0.84375f, 1e-6f);
    // The return value is the time the ease still needs. The ease in is entered where its curve
    // has the weight reached, at 0.75 of the way, so 0.25 s of the 1 s remain.
    EXPECT_NEAR(control->easeIn(1.0f), 0.25f, 1e-6f);
    EXPECT_NEAR(control->getWeight(), outWeight, 1e-6f);

    // A zero duration finishes at once, without a callback; a master weight
    // of almost nothing weighs nothing.
    control->easeOut(0.0f);
    EXPECT_EQ(control->getEaseStatus(), hkaDefaultAnimationControl::EASED_OUT);
    EXPECT_EQ(control->getWeight(), 0.0f);
    control->easeIn(0.0f);
    EXPECT_EQ(control->getWeight(), 0.5f);
    control->m_masterWeight = 1e-8f;
    control->update(0.1f);
    EXPECT_EQ(control->getWeight(), 0.0f);
    // Neither the ease out that was turned round nor the eases of zero length have added a call.
    EXPECT_EQ(listener.calls, std::vector<std::string>({"eased in"}));

    // Own curves.
    control->m_masterWeight = 1.0f;
    // A flat curve: the weight is 0.2 from the very start of the ease, where the default curve
    // would give 0.
    control->setEaseInCurve(0.2f, 0.2f, 0.2f, 0.2f);
    // Back to eased out first, so that the next ease in starts at the beginning of its curve.
    control->easeOut(0.0f);
    control->easeIn(1.0f);
    EXPECT_NEAR(control->getWeight(), 0.2f, 1e-6f);
    control->removeReference();
}

TEST_F(KitAnimationControl, TrackWeightsFollowTheBindingAndBindingsAreHeld)
{
    hkaAnimationBinding* one = OneSecond();
    hkaAnimationBinding* three = Bind(MakeClip(1.0f, 1, 3, {Qs(0, 0, 0), Qs(0, 0, 0), Qs(0, 0, 0)}, 2, {0.0f, 0.0f}));
    auto* control = new hkaDefaultAnimationControl(one);
    // One reference is the test's own, the other the control's.
    EXPECT_EQ(one->getReferenceCount(), 2);
    ASSERT_EQ(control->m_transformTrackWeights.getSize(), 1);
    EXPECT_EQ(control->m_transformTrackWeights[0], 255);
    EXPECT_EQ(control->m_floatTrackWeights.getSize(), 0);
    // A value other than the default, to tell a weight that was kept from one filled in anew.
    control->m_transformTrackWeights[0] = 7;

    // Changing the binding releases the old one and holds the new. Weights of tracks that already
    // existed stay (7), and the added tracks start at 255.
    control->setAnimationBinding(three);
    EXPECT_EQ(one->getReferenceCount(), 1);
    EXPECT_EQ(three->getReferenceCount(), 2);
    ASSERT_EQ(control->m_transformTrackWeights.getSize(), 3);
    EXPECT_EQ(control->m_transformTrackWeights[0], 7);
    EXPECT_EQ(control->m_transformTrackWeights[2], 255);
    ASSERT_EQ(control->m_floatTrackWeights.getSize(), 2);
    EXPECT_EQ(control->m_floatTrackWeights[1], 255);

    // Without a binding there are no tracks and no duration, and an update must leave the local
    // time alone rather than wrap it round a clip of length 0.
    control->setAnimationBinding(nullptr);
    EXPECT_EQ(control->m_transformTrackWeights.getSize(), 0);
    EXPECT_EQ(control->getCroppedDuration(), 0.0f);
    control->m_localTime = 0.4f;
    control->update(1.0f);
    EXPECT_EQ(control->m_localTime, 0.4f);
    // Bound again so that destroying the control has a reference to give back: the count falls
    // from 2 to 1.
    control->setAnimationBinding(three);
    control->removeReference();
    EXPECT_EQ(three->getReferenceCount(), 1);
    one->removeReference();
    three->removeReference();
}
} // namespace
