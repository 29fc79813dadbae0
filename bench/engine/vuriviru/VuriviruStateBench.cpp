// The accumulated state of a Vuriviru tree, interleaved with plain peers:
// - SetDelta of a 1,000-node tree whose nodes carry position, rotation and
//   alpha curves (subject) against a loop over an array of the same nodes
//   computing their positions, turns, alphas, sizes and polygons from curve
//   values sampled beforehand (peer), frame by frame over eight times;
// - Clip2D of a turned quad by a convex hexagon against a reference clipper
//   over plain arrays.
// Both sides first give the same positions and sizes, or the same polygon.

#include "engine/render/Render.h"
#include "engine/vuriviru/VuriviruClip.h"
#include "engine/vuriviru/VuriviruStandIn.h"

#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int TopChildren = 37;
constexpr int LeavesEach = 26; // 1 + 37 + 37 * 26 = 1,000 nodes
constexpr int Frames = 8;
constexpr float Width = 1280.0f;
constexpr float Height = 720.0f;

CVuriviruCurvePtr Curve(CVuriviruObject& node, CVuriviruCurvePtr& curve, Vec2 from, Vec2 to)
{
    node.CheckCurve(curve);
    curve->AddNode(from, false, -1.0f);
    curve->AddNode(to, false, -1.0f);
    return curve;
}

void Decorate(CVuriviruObject& node, float seed)
{
    const float s = 0.01f * seed;
    Curve(node, node.position, Vec2(0.4f + s, 0.5f), Vec2(0.6f, 0.5f - s));
    Curve(node, node.rotation, Vec2(0.0f, 0.0f), Vec2(1.0f, 0.01f * s));
    Curve(node, node.alpha, Vec2(0.0f, 1.0f), Vec2(1.0f, 0.5f + s));
    node.base_size = Vec2(0.9f, 0.8f);
}

// A node of the peer: its parent's index (-1 for the root), its size
// factor, its curve values per frame, and what the frame gives it.
struct SPlainNode
{
    int m_parent;
    Vec2 m_baseSize;
    Vec2 m_point[Frames];
    float m_turns[Frames];
    float m_alphaCurve[Frames];
    Vec2 m_position, m_size;
    float m_rotation, m_sin, m_cos, m_alpha;
    CVuriviruPoint m_points[4];
};

struct SStateBench
{
    CVuriviruObjectPtr m_root;
    CVuriviruObject::CAbsoluteInfo m_rootState;
    std::vector<CVuriviruObject*> m_nodes; // parents before children
    std::vector<SPlainNode> m_plain;
    float m_times[Frames];

    SStateBench()
    {
        GRender.m_renderWidth = static_cast<uint32_t>(Width);
        GRender.m_renderHeight = static_cast<uint32_t>(Height);
        GVuriviruManager.Tick();
        GVuriviruManager.SetViewportState(m_rootState);
        m_root = new CVuriviruObject(String("root"));
        Decorate(*m_root, 0.0f);
        for (int i = 0; i < TopChildren; ++i)
        {
            const CVuriviruObjectPtr child = m_root->CreateItem(String::PrintfToString("child%d", i));
            Decorate(*child, float(i));
            for (int j = 0; j < LeavesEach; ++j)
                Decorate(*child->CreateItem(String::PrintfToString("leaf%d", j)), float(j));
        }
        Collect(m_root.Get(), -1);
        for (int f = 0; f < Frames; ++f)
            m_times[f] = 10.0f * float(f) / float(Frames);
        // The curves as the subject samples them: progress is time over the
        // length, each level's time local to its parent's start (0 here).
        for (size_t i = 0; i < m_nodes.size(); ++i)
            for (int f = 0; f < Frames; ++f)
            {
                CVuriviruObject& node = *m_nodes[i];
                const float p = m_times[f] / node.GetDeltaLength();
                SPlainNode& plain = m_plain[i];
                plain.m_point[f] = node.position->GetValue(p, Vec2(1.0f, GVuriviruManager.m_aspectRatio));
                plain.m_turns[f] = node.rotation->GetValue(p, Vec2::ONE).y;
                plain.m_alphaCurve[f] = node.alpha->GetValue(p, Vec2::ONE).y;
            }
    }
    ~SStateBench()
    {
        m_root->Destroy();
        m_rootState.Destroy();
        GVuriviruManager.Shutdown();
    }

