#pragma once
// Texts with key markup ("<BTN>" and "<I>" runs, no-break markers U+00AC
// inside a key's name) as the plain font renderer must print them: the tags
// taken out into one value per character, which Print draws as a button run
// or italics, the text wrapped as it is drawn, and each marker a blank again
// once the lines are cut (until then it holds a key's name on one line).
//
// Thread-safety: main thread (the fonts are measured).

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/base/UniString.h"

struct SMarkedText
{
    UniString m_text;           // without its tags
    TDynArray<unsigned> m_tags; // one value per character of m_text; empty: all plain
};

// The text without its tags; a button run's characters drawn in black on
// their button.
SMarkedText PrepareMarked(const UniString& text);
// Appends the lines of the text: its parts between line feeds, each wrapped
// to width in font as SplitToLines wraps it (with trim, each line without
// blanks at its ends), with the values of its own characters (none when they
// are all plain) and its markers turned into blanks.
void SplitMarkedToLines(const SMarkedText& text, float width, const String& font, bool trim,
                        TDynArray<SMarkedText>& lines);
