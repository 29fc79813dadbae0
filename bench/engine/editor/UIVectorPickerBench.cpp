// A frame of a grid of 100 vector controls (Vec3, with Copy and Paste) and
// 50 full colour pickers (alpha and HDR), values unchanged, against the same
// frame's drawing done plainly (UIFrameReplay.h): every print, 2D batch and
// clip of one recorded frame issued again from a flat list, the edits'
// prints taking their texts from the bound values, read back every frame.
// Checked to leave the same fragments and vertices in the line renderer.
// And, for comparison, against the same grid of plain line edits, one per
// component and per channel, bound to the same values, checked to show the
// same texts: it draws only the edits. Both run interleaved
// (bench/support/PeerPair.h).

#include "bench/engine/editor/UIFrameReplay.h"
#include "bench/engine/editor/UIGridPairBench.h"
#include "bench/support/PeerPair.h"
#include "engine/editor/UIControlColorPicker.h"
#include "engine/editor/UIControlVector.h"
#include "engine/ui/UIControlLineEdit.h"
#include "engine/ui/UIFormsDrawing.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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
            for (int c = 0; c < 3; ++c)
                AddValue(&m_vectors[i].x + c, UIFrameReplay::SValueText::Float);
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
                AddValue(&picker->m_channels[c], UIFrameReplay::SValueText::UInt);
            AddValue(&picker->m_intensity, UIFrameReplay::SValueText::Float);
            AddValue(picker->m_uintValue, UIFrameReplay::SValueText::HtmlColour);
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
    void AddValue(const void* value, UIFrameReplay::SValueText::EKind kind)
    {
        m_values.push_back(UIFrameReplay::SValueText{value, kind});
    }

    // The subject's frame recorded, and each edit's print bound to the
    // edit's value: the print of its text inside its box.
    bool RecordReplay(std::string& why)
    {
        if (!m_replay.Record([this] { Subject(); }, why))
            return false;
        const auto& prints = m_replay.Prints();
        std::vector<bool> taken(prints.size(), false);
        for (size_t e = 0; e < m_subjectEdits.size(); ++e)
        {
            const CUIItem& edit = *m_subjectEdits[e];
            const Vec2 a = UIFormsDrawing::View(edit.m_renderPosition);
            const Vec2 b = UIFormsDrawing::View(edit.m_renderPosition + edit.m_renderSize);
            const std::string text = String::FromLocString(m_values[e].Text()).c_str();
            size_t p = 0;
            for (; p < prints.size(); ++p)
            {
                const Vec2 at = prints[p].m_position;
                if (!taken[p] && text == prints[p].m_text.c_str() && at.x >= std::min(a.x, b.x) &&
                    at.x <= std::max(a.x, b.x) && at.y >= std::min(a.y, b.y) && at.y <= std::max(a.y, b.y))
                    break;
            }
            if (p == prints.size())
            {
                why = "no print of edit " + std::to_string(e) + "'s text \"" + text + "\"";
                return false;
            }
            taken[p] = true;
            m_replay.BindPrint(p, &m_values[e]);
        }
        return true;
    }
    void Replay() { m_replay.Issue(); }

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
    // One per subject edit, in the same order.
    std::vector<UIFrameReplay::SValueText> m_values;
    UIFrameReplay::CReplay m_replay;
};

void BM_VectorsAndPickersFrame(benchmark::State& state)
{
    SVectorPickerBench bench;
    bench.Subject();
    std::string why;
    if (!PeerPair::SameResult(state, bench.RecordReplay(why), why))
        return;
    bench.Subject();
    const UIFrameReplay::SFragmentsAndVertices subject = UIFrameReplay::Output();
    bench.Replay();
    const UIFrameReplay::SFragmentsAndVertices peer = UIFrameReplay::Output();
    if (!PeerPair::SameResult(state, !subject.m_fragments.empty() && UIFrameReplay::Same(subject, peer, why), why))
        return;
    state.counters["fragments"] = double(subject.m_fragments.size());
    state.counters["prints"] = double(bench.m_replay.Prints().size());
    state.counters["batches"] = double(bench.m_replay.Batches());
    state.counters["clips"] = double(bench.m_replay.Clips());
    state.counters["vertices"] = double(subject.m_vertices.size());
    PeerPair::Run(
        state, [&] { bench.Subject(); }, [&] { bench.Replay(); }, 10);
}
BENCHMARK(BM_VectorsAndPickersFrame);

// The same frame against the grid of plain line edits.
void BM_VectorsAndPickersFrameAgainstLineEdits(benchmark::State& state)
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
BENCHMARK(BM_VectorsAndPickersFrameAgainstLineEdits);
} // namespace
