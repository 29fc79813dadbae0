// The vertex cache optimiser: the cost model (FIFO caches taking turns every
// 256 triangles), the fan emission of one focus vertex, the batch interleave
// of the greedy order, the hill climber's first candidate and its tie rule,
// that every result is a permutation of the input triangles, and that the
// greedy order matches a plain form of it on seeded meshes.
#include "engine/resource/VertexCacheOptimizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <set>
#include <vector>

namespace VertexCacheTest
{
namespace
{
using Indices = std::vector<uint32_t>;
constexpr uint32_t Empty = 0xFFFFFFFFu;

uint32_t Triangles(const Indices& indices) { return static_cast<uint32_t>(indices.size() / 3); }

// w x h quads of two triangles each over a (w + 1) x (h + 1) vertex grid.
Indices Grid(uint32_t w, uint32_t h)
{
    Indices indices;
    for (uint32_t j = 0; j < h; ++j)
    {
        for (uint32_t i = 0; i < w; ++i)
        {
            const uint32_t a = j * (w + 1) + i, b = a + 1, c = a + w + 1, d = c + 1;
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    }
    return indices;
}

// count triangles that share no vertex: triangle t is (3t, 3t + 1, 3t + 2).
Indices Disjoint(uint32_t count)
{
    Indices indices(3 * static_cast<size_t>(count));
    for (uint32_t i = 0; i < indices.size(); ++i)
        indices[i] = i;
    return indices;
}

Indices Optimize(const Indices& indices, VertexCacheOptimizerUserData weights, uint32_t batchSize = 256)
{
    Indices out(indices.size());
    VertexCacheOptimizer(indices.data(), Triangles(indices), &weights, out.data(), batchSize);
    return out;
}

std::vector<std::array<uint32_t, 3>> SortedTriangles(const Indices& indices)
{
    std::vector<std::array<uint32_t, 3>> triangles;
    for (size_t i = 0; i < indices.size(); i += 3)
        triangles.push_back({indices[i], indices[i + 1], indices[i + 2]});
    std::sort(triangles.begin(), triangles.end());
    return triangles;
}

TEST(VertexCacheOptimizer, CacheCostCountsMissesOfTwoFifoCaches)
{
    Indices repeated300, repeated600;
    for (int i = 0; i < 300; ++i)
        repeated300.insert(repeated300.end(), {0, 1, 2});
    for (int i = 0; i < 600; ++i)
        repeated600.insert(repeated600.end(), {0, 1, 2});
    const struct
    {
        const char* name;
        Indices indices;
        uint32_t cost;
    } cases[] = {
        {"empty", {}, 0},
        {"one triangle", {0, 1, 2}, 3},
        {"shared edge", {0, 1, 2, 2, 1, 3}, 4},
        // Looked up before any is added: each copy misses.
        {"repeated vertex", {0, 0, 1}, 3},
        // The hit on 0 in the fifth triangle does not refresh it, so vertex
        // 14 drops it and the last triangle misses it again.
        {"hits do not refresh", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 0, 12, 13, 14, 0, 13, 12}, 16},
        // Triangles 256-299 run on the second cache, which starts empty.
        {"second cache from triangle 256", repeated300, 6},
        // Triangles 512-599 are back on the first cache, which kept 0, 1, 2.
        {"first cache again from triangle 512", repeated600, 6},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetCacheCost(c.indices.data(), Triangles(c.indices)), c.cost) << c.name;
}

// The fan of vertex 0 over a window holding 0 and 1: T0 (0,1,2), T1 (0,3,4),
// T2 (0,1,5), T3 (0,6,7) alive, T4 (0,8,9) already emitted.
class PushFocusVertexTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::fill(std::begin(m_cache), std::end(m_cache), Empty);
        m_cache[12] = 0;
        m_cache[13] = 1;
    }

