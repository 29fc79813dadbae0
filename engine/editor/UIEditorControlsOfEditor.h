#pragma once
// The editor's controls and dialogs as the toolkit builds them
// (IUIEditorControls, engine/ui/UIEditorControls.h): the line edit with
// slider, the vector edit, the file chooser, the colour picker and the value
// and colour dialogs. The shell installs them in GUIEditorControls when it
// starts; tests of the toolkit's controls install them themselves.
//
// Threads: main thread only.

class IUIEditorControls;

IUIEditorControls& EditorUIControls();
