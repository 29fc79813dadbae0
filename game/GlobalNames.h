#pragma once
// The shared name constants of the globals unit (Globals.cpp): event names,
// the UI's control types, skin colours, styles, sounds and text marks, the
// Vuriviru markup, XML, event and atlas names, the menu identifiers, key
// placeholders and focus names; and the engine units' names: profile
// statistics and leaderboards, sound categories, render pass names and
// shader defines. Each is interned once, so code compares them
// by identity; the tables (GlobalNames*.inc) hold their texts.

#include "core/base/String.h"
#include "core/base/UniString.h"

#include <cstdint>

#define IRONVALE_NAME(type, global, text) extern const type global;
#include "game/GlobalNamesProfile.inc"
#include "game/GlobalNamesSound.inc"
#include "game/GlobalNamesRender.inc"
#include "game/GlobalNamesEvents.inc"
#include "game/GlobalNamesUI.inc"
#include "game/GlobalNamesVuriviru.inc"
#include "game/GlobalNamesMenus.inc"
#undef IRONVALE_NAME

// The console's cursor-blink event, built just before the console.
extern const String GEventIdConsoleCursorBlink;

// Ticks per second of the high-resolution counter, read once at start-up.
extern uint64_t GTimer;

// Two blanks: the margin of a menu button's caption.
extern UniString GUIMenuButtonCaptionMargin;
// The local, cache and screenshot folders; empty until the application shell
// sets them at start-up.
extern String GDirectoryLocal;
extern String GDirectoryLocalCache;
extern String GDirectoryLocalScreenshots;
