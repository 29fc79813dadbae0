// The font resource. Invariant while loaded: m_glyphs ascends by code point
// (the load sorts a file that does not), every glyph's kerning run lies
// inside m_kerning, and m_pages holds exactly the pages of the last load,
// each also a dependency (null where no texture answered, kept so that page
// numbers stay places). After the last release the tables and pages are
// empty.
#include "engine/resource/FontRes.h"

#include "core/files/FileReaderContainer.h"
#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "engine/resource/BitmapFont.h"
#include "engine/resource/FontRemapTable.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/TextureRes.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace
{
constexpr uint32_t SpaceChar = 0x20;
// The longest page name taken, as the generator's own limit.
constexpr uint32_t MaxPageName = 259;

// Writes the glyph's quad in place, field by field: a record built on the
// stack and copied over would be read back through stores of other widths,
// which the processor cannot forward.
void FillGlyphData(SFontGlyphData& data, const SBitmapFontChar& record, float invWidth, float invHeight)
{
    const float x = static_cast<float>(record.x);
    const float y = static_cast<float>(record.y);
    const float width = static_cast<float>(record.width);
    const float height = static_cast<float>(record.height);
    const float left = static_cast<float>(record.xoffset);
    const float top = -static_cast<float>(record.yoffset);
    const float right = left + width;
    const float bottom = -(static_cast<float>(record.yoffset) + height);
    const float u0 = x * invWidth, u1 = (x + width) * invWidth;
    const float v0 = y * invHeight, v1 = (y + height) * invHeight;
    const auto corner = [](SFontVertex& c, float cx, float cy, float cu, float cv)
    {
        c.x = cx;
        c.y = cy;
        c.z = 0.0f;
        c.u = cu;
        c.v = cv;
    };
    corner(data.m_corners[0], left, top, u0, v0);
    corner(data.m_corners[1], right, top, u1, v0);
    corner(data.m_corners[2], left, bottom, u0, v1);
    corner(data.m_corners[3], right, bottom, u1, v1);
    data.m_advance = record.xadvance;
    data.m_page = record.page;
}

// 1 / size, 0 for a file without a size (no common block): its quads then
// sample the page's corner instead of dividing by zero.
float Inverse(uint16_t size) { return size ? 1.0f / static_cast<float>(size) : 0.0f; }
} // namespace

CFontRes::CFontRes(const CPath& path)
    : CEngineRes(path)
{
    std::fill(std::begin(m_lowGlyphs), std::end(m_lowGlyphs), -1);
}

CFontRes::~CFontRes() = default;

String CFontRes::GetFontPath()
{
    const CPath& path = GetPath();
    const unsigned count = path.GetComponentCount();
    const String key = count ? path.GetComponent(count - 1) : String();
    if (const CFontRemapTable::SRemapEntry* entry = GFontRemapTable.GetRemapEntry(key))
    {
        m_remapped = true;
        m_scale = entry->m_scale;
        return String::PrintfToString("data/%s/%s%s", FONTS_DIR, entry->m_font.c_str(), FONT_EXT);
    }
    m_remapped = false;
    m_scale = 1.0f;
    return String::PrintfToString("data/%s/%s%s", FONTS_DIR, path.AsString().c_str(), FONT_EXT);
}

bool CFontRes::Create() { return GFileSystem.IsFileExisting(GetFontPath()); }

int CFontRes::AddRef(bool registered, unsigned int owner)
{
    CMutex::CScopedLock lock(&m_loadLock);
    const int count = CEngineRes::AddRef(registered, owner);
    if (count == 1)
    {
        Load();
        m_loaded = true;
    }
    return count;
}

int CFontRes::RemoveRef(int)
{
    CMutex::CScopedLock lock(&m_loadLock);
    // The base gives the pages back with the other dependencies at 0.
    const int count = CEngineRes::RemoveRef(0u);
    if (count == 0)
    {
        Unload();
        m_pages = decltype(m_pages)();
        m_loaded = false;
    }
    return count;
}

void CFontRes::Unload()
{
    m_kerning = decltype(m_kerning)();
    m_glyphs = decltype(m_glyphs)();
    m_glyphIds = decltype(m_glyphIds)();
    std::fill(std::begin(m_lowGlyphs), std::end(m_lowGlyphs), -1);
}

void CFontRes::ReleasePages()
{
    Dependencies& dependencies = GetDependencyList();
    for (CEngineRes* page : dependencies)
        page->RemoveRef(0u);
    dependencies = Dependencies();
    m_pages = decltype(m_pages)();
}

