// The controls' frame: the content of one window, an order container of
// 100 or 1,000 labels and buttons, drawn steady and drawn after
// SetNewVersionRecursive(false) (every size and placement computed again),
// against plain loops issuing the same prints, quads and outlines: from
// stored rectangles for the steady frame, from rectangles computed by a
// plain stacking loop for the changed one. Each pair is checked to add the
// same fragments, then run interleaved (bench/support/PeerPair.h).

#include "bench/engine/ui/UIBenchFrame.h"
#include "bench/support/PeerPair.h"
#include "engine/render/GeometryObject.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/render/SortGroups.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/ui/UIWindowSkin.h"
#include "engine/visibility/FontRender.h"
#include "engine/visibility/LineRender.h"
#include "game/GlobalNames.h"
#include "tests/support/TestFont.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
constexpr unsigned StreamVertices = 0x100000;
constexpr ESortGroup Group = SG_HUD3;

using UIBenchFrame::Fragments;
using UIBenchFrame::NewFrame;

// Turns a layout position into the coordinates the line and font renderers are given. The peer
// calls it for each corner and text position, so that conversion is part of its cost too.
Vec2 View(const Vec2& p) { return CUIForms::GlobalToViewportPosition(p, true); }

struct SControlsBench
{
    // What the peer draws of a control.
    struct SPlainControl
    {
        bool m_button;
        std::wstring m_text;
        float m_textWidth;
        // Filled after the constructor's first Steady call. Until then both are placeholders, so
        // PeerSteady must not run earlier.
        Vec2 m_at, m_size; // as last drawn
    };

    explicit SControlsBench(int count)
    {
        static const bool started = (GLineRender.Init(StreamVertices), true);
        (void)started;
        GRender.m_outputWidth = 1280;
        GRender.m_outputHeight = 720;
        GUIFormsManager.Init();
        m_skin = GUIFormsManager.m_defaultSkin;
        m_content = Ptr<CUIContainerOrder>(new CUIContainerOrder);
        for (int i = 0; i < count; ++i)
        {
            // Odd indices become buttons, so a count of 100 gives 50 of each kind: "Label 0",
            // "Button 1", "Label 2" and so on.
            const bool button = i % 2 == 1;
            const std::wstring text = (button ? L"Button " : L"Label ") + std::to_wstring(i);
            Ptr<CUIItem> item = button ? Ptr<CUIItem>(new CUIControlButton(UniString(text.c_str()), false))
                                       : Ptr<CUIItem>(new CUIControlLabel(UniString(text.c_str()), String(),
                                                                          Vec2(99999, 99999), 0xFFFFFFFFu, String()));
            m_content->Add(item, UniString(), -1, false);
            // m_items and m_plain grow together, so the same index names the same control in both.
            // The copying loop below and SameRectangles rely on this.
            m_items.push_back(item);
            m_plain.push_back({button, text, GFontRender.GetSize(text.c_str(), m_font), Vec2(), Vec2()});
        }
        // The preferred height is read on the next line, so the sizes have to be computed first.
        // The area is then 400 wide and as tall as the content asks for, which can exceed the 720
        // output height.
        m_content->PrecalculateSize();
        m_area = Vec2(400.0f, m_content->m_preferredSize.y);
        // The render positions and sizes copied below are those of a drawn frame, so one frame has
        // to be drawn before the loop.
        Steady();
        for (size_t i = 0; i < m_items.size(); ++i)
        {
            m_plain[i].m_at = m_items[i]->m_renderPosition;
            m_plain[i].m_size = m_items[i]->m_renderSize;
        }
        m_fontHeight = GFontRender.GetFontHeight(m_font);
        m_padding = m_skin->m_padding;
        m_spacing = m_skin->m_containerSpacing;
        const unsigned border = m_skin->GetColor(GUIWindowColorButtonBorder);
        m_light = border;
        float h = 0, s = 0, l = 0;
        CUIForms::RGB2HSL(border, h, s, l);
        // The dark bevel colour is the border colour with its lightness lowered by 0.4 and held at
        // 0 or above: 0.7 becomes 0.3, and 0.3 becomes 0. The masks keep the border's own alpha
        // and take only the colour bytes from the conversion.
        m_dark = (border & 0xFF000000u) | (CUIForms::HSL2RGB(h, s, std::clamp(l - 0.4f, 0.0f, 1.0f)) & 0x00FFFFFFu);
        m_background = m_skin->GetColor(GUIWindowColorButtonBackground);
        m_primary = m_skin->GetColor(GUIWindowColorPrimary);
    }
    ~SControlsBench()
    {
        // The container and then the items are destroyed while the forms manager is still running;
        // Shutdown comes last.
        m_content->Destroy();
        for (Ptr<CUIItem>& item : m_items)
            item->Destroy();
        GUIFormsManager.Shutdown();
    }

