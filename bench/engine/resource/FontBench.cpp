// The fonts' hot paths against plain peers, interleaved:
// - GetCharData over a font of 10,000 characters (subject) against
//   std::lower_bound over the same ids (peer), the same look-ups in the same
//   order;
// - the load of the sample font vx_40 (glyph quads, kerning runs, from
//   memory: subject) against one read and copy of the file (peer);
// - Print of an 80 x 25 console page into the line renderer's stream
//   (subject) against a plain loop writing the same quads into an array
//   (peer).
#include "core/files/FileReaderContainer.h"
#include "core/files/FileSystem.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/render/SortGroups.h"
#include "engine/resource/FontRes.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/visibility/LineRender.h"
#include "engine/vuriviru/FontRender.h"
#include "tools/fontwriter/FontWriter.h"

#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
constexpr uint32_t GlyphCount = 10000;
constexpr unsigned Columns = 80;
constexpr unsigned Rows = 25;

CPath PathOf(const char* name)
{
    CPath path;
    path.Set(name);
    return path;
}

void PutFile(const char* name, const std::vector<uint8_t>& bytes)
{
    GFileSystem.SetVirtualFile(String((std::string("data/fonts_unicode/") + name + ".fnt").c_str()),
                               reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
}

// A font of every third code point from 32 on, with varied advances.
FontWriter::SFontFile LargeFont(std::vector<uint32_t>& ids)
{
    FontWriter::SFontFile font;
    font.common.lineHeight = 16;
    font.common.scaleW = font.common.scaleH = 256;
    for (uint32_t i = 0; i < GlyphCount; ++i)
    {
        const uint32_t id = 32 + 3 * i;
        ids.push_back(id);
        font.chars.push_back(SBitmapFontChar{id, 0, 0, 8, 12, 0, 0, static_cast<int16_t>(4 + i % 7), 0, 15});
    }
    return font;
}

void BM_GetCharData(benchmark::State& state)
{
    std::vector<uint32_t> ids;
    PutFile("bench_large", FontWriter::Write(LargeFont(ids)));
    CFontRes font(PathOf("bench_large"));
    font.AddRef(false, 0);
    std::vector<int16_t> advances;
    for (uint32_t i = 0; i < GlyphCount; ++i)
        advances.push_back(static_cast<int16_t>(4 + i % 7));
    // Look-ups in a scattered order, a tenth of them misses.
    std::vector<uint32_t> codes;
    for (uint32_t i = 0; i < GlyphCount; ++i)
        codes.push_back(i % 10 == 9 ? ids[(i * 7919) % GlyphCount] + 1 : ids[(i * 7919) % GlyphCount]);
    long subjectSum = 0, peerSum = 0;
    const auto subject = [&]
    {
        long sum = 0;
        for (uint32_t code : codes)
        {
            short begin = 0, end = 0;
            sum += font.GetCharData(code, begin, end)->m_advance;
        }
        subjectSum = sum;
        benchmark::DoNotOptimize(sum);
    };
    const auto peer = [&]
    {
        long sum = 0;
        // The font's fallback: U+25AF, one of its ids.
        const int16_t fallback =
            advances[size_t(std::lower_bound(ids.begin(), ids.end(), CFontRes::FallbackChar) - ids.begin())];
        for (uint32_t code : codes)
        {
            const auto found = std::lower_bound(ids.begin(), ids.end(), code);
            sum += found != ids.end() && *found == code ? advances[size_t(found - ids.begin())] : fallback;
        }
        peerSum = sum;
        benchmark::DoNotOptimize(sum);
    };
    subject();
    peer();
    if (!PeerPair::SameResult(state, subjectSum == peerSum, "the sums of advances"))
        return;
    PeerPair::Run(state, subject, peer, 10);
    font.RemoveRef(0);
}

void BM_LoadFont(benchmark::State& state)
{
    std::ifstream in(std::string(IRONVALE_FONT_SEEDS) + "/vx_40.fnt", std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!PeerPair::SameResult(state, !bytes.empty(), "the sample font is there"))
        return;
    PutFile("vx_40", bytes);
    CFontRes font(PathOf("vx_40"));
    std::vector<char> copy(bytes.size());
    const auto subject = [&]
    {
        font.AddRef(false, 0);
        font.RemoveRef(0);
    };
    const auto peer = [&]
    {
        Ptr<CFileReaderContainer, PtrGuardianMultiThreadsSafe> file =
            GFileSystem.OpenFileForRead(String("data/fonts_unicode/vx_40.fnt"), true);
        file->Read(copy.data(), static_cast<uint32_t>(copy.size()));
        benchmark::DoNotOptimize(copy.data());
    };
    font.AddRef(false, 0);
    const bool loaded = font.m_glyphs.Count() > 100 && font.m_lineHeight > 0.0f;
    font.RemoveRef(0);
    peer();
    if (!PeerPair::SameResult(state, loaded && std::memcmp(copy.data(), bytes.data(), bytes.size()) == 0,
                              "the font loads and the copy holds the file"))
        return;
    PeerPair::Run(state, subject, peer, 20);
}

void BM_PrintConsolePage(benchmark::State& state)
{
    std::vector<uint32_t> printable;
    for (uint32_t id = 0x20; id < 0x7F; ++id)
        printable.push_back(id);
    FontWriter::SFontFile file;
    file.common.lineHeight = 16;
    file.common.scaleW = file.common.scaleH = 256;
    file.pages = {"bench_console_0.dds"};
    for (uint32_t id : printable)
        file.chars.push_back(SBitmapFontChar{id, static_cast<uint16_t>(id % 16 * 9),
                                             static_cast<uint16_t>(id / 16 * 16), 8, 12, 0, 2, 9, 0, 15});
    PutFile("bench_console", FontWriter::Write(file));
    GLineRender = CLineRender();
    GLineRender.Init(Columns * Rows * 6 * 2);
    std::vector<std::string> lines;
    for (unsigned row = 0; row < Rows; ++row)
    {
        std::string line;
        for (unsigned column = 0; column < Columns; ++column)
            line.push_back(static_cast<char>(0x21 + (row * Columns + column) % 94));
        lines.push_back(line);
    }
    const String fontName("bench_console");
    CFontRes* font = GFontRender.GetFontRes(fontName);
    CFragmentListMT& list = GRender.GetCurrentRenderList().m_fragmentLists[0];
    const auto restart = [&]
    {
        list.Reset();
        GLineRender.GetGeometry()->Restart();
    };
    const auto subject = [&]
    {
        restart();
        for (unsigned row = 0; row < Rows; ++row)
            GFontRender.Print(Vec2(2.0f, 700.0f - 16.0f * row), 0xFFFFFFFFu, lines[row].c_str(), fontName,
                              CFontRender::FONT_FLAG_PIXEL_SNAP, SG_Console, 1.0f, 0.0f, nullptr, 0);
    };
    std::vector<UtilVertex> quads(Columns * Rows * 6);
    static constexpr int Order[6] = {0, 2, 1, 1, 2, 3};
    const auto peer = [&]
    {
        UtilVertex* out = quads.data();
        for (unsigned row = 0; row < Rows; ++row)
        {
            float pen = 0.0f;
            const float y = 700.0f - 16.0f * row;
            for (char c : lines[row])
            {
                short begin = 0, end = 0;
                const SFontGlyphData* glyph = font->GetCharData(static_cast<unsigned char>(c), begin, end);
                for (int corner : Order)
                {
                    const SFontVertex& v = glyph->m_corners[corner];
                    *out++ = UtilVertex{Vec3(v.x + 2.0f + pen, v.y + y, 0.0f), 0xFFFFFFFFu, Vec2(v.u, v.v)};
                }
                pen += static_cast<float>(glyph->m_advance);
            }
        }
        benchmark::DoNotOptimize(quads.data());
    };
    subject();
    peer();
    bool same = list.m_fragments.Count() == Rows;
    const auto* stream = reinterpret_cast<const UtilVertex*>(GLineRender.GetGeometry()->m_backData->Data());
    for (unsigned row = 0; same && row < Rows; ++row)
    {
        const SFragmentObject& fragment = list.m_fragments[row];
        same = fragment.m_count == Columns * 6 &&
               std::memcmp(stream + fragment.m_baseVertex, quads.data() + row * Columns * 6,
                           Columns * 6 * sizeof(UtilVertex)) == 0;
    }
    if (!PeerPair::SameResult(state, same, "the quads of the page"))
        return;
    PeerPair::Run(state, subject, peer, 5);
    restart();
    GFontRender.UnloadFonts();
}
} // namespace

BENCHMARK(BM_GetCharData)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadFont)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrintConsolePage)->Unit(benchmark::kMicrosecond);
