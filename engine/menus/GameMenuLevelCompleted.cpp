// The level results window: its views, layout, buttons and the rows each
// view adds, and what its buttons do. The rows' reveal is in
// GameMenuLevelCompletedRows.cpp.
#include "engine/menus/GameMenuLevelCompleted.h"

#include "core/messaging/EventManager.h"
#include "engine/console/CVar.h"
#include "engine/console/Globals.h"
#include "engine/menus/FormatLocalised.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/menus/GameScriptObjects.h"
#include "engine/physics/AgentEvents.h"
#include "engine/movement/MoveAgent.h"
#include "engine/render/Render.h"
#include "engine/save/SaveSystem.h"
#include "engine/shell/System.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIForms.h"
#include "engine/visibility/FontRender.h"
#include "game/GlobalNames.h"
#include "game/GlobalVars.h"

#include <algorithm>

namespace
{
const Vec2 ResultsNoImage(99999.0f, 99999.0f);
constexpr unsigned ResultsWhite = 0xFFFFFFFFu;
// The difficulties the survival restart offers.
constexpr int ResultsDifficulties = 4;
// Of the output height: the lists' caption width and the spacers' widths.
constexpr float ResultsListLabelWidth = 0.2f;
constexpr float ResultsBenchmarkSpacerWidth = 0.3f;
constexpr float ResultsTotalsSpacerWidth = 0.4f;
// Alignment words of the layout.
constexpr int ResultsListCellAlign = EUA_Top;
constexpr int ResultsTotalsAlign = EUA_Center | EUA_FillVertical;
constexpr int ResultsButtonRowCellAlign = EUA_Bottom;

const char* ResultsCaptionKey(int parameter)
{
    switch (parameter)
    {
        case CGameMenuLevelCompleted::BenchmarkView: return "UI_menu_benchmark_completed";
        case CGameMenuLevelCompleted::InGameView: return "UI_menu_ingame_stats";
        default: return "UI_menu_level_completed";
    }
}

// A grid of the layout: no margin, its gaps the menu skin's spacing.
Ptr<CUIContainerGrid> ResultsLayoutGrid(int cellAlign, float spacing)
{
    Ptr<CUIContainerGrid> grid(new CUIContainerGrid(0.0f, cellAlign));
    grid->m_columnGap = spacing;
    grid->m_rowGap = spacing;
    return grid;
}

// Empty, of a fixed width; no height while empty when asked.
Ptr<CUIItem> ResultsSpacer(float fraction, bool noHeight)
{
    Ptr<CUIControlLabel> spacer(new CUIControlLabel(UniString(), String(), ResultsNoImage, ResultsWhite, String()));
    // The width follows the output height: at 1080 lines, 0.3 gives 324 pixels and 0.4 gives 432.
    spacer->m_fixedWidth = fraction * static_cast<float>(GRender.m_outputHeight);
    spacer->m_noHeightWhenEmpty = noHeight;
    return Ptr<CUIItem>(spacer);
}

// A list of the statistics: dot leaders, its captions within a width.
Ptr<CUIContainerGrid> ResultsStatisticsList()
{
    Ptr<CUIContainerGrid> list(new CUIContainerGrid(0.0f, ResultsListCellAlign));
    list->m_labelDots = true;
    list->m_maxLabelWidth = ResultsListLabelWidth;
    return list;
}

// A list in the skin's second font with a spacer that keeps its width.
Ptr<CUIContainerGrid> ResultsSpacedList(int cellAlign, float spacing, float spacerWidth, bool noHeight)
{
    Ptr<CUIContainerGrid> list = ResultsLayoutGrid(cellAlign, spacing);
    list->m_labelDots = true;
    list->m_labelSkinFont = true;
    list->AllowColumnExpand(0, false);
    // The spacer takes row 0, column 1, so the rows added to such a list start at row 1.
    list->Add(ResultsSpacer(spacerWidth, noHeight), 0, 1, UniString(), -1);
    return list;
}

} // namespace

