#pragma once
// Engine-wide names and console variables: the command-name constants
// (interned, compared by identity) and the variables that the console, the
// script host and the subsystems without a variables header of their own
// read. Each variable is declared once: the shell's, the input's, the
// resources' and the renderer's are in their own headers.
// All are globals of the game's globals unit (game/Globals.cpp), built during
// static initialisation after the registries of Commands.h and Vars.h; any
// program that links engine code links that unit (game_globals) as well.

#include "core/base/String.h"

class CVar;

// --- Command names ---
#define IRONVALE_COMMAND_NAME(global, text) extern const String global;
#include "engine/console/CommandNames.inc"
#undef IRONVALE_COMMAND_NAME

// --- Console variables ---
extern CVar VAnimCurveDefaultSize;       // "a_curve_default_size", int, default "64", 32..1024
extern CVar VLocalisationForceCondition; // "d_loc_force_condition", text, default empty
extern CVar VUIFontAlwaysUpper;          // "ui_font_always_upper", bool, default "1"
extern CVar VScriptsCompiledDir;         // "s_scripts_compiled_dir", text, default "data/scriptsbin/"
extern CVar VScriptsSourceDir;           // "s_scripts_dir", text, default "data/scripts/"
extern CVar VScriptsModsDir;             // "s_custom_modes_dir", text, default "data/mods/"
extern CVar VScriptsCompiledDir64;       // "s_scripts_compiled_dir64", text, default "data/scriptsbin64/"
extern CVar VEnableBlood;                // "g_enable_blood", bool, default "1"

// --- The console and the default commands ---
extern CVar VConsoleCommandsHistory;    // "s_console_commands_history", text, default empty
extern CVar VConsoleShowCustomLogs;     // "s_console_show_custom_logs", text, default empty
extern CVar VConsoleLinesAlwaysVisible; // "s_console_lines_always_visible", int, default "0", 0..100
extern CVar VConsoleHeightRatio;        // "s_console_height_ratio", float, default "0.5", 0..1
extern CVar VGameDifficulty;            // "g_difficulty", text, default "0"
extern CVar VEnableArrow;               // "g_enable_arrow", bool, default "0"
extern CVar VSaveAI;                    // "g_save_AI_data", bool, default "1"
extern CVar VScriptsCompiledFile;       // "s_scripts_compiled_file", text, default "data_scripts.bin", read-only

extern const String GEventIdConsoleCursorBlink; // "consoleCursorBlink"
extern const String GMenuGameIdInGame;          // "ingame"
extern const String GMenuGameIdNewGame;         // "new_game"
extern const String GMenuGameIdUpgrades;        // "upgrades"
extern const String GMenuGameIdAchievements;    // "achievements"
