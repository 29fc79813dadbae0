#pragma once
// What the UI drawing benches share: a new frame (the render list's first
// fragment list emptied and the line renderer's stream restarted), the
// count of the fragments a frame made, and a subject and its peer checked
// to make the same count, then timed.

#include "bench/support/PeerPair.h"
#include "engine/render/GeometryObject.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/visibility/LineRender.h"

#include <benchmark/benchmark.h>

#include <string>

namespace UIBenchFrame
{
inline void NewFrame()
{
    GRender.GetCurrentRenderList().m_fragmentLists[0].Reset();
    GLineRender.GetGeometry()->Restart();
}

inline unsigned Fragments() { return GRender.GetCurrentRenderList().m_fragmentLists[0].m_fragments.Count(); }

// One frame of each side, checked to add the same fragments (some), then
// both timed interleaved in blocks of the given repeats.
template <class TBench>
void RunSameFragments(benchmark::State& state, TBench& bench, int repeats)
{
    bench.Subject();
    const unsigned subject = Fragments();
    bench.Peer();
    const unsigned peer = Fragments();
    if (!PeerPair::SameResult(state, subject == peer && subject > 0u,
                              std::to_string(subject) + " fragments against " + std::to_string(peer)))
        return;
    PeerPair::Run(
        state, [&] { bench.Subject(); }, [&] { bench.Peer(); }, repeats);
}
} // namespace UIBenchFrame
