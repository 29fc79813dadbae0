// The objectives page built (and torn down) for an area of 32 main
// objectives with 4 subobjectives each (subject) against plain code (peer)
// making the same script reads (the area, its template, each objective's
// Status, Title, Description, OrderId and SubObjectives), the same
// localisation look-ups and SplitToLines calls, and building and tearing
// down the same controls: the list, each row's grid with its spacer, check
// box and wrapped labels, the separators and the Back button's row. The
// ratio is the page's own work (its window, sort and objective records)
// over what it reads and shows. Both sides first give the same wrapped
// texts. The font has 20-pixel lines, its letters 10 pixels wide.

#include "bench/squirrel/host/BenchScriptHost.h"
#include "core/files/FileSystem.h"
#include "core/localisation/LocStringTable.h"
#include "core/messaging/EventManager.h"
#include "engine/menus/FormatLocalised.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/menus/GameMenuObjectives.h"
#include "engine/menus/GameScriptObjects.h"
#include "engine/render/Render.h"
#include "engine/ui/SplitToLines.h"
#include "engine/ui/UIContainerGrid.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIControlCheckBox.h"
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

Ptr<CUIControlLabel> PlainEmptyLabel()
{
    return Ptr<CUIControlLabel>(
        new CUIControlLabel(UniStringEmpty, StringEmpty, Vec2(99999.0f, 99999.0f), 0xFFFFFFFFu, StringEmpty));
}

// The label of the text wrapped to width, each line after a blank; its
// lines go to texts when there is one.
Ptr<CUIControlLabel> PlainWrapped(const UniString& text, float width, std::vector<std::wstring>* texts)
{
    TDynArray<UniString> lines;
    SplitToLines(text, width, BenchFont, lines);
    if (texts)
    {
        for (const UniString& line : lines)
            texts->push_back(line.c_str());
    }
    Ptr<CUIControlLabel> label(
        new CUIControlLabel(UniString(L" ") + UniString::Join(UniString(L"\n "), lines), 0xFFFFFFFFu, 1, -1, true));
    label->SetMargin(0.0f);
    return label;
}

// One objective as the page reads and shows it, then its subobjectives. A
// level steps in by the font height and the spacing after the first.
void PlainObjective(const CScriptObject& objective, int level, float height, CUIContainerOrder& list, int& rows,
                    std::vector<std::wstring>* texts)
{
    const float indent = level > 0 ? static_cast<float>(level) * 20.0f + static_cast<float>(level - 1) * 4.0f : 0.0f;
    const float width = 0.9f * height - indent;
    const String status = Objects::ReadText(Objects::Slot(objective, GSQStr_Status));
    benchmark::DoNotOptimize(Objects::ReadInt(Objects::Slot(objective, "OrderId")));
    if (rows++ > 0)
        list.Add(Ptr<CUIItem>(PlainEmptyLabel()), UniStringEmpty, -1, true);
    Ptr<CUIContainerGrid> row(new CUIContainerGrid(0.0f, -1));
    if (level > 0)
    {
        Ptr<CUIControlLabel> spacer = PlainEmptyLabel();
        spacer->m_fixedWidth = indent;
        row->Add(Ptr<CUIItem>(spacer), 0, 0, UniStringEmpty, -1);
        row->AllowColumnExpand(0, false);
    }
    Ptr<CUIControlCheckBox> check(new CUIControlCheckBox(status == String("Completed")));
    check->SetReadOnly(true);
    row->Add(Ptr<CUIItem>(check), 0, 1, UniStringEmpty, -1);
    row->Add(Ptr<CUIItem>(PlainWrapped(
                 CLocStringId(Objects::ReadText(Objects::Slot(objective, GSQStr_Title))).Convert(), width, texts)),
             0, 2, UniStringEmpty, EUA_Middle);
    if (status == String("Available"))
        row->Add(
            Ptr<CUIItem>(PlainWrapped(
                CLocStringId(Objects::ReadText(Objects::Slot(objective, GSQStr_Description))).Convert(), width, texts)),
            1, 2, UniStringEmpty, EUA_Middle);
    list.Add(Ptr<CUIItem>(row), UniStringEmpty, -1, true);
    CScriptObjectIteration subs(Objects::Slot(objective, GSQStr_SubObjectives));
    while (subs.Next())
        PlainObjective(subs.m_value, level + 1, height, list, rows, texts);
}

// The page's controls built by plain code from the same reads, then torn
// down.
void PlainBuild(std::vector<std::wstring>* texts)
{
    Ptr<CUIContainerOrder> list(new CUIContainerOrder(true, 0.0f, EUA_Top));
    int rows = 0;
    CScriptObjectIteration main(Objects::Slot(Objects::AreaTemplate(), GSQStr_MissionObjectives));
    while (main.Next())
        PlainObjective(main.m_value, 0, static_cast<float>(GRender.m_renderHeight), *list, rows, texts);
    Ptr<CUIContainerOrder> buttons(new CUIContainerOrder(false, 0.0f, EUA_Right));
    buttons->Add(Ptr<CUIItem>(new CUIControlButton(LocalisedText("UI_label_back"), false)), UniStringEmpty, -1, true);
    list->Destroy();
    buttons->Destroy();
    CUIItem::PerformDestroy();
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
        GRender.m_renderWidth = GRender.m_outputWidth = 1280;
        GRender.m_renderHeight = GRender.m_outputHeight = 720;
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

void BM_ObjectivesPageAgainstItsControlsBuiltPlainly(benchmark::State& state)
{
    CObjectivesBench bench;
    Ptr<CGameMenuObjectives> page = CObjectivesBench::Build();
    std::vector<std::wstring> read;
    PlainBuild(&read);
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
        [&] { PlainBuild(nullptr); }, 5);
}
BENCHMARK(BM_ObjectivesPageAgainstItsControlsBuiltPlainly)->Unit(benchmark::kMicrosecond)->Iterations(20);
} // namespace
