// What ties the menus to the running game: the difficulty names, the
// playthrough's difficulty and survival mode (asked of the script user),
// the hooks that open the results window when a level or a benchmark run
// ends, the in-game statistics toggle and the relay of a script event to an
// agent. The game's state is the scripts'. Main thread only (DifficultyName
// also on the "Init" thread).
#include "core/localisation/LocStringTable.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/menus/GameMenuScript.h"
#include "engine/movement/MoveAgent.h"
#include "engine/save/SaveSystem.h"
#include "game/GlobalNames.h"

namespace
{
// A method of "qm_User" of "q_World", without arguments; null without them.
CScriptObject AskScriptUser(const char* method)
{
    const CScriptObject world = MenuScript::World();
    if (world.IsNull() || world.IsNull("qm_User"))
        return CScriptObject();
    return CScriptCallObject(world.GetSubElement("qm_User")).CallMethod(method).ReturnValue();
}
} // namespace

UniString CGameMenuManager::DifficultyName(int level)
{
    if (level < 0 || level > 4)
        return UniString();
    return GLocStringTable.GetString(String::PrintfToString("UI_difficulty_%d", level));
}

int CGameMenuManager::GetCurrentDifficulty() const { return AskScriptUser("GetPlaythroughDifficulty").GetInt(); }

bool CGameMenuManager::IsSurvival() const { return !AskScriptUser("GetSurvivalController").IsNull(); }

void CGameMenuManager::LevelCompleted(int agentId)
{
    Clear(true);
    ClearMessages(false);
    Push(GMenuGameIdLevelCompleted, agentId);
}

void CGameMenuManager::BenchmarkCompleted(float average, float minimum, float maximum)
{
    ClearMessages(true);
    m_benchmarkFpsAvg = average;
    m_benchmarkFpsMin = minimum;
    m_benchmarkFpsMax = maximum;
    Push(GMenuGameIdLevelCompleted, -1);
}

void CGameMenuManager::ToggleInGameStats()
{
    if (Size() == 1 && Top() == GMenuGameIdLevelCompleted)
    {
        const auto* completed = dynamic_cast<const CGameMenuLevelCompleted*>(m_currentWindow.Get());
        if (completed && completed->m_squirrelId == -2)
            Clear(false);
        return;
    }
    const CScriptObject world = MenuScript::World();
    if (GSquirrel.m_initialized && !world.IsNull() && !world.IsNull("qm_Area") && Size() == 0)
        Push(GMenuGameIdLevelCompleted, -2);
}

void CGameMenuManager::ScriptEvent(int agentId, unsigned event, const String& text)
{
    if (!GSaveSystem.IsSaving() && CMoveAgent::CanSendScriptEvents())
        CMoveAgent::ScriptEvent(agentId, event).Argument(text.c_str());
}
