// The slider on the line renderer without a device and the test font (20
// high, glyphs 10 wide): arrow steps by share and by grid, the track click
// that drags on, the click band, the per-frame clamp of a bound value, the
// size hints, and bounds or tracks without length.
#include "engine/ui/UIControlSlider.h"
#include "tests/engine/ui/UIValueControlFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
class UIControlSlider : public UIValueControlFixture
{
protected:
    // A control 200 x 26: the button 20, the track 180, the click band
    // from 3 to 23.
    static constexpr float X = 100, Y = 100, W = 200, H = 26;

    // A step of -1 means no grid, so the arrows move by a share of the range. The size hints are
    // computed here once, which is why Frame only draws.
    Ptr<CUIControlSlider> Slider(CUIControl::EValueType type, float value, float min, float max, float step = -1)
    {
        Ptr<CUIControlSlider> slider(new CUIControlSlider(type, value, min, max));
        slider->m_step = step;
        slider->SetObserver(&m_counter);
        slider->PrecalculateSize();
        return slider;
    }
    void Frame(CUIControlSlider& slider, Vec2 size = Vec2(W, H))
    {
        StartFrame();
        slider.Render(Vec2(X, Y), size, nullptr);
    }
};

// On a grid the value is first counted in whole steps and then moved: 0.52 / 0.05 is 10.4, so step
// 10. Right gives step 11 or 0.55, left gives step 9 or 0.45, passing over 0.50, and with Shift
// the move is five steps, to 0.75 or 0.25.
TEST_F(UIControlSlider, ArrowsStepByAShareOfTheRangeOrOnTheGrid)
{
    struct SCase
    {
        const char* what;
        CUIControl::EValueType type;
        float step, from;
        int key;
        bool shift;
        float expected;
        int notices;
    };
    const auto Float = CUIControl::VALUE_TYPE_FLOAT;
    const auto Int = CUIControl::VALUE_TYPE_INT;
    const SCase cases[] = {
        {"a twentieth", Float, -1, 0.5f, KeyRight, false, 0.55f, 1},
        {"a hundredth", Float, -1, 0.5f, KeyRight, true, 0.51f, 1},
        {"left", Float, -1, 0.5f, KeyLeft, false, 0.45f, 1},
        {"at the end", Float, -1, 1.0f, KeyRight, false, 1.0f, 1},
        {"grid right", Float, 0.05f, 0.52f, KeyRight, false, 0.55f, 1},
        {"grid left", Float, 0.05f, 0.52f, KeyLeft, false, 0.45f, 1},
        {"five steps right", Float, 0.05f, 0.52f, KeyRight, true, 0.75f, 1},
        {"five steps left", Float, 0.05f, 0.52f, KeyLeft, true, 0.25f, 1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_counter.m_changes = 0;
        Ptr<CUIControlSlider> slider = Slider(c.type, c.from, 0, 1, c.step);
        Hold(KeyShift, c.shift);
        EXPECT_TRUE(slider->OnKeyEvent(c.key, true));
        EXPECT_NEAR(slider->CurrentValue(), c.expected, 1e-6f);
        EXPECT_EQ(m_counter.m_changes, c.notices) << "once for a change, once when clamped to where it was";
        EXPECT_TRUE(slider->OnKeyEvent(c.key, false)) << "releases are taken";
        EXPECT_TRUE(slider->OnKeyEvent('x', true));
        EXPECT_EQ(m_counter.m_changes, c.notices);
        Hold(KeyShift, false);
    }
    struct SIntCase
    {
        bool shift;
        int32_t expected;
        int notices;
    };
    // 3.5 becomes 4 in the int; 3.1 becomes 3 again; each told once.
    for (const SIntCase& c : {SIntCase{false, 4, 1}, SIntCase{true, 3, 1}})
    {
        m_counter.m_changes = 0;
        // The constructor cuts 3.9 down to 3, while a key rounds its result. On a range of 10 the
        // twentieth is 0.5 and the hundredth 0.1, so with Shift the int stays at 3 and the notice
        // is still sent.
        Ptr<CUIControlSlider> slider = Slider(Int, 3.9f, 0, 10);
        EXPECT_EQ(slider->m_ownInt, 3) << "truncated";
        Hold(KeyShift, c.shift);
        slider->OnKeyEvent(KeyRight, true);
        EXPECT_EQ(slider->m_ownInt, c.expected);
        EXPECT_EQ(m_counter.m_changes, c.notices);
        Hold(KeyShift, false);
    }
}

TEST_F(UIControlSlider, AClickOnTheTrackSetsTheValueThereAndDragsOn)
{
    Ptr<CUIControlSlider> slider = Slider(CUIControl::VALUE_TYPE_FLOAT, 0, 0, 1);
    Frame(*slider);
    EXPECT_EQ(slider->m_trackLength, 180);
    EXPECT_EQ(slider->m_clickTop, 3);
    // The button must read as held through the next frame and the moves, as a move without it is
    // not taken.
    Hold(KeyMouseLeft);
    // The track's values start half a button in, at 10, so x = 145 is 135 of 180, or 0.75.
    EXPECT_TRUE(slider->OnMouseClicked(Vec2(10 + 0.75f * 180, 13), true));
    EXPECT_FLOAT_EQ(slider->CurrentValue(), 0.75f);
    EXPECT_TRUE(slider->m_dragPending);
    // The press only marks the drag as pending; this frame moves the button under the pointer and
    // starts the drag.
    Frame(*slider);
    EXPECT_TRUE(slider->m_dragging) << "no second press";
    EXPECT_FLOAT_EQ(slider->m_buttonCentre, 10 + 135);
    const int beforeDrag = m_counter.m_changes;
    // The second argument is the distance moved: 18 of 180 adds 0.1 to 0.75.
    EXPECT_TRUE(slider->OnMouseMove(Vec2(163, 13), Vec2(18, 0)));
    EXPECT_FLOAT_EQ(slider->CurrentValue(), 0.85f);
    EXPECT_EQ(m_counter.m_changes, beforeDrag + 1) << "a dragged change told once";
    EXPECT_TRUE(slider->OnMouseMove(Vec2(600, 13), Vec2(500, 0)));
    EXPECT_FLOAT_EQ(slider->CurrentValue(), 1.0f) << "the drag stops at the track's end";
    Hold(KeyMouseLeft, false);
    EXPECT_FALSE(slider->OnMouseMove(Vec2(0, 13), Vec2(-200, 0))) << "not held";
    EXPECT_FLOAT_EQ(slider->CurrentValue(), 1.0f);
    EXPECT_TRUE(slider->OnMouseClicked(Vec2(10, 13), false));
    EXPECT_FALSE(slider->m_dragging) << "the release ends it";

    // Above and below the band: nothing, handled.
    const int before = m_counter.m_changes;
    // One pixel outside the band on either side, which runs from 3 to 23.
    for (float y : {2.0f, 24.0f})
    {
        EXPECT_TRUE(slider->OnMouseClicked(Vec2(30, y), true));
        EXPECT_FALSE(slider->m_dragPending);
    }
    EXPECT_FLOAT_EQ(slider->CurrentValue(), 1.0f);
    EXPECT_EQ(m_counter.m_changes, before);
}

TEST_F(UIControlSlider, ABoundValueOutsideTheRangeIsPulledBackAtTheNextFrame)
{
    Ptr<CUIControlSlider> slider = Slider(CUIControl::VALUE_TYPE_FLOAT, 0.5f, 0, 1);
    float bound = 0.5f;
    slider->Bind(&bound);
    bound = 3.0f;
    // Neither binding nor writing to the variable tells the observers. The slider finds the change
    // when it draws, writes the clamped value back into the caller's variable and sends one
    // notice.
    EXPECT_EQ(m_counter.m_changes, 0);
    Frame(*slider);
    EXPECT_EQ(bound, 1.0f);
    EXPECT_EQ(m_counter.m_changes, 1);
    Frame(*slider);
    EXPECT_EQ(m_counter.m_changes, 1) << "in range: quiet";
}

TEST_F(UIControlSlider, SizeHintsAreTenGlyphsWideAndOneLinePlusSixHigh)
{
    Ptr<CUIControlSlider> slider = Slider(CUIControl::VALUE_TYPE_FLOAT, 0, 0, 1);
    // Ten glyphs of 10 make the width, and the line of 20 plus 6 the height.
    EXPECT_EQ(slider->m_preferredSize, Vec2(100, 26));
    EXPECT_EQ(slider->m_minSize, Vec2(60, 26));
    EXPECT_EQ(slider->m_maxSize, Vec2(-1, 26));
    EXPECT_FALSE(slider->PrecalculateSize()) << "unchanged";
    EXPECT_TRUE(slider->IsExpandable());
}

// Two divisions are at risk: by the range when placing the button, and by the track length when
// turning a position into a value. A width of 20 is all button and leaves a track of 0. A NaN in
// the bound value would fail the comparisons too, as it equals nothing.
TEST_F(UIControlSlider, BoundsOrATrackWithoutLengthGiveTheLowerBoundNeverNaN)
{
    struct SCase
    {
        const char* what;
        float min, max, width;
        // False for the track of no length, whose range is still 0 to 1: there a key would rightly
        // move the value.
        bool keysToo; // equal bounds: keys step by nothing
    };
    const SCase cases[] = {
        {"equal bounds", 0.5f, 0.5f, W, true},
        {"a track of no length", 0.0f, 1.0f, 20, false},
        {"equal bounds on no track", 2.0f, 2.0f, 20, true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ptr<CUIControlSlider> slider = Slider(CUIControl::VALUE_TYPE_FLOAT, c.min, c.min, c.max);
        float bound = c.min;
        slider->Bind(&bound);
        Frame(*slider, Vec2(c.width, H));
        EXPECT_EQ(slider->m_buttonCentre, 10) << "at the track's start";
        Hold(KeyMouseLeft);
        slider->OnMouseClicked(Vec2(c.width - 2, 13), true);
        EXPECT_EQ(bound, c.min) << "a click";
        // Turns the pending press into a drag, so that the move below is handled as one.
        Frame(*slider, Vec2(c.width, H));
        slider->OnMouseMove(Vec2(c.width - 1, 13), Vec2(40, 0));
        EXPECT_EQ(bound, c.min) << "a drag";
        Frame(*slider, Vec2(c.width, H));
        EXPECT_FALSE(std::isnan(slider->m_buttonCentre));
        if (c.keysToo)
        {
            slider->OnKeyEvent(KeyRight, true);
            EXPECT_EQ(bound, c.min) << "a key";
        }
        // Let go before the next case, which would otherwise start with the button held.
        Hold(KeyMouseLeft, false);
        slider->OnMouseClicked(Vec2(0, 13), false);
    }
}
} // namespace
