// The colour gradient bar drawn at (100, 50), 210 x 74: markers 15 high,
// bars 20 high, the usable width 200 from x = 105, so a point at t lies at
// x = 105 + 200 t. The alpha bar spans y 66 to 86, the colour bar 88 to 108
// with its markers' tips at 109 and squares 114 to 124. Adding by double
// click, the fill walk, the HDR mark, pressing and dragging, the dialogs
// opened and their answers, and the curve conversion.
#include "engine/editor/UIControlLineEditWithSlider.h"
#include "engine/editor/UIDialogValue.h"
#include "engine/reflection/Curves.h"
#include "engine/editor/UIDialogColor.h"
#include "engine/ui/UIControlColorCurve.h"
#include "engine/ui/UIControlSlider.h"
#include "engine/ui/UIControlIndicators.h"
#include "engine/ui/UIFormsManager.h"
#include "tests/engine/ui/UIValueControlFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using CPoint = CUIControlColorCurve::CControlPoint;

// Records the ids handed to the hook, so a test can compare the exact list: one entry after a
// press on a marker, none after a press that hits nothing, and no more while a drag runs.
class CHookedColorCurve : public CUIControlColorCurve
{
public:
    void OnCurrentChanged(int id) override { m_heard.push_back(id); }
    std::vector<int> m_heard;
};

class UIControlColorCurve : public UIValueControlFixture
{
protected:
    static constexpr float X = 100, Y = 50, W = 210, H = 74;
    // Heights inside the alpha bar (66 to 86), the colour bar (88 to 108) and the squares of the
    // colour markers (114 to 124). Alpha markers sit above the bars, so the tests press those at y
    // 55.
    static constexpr float AlphaBarY = 75, ColourBarY = 98, ColourMarkerY = 118;

    // Dialogs go before the bars because a dialog keeps its bar as m_dialogObserver; this covers a
    // test that stopped early with one still open. The loop runs over the returned copy of the
    // list, not over the manager's own windows.
    void TearDown() override
    {
        for (const Ptr<CUIWindow>& dialog : ColourDialogs())
            dialog->Destroy();
        for (const Ptr<CHookedColorCurve>& bar : m_bars)
            bar->Destroy();
        m_bars.clear();
        UIValueControlFixture::TearDown();
    }
    // The colour dialogs open (not answered).
    static std::vector<Ptr<CUIWindow>> ColourDialogs()
    {
        std::vector<Ptr<CUIWindow>> open;
        // An answered dialog can still be registered while it waits to be destroyed, so
        // IsDestroyLater has to be asked as well as the type.
        for (const Ptr<CUIWindow>& registered : GUIFormsManager.m_windows)
            if (dynamic_cast<CUIDialogColor*>(registered.Get()) && !registered->IsDestroyLater())
                open.push_back(registered);
        return open;
    }
    // The one colour dialog open, or null.
    static CUIDialogColor* ColourDialog()
    {
        const std::vector<Ptr<CUIWindow>> open = ColourDialogs();
        // Two open dialogs give null just as none does, so a test that asserts a non-null result
        // also proves that no second one was opened. The raw pointer outlives the local vector
        // because the manager's list still holds the window.
        return open.size() == 1 ? dynamic_cast<CUIDialogColor*>(open[0].Get()) : nullptr;
    }

