// The achievements page's list over 500 achievements of a scripted user
// (every fourth unlocked with a tier, the others with progress, a "%1"
// parameter in each description) against plain code making the same five
// script calls a row makes (IsAchievementUnlocked, GetAchievementPoints,
// GetAchievementTier, GetParameter and GetProgressDetails) through the same
// call objects on the same elements, and building the same controls: each
// row's icon, spacer, title, points, description (wrapped alike) and
// progress labels in its three order containers, and the separators. The
// ratio is the page's own work over what it reads and shows. Only the
// building is timed (the lists built, on both sides, are destroyed after
// the run). Both sides are first shown to reach every row; interleaved.

#include "core/files/FileSystem.h"
#include "core/localisation/LocStringParser.h"
#include "core/localisation/LocStringTable.h"
#include "core/messaging/EventManager.h"
#include "engine/menus/GameMenuAchievements.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/menus/GameMenuOptionsGraphics.h"
#include "engine/menus/GameScriptObjects.h"
#include "engine/render/Render.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/ui/UIWindowSkin.h"
#include "engine/vuriviru/VuriviruText.h"
#include "game/GlobalNames.h"
#include "squirrel/host/ScriptInterface.h"

#include "bench/squirrel/host/BenchScriptHost.h"
#include "bench/support/PeerPair.h"
#include "tests/core/localisation/LocFileBytes.h"
#include "tests/support/TestFont.h"

#include <benchmark/benchmark.h>

#include <cwchar>
#include <vector>

namespace
{
constexpr int Achievements = 500;

const char* const UserScript = R"(
    ::q_World <- { qm_User = {
        function GetAchievements() { return ::table; }
        function IsAchievementUnlocked(id) { return id in ::unlocked; }
        function GetAchievementPoints(id) { return id in ::unlocked ? "30" : "10,40"; }
        function GetAchievementTier(id) { return id in ::unlocked ? "tier_gold" : ""; }
    } };
    ::unlocked <- {};
    ::table <- [];
    for (local i = 0; i < 500; ++i)
    {
        local id = "ACH_" + i;
        if (i % 4 == 0)
            ::unlocked[id] <- true;
        ::table.append({ qm_Id = id, qm_Name = "name", qm_Description = "desc", qm_Texture = "ach_pic",
                         qm_ShowUnlockedDetails = true, m_progress = [i % 10, 10],
                         function GetParameter(index) { return "LOC:places"; }
                         function GetProgressDetails() { return m_progress; } });
    }
)";

// The localisation table holds the page's texts and formats.
bool LoadAchievementTexts()
{
    const std::string bytes = LocFileBytes({{"UI_menu_achievements", L"Achievements"},
                                            {"UI_label_back", L"Back"},
                                            {"ach_points", L"%i points"},
                                            {"ach_points_range", L"%i to %i points"},
                                            {"ach_points_without_tier", L"%ls"},
                                            {"ach_points_with_tier", L"%ls, %ls"},
                                            {"ach_progress", L"%i / %i"},
                                            {"tier_gold", L"Gold"},
                                            {"places", L"ten hidden places"},
                                            {"name", L"An achievement"},
                                            {"desc", L"Find %1 in the level, one after another."}});
    const String path = StringUniFilesDirectory + "benchachievements.uni";
    return GFileSystem.SetVirtualFile(path, bytes.data(), static_cast<uint32_t>(bytes.size())) &&
           GLocStringTable.ReadFile(String("benchachievements"));
}

Ptr<CUIControlLabel> PlainLabel(const UniString& text, const String& font)
{
    Ptr<CUIControlLabel> label(new CUIControlLabel(text, 0xFFFFFFFFu, 1, -1, true));
    label->SetFont(font);
    label->SetMargin(0.0f);
    return label;
}

Ptr<CUIControlLabel> PlainEmptyLabel()
{
    return Ptr<CUIControlLabel>(
        new CUIControlLabel(UniString(), String(), Vec2(99999.0f, 99999.0f), 0xFFFFFFFFu, String()));
}