CGameMenuLevelCompleted::CGameMenuLevelCompleted(int parameter)
    : CGameMenu(UniString(L" "), 2)
    , m_squirrelId(parameter)
{
    CGameMenuManager& manager = GGameMenuManager;
    if (parameter == BenchmarkView)
    {
        // This tests the parameter, since m_squirrelId may still be replaced below. The benchmark
        // mode is switched off as its results open; the restart button turns it on again.
        GSystem.BlockEvents(false);
        manager.m_benchmarkMode = false;
    }
    SetCaption(LocalisedText(ResultsCaptionKey(parameter)), 20);
    // The video options button stores its window's id here before leaving. The next window built
    // takes it over and resets it to 0, the mark for nothing stored, so the one after uses its own
    // parameter again.
    if (m_lastSquirrelId != 0)
    {
        m_squirrelId = m_lastSquirrelId;
        m_lastSquirrelId = 0;
    }
    m_vuriviruName = String("vx\\menu\\window_3x2") + manager.m_windowVuriviruSuffix;

    const float spacing = CUIForms::DefaultSpacing(m_skin);
    // Taken from m_squirrelId after the swap above, not from the parameter, so a window reopened
    // after the video options gets the layout, rows and buttons of the view that was left.
    const bool benchmark = m_squirrelId == BenchmarkView;
    const bool inGame = m_squirrelId == InGameView;
    m_grid = ResultsLayoutGrid(ResultsListCellAlign, spacing);
    m_grid->m_allowHorizontalScroll = false;
    Ptr<CUIContainerGrid> left;
    Ptr<CUIContainerGrid> right;
    Ptr<CUIContainerGrid> benchmarkList;
    // The benchmark has one list in row 1 across both columns; the other views have two lists side
    // by side in row 0. The pointers of the branch not taken stay empty.
    if (benchmark)
    {
        benchmarkList = ResultsSpacedList(ResultsListCellAlign, spacing, ResultsBenchmarkSpacerWidth, true);
        m_grid->Add(Ptr<CUIItem>(benchmarkList), 1, 0, 1, 2, UniString(), EUA_Center);
    }
    else
    {
        left = ResultsStatisticsList();
        right = ResultsStatisticsList();
        m_grid->Add(Ptr<CUIItem>(left), 0, 0, UniString(), EUA_Center);
        m_grid->Add(Ptr<CUIItem>(right), 0, 1, UniString(), EUA_Center);
    }
    // The totals go below the lists: row 2 for the benchmark, row 1 otherwise, across both
    // columns. A negative id gets alignment -1 and a spacer that keeps its height; 0 and above get
    // top alignment and a spacer with no height while empty.
    Ptr<CUIContainerGrid> totals = ResultsSpacedList(m_squirrelId < 0 ? -1 : ResultsListCellAlign, spacing,
                                                     ResultsTotalsSpacerWidth, m_squirrelId >= 0);
    m_grid->Add(Ptr<CUIItem>(totals), benchmark ? 2 : 1, 0, 1, 2, UniString(), ResultsTotalsAlign);
    if (benchmark || inGame)
    {
        m_menuParameter = 0;
        m_separatorGrows = false;
    }

    Ptr<CUIContainerOrder> buttons(new CUIContainerOrder(false, 0.0f, ResultsButtonRowCellAlign));
    buttons->m_columnGap = spacing;
    const bool survival = manager.IsSurvival();
    // Survival results ask for a profile save while the window is being built, before there is a
    // button that could restart the map or leave.
    if (survival)
        GSaveSystem.SaveRequest(eSaveDataProfile, true, false, String(), false, String(), String(),
                                Vec3(0.0f, 0.0f, 0.0f));
    if (!inGame)
        BuildButtons(buttons, survival);

    const float h = GFontRender.GetFontHeight(m_skin ? m_skin->m_font : String());
    m_iconSize = Vec2(2.0f * h, 2.0f * h);
    // This branch must match the one that made the lists: the pointers dereferenced here are set
    // only for their own view.
    if (benchmark)
        AddBenchmarkRows(*benchmarkList, *totals);
    else
        AddResultRows(*left, *right, *totals, survival);

    AddItemCustom(Ptr<CUIItem>(m_grid), -1, true, UniString());
    AddItemCustom(Ptr<CUIItem>(buttons), EUA_Center, false, UniString());
    manager.m_levelCompletedShown = true;

    if (inGame)
    {
        // This view has no row-by-row reveal: every label, and the icon where a row has one, is
        // made visible before Show, and no "start" event is posted.
        for (CItemToShow& row : m_items)
        {
            row.m_label->m_visible = true;
            if (row.m_icon)
                row.m_icon->m_visible = true;
        }
        Show();
        return;
    }
    // The other views open through this event. Until it arrives the window has no layout, which is
    // the case Destroy takes care of.
    GEventManager.DelayEventByTicks(0, String("start"), nullptr, static_cast<IEventListener*>(this));
}

