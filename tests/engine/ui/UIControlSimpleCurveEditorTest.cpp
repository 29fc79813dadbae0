// The curve editor drawn at (100, 100), 224 x 124: the curve area is 200 x
// 100 from (112, 112), so a curve point (x, y) lies at local (12 + 200 x,
// 12 + 100 (1 - y)) and global (112 + 200 x, 112 + 100 (1 - y)). The curve
// lines, the rubber band and its scissor read back from the line renderer;
// presses, drags, the band, keys and double clicks; the curve's round trip,
// and edits on stale indices and before the first frame.
#include "engine/ui/UIContainer.h"
#include "engine/ui/UIControlSimpleCurveEditor.h"
#include "tests/engine/ui/UIValueControlFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace
{
// Counts the hooks.
class CHookedCurveEditor : public CUIControlSimpleCurveEditor
{
public:
    using CUIControlSimpleCurveEditor::CUIControlSimpleCurveEditor;
    // The override does not call the base hook, so an edit leaves nothing here but the count.
    void OnSelectionChanged() override { ++m_selectionChanges; }
    void CurveChanged() override { ++m_curveChanges; }
    int m_selectionChanges = 0;
    int m_curveChanges = 0;
};

using SPoint = CUIControlSimpleCurveEditor::SPoint;

// Fixture that builds editors, draws them at a fixed place and reads the drawing back. Tests write
// the editor's fields directly to reach a state, then drive it through its mouse and key handlers,
// passing local positions to the mouse handlers and global ones to SetPointer.
class UIControlSimpleCurveEditor : public UIValueControlFixture
{
protected:
    static constexpr float X = 100, Y = 100, W = 224, H = 124;

    void SetUp() override
    {
        UIValueControlFixture::SetUp();
        // An alpha of C0 tells the cross and the frame apart from the opaque rubber band, and
        // channels this close to white make the brightening reach its limit.
        DefaultSkin().m_colors[GUIWindowColorWindowInside] = 0xC0F0F0F0u;
    }
    void TearDown() override
    {
        // Each editor is destroyed explicitly before its reference is dropped, and before the base
        // fixture shuts down.
        for (const Ptr<CHookedCurveEditor>& editor : m_editors)
            editor->Destroy();
        m_editors.clear();
        // A frame with a rubber band leaves the scissor test enabled, and the line renderer is
        // global, so without this the next test would start with it on.
        GLineRender.SetScissorTest(nullptr);
        UIValueControlFixture::TearDown();
    }

    // An editor over the points (x, y), straight unless told, drawn once.
    Ptr<CHookedCurveEditor> Editor(std::initializer_list<Vec2> points, bool sortedInsert = false, bool draw = true)
    {
        // The two flags given to AddPoint are the locks in x and in y; both are off here.
        Ptr<CHookedCurveEditor> editor(new CHookedCurveEditor(sortedInsert));
        for (const Vec2& p : points)
            editor->AddPoint(p, false, false);
        // Tests that change flags or handles on the points pass draw = false and call Frame
        // themselves, so that the first drawing already shows the changed points.
        if (draw)
            Frame(*editor);
        // Building the curve must not count as an edit: tests compare this counter with exact
        // numbers. A test that calls AddPoint later has to reset it again.
        editor->m_curveChanges = 0;
        // The list keeps a reference until TearDown, so the editor outlives the test's own pointer
        // and is still destroyed.
        m_editors.push_back(editor);
        return editor;
    }
    // Rendering gives the editor its position and size. Until it has run, the handlers have no
    // area to convert pixels with, and drags and insertions change nothing.
    void Frame(CUIControlSimpleCurveEditor& editor)
    {
        StartFrame();
        editor.Render(Vec2(X, Y), Vec2(W, H), nullptr);
    }
    // The y axis turns over: curve y grows upwards, pixels grow downwards. Point (0.25, 0.5) gives
    // 12 + 50 = 62 and 12 + 50 = 62, so local (62, 62) and global (162, 162).
    static Vec2 Local(float x, float y) { return Vec2(12 + 200 * x, 12 + 100 * (1 - y)); }
    static Vec2 Global(float x, float y) { return Vec2(X, Y) + Local(x, y); }
    // The vertices are whole pixels counted from the bottom of the output. The floor comes before
    // the flip: y = 162.5 gives OutputHeight - 162, while flooring after the flip would give one
    // less.
    static Vec2 Viewport(const Vec2& global) { return Vec2(std::floor(global.x), OutputHeight - std::floor(global.y)); }
    static std::set<int32_t> Selection(const CUIControlSimpleCurveEditor& editor)
    {
        // Copied into an ordered set, so a comparison does not depend on the iteration order of
        // TSet.
        std::set<int32_t> out;
        for (TSet<int32_t>::const_iterator it(editor.m_selection); !it.IsEnd(); ++it)
            out.insert(*it);
        return out;
    }
    // Writes the set behind the editor's back, so OnSelectionChanged does not run and a test's
    // hook count starts at zero.
    static void Select(CUIControlSimpleCurveEditor& editor, std::initializer_list<int32_t> indices)
    {
        editor.m_selection.Clear();
        for (int32_t i : indices)
            editor.m_selection.Insert(i);
    }
    // The curve lines, each as its vertices in the viewport: the line
    // batches after the cross and the frame, before the first point's
    // square.
    std::vector<std::vector<Vec2>> CurveLines() const
    {
        std::vector<std::vector<Vec2>> out;
        // Fragments 0 and 1 are the two lines of the cross and fragment 2 is the frame.
        for (unsigned f = 3; f < FragmentCount(); ++f)
        {
            const SFragmentObject& fragment = Fragment(f);
            // A square has four edges of two vertices each, which is how the end of the curve is
            // recognised. A curve line of exactly four segments would also have 8 vertices and end
            // the loop early, so a test using this must not draw one.
            if (fragment.m_count == 8)
                break;
            const UtilVertex* v = Vertices(fragment);
            EXPECT_EQ(v[0].m_color, PrimaryRO);
            std::vector<Vec2> line;
            for (unsigned i = 0; i < fragment.m_count; ++i)
                line.push_back(Vec2(v[i].m_pos.x, v[i].m_pos.y));
            out.push_back(line);
        }
        return out;
    }
    static void ExpectNear(const Vec2& actual, const Vec2& expected)
    {
        // The tolerance is in curve units; over the 200 pixel width it amounts to 0.002 pixels.
        EXPECT_NEAR(actual.x, expected.x, 1e-5f);
        EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    }
    void DoubleClickAt(CUIControlSimpleCurveEditor& editor, const Vec2& global, bool expected = true)
    {
        // The double click arrives as a key event without a position, so the pointer has to be
        // placed first, in global coordinates. The expected value is whether the editor takes the
        // event, not whether a point was inserted.
        SetPointer(global.x, global.y);
        EXPECT_EQ(editor.OnKeyEvent(KeyDoubleClick, true), expected);
    }

    std::vector<Ptr<CHookedCurveEditor>> m_editors;
};

// --- Drawing ---

TEST_F(UIControlSimpleCurveEditor, ABezierSegmentIsFortySamplesEndingOnTheNextPoint)
{
    // The last point has no segment after it, so its own Bezier flag must make no difference to
    // the line.
    for (bool lastIsBezier : {false, true})
    {
        SCOPED_TRACE(lastIsBezier);
        Ptr<CHookedCurveEditor> editor = Editor({Vec2(0, 0), Vec2(1, 1)}, false, false);
        editor->m_curvePoints[0].bezier = true;
        // Handles are offsets from their own point: this one puts the first control point at (0.5,
        // 0), and the in-handle below puts the second at (1, 1) + (0, -0.5) = (1, 0.5).
        editor->m_curvePoints[0].handleOut = Vec2(0.5f, 0.0f);
        editor->m_curvePoints[1].handleIn = Vec2(0.0f, -0.5f);
        editor->m_curvePoints[1].bezier = lastIsBezier;
        Frame(*editor);
        const std::vector<std::vector<Vec2>> lines = CurveLines();
        ASSERT_EQ(lines.size(), 1u);
        // 40 samples and the segment's end, then the last point's own
        // vertex (a segment of no length): 42 vertices as a line list.
        ASSERT_EQ(lines[0].size(), 2u * 41u);
        // In a line list, segment k owns vertices 2k and 2k + 1. The forty segments of the curve
        // fill 0 to 79, so 79 is the end of the last one, and 80 and 81 are the segment of no
        // length.
        EXPECT_EQ(lines[0][79], Viewport(Global(1, 1))) << "the segment ends on the next point";
        EXPECT_EQ(lines[0].front(), Viewport(Global(0, 0)));
        EXPECT_EQ(lines[0].back(), Viewport(Global(1, 1)));
        // t = 0.975: x = 3 u t^2 0.5... from P0 (0,0), C0 (0.5,0), C1 (1,0.5), P1 (1,1).
        const float t = 0.975f, u = 1 - t;
        // The Bernstein sum without its P0 term, which is zero, and without C0 in y. It gives
        // about (0.9991, 0.9625), global (311.81, 115.75), so pixel (311, 115) before the flip.
        // Vertex 77 ends the 39th segment, which is sample 39 of 40, hence t = 39 / 40.
        const Vec2 b(3 * u * u * t * 0.5f + 3 * u * t * t + t * t * t, 3 * u * t * t * 0.5f + t * t * t);
        EXPECT_EQ(lines[0][77], Viewport(Global(b.x, b.y))) << "the last sample";
    }
}

TEST_F(UIControlSimpleCurveEditor, ABreakEndsTheLineAtItsPointAndTheNextSegmentStartsANewOne)
{
    for (bool bezier : {false, true})
    {
        SCOPED_TRACE(bezier);
        Ptr<CHookedCurveEditor> editor =
            Editor({Vec2(0, 0), Vec2(0.25f, 0.5f), Vec2(0.5f, 0.5f), Vec2(1, 1)}, false, false);
        editor->m_curvePoints[1].breakAfter = true;
        // The broken segment from point 1 to point 2 is not drawn at all, so making it a Bezier
        // must not bring its samples back.
        editor->m_curvePoints[1].bezier = bezier;
        Frame(*editor);
        const std::vector<std::vector<Vec2>> lines = CurveLines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], (std::vector<Vec2>{Viewport(Global(0, 0)), Viewport(Global(0.25f, 0.5f))}));
        EXPECT_EQ(lines[1], (std::vector<Vec2>{Viewport(Global(0.5f, 0.5f)), Viewport(Global(1, 1))}));
    }
}

