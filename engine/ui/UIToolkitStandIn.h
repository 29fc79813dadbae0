#pragma once
// Stand-in for the rest of the UI toolkit core (windows, the forms manager)
// until it is built, under the real names. Its source holds CUIForms'
// default spacing, the item's base operations (focus, parent, skin look-ups,
// default drawing, the destruction queue) and the window's answers to its
// items. The toolkit's windows and forms manager replace this file and its
// source; the skin is UIWindowSkin.h, the helpers UIForms.h.
//
// Thread-safety: main thread only.

#include "engine/ui/UIForms.h"
#include "engine/ui/UIWindowSkin.h"
#include "game/GlobalNames.h"