    void Collect(CVuriviruObject* node, int parent)
    {
        const int index = int(m_nodes.size());
        m_nodes.push_back(node);
        m_plain.push_back(SPlainNode{parent, node->base_size, {}, {}, {}, {}, {}, 0, 0, 1, 1, {}});
        for (const auto& child : node->m_children)
            Collect(child.second.Get(), index);
    }

    void Subject(int frame) { m_root->SetDelta(false, m_times[frame], m_rootState, CVuriviruAtlasPtr()); }

    void Peer(int frame)
    {
        for (SPlainNode& node : m_plain)
        {
            const bool root = node.m_parent < 0;
            const SPlainNode* parent = root ? nullptr : &m_plain[size_t(node.m_parent)];
            const Vec2 parentPosition = root ? m_rootState.m_position : parent->m_position;
            const Vec2 parentSize = root ? m_rootState.m_size : parent->m_size;
            const float parentRotation = root ? 0.0f : parent->m_rotation;
            const float parentSin = root ? 0.0f : parent->m_sin;
            const float parentCos = root ? 1.0f : parent->m_cos;
            const float parentAlpha = root ? 1.0f : parent->m_alpha;
            const float dx = (node.m_point[frame].x - 0.5f) * parentSize.x;
            const float dy = (node.m_point[frame].y - 0.5f) * parentSize.y;
            node.m_position = Vec2(parentPosition.x + dx * parentCos - dy * parentSin,
                                   parentPosition.y + dx * parentSin + dy * parentCos);
            node.m_rotation = parentRotation + node.m_turns[frame] * 6.28319f;
            node.m_sin = std::sin(node.m_rotation);
            node.m_cos = std::cos(node.m_rotation);
            const float a = node.m_alphaCurve[frame];
            node.m_alpha = (a < 0.0f ? 0.0f : (a <= 1.0f ? a : 1.0f)) * parentAlpha;
            node.m_size = Vec2(node.m_baseSize.x * parentSize.x, node.m_baseSize.y * parentSize.y);
            const float hw = 0.5f * node.m_size.x;
            const float hh = 0.5f * node.m_size.y;
            const float corners[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
            const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
            for (int k = 0; k < 4; ++k)
                node.m_points[k] =
                    CVuriviruPoint{corners[k][0] * node.m_cos - corners[k][1] * node.m_sin + node.m_position.x,
                                   corners[k][0] * node.m_sin + corners[k][1] * node.m_cos + node.m_position.y,
                                   uv[k][0],
                                   uv[k][1],
                                   0.0f,
                                   0.0f};
        }
    }

    bool Same(int frame)
    {
        Subject(frame);
        Peer(frame);
        const auto close = [](float a, float b) { return std::fabs(a - b) <= 1e-2f + 1e-4f * std::fabs(b); };
        for (size_t i = 0; i < m_nodes.size(); ++i)
        {
            const CVuriviruObject::CAbsoluteInfo& state = m_nodes[i]->m_absolute;
            const SPlainNode& plain = m_plain[i];
            if (!close(state.m_position.x, plain.m_position.x) || !close(state.m_position.y, plain.m_position.y) ||
                !close(state.m_size.x, plain.m_size.x) || !close(state.m_size.y, plain.m_size.y) ||
                !close(state.m_alpha, plain.m_alpha) || state.m_points.Count() != 4 ||
                !close(state.m_points[2].x, plain.m_points[2].x))
                return false;
        }
        return true;
    }
};

void BM_StateSteps(benchmark::State& state)
{
    SStateBench bench;
    for (int f = 0; f < Frames; ++f)
        if (!PeerPair::SameResult(state, bench.Same(f), "positions, sizes or alphas at a frame"))
            return;
    int subjectFrame = 0;
    int peerFrame = 0;
    PeerPair::Run(
        state,
        [&]
        {
            bench.Subject(subjectFrame);
            subjectFrame = (subjectFrame + 1) % Frames;
        },
        [&]
        {
            bench.Peer(peerFrame);
            benchmark::DoNotOptimize(bench.m_plain.data());
            peerFrame = (peerFrame + 1) % Frames;
        });
}
BENCHMARK(BM_StateSteps)->Unit(benchmark::kMicrosecond);

// The reference: Sutherland-Hodgman over fixed arrays, the clip taken
// counter-clockwise (positive area).
constexpr int MaxPoints = 32;

int ReferenceClip(const CVuriviruPoint* subject, int count, const CVuriviruPoint* clip, int edges, CVuriviruPoint* out)
{
    CVuriviruPoint a[MaxPoints];
    CVuriviruPoint b[MaxPoints];
    for (int i = 0; i < count; ++i)
        a[i] = subject[i];
    int n = count;
    for (int e = 0; e < edges && n > 0; ++e)
    {
        const CVuriviruPoint& p0 = clip[e];
        const CVuriviruPoint& p1 = clip[(e + 1) % edges];
        int m = 0;
        for (int i = 0; i < n; ++i)
        {
            const CVuriviruPoint& p = a[i];
            const CVuriviruPoint& q = a[(i + 1) % n];
            const float sp = (p1.x - p0.x) * (p.y - p0.y) - (p1.y - p0.y) * (p.x - p0.x);
            const float sq = (p1.x - p0.x) * (q.y - p0.y) - (p1.y - p0.y) * (q.x - p0.x);
            if (sp >= 0.0f)
                b[m++] = p;
            if ((sp > 0.0f && sq < 0.0f) || (sp < 0.0f && sq > 0.0f))
            {
                const float t = sp / (sp - sq);
                b[m++] = CVuriviruPoint{p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t,    p.u + (q.u - p.u) * t,
                                        p.v + (q.v - p.v) * t, p.mu + (q.mu - p.mu) * t, p.mv + (q.mv - p.mv) * t};
            }
        }
        for (int i = 0; i < m; ++i)
            a[i] = b[i];
        n = m;
    }
    for (int i = 0; i < n; ++i)
        out[i] = a[i];
    return n;
}

void BM_Clip2D(benchmark::State& state)
{
    TVuriviruPoints subject;
    TVuriviruPoints clip;
    const float turn = 0.3f;
    for (int k = 0; k < 4; ++k)
    {
        const float angle = turn + 1.5707963f * float(k);
        subject.PushBack(CVuriviruPoint{100.0f * std::cos(angle), 100.0f * std::sin(angle), float(k & 1), float(k >> 1),
                                        0.5f, 0.5f});
    }
    for (int k = 0; k < 6; ++k)
    {
        const float angle = 1.0471976f * float(k);
        clip.PushBack(CVuriviruPoint{30.0f + 90.0f * std::cos(angle), 80.0f * std::sin(angle)});
    }
    TVuriviruPoints output;
    CVuriviruPoint reference[MaxPoints];
    Clip2D(subject, clip, output);
    const int count = ReferenceClip(subject.Data(), int(subject.Count()), clip.Data(), int(clip.Count()), reference);
    bool same = count == int(output.Count()) && count > 4;
    for (int i = 0; same && i < count; ++i)
        same = std::fabs(output[uint32_t(i)].x - reference[i].x) < 1e-3f &&
               std::fabs(output[uint32_t(i)].u - reference[i].u) < 1e-5f;
    if (!PeerPair::SameResult(state, same, "the clipped polygon"))
        return;
    PeerPair::Run(
        state,
        [&]
        {
            Clip2D(subject, clip, output);
            benchmark::DoNotOptimize(output.Data());
        },
        [&]
        {
            benchmark::DoNotOptimize(
                ReferenceClip(subject.Data(), int(subject.Count()), clip.Data(), int(clip.Count()), reference));
            benchmark::DoNotOptimize(reference);
        },
        64);
}
BENCHMARK(BM_Clip2D)->Unit(benchmark::kMicrosecond);
} // namespace
