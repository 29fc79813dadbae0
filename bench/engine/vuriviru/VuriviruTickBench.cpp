// The manager's tick of one playing tree of 199 nodes, each with position,
// rotation, alpha, scale and colour curves (subject), against a plain loop
// that advances the same looping time and evaluates the same curves into an
// array of plain structs: positions, turns, alphas, colours, sizes and
// polygons (peer). Both sides first give the same state.

#include "engine/render/Render.h"
#include "engine/render/RenderHost.h"
#include "engine/vuriviru/VuriviruManager.h"

#include "bench/engine/vuriviru/PlainNodes.h"
#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace
{
// Builds a three-level tree, starts it in the manager and flattens it into an array that the peer
// walks in one forward pass. Both sides read the same curve objects but keep separate results and
// separate times: the tree moves on with each manager tick, the peer with its own running time,
// taken from the root once after the start. A comparison advances both sides by one step, so they
// have to be in step when it is made. After eight matching steps the two are timed.
constexpr int TopChildren = 18;
constexpr int LeavesEach = 10; // 1 + 18 + 18 * 10 = 199 nodes
constexpr float Length = 10.0f;
constexpr float Step = 1.0f / 60.0f;

using PlainNodes::Clamp;
using PlainNodes::Close;
using PlainNodes::Curve;

// The seed shifts the curves' end values so that siblings differ. The rotation curve's y counts
// whole turns: seed 10 gives s = 0.1 and an end value of 0.001 turn.
void Decorate(CVuriviruObject& node, float seed)
{
    const float s = 0.01f * seed;
    Curve(node, node.position, Vec2(0.4f + s, 0.5f), Vec2(0.6f, 0.5f - s));
    Curve(node, node.rotation, Vec2(0.0f, 0.0f), Vec2(1.0f, 0.01f * s));
    Curve(node, node.alpha, Vec2(0.0f, 1.0f), Vec2(1.0f, 0.5f + s));
    Curve(node, node.scale, Vec2(0.0f, 1.0f), Vec2(1.0f, 0.9f + s));
    Curve(node, node.color, Vec2(0.0f, 0.0f), Vec2(1.0f, 1.0f));
    node.colors[0] = 0xFF2040C0u;
    node.colors[1] = 0xFFC08020u;
    node.base_size = Vec2(0.9f, 0.8f);
    node.timeline_length = Length;
}

// A node of the peer: its parent's index (-1 for the root), its settings,
// the tree's curves it evaluates, and what the tick gives it.
struct SPlainNode
{
    // An index and not a pointer, because the array may still reallocate while Collect fills it.
    int m_parent;
    Vec2 m_baseSize;
    float m_length;
    uint32_t m_colors[2];
    CCurve2D* m_position;
    CCurve2D* m_rotation;
    CCurve2D* m_alpha;
    CCurve2D* m_scale;
    CCurve2D* m_color;
    Vec2 m_point, m_size;
    float m_turn, m_sin, m_cos, m_alphaValue, m_intensity;
    uint32_t m_colorValue;
    CVuriviruPoint m_points[4];
};

struct STickBench
{
    CVuriviruObjectPtr m_root;
    int m_id = -1;
    SRenderClocks m_clocks;
    CVuriviruObject::CAbsoluteInfo m_rootState;
    std::vector<CVuriviruObject*> m_nodes; // parents before children
    std::vector<SPlainNode> m_plain;
    float m_time = 0.0f;

    STickBench()
    {
        GRender.m_renderWidth = 1280;
        GRender.m_renderHeight = 720;
        // Both deltas hold the same step, so the tree advances by Step on either clock, as the
        // peer's time does.
        m_clocks.m_gameDelta = m_clocks.m_realDelta = Step;
        GVuriviruManager.Tick(m_clocks);
        GVuriviruManager.SetViewportState(m_rootState);
        m_root = new CVuriviruObject(String("root"));
        Decorate(*m_root, 0.0f);
        m_root->timeline_loop = true;
        for (int i = 0; i < TopChildren; ++i)
        {
            const CVuriviruObjectPtr child = m_root->CreateItem(String::PrintfToString("child%d", i));
            Decorate(*child, float(i));
            for (int j = 0; j < LeavesEach; ++j)
                Decorate(*child->CreateItem(String::PrintfToString("leaf%d", j)), float(j));
        }
        // Runs once the tree is complete, since the peer's array copies settings and curve
        // pointers and would miss later changes to them.
        Collect(m_root.Get(), -1);
        m_id = GVuriviruManager.Start(m_root, 0.0f, 0.0f, false, false);
        // The peer takes over the root's time after the start, so that the first compared step
        // begins level.
        m_time = m_root->m_delta;
    }
    ~STickBench()
    {
        // Start handed the tree to the manager, so the manager shuts down before the tree and the
        // viewport state are destroyed.
        GVuriviruManager.Shutdown();
        m_root->Destroy();
        m_rootState.Destroy();
    }

    // Stores a node before descending into its children, so a parent's index is always lower than
    // its children's. Peer relies on this to find the parent's results of the same step ready.
    void Collect(CVuriviruObject* node, int parent)
    {
        const int index = int(m_nodes.size());
        m_nodes.push_back(node);
        SPlainNode plain{};
        plain.m_parent = parent;
        plain.m_baseSize = node->base_size;
        plain.m_length = node->timeline_length;
        plain.m_colors[0] = node->colors[0];
        plain.m_colors[1] = node->colors[1];
        plain.m_position = node->position.Get();
        plain.m_rotation = node->rotation.Get();
        plain.m_alpha = node->alpha.Get();
        plain.m_scale = node->scale.Get();
        plain.m_color = node->color.Get();
        m_plain.push_back(plain);
        for (const auto& child : node->m_children)
            Collect(child.second.Get(), index);
    }

    void Subject() { GVuriviruManager.Tick(m_clocks); }

    void Peer()
    {
        // The root loops: its time wraps by whole lengths; the children run
        // on the root's local time.
        m_time += Step;
        // At 10.01 the quotient truncates to 1 and 0.01 remains. A time of exactly Length is kept
        // and gives progress 1.
        if (m_time > Length)
            m_time -= float(int(m_time / Length)) * Length;
        const Vec2 reference(1.0f, GVuriviruManager.m_aspect);
        for (SPlainNode& node : m_plain)
        {
            const bool root = node.m_parent < 0;
            const SPlainNode* parent = root ? nullptr : &m_plain[size_t(node.m_parent)];
            const Vec2 parentPosition = root ? m_rootState.m_position : parent->m_point;
            const Vec2 parentSize = root ? m_rootState.m_size : parent->m_size;
            const float parentTurn = root ? m_rootState.m_rotation : parent->m_turn;
            const float parentSin = root ? m_rootState.m_sinRotation : parent->m_sin;
            const float parentCos = root ? m_rootState.m_cosRotation : parent->m_cos;
            const float parentAlpha = root ? m_rootState.m_alpha : parent->m_alphaValue;
            const float parentIntensity = root ? m_rootState.m_intensity : parent->m_intensity;
            const float p = Clamp(m_time / node.m_length, 0.0f, 1.0f);

            const Vec2 point = node.m_position->GetValue(p, reference);
            node.m_point = PlainNodes::PlaceInParent(point, parentPosition, parentSize, parentSin, parentCos);
            node.m_turn = parentTurn + node.m_rotation->GetValue(p, Vec2::ONE).y * 6.28319f;
            node.m_sin = std::sin(node.m_turn);
            node.m_cos = std::cos(node.m_turn);
            // Only the node's own factor is clamped; the product runs down the tree. At progress 1
            // the root, its first child and that child's first leaf each have 0.5, so the leaf
            // ends at 0.125.
            node.m_alphaValue = Clamp(node.m_alpha->GetValue(p, Vec2::ONE).y, 0.0f, 1.0f) * parentAlpha;
            node.m_intensity = Clamp(parentIntensity, 0.0f, 4.0f);
            const float f = Clamp(node.m_color->GetValue(p, Vec2::ONE).y, 0.0f, 1.0f);
            // Mixes red, green and blue separately and leaves the top byte zero; alpha is carried
            // in m_alphaValue. Adding 0.5 rounds to nearest, and with f within 0 to 1 no channel
            // passes 255 and spills into the next. At f = 0.5 red goes from 32 and 192 to 112,
            // green from 64 and 128 to 96, blue from 192 and 32 to 112: 0x706070.
            uint32_t mixed = 0;
            for (int shift : {16, 8, 0})
            {
                const float from = float((node.m_colors[0] >> shift) & 0xFFu);
                const float to = float((node.m_colors[1] >> shift) & 0xFFu);
                mixed += uint32_t(from + (to - from) * f + 0.5f) << shift;
            }
            node.m_colorValue = mixed;
            const float s = Clamp(node.m_scale->GetValue(p, Vec2::ONE).y, 0.0f, 999.9f);
            node.m_size = Vec2(s * node.m_baseSize.x * parentSize.x, s * node.m_baseSize.y * parentSize.y);

            PlainNodes::TurnedCorners(node.m_point, node.m_size, node.m_sin, node.m_cos, 1.0f, node.m_points);
        }
    }

    // Advances both sides before comparing, so each call checks a new moment. Floats are compared
    // through Close, the colour exactly, and one coordinate of the third corner stands for the
    // polygon.
    bool Same()
    {
        Subject();
        Peer();
        for (size_t i = 0; i < m_nodes.size(); ++i)
        {
            const CVuriviruObject::CAbsoluteInfo& state = m_nodes[i]->m_absolute;
            const SPlainNode& plain = m_plain[i];
            if (!Close(state.m_position.x, plain.m_point.x) || !Close(state.m_position.y, plain.m_point.y) ||
                !Close(state.m_size.x, plain.m_size.x) || !Close(state.m_size.y, plain.m_size.y) ||
                !Close(state.m_alpha, plain.m_alphaValue) || state.m_color != plain.m_colorValue ||
                state.m_points.Count() != 4 || !Close(state.m_points[2].x, plain.m_points[2].x))
                return false;
        }
        return true;
    }
};

// The eight checks leave both sides at the same time, and timing continues from there without a
// reset.
void BM_TickOf199Nodes(benchmark::State& state)
{
    STickBench bench;
    for (int f = 0; f < 8; ++f)
        if (!PeerPair::SameResult(state, bench.Same(), "positions, sizes, alphas or colours after a tick"))
            return;
    PeerPair::Run(
        state, [&] { bench.Subject(); },
        [&]
        {
            bench.Peer();
            benchmark::DoNotOptimize(bench.m_plain.data());
        });
}
BENCHMARK(BM_TickOf199Nodes)->Unit(benchmark::kMicrosecond);
} // namespace