TEST_F(UIControlSimpleCurveEditor, ALonePointDrawsNoLineAndTheClosingLineNeedsThreePoints)
{
    // Each case gives the points, a break flag for each of them and the number of line batches
    // expected. With two points the closing line would only retrace the curve's single segment, so
    // one batch remains.
    struct SCase
    {
        const char* m_name;
        std::vector<Vec2> m_points;
        std::vector<bool> m_breaks;
        bool m_closeLine;
        size_t m_lines;
    };
    const SCase cases[] = {
        {"one point", {Vec2(0.5f, 0.5f)}, {false}, false, 0},
        {"a break after a break", {Vec2(0, 0), Vec2(1, 1)}, {true, true}, false, 0},
        {"two points closed", {Vec2(0, 0), Vec2(1, 1)}, {false, false}, true, 1},
        {"three points closed", {Vec2(0, 0), Vec2(0.5f, 1), Vec2(1, 0)}, {false, false, false}, true, 2},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        Ptr<CHookedCurveEditor> editor = Editor({}, false, false);
        for (size_t i = 0; i < c.m_points.size(); ++i)
        {
            editor->AddPoint(c.m_points[i], false, false);
            // The flag goes on the point just appended; the editor does not insert sorted, so that
            // is the last one.
            editor->m_curvePoints.Back().breakAfter = c.m_breaks[i];
        }
        editor->m_closeLine = c.m_closeLine;
        Frame(*editor);
        const std::vector<std::vector<Vec2>> lines = CurveLines();
        ASSERT_EQ(lines.size(), c.m_lines);
        // Only the closed case of three points yields two batches; the closing line is the first
        // of them and joins (0, 0) to (1, 0).
        if (c.m_lines == 2)
        {
            EXPECT_EQ(lines[0], (std::vector<Vec2>{Viewport(Global(0, 0)), Viewport(Global(1, 0))}))
                << "first to last, before the curve";
        }
    }
}

