#pragma once
// IUIMenus: the game menus as the toolkit sees them: the size of the menu
// stack, the two navigation flags (keyboard navigation, gamepad in use;
// either means the menus are driven without the mouse; a window sets the
// first), the menu skin, and
// key placeholders replaced in a text. The menu manager, above the toolkit,
// installs its own into GUIMenus; without one there are no menus: stack 0,
// both flags clear, no skin, texts unchanged.
//
// Thread-safety: installed and read on the main thread.

#include "core/base/InstalledService.h"
#include "core/base/Ptr.h"
#include "core/base/UniString.h"

class CUIWindowSkin;

class IUIMenus
{
public:
    virtual ~IUIMenus() = default;
    virtual int Size() const = 0;
    virtual bool KeyNavigation() const = 0;
    virtual bool PadNavigation() const = 0;
    // Switches the menus to keyboard navigation.
    virtual void SetKeyNavigation() = 0;
    virtual Ptr<CUIWindowSkin> Skin() const = 0;
    virtual UniString MessageCheckKeyCodes(UniString text) const = 0;
};

extern constinit TInstalledService<IUIMenus> GUIMenus;
inline IUIMenus& UIMenus() { return GUIMenus.Get(); }
