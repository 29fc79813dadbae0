// Text layout. One pen rule serves measuring and both printing passes: at
// each character the glyph is placed at the pen, then the first kerning pair
// of its run naming the next character, and its advance, move the pen on
// (both times the advance scale). A line is printed in two passes over the
// characters: the button-icon runs are found and each drawn as one quad
// fragment, then the glyphs go out page by page, each page's vertex room
// locked once (the pages are counted first) and filled in one walk. A
// fragment that continues the last one of the line renderer's list in every
// state and constant grows that one instead (consecutive prints of a font in
// the UI's group are one draw).
//
// A kerning pair keeps its right character as one byte (the font drops pairs
// whose right character is above U+00FF); it is compared unsigned with the
// whole next character, so Latin-1 pairs apply in wide text as in 8-bit
// text and a wide character past U+00FF never matches.
#include "engine/visibility/FontRenderHelper.h"

#include "engine/console/CVar.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/render/RenderStates.h"
#include "engine/render/SortGroups.h"
#include "engine/resource/FontRes.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/ShaderParams.h"
#include "engine/resource/ShaderRes.h"
#include "engine/resource/TextureRes.h"
#include "engine/visibility/LineRender.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <string>

extern CVar VUIFont;
extern CVar VUIFontRescaleWidth;
extern CVar VUIFontRescaleHeight;
extern CVar VUIFontRescaleKerning;
extern CVar VUIFontMultiLineGap;
extern CVar VUIFontVerticalShift;
extern CVar VDebugUIForms;

namespace FontRenderHelper
{
size_t TextLen(const char* text) { return std::strlen(text); }
size_t TextLen(const wchar_t* text) { return std::wcslen(text); }
const char* FindNewLine(const char* text) { return std::strchr(text, '\n'); }
const wchar_t* FindNewLine(const wchar_t* text) { return std::wcschr(text, L'\n'); }

String RecordedText(const char* text, size_t length)
{
    return text ? String(std::string(text, length).c_str()) : String();
}

String RecordedText(const wchar_t* text, size_t length)
{
    return text ? String::FromLocString(std::wstring(text, length).c_str()) : String();
}
} // namespace FontRenderHelper

