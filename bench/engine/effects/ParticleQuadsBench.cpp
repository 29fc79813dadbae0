// The quads of one block of 1,024 turned, camera-facing particles (subject:
// the renderer's DrawQuadsMT, four particles a step), against a plain scalar
// loop writing the same vertices with the C library's sine and cosine
// (peer). Both first give the same vertices, within a small tolerance.

#include "engine/effects/particles/ParticleEmitter.h"
#include "engine/effects/particles/ParticleRender.h"

#include "bench/engine/effects/EmitterBenchWorld.h"
#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// Both vertex arrays are sized 4 * Quads, so this one count fixes the emitter's capacity, the
// block drawn and the vertices compared.
constexpr unsigned Quads = CParticleRender::QuadsPerBlock;

// An unattached emitter (its frame is the world's) of spread, turned particles.
struct SEmitter
{
    SEmitter()
    {
        m_world.m_emitters.push_back(std::make_unique<CEntityParticleEmitter>());
        CEntityParticleEmitter& e = *m_world.m_emitters.back();
        // The capacity is set before Create. The live count is then written by hand, because this
        // constructor fills the records directly instead of spawning particles.
        e.SetParticlesMax(int(Quads));
        e.Create();
        e.m_particlesAlive = int(Quads);
        for (unsigned i = 0; i < Quads; ++i)
        {
            Particle& p = e.At(i);
            // A grid 32 wide with seven heights from 0 to 3. Particle 100 lands at x = 4, y = 3
            // and z = 0.5 * 2 = 1.
            p.m_position = Vec3(float(i % 32), float(i / 32), 0.5f * float(i % 7));
            // The angles run from -50 to about 328 radians, many turns in both directions, so the
            // sine and cosine have to hold far outside one period.
            p.m_rotation = Vec3(0.37f * float(i) - 50.0f, 0.0f, 0.0f);
            p.m_size = 0.1f + 0.01f * float(i % 10);
            // The index sits in the low bits under a full top byte, so each particle has its own
            // color and a quad written in the wrong place fails SameVertices.
            p.m_color = 0xFF000000u | i;
            p.m_intensity = 1.5f;
        }
        m_camera.m_position = Vec3(16.0f, -20.0f, 5.0f);
    }
    const CEntityParticleEmitter& Emitter() const { return *m_world.m_emitters.back(); }
    SEmitterBenchWorld m_world;
    SParticleCamera m_camera;
};

class CQuads
{
public:
    // Keeps a reference, so the source must outlive this object. The vertices are allocated once
    // here, which keeps allocation out of the timed calls.
    explicit CQuads(const SEmitter& source)
        : m_source(source)
        , m_vertices(4 * Quads)
    {
    }
    void operator()()
    {
        Vec3 normal;
        benchmark::DoNotOptimize(CParticleRender::DrawQuadsMT(m_source.Emitter(), m_source.m_camera, m_vertices.data(),
                                                              Quads, normal, 10.0f, false, 1.0f));
        // Makes the compiler treat the written vertices as read, so the stores can't be dropped.
        benchmark::ClobberMemory();
    }
    const SEmitter& m_source;
    std::vector<ParticleVertex> m_vertices;
};

// The peer: one particle at a time, the same corners and texture corners.
class CScalarQuads
{
public:
    explicit CScalarQuads(const SEmitter& source)
        : m_source(source)
        , m_vertices(4 * Quads)
    {
    }
    void operator()()
    {
        const CEntityParticleEmitter& e = m_source.Emitter();
        const Vec3 right = m_source.m_camera.m_axes[0], up = m_source.m_camera.m_axes[1];
        // Top left, top right, bottom left, bottom right. SameVertices compares index by index, so
        // this order and the matching texture corners have to be the ones DrawQuadsMT writes.
        const float corners[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
        const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        ParticleVertex* out = m_vertices.data();
        for (unsigned i = 0; i < Quads; ++i)
        {
            const Particle& p = e.At(i);
            // Half extents: the corners are at -1 and 1, so a quad spans 2w by 2h before it is
            // turned.
            const float w = p.m_size * e.m_aspect, h = p.m_size;
            const float c = std::cos(p.m_rotation.x), s = std::sin(p.m_rotation.x);
            for (int q = 0; q < 4; ++q)
            {
                const float a = corners[q][0], b = corners[q][1];
                // Turns the corner within the camera's plane. With w = h = 0.1 and a quarter turn
                // (c = 0, s = 1), corner (1, 1) moves to -0.1 along right and 0.1 along up.
                const Vec3 at = p.m_position + right * (a * w * c - b * h * s) + up * (a * w * s + b * h * c);
                *out++ = {at, p.m_color, uv[q][0], uv[q][1], p.m_intensity, 0u};
            }
        }
        benchmark::ClobberMemory();
    }
    const SEmitter& m_source;
    std::vector<ParticleVertex> m_vertices;
};

// Positions may differ by a distance of 1e-4, since the two sides may compute sine and cosine
// differently. The other fields are copied or constant, so they must match exactly.
bool SameVertices(const std::vector<ParticleVertex>& a, const std::vector<ParticleVertex>& b)
{
    for (size_t i = 0; i < a.size(); ++i)
    {
        const Vec3 d = a[i].m_position - b[i].m_position;
        if (d.Length() > 1e-4f || a[i].m_color != b[i].m_color || a[i].m_u != b[i].m_u || a[i].m_v != b[i].m_v ||
            a[i].m_intensity != b[i].m_intensity || a[i].m_tangent != b[i].m_tangent)
            return false;
    }
    return a.size() == b.size();
}

void BM_DrawQuads(benchmark::State& state)
{
    const SEmitter source;
    CQuads subject(source);
    CScalarQuads peer(source);
    // Both have to run once before the comparison; until then the two arrays hold nothing but
    // their initial values.
    subject();
    peer();
    if (!PeerPair::SameResult(state, SameVertices(subject.m_vertices, peer.m_vertices), "the quads' vertices"))
        return;
    PeerPair::Run(state, subject, peer, 8);
    // The 8 is the same count passed to PeerPair::Run, so the two change together: 8 * 1,024 =
    // 8,192 particles per iteration.
    state.SetItemsProcessed(int64_t(state.iterations()) * 8 * Quads);
}
} // namespace

BENCHMARK(BM_DrawQuads)->Unit(benchmark::kMicrosecond);
