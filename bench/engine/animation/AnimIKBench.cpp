// Skeletons sampled with a look-at, two bone constraints and foot placement
// (items per second): 50 two-legged, one-armed skeletons loaded through
// GHavokRes, each over its own step of IK blockers (no physics world). Each
// skeleton's shoulder looks at a point through a fixed target host, its hand
// takes its translation between shoulder and pelvis and half the shoulder's
// rotation from the constraint cache, and its legs are placed through its
// agent; every frame ticks, samples with IK and applies the constraints.
// The peer: the same skeletons (the same rig under another path, so the
// cache holds no constraints for it) ticked, sampled and constrained plain,
// with no procedures, constraints or IK: what the engine side adds is what
// is timed. Interleaved, a frame of all 50 skeletons per call; both sides
// first load the same rig and sample every skeleton. rays_per_solve counts
// the engine ray caster's ground rays per foot-placement solve; the kit
// solver's own rays are replayed from them and cast nothing.
#include "bench/squirrel/host/BenchScriptHost.h"
#include "core/files/FileSystem.h"
#include "engine/animation/AnimBoneConstraint.h"
#include "engine/animation/AnimConstraintCache.h"
#include "engine/animation/AnimIK.h"
#include "engine/animation/AnimTransformProcedureLookAt.h"
#include "engine/animation/AnimatedSkeleton.h"
#include "engine/animation/IKBlockersManager.h"
#include "engine/animation/IKRaycaster.h"
#include "engine/movement/MoveAgent.h"
#include "engine/resource/HavokRes.h"
#include "engine/resource/ResourceManagers.h"
#include "squirrel/host/ScriptObject.h"
#include "tests/engine/animation/AnimIKTestSupport.h"

#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kSkeletons = 50;
constexpr float kFrame = 1.0f / 60.0f;
constexpr const char* kRigPath = "data\\bench\\iklegs";
constexpr const char* kPlainRigPath = "data\\bench\\iklegsplain";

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
    float GetTimeDelta(const CEntity*) const override { return kFrame; }
    float GetAgentVerticalOffset(const CMoveAgent& agent) const override { return agent.GetVerticalOffset(); }
    void SetAgentVerticalOffset(CMoveAgent& agent, float offset) override { agent.SetVerticalOffset(offset); }
    void SetAgentVerticalOffsetFiltered(CMoveAgent& agent, float target, float rate, float limit) override
    {
        agent.SetVerticalOffsetFiltered(target, rate, limit);
    }

    std::vector<std::unique_ptr<CMoveAgent>> m_agents;
};

// Every look-at target stands ahead, to the side and above the shoulder.
class CBenchLookAtHost final : public IAnimLookAtHost
{
public:
    eTarget GetTargetInModelSpace(CEntity*, unsigned, const String&, Vec3& point) override
    {
        point = Vec3(1.0f, 1.0f, 1.3f);
        return TARGET_FOUND;
    }
};

// The bone-source table of a constraint.
CScriptObject Source(const char* bone, float weight)
{
    CScriptObject source = CScriptObject::CreateTable();
    source.Set("Name", bone);
    source.Set("Weight", weight);
    return source;
}

// The hand between shoulder and pelvis (a quarter of the way to the
// pelvis), turned halfway to the shoulder.
CScriptObject HandConstraints()
{
    CScriptObject translation = CScriptObject::CreateTable();
    translation.Set("Target", "hand");
    translation.Set("Type", int(AC_TRANSLATION));
    translation.SetValue("SourceBone1", Source("shoulder", 3.0f));
    translation.SetValue("SourceBone2", Source("pelvis", 1.0f));
    CScriptObject rotation = CScriptObject::CreateTable();
    rotation.Set("Target", "hand");
    rotation.Set("Type", int(AC_ROTATION));
    rotation.SetValue("SourceBone1", Source("shoulder", 0.5f));
    CScriptObject list = CScriptObject::CreateArray(0);
    list.ArrayPush(translation);
    list.ArrayPush(rotation);
    return list;
}

int ConstraintCount(const CAnimAnimatedSkeleton& skeleton)
{
    int n = 0;
    for (const SAnimConstraintNode* node = skeleton.GetConstraintList(); node; node = node->m_next)
        ++n;
    return n;
}

// The skeletons of one side; skeleton s over agent s of the shared host.
struct SBenchSide
{
    std::vector<CAnimAnimatedSkeleton*> skeletons;
    bool engine;
    bool ready = true;