namespace
{
using FontRenderHelper::ConvertChar;

constexpr unsigned PageCount = 256;
constexpr unsigned VerticesPerQuad = 6;
constexpr uint32_t TagItalic = 33;
constexpr uint32_t DebugFormsColour = 0xFFFF0000u;
constexpr float ItalicSlant = 0.12f;
// Button-icon runs, as fractions of the icon height H: the drop of the top
// below the line's top (the wide "A" button sits higher), the height and
// the gap kept before the next character.
constexpr float IconOffsetButtonA = 0.07f;
constexpr float IconOffset = 0.2f;
constexpr float IconHeight = 0.9f;
constexpr float IconGap = 0.13f;
// A button character's glyph shrinks by a tenth towards its centre.
constexpr float ButtonGlyphGrow = 1.1f;
constexpr float ButtonGlyphShrink = 0.9f;
constexpr float ButtonGlyphShift = 0.05f;
// Quad corners (top-left, top-right, bottom-left, bottom-right) in the order
// their two triangles are written.
constexpr int GlyphOrder[VerticesPerQuad] = {0, 2, 1, 1, 2, 3};

uint32_t KernedCode(char c) { return static_cast<unsigned char>(c); }
uint32_t KernedCode(wchar_t c) { return static_cast<uint32_t>(c); }

bool IsButtonTag(uint32_t tag) { return tag >= 1 && tag <= 32; }

// The scales of a font printed at a scale.
struct SScales
{
    bool m_ui = false;
    float m_x = 1.0f;
    float m_y = 1.0f;
    float m_advance = 1.0f;
    float m_line = 1.0f; // the line step L
};

// A font whose name begins with ui_font; with ui_font empty, every named
// font.
bool IsUIFont(const String& font)
{
    const String& prefix = VUIFont.GetValue();
    return !font.IsEmpty() && std::strncmp(font.c_str(), prefix.c_str(), static_cast<size_t>(prefix.Length())) == 0;
}

// The font of a name and whether it is an interface font. A thread's last
// answer is kept: the controls of a frame print in a few fonts, mostly the
// same one over and over. It holds while the renderer's fonts and ui_font
// stay (the names are held, so their interned texts cannot be reused).
struct SFontUse
{
    const CFontRes* m_res = nullptr;
    bool m_ui = false;
};

SFontUse FindFont(const String& font)
{
    struct SLast
    {
        String m_name;
        String m_prefix;
        uint32_t m_generation = 0;
        SFontUse m_use;
    };
    thread_local SLast last;
    const uint32_t generation = CFontRender::FontsGeneration();
    const String& prefix = VUIFont.GetValue();
    if (last.m_generation == generation && last.m_name == font && last.m_prefix == prefix)
        return last.m_use;
    SFontUse use{GFontRender.GetFontRes(font), IsUIFont(font)};
    if (!use.m_res)
        return use;
    last.m_name = font;
    last.m_prefix = prefix;
    last.m_generation = generation;
    last.m_use = use;
    return use;
}

SScales ScalesOf(const CFontRes& res, bool ui, float scale)
{
    SScales scales;
    const float s = res.m_scale * scale;
    scales.m_ui = ui;
    scales.m_x = scales.m_y = scales.m_advance = s;
    scales.m_line = res.m_lineHeight * s;
    if (scales.m_ui)
    {
        scales.m_x *= VUIFontRescaleWidth.GetFloat();
        scales.m_y *= VUIFontRescaleHeight.GetFloat();
        scales.m_advance *= VUIFontRescaleKerning.GetFloat();
        scales.m_line *= VUIFontMultiLineGap.GetFloat();
    }
    return scales;
}

// The pen rule: the glyph of text[i] and how far it moves the pen.
template <class TChar>
inline const SFontGlyphData* Step(const CFontRes& font, const TChar* text, size_t i, size_t length, float advScale,
                                  float& move)
{
    short begin = 0, end = 0;
    const SFontGlyphData* glyph = font.GetCharData(ConvertChar(text[i]), begin, end);
    move = 0.0f;
    if (i + 1 < length)
    {
        const uint32_t next = KernedCode(text[i + 1]);
        for (int pair = begin; pair < end; ++pair)
        {
            if (static_cast<uint8_t>(font.m_kerning[2u * pair]) == next)
            {
                move += static_cast<float>(font.m_kerning[2u * pair + 1]) * advScale;
                break;
            }
        }
    }
    move += static_cast<float>(glyph->m_advance) * advScale;
    return glyph;
}

float AdvanceScale(const CFontRes& res, bool ui)
{
    return ui ? res.m_scale * VUIFontRescaleKerning.GetFloat() : res.m_scale;
}

template <class TChar>
float LineWidth(const CFontRes& res, bool ui, const TChar* text, size_t length)
{
    const float advScale = AdvanceScale(res, ui);
    float pen = 0.0f;
    for (size_t i = 0; i < length; ++i)
    {
        float move = 0.0f;
        Step(res, text, i, length, advScale, move);
        pen += move;
    }
    return pen;
}

// The glyphs of one printed line and their pen moves, looked up once for
// all its walks (page counts, icon runs, each page) when it is walked more
// than once; a line walked once, or longer than the room on the stack,
// looks them up on every walk.
template <class TChar>
class CLineGlyphs
{
public:
    static constexpr size_t Kept = 256;

