// The fonts' hot paths against plain peers, interleaved:
// - GetCharData over a font of 10,000 characters (subject) against
//   std::lower_bound over the same ids (peer), the same look-ups in the same
//   order;
// - the load of the sample font vx_40 from memory (subject) against a plain
//   loop reading the same file into vectors: the same glyph quads, kerning
//   runs and page textures, checked equal (peer);
// - Print of an 80 x 25 console page into the line renderer's stream
//   (subject) against a plain loop writing the same quads into an array
//   (peer);
// - Print and GetSize of an 80-character line of an interface font with
//   kerning and two button-icon runs (subject) against a plain loop writing
//   the same quads from a std::vector of glyph records and summing their
//   advances (peer). The heap in use is also shown to stay flat once the
//   font is in the renderer's map.
#include "core/files/FileReaderContainer.h"
#include "core/files/FileSystem.h"
#include "engine/resource/BitmapFont.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/render/SortGroups.h"
#include "core/memory/PoolAllocator.h"
#include "engine/resource/FontRes.h"
#include "engine/resource/TextureRes.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/visibility/LineRender.h"
#include "engine/visibility/FontRender.h"
#include "engine/visibility/FontRenderHelper.h"
#include "tools/fontwriter/FontWriter.h"

#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <unordered_map>
#include <utility>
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

// What a load makes, in plain vectors: the peer's font.
struct SPlainFont
{
    std::vector<SFontGlyph> m_glyphs;
    std::vector<int8_t> m_kerning; // right character, amount
    std::vector<CTextureRes*> m_pages;
    SFontGlyphData m_fallback{};
    int16_t m_maxAdvance = 0;
    float m_lineHeight = 1.0f;
};

template <class T>
T ReadAt(const uint8_t* at)
{
    T value;
    std::memcpy(&value, at, sizeof(T));
    return value;
}

