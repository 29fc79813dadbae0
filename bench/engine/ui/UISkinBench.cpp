// The skin's drawing and its focus pulse. A nine-part frame drawn through its
// style (row height from the skin, columns from the top corners' aspect,
// three rows of three pieces) against the same nine DrawQuad2DWithUV calls
// with the corners from a plain loop; and MakeFocusColor (owner check, real
// time, one cosine, the blend toward "Focus") against a plain cosine and
// blend of the same colours. Each pair is checked to give the same result,
// then run interleaved (bench/support/PeerPair.h).

#include "bench/engine/ui/UIBenchFrame.h"
#include "bench/support/PeerPair.h"
#include "engine/render/GeometryObject.h"
#include "engine/render/Render.h"
#include "engine/render/RenderHost.h"
#include "engine/render/RenderList.h"
#include "engine/render/SortGroups.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIMenus.h"
#include "engine/ui/UIWindowSkin.h"
#include "engine/visibility/LineRender.h"
#include "game/GlobalNames.h"
#include "tests/support/TestFont.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr unsigned StreamVertices = 0x19000;
constexpr int FramesPerBlock = 100; // 5,400 vertices, then the stream restarts
constexpr int Blocks = 100;         // 10,000 frames per side and pair
const Vec2 At(100, 300);
const Vec2 Size(300, 120);
constexpr float Padding = 2.0f;

using UIBenchFrame::NewFrame;

struct SFrameBench
{
    SFrameBench()
    {
        static const bool started = (GLineRender.Init(StreamVertices), true);
        (void)started;
        GRender.m_outputHeight = 720;
        m_skin = Ptr<CUIWindowSkin>(new CUIWindowSkin);
        m_skin->m_padding = Padding;
        m_skin->m_font = String("generic");
        VuriviruAtlasPtr atlas(new CVuriviruAtlas);
        atlas->m_name = String("bench");
        const char* names[9] = {"tl", "t", "tr", "ml", "m", "mr", "bl", "b", "br"};
        for (int i = 0; i < 9; ++i)
        {
            CVuriviruAtlas::CAtlasEntry& entry = atlas->m_entries[String(names[i])];
            entry.m_uv = Vec2(static_cast<float>(i % 3) / 3.0f, static_cast<float>(i / 3) / 3.0f);
            entry.m_uvSize = Vec2(1.0f / 3.0f, 1.0f / 3.0f);
            entry.m_pixelSize = Vec2(i % 3 == 1 ? 8.0f : 24.0f, 12.0f);
        }
        GVuriviruManager.RegisterAtlas(atlas);
        m_skin->SetAtlas(String("bench"));
        m_skin->CreateStyle(String("frame"), CUIWindowSkin::SKIN_STYLE_FRAME9)
            .AddTextures(String("tl"), String("t"), String("tr"), String("ml"), String("m"))
            .AddTextures(String("mr"), String("bl"), String("b"), String("br"), String());
        m_images = &m_skin->m_styles.Find(String("frame"))->second.m_images;
        // The row height as the style takes it, the font loaded once.
        m_row = 2.0f * Padding + GFontRender.GetFontHeight(m_skin->m_font);
    }
    ~SFrameBench()
    {
        m_skin = nullptr;
        GVuriviruManager.Shutdown();
    }

    // By a name made once, as the callers pass the global names.
    void Subject() { m_skin->RenderStyle(m_name, At, Size, 0xFFFFFFFFu); }

    // The same quads from a plain loop over precomputed rows and columns.
    void Peer()
    {
        const TDynArray<CUIImageInfo>& images = *m_images;
        const float column = m_row * images[0].m_size.x / images[0].m_size.y;
        const float xs[4] = {At.x, At.x + column, At.x + Size.x - column, At.x + Size.x};
        const float ys[4] = {At.y, At.y + m_row, At.y + Size.y - m_row, At.y + Size.y};
        const float height = static_cast<float>(GRender.m_outputHeight);
        for (int i = 0; i < 9; ++i)
        {
            const int r = i / 3, c = i % 3;
            GLineRender.DrawQuad2DWithUV(images[i].m_texture, 0xFFFFFFFFu, Vec2(xs[c], height - ys[r]),
                                         Vec2(xs[c + 1], height - ys[r + 1]), images[i].m_uvMin, images[i].m_uvMax,
                                         SG_HUD3);
        }
    }