    CLineGlyphs(const CFontRes& res, const TChar* text, size_t length, float advScale, bool walkedAgain)
        : m_res(res)
        , m_text(text)
        , m_length(length)
        , m_advScale(advScale)
        , m_kept(walkedAgain && length <= Kept)
    {
        if (!m_kept)
            return;
        for (size_t i = 0; i < length; ++i)
            m_glyphs[i].m_glyph = Step(res, text, i, length, advScale, m_glyphs[i].m_move);
    }
    size_t Length() const { return m_length; }
    // visit(i, glyph, pen) for each character in order, the pen starting at
    // pen; answers the pen after the last character.
    template <class FVisit>
    float Walk(float pen, FVisit&& visit) const
    {
        for (size_t i = 0; i < m_length; ++i)
        {
            float move = 0.0f;
            const SFontGlyphData* glyph;
            if (m_kept)
            {
                glyph = m_glyphs[i].m_glyph;
                move = m_glyphs[i].m_move;
            }
            else
                glyph = Step(m_res, m_text, i, m_length, m_advScale, move);
            visit(i, *glyph, pen);
            pen += move;
        }
        return pen;
    }

private:
    struct SPlaced
    {
        const SFontGlyphData* m_glyph;
        float m_move;
    };
    const CFontRes& m_res;
    const TChar* m_text;
    size_t m_length;
    float m_advScale;
    bool m_kept;
    SPlaced m_glyphs[Kept];
};

// The character values of a line: the value of its character i, 0 (plain)
// without an array or past the array's end.
class CLineValues
{
public:
    CLineValues(const TDynArray<unsigned>* values, unsigned first)
        : m_values(values)
        , m_first(first)
    {
    }
    bool Given() const { return m_values != nullptr; }
    uint32_t Value(size_t i) const
    {
        if (!m_values)
            return 0;
        const size_t at = m_first + i;
        return at < m_values->Count() ? (*m_values)[static_cast<uint32_t>(at)] : 0u;
    }
    static uint32_t Tag(uint32_t value) { return value >> 24; }

private:
    const TDynArray<unsigned>* m_values;
    size_t m_first;
};

struct SIconRun
{
    float m_left, m_top, m_right, m_bottom;
    int m_index;
};

// The icon runs of one line: 16 in place, more continued on the heap.
class CIconRuns
{
public:
    static constexpr unsigned InPlace = 16;
    void Add(const SIconRun& run)
    {
        if (m_count < InPlace)
            m_inPlace[m_count] = run;
        else
            m_more.PushBack(run);
        ++m_count;
    }
    unsigned Count() const { return m_count; }
    const SIconRun& operator[](unsigned i) const { return i < InPlace ? m_inPlace[i] : m_more[i - InPlace]; }

private:
    SIconRun m_inPlace[InPlace];
    unsigned m_count = 0;
    TDynArray<SIconRun> m_more;
};

// What both passes of one printed line share.
struct SLine
{
    const CFontRes* m_res;
    Vec2 m_position;
    float m_penStart;
    const SScales& m_scales; // the caller's: a copy would read its parts back before their stores land
    uint32_t m_colour;
    ESortGroup m_group;
    float m_stereoShift;
};

uint16_t RenderIndex(const CRenderingRes* resource) { return resource ? resource->GetRenderObjectIndex() : 0; }

// What every font fragment starts from.
constexpr SFragmentObject FontFragment = []
{
    SFragmentObject fragment{};
    fragment.m_bounds = Box::Empty();
    fragment.m_depthStencilState = DSS_3;
    return fragment;
}();

// A thread's fragment in the making. Every print sets the same fields of it
// (these, the line renderer's lock and the constant block) and the rest keep
// FontFragment's values, which spares clearing a whole fragment each time.
SFragmentObject& NewFragment(ESortGroup group, unsigned vertices, const CRenderingRes* texture,
                             const CRenderingRes* shader, EBlendState blend)
{
    thread_local SFragmentObject fragment = FontFragment;
    fragment.m_sortGroup = group;
    fragment.m_count = vertices;
    fragment.m_textures[0] = RenderIndex(texture);
    fragment.m_shader = RenderIndex(shader);
    fragment.m_blendState = static_cast<uint8_t>(blend);
    return fragment;
}

// Whether the fragment's constant block holds these values of the font
// shader's two parameters (as far as its block has room for them).
bool HoldsConstants(const CFragmentListMT& list, const SFragmentObject& fragment, float stereoShift,
                    const Vec4& uvOffset)
{
    const CShaderReflection* shader = CFragmentListMT::FindShader(fragment.m_shader);
    if (!shader)
        return true;
    const uint32_t blockSize = shader->m_constantBufferSize;
    if (fragment.m_constBlock + blockSize > list.m_constUsed)
        return false;
    const auto holds = [&](EShaderParam param, const void* value, uint32_t bytes)
    {
        const uint16_t offset = shader->GetParamOffset(param);
        if (offset == CShaderReflection::NoOffset || offset >= blockSize)
            return true;
        // The whole value as a constant size, which the compiler compares
        // in place.
        const uint8_t* held = list.m_constMemory + fragment.m_constBlock + offset;
        const uint32_t room = blockSize - offset;
        return bytes <= room ? std::memcmp(held, value, bytes) == 0 : std::memcmp(held, value, room) == 0;
    };
    return holds(SP_FontStereoShift, &stereoShift, sizeof(stereoShift)) &&
           holds(SP_FontUVOffset, &uvOffset, sizeof(uvOffset));
}

// Ends a fragment whose vertices LockFragment reserved: the fragment it
// continues grows by them when it holds the same constants; otherwise the
// fragment joins list 0 with its constants. Either while the stream is still
// held (so that batches of two threads never interleave there), then the
// stream goes.
void Submit(SFragmentObject& fragment, SFragmentObject* continued, float stereoShift, const Vec4* uvOffset)
{
    CFragmentListMT& list = GRender.GetCurrentRenderList().m_fragmentLists[0];
    // Every parameter is set, the offset to 0 without an outline: a block
    // opens uncleared, and prints of equal values must compare equal.
    const Vec4 noOffset(0.0f, 0.0f, 0.0f, 0.0f);
    const Vec4& offset = uvOffset ? *uvOffset : noOffset;
    if (continued && HoldsConstants(list, *continued, stereoShift, offset))
        continued->m_count += fragment.m_count;
    else
    {
        fragment.m_constBlock = list.BeginConstBlock(fragment.m_shader);
        list.SetConst(SP_FontStereoShift, &stereoShift, sizeof(stereoShift));
        list.SetConst(SP_FontUVOffset, &offset, sizeof(offset));
        list.EndConstBlock();
        list.m_fragments.PushBack(fragment);
    }
    GLineRender.Unlock();
}

template <class TChar>
void FindIconRuns(const SLine& line, const CLineGlyphs<TChar>& glyphs, const CLineValues& values, CIconRuns& runs)
{
    const float h = line.m_scales.m_ui ? line.m_scales.m_line * VUIFontMultiLineGap.GetFloat() *
                                             (1.0f - VUIFontVerticalShift.GetFloat())
                                       : line.m_scales.m_line;
    bool open = false;
    SIconRun run{};
    float offset = 0.0f;
    auto close = [&](float pen)
    {
        run.m_right = line.m_position.x + pen - IconGap * h;
        run.m_bottom = line.m_position.y - (IconHeight * h + offset);
        runs.Add(run);
        open = false;
    };
    const float end = glyphs.Walk(line.m_penStart,
                                  [&](size_t i, const SFontGlyphData&, float pen)
                                  {
                                      const uint32_t tag = CLineValues::Tag(values.Value(i));
                                      if (IsButtonTag(tag) && !open)
                                      {
                                          offset = (tag == 1 ? IconOffsetButtonA : IconOffset) * h;
                                          run = SIconRun{line.m_position.x + pen, line.m_position.y + offset, 0.0f,
                                                         0.0f, static_cast<int>(tag) - 1};
                                          open = true;
                                      }
                                      else if (!IsButtonTag(tag) && open)
                                          close(pen);
                                  });
    if (open)
        close(end);
}

// One fragment per run that has an image; answers their number.
unsigned DrawIconRuns(const SLine& line, const CIconRuns& runs)
{
    unsigned fragments = 0;
    for (unsigned r = 0; r < runs.Count(); ++r)
    {
        SIconRun run = runs[r];
        const CUIImageInfo* image = GFontRender.GetButtonRes(run.m_index);
        if (!image->m_texture)
            continue;
        if (run.m_index >= 1 && image->m_size.y > 0.0f)
        {
            const float centre = (run.m_left + run.m_right) * 0.5f;
            const float half = (run.m_top - run.m_bottom) * image->m_size.x / image->m_size.y * 0.5f;
            run.m_left = centre - half;
            run.m_right = centre + half;
        }
        SFragmentObject& fragment = NewFragment(line.m_group, VerticesPerQuad, image->m_texture, GFontRender.m_shader,
                                                line.m_group == SG_VuriviruText ? BS_INV_DEST_ALPHA : BS_OPAQUE_RGB);
        SFragmentObject* continued = nullptr;
        UtilVertex* out = GLineRender.LockFragment(fragment, continued);
        if (!out)
            break;
        const UtilVertex topLeft{Vec3(run.m_left, run.m_top, 0.0f), line.m_colour, image->m_uvMin};
        const UtilVertex bottomLeft{Vec3(run.m_left, run.m_bottom, 0.0f), line.m_colour,
                                    Vec2(image->m_uvMin.x, image->m_uvMax.y)};
        const UtilVertex bottomRight{Vec3(run.m_right, run.m_bottom, 0.0f), line.m_colour, image->m_uvMax};
        const UtilVertex topRight{Vec3(run.m_right, run.m_top, 0.0f), line.m_colour,
                                  Vec2(image->m_uvMax.x, image->m_uvMin.y)};
        for (const UtilVertex& v : {topLeft, bottomLeft, bottomRight, topLeft, bottomRight, topRight})
            *out++ = v;
        Submit(fragment, continued, line.m_stereoShift, nullptr);
        ++fragments;
    }
    return fragments;
}

// The four corners of a glyph as drawn: italics slant, button characters
// shrink (their colour is the value's).
void PlaceCorners(const SFontGlyphData& glyph, uint32_t tag, float slant, SFontVertex corners[4])
{
    for (int c = 0; c < 4; ++c)
        corners[c] = glyph.m_corners[c];
    if (tag == TagItalic)
    {
        corners[0].x += slant;
        corners[1].x += slant;
        corners[2].x -= slant;
        corners[3].x -= slant;
    }
    else if (IsButtonTag(tag))
    {
        const SFontVertex& tl = glyph.m_corners[0];
        const SFontVertex& br = glyph.m_corners[3];
        const float dx = (br.x - tl.x) * ButtonGlyphShift;
        const float dy = (br.y - tl.y) * ButtonGlyphShift;
        const float sx[4] = {ButtonGlyphGrow, ButtonGlyphShrink, ButtonGlyphGrow, ButtonGlyphShrink};
        const float sy[4] = {ButtonGlyphGrow, ButtonGlyphGrow, ButtonGlyphShrink, ButtonGlyphShrink};
        for (int c = 0; c < 4; ++c)
        {
            corners[c].x = glyph.m_corners[c].x * sx[c] + dx;
            corners[c].y = glyph.m_corners[c].y * sy[c] + dy;
        }
    }
}

// The outline shader's offset of one texel of the page, u in x and v in w.
Vec4 TexelOffset(const CFontRes& res, const CTextureRes* page)
{
    float width = page ? static_cast<float>(page->GetWidth()) : 0.0f;
    float height = page ? static_cast<float>(page->GetHeight()) : 0.0f;
    if (width <= 0.0f || height <= 0.0f)
    {
        width = res.m_pageWidth;
        height = res.m_pageHeight;
    }
    return Vec4(width > 0.0f ? 1.0f / width : 0.0f, 0.0f, 0.0f, height > 0.0f ? 1.0f / height : 0.0f);
}

template <class TChar>
bool DrawPage(const SLine& line, const CLineGlyphs<TChar>& glyphs, const CLineValues& values, unsigned page,
              unsigned count, bool onePage, CFontRender::EFontFlags flags)
{
    const bool outline = (flags & CFontRender::FONT_FLAG_OUTLINE) != 0;
    const CTextureRes* texture = page < line.m_res->m_pages.Count() ? line.m_res->m_pages[page] : nullptr;
    SFragmentObject& fragment =
        NewFragment(line.m_group, VerticesPerQuad * count, texture ? texture : GFontRender.m_defaultPage,
                    outline ? GFontRender.m_outlineShader : GFontRender.m_shader,
                    line.m_group == SG_VuriviruText ? BS_OPAQUE : BS_ALPHA_RGB);
    SFragmentObject* continued = nullptr;
    UtilVertex* out = GLineRender.LockFragment(fragment, continued);
    if (!out)
        return false;
    const SScales& scales = line.m_scales;
    const float slant = ItalicSlant * scales.m_line;
    const float x = line.m_position.x;
    const float y = line.m_position.y;
    // The quad's two triangles written field by field: vertices built on
    // the stack and copied would be read back before their parts' stores
    // could be forwarded.
    const auto quad = [&](const SFontVertex* corners, float pen, uint32_t colour)
    {
        const auto put = [&](int c)
        {
            out->m_pos = Vec3(corners[c].x * scales.m_x + x + pen, corners[c].y * scales.m_y + y, 0.0f);
            out->m_color = colour;
            out->m_uv = Vec2(corners[c].u, corners[c].v);
            ++out;
        };
        static_assert(GlyphOrder[0] == 0 && GlyphOrder[1] == 2 && GlyphOrder[2] == 1 && GlyphOrder[3] == 1 &&
                      GlyphOrder[4] == 2 && GlyphOrder[5] == 3);
        put(0);
        put(2);
        put(1);
        put(1);
        put(2);
        put(3);
    };
    if (!values.Given())
        glyphs.Walk(line.m_penStart,
                    [&](size_t, const SFontGlyphData& glyph, float pen)
                    {
                        if (onePage || glyph.m_page == page)
                            quad(glyph.m_corners, pen, line.m_colour);
                    });
    else
        glyphs.Walk(line.m_penStart,
                    [&](size_t i, const SFontGlyphData& glyph, float pen)
                    {
                        if (!onePage && glyph.m_page != page)
                            return;
                        const uint32_t value = values.Value(i);
                        const uint32_t tag = CLineValues::Tag(value);
                        if (tag != TagItalic && !IsButtonTag(tag))
                        {
                            quad(glyph.m_corners, pen, line.m_colour);
                            return;
                        }
                        SFontVertex placed[4];
                        PlaceCorners(glyph, tag, slant, placed);
                        quad(placed, pen,
                             IsButtonTag(tag) ? (line.m_colour & 0xFF000000u) | (value & 0xFFFFFFu) : line.m_colour);
                    });
    const Vec4 uvOffset = outline ? TexelOffset(*line.m_res, texture) : Vec4(0.0f, 0.0f, 0.0f, 0.0f);
    Submit(fragment, continued, line.m_stereoShift, outline ? &uvOffset : nullptr);
    return true;
}

uint32_t TextColour(unsigned colour)
{
    const uint32_t alpha = static_cast<uint32_t>(static_cast<float>(colour >> 24) * GFontRender.m_textAlpha + 0.5f);
    return (alpha & 0xFFu) << 24 | (colour & 0xFFFFFFu);
}

uint32_t FragmentsSoFar() { return GRender.GetCurrentRenderList().m_fragmentLists[0].m_fragments.Count(); }
} // namespace

