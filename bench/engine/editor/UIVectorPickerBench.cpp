// A frame of a grid of 100 vector controls (Vec3, with Copy and Paste) and
// 50 full colour pickers (alpha and HDR), values unchanged, against the same
// grid of plain line edits, one per component and per channel, bound to the
// same values. Checked to show the same texts, then run interleaved
// (bench/support/PeerPair.h).

#include "bench/engine/editor/UIGridPairBench.h"
#include "bench/support/PeerPair.h"
#include "engine/editor/UIControlColorPicker.h"
#include "engine/editor/UIControlVector.h"
#include "engine/ui/UIControlLineEdit.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{
constexpr int Vectors = 100, Pickers = 50;
constexpr int PickerEdits = 9; // seven channels, the intensity and the html text

struct SVectorPickerBench : SGridPairBench
{
    SVectorPickerBench()
        : SGridPairBench(Vec2(1280.0f, 16000.0f))
    {
        m_vectors.resize(Vectors);
        int row = 0;
        for (int i = 0; i < Vectors; ++i, ++row)
        {
            m_vectors[i] = Vec3(float(i), -0.5f * float(i), 0.25f);
            Ptr<CUIControlVector> vector(new CUIControlVector(3, 6, false, -1, true, false, nullptr));
            vector->Bind(&m_vectors[i]);
            m_composites->Add(Ptr<CUIItem>(vector), row, 0, UniString(), -1);
            for (int c = 0; c < 3; ++c)
            {
                m_subjectEdits.push_back(vector->m_edits[uint32_t(c)].Get());
                AddPlain(row, c)->Bind(&m_vectors[i].x + c);
            }
        }
        for (int i = 0; i < Pickers; ++i, ++row)
        {
            Ptr<CUIControlColorPicker> picker(
                new CUIControlColorPicker(true, true, ColorHDR(0xFF000000u | unsigned(i * 0x030507), 1.5f)));
            m_composites->Add(Ptr<CUIItem>(picker), row, 0, UniString(), -1);
            for (int c = 0; c < 7; ++c)
            {
                m_subjectEdits.push_back(picker->m_rows[c]->m_lineEdit.Get());
                AddPlain(row, c)->Bind(&picker->m_channels[c]);
            }
            m_subjectEdits.push_back(picker->m_rows[CUIControlColorPicker::Intensity]->m_lineEdit.Get());
            AddPlain(row, 7)->Bind(&picker->m_intensity);
            m_subjectEdits.push_back(picker->m_html.Get());
            Ptr<CUIControlLineEdit> html(new CUIControlLineEdit(picker->m_html->GetAsString(), 8));
            m_plain->Add(Ptr<CUIItem>(html), row, PickerEdits - 1, UniString(), -1);
            m_plainEdits.push_back(html.Get());
        }
        LayOut();
    }
    ~SVectorPickerBench() { TearDown(); }

    Ptr<CUIControlLineEdit> AddPlain(int row, int column)
    {
        Ptr<CUIControlLineEdit> edit(new CUIControlLineEdit(CUIControl::VALUE_TYPE_FLOAT, 6, -1));
        m_plain->Add(Ptr<CUIItem>(edit), row, column, UniString(), -1);
        m_plainEdits.push_back(edit.Get());
        return edit;
    }
    static std::string Texts(const std::vector<CUIControl*>& edits)
    {
        std::string texts;
        for (CUIControl* edit : edits)
            texts += std::string(edit->GetAsSimpleString().c_str()) + " ";
        return texts;
    }

    std::vector<Vec3> m_vectors;
    std::vector<CUIControl*> m_subjectEdits;
    std::vector<CUIControl*> m_plainEdits;
};

void BM_VectorsAndPickersFrame(benchmark::State& state)
{
    SVectorPickerBench bench;
    bench.Subject();
    bench.Peer();
    const std::string subject = SVectorPickerBench::Texts(bench.m_subjectEdits);
    const std::string peer = SVectorPickerBench::Texts(bench.m_plainEdits);
    if (!PeerPair::SameResult(state, subject == peer && !subject.empty(), "the edits' texts"))
        return;
    PeerPair::Run(
        state, [&] { bench.Subject(); }, [&] { bench.Peer(); }, 10);
}
BENCHMARK(BM_VectorsAndPickersFrame);
} // namespace
