// A node's records, interleaved with plain peers:
// - Clip2D of a turned quad by a convex polygon of 3 to 8 sides (subject)
//   against a textbook Sutherland-Hodgman clipper over std::vector
//   (peer), both reusing their output; the subject must allocate nothing
//   once its output has its block;
// - the children's lookup of 1,024 children drawn at random among 1 to
//   1,000 children (subject) against std::lower_bound on a sorted vector of
//   the same ids and nodes (peer).
// Both sides first give the same polygons, vertex for vertex, or find the
// same children.
//
// GMallocTagged is wrapped (see CMakeLists.txt) to count the allocations of
// the Vuriviru memory group.

#include "engine/vuriviru/VuriviruClip.h"
#include "engine/vuriviru/VuriviruObject.h"

#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace
{
uint64_t GVuriviruAllocations = 0;
}

extern "C"
{
    void* __real_GMallocTagged(size_t size, uint8_t tag);

    void* __wrap_GMallocTagged(size_t size, uint8_t tag)
    {
        if (tag == MEMTAG_VURIVIRU)
            ++GVuriviruAllocations;
        return __real_GMallocTagged(size, tag);
    }
}

namespace
{
// --- Clipping ---

// The textbook clipper: the clip's edges forward for a counter-clockwise
// first turn, backward otherwise; points on an edge inside; the walk from
// the last vertex, crossings at s(prev) / den.
class CTextbookClipper
{
public:
    const std::vector<CVuriviruPoint>& Clip(const std::vector<CVuriviruPoint>& subject,
                                            const std::vector<CVuriviruPoint>& clip)
    {
        m_output = subject;
        const size_t n = clip.size();
        if (subject.empty() || n <= 2)
        {
            m_output.clear();
            return m_output;
        }
        const CVuriviruPoint& p0 = clip[0];
        const CVuriviruPoint& p1 = clip[1];
        const CVuriviruPoint& p2 = clip[2];
        const bool forward = (p1.x - p0.x) * (p2.y - p0.y) - (p1.y - p0.y) * (p2.x - p0.x) > 0.0f;
        for (size_t k = 0; k < n && !m_output.empty(); ++k)
        {
            const size_t i = forward ? k : n - 1 - k;
            const CVuriviruPoint& e = clip[i];
            const CVuriviruPoint& f = clip[forward ? (i + 1) % n : (i + n - 1) % n];
            m_input.swap(m_output);
            m_output.clear();
            const float dx = f.x - e.x;
            const float dy = f.y - e.y;
            const auto side = [&](const CVuriviruPoint& p) { return dx * (p.y - e.y) - dy * (p.x - e.x); };
            CVuriviruPoint prev = m_input.back();
            for (const CVuriviruPoint& cur : m_input)
            {
                const float sp = side(prev);
                const float sc = side(cur);
                if ((sc >= 0.0f && sp < 0.0f) || (sc < 0.0f && sp >= 0.0f))
                {
                    const float den = (cur.x - prev.x) * dy - (cur.y - prev.y) * dx;
                    if (den != 0.0f)
                    {
                        const float t = sp / den;
                        m_output.push_back(CVuriviruPoint{prev.x + t * (cur.x - prev.x), prev.y + t * (cur.y - prev.y),
                                                          prev.u + t * (cur.u - prev.u), prev.v + t * (cur.v - prev.v),
                                                          prev.mu + t * (cur.mu - prev.mu),
                                                          prev.mv + t * (cur.mv - prev.mv)});
                    }
                }
                if (sc >= 0.0f)
                    m_output.push_back(cur);
                prev = cur;
            }
        }
        return m_output;
    }

private:
    std::vector<CVuriviruPoint> m_input;
    std::vector<CVuriviruPoint> m_output;
};

bool SamePolygon(const TVuriviruPoints& a, const std::vector<CVuriviruPoint>& b)
{
    if (a.Count() != b.size())
        return false;
    for (uint32_t i = 0; i < a.Count(); ++i)
    {
        const CVuriviruPoint& p = a[i];
        const CVuriviruPoint& q = b[i];
        if (p.x != q.x || p.y != q.y || p.u != q.u || p.v != q.v || p.mu != q.mu || p.mv != q.mv)
            return false;
    }
    return true;
}

void BM_Clip2DQuad(benchmark::State& state)
{
    const int sides = int(state.range(0));
    TVuriviruPoints subject;
    std::vector<CVuriviruPoint> plainSubject;
    for (int k = 0; k < 4; ++k)
    {
        const float angle = 0.3f + 1.5707963f * float(k);
        const CVuriviruPoint corner{
            100.0f * std::cos(angle), 100.0f * std::sin(angle), float(k & 1), float(k >> 1), 0.25f * float(k), 0.5f};
        subject.PushBack(corner);
        plainSubject.push_back(corner);
    }
    // A regular polygon off the quad's centre, so that it cuts the quad.
    TVuriviruPoints clip;
    std::vector<CVuriviruPoint> plainClip;
    for (int k = 0; k < sides; ++k)
    {
        const float angle = 6.2831853f * float(k) / float(sides);
        const CVuriviruPoint corner{30.0f + 100.0f * std::cos(angle), 10.0f + 90.0f * std::sin(angle)};
        clip.PushBack(corner);
        plainClip.push_back(corner);
    }
    TVuriviruPoints output;
    CTextbookClipper textbook;
    Clip2D(subject, clip, output);
    if (!PeerPair::SameResult(state, output.Count() >= 3 && SamePolygon(output, textbook.Clip(plainSubject, plainClip)),
                              "the clipped polygon"))
        return;
    const uint64_t allocations = GVuriviruAllocations;
    Clip2D(subject, clip, output);
    if (!PeerPair::SameResult(state, GVuriviruAllocations == allocations, "no allocation once the output has room"))
        return;
    PeerPair::Run(
        state,
        [&]
        {
            Clip2D(subject, clip, output);
            benchmark::DoNotOptimize(output.Data());
        },
        [&] { benchmark::DoNotOptimize(textbook.Clip(plainSubject, plainClip).data()); }, 64);
    state.counters["allocations"] = double(GVuriviruAllocations - allocations);
}
BENCHMARK(BM_Clip2DQuad)->DenseRange(3, 8)->Unit(benchmark::kMicrosecond);

// --- The children's lookup ---

void BM_ChildLookup(benchmark::State& state)
{
    const int count = int(state.range(0));
    std::vector<CVuriviruObjectPtr> nodes;
    CVuriviruObject::TChildren children;
    std::vector<std::pair<int32_t, CVuriviruObject*>> sorted;
    for (int i = 0; i < count; ++i)
    {
        nodes.push_back(CVuriviruObjectPtr(new CVuriviruObject()));
        const int32_t id = 3 * i + 1;
        children[id] = nodes.back();
        sorted.emplace_back(id, nodes.back().Get());
    }
    // 1,024 ids drawn at random, so that neither side's branches learn the
    // sequence of a small tree.
    std::vector<int32_t> wanted;
    uint32_t seed = 12345u;
    for (int i = 0; i < 1024; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        wanted.push_back(3 * int32_t((seed >> 8) % uint32_t(count)) + 1);
    }

    const auto subject = [&]
    {
        uintptr_t sum = 0;
        for (const int32_t id : wanted)
            sum += reinterpret_cast<uintptr_t>(children[id].Get());
        return sum;
    };
    const auto peer = [&]
    {
        uintptr_t sum = 0;
        for (const int32_t id : wanted)
        {
            const auto found = std::lower_bound(sorted.begin(), sorted.end(), id,
                                                [](const auto& pair, int32_t key) { return pair.first < key; });
            sum += reinterpret_cast<uintptr_t>(found->second);
        }
        return sum;
    };
    if (!PeerPair::SameResult(state, subject() == peer() && children.Count() == uint32_t(count), "the children found"))
        return;
    PeerPair::Run(
        state, [&] { benchmark::DoNotOptimize(subject()); }, [&] { benchmark::DoNotOptimize(peer()); }, 4);
    for (CVuriviruObjectPtr& node : nodes)
        node->Destroy();
}
BENCHMARK(BM_ChildLookup)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
} // namespace