    const Indices m_indices = {0, 1, 2, 0, 3, 4, 0, 1, 5, 0, 6, 7, 0, 8, 9};
    const uint32_t m_fan[5] = {0, 1, 2, 3, 4};
    signed char m_alive[5] = {1, 1, 1, 1, 0};
    uint32_t m_cache[64];
    uint32_t* m_begin = m_cache;
    uint32_t* m_end = m_cache + 14;
};

TEST_F(PushFocusVertexTest, CommitEmitsFewestMissesFirstAndMovesTheWindow)
{
    Indices out(15, Empty);
    uint32_t* cursor = out.data();
    const uint32_t misses = PushFocusVertex(&m_begin, &m_end, m_alive, m_fan, 5, m_indices.data(), &cursor, true);

    // T0 and T2 miss one vertex each (T0 first on the tie); T2 then stands
    // where the last listed triangle was moved, so T3 precedes T1.
    EXPECT_EQ(misses, 6u);
    EXPECT_EQ(out, (Indices{0, 1, 2, 0, 1, 5, 0, 6, 7, 0, 3, 4, Empty, Empty, Empty}));
    EXPECT_EQ(cursor, out.data() + 12);
    for (int t = 0; t < 5; ++t)
        EXPECT_EQ(m_alive[t], 0) << t;
    ASSERT_EQ(m_begin, m_cache + 6);
    ASSERT_EQ(m_end, m_cache + 20);
    const Indices window(m_begin, m_end);
    EXPECT_EQ(window, (Indices{Empty, Empty, Empty, Empty, Empty, Empty, 0, 1, 2, 5, 6, 7, 3, 4}));
}

TEST_F(PushFocusVertexTest, TrialCountsTheSameMissesAndChangesNothing)
{
    uint32_t sentinel = 7;
    uint32_t* out = &sentinel;
    EXPECT_EQ(PushFocusVertex(&m_begin, &m_end, m_alive, m_fan, 5, m_indices.data(), &out, false), 6u);
    EXPECT_EQ(out, &sentinel);
    EXPECT_EQ(sentinel, 7u);
    EXPECT_EQ(std::vector<signed char>(m_alive, m_alive + 5), (std::vector<signed char>{1, 1, 1, 1, 0}));
    EXPECT_EQ(m_begin, m_cache + 6);

    // A fan with no alive triangle emits nothing and leaves the window.
    uint32_t* begin = m_cache;
    uint32_t* end = m_cache + 14;
    const uint32_t dead[1] = {4};
    EXPECT_EQ(PushFocusVertex(&begin, &end, m_alive, dead, 1, m_indices.data(), &out, true), 0u);
    EXPECT_EQ(begin, m_cache);
}

// Disjoint triangles come out of the greedy step in source order, so the
// output shows the batch order alone.
TEST(VertexCacheOptimizer, BatchesOfTheSecondHalfAlternateWithTheFirst)
{
    const struct
    {
        uint32_t triangles;
        uint32_t batchSize;
        std::vector<uint32_t> batchOrder;
    } cases[] = {
        {1, 256, {0}},         {6, 2, {1, 0, 2}},    {5, 2, {1, 0, 2}}, // the last batch shorter
        {600, 256, {1, 0, 2}}, {8, 2, {0, 2, 1, 3}}, {10, 2, {2, 0, 3, 1, 4}}, {7, 2, {0, 2, 1, 3}},
    };
    for (const auto& c : cases)
    {
        const Indices out = Optimize(Disjoint(c.triangles), {1.0f, 0.5f, 1.3f}, c.batchSize);
        Indices expected;
        for (uint32_t batch : c.batchOrder)
        {
            const uint32_t first = batch * c.batchSize;
            const uint32_t last = std::min(first + c.batchSize, c.triangles);
            for (uint32_t i = 3 * first; i < 3 * last; ++i)
                expected.push_back(i);
        }
        EXPECT_EQ(out, expected) << c.triangles << " triangles in batches of " << c.batchSize;
    }
}

