// The curve editor's frame over a curve of 100 Bezier points against a plain
// loop evaluating the same cubics into an array and issuing the same
// cross, frame, polyline, point squares, indices and handles. The pair is
// checked to add the same fragments, then run interleaved
// (bench/support/PeerPair.h).

#include "bench/engine/ui/UIBenchFrame.h"
#include "engine/render/Render.h"
#include "engine/render/SortGroups.h"
#include "engine/ui/UIControlSimpleCurveEditor.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/visibility/FontRender.h"
#include "engine/visibility/LineRender.h"
#include "game/GlobalNames.h"
#include "tests/support/TestFont.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr unsigned StreamVertices = 0x100000;
constexpr ESortGroup Group = SG_HUD3;
constexpr int Points = 100;

Vec2 View(const Vec2& p) { return CUIForms::GlobalToViewportPosition(p, true); }

struct SCurveEditorBench
{
    SCurveEditorBench()
    {
        static const bool started = (GLineRender.Init(StreamVertices), true);
        (void)started;
        GRender.m_outputWidth = 1280;
        GRender.m_outputHeight = 720;
        GUIFormsManager.Init();
        m_editor = Ptr<CUIControlSimpleCurveEditor>(new CUIControlSimpleCurveEditor(false));
        for (int i = 0; i < Points; ++i)
        {
            // Spreads the points evenly from x = 0 to x = 1, both included, by dividing by 99. The
            // sine keeps y between 0.1 and 0.9, inside the unit square that the peer maps onto the
            // frame.
            const float x = static_cast<float>(i) / (Points - 1);
            m_editor->AddPoint(Vec2(x, 0.5f + 0.4f * std::sin(x * 12.0f)), false, false);
            m_editor->m_curvePoints.Back().bezier = true;
        }
        // A second loop, so that when a point's handles are set its neighbours on both sides are
        // already in the curve.
        for (int i = 0; i < Points; ++i)
            m_editor->InitBezier(i, true, true);
        // Point 50 is selected. Peer tests for the same index when choosing its colours, so the
        // two have to change together.
        m_editor->m_selection.Insert(Points / 2);
        const unsigned inside = m_editor->GetSkinColor(GUIWindowColorWindowInside);
        float h = 0.0f, s = 0.0f, l = 0.0f;
        CUIForms::RGB2HSL(inside, h, s, l);
        // The frame colour is the window's inside colour made lighter by 0.1, capped at 1, with
        // the original alpha put back.
        m_frame = (CUIForms::HSL2RGB(h, s, std::fmin(l + 0.1f, 1.0f)) & 0x00FFFFFFu) | (inside & 0xFF000000u);
        m_primary = m_editor->MakeColor(m_editor->GetSkinColor(GUIWindowColorPrimary));
        m_primaryRO = m_editor->MakeColor(m_editor->GetSkinColor(GUIWindowColorPrimaryRO));
        const float alpha = static_cast<float>(m_primaryRO >> 24) * m_editor->GetSkinTransparency();
        // Scales only the alpha byte by the skin's transparency, adding 0.5 to round: 255 at 0.5
        // gives 127.5 and is stored as 128.
        m_faded = (m_primaryRO & 0x00FFFFFFu) | (static_cast<unsigned>(alpha + 0.5f) << 24);
        m_font = m_editor->GetSkinFont();
        // Copied only after InitBezier has run, so the peer gets the final handles. They are
        // offsets from the point's position, not positions themselves.
        for (const CUIControlSimpleCurveEditor::SPoint& p : m_editor->m_curvePoints)
            m_points.push_back({p.position, p.handleIn, p.handleOut});
    }
    ~SCurveEditorBench()
    {
        m_editor->Destroy();
        GUIFormsManager.Shutdown();
    }

    void Subject()
    {
        UIBenchFrame::NewFrame();
        m_editor->Render(m_at, m_size, nullptr);
    }

    // half is half the side, so 7 outlines a square of 14 by 14 around c.
    void Box(unsigned colour, const Vec2& c, float half)
    {
        GLineRender.DrawRect2D(colour, View(c - Vec2(half, half)), View(c + Vec2(half, half)), Group);
    }