// The same file read the plain way: copied whole once, its blocks walked in
// place, the glyph quads, the fallback, the kerning runs (their glyphs found
// by a cursor walking with them) and the page textures (found in a hash map by name)
// written into vectors, by the same rules as the engine's load.
void PlainLoad(const String& path, const std::unordered_map<std::string, CTextureRes*>& textures, SPlainFont& font)
{
    Ptr<CFileReaderContainer, PtrGuardianMultiThreadsSafe> file = GFileSystem.OpenFileForRead(path, true);
    if (!file->IsValid())
        return;
    std::vector<uint8_t> bytes(static_cast<size_t>(file->GetBytesLeft()));
    file->Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
    file = nullptr;
    if (bytes.size() < 4 || std::memcmp(bytes.data(), CBitmapFont::Signature, 4) != 0)
        return;
    SBitmapFontCommon common{};
    const uint8_t *chars = nullptr, *pairs = nullptr;
    const char* pages = nullptr;
    uint32_t charCount = 0, pairCount = 0, pagesSize = 0;
    const uint8_t* at = bytes.data() + 4;
    const uint8_t* end = bytes.data() + bytes.size();
    while (end - at >= 5)
    {
        const uint8_t type = at[0];
        const uint32_t size = std::min<uint32_t>(ReadAt<uint32_t>(at + 1), static_cast<uint32_t>(end - at - 5));
        at += 5;
        if (type == CBitmapFont::eBlockCommon)
            std::memcpy(&common, at, std::min<size_t>(size, sizeof(common)));
        else if (type == CBitmapFont::eBlockPages)
            pages = reinterpret_cast<const char*>(at), pagesSize = size;
        else if (type == CBitmapFont::eBlockChars)
            chars = at, charCount = size / sizeof(SBitmapFontChar);
        else if (type == CBitmapFont::eBlockKerningPairs)
            pairs = at, pairCount = size / sizeof(SBitmapFontKerningPair);
        at += size;
    }

    const float invWidth = 1.0f / static_cast<float>(common.scaleW);
    const float invHeight = 1.0f / static_cast<float>(common.scaleH);
    font.m_glyphs.resize(charCount);
    int fallback = -1;
    for (uint32_t i = 0; i < charCount; ++i)
    {
        const SBitmapFontChar c = ReadAt<SBitmapFontChar>(chars + i * sizeof(SBitmapFontChar));
        const float x = c.x, y = c.y, w = c.width, h = c.height;
        const float left = c.xoffset, top = -static_cast<float>(c.yoffset);
        const float bottom = -(static_cast<float>(c.yoffset) + h);
        SFontGlyph& g = font.m_glyphs[i];
        g.m_id = c.id;
        g.m_data.m_corners[0] = {left, top, 0.0f, x * invWidth, y * invHeight};
        g.m_data.m_corners[1] = {left + w, top, 0.0f, (x + w) * invWidth, y * invHeight};
        g.m_data.m_corners[2] = {left, bottom, 0.0f, x * invWidth, (y + h) * invHeight};
        g.m_data.m_corners[3] = {left + w, bottom, 0.0f, (x + w) * invWidth, (y + h) * invHeight};
        g.m_data.m_advance = c.xadvance;
        g.m_data.m_page = c.page;
        g.m_kerningBegin = g.m_kerningEnd = 0;
        font.m_maxAdvance = std::max(font.m_maxAdvance, c.xadvance);
        if (c.id == CFontRes::FallbackChar || (c.id == 0x20 && fallback < 0))
            fallback = static_cast<int>(i);
    }
    if (charCount)
        font.m_fallback = font.m_glyphs[static_cast<size_t>(std::max(fallback, 0))].m_data;
    font.m_lineHeight = common.lineHeight;

    font.m_kerning.resize(2 * pairCount);
    int8_t* kerning = font.m_kerning.data();
    int16_t kept = 0;
    SFontGlyph* glyph = nullptr;
    uint32_t left = 0;
    int16_t runBegin = 0;
    auto cursor = font.m_glyphs.begin();
    for (uint32_t i = 0; i < pairCount; ++i)
    {
        const SBitmapFontKerningPair pair = ReadAt<SBitmapFontKerningPair>(pairs + i * sizeof(SBitmapFontKerningPair));
        if (i == 0 || pair.first != left)
        {
            left = pair.first;
            // The left characters ascend as the glyphs do: a cursor walks
            // both, searching only when a run goes back.
            if (cursor != font.m_glyphs.begin() && (cursor - 1)->m_id >= left)
                cursor = font.m_glyphs.begin();
            while (cursor != font.m_glyphs.end() && cursor->m_id < left)
                ++cursor;
            glyph = cursor != font.m_glyphs.end() && cursor->m_id == left ? &*cursor : nullptr;
            runBegin = kept;
            if (glyph)
                glyph->m_kerningBegin = glyph->m_kerningEnd = 0;
        }
        if (!glyph || pair.second > CFontRes::LastKernedChar)
            continue;
        kerning[2 * kept] = static_cast<int8_t>(pair.second);
        kerning[2 * kept + 1] = static_cast<int8_t>(pair.amount);
        ++kept;
        glyph->m_kerningBegin = runBegin;
        glyph->m_kerningEnd = kept;
    }
    font.m_kerning.resize(2 * static_cast<size_t>(kept));

    for (uint32_t place = 0; place < pagesSize;)
    {
        const char* name = pages + place;
        const size_t length = strnlen(name, pagesSize - place);
        place += static_cast<uint32_t>(length) + 1;
        const char* dot = static_cast<const char*>(memrchr(name, '.', length));
        const auto found = textures.find(std::string(name, dot ? size_t(dot - name) : length));
        font.m_pages.push_back(found != textures.end() ? found->second : nullptr);
    }
}