TEST(VertexCacheOptimizer, OutputIsAPermutationOfTheInputTriangles)
{
    // A grid with degenerate triangles mixed in: each keeps its indices in
    // their order.
    Indices indices = Grid(9, 7);
    indices.insert(indices.end(), {5, 5, 7, 7, 5, 5, 3, 3, 3, 12, 4, 12});
    Indices large = Grid(40, 30);
    for (const Indices& input : {indices, large})
    {
        const Indices out = Optimize(input, {1.0f, 0.5f, 1.3f});
        EXPECT_EQ(SortedTriangles(out), SortedTriangles(input));
        EXPECT_LT(GetCacheCost(out.data(), Triangles(out)), GetCacheCost(input.data(), Triangles(input)));
        VertexCacheOptimizerHillclimberUserData rounds = {3};
        Indices climbed(input.size());
        const uint32_t cost =
            VertexCacheOptimizerHillclimber(input.data(), Triangles(input), &rounds, climbed.data(), 256);
        EXPECT_EQ(SortedTriangles(climbed), SortedTriangles(input));
        EXPECT_EQ(cost, GetCacheCost(climbed.data(), Triangles(climbed)));
        EXPECT_LT(cost, GetCacheCost(input.data(), Triangles(input)));
    }
}

TEST(VertexCacheOptimizer, OneVertexInMoreTrianglesThanTheCacheBufferHolds)
{
    // A fan of 600 triangles around vertex 0 misses about 1,200 vertices in
    // one focus step.
    Indices fan;
    for (uint32_t i = 0; i < 600; ++i)
        fan.insert(fan.end(), {0, 1 + 2 * i, 2 + 2 * i});
    const Indices out = Optimize(fan, {1.0f, 0.5f, 1.3f});
    EXPECT_EQ(SortedTriangles(out), SortedTriangles(fan));
}

// The greedy order in its plainest form: the window is a 14-entry list,
// oldest first, searched entry by entry on every lookup, and each fan is a
// list of the vertex's alive triangles.
class CPlainGreedyOrder
{
public:
    CPlainGreedyOrder(const Indices& indices, VertexCacheOptimizerUserData weights)
        : m_indices(indices)
        , m_weights(weights)
        , m_alive(Triangles(indices), 1)
    {
        m_fans.resize(*std::max_element(indices.begin(), indices.end()) + 1);
        for (uint32_t t = 0; t < Triangles(indices); ++t)
        {
            const uint32_t* tri = Tri(t);
            m_fans[tri[0]].push_back(t);
            if (tri[1] != tri[0])
                m_fans[tri[1]].push_back(t);
            if (tri[2] != tri[0] && tri[2] != tri[1])
                m_fans[tri[2]].push_back(t);
        }
    }

    Indices Run()
    {
        std::set<uint32_t> remaining(m_indices.begin(), m_indices.end());
        std::vector<uint32_t> window(14, Empty);
        Indices out;
        while (!remaining.empty())
        {
            const uint32_t focus = PickFocus(window, remaining);
            Fan(window, focus, &out);
            for (uint32_t i = 0; i < 3 * m_fans[focus].size(); ++i)
            {
                const uint32_t v = Tri(m_fans[focus][i / 3])[i % 3];
                if (AliveCount(v) == 0)
                    remaining.erase(v);
            }
        }
        return out;
    }

private:
    const uint32_t* Tri(uint32_t t) const { return m_indices.data() + 3 * static_cast<size_t>(t); }

    uint32_t AliveCount(uint32_t v) const
    {
        return static_cast<uint32_t>(
            std::count_if(m_fans[v].begin(), m_fans[v].end(), [&](uint32_t t) { return m_alive[t] != 0; }));
    }