    // The bar has been rendered once, empty, when it is returned. Points added later have no
    // sorted place and no marker rectangle until the next Frame, so tests call Frame again before
    // they press a marker.
    Ptr<CHookedColorCurve> Bar()
    {
        Ptr<CHookedColorCurve> bar(new CHookedColorCurve());
        m_bars.push_back(bar);
        Frame(*bar);
        return bar;
    }
    // Starts a fresh recording before it renders: Drawings() then lists this frame alone, which
    // the tests that compare the whole list depend on after the frame already drawn by Bar().
    void Frame(CUIControlColorCurve& bar)
    {
        StartFrame();
        bar.Render(Vec2(X, Y), Vec2(W, H), nullptr);
    }
    static float At(float t) { return 105 + 200 * t; }
    // Returns what the bar answers to the key event: true when a dialog opens for the current
    // point, false when a point is added or nothing happens.
    static bool DoubleClick(CUIControlColorCurve& bar, float x, float y)
    {
        SetPointer(x, y);
        return bar.OnKeyEvent(KeyDoubleClick, true);
    }
    // The hit test uses the pointer set here. The position passed to OnMouseClicked lies far
    // outside the bar, so a bar that began to use it would miss its markers and fail the tests.
    static bool Press(CUIControlColorCurve& bar, float x, float y, bool down = true)
    {
        SetPointer(x, y);
        return bar.OnMouseClicked(Vec2(-1000, -1000), down); // the argument is not read
    }
    // Appends straight to the list, past the double click path, so nothing is sorted yet. The
    // pointer returned stays with the same point when the next frame moves it to another index.
    static Ptr<CPoint> Colour(CUIControlColorCurve& bar, float t, const Vec3& c)
    {
        bar.m_colorPoints.PushBack(Ptr<CPoint>(new CPoint(t, c, CPoint::Colour)));
        return bar.m_colorPoints.Back();
    }
    // An alpha point keeps its value in x of the colour vector and leaves y and z at 0; the checks
    // on alpha points below compare the whole vector on that basis.
    static Ptr<CPoint> Alpha(CUIControlColorCurve& bar, float t, float a)
    {
        bar.m_alphaPoints.PushBack(Ptr<CPoint>(new CPoint(t, Vec3(a, 0, 0), CPoint::Alpha)));
        return bar.m_alphaPoints.Back();
    }
    static void ExpectNear(const Vec3& actual, const Vec3& expected)
    {
        EXPECT_NEAR(actual.x, expected.x, 1e-5f);
        EXPECT_NEAR(actual.y, expected.y, 1e-5f);
        EXPECT_NEAR(actual.z, expected.z, 1e-5f);
    }

    std::vector<Ptr<CHookedColorCurve>> m_bars;
};

TEST_F(UIControlColorCurve, AnEmptyBarShowsItsFramesAndItsFirstDoubleClicksAddWhiteAndOpaque)
{
    Ptr<CHookedColorCurve> bar = Bar();
    EXPECT_EQ(Drawings(), (std::vector<std::string>{"rect FFFFFFFF 105,66 305,86", "rect FFFFFFFF 105,88 305,108"}));
    EXPECT_FLOAT_EQ(bar->GetBarHeight(), 20.0f);
    bar->PrecalculateSize();
    // Two bars of 20, two rows of markers of 15 each and 2 more make 72, which is the minimum
    // height too.
    EXPECT_EQ(bar->m_preferredSize, Vec2(300, 2 * 20 + 30 + 2));
    EXPECT_EQ(bar->m_minSize, Vec2(100, 72));

    // False although a point is added: the result of a double click does not report the add, so
    // the counts below have to.
    EXPECT_FALSE(DoubleClick(*bar, At(0.5f), AlphaBarY));
    EXPECT_FALSE(DoubleClick(*bar, At(0.25f), ColourBarY));
    ASSERT_EQ(bar->m_alphaPoints.Count(), 1u);
    ASSERT_EQ(bar->m_colorPoints.Count(), 1u);
    EXPECT_EQ(bar->m_alphaPoints[0]->m_color, Vec3(1, 0, 0));
    EXPECT_EQ(bar->m_alphaPoints[0]->m_relativePos, 0.5f);
    EXPECT_EQ(bar->m_alphaPoints[0]->m_type, CPoint::Alpha);
    EXPECT_EQ(bar->m_colorPoints[0]->m_color, Vec3(1, 1, 1));
    EXPECT_EQ(bar->m_colorPoints[0]->m_relativePos, 0.25f);
    // Ids run on across both lists, so one id is enough to name a point in either of them, as
    // m_currentId does. The value -1 stands for no current point.
    EXPECT_EQ(bar->m_colorPoints[0]->m_id, bar->m_alphaPoints[0]->m_id + 1) << "one counter";
    EXPECT_EQ(bar->m_currentId, -1) << "a new point is not current";
}

