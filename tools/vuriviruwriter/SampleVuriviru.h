#pragma once
// The sample Vuriviru trees of the sample data, built in code: the shell's
// loading screen (a background, the "progress_all" bar and the
// "press_any_key_to_start" prompt) and a sample HUD. Each is a new unattached
// root; the caller destroys it.

#include "engine/vuriviru/VuriviruObject.h"

CVuriviruObjectPtr BuildLoadingMenu();
CVuriviruObjectPtr BuildSampleHud();

// Saves both under folder as vx/hud/loading_menu.aix and
// vx/hud/sample_hud.aix; false when either cannot be written.
bool WriteSampleVuriviru(const String& folder);
