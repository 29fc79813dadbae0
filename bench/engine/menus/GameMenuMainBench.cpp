// The title menu built and torn down (subject) against its eight rows put
// into an order container directly (peer): seven menu buttons and the
// spacer, then the container destroyed. Both sides first give a column of
// eight rows; interleaved.

#include "engine/menus/GameMenuManager.h"
#include "engine/render/Render.h"
#include "engine/save/SaveSystem.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIFormsManager.h"
#include "game/GlobalNames.h"

#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

namespace
{
const wchar_t* const Captions[] = {L"New game", L"Resume game", L"Load game", L"Profile",
                                   L"Options",  L"Extras",      L"Exit"};

uint32_t ColumnRows(CUIWindow& window)
{
    auto* column = dynamic_cast<CUIContainerOrder*>(window.m_container.Get());
    return column ? column->m_childExtraInfo.Count() : 0;
}

void BM_MainMenuAgainstItsButtons(benchmark::State& state)
{
    GRender.m_outputWidth = 1280;
    GRender.m_outputHeight = 720;
    GUIFormsManager.Init();
    GSaveSystem.m_activeProfile = String("bench");
    uint32_t subjectRows = 0;
    uint32_t peerRows = 0;
    auto subject = [&]
    {
        Ptr<CGameMenuMain> main(new CGameMenuMain);
        subjectRows = ColumnRows(*main);
        main->Destroy();
    };
    auto peer = [&]
    {
        Ptr<CUIContainerOrder> column(new CUIContainerOrder(true));
        int row = 0;
        for (const wchar_t* caption : Captions)
        {
            if (row++ == 6)
                column->Add(Ptr<CUIItem>(new CUIControlLabel(UniString(), String(), Vec2(99999.0f, 99999.0f),
                                                             0xffffffffu, String())),
                            UniString(), -1, true);
            Ptr<CUIControlButton> button(new CUIControlButton(
                GUIMenuButtonCaptionMargin + UniString(caption) + GUIMenuButtonCaptionMargin, false));
            button->m_style = GUISkinStyleButtonMenu;
            button->m_minWidth = 6;
            column->Add(Ptr<CUIItem>(button), UniString(), -1, false);
        }
        peerRows = column->m_childExtraInfo.Count();
        column->Destroy();
    };
    subject();
    peer();
    CUIItem::PerformDestroy();
    if (!PeerPair::SameResult(state, subjectRows == 8 && peerRows == 8, "eight rows"))
        return;
    PeerPair::Run(
        state,
        [&]
        {
            subject();
            CUIItem::PerformDestroy();
        },
        peer, 1000);
    GUIFormsManager.Shutdown();
}
BENCHMARK(BM_MainMenuAgainstItsButtons)->Unit(benchmark::kMicrosecond)->Iterations(5);
} // namespace
