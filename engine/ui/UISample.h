#pragma once
// The developer command "ui_sample": opens two sample windows ("UI sample",
// an order container with the default style and alignment, focused; "UI
// sample 2", aligned right and top) and follows their destruction in the
// log; "ui_sample layout" lays out every shown window and logs where it
// stands. The shell registers it after the forms manager's Init.
//
// Thread-safety: main thread (the console's commands).

// Registers the command; a second call changes nothing.
void RegisterUISampleCommand();
// Lays every shown window out and logs each as
// "UI sample: window '<caption>' at (x, y) size w x h", " focus" added for
// the focus window.
void LogUISampleLayout();