TEST_F(UIControlSimpleCurveEditor, TheFrameIsTheWindowsInsideBrighterAndTheBandIsWhiteInsideTheControlsScissor)
{
    Ptr<CHookedCurveEditor> editor = Editor({Vec2(0.5f, 0.5f)});
    const std::vector<std::string> drawn = Drawings();
    ASSERT_GE(drawn.size(), 3u);
    // 0xF0 brightened by 0.1 is clamped to white; the alpha stays.
    EXPECT_EQ(drawn[0], "lines 2 C0FFFFFF 212,101 212,224");
    EXPECT_EQ(drawn[1], "lines 2 C0FFFFFF 101,162 324,162");
    EXPECT_EQ(drawn[2], "rect C0FFFFFF 112,112 312,212");
    EXPECT_FALSE(GLineRender.m_scissorEnabled);

    // The press is local, so the band starts at global (105, 106). Its other corner follows the
    // global pointer, with the fractions cut off: 150.6 and 180.2 become 150 and 180.
    EXPECT_FALSE(editor->OnMouseClicked(Vec2(5, 6), true)) << "nothing hit: a band begins";
    SetPointer(150.6f, 180.2f);
    Frame(*editor);
    const std::vector<std::string> band = Drawings();
    EXPECT_EQ(band.back(), "rect FFFFFFFF 105,106 150,180");
    EXPECT_TRUE(GLineRender.m_scissorEnabled);
    // Copied first, because the SetScissor call below overwrites the same field. Letting the
    // container compute the expected rectangle spares the test the renderer's own conversion.
    const Rect after = GLineRender.m_scissorRect;
    CUIContainer::SetScissor(Rect{100, 100, 324, 224});
    EXPECT_EQ(after, GLineRender.m_scissorRect) << "the control's rectangle";
}

// --- Pointer ---

TEST_F(UIControlSimpleCurveEditor, APressKeepsOrSetsTheSelectionByWhatItHits)
{
    // The expected drag index is the grabbed point, or -2 while a rubber band is open; elsewhere
    // -1 means no drag. The drag handle is 0 for the point itself and 1 for its out-handle.
    struct SCase
    {
        const char* m_name;
        Vec2 m_at; // local
        bool m_shift;
        std::set<int32_t> m_selection;
        int m_selectionChanges;
        bool m_answer;
        int32_t m_dragIndex;
        float m_dragHandle;
    };
    // Points 0 (0.25, 0.5), 1 (0.5, 0.5) Bezier with its out-handle at
    // (0.15, 0) (drawn 20 pixels right), 2 (0.75, 0.5); 0 and 2 selected.
    const SCase cases[] = {
        {"a selected point", Local(0.25f, 0.5f) + Vec2(6, -6), false, {0, 2}, 0, true, 0, 0.0f},
        {"an unselected point", Local(0.5f, 0.5f), false, {1}, 1, true, 1, 0.0f},
        {"an unselected point with shift", Local(0.5f, 0.5f), true, {0, 1, 2}, 1, true, 1, 0.0f},
        {"a handle with shift", Local(0.5f, 0.5f) + Vec2(20, 4), true, {1}, 1, true, 1, 1.0f},
        {"nothing", Vec2(1, 1), false, {}, 1, false, -2, 0.0f},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        Ptr<CHookedCurveEditor> editor = Editor({Vec2(0.25f, 0.5f), Vec2(0.5f, 0.5f), Vec2(0.75f, 0.5f)}, false, false);
        editor->m_curvePoints[1].bezier = true;
        editor->m_curvePoints[1].handleOut = Vec2(0.15f, 0.0f);
        Frame(*editor);
        Select(*editor, {0, 2});
        // Shift is set after the selection and released at the end of each case, so the press on
        // the empty editor after the loop runs without it.
        Hold(KeyShift, c.m_shift);
        EXPECT_EQ(editor->OnMouseClicked(c.m_at, true), c.m_answer);
        EXPECT_EQ(Selection(*editor), c.m_selection);
        EXPECT_EQ(editor->m_selectionChanges, c.m_selectionChanges);
        EXPECT_EQ(editor->m_dragIndex, c.m_dragIndex);
        EXPECT_EQ(editor->m_dragHandle, c.m_dragHandle);
        Hold(KeyShift, false);
    }
    // Nothing selected and nothing hit still runs the hook.
    Ptr<CHookedCurveEditor> empty = Editor({});
    empty->OnMouseClicked(Vec2(50, 50), true);
    EXPECT_EQ(empty->m_selectionChanges, 1);
}