    // Leaves the version alone and does not call PrecalculateSize, which is what separates this
    // frame from Changed.
    void Steady()
    {
        NewFrame();
        m_content->Render(Vec2(0.0f, 0.0f), m_area, nullptr);
    }
    void Changed()
    {
        NewFrame();
        // The version changes first, so that the size pass and the render after it both work on
        // content marked as changed.
        m_content->SetNewVersionRecursive(false);
        m_content->PrecalculateSize();
        m_content->Render(Vec2(0.0f, 0.0f), m_area, nullptr);
    }

    // The primitives of one control at its rectangle: a label's line, a
    // button's box, bevel and caption.
    void Draw(const SPlainControl& c, const Vec2& at, const Vec2& size)
    {
        if (!c.m_button)
        {
            // Centres the text line vertically in the row: with a row of 30 and a font height of
            // 20 it starts 5 below the top.
            const float y = at.y + (size.y - m_fontHeight) / 2.0f;
            GFontRender.Print(View(Vec2(at.x + m_padding, y)), m_primary, c.m_text.c_str(), m_font,
                              CFontRender::FONT_FLAG_NONE, Group, 1.0f, 0.0f, nullptr, 0);
            return;
        }
        // The box is as tall as one text line with padding above and below, and is centred in the
        // row. Stack makes rows of exactly this height, so for its rectangles the centring offset
        // is 0.
        const float box = m_fontHeight + 2.0f * m_padding;
        const Vec2 origin(at.x, at.y + (size.y - box) * 0.5f);
        GLineRender.DrawQuad2D(m_background, View(origin), View(origin + Vec2(size.x, box)), Group);
        GLineRender.DrawRect2D(m_light, m_dark, View(origin), View(origin + Vec2(size.x, box)), Group);
        // Centres the caption between the paddings. With a width of 200, a padding of 5 and a text
        // of 60 this gives (200 - 10 - 60) / 2 + 5 = 70.
        const float x = (size.x - 2.0f * m_padding - c.m_textWidth) * 0.5f + m_padding;
        GFontRender.Print(View(Vec2(at.x + x, origin.y + m_padding)), m_primary, c.m_text.c_str(), m_font,
                          CFontRender::FONT_FLAG_NONE, Group, 1.0f, 0.0f, nullptr, 0);
    }
    void Scissor()
    {
        const int32_t height = static_cast<int32_t>(GRender.m_outputHeight);
        // The vertical values are counted from the bottom of the output: with a height of 720 and
        // an area 300 tall they are 420 and 720. Content taller than the output makes the second
        // value negative, which the signed type can hold.
        const Rect all{0, height - static_cast<int32_t>(m_area.y), static_cast<int32_t>(m_area.x), height};
        GLineRender.SetScissorTest(&all);
    }
    void PeerSteady()
    {
        NewFrame();
        Scissor();
        for (const SPlainControl& c : m_plain)
            Draw(c, c.m_at, c.m_size);
    }
    // The rectangles stacked anew: the column spans the area within the
    // spacing on each side, each row its control's preferred height, the
    // spacing between; the widest preferred width must fit.
    void Stack(std::vector<Vec2>& at, Vec2& size) const
    {
        float width = 0.0f;
        for (const SPlainControl& c : m_plain)
            width = std::max(width, PreferredWidth(c));
        const float height = m_fontHeight + 2.0f * m_padding;
        // clear keeps the vector's capacity, so after the first call the repeated frames restack
        // without allocating.
        at.clear();
        float y = m_spacing;
        // y moves on after each row is stored. With a spacing of 4 and a height of 30 the rows
        // start at 4, 38 and 72.
        for (size_t i = 0; i < m_plain.size(); ++i, y += height + m_spacing)
            at.push_back(Vec2(m_spacing, y));
        // One size serves every row. The column fills the area less the spacing on both sides,
        // unless the widest control needs more.
        size = Vec2(std::max(width, m_area.x - 2.0f * m_spacing), height);
    }
    float PreferredWidth(const SPlainControl& c) const
    {
        // This width matters only for buttons, where three quarters of it is the minimum before
        // padding. With a font height of 20, a short caption 60 wide gives 100 * 0.75 = 75, so the
        // button is wider than its text; above 120 the text itself decides.
        const float shortWidth = c.m_text.size() > 10 ? GFontRender.GetSize(c.m_text.substr(0, 10).c_str(), m_font)
                                                      : c.m_textWidth + 2.0f * m_fontHeight;
        return (c.m_button ? std::max(c.m_textWidth, shortWidth * 0.75f) : c.m_textWidth) + 2.0f * m_padding;
    }
    void PeerChanged()
    {
        NewFrame();
        Scissor();
        // The rectangles are computed anew in every frame, to stand against the layout work in
        // Changed; PeerSteady reads stored ones instead.
        Stack(m_stacked, m_cell);
        for (size_t i = 0; i < m_plain.size(); ++i)
            Draw(m_plain[i], m_stacked[i], m_cell);
    }
    // Whether the subject's last frame drew every control where the plain
    // stacking puts it.
    bool SameRectangles()
    {
        Stack(m_stacked, m_cell);
        // The comparison has no tolerance of its own, so Stack has to follow the container's
        // arithmetic closely; a changed layout rule shows up here before anything is timed.
        for (size_t i = 0; i < m_items.size(); ++i)
            if (!(m_items[i]->m_renderPosition == m_stacked[i]) || !(m_items[i]->m_renderSize == m_cell))
                return false;
        return true;
    }

