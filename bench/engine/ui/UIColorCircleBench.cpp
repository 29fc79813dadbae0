// The colour wheel's frame, unchanged: its two vertex batches (372 triangle
// and 68 line vertices, made from the hue, saturation and lightness when
// they change) against copying the same vertices from a cached array into
// the same two batches. Checked first to write the same vertices, then run
// interleaved (bench/support/PeerPair.h).

#include "bench/engine/ui/UIBenchFrame.h"
#include "bench/support/PeerPair.h"
#include "engine/render/RenderList.h"
#include "engine/render/SortGroups.h"
#include "engine/ui/UIControlColorCircle.h"
#include "engine/ui/UIForms.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/visibility/LineRender.h"
#include "tests/support/TestFont.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr unsigned StreamVertices = 0x100000;
constexpr ESortGroup Group = SG_HUD3;
const Vec2 WheelAt(100.0f, 100.0f), WheelSize(200.0f, 200.0f);

using UIBenchFrame::Fragments;
using UIBenchFrame::NewFrame;

struct SColorCircleBench
{
    SColorCircleBench()
    {
        // A function-local static initialises once per process, so the line renderer is set up on
        // the first construction only, even though the benchmark library may enter the benchmark
        // function, and so build this struct, several times.
        static const bool started = (GLineRender.Init(StreamVertices), true);
        (void)started;
        GRender.m_outputWidth = 1280;
        GRender.m_outputHeight = 720;
        GUIFormsManager.Init();
        m_circle = new CUIControlColorCircle(0xFF3080C0u);
        // One real frame is drawn so that its two batches can be copied out. Both copies must be
        // taken before the next NewFrame, which empties the fragment list and restarts the stream
        // they are read from.
        Subject();
        m_triangles = Written(0);
        m_lines = Written(1);
    }
    ~SColorCircleBench()
    {
        m_circle->Destroy();
        GUIFormsManager.Shutdown();
    }

    void Subject()
    {
        NewFrame();
        m_circle->Render(WheelAt, WheelSize, nullptr);
    }
    void Peer()
    {
        NewFrame();
        Batch(m_triangles, PT_TRIANGLE_LIST);
        Batch(m_lines, PT_LINE_LIST);
    }
    // Takes the same Lock2D path as a drawn batch, with the vertex count taken from the cache. A
    // null lock leaves the batch out, and the fragment count checked before timing would then
    // differ from 2.
    static void Batch(const std::vector<UtilVertex>& cached, EPrimType type)
    {
        UtilVertex* out = GLineRender.Lock2D(static_cast<unsigned>(cached.size()), Group, type, nullptr);
        if (!out)
            return;
        std::memcpy(out, cached.data(), cached.size() * sizeof(UtilVertex));
        GLineRender.Unlock();
    }
    // The vertices of the frame's batch of that index.
    static std::vector<UtilVertex> Written(unsigned index)
    {
        const auto& fragments = GRender.GetCurrentRenderList().m_fragmentLists[0].m_fragments;
        // A frame with fewer batches gives an empty vector, which then fails the size checks
        // instead of reading past the list.
        if (index >= fragments.Count())
            return {};
        const SFragmentObject& fragment = fragments[index];
        // m_baseVertex counts vertices, not bytes, so the cast to UtilVertex comes before the
        // addition.
        const UtilVertex* v =
            reinterpret_cast<const UtilVertex*>(GLineRender.GetGeometry()->m_backData->Data()) + fragment.m_baseVertex;
        return std::vector<UtilVertex>(v, v + fragment.m_count);
    }
    static bool Same(const std::vector<UtilVertex>& a, const std::vector<UtilVertex>& b)
    {
        // Sizes are compared first, so memcmp never reads past the shorter array. The comparison
        // is bytewise: even a difference in the last bit of a float counts.
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(UtilVertex)) == 0;
    }

    // Declared first, so the font exists before the constructor body starts the forms manager, and
    // is destroyed after the other members.
    CTestFont m_testFont{"generic", 20, 10};
    Ptr<CUIControlColorCircle> m_circle;
    std::vector<UtilVertex> m_triangles, m_lines;
};

void BM_ColorCircleFrame(benchmark::State& state)
{
    SColorCircleBench bench;
    // The peer's frame has to replace the constructor's one here. Otherwise Written would read the
    // subject's own vertices again and the cache would be compared with its source.
    bench.Peer();
    const bool same = Fragments() == 2u && bench.m_triangles.size() == 372u && bench.m_lines.size() == 68u &&
                      SColorCircleBench::Same(SColorCircleBench::Written(0), bench.m_triangles) &&
                      SColorCircleBench::Same(SColorCircleBench::Written(1), bench.m_lines);
    if (!PeerPair::SameResult(state, same, "the two batches' vertices"))
        return;
    PeerPair::Run(
        state, [&] { bench.Subject(); }, [&] { bench.Peer(); }, 10);
}
BENCHMARK(BM_ColorCircleFrame);
} // namespace