TEST_F(UIControlSimpleCurveEditor, TheWholeSelectionDragsUntilAReleaseReachesTheControl)
{
    Ptr<CHookedCurveEditor> editor = Editor({Vec2(0.25f, 0.5f), Vec2(0.5f, 0.5f), Vec2(0.75f, 0.25f)});
    Select(*editor, {0, 2});
    // Grabbed 3 pixels right of its centre; moved 20 right and 10 up.
    editor->OnMouseClicked(Local(0.25f, 0.5f) + Vec2(3, 0), true);
    EXPECT_TRUE(editor->OnMouseMove(Local(0.25f, 0.5f) + Vec2(23, -10), Vec2()));
    EXPECT_EQ(editor->m_curveChanges, 1);
    ExpectNear(editor->m_curvePoints[0].position, Vec2(0.35f, 0.6f));
    EXPECT_EQ(editor->m_curvePoints[1].position, Vec2(0.5f, 0.5f)) << "not selected";
    ExpectNear(editor->m_curvePoints[2].position, Vec2(0.85f, 0.35f));
    // The cached position is in pixels of the curve area, without the margin of 12: 0.35 * 200 =
    // 70 and (1 - 0.6) * 100 = 40. It is updated by the move itself, with no frame in between.
    EXPECT_NEAR(editor->m_curvePoints[0].screenPosition.x, 70.0f, 1e-3f) << "the cache follows";
    EXPECT_NEAR(editor->m_curvePoints[0].screenPosition.y, 40.0f, 1e-3f);
    // The button is not looked at: a move goes on dragging.
    ASSERT_FALSE(GClient.IsKeyDown(KeyMouseLeft));
    editor->OnMouseMove(Local(0.25f, 0.5f) + Vec2(43, -10), Vec2());
    ExpectNear(editor->m_curvePoints[0].position, Vec2(0.45f, 0.6f));
    // The release ends the drag wherever it lands, and the editor does not claim it. The next move
    // therefore changes no point and runs no hook, leaving the count at 2.
    EXPECT_FALSE(editor->OnMouseClicked(Vec2(), false));
    editor->OnMouseMove(Local(0.25f, 0.5f), Vec2());
    ExpectNear(editor->m_curvePoints[0].position, Vec2(0.45f, 0.6f));
    EXPECT_EQ(editor->m_curveChanges, 2);
}

TEST_F(UIControlSimpleCurveEditor, ALockedPointDragsTheSelectionVerticallyYetEveryXSnaps)
{
    Ptr<CHookedCurveEditor> editor = Editor({});
    editor->AddPoint(Vec2(0.25f, 0.5f), true, false);
    editor->AddPoint(Vec2(0.503f, 0.2f), false, false);
    Frame(*editor);
    Select(*editor, {0, 1});
    // Point 0 is locked in x and is the one grabbed, so its lock drops the 40 pixels sideways for
    // the whole selection. The 21 pixels up add 0.21 to both: 0.5 becomes 0.71 and 0.2 becomes
    // 0.41.
    editor->OnMouseClicked(Local(0.25f, 0.5f), true);
    editor->OnMouseMove(Local(0.25f, 0.5f) + Vec2(40, -21), Vec2());
    EXPECT_FLOAT_EQ(editor->m_curvePoints[0].position.x, 0.25f);
    EXPECT_FLOAT_EQ(editor->m_curvePoints[0].position.y, 0.71f);
    EXPECT_FLOAT_EQ(editor->m_curvePoints[1].position.x, 0.5f) << "rounded, not moved";
    EXPECT_FLOAT_EQ(editor->m_curvePoints[1].position.y, 0.41f);
}

TEST_F(UIControlSimpleCurveEditor, AHandleDragPutsTheHandleUnderThePointerAndMirrorsASmoothPoint)
{
    Ptr<CHookedCurveEditor> editor = Editor({Vec2(0.5f, 0.5f), Vec2(1, 1)}, false, false);
    // A reference into the editor's point array; it stays valid because this test adds and removes
    // no points after taking it.
    SPoint& p = editor->m_curvePoints[0];
    p.bezier = true;
    p.smooth = true;
    p.handleOut = Vec2(0.15f, 0.0f); // drawn 20 right
    Frame(*editor);
    editor->OnMouseClicked(Local(0.5f, 0.5f) + Vec2(20, 0), true);
    ASSERT_EQ(editor->m_dragHandle, 1.0f);
    editor->OnMouseMove(Local(0.5f, 0.5f) + Vec2(40, -20), Vec2());
    // Handles are drawn at two thirds of the area's scale, so pixels convert back with a factor of
    // 1.5: 40 / 200 * 1.5 = 0.3 and 20 / 100 * 1.5 = 0.3. The pointer went up, so y is positive.
    EXPECT_FLOAT_EQ(p.handleOut.x, 0.3f);
    EXPECT_FLOAT_EQ(p.handleOut.y, 0.3f);
    // A smooth point keeps its handles opposite each other: the in-handle becomes the negated
    // out-handle, and its cached pixel offset turns over with it, from -20 to 20.
    EXPECT_FLOAT_EQ(p.handleIn.x, -0.3f);
    EXPECT_FLOAT_EQ(p.handleIn.y, -0.3f);
    EXPECT_FLOAT_EQ(p.screenHandleOut.x, 40.0f);
    EXPECT_FLOAT_EQ(p.screenHandleIn.y, 20.0f);
    EXPECT_EQ(p.position, Vec2(0.5f, 0.5f));
}

