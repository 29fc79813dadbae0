// A world frame's visibility work over 10,000 boxes in sixteen sectors, with
// eight wall occluders: the occluder jobs, the visibility and node jobs, and
// the gather jobs writing the visible boxes' fragments (r_vis 2), against the
// same frame with culling off (r_vis 1), where the world gathers every box on
// the main thread. Counters: the boxes gathered per frame.
//
// BM_WorldFrameWallAgainstCPU times the culled frame on the job system as the
// subject against its peer, the same frame with every general worker parked
// on a blocking job so that the main thread runs all of the frame's jobs
// itself (they are all of priority 4 or 5): the frame's work done inline on
// one thread, whose wall time is its CPU time. Both are first shown to see
// the same visible set. Besides the pair's counters it reports the subject's
// wall time over the process's CPU time, frame by frame: how long the frame
// waits with nothing to do.

#include "core/math/Matrix.h"
#include "engine/jobs/JobSystem.h"
#include "engine/render/Render.h"
#include "engine/render/RenderVars.h"
#include "engine/visibility/SectorManager.h"
#include "engine/world/World.h"
#include "engine/world/WorldVars.h"
#include "bench/support/PeerPair.h"
#include "core/system/Machine.h"
#include "tests/support/TestWorld.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <vector>

namespace
{
constexpr int BoxesPerSide = 100;  // 10,000 boxes
constexpr float Spacing = 4.0f;    // 400 x 400 units
constexpr int SectorsPerSide = 4;  // 100 x 100 units each
constexpr float SectorOverlap = 2; // neighbours overlap: they get intersections

std::atomic<uint32_t> GGathered{0};

// A box that writes one fragment for the camera.
class CBoxEntity final : public CEntity
{
public:
    CBoxEntity()
        : CEntity(TYPE_DUMMY)
    {
    }
    void GatherRenderListPerChunkMT(CFragmentListMT& list, unsigned short, unsigned short viewMask,
                                    const Box& box) const override
    {
        if (!(viewMask & 1))
            return;
        list.CreateFragment()->m_bounds = box;
        GGathered.fetch_add(1, std::memory_order_relaxed);
    }
};

Matrix LookAt(const Vec3& eye, const Vec3& target)
{
    const Vec3 z = (eye - target).Normalized();
    const Vec3 x = Cross(Vec3(0.0f, 1.0f, 0.0f), z).Normalized();
    const Vec3 y = Cross(z, x);
    return Matrix{{x.x, y.x, z.x, 0.0f, x.y, y.y, z.y, 0.0f, x.z, y.z, z.z, 0.0f, -Dot(x, eye), -Dot(y, eye),
                   -Dot(z, eye), 1.0f}};
}

struct SLevel
{
    SLevel()
    {
        GSectorManager.Initialize();
        m_world->Init();
        CEntityCamera& camera = *m_world->GetCamera();

        TDynArray<CSectorGraph::SSectorDef> sectors;
        const float size = BoxesPerSide * Spacing / SectorsPerSide;
        for (int i = 0; i < SectorsPerSide; ++i)
            for (int j = 0; j < SectorsPerSide; ++j)
            {
                CSectorGraph::SSectorDef def;
                char name[16];
                std::snprintf(name, sizeof(name), "s%d_%d", i, j);
                def.m_name = String(name);
                const float x = -200.0f + i * size, z = -200.0f + j * size;
                def.m_box = Box(Vec3(x - SectorOverlap, -10.0f, z - SectorOverlap),
                                Vec3(x + size + SectorOverlap, 60.0f, z + size + SectorOverlap));
                sectors.PushBack(def);
            }
        GSectorManager.Regeneration(sectors);

        CRenderScene& scene = *m_world->GetRenderScene();
        m_boxes = std::make_unique<CBoxEntity[]>(size_t(BoxesPerSide) * BoxesPerSide);
        for (int i = 0; i < BoxesPerSide; ++i)
            for (int j = 0; j < BoxesPerSide; ++j)
            {
                CBoxEntity& entity = m_boxes[size_t(i) * BoxesPerSide + j];
                const Vec3 c(-198.0f + i * Spacing, 1.0f, -198.0f + j * Spacing);
                m_indices.push_back(scene.AddEntity(
                    &entity, 0, Box(c - Vec3(0.5f, 1.0f, 0.5f), c + Vec3(0.5f, 1.0f, 0.5f)), -1.0f, EAVL_None));
            }

        // Walls across the camera's view, from near to far.
        const struct
        {
            float x0, z0, x1, z1, height;
        } walls[] = {{-170, -140, -140, -170, 6}, {-150, -100, -100, -150, 8}, {-120, -60, -60, -120, 10},
                     {-90, -20, -20, -90, 6},     {-40, 10, 10, -40, 12},      {0, 60, 60, 0, 15},
                     {40, 120, 120, 40, 20},      {100, 180, 180, 100, 25}};
        for (const auto& w : walls)
        {
            CVisConvex wall;
            wall.Add(Vec3(w.x0, 0.0f, w.z0), 0);
            wall.Add(Vec3(w.x1, 0.0f, w.z1), 0);
            wall.Add(Vec3(w.x1, w.height, w.z1), 0);
            wall.Add(Vec3(w.x0, w.height, w.z0), 0);
            scene.AddConvex(wall, "wall");
        }
        scene.UpdateBSP();

        const Vec3 eye(-180.0f, 4.0f, -180.0f);
        const Matrix view = LookAt(eye, Vec3(0.0f, 0.0f, 0.0f));
        // The camera placed at eye, 60 degrees of view from 0.5 to 500.
        Matrix placement;
        Math::MatInverseFull(&placement, view);
        placement.SetTranslation(Vec3(0.0f, 0.0f, 0.0f));
        camera.SetLocalTransform(eye, Quaternion(placement));
        VNearZ.ForceSet(0.5f);
        VFarZ.ForceSet(500.0f);
        camera.m_fov[CAMERA_MODE_WORLD] = camera.m_baseFov[CAMERA_MODE_WORLD] = 60.0f * 3.14159265f / 180.0f;
        camera.SetAnimatedFOV(true);
        camera.TransformUpdateCamera();
    }

