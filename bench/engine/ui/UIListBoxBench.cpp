// The list box's frame: 1,000 entries of which 20 rows show, scrolled to
// the middle, against a plain loop drawing the same frame outline, scroll
// bar, selection and visible rows with the entries in a std::vector and
// the row offsets rebuilt in a std::unordered_map, as the list box
// rebuilds its offset map every frame. The pair is checked to add the same
// fragments, then run interleaved (bench/support/PeerPair.h).

#include "bench/engine/ui/UIBenchFrame.h"
#include "bench/support/PeerPair.h"
#include "engine/input/Client.h"
#include "engine/render/Render.h"
#include "engine/render/SortGroups.h"
#include "engine/ui/UIContainer.h"
#include "engine/ui/UIControlListBox.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/ui/UIWindowSkin.h"
#include "engine/visibility/FontRender.h"
#include "engine/visibility/LineRender.h"
#include "game/GlobalNames.h"
#include "tests/support/TestFont.h"

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{
// The fixture builds one real list box and a parallel std::vector of the same strings, then offers
// two ways to draw a frame: Subject lets the control render itself, and Peer issues the draw calls
// by hand. Peer has no scrolling logic of its own; it works from the margin, scroll fraction and
// colours that the constructor copies out of the control once two frames have settled it. A change
// to the control's geometry therefore has to be mirrored in Peer's arithmetic.
constexpr unsigned StreamVertices = 0x100000;
constexpr ESortGroup Group = SG_HUD3;
constexpr int Entries = 1000;
constexpr int ShownRows = 20;

using UIBenchFrame::Fragments;
using UIBenchFrame::NewFrame;

Vec2 View(const Vec2& p) { return CUIForms::GlobalToViewportPosition(p, true); }

struct SListBoxBench
{
    SListBoxBench()
    {
        // The static runs Init once per process, however many fixtures the benchmark library's
        // repeated calls build; the comma expression only gives the flag its value.
        static const bool started = (GLineRender.Init(StreamVertices), true);
        (void)started;
        GRender.m_outputWidth = 1280;
        GRender.m_outputHeight = 720;
        GUIFormsManager.Init();
        GClient.m_mousePos = Vec2(-100.0f, -100.0f); // no row hovered
        TDynArray<UniString> values;
        for (int i = 0; i < Entries; ++i)
        {
            const std::wstring text = L"Entry " + std::to_wstring(i);
            values.PushBack(UniString(text.c_str()));
            // The first string is the key in m_offsets, the second is the caption that gets
            // printed.
            m_entries.push_back({text, text});
        }
        m_chosen = Entries / 2;
        m_list = Ptr<CUIControlListBox>(new CUIControlListBox(values, values[static_cast<uint32_t>(m_chosen)]));
        m_list->PrecalculateSize();
        m_margin = m_list->m_margin;
        m_fontHeight = GFontRender.GetFontHeight(m_font);
        m_pitch = m_fontHeight + m_margin;
        // Two margins are added here and taken off again in Peer, so the inner height is exactly
        // 20 row pitches.
        m_size = Vec2(300.0f, m_pitch * ShownRows + 2.0f * m_margin);
        // The first frame settles the rows that fit and scrolls the chosen
        // row into view.
        Subject();
        Subject();
        // Read only after both frames, because Peer would otherwise draw from the position before
        // the scroll.
        m_fraction = m_list->m_scrollFraction;
        m_text = m_list->MakeColor(m_list->GetSkinColor(GUIWindowColorPrimary));
        m_selection = m_list->MakeColor(m_list->GetSkinColor(GUIWindowColorSelection));
    }
    ~SListBoxBench()
    {
        // The control is destroyed while the forms manager is still up.
        m_list->Destroy();
        GUIFormsManager.Shutdown();
    }

    void Subject()
    {
        NewFrame();
        m_list->Render(m_at, m_size, &m_clip);
    }

    void Peer()
    {
        NewFrame();
        const float m = m_margin;
        const float inner = m_size.y - 2.0f * m;
        const float bar = m + m_list->m_scrollBarWidth + m_list->m_scrollBarGap;
        const float w = m_size.x - 2.0f * m - bar;
        const float n = static_cast<float>(m_entries.size());
        GLineRender.DrawRect2D(m_text, m_text, m_text, m_text, View(m_at), View(m_at + m_size), Group);
        // The gap cancels out, leaving the bar's right edge one margin inside the frame.
        const float barX = m_at.x + m_size.x - bar + m_list->m_scrollBarGap;
        // Half the thumb's height: 20 of 1,000 rows gives 1% of the inner height, so the thumb
        // covers 2% of it.
        const float half = inner * 0.5f * ShownRows / n;
        const float travel = (inner - 2.0f * half - 4.0f) * m_fraction;
        const float width = m_list->m_scrollBarWidth;
        GLineRender.DrawRect2D(m_text, m_text, m_text, m_text, View(Vec2(barX, m_at.y + m)),
                               View(Vec2(barX + width, m_at.y + m + inner)), Group);
        GLineRender.DrawRect2D(m_text, m_text, m_text, m_text, View(Vec2(barX + 2.0f, m_at.y + 6.0f + travel)),
                               View(Vec2(barX + width - 2.0f, m_at.y + 6.0f + travel + 2.0f * half)), Group);
        // Scrolled distance in pixels. The content is 1,000 pitches and the window 20, so a
        // fraction of 0.5 would give 490 pitches.
        const float y0 = m_fraction * (n * m_pitch - inner);
        CUIContainer::SetScissor(
            CUIContainer::ClipRectangle(Vec2(m_at.x + m, m_at.y + m), Vec2(w, m_size.y - 2.0f * m), &m_clip));
        m_offsets.clear();
        float t = m;
        Vec2 origin(m_at.x + m, m_at.y - y0 + m);
        // t is the row's offset in the content and origin.y its place on screen; both must advance
        // by the same pitch or the visibility test and the drawing drift apart.
        for (size_t i = 0; i < m_entries.size(); ++i, t += m_pitch, origin.y += m_pitch)
        {
            // Rows that only partly show pass too, and the scissor trims them. At a scroll of 490
            // pitches, rows 489 to 509 are drawn, 21 in all.
            if (m * 0.5f + t + m_fontHeight >= y0 && inner + y0 >= t - m * 0.5f)
            {
                if (static_cast<int>(i) == m_chosen)
                    GLineRender.DrawQuad2D(m_selection, View(Vec2(origin.x - m, origin.y - m * 0.5f)),
                                           View(Vec2(origin.x + m + w, origin.y + m * 0.5f + m_fontHeight)), Group);
                GFontRender.Print(View(Vec2(origin.x + m * 0.5f, origin.y)), m_text, m_entries[i].second.c_str(),
                                  m_font, CFontRender::FONT_FLAG_PIXEL_SNAP, Group, 1.0f, 0.0f, nullptr, 0);
            }
            // Outside the visibility test on purpose of the comparison: all 1,000 offsets are
            // stored each frame, not just those of the drawn rows.
            m_offsets[m_entries[i].first] = t;
        }
        CUIContainer::SetScissor(m_clip);
    }

    // Declared first, so it exists before the constructor body measures text and is destroyed
    // after m_list.
    CTestFont m_testFont{"generic", 20, 10};
    String m_font{"generic"};
    Ptr<CUIControlListBox> m_list;
    std::vector<std::pair<std::wstring, std::wstring>> m_entries;
    std::unordered_map<std::wstring, float> m_offsets;
    int m_chosen = 0;
    Vec2 m_at{100.0f, 100.0f};
    Vec2 m_size;
    Rect m_clip{0, 0, 1279, 719};
    float m_margin = 0.0f, m_fontHeight = 0.0f, m_pitch = 0.0f, m_fraction = 0.0f;
    unsigned m_text = 0, m_selection = 0;
};

void BM_ListBoxFrame(benchmark::State& state)
{
    SListBoxBench bench;
    UIBenchFrame::RunSameFragments(state, bench, 10);
}
BENCHMARK(BM_ListBoxFrame);
} // namespace