CGameMenuLevelCompleted::~CGameMenuLevelCompleted() = default;

// A window closed before "start" was never laid out: its rows are not in
// its column yet, and would keep each other alive.
void CGameMenuLevelCompleted::Destroy()
{
    CUIWindow::Destroy();
    // Nothing more is done when the window was laid out, or when the base call did not leave it
    // destroyed.
    if (m_created || !CUIWindow::m_destroyed)
        return;
    // The base class is named because this class has an m_items of its own, the rows to reveal,
    // which hides the menu's items.
    for (auto& row : CGameMenu::m_items)
    {
        if (row.second.m_control)
            row.second.m_control->Destroy();
    }
}

void CGameMenuLevelCompleted::BuildButtons(Ptr<CUIContainerOrder> buttons, bool survival)
{
    // Each button reports to this window, and OnControlValueChanged tells them apart by pointer,
    // so a button made here must be kept in a member and compared there to have an effect.
    const auto make = [this](const char* key)
    {
        Ptr<CUIControlButton> button(
            new CUIControlButton(GUIMenuButtonCaptionMargin + LocalisedText(key) + GUIMenuButtonCaptionMargin, false));
        button->SetObserver(this);
        button->m_fixedSize = true;
        return button;
    };
    const auto add = [&buttons](const Ptr<CUIItem>& item) { buttons->Add(item, UniString(), -1, true); };
    const bool benchmark = m_squirrelId == BenchmarkView;
    m_buttonReturnToMain = make("UI_label_return_to_main");
    m_buttonRestart = make(benchmark ? "UI_label_restart_benchmark" : "UI_label_restart_level");
    // The benchmark's three buttons are usable from the start, unlike those of the other views,
    // and the early return keeps it clear of the difficulty list and the script look-up below.
    if (benchmark)
    {
        m_buttonVideoOptions = make("UI_menu_label_options_video");
        add(Ptr<CUIItem>(m_buttonRestart));
        add(Ptr<CUIItem>(m_buttonVideoOptions));
        add(Ptr<CUIItem>(m_buttonReturnToMain));
        return;
    }
    m_buttonReturnToMain->SetReadOnly(true);
    m_buttonRestart->SetReadOnly(true);
    add(Ptr<CUIItem>(m_buttonRestart));
    if (survival)
    {
        TUIValueCaptions entries;
        for (int level = 0; level < ResultsDifficulties; ++level)
            entries.PushBack(TPair<UniString, UniString>{UniString(CUniStringBuffer::FromInt(level)),
                                                         CGameMenuManager::DifficultyName(level)});
        // A difficulty beyond the list (hero) preselects the nearest entry.
        const int current = std::max(0, std::min(VGameDifficulty.GetInt(), ResultsDifficulties - 1));
        // The clamp turns a difficulty of 4 into 3 and one of -1 into 0, so the preselected value
        // is one that the list has.
        m_difficulty =
            Ptr<CUIControlComboBox>(new CUIControlComboBox(entries, UniString(CUniStringBuffer::FromInt(current))));
        m_difficulty->SetReadOnly(true);
        m_difficulty->SetObserver(this);
        add(Ptr<CUIItem>(m_difficulty));
        SetCaption(LocalisedText("UI_menu_survival_death"), 20);
    }
    else
    {
        const CScriptObject agent = CMoveAgent::GetScriptObject(m_squirrelId);
        // With an empty NextLevel there is nothing to continue to, so the button is not made and
        // its pointer stays null.
        if (!GameScriptObjects::ReadText(
                 GameScriptObjects::Slot(GameScriptObjects::Slot(agent, "qm_Template"), "NextLevel"))
                 .IsEmpty())
        {
            m_buttonContinue = make("UI_label_continue");
            m_buttonContinue->SetReadOnly(true);
        }
    }
    add(Ptr<CUIItem>(m_buttonReturnToMain));
    if (m_buttonContinue)
        add(Ptr<CUIItem>(m_buttonContinue));
}

