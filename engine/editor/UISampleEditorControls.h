#pragma once
// The content of the UI sample's window "Editor controls": a float line edit
// with slider over 0 to 10, a signed one over 0 to 100 with its slider under
// the line edit, and an unsigned one over 0 to 255, each bound to a value of
// its own and named by its id ("editor float", "editor int", "editor
// unsigned") to the observer, which hears their changes; then the edit combo
// "editor combo" over the history "e_material_texture_last" and the file
// chooser "editor file" over the data folder with that history (locked, the
// folder hidden, new names allowed, a clear button). Under them two
// Vec3 vector controls (the first with sliders over -10 to 10), a Vec2 one,
// a full colour picker (alpha and HDR) and a simple one with a label under
// it; these log their own values ("editor vector", "editor vector copy",
// "editor pair", "editor colour", "editor simple colour"). Last a text area
// of 4 rows of 30 columns ("editor notes", bound to a text) and a tree of
// three nested items ("editor tree"), both heard by the observer.
//
// Thread-safety: main thread (the console's commands).

#include "core/base/Ptr.h"
#include "engine/ui/UIContainer.h"

class CUIItemObserver;

Ptr<CUIContainer> SampleEditorControls(CUIItemObserver* observer);
