#pragma once
// The menu windows' fixture with the default console commands at work
// (start-up finished), the world's SetDifficulty, the root's LoadMap and
// the two console variables a new game forces all recorded in the script
// log ("SetDifficulty 2;g_difficulty 2;g_enable_arrow 0;LoadMap arena_3"),
// beside the menu stack's calls; the menu texts and the level table are
// the test's. Everything is put back after the test.

#include "engine/console/CVar.h"
#include "engine/console/Globals.h"
#include "tests/engine/menus/GameMenuWindowsFixture.h"

#include <string>

inline const char* const NewGameScript = R"(
    ::world.SetDifficulty <- function(level) { ::log.push("SetDifficulty " + level); };
    ::q_World <- ::world;
    ::LoadMap <- function(name) { ::log.push("LoadMap " + name); };
    ::q_levels <- ["a", "b", "c"];
)";

class GameMenuNewGameTest : public GameMenuWindowsTest
{
protected:
    void SetUp() override
    {
        GameMenuWindowsTest::SetUp();
        ASSERT_TRUE(Run(NewGameScript));
        m_initStage = GSystem.GetInitStage();
        GSystem.SetInitStage(5);
        m_difficulty = VGameDifficulty.GetInt();
        m_arrow = VEnableArrow.GetInt();
        VGameDifficulty.ForceSet(9);
        VEnableArrow.ForceSet(1);
        VGameDifficulty.Observe(&RecordVar);
        VEnableArrow.Observe(&RecordVar);
        SetTexts({{"UI_difficulty_0", L"Easy"},
                  {"UI_difficulty_1", L"Normal"},
                  {"UI_difficulty_2", L"Hard"},
                  {"UI_difficulty_3", L"Brutal"},
                  {"UI_difficulty_4", L"Nightmare"},
                  {"UI_menu_back", L"Back"},
                  {"UI_menu_new_campaign", L"New campaign"},
                  {"UI_menu_new_survival", L"Survival"},
                  {"survival_map_name_1", L"Cemetery"},
                  {"survival_map_name_2", L"Old town"},
                  {"survival_map_name_3", L"Fortress"},
                  {"levelname_a", L"Level A"},
                  {"levelname_b", L"Level B"},
                  {"levelname_c", L"Level C"}});
        TakeLog();
    }
    void TearDown() override
    {
        VGameDifficulty.StopObserve(&RecordVar);
        VEnableArrow.StopObserve(&RecordVar);
        VGameDifficulty.ForceSet(m_difficulty);
        VEnableArrow.ForceSet(m_arrow);
        GSystem.SetInitStage(m_initStage);
        GGameMenuManager.SetCurrentMenuWindowVuriviruSuffix(String());
        GameMenuWindowsTest::TearDown();
    }

    static void RecordVar(String name, CVar* variable)
    {
        EXPECT_TRUE(
            Run("::log.push(\"" + std::string(name.c_str()) + " " + std::to_string(variable->GetInt()) + "\");"));
    }

    // The variables a start forces, set to values no start gives.
    static void ResetStartVars()
    {
        VGameDifficulty.ForceSet(9);
        VEnableArrow.ForceSet(1);
    }

    // The localised text as the windows show it.
    static UniString Text(const char* key) { return GLocStringTable.GetString(String(key)); }
    // A row button's caption: the text between the base's margins.
    static UniString RowCaption(const char* key) { return UniString(L"  ") + Text(key) + UniString(L"  "); }

private:
    int m_initStage = 0;
    int m_difficulty = 0;
    int m_arrow = 0;
};
