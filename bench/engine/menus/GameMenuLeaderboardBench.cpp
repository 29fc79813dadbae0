// The leaderboards window over a user service whose "Total Score" table
// holds 50 entries (the table's room). Rebuild: the window's rebuild of its
// 50 rows (200 labels: rank, avatar, name, score with their texts, padding
// and backgrounds) against a peer that empties a grid and adds the same 200
// labels to it directly; target ratio <= 1.5. Refresh: the once-a-second
// refresh with nothing changed (counter "labels_touched": the labels whose
// text, layout or image changed, expected 0) against a full rebuild. Both
// sides are first shown to give the same rows; interleaved.

#include "core/base/UniString.h"
#include "core/messaging/EventManager.h"
#include "engine/menus/GameMenuLeaderboard.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/render/Render.h"
#include "engine/ui/UIContainerGrid.h"
#include "engine/ui/UIControlComboBox.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIFormsManager.h"
#include "game/GlobalNames.h"
#include "platform/steam/UsersSteam.h"

#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
// Taken from the table's own capacity, so the fixture below fills it to the last slot; with four
// columns a row this gives the 200 cells compared.
constexpr int LeaderboardEntries = SBoardScores::MaxEntries;

// A service whose boards are all downloaded, without avatar images.
class CLeaderboardBenchUsers : public CUsersSteam
{
public:
    CLeaderboardBenchUsers()
    {
        // Board 0 has to be the one that GetScores("Total Score") finds, since the peer reads its
        // rows through that call.
        SBoardScores& table = m_boards[0];
        table.m_count = LeaderboardEntries;
        for (int i = 0; i < LeaderboardEntries; ++i)
        {
            CBoardEntry& entry = table.m_entries[i];
            entry.m_name = UniString::FromString(String::PrintfToString("Player number %d", i + 1));
            // Scores fall as ranks rise and no two are equal: rank 1 has 100000, rank 2 has 99903
            // and rank 50 has 95247.
            entry.m_score = 100000 - 97 * i;
            entry.m_rank = i + 1;
            entry.m_image.m_handle = 0;
        }
    }
    bool IsUsingExternalProfile(int) const override { return true; }
    // Equal to the name of entry 6 (rank 7), so exactly one row is coloured as the player's own.
    // The index is ignored, so the peer's -1 gives this name too.
    UniString GetUserName(int) const override { return UniString(L"Player number 7"); }
    int GetBoardState(const char*) override { return 0x0A; }
    // Null for every handle, so the peer's avatar labels are built without a texture and no image
    // loading enters the timing.
    CTextureRes* GetImage(int64_t) override { return nullptr; }
};

// The texts of a grid's cells, row by row.
std::wstring LeaderboardCellsOf(CUIContainerGrid& grid)
{
    // Cells are placed by their row and column, so the order in which the grid stores its children
    // does not matter. A place without a label stays an empty string.
    std::vector<std::wstring> cells(size_t(LeaderboardEntries) * 4);
    for (const auto& cell : grid.m_childExtraInfo)
    {
        auto* label = dynamic_cast<CUIControlLabel*>(cell.first.Get());
        // Row 2, column 3 lands at 2 * 4 + 3 = 11. A negative row wraps to a huge index, which the
        // bounds test below drops.
        const size_t at = size_t(cell.second.m_row) * 4 + size_t(cell.second.m_column);
        if (label && at < cells.size())
            cells[at] = label->GetAsString().c_str();
    }
    std::wstring joined;
    // The bar after each cell keeps the borders visible: "ab", "c" and "a", "bc" would otherwise
    // join to the same text.
    for (const std::wstring& text : cells)
        joined += text + L"|";
    return joined;
}

// The peer: the same 200 labels put into a grid directly.
void AddLeaderboardLabels(CUIContainerGrid& grid, IUsers& users, unsigned primaryRO)
{
    // The same grid is filled again on every call, so it is emptied first; otherwise each call
    // would add 200 labels to those of the last.
    grid.Clear(true);
    for (int column : {0, 1, 3})
        grid.AllowColumnExpand(column, false);
    const SBoardScores* table = users.GetScores("Total Score");
    const UniString own = users.GetUserName(-1);
    for (int i = 0; i < table->m_count; ++i)
    {
        const CBoardEntry& entry = table->m_entries[i];
        const Vec2 none(99999.0f, 99999.0f);
        // The order in this array is the column order: rank 0, avatar 1, name 2, score 3. The
        // inner loop uses the index as the grid column.
        Ptr<CUIControlLabel> labels[] = {
            Ptr<CUIControlLabel>(new CUIControlLabel(CGameMenuLeaderboard::RankText(entry.m_rank), String(), none,
                                                     0xFFFFFFFFu, String())),
            Ptr<CUIControlLabel>(new CUIControlLabel(users.GetImage(entry.m_image.m_handle), true, Vec2(1.0f, 1.0f))),
            Ptr<CUIControlLabel>(new CUIControlLabel(MakeAcceptableProfileName(entry.m_name, true), String(), none,
                                                     0xFFFFFFFFu, String())),
            Ptr<CUIControlLabel>(new CUIControlLabel(CGameMenuLeaderboard::ScoreText(entry.m_score), String(), none,
                                                     0xFFFFFFFFu, String())),
        };
        const unsigned colour = CGameMenuLeaderboard::RowColour(primaryRO, entry.m_name == own, i);
        for (int column = 0; column < 4; ++column)
        {
            labels[column]->SetMargin(1.0f);
            labels[column]->SetBackgroundColor(colour);
            grid.Add(Ptr<CUIItem>(labels[column]), i, column, UniString(), -1);
        }
    }
}

