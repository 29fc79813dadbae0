// The forms manager's frame: Render over 50 default-skin windows with empty
// contents (layout gates, colours, the frame, the boxes, the caption and
// the scissor of each) against a plain loop issuing the same quads,
// outlines, line batches, prints and scissors from stored rectangles. The
// pair is checked to add the same fragments, then run interleaved
// (bench/support/PeerPair.h).

#include "bench/engine/ui/UIBenchFrame.h"
#include "bench/support/PeerPair.h"
#include "engine/input/Client.h"
#include "engine/render/GeometryObject.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/render/SortGroups.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/ui/UIWindow.h"
#include "engine/ui/UIWindowSkin.h"
#include "engine/visibility/FontRender.h"
#include "engine/visibility/LineRender.h"
#include "tests/support/TestFont.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
constexpr unsigned StreamVertices = 0x40000;
constexpr int WindowCount = 50;
constexpr ESortGroup Group = SG_HUD3;

using UIBenchFrame::NewFrame;

struct SFormsBench
{
    // What the peer draws of a window.
    struct SPlainWindow
    {
        Vec2 m_at, m_size;
        float m_caption;
        std::wstring m_text;
    };

    SFormsBench()
    {
        static const bool started = (GLineRender.Init(StreamVertices), true);
        (void)started;
        GRender.m_outputWidth = 1280;
        GRender.m_outputHeight = 720;
        // The safe area is set to the whole output, so it takes no margin from the windows.
        GRender.m_safeX = GRender.m_safeY = 0;
        GRender.m_safeWidth = 1280;
        GRender.m_safeHeight = 720;
        GUIFormsManager.Init();
        // The caption font is pointed at the registered test font, the same name the peer measures
        // and prints with.
        GUIFormsManager.m_defaultSkin->m_captionFont = String("generic");
        GUIFormsManager.SetActive(true);
        for (int i = 0; i < WindowCount; ++i)
        {
            Ptr<CUIWindow> window(new CUIWindow(Ptr<CUIContainer>(new CUIContainerOrder),
                                                UniString::FromString(("Window " + std::to_string(i)).c_str())));
            window->SetFixedWidth(200.0f);
            window->SetVisible(true);
            m_windows.push_back(window);
        }
        // Laid out, then every window's drawing stored for the peer.
        GUIFormsManager.Render();
        GUIFormsManager.Render();
        // Walks the manager's own order, not the creation order in m_windows, so the peer's list
        // follows the order the manager holds. The captions are copied into strings of their own.
        for (const Ptr<CUIWindow>& window : GUIFormsManager.m_windowOrder)
            m_plain.push_back({window->m_position, window->m_size, window->m_captionSize.y,
                               std::wstring(window->m_shownCaption.c_str())});
        m_spacing = GUIFormsManager.m_defaultSkin->m_spacing;
        // One inset, taken from the first window, serves all of them; they are built alike and
        // share the default skin.
        m_inset = m_windows[0]->m_buttonInset;
        m_fontHeight = GFontRender.GetFontHeight(m_font);
    }
    ~SFormsBench()
    {
        GUIFormsManager.SetActive(false);
        GUIFormsManager.Shutdown();
    }

    void Subject()
    {
        NewFrame();
        GUIFormsManager.Render();
    }

    static Vec2 View(const Vec2& p) { return CUIForms::GlobalToViewportPosition(p, true); }
    // Writes separate segments, two ends for each, so count has to be even. The vertices are
    // opaque white, unlike the outlines, which use the dimmed colour.
    static void Lines(const Vec2* ends, unsigned count)
    {
        UtilVertex* out = GLineRender.Lock(count, Group, PT_LINE_LIST, nullptr, nullptr, BS_ALPHA_RGB, 0.0f, nullptr);
        if (!out)
            return;
        for (unsigned i = 0; i < count; ++i)
        {
            const Vec2 p = View(ends[i]);
            out[i].m_pos = Vec3(p.x, p.y, 0.0f);
            out[i].m_color = 0xFFFFFFFFu;
            out[i].m_uv = Vec2(0.0f, 0.0f);
        }
        GLineRender.Unlock();
    }

