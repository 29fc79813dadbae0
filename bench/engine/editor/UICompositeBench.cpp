// The composite's frame: a grid of 200 line edits with slider bound to
// floats, values unchanged, drawn against the same grid holding a plain
// line edit and a plain slider per row bound to the same floats. Checked to
// add the same fragments, then run interleaved (bench/support/PeerPair.h).

#include "bench/engine/ui/UIBenchFrame.h"
#include "engine/editor/UIControlLineEditWithSlider.h"
#include "engine/render/Render.h"
#include "engine/ui/UIContainerGrid.h"
#include "engine/ui/UIControlLineEdit.h"
#include "engine/ui/UIControlSlider.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/visibility/LineRender.h"
#include "tests/support/TestFont.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
constexpr unsigned StreamVertices = 0x100000;
constexpr int Rows = 200;
constexpr float Minimum = 0.0f, Maximum = 10.0f;

struct SCompositeBench
{
    SCompositeBench()
    {
        static const bool started = (GLineRender.Init(StreamVertices), true);
        (void)started;
        GRender.m_outputWidth = 1280;
        GRender.m_outputHeight = 720;
        GUIFormsManager.Init();
        m_values.resize(Rows);
        m_composites = Ptr<CUIContainerGrid>(new CUIContainerGrid());
        m_plain = Ptr<CUIContainerGrid>(new CUIContainerGrid());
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
        for (CUIContainerGrid* grid : {m_composites.Get(), m_plain.Get()})
        {
            grid->PrecalculateSize();
            grid->Precalculate(m_area);
        }
    }
    ~SCompositeBench()
    {
        m_composites->Destroy();
        m_plain->Destroy();
        GUIFormsManager.Shutdown();
    }

    void Subject()
    {
        UIBenchFrame::NewFrame();
        m_composites->Render(Vec2(0.0f, 0.0f), m_area, nullptr);
    }
    void Peer()
    {
        UIBenchFrame::NewFrame();
        m_plain->Render(Vec2(0.0f, 0.0f), m_area, nullptr);
    }

    CTestFont m_testFont{"generic", 20, 10};
    std::vector<float> m_values;
    Ptr<CUIContainerGrid> m_composites;
    Ptr<CUIContainerGrid> m_plain;
    Vec2 m_area{600.0f, 720.0f};
};

void BM_LineEditsWithSliderFrame(benchmark::State& state)
{
    SCompositeBench bench;
    UIBenchFrame::RunSameFragments(state, bench, 10);
}
BENCHMARK(BM_LineEditsWithSliderFrame);
} // namespace