class CLeaderboardBench
{
public:
    CLeaderboardBench()
    {
        // Set before the forms manager starts and the window is built, so both work from the same
        // 1280 by 720 output.
        GRender.m_outputWidth = 1280;
        GRender.m_outputHeight = 720;
        GUIFormsManager.Init();
        // Installed before the window is made, so its constructor already runs with the bench's
        // users in place.
        GUsersService.Install(m_users);
        m_window = Ptr<CGameMenuLeaderboard>(new CGameMenuLeaderboard);
        m_grid = Ptr<CUIContainerGrid>(new CUIContainerGrid(0.0f, EUA_Top));
    }
    ~CLeaderboardBench()
    {
        // m_grid is released only after this body, when the forms manager is already shut down, so
        // its labels are cleared out here first.
        m_grid->Clear(true);
        m_window->m_animateClose = false;
        m_window->Destroy();
        CUIItem::PerformDestroy();
        m_window = Ptr<CGameMenuLeaderboard>();
        GEventManager.Clear();
        GUsersService.Uninstall(m_users);
        GUIFormsManager.Shutdown();
    }
    // Both calls go through the window's event handler, so its dispatch is part of the time: an
    // empty event name rebuilds, "external_profile_refresh" refreshes.
    void Rebuild() { m_window->ProcessEvent(String(), nullptr, 0, 0.0f); }
    void Refresh() { m_window->ProcessEvent(String("external_profile_refresh"), nullptr, 0, 0.0f); }
    void Peer() { AddLeaderboardLabels(*m_grid, m_users, m_window->GetSkinColor(GUIWindowColorPrimaryRO)); }

    // The labels whose text, layout or image changes in a refresh.
    int TouchedByRefresh()
    {
        struct SSeen
        {
            CUIControlLabel* label;
            int32_t version;
            CTextureRes* image;
        };
        std::vector<SSeen> seen;
        for (const auto& cell : m_window->m_entriesGrid->m_childExtraInfo)
        {
            if (auto* label = dynamic_cast<CUIControlLabel*>(cell.first.Get()))
                seen.push_back({label, label->m_version, label->m_images[0].m_texture});
        }
        Refresh();
        int touched = 0;
        // The texture is compared beside the version, so a swapped image counts even if the
        // version stays. A label with both changed counts once.
        for (const SSeen& label : seen)
            touched += label.label->m_version != label.version || label.label->m_images[0].m_texture != label.image;
        return touched;
    }

    CLeaderboardBenchUsers m_users;
    Ptr<CGameMenuLeaderboard> m_window;
    Ptr<CUIContainerGrid> m_grid;
};

void BM_LeaderboardRebuildAgainstLabelsIntoAGrid(benchmark::State& state)
{
    CLeaderboardBench bench;
    bench.Rebuild();
    bench.Peer();
    // An empty grid also joins to 200 bars, so the entry count is checked beside the texts.
    // Colours, margins and images are not compared. A mismatch returns before anything is timed.
    if (!PeerPair::SameResult(state,
                              bench.m_window->m_entries.Count() == uint32_t(LeaderboardEntries) &&
                                  LeaderboardCellsOf(*bench.m_window->m_entriesGrid) ==
                                      LeaderboardCellsOf(*bench.m_grid),
                              "the 50 rows' texts"))
        return;
    PeerPair::Run(
        state, [&] { bench.Rebuild(); }, [&] { bench.Peer(); }, 20);
}
BENCHMARK(BM_LeaderboardRebuildAgainstLabelsIntoAGrid)->Unit(benchmark::kMicrosecond)->Iterations(20);

void BM_LeaderboardRefreshAgainstARebuild(benchmark::State& state)
{
    CLeaderboardBench bench;
    // The rows must be there before the refresh is watched: with an empty grid the count would be
    // 0 and prove nothing.
    bench.Rebuild();
    const int touched = bench.TouchedByRefresh();
    state.counters["labels_touched"] = touched;
    if (!PeerPair::SameResult(state, touched == 0, "a refresh with nothing changed touched labels"))
        return;
    // Here the rebuild is the second side, the one measured against, so a ratio below 1 means that
    // refreshing is cheaper than rebuilding.
    PeerPair::Run(
        state, [&] { bench.Refresh(); }, [&] { bench.Rebuild(); }, 20);
}
BENCHMARK(BM_LeaderboardRefreshAgainstARebuild)->Unit(benchmark::kMicrosecond)->Iterations(20);
} // namespace