// The gradient runs from (0, 0, 0.5) at 0.25 to (1, 0.5, 0.5) at 0.75. Halfway, at 0.5, that gives
// (0.5, 0.25, 0.5); outside the two points the nearer one's colour holds. Both ends of the usable
// width count as inside: x = 105 gives 0 and x = 305 gives 1, while 104 and 306 add nothing.
TEST_F(UIControlColorCurve, ADoubleClickedPointTakesTheGradientsValueAndTheEdgeMarginTakesNone)
{
    struct SCase
    {
        const char* m_name;
        float m_x;
        bool m_adds;
        float m_position;
        Vec3 m_colour;
    };
    const SCase cases[] = {
        {"between the points", At(0.5f), true, 0.5f, Vec3(0.5f, 0.25f, 0.5f)},
        {"before the first", At(0.1f), true, 0.1f, Vec3(0, 0, 0.5f)},
        {"after the last", At(0.9f), true, 0.9f, Vec3(1, 0.5f, 0.5f)},
        {"in the edge margin", 104.0f, false, 0, Vec3()},
        {"on the first usable pixel", 105.0f, true, 0.0f, Vec3(0, 0, 0.5f)},
        {"on the last usable pixel", 305.0f, true, 1.0f, Vec3(1, 0.5f, 0.5f)},
        {"past it", 306.0f, false, 0, Vec3()},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        Ptr<CHookedColorCurve> bar = Bar();
        // Added in the wrong order on purpose: the value under the click is right only if the
        // frame has sorted the two points first.
        Colour(*bar, 0.75f, Vec3(1, 0.5f, 0.5f));
        Colour(*bar, 0.25f, Vec3(0, 0, 0.5f));
        Frame(*bar); // sorts
        EXPECT_FALSE(DoubleClick(*bar, c.m_x, ColourBarY));
        ASSERT_EQ(bar->m_colorPoints.Count(), c.m_adds ? 3u : 2u);
        if (!c.m_adds)
            continue;
        // The new point is at index 2 whatever its position, even at 0.1, because it is appended
        // and stays last until the next frame sorts the list.
        EXPECT_FLOAT_EQ(bar->m_colorPoints[2]->m_relativePos, c.m_position);
        ExpectNear(bar->m_colorPoints[2]->m_color, c.m_colour);
    }
}

// Compares the complete drawing list, so an extra quad from x 105 to 105 for the point at 0 would
// show up as one more entry. The points are added in reverse, which makes the list depend on the
// sort as well.
TEST_F(UIControlColorCurve, AFirstPointAtZeroIsDrawnBeforeTheWalkWithoutAQuadOfNoWidth)
{
    Ptr<CHookedColorCurve> bar = Bar();
    Alpha(*bar, 0.5f, 1.0f);
    Alpha(*bar, 0.0f, 0.0f);
    Frame(*bar);
    // Alpha is shown as a grey level, 0 black and 1 white. A marker is 10 wide and centred on its
    // point, so the one at 0 spans 100 to 110 around x = 105. The black to white quad is listed
    // with one colour, that of its left end.
    const std::vector<std::string> expected = {// The point at 0, black, its outline read-only grey.
                                               "lines 10 FF888888 100,50 110,65", "quad FF000000 102,52 109,60",
                                               // The walk: black to white up to the point at 0.5, then white.
                                               "quad FF000000 105,67 205,86", "lines 10 FF888888 200,50 210,65",
                                               "quad FFFFFFFF 202,52 209,60", "quad FFFFFFFF 205,67 305,86",
                                               // The frames.
                                               "rect FFFFFFFF 105,66 305,86", "rect FFFFFFFF 105,88 305,108"};
    EXPECT_EQ(Drawings(), expected);
    EXPECT_EQ(bar->m_alphaPoints[0]->m_relativePos, 0.0f) << "sorted";
}

