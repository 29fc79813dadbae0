#pragma once
// SplitToLines: a text broken into lines that each fit a pixel width in a
// font, as every screen that shows wrapped text needs (questions, hints,
// messages, objectives, mod descriptions, the options pages).
//
// Two modes. Word mode (the usual one): a line ends at a line break inside
// the part that fits, or before the last blank that still fits, else inside
// the word; lines are stored without white space at either end, and a
// remainder that fits whole keeps its line breaks. Split-anywhere mode, for
// languages written without blanks (s_language_sentence_split_anywhere on,
// and the font one of the UI fonts, its name beginning with ui_font): the
// line breaks are dropped and the text is cut into the longest prefixes
// that fit, untrimmed.
//
// Every call ends: where not even one character fits (a negative width, or
// one narrower than a glyph) a line takes one character, so a text gives at
// most one line per character. Widths are measured as CutToLength measures
// them (UITextFitting.h).
//
// Thread-safety: main thread only.

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/base/UniString.h"

// Appends the lines of text to lines, in order; an empty text appends none.
void SplitToLines(UniString text, float width, String font, TDynArray<UniString>& lines);
