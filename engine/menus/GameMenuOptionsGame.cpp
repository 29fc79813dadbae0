// The game page: its rows, the difficulty question and its answer, and what
// leaving the stack hands on (the language, the difficulty).
#include "engine/menus/GameMenuOptionsGame.h"

#include "core/messaging/EventManager.h"
#include "engine/console/CVar.h"
#include "engine/menus/FormatLocalised.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/menus/GameMenuOptionsControls.h"
#include "engine/ui/UIDialogQuestion.h"
#include "game/GlobalVars.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptStrings.h"

#include <cstdint>

namespace
{
bool NoLanguageRefresh(bool) { return false; }

// The constructor registers for this name, VarChanged sends it and ProcessEvent compares with it.
const String DiffChangedEvent("diff_changed");

// The rows after the language, in page order; a row without a variable is
// a section caption.
struct SRow
{
    CVar* var;
    const char* key;
};
// VHudCrosshair stands last so that the custom crosshair block, which AddRows adds right after
// this table, follows the switch that locks it.
const SRow GameRows[] = {
    {&VEnableSubtitles, "UI_option_enable_subtitles"},
    {&VCheckpointsEnabled, "UI_option_enable_checkpoints"},
    {&VEnableHints, "UI_option_game_hints"},
    {&VBlinkEnabled, "UI_option_game_blinking"},
    {&VContainersAutoCollect, "UI_option_game_autocollect"},
    {nullptr, "UI_option_game_weapons"},
    {&VWeaponOutOfAmmoAutoChange, "UI_option_game_weapon_autochange"},
    {&VPlayerSword, "UI_option_sword"},
    {&VKatanaUseMouseDirection, "UI_option_game_katana_mode"},
    {&VPlayerModelInertiaRange, "UI_option_game_weapon_inertia"},
    {nullptr, "UI_option_controls_hud_settings"},
    {&VHudExpBonusMessages, "UI_option_hud_bonus_exp_messages"},
    {&VHudVisible, "UI_option_show_hud"},
    {&VHudCrosshair, "UI_option_hud_crosshair"},
};

// The difficulty in force in the scripts' world; 0 without a world.
int WorldDifficulty()
{
    // The 0 would pass the constructor's test against HighestOfferedDifficulty, so callers check
    // that a level is loaded before they rely on the result.
    if (GSquirrel.m_world.IsNull())
        return 0;
    return CScriptCallObject(GSquirrel.m_world).CallMethod(GSQStr_GetDifficulty).ReturnValue().GetInt();
}

void SetWorldDifficulty(int difficulty)
{
    if (GSquirrel.m_world.IsNull())
        return;
    CScriptCallObject(GSquirrel.m_world).CallMethod(GSQStr_SetDifficulty).Argument(difficulty).ReturnValue();
}
} // namespace

// Starts with a function that does nothing, so Deactivate can call the service without first
// asking whether one was installed.
constinit TInstalledService<TMenuLanguageRefresh> GMenuLanguageRefresh{NoLanguageRefresh};

CGameMenuOptionsGame::CGameMenuOptionsGame()
    : CGameMenuOptionsBase(LocalisedText("UI_menu_label_options_game"))
{
    m_hasDefaultButton = true;
    // Deactivate compares with this value. Opening at 1, choosing 2 and going back to 1 therefore
    // leaves the scripts' world untouched.
    m_difficultyOnOpen = VGameDifficulty.GetInt();
    const bool levelLoaded = CGameMenuManager::AreaLoaded();
    // AreaLoaded is tested first, so the scripts are asked only when a level exists. A world at
    // difficulty 4 gets no row, since the choice offered here could not express it.
    if (levelLoaded && !GGameMenuManager.IsSurvival() && WorldDifficulty() <= HighestOfferedDifficulty)
        AddInstantVar(*this, VGameDifficulty, "UI_option_game_diff");
    // Paired with UnregisterListener in Destroy.
    GEventManager.RegisterListener(DiffChangedEvent, this);
    m_vuriviruName = String("vx\\menu\\window_3x2") + GGameMenuManager.m_windowVuriviruSuffix;
    AddRows(levelLoaded);
    Show();
    RefreshCustomCrosshair();
    // Called by hand to give the five custom controls their first read-only state, which otherwise
    // changes only when the crosshair switch is edited. It needs the rows that AddRows made.
    VarChanged(&VHudCrosshair);
}

CGameMenuOptionsGame::~CGameMenuOptionsGame() { m_crosshairPreview = nullptr; }

