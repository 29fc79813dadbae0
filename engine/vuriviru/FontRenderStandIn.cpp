// The least font renderer. One line is printed in two steps: the characters
// are counted per page, then each page used gets one fragment whose vertex
// room is locked once and filled in one walk with the pen rule, so that
// draw calls follow the pages, not the characters. The pen rule is shared
// by measuring and printing: at each character the glyph is drawn at the
// pen, then the first kerning pair of its run that names the next character
// and its advance move the pen on.
#include "engine/vuriviru/FontRenderStandIn.h"

#include "core/base/Path.h"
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

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <cwchar>

CFontRender GFontRender;

namespace
{
constexpr unsigned PageCount = 256;
constexpr unsigned VerticesPerGlyph = 6;
// The glyph's corners in the order its two triangles are written.
constexpr int CornerOrder[VerticesPerGlyph] = {0, 2, 1, 1, 2, 3};

size_t TextLen(const char* text) { return std::strlen(text); }
size_t TextLen(const wchar_t* text) { return std::wcslen(text); }
// The code a glyph is looked up by: a byte as 0 to 255, a wide character
// by its low 16 bits.
unsigned ConvertChar(char c) { return static_cast<unsigned char>(c); }
unsigned ConvertChar(wchar_t c) { return static_cast<uint32_t>(c) & 0xFFFFu; }
// The code a kerning byte is compared with: the whole following character,
// read unsigned, so that Latin-1 pairs apply in wide text as in 8-bit text.
uint32_t KernedCode(char c) { return static_cast<unsigned char>(c); }
uint32_t KernedCode(wchar_t c) { return static_cast<uint32_t>(c); }

CShaderRes* RequestShader(std::initializer_list<const char*> components)
{
    CPath path;
    for (const char* component : components)
        path.PushBack(String(component));
    return GShaderRes.GetRes(path, 0);
}

template <class T>
void Release(T*& resource)
{
    if (resource)
        resource->RemoveRef(0u);
    resource = nullptr;
}

uint16_t RenderIndex(const CRenderingRes* resource) { return resource ? resource->GetRenderObjectIndex() : 0; }

// The pen rule: the glyph of text[i] and how far it moves the pen.
template <class TChar>
const SFontGlyphData* Step(const CFontRes& font, const TChar* text, size_t i, size_t length, float advScale,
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

String RecordedText(const char* text) { return String(text); }
String RecordedText(const wchar_t* text) { return String::FromLocString(text); }
} // namespace

void CFontRender::Init()
{
    m_textAlpha = 1.0f;
    m_shader = RequestShader({"font"});
    m_outlineShader = RequestShader({"font", "OUTLINE"});
    m_defaultPage = GTexRes.GetDefaultRes();
}

void CFontRender::Shutdown()
{
    UnloadFonts();
    Release(m_outlineShader);
    Release(m_shader);
    Release(m_defaultPage);
}

void CFontRender::UnloadFonts()
{
    for (const auto& entry : m_fonts)
        entry.second->RemoveRef(0);
    m_fonts.Clear();
}

CFontRes* CFontRender::GetFontRes(const String& name)
{
    if (const auto* entry = m_fonts.Find(name))
        return entry->second;
    CFontRes* font = GFontRes.GetRes(name, 0);
    if (font)
        m_fonts.Insert(name, font);
    return font;
}

bool CFontRender::FontHasChar(const String& font, unsigned code)
{
    const CFontRes* res = GetFontRes(font);
    return res && res->HasCharData(code);
}

float CFontRender::GetFontHeight(const String& font)
{
    const CFontRes* res = GetFontRes(font);
    return res ? res->m_lineHeight * res->m_scale : 0.0f;
}

float CFontRender::GetFontMaxWidth(const String& font)
{
    const CFontRes* res = GetFontRes(font);
    return res ? static_cast<float>(res->m_maxAdvance) * res->m_scale : 0.0f;
}

float CFontRender::GetSize(const char* text, const String& font) { return FontRenderHelper::GetSize(text, font); }
float CFontRender::GetSize(const wchar_t* text, const String& font) { return FontRenderHelper::GetSize(text, font); }

unsigned CFontRender::Print(Vec2 position, unsigned colour, const char* text, const String& font, EFontFlags flags,
                            ESortGroup group, float scale, float depth, TDynArray<unsigned>* values, int first)
{
    return FontRenderHelper::Print(&position, colour, text, font, flags, group, scale, depth, values,
                                   static_cast<unsigned>(first));
}

unsigned CFontRender::Print(Vec2 position, unsigned colour, const wchar_t* text, const String& font, EFontFlags flags,
                            ESortGroup group, float scale, float depth, TDynArray<unsigned>* values, int first)
{
    return FontRenderHelper::Print(&position, colour, text, font, flags, group, scale, depth, values,
                                   static_cast<unsigned>(first));
}

unsigned CFontRender::Print3D(Vec3 position, unsigned colour, const char* text, const String& font, EFontFlags flags,
                              const Vec2& offset, ESortGroup group)
{
    if (m_recording)
        m_printed.PushBack(SPrinted{Vec2(0.0f, 0.0f), colour, String(text), font, static_cast<int>(group),
                                    static_cast<int>(flags), 1.0f, true, position, offset});
    return 0;
}

namespace FontRenderHelper
{
template <class TChar>
float GetSize(const TChar* text, const String& font)
{
    const CFontRes* res = GFontRender.GetFontRes(font);
    if (!text || !res)
        return 0.0f;
    const size_t length = TextLen(text);
    float pen = 0.0f;
    for (size_t i = 0; i < length; ++i)
    {
        float move = 0.0f;
        Step(*res, text, i, length, res->m_scale, move);
        pen += move;
    }
    return pen;
}

template <class TChar>
unsigned Print(Vec2* position, unsigned colour, const TChar* text, const String& font, CFontRender::EFontFlags flags,
               ESortGroup group, float scale, float, TDynArray<unsigned>*, unsigned)
{
    if (!text)
        return 0;
    CFontRender::SPrinted* printed = nullptr;
    if (GFontRender.m_recording)
    {
        GFontRender.m_printed.PushBack(CFontRender::SPrinted{*position, colour, RecordedText(text), font,
                                                             static_cast<int>(group), static_cast<int>(flags), scale});
        printed = &GFontRender.m_printed.Back();
        printed->m_firstFragment = GRender.GetCurrentRenderList().m_fragmentLists[0].m_fragments.Count();
    }
    if (!*text)
        return 0;
    // The stereo shift needs the world's camera, which this layer does not
    // reach; text is drawn at the screen's depth.
    const float stereoShift = 0.0f;
    const uint32_t alpha = static_cast<uint32_t>(static_cast<float>(colour >> 24) * GFontRender.m_textAlpha + 0.5f);
    const uint32_t textColour = (alpha & 0xFFu) << 24 | (colour & 0xFFFFFFu);
    const CFontRes* res = GFontRender.GetFontRes(font);
    if (!res)
        return 0;
    if (flags & CFontRender::FONT_FLAG_PIXEL_SNAP)
        *position = Vec2(std::floor(position->x), std::floor(position->y));

    const size_t length = TextLen(text);
    unsigned counts[PageCount] = {};
    const bool onePage = res->m_pages.Count() <= 1;
    if (onePage)
        counts[0] = static_cast<unsigned>(length);
    else
    {
        for (size_t i = 0; i < length; ++i)
            ++counts[res->GetPageFromChar(ConvertChar(text[i]))];
    }
    const float s = res->m_scale * scale;
    const float start = flags & CFontRender::FONT_FLAG_INDENT ? 1.0f : 0.0f;
    CShaderRes* shader = flags & CFontRender::FONT_FLAG_OUTLINE ? GFontRender.m_outlineShader : GFontRender.m_shader;

    unsigned fragments = 0;
    for (unsigned page = 0; page < PageCount; ++page)
    {
        if (counts[page] == 0)
            continue;
        SFragmentObject fragment{};
        fragment.m_bounds = Box::Empty();
        fragment.m_sortGroup = group;
        fragment.m_count = VerticesPerGlyph * counts[page];
        UtilVertex* out = GLineRender.LockFragment(fragment);
        if (!out)
            break;
        float pen = start;
        for (size_t i = 0; i < length; ++i)
        {
            float move = 0.0f;
            const SFontGlyphData* glyph = Step(*res, text, i, length, s, move);
            if (onePage || glyph->m_page == page)
            {
                for (int corner : CornerOrder)
                {
                    const SFontVertex& c = glyph->m_corners[corner];
                    *out++ = UtilVertex{Vec3(c.x * s + position->x + pen, c.y * s + position->y, 0.0f), textColour,
                                        Vec2(c.u, c.v)};
                }
            }
            pen += move;
        }
        const CTextureRes* texture = page < res->m_pages.Count() ? res->m_pages[page] : nullptr;
        fragment.m_textures[0] = RenderIndex(texture ? texture : GFontRender.m_defaultPage);
        fragment.m_shader = RenderIndex(shader);
        fragment.m_blendState = static_cast<uint8_t>(group == SG_VuriviruText ? BS_OPAQUE : BS_ALPHA_RGB);
        fragment.m_depthStencilState = DSS_3;
        // The fragment joins list 0 while the stream is still held, so
        // batches of two threads never interleave there.
        CFragmentListMT& list = GRender.GetCurrentRenderList().m_fragmentLists[0];
        fragment.m_constBlock = list.BeginConstBlock(fragment.m_shader);
        list.SetConst(SP_FontStereoShift, &stereoShift, sizeof(stereoShift));
        list.EndConstBlock();
        *list.CreateFragment() = fragment;
        GLineRender.Unlock();
        ++fragments;
    }
    if (printed)
        printed->m_fragmentCount = fragments;
    return fragments;
}

template unsigned Print<char>(Vec2*, unsigned, const char*, const String&, CFontRender::EFontFlags, ESortGroup, float,
                              float, TDynArray<unsigned>*, unsigned);
template unsigned Print<wchar_t>(Vec2*, unsigned, const wchar_t*, const String&, CFontRender::EFontFlags, ESortGroup,
                                 float, float, TDynArray<unsigned>*, unsigned);
template float GetSize<char>(const char*, const String&);
template float GetSize<wchar_t>(const wchar_t*, const String&);
} // namespace FontRenderHelper
