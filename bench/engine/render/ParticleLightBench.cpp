// The particle light gather without a device: 10,000 lit particles handed
// over as ten emitters of 1,000 (the stream holds 1,024 quads, so it is
// emptied before each emitter, as a new frame would), against a plain loop
// that writes the same 40,000 vertices (44 bytes each: the corners placed
// around the particle, the colour and the centre) into a reserved buffer.
// The gather's extra work is the stream lock, the camera transforms, the
// sphere's screen bounds and taking each corner back to the world.

#include "engine/render/GeometryObject.h"
#include "engine/render/ParticleLightManager.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
constexpr unsigned Emitters = 10;
constexpr unsigned ParticlesPerEmitter = 1000;

struct SCorner
{
    float m_position[4];
    float m_colour[4];
    float m_centre[3];
};

struct SParticleScene
{
    SParticleScene()
    {
        GParticleLightManager.Init();
        CRenderList& list = GRender.GetCurrentRenderList();
        const float n = 0.1f, f = 500.0f;
        Matrix proj{};
        proj(0, 0) = 1.0f;
        proj(1, 1) = 1.7f;
        proj(2, 2) = f / (n - f);
        proj(3, 2) = n * f / (n - f);
        proj(2, 3) = -1.0f;
        list.m_view = Matrix::Translation(Vec3(0.0f, -2.0f, -20.0f));
        list.m_cameraProj[0] = proj;
        list.m_cameraViewProj[0] = list.m_view * proj;
        list.m_farZ = f;

        std::mt19937 random(11);
        std::uniform_real_distribution<float> spread(-8.0f, 8.0f);
        std::uniform_real_distribution<float> size(0.2f, 1.0f);
        m_particles.resize(Emitters * ParticlesPerEmitter);
        for (Particle& particle : m_particles)
        {
            particle.m_flags = 1;
            particle.m_size = size(random);
            particle.m_color = 0xFF000000u | static_cast<uint32_t>(random() & 0xFFFFFF);
            particle.m_position = Vec3(spread(random), spread(random), spread(random));
        }
    }

    std::vector<Particle> m_particles;
};

SParticleScene& Scene()
{
    static SParticleScene scene;
    return scene;
}
} // namespace

static void BM_ParticleLightGather(benchmark::State& state)
{
    SParticleScene& scene = Scene();
    CGeometryObject& stream = GRender.m_geometries[GParticleLightManager.m_stream];
    for (auto _ : state)
    {
        for (unsigned e = 0; e < Emitters; ++e)
        {
            stream.Restart();
            GParticleLightManager.GatherLightsMT(&scene.m_particles[e * ParticlesPerEmitter], sizeof(Particle),
                                                 ParticlesPerEmitter, 1.0f, 1.0f, 0.5f, nullptr);
            benchmark::DoNotOptimize(stream.m_backData->Data());
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Emitters * ParticlesPerEmitter);
}
BENCHMARK(BM_ParticleLightGather)->Unit(benchmark::kMicrosecond);

static void BM_ParticleLightPlainLoop(benchmark::State& state)
{
    SParticleScene& scene = Scene();
    std::vector<SCorner> out(size_t(ParticlesPerEmitter) * 4);
    for (auto _ : state)
    {
        for (unsigned e = 0; e < Emitters; ++e)
        {
            SCorner* v = out.data();
            for (unsigned k = 0; k < ParticlesPerEmitter; ++k)
            {
                const Particle& particle = scene.m_particles[e * ParticlesPerEmitter + k];
                const float r = particle.m_size;
                const float corners[4][2] = {{-r, -r}, {-r, r}, {r, r}, {r, -r}};
                for (const auto& corner : corners)
                {
                    *v++ = {{particle.m_position.x + corner[0], particle.m_position.y + corner[1],
                             particle.m_position.z, -1.0f / (0.5f * r)},
                            {static_cast<float>((particle.m_color >> 16) & 0xFF) / 255.0f,
                             static_cast<float>((particle.m_color >> 8) & 0xFF) / 255.0f,
                             static_cast<float>(particle.m_color & 0xFF) / 255.0f, 2.0f},
                            {particle.m_position.x, particle.m_position.y, particle.m_position.z}};
                }
            }
            benchmark::DoNotOptimize(out.data());
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Emitters * ParticlesPerEmitter);
}
BENCHMARK(BM_ParticleLightPlainLoop)->Unit(benchmark::kMicrosecond);
