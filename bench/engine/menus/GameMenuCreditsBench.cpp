// The credits window's frame: Render of the ordinary credits over a text of
// 1,000 lines (subject) against the same window over the first 20 of those
// lines (peer), both scrolling in a window 400 pixels high, a frame of
// 1/60 s each; its cost should not grow with the text. And the same frame
// against a plain frame (peer) that does the frame's work from a plain
// list: the row being revealed given its colours, the list its scroll
// position, and every drawing call of one of the subject's frames (each
// scissor, rectangle, frame and printed line, with its place, colours and
// font) issued again in its order. The text mixes headings, "role # name"
// rows, plain lines and blank rows. Each pair runs interleaved in blocks
// (bench/support/PeerPair.h), after a check that the frames scroll and, for
// the plain frame, that it leaves the line renderer the same fragments and
// vertices as the subject's frame.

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

#include <cstring>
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

    // A still frame (delta 0) draws what the frame before drew.
    static void Frame(CGameMenuCredits& window, float delta = FrameTime)
    {
        NewFrame();
        GSystem.m_engineDelta = delta;
        window.Render(Vec2(0.0f, 0.0f), Vec2(0.0f, 0.0f), nullptr);
    }

    // One drawing call of a frame: a printed line (an index into
    // m_prints), a filled rectangle or a rectangle's frame, with the
    // scissor it was drawn under.
    struct SDrawCall
    {
        enum EKind
        {
            PrintedLine,
            Rectangle,
            Frame
        };
        EKind m_kind;
        bool m_scissor;
        Rect m_clip; // as SetScissorTest takes it: right column and bottom row included
        uint32_t m_print;
        uint32_t m_colours[4]; // a frame's left, bottom, right and top sides
        Vec2 m_from;
        Vec2 m_to;
    };

    // The calls of one still frame of the long window, read back from its
    // fragments with every call its own fragment: the prints as the font
    // renderer recorded them, the rectangles and frames from their
    // vertices. False when a fragment is of a kind not read here.
    bool RecordCalls()
    {
        GFontRender.m_printed.Clear();
        GFontRender.m_recording = true;
        GLineRender.m_mergeBatches = false;
        Frame(*m_long, 0.0f);
        GLineRender.m_mergeBatches = true;
        GFontRender.m_recording = false;
        m_prints.clear();
        m_calls.clear();
        const CFragmentListMT::FragmentArray& fragments = GRender.GetCurrentRenderList().m_fragmentLists[0].m_fragments;
        std::vector<int> printOf(fragments.Count(), -1);
        // Lines that drew no fragment, by the fragment they came before.
        std::vector<std::vector<uint32_t>> unseenAt(fragments.Count() + 1);
        for (uint32_t i = 0; i < GFontRender.m_printed.Count(); ++i)
        {
            const CFontRender::SPrinted& line = GFontRender.m_printed[i];
            std::wstring text;
            for (const char* c = line.m_text.c_str(); *c; ++c)
                text.push_back(static_cast<unsigned char>(*c));
            m_prints.push_back(SPlainPrint{line.m_position, line.m_colour, std::move(text), line.m_font,
                                           CFontRender::EFontFlags(line.m_flags), ESortGroup(line.m_group),
                                           line.m_scale});
            for (uint32_t f = line.m_firstFragment; f < line.m_firstFragment + line.m_fragmentCount; ++f)
                if (f < printOf.size())
                    printOf[f] = static_cast<int>(i);
            if (line.m_fragmentCount == 0 && line.m_firstFragment < unseenAt.size())
                unseenAt[line.m_firstFragment].push_back(i);
        }
        GFontRender.m_printed.Clear();
        const UtilVertex* stream = reinterpret_cast<const UtilVertex*>(GLineRender.GetGeometry()->m_backData->Data());
        for (uint32_t f = 0; f <= fragments.Count(); ++f)
        {
            // Under the scissor of the call before: they change nothing.
            for (const uint32_t print : unseenAt[f])
            {
                SDrawCall call{};
                call.m_scissor = GLineRender.m_scissorEnabled;
                call.m_clip = Rect{GLineRender.m_scissorRect.m_left, GLineRender.m_scissorRect.m_top,
                                   GLineRender.m_scissorRect.m_right - 1, GLineRender.m_scissorRect.m_bottom - 1};
                if (!m_calls.empty())
                {
                    call.m_scissor = m_calls.back().m_scissor;
                    call.m_clip = m_calls.back().m_clip;
                }
                call.m_kind = SDrawCall::PrintedLine;
                call.m_print = print;
                m_calls.push_back(call);
            }
            if (f == fragments.Count())
                break;
            const SFragmentObject& fragment = fragments[f];
            SDrawCall call{};
            call.m_scissor = fragment.m_rasterizerState == RS_SOLID_CULL_NONE_SCISSOR;
            // The stored rectangle is half-open.
            call.m_clip = Rect{fragment.m_scissor[0], fragment.m_scissor[1], fragment.m_scissor[2] - 1,
                               fragment.m_scissor[3] - 1};
            const UtilVertex* v = stream + fragment.m_baseVertex;
            if (printOf[f] >= 0)
            {
                // A line of several fragments is one call.
                if (f > 0 && printOf[f - 1] == printOf[f])
                    continue;
                call.m_kind = SDrawCall::PrintedLine;
                call.m_print = static_cast<uint32_t>(printOf[f]);
            }
            else if (fragment.m_textures[0] == 0 && fragment.m_primType == PT_TRIANGLE_LIST && fragment.m_count == 6)
            {
                call.m_kind = SDrawCall::Rectangle;
                call.m_colours[0] = v[0].m_color;
                call.m_from = Vec2(v[0].m_pos.x, v[0].m_pos.y);
                call.m_to = Vec2(v[5].m_pos.x, v[5].m_pos.y);
            }
            else if (fragment.m_textures[0] == 0 && fragment.m_primType == PT_LINE_LIST && fragment.m_count == 8)
            {
                call.m_kind = SDrawCall::Frame;
                for (int side = 0; side < 4; ++side)
                    call.m_colours[side] = v[2 * side].m_color;
                call.m_from = Vec2(v[0].m_pos.x, v[0].m_pos.y);
                call.m_to = Vec2(v[4].m_pos.x, v[4].m_pos.y);
            }
            else
                return false;
            m_calls.push_back(call);
        }
        return true;
    }

    // A frame's work done plainly: the row at the reveal takes a colour as
    // the reveal's fade gives it, the list its scroll position, and the
    // recorded calls are issued again, each scissor set where it changes.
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
        bool scissor = GLineRender.m_scissorEnabled;
        Rect clip{GLineRender.m_scissorRect.m_left, GLineRender.m_scissorRect.m_top,
                  GLineRender.m_scissorRect.m_right - 1, GLineRender.m_scissorRect.m_bottom - 1};
        for (const SDrawCall& call : m_calls)
        {
            if (call.m_scissor != scissor || (call.m_scissor && !(call.m_clip == clip)))
            {
                scissor = call.m_scissor;
                clip = call.m_clip;
                GLineRender.SetScissorTest(scissor ? &clip : nullptr);
            }
            switch (call.m_kind)
            {
                case SDrawCall::PrintedLine:
                {
                    const SPlainPrint& line = m_prints[call.m_print];
                    GFontRender.Print(line.m_position, line.m_colour, line.m_text.c_str(), line.m_font, line.m_flags,
                                      line.m_group, line.m_scale, 0.0f, nullptr, 0);
                    break;
                }
                case SDrawCall::Rectangle:
                    GLineRender.DrawQuad2D(call.m_colours[0], call.m_from, call.m_to, SG_HUD3);
                    break;
                case SDrawCall::Frame:
                    GLineRender.DrawRect2D(call.m_colours[0], call.m_colours[1], call.m_colours[2], call.m_colours[3],
                                           call.m_from, call.m_to, SG_HUD3);
                    break;
            }
        }
    }

    // What a frame left the line renderer: its fragments' drawing state and
    // the vertices they draw.
    struct SOutput
    {
        size_t m_count = 0;                // fragments
        std::vector<uint32_t> m_fragments; // their fields, one after the other
        std::vector<UtilVertex> m_vertices;

        bool operator==(const SOutput& other) const
        {
            return m_fragments == other.m_fragments && m_vertices.size() == other.m_vertices.size() &&
                   std::memcmp(m_vertices.data(), other.m_vertices.data(), m_vertices.size() * sizeof(UtilVertex)) == 0;
        }
    };

    static SOutput Output()
    {
        SOutput out;
        const CFragmentListMT::FragmentArray& fragments = GRender.GetCurrentRenderList().m_fragmentLists[0].m_fragments;
        const UtilVertex* stream = reinterpret_cast<const UtilVertex*>(GLineRender.GetGeometry()->m_backData->Data());
        out.m_count = fragments.Count();
        for (const SFragmentObject& f : fragments)
        {
            out.m_fragments.insert(out.m_fragments.end(),
                                   {f.m_sortGroup, f.m_primType, f.m_baseVertex, f.m_count, f.m_flags, f.m_geometry,
                                    f.m_shader, f.m_textures[0], f.m_constantBuffer, f.m_blendState,
                                    f.m_depthStencilState, f.m_rasterizerState, uint32_t(f.m_scissor[0]),
                                    uint32_t(f.m_scissor[1]), uint32_t(f.m_scissor[2]), uint32_t(f.m_scissor[3]),
                                    f.m_constBlock});
            out.m_vertices.insert(out.m_vertices.end(), stream + f.m_baseVertex, stream + f.m_baseVertex + f.m_count);
        }
        return out;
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
    // A recorded line as the peer prints it: wide, as the labels print it.
    struct SPlainPrint
    {
        Vec2 m_position;
        unsigned m_colour;
        std::wstring m_text;
        String m_font;
        CFontRender::EFontFlags m_flags;
        ESortGroup m_group;
        float m_scale;
    };
    std::vector<SPlainPrint> m_prints;
    std::vector<SDrawCall> m_calls;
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
    if (!PeerPair::SameResult(state, bench.RecordCalls(), "a drawing call of a kind the plain frame cannot issue"))
        return;
    // More than the visible rows would mean a frame printing rows out of view.
    const size_t lines = bench.m_prints.size();
    if (!PeerPair::SameResult(state, lines > 10 && lines < 40, std::to_string(lines) + " lines printed"))
        return;
    unsigned color = 0;
    const auto subject = [&] { SCreditsBench::Frame(*bench.m_long); };
    const auto peer = [&] { bench.PlainFrame(++color | 0xFF000000u); };
    // The subject's frame as recorded: still, so that it draws the same.
    SCreditsBench::Frame(*bench.m_long, 0.0f);
    const SCreditsBench::SOutput subjectOutput = SCreditsBench::Output();
    peer();
    const SCreditsBench::SOutput peerOutput = SCreditsBench::Output();
    if (!PeerPair::SameResult(state, subjectOutput == peerOutput, "the fragments and vertices drawn"))
        return;
    state.counters["fragments"] = double(subjectOutput.m_count);
    state.counters["calls"] = double(bench.m_calls.size());
    state.counters["lines"] = double(lines);
    PeerPair::Run(state, subject, peer, 60);
}
BENCHMARK(BM_CreditsFrameAgainstAPlainFrame)->Unit(benchmark::kMicrosecond);
} // namespace