// The largest component becomes the intensity and the rest is divided by it: (2, 0.5, 0.5) gives 2
// and (1, 0.25, 0.25), and 0.25 x 255 = 63.75 rounds to 64, hex 40. White has a largest component
// of exactly 1, which is not marked.
TEST_F(UIControlColorCurve, AnHdrPointIsMarkedAndOpensTheColourDialogAtItsIntensity)
{
    struct SCase
    {
        Vec3 m_colour;
        bool m_marked;
        unsigned m_packed;
        float m_intensity;
    };
    for (const SCase& c :
         {SCase{Vec3(2, 0.5f, 0.5f), true, 0xFFFF4040u, 2.0f}, SCase{Vec3(1, 1, 1), false, 0xFFFFFFFFu, 1.0f}})
    {
        SCOPED_TRACE(c.m_marked);
        Ptr<CHookedColorCurve> bar = Bar();
        const Ptr<CPoint> point = Colour(*bar, 0.5f, c.m_colour);
        Frame(*bar);
        const std::vector<std::string> drawn = Drawings();
        // Centred over the point: 205 less half of 30 is 190, and the tip at 109 less 13 is 96.
        const std::string mark = "print 'HDR' FFFFFFFF 190,96"; // "HDR" 30 wide, 13 above the tip
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), mark), c.m_marked ? 1 : 0);
        EXPECT_EQ(point->m_rectPos, Vec2(200, 124));
        // The height is negative: the square starts at its lower edge, 124, and reaches up to 114.
        // Code that tests for a hit has to accept a rectangle given this way round.
        EXPECT_EQ(point->m_rectSize, Vec2(10, -10));

        // The press has to come first, since the double click opens the dialog for the current
        // point and the press is what makes this one current.
        EXPECT_TRUE(Press(*bar, 205, ColourMarkerY));
        EXPECT_EQ(bar->m_heard, std::vector<int>{point->m_id});
        EXPECT_TRUE(DoubleClick(*bar, 205, ColourMarkerY));
        CUIDialogColor* dialog = ColourDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->m_caption, UniString(L"Pick color"));
        EXPECT_EQ(dialog->m_startColor.m_color, c.m_packed);
        EXPECT_FLOAT_EQ(dialog->m_startColor.m_intensity, c.m_intensity);
        EXPECT_EQ(dialog->m_picker->Value(), c.m_packed);
        EXPECT_FALSE(dialog->m_picker->m_alpha);
        EXPECT_TRUE(dialog->m_picker->m_hdr);
        EXPECT_EQ(dialog->m_dialogObserver, static_cast<CUIDialogObserver*>(bar.Get()));
        // Left open, this dialog would be counted together with the next case's, and
        // ColourDialog() would return null there.
        dialog->Destroy();
    }
}

