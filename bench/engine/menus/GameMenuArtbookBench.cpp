// The artbook's frame: Render of a page whose picture is on show (subject)
// against a plain loop issuing the same DrawQuad2D and Print calls, the
// backdrop, the fitted picture, the counter's box and its text, and then the
// same window drawing (peer), interleaved in blocks (bench/support/
// PeerPair.h) after a check that both add the same fragments. Every
// allocation of the engine's allocator is counted by its memory group: the
// page's own drawing must make none (the window's drawing, the toolkit's,
// is reported beside it).

#include "core/files/FileSystem.h"
#include "core/memory/Memory.h"
#include "engine/menus/GameMenuArtbook.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/render/GeometryObject.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/TextureRes.h"
#include "engine/shell/System.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/visibility/FontRender.h"
#include "engine/visibility/LineRender.h"
#include "game/GlobalNames.h"
#include "tests/engine/resource/FakeResourceRender.h"
#include "tests/engine/resource/FontTestSupport.h"

#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// Allocations by memory group, the bench's thread only.
int64_t GAllocations[MEMTAG_COUNT] = {};
} // namespace

extern "C"
{
    void* __real_GMallocTagged(size_t size, uint8_t tag);

    void* __wrap_GMallocTagged(size_t size, uint8_t tag)
    {
        if (tag < MEMTAG_COUNT)
            ++GAllocations[tag];
        return __real_GMallocTagged(size, tag);
    }
}

