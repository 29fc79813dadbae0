#pragma once
// The new game windows' fixture for the death, new game and cheats pages:
// their texts, the save counts (none unless a test sets them), the cheats'
// switches and the safe region, "sqrun" recorded by the scripts' parameter
// hand-over ("sqrun" in the script log) and two levels "l01" and "l02".
// Everything is put back after the test.

#include "engine/menus/GameMenuMain.h"
#include "engine/save/SaveSystem.h"
#include "game/GlobalVars.h"
#include "engine/ui/UIControlLabel.h"
#include "tests/engine/menus/GameMenuNewGameFixture.h"

#include <string>
#include <vector>

class GameMenuGamePagesTest : public GameMenuNewGameTest
{
protected:
    void SetUp() override
    {
        GameMenuNewGameTest::SetUp();
        ASSERT_TRUE(Run(R"(
            ::q_levels <- ["l01", "l02"];
            ::q_Common <- { function ExternalSetParams(...) { ::log.push("sqrun"); } };
        )"));
        m_saveCount = GSaveSystem.m_saveCount;
        m_saveCountPlus = GSaveSystem.m_saveCountPlus;
        GSaveSystem.m_saveCount = 0;
        GSaveSystem.m_saveCountPlus = 0;
        m_heroic = VDebugForceEnableHeroic.GetInt();
        m_safeRegion = VSafeRegion.GetInt();
        VDebugForceEnableHeroic.ForceSet(0);
        SetTexts({{"UI_menu_death", L"You died"},
                  {"UI_menu_resume_last", L"Resume"},
                  {"UI_menu_restart_level", L"Restart"},
                  {"UI_menu_load_game", L"Load"},
                  {"UI_menu_return_to_menu", L"Main menu"},
                  {"UI_menu_exit", L"Quit"},
                  {"UI_menu_new_game", L"New game"},
                  {"UI_menu_new_campaign", L"New campaign"},
                  {"UI_menu_continue_game", L"Continue"},
                  {"UI_menu_hero_mode", L"Hero mode"},
                  {"UI_menu_new_survival", L"Survival"},
                  {"UI_menu_back", L"Back"},
                  {"UI_question_hero_mode", L"Hero?"},
                  {"UI_question_restart_level", L"Restart?"},
                  {"UI_label_ok", L"OK"},
                  {"UI_label_yes", L"Yes"},
                  {"UI_label_cancel", L"Cancel"}});
        TakeLog();
    }
    void TearDown() override
    {
        GSaveSystem.m_saveCount = m_saveCount;
        GSaveSystem.m_saveCountPlus = m_saveCountPlus;
        VDebugForceEnableHeroic.ForceSet(m_heroic);
        VSafeRegion.ForceSet(m_safeRegion);
        GameMenuNewGameTest::TearDown();
    }

    // What the column shows, top to bottom: a button's caption, "-" before
    // a read-only one's, and "spacer" for an empty label.
    static std::vector<std::string> Shown(CGameMenu& menu)
    {
        std::vector<std::string> rows;
        for (CUIItem* item : Column(menu))
        {
            if (auto* button = dynamic_cast<CUIControlButton*>(item))
                rows.push_back(std::string(button->m_readOnly ? "-" : "") +
                               String::FromLocString(button->GetAsString()).c_str());
            else if (dynamic_cast<CUIControlLabel*>(item))
                rows.push_back("spacer");
            else
                rows.push_back("other");
        }
        return rows;
    }

    // The window gone at once, as the end of a frame takes it.
    static void Close(CUIWindow& window)
    {
        window.m_animateClose = false;
        window.Destroy();
        CUIItem::PerformDestroy();
    }

    int32_t m_saveCount = 0;
    int32_t m_saveCountPlus = 0;
    int m_heroic = 0;
    int m_safeRegion = 0;
};
