// The cheats page: its rows and running the chosen one.
#include "engine/menus/GameMenuCheats.h"

#include "core/base/UniStringBuffer.h"
#include "core/log/Log.h"
#include "engine/console/Commands.h"
#include "engine/menus/FormatLocalised.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/menus/GameScriptObjects.h"
#include "game/GlobalNames.h"

namespace
{
// No spacer or separator row.
constexpr int CheatsSeparatorKind = 0;

// The keys that run the chosen row: Enter, Space, a double click, the pad's
// accept key.
constexpr int RunKeys[] = {13, 32, 165, 182};

struct SCheat
{
    const wchar_t* caption;
    const char* script;
};

// Offered while a level is loaded: each runs a debug script.
constexpr SCheat Cheats[] = {
    {L"IMMORTALITY", "imbad"},
    {L"ALL WEAPONS", "getallweapons"},
    {L"ALL WEAPONS AND UPGRADES", "getallupgrades"},
    {L"ALL SKILLS", "getallskills"},
    {L"ALL POWERS", "getallpowers"},
    {L"KATANA UPGRADE 1", "add_katana1"},
    {L"KATANA UPGRADE 2", "add_katana2"},
    {L"KATANA UPGRADE 3", "add_slash"},
    {L"ADD MONEY", "addmoney"},
    {L"ADD SKILL POINTS", "addscrolls"},
    {L"ADD POWER POINTS", "addpoints"},
    {L"ADD AMMO", "addammo"},
    {L"KILL ALL", "killall"},
};

void Append(TUIValueCaptions& rows, const String& line, const UniString& caption)
{
    rows.PushBack(TPair<UniString, UniString>{UniString::FromString(line), caption});
}

// A level row's name must read back as the one word it is.
bool IsPlainWord(const String& name) { return CCommands::QuoteWord(name) == name; }
} // namespace

TUIValueCaptions CGameMenuCheats::Rows()
{
    TUIValueCaptions rows;
    if (!GameScriptObjects::Area().IsNull())
    {
        for (const SCheat& cheat : Cheats)
            Append(rows, String("sqrun ") + cheat.script, UniString(cheat.caption));
    }
    Append(rows, String("r_safe_region 1"), UniString(L"SAFE REGION ON"));
    Append(rows, String("r_safe_region 0"), UniString(L"SAFE REGION OFF"));
    CScriptObjectIteration levels(GameScriptObjects::Levels());
    while (levels.Next())
    {
        const String name = GameScriptObjects::ReadText(levels.m_value);
        if (!IsPlainWord(name))
        {
            GLogSystem.PrintF(nullptr, LOG_WARNING, "Cheats: level name '%s' left out of the map rows\n", name.c_str());
            continue;
        }
        const UniString upper(UniString::FromString(name).GetBuffer().ToUpper());
        Append(rows, String("map ") + name, UniString(L"MAP ") + upper);
    }
    Append(rows, String("map test"), UniString(L"MAP TEST"));
    return rows;
}

CGameMenuCheats::CGameMenuCheats()
    : CGameMenu(UniString(L"CHEATS"), CheatsSeparatorKind)
{
    m_vuriviruName = String("vx\\menu\\window_1x1") + GGameMenuManager.m_windowVuriviruSuffix;
    m_list = Ptr<CUIControlListBox>(new CUIControlListBox(Rows(), UniString()));
    m_list->SetObserver(this);
    AddItemCustom(Ptr<CUIItem>(m_list), -1, true, UniString());
    AddItemSubMenu(LocalisedText("UI_menu_back"), GMenuGameIdBack, -1, false, -1, String());
    Show();
}

void CGameMenuCheats::OnControlValueChanged(Ptr<CUIControl> control) { CGameMenu::OnControlValueChanged(control); }

void CGameMenuCheats::OnControlKeyEvent(Ptr<CUIControl> control, int key, bool pressed)
{
    if (!pressed || control.Get() != m_list.Get())
        return;
    for (const int runs : RunKeys)
    {
        if (key == runs)
        {
            // No chosen row gives the empty line, which runs nothing.
            GCommands.Execute(m_list->GetAsSimpleString(), CCommands::eCommandCallExecute);
            return;
        }
    }
}