void CGameMenuOptionsGame::AddRows(bool levelLoaded)
{
    AddInstantVar(*this, VLanguage, "UI_option_language");
    // The language is loaded when the page leaves the stack, which must not happen in the middle
    // of a level. SkipDefault guards the same rule against the Default button.
    if (levelLoaded)
        SetReadOnly(&VLanguage, true);
    for (const SRow& row : GameRows)
    {
        if (row.var)
            AddInstantVar(*this, *row.var, row.key);
        else
            AddCaption(LocalisedText(row.key));
    }
    AddCrosshairBlock();
    AddInstantVar(*this, VDisableSprintEffects, "UI_option_disable_sprint_effects");
}

void CGameMenuOptionsGame::Destroy()
{
    CGameMenuOptionsBase::Destroy();
    GEventManager.UnregisterListener(this);
}

void CGameMenuOptionsGame::Deactivate()
{
    CGameMenuOptionsBase::Deactivate();
    // False means no forced reload: if the language was not changed, nothing is loaded.
    GMenuLanguageRefresh.Get()(false);
    const int difficulty = VGameDifficulty.GetInt();
    // Only a real change reaches the scripts. After Cancel the variable holds the world's value
    // again, so normally it equals the opening value and no call is made.
    if (difficulty != m_difficultyOnOpen)
        SetWorldDifficulty(difficulty);
}

void CGameMenuOptionsGame::OnDialogAnswer(int id, int answer)
{
    if (id != DialogChangeDifficulty)
    {
        CGameMenuOptionsBase::OnDialogAnswer(id, answer);
        return;
    }
    // OK keeps the new value for the page's close; anything else puts the
    // world's back.
    if (answer == 0 || !CGameMenuManager::AreaLoaded())
        return;
    // With the world at 1 and 3 chosen, Cancel writes 1 back. The variable is written first
    // because the row is then refreshed from it.
    VGameDifficulty.ForceSet(WorldDifficulty());
    Refresh(&VGameDifficulty, false);
}

void CGameMenuOptionsGame::VarChanged(CVar* var)
{
    if (var == &VGameDifficulty)
    {
        if (!CGameMenuManager::AreaLoaded())
            return;
        const int world = WorldDifficulty();
        // Choosing the world's own difficulty again needs no question.
        if (world == VGameDifficulty.GetInt() || GGameMenuManager.IsSurvival())
            return;
        // The number itself travels in the pointer argument and ProcessEvent casts it back. It is
        // not an address, so it must never be dereferenced or freed.
        GEventManager.DelayEventByTicks(1, DiffChangedEvent, reinterpret_cast<void*>(intptr_t(world)));
        return;
    }
    if (var == &VHudCrosshair)
    {
        // Locking follows the switch in both directions: with the crosshair back on, the same loop
        // unlocks the five controls.
        const bool off = VHudCrosshair.GetInt() == 0;
        for (CVar* custom : {&VHudCrosshairCustom, &VHudCrosshairCustomColor, &VHudCrosshairCustomAlpha,
                             &VHudCrosshairCustomScale, &VHudCrosshairCustomOutline})
            SetReadOnly(custom, off);
        RefreshCustomCrosshair();
        return;
    }
    if (var == &VHudCrosshairCustom || var == &VHudCrosshairCustomColor || var == &VHudCrosshairCustomAlpha ||
        var == &VHudCrosshairCustomScale || var == &VHudCrosshairCustomOutline)
        RefreshCustomCrosshair();
}

bool CGameMenuOptionsGame::SkipDefault(CVar* var) { return var == &VLanguage && CGameMenuManager::AreaLoaded(); }

bool CGameMenuOptionsGame::ProcessEvent(String name, void* data, int ticks, float seconds)
{
    if (CGameMenuOptionsBase::ProcessEvent(name, data, ticks, seconds))
        return true;
    if (name != DiffChangedEvent)
        return false;
    // Asked over the game page on top; over any other window nobody hears
    // the answer.
    auto* page = dynamic_cast<CGameMenuOptionsGame*>(GGameMenuManager.m_currentWindow.Get());
    // Names the world's difficulty first, as it was when the event was sent, then the chosen one,
    // read only now. If the choice changed again within the tick, the question shows the latest
    // value.
    const UniString message = FormatLocalised(String("UI_question_change_diff"),
                                              {CGameMenuManager::DifficultyName(int(reinterpret_cast<intptr_t>(data))),
                                               CGameMenuManager::DifficultyName(VGameDifficulty.GetInt())});
    OpenDialog(DialogChangeDifficulty, page ? Ptr<CUIItem>(page) : Ptr<CUIItem>(), message,
               LocalisedText("UI_label_ok"), LocalisedText("UI_label_cancel"), page);
    return true;
}
