#pragma once
// The sample Vuriviru trees of the sample data, built in code: the shell's
// loading screen (a background, the "progress_all" bar, the
// "press_any_key_to_start" prompt and the "hint_start" hint that names the
// jump key), a sample HUD and the saving icon. Each is a new unattached
// root; the caller destroys it.

#include "engine/vuriviru/VuriviruObject.h"

CVuriviruObjectPtr BuildLoadingMenu();
CVuriviruObjectPtr BuildSampleHud();
// The HUD's saving icon that a save shows: a pulsing square of 48 pixels in
// the bottom right corner.
CVuriviruObjectPtr BuildSavingIcon();

// A menu window's animation: one element "window" of the given size at the
// given centre (fractions of the screen; centred by default), whose
// rectangle the window takes; with a backdrop (an atlas tile's name), that
// tile fills the window's rectangle under it.
CVuriviruObjectPtr BuildMenuWindow(const char* name, const Vec2& size, const Vec2& centre = Vec2(0.5f, 0.5f),
                                   const char* backdrop = nullptr);

// A box for a floating message: its "text" item of the given size at the
// position (fractions of the screen) over a dark back, and the hidden
// "arrows" mark under it; shown until it is stopped.
CVuriviruObjectPtr BuildTextFrame(const char* name, const Vec2& size, const Vec2& position);

// Saves the three under folder as vuriviru/vx/hud/loading_menu.aix,
// vuriviru/vx/hud/sample_hud.aix and vuriviru/vx/hud/saving.aix, the
// briefing's and the scripts' text frames as vuriviru/vx/hud/briefing.aix and
// floating.aix, the
// options hub's and pages' windows as vuriviru/vx/menu/window_1x1.aix and
// window_3x2.aix, the artbook's button box in the bottom right corner as
// window_3x2_artbook.aix, and the dialogs' window (questions, the wait box)
// as window_3x1.aix; false when one cannot be written.
bool WriteSampleVuriviru(const String& folder);
