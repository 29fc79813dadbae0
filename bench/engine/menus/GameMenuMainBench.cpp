// The title menu built and torn down (subject) against its eight rows put
// into an order container directly (peer): seven menu buttons and the
// spacer, then the container destroyed. Both sides read the buttons'
// captions from the localisation table, loaded with the menu's keys and
// English texts, which shows them upper-cased as the English font setting
// asks; so the ratio is the menu window's own cost. Both sides first give a
// column of the same eight rows, the captions expected; interleaved.

#include "core/files/FileSystem.h"
#include "core/localisation/LocStringParser.h"
#include "core/localisation/LocStringTable.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/render/Render.h"
#include "engine/save/SaveSystem.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIFormsManager.h"
#include "game/GlobalNames.h"

#include "bench/support/PeerPair.h"
#include "tests/core/localisation/LocFileBytes.h"

#include <benchmark/benchmark.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace
{
// The menu's rows: the localisation keys, their English texts, and the
// captions shown, upper-cased as the English user interface font shows them.
const char* const Keys[] = {"UI_menu_new_game", "UI_menu_resume_game", "UI_menu_load_game", "UI_menu_profile",
                            "UI_menu_options",  "UI_menu_extras",      "UI_menu_exit"};
const wchar_t* const Texts[] = {L"New game", L"Resume game", L"Load game", L"Profile", L"Options", L"Extras", L"Exit"};
const wchar_t* const Captions[] = {L"NEW GAME", L"RESUME GAME", L"LOAD GAME", L"PROFILE",
                                   L"OPTIONS",  L"EXTRAS",      L"EXIT"};

// The localisation table holds the menu's texts.
bool LoadMenuTexts()
{
    std::vector<std::pair<const char*, const wchar_t*>> texts = {
        {"UI_prefix_profile", L"Profile: "},
        {"UI_prefix_profile_local", L"Local profile: "},
        {"UI_letters_lowercase", L"abcdefghijklmnopqrstuvwxyz"},
        {"UI_letters_uppercase", L"ABCDEFGHIJKLMNOPQRSTUVWXYZ"}};
    for (size_t i = 0; i < std::size(Keys); ++i)
        texts.emplace_back(Keys[i], Texts[i]);
    const std::string bytes = LocFileBytes(texts);
    const String path = StringUniFilesDirectory + "benchmenu.uni";
    return GFileSystem.SetVirtualFile(path, bytes.data(), static_cast<uint32_t>(bytes.size())) &&
           GLocStringTable.ReadFile(String("benchmenu"));
}

// The column's rows in order: each button's caption, "-" for another row.
std::wstring RowsOf(CUIContainer* container)
{
    auto* column = dynamic_cast<CUIContainerOrder*>(container);
    if (!column)
        return std::wstring();
    std::vector<std::wstring> rows(column->m_childExtraInfo.Count(), L"?");
    for (const auto& cell : column->m_childExtraInfo)
    {
        auto* button = dynamic_cast<CUIControlButton*>(cell.first.Get());
        if (cell.second.m_row >= 0 && size_t(cell.second.m_row) < rows.size())
            rows[size_t(cell.second.m_row)] = button ? std::wstring(button->GetAsString().c_str()) : L"-";
    }
    std::wstring joined;
    for (const std::wstring& row : rows)
        joined += row + L"|";
    return joined;
}

void BM_MainMenuAgainstItsButtons(benchmark::State& state)
{
    GRender.m_outputWidth = 1280;
    GRender.m_outputHeight = 720;
    GUIFormsManager.Init();
    GSaveSystem.m_activeProfile = String("bench");
    if (!PeerPair::SameResult(state, LoadMenuTexts(), "the menu's texts loaded"))
        return;
    // Each side answers its column's rows when asked.
    auto subject = [](std::wstring* rows)
    {
        Ptr<CGameMenuMain> main(new CGameMenuMain);
        if (rows)
            *rows = RowsOf(main->m_container.Get());
        main->Destroy();
        CUIItem::PerformDestroy();
    };
    auto peer = [](std::wstring* rows)
    {
        Ptr<CUIContainerOrder> column(new CUIContainerOrder(true));
        int row = 0;
        for (const char* key : Keys)
        {
            if (row++ == 6)
                column->Add(Ptr<CUIItem>(new CUIControlLabel(UniString(), String(), Vec2(99999.0f, 99999.0f),
                                                             0xffffffffu, String())),
                            UniString(), -1, true);
            Ptr<CUIControlButton> button(new CUIControlButton(
                GUIMenuButtonCaptionMargin + GLocStringTable.GetString(String(key)) + GUIMenuButtonCaptionMargin,
                false));
            button->m_style = GUISkinStyleButtonMenu;
            button->m_minWidth = 6;
            column->Add(Ptr<CUIItem>(button), UniString(), -1, false);
        }
        if (rows)
            *rows = RowsOf(column.Get());
        column->Destroy();
    };
    std::wstring expected;
    for (size_t i = 0; i < std::size(Captions); ++i)
        expected += (i == 6 ? L"-|" : L"") +
                    std::wstring((GUIMenuButtonCaptionMargin + Captions[i] + GUIMenuButtonCaptionMargin).c_str()) +
                    L"|";
    std::wstring subjectRows;
    std::wstring peerRows;
    subject(&subjectRows);
    peer(&peerRows);
    if (!PeerPair::SameResult(state, subjectRows == expected && peerRows == expected, "the eight rows"))
        return;
    PeerPair::Run(
        state, [&] { subject(nullptr); }, [&] { peer(nullptr); }, 1000);
    GUIFormsManager.Shutdown();
}
BENCHMARK(BM_MainMenuAgainstItsButtons)->Unit(benchmark::kMicrosecond)->Iterations(10);
} // namespace