TEST_F(UIControlSimpleCurveEditor, ABandThatLosesOneAndGainsAnotherKeepsTheSelection)
{
    Ptr<CHookedCurveEditor> editor = Editor({Vec2(0.1f, 0.5f), Vec2(0.3f, 0.5f), Vec2(0.5f, 0.5f)});
    editor->OnMouseClicked(Vec2(1, 1), true);
    // The press on empty space has already run the selection hook once; from here on only the
    // band's own changes count.
    editor->m_selectionChanges = 0;
    // From the top-left corner down to between points 0 and 1: point 0.
    editor->OnMouseMove(Local(0.2f, 0.4f), Vec2());
    EXPECT_EQ(Selection(*editor), (std::set<int32_t>{0}));
    EXPECT_EQ(editor->m_selectionChanges, 1);
    // The band now starts right of point 0 and reaches past point 1.
    editor->m_grabOffset = Local(0.2f, 0.6f);
    editor->OnMouseMove(Local(0.4f, 0.4f), Vec2());
    EXPECT_EQ(Selection(*editor), (std::set<int32_t>{0})) << "as many points: unchanged";
    EXPECT_EQ(editor->m_selectionChanges, 1);
    // Upwards and to the left: a negative size spans back.
    editor->OnMouseMove(Vec2(1, 1), Vec2());
    EXPECT_EQ(Selection(*editor), (std::set<int32_t>{}));
    EXPECT_EQ(editor->m_selectionChanges, 2);
}

// --- Keys ---

TEST_F(UIControlSimpleCurveEditor, CtrlAndAnArrowNudgeByFivePixelsOfTheWidthInBothAxes)
{
    struct SCase
    {
        int m_key;
        Vec2 m_step;
    };
    // Five pixels over the control's full width, 5 / 224 = 0.0223, not over the curve area. The
    // same value serves for y, where it is about 2.2 pixels of the area's 100.
    const float s = 5.0f / W;
    for (const SCase& c : {SCase{KeyUp, Vec2(0, s)}, SCase{KeyDown, Vec2(0, -s)}, SCase{KeyLeft, Vec2(-s, 0)},
                           SCase{KeyRight, Vec2(s, 0)}})
    {
        SCOPED_TRACE(c.m_key);
        Ptr<CHookedCurveEditor> editor = Editor({});
        // Both locks are set so the nudge can be seen to pass them. AddPoint runs the curve hook,
        // hence the reset below.
        editor->AddPoint(Vec2(0.5f, 0.5f), true, true);
        Frame(*editor);
        editor->m_curveChanges = 0;
        Select(*editor, {0});
        Hold(KeyCtrl);
        EXPECT_TRUE(editor->OnKeyEvent(c.m_key, true));
        EXPECT_FLOAT_EQ(editor->m_curvePoints[0].position.x, 0.5f + c.m_step.x) << "locks and snap ignored";
        EXPECT_FLOAT_EQ(editor->m_curvePoints[0].position.y, 0.5f + c.m_step.y);
        // With an empty selection the key is still taken and the curve hook still runs, though no
        // point moves.
        editor->m_selection.Clear();
        EXPECT_TRUE(editor->OnKeyEvent(c.m_key, true));
        EXPECT_EQ(editor->m_curveChanges, 2) << "also with nothing selected";
        EXPECT_EQ(editor->m_selectionChanges, 0);
        Hold(KeyCtrl, false);
    }
}

