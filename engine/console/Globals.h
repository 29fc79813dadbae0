#pragma once
// Engine-wide names and console variables: the command-name constants
// (interned, compared by identity) and the variables that the engine reads.
// All are globals built during static initialisation, after the registries
// of Commands.h and Vars.h.
//
// Only the ones in use so far are defined yet (GlobalsInterim.cpp); the
// globals unit of the game takes over their definitions with the rest.

#include "core/base/String.h"

class CVar;

// --- Command names ---
extern const String GCommandAttack1Off;       // "-attack"
extern const String GCommandAttack1On;        // "+attack"
extern const String GCommandAttack2Off;       // "-attack2"
extern const String GCommandAttack2On;        // "+attack2"
extern const String GCommandBind;             // "bind"
extern const String GCommandCrouchOff;        // "-crouch"
extern const String GCommandCrouchOn;         // "+crouch"
extern const String GCommandFastAttack;       // "fast_attack"
extern const String GCommandFlashlightToggle; // "flashlight_toggle"
extern const String GCommandIngameStatus;     // "ingame_status"
extern const String GCommandJumpOff;          // "-jump"
extern const String GCommandJumpOn;           // "+jump"
extern const String GCommandLoad;             // "load"
extern const String GCommandLookDownOff;      // "-look_down"
extern const String GCommandLookDownOn;       // "+look_down"
extern const String GCommandLookUpOff;        // "-look_up"
extern const String GCommandLookUpOn;         // "+look_up"
extern const String GCommandMenuAchievements; // "menu_achievements"
extern const String GCommandMenuUpgrades;     // "menu_upgrades"
extern const String GCommandMoveBackOff;      // "-move_back"
extern const String GCommandMoveBackOn;       // "+move_back"
extern const String GCommandMoveForwardOff;   // "-move_forward"
extern const String GCommandMoveForwardOn;    // "+move_forward"
extern const String GCommandMoveLeftOff;      // "-move_left"
extern const String GCommandMoveLeftOn;       // "+move_left"
extern const String GCommandMoveRightOff;     // "-move_right"
extern const String GCommandMoveRightOn;      // "+move_right"
extern const String GCommandQuickSave;        // "quicksave"
extern const String GCommandRotateLeftOff;    // "-rotate_left"
extern const String GCommandRotateLeftOn;     // "+rotate_left"
extern const String GCommandRotateRightOff;   // "-rotate_right"
extern const String GCommandRotateRightOn;    // "+rotate_right"
extern const String GCommandSelectWeapon;     // "select_weapon"
extern const String GCommandSprintOff;        // "-sprint"
extern const String GCommandSprintOn;         // "+sprint"
extern const String GCommandUseOff;           // "-use"
extern const String GCommandUseOn;            // "+use"
extern const String GCommandWeaponLast;       // "weapon_last"
extern const String GCommandWeaponNext;       // "weapon_next"
extern const String GCommandWeaponPrev;       // "weapon_prev"
extern const String GCommandWeaponReloadOff;  // "-weapon_reload"
extern const String GCommandWeaponReloadOn;   // "+weapon_reload"
extern const String GCommandZoomOff;          // "-zoom"
extern const String GCommandZoomOn;           // "+zoom"

// --- Console variables ---
extern CVar VAnimCurveDefaultSize;       // "a_curve_default_size", int, default "64", 32..1024
extern CVar VLocalisationForceCondition; // "d_loc_force_condition", text, default empty
extern CVar VUIFontAlwaysUpper;          // "ui_font_always_upper", bool, default "1"
extern CVar VScriptsCompiledDir;         // "s_scripts_compiled_dir", text, default "data/scriptsbin/"
extern CVar VScriptsSourceDir;           // "s_scripts_dir", text, default "data/scripts/"
extern CVar VScriptsModsDir;             // "s_custom_modes_dir", text, default "data/mods/"
extern CVar VScriptsCompiledDir64;       // "s_scripts_compiled_dir64", text, default "data/scriptsbin64/"
extern CVar VEnableBlood;                // "g_enable_blood", bool, default "1"
