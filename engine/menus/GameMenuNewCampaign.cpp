// The new campaign window: its difficulty rows and the answer to them.
#include "engine/menus/GameMenuNewCampaign.h"

#include "engine/console/Globals.h"
#include "engine/menus/FormatLocalised.h"
#include "engine/menus/GameMenuManager.h"
#include "game/GlobalNames.h"

namespace
{
// A spacer goes before the last row, the back button.
constexpr int CampaignSeparatorKind = 1;
} // namespace

CGameMenuNewCampaign::CGameMenuNewCampaign()
    : CGameMenu(LocalisedText("UI_menu_new_campaign"), CampaignSeparatorKind)
{
    m_vuriviruName = String("vx\\menu\\window_1x1") + GGameMenuManager.m_windowVuriviruSuffix;
    for (int difficulty = 0; difficulty <= HighestDifficulty; ++difficulty)
        AddItemCommand(CGameMenuManager::DifficultyName(difficulty),
                       String::PrintfToString("%s 1 %d", GCommandStartLevel.c_str(), difficulty), -1, false, -1);
    AddItemSubMenu(LocalisedText("UI_menu_back"), GMenuGameIdBack, -1, false, -1, String());
    Show();
}

void CGameMenuNewCampaign::OnControlValueChanged(Ptr<CUIControl> control)
{
    CGameMenu::OnControlValueChanged(control);
    SetReadOnly(true);
}
