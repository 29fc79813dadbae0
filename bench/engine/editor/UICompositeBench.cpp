// The composite's frame: a grid of 200 line edits with slider bound to
// floats, values unchanged, drawn against the same grid holding a plain
// line edit and a plain slider per row bound to the same floats. Checked to
// add the same fragments, then run interleaved (bench/support/PeerPair.h).

#include "bench/engine/editor/UIGridPairBench.h"
#include "bench/engine/ui/UIBenchFrame.h"
#include "engine/editor/UIControlLineEditWithSlider.h"
#include "engine/ui/UIControlLineEdit.h"
#include "engine/ui/UIControlSlider.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr int Rows = 200;
constexpr float Minimum = 0.0f, Maximum = 10.0f;

struct SCompositeBench : SGridPairBench
{
    SCompositeBench()
        : SGridPairBench(Vec2(600.0f, 720.0f))
    {
        m_values.resize(Rows);
        for (int row = 0; row < Rows; ++row)
        {
            m_values[row] = Maximum * float(row) / Rows;
            Ptr<CUIControlLineEditWithSlider> composite(new CUIControlLineEditWithSlider(
                CUIControl::VALUE_TYPE_FLOAT, 0.0f, Minimum, Maximum, false, -1, -1, false));
            composite->Bind(&m_values[row]);
            m_composites->Add(Ptr<CUIItem>(composite), row, 0, UniString(), -1);

            Ptr<CUIControlLineEdit> edit(new CUIControlLineEdit(CUIControl::VALUE_TYPE_FLOAT, -1, -1));
            edit->m_min = Minimum;
            edit->m_max = Maximum;
            edit->Bind(&m_values[row]);
            Ptr<CUIControlSlider> slider(new CUIControlSlider(0.0f, Minimum, Maximum));
            slider->Bind(&m_values[row]);
            m_plain->Add(Ptr<CUIItem>(edit), row, 0, UniString(), -1);
            m_plain->Add(Ptr<CUIItem>(slider), row, 1, UniString(), 2048);
        }
        LayOut();
    }
    ~SCompositeBench() { TearDown(); }

    std::vector<float> m_values;
};

void BM_LineEditsWithSliderFrame(benchmark::State& state)
{
    SCompositeBench bench;
    UIBenchFrame::RunSameFragments(state, bench, 10);
}
BENCHMARK(BM_LineEditsWithSliderFrame);
} // namespace
