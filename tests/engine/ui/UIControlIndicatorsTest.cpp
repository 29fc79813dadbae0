// The indicators strip drawn at (100, 50), 210 x 15: the usable width is
// 200 from x = 105, so a marker at t is centred at 105 + 200 t. Adding by
// double click, selection and dragging by the global pointer, the pin's
// segments and fill read back from the line renderer, and Destroy.
#include "engine/ui/UIControlIndicators.h"
#include "tests/engine/ui/UIValueControlFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class UIControlIndicators : public UIValueControlFixture
{
protected:
    static constexpr float X = 100, Y = 50, W = 210, H = 15;

    void TearDown() override
    {
        for (const Ptr<CUIControlIndicators>& strip : m_strips)
            strip->Destroy();
        m_strips.clear();
        UIValueControlFixture::TearDown();
    }

    Ptr<CUIControlIndicators> Strip()
    {
        Ptr<CUIControlIndicators> strip(new CUIControlIndicators());
        strip->SetObserver(&m_counter);
        m_strips.push_back(strip);
        Frame(*strip);
        return strip;
    }
    void Frame(CUIControlIndicators& strip)
    {
        StartFrame();
        strip.Render(Vec2(X, Y), Vec2(W, H), nullptr);
    }
    // A marker added by a double click at the position, then drawn.
    Ptr<CUIControlIndicators::CControlPoint> Add(CUIControlIndicators& strip, float t)
    {
        SetPointer(105 + 200 * t, Y + 5);
        strip.OnKeyEvent(KeyDoubleClick, true);
        Frame(strip);
        return strip.m_points.Back();
    }
    static void Press(CUIControlIndicators& strip, float x, float y, bool down = true)
    {
        SetPointer(x, y);
        strip.OnMouseClicked(Vec2(-1000, -1000), down); // the argument is not read
    }

    std::vector<Ptr<CUIControlIndicators>> m_strips;
};

TEST_F(UIControlIndicators, ADoubleClickInTheEdgeMarginAddsNothingAndOneOnTheFirstUsablePixelAddsAtZero)
{
    Ptr<CUIControlIndicators> strip = Strip();
    EXPECT_EQ(strip->m_preferredSize, Vec2(-1, -1)) << "no layout yet";
    strip->PrecalculateSize();
    EXPECT_EQ(strip->m_preferredSize, Vec2(300, 15));
    EXPECT_EQ(strip->m_minSize, Vec2(100, 15));

    SetPointer(104, Y + 5);
    EXPECT_FALSE(strip->OnKeyEvent(KeyDoubleClick, true));
    SetPointer(150, Y + H + 1);
    EXPECT_FALSE(strip->OnKeyEvent(KeyDoubleClick, true)) << "below the strip";
    EXPECT_TRUE(strip->m_points.Empty());
    EXPECT_EQ(m_counter.m_changes, 0);

    SetPointer(105, Y + 5);
    EXPECT_FALSE(strip->OnKeyEvent(KeyDoubleClick, false)) << "a release";
    EXPECT_TRUE(strip->m_points.Empty());
    EXPECT_FALSE(strip->OnKeyEvent(KeyDoubleClick, true));
    ASSERT_EQ(strip->m_points.Count(), 1u);
    const Ptr<CUIControlIndicators::CControlPoint> point = strip->m_points[0];
    EXPECT_EQ(point->m_relativePos, 0.0f);
    EXPECT_EQ(point->m_color, 0xFFFFFFFFu);
    EXPECT_EQ(strip->m_selected.Get(), point.Get());
    EXPECT_EQ(strip->m_selectedId, point->m_id);
    EXPECT_FALSE(strip->m_dragging) << "a new marker is not dragged";
    EXPECT_EQ(m_counter.m_changes, 1);
    EXPECT_EQ(strip->FindControlPointIndex(point->m_id), 0);
    EXPECT_EQ(strip->FindControlPoint(point->m_id).Get(), point.Get());
    EXPECT_EQ(strip->FindControlPointIndex(point->m_id + 1), -1);

    // Not drawn yet: never hit.
    SetPointer(305, Y + 5);
    strip->OnKeyEvent(KeyDoubleClick, true);
    Press(*strip, 305, Y + 5);
    EXPECT_EQ(strip->m_selectedId, -1);
    EXPECT_EQ(strip->m_points[1]->m_relativePos, 1.0f);
    EXPECT_EQ(strip->m_points[1]->m_id, point->m_id + 1);
}