    uint32_t PickFocus(const std::vector<uint32_t>& window, const std::set<uint32_t>& remaining)
    {
        uint32_t best = Empty;
        float bestScore = 0.0f;
        for (uint32_t v : window)
        {
            if (v == Empty || AliveCount(v) == 0)
                continue;
            std::vector<uint32_t> trial = window;
            const uint32_t misses = Fan(trial, v, nullptr);
            const auto position = static_cast<uint32_t>(std::find(trial.begin(), trial.end(), v) - trial.begin());
            const float score = static_cast<float>(misses) * m_weights.missWeight -
                                static_cast<float>(AliveCount(v)) * m_weights.triangleWeight +
                                static_cast<float>(position) * m_weights.cachePositionWeight / 14.0f;
            if (best == Empty || score < bestScore)
            {
                best = v;
                bestScore = score;
            }
        }
        if (best != Empty)
            return best;
        for (uint32_t v : remaining)
        {
            if (best == Empty || AliveCount(v) < AliveCount(best))
                best = v;
        }
        return best;
    }

    // Emits (out given) or simulates the fan of v; returns its misses.
    uint32_t Fan(std::vector<uint32_t>& window, uint32_t v, Indices* out)
    {
        std::vector<uint32_t> list;
        for (uint32_t t : m_fans[v])
        {
            if (m_alive[t])
                list.push_back(t);
        }
        auto cached = [&](uint32_t x) { return std::find(window.begin(), window.end(), x) != window.end(); };
        uint32_t misses = 0;
        while (!list.empty())
        {
            size_t best = 0;
            int bestMissing = 4;
            for (size_t i = 0; i < list.size(); ++i)
            {
                const uint32_t* tri = Tri(list[i]);
                const int missing = !cached(tri[0]) + !cached(tri[1]) + !cached(tri[2]);
                if (missing < bestMissing)
                {
                    best = i;
                    bestMissing = missing;
                }
            }
            const uint32_t* tri = Tri(list[best]);
            const bool found[3] = {cached(tri[0]), cached(tri[1]), cached(tri[2])};
            for (int k = 0; k < 3; ++k)
            {
                if (found[k])
                    continue;
                window.erase(window.begin());
                window.push_back(tri[k]);
                ++misses;
            }
            if (out)
            {
                m_alive[list[best]] = 0;
                out->insert(out->end(), tri, tri + 3);
            }
            list[best] = list.back();
            list.pop_back();
        }
        return misses;
    }

    const Indices& m_indices;
    const VertexCacheOptimizerUserData m_weights;
    std::vector<signed char> m_alive;
    std::vector<std::vector<uint32_t>> m_fans;
};

// Seeded meshes whose fans tie, repeat vertices within a triangle, hold a
// vertex twice in the window, miss more vertices than the window holds and
// use sparse vertex numbers.
Indices SeededMesh(int shape, uint32_t seed)
{
    std::mt19937 random(seed);
    auto below = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    Indices indices;
    switch (shape)
    {
        case 0: // a grid in shuffled triangle order, each triangle rotated
        {
            const Indices grid = Grid(10 + seed % 5, 7 + seed % 3);
            std::vector<uint32_t> order(Triangles(grid));
            for (uint32_t i = 0; i < order.size(); ++i)
                order[i] = i;
            std::shuffle(order.begin(), order.end(), random);
            for (uint32_t t : order)
            {
                const uint32_t r = below(3);
                for (uint32_t k = 0; k < 3; ++k)
                    indices.push_back(grid[3 * t + (k + r) % 3]);
            }
            break;
        }
        case 1: // random triangles over a few vertices, every third one (a, a, b)
            for (uint32_t i = 0; i < 200; ++i)
            {
                const uint32_t a = below(30);
                indices.insert(indices.end(), {a, i % 3 == 0 ? a : below(30), below(30)});
            }
            break;
        case 2: // a fan of 40 triangles around one vertex, random ones on its rim
            for (uint32_t i = 0; i < 40; ++i)
            {
                indices.insert(indices.end(), {0, 1 + i, 1 + (i + 1) % 40});
                if (below(4) == 0)
                    indices.insert(indices.end(), {1 + below(40), 1 + below(40), 1 + below(40)});
            }
            break;
        default: // sparse vertex numbers over a grid
            for (uint32_t v : Grid(8, 8))
                indices.push_back(1000 + 37 * v);
            std::shuffle(indices.begin(), indices.end(), random);
            break;
    }
    return indices;
}

