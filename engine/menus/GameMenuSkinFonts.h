#pragma once
// The menu skin's font and metric choice for a screen height, as the resize
// handling of the menu manager runs it. The font heights come from the font
// renderer through GMenuFontHeight, which tests replace.
//
// Thread-safety: main thread.

#include "core/base/InstalledService.h"
#include "core/base/String.h"
#include "engine/menus/GameMenuManager.h"

// The line height in pixels of the named font.
using MenuFontHeight = float(const String& font);
extern constinit TInstalledService<MenuFontHeight> GMenuFontHeight;

// The size within [ui_font_size_min, ui_font_size_max].
int ClampMenuFontSize(int size);
// From size, one size at a time towards targetHeight: growing, the largest
// whose height is at most the target; shrinking, the smallest whose height is
// still above it. The direction is fixed by the height of size itself.
int SearchMenuFontSize(const String& base, int size, float targetHeight);
// The metrics of the table for height: the first row at 1400 and above,
// else interpolated between the first row not above height and the row
// above it; false below the last row.
bool InterpolateFontMetrics(float height, CGameMenuManager::SFontMetrics& out);
