/*
 * Lets the UI toolkit read the game menu manager's state without including it, by plain
 * forwarding.
 */
#include "engine/shell/run/ShellUIMenus.h"

#include "engine/menus/GameMenuManager.h"
#include "engine/ui/UIMenus.h"
#include "engine/ui/UIWindowSkin.h"

namespace
{
class CShellUIMenus : public IUIMenus
{
public:
    int Size() const override { return GGameMenuManager.Size(); }
    bool KeyNavigation() const override { return GGameMenuManager.m_keyNavigation; }
    bool PadNavigation() const override { return GGameMenuManager.m_padNavigation; }
    // Only switches the flag on; nothing in this class clears it, and the pad flag can only be
    // read.
    void SetKeyNavigation() override { GGameMenuManager.m_keyNavigation = true; }
    Ptr<CUIWindowSkin> Skin() const override { return GGameMenuManager.GetSkin(); }
    UniString MessageCheckKeyCodes(UniString text) const override
    {
        return GGameMenuManager.MessageCheckKeyCodes(text);
    }
};
} // namespace

IUIMenus& ShellUIMenus()
{
    static CShellUIMenus menus;
    return menus;
}
