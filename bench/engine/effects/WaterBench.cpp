// The water's CPU side. The surface at 10,000 points with four waves and
// function modification (subject: CWaterRenderer::GetWaterLevelParams)
// against a plain loop of the same arithmetic over arrays (peer); both first
// give the same heights and normals. The mesh bake without its files
// (subject: CJobGenerateWater's fill, seam and edge passes) against a plain
// loop writing the same vertices and indices (peer); both first give the
// same bytes.

#include "core/math/HalfFloat.h"
#include "engine/effects/water/WaterBake.h"
#include "engine/effects/water/WaterRenderer.h"

#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Each of the two benchmarks sets up a subject that drives engine code and a peer that does the
// same sums in plain loops, runs both once, compares the results, and only then lets PeerPair::Run
// time them. The surface pair share one SSurface and sample the same 100 by 100 grid of points.
// The bake pair share the texture scales and the far distance, and lay their patches in the same
// order. A constant, an order or a formula changed on one side has to change on the other, or
// SameResult stops the run before timing.
constexpr int Points = 10000;

// --- The surface ---

struct SSurface
{
    // As the peer reads them, x and y are the wave's direction and rate over the ground, z its
    // rate over time and w its height.
    Vec4 m_waves[4] = {
        {0.3f, 0.1f, 1.1f, 0.1f}, {-0.05f, 0.4f, 1.7f, 0.06f}, {0.8f, -0.6f, 2.3f, 0.03f}, {0.0f, -1.3f, 0.7f, 0.02f}};
    // x is the rate of the slow sine that modulates the wave, y how far that sine can lower the
    // frequency, and z how far it can lower the amplitude. The peer does not read w.
    Vec4 m_params[4] = {
        {0.5f, 0.3f, 0.2f, 0.0f}, {0.2f, 0.1f, 0.1f, 0.0f}, {1.5f, 0.1f, 0.4f, 0.0f}, {0.7f, 0.2f, 0.3f, 0.0f}};
    float m_level = -0.05f;
};

struct SSurfaceSubject
{
    explicit SSurfaceSubject(const SSurface& surface)
    {
        for (int n = 0; n < 4; ++n)
        {
            m_water.m_waves[n] = surface.m_waves[n];
            m_water.m_waveFunctionParams[n] = surface.m_params[n];
        }
        // The peer sums four waves and modulates each one, so these switches have to be on for the
        // two sides to agree.
        m_water.m_useWave2 = m_water.m_useWave3 = m_water.m_functionModification = true;
        m_water.m_level = surface.m_level;
        // Points are 0.7 apart, from -35 to 34.3 on both axes: i = 250 gives x = 50 * 0.7 - 35 = 0
        // and y = 2 * 0.7 - 35 = -33.6. The peer repeats this formula to get the same floats.
        for (int i = 0; i < Points; ++i)
            m_points.push_back(Vec3(float(i % 100) * 0.7f - 35.0f, float(i / 100) * 0.7f - 35.0f, 0.0f));
        m_normals.resize(Points);
    }
    void operator()()
    {
        // The height comes back in the point's own z, which is where SameSurface reads it.
        for (int i = 0; i < Points; ++i)
            m_water.GetWaterLevelParams(m_points[size_t(i)], m_normals[size_t(i)]);
        benchmark::DoNotOptimize(m_points.data());
    }
    CWaterRenderer m_water;
    std::vector<Vec3> m_points;
    std::vector<Vec3> m_normals;
};