void CGameMenuLevelCompleted::AddBenchmarkRows(CUIContainerGrid& list, CUIContainerGrid& totals)
{
    const CGameMenuManager& manager = GGameMenuManager;
    AddItemToShow(Ptr<CUIContainerGrid>(&list), 1, LocalisedText("UI_label_benchmark_fps_min"),
                  String("gui_icon_deaths"), ITEM_DECIMAL, manager.m_benchmarkFpsMin, 0.0f, false, true);
    AddItemToShow(Ptr<CUIContainerGrid>(&list), 2, LocalisedText("UI_label_benchmark_fps_max"),
                  String("gui_icon_total_points"), ITEM_DECIMAL, manager.m_benchmarkFpsMax, 0.0f, false, true);
    AddItemToShow(Ptr<CUIContainerGrid>(&totals), 1, LocalisedText("UI_label_benchmark_fps_avg"),
                  String("gui_icon_time"), ITEM_DECIMAL, manager.m_benchmarkFpsAvg, 0.0f, true, false);
}

void CGameMenuLevelCompleted::AddResultRows(CUIContainerGrid& left, CUIContainerGrid& right, CUIContainerGrid& totals,
                                            bool survival)
{
    const bool inGame = m_squirrelId == InGameView;
    const CScriptObject user = GameScriptObjects::User();
    const CScriptObject area = GameScriptObjects::WorldArea();
    // The in-game view has its statistics recalculated first; moved below the next call, this
    // could leave the rows with figures from before.
    if (inGame)
        GameScriptObjects::Call(user, "RecalculateLevelStats", true);
    const CScriptObject stats = GameScriptObjects::Call(area, "GetPlayerStatistics");
    const CScriptObject profile = GameScriptObjects::Profile();
    const float deaths =
        static_cast<float>(GameScriptObjects::ReadInt(GameScriptObjects::Call(profile, "GetPlaythroughtDeaths")));
    const float time = GameScriptObjects::ReadFloat(GameScriptObjects::Call(profile, "GetPlaythroughtLevelTotalTime"));
    // stat reads a slot of the statistics as a float, statInt reads one as an integer, and total
    // calls a method of the world area, so a name that suits one does not suit the others.
    const auto stat = [&stats](const char* name)
    { return GameScriptObjects::ReadFloat(GameScriptObjects::Slot(stats, name)); };
    const auto statInt = [&stats](const char* name)
    { return static_cast<float>(GameScriptObjects::ReadInt(GameScriptObjects::Slot(stats, name))); };
    const auto total = [&area](const char* method)
    { return GameScriptObjects::ReadFloat(GameScriptObjects::Call(area, method)); };

    // One line of the tables below: row is the place within list, and maxValue carries the whole
    // for ITEM_PERCENT and ITEM_FRACTION; the other types used here pass 0.
    struct SRow
    {
        CUIContainerGrid* list;
        int row;
        const char* caption;
        const char* icon;
        EItemToShow type;
        float value;
        float maxValue;
    };
    const auto add = [this](const SRow& r)
    {
        AddItemToShow(Ptr<CUIContainerGrid>(r.list), r.row, LocalisedText(r.caption), String(r.icon), r.type, r.value,
                      r.maxValue, false, false);
    };
    if (survival)
    {
        const CScriptObject controller =
            GameScriptObjects::Slot(GameScriptObjects::Call(user, "GetSurvivalController"), "qm_Template");
        // Both lists start at row 0, having no spacer, while the totals start at 1. The table's
        // order is the order of adding; the place on screen comes from list and row.
        const SRow rows[] = {
            {&right, 0, "survival_wave_completed", "hud_a_icon_06", ITEM_NUMBER,
             GameScriptObjects::ReadFloat(GameScriptObjects::Slot(controller, "CurrentWave")), 0.0f},
            {&left, 0, "UI_label_stats_time", "hud_a_icon_01", ITEM_TIME, time, 0.0f},
            {&right, 1, "UI_label_stats_enemies", "hud_a_icon_09", ITEM_NUMBER, statInt("Kills"), 0.0f},
            {&left, 1, "UI_label_stats_exp_bonus_actions", "hud_a_icon_14", ITEM_NUMBER, stat("XPBonusActions"), 0.0f},
            {&right, 2, "UI_label_stats_dmg_received", "hud_a_icon_12", ITEM_DECIMAL, statInt("DamageReceived"), 0.0f},
            {&left, 2, "UI_label_stats_dmg_done", "hud_a_icon_13", ITEM_DECIMAL, stat("DamageApplied"), 0.0f},
        };
        for (const SRow& r : rows)
            add(r);
        AddItemToShow(Ptr<CUIContainerGrid>(&totals), 1, LocalisedText("survival_total_score"), String("hud_a_icon_19"),
                      ITEM_INTEGER, GameScriptObjects::ReadFloat(GameScriptObjects::Slot(controller, "SurvivalPoints")),
                      0.0f, true, false);
        return;
    }
    // The slot holds a collection of the unlocked achievements, so their number is its size and
    // not a value to read.
    const float achievements = static_cast<float>(GameScriptObjects::Slot(stats, "AchievementsUnlocked").GetSize());
    // The area's totals serve as maxima: money of 50 out of 200 is passed as 50 and 200, not as a
    // ready percentage.
    const SRow rows[] = {
        {&right, 0, "UI_label_stats_money", "hud_a_icon_08", ITEM_PERCENT, stat("Money"), total("GetMoneyTotal")},
        {&left, 0, "UI_label_stats_time", "hud_a_icon_01", ITEM_TIME, time, 0.0f},
        {&right, 1, "UI_label_stats_power_points", "hud_a_icon_18", ITEM_FRACTION, stat("PowerPoints"),
         total("GetPowerPointsTotal")},
        {&left, 1, "UI_label_stats_deaths", "hud_a_icon_02", ITEM_NUMBER, deaths, 0.0f},
        {&right, 2, "UI_label_stats_exp", "hud_a_icon_04", ITEM_PERCENT, stat("XP"), total("GetExpTotal")},
        {&left, 2, "UI_label_stats_enemies", "hud_a_icon_09", ITEM_NUMBER, statInt("Kills"), 0.0f},
        {&right, 3, "UI_label_stats_achiev", "hud_a_icon_06", ITEM_NUMBER, achievements, 0.0f},
        {&left, 3, "UI_label_stats_exp_bonus_actions", "hud_a_icon_14", ITEM_NUMBER, stat("XPBonusActions"), 0.0f},
        {&right, 4, "UI_label_stats_secrets", "hud_a_icon_16", ITEM_FRACTION, statInt("Secrets"),
         static_cast<float>(GameScriptObjects::ReadInt(GameScriptObjects::Call(area, "GetSecretsTotal")))},
        {&left, 4, "UI_label_stats_exp_bonus", "hud_a_icon_15", ITEM_PERCENT, stat("XPBonus"),
         total("GetExpBonusTotal")},
        {&right, 5, "UI_label_stats_dmg_received", "hud_a_icon_12", ITEM_DECIMAL, statInt("DamageReceived"), 0.0f},
        {&left, 5, "UI_label_stats_dmg_done", "hud_a_icon_13", ITEM_DECIMAL, stat("DamageApplied"), 0.0f},
    };
    for (const SRow& r : rows)
        add(r);
    const float maximum = GameScriptObjects::ReadFloat(GameScriptObjects::Call(user, "GetLevelTotalPointsMax"));
    // A level with no points to earn gets no mission line, which also keeps a maximum of 0 out of
    // the fraction.
    if (maximum > 0.0f)
    {
        const float points =
            inGame ? 0.0f : GameScriptObjects::ReadFloat(GameScriptObjects::Call(user, "GetLevelTotalPoints"));
        AddItemToShow(Ptr<CUIContainerGrid>(&totals), 1, LocalisedText("UI_label_stats_mission_points"),
                      String("hud_a_icon_19"), ITEM_FRACTION, points, maximum, true, false);
    }
}

