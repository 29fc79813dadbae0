// The occluder BSP over the walls of a town (buildings on a grid of lots,
// slightly turned, four walls each; N = 16, 64 and 256 walls):
// - its build (splitter choice, cuts, half-edge mesh) against the half-edge
//   mesh and the planes of the same polygons built alone, which is what
//   the BSP adds to a plain mesh of the occluders;
// - the per-frame insertion into the camera, shadow cascade and mirror beam
//   trees (frustum, then the BSP's active cells front to back) against the
//   same frustum and the same source polygons inserted in a plain loop in
//   their order of addition, with the same skips but without the walk, the
//   cuts and the inner edges. Each side reports its beam tree's nodes and
//   the fraction of 5,000 boxes in the town it hides ("subject_nodes",
//   "subject_culled", "peer_nodes", "peer_culled").
// Each pair is checked first (the build's mesh holds a cell for every wall
// the plain mesh holds; the BSP's insertion hides the boxes the plain loop
// hides, but for a few next to the pieces of cut walls, counted as
// "shown_by_subject_only"), then run interleaved in one process
// (bench/support/PeerPair.h).

#include "bench/support/PeerPair.h"
#include "core/log/Log.h"
#include "core/log/LogOutput.h"
#include "core/math/Matrix.h"
#include "engine/visibility/VisBSP.h"
#include "engine/visibility/VisBeamTree.h"
#include "engine/visibility/VisHalfEdgeMesh.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{
constexpr float Lot = 40.0f; // lots of 40 x 40 units; streets between the buildings
constexpr uint32_t BoxCount = 5000;

// Takes the build's log lines off the benchmark's output.
class CSilentLog : public CLog
{
public:
    void Write(const char*, eLogSystemPriority, const char*, const char*) override {}
};

void SilenceLog()
{
    static CSilentLog silent;
    static const bool attached = (GLogSystem.TraceLog(&silent), true);
    (void)attached;
}

// A wall from a to b (on the ground, y up) of the given height.
CVisConvex Wall(const Vec3& a, const Vec3& b, float height)
{
    CVisConvex polygon;
    polygon.Add(a, 0);
    polygon.Add(b, 0);
    polygon.Add(b + Vec3(0.0f, height, 0.0f), 0);
    polygon.Add(a + Vec3(0.0f, height, 0.0f), 0);
    return polygon;
}

// A camera looking from eye to target (y up), depth 0..1.
struct SView
{
    SView(const Vec3& eye, const Vec3& target)
        : m_eye(eye)
    {
        const Vec3 z = (eye - target).Normalized();
        const Vec3 x = Cross(Vec3(0.0f, 1.0f, 0.0f), z).Normalized();
        const Vec3 y = Cross(z, x);
        const Matrix view{{x.x, y.x, z.x, 0.0f, x.y, y.y, z.y, 0.0f, x.z, y.z, z.z, 0.0f, -Dot(x, eye), -Dot(y, eye),
                           -Dot(z, eye), 1.0f}};
        const float yScale = 1.0f, aspect = 16.0f / 9.0f, n = 0.5f, f = 500.0f, q = f / (n - f);
        m_viewProj = view * Matrix{{yScale / aspect, 0, 0, 0, 0, yScale, 0, 0, 0, 0, q, -1, 0, 0, n * q, 0}};
        Math::MatInverseFull(&m_invViewProj, m_viewProj);
    }

    Vec3 m_eye;
    Matrix m_viewProj, m_invViewProj;
};

// A shop window along the street: the plane x = MirrorX, its front (the
// side it reflects) towards the camera.
constexpr float MirrorX = 4.0f;
Vec3 Reflect(const Vec3& p) { return Vec3(2.0f * MirrorX - p.x, p.y, p.z); }

