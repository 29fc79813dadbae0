#pragma once
// Stand-in for the editor controls and dialogs until they are built: the
// font step the layouts use to fit a label, under its real name. The editor
// controls subsystem replaces this file.
//
// Thread-safety: main thread (reads console variables).

#include "core/base/String.h"

// The UI font name (ui_font, an underscore and a size) for the given font's
// size minus step; empty when that size lies below smallest or
// ui_font_size_min, above largest or ui_font_size_max, or when the font
// carries no size.
String GetSmallerFont(const String& font, int smallest, int largest, int step);