// --- The buttons ---

void CGameMenuLevelCompleted::OnControlValueChanged(Ptr<CUIControl> control)
{
    CGameMenu::OnControlValueChanged(control);
    CGameMenuManager& manager = GGameMenuManager;
    CUIControl* pressed = control.Get();
    // This also keeps the comparisons below right: buttons not built for this view are null, and a
    // null control would match the first of them.
    if (!pressed)
        return;
    if (pressed == m_buttonContinue.Get())
    {
        const int32_t count = static_cast<int32_t>(m_items.Count());
        // A press during the reveal finishes it rather than closing: with 12 rows and
        // m_revealIndex at 5, rows 5 to 11 are refreshed with 1.0 and the index becomes 12. A
        // negative index starts at row 0. The next press finds nothing left and goes on to close.
        if (m_revealIndex < count)
        {
            for (int32_t i = std::max(m_revealIndex, 0); i < count; ++i)
                m_items[static_cast<size_t>(i)].Refresh(1.0f, true);
            m_revealIndex = count;
            return;
        }
        // The window is locked first so that another press cannot send the script event again
        // while it closes.
        SetReadOnly(true);
        if (CMoveAgent::CanSendScriptEvents())
            CMoveAgent::ScriptEvent(m_squirrelId, GAMEPLAY).Argument("OnLevelStatisticsClosed");
        Leave();
    }
    else if (pressed == m_buttonReturnToMain.Get())
    {
        manager.Push(GMenuGameIdReturnToMainMenu, 1);
        Leave();
    }
    else if (pressed == m_buttonRestart.Get())
    {
        // The constructor switched the mode off, so it is set again before the restart is
        // requested; without this the restarted map would not count as a benchmark run.
        if (m_squirrelId == BenchmarkView)
            manager.m_benchmarkMode = true;
        // The list exists only for survival. The chosen level goes both to the script world and to
        // the variable that the list is preselected from, so the two agree after the restart.
        if (m_difficulty)
        {
            int32_t level = 0;
            m_difficulty->GetValueToInt(level, false);
            GameScriptObjects::Call(GameScriptObjects::World(), "SetDifficulty", level);
            VGameDifficulty.ForceSet(level);
        }
        manager.RequestRestartMap();
        manager.Clear(true);
        Leave();
    }
    else if (pressed == m_buttonVideoOptions.Get())
    {
        // Kept for the next results window, whose constructor takes it up; without it that window
        // would open the view of whatever parameter it is given.
        m_lastSquirrelId = m_squirrelId;
        manager.Push(GMenuGameIdOptionsVideo, 0);
        Leave();
    }
}