TEST_F(UIControlColorCurve, AnAlphaPointOpensTheValueDialogOverZeroToOne)
{
    Ptr<CHookedColorCurve> bar = Bar();
    Alpha(*bar, 0.5f, 0.25f);
    Frame(*bar);
    EXPECT_TRUE(Press(*bar, 205, 55));
    EXPECT_TRUE(DoubleClick(*bar, 205, 55));
    EXPECT_TRUE(ColourDialogs().empty()) << "no colour dialog for an alpha point";
    Ptr<CUIDialogValue> dialog;
    for (const Ptr<CUIWindow>& registered : GUIFormsManager.m_windows)
        if (CUIDialogValue* value = dynamic_cast<CUIDialogValue*>(registered.Get()))
            dialog = Ptr<CUIDialogValue>(value);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->m_caption, UniString(L"Pick alpha"));
    EXPECT_EQ(dialog->m_dialogObserver, static_cast<CUIDialogObserver*>(bar.Get()));
    // The cast to a reference throws if the dialog holds another kind of control, so the test
    // fails here instead of reading a slider that is not there.
    const auto& edit = dynamic_cast<const CUIControlLineEditWithSlider&>(*dialog->m_control);
    float value = 0.0f;
    EXPECT_TRUE(dialog->m_control->GetValueToFloat(value, false));
    EXPECT_EQ(value, 0.25f);
    EXPECT_EQ(edit.m_slider->m_min, 0.0f);
    EXPECT_EQ(edit.m_slider->m_max, 1.0f);
    // Destroyed without an answer, so the point is still current and the callbacks called by hand
    // below have something to act on.
    dialog->Destroy();

    // The dialog's control: a float is taken, a control without a value
    // leaves the point as it was.
    Ptr<CUIControlSlider> slider(new CUIControlSlider(0.75f, 0.0f, 1.0f));
    bar->OnDialogValueChanging(0, Ptr<CUIControl>(slider));
    EXPECT_EQ(bar->m_alphaPoints[0]->m_color, Vec3(0.75f, 0, 0));
    // This control offers no float. The callback has to notice that the read failed; writing its
    // default instead would replace the 0.75 just set.
    Ptr<CUIControlIndicators> none(new CUIControlIndicators());
    bar->OnDialogValueChanging(0, Ptr<CUIControl>(none));
    EXPECT_EQ(bar->m_alphaPoints[0]->m_color, Vec3(0.75f, 0, 0));
    // The final answer ends the edit: the current point is let go, unlike after the changing
    // notice above.
    bar->OnDialogValueChanged(0, Ptr<CUIControl>(slider));
    EXPECT_FALSE(bar->m_current);
    slider->Destroy();
    none->Destroy();
}

TEST_F(UIControlColorCurve, ADragPinsAtEitherEndAndStopsAtTheFirstMoveWithTheButtonUp)
{
    Ptr<CHookedColorCurve> bar = Bar();
    const Ptr<CPoint> point = Alpha(*bar, 0.5f, 1.0f);
    Frame(*bar);
    EXPECT_TRUE(Press(*bar, 207, 55));
    // The marker's centre is at 205, so a grab at 207 is 2 off. The offset is taken away on each
    // move, which keeps the marker from jumping to the pointer.
    EXPECT_FLOAT_EQ(bar->m_grabOffset, 2.0f);
    Hold(KeyMouseLeft);
    // Each step pairs a pointer x with the position expected: (157 - 2 - 105) / 200 = 0.25, while
    // 20 falls below 0 and 900 above 1, so both are pinned.
    for (const Vec2& step : {Vec2(157, 0.25f), Vec2(20, 0.0f), Vec2(900, 1.0f)})
    {
        SetPointer(step.x, 55);
        EXPECT_FALSE(bar->OnMouseMove(Vec2(), Vec2()));
        EXPECT_FLOAT_EQ(point->m_relativePos, step.y) << step.x;
    }
    Hold(KeyMouseLeft, false);
    SetPointer(157, 55);
    bar->OnMouseMove(Vec2(), Vec2());
    EXPECT_FALSE(bar->m_dragging);
    // Holding the button again must not resume the drag. The pointer is still at 157, so a resumed
    // drag would take the point from 1 back to 0.25.
    Hold(KeyMouseLeft);
    bar->OnMouseMove(Vec2(), Vec2());
    EXPECT_FLOAT_EQ(point->m_relativePos, 1.0f);
    EXPECT_TRUE(bar->m_heard.size() == 1u) << "a drag runs no hook";
    // A release reaching the control ends a drag too.
    Frame(*bar);
    // The point was dragged from 0.5 to 1, so its marker can be pressed here only because the
    // frame just drawn has moved its rectangle.
    Press(*bar, At(1), 55);
    EXPECT_TRUE(bar->m_dragging);
    EXPECT_FALSE(Press(*bar, At(1), 55, false));
    EXPECT_FALSE(bar->m_dragging);
}

