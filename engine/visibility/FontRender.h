#pragma once
// CFontRender (GFontRender): the engine's text renderer. It keeps the fonts
// it has handed out by name, owns the two text shaders, resolves the
// controller-button images that text can embed and carries a process-wide
// text opacity. Printing and measuring are FontRenderHelper's templates
// (FontRenderHelper.h), to which the text methods forward.
//
// Coordinates are screen pixels, x to the right and y upward; a text's
// position is its top-left corner and its lines hang below it. Colours are
// 0xAARRGGBB.
//
// What it needs from the layers above comes through IFontRenderHost (the
// shell installs one): the world camera's projection and stereo shift, and
// the images of the UI atlas. Without a host the shift is 0, Print3D prints
// nothing and every button image is a loose texture.
//
// Fonts: one reference per font name, taken from GFontRes on first use and
// kept in m_fonts until UnloadFonts. An unknown name prints with the
// manager's default font, cached under that name; without any font nothing
// is drawn and the sizes are 0.
//
// Button images: slots 0 to 26 are filled on first request, from the atlas
// named by ui_textures_atlas when it has the entry, else from a loose
// texture of the button's name; slot 27 is the spare for any other index and
// stays empty. Shutdown releases the loose textures, never atlas images.
//
// Test seam: with m_recording set, every printed line (each line of
// PrintMultiLine, and Print3D labels) is also kept in m_printed.
//
// Thread safety: debug labels may print off the main thread, so the font
// map, the button slots and m_printed are read and filled under m_lock.
// Printing otherwise writes only into the line renderer's stream, held from
// LockFragment to Unlock. Init, Shutdown and UnloadFonts run on the main
// thread while nothing prints.

#include "core/base/DynArray.h"
#include "core/base/InstalledService.h"
#include "core/base/Map.h"
#include "core/base/String.h"
#include "core/math/Vector.h"
#include "core/memory/Memory.h"
#include "core/system/Mutex.h"
#include "engine/resource/UIImageInfo.h"

#include <cstdint>
#include <memory>
#include <vector>

enum ESortGroup : uint32_t;
class CFontRes;
class CShaderRes;
class CTextureRes;

// An image of a texture atlas as the host hands it over; the atlas keeps the
// texture's reference.
struct SFontAtlasImage
{
    CTextureRes* m_texture = nullptr;
    Vec2 m_uv{0.0f, 0.0f};        // left-top corner, texture coordinates
    Vec2 m_uvSize{0.0f, 0.0f};    // extent, texture coordinates
    Vec2 m_pixelSize{0.0f, 0.0f}; // extent, pixels
};

// The font renderer's view of the layers above it. Any thread may call it
// (debug labels print from jobs).
class IFontRenderHost
{
public:
    // The horizontal shift of text printed at that depth.
    virtual float GetStereoShift(float depth) = 0;
    // The pixel of a world point (y upward from the bottom); false when the
    // point lies behind the camera or there is no camera.
    virtual bool ProjectToScreen(Vec3& out, const Vec3& world) = 0;
    // The entry of that name in the atlas of that name; false when either
    // is missing.
    virtual bool FindAtlasImage(const String& atlas, const String& entry, SFontAtlasImage& out) = 0;

protected:
    ~IFontRenderHost() = default;
};

extern constinit TInstalledService<IFontRenderHost> GFontRenderHost;

class CFontRender
{
public:
    // Bits of every print call; others are ignored.
    enum EFontFlags
    {
        FONT_FLAG_NONE = 0,
        FONT_FLAG_PIXEL_SNAP = 1, // the start position is floored to whole pixels
        FONT_FLAG_OUTLINE = 2,    // glyphs use the outline shader and its texel offset
        FONT_FLAG_INDENT = 4      // the pen starts one pixel to the right
    };
    // Horizontal alignment of PrintMultiLine's lines in the widest line.
    enum ETextAlign
    {
        TEXT_ALIGN_LEFT = 0,
        TEXT_ALIGN_CENTER = 1,
        TEXT_ALIGN_RIGHT = 2
    };
    // What an empty line of PrintMultiLine takes.
    enum ETextSmallBr
    {
        TEXT_SMALL_BR_OFF = 0,         // a whole line step
        TEXT_SMALL_BR_ON = 1,          // half a step
        TEXT_SMALL_BR_KEEP_CENTER = 2, // half, the block lowered to keep its centre
        TEXT_SMALL_BR_KEEP_BOTTOM = 3  // half, the block lowered to keep its bottom
    };

    static constexpr int ButtonCount = 27;
    // The image names of the buttons, by the markup's button number.
    static const char* const ButtonNames[ButtonCount];

    CFontRender();
    CFontRender(const CFontRender&) = delete;
    CFontRender& operator=(const CFontRender&) = delete;

    // Sets the text alpha to 1 and fetches the shaders "font" and
    // "font//OUTLINE".
    void Init();
    // Unloads the fonts, releases the shaders and the loose button textures
    // and empties the button slots.
    void Shutdown();
    // Releases every font of the map and empties it.
    void UnloadFonts();

    // The font of the name, with the renderer's one reference; null only
    // when the font manager has no font at all.
    CFontRes* GetFontRes(const String& name);
    // Whether the font has a glyph of its own for the code.
    bool FontHasChar(const String& font, unsigned code);
    // Line height and widest advance in pixels, times the font's remap
    // scale; no interface rescaling.
    float GetFontHeight(const String& font);
    float GetFontMaxWidth(const String& font);
    // The image of the button; the spare, empty slot for an index outside
    // 0 to 26.
    CUIImageInfo* GetButtonRes(int index);