// The same sum on plain arrays.
struct SSurfacePeer
{
    explicit SSurfacePeer(const SSurface& surface)
        : m_surface(surface)
    {
        for (int i = 0; i < Points; ++i)
        {
            m_x.push_back(float(i % 100) * 0.7f - 35.0f);
            m_y.push_back(float(i / 100) * 0.7f - 35.0f);
        }
        m_z.resize(Points);
        m_normals.resize(size_t(Points) * 3);
        for (int n = 0; n < 4; ++n)
        {
            const Vec4& w = surface.m_waves[n];
            const float length = std::sqrt(w.x * w.x + w.y * w.y);
            // A wave with no horizontal direction falls back to (1, 0), which avoids a division by
            // zero. The unit directions are worked out once here, outside the measured loop.
            m_ux[n] = length > 1e-7f ? w.x / length : 1.0f;
            m_uy[n] = length > 1e-7f ? w.y / length : 0.0f;
        }
    }
    void operator()()
    {
        // With t at zero the waves' z components add nothing to the phase, so the comparison does
        // not exercise them.
        const float t = 0.0f; // the bench's game clock stands still
        for (int i = 0; i < Points; ++i)
        {
            float height = 0.0f, nx = 0.0f, ny = 0.0f;
            for (int n = 0; n < 4; ++n)
            {
                const Vec4& w = m_surface.m_waves[n];
                const Vec4& p = m_surface.m_params[n];
                const float phase = w.x * m_x[size_t(i)] + w.y * m_y[size_t(i)] + w.z * t;
                // s runs from 0 to 1. At s = 1 both a and b are 1 and the wave is a plain sine; at
                // s = 0 the first wave has a = 1 - 0.2 = 0.8 and b = 1 - 0.3 = 0.7.
                const double s = std::sin(double(p.x) * double(phase)) * 0.5 + 0.5;
                const float a = float(1.0 - double(p.z) * (1.0 - s));
                const float b = float(1.0 - double(p.y) * (1.0 - s));
                height += w.w * (a * std::sin(b * phase));
                // The tilt follows the unit direction scaled by the wave's height, so the length
                // of the wave's (x, y) has no part in the normal.
                const float slope = a * std::cos(b * phase);
                nx -= m_ux[n] * w.w * slope;
                ny -= m_uy[n] * w.w * slope;
            }
            m_z[size_t(i)] = m_surface.m_level + height;
            // The added 1 is the normal's z before scaling; it keeps the length at 1 or more, so
            // flat water divides cleanly and gives (0, 0, 1).
            const float length = std::sqrt(nx * nx + ny * ny + 1.0f);
            m_normals[size_t(i) * 3] = nx / length;
            m_normals[size_t(i) * 3 + 1] = ny / length;
            m_normals[size_t(i) * 3 + 2] = 1.0f / length;
        }
        benchmark::DoNotOptimize(m_z.data());
    }
    SSurface m_surface;
    std::vector<float> m_x, m_y, m_z, m_normals;
    float m_ux[4], m_uy[4];
};

// Compares within 1e-5 instead of by bytes, since the two sides may round their sums differently.
bool SameSurface(const SSurfaceSubject& subject, const SSurfacePeer& peer)
{
    for (size_t i = 0; i < size_t(Points); ++i)
    {
        const Vec3& n = subject.m_normals[i];
        if (std::fabs(subject.m_points[i].z - peer.m_z[i]) > 1e-5f || std::fabs(n.x - peer.m_normals[i * 3]) > 1e-5f ||
            std::fabs(n.y - peer.m_normals[i * 3 + 1]) > 1e-5f || std::fabs(n.z - peer.m_normals[i * 3 + 2]) > 1e-5f)
            return false;
    }
    return true;
}

void BM_WaterLevelParams(benchmark::State& state)
{
    const SSurface surface;
    SSurfaceSubject subject(surface);
    SSurfacePeer peer(surface);
    subject();
    peer();
    if (!PeerPair::SameResult(state, SameSurface(subject, peer), "the heights and normals"))
        return;
    PeerPair::Run(state, subject, peer, 4);
    // Counts four passes of 10,000 points, 40,000 an iteration, to go with the 4 handed to Run;
    // change the two together.
    state.SetItemsProcessed(int64_t(state.iterations()) * 4 * Points);
}
BENCHMARK(BM_WaterLevelParams)->Unit(benchmark::kMicrosecond);

// --- The bake ---

const Vec3 Scale0(0.005f, 0.005f, 0.0f), Scale1(3.0f, 3.0f, 0.0f);
constexpr float FarDistance = 3010.0f;

// Borrows the job's own conversion, so the byte comparison tests the mesh's layout and not how
// half floats are rounded.
uint16_t Half(float v) { return CJobGenerateWater::ToHalf(v); }

