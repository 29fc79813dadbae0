#pragma once
// The bridge between SDL and the engine: MainWndProc turns SDL events into
// events of the system event ring or into window-state changes, and MapKey
// maps an SDL scancode to an engine key code (0 for a scancode without one).
//
// Threads: main thread only.

#include "core/base/String.h"

#include <SDL.h>

class CVar;

void MainWndProc(const SDL_Event& event);
int MapKey(SDL_Scancode scancode);
// Observer of s_mouse_raw_input: relative mouse mode warps only without raw input.
void OnVMouseRawInputChange(String name, CVar* variable);
