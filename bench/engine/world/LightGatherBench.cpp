// The lights of a large level (1,000 and 10,000 point, spot, tube and
// angled-tube lights on a plane in front of the camera) gathered through the
// world (subject): the render scene's one light job on the job system's
// workers asks every light the camera's visibility pass found for its light
// object. The plain peer builds the same light objects from the same lights
// in a loop on the main thread, without the grid, the view tests or the draw
// switches; it builds only the lights the world gathered (those the camera
// sees), found once before the timing. Both sides first give the same light objects, then run
// interleaved, each emptying the frame's lists after its gather. Reports the
// time per gather and the lights gathered per second.

#include "core/math/Matrix.h"
#include "engine/jobs/JobSystem.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/render/SceneParams.h"
#include "engine/world/EntityCamera.h"
#include "engine/world/EntityLight.h"
#include "tests/engine/world/SampleLevel.h"
#include "engine/world/World.h"
#include "tests/support/TestWorld.h"

#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <tuple>
#include <vector>

namespace
{
struct SLightLevel
{
    explicit SLightLevel(int count)
    {
        // Looking along +y over a square of lights 2 units apart.
        SLevelCamera level;
        level.m_position = Vec3(0.0f, -20.0f, 30.0f);
        level.m_target = Vec3(0.0f, 60.0f, 0.0f);
        level.m_fov = 90.0f;
        level.m_farZ = 1000.0f;
        const SWorldSceneCamera view = CSampleLevel::MakeCamera(level, 1.0f);
        Matrix viewProj = view.m_view * view.m_projection;
        Matrix invViewProj;
        Math::MatInverseFull(&invViewProj, viewProj);
        using C = CEntityCamera;
        m_camera.m_matrices[CAMERA_MODE_WORLD][C::MATRIX_VIEW_PROJ][C::VARIANT_CENTRE] = viewProj;
        m_camera.m_matrices[CAMERA_MODE_WORLD][C::MATRIX_INV_VIEW_PROJ][C::VARIANT_CENTRE] = invViewProj;
        m_camera.m_view = view.m_view;
        m_camera.m_position = level.m_position;
        m_camera.m_nearZ = view.m_nearZ;
        m_camera.m_farZ = view.m_farZ;
        for (float& m : m_camera.m_distanceVisMult)
            m = 1.0f;
        m_world->m_camera = &m_camera;

        const int side = count >= 10000 ? 100 : 32;
        for (int i = 0; i < count; ++i)
        {
            CEntityLight* light = new CEntityLight;
            light->Create(CEntityRenderable::NoDistanceLimit);
            light->SetLightType(static_cast<unsigned>(i % 4));
            light->SetRange(3.0f, 1.0f);
            light->SetHotspotFalloff(0.4f, 0.8f);
            light->SetTubeLen(2.0f);
            light->SetColor(1.0f, 0.8f, 0.6f);
            light->SetIntensity(1.0f + static_cast<float>(i % 7));
            light->Attach(m_world.Get());
            light->SetLocalTransform(
                Vec3(2.0f * static_cast<float>(i % side - side / 2), 2.0f * static_cast<float>(i / side), 0.0f),
                Quaternion::FromAxisAngle(Vec3(1.0f, 0.0f, 0.0f), 0.3f * static_cast<float>(i % 5)));
            m_lights.push_back(light);
        }
        m_world->m_transformManager.Update();
        for (CEntityLight* light : m_lights)
            light->TransformTickMT();
        // The frame's visibility once: the camera's beam tree, then the
        // lights it sees.
        CRenderScene& scene = m_world->m_renderScene;
        scene.RunUpdateOccludersJobs();
        scene.FlushVisGridUpdates();
        scene.Merge();
        scene.RunUpdateVisibilityJobs();
        scene.WaitForVisibilityJobs();
    }
    ~SLightLevel()
    {
        m_world->m_renderScene.WaitForGatherRenderListJobs();
        m_world->m_camera = nullptr;
    }
    static void ResetFrame()
    {
        CRenderList& frame = GRender.GetCurrentRenderList();
        frame.m_lights.Clear();
        for (CFragmentListMT& list : frame.m_fragmentLists)
            list.Reset();
    }

