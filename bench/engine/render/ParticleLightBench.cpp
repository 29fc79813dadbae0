// The particle light gather without a device: 10,000 lit particles handed
// over as ten emitters of 1,000 (the stream holds 1,024 quads, so it is
// emptied before each emitter, as a new frame would), against a plain loop
// that writes the same 40,000 vertices (44 bytes each: the corners of the
// sphere's screen bounds taken back to the world, the colour and the centre
// in view space) into a reserved buffer by the same maths: the camera
// transforms, the sphere's screen bounds and each corner's way back to the
// world. The gather's extra work is the stream lock and the list's light
// count. Checked first to write the same bytes, then run interleaved in one
// process (bench/support/PeerPair.h).

#include "bench/support/PeerPair.h"
#include "core/math/Geometry3D.h"
#include "engine/render/GeometryObject.h"
#include "engine/render/ParticleLightManager.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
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

namespace
{
constexpr float RadiusScale = 1.0f;
constexpr float ColourScale = 1.0f;
constexpr float Falloff = 0.5f;

// The gather's side: every emitter into the emptied stream; the stream
// keeps the last emitter's vertices.
void Gather(SParticleScene& scene)
{
    CGeometryObject& stream = GRender.m_geometries[GParticleLightManager.m_stream];
    for (unsigned e = 0; e < Emitters; ++e)
    {
        stream.Restart();
        GParticleLightManager.GatherLightsMT(&scene.m_particles[e * ParticlesPerEmitter], sizeof(Particle),
                                             ParticlesPerEmitter, RadiusScale, ColourScale, Falloff, nullptr);
        benchmark::DoNotOptimize(stream.m_backData->Data());
    }
    benchmark::ClobberMemory();
}

// The plain side: the same corners by the same maths from the list's camera
// block; out keeps the last emitter's vertices, and answers their count.
size_t PlainGather(const SParticleScene& scene, std::vector<SCorner>& out)
{
    const CRenderList& list = GRender.GetCurrentRenderList();
    const Matrix& view = list.m_view;
    const Matrix& proj = list.m_cameraProj[0];
    Matrix invViewProj;
    Math::MatInverseFull(&invViewProj, list.m_cameraViewProj[0]);
    const float f = std::max(Falloff, 1.0f / 255.0f);
    const Vec2 scale(proj(0, 0), proj(1, 1));
    const float c = ColourScale / 255.0f;
    size_t written = 0;
    for (unsigned e = 0; e < Emitters; ++e)
    {
        SCorner* v = out.data();
        for (unsigned k = 0; k < ParticlesPerEmitter; ++k)
        {
            const Particle& particle = scene.m_particles[e * ParticlesPerEmitter + k];
            const float r = particle.m_size * RadiusScale;
            if ((particle.m_flags & 1) == 0 || r <= 0.01f)
                continue;
            const Vec3 p = view.TransformPoint(particle.m_position);
            const float t = r - p.z;
            if (t < 0.0f || t > list.m_farZ)
                continue;
            Vec2 lo, hi;
            Math::CalcSphereBounds(Vec4(p, 1.0f), r, scale, lo, hi);
            const float zNear = std::min(p.z + r, -1e-6f);
            const float depth = std::min(std::max(-(proj(2, 2) * zNear + proj(3, 2)) / zNear, 0.0f), 1.0f);
            const float corners[4][2] = {{lo.x, lo.y}, {lo.x, hi.y}, {hi.x, hi.y}, {hi.x, lo.y}};
            for (const auto& corner : corners)
            {
                const Vec4 h = invViewProj.Transform(Vec4(corner[0], corner[1], depth, 1.0f));
                *v++ = {{h.x / h.w, h.y / h.w, h.z / h.w, -1.0f / (f * r)},
                        {static_cast<float>((particle.m_color >> 16) & 0xFF) * c,
                         static_cast<float>((particle.m_color >> 8) & 0xFF) * c,
                         static_cast<float>(particle.m_color & 0xFF) * c, 1.0f / f},
                        {p.x, p.y, p.z}};
            }
        }
        written = size_t(v - out.data());
        benchmark::DoNotOptimize(out.data());
    }
    benchmark::ClobberMemory();
    return written;
}
} // namespace

static void BM_ParticleLightGatherVsPlainLoop(benchmark::State& state)
{
    SParticleScene& scene = Scene();
    std::vector<SCorner> out(size_t(ParticlesPerEmitter) * 4);
    Gather(scene);
    const size_t written = PlainGather(scene, out);
    const CGeometryObject::ByteArray& stream = *GRender.m_geometries[GParticleLightManager.m_stream].m_backData;
    const size_t bytes = written * sizeof(SCorner);
    if (!PeerPair::SameResult(
            state, written > 0 && stream.Count() >= bytes && std::memcmp(stream.Data(), out.data(), bytes) == 0,
            "the plain loop writes other vertices"))
        return;
    PeerPair::Run(
        state, [&] { Gather(scene); }, [&] { benchmark::DoNotOptimize(PlainGather(scene, out)); });
    state.counters["vertices"] = double(written);
}
BENCHMARK(BM_ParticleLightGatherVsPlainLoop)->Unit(benchmark::kMicrosecond);
