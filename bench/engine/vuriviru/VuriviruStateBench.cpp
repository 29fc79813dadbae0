// The accumulated state of a Vuriviru tree, interleaved with plain peers:
// - SetDelta of a 1,000-node tree whose nodes carry position, rotation and
//   alpha curves (subject) against a loop over an array of the same nodes
//   that samples the same curves at each node's progress and computes their
//   positions, turns, alphas, sizes and polygons into plain structs (peer),
//   frame by frame over eight times.
// Both sides first give the same positions and sizes.

#include "engine/render/Render.h"
#include "engine/vuriviru/VuriviruManager.h"

#include "bench/engine/vuriviru/PlainNodes.h"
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

using PlainNodes::Clamp;
using PlainNodes::Close;
using PlainNodes::Curve;

void Decorate(CVuriviruObject& node, float seed)
{
    const float s = 0.01f * seed;
    Curve(node, node.position, Vec2(0.4f + s, 0.5f), Vec2(0.6f, 0.5f - s));
    Curve(node, node.rotation, Vec2(0.0f, 0.0f), Vec2(1.0f, 0.01f * s));
    Curve(node, node.alpha, Vec2(0.0f, 1.0f), Vec2(1.0f, 0.5f + s));
    node.base_size = Vec2(0.9f, 0.8f);
}

// A node of the peer: its parent's index (-1 for the root), its size
// factor and length, the tree's curves it samples, and what the frame gives
// it.
struct SPlainNode
{
    int m_parent;
    Vec2 m_baseSize;
    float m_length;
    CCurve2D* m_positionCurve;
    CCurve2D* m_rotationCurve;
    CCurve2D* m_alphaCurve;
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
        SPlainNode plain{};
        plain.m_parent = parent;
        plain.m_baseSize = node->base_size;
        plain.m_length = node->GetDeltaLength();
        plain.m_positionCurve = node->position.Get();
        plain.m_rotationCurve = node->rotation.Get();
        plain.m_alphaCurve = node->alpha.Get();
        plain.m_cos = plain.m_alpha = 1.0f;
        m_plain.push_back(plain);
        for (const auto& child : node->m_children)
            Collect(child.second.Get(), index);
    }

    void Subject(int frame) { m_root->SetDelta(false, m_times[frame], m_rootState, CVuriviruAtlasPtr()); }

    void Peer(int frame)
    {
        // Progress is time over the length, each level's time local to its
        // parent's start (0 here).
        const float time = m_times[frame];
        const Vec2 reference(1.0f, GVuriviruManager.m_aspect);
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
            const float p = Clamp(time / node.m_length, 0.0f, 1.0f);
            const Vec2 point = node.m_positionCurve->GetValue(p, reference);
            node.m_position = PlainNodes::PlaceInParent(point, parentPosition, parentSize, parentSin, parentCos);
            node.m_rotation = parentRotation + node.m_rotationCurve->GetValue(p, Vec2::ONE).y * 6.28319f;
            node.m_sin = std::sin(node.m_rotation);
            node.m_cos = std::cos(node.m_rotation);
            node.m_alpha = Clamp(node.m_alphaCurve->GetValue(p, Vec2::ONE).y, 0.0f, 1.0f) * parentAlpha;
            node.m_size = Vec2(node.m_baseSize.x * parentSize.x, node.m_baseSize.y * parentSize.y);
            PlainNodes::TurnedCorners(node.m_position, node.m_size, node.m_sin, node.m_cos, 0.0f, node.m_points);
        }
    }

    bool Same(int frame)
    {
        Subject(frame);
        Peer(frame);
        for (size_t i = 0; i < m_nodes.size(); ++i)
        {
            const CVuriviruObject::CAbsoluteInfo& state = m_nodes[i]->m_absolute;
            const SPlainNode& plain = m_plain[i];
            if (!Close(state.m_position.x, plain.m_position.x) || !Close(state.m_position.y, plain.m_position.y) ||
                !Close(state.m_size.x, plain.m_size.x) || !Close(state.m_size.y, plain.m_size.y) ||
                !Close(state.m_alpha, plain.m_alpha) || state.m_points.Count() != 4 ||
                !Close(state.m_points[2].x, plain.m_points[2].x))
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
} // namespace