TEST(VertexCacheOptimizer, GreedyOrderMatchesThePlainFormOnSeededMeshes)
{
    const VertexCacheOptimizerUserData weightSets[] = {
        {1.0f, 0.5f, 1.3f}, {1.15f, 0.0f, 1.5f}, {0.6f, 0.9f, 0.85f}, {1.4f, -0.2f, 0.0f}};
    for (int shape = 0; shape < 4; ++shape)
    {
        for (uint32_t seed = 1; seed <= 2; ++seed)
        {
            const Indices mesh = SeededMesh(shape, seed);
            for (const VertexCacheOptimizerUserData& weights : weightSets)
            {
                // One batch: the interleave leaves the greedy order as it is.
                const Indices out = Optimize(mesh, weights, Triangles(mesh));
                ASSERT_EQ(out, CPlainGreedyOrder(mesh, weights).Run())
                    << "shape " << shape << " seed " << seed << " weights " << weights.missWeight << " "
                    << weights.triangleWeight << " " << weights.cachePositionWeight;
            }
        }
    }
}

// The first round's candidate weights are (1.15, 0.0, 1.5); a candidate
// whose cost is lower or equal replaces (1.0, 0.5, 1.3).
TEST(VertexCacheOptimizerHillclimber, FirstCandidateReplacesTheDefaultOnLowerOrEqualCost)
{
    const VertexCacheOptimizerUserData defaults = {1.0f, 0.5f, 1.3f};
    const VertexCacheOptimizerUserData candidate = {1.15f, 0.0f, 1.5f};
    const struct
    {
        const char* name;
        Indices indices;
        bool candidateWins;
    } cases[] = {
        {"tie (2 x 2 grid)", Grid(2, 2), true},
        {"candidate worse (7 x 7 grid)", Grid(7, 7), false},
        {"candidate better",
         {4, 5, 0, 4, 5, 12, 2, 9, 0, 12, 12, 12, 4, 12, 3, 12, 7, 7, 1, 7, 9, 1, 13, 8, 8, 9, 12},
         true},
    };
    for (const auto& c : cases)
    {
        const Indices byDefaults = Optimize(c.indices, defaults);
        const Indices byCandidate = Optimize(c.indices, candidate);
        // The fixtures order differently under the two weight sets.
        ASSERT_NE(byDefaults, byCandidate) << c.name;
        const uint32_t len = Triangles(c.indices);
        const uint32_t defaultCost = GetCacheCost(byDefaults.data(), len);
        const uint32_t candidateCost = GetCacheCost(byCandidate.data(), len);
        EXPECT_EQ(c.candidateWins, candidateCost <= defaultCost) << c.name;

        VertexCacheOptimizerHillclimberUserData oneRound = {1};
        Indices out(c.indices.size());
        const uint32_t cost = VertexCacheOptimizerHillclimber(c.indices.data(), len, &oneRound, out.data(), 256);
        EXPECT_EQ(out, c.candidateWins ? byCandidate : byDefaults) << c.name;
        EXPECT_EQ(cost, std::min(defaultCost, candidateCost)) << c.name;

        // No rounds: the default weights' order.
        VertexCacheOptimizerHillclimberUserData noRounds = {0};
        EXPECT_EQ(VertexCacheOptimizerHillclimber(c.indices.data(), len, &noRounds, out.data(), 256), defaultCost);
        EXPECT_EQ(out, byDefaults) << c.name;
    }
}
} // namespace
} // namespace VertexCacheTest
