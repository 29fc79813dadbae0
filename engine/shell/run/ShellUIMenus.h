#pragma once
// The menus as the UI toolkit sees them (engine/ui/UIMenus.h), over the game
// menu manager: its stack size, navigation flags, menu skin and key
// placeholders.
// CSystem::Init installs it.
//
// Thread-safety: main thread only.

class IUIMenus;

IUIMenus& ShellUIMenus();