// The same grid written by plain loops.
struct SBakePeer
{
    SBakePeer()
        : m_vertices(new CJobGenerateWater::SWaterVertex[CJobGenerateWater::VERTEX_COUNT])
        , m_indices(new uint16_t[CJobGenerateWater::INDEX_COUNT])
    {
    }
    // Appends with no bounds check: the patches and seams together write 34,200 vertices and
    // 100,008 indices, which the two arrays must hold. The vertex count also has to stay within
    // 65,536 for the 16-bit indices.
    void Put(float x, float y)
    {
        CJobGenerateWater::SWaterVertex& v = m_vertices[m_vertexCount++];
        v = {x, y, 0.0f, Half(x * Scale0.x), Half(y * Scale0.y), Half(x * Scale1.x), Half(y * Scale1.y), 1.0f, 2.0f};
    }
    // Writes b strips of a cells each, centred on (cx, cy). Each strip has its own lower and upper
    // vertices, so neighbouring strips share none and a patch takes 2 * (a + 1) * b vertices.
    void Patch(uint32_t a, uint32_t b, float cx, float cy, float sx, float sy)
    {
        for (uint32_t i = 0; i < b; ++i)
            for (uint32_t j = 0; j <= a; ++j)
            {
                // The first column has no cell behind it. From the second on, n - 2 and n - 1 are
                // the previous column's pair, while n and n + 1 are the pair put just below, after
                // the indices that name them.
                if (j > 0)
                {
                    const uint32_t n = m_vertexCount;
                    const uint16_t six[6] = {uint16_t(n - 2), uint16_t(n),     uint16_t(n - 1),
                                             uint16_t(n),     uint16_t(n + 1), uint16_t(n - 1)};
                    std::memcpy(&m_indices[m_indexCount], six, sizeof(six));
                    m_indexCount += 6;
                }
                const float u = float(j) / float(a) - 0.5f;
                Put(cx + sx * u, cy + sy * (float(i) / float(b) - 0.5f));
                Put(cx + sx * u, cy + sy * (float(i + 1) / float(b) - 0.5f));
            }
    }
    // Joins a fine patch to a ring with cells four times as wide, by a fan over every four fine
    // cells along each side. The fan's points lie on one line, so it has no area until the surface
    // is displaced. The cell count must be a multiple of 4, or the last fan would run past the
    // corner.
    void Seams(uint32_t cells, float size)
    {
        for (int edge = 0; edge < 4; ++edge)
        {
            // Edges 0 and 3 run counter-clockwise round the square, 1 and 2 clockwise; swapping
            // two corners on the latter keeps the winding the same all round.
            const bool alongX = edge < 2, reversed = edge == 1 || edge == 2;
            const float side = edge % 2 == 0 ? -0.5f : 0.5f;
            for (uint32_t k = 0; k < cells; k += 4)
            {
                const uint32_t n = m_vertexCount;
                for (uint32_t t = 1; t <= 3; ++t)
                {
                    m_indices[m_indexCount++] = uint16_t(n);
                    m_indices[m_indexCount++] = uint16_t(reversed ? n + t : n + t + 1);
                    m_indices[m_indexCount++] = uint16_t(reversed ? n + t + 1 : n + t);
                }
                for (uint32_t m = 0; m <= 4; ++m)
                {
                    // For 96 cells over 48 m, the first fan's points are at -24, -23.5, -23, -22.5
                    // and -22, the span of one 2 m cell outside.
                    const float along = size * (float(k + m) / float(cells) - 0.5f);
                    if (alongX)
                        Put(along, size * side);
                    else
                        Put(size * side, along);
                }
            }
        }
    }
    void Edges()
    {
        for (uint32_t i = 0; i < m_vertexCount; ++i)
        {
            CJobGenerateWater::SWaterVertex& v = m_vertices[i];
            const float ax = std::fabs(v.m_x), ay = std::fabs(v.m_y), r = std::sqrt(v.m_x * v.m_x + v.m_y * v.m_y);
            // Fades from 160 m to 205 m on each axis, then squares the result. At (184, 0) the
            // weight is 1 - 24 / 45 = 0.467, squared 0.218; at (184, 184) the two axes multiply
            // first, giving about 0.047.
            if (ax > 160.0f)
                v.m_weight = 1.0f - std::clamp((ax - 160.0f) / 45.0f, 0.0f, 1.0f);
            if (ay > 160.0f)
                v.m_weight *= 1.0f - std::clamp((ay - 160.0f) / 45.0f, 0.0f, 1.0f);
            if (ax > 160.0f || ay > 160.0f)
                v.m_weight *= v.m_weight;
            if (ax > 205.0f || ay > 205.0f)
            {
                v.m_weight = 0.0f;
                // The outer ring's vertices are 8 m apart, so those at 208 only lose their weight,
                // while the rim at 216 is thrown out to a circle of the far distance. r is above
                // 210 here, so the division is sound.
                if (ax > 210.0f || ay > 210.0f)
                {
                    v.m_x = v.m_x / r * FarDistance;
                    v.m_y = v.m_y / r * FarDistance;
                    v.m_z = 0.0f;
                    // Texture coordinates come from the position, so a moved vertex needs them
                    // worked out again.
                    v.m_tex0u = Half(v.m_x * Scale0.x);
                    v.m_tex0v = Half(v.m_y * Scale0.y);
                    v.m_tex1u = Half(v.m_x * Scale1.x);
                    v.m_tex1v = Half(v.m_y * Scale1.y);
                }
            }
        }
    }
    void operator()()
    {
        // Starting the counters again lets each run overwrite the same arrays.
        m_vertexCount = m_indexCount = 0;
        // A 48 m square of 0.5 m cells, a ring out to 144 m of 2 m cells, then one out to 432 m of
        // 8 m cells, each ring followed by the seams on its inner side. Edges comes last because
        // it goes over the vertices written so far.
        Patch(96, 96, 0, 0, 48, 48);
        Patch(72, 24, 0, 48, 144, 48);
        Patch(72, 24, 0, -48, 144, 48);
        Patch(24, 24, -48, 0, 48, 48);
        Patch(24, 24, 48, 0, 48, 48);
        Seams(96, 48);
        Patch(54, 18, 0, 144, 432, 144);
        Patch(54, 18, 0, -144, 432, 144);
        Patch(18, 18, -144, 0, 144, 144);
        Patch(18, 18, 144, 0, 144, 144);
        Seams(72, 144);
        Edges();
        benchmark::DoNotOptimize(m_vertices.get());
    }
    std::unique_ptr<CJobGenerateWater::SWaterVertex[]> m_vertices;
    std::unique_ptr<uint16_t[]> m_indices;
    uint32_t m_vertexCount = 0, m_indexCount = 0;
};