void CFontRes::Load()
{
    Unload();
    ReleasePages();
    m_fallbackGlyph = SFontGlyphData{};
    m_maxAdvance = 0;
    const String path = GetFontPath();
    Ptr<CFileReaderContainer, PtrGuardianMultiThreadsSafe> file = GFileSystem.OpenFileForRead(path, true);
    if (!file->IsValid())
        return;
    CBitmapFont font;
    if (!font.Load(file, path))
        return;
    file = nullptr;

    // Halving needs ascending code points; a file out of order is sorted.
    SBitmapFontChar* chars = font.m_chars;
    const uint32_t charCount = font.m_charCount;
    const auto byId = [](const SBitmapFontChar& a, const SBitmapFontChar& b) { return a.id < b.id; };
    if (!std::is_sorted(chars, chars + charCount, byId))
        std::stable_sort(chars, chars + charCount, byId);

    m_pageWidth = font.m_common.scaleW;
    m_pageHeight = font.m_common.scaleH;
    const float invWidth = Inverse(font.m_common.scaleW);
    const float invHeight = Inverse(font.m_common.scaleH);
    if (m_glyphs.Capacity() < charCount)
        m_glyphs.Reserve(charCount);
    m_glyphs.ResizeForOverwrite(charCount);
    m_glyphIds.ResizeForOverwrite(charCount);
    SFontGlyph* glyphs = m_glyphs.Data();
    uint32_t* ids = m_glyphIds.Data();
    int fallback = -1;
    for (uint32_t i = 0; i < charCount; ++i)
    {
        const SBitmapFontChar& record = chars[i];
        SFontGlyph& glyph = glyphs[i];
        glyph.m_id = record.id;
        FillGlyphData(glyph.m_data, record, invWidth, invHeight);
        glyph.m_kerningBegin = glyph.m_kerningEnd = 0;
        ids[i] = record.id;
        // The first of equal ids, as the search finds it.
        if (record.id < LowCodes && m_lowGlyphs[record.id] < 0)
            m_lowGlyphs[record.id] = static_cast<int32_t>(i);
        m_maxAdvance = std::max<int16_t>(m_maxAdvance, record.xadvance);
        if (record.id == FallbackChar || (record.id == SpaceChar && fallback < 0))
            fallback = static_cast<int>(i);
    }
    if (fallback < 0 && charCount)
        fallback = 0;
    if (fallback >= 0)
        m_fallbackGlyph = m_glyphs[static_cast<uint32_t>(fallback)].m_data;
    m_lineHeight = static_cast<float>(font.m_common.lineHeight);

    BuildKerning(font.m_kerningPairs, font.m_kerningPairCount, path);
    LoadPages(font.m_pageNames, font.m_pageNamesSize);
}

void CFontRes::BuildKerning(const SBitmapFontKerningPair* pairs, uint32_t count, const String& path)
{
    if (count == 0)
        return;
    // Written in place into room for every pair that may be kept, then cut
    // to the pairs kept.
    m_kerning.ResizeForOverwrite(2 * std::min(count, MaxKerningPairs));
    int8_t* out = m_kerning.Data();
    uint32_t kept = 0;
    bool overflow = false;
    // One pass: each run of pairs with one left character is stored as it is
    // walked.
    for (uint32_t i = 0; i < count;)
    {
        const uint32_t first = pairs[i].first;
        SFontGlyph* glyph = FindGlyph(first);
        const uint32_t begin = kept;
        for (; i < count && pairs[i].first == first; ++i)
        {
            const uint32_t second = pairs[i].second;
            if (!glyph || second > LastKernedChar)
                continue;
            if (kept >= MaxKerningPairs)
            {
                overflow = true;
                continue;
            }
            out[2 * kept] = static_cast<int8_t>(second);
            out[2 * kept + 1] = static_cast<int8_t>(pairs[i].amount & 0xFF);
            ++kept;
        }
        // A later run of the same left character replaces the earlier.
        if (glyph)
        {
            glyph->m_kerningBegin = static_cast<int16_t>(kept > begin ? begin : 0);
            glyph->m_kerningEnd = static_cast<int16_t>(kept > begin ? kept : 0);
        }
    }
    m_kerning.Resize(2 * kept);
    if (overflow)
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Font '%s': kerning pairs past %u dropped\n", path.c_str(),
                          MaxKerningPairs);
}

void CFontRes::LoadPages(const char* names, uint32_t size)
{
    for (uint32_t at = 0; at < size;)
    {
        const char* name = names + at;
        const uint32_t left = size - at;
        const void* terminator = std::memchr(name, 0, left);
        const uint32_t length = terminator ? static_cast<uint32_t>(static_cast<const char*>(terminator) - name) : left;
        at += length + 1;
        uint32_t kept = std::min(length, MaxPageName);
        for (uint32_t i = kept; i > 0; --i)
        {
            if (name[i - 1] == '.')
            {
                kept = i - 1;
                break;
            }
        }
        char textureName[MaxPageName + 1];
        std::memcpy(textureName, name, kept);
        textureName[kept] = 0;
        CTextureRes* texture = GTexRes.GetRes(String(textureName), 0);
        m_pages.PushBack(texture);
        if (texture)
            AddDependency(texture);
    }
}

const SFontGlyph* CFontRes::SearchGlyph(unsigned code) const
{
    // Halving over the dense ids touches fewer cache lines than over the glyphs.
    const uint32_t* ids = m_glyphIds.begin();
    const uint32_t* end = m_glyphIds.end();
    const uint32_t* found = std::lower_bound(ids, end, static_cast<uint32_t>(code));
    return found != end && *found == code ? &m_glyphs[static_cast<uint32_t>(found - ids)] : nullptr;
}

SFontGlyph* CFontRes::FindGlyph(unsigned code)
{
    return const_cast<SFontGlyph*>(static_cast<const CFontRes*>(this)->FindGlyph(code));
}

uint8_t CFontRes::GetPageFromChar(unsigned code) const
{
    const SFontGlyph* glyph = FindGlyph(code);
    return glyph ? glyph->m_data.m_page : m_fallbackGlyph.m_page;
}

bool CFontRes::HasCharData(unsigned code) const { return FindGlyph(code) != nullptr; }
