// The options hub: its five rows under the hub's window animation.
#include "engine/menus/GameMenuOptions.h"

#include "engine/menus/FormatLocalised.h"
#include "engine/menus/GameMenuManager.h"
#include "game/GlobalNames.h"

namespace
{
// A spacer goes before the last row, the back button.
constexpr int SpacerBeforeLast = 1;
} // namespace

CGameMenuOptions::CGameMenuOptions()
    : CGameMenu(LocalisedText("UI_menu_options"), SpacerBeforeLast)
{
    m_vuriviruName = String("vx\\menu\\window_1x1") + GGameMenuManager.m_windowVuriviruSuffix;
    const struct
    {
        const char* key;
        const String& menuId;
    } rows[] = {{"UI_menu_options_game", GMenuGameIdOptionsGame},
                {"UI_menu_options_video", GMenuGameIdOptionsVideo},
                {"UI_menu_options_audio", GMenuGameIdOptionsAudio},
                {"UI_menu_options_controls", GMenuGameIdOptionsControls},
                {"UI_menu_back", GMenuGameIdBack}};
    for (const auto& row : rows)
        AddItemSubMenu(LocalisedText(row.key), row.menuId, -1, false, -1, String());
    Show();
}
