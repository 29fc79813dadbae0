// The objectives page built (and torn down) for an area of 32 main
// objectives with 4 subobjectives each (subject) against a plain loop making
// the same script reads (the area, its template, each objective's Status,
// Title, Description, OrderId and SubObjectives), the same localisation
// look-ups and the same SplitToLines calls (peer); target ratio <= 1.5, the
// page's own work (its sort, rows and controls) over what it has to read.
// Both sides first give the same wrapped texts. The font has 20-pixel
// lines, its letters 10 pixels wide.

#include "bench/squirrel/host/BenchScriptHost.h"
#include "core/files/FileSystem.h"
#include "core/localisation/LocStringTable.h"
#include "core/messaging/EventManager.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/menus/GameMenuObjectives.h"
#include "engine/menus/GameScriptObjects.h"
#include "engine/render/Render.h"
#include "engine/ui/SplitToLines.h"
#include "engine/ui/UIContainerGrid.h"
#include "engine/ui/UIControlLabel.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/visibility/FontRender.h"
#include "squirrel/host/ScriptStrings.h"
#include "tests/support/TestFont.h"

#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
namespace Objects = GameScriptObjects;

const String BenchFont("vx_20");

// 32 main objectives of every status, 4 subobjectives each; the keys have
// no texts, so each shows the table's mark for a missing key.
const char* const AreaScript = R"(
    local statuses = ["Available", "Completed", "Failed", "Other"];
    local main = {};
    for (local i = 0; i < 32; ++i)
    {
        local subs = [];
        for (local j = 0; j < 4; ++j)
            subs.push({ Status = statuses[(i + j) % 4], Title = "sub_title_" + i + "_" + j,
                        Description = "sub_description_" + i + "_" + j, OrderId = j, SubObjectives = [] });
        main["objective" + i] <- { Status = statuses[i % 4], Title = "objective_title_" + i,
                                   Description = "objective_description_" + i, OrderId = i, SubObjectives = subs };
    }
    ::benchArea <- { qm_Template = { MissionObjectives = main, Hints = [] } };
    ::q_World <- { function GetArea() { return ::benchArea; } };
)";

// One objective as the page reads it, then its subobjectives; the lines go
// to texts when there is one. A level steps in by the font height and the
// spacing after the first.
void ReadObjective(const CScriptObject& objective, int level, float height, std::vector<std::wstring>* texts)
{
    const float indent = level > 0 ? static_cast<float>(level) * 20.0f + static_cast<float>(level - 1) * 4.0f : 0.0f;
    const float width = 0.9f * height - indent;
    const String status = Objects::ReadText(Objects::Slot(objective, GSQStr_Status));
    benchmark::DoNotOptimize(Objects::ReadInt(Objects::Slot(objective, "OrderId")));
    TDynArray<UniString> lines;
    SplitToLines(CLocStringId(Objects::ReadText(Objects::Slot(objective, GSQStr_Title))).Convert(), width, BenchFont,
                 lines);
    for (const UniString& line : lines)
        if (texts)
            texts->push_back(line.c_str());
    if (status == String("Available"))
    {
        lines.Clear();
        SplitToLines(CLocStringId(Objects::ReadText(Objects::Slot(objective, GSQStr_Description))).Convert(), width,
                     BenchFont, lines);
        for (const UniString& line : lines)
            if (texts)
                texts->push_back(line.c_str());
    }
    CScriptObjectIteration subs(Objects::Slot(objective, GSQStr_SubObjectives));
    while (subs.Next())
        ReadObjective(subs.m_value, level + 1, height, texts);
}

void PlainReads(std::vector<std::wstring>* texts)
{
    CScriptObjectIteration main(Objects::Slot(Objects::AreaTemplate(), GSQStr_MissionObjectives));
    while (main.Next())
        ReadObjective(main.m_value, 0, static_cast<float>(GRender.m_renderHeight), texts);
}

// The page's texts, with the one blank each line starts with taken off.
std::vector<std::wstring> PageTexts(CGameMenuObjectives& page)
{
    std::vector<std::wstring> texts;
    for (const auto& cell : page.m_list->m_childExtraInfo)
    {
        auto* row = dynamic_cast<CUIContainerGrid*>(cell.first.Get());
        if (!row)
            continue;
        for (const auto& item : row->m_childExtraInfo)
        {
            auto* label = dynamic_cast<CUIControlLabel*>(item.first.Get());
            if (!label || item.second.m_column != 2)
                continue;
            std::wstring text = label->GetAsString().c_str();
            for (size_t at = 0; at < text.size();)
            {
                const size_t end = std::min(text.find(L'\n', at), text.size());
                texts.push_back(text.substr(at + 1, end - at - 1));
                at = end + 1;
            }
        }
    }
    return texts;
}

class CObjectivesBench
{
public:
    CObjectivesBench()
    {
        BenchOpenScriptHostWithRootTable();
        GSquirrel.RunCode(AreaScript);
        GRender.m_windowWidth = GRender.m_renderWidth = GRender.m_outputWidth = 1280;
        GRender.m_windowHeight = GRender.m_renderHeight = GRender.m_outputHeight = 720;
        GUIFormsManager.Init();
        Ptr<CUIWindowSkin> skin(new CUIWindowSkin);
        skin->m_font = skin->m_font4 = BenchFont;
        skin->m_padding = 0.0f;
        skin->m_spacing = 4.0f;
        GGameMenuManager.m_skin = skin;
        GGameMenuManager.m_windowVuriviruReverseOnDestroy = false;
    }
    ~CObjectivesBench()
    {
        GGameMenuManager.m_skin = Ptr<CUIWindowSkin>();
        GEventManager.Clear();
        GUIFormsManager.Shutdown();
    }

    CTestFont m_font{"vx_20", 20, 10};

    static Ptr<CGameMenuObjectives> Build() { return Ptr<CGameMenuObjectives>(new CGameMenuObjectives); }
    static void Close(Ptr<CGameMenuObjectives>& page)
    {
        page->m_animateClose = false;
        page->Destroy();
        CUIItem::PerformDestroy();
        page = Ptr<CGameMenuObjectives>();
    }
};

// The same texts in any order: the page sorts, the peer reads in the
// table's order.
bool SameTexts(std::vector<std::wstring> a, std::vector<std::wstring> b)
{
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    return !a.empty() && a == b;
}

void BM_ObjectivesPageAgainstItsReadsAndSplits(benchmark::State& state)
{
    CObjectivesBench bench;
    Ptr<CGameMenuObjectives> page = CObjectivesBench::Build();
    std::vector<std::wstring> read;
    PlainReads(&read);
    const bool same = SameTexts(PageTexts(*page), read);
    CObjectivesBench::Close(page);
    if (!PeerPair::SameResult(state, same, "the wrapped titles and descriptions"))
        return;
    PeerPair::Run(
        state,
        [&]
        {
            Ptr<CGameMenuObjectives> built = CObjectivesBench::Build();
            CObjectivesBench::Close(built);
        },
        [&] { PlainReads(nullptr); }, 5);
}
BENCHMARK(BM_ObjectivesPageAgainstItsReadsAndSplits)->Unit(benchmark::kMicrosecond)->Iterations(20);
} // namespace