TEST_F(UIControlSimpleCurveEditor, ArrowsWithoutCtrlStepTheSelectionAndWrap)
{
    struct SCase
    {
        const char* m_name;
        int m_key;
        // The selection before the key. A selection of several steps from its lowest index: {1, 2}
        // goes right to 1 + 1 = 2 and left to 1 - 1 = 0. Up is taken as handled but changes
        // nothing and runs no hook.
        std::initializer_list<int32_t> m_before;
        std::set<int32_t> m_after;
    };
    const SCase cases[] = {
        {"right from none", KeyRight, {}, {0}},
        {"left from none", KeyLeft, {}, {2}},
        {"right from the last", KeyRight, {2}, {0}},
        {"left from the first", KeyLeft, {0}, {2}},
        {"right from several", KeyRight, {1, 2}, {2}},
        {"left from several", KeyLeft, {1, 2}, {0}},
        {"up", KeyUp, {1}, {1}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        Ptr<CHookedCurveEditor> editor = Editor({Vec2(0, 0), Vec2(0.5f, 0.5f), Vec2(1, 1)});
        Select(*editor, c.m_before);
        EXPECT_TRUE(editor->OnKeyEvent(c.m_key, true));
        EXPECT_EQ(Selection(*editor), c.m_after);
        EXPECT_EQ(editor->m_selectionChanges, c.m_key == KeyUp ? 0 : 1);
        EXPECT_EQ(editor->m_curveChanges, 0);
        EXPECT_TRUE(editor->OnKeyEvent(c.m_key, false)) << "a release";
    }
}

TEST_F(UIControlSimpleCurveEditor, DeleteRemovesTheSelectionHighestFirst)
{
    Ptr<CHookedCurveEditor> editor = Editor({Vec2(0, 0), Vec2(0.25f, 0.5f), Vec2(0.5f, 0.5f), Vec2(1, 1)});
    // Indices 0 and 2 make the order matter. Removing 0 first would shift the points down, and
    // index 2 would then name the point at (1, 1), which has to survive.
    Select(*editor, {0, 2});
    EXPECT_TRUE(editor->OnKeyEvent(KeyDel, true));
    ASSERT_EQ(editor->m_curvePoints.Count(), 2u);
    EXPECT_EQ(editor->m_curvePoints[0].position, Vec2(0.25f, 0.5f));
    EXPECT_EQ(editor->m_curvePoints[1].position, Vec2(1, 1));
    EXPECT_TRUE(editor->m_selection.Empty());
    EXPECT_EQ(editor->m_selectionChanges, 1);
    EXPECT_EQ(editor->m_curveChanges, 1);
    EXPECT_TRUE(editor->OnKeyEvent(KeyDel, true));
    EXPECT_EQ(editor->m_curvePoints.Count(), 2u);
    EXPECT_EQ(editor->m_selectionChanges, 2) << "also with nothing selected";
    EXPECT_EQ(editor->m_curveChanges, 2);
}

TEST_F(UIControlSimpleCurveEditor, ADoubleClickOnAPointNeedsCtrlToToggleItsBezierSegment)
{
    Ptr<CHookedCurveEditor> editor = Editor({Vec2(0, 0), Vec2(0.5f, 0.5f), Vec2(1, 0)});
    // Without ctrl the event is not taken, and no second point is inserted on top of the one that
    // was hit.
    DoubleClickAt(*editor, Global(0.5f, 0.5f), false);
    EXPECT_FALSE(editor->m_curvePoints[1].bezier);
    EXPECT_EQ(editor->m_curvePoints.Count(), 3u);
    EXPECT_EQ(editor->m_curveChanges, 0);

    Hold(KeyCtrl);
    DoubleClickAt(*editor, Global(0.5f, 0.5f));
    EXPECT_TRUE(editor->m_curvePoints[1].bezier);
    // The handle is 0.1 long along the unit vector to the next point: (0.5, -0.5) normalised is
    // (0.707, -0.707), giving 0.0707 and -0.0707. Point 2 has no next point and gets 0.05 in x.
    EXPECT_FLOAT_EQ(editor->m_curvePoints[1].handleOut.x, 0.1f * std::sqrt(0.5f)) << "towards the next point";
    EXPECT_FLOAT_EQ(editor->m_curvePoints[1].handleOut.y, -0.1f * std::sqrt(0.5f));
    EXPECT_FLOAT_EQ(editor->m_curvePoints[2].handleOut.x, 0.05f) << "the next point's handles";
    EXPECT_EQ(editor->m_curveChanges, 1);
    DoubleClickAt(*editor, Global(0.5f, 0.5f));
    EXPECT_FALSE(editor->m_curvePoints[1].bezier);
    // The last point can only be cleared.
    DoubleClickAt(*editor, Global(1, 0));
    EXPECT_FALSE(editor->m_curvePoints[2].bezier);
    // Set directly, since a double click cannot turn the flag on for the last point; the next one
    // shows that it can still turn it off.
    editor->m_curvePoints[2].bezier = true;
    DoubleClickAt(*editor, Global(1, 0));
    EXPECT_FALSE(editor->m_curvePoints[2].bezier);
    EXPECT_EQ(editor->m_curvePoints.Count(), 3u);

    // Without Bezier editing the double click inserts, ctrl or not.
    editor->m_bezierEditing = false;
    // Ctrl is still held from above, yet a new point is appended at index 3, exactly over point 1,
    // and becomes the selection.
    DoubleClickAt(*editor, Global(0.5f, 0.5f));
    ASSERT_EQ(editor->m_curvePoints.Count(), 4u);
    EXPECT_FALSE(editor->m_curvePoints[3].bezier);
    EXPECT_EQ(Selection(*editor), (std::set<int32_t>{3}));
}

TEST_F(UIControlSimpleCurveEditor, InsertionGoesBetweenNeighboursWithBothShiftsElseSortedOrLast)
{
    // The pointer is given in pixels of the curve area and the index is where the new point must
    // land. Both shifts look for a segment whose box holds the pointer and append if there is
    // none.
    struct SCase
    {
        const char* m_name;
        bool m_sorted;
        bool m_leftShift, m_rightShift;
        Vec2 m_area; // the pointer, area pixels
        uint32_t m_index;
    };
    // Points 0 (0, 0.5), 1 (0.5, 0.8), 2 (0.6, 0.2): the segment 1-2 spans
    // x 100 to 120 and y 20 to 80 in the area, widened by 7 to 13 to 87.
    const SCase cases[] = {
        {"appended", false, false, false, Vec2(110, 50), 3},
        {"both shifts, between 1 and 2", false, true, true, Vec2(110, 50), 2},
        {"both shifts, 7 pixels above the segment's range", false, true, true, Vec2(110, 13), 2},
        {"both shifts, 8 pixels above", false, true, true, Vec2(110, 12), 3},
        {"both shifts, beyond every x range", false, true, true, Vec2(180, 50), 3},
        {"one shift", false, true, false, Vec2(110, 50), 3},
        {"sorted", true, false, false, Vec2(60, 50), 1},
        {"sorted, an equal x lands after", true, false, false, Vec2(100, 70), 2},
        {"sorted, past every x", true, false, false, Vec2(180, 70), 3},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        // The points come in ascending x, so they have the same indices whether or not the editor
        // inserts sorted.
        Ptr<CHookedCurveEditor> editor = Editor({Vec2(0, 0.5f), Vec2(0.5f, 0.8f), Vec2(0.6f, 0.2f)}, c.m_sorted);
        Hold(KeyShift, c.m_leftShift);
        // KeyShift + 1 is the right shift key, held separately from the left one.
        Hold(KeyShift + 1, c.m_rightShift);
        DoubleClickAt(*editor, Vec2(X + 12, Y + 12) + c.m_area);
        ASSERT_EQ(editor->m_curvePoints.Count(), 4u);
        const SPoint& added = editor->m_curvePoints[c.m_index];
        EXPECT_NEAR(added.position.x, c.m_area.x / 200, 1e-5f);
        EXPECT_NEAR(added.position.y, 1 - c.m_area.y / 100, 1e-5f);
        // The new point's cached pixel position is filled in at once, without waiting for the next
        // frame.
        EXPECT_EQ(added.screenPosition, c.m_area);
        EXPECT_EQ(Selection(*editor), (std::set<int32_t>{int32_t(c.m_index)}));
        EXPECT_EQ(editor->m_selectionChanges, 1);
        EXPECT_EQ(editor->m_curveChanges, 1);
        // Inserting selects the point but does not start a drag, so later mouse moves leave it in
        // place.
        EXPECT_EQ(editor->m_dragIndex, -1);
        Hold(KeyShift, false);
        Hold(KeyShift + 1, false);
    }
}

TEST_F(UIControlSimpleCurveEditor, ADoubleClickOnTheFrameInsertsAndSnappingPullsInLessThanHalfAStep)
{
    struct SCase
    {
        const char* m_name;
        Vec2 m_global;
        float m_snap;
        bool m_inserts;
        Vec2 m_position;
    };
    const SCase cases[] = {
        {"the top-left corner", Global(0, 1), 0.01f, true, Vec2(0, 1)},
        {"the bottom-right corner", Global(1, 0), 0.0f, true, Vec2(1, 0)},
        {"0.9 pixels left, snapped", Global(0, 0.5f) - Vec2(0.9f, 0), 0.01f, true, Vec2(0, 0.5f)},
        {"1.1 pixels left, snapped", Global(0, 0.5f) - Vec2(1.1f, 0), 0.01f, false, Vec2()},
        {"0.4 pixels below, unsnapped", Global(0.5f, 0) + Vec2(0, 0.4f), 0.0f, false, Vec2()},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.m_name);
        Ptr<CHookedCurveEditor> editor = Editor({});
        // A step of 0 turns the rounding off, so 0.4 pixels below the area stays at y = -0.004 and
        // is refused. The event is reported as taken even then.
        editor->m_snapStep = c.m_snap;
        DoubleClickAt(*editor, c.m_global);
        ASSERT_EQ(editor->m_curvePoints.Count(), c.m_inserts ? 1u : 0u);
        EXPECT_EQ(editor->m_curveChanges, c.m_inserts ? 1 : 0);
        if (!c.m_inserts)
            continue;
        EXPECT_FLOAT_EQ(editor->m_curvePoints[0].position.x, c.m_position.x);
        EXPECT_FLOAT_EQ(editor->m_curvePoints[0].position.y, c.m_position.y);
        EXPECT_EQ(editor->m_curvePoints[0].handleIn, Vec2(-0.05f, 0)) << "a lone point's handles";
        EXPECT_EQ(editor->m_curvePoints[0].handleOut, Vec2(0.05f, 0));
    }
}

