// The least menu windows: captions, back rows and the few rows their menus
// are known by.
#include "engine/menus/GameMenusStandIn.h"

#include "core/localisation/LocStringTable.h"
#include "engine/console/CVar.h"
#include "engine/console/Vars.h"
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
    Show();
}

CGameMenuExtras::CGameMenuExtras()
    : CGameMenu(LocalisedText("UI_menu_extras"), 0)
{
    const CVar* mods = GVars.FindVar(String("g_mods_enabled"));
    if (mods && mods->GetInt() != 0)
        AddRow(*this, "UI_menu_mods", GMenuGameIdMods);
    AddRow(*this, "UI_menu_artbook", GMenuGameIdArtbook);
    AddRow(*this, "UI_menu_movies", GMenuGameIdMovies);
    AddRow(*this, "UI_menu_credits", GMenuGameIdCredits);
    AddRow(*this, "UI_menu_back", GMenuGameIdBack);
    Show();
}