    // The width of one line at scale 1.
    float GetSize(const char* text, const String& font);
    float GetSize(const wchar_t* text, const String& font);
    // The widest line and the height of all lines at scale 1.
    Vec2 GetSizeMultiline(const char* text, const String& font);
    Vec2 GetSizeMultiline(const wchar_t* text, const String& font);

    // Prints one line; answers the number of fragments added. values holds
    // one tag per character of the caller's whole text (button runs,
    // italics), first the index of this text's first character; characters
    // past its end print plain.
    unsigned Print(Vec2 position, unsigned colour, const char* text, const String& font, EFontFlags flags,
                   ESortGroup group, float scale, float depth, TDynArray<unsigned>* values, int first);
    unsigned Print(Vec2 position, unsigned colour, const wchar_t* text, const String& font, EFontFlags flags,
                   ESortGroup group, float scale, float depth, TDynArray<unsigned>* values, int first);
    // Prints lines separated by newlines, one below the other; values is
    // indexed from the text's first character.
    unsigned PrintMultiLine(Vec2 position, unsigned colour, const char* text, const String& font, EFontFlags flags,
                            ETextAlign align, ESortGroup group, float scale, float depth, TDynArray<unsigned>* values,
                            float lineSpacing, ETextSmallBr smallBr);
    unsigned PrintMultiLine(Vec2 position, unsigned colour, const wchar_t* text, const String& font, EFontFlags flags,
                            ETextAlign align, ESortGroup group, float scale, float depth, TDynArray<unsigned>* values,
                            float lineSpacing, ETextSmallBr smallBr);
    // A label at a world position, printed at its projected pixel plus the
    // offset; 0 and nothing drawn when the point cannot be projected.
    unsigned Print3D(Vec3 position, unsigned colour, const char* text, const String& font, EFontFlags flags,
                     const Vec2& offset, ESortGroup group);
    unsigned Print3D(Vec3 position, unsigned colour, const wchar_t* text, const String& font, EFontFlags flags,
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
        // The fragments the line added to fragment list 0: the index of the
        // first and their count.
        uint32_t m_firstFragment = 0;
        uint32_t m_fragmentCount = 0;
        // Print: the character values the line's characters were given
        // (0 past the array's end); empty when none were.
        TDynArray<unsigned> m_values = {};
    };
    // Keeps the record while m_recording is set; answers its index, or -1.
    // Printing builds a record only while m_recording is set, so that it
    // allocates nothing otherwise.
    int Record(const SPrinted& printed);
    // Completes the record of that index with the fragments of its line.
    void RecordFragments(int index, uint32_t first, uint32_t count);

    CShaderRes* m_shader = nullptr;
    CShaderRes* m_outlineShader = nullptr;
    // Changes with every UnloadFonts: what was measured in a font before may
    // no longer hold.
    static uint32_t FontsGeneration();

    TMap<String, CFontRes*, TaggedAllocator<MEMTAG_MAP>> m_fonts; // one reference each, under m_lock
    CTextureRes* m_defaultPage = nullptr;                         // drawn for a page without texture; one reference
    // Multiplies the alpha of every printed text; a fading window sets it
    // while it draws.
    float m_textAlpha = 1.0f;

    bool m_recording = false;
    TDynArray<SPrinted> m_printed; // under m_lock

private:
    // A button slot: the image, whether the atlas lent it (the atlas keeps
    // its texture then) in the image's flag.
    struct SButtonSlot
    {
        CUIImageInfo m_image{nullptr, Vec2(0.0f, 0.0f), Vec2(0.0f, 0.0f), Vec2(0.0f, 0.0f), false};
    };
    void FillButton(int index);

    SButtonSlot m_buttons[ButtonCount + 1]; // under m_lock; the last is the spare
    CMutex m_lock;                          // the font map, the button slots, m_printed
};

extern CFontRender GFontRender;

// The widths of the prefixes of the lines of one wide text, each equal to
// what GetSize answers for that prefix alone. Every glyph of the text is
// looked up once (Measure); a walk from any character on (StartAt) then
// only adds the moves, and goes only as far as the longest prefix asked for.
// A line fitted to a width by halving measures many prefixes, and a text
// wrapped into lines starts a walk at each line; measured one by one, each
// prefix would look its glyphs up again.
//
// The text must outlive the walks.
class CFontPrefixSizes
{
public:
    explicit CFontPrefixSizes(const String& font);
    // Looks up the length characters of text and starts at the first.
    void Measure(const wchar_t* text, size_t length);
    // Starts over at the measured text's character first.
    void StartAt(size_t first);
    // The width of the count characters from the start (within the text).
    float Size(size_t count)
    {
        if (!m_measured || count == 0)
            return 0.0f;
        if (count > m_sizes.size())
            Walk(count);
        return m_sizes[count - 1];
    }

private:
    static constexpr size_t WalkAhead = 16;
    void Walk(size_t count);

    String m_font;
    bool m_measured = false; // the font answered
    size_t m_length = 0;     // characters measured
    size_t m_room = 0;       // characters m_moves has room for
    // Each character's move toward the next, then from m_room on each
    // one's advance alone.
    std::unique_ptr<float[]> m_moves;
    size_t m_first = 0;         // where the walk starts
    float m_pen = 0.0f;         // after the characters walked
    std::vector<float> m_sizes; // m_sizes[i]: the first i + 1 characters' width
};
