// The line edit's frame: a focused edit holding 2,000 characters with the
// caret at the end, so that the box shows the text's last characters,
// drawn against a plain loop that measures that shown part once and issues
// the same outline, print and caret. The subject finds its visible part
// without measuring every growing prefix. Both are checked to show the same
// characters and add the same fragments, then run interleaved
// (bench/support/PeerPair.h).

#include "bench/engine/ui/UIBenchFrame.h"
#include "bench/support/PeerPair.h"
#include "engine/ui/UIControlLineEdit.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIFormsDrawing.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/ui/UIWindowSkin.h"
#include "engine/visibility/FontRender.h"
#include "engine/visibility/LineRender.h"
#include "game/GlobalNames.h"
#include "tests/support/TestFont.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
constexpr unsigned StreamVertices = 0x10000;
constexpr int TextLength = 2000;
const Vec2 At(100.0f, 100.0f);
const Vec2 Box(200.0f, 28.0f);

using UIBenchFrame::NewFrame;

Vec2 View(const Vec2& p) { return CUIForms::GlobalToViewportPosition(p, true); }

struct SLineEditBench
{
    SLineEditBench()
    {
        static const bool started = (GLineRender.Init(StreamVertices), true);
        (void)started;
        GRender.m_outputWidth = 1280;
        GRender.m_outputHeight = 720;
        GUIFormsManager.Init();
        for (int i = 0; i < TextLength; ++i)
            m_text.push_back(static_cast<wchar_t>(L'a' + i % 26));
        m_edit = Ptr<CUIControlLineEdit>(new CUIControlLineEdit(UniString(m_text.c_str()), -1));
        m_edit->PrecalculateSize();
        m_edit->SetFocus(true, false);
        m_edit->m_cursor = TextLength;
        // Two frames: the first finds the box's width, the second scrolls.
        Subject();
        Subject();
        const Ptr<CUIWindowSkin> skin = GUIFormsManager.m_defaultSkin;
        m_margin = m_edit->m_margin;
        m_lineHeight = GFontRender.GetFontHeight(m_font);
        m_primary = skin->GetColor(GUIWindowColorPrimaryFocus);
        m_focus = skin->GetColor(GUIWindowColorFocus);
        m_cursorColour = skin->GetColor(GUIWindowColorCursor);
        m_first = m_edit->m_firstVisible;
    }
    ~SLineEditBench()
    {
        m_edit->Destroy();
        GUIFormsManager.Shutdown();
    }

    void Subject()
    {
        NewFrame();
        m_edit->m_caretTimer = 0.0f;
        m_edit->Render(At, Box, nullptr);
    }
    // The shown part measured once: the fill, the outline, the line and the
    // caret after it.
    void Peer()
    {
        NewFrame();
        const wchar_t* shown = m_text.c_str() + m_first;
        const float width = GFontRender.GetSize(shown, m_font);
        const float h = 2.0f * m_margin + m_lineHeight;
        const Vec2 box(At.x, At.y + (Box.y - h) * 0.5f);
        GLineRender.DrawQuad2D(m_focus, View(box), View(box + Vec2(Box.x, h)), UIFormsDrawing::SortGroupUI);
        GLineRender.DrawRect2D(m_primary, m_primary, m_primary, m_primary, View(box), View(box + Vec2(Box.x, h)),
                               UIFormsDrawing::SortGroupUI);
        GFontRender.Print(View(Vec2(At.x + m_margin, box.y + m_margin)), m_primary, shown, m_font,
                          CFontRender::FONT_FLAG_PIXEL_SNAP, UIFormsDrawing::SortGroupUI, 1.0f, 0.0f, nullptr, 0);
        const float x = At.x + m_margin + width;
        GLineRender.DrawQuad2D(m_cursorColour, View(Vec2(x - 1.0f, box.y + m_margin)),
                               View(Vec2(x + 2.0f, box.y + h - m_margin)), UIFormsDrawing::SortGroupUI);
    }

    CTestFont m_testFont{"generic", 20, 10};
    String m_font{"generic"};
    std::wstring m_text;
    Ptr<CUIControlLineEdit> m_edit;
    float m_margin = 0.0f, m_lineHeight = 0.0f;
    unsigned m_primary = 0, m_focus = 0, m_cursorColour = 0;
    int m_first = 0;
};

void BM_LineEditScrolledToItsEnd(benchmark::State& state)
{
    SLineEditBench bench;
    // 184 pixels inside the margins hold 18 characters of 10.
    const bool shown = bench.m_first == TextLength - 18 && bench.m_edit->m_cursor == TextLength;
    if (!PeerPair::SameResult(state, shown, "the edit shows from " + std::to_string(bench.m_first)))
        return;
    UIBenchFrame::RunSameFragments(state, bench, 20);
}
BENCHMARK(BM_LineEditScrolledToItsEnd);
} // namespace