struct STown
{
    explicit STown(unsigned wallCount)
        : m_camera(Vec3(0.5f, 1.8f, 0.0f), Vec3(8.0f, 1.8f, -300.0f))
        , m_mirror(Reflect(Vec3(0.5f, 1.8f, 0.0f)), Reflect(Vec3(8.0f, 1.8f, -300.0f)))
    {
        SilenceLog();
        // side x side buildings, the camera in the street along x = 0 at the
        // near edge of the town, looking into it.
        const unsigned buildings = wallCount / 4;
        const unsigned side = static_cast<unsigned>(std::lround(std::sqrt(static_cast<float>(buildings))));
        const float x0 = -0.5f * Lot * static_cast<float>(side);
        std::mt19937 random(23);
        std::uniform_real_distribution<float> size(10.0f, 25.0f), height(6.0f, 18.0f), unit(0.0f, 1.0f),
            yaw(-0.3f, 0.3f);
        for (unsigned i = 0; i < side; ++i)
            for (unsigned j = 0; j < side; ++j)
            {
                const float w = size(random), d = size(random), h = height(random);
                // Kept 5 units off the lot's edges, so the streets stay open.
                const float minX = x0 + Lot * static_cast<float>(i) + 5.0f + unit(random) * (Lot - 10.0f - w);
                const float minZ = -5.0f - Lot * static_cast<float>(j + 1) + 5.0f + unit(random) * (Lot - 10.0f - d);
                // Turned by up to 0.3 radians about its middle: the walls'
                // planes then cut other buildings' walls.
                const float turn = yaw(random), cs = std::cos(turn), sn = std::sin(turn);
                const Vec3 middle(minX + 0.5f * w, 0.0f, minZ + 0.5f * d);
                const float hx[4] = {-0.5f * w, 0.5f * w, 0.5f * w, -0.5f * w};
                const float hz[4] = {-0.5f * d, -0.5f * d, 0.5f * d, 0.5f * d};
                Vec3 c[4];
                for (unsigned k = 0; k < 4; ++k)
                    c[k] = middle + Vec3(cs * hx[k] + sn * hz[k], 0.0f, -sn * hx[k] + cs * hz[k]);
                for (unsigned k = 0; k < 4; ++k)
                    m_walls.push_back(Wall(c[k], c[(k + 1) % 4], h));
            }

        std::uniform_real_distribution<float> bx(x0, -x0), bz(-5.0f - Lot * static_cast<float>(side), -1.0f),
            by(0.0f, 6.0f);
        for (uint32_t i = 0; i < BoxCount; ++i)
        {
            const Vec3 c(bx(random), by(random), bz(random));
            m_boxes.push_back(Box(c - Vec3(0.5f, 0.5f, 0.5f), c + Vec3(0.5f, 0.5f, 0.5f)));
        }

        for (const CVisConvex& wall : m_walls)
            m_bsp.Add(wall, "town");
        m_bsp.Build();
    }

    void Camera(CVisBeamTree& tree) const
    {
        tree.Clear();
        tree.InsertFrustum(m_camera.m_invViewProj, m_camera.m_eye);
    }
    void Cascade(CVisBeamTree& tree) const
    {
        tree.Clear();
        tree.InsertFrustum(m_camera.m_invViewProj, m_camera.m_viewProj, Matrix::Identity(), m_light, 1.0f, 60.0f);
    }
    void Mirror(CVisBeamTree& tree) const
    {
        tree.Clear();
        tree.InsertMirrorFrustum(m_mirror.m_invViewProj, m_mirror.m_eye, Vec4(-1.0f, 0.0f, 0.0f, MirrorX));
    }

    // The source polygons in their order of addition, with the BSP's plane
    // sign and skips.
    template <bool directional>
    void InsertPlain(CVisBeamTree& tree) const
    {
        for (const CVisConvex& wall : m_walls)
        {
            Vec4 plane;
            if (!wall.GetPlane(plane))
                continue;
            const Vec4 p(-plane.x, -plane.y, -plane.z, -plane.w);
            bool flip;
            if constexpr (directional)
            {
                const Vec3 n = Vec3(p.x, p.y, p.z).Normalized();
                const float t = Dot(n, tree.m_direction);
                if (!(std::fabs(t) > 0.001f))
                    continue;
                flip = t < 0.0f;
            }
            else
            {
                const float h = p.x * tree.m_eye.x + p.y * tree.m_eye.y + p.z * tree.m_eye.z + p.w;
                if (std::fabs(h) < 0.25f)
                    continue;
                flip = h < 0.0f;
            }
            tree.InsertConvex<directional>(wall, p, flip);
        }
    }

    // Which of the town's boxes the tree hides.
    std::vector<bool> Hidden(const CVisBeamTree& tree) const
    {
        std::vector<bool> hidden;
        for (const Box& box : m_boxes)
            hidden.push_back(!tree.IsVisible(box));
        return hidden;
    }

    SView m_camera;
    SView m_mirror;
    Vec3 m_light = Vec3(0.3f, 1.0f, 0.2f).Normalized();
    std::vector<CVisConvex> m_walls;
    std::vector<Box> m_boxes;
    CVisBSP m_bsp;
};

const STown& Town(unsigned wallCount)
{
    static std::unique_ptr<STown> towns[3];
    const unsigned slot = wallCount <= 16 ? 0 : wallCount <= 64 ? 1 : 2;
    if (!towns[slot])
        towns[slot] = std::make_unique<STown>(wallCount);
    return *towns[slot];
}

void WallCounts(benchmark::internal::Benchmark* b) { b->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond); }
} // namespace

// --- Build ---