    CTestFont m_testFont{"generic", 20, 10};
    String m_font{"generic"};
    Ptr<CUIWindowSkin> m_skin;
    Ptr<CUIContainerOrder> m_content;
    std::vector<Ptr<CUIItem>> m_items;
    std::vector<SPlainControl> m_plain;
    Vec2 m_area;
    // Scratch space that Stack refills, kept as a member so its storage survives from frame to
    // frame.
    std::vector<Vec2> m_stacked;
    Vec2 m_cell;
    float m_fontHeight = 0.0f, m_padding = 0.0f, m_spacing = 0.0f;
    unsigned m_light = 0, m_dark = 0, m_background = 0, m_primary = 0;
};

void BM_ControlsSteadyFrame(benchmark::State& state)
{
    SControlsBench bench(static_cast<int>(state.range(0)));
    bench.Steady();
    // The count has to be read before the peer draws, because its NewFrame empties the same
    // fragment list.
    const unsigned subject = Fragments();
    bench.PeerSteady();
    const unsigned peer = Fragments();
    // Requiring more than 0 keeps two empty frames from passing as equal.
    if (!PeerPair::SameResult(state, subject == peer && subject > 0u,
                              std::to_string(subject) + " fragments against " + std::to_string(peer)))
        return;
    PeerPair::Run(
        state, [&] { bench.Steady(); }, [&] { bench.PeerSteady(); }, 10);
}
BENCHMARK(BM_ControlsSteadyFrame)->Arg(100)->Arg(1000);

void BM_ControlsChangedFrame(benchmark::State& state)
{
    SControlsBench bench(static_cast<int>(state.range(0)));
    bench.Changed();
    const unsigned subject = Fragments();
    // Equal fragment counts would not reveal a control drawn in the wrong place, so the positions
    // and sizes are compared as well. The steady bench copies its rectangles from the items and
    // needs no such step.
    if (!PeerPair::SameResult(state, bench.SameRectangles(), "the rectangles"))
        return;
    bench.PeerChanged();
    const unsigned peer = Fragments();
    if (!PeerPair::SameResult(state, subject == peer && subject > 0u,
                              std::to_string(subject) + " fragments against " + std::to_string(peer)))
        return;
    PeerPair::Run(
        state, [&] { bench.Changed(); }, [&] { bench.PeerChanged(); }, 10);
}
BENCHMARK(BM_ControlsChangedFrame)->Arg(100)->Arg(1000);
} // namespace