    CTestWorld m_world; // deletes the lights
    CEntityCamera m_camera;
    std::vector<CEntityLight*> m_lights;
};

// The light object of a light as a plain loop builds it.
void BuildLightObject(const CEntityLight& light, CLightObject& out)
{
    const Matrix& frame = light.GetFrame();
    out.m_position = Vec4(frame.Row(3).Xyz(), 0.0f);
    out.m_bounds = light.GetBoundingBox();
    out.m_type = light.m_lightType;
    out.m_range = light.m_range;
    out.m_innerRange = light.m_innerRange;
    out.m_color = light.m_color;
    out.m_subtypeColor = light.m_subtypeColor;
    out.m_intensity = light.m_intensity + light.GetAnimationValue();
    out.m_specularIntensity = light.m_specularIntensity;
    out.m_axisX = frame.Row(0).Xyz();
    out.m_axisY = frame.Row(1).Xyz();
    out.m_axisZ = frame.Row(2).Xyz();
    out.m_tubeHalfLength = light.m_tubeHalfLength;
    out.m_innerAngle = light.m_hotspot;
    out.m_outerAngle = light.m_falloff;
    out.m_shadowQuality = light.m_shadowQuality;
    out.m_shadowIntensity = light.m_shadowIntensity;
}

// What both sides must agree on for a light object.
using TLightKey = std::tuple<float, float, float, uint32_t, float, float>;
TLightKey Key(const CLightObject& light)
{
    return {light.m_position.x, light.m_position.y, light.m_position.z, light.m_type, light.m_range, light.m_intensity};
}

// The keys of the frame's light objects, in one order.
std::vector<TLightKey> FrameLights()
{
    std::vector<TLightKey> lights;
    const CRenderList& frame = GRender.GetCurrentRenderList();
    for (uint32_t i = 0; i < frame.m_lights.Count(); ++i)
        lights.push_back(Key(frame.m_lights[i]));
    std::sort(lights.begin(), lights.end());
    return lights;
}

void BM_WorldLightGather(benchmark::State& state)
{
    GJobSystem.Init();
    const Vec4 sun = GSceneParams.m_sunDirection;
    GSceneParams.m_sunDirection = Vec4(0.0f, 0.0f, 1.0f, 0.0f);
    {
        SLightLevel level(static_cast<int>(state.range(0)));
        CRenderList& frame = GRender.GetCurrentRenderList();
        uint32_t gathered = 0;
        const auto subject = [&]
        {
            level.m_world->RunGatherRenderListJobs(0, false);
            level.m_world->WaitForGatherRenderListJobs(0, false);
            gathered = GRender.GetCurrentRenderList().m_lights.Count();
        };
        subject();
        const std::vector<TLightKey> subjectLights = FrameLights();
        SLightLevel::ResetFrame();
        // The peer builds the lights the world gathered, those the camera
        // sees.
        std::vector<const CEntityLight*> seen;
        for (const CEntityLight* light : level.m_lights)
        {
            CLightObject object;
            BuildLightObject(*light, object);
            if (std::binary_search(subjectLights.begin(), subjectLights.end(), Key(object)))
                seen.push_back(light);
        }
        const auto peer = [&]
        {
            for (const CEntityLight* light : seen)
            {
                frame.m_lights.PushBack(CLightObject());
                BuildLightObject(*light, frame.m_lights.Back());
            }
            benchmark::DoNotOptimize(frame.m_lights.Data());
        };
        peer();
        const auto peerLights = FrameLights();
        SLightLevel::ResetFrame();
        if (PeerPair::SameResult(state, subjectLights == peerLights, "the light objects of the frame"))
        {
            PeerPair::Run(
                state,
                [&]
                {
                    subject();
                    SLightLevel::ResetFrame();
                },
                [&]
                {
                    peer();
                    SLightLevel::ResetFrame();
                });
            state.counters["lights drawn"] = static_cast<double>(gathered);
            state.SetItemsProcessed(state.iterations() * state.range(0));
        }
    }
    GSceneParams.m_sunDirection = sun;
    GJobSystem.Shutdown();
}
} // namespace

BENCHMARK(BM_WorldLightGather)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond)->UseRealTime();
