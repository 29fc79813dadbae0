#pragma once
// The developer command "ui_sample": opens two sample windows ("UI sample",
// an order container with the default style and alignment, focused, with
// labels (three lines, a line cut with "...", the picture
// textures/ui/sample/picture.dds, a progress bar at 60 %), the list "rows"
// (twelve rows "Row 1" on, four shown, "Row 4" not choosable, "Row 2"
// described) and the combo box "quality" ("Low", "Medium", "High", "Ultra",
// the last not choosable, bound to a setting) over the buttons "Ok",
// "Toggle" and "Close", "Ok" focused and Tab cycling over them all, and the
// value controls of UISampleValues.h beside them; "UI sample 2", aligned
// right and top; "UI sample 3", at the left, with the colour swatch
// "colour" (red at intensity 2, so marked "HDR"), a canvas of outlined
// rectangles, a circle and a curve with an arrow, and a tree of three rows
// opened down to the deepest); "Editor controls", at the right, with
// the editor controls of engine/editor/UISampleEditorControls.h) and
// follows their destruction in the log. The
// controls log "UI sample: clicked '<caption>'", "UI sample: value of '<id or
// caption>': <value>" (the swatch's as 0xAARRGGBB) and "UI sample: list of
// '<id>' closed"; "Close" destroys the second window. "ui_sample layout"
// lays out every shown window and logs where it stands. The shell registers
// it after the forms manager's Init.
//
// Thread-safety: main thread (the console's commands).

// Registers the command; a second call changes nothing.
void RegisterUISampleCommand();
// Lays every shown window out and logs each as
// "UI sample: window '<caption>' at (x, y) size w x h", " focus" added for
// the focus window, then each focusable control in it as "UI sample: item
// <class> '<id, caption or hint>' at (x, y) size w x h" as last drawn (the
// swatch's coloured area, the canvas's area), " focus" added for the
// focused one; then "UI sample: quality setting '<value>'" and last "UI
// sample: dialogs open <count>" and "UI sample: history
// 'e_material_texture_last' '<value>'".
void LogUISampleLayout();
// "ui_sample dialog <kind> [id]": opens one sample dialog, its answers
// logged as "UI sample: dialog <id> answer <answer>": "question" (Yes and No
// below a long message with line breaks), "question1" (Ok), "question3"
// (Save, Discard, Cancel) or "container" (a label above Ok and Cancel); or
// a value dialog, its reports logged as "UI sample: dialog <id> value
// changing '<value>'", "... value changed '<value>'" and "UI sample: dialog
// <id> cancel": "value_text" (the text "abc", at most 16 letters, empty
// refused), "value_number" (the float 1.5, no range), "value_range" (the
// float 0.5 in 0 to 1), "value_list" and "value_combo" (three keys with
// captions, "b" selected); or a file dialog, its reports logged as "UI
// sample: dialog <id> file '<path>'", "UI sample: dialog directory
// '<path>'" and "... cancel": "file" (over the data folder, locked, the
// folder hidden, new names allowed, the history "e_material_texture_last"),
// "file_roots" (the data and preference folders) and "directory" (the
// preference folder, locked); or a colour dialog, its reports logged as "UI
// sample: dialog <id> colour changing 0xAARRGGBB x <intensity>" and "...
// colour changed ...": "colour" (0x80FF0000 at intensity 2, alpha and HDR
// shown) and "colour_ldr" (0xFF2080C0, no alpha row, no HDR). False, and a
// warning logged, for another kind.
class String;
bool OpenUISampleDialog(const String& kind, int dialogId);