namespace FontRenderHelper
{
template <class TChar>
unsigned PrintLine(Vec2* position, unsigned colour, const TChar* text, size_t length, const String& font,
                   CFontRender::EFontFlags flags, ESortGroup group, float scale, float depth,
                   TDynArray<unsigned>* values, unsigned first, int record)
{
    const uint32_t firstFragment = record >= 0 ? FragmentsSoFar() : 0;
    if (!text || length == 0)
        return 0;
    const SFontUse use = FindFont(font);
    const CFontRes* res = use.m_res;
    if (!res)
        return 0;
    if (flags & CFontRender::FONT_FLAG_PIXEL_SNAP)
        *position = Vec2(std::floor(position->x), std::floor(position->y));

    const SScales scales = ScalesOf(*res, use.m_ui, scale);
    const bool onePage = res->m_pages.Count() <= 1;
    const CLineValues lineValues(values, first);
    const CLineGlyphs<TChar> glyphs(*res, text, length, scales.m_advance, !onePage || lineValues.Given());
    // A one-page font counts the whole line on page 0 without lookups.
    unsigned counts[PageCount];
    const unsigned pages = onePage ? 1 : PageCount;
    counts[0] = static_cast<unsigned>(length);
    if (!onePage)
    {
        std::fill(counts, counts + PageCount, 0u);
        glyphs.Walk(0.0f, [&](size_t, const SFontGlyphData& glyph, float) { ++counts[glyph.m_page]; });
    }
    const SLine line{res,
                     *position,
                     flags & CFontRender::FONT_FLAG_INDENT ? 1.0f : 0.0f,
                     scales,
                     TextColour(colour),
                     group,
                     GFontRenderHost.Get().GetStereoShift(depth)};

    if (VDebugUIForms.GetInt() != 0)
        GLineRender.DrawRect2D(DebugFormsColour, *position,
                               Vec2(position->x + LineWidth(*res, use.m_ui, text, length) * scale,
                                    position->y - res->m_lineHeight * res->m_scale * scale),
                               SG_HUD3);

    unsigned fragments = 0;
    if (lineValues.Given())
    {
        CIconRuns runs;
        FindIconRuns(line, glyphs, lineValues, runs);
        fragments += DrawIconRuns(line, runs);
    }
    for (unsigned page = 0; page < pages; ++page)
    {
        if (counts[page] == 0)
            continue;
        if (!DrawPage(line, glyphs, lineValues, page, counts[page], onePage, flags))
            break;
        ++fragments;
    }
    GFontRender.RecordFragments(record, firstFragment, fragments);
    return fragments;
}

template <class TChar>
unsigned Print(Vec2* position, unsigned colour, const TChar* text, const String& font, CFontRender::EFontFlags flags,
               ESortGroup group, float scale, float depth, TDynArray<unsigned>* values, unsigned first)
{
    if (!text)
        return 0;
    const size_t length = TextLen(text);
    int record = -1;
    if (GFontRender.m_recording)
    {
        CFontRender::SPrinted printed{
            *position, colour, RecordedText(text, length), font, static_cast<int>(group), static_cast<int>(flags),
            scale};
        if (values)
        {
            printed.m_values.Resize(static_cast<uint32_t>(length));
            for (uint32_t i = 0; i < printed.m_values.Count(); ++i)
                printed.m_values[i] = first + i < values->Count() ? (*values)[first + i] : 0u;
        }
        record = GFontRender.Record(printed);
    }
    return PrintLine(position, colour, text, length, font, flags, group, scale, depth, values, first, record);
}

template <class TChar>
unsigned PrintMultiLine(Vec2* position, unsigned colour, const TChar* text, const String& font,
                        CFontRender::EFontFlags flags, CFontRender::ETextAlign align, ESortGroup group, float scale,
                        float depth, TDynArray<unsigned>* values, float lineSpacing, CFontRender::ETextSmallBr smallBr)
{
    if (!text)
        return 0;
    const SFontUse use = FindFont(font);
    const CFontRes* res = use.m_res;
    if (!res)
        return 0;
    float step = res->m_lineHeight * res->m_scale * scale * lineSpacing;
    if (use.m_ui)
        step *= VUIFontMultiLineGap.GetFloat();
    float blockWidth = 0.0f;
    if (align != CFontRender::TEXT_ALIGN_LEFT || smallBr == CFontRender::TEXT_SMALL_BR_KEEP_CENTER ||
        smallBr == CFontRender::TEXT_SMALL_BR_KEEP_BOTTOM)
    {
        int empty = 0;
        blockWidth = GetSizeMultiline(text, font, &empty).x * scale;
        if (smallBr == CFontRender::TEXT_SMALL_BR_KEEP_BOTTOM)
            position->y -= 0.5f * static_cast<float>(empty) * step;
        else if (smallBr == CFontRender::TEXT_SMALL_BR_KEEP_CENTER)
            position->y -= 0.25f * static_cast<float>(empty) * step;
    }
    const float emptyStep = smallBr == CFontRender::TEXT_SMALL_BR_OFF ? 1.0f : 0.5f;

    unsigned total = 0;
    unsigned first = 0;
    const TChar* line = text;
    for (;;)
    {
        const TChar* newline = FindNewLine(line);
        const size_t length = newline ? static_cast<size_t>(newline - line) : TextLen(line);
        float x = 0.0f;
        if (align != CFontRender::TEXT_ALIGN_LEFT)
        {
            x = blockWidth - LineWidth(*res, use.m_ui, line, length) * scale;
            if (align == CFontRender::TEXT_ALIGN_CENTER)
                x *= 0.5f;
        }
        Vec2 at(position->x + x, position->y);
        const int record =
            !GFontRender.m_recording
                ? -1
                : GFontRender.Record(CFontRender::SPrinted{at, colour, RecordedText(line, length), font,
                                                           static_cast<int>(group), static_cast<int>(flags), scale});
        const unsigned n =
            PrintLine(&at, colour, line, length, font, flags, group, scale, depth, values, first, record);
        total += n;
        if (!newline)
            break;
        position->y -= (n != 0 ? 1.0f : emptyStep) * step;
        first += static_cast<unsigned>(length) + 1;
        line = newline + 1;
    }
    return total;
}

template <class TChar>
float GetSize(const TChar* text, const String& font)
{
    if (!text)
        return 0.0f;
    const SFontUse use = FindFont(font);
    return use.m_res ? LineWidth(*use.m_res, use.m_ui, text, TextLen(text)) : 0.0f;
}

bool GlyphMoves(const wchar_t* text, size_t length, const String& font, float* kerned, float* plain)
{
    const SFontUse use = FindFont(font);
    const CFontRes* res = use.m_res;
    if (!res)
        return false;
    // One look-up a character: the plain move is the advance term of the
    // kerned one, the same product the pen rule adds.
    const float advScale = AdvanceScale(*res, use.m_ui);
    for (size_t i = 0; i < length; ++i)
    {
        float move = 0.0f;
        const SFontGlyphData* glyph = Step(*res, text, i, length, advScale, move);
        kerned[i] = move;
        plain[i] = static_cast<float>(glyph->m_advance) * advScale;
    }
    return true;
}

template <class TChar>
Vec2 GetSizeMultiline(const TChar* text, const String& font, int* emptyLines)
{
    if (emptyLines)
        *emptyLines = 0;
    const SFontUse use = FindFont(font);
    const CFontRes* res = use.m_res;
    if (!res)
        return Vec2(0.0f, 0.0f);
    const float h = res->m_lineHeight * res->m_scale;
    Vec2 size(0.0f, h);
    if (!text)
        return size;
    const TChar* line = text;
    for (;;)
    {
        const TChar* newline = FindNewLine(line);
        const size_t length = newline ? static_cast<size_t>(newline - line) : TextLen(line);
        const float w = LineWidth(*res, use.m_ui, line, length);
        size.x = std::max(size.x, w);
        if (!newline)
            break;
        if (w == 0.0f && emptyLines)
            ++*emptyLines;
        if (newline[1] == 0)
            break;
        size.y += h;
        line = newline + 1;
    }
    return size;
}

template unsigned PrintLine<char>(Vec2*, unsigned, const char*, size_t, const String&, CFontRender::EFontFlags,
                                  ESortGroup, float, float, TDynArray<unsigned>*, unsigned, int);
template unsigned PrintLine<wchar_t>(Vec2*, unsigned, const wchar_t*, size_t, const String&, CFontRender::EFontFlags,
                                     ESortGroup, float, float, TDynArray<unsigned>*, unsigned, int);
template unsigned Print<char>(Vec2*, unsigned, const char*, const String&, CFontRender::EFontFlags, ESortGroup, float,
                              float, TDynArray<unsigned>*, unsigned);
template unsigned Print<wchar_t>(Vec2*, unsigned, const wchar_t*, const String&, CFontRender::EFontFlags, ESortGroup,
                                 float, float, TDynArray<unsigned>*, unsigned);
template unsigned PrintMultiLine<char>(Vec2*, unsigned, const char*, const String&, CFontRender::EFontFlags,
                                       CFontRender::ETextAlign, ESortGroup, float, float, TDynArray<unsigned>*, float,
                                       CFontRender::ETextSmallBr);
template unsigned PrintMultiLine<wchar_t>(Vec2*, unsigned, const wchar_t*, const String&, CFontRender::EFontFlags,
                                          CFontRender::ETextAlign, ESortGroup, float, float, TDynArray<unsigned>*,
                                          float, CFontRender::ETextSmallBr);
template float GetSize<char>(const char*, const String&);
template float GetSize<wchar_t>(const wchar_t*, const String&);
template Vec2 GetSizeMultiline<char>(const char*, const String&, int*);
template Vec2 GetSizeMultiline<wchar_t>(const wchar_t*, const String&, int*);
} // namespace FontRenderHelper

