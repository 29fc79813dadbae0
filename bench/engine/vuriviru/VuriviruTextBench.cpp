// The word layout of a text node, interleaved with a plain peer: a node
// breaking a 2,000-character text into lines of its width (subject: the
// layout as a changed width asks for it, every word measured in the font)
// against a plain loop that finds the same words, measures each from a
// table of the glyphs' advances and builds the same lines (peer). The two
// widths break the text differently, so each layout makes a new text. Both
// sides first give the same lines.

#include "core/files/FileSystem.h"
#include "engine/render/Render.h"
#include "engine/resource/FontRes.h"
#include "engine/visibility/FontRender.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "tools/fontwriter/FontWriter.h"

#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
constexpr int Characters = 2000;

// A font of 20-pixel lines: the space 5 wide, the letters 10.
void AddFont(const char* name)
{
    FontWriter::SFontFile font;
    font.info.fontSize = 20;
    font.fontName = "Bench";
    font.common.lineHeight = 20;
    font.common.base = 16;
    font.common.scaleW = font.common.scaleH = 256;
    font.common.pages = 1;
    font.pages.push_back(std::string(name) + "_0.dds");
    font.chars.push_back(SBitmapFontChar{32, 0, 0, 4, 12, 0, 0, 5, 0, 15});
    for (uint32_t c = 'a'; c <= 'z'; ++c)
        font.chars.push_back(SBitmapFontChar{c, 0, 0, 8, 12, 0, 0, 10, 0, 15});
    const std::vector<uint8_t> bytes = FontWriter::Write(font);
    GFileSystem.SetVirtualFile(String((std::string("data/fonts_unicode/") + name + ".fnt").c_str()),
                               reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
}

struct STextBench
{
    static constexpr float Narrow = 400.0f;
    static constexpr float Wide = 430.0f;

    CVuriviruObjectPtr m_root;
    CVuriviruObjectPtr m_node;
    CVuriviruObject::CAbsoluteInfo m_rootState;
    std::wstring m_text;
    std::vector<float> m_advances; // by character code
    std::wstring m_peerText;
    // Each side alternates between the two widths on its own.
    float m_subjectWidth = Narrow;
    float m_peerWidth = Narrow;

    STextBench()
    {
        AddFont("bench_font");
        GRender.m_renderWidth = 1280;
        GRender.m_renderHeight = 720;
        GVuriviruManager.SetViewportState(m_rootState);
        for (int k = 0; static_cast<int>(m_text.size()) < Characters; ++k)
        {
            const std::wstring word(static_cast<size_t>(2 + k * 7 % 9), static_cast<wchar_t>(L'a' + k % 26));
            m_text += (k ? L" " : L"") + word;
        }
        m_root = new CVuriviruObject(String("root"));
        m_root->timeline_length = 100.0f;
        m_node = m_root->CreateItem(String("text"));
        m_node->text = UniString(m_text.c_str());
        m_node->text_font = String("bench_font");
        m_node->text_auto_split = true;
        m_node->base_size_type = 2;
        // The peer's table: each glyph's advance as the font has it.
        const CFontRes* font = GFontRender.GetFontRes(m_node->text_font);
        m_advances.resize(128);
        for (uint32_t code = 0; code < m_advances.size(); ++code)
        {
            short begin = 0, end = 0;
            m_advances[code] = static_cast<float>(font->GetCharData(code, begin, end)->m_advance);
        }
    }
    ~STextBench()
    {
        m_root->Destroy();
        m_rootState.Destroy();
        GVuriviruManager.Shutdown();
    }

    // A width the layout has not seen last, so that it breaks the lines anew.
    void Subject()
    {
        m_subjectWidth = m_subjectWidth == Narrow ? Wide : Narrow;
        m_node->base_size = Vec2(m_subjectWidth, 100.0f);
        m_root->SetDelta(false, 0.0f, m_rootState, CVuriviruAtlasPtr());
    }
    float WordWidth(size_t from, size_t to) const
    {
        float w = 0.0f;
        for (size_t i = from; i < to; ++i)
            w += m_advances[static_cast<size_t>(m_text[i])];
        return w;
    }
    void Peer()
    {
        m_peerWidth = m_peerWidth == Narrow ? Wide : Narrow;
        m_peerText.clear();
        const float space = m_advances[L' '];
        float x = 0.0f;
        for (size_t from = 0; from < m_text.size();)
        {
            size_t to = m_text.find(L' ', from);
            if (to == std::wstring::npos)
                to = m_text.size();
            const float w = WordWidth(from, to);
            if (from == 0)
                m_peerText.append(m_text, from, to - from);
            else if (x + w > m_peerWidth - space)
            {
                m_peerText += L'\n';
                x = 0.0f;
                m_peerText.append(m_text, from, to - from);
            }
            else
            {
                m_peerText += L' ';
                m_peerText.append(m_text, from, to - from);
                x += space;
            }
            x += w;
            from = to + 1;
        }
    }
    bool Same()
    {
        Subject();
        Peer();
        const UniString& laid = m_node->m_absolute.m_textPrepared;
        const std::wstring got(laid.c_str(), static_cast<size_t>(laid.Length()));
        return m_peerText == got;
    }
};

void BM_WordLayout(benchmark::State& state)
{
    STextBench bench;
    if (!PeerPair::SameResult(state, bench.Same() && bench.Same(), "the broken lines"))
        return;
    // The two widths must break the text differently.
    bench.Subject();
    const UniString first = bench.m_node->m_absolute.m_textPrepared;
    bench.Subject();
    if (!PeerPair::SameResult(state, !(first == bench.m_node->m_absolute.m_textPrepared), "two different layouts"))
        return;
    PeerPair::Run(
        state, [&] { bench.Subject(); },
        [&]
        {
            bench.Peer();
            benchmark::DoNotOptimize(bench.m_peerText.data());
        },
        8);
}
BENCHMARK(BM_WordLayout)->Unit(benchmark::kMicrosecond);
} // namespace