TEST_F(UIControlColorCurve, APressTakesAnAlphaMarkerBeforeAColourOneAndTheFirstInSortedOrder)
{
    Ptr<CHookedColorCurve> bar = Bar();
    // 105 + 200 x 0.53125 = 211.25, and 5 to each side gives the square. It shares 206.25 to 210
    // with the other one, so a press at 208 hits both.
    const Ptr<CPoint> later = Alpha(*bar, 0.53125f, 1.0f); // square 206.25 to 216.25
    const Ptr<CPoint> earlier = Alpha(*bar, 0.5f, 1.0f);   // square 200 to 210
    Frame(*bar);
    EXPECT_TRUE(Press(*bar, 208, 55));
    EXPECT_EQ(bar->m_current.Get(), earlier.Get()) << "first in sorted order, though drawn under";
    // A colour marker drawn over the same square still loses.
    const Ptr<CPoint> colour = Colour(*bar, 0.5f, Vec3(1, 1, 1));
    // The rectangle is copied by hand and no frame is drawn after it: a render would set it anew
    // and also undo the reversed order of the alpha list below.
    colour->m_rectPos = earlier->m_rectPos;
    colour->m_rectSize = earlier->m_rectSize;
    bar->m_alphaPoints.Clear();
    bar->m_alphaPoints.PushBack(later);
    bar->m_alphaPoints.PushBack(earlier);
    EXPECT_TRUE(Press(*bar, 208, 55));
    EXPECT_EQ(bar->m_current.Get(), later.Get()) << "array order of the alpha list, then the colours";
    // At 203 the later alpha square, which starts at 206.25, is missed. The earlier alpha point
    // and the colour point both cover the spot, and the alpha list is searched first.
    EXPECT_TRUE(Press(*bar, 203, 55));
    EXPECT_EQ(bar->m_current.Get(), earlier.Get());

    // Nothing hit: the current point clears and no hook runs.
    bar->m_heard.clear();
    EXPECT_FALSE(Press(*bar, 150, 30));
    EXPECT_FALSE(bar->m_current);
    EXPECT_EQ(bar->m_currentId, -1);
    EXPECT_TRUE(bar->m_heard.empty());
}

TEST_F(UIControlColorCurve, AfterTheDialogAnswersTheMarkerStaysOutlinedButIsNotCurrent)
{
    Ptr<CHookedColorCurve> bar = Bar();
    const Ptr<CPoint> point = Colour(*bar, 0.5f, Vec3(2, 0.5f, 0.5f));
    Frame(*bar);
    Press(*bar, 205, ColourMarkerY);
    DoubleClick(*bar, 205, ColourMarkerY);
    // Cancelled: the colour it opened with, then the end.
    CUIDialogColor* dialog = ColourDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->OnControlValueChanged(Ptr<CUIControl>(dialog->m_cancelButton));
    // The colour went through 8 bits on its way to the dialog and back: 0.5 / 2 = 0.25 becomes 64
    // / 255, and times 2 that is 128 / 255, a little over the 0.5 it started with. So a cancel
    // does not give back the exact floats.
    ExpectNear(point->m_color, Vec3(2.0f, 128.0f / 255.0f, 128.0f / 255.0f));
    EXPECT_FALSE(bar->m_current);
    // The pointer and the id part ways here. The outline follows m_currentId, while delete, double
    // click and the dialog callbacks need m_current, which is why the marker looks current below
    // and yet nothing acts on it.
    EXPECT_EQ(bar->m_currentId, point->m_id);
    Frame(*bar);
    const std::vector<std::string> drawn = Drawings();
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), "lines 10 FFFFFFFF 200,109 210,124"), drawn.end())
        << "outlined as current";

    EXPECT_FALSE(bar->OnKeyEvent(KeyDel, true));
    // The click lies on the marker, below the colour bar, so it adds no point either; without a
    // current point it has no effect at all.
    EXPECT_FALSE(DoubleClick(*bar, 205, ColourMarkerY));
    EXPECT_EQ(bar->m_colorPoints.Count(), 1u);
    EXPECT_TRUE(ColourDialogs().empty());
    bar->OnDialogColorChanging(0, ColorHDR(0xFF000000u, 1.0f));
    ExpectNear(point->m_color, Vec3(2.0f, 128.0f / 255.0f, 128.0f / 255.0f)); // no current point to change

    // Pressed again, a cancel leaves it current and delete takes it.
    Press(*bar, 205, ColourMarkerY);
    // A plain cancel notice keeps the current point, whereas the dialog's Cancel button above
    // ended with the point let go.
    bar->OnDialogCancel(0);
    EXPECT_EQ(bar->m_current.Get(), point.Get());
    EXPECT_FALSE(bar->OnKeyEvent(KeyDel, false)) << "a release";
    EXPECT_EQ(bar->m_colorPoints.Count(), 1u);
    // The point is removed although the key event is answered with false, so the count has to show
    // it.
    EXPECT_FALSE(bar->OnKeyEvent(KeyDel, true));
    EXPECT_TRUE(bar->m_colorPoints.Empty());
    EXPECT_EQ(bar->m_currentId, -1);
}