CFontPrefixSizes::CFontPrefixSizes(const String& font)
    : m_font(font)
{
}

void CFontPrefixSizes::Measure(const wchar_t* text, size_t length)
{
    if (length > m_room)
    {
        m_moves.reset(new float[2 * length]);
        m_room = length;
    }
    m_length = length;
    m_measured = FontRenderHelper::GlyphMoves(text, length, m_font, m_moves.get(), m_moves.get() + m_room);
    StartAt(0);
}

void CFontPrefixSizes::StartAt(size_t first)
{
    m_first = first;
    m_pen = 0.0f;
    m_sizes.clear();
}

void CFontPrefixSizes::Walk(size_t count)
{
    // The pen sums the moves of the characters walked, each kerned with the
    // character after it; a prefix ends with its last glyph's advance alone,
    // as LineWidth ends a line.
    // A few characters further than asked, as the next prefix asked for is
    // mostly one longer.
    const size_t from = m_sizes.size();
    const size_t to = std::min(m_length - m_first, std::max(count, from + WalkAhead));
    m_sizes.resize(to);
    const float* kerned = m_moves.get() + m_first;
    const float* plain = m_moves.get() + m_room + m_first;
    float* sizes = m_sizes.data();
    float pen = m_pen;
    for (size_t i = from; i < to; ++i)
    {
        sizes[i] = pen + plain[i];
        pen += kerned[i];
    }
    m_pen = pen;
}