// --- Data ---

TEST_F(UIControlSimpleCurveEditor, TheCurveComesBackWithItsPositionsFlagsHandlesAndTimes)
{
    Ptr<CHookedCurveEditor> editor = Editor({Vec2(0, 0.25f), Vec2(0.5f, 1), Vec2(1, 0)});
    SPoint& p = editor->m_curvePoints[1];
    p.bezier = true;
    p.smooth = true;
    p.handleIn = Vec2(-0.1f, 0.2f);
    p.handleOut = Vec2(0.3f, -0.4f);
    p.positionTime = 2.5f;
    editor->m_curvePoints[2].breakAfter = true;
    const Ptr<CCurve2D, PtrGuardianMultiThreadsUnsafe> curve = editor->GetCurve();
    ASSERT_EQ(curve->m_nodes.Count(), 3u);
    EXPECT_EQ(curve->m_nodes[1].m_positionTime, 2.5f);
    // The copy starts with a point of its own, so a count of three shows that SetCurve replaces
    // the points and does not append. The curve hook runs once for the whole curve and the
    // selection hook not at all.
    Ptr<CHookedCurveEditor> copy = Editor({Vec2(0.7f, 0.7f)});
    copy->SetCurve(curve);
    EXPECT_EQ(copy->m_curveChanges, 1);
    EXPECT_EQ(copy->m_selectionChanges, 0);
    ASSERT_EQ(copy->m_curvePoints.Count(), 3u);
    for (uint32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const SPoint& a = editor->m_curvePoints[i];
        const SPoint& b = copy->m_curvePoints[i];
        EXPECT_EQ(a.position, b.position);
        EXPECT_EQ(a.bezier, b.bezier);
        EXPECT_EQ(a.smooth, b.smooth);
        EXPECT_EQ(a.breakAfter, b.breakAfter);
        EXPECT_EQ(a.handleIn, b.handleIn);
        EXPECT_EQ(a.handleOut, b.handleOut);
        EXPECT_EQ(a.positionTime, b.positionTime);
        // Points built by SetCurve are unlocked.
        EXPECT_FALSE(b.lockX || b.lockY);
    }
}

