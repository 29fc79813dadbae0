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

CGameMenuProfile::CGameMenuProfile(int param)
    : CGameMenuCaptionAndBack("UI_menu_profile")
    , m_param(param)
{
}

CGameMenuLoad::CGameMenuLoad(bool plus)
    : CGameMenuCaptionAndBack(plus ? "UI_menu_continue_game" : "UI_menu_load_game")
    , m_plus(plus)
{
}

CGameMenuCredits::CGameMenuCredits(int param)
    : CGameMenuCaptionAndBack("UI_menu_credits")
    , m_param(param)
{
}

CGameMenuLevelCompleted::CGameMenuLevelCompleted(int mode)
    : CGameMenuCaptionAndBack("UI_menu_level_completed")
    , m_mode(mode)
{
}

CGameMenuOptions::CGameMenuOptions()
    : CGameMenu(LocalisedText("UI_menu_options"), 1)
{
    AddRow(*this, "UI_menu_options_game", GMenuGameIdOptionsGame);
    AddRow(*this, "UI_menu_options_video", GMenuGameIdOptionsVideo);
    AddRow(*this, "UI_menu_options_audio", GMenuGameIdOptionsAudio);
    AddRow(*this, "UI_menu_options_controls", GMenuGameIdOptionsControls);
    AddRow(*this, "UI_menu_back", GMenuGameIdBack);
    Show();
}

CGameMenuNewGame::CGameMenuNewGame()
    : CGameMenu(LocalisedText("UI_menu_new_game"), 1)
{
    AddRow(*this, "UI_menu_new_campaign", GMenuGameIdNewCampaign);
    const int continueRow =
        AddItemSubMenu(LocalisedText("UI_menu_continue_game"), GMenuGameIdLoadGamePlus, -1, false, -1, String());
    m_items.Find(continueRow)->second.m_disabled = GSaveSystem.CountSaves(true) == 0;
    AddRow(*this, "UI_menu_new_survival", GMenuGameIdNewSurvival);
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

CGameMenuOptionsBase::CGameMenuOptionsBase(const char* captionKey)
    : IMenuWindow(LocalisedText(captionKey))
{
    m_flags &= ~(WINDOW_MOVABLE | WINDOW_MINIMIZE_BOX | WINDOW_CLOSE_BOX | WINDOW_RESIZABLE);
    m_flags |= WINDOW_KEEP_FOCUS;
    SetSkin(GGameMenuManager.m_skin);
    Ptr<CUIContainerOrder> column(new CUIContainerOrder(true));
    Ptr<CUIControlButton> back(new CUIControlButton(
        GUIMenuButtonCaptionMargin + LocalisedText("UI_menu_back") + GUIMenuButtonCaptionMargin, false));
    back->m_style = GUISkinStyleButtonMenu;
    back->m_minWidth = CGameMenu::DefaultMinWidth;
    back->SetObserver(this);
    m_backButton = Ptr<CUIControl>(back);
    column->Add(Ptr<CUIItem>(back), UniString(), -1, false);
    SetContainer(Ptr<CUIContainer>(column));
    SetVisible(true);
    SetFocus(true, true);
}

void CGameMenuOptionsBase::OnControlValueChanged(Ptr<CUIControl> control)
{
    if (control != m_backButton || m_readOnly)
        return;
    GGameMenuManager.Pop(false);
    SetReadOnly(true);
    GGameMenuManager.m_focusReturnMenu = GGameMenuManager.m_currentMenu;
    DestroyLater();
}
