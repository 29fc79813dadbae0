// The word layout of a text node, interleaved with a plain peer: a node
// breaking a 2,000-character text into lines of its width (subject: the
// layout as a changed width asks for it, every word measured in the font)
// against the same breaking loop over word widths measured beforehand
// (peer). Both sides first give the same lines.

#include "core/files/FileSystem.h"
#include "engine/render/Render.h"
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
    CVuriviruObjectPtr m_root;
    CVuriviruObjectPtr m_node;
    CVuriviruObject::CAbsoluteInfo m_rootState;
    std::vector<std::wstring> m_words;
    std::vector<float> m_widths;
    float m_space = 0.0f;
    std::wstring m_peerText;
    float m_width = 400.0f;

    STextBench()
    {
        AddFont("bench_font");
        GRender.m_renderWidth = 1280;
        GRender.m_renderHeight = 720;
        GVuriviruManager.SetViewportState(m_rootState);
        std::wstring text;
        for (int k = 0; static_cast<int>(text.size()) < Characters; ++k)
        {
            const std::wstring word(static_cast<size_t>(2 + k * 7 % 9), static_cast<wchar_t>(L'a' + k % 26));
            text += (k ? L" " : L"") + word;
            m_words.push_back(word);
        }
        m_root = new CVuriviruObject(String("root"));
        m_root->timeline_length = 100.0f;
        m_node = m_root->CreateItem(String("text"));
        m_node->text = UniString(text.c_str());
        m_node->text_font = String("bench_font");
        m_node->text_auto_split = true;
        m_node->base_size_type = 2;
        for (const std::wstring& word : m_words)
            m_widths.push_back(GFontRender.GetSize(word.c_str(), m_node->text_font));
        m_space = GFontRender.GetSize(L" ", m_node->text_font);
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
        m_width = m_width == 400.0f ? 401.0f : 400.0f;
        m_node->base_size = Vec2(m_width, 100.0f);
        m_root->SetDelta(false, 0.0f, m_rootState, CVuriviruAtlasPtr());
    }
    void Peer()
    {
        m_width = m_width == 400.0f ? 401.0f : 400.0f;
        m_peerText.clear();
        float x = 0.0f;
        for (size_t k = 0; k < m_words.size(); ++k)
        {
            const float w = m_widths[k];
            if (k == 0)
                m_peerText += m_words[k];
            else if (x + w > m_width - m_space)
            {
                m_peerText += L'\n';
                x = 0.0f;
                m_peerText += m_words[k];
            }
            else
            {
                m_peerText += L' ';
                m_peerText += m_words[k];
                x += m_space;
            }
            x += w;
        }
    }
    bool Same()
    {
        Subject();
        Peer();
        const UniString& laid = m_node->m_absolute.m_textPrepared;
        return m_peerText == std::wstring(laid.c_str(), static_cast<size_t>(laid.Length()));
    }
};

void BM_WordLayout(benchmark::State& state)
{
    STextBench bench;
    if (!PeerPair::SameResult(state, bench.Same() && bench.Same(), "the broken lines"))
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