// The engine's tables equal to the peer's: every glyph field, the fallback,
// the kerning bytes and the pages.
bool SameFont(const CFontRes& font, const SPlainFont& plain)
{
    const auto sameData = [](const SFontGlyphData& a, const SFontGlyphData& b)
    {
        return std::memcmp(a.m_corners, b.m_corners, sizeof(a.m_corners)) == 0 && a.m_advance == b.m_advance &&
               a.m_page == b.m_page;
    };
    bool same = font.m_glyphs.Count() == plain.m_glyphs.size() && font.m_kerning.Count() == plain.m_kerning.size() &&
                font.m_pages.Count() == plain.m_pages.size() && sameData(font.m_fallbackGlyph, plain.m_fallback) &&
                font.m_maxAdvance == plain.m_maxAdvance && font.m_lineHeight == plain.m_lineHeight;
    for (uint32_t i = 0; same && i < font.m_glyphs.Count(); ++i)
    {
        const SFontGlyph &a = font.m_glyphs[i], &b = plain.m_glyphs[i];
        same = a.m_id == b.m_id && sameData(a.m_data, b.m_data) && a.m_kerningBegin == b.m_kerningBegin &&
               a.m_kerningEnd == b.m_kerningEnd;
    }
    return same && std::equal(plain.m_kerning.begin(), plain.m_kerning.end(), font.m_kerning.begin()) &&
           std::equal(plain.m_pages.begin(), plain.m_pages.end(), font.m_pages.begin());
}

