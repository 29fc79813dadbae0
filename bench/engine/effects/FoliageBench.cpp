// The foliage's CPU side. One frame's traversal of 100,000 instances over
// 200 × 200 m from the sample camera (subject: CQuadTree::Traverse) against
// a brute-force test of every instance's cell against the same frustum,
// range and fades (peer); both first write the same vertices. The grid
// build of those instances (subject: CQuadTree::BuildGrid with its heap
// sort) against std::sort of the same objects by the same key (peer); both
// first give the same order of cells. The placement over a full-density
// field of 100 × 100 m (subject: CFoliageGraph::AddVegetation) against a
// plain loop of the same hash draws and packing (peer); both first give the
// same bytes.

#include "engine/effects/foliage/FoliageManager.h"
#include "engine/effects/foliage/QuadTree.h"
#include "engine/world/LevelCamera.h"

#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <vector>

namespace
{
// Also the size of both output buffers and the traversal's budget. Each object yields at most one
// vertex in the peer, so its buffer has room even when nothing is culled.
constexpr int Instances = 100000;
constexpr float Side = 200.0f;
const Box MeshBox(Vec3(-0.25f, -0.25f, 0.0f), Vec3(0.25f, 0.25f, 0.5f));
// Reaches from -100 to 100 on both axes, the square that Scatter fills with (draw - 0.5) * Side: a
// draw of 0.75 lands at 50. Both follow from Side, so the objects stay inside the box when it
// changes.
const Box LevelBox(Vec3(-Side / 2, -Side / 2, 0.0f), Vec3(Side / 2, Side / 2, 1.0f));

// Instances of random turn and scale over the square, by a fixed generator.
std::vector<CQuadTree::SObject> Scatter()
{
    std::vector<CQuadTree::SObject> objects;
    int seed = 12345;
    for (int i = 0; i < Instances; ++i)
    {
        // Every draw has a statement of its own. Inside one call's argument list C++ leaves the
        // order of evaluation open, and the same seed could then scatter differently under another
        // compiler.
        const float x = (CFoliageGraph::Random(seed) - 0.5f) * Side;
        const float y = (CFoliageGraph::Random(seed) - 0.5f) * Side;
        const float turn = CFoliageGraph::Random(seed) * 6.2831855f;
        const float scale = 0.8f + 0.4f * CFoliageGraph::Random(seed);
        // A turn about the vertical axis times one scale for all three axes. A quarter turn at
        // scale 1 gives the rows (0, -1, 0), (1, 0, 0), (0, 0, 1).
        const float rows[3][3] = {{scale * std::cos(turn), -scale * std::sin(turn), 0.0f},
                                  {scale * std::sin(turn), scale * std::cos(turn), 0.0f},
                                  {0.0f, 0.0f, scale}};
        CQuadTree::SObject object{};
        object.SetRows(rows);
        object.m_lod1 = CFoliageGraph::Random(seed) < 0.2f ? 1 : 0;
        // From here on the position exists only in its packed form. The peer and KeyOf read it
        // back through GetPosition, so they work from the rounded place the grid holds, not from x
        // and y.
        CQuadTree::PackPosition(Vec3(x, y, 0.0f), object.m_position);
        objects.push_back(object);
    }
    return objects;
}

// The sample level's camera: from (0, -9, 5) towards (0, 0, 0.5), 60
// degrees, a 16:9 screen; range 40 m, dissolving.
CQuadTree::STraverseParams SampleView()
{
    SLevelCamera level;
    level.m_position = Vec3(0.0f, -9.0f, 5.0f);
    level.m_target = Vec3(0.0f, 0.0f, 0.5f);
    level.m_fov = 60.0f;
    // The float division matters: with integers 16 / 9 would be 1, a square screen.
    const SWorldSceneCamera scene = CLevelCamera::MakeCamera(level, 16.0f / 9.0f);
    const Matrix viewProj = scene.m_view * scene.m_projection;
    CQuadTree::STraverseParams params;
    params.m_frustum.SetFromMatrixDXClip(viewProj);
    // The frustum's planes and this inverse come from the same matrix, so they describe one view.
    // The peer needs both: the planes for culling, the inverse to find the view volume's corners
    // in the world.
    Math::MatInverseFull(&params.m_cornerMatrix, viewProj);
    params.m_cameraPosition = level.m_position;
    // The peer reads m_range[0] alone, for objects of either m_lod1. Giving the two entries
    // different values would call for a matching choice there.
    params.m_range[0] = params.m_range[1] = 40.0f;
    params.m_scalingMode = static_cast<int32_t>(EFoliageScaling::Dissolve);
    params.m_playerPosition = Vec3(0.0f, -9.0f, 0.0f);
    params.m_nearBatches.Reserve(1);
    return params;
}

// Vertices in a fixed order, for comparing the two sides' sets.
std::vector<ParticleInstancingVertex> Sorted(const ParticleInstancingVertex* vertices, int count)
{
    // Takes only the first count entries: the buffers are larger, and what lies behind them is no
    // part of the result. The copy leaves the side's own buffer in the order it was written.
    std::vector<ParticleInstancingVertex> sorted(vertices, vertices + count);
    // Comparing bytes has no geometric meaning, but it puts equal sets of vertices into equal
    // sequences. The peer writes in the order of m_objects, and the traversal need not.
    std::sort(sorted.begin(), sorted.end(),
              [](const ParticleInstancingVertex& a, const ParticleInstancingVertex& b)
              { return std::memcmp(&a, &b, sizeof(a)) < 0; });
    return sorted;
}

// --- Traversal ---

struct STraverseSubject
{
    // The tree is kept by reference and must outlive this object, while the parameters are copied.
    // The buffer is given its full size, not just reserved, because the vertices are written
    // through data().
    STraverseSubject(const CQuadTree& tree, const CQuadTree::STraverseParams& params)
        : m_tree(tree)
        , m_params(params)
        , m_vertices(Instances)
    {
    }
    void operator()()
    {
        // Each run starts again from no vertices and the whole budget, so repeated runs do equal
        // work and overwrite the same entries.
        m_written = 0;
        unsigned remaining = Instances;
        SIMDBox bounds(Box::Empty());
        m_tree.Traverse(m_params, m_vertices.data(), m_written, remaining, bounds);
        // Makes the buffer count as used, so that the compiler can't drop the work as having no
        // effect.
        benchmark::DoNotOptimize(m_vertices.data());
    }
    const CQuadTree& m_tree;
    CQuadTree::STraverseParams m_params;
    std::vector<ParticleInstancingVertex> m_vertices;
    int m_written = 0;
};

// Every instance by itself: its cell's box against the frustum's ground
// rectangle and the frustum, the range by the cell's distance, the height
// fade, then the vertex.
struct STraversePeer
{
    STraversePeer(const CQuadTree& tree, const CQuadTree::STraverseParams& params)
        : m_tree(tree)
        , m_params(params)
        , m_vertices(Instances)
    {
    }
    void operator()()
    {
        m_written = 0;
        const CQuadTree::STraverseParams& p = m_params;
        const float range = p.m_range[0];
        Vec3 corners[8];
        // The eight corners of the view volume cut off at the range, with the near side at 0.1.
        Frustum::GetFrustumVertsCustomNearFar(corners, p.m_cornerMatrix, 0.1f, range);
        // Starting from a real corner, not from zero, keeps the rectangle from being stretched to
        // the origin when the view lies away from it.
        float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
        for (const Vec3& corner : corners)
        {
            minX = std::min(minX, corner.x);
            maxX = std::max(maxX, corner.x);
            minY = std::min(minY, corner.y);
            maxY = std::max(maxY, corner.y);
        }
        // Rounds outwards to whole cells, down for the minimum and up for the maximum. If cells
        // were 2 m wide, -7.3 to 5.1 would become -8 to 6.
        minX = std::floor(minX / CQuadTree::CELL_SIZE) * CQuadTree::CELL_SIZE;
        minY = std::floor(minY / CQuadTree::CELL_SIZE) * CQuadTree::CELL_SIZE;
        maxX = std::ceil(maxX / CQuadTree::CELL_SIZE) * CQuadTree::CELL_SIZE;
        maxY = std::ceil(maxY / CQuadTree::CELL_SIZE) * CQuadTree::CELL_SIZE;
        // The grid's origin is counted in blocks. Measuring from it keeps the cell numbers below
        // from being negative, which they must be, as / and % round towards zero and would
        // misplace cell -1.
        const float cellsOriginX = float(m_tree.m_originX) * CQuadTree::BLOCK_SIZE;
        const float cellsOriginY = float(m_tree.m_originY) * CQuadTree::BLOCK_SIZE;
        for (const CQuadTree::SObject& object : m_tree.m_objects)
        {
            const Vec3 position = object.GetPosition();
            const int cellX = int(std::floor((position.x - cellsOriginX) / CQuadTree::CELL_SIZE));
            const int cellY = int(std::floor((position.y - cellsOriginY) / CQuadTree::CELL_SIZE));
            // The lookup has two steps: the block by row and column, then the cell inside it. With
            // 8 cells to a side, cell (10, 3) would be in block column 1 at offset 3 * 8 + 2 = 26.
            // The block's entry is used without a check because the grid was built from these same
            // objects.
            const int block = (cellY / CQuadTree::CELLS_PER_SIDE) * m_tree.m_width + cellX / CQuadTree::CELLS_PER_SIDE;
            const CQuadTree::SCell& cell = m_tree.m_cells[uint32_t(
                m_tree.m_blocks[uint32_t(block)] + (cellY % CQuadTree::CELLS_PER_SIDE) * CQuadTree::CELLS_PER_SIDE +
                cellX % CQuadTree::CELLS_PER_SIDE)];
            // The box is the cell's, with the height span stored for it, and not the instance's.
            // All objects of a cell thus share one verdict from the rectangle, the frustum and the
            // range.
            const Vec3 boxMin(cellsOriginX + float(cellX) * CQuadTree::CELL_SIZE,
                              cellsOriginY + float(cellY) * CQuadTree::CELL_SIZE, cell.m_minZ);
            const Vec3 boxMax(boxMin.x + CQuadTree::CELL_SIZE, boxMin.y + CQuadTree::CELL_SIZE, cell.m_maxZ);
            // The rectangle is rounded to cells, so boxes can meet its edge exactly. One that ends
            // on the minimum is dropped; one that begins on the maximum goes on to the frustum
            // test.
            if (boxMax.x <= minX || boxMin.x > maxX || boxMax.y <= minY || boxMin.y > maxY)
                continue;
            if (p.m_frustum.Cull(SIMDBox(Box(boxMin, boxMax))) == 0)
                continue;
            const float half = CQuadTree::CELL_SIZE * 0.5f;
            // On each axis, the distance from the camera to the cell's nearer edge, or zero if the
            // camera is within the cell's extent. With a half width of 1, a camera 10 from the
            // centre is 9 away.
            const float dx = std::max(0.0f, std::fabs(p.m_cameraPosition.x - (boxMin.x + half)) - half);
            const float dy = std::max(0.0f, std::fabs(p.m_cameraPosition.y - (boxMin.y + half)) - half);
            // The larger of the two axes counts as the distance. The factor stays 1 until the last
            // m_scaleDistance before the range, then falls evenly to 0: at range 40, distance 38
            // and a scale distance of 4 it is (40 - 38) / 4 = 0.5.
            const float cellFactor = std::min(1.0f, (range - std::max(dx, dy)) / p.m_scaleDistance);
            if (!(cellFactor > 0.0f))
                continue;
            // Unlike the range, the height fade is taken per instance. It is 0 up to a height
            // difference of m_rangeZ and reaches 1 after a further m_scaleDistanceZ.
            const float h = std::clamp((std::fabs(position.z - p.m_cameraPosition.z) - p.m_rangeZ) / p.m_scaleDistanceZ,
                                       0.0f, 1.0f);
            // Written as a negation so that a NaN, such as 0 / 0 from a zero scale distance, skips
            // the instance too.
            if (!(1.0f - h > 0.0f))
                continue;
            ParticleInstancingVertex& vertex = m_vertices[size_t(m_written++)];
            float rows[3][3];
            object.GetRows(rows);
            const float translation[3] = {position.x, position.y, position.z};
            for (int row = 0; row < 3; ++row)
            {
                std::memcpy(vertex.m_rows[row], rows[row], sizeof(rows[row]));
                vertex.m_rows[row][3] = translation[row];
            }
            // Holds how far the instance is dissolved, not how visible it is: h = 0.25 and a cell
            // factor of 0.5 give 1 - 0.75 * 0.5 = 0.625. The results are compared byte for byte,
            // so even an equivalent formula that rounds differently could fail the check.
            vertex.m_color[0] = 1.0f - (1.0f - h) * cellFactor;
            vertex.m_color[1] = vertex.m_color[2] = vertex.m_color[3] = 1.0f;
        }
        benchmark::DoNotOptimize(m_vertices.data());
    }
    const CQuadTree& m_tree;
    CQuadTree::STraverseParams m_params;
    std::vector<ParticleInstancingVertex> m_vertices;
    int m_written = 0;
};

void BM_FoliageTraverse(benchmark::State& state)
{
    // Declared before the two sides, which refer to it, and so destroyed after them.
    CQuadTree tree;
    for (const CQuadTree::SObject& object : Scatter())
        tree.m_objects.PushBack(object);
    // Has to follow the filling of m_objects and precede both sides: the peer looks up the blocks
    // and cells that this builds.
    tree.BuildGrid(LevelBox, MeshBox);
    const CQuadTree::STraverseParams params = SampleView();
    STraverseSubject subject(tree, params);
    STraversePeer peer(tree, params);
    subject();
    peer();
    const std::vector<ParticleInstancingVertex> written = Sorted(subject.m_vertices.data(), subject.m_written);
    const std::vector<ParticleInstancingVertex> expected = Sorted(peer.m_vertices.data(), peer.m_written);
    // The equal counts are tested first because memcmp reads the same length from both arrays. The
    // floor of 1000 keeps two empty or nearly empty results from passing as a match.
    const bool same = subject.m_written == peer.m_written && subject.m_written > 1000 &&
                      std::memcmp(written.data(), expected.data(), written.size() * sizeof(written[0])) == 0;
    if (!PeerPair::SameResult(state, same, "the visible instances' vertices"))
        return;
    PeerPair::Run(state, subject, peer);
}

// --- The grid build ---

// The cell row, cell column and height of an object, as the grid sorts.
std::tuple<int, int, float> KeyOf(const CQuadTree::SObject& object)
{
    // Uses floor, since a plain cast would put x just below and just above zero into the same
    // column. The tuple compares row first, then column, then height.
    const Vec3 p = object.GetPosition();
    return {int(std::floor(p.y / CQuadTree::CELL_SIZE)), int(std::floor(p.x / CQuadTree::CELL_SIZE)), p.z};
}

struct SBuildSubject
{
    void operator()()
    {
        // BuildGrid sorts the tree's own objects, so each run refills them from the unsorted
        // input; otherwise later runs would sort what is already in order. The copying is part of
        // the time, as it is in the peer.
        m_tree.m_objects.Clear();
        for (const CQuadTree::SObject& object : m_objects)
            m_tree.m_objects.PushBack(object);
        m_tree.BuildGrid(LevelBox, MeshBox);
        benchmark::DoNotOptimize(m_tree.m_cells.Data());
    }
    // This order of members is relied on by the braces in BM_FoliageBuildGrid, which fill the
    // input first and leave the tree empty.
    std::vector<CQuadTree::SObject> m_objects;
    CQuadTree m_tree;
};

// Copies the input and sorts the copy, so every run meets the same disorder. The key is worked out
// anew in each comparison, unpacking both positions.
struct SBuildPeer
{
    void operator()()
    {
        m_sorted = m_objects;
        std::sort(m_sorted.begin(), m_sorted.end(),
                  [](const CQuadTree::SObject& a, const CQuadTree::SObject& b) { return KeyOf(a) < KeyOf(b); });
        benchmark::DoNotOptimize(m_sorted.data());
    }
    std::vector<CQuadTree::SObject> m_objects;
    std::vector<CQuadTree::SObject> m_sorted;
};

void BM_FoliageBuildGrid(benchmark::State& state)
{
    SBuildSubject subject{Scatter(), {}};
    SBuildPeer peer{subject.m_objects, {}};
    subject();
    peer();
    bool same = subject.m_tree.m_objects.Count() == peer.m_sorted.size();
    for (size_t i = 0; same && i < peer.m_sorted.size(); ++i)
        same = KeyOf(subject.m_tree.m_objects[uint32_t(i)]) == KeyOf(peer.m_sorted[i]);
    if (!PeerPair::SameResult(state, same, "the objects' order"))
        return;
    PeerPair::Run(state, subject, peer);
}

// --- Placement ---

constexpr unsigned FieldSide = 200; // 100 m in half-metre cells

void Describe(CFoliageElement& element)
{
    element.m_densityMin = 2.0f;
    element.m_densityMax = 4.0f;
    element.m_scaleMin = Vec3(0.8f, 0.8f, 0.8f);
    element.m_scaleMax = Vec3(1.2f, 1.2f, 1.2f);
    element.m_batchIndex = 0;
}

// With the same value in every cell the peer needs no field at all: its height is a constant 0 and
// its rows turn about the vertical axis only.
std::vector<CFoliageGraph::SFieldValue> FlatField()
{
    return std::vector<CFoliageGraph::SFieldValue>(size_t(FieldSide) * FieldSide, {1.0f, 0.0f, {0.0f, 0.0f, 1.0f}});
}

struct SPlaceSubject
{
    SPlaceSubject() { Describe(m_element); }
    void operator()()
    {
        m_objects.Clear();
        // The seed starts afresh in each run and equals the peer's. Both sides must consume the
        // same draws in the same order, or everything after the first difference changes.
        int seed = 0x12345678;
        uint32_t skipped = 0;
        CFoliageGraph::AddVegetation(&m_element, seed, m_field.data(), FieldSide, FieldSide, Vec3(-50, -50, 0),
                                     m_objects, skipped);
        benchmark::DoNotOptimize(m_objects.Data());
    }
    CFoliageElement m_element;
    std::vector<CFoliageGraph::SFieldValue> m_field = FlatField();
    CQuadTree::Array<CQuadTree::SObject> m_objects;
};

// The same draws over a flat field of full density: the count, the
// acceptance, the turn, the place, the scales and the reduced set, each
// instance packed as the grid keeps it.
struct SPlacePeer
{
    SPlacePeer() { Describe(m_element); }
    void operator()()
    {
        // A vector keeps its capacity when cleared, and each run places the same number, so only
        // the first run has to grow it.
        m_objects.clear();
        int seed = 0x12345678;
        const float cell = 1.0f / CFoliageGraph::SCALE;
        const float range = m_element.m_densityMax - m_element.m_densityMin;
        // Rows outside and columns inside: the order of the cells is part of the sequence of
        // draws.
        for (unsigned i = 0; i < FieldSide; ++i)
            for (unsigned j = 0; j < FieldSide; ++j)
            {
                // A draw of 0.5 gives (2 + 0.5 * 2) * 0.25 = 0.75: one candidate, kept when the
                // next draw is at most 0.75.
                const float e = (m_element.m_densityMin + CFoliageGraph::Random(seed) * range) * 0.25f;
                const int candidates = std::max(1, int(std::ceil(e)));
                // A whole number has no fraction to decide by, so its candidates are taken without
                // a draw. Drawing regardless would shift all later values.
                const bool whole = e == std::floor(e);
                for (int n = 0; n < candidates; ++n)
                {
                    if (!whole && double(CFoliageGraph::Random(seed)) > double(e) - std::floor(double(e)))
                        continue;
                    const float theta = CFoliageGraph::Random(seed) * 6.2831855f - 3.1415927f;
                    // Column 10 with a draw of 0.5 and half-metre cells lies at -50 + 10.5 * 0.5 =
                    // -44.75. The x draw comes before the y draw.
                    const float x = -50.0f + (float(j) + CFoliageGraph::Random(seed)) * cell;
                    const float y = -50.0f + (float(i) + CFoliageGraph::Random(seed)) * cell;
                    const Vec3& lo = m_element.m_scaleMin;
                    const Vec3& hi = m_element.m_scaleMax;
                    const float sx = lo.x + CFoliageGraph::Random(seed) * (hi.x - lo.x);
                    const float sy = lo.y + CFoliageGraph::Random(seed) * (hi.y - lo.y);
                    const float sz = lo.z + CFoliageGraph::Random(seed) * (hi.z - lo.z);
                    const float scales[3] = {sx, sy, sz};
                    // Stored only further down, but drawn here, after the scales, to keep its
                    // place in the sequence.
                    const bool lod1 = CFoliageGraph::Random(seed) < 0.2f;
                    const float c = std::cos(theta), s = std::sin(theta);
                    // Each row takes the scale of its own axis. The minus of the sine is in the
                    // second row, the other way round from Scatter.
                    const float rows[3][3] = {{scales[0] * c, scales[0] * s, 0.0f},
                                              {scales[1] * -s, scales[1] * c, 0.0f},
                                              {0.0f, 0.0f, scales[2]}};
                    CQuadTree::SObject object{};
                    CQuadTree::PackPosition(Vec3(x, y, 0.0f), object.m_position);
                    object.SetRows(rows);
                    object.m_batchIndex = 0;
                    object.m_lod1 = lod1 ? 1 : 0;
                    m_objects.push_back(object);
                }
            }
        benchmark::DoNotOptimize(m_objects.data());
    }
    CFoliageElement m_element;
    std::vector<CQuadTree::SObject> m_objects;
};

void BM_FoliagePlacement(benchmark::State& state)
{
    SPlaceSubject subject;
    SPlacePeer peer;
    subject();
    peer();
    // The whole objects are compared as bytes, so packed positions, rows, batch and m_lod1 must
    // all agree, as must the order of placement. Two empty results don't count as equal.
    const bool same = subject.m_objects.Count() == peer.m_objects.size() && !peer.m_objects.empty() &&
                      std::memcmp(subject.m_objects.Data(), peer.m_objects.data(),
                                  peer.m_objects.size() * sizeof(CQuadTree::SObject)) == 0;
    if (!PeerPair::SameResult(state, same, "the placed instances"))
        return;
    PeerPair::Run(state, subject, peer);
}
} // namespace

BENCHMARK(BM_FoliageTraverse)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FoliageBuildGrid)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FoliagePlacement)->Unit(benchmark::kMicrosecond);
