// The credits window's frame: Render of the ordinary credits over a text of
// 1,000 lines (subject) against the same window over the first 20 of those
// lines (peer), both scrolling in a window 400 pixels high, a frame of
// 1/60 s each; its cost should not grow with the text. And the same frame
// against a plain frame (peer): the row being revealed given its colours,
// the list its scroll position, and the lines the subject's frame printed
// (the visible rows', the caption's and the button's, recorded from one of
// its frames) printed again from a plain list. The text mixes headings,
// "role # name" rows, plain lines and blank rows. Each pair runs
// interleaved in blocks (bench/support/PeerPair.h), after a check that the
// frames scroll and, for the plain frame, that it prints the same lines.

#include "core/files/FileSystem.h"
#include "core/localisation/LocStringParser.h"
#include "core/localisation/LocStringTable.h"
#include "engine/menus/GameMenuCredits.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/render/GeometryObject.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/shell/System.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/visibility/FontRender.h"
#include "engine/visibility/LineRender.h"
#include "game/GlobalNames.h"
#include "tests/core/localisation/LocFileBytes.h"
#include "tests/engine/resource/FontTestSupport.h"

#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr unsigned StreamVertices = 0x40000;
constexpr float FrameTime = 1.0f / 60.0f;
constexpr int LongText = 1000;
constexpr int ShortText = 20;
constexpr float WindowHeight = 400.0f;
// Frames before timing: the first rows revealed and the list scrolling.
constexpr int WarmFrames = 1200;
const char* const FontSizes[] = {"15", "16", "20", "24", "27"};