    void Peer()
    {
        UIBenchFrame::NewFrame();
        // A margin of 12 on each side leaves 800 by 400 of the 824 by 424 control for the curve.
        const float w = m_size.x - 24.0f, h = m_size.y - 24.0f;
        const Vec2 origin = m_at + Vec2(12.0f, 12.0f);
        // Maps curve space onto the frame and turns y over, because curve values grow upwards and
        // screen values downwards. With the origin at (112, 112), the point (0.5, 0.9) lands at
        // (512, 152).
        const auto place = [&](const Vec2& p) { return Vec2(origin.x + p.x * w, origin.y + (1.0f - p.y) * h); };
        GLineRender.DrawLine(m_frame, View(m_at + Vec2(m_size.x * 0.5f, 1.0f)),
                             View(m_at + Vec2(m_size.x * 0.5f, m_size.y)), Group);
        GLineRender.DrawLine(m_frame, View(m_at + Vec2(1.0f, m_size.y * 0.5f)),
                             View(m_at + Vec2(m_size.x, m_size.y * 0.5f)), Group);
        GLineRender.DrawRect2D(m_frame, View(origin), View(m_at + m_size - Vec2(12.0f, 12.0f)), Group);
        m_array.Clear();
        const size_t n = m_points.size();
        for (size_t i = 0; i < n; ++i)
        {
            if (i + 1 < n)
            {
                const Vec2 p0 = m_points[i].position, c0 = p0 + m_points[i].out;
                const Vec2 p1 = m_points[i + 1].position, c1 = p1 + m_points[i + 1].in;
                // Samples t from 0 to 39/40; the end point is added after the loop without
                // evaluation. Inner points therefore appear twice, as the end of one segment and
                // the start of the next, and 100 points give 99 * 41 + 1 = 4060 vertices.
                for (int s = 0; s < 40; ++s)
                {
                    const float t = static_cast<float>(s) / 40, u = 1.0f - t;
                    m_array.PushBack(View(place(p0 * (u * u * u) + c0 * (3.0f * u * u * t) + c1 * (3.0f * u * t * t) +
                                                p1 * (t * t * t))));
                }
                m_array.PushBack(View(place(p1)));
            }
            else
            {
                m_array.PushBack(View(place(m_points[i].position)));
            }
        }
        GLineRender.Draw2D(m_primaryRO, m_array, false);
        for (size_t i = 0; i < n; ++i)
        {
            const unsigned colour = i == Points / 2 ? m_primary : m_primaryRO;
            const Vec2 at = place(m_points[i].position);
            Box(colour, at, 7.0f);
            GFontRender.Print(View(at + Vec2(7.0f, 7.0f)), colour, std::to_string(i).c_str(), m_font,
                              CFontRender::FONT_FLAG_PIXEL_SNAP, Group, 1.0f, 0.0f, nullptr, 0);
        }
        // A separate pass, so that the handles are issued after all the point squares and indices.
        for (size_t i = 0; i < n; ++i)
        {
            const bool selected = i == Points / 2;
            const unsigned stem = selected ? m_primaryRO : m_faded, square = selected ? m_primary : m_faded;
            const Vec2 at = place(m_points[i].position);
            const auto handle = [&](const Vec2& offset)
            {
                // Handle offsets are drawn at two thirds of their curve scale, with y turned over.
                // An offset of (0.03, 0.06) becomes (16, -16) on screen.
                const Vec2 screen(offset.x * w / 1.5f, -(offset.y * h) / 1.5f);
                GLineRender.DrawLine(stem, View(at + screen), View(at), Group);
                Box(square, at + screen, 5.0f);
            };
            // The first point has no incoming handle and the last no outgoing one, so 100 points
            // draw 198 handles.
            if (i > 0)
                handle(m_points[i].in);
            if (i + 1 < n)
                handle(m_points[i].out);
        }
    }

    struct SPlain
    {
        Vec2 position, in, out;
    };
    // Has to exist before the constructor body runs and outlive the editor, so it stands first
    // among the members.
    CTestFont m_testFont{"generic", 20, 10};
    Ptr<CUIControlSimpleCurveEditor> m_editor;
    std::vector<SPlain> m_points;
    // Cleared and refilled by each Peer call; it holds the polyline's points in viewport
    // coordinates.
    TDynArray<Vec2> m_array;
    String m_font;
    unsigned m_frame = 0, m_primary = 0, m_primaryRO = 0, m_faded = 0;
    Vec2 m_at{100.0f, 100.0f};
    Vec2 m_size{824.0f, 424.0f};
};

void BM_CurveEditorFrame(benchmark::State& state)
{
    SCurveEditorBench bench;
    // The shared helper calls Subject and Peer by name and compares fragment counts alone, so a
    // change to the peer's positions or colours would not be noticed by it.
    UIBenchFrame::RunSameFragments(state, bench, 5);
}
BENCHMARK(BM_CurveEditorFrame);
} // namespace