    ~SLevel() { GSectorManager.Shutdown(); }

    // One frame as the shell makes it while the world is paused, then the
    // write list emptied as the next frame would find it.
    void Frame()
    {
        m_world->PausedTick();
        m_world->RunGatherRenderListJobs(0, true);
        m_world->WaitForGatherRenderListJobs(0, true);
        GRender.GetCurrentRenderList().Reset();
    }

    // Which boxes the camera saw in the last frame, in the order they were added.
    std::vector<bool> VisibleSet()
    {
        std::vector<bool> visible;
        const CRenderScene& scene = *m_world->GetRenderScene();
        for (uint16_t index : m_indices)
            visible.push_back(scene.WasEntityVisibleLastFrame(index));
        return visible;
    }

    CTestWorld m_world;
    std::unique_ptr<CBoxEntity[]> m_boxes;
    std::vector<uint16_t> m_indices;
};

// Holds every general worker of GJobSystem in a job of the lowest priority,
// which no waiting thread runs, until Release.
class CWorkerPark
{
public:
    CWorkerPark()
        : m_jobs(CJobSystem::WorkerCountForCores(QZSys::GetCPUCoreNum()) - 1)
    {
        for (CParkJob& job : m_jobs)
            job.m_park = this;
    }
    ~CWorkerPark()
    {
        Release();
        for (CParkJob& job : m_jobs)
            GJobSystem.WaitActive(&job);
    }