// The alpha and the colour point share the position 0.5, so a delete that went by position, or
// through the wrong list, would take the wrong one.
TEST_F(UIControlColorCurve, DeletingAnAlphaPointLeavesTheColourPoints)
{
    Ptr<CHookedColorCurve> bar = Bar();
    Alpha(*bar, 0.5f, 1.0f);
    const Ptr<CPoint> kept = Alpha(*bar, 0.75f, 0.5f);
    Colour(*bar, 0.5f, Vec3(1, 0, 0));
    Frame(*bar);
    Press(*bar, 205, 55);
    bar->OnKeyEvent(KeyDel, true);
    ASSERT_EQ(bar->m_alphaPoints.Count(), 1u);
    EXPECT_EQ(bar->m_alphaPoints[0].Get(), kept.Get());
    EXPECT_EQ(bar->m_colorPoints.Count(), 1u);
    // No frame is needed in between: the colour marker has not moved, and its rectangle from the
    // last frame still holds.
    Press(*bar, 205, ColourMarkerY);
    bar->OnKeyEvent(KeyDel, true);
    EXPECT_TRUE(bar->m_colorPoints.Empty());
    EXPECT_EQ(bar->m_alphaPoints.Count(), 1u);
}

TEST_F(UIControlColorCurve, APositionSharedByTwoPointsGivesTheEarlierPointsValue)
{
    CUIControlColorCurve::TPoints points;
    points.PushBack(Ptr<CPoint>(new CPoint(0.0f, Vec3(0.25f, 0, 0), CPoint::Alpha)));
    points.PushBack(Ptr<CPoint>(new CPoint(0.0f, Vec3(0.75f, 0, 0), CPoint::Alpha)));
    points.PushBack(Ptr<CPoint>(new CPoint(1.0f, Vec3(1.0f, 0, 0), CPoint::Alpha)));
    // GetValueAt takes the list as already sorted. Two points at 0 leave a stretch of no width,
    // and the first of them answers without a division by that width.
    EXPECT_EQ(CUIControlColorCurve::GetValueAt(points, 0.0f), Vec3(0.25f, 0, 0));
    // Past the shared position the later of the two starts the stretch: halfway from 0.75 to 1 is
    // 0.875.
    EXPECT_EQ(CUIControlColorCurve::GetValueAt(points, 0.5f), Vec3(0.875f, 0, 0));
    EXPECT_EQ(CUIControlColorCurve::GetValueAt(CUIControlColorCurve::TPoints(), 0.5f), Vec3(1, 1, 1));
}

