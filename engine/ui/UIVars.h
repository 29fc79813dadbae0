#pragma once
// The console variables that the UI toolkit reads; they are defined with the
// game's globals (game_globals), which every program linking the toolkit
// links as well.

class CVar;

extern CVar VDebugUIForms;        // "d_ui_forms": items outline their area after drawing
extern CVar VUITransparency;      // "ui_transparency": alpha factor of windows without the focus
extern CVar VUIColorPrimary;      // "ui_color_primary"
extern CVar VUIColorPrimaryRO;    // "ui_color_primary_ro"
extern CVar VUIColorCursor;       // "ui_color_cursor"
extern CVar VUIColorWindowInside; // "ui_color_window_inside"
extern CVar VUIColorWindowBorder; // "ui_color_window_border"
extern CVar VUIColorWindowTop;    // "ui_color_window_top"
extern CVar VUIColorFocus;        // "ui_color_focus"
extern CVar VUIWindowsVisible;    // "ui_windows_visible": windows, bars and menus are drawn
extern CVar VUIForceWindowFocus;  // "ui_force_window_focus": a shown window keeps the focus
extern CVar VUIEnableModal;       // "ui_enable_modal": modal windows keep the focus
extern CVar VUIFontSizeMin;       // "ui_font_size_min": the smallest UI font size
extern CVar VUIFontSizeMax;       // "ui_font_size_max": the largest UI font size
extern CVar VUIFontMultiLineGap;  // "ui_font_multiline_gap": line gap factor of the UI font