    // The stream's vertices after one drawing.
    template <class FSide>
    std::vector<UtilVertex> Drawn(FSide side)
    {
        NewFrame();
        side();
        const CGeometryObject* stream = GLineRender.GetGeometry();
        const UtilVertex* v = reinterpret_cast<const UtilVertex*>(stream->m_backData->Data());
        const CFragmentListMT& list = GRender.GetCurrentRenderList().m_fragmentLists[0];
        std::vector<UtilVertex> vertices;
        for (unsigned i = 0; i < list.m_fragments.Count(); ++i)
            vertices.insert(vertices.end(), v + list.m_fragments[i].m_baseVertex,
                            v + list.m_fragments[i].m_baseVertex + 6);
        return vertices;
    }

    CTestFont m_font{"generic", 20, 10};
    const String m_name{"frame"};
    Ptr<CUIWindowSkin> m_skin;
    const TDynArray<CUIImageInfo>* m_images = nullptr;
    float m_row = 0.0f;
};

bool SameVertices(const std::vector<UtilVertex>& a, const std::vector<UtilVertex>& b)
{
    return a.size() == b.size() && !a.empty() && std::memcmp(a.data(), b.data(), a.size() * sizeof(UtilVertex)) == 0;
}

void BM_NineFrameStyleVsPlainQuads(benchmark::State& state)
{
    SFrameBench bench;
    if (!PeerPair::SameResult(state,
                              SameVertices(bench.Drawn([&] { bench.Subject(); }), bench.Drawn([&] { bench.Peer(); })),
                              "the frame's vertices"))
        return;
    PeerPair::Run(
        state,
        [&]
        {
            NewFrame();
            for (int i = 0; i < FramesPerBlock; ++i)
                bench.Subject();
        },
        [&]
        {
            NewFrame();
            for (int i = 0; i < FramesPerBlock; ++i)
                bench.Peer();
        },
        Blocks);
}
BENCHMARK(BM_NineFrameStyleVsPlainQuads)->Unit(benchmark::kMicrosecond);

// A real time that steps by a millisecond on every read.
class CSteppingClock : public IRenderHost
{
public:
    SRenderClocks GetClocks() const override
    {
        SRenderClocks clocks;
        clocks.m_realTime = m_now;
        m_now += 0.001f;
        return clocks;
    }
    void SetWindow(SDL_Window*) override {}
    bool IsSafeMode() const override { return false; }
    float GetSafeRegionRatio() const override { return 1.0f; }
    void OnWindowUpdated() override {}

    mutable float m_now = 0.0f;
};

class CKeyboardMenus : public IUIMenus
{
public:
    int Size() const override { return 1; }
    bool KeyNavigation() const override { return true; }
    bool PadNavigation() const override { return false; }
    void SetKeyNavigation() override {}
    Ptr<CUIWindowSkin> Skin() const override { return Ptr<CUIWindowSkin>(); }
    UniString MessageCheckKeyCodes(UniString text) const override { return text; }
};

void BM_MakeFocusColorVsPlainBlend(benchmark::State& state)
{
    CSteppingClock clock;
    CKeyboardMenus menus;
    GRenderHost.Install(clock);
    GUIMenus.Install(menus);
    Ptr<CUIWindowSkin> skin(new CUIWindowSkin);
    skin->m_colors.Insert(GUIWindowColorFocus, 0xFF20C0FFu);
    int owner = 0;
    const unsigned colour = 0xFF402010u;
    const unsigned focus = 0xFF20C0FFu;
    const float start = clock.m_now;
    skin->MakeFocusColor(&owner, true, colour, false); // the owner's pulse starts
    // The peer reads the clock the same way, so both see the same times.
    auto plain = [&]
    {
        const float now = clock.GetClocks().m_realTime;
        const float f = 0.5f - 0.5f * std::cos((now - start) * 1.0f);
        const Vec3 from = CUIForms::RGBToVec3(colour);
        const Vec3 to = CUIForms::RGBToVec3(focus);
        return CUIForms::Vec3ToRGB(from + (to - from) * f);
    };
    bool same = true;
    for (int i = 0; i < 100 && same; ++i)
    {
        const float at = clock.m_now;
        const unsigned subject = skin->MakeFocusColor(&owner, true, colour, false);
        clock.m_now = at;
        same = subject == plain();
    }
    if (PeerPair::SameResult(state, same, "the pulsing colour"))
    {
        unsigned sink = 0;
        PeerPair::Run(
            state, [&] { sink ^= skin->MakeFocusColor(&owner, true, colour, false); }, [&] { sink ^= plain(); }, 1000);
        benchmark::DoNotOptimize(sink);
    }
    GUIMenus.Uninstall(menus);
    GRenderHost.Uninstall(clock);
}
BENCHMARK(BM_MakeFocusColorVsPlainBlend)->Unit(benchmark::kMicrosecond);
} // namespace