// An end node is dropped when it merely repeats its neighbour's value, but at least one point
// stays: equal nodes at 0 and 1 leave the point at 0, and nodes that differ are both kept.
TEST_F(UIControlColorCurve, TheCurveGainsItsEndNodesAndSetCurveDropsThemKeepingAPoint)
{
    // Colour nodes (x, r, g, b) and alpha nodes (x, a) in, points out.
    struct SCase
    {
        const char* m_name;
        std::vector<Vec4> m_nodes;
        std::vector<float> m_positions; // the points SetCurve makes
    };
    const Vec4 c(0, 0.25f, 0.5f, 0.75f);
    const auto at = [&](float x) { return Vec4(x, c.y, c.z, c.w); };
    const SCase cases[] = {
        {"one point's curve", {at(0), at(0.5f), at(1)}, {0.5f}},
        {"a constant track", {at(0), at(1)}, {0.0f}},
        {"ends that differ", {at(0), Vec4(1, 1, 1, 1)}, {0.0f, 1.0f}},
        {"a lone node at 0", {at(0)}, {0.0f}},
        {"no nodes", {}, {}},
    };
    for (const SCase& k : cases)
    {
        SCOPED_TRACE(k.m_name);
        Ptr<CCurveColor, PtrGuardianMultiThreadsUnsafe> curve(new CCurveColor());
        for (const Vec4& n : k.m_nodes)
        {
            curve->m_colorCurve->AddNode(n, false, -1.0f);
            // The alpha track reuses the red component as its value, so both tracks have the same
            // positions and the same equal or differing ends, and one list of expected positions
            // serves for both.
            curve->m_alphaCurve->AddNode(Vec2(n.x, n.y), false, -1.0f);
        }
        Ptr<CHookedColorCurve> bar = Bar();
        bar->SetCurve(curve);
        ASSERT_EQ(bar->m_colorPoints.Count(), k.m_positions.size());
        ASSERT_EQ(bar->m_alphaPoints.Count(), k.m_positions.size());
        for (size_t i = 0; i < k.m_positions.size(); ++i)
        {
            EXPECT_EQ(bar->m_colorPoints[i]->m_relativePos, k.m_positions[i]);
            EXPECT_EQ(bar->m_alphaPoints[i]->m_relativePos, k.m_positions[i]);
            EXPECT_EQ(bar->m_alphaPoints[i]->m_color.y, 0.0f);
        }
        // Written back: the ends at 0 and 1 again.
        const Ptr<CCurveColor, PtrGuardianMultiThreadsUnsafe> back = bar->GetCurve();
        // A lone node is left out of the way back: it makes the same single point at 0 as the
        // constant track does, and that is written as two nodes, one at each end.
        if (k.m_nodes.size() >= 2)
        {
            ASSERT_EQ(back->m_colorCurve->m_nodes.Count(), k.m_nodes.size());
            for (size_t i = 0; i < k.m_nodes.size(); ++i)
            {
                EXPECT_EQ(back->m_colorCurve->m_nodes[i].m_value, k.m_nodes[i]);
                EXPECT_EQ(back->m_alphaCurve->m_nodes[i].m_value, Vec2(k.m_nodes[i].x, k.m_nodes[i].y));
            }
        }
    }
}

// The current point is held by its own reference, apart from the lists. TearDown destroys this bar
// once more, so Destroy has to stand a second call.
TEST_F(UIControlColorCurve, DestroyLetsThePointsGoAndKeepsTheCurrentOne)
{
    Ptr<CHookedColorCurve> bar = Bar();
    const Ptr<CPoint> point = Colour(*bar, 0.5f, Vec3(1, 1, 1));
    Alpha(*bar, 0.5f, 1.0f);
    Frame(*bar);
    Press(*bar, 205, ColourMarkerY);
    // Counted after the press, so the reference held by m_current is included; the fall by exactly
    // 1 is then the list's share alone.
    const int32_t references = point->GetRefCount();
    bar->Destroy();
    EXPECT_TRUE(bar->m_colorPoints.Empty());
    EXPECT_TRUE(bar->m_alphaPoints.Empty());
    EXPECT_GT(bar->m_colorPoints.Capacity(), 0u) << "the storage stays";
    EXPECT_EQ(bar->m_current.Get(), point.Get());
    EXPECT_EQ(bar->m_currentId, point->m_id);
    EXPECT_EQ(point->GetRefCount(), references - 1);
    // The lookup goes through the lists, so it no longer finds the point although m_current still
    // holds it.
    EXPECT_FALSE(bar->FindControlPoint(point->m_id));
}
} // namespace
