// The options page's button check: CGameMenuOptionsBase::CheckButtons
// (subject) over a page of 200 rows of mixed types (switches, stepped
// floats on sliders, integers, texts; instant and deferred) against a
// plain loop (peer) over the same controls and value texts that reads each
// control's text and compares it by the same rules (CompareValues,
// CVar::CompareDefault). Every row is clean and a third of them are off
// their defaults, so both scan every row. Both sides first give the same
// three answers (nothing pending, nothing changed, not all defaults);
// interleaved.

#include "engine/console/CVar.h"
#include "engine/menus/GameMenuOptionsBase.h"
#include "engine/render/Render.h"
#include "engine/ui/UIControl.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIFormsManager.h"

#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int Rows = 200;

// The variables of the page: four kinds in turn.
std::vector<std::unique_ptr<CVar>> MakeVars()
{
    std::vector<std::unique_ptr<CVar>> vars;
    for (int i = 0; i < Rows; ++i)
    {
        const String name = String::PrintfToString("bench_option_%d", i);
        switch (i % 4)
        {
            case 0:
                vars.emplace_back(new CVar(name, String("0"), 0, CVar::CVarInformation("switch", CVar::eTypeBool)));
                break;
            case 1:
                vars.emplace_back(new CVar(name, String("0.25"), 0,
                                           CVar::CVarInformation("volume", CVar::eTypeFloat, 0.0f, 1.0f, 0.01f)));
                break;
            case 2:
                vars.emplace_back(new CVar(name, String("7"), 0, CVar::CVarInformation("count", CVar::eTypeInt)));
                break;
            default:
                vars.emplace_back(new CVar(name, String("word"), 0, CVar::CVarInformation("text", CVar::eTypeText)));
                break;
        }
        if (i % 3 == 0)
            vars.back()->ForceSet(i % 4 == 0 ? String("1") : i % 4 == 1 ? String("0.5") : String("9"));
    }
    return vars;
}

class CBenchPage : public CGameMenuOptionsBase
{
public:
    explicit CBenchPage(const std::vector<std::unique_ptr<CVar>>& vars)
        : CGameMenuOptionsBase(UniString(L"Bench"))
    {
        int row = 0;
        for (const auto& var : vars)
            AddVar(*var, var->GetName(), false, row++ % 2 ? EVT_Deferred : EVT_Instant, 0, Ptr<CUIControl>(), -1,
                   false);
        Create();
    }
};

struct SRow
{
    const CVar* var;
    Ptr<CUIControl> control;
    String applied;
    String baseline;
};

struct SAnswer
{
    bool pending = false;
    bool changed = false;
    bool allDefault = true;
};

SAnswer PlainCheck(const std::vector<SRow>& rows)
{
    SAnswer answer;
    for (const SRow& row : rows)
    {
        const String value = row.var->GetValueFromControl(row.control);
        if (!answer.pending)
        {
            answer.pending = !CompareValues(row.var, value, row.applied);
            answer.changed = answer.changed || answer.pending || !CompareValues(row.var, value, row.baseline) ||
                             !CompareValues(row.var, row.baseline, row.applied);
        }
        answer.allDefault = answer.allDefault && row.var->CompareDefault(value);
    }
    return answer;
}

void BM_CheckButtonsAgainstAPlainLoop(benchmark::State& state)
{
    GRender.m_outputWidth = 1280;
    GRender.m_outputHeight = 720;
    GUIFormsManager.Init();
    {
        const std::vector<std::unique_ptr<CVar>> vars = MakeVars();
        Ptr<CBenchPage> page(new CBenchPage(vars));
        std::vector<SRow> rows;
        for (const auto& entry : page->m_vars)
            rows.push_back({entry.first, entry.second.control, entry.second.applied, entry.second.baseline});
        SAnswer plain;
        auto subject = [&] { page->CheckButtons(); };
        auto peer = [&] { plain = PlainCheck(rows); };
        subject();
        peer();
        const bool same = rows.size() == size_t(Rows) && !plain.pending && !plain.changed && !plain.allDefault &&
                          page->m_applyButton->m_readOnly == !plain.pending &&
                          page->m_okButton->m_readOnly == !plain.changed && !page->m_defaultButton->m_readOnly;
        if (PeerPair::SameResult(state, same, "the buttons' states"))
            PeerPair::Run(
                state, subject,
                [&]
                {
                    peer();
                    benchmark::DoNotOptimize(plain);
                },
                20);
        page->Destroy();
        CUIItem::PerformDestroy();
    }
    GUIFormsManager.Shutdown();
}
BENCHMARK(BM_CheckButtonsAgainstAPlainLoop)->Unit(benchmark::kMicrosecond)->Iterations(50);
} // namespace