TEST_F(UIControlIndicators, ADragPinsAtEitherEndAndEndsWithARelease)
{
    Ptr<CUIControlIndicators> strip = Strip();
    const Ptr<CUIControlIndicators::CControlPoint> point = Add(*strip, 0.5f);
    m_counter.m_changes = 0;
    Press(*strip, 207, Y + 5); // 2 right of the centre
    EXPECT_TRUE(strip->m_dragging);
    EXPECT_FLOAT_EQ(strip->m_grabOffset, 2.0f);
    EXPECT_EQ(m_counter.m_changes, 0) << "already selected";
    Hold(KeyMouseLeft);
    struct SStep
    {
        float m_pointerX;
        float m_position;
    };
    for (const SStep& step : {SStep{157, 0.25f}, SStep{50, 0.0f}, SStep{400, 1.0f}, SStep{107, 0.0f}})
    {
        SetPointer(step.m_pointerX, Y + 5);
        EXPECT_FALSE(strip->OnMouseMove(Vec2(), Vec2()));
        EXPECT_FLOAT_EQ(point->m_relativePos, step.m_position) << step.m_pointerX;
    }
    EXPECT_EQ(m_counter.m_changes, 4) << "one notice each step";

    // A release delivered to the strip ends the drag; so does a move with
    // the button up.
    Frame(*strip);
    Press(*strip, 107, Y + 5);
    Press(*strip, 107, Y + 5, false);
    EXPECT_FALSE(strip->m_dragging);
    SetPointer(300, Y + 5);
    strip->OnMouseMove(Vec2(), Vec2());
    EXPECT_FLOAT_EQ(point->m_relativePos, 0.0f);
    Press(*strip, 107, Y + 5);
    Hold(KeyMouseLeft, false);
    strip->OnMouseMove(Vec2(), Vec2());
    EXPECT_FALSE(strip->m_dragging);
    Hold(KeyMouseLeft);
    strip->OnMouseMove(Vec2(), Vec2());
    EXPECT_FLOAT_EQ(point->m_relativePos, 0.0f);
}

TEST_F(UIControlIndicators, OfTwoOverlappingMarkersAPressTakesTheFirstWhileTheSelectedOneIsDrawnOnTop)
{
    Ptr<CUIControlIndicators> strip = Strip();
    const Ptr<CUIControlIndicators::CControlPoint> first = Add(*strip, 0.5f);      // square 200 to 210
    const Ptr<CUIControlIndicators::CControlPoint> second = Add(*strip, 0.53125f); // square 206.25 to 216.25
    Press(*strip, 215, Y + 5);
    EXPECT_EQ(strip->m_selectedId, second->m_id);
    Frame(*strip);
    std::vector<std::string> drawn = Drawings();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0], "lines 10 FFFFFFFF 200,50 210,65");
    EXPECT_EQ(drawn[1], "lines 10 FFFFFFFF 206,50 216,65") << "the selected one last, filled";
    EXPECT_EQ(drawn[2], "quad FFFFFFFF 208,52 215,60");

    Press(*strip, 208, Y + 5);
    EXPECT_EQ(strip->m_selectedId, first->m_id);
    Frame(*strip);
    drawn = Drawings();
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0], "lines 10 FFFFFFFF 206,50 216,65");
    EXPECT_EQ(drawn[1], "lines 10 FFFFFFFF 200,50 210,65");
}

TEST_F(UIControlIndicators, APressOnTheEmptyStripClearsAndNotifiesOnlyWhenSomethingWasSelected)
{
    for (bool selected : {true, false})
    {
        SCOPED_TRACE(selected ? "selected" : "nothing selected");
        Ptr<CUIControlIndicators> strip = Strip();
        Add(*strip, 0.5f);
        if (!selected)
            Press(*strip, 150, Y + 5);
        m_counter.m_changes = 0;
        Press(*strip, 150, Y + 5);
        EXPECT_EQ(strip->m_selectedId, -1);
        EXPECT_FALSE(strip->m_selected);
        EXPECT_FALSE(strip->m_dragging);
        EXPECT_EQ(m_counter.m_changes, selected ? 1 : 0);
    }
}

TEST_F(UIControlIndicators, AReadOnlyStripAnswersClicksAsHandledAndChangesNothing)
{
    Ptr<CUIControlIndicators> strip = Strip();
    const Ptr<CUIControlIndicators::CControlPoint> point = Add(*strip, 0.5f);
    strip->SetReadOnly(true);
    m_counter.m_changes = 0;
    SetPointer(150, Y + 5);
    EXPECT_TRUE(strip->OnMouseClicked(Vec2(), true));
    EXPECT_TRUE(strip->OnKeyEvent(KeyDoubleClick, true));
    EXPECT_EQ(strip->m_points.Count(), 1u);
    EXPECT_EQ(strip->m_selectedId, point->m_id);
    EXPECT_EQ(m_counter.m_changes, 0);
}

