#pragma once
// The text side of what Vuriviru nodes and UI hints show: "LOC:" keys
// resolved through the localisation table, the time a text stays on screen,
// and the markup of button images ("<BTN2>...</BTN>") and italics
// ("<I>...</I>") taken out of a text into one attribute word per character:
// the top byte the markup code (1 + n for button n, 33 + n for italic n, 0
// plain), the low 24 bits a colour.
//
// Thread-safety: main thread (the table and the console variables are read
// without locking).

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/base/UniString.h"

#include <cstdint>

// The entry of the key after the first "LOC:" (what stands before it is
// dropped) with its key-binding placeholders replaced; a key the table lacks
// gives the key itself, unreplaced. A text without the prefix only has its
// placeholders replaced; an empty text stays empty.
UniString GetLocString(const UniString& text);
// Seconds a text should stay: g_text_default_time_min plus a long or short
// word's time for each word, markup left out.
float GetLocStringDefaultTime(const String& key);
// The text with its markup taken out. attributes gets one word per
// character of the result when the text had markup (it is taken to hold one
// per character of text already when it is not empty, and is sized to the
// text either way); hasButton is set, never cleared, when a button span was
// found. A tag whose number lies outside 0 to 31 (buttons) or 0 to 222
// (italics) stays plain text; an opening tag without its ">" ends that
// kind's processing.
UniString GPrepareTextSpecial(UniString text, uint32_t colour, TDynArray<uint32_t>& attributes, bool& hasButton);
// The room of a button image: every ">   </BTN>" becomes ">", ui_pad_icon_spaces
// no-break markers (U+00AC) and "</BTN>".
UniString PadIconSpacing(const UniString& text);
