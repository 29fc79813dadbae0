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
// right and top) and follows their destruction in the log. The controls log
// "UI sample: clicked '<caption>'", "UI sample: value of '<id or caption>':
// <value>" and "UI sample: list of '<id>' closed"; "Close" destroys the
// second window. "ui_sample layout" lays out every shown window and logs
// where it stands. The shell registers it after the forms manager's Init.
//
// Thread-safety: main thread (the console's commands).

// Registers the command; a second call changes nothing.
void RegisterUISampleCommand();
// Lays every shown window out and logs each as
// "UI sample: window '<caption>' at (x, y) size w x h", " focus" added for
// the focus window, then each focusable control in it as "UI sample: item
// <class> '<caption or hint>' at (x, y) size w x h" as last drawn, " focus"
// added for the focused one; last "UI sample: quality setting '<value>'".
void LogUISampleLayout();
