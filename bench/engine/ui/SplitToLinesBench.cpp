// Line splitting: SplitToLines over 200 paragraphs of 400 characters (words
// of 2 to 9 letters, seeded) at 400 pixels in a UI font whose glyphs
// advance 6 to 10 pixels, against a single-pass greedy wrap over the
// glyph widths measured once beforehand, giving the same lines (checked
// first), interleaved (bench/support/PeerPair.h). Both sides append their
// lines to an array of UniString, as callers receive them, so the ratio is
// the measuring's: the subject walks the font renderer's glyphs and kerning
// up to the first prefix too wide, then searches below it by halving.

#include "bench/support/PeerPair.h"
#include "core/files/FileSystem.h"
#include "engine/console/CVar.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/ResourceVars.h"
#include "engine/ui/SplitToLines.h"
#include "engine/visibility/FontRender.h"
#include "game/GlobalVars.h"
#include "tests/engine/resource/FontTestSupport.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr int Paragraphs = 200;
constexpr size_t ParagraphLength = 400;
constexpr float LineWidth = 400.0f;
const char* const FontName = "vx_20";
const char* const FontPath = "data/fonts_unicode/vx_20.fnt";

// Printable ASCII, each glyph 6 to 10 pixels wide.
void InstallFont()
{
    std::vector<uint32_t> ids;
    for (uint32_t id = 0x20; id < 0x7F; ++id)
        ids.push_back(id);
    FontWriter::SFontFile font = FontTestSupport::Font(FontName, ids);
    font.common.lineHeight = 20;
    for (SBitmapFontChar& record : font.chars)
        record.xadvance = static_cast<int16_t>(6 + record.id % 5);
    const std::vector<uint8_t> bytes = FontWriter::Write(font);
    GFileSystem.SetVirtualFile(String(FontPath), reinterpret_cast<const char*>(bytes.data()),
                               static_cast<uint32_t>(bytes.size()));
}

std::wstring Paragraph()
{
    std::wstring text;
    while (text.size() < ParagraphLength)
    {
        if (!text.empty())
            text += L' ';
        const int letters = 2 + std::rand() % 8;
        for (int i = 0; i < letters; ++i)
            text += static_cast<wchar_t>(L'a' + std::rand() % 26);
    }
    text.resize(ParagraphLength);
    while (text.back() == L' ')
        text.back() = L'x';
    return text;
}

bool Blank(wchar_t c) { return c <= 32; }

struct SSplitBench
{
    SSplitBench()
    {
        std::srand(170);
        InstallFont();
        VUIFont.Set(String("vx"));
        VLanguageSentenceSplitAnywhere.Set(String("0"));
        for (int i = 0; i < Paragraphs; ++i)
            m_paragraphs.push_back(Paragraph());
        for (const std::wstring& paragraph : m_paragraphs)
            m_texts.push_back(UniString(paragraph.c_str()));
        for (wchar_t c = 0x20; c < 0x7F; ++c)
        {
            const wchar_t glyph[2] = {c, 0};
            m_widths[size_t(c)] = GFontRender.GetSize(glyph, m_font);
        }
    }
    ~SSplitBench()
    {
        GFontRender.UnloadFonts();
        GFontRes.Shutdown();
        GFileSystem.RemoveVirtualFile(String(FontPath));
    }

    void Subject()
    {
        m_lines.Clear();
        for (const UniString& text : m_texts)
            SplitToLines(text, LineWidth, m_font, m_lines);
    }

    // The word mode in one pass over the cached widths: the longest part
    // that fits, moved back to its last blank, trimmed.
    void Peer()
    {
        m_peerLines.Clear();
        for (const std::wstring& text : m_paragraphs)
        {
            const size_t n = text.size();
            m_suffix.assign(n + 1, 0.0f);
            for (size_t i = n; i-- > 0;)
                m_suffix[i] = m_suffix[i + 1] + m_widths[size_t(text[i])];
            size_t start = 0;
            while (start < n)
            {
                if (m_suffix[start] <= LineWidth + 1.0f)
                {
                    Push(text, start, n);
                    break;
                }
                size_t end = start;
                float width = 0.0f;
                while (end < n && width + m_widths[size_t(text[end])] <= LineWidth)
                    width += m_widths[size_t(text[end++])];
                if (end == start)
                    ++end;
                if (text[end] != L' ')
                {
                    for (size_t s = end - 1; s > start; --s)
                    {
                        if (text[s] == L' ')
                        {
                            end = s;
                            break;
                        }
                    }
                }
                Push(text, start, end);
                start = end;
                while (start < n && Blank(text[start]))
                    ++start;
            }
        }
    }
    void Push(const std::wstring& text, size_t from, size_t to)
    {
        while (from < to && Blank(text[from]))
            ++from;
        while (to > from && Blank(text[to - 1]))
            --to;
        m_peerLines.PushBack(UniString(text.substr(from, to - from).c_str()));
    }

    bool Same() const
    {
        if (m_lines.Count() != m_peerLines.Count())
            return false;
        for (uint32_t i = 0; i < m_lines.Count(); ++i)
        {
            if (m_peerLines[i] != m_lines[i])
                return false;
        }
        return true;
    }

    String m_font{FontName};
    std::vector<std::wstring> m_paragraphs;
    std::vector<UniString> m_texts;
    float m_widths[128] = {};
    std::vector<float> m_suffix;
    TDynArray<UniString> m_lines;
    TDynArray<UniString> m_peerLines;
};

void BM_SplitToLinesParagraphs(benchmark::State& state)
{
    SSplitBench bench;
    bench.Subject();
    bench.Peer();
    if (!PeerPair::SameResult(state, bench.Same() && bench.m_lines.Count() > Paragraphs,
                              std::to_string(bench.m_lines.Count()) + " lines against " +
                                  std::to_string(bench.m_peerLines.Count())))
        return;
    state.counters["lines"] = static_cast<double>(bench.m_lines.Count());
    PeerPair::Run(
        state, [&] { bench.Subject(); }, [&] { bench.Peer(); }, 2);
}
BENCHMARK(BM_SplitToLinesParagraphs);
} // namespace
