#pragma once
// FontRenderHelper: the routines behind CFontRender's text methods, for
// 8-bit (char) and wide (wchar_t) text. They lay text out left to right,
// with the font's advances and kerning, the interface fonts' rescaling,
// button-icon runs and italics taken from the character values, and write
// the quads straight into the line renderer's stream: one fragment per
// button-icon run, then one per font page the line uses. Lines break only
// at newlines.
//
// Character values (bits 24 to 31 a tag, 0 to 23 an RGB colour): tags 1 to
// 32 put the character in a run of button number tag - 1 (its glyph drawn
// shrunk in that colour), 33 slants it; other tags are plain.
//
// No state between calls; the text is left unchanged. Once the font is in
// the renderer's map, printing a line of at most 16 icon runs allocates
// nothing.

#include "core/base/DynArray.h"
#include "core/math/Vector.h"
#include "core/base/String.h"
#include "engine/visibility/FontRender.h"

#include <cstddef>
#include <cstdint>

namespace FontRenderHelper
{
// Text length in code units before the terminating zero.
size_t TextLen(const char* text);
size_t TextLen(const wchar_t* text);
// The first newline, or null.
const char* FindNewLine(const char* text);
const wchar_t* FindNewLine(const wchar_t* text);
// The code a glyph is looked up by: a byte as 0 to 255, a wide character by
// its low 16 bits.
inline unsigned ConvertChar(char c) { return static_cast<unsigned char>(c); }
inline unsigned ConvertChar(wchar_t c) { return static_cast<uint32_t>(c) & 0xFFFFu; }

// The text as the renderer's record keeps it (wide text as UTF-8); empty
// for null.
String RecordedText(const char* text, size_t length);
String RecordedText(const wchar_t* text, size_t length);
inline String RecordedText(const char* text) { return RecordedText(text, text ? TextLen(text) : 0); }
inline String RecordedText(const wchar_t* text) { return RecordedText(text, text ? TextLen(text) : 0); }

// Prints one line at *position (floored in place with FONT_FLAG_PIXEL_SNAP);
// answers the fragments added, 0 for empty text.
template <class TChar>
unsigned Print(Vec2* position, unsigned colour, const TChar* text, const String& font, CFontRender::EFontFlags flags,
               ESortGroup group, float scale, float depth, TDynArray<unsigned>* values, unsigned first);
// Print of the first length characters of text, the line's record (an
// index of CFontRender::Record, -1 for none) completed with its fragments.
template <class TChar>
unsigned PrintLine(Vec2* position, unsigned colour, const TChar* text, size_t length, const String& font,
                   CFontRender::EFontFlags flags, ESortGroup group, float scale, float depth,
                   TDynArray<unsigned>* values, unsigned first, int record);
// Prints the lines one below the other, moving position->y as it goes;
// answers the fragments of all lines.
template <class TChar>
unsigned PrintMultiLine(Vec2* position, unsigned colour, const TChar* text, const String& font,
                        CFontRender::EFontFlags flags, CFontRender::ETextAlign align, ESortGroup group, float scale,
                        float depth, TDynArray<unsigned>* values, float lineSpacing, CFontRender::ETextSmallBr smallBr);
// The width of one line at scale 1.
template <class TChar>
float GetSize(const TChar* text, const String& font);
// The widest line and the height of all lines at scale 1; *emptyLines, when
// given, receives the number of empty lines (the last line never counts).
template <class TChar>
Vec2 GetSizeMultiline(const TChar* text, const String& font, int* emptyLines = nullptr);
// Each character's pen move in the font as GetSize's walk makes it, so that
// a layout measures every glyph once: kerned[i] with the kerning toward
// text[i + 1] (none for the last character), plain[i] without any. A run's
// width as GetSize answers it is the in-order sum of its kerned moves but
// the last's plain one. False, and nothing written, without the font.
bool GlyphMoves(const wchar_t* text, size_t length, const String& font, float* kerned, float* plain);

} // namespace FontRenderHelper
