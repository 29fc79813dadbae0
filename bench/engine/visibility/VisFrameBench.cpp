// A world frame's visibility work over 10,000 boxes in sixteen sectors, with
// eight wall occluders: the occluder jobs, the visibility and node jobs, and
// the gather jobs writing the visible boxes' fragments (r_vis 2), against the
// same frame with culling off (r_vis 1), where the world gathers every box on
// the main thread. Counters: the boxes gathered per frame.

#include "core/math/Matrix.h"
#include "engine/jobs/JobSystem.h"
#include "engine/render/Render.h"
#include "engine/render/RenderVars.h"
#include "engine/visibility/SectorManager.h"
#include "engine/world/World.h"
#include "engine/world/WorldVars.h"
#include "tests/support/TestWorld.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cmath>
#include <memory>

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
                scene.AddEntity(&entity, 0, Box(c - Vec3(0.5f, 1.0f, 0.5f), c + Vec3(0.5f, 1.0f, 0.5f)), -1.0f,
                                EAVL_None);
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

    CTestWorld m_world;
    std::unique_ptr<CBoxEntity[]> m_boxes;
};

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