// The job's passes as Process runs them, without writing the files.
void BakeSubject(CJobGenerateWater& job)
{
    const Vec3 o(0.0f, 0.0f, 0.0f);
    job.FillVertices(2.0f, 96, 96, o, Vec2(48.0f, 48.0f));
    job.FillVertices(2.0f, 72, 24, Vec3(0.0f, 48.0f, 0.0f), Vec2(144.0f, 48.0f));
    job.FillVertices(2.0f, 72, 24, Vec3(0.0f, -48.0f, 0.0f), Vec2(144.0f, 48.0f));
    job.FillVertices(2.0f, 24, 24, Vec3(-48.0f, 0.0f, 0.0f), Vec2(48.0f, 48.0f));
    job.FillVertices(2.0f, 24, 24, Vec3(48.0f, 0.0f, 0.0f), Vec2(48.0f, 48.0f));
    job.FillGaps(2.0f, 96, 96, o, Vec2(48.0f, 48.0f));
    job.FillVertices(2.0f, 54, 18, Vec3(0.0f, 144.0f, 0.0f), Vec2(432.0f, 144.0f));
    job.FillVertices(2.0f, 54, 18, Vec3(0.0f, -144.0f, 0.0f), Vec2(432.0f, 144.0f));
    job.FillVertices(2.0f, 18, 18, Vec3(-144.0f, 0.0f, 0.0f), Vec2(144.0f, 144.0f));
    job.FillVertices(2.0f, 18, 18, Vec3(144.0f, 0.0f, 0.0f), Vec2(144.0f, 144.0f));
    job.FillGaps(2.0f, 72, 72, o, Vec2(144.0f, 144.0f));
    job.ExtendEdges(0, job.GetVertexCount(), 160.0f, 205.0f, 210.0f, FarDistance);
}

void BM_WaterBake(benchmark::State& state)
{
    const int origin[2] = {0, 0};
    // Held outside the lambda so that the last bake is still there to compare. Each run builds the
    // new job before the assignment deletes the old one, so both exist for a moment.
    std::unique_ptr<CJobGenerateWater> job;
    const auto subject = [&]
    {
        // A job's counters only grow: each bake is a new job, as in the game.
        job = std::make_unique<CJobGenerateWater>(String("bench_water"), String("water_ss"), Scale0, Scale1, origin,
                                                  0.0f);
        BakeSubject(*job);
        benchmark::DoNotOptimize(job->GetVertices());
    };
    SBakePeer peer;
    subject();
    peer();
    // The counts are compared first, so memcmp runs only over equal lengths. Equal bytes call for
    // equal rounding, so even reordering a float expression in the peer can fail this check.
    const bool same = job->GetVertexCount() == peer.m_vertexCount && job->GetIndexCount() == peer.m_indexCount &&
                      std::memcmp(job->GetVertices(), peer.m_vertices.get(),
                                  sizeof(CJobGenerateWater::SWaterVertex) * peer.m_vertexCount) == 0 &&
                      std::memcmp(job->GetIndices(), peer.m_indices.get(), sizeof(uint16_t) * peer.m_indexCount) == 0;
    if (!PeerPair::SameResult(state, same, "the baked vertices and indices"))
        return;
    PeerPair::Run(state, subject, peer, 1);
}
BENCHMARK(BM_WaterBake)->Unit(benchmark::kMicrosecond);
} // namespace