// The peer: the five calls of each row and the row's controls, built into
// list; the calls answered.
int BuildTheRowsPlainly(CUIContainerOrder& list)
{
    using namespace GameScriptObjects;
    const CScriptObject user = User();
    const CScriptObject table = Call(user, "GetAchievements");
    const float height = float(GRender.m_outputHeight);
    const String font("vx_20"), small("vx_16");
    int answered = 0;
    for (int i = 0; i < int(table.GetSize()); ++i)
    {
        const CScriptObject achievement = table.GetSubElement(i);
        const String id = ReadText(Slot(achievement, "qm_Id"));
        const bool unlocked = ReadBool(Call(user, "IsAchievementUnlocked", id.c_str()));
        if (i > 0)
        {
            Ptr<CUIControlLabel> line = PlainEmptyLabel();
            line->m_style = GUISkinStyleWindowSeparator;
            list.Add(Ptr<CUIItem>(line), -1, -1, false);
        }
        Ptr<CUIContainerOrder> column(new CUIContainerOrder(true, 0.0f, -1));
        Ptr<CUIContainerOrder> title(new CUIContainerOrder(false, 0.0f, -1));
        title->Add(Ptr<CUIItem>(PlainLabel(GLocStringTable.GetString(ReadText(Slot(achievement, "qm_Name"))), font)),
                   -1, -1, true);
        column->Add(Ptr<CUIItem>(title), -1, -1, false);
        UniString description = GLocStringTable.GetString(ReadText(Slot(achievement, "qm_Description")));
        const CScriptObject parameter = Call(achievement, "GetParameter", 1);
        answered += !parameter.IsNull();
        description.Replace(UniString(L"%1"), GetLocString(UniString::FromString(ReadText(parameter))), 0);
        column->Add(Ptr<CUIItem>(PlainLabel(SplitToWidth(description, 0.85f * height, small), small)), -1, -1, false);
        const String points = ReadText(Call(user, "GetAchievementPoints", id.c_str()));
        answered += !points.IsEmpty();
        const String tier = ReadText(Call(user, "GetAchievementTier", id.c_str()));
        wchar_t text[64];
        std::swprintf(text, 64, L" %s points %ls", points.c_str(),
                      tier.IsEmpty() ? L"" : GLocStringTable.GetString(tier).c_str());
        title->Add(Ptr<CUIItem>(PlainLabel(UniString(text), small)), -1, -1, false);
        if (!unlocked)
        {
            const CScriptObject progress = Call(achievement, "GetProgressDetails");
            answered += !progress.IsNull();
            std::swprintf(text, 64, L"%d / %d", ReadInt(progress.GetSubElement(0)), ReadInt(progress.GetSubElement(1)));
            Ptr<CUIControlLabel> bar = PlainLabel(UniString(text), small);
            bar->m_fixedWidth = 0.4f * height;
            column->Add(Ptr<CUIItem>(bar), -1, -1, true);
        }
        Ptr<CUIContainerOrder> row(new CUIContainerOrder(false, 0.0f, -1));
        Ptr<CUIControlLabel> icon(new CUIControlLabel(UniString(), String("ach_pic"),
                                                      Vec2(0.1f * height, 0.1f * height), 0xFFFFFFFFu, String()));
        row->Add(Ptr<CUIItem>(icon), -1, -1, false);
        row->Add(Ptr<CUIItem>(PlainEmptyLabel()), -1, -1, false);
        row->Add(Ptr<CUIItem>(column), -1, -1, true);
        list.Add(Ptr<CUIItem>(row), -1, -1, false);
    }
    return answered;
}

void BM_AchievementsListAgainstItsControlsBuiltPlainly(benchmark::State& state)
{
    GRender.m_outputWidth = 1280;
    GRender.m_outputHeight = 720;
    GUIFormsManager.Init();
    BenchOpenScriptHostWithRootTable();
    GSquirrel.RunCode(UserScript);
    if (!PeerPair::SameResult(state, LoadAchievementTexts(), "the texts loaded"))
        return;
    // The skin's fonts, measured as the game's are.
    CTestFont font("vx_20", 20, 9);
    CTestFont small("vx_16", 16, 7);
    Ptr<CUIWindowSkin> skin(new CUIWindowSkin);
    skin->m_font = skin->m_font2 = String("vx_20");
    skin->m_font5 = skin->m_hintFont = String("vx_16");
    skin->CreateStyle(GUISkinStyleWindowSeparator, CUIWindowSkin::SKIN_STYLE_SINGLE);
    GGameMenuManager.m_skin = skin;
    {
        Ptr<CGameMenuAchievements> page(new CGameMenuAchievements());
        const auto build = [&]
        {
            page->m_list->Clear(true);
            page->ProcessEvent(String("start"), nullptr, 0, 0.0f);
            CUIItem::PerformDestroy();
        };
        build();
        // A row for each, a separator between each two, on both sides.
        Ptr<CUIContainerOrder> plain(new CUIContainerOrder(true, 0.0f, 1024));
        const bool same = page->m_list->m_childExtraInfo.Count() == uint32_t(2 * Achievements - 1) &&
                          BuildTheRowsPlainly(*plain) == Achievements + Achievements + Achievements * 3 / 4 &&
                          plain->m_childExtraInfo.Count() == page->m_list->m_childExtraInfo.Count();
        plain->Destroy();
        if (PeerPair::SameResult(state, same, "every row built and every call answered"))
        {
            // Only the building is timed: each build goes into a list of its
            // own, and the lists are destroyed after the run.
            std::vector<Ptr<CUIContainerOrder>> built;
            const Ptr<CUIContainerOrder> shown = page->m_list;
            const auto buildOnly = [&]
            {
                page->m_list = Ptr<CUIContainerOrder>(new CUIContainerOrder(true, 0.0f, 1024));
                built.push_back(page->m_list);
                page->ProcessEvent(String("start"), nullptr, 0, 0.0f);
            };
            const auto plainOnly = [&]
            {
                built.push_back(Ptr<CUIContainerOrder>(new CUIContainerOrder(true, 0.0f, 1024)));
                benchmark::DoNotOptimize(BuildTheRowsPlainly(*built.back()));
            };
            PeerPair::Run(state, buildOnly, plainOnly);
            page->m_list = shown;
            for (Ptr<CUIContainerOrder>& list : built)
                list->Destroy();
            CUIItem::PerformDestroy();
        }
        page->m_animateClose = false;
        page->Destroy();
        CUIItem::PerformDestroy();
    }
    GEventManager.Clear();
    GGameMenuManager.m_skin = Ptr<CUIWindowSkin>();
    GUIFormsManager.Shutdown();
}
BENCHMARK(BM_AchievementsListAgainstItsControlsBuiltPlainly)->Unit(benchmark::kMillisecond)->Iterations(10);
} // namespace
