// The new game hub: its rows, the hero mode question and its start.
#include "engine/menus/GameMenuNewGame.h"

#include "engine/console/Commands.h"
#include "engine/console/Globals.h"
#include "engine/menus/FormatLocalised.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/save/SaveSystem.h"
#include "engine/ui/UIDialogQuestion.h"
#include "game/GlobalNames.h"
#include "game/GlobalVars.h"

namespace
{
// A spacer goes before the last row, the back button.
constexpr int NewGameSeparatorKind = 1;
// The level the hero mode game starts from: the first of the list.
constexpr int HeroLevel = 1;
} // namespace

CGameMenuNewGame::CGameMenuNewGame()
    : CGameMenu(LocalisedText("UI_menu_new_game"), NewGameSeparatorKind)
{
    m_vuriviruName = String("vx\\menu\\window_1x1") + GGameMenuManager.m_windowVuriviruSuffix;
    auto row = [this](const char* key, const String& id)
    { return AddItemSubMenu(LocalisedText(key), id, -1, false, -1, String()); };
    row("UI_menu_new_campaign", GMenuGameIdNewCampaign);
    const int continueRow = row("UI_menu_continue_game", GMenuGameIdLoadGamePlus);
    const bool noFinalSave = GSaveSystem.CountSaves(true) == 0;
    m_items.Find(continueRow)->second.m_disabled = noFinalSave;

    m_heroButton = Ptr<CUIControlButton>(new CUIControlButton(LocalisedText("UI_menu_hero_mode"), false));
    if (VDebugForceEnableHeroic.GetInt() == 0 && noFinalSave)
    {
        m_heroButton->SetReadOnly(true);
        m_heroButton->OnReadOnlyChanged();
    }
    m_heroButton->m_style = GUISkinStyleButtonMenu;
    m_heroButton->SetObserver(this);
    AddItemCustom(Ptr<CUIItem>(m_heroButton), -1, false, UniString());

    row("UI_menu_new_survival", GMenuGameIdNewSurvival);
    row("UI_menu_back", GMenuGameIdBack);
    Show();
}

CGameMenuNewGame::~CGameMenuNewGame() { m_heroButton = Ptr<CUIControlButton>(); }

void CGameMenuNewGame::OnControlValueChanged(Ptr<CUIControl> control)
{
    if (control.Get() != m_heroButton.Get())
    {
        // The base leaves the page read-only only after a push it was
        // granted, or a pop.
        CGameMenu::OnControlValueChanged(control);
        return;
    }
    Ptr<CUIDialogQuestion> question = CUIDialogs::Question(
        Ptr<CUIItem>(this), UniString(), LocalisedText("UI_question_hero_mode"), LocalisedText("UI_label_ok"),
        LocalisedText("UI_label_cancel"), this, m_skin, Ptr<CUIItem>());
    if (question)
        question->m_dialogId = HeroQuestionId;
}

void CGameMenuNewGame::OnDialogAnswer(int dialogId, int answer)
{
    if (dialogId != HeroQuestionId || answer != 0)
        return;
    const String line = String::PrintfToString("%s %d %d", GCommandStartLevel.c_str(), HeroLevel, HeroDifficulty);
    // A start that fails leaves the page to choose again.
    if (!GCommands.Execute(line, CCommands::eCommandCallExecute))
        return;
    SetReadOnly(true);
    DestroyLater();
}