TEST_F(UIControlIndicators, APinsSegmentsSquareAndFillComeFromItsTip)
{
    struct SCase
    {
        int m_direction;
        bool m_selected;
        Vec2 m_ends[10]; // the closed outline, global
        Vec2 m_rectPos, m_rectSize;
        Vec2 m_fillFrom, m_fillTo; // viewport
    };
    const float top = OutputHeight;
    const SCase cases[] = {
        {1,
         true,
         {{95, 50}, {105, 50}, {105, 50}, {105, 60}, {105, 60}, {100, 65}, {100, 65}, {95, 60}, {95, 60}, {95, 50}},
         {95, 50},
         {10, 10},
         {97, top - 52},
         {104, top - 60}},
        {-1,
         true,
         {{95, 65}, {105, 65}, {105, 65}, {105, 55}, {105, 55}, {100, 50}, {100, 50}, {95, 55}, {95, 55}, {95, 65}},
         {95, 65},
         {10, -10},
         {97, top - 64},
         {104, top - 56}},
        {1,
         false,
         {{95, 50}, {105, 50}, {105, 50}, {105, 60}, {105, 60}, {100, 65}, {100, 65}, {95, 60}, {95, 60}, {95, 50}},
         {95, 50},
         {10, 10},
         {},
         {}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_direction);
        SCOPED_TRACE(c.m_selected);
        Ptr<CUIControlIndicators> strip = Strip();
        Ptr<CUIControlIndicators::CControlPoint> point(new CUIControlIndicators::CControlPoint(77, 0.0f));
        point->m_color = 0xFF123456u;
        strip->m_selectedId = c.m_selected ? 77 : -1;
        StartFrame();
        strip->DrawIndicator(100, 50, point->m_color, c.m_direction, point);
        EXPECT_EQ(point->m_rectPos, c.m_rectPos);
        EXPECT_EQ(point->m_rectSize, c.m_rectSize);
        ASSERT_EQ(FragmentCount(), c.m_selected ? 2u : 1u);
        const SFragmentObject& outline = Fragment(0);
        ASSERT_EQ(outline.m_count, 10u);
        const UtilVertex* v = Vertices(outline);
        for (unsigned i = 0; i < 10; ++i)
        {
            EXPECT_EQ(Vec2(v[i].m_pos.x, v[i].m_pos.y), Vec2(c.m_ends[i].x, top - c.m_ends[i].y)) << i;
            EXPECT_EQ(v[i].m_color, 0xFF123456u);
        }
        if (!c.m_selected)
            continue;
        const SFragmentObject& fill = Fragment(1);
        const UtilVertex* q = Vertices(fill);
        Vec2 lo(1e9f, 1e9f), hi(-1e9f, -1e9f);
        for (unsigned i = 0; i < fill.m_count; ++i)
        {
            lo = Vec2(std::min(lo.x, q[i].m_pos.x), std::min(lo.y, q[i].m_pos.y));
            hi = Vec2(std::max(hi.x, q[i].m_pos.x), std::max(hi.y, q[i].m_pos.y));
        }
        EXPECT_EQ(lo, Vec2(std::min(c.m_fillFrom.x, c.m_fillTo.x), std::min(c.m_fillFrom.y, c.m_fillTo.y)));
        EXPECT_EQ(hi, Vec2(std::max(c.m_fillFrom.x, c.m_fillTo.x), std::max(c.m_fillFrom.y, c.m_fillTo.y)));
        EXPECT_EQ(q[0].m_color, 0xFF123456u);
    }
}

TEST_F(UIControlIndicators, AfterDestroyTheOldSelectedIdFindsNothing)
{
    Ptr<CUIControlIndicators> strip = Strip();
    const Ptr<CUIControlIndicators::CControlPoint> point = Add(*strip, 0.5f);
    const int32_t id = point->m_id;
    const int32_t before = point->GetRefCount();
    strip->Destroy();
    EXPECT_EQ(strip->m_selectedId, id) << "left as it is";
    EXPECT_FALSE(strip->FindControlPoint(id));
    EXPECT_EQ(strip->FindControlPointIndex(id), -1);
    EXPECT_FALSE(strip->m_selected);
    EXPECT_EQ(point->GetRefCount(), before - 2) << "the array's and the selection's references went";
    EXPECT_GT(strip->m_points.Capacity(), 0u) << "the storage stays";
}
} // namespace