TEST_F(UIControlSimpleCurveEditor, StaleIndicesAfterAShorterCurveOrADeleteDuringADragReachNoPoint)
{
    Ptr<CHookedCurveEditor> editor = Editor({Vec2(0, 0), Vec2(0.25f, 0.5f), Vec2(0.5f, 0.5f), Vec2(1, 1)});
    // A drag of point 3 with 2 and 3 selected, then a curve of one point.
    Select(*editor, {2, 3});
    editor->OnMouseClicked(Local(1, 1), true);
    ASSERT_EQ(editor->m_dragIndex, 3);
    Ptr<CHookedCurveEditor> shorter = Editor({Vec2(0.5f, 0.5f)}, false, false);
    editor->SetCurve(shorter->GetCurve());
    EXPECT_TRUE(editor->m_selection.Empty()) << "indices past the end dropped";
    EXPECT_EQ(editor->m_dragIndex, -1);
    // A move, a nudge and a frame each use a kept index. If one had survived, they would reach
    // past the single point; if it had been turned into 0, the point would have moved.
    editor->OnMouseMove(Local(0.5f, 0.5f), Vec2());
    Hold(KeyCtrl);
    editor->OnKeyEvent(KeyRight, true);
    Hold(KeyCtrl, false);
    Frame(*editor);
    EXPECT_EQ(editor->m_curvePoints[0].position, Vec2(0.5f, 0.5f));

    // A delete while the last point is dragged.
    Ptr<CHookedCurveEditor> other = Editor({Vec2(0, 0), Vec2(0.5f, 0.5f), Vec2(1, 1)});
    Select(*other, {1});
    // Point 2 was not selected and shift is up, so the press replaces {1} with {2}. The delete
    // then removes the very point being dragged.
    other->OnMouseClicked(Local(1, 1), true);
    ASSERT_EQ(other->m_dragIndex, 2);
    other->OnKeyEvent(KeyDel, true);
    EXPECT_EQ(other->m_dragIndex, -1) << "the grabbed point is gone";
    other->OnMouseMove(Local(0.2f, 0.2f), Vec2());
    Frame(*other);
    EXPECT_EQ(other->m_curvePoints.Count(), 2u) << "the press selected 2 alone";
}

TEST_F(UIControlSimpleCurveEditor, EditsBeforeTheFirstFrameChangeNothing)
{
    Ptr<CHookedCurveEditor> editor = Editor({Vec2(0.5f, 0.5f)}, false, false);
    Select(*editor, {0});
    // Set by hand to put the editor in the middle of a drag with no frame drawn.
    editor->m_dragIndex = 0; // as a press would leave it
    editor->OnMouseMove(Vec2(50, 50), Vec2());
    Hold(KeyCtrl);
    editor->OnKeyEvent(KeyUp, true);
    Hold(KeyCtrl, false);
    SetPointer(10, 10);
    // The double click is taken, but nothing is inserted while the area has no size.
    EXPECT_TRUE(editor->OnKeyEvent(KeyDoubleClick, true));
    ASSERT_EQ(editor->m_curvePoints.Count(), 1u);
    EXPECT_EQ(editor->m_curvePoints[0].position, Vec2(0.5f, 0.5f));
    // Converting pixels to curve units divides by the area's size; a division by zero would leave
    // an infinity or a NaN in the cached position.
    EXPECT_TRUE(std::isfinite(editor->m_curvePoints[0].screenPosition.x));
    EXPECT_EQ(editor->m_curveChanges, 0);

    // Drawn 24 wide: no width for the curve area.
    StartFrame();
    // The margins of 12 on each side use up all 24 pixels, so the area's width is 0 while its
    // height is still 100. Render is called directly because Frame draws at the fixed size.
    editor->Render(Vec2(X, Y), Vec2(24, 124), nullptr);
    editor->m_dragIndex = 0;
    editor->OnMouseMove(Vec2(50, 50), Vec2());
    EXPECT_EQ(editor->m_curvePoints[0].position, Vec2(0.5f, 0.5f));
    EXPECT_EQ(editor->m_curveChanges, 0);
}

TEST_F(UIControlSimpleCurveEditor, TheLayoutIsTwelveFontHeightsOrTheFixedSize)
{
    Ptr<CHookedCurveEditor> editor = Editor({}, false, false);
    EXPECT_TRUE(editor->PrecalculateSize());
    // With a font height of 20 the preferred size is 12 * 20 = 240 and the minimum is half of
    // that. The answer tells whether the layout was recomputed: the second call, with nothing new,
    // returns false.
    EXPECT_EQ(editor->m_preferredSize, Vec2(240, 240));
    EXPECT_EQ(editor->m_minSize, Vec2(120, 120));
    EXPECT_FALSE(editor->PrecalculateSize());
    editor->m_fixedSize = Vec2(300, 200);
    // Marks the layout as out of date after the field was written directly; the fixed size then
    // serves as both preferred and minimum size.
    editor->SetNewVersion();
    EXPECT_TRUE(editor->PrecalculateSize());
    EXPECT_EQ(editor->m_preferredSize, Vec2(300, 200));
    EXPECT_EQ(editor->m_minSize, Vec2(300, 200));
    // The bounds may come in either order, and the last argument widens the range at both ends,
    // inclusively: with 0.5 around 0 to 1, 1.5 is still inside and 1.6 is not.
    EXPECT_TRUE(IsBetween(0.5f, 1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(IsBetween(1.5f, 1.0f, 0.0f, 0.5f));
    EXPECT_FALSE(IsBetween(1.6f, 0.0f, 1.0f, 0.5f));
}
} // namespace
