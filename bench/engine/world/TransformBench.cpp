// The transform manager's Update over 100,000 ids in trees of depth 5 (each
// root with 4 children, each of those with 4, and so on: 341 ids per tree),
// with 1%, 10% or all of the trees dirtied from their roots before every
// update (subject), against a plain recursive update of the same trees on
// the main thread (peer: no dirty bits, jobs or changed list), interleaved.
// Both sides first give the same world and inverse matrices. Each reports
// the time per update and the ids recomputed per second.

#include "engine/jobs/JobSystem.h"
#include "engine/world/TransformManager.h"
#include "tests/support/JobPushCounter.h"

#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
constexpr int Fanout = 4;
constexpr int Depth = 5;
constexpr int TreeSize = 1 + 4 + 16 + 64 + 256; // Fanout^0 + ... + Fanout^(Depth - 1)
constexpr int TreeCount = 100000 / TreeSize;

struct SForest
{
    SForest()
    {
        std::mt19937 random(5);
        std::uniform_real_distribution<float> offset(-2.0f, 2.0f), angle(-3.1f, 3.1f);
        const auto build = [&](auto&& self, int parent, int level) -> int
        {
            const int id = m_tm.GetTransformId(nullptr);
            m_tm.SetParent(id, parent);
            const float a = angle(random);
            m_tm.SetLocalPosition(id, Vec3(offset(random), offset(random), offset(random)));
            m_tm.SetLocalRotation(id, Quaternion(std::cos(a * 0.5f), 0.0f, 0.0f, std::sin(a * 0.5f)));
            if (level + 1 < Depth)
                for (int i = 0; i < Fanout; ++i)
                    self(self, id, level + 1);
            return id;
        };
        for (int t = 0; t < TreeCount; ++t)
            m_roots.push_back(build(build, CTransformManager::InvalidId, 0));
        m_tm.Update();
        m_world.resize(m_tm.GetIdCount());
    }

    // The reference: local·parent down the tree, rigid inverse included.
    void UpdatePlain(int id, const Matrix* parentWorld)
    {
        Matrix& world = m_world[static_cast<size_t>(id)].first;
        CTransformManager::ComputeWorld(world, m_tm.GetLocalPosition(id), m_tm.GetLocalRotation(id), parentWorld);
        CTransformManager::ComputeRigidInverse(m_world[static_cast<size_t>(id)].second, world);
        for (int child = m_tm.GetFirstChild(id); child != CTransformManager::InvalidId;
             child = m_tm.GetNextSibling(child))
            UpdatePlain(child, &world);
    }

    CTransformManager m_tm;
    std::vector<int> m_roots;
    std::vector<std::pair<Matrix, Matrix>> m_world;
};

SForest& Forest()
{
    static SForest forest;
    return forest;
}

// Every step-th tree; state.range(0) is the dirty percentage.
int Step(const benchmark::State& state) { return static_cast<int>(100 / state.range(0)); }

void InvalidateAndUpdate(SForest& forest, int step)
{
    for (size_t t = 0; t < forest.m_roots.size(); t += static_cast<size_t>(step))
        forest.m_tm.InvalidateRecursiveMT(forest.m_roots[t]);
    forest.m_tm.Update();
}

void UpdatePlain(SForest& forest, int step)
{
    for (size_t t = 0; t < forest.m_roots.size(); t += static_cast<size_t>(step))
        forest.UpdatePlain(forest.m_roots[t], nullptr);
    benchmark::DoNotOptimize(forest.m_world.data());
}

// Whether the manager's matrices are the plain update's, bit for bit.
bool SameMatrices(SForest& forest)
{
    for (size_t id = 0; id < forest.m_world.size(); ++id)
    {
        if (std::memcmp(&forest.m_tm.GetWorldMatrix(int(id)), &forest.m_world[id].first, sizeof(Matrix)) != 0 ||
            std::memcmp(&forest.m_tm.GetInverseWorldMatrix(int(id)), &forest.m_world[id].second, sizeof(Matrix)) != 0)
            return false;
    }
    return true;
}

void BM_TransformUpdate(benchmark::State& state)
{
    SForest& forest = Forest();
    if (!GJobSystem.IsStarted())
        GJobSystem.Init();
    const int step = Step(state);
    InvalidateAndUpdate(forest, 1);
    UpdatePlain(forest, 1);
    if (!PeerPair::SameResult(state, SameMatrices(forest), "the world matrices"))
        return;
    PeerPair::Run(
        state, [&] { InvalidateAndUpdate(forest, step); }, [&] { UpdatePlain(forest, step); });
    state.SetItemsProcessed(state.iterations() * (TreeCount / step) * TreeSize);
    // The jobs of one more such update, outside the timed loop.
    CJobPushCounter pushes;
    InvalidateAndUpdate(forest, step);
    state.counters["jobs"] = pushes.Count(JOB_GROUP_TRANSFORM_UPDATE);
}
BENCHMARK(BM_TransformUpdate)
    ->ArgName("dirty%")
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();
} // namespace