namespace
{
constexpr unsigned StreamVertices = 0x40000;
constexpr float FrameTime = 1.0f / 60.0f;

int64_t Allocations()
{
    int64_t total = 0;
    for (const int64_t count : GAllocations)
        total += count;
    return total;
}

// Every texture object made holds its full texture, of 1920 x 1080.
class CLoadedRender : public CFakeResourceRender
{
public:
    void CreateTextureObject(CTextureRes& texture, const String& path, int64_t handle, bool animated,
                             const String& name) override
    {
        CFakeResourceRender::CreateTextureObject(texture, path, handle, animated, name);
        m_textureInfo[texture.GetRenderObjectIndex()] = STextureInfo{1920, 1080, 1, 1, 2, 0, {}};
    }
    bool IsTextureLoaded(uint16_t) override { return true; }
};

void NewFrame()
{
    GRender.GetCurrentRenderList().m_fragmentLists[0].Reset();
    GLineRender.GetGeometry()->Restart();
}

unsigned Fragments() { return GRender.GetCurrentRenderList().m_fragmentLists[0].m_fragments.Count(); }

struct SArtbookBench
{
    SArtbookBench()
    {
        static const bool started = (GLineRender.Init(StreamVertices), true);
        (void)started;
        m_previous = &GResourceRender.Install(m_render);
        GRender.m_outputWidth = GRender.m_safeWidth = 1280;
        GRender.m_outputHeight = GRender.m_safeHeight = 720;
        GRender.m_safeX = GRender.m_safeY = 0;
        std::vector<uint32_t> ids;
        for (uint32_t id = 0x20; id < 0x7F; ++id)
            ids.push_back(id);
        const std::vector<uint8_t> font = FontWriter::Write(FontTestSupport::Font("vx_20", ids));
        GFileSystem.SetVirtualFile(String("data/fonts_unicode/vx_20.fnt"), reinterpret_cast<const char*>(font.data()),
                                   static_cast<uint32_t>(font.size()));
        GUIFormsManager.Init();
        GUIFormsManager.SetActive(true);
        Ptr<CUIWindowSkin> skin(new CUIWindowSkin);
        skin->m_font = String("vx_20");
        GGameMenuManager.m_skin = skin;

        m_folder = std::filesystem::temp_directory_path() / ("vexmoor-artbook-bench-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_folder);
        for (const char* name : {"artbook_level_00_a", "artbook_level_00_b"})
        {
            std::ofstream(m_folder / (std::string(name) + ".jpgimage")) << "x";
            CPath path;
            path.Set((std::string("data\\textures\\ui\\artbook\\") + name + ".jpgimage").c_str());
            GFileSystem.SetVirtualFile(path.AsString(), "x", 1);
            GFileSystem.GetRepo(GLOBAL_REPO_TEXTURE).Insert(String(name), path);
        }
        CGameMenuArtbook::m_pictureFolder = String(m_folder.string().c_str());
        m_page = Ptr<CGameMenuArtbook>(new CGameMenuArtbook);
        // Past the switch and the cross-fade: the picture steady.
        for (int i = 0; i < 30; ++i)
            Subject();
    }
    ~SArtbookBench()
    {
        m_page->m_animateClose = false;
        m_page->Destroy();
        m_page = Ptr<CGameMenuArtbook>();
        CUIItem::PerformDestroy();
        CGameMenuArtbook::m_pictureFolder = String();
        std::filesystem::remove_all(m_folder);
        GGameMenuManager.m_skin = Ptr<CUIWindowSkin>();
        GUIFormsManager.SetActive(false);
        GUIFormsManager.Shutdown();
        GFontRender.UnloadFonts();
        GResourceRender.Install(*m_previous);
    }

    void Subject()
    {
        NewFrame();
        GSystem.m_engineTime.store(GSystem.m_engineTime.load() + FrameTime);
        GSystem.m_engineDelta = FrameTime;
        m_page->Render(Vec2(0.0f, 0.0f), Vec2(0.0f, 0.0f), nullptr);
    }

    // The same calls from values worked out once.
    void Peer()
    {
        NewFrame();
        GSystem.m_engineTime.store(GSystem.m_engineTime.load() + FrameTime);
        GSystem.m_engineDelta = FrameTime;
        const String font = m_page->GetSkinFont();
        GLineRender.DrawQuad2D(0xFF000000u, Vec2(0.0f, 0.0f), Vec2(1280.0f, 720.0f), SG_HUD3);
        GLineRender.DrawQuad2D(m_page->m_texture, 0xFFFFFFFFu, Vec2(0.0f, 0.0f), Vec2(1280.0f, 720.0f), SG_HUD3);
        const float height = GFontRender.GetFontHeight(font);
        const float width = GFontRender.GetSize(m_page->m_counterText.c_str(), font);
        GLineRender.DrawQuad2D(0x77000000u, Vec2(10.0f, 10.0f), Vec2(10.0f + width, 10.0f + height), SG_HUD3);
        GFontRender.Print(Vec2(10.0f, 10.0f + height), 0xFFFFFFFFu, m_page->m_counterText.c_str(), font,
                          CFontRender::FONT_FLAG_PIXEL_SNAP, SG_HUD3, 1.0f, 0.0f, nullptr, 0);
        m_page->CUIWindow::Render(Vec2(0.0f, 0.0f), Vec2(0.0f, 0.0f), nullptr);
    }

    CLoadedRender m_render;
    IResourceRender* m_previous = nullptr;
    std::filesystem::path m_folder;
    Ptr<CGameMenuArtbook> m_page;
};

void BM_ArtbookFrameAgainstItsDrawCalls(benchmark::State& state)
{
    SArtbookBench bench;
    bench.Subject();
    const unsigned subject = Fragments();
    bench.Peer();
    const unsigned peer = Fragments();
    if (!PeerPair::SameResult(state, bench.m_page->m_shownPage == 0 && !bench.m_page->m_previousTexture,
                              "a steady picture on show") ||
        !PeerPair::SameResult(state, subject == peer && subject > 3, "the same fragments"))
        return;
    // One frame each, outside the timing: the window's own drawing (the
    // toolkit's, shared by both sides) and the page's frame around it.
    int64_t mark = Allocations();
    bench.Subject();
    const int64_t frame = Allocations() - mark;
    mark = Allocations();
    NewFrame();
    bench.m_page->CUIWindow::Render(Vec2(0.0f, 0.0f), Vec2(0.0f, 0.0f), nullptr);
    const int64_t window = Allocations() - mark;
    if (!PeerPair::SameResult(state, frame == window, "the page's own drawing allocates nothing"))
        return;
    PeerPair::Run(
        state, [&] { bench.Subject(); }, [&] { bench.Peer(); }, 60);
    state.counters["page_allocations_per_frame"] = double(frame - window);
    state.counters["window_allocations_per_frame"] = double(window);
}
BENCHMARK(BM_ArtbookFrameAgainstItsDrawCalls)->Unit(benchmark::kMicrosecond);
} // namespace