// Printable ASCII, glyphs 6 to 10 pixels wide, for every size the rows use
// and for "generic".
void AddFonts()
{
    std::vector<std::string> names = {"generic"};
    for (const char* size : FontSizes)
        names.push_back(std::string("vx_") + size);
    std::vector<uint32_t> ids;
    for (uint32_t id = 0x20; id < 0x7F; ++id)
        ids.push_back(id);
    for (const std::string& name : names)
    {
        FontWriter::SFontFile font = FontTestSupport::Font(name, ids);
        font.common.lineHeight = 20;
        for (SBitmapFontChar& record : font.chars)
            record.xadvance = static_cast<int16_t>(6 + record.id % 5);
        const std::vector<uint8_t> bytes = FontWriter::Write(font);
        GFileSystem.SetVirtualFile(String(("data/fonts_unicode/" + name + ".fnt").c_str()),
                                   reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
    }
}

// The first lines of the credits text, line feeds escaped for the file.
std::wstring CreditsText(int lines)
{
    std::wstring text;
    for (int i = 0; i < lines; ++i)
    {
        const std::wstring n = std::to_wstring(i);
        if (i)
            text += L"\\n";
        switch (i % 8)
        {
            case 0: text += L"[H2]Section " + n; break;
            case 3: text += L"[H3]Thanks to the people of the moor " + n; break;
            case 5: text += L"a plain line of the credits, number " + n; break;
            case 7: break;
            default: text += L"Role " + n + L" # Name " + n + L" Surname"; break;
        }
    }
    return text;
}

// The credits text of the given length in the localisation table.
bool LoadCredits(int lines)
{
    const std::wstring text = CreditsText(lines);
    const std::vector<std::pair<const char*, const wchar_t*>> texts = {
        {"credits", text.c_str()}, {"UI_menu_credits", L"Credits"}, {"UI_label_back", L"Back"}};
    const std::string bytes = LocFileBytes(texts);
    const String path = StringUniFilesDirectory + "benchcredits.uni";
    return GFileSystem.SetVirtualFile(path, bytes.data(), static_cast<uint32_t>(bytes.size())) &&
           GLocStringTable.ReadFile(String("benchcredits"));
}

void NewFrame()
{
    GRender.GetCurrentRenderList().m_fragmentLists[0].Reset();
    GLineRender.GetGeometry()->Restart();
}

struct SCreditsBench
{
    SCreditsBench()
    {
        static const bool started = (GLineRender.Init(StreamVertices), true);
        (void)started;
        GRender.m_outputWidth = GRender.m_safeWidth = 1280;
        GRender.m_outputHeight = GRender.m_safeHeight = 720;
        GRender.m_safeX = GRender.m_safeY = 0;
        AddFonts();
        GUIFormsManager.Init();
        GUIFormsManager.SetActive(true);
        Ptr<CUIWindowSkin> skin(new CUIWindowSkin);
        skin->CreateStyle(GUISkinStyleWindowSeparator, CUIWindowSkin::SKIN_STYLE_SINGLE);
        skin->m_font = String("vx_20");
        skin->m_font2 = String("vx_24");
        skin->m_hintFont = String("vx_16");
        GGameMenuManager.m_skin = skin;
        m_loaded = LoadCredits(LongText);
        m_long = Open();
        m_loaded = m_loaded && LoadCredits(ShortText);
        m_short = Open();
        for (int i = 0; i < WarmFrames; ++i)
        {
            Frame(*m_long);
            Frame(*m_short);
        }
    }
    ~SCreditsBench()
    {
        for (Ptr<CGameMenuCredits>* window : {&m_long, &m_short})
        {
            (*window)->m_animateClose = false;
            (*window)->Destroy();
            *window = Ptr<CGameMenuCredits>();
        }
        CUIItem::PerformDestroy();
        GGameMenuManager.m_skin = Ptr<CUIWindowSkin>();
        GUIFormsManager.SetActive(false);
        GUIFormsManager.Shutdown();
        GFontRender.UnloadFonts();
    }

    // Running at once, without waiting a second for its start; as high as
    // the game's window frame makes it.
    static Ptr<CGameMenuCredits> Open()
    {
        Ptr<CGameMenuCredits> window(new CGameMenuCredits(0));
        window->SetFixedHeight(WindowHeight);
        window->m_started = true;
        return window;
    }

    static void Frame(CGameMenuCredits& window)
    {
        NewFrame();
        GSystem.m_engineDelta = FrameTime;
        window.Render(Vec2(0.0f, 0.0f), Vec2(0.0f, 0.0f), nullptr);
    }

    // The lines one frame of the long window prints, as the font renderer
    // recorded them; their count.
    size_t RecordPrints()
    {
        GFontRender.m_printed.Clear();
        GFontRender.m_recording = true;
        Frame(*m_long);
        GFontRender.m_recording = false;
        m_prints.assign(GFontRender.m_printed.begin(), GFontRender.m_printed.end());
        GFontRender.m_printed.Clear();
        return m_prints.size();
    }

    // A frame's work done plainly: the row at the reveal takes a colour as
    // the reveal's fade gives it, the list its scroll position, and the
    // recorded lines are printed again.
    void PlainFrame(unsigned color)
    {
        NewFrame();
        const int next = m_long->m_next >= 0 ? m_long->m_next : 0;
        CGameMenuCredits::CItem& row = m_long->m_items[uint32_t(next)];
        row.m_label->SetTextColor(color);
        row.m_label->m_imageColor = color;
        if (row.m_label2)
        {
            row.m_label2->SetTextColor(color);
            row.m_label2->m_imageColor = color;
        }
        m_long->m_list->m_scrollFraction = Vec2(0.0f, m_long->m_list->m_scrollFraction.y);
        for (const CFontRender::SPrinted& line : m_prints)
            GFontRender.Print(line.m_position, line.m_colour, line.m_text.c_str(), line.m_font,
                              CFontRender::EFontFlags(line.m_flags), ESortGroup(line.m_group), line.m_scale, 0.0f,
                              nullptr, 0);
    }

    // Both windows scroll, and the lengths are as built.
    bool Scrolling() const
    {
        return m_loaded && m_long->m_items.Count() == uint32_t(LongText) &&
               m_short->m_items.Count() == uint32_t(ShortText) && m_long->m_scrolling && m_short->m_scrolling &&
               m_long->m_list->m_scrollFraction.y > 0.0f && m_short->m_list->m_scrollFraction.y > 0.0f;
    }

    bool m_loaded = false;
    Ptr<CGameMenuCredits> m_long;
    Ptr<CGameMenuCredits> m_short;
    std::vector<CFontRender::SPrinted> m_prints;
};

void BM_CreditsFrameOfAThousandLinesAgainstTwenty(benchmark::State& state)
{
    SCreditsBench bench;
    if (!PeerPair::SameResult(state, bench.Scrolling(), "both credits scrolling"))
        return;
    PeerPair::Run(
        state, [&] { SCreditsBench::Frame(*bench.m_long); }, [&] { SCreditsBench::Frame(*bench.m_short); }, 60);
}
BENCHMARK(BM_CreditsFrameOfAThousandLinesAgainstTwenty)->Unit(benchmark::kMicrosecond);

void BM_CreditsFrameAgainstAPlainFrame(benchmark::State& state)
{
    SCreditsBench bench;
    if (!PeerPair::SameResult(state, bench.Scrolling(), "the credits scrolling"))
        return;
    // More than the visible rows would mean a frame printing rows out of view.
    const size_t lines = bench.RecordPrints();
    if (!PeerPair::SameResult(state, lines > 10 && lines < 40, std::to_string(lines) + " lines printed"))
        return;
    const auto printed = [&bench](auto frame)
    {
        GFontRender.m_printed.Clear();
        GFontRender.m_recording = true;
        frame();
        GFontRender.m_recording = false;
        std::vector<std::string> texts;
        for (const CFontRender::SPrinted& line : GFontRender.m_printed)
            texts.push_back(line.m_text.c_str());
        GFontRender.m_printed.Clear();
        return texts;
    };
    unsigned color = 0;
    const auto subject = [&] { SCreditsBench::Frame(*bench.m_long); };
    const auto peer = [&] { bench.PlainFrame(++color | 0xFF000000u); };
    if (!PeerPair::SameResult(state, printed(subject) == printed(peer), "the lines printed"))
        return;
    // The fragments of each side's frame: the subject's rectangles (the
    // separator, the button's frame) are its own.
    subject();
    state.counters["subject_fragments"] = double(GRender.GetCurrentRenderList().m_fragmentLists[0].m_fragments.Count());
    peer();
    state.counters["peer_fragments"] = double(GRender.GetCurrentRenderList().m_fragmentLists[0].m_fragments.Count());
    state.counters["lines"] = double(lines);
    PeerPair::Run(state, subject, peer, 60);
}
BENCHMARK(BM_CreditsFrameAgainstAPlainFrame)->Unit(benchmark::kMicrosecond);
} // namespace
