#pragma once
// The console variables that the input devices, the client and the gamepad
// read (defined with the program's other variables in game/).

#include "engine/console/CVar.h"

extern CVar VMouseInvert;               // "s_mouse_invert", bool
extern CVar VMouseSmooth;               // "s_mouse_smooth", bool
extern CVar VMouseSensitivity;          // "s_mouse_sensitivity", float
extern CVar VFlyMode;                   // "s_fly_mode", bool
extern CVar VPadLookSensitivityX;       // "s_pad_look_sensitivity_x", float
extern CVar VPadLookSensitivityY;       // "s_pad_look_sensitivity_y", float
extern CVar VPadLookInvert;             // "s_pad_look_invert", bool
extern CVar VPadVibration;              // "s_pad_vibration", bool
extern CVar VPadAutoAim;                // "s_pad_autoaim", bool
extern CVar VPadAutoAimRadius;          // "s_pad_autoaim_radius", float
extern CVar VPadAutoAimDistance;        // "s_pad_autoaim_distance", float
extern CVar VPadAutoAimSpeed;           // "s_pad_autoaim_speed", float
extern CVar VPadAutoAimStickness;       // "s_pad_autoaim_stickness", float
extern CVar VPadLayoutButtons;          // "s_pad_layout_buttons", text read as an integer
extern CVar VPadLayoutTriggers;         // "s_pad_layout_triggers", text read as an integer
extern CVar VPadLayoutSticks;           // "s_pad_layout_sticks", text read as an integer
extern CVar VPadSwapTriggersAndButtons; // "s_pad_swap_triggers_buttons", text read as an integer
extern CVar VPadComboThreshold;         // "s_pad_combo_threshold", float
extern CVar VPadFireThreshold;          // "s_pad_trigger_fire_threshold", float
extern CVar VPadZoomDelay;              // "s_pad_trigger_zoom_delay", float
extern CVar VPadLookSpeedX;             // "s_pad_look_speed_x", float
extern CVar VPadLookSpeedY;             // "s_pad_look_speed_y", float
extern CVar VPadLookCurve;              // "s_pad_look_curve", text (a curve)
extern CVar VUIPadIconSpaces;           // "ui_pad_icon_spaces", int
extern CVar VDebugVirtualGamepad;       // "d_virtual_gamepad", bool