    SBenchSide(bool withEngine, const SIKFootPlacementSettings& feet)
        : engine(withEngine)
    {
        for (int s = 0; s < kSkeletons && ready; ++s)
        {
            auto* skeleton = new CAnimAnimatedSkeleton(String(engine ? kRigPath : kPlainRigPath));
            skeletons.push_back(skeleton);
            ready = skeleton->GetBoneCount() == 9 && ConstraintCount(*skeleton) == (engine ? 2 : 0);
            if (!engine || !ready)
                continue;
            skeleton->m_agentId = s;
            skeleton->IKSetFilterParams(5.0f, 0.5f);
            skeleton->IKCreateFootPlacementSolver(feet);
            skeleton->ProceduralTransformCreateLookAt(unsigned(skeleton->GetBoneIndex("shoulder")), 1, "",
                                                      Vec3(0, 0, 1), 0, 2, 2.0f);
        }
    }
    ~SBenchSide()
    {
        for (CAnimAnimatedSkeleton* skeleton : skeletons)
            delete skeleton;
    }

    void Step()
    {
        for (size_t s = 0; s < skeletons.size(); ++s)
        {
            CAnimAnimatedSkeleton& skeleton = *skeletons[s];
            skeleton.Tick(kFrame);
            skeleton.Sample(reinterpret_cast<CEntity*>(intptr_t(s) + 1), engine);
            skeleton.ApplyConstraints();
        }
    }
    bool AllPosed() const
    {
        for (const CAnimAnimatedSkeleton* skeleton : skeletons)
            if (!skeleton->GetPose())
                return false;
        return int(skeletons.size()) == kSkeletons;
    }
};

// The hosts, the agents, the blockers and the constraints both sides share.
struct SBenchScene
{
    CBenchIKHost host;
    CBenchLookAtHost lookAtHost;

    SBenchScene()
    {
        static const bool added = []
        {
            const std::string rig = AnimIKTest::LegsFile("IKLegs", true);
            for (const char* path : {kRigPath, kPlainRigPath})
                GFileSystem.SetVirtualFile(String((std::string(path) + ".hkt").c_str()), rig.data(),
                                           uint32_t(rig.size()));
            return true;
        }();
        (void)added;
        BenchOpenScriptHost();
        GAnimIKHost.Install(host);
        GAnimLookAtHost.Install(lookAtHost);
        CMoveAgent::s_frameTimeStep = kFrame;
        GAnimConstraintCache.CreateSkeletonConstraints(kRigPath, HandConstraints());
        for (int s = 0; s < kSkeletons; ++s)
        {
            const float x = 2.0f * float(s);
            host.m_agents.push_back(std::make_unique<CMoveAgent>());
            host.m_agents.back()->m_id = s;
            host.m_agents.back()->m_position = Vec3(x, 0, 0);
            GIKBlockersManager.AddBlocker(2 * s, Vec3(x + 0.1f, 0, 0), Quaternion(1, 0, 0, 0), 0.15f, 0.5f);
            GIKBlockersManager.AddBlocker(2 * s + 1, Vec3(x - 0.1f, 0, -0.2f), Quaternion(1, 0, 0, 0), 0.15f, 0.5f);
        }
    }
    ~SBenchScene()
    {
        for (int id = 0; id < 2 * kSkeletons; ++id)
            GIKBlockersManager.RemoveBlocker(id);
        GAnimConstraintCache.ClearCache();
        GAnimLookAtHost.Reset();
        GAnimIKHost.Reset();
        GHavokRes.Shutdown();
    }

    static SIKFootPlacementSettings Feet()
    {
        SIKFootPlacementSettings feet = AnimIKTest::Feet(1.0f);
        feet.m_groundAscendingGain = feet.m_groundDescendingGain = 10;
        return feet;
    }
};

void BM_SkeletonsSampledWithLookAtConstraintsAndFootPlacement(benchmark::State& state)
{
    SBenchScene scene;
    {
        SBenchSide engine(true, SBenchScene::Feet());
        SBenchSide plain(false, SBenchScene::Feet());
        if (!engine.ready || !plain.ready)
        {
            state.SkipWithError("the bench rig or its constraints do not load");
            return;
        }
        // A second of frames: the look-at has faded in, the feet have settled.
        for (int frame = 0; frame < 60; ++frame)
        {
            engine.Step();
            plain.Step();
        }
        if (!PeerPair::SameResult(state, engine.AllPosed() && plain.AllPosed(), "the skeletons sampled"))
            return;
        const uint64_t castsBefore = CIKRaycaster::s_castCount.load();
        PeerPair::Run(
            state,
            [&]
            {
                engine.Step();
                benchmark::DoNotOptimize(engine.skeletons.back()->GetPose());
            },
            [&]
            {
                plain.Step();
                benchmark::DoNotOptimize(plain.skeletons.back()->GetPose());
            });
        const int64_t samples = int64_t(state.iterations()) * kSkeletons;
        state.SetItemsProcessed(samples);
        if (samples > 0)
            state.counters["rays_per_solve"] = double(CIKRaycaster::s_castCount.load() - castsBefore) / double(samples);
    }
}
BENCHMARK(BM_SkeletonsSampledWithLookAtConstraintsAndFootPlacement)->Unit(benchmark::kMicrosecond);
} // namespace
