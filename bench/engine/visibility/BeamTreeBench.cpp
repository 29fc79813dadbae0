// The beam tree's box tests over 20,000 boxes scattered before a camera with
// eight wall occluders, against frustum-only culling of the same boxes
// (Frustum::Cull with its six planes). Each pair is checked first (the tree
// culls every box the frustum culls), then run interleaved in one process
// (bench/support/PeerPair.h), and reports the fraction of boxes each side
// rejects ("subject_culled", "peer_culled"); the tree's per-frame build
// (frustum and occluders) is timed on its own.

#include "bench/support/PeerPair.h"
#include "core/math/Frustum.h"
#include "engine/visibility/VisBeamTree.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace
{
constexpr uint32_t BoxCount = 20000;

struct SWall
{
    float x0, x1, height, depth;
};
// Nearest first, as the occluder BSP hands them over.
constexpr SWall Walls[] = {{-30, -18, 6, 30}, {10, 22, 8, 35},    {-4, 6, 5, 50},      {-90, -60, 12, 80},
                           {40, 70, 10, 90},  {-20, 10, 15, 140}, {100, 160, 20, 200}, {-220, -150, 25, 260}};

struct SScene
{
    SScene()
    {
        // Eye 2 units up looking along -z, 90 degrees vertically, 16:9, depth 0..1.
        const float yScale = 1.0f, aspect = 16.0f / 9.0f, n = 0.5f, f = 500.0f, q = f / (n - f);
        const Matrix view = Matrix::Translation(-m_eye);
        m_viewProj = view * Matrix{{yScale / aspect, 0, 0, 0, 0, yScale, 0, 0, 0, 0, q, -1, 0, 0, n * q, 0}};
        Math::MatInverseFull(&m_invViewProj, m_viewProj);
        m_frustum.SetFromMatrixDXClip(m_viewProj);

        std::mt19937 random(11);
        std::uniform_real_distribution<float> x(-500.0f, 500.0f), y(0.0f, 20.0f), z(-480.0f, -1.0f), half(0.5f, 3.0f);
        for (uint32_t i = 0; i < BoxCount; ++i)
        {
            const Vec3 c(x(random), y(random), z(random));
            const float h = half(random);
            m_boxes.push_back(Box(c - Vec3(h, h, h), c + Vec3(h, h, h)));
            m_simdBoxes.push_back(SIMDBox(m_boxes.back()));
        }
        Build(m_tree);
    }

    void Build(CVisBeamTree& tree) const
    {
        tree.Clear();
        tree.InsertFrustum(m_invViewProj, m_eye);
        for (const SWall& wall : Walls)
        {
            // Wound so that its normal faces away from the eye; the plane
            // faces the eye.
            CVisConvex polygon;
            polygon.Add(Vec3(wall.x0, 0.0f, -wall.depth), 0);
            polygon.Add(Vec3(wall.x0, wall.height, -wall.depth), 0);
            polygon.Add(Vec3(wall.x1, wall.height, -wall.depth), 0);
            polygon.Add(Vec3(wall.x1, 0.0f, -wall.depth), 0);
            tree.InsertConvex<false>(polygon, Vec4(0.0f, 0.0f, 1.0f, wall.depth), false);
        }
    }

    Vec3 m_eye = Vec3(0.0f, 2.0f, 0.0f);
    Matrix m_viewProj, m_invViewProj;
    Frustum m_frustum;
    CVisBeamTree m_tree;
    std::vector<Box> m_boxes;
    std::vector<SIMDBox> m_simdBoxes;
};

SScene& Scene()
{
    static SScene scene;
    return scene;
}

// Which boxes a test culls.
template <class FCulls>
std::vector<bool> CulledBoxes(FCulls&& culls)
{
    std::vector<bool> culled(BoxCount);
    for (uint32_t i = 0; i < BoxCount; ++i)
        culled[i] = culls(i);
    return culled;
}

double Fraction(const std::vector<bool>& culled)
{
    return static_cast<double>(std::count(culled.begin(), culled.end(), true)) / BoxCount;
}

// The tree's test of every box against the frustum's, after checking that
// the tree culls every box the frustum culls.
template <class FTreeCulls>
void RunAgainstFrustum(benchmark::State& state, FTreeCulls&& treeCulls)
{
    const SScene& scene = Scene();
    const auto frustumCulls = [&scene](uint32_t i) { return scene.m_frustum.Cull(scene.m_simdBoxes[i]) == 0; };
    const std::vector<bool> tree = CulledBoxes(treeCulls);
    const std::vector<bool> frustum = CulledBoxes(frustumCulls);
    bool covers = true;
    for (uint32_t i = 0; i < BoxCount; ++i)
        covers = covers && (tree[i] || !frustum[i]);
    if (!PeerPair::SameResult(state, covers, "the tree keeps boxes the frustum culls"))
        return;
    const auto count = [](auto& culls)
    {
        uint32_t culled = 0;
        for (uint32_t i = 0; i < BoxCount; ++i)
            culled += culls(i);
        benchmark::DoNotOptimize(culled);
    };
    PeerPair::Run(
        state, [&] { count(treeCulls); }, [&] { count(frustumCulls); });
    state.counters["subject_culled"] = Fraction(tree);
    state.counters["peer_culled"] = Fraction(frustum);
}
} // namespace

static void BM_BeamTreeIsVisibleVsFrustum(benchmark::State& state)
{
    const SScene& scene = Scene();
    RunAgainstFrustum(state, [&scene](uint32_t i) { return !scene.m_tree.IsVisible(scene.m_boxes[i]); });
}
BENCHMARK(BM_BeamTreeIsVisibleVsFrustum)->Unit(benchmark::kMicrosecond);

static void BM_BeamTreeIsVisibleCheckConvexVsFrustum(benchmark::State& state)
{
    const SScene& scene = Scene();
    RunAgainstFrustum(state, [&scene](uint32_t i) { return !scene.m_tree.IsVisibleCheckConvex(scene.m_boxes[i]); });
}
BENCHMARK(BM_BeamTreeIsVisibleCheckConvexVsFrustum)->Unit(benchmark::kMicrosecond);

static void BM_BeamTreeBuild(benchmark::State& state)
{
    const SScene& scene = Scene();
    CVisBeamTree tree;
    for (auto _ : state)
    {
        scene.Build(tree);
        benchmark::DoNotOptimize(tree.m_nodes.Data());
    }
    state.counters["nodes"] = tree.m_nodes.Count();
}
BENCHMARK(BM_BeamTreeBuild)->Unit(benchmark::kMicrosecond);
