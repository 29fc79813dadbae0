// Skeletons sampled with foot placement (items per second): 50 two-legged
// skeletons loaded through GHavokRes, each over its own step of IK blockers
// (no physics world), sampled with IK through their agents, against the same
// skeletons sampled plain. The IK ray caster is the engine's: two ground
// rays per solve, the kit solver's own rays replayed from them.
#include "core/files/FileSystem.h"
#include "engine/animation/AnimIK.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/animation/IKBlockersManager.h"
#include "engine/movement/MoveAgentStandIn.h"
#include "engine/resource/HavokRes.h"
#include "engine/resource/ResourceManagers.h"
#include "tests/engine/animation/AnimIKTestSupport.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kSkeletons = 50;
constexpr const char* kRigPath = "data\\bench\\iklegs";

// Skeleton s stands at x = 2 s; agent id s.
class CBenchIKHost final : public IAnimIKHost
{
public:
    CMoveAgent* GetAgent(int id) const override
    {
        return id >= 0 && id < int(m_agents.size()) ? m_agents[size_t(id)].get() : nullptr;
    }
    Matrix GetWorldMatrix(const CEntity* entity) const override
    {
        const CMoveAgent& agent = *m_agents[size_t(reinterpret_cast<intptr_t>(entity) - 1)];
        return Matrix::Translation(agent.GetPosition() + Vec3(0, 0, agent.GetVerticalOffset()));
    }
    float GetTimeDelta(const CEntity*) const override { return 1.0f / 60.0f; }

    std::vector<std::unique_ptr<CMoveAgent>> m_agents;
};

struct SBenchScene
{
    std::vector<CAnimAnimatedSkeleton*> skeletons;
    CBenchIKHost host;
    bool ready = true;

    SBenchScene()
    {
        static const bool added = []
        {
            const std::string rig = AnimIKTest::LegsFile("IKLegs", false);
            GFileSystem.SetVirtualFile(String((std::string(kRigPath) + ".hkt").c_str()), rig.data(),
                                       uint32_t(rig.size()));
            return true;
        }();
        (void)added;
        SetAnimIKHost(&host);
        CMoveAgent::s_frameTimeStep = 1.0f / 60.0f;
        SIKFootPlacementSettings feet = AnimIKTest::Feet(1.0f);
        feet.m_groundAscendingGain = feet.m_groundDescendingGain = 10;
        for (int s = 0; s < kSkeletons && ready; ++s)
        {
            const float x = 2.0f * float(s);
            host.m_agents.push_back(std::make_unique<CMoveAgent>());
            host.m_agents.back()->m_id = s;
            host.m_agents.back()->m_position = Vec3(x, 0, 0);
            GIKBlockersManager.AddBlocker(2 * s, Vec3(x + 0.1f, 0, 0), Quaternion(1, 0, 0, 0), 0.15f, 0.5f);
            GIKBlockersManager.AddBlocker(2 * s + 1, Vec3(x - 0.1f, 0, -0.2f), Quaternion(1, 0, 0, 0), 0.15f, 0.5f);
            auto* skeleton = new CAnimAnimatedSkeleton(String(kRigPath));
            skeletons.push_back(skeleton);
            ready = skeleton->GetBoneCount() == 7;
            skeleton->m_agentId = s;
            skeleton->IKSetFilterParams(5.0f, 0.5f);
            skeleton->IKCreateFootPlacementSolver(feet);
        }
    }
    ~SBenchScene()
    {
        for (CAnimAnimatedSkeleton* skeleton : skeletons)
            delete skeleton;
        for (int id = 0; id < 2 * kSkeletons; ++id)
            GIKBlockersManager.RemoveBlocker(id);
        SetAnimIKHost(nullptr);
        GHavokRes.Shutdown();
    }

    void Step(bool ik)
    {
        for (size_t s = 0; s < skeletons.size(); ++s)
            skeletons[s]->Sample(reinterpret_cast<CEntity*>(intptr_t(s) + 1), ik);
    }
};

void Run(benchmark::State& state, bool ik)
{
    SBenchScene scene;
    if (!scene.ready)
    {
        state.SkipWithError("the bench rig does not load");
        return;
    }
    for (auto _ : state)
    {
        scene.Step(ik);
        benchmark::DoNotOptimize(scene.skeletons.back()->GetPose());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSkeletons);
    if (ik)
        state.counters["rays_per_solve"] = 2;
}

void BM_SkeletonsSampledWithFootPlacement(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_SkeletonsSampledWithFootPlacement)->Unit(benchmark::kMicrosecond);

// The peer: the same skeletons sampled plain.
void BM_SkeletonsSampledPlain(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_SkeletonsSampledPlain)->Unit(benchmark::kMicrosecond);
} // namespace