void BM_LoadFont(benchmark::State& state)
{
    std::ifstream in(std::string(IRONVALE_FONT_SEEDS) + "/vx_40.fnt", std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!PeerPair::SameResult(state, !bytes.empty(), "the sample font is there"))
        return;
    PutFile("vx_40", bytes);
    CFontRes font(PathOf("vx_40"));
    const auto subject = [&]
    {
        font.AddRef(false, 0);
        font.RemoveRef(0);
    };
    // The peer finds the pages among the textures by the names the
    // engine's load gave them.
    font.AddRef(false, 0);
    std::unordered_map<std::string, CTextureRes*> textures;
    for (CTextureRes* page : font.m_pages)
        if (page)
            textures.emplace(page->GetPath().AsString().c_str(), page);
    const String path("data/fonts_unicode/vx_40.fnt");
    const auto peer = [&]
    {
        SPlainFont plain;
        PlainLoad(path, textures, plain);
        benchmark::DoNotOptimize(plain.m_glyphs.data());
    };
    SPlainFont plain;
    PlainLoad(path, textures, plain);
    const bool same = font.m_glyphs.Count() > 100 && font.m_kerning.Count() > 1000 && font.m_pages.Count() > 1 &&
                      SameFont(font, plain);
    font.RemoveRef(0);
    if (!PeerPair::SameResult(state, same, "the glyphs, kerning and pages of vx_40"))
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

// Lends one image for every button, twice as wide as high.
class CBenchFontRenderHost final : public IFontRenderHost
{
public:
    explicit CBenchFontRenderHost(CTextureRes* texture)
        : m_texture(texture)
    {
    }
    float GetStereoShift(float) override { return 0.0f; }
    bool ProjectToScreen(Vec3&, const Vec3&) override { return false; }
    bool FindAtlasImage(const String&, const String&, SFontAtlasImage& out) override
    {
        out = SFontAtlasImage{m_texture, Vec2(0.25f, 0.5f), Vec2(0.125f, 0.0625f), Vec2(64.0f, 32.0f)};
        return true;
    }

private:
    CTextureRes* m_texture;
};

// A glyph of the peer's table: its quad, its advance and the pairs in which
// it is the left character.
struct SGlyphRecord
{
    SFontVertex m_corners[4];
    int16_t m_advance = 0;
    std::vector<std::pair<uint8_t, int8_t>> m_pairs; // next character, amount
};

void BM_PrintInterfaceLine(benchmark::State& state)
{
    // "vx_bench" is an interface font (ui_font "vx"): glyphs at 0.8 of their
    // width, whole advances. Pairs: every letter before the next one.
    FontWriter::SFontFile file;
    file.common.lineHeight = 32;
    file.common.scaleW = file.common.scaleH = 256;
    file.pages = {"bench_ui_0.dds"};
    for (uint32_t id = 0x20; id < 0x7F; ++id)
        file.chars.push_back(SBitmapFontChar{id, static_cast<uint16_t>(id % 16 * 12),
                                             static_cast<uint16_t>(id / 16 * 24), 10, 20, 1, 3, 12, 0, 15});
    for (uint32_t id = 'A'; id < 'Z'; ++id)
        file.kerning.push_back(SBitmapFontKerningPair{id, id + 1, -2});
    PutFile("vx_bench", FontWriter::Write(file));
    constexpr unsigned Length = 80;
    std::string text;
    for (unsigned i = 0; i < Length; ++i)
        text.push_back(static_cast<char>('A' + i % 26));
    // Runs of button 0 (stretched) on characters 10 and 11 and of button 3
    // (its aspect kept) on 50 and 51.
    TDynArray<unsigned> values;
    for (unsigned i = 0; i < Length; ++i)
        values.PushBack(i == 10 || i == 11 ? 1u << 24 : i == 50 || i == 51 ? 4u << 24 : 0u);
    CPath imagePath;
    imagePath.Set("bench_button");
    CTextureRes image(imagePath);
    CBenchFontRenderHost host(&image);
    GFontRenderHost.Install(host);
    GLineRender = CLineRender();
    GLineRender.Init(4096);
    const String fontName("vx_bench");
    CFontRes* font = GFontRender.GetFontRes(fontName);
    CFragmentListMT& list = GRender.GetCurrentRenderList().m_fragmentLists[0];
    const Vec2 at(40.0f, 600.0f);
    const auto restart = [&]
    {
        list.Reset();
        GLineRender.GetGeometry()->Restart();
    };
    float subjectWidth = 0.0f;
    const auto subject = [&]
    {
        restart();
        GFontRender.Print(at, 0xFFFFFFFFu, text.c_str(), fontName, CFontRender::FONT_FLAG_NONE, SG_HUD3, 1.0f, 0.0f,
                          &values, 0);
        subjectWidth = GFontRender.GetSize(text.c_str(), fontName);
        // Read-only: the library's read-write form of a float, which GCC
        // may give a general register, loses the value stored before it.
        benchmark::DoNotOptimize(std::as_const(subjectWidth));
    };

    // The peer's glyph records by code, from the font's quads and the
    // file's pairs; its loop looks each character up, kerns, shrinks the
    // button characters and writes the quads, and sums the moves for the
    // width.
    std::vector<SGlyphRecord> table(128);
    for (uint32_t code = 0x20; code < 0x7F; ++code)
    {
        short begin = 0, end = 0;
        const SFontGlyphData* glyph = font->GetCharData(code, begin, end);
        SGlyphRecord& record = table[code];
        for (int c = 0; c < 4; ++c)
            record.m_corners[c] = glyph->m_corners[c];
        record.m_advance = glyph->m_advance;
        for (const SBitmapFontKerningPair& pair : file.kerning)
        {
            if (pair.first == code)
                record.m_pairs.push_back({static_cast<uint8_t>(pair.second), static_cast<int8_t>(pair.amount)});
        }
    }
    const float xScale = 0.8f, yScale = 1.0f, advScale = 1.0f;
    const auto move = [&](size_t i)
    {
        const SGlyphRecord& record = table[static_cast<unsigned char>(text[i])];
        float m = 0.0f;
        if (i + 1 < Length)
        {
            for (const auto& pair : record.m_pairs)
            {
                if (pair.first == static_cast<unsigned char>(text[i + 1]))
                {
                    m += static_cast<float>(pair.second) * advScale;
                    break;
                }
            }
        }
        return m + static_cast<float>(record.m_advance) * advScale;
    };
    // The two icons: H is the line step with the gap and the vertical shift.
    const float h = 32.0f * 1.0f * (1.0f - 0.1f);
    const struct
    {
        unsigned from, to;
        float offset;
        bool aspect;
    } runs[] = {{10, 12, 0.07f * h, false}, {50, 52, 0.2f * h, true}};
    std::vector<UtilVertex> quads(Length * 6 + 12);
    float peerWidth = 0.0f;
    static constexpr int Order[6] = {0, 2, 1, 1, 2, 3};
    const auto peer = [&]
    {
        UtilVertex* out = quads.data();
        float pens[Length + 1];
        float pen = 0.0f;
        for (size_t i = 0; i < Length; ++i)
        {
            pens[i] = pen;
            pen += move(i);
        }
        pens[Length] = pen;
        for (const auto& run : runs)
        {
            float left = at.x + pens[run.from], right = at.x + pens[run.to] - 0.13f * h;
            const float top = at.y + run.offset, bottom = at.y - (0.9f * h + run.offset);
            if (run.aspect)
            {
                const float centre = (left + right) * 0.5f, half = (top - bottom) * 64.0f / 32.0f * 0.5f;
                left = centre - half;
                right = centre + half;
            }
            const UtilVertex tl{Vec3(left, top, 0.0f), 0xFFFFFFFFu, Vec2(0.25f, 0.5f)};
            const UtilVertex bl{Vec3(left, bottom, 0.0f), 0xFFFFFFFFu, Vec2(0.25f, 0.5625f)};
            const UtilVertex br{Vec3(right, bottom, 0.0f), 0xFFFFFFFFu, Vec2(0.375f, 0.5625f)};
            const UtilVertex tr{Vec3(right, top, 0.0f), 0xFFFFFFFFu, Vec2(0.375f, 0.5f)};
            for (const UtilVertex& v : {tl, bl, br, tl, br, tr})
                *out++ = v;
        }
        for (size_t i = 0; i < Length; ++i)
        {
            const SGlyphRecord& record = table[static_cast<unsigned char>(text[i])];
            SFontVertex corners[4];
            uint32_t colour = 0xFFFFFFFFu;
            for (int c = 0; c < 4; ++c)
                corners[c] = record.m_corners[c];
            if (values[static_cast<uint32_t>(i)] != 0)
            {
                // A button character: shrunk towards its centre, black.
                const float dx = (record.m_corners[3].x - record.m_corners[0].x) * 0.05f;
                const float dy = (record.m_corners[3].y - record.m_corners[0].y) * 0.05f;
                static constexpr float sx[4] = {1.1f, 0.9f, 1.1f, 0.9f}, sy[4] = {1.1f, 1.1f, 0.9f, 0.9f};
                for (int c = 0; c < 4; ++c)
                {
                    corners[c].x = record.m_corners[c].x * sx[c] + dx;
                    corners[c].y = record.m_corners[c].y * sy[c] + dy;
                }
                colour = 0xFF000000u;
            }
            for (int corner : Order)
            {
                const SFontVertex& c = corners[corner];
                *out++ =
                    UtilVertex{Vec3(c.x * xScale + at.x + pens[i], c.y * yScale + at.y, 0.0f), colour, Vec2(c.u, c.v)};
            }
        }
        float width = 0.0f;
        for (size_t i = 0; i < Length; ++i)
            width += move(i);
        peerWidth = width;
        benchmark::DoNotOptimize(quads.data());
        benchmark::DoNotOptimize(std::as_const(peerWidth));
    };
    subject();
    peer();
    // Two fragments (the two icons of one image and state, merged, then the
    // page) holding the peer's quads in order, and the same width.
    const auto* stream = reinterpret_cast<const UtilVertex*>(GLineRender.GetGeometry()->m_backData->Data());
    constexpr unsigned Fragments = 2;
    bool same = list.m_fragments.Count() == Fragments && subjectWidth == peerWidth;
    unsigned offset = 0;
    for (unsigned f = 0; same && f < Fragments; ++f)
    {
        const SFragmentObject& fragment = list.m_fragments[f];
        same = offset + fragment.m_count <= quads.size() &&
               std::memcmp(stream + fragment.m_baseVertex, quads.data() + offset,
                           fragment.m_count * sizeof(UtilVertex)) == 0;
        offset += fragment.m_count;
    }
    same = same && offset == quads.size();
    if (!PeerPair::SameResult(state, same, "the quads and the width of the line"))
        return;
    // Once the font is in the map, printing takes nothing more from the heap.
    const size_t before = nedalloc::nedmallinfo().uordblks;
    for (int i = 0; i < 100; ++i)
        subject();
    const size_t after = nedalloc::nedmallinfo().uordblks;
    if (!PeerPair::SameResult(state, before == after, "the heap in use after 100 prints"))
        return;
    PeerPair::Run(state, subject, peer, 50);
    restart();
    GFontRenderHost.Uninstall(host);
    GFontRender.UnloadFonts();
}
} // namespace

BENCHMARK(BM_GetCharData)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadFont)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrintConsolePage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrintInterfaceLine)->Unit(benchmark::kMicrosecond);
