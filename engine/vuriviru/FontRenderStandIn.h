#pragma once
// The least font renderer, under the real names, until the font renderer
// proper arrives: plain glyphs of one line of 8-bit or wide text, laid out
// with the fonts' advances and kerning and written as quads into the line
// renderer's stream, one fragment per font page the line uses. Button
// icons, italics, the outline constant, the interface fonts' rescaling,
// multi-line printing and Print3D's projection are not here yet: Print3D
// only records.
//
// Coordinates are screen pixels, x to the right and y upward; a text's
// position is its top-left corner and its glyphs hang below it. Colours are
// 0xAARRGGBB.
//
// Fonts: one reference per font name used, taken from GFontRes on first use
// and kept in m_fonts until UnloadFonts. A missing font prints with the
// manager's default font; without any font nothing is drawn and the sizes
// are 0.
//
// Test seam: with m_recording set, every printed line (Print and Print3D)
// is also kept in m_printed, so tests read what was drawn.
//
// Thread safety: none of its own; the font map fills on first use by
// whichever caller asks, as the frame is built on the main thread. The line
// renderer's stream is held from LockFragment to Unlock.

#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/base/String.h"
#include "core/math/Vector.h"
#include "core/memory/Memory.h"

#include <cstdint>

enum ESortGroup : uint32_t;
class CFontRes;
class CShaderRes;
class CTextureRes;

class CFontRender
{
public:
    // Bits of every print call; others are ignored.
    enum EFontFlags
    {
        FONT_FLAG_NONE = 0,
        FONT_FLAG_PIXEL_SNAP = 1, // the start position is floored to whole pixels
        FONT_FLAG_OUTLINE = 2,    // glyphs use the outline shader
        FONT_FLAG_INDENT = 4      // the pen starts one pixel to the right
    };

    // Fetches the shaders "font" and "font//OUTLINE".
    void Init();
    // Unloads the fonts and releases the shaders.
    void Shutdown();
    // Releases every font of the map and empties it.
    void UnloadFonts();

    // The font of the name, with the renderer's one reference; null only
    // when the font manager has no font at all.
    CFontRes* GetFontRes(const String& name);
    // Whether the font has a glyph of its own for the code.
    bool FontHasChar(const String& font, unsigned code);
    // Line height and widest advance in pixels, times the font's remap scale.
    float GetFontHeight(const String& font);
    float GetFontMaxWidth(const String& font);

    // The width of one line at scale 1.
    float GetSize(const char* text, const String& font);
    float GetSize(const wchar_t* text, const String& font);

    // Prints one line; answers the number of fragments added. values (one
    // tag per character, for icons and italics) is not read yet.
    unsigned Print(Vec2 position, unsigned colour, const char* text, const String& font, EFontFlags flags,
                   ESortGroup group, float scale, float depth, TDynArray<unsigned>* values, int first);
    unsigned Print(Vec2 position, unsigned colour, const wchar_t* text, const String& font, EFontFlags flags,
                   ESortGroup group, float scale, float depth, TDynArray<unsigned>* values, int first);
    // A label at a world position (debug drawing): recorded only.
    unsigned Print3D(Vec3 position, unsigned colour, const char* text, const String& font, EFontFlags flags,
                     const Vec2& offset, ESortGroup group);

    // One printed line, kept while m_recording is set.
    struct SPrinted
    {
        Vec2 m_position;
        unsigned m_colour;
        String m_text;
        String m_font;
        int m_group;
        int m_flags = 0;
        float m_scale = 1.0f;
        // Print3D: the label's world position and its offset in pixels.
        bool m_world = false;
        Vec3 m_worldPosition{0.0f, 0.0f, 0.0f};
        Vec2 m_offset{0.0f, 0.0f};
        // The glyph fragments the line added to fragment list 0: the index
        // of the first and their count.
        uint32_t m_firstFragment = 0;
        uint32_t m_fragmentCount = 0;
    };

    CShaderRes* m_shader = nullptr;
    CShaderRes* m_outlineShader = nullptr;
    TMap<String, CFontRes*, TaggedAllocator<MEMTAG_MAP>> m_fonts; // one reference each
    CTextureRes* m_defaultPage = nullptr;                         // drawn for a page without texture; one reference
    // Multiplies the alpha of every printed text; a fading window sets it
    // while it draws.
    float m_textAlpha = 1.0f;

    bool m_recording = false;
    TDynArray<SPrinted> m_printed;
};

extern CFontRender GFontRender;

namespace FontRenderHelper
{
// The routines behind CFontRender's text methods, for 8-bit and wide text.
// Print snaps *position in place with FONT_FLAG_PIXEL_SNAP.
template <class TChar>
unsigned Print(Vec2* position, unsigned colour, const TChar* text, const String& font, CFontRender::EFontFlags flags,
               ESortGroup group, float scale, float depth, TDynArray<unsigned>* values, unsigned first);
template <class TChar>
float GetSize(const TChar* text, const String& font);
} // namespace FontRenderHelper
