// The extras hub: its rows.
#include "engine/menus/GameMenuExtras.h"

#include "engine/console/CVar.h"
#include "engine/console/Vars.h"
#include "engine/menus/FormatLocalised.h"
#include "engine/menus/GameMenuManager.h"
#include "game/GlobalNames.h"

namespace
{
// No spacer or separator row.
constexpr int ExtrasSeparatorKind = 0;

// A variable that is not registered counts as off, and a value other than 0 as on.
bool ModsEnabled()
{
    const CVar* mods = GVars.FindVar(String("g_mods_enabled"));
    return mods && mods->GetInt() != 0;
}
} // namespace

CGameMenuExtras::CGameMenuExtras()
    : CGameMenu(LocalisedText("UI_menu_extras"), ExtrasSeparatorKind)
{
    m_vuriviruName = String("vx\\menu\\window_1x1") + GGameMenuManager.m_windowVuriviruSuffix;
    // The rows differ only in caption and menu id, and they stand in the order of the calls below.
    const auto add = [this](const char* captionKey, const String& menuId)
    { AddItemSubMenu(LocalisedText(captionKey), menuId, -1, false, -1, String()); };
    // With mods off the row is left out rather than disabled, so the artbook becomes the first
    // row.
    if (ModsEnabled())
        add("UI_menu_mods", GMenuGameIdMods);
    add("UI_menu_artbook", GMenuGameIdArtbook);
    add("UI_menu_movies", GMenuGameIdMovies);
    add("UI_menu_credits", GMenuGameIdCredits);
    add("UI_menu_back", GMenuGameIdBack);
    Show();
}

void CGameMenuExtras::OnControlValueChanged(Ptr<CUIControl> control) { CGameMenu::OnControlValueChanged(control); }