    void Peer()
    {
        NewFrame();
        const float s = m_spacing, g = m_inset;
        const int32_t height = static_cast<int32_t>(GRender.m_outputHeight);
        for (const SPlainWindow& w : m_plain)
        {
            const float x = w.m_at.x, y = w.m_at.y, wide = w.m_size.x, high = w.m_size.y, hc = w.m_caption;
            // White at 70 percent alpha: 255 * 0.7 + 0.5 comes to 179, which is 0xB3, the same
            // alpha byte as in the two quads below.
            const unsigned dim = 0x00FFFFFFu | (static_cast<unsigned>(255.0f * 0.7f + 0.5f) << 24);
            GLineRender.DrawQuad2D(0xB3570000u, View(Vec2(x, y)), View(Vec2(x + wide, y + 2 * s + m_fontHeight)),
                                   Group);
            GLineRender.DrawQuad2D(0xB3300000u, View(Vec2(x, y + hc)), View(Vec2(x + wide, y + high)), Group);
            GLineRender.DrawRect2D(dim, View(Vec2(x, y)), View(Vec2(x + wide, y + high)), Group);
            // The vertical values are counted from the bottom: a window at y = 100 with a height
            // of 50 on a 720 output gives 570 and 620. The box and caption draws that follow run
            // under this rectangle.
            const Rect frame{static_cast<int32_t>(x), height - static_cast<int32_t>(y + high),
                             static_cast<int32_t>(x + wide), height - static_cast<int32_t>(y)};
            GLineRender.SetScissorTest(&frame);
            // A square at the right end of the caption, inset by g on each side. With x = y = 0, a
            // width of 200, a caption of 30 and an inset of 4 it runs from (174, 4) to (196, 26).
            const Vec2 lo(x + wide - hc + g, y + g), hi(x + wide - g, y + hc - g);
            GLineRender.DrawRect2D(dim, View(lo), View(hi), Group);
            // The four ends form two segments, the two diagonals of the box.
            const Vec2 cross[4] = {lo, hi, Vec2(lo.x, hi.y), Vec2(hi.x, lo.y)};
            Lines(cross, 4);
            // Moves the right edge in by hc - g for the second box. In the same example it becomes
            // 174, so that box spans 148 to 170 and leaves a gap of one inset before the first.
            const float right = wide - (hc - g);
            const Vec2 mlo(x + right - hc + g, y + g), mhi(x + right - g, y + hc - g);
            GLineRender.DrawRect2D(dim, View(mlo), View(mhi), Group);
            // A single horizontal segment 3 above the box's lower edge: from (151, 23) to (166,
            // 23) in the example.
            const Vec2 bar[2] = {Vec2(mlo.x + 3, mhi.y - 3), Vec2(mhi.x - 4, mhi.y - 3)};
            Lines(bar, 2);
            GFontRender.Print(View(Vec2(x + s, y + s)), dim, w.m_text.c_str(), m_font,
                              CFontRender::FONT_FLAG_PIXEL_SNAP, Group, 1.0f, 0.0f, nullptr, 0);
            // The content area is the window less the spacing on each side and less the caption at
            // the top, again counted from the bottom.
            const Rect content{static_cast<int32_t>(x + s), height - static_cast<int32_t>(y + high - s),
                               static_cast<int32_t>(x + wide - s), height - static_cast<int32_t>(y + hc + s)};
            // The windows are empty, so nothing is drawn under this rectangle; it is set because
            // the scissor change belongs to the work being compared.
            GLineRender.SetScissorTest(&content);
        }
        GLineRender.SetScissorTest(nullptr);
    }

    CTestFont m_testFont{"generic", 20, 10};
    String m_font{"generic"};
    std::vector<Ptr<CUIWindow>> m_windows;
    std::vector<SPlainWindow> m_plain;
    float m_spacing = 0.0f, m_inset = 0.0f, m_fontHeight = 0.0f;
};

void BM_FormsRender(benchmark::State& state)
{
    SFormsBench bench;
    // The helper draws one frame of each side and compares their fragment counts before timing
    // them in blocks of 20.
    UIBenchFrame::RunSameFragments(state, bench, 20);
}
BENCHMARK(BM_FormsRender);
} // namespace
