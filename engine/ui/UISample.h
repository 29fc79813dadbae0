#pragma once
// The developer command "ui_sample": opens two sample windows ("UI sample",
// an order container with the default style and alignment, focused, with
// labels (three lines, a line cut with "...", the picture
// textures/ui/sample/picture.dds, a progress bar at 60 %) over the buttons
// "Ok", "Toggle" and "Close", between which Tab cycles; "UI sample 2",
// aligned right and top) and follows their destruction in the log. The
// buttons log "UI sample: clicked '<caption>'" and "UI sample: value of
// '<caption>': <value>"; "Close" destroys the second window. "ui_sample
// layout" lays out every shown window and logs where it stands. The shell
// registers it after the forms manager's Init.
//
// Thread-safety: main thread (the console's commands).

// Registers the command; a second call changes nothing.
void RegisterUISampleCommand();
// Lays every shown window out and logs each as
// "UI sample: window '<caption>' at (x, y) size w x h", " focus" added for
// the focus window, then each focusable control in it as "UI sample: item
// <class> '<caption or hint>' at (x, y) size w x h" as last drawn, " focus"
// added for the focused one; last "UI sample: dialogs open <count>".
void LogUISampleLayout();
// "ui_sample dialog <kind> [id]": opens one sample dialog, its answers
// logged as "UI sample: dialog <id> answer <answer>": "question" (Yes and No
// below a long message with line breaks), "question1" (Ok), "question3"
// (Save, Discard, Cancel) or "container" (a label above Ok and Cancel).
// False, and a warning logged, for another kind.
class String;
bool OpenUISampleDialog(const String& kind, int dialogId);
