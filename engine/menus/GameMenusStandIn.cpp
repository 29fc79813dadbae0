// The least menu windows: captions and back rows.
#include "engine/menus/GameMenusStandIn.h"

#include "core/localisation/LocStringTable.h"
#include "engine/menus/FormatLocalised.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/save/SaveSystem.h"
#include "engine/ui/UIControlButton.h"
#include "game/GlobalNames.h"

namespace
{
void AddRow(CGameMenu& menu, const char* captionKey, const String& menuId)
{
    menu.AddItemSubMenu(LocalisedText(captionKey), menuId, -1, false, -1, String());
}
} // namespace

CGameMenuCaptionAndBack::CGameMenuCaptionAndBack(const char* captionKey, int menuParameter)
    : CGameMenu(LocalisedText(captionKey), menuParameter)
{
    AddRow(*this, "UI_menu_back", GMenuGameIdBack);
    // This runs before a derived constructor sets its own members: for CGameMenuLevelCompleted,
    // m_mode has no value yet, so nothing reached from here may read it.
    Show();
}

// The mode goes only into m_mode; the base keeps its default menu parameter of 1.
CGameMenuLevelCompleted::CGameMenuLevelCompleted(int mode)
    : CGameMenuCaptionAndBack("UI_menu_level_completed")
    , m_mode(mode)
{
}
