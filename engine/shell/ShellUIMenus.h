#pragma once
// The menus as the UI toolkit sees them (engine/ui/UIMenus.h), over the game
// menu manager: its stack size and navigation flags; the menu skin is empty
// and key placeholders are left as they are until the menus are built.
// CSystem::Init installs it.
//
// Thread-safety: main thread only.

class IUIMenus;

IUIMenus& ShellUIMenus();
