#pragma once
// What the core and the file layer use of the application shell: the engine
// time and the console variables that the localisation reads. The shell
// defines these, and every executable that uses them links the shell (until
// it exists, its stand-in); no caller changes when the real one arrives.

class UniString;

// The engine time in seconds, advanced by the frame loop's timer. Any thread
// may read it.
float GGetEngineTime();

// True when the console variable "ui_font_always_upper" is not zero.
bool GUIFontAlwaysUpper();

// Whether the user interface is the pad-oriented one; never on this system.
bool GUsePadOrientedUI();

// The text of the console variable "d_loc_force_condition", widened.
UniString GLocalisationForceCondition();