    // Returns once every general worker is held.
    void Hold()
    {
        if (m_held)
            return;
        for (CParkJob& job : m_jobs)
            GJobSystem.WaitActive(&job); // released at the last Release, done by now
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_open = false;
            m_arrived = 0;
        }
        for (CParkJob& job : m_jobs)
            GJobSystem.PushJob(&job, JOB_PRIORITY_LOWEST, JOB_GROUP_NONE);
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_arrived == m_jobs.size(); });
        m_held = true;
    }
    // Lets the workers go; their jobs end on their own.
    void Release()
    {
        if (!m_held)
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_held = false;
        m_changed.notify_all();
    }

private:
    class CParkJob final : public IJob
    {
    public:
        bool Process() override
        {
            std::unique_lock<std::mutex> lock(m_park->m_mutex);
            ++m_park->m_arrived;
            m_park->m_changed.notify_all();
            m_park->m_changed.wait(lock, [this] { return m_park->m_open; });
            return true;
        }
        const char* GetName() const override { return "ParkJob"; }
        uint32_t GetColor() const override { return 0xFF808080u; }
        CWorkerPark* m_park = nullptr;
    };

    std::vector<CParkJob> m_jobs;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    size_t m_arrived = 0; // behind m_mutex
    bool m_open = false;  // behind m_mutex
    bool m_held = false;  // main thread only
};

double ProcessCPUSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + 1e-9 * double(now.tv_nsec);
}

// 2: culled through the jobs; 1: every box gathered on the main thread.
void BM_WorldFrameVisibility(benchmark::State& state)
{
    const int vis = VVis.GetInt();
    VVis.Set(static_cast<int>(state.range(0)));
    SLevel level;
    level.Frame();
    GGathered = 0;
    for (auto _ : state)
        level.Frame();
    state.counters["gathered"] = benchmark::Counter(static_cast<double>(GGathered) / state.iterations());
    VVis.Set(vis);
}
BENCHMARK(BM_WorldFrameVisibility)
    ->Arg(2)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
void BM_WorldFrameWallAgainstCPU(benchmark::State& state)
{
    const int vis = VVis.GetInt();
    VVis.Set(2);
    SLevel level;
    CWorkerPark park;

    level.Frame();
    GGathered = 0;
    level.Frame();
    const std::vector<bool> visibleOnJobs = level.VisibleSet();
    const uint32_t gatheredOnJobs = GGathered.exchange(0);
    park.Hold();
    level.Frame();
    const bool same = level.VisibleSet() == visibleOnJobs && GGathered.load() == gatheredOnJobs;
    park.Release();
    if (!PeerPair::SameResult(state, same, "visible set"))
    {
        VVis.Set(vis);
        return;
    }

    std::vector<double> wallOverCPU;
    double cpuSeconds = 0.0;
    PeerPair::Run(
        state,
        [&]
        {
            park.Release();
            const auto begin = std::chrono::steady_clock::now();
            const double cpuBegin = ProcessCPUSeconds();
            level.Frame();
            const double cpu = ProcessCPUSeconds() - cpuBegin;
            const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            cpuSeconds += cpu;
            wallOverCPU.push_back(cpu > 0.0 ? wall / cpu : 0.0);
        },
        [&]
        {
            park.Hold();
            level.Frame();
        },
        5);
    park.Release();
    if (!wallOverCPU.empty())
    {
        std::sort(wallOverCPU.begin(), wallOverCPU.end());
        state.counters["cpu_us"] = 1e6 * cpuSeconds / double(wallOverCPU.size());
        state.counters["wall_cpu"] = PeerPair::Percentile(wallOverCPU, 0.5);
        state.counters["wall_cpu_p10"] = PeerPair::Percentile(wallOverCPU, 0.1);
        state.counters["wall_cpu_p90"] = PeerPair::Percentile(wallOverCPU, 0.9);
    }
    VVis.Set(vis);
}
BENCHMARK(BM_WorldFrameWallAgainstCPU)->Unit(benchmark::kMicrosecond)->MinTime(2.0)->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    GJobSystem.Init();
    benchmark::RunSpecifiedBenchmarks();
    GJobSystem.Shutdown();
    benchmark::Shutdown();
    return 0;
}
