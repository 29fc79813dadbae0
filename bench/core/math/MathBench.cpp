// Timings of the maths paths that run per frame: matrix products and
// inverses, frustum culling of many boxes, and ray casting against a
// triangle list.

#include "core/math/Frustum.h"
#include "core/math/Matrix.h"
#include "core/math/Random.h"
#include "core/math/RayCaster.h"
#include "tests/core/math/TestViews.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
Matrix RandomMatrix(TRandomMersenne& rng)
{
    Matrix m;
    for (float& v : m.m)
        v = rng.Random() * 2.0f - 1.0f;
    // Indices 0, 5, 10 and 15 are the diagonal of the 4x4 matrix. A draw of 0.25 becomes -0.5
    // above, and 3.5 if it lies on the diagonal.
    m.m[0] += 4.0f; // keep it well away from singular
    m.m[5] += 4.0f;
    m.m[10] += 4.0f;
    m.m[15] += 4.0f;
    return m;
}
} // namespace

static void BM_MatrixMultiply(benchmark::State& state)
{
    TRandomMersenne rng(1);
    const Matrix a = RandomMatrix(rng);
    Matrix b = RandomMatrix(rng);
    for (auto _ : state)
    {
        // Handing b over as modifiable makes the compiler assume it has changed, so the product
        // cannot be worked out once and moved out of the loop.
        benchmark::DoNotOptimize(b);
        Matrix c = a * b;
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_MatrixMultiply);

static void BM_MatInverseFull(benchmark::State& state)
{
    TRandomMersenne rng(2);
    Matrix m = RandomMatrix(rng);
    Matrix out;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(m);
        Math::MatInverseFull(&out, m);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_MatInverseFull);

// 100,000 boxes scattered around the camera, about a quarter of them in view.
static void BM_FrustumCull100kBoxes(benchmark::State& state)
{
    constexpr int kBoxes = 100000;
    TRandomMersenne rng(3);
    std::vector<SIMDBox> boxes(kBoxes);
    for (SIMDBox& b : boxes)
    {
        const Vec3 centre((rng.Random() - 0.5f) * 800.0f, (rng.Random() - 0.5f) * 800.0f,
                          (rng.Random() - 0.5f) * 1200.0f);
        // The added 0.5 keeps every half extent above zero for draws from 0 to 1, so no box
        // collapses to a point or a plane.
        const Vec3 half(rng.Random() * 5.0f + 0.5f, rng.Random() * 5.0f + 0.5f, rng.Random() * 5.0f + 0.5f);
        b = SIMDBox(Box(centre - half, centre + half));
    }
    Frustum frustum;
    frustum.SetFromMatrixDXClip(LookDownNegativeZ(1.0f, 1000.0f));

    for (auto _ : state)
    {
        int visible = 0;
        // The comparison turns whatever non-zero result Cull gives into 1, so visible counts
        // boxes.
        for (const SIMDBox& b : boxes)
            visible += frustum.Cull(b) != 0;
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(state.iterations() * kBoxes);
}
BENCHMARK(BM_FrustumCull100kBoxes)->Unit(benchmark::kMicrosecond);

// A 32x32 grid of quads (2,048 triangles) facing the rays, two attribute
// slots; one ray per iteration at a different grid point.
static void BM_RayCastTriangleList(benchmark::State& state)
{
    constexpr int kGrid = 32;
    RayCaster caster;
    // Sized before the first SetTri: the loops below fill indices 0 to 2047, two per quad.
    caster.SetTrisNum(kGrid * kGrid * 2, 2);
    int index = 0;
    for (int y = 0; y < kGrid; ++y)
    {
        for (int x = 0; x < kGrid; ++x)
        {
            const Vec3 p00(float(x), float(y), 0), p10(float(x + 1), float(y), 0);
            const Vec3 p01(float(x), float(y + 1), 0), p11(float(x + 1), float(y + 1), 0);
            // Grouped by slot, not by corner: each Vec3 holds one attribute at the three corners,
            // in the order SetTri gets them. The quad at x 3, y 5 gives {3, 4, 3} and {5, 5, 6}.
            const Vec3 attributes[2] = {{p00.x, p10.x, p01.x}, {p00.y, p10.y, p01.y}};
            caster.SetTri(index++, p00, p10, p01, attributes);
            // Starting from the opposite corner keeps the winding of the first triangle, so both
            // halves of the quad face the same way.
            const Vec3 attributes2[2] = {{p11.x, p01.x, p10.x}, {p11.y, p01.y, p10.y}};
            caster.SetTri(index++, p11, p01, p10, attributes2);
        }
    }

    TRandomMersenne rng(4);
    std::vector<Ray> rays(1024);
    // Rays are drawn before the loop so that only the casts are timed; each starts at z 10 and
    // points straight down at the grid's plane, z 0.
    for (Ray& r : rays)
        r = Ray{{rng.Random() * kGrid, rng.Random() * kGrid, 10.0f}, {0.0f, 0.0f, -1.0f}};

    Hit hit{};
    float values[2];
    size_t next = 0;
    for (auto _ : state)
    {
        const bool found = caster.RayCast(rays[next], hit, values);
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(values);
        next = (next + 1) % rays.size();
    }
    // Each ray counts as the whole list of 2,048 triangles, however many of them RayCast really
    // tests.
    state.SetItemsProcessed(state.iterations() * kGrid * kGrid * 2);
}
BENCHMARK(BM_RayCastTriangleList)->Unit(benchmark::kMicrosecond);