namespace
{
void BuildBSP(const STown& town, CVisBSP& bsp)
{
    bsp.Clear();
    for (const CVisConvex& wall : town.m_walls)
        bsp.Add(wall, "town");
    bsp.Build();
    benchmark::DoNotOptimize(bsp.m_nodes.Data());
}

// The peer: the same polygons' planes and their half-edge mesh, no tree.
void BuildMeshOnly(const STown& town, CVisHalfEdgeMesh& mesh, TDynArray<Vec4>& planes)
{
    mesh.Clear();
    planes.Clear();
    for (const CVisConvex& wall : town.m_walls)
    {
        Vec4 plane;
        if (!wall.GetPlane(plane))
            continue;
        planes.PushBack(plane);
        const uint16_t first = static_cast<uint16_t>(mesh.m_edges.Count());
        for (unsigned j = 0; j < wall.m_vertexCount; ++j)
        {
            const uint16_t a = mesh.AddVertex(wall.m_vertices[j]);
            const uint16_t b = mesh.AddVertex(wall.m_vertices[(j + 1) % wall.m_vertexCount]);
            if (a != b)
                mesh.AddEdge(a, b, first);
        }
        mesh.AddConvex(first);
    }
    benchmark::DoNotOptimize(mesh.m_edges.Data());
}
} // namespace

static void BM_BSPBuildVsHalfEdgeMeshOnly(benchmark::State& state)
{
    const STown& town = Town(static_cast<unsigned>(state.range(0)));
    CVisBSP bsp;
    CVisHalfEdgeMesh mesh;
    TDynArray<Vec4> planes;
    BuildBSP(town, bsp);
    BuildMeshOnly(town, mesh, planes);
    if (!PeerPair::SameResult(state,
                              mesh.m_cells.Count() == planes.Count() && bsp.m_mesh.m_cells.Count() >= planes.Count(),
                              "the BSP's mesh lacks cells of the walls"))
        return;
    PeerPair::Run(
        state, [&] { BuildBSP(town, bsp); }, [&] { BuildMeshOnly(town, mesh, planes); });
    state.counters["nodes"] = bsp.m_nodes.Count();
    state.counters["subject_cells"] = bsp.m_mesh.m_cells.Count();
    state.counters["peer_cells"] = mesh.m_cells.Count();
}
BENCHMARK(BM_BSPBuildVsHalfEdgeMeshOnly)->Apply(WallCounts);

// --- Per-frame insertion ---

namespace
{
// One view's frustum then the walls through the BSP against the same
// frustum then the walls in a plain loop.
template <bool directional>
void RunInsertion(benchmark::State& state, void (STown::*view)(CVisBeamTree&) const)
{
    const STown& town = Town(static_cast<unsigned>(state.range(0)));
    CVisBeamTree bspTree, plainTree;
    const auto bsp = [&]
    {
        (town.*view)(bspTree);
        town.m_bsp.InsertIntoBeamTree<directional>(bspTree);
        benchmark::DoNotOptimize(bspTree.m_nodes.Data());
    };
    const auto plain = [&]
    {
        (town.*view)(plainTree);
        town.InsertPlain<directional>(plainTree);
        benchmark::DoNotOptimize(plainTree.m_nodes.Data());
    };
    bsp();
    plain();
    const std::vector<bool> bspHidden = town.Hidden(bspTree), plainHidden = town.Hidden(plainTree);
    // The BSP's order hides more; of the boxes the plain loop hides it may
    // show a few, its walls being cut in pieces whose shadows the beam
    // tree's conservative box test does not join.
    uint32_t shownByBSP = 0;
    for (uint32_t i = 0; i < BoxCount; ++i)
        shownByBSP += !bspHidden[i] && plainHidden[i];
    if (!PeerPair::SameResult(state, shownByBSP <= BoxCount / 1000,
                              "the BSP's insertion shows boxes the plain loop hides"))
        return;
    PeerPair::Run(state, bsp, plain);
    const auto fraction = [](const std::vector<bool>& hidden)
    { return static_cast<double>(std::count(hidden.begin(), hidden.end(), true)) / BoxCount; };
    state.counters["subject_nodes"] = bspTree.m_nodes.Count();
    state.counters["peer_nodes"] = plainTree.m_nodes.Count();
    state.counters["subject_culled"] = fraction(bspHidden);
    state.counters["peer_culled"] = fraction(plainHidden);
    state.counters["shown_by_subject_only"] = shownByBSP;
    state.counters["walls"] = static_cast<double>(town.m_walls.size());
}
} // namespace

static void BM_CameraInsertBSPVsPlain(benchmark::State& state) { RunInsertion<false>(state, &STown::Camera); }
BENCHMARK(BM_CameraInsertBSPVsPlain)->Apply(WallCounts);

static void BM_CascadeInsertBSPVsPlain(benchmark::State& state) { RunInsertion<true>(state, &STown::Cascade); }
BENCHMARK(BM_CascadeInsertBSPVsPlain)->Apply(WallCounts);

static void BM_MirrorInsertBSPVsPlain(benchmark::State& state) { RunInsertion<false>(state, &STown::Mirror); }
BENCHMARK(BM_MirrorInsertBSPVsPlain)->Apply(WallCounts);
