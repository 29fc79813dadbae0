// One tick's simulation step and deletion of 10 additive emitters of 1,000
// particles each (subject: the emitter's SimulateParticles and
// DeleteParticles over its packed records), against a plain array loop doing
// the same arithmetic on a struct of the same fields with swap-with-last
// removal (peer). Both start every call from the same particles (ages spread
// so that about a tenth die each step) and first give the same survivors.

#include "engine/effects/particles/ParticleEmitter.h"

#include "bench/engine/effects/EmitterBenchWorld.h"
#include "bench/support/PeerPair.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
constexpr int Emitters = 10;
constexpr int Particles = 1000;
constexpr float Step = 1.0f / 30.0f;

using SWorld = SEmitterBenchWorld;

// The subject: real emitters, their records restored before each step.
class CEmitterStep
{
public:
    // Builds the emitters into the given world and pairs them with m_snapshots by index, so the
    // world must hold no emitters beforehand.
    explicit CEmitterStep(SWorld& world)
    {
        for (int e = 0; e < Emitters; ++e)
        {
            auto emitter = std::make_unique<CEntityParticleEmitter>();
            emitter->SetBlendMode(1);
            emitter->m_colorRandomness = Vec4(0.0f, 0.0f, 0.0f, 0.0f);
            emitter->m_velocityDamping = 0.1f;
            emitter->m_sizeMultiplier = 0.2f;
            emitter->SetParticlesMax(Particles);
            emitter->Create();
            // A fixed seed for each emitter makes its spawned particles the same from run to run,
            // while the ten emitters still differ from each other.
            ParticleRandom::Seed(uint32_t(e));
            for (int i = 0; i < Particles; ++i)
            {
                // Relies on spawn number i filling record i, which the next lines then edit.
                emitter->SpawnParticle(Matrix::Identity());
                emitter->At(uint32_t(i)).m_age = float(i % 100) / 100.0f * 0.97f;
                emitter->At(uint32_t(i)).m_inverseLife = 1.0f;
            }
            // Copies the raw records, Particles * m_stride bytes, after the ages and lifetimes are
            // set, so a restore brings back those edits too. It must come before the move below,
            // which leaves the local pointer null.
            m_snapshots.emplace_back(emitter->m_particleData,
                                     emitter->m_particleData + size_t(Particles) * emitter->m_stride);
            world.m_emitters.push_back(std::move(emitter));
        }
        // Held as a plain pointer: the world must outlive this step, and SameSurvivors reaches the
        // emitters through it.
        m_world = &world;
    }
    void operator()()
    {
        for (int e = 0; e < Emitters; ++e)
        {
            CEntityParticleEmitter& emitter = *m_world->m_emitters[size_t(e)];
            // Puts back the starting bytes so that each call does the same work. This copy is part
            // of the measured step, and the peer pays for a similar one when it assigns m_starts.
            std::memcpy(emitter.m_particleData, m_snapshots[size_t(e)].data(), m_snapshots[size_t(e)].size());
            // Deletion may have lowered the live count in the previous call, so it is reset
            // together with the records.
            emitter.m_particlesAlive = Particles;
            // Simulation comes first because it advances the ages that deletion then looks at.
            emitter.SimulateParticles(0, Particles, Step);
            emitter.DeleteParticles();
            benchmark::DoNotOptimize(emitter.m_localBox);
        }
        benchmark::ClobberMemory();
    }

    SWorld* m_world = nullptr;
    std::vector<std::vector<uint8_t>> m_snapshots;
};

// The peer: the same fields in a plain struct, the same arithmetic, dead
// particles replaced by the last live one.
struct SPlain
{
    // The field order matters: CPlainStep fills this struct by position, so a field moved here
    // must move in that list as well.
    Vec3 m_position;
    Vec3 m_velocity;
    Vec3 m_rotation;
    Vec3 m_rotationSpeed;
    float m_age;
    float m_inverseLife;
    float m_sizeVariation;
    float m_size;
    float m_luminanceVariation;
    uint32_t m_randomColor;
    uint32_t m_color;
    float m_intensity;
};

class CPlainStep
{
public:
    // Reads the starting particles out of the emitters, so it has to run after CEmitterStep has
    // spawned them and before the subject's first step changes them.
    explicit CPlainStep(const SWorld& world)
    {
        for (const auto& emitter : world.m_emitters)
        {
            std::vector<SPlain> start;
            const CEntityParticleEmitter& e = *emitter;
            for (int i = 0; i < Particles; ++i)
            {
                const Particle& p = e.At(uint32_t(i));
                start.push_back({p.m_position, p.m_velocity, p.m_rotation, p.m_rotationSpeed, p.m_age, p.m_inverseLife,
                                 p.m_sizeVariation, p.m_size, p.m_luminanceVariation, p.m_randomColor, p.m_color,
                                 p.m_intensity});
            }
            m_starts.push_back(start);
            m_acceleration.push_back(e.m_acceleration);
            // These three settings are single values that the last emitter overwrites, which works
            // because CEmitterStep sets up its emitters alike. Acceleration is kept per emitter.
            m_damping = e.m_velocityDamping;
            m_sizeMultiplier = e.m_sizeMultiplier;
            // Half the diagonal of a quad with half width aspect and half height 1, so the box
            // holds the quad at whatever angle it is turned. An aspect of 1 gives about 1.414.
            m_extent = 1.0f * std::sqrt(e.m_aspect * e.m_aspect + 1.0f);
        }
        m_particles.resize(m_starts.size());
        m_boxes.resize(m_starts.size());
    }
    void operator()()
    {
        // With damping 0.1 the factor is 1 - 0.1 / 30, about 0.9967. The floor at zero keeps a
        // large product from reversing the velocity.
        const float damping = std::max(0.0f, 1.0f - m_damping * Step);
        for (size_t e = 0; e < m_starts.size(); ++e)
        {
            std::vector<SPlain>& particles = m_particles[e];
            // Restores the starting particles. After the first call the vector normally has the
            // capacity already, so this is a copy without an allocation.
            particles = m_starts[e];
            Box box = Box::Empty();
            const Vec3 accelerationStep = m_acceleration[e] * Step;
            for (SPlain& p : particles)
            {
                // The position moves with the velocity from before this step's acceleration and
                // damping. SameSurvivors compares positions exactly, so this order has to stay.
                p.m_position = p.m_position + p.m_velocity * Step;
                // Capped at 1, the value the removal loop below tests for.
                const float age = std::min(1.0f, p.m_age + p.m_inverseLife * Step);
                p.m_size = (1.0f + p.m_sizeVariation) * m_sizeMultiplier;
                p.m_velocity = (p.m_velocity + accelerationStep) * damping;
                p.m_rotation = p.m_rotation + p.m_rotationSpeed * Step;
                p.m_age = age;
                // Each channel is the luminance plus a random shift from -0.5 to 0.5, one byte of
                // m_randomColor per channel.
                const float l = 1.0f + p.m_luminanceVariation;
                const float r = l + float((p.m_randomColor >> 16) & 0xFF) / 255.0f - 0.5f;
                const float g = l + float((p.m_randomColor >> 8) & 0xFF) / 255.0f - 0.5f;
                const float b = l + float(p.m_randomColor & 0xFF) / 255.0f - 0.5f;
                const float a = l + float(p.m_randomColor >> 24) / 255.0f - 0.5f;
                // The brightest color channel becomes the intensity, and the colors are divided by
                // it. With l = 1 and color bytes 255, 128 and 0, the channels are 1.5, 1.002 and
                // 0.5; the intensity is 1.5 and the stored bytes are 255, 170 and 85.
                const float m = std::max(r, std::max(g, b));
                // Clamps before rounding, so a value outside 0 to 1 can't spill into the
                // neighboring byte when packed. Alpha needs this, as it isn't divided by m and can
                // reach 1.5 when l is 1.
                const auto byte = [](float v)
                { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
                p.m_color = byte(a) << 24 | byte(r / m) << 16 | byte(g / m) << 8 | byte(b / m);
                p.m_intensity = m;
                const float extent = m_extent * p.m_size;
                // The box grows before the removal loop, so it also covers a particle that reaches
                // the end of its life in this step.
                box.min = Min(box.min, p.m_position - Vec3(extent, extent, extent));
                box.max = Max(box.max, p.m_position + Vec3(extent, extent, extent));
            }
            // The index stays put after a removal, because the particle moved in from the end
            // hasn't been tested yet. Survivors therefore change order, and the comparison depends
            // on the subject filling its gaps the same way.
            for (size_t i = 0; i < particles.size();)
                if (particles[i].m_age >= 1.0f)
                {
                    particles[i] = particles.back();
                    particles.pop_back();
                }
                else
                    ++i;
            m_boxes[e] = box;
            benchmark::DoNotOptimize(m_boxes[e]);
        }
        benchmark::ClobberMemory();
    }

    std::vector<std::vector<SPlain>> m_starts;
    std::vector<std::vector<SPlain>> m_particles;
    std::vector<Vec3> m_acceleration;
    std::vector<Box> m_boxes;
    float m_damping = 0.0f;
    float m_sizeMultiplier = 0.0f;
    float m_extent = 0.0f;
};

// The same survivors, in the same places.
bool SameSurvivors(const CEmitterStep& subject, const CPlainStep& peer)
{
    // Counts are compared first, so the loop below reads live records alone. Position, age and
    // color must then match exactly, which means a change to the peer's order of operations can
    // fail this check even when the result is nearly equal.
    for (size_t e = 0; e < peer.m_particles.size(); ++e)
    {
        const CEntityParticleEmitter& emitter = *subject.m_world->m_emitters[e];
        if (size_t(emitter.m_particlesAlive) != peer.m_particles[e].size())
            return false;
        for (size_t i = 0; i < peer.m_particles[e].size(); ++i)
        {
            const Particle& p = emitter.At(uint32_t(i));
            const SPlain& q = peer.m_particles[e][i];
            if (!(p.m_position == q.m_position) || p.m_age != q.m_age || p.m_color != q.m_color)
                return false;
        }
    }
    return true;
}

void BM_SimulateAndDelete(benchmark::State& state)
{
    SWorld world;
    // The order of these four lines matters: the subject fills the world, the peer copies its
    // untouched particles, and then each steps once so there are results to compare.
    CEmitterStep subject(world);
    CPlainStep peer(world);
    subject();
    peer();
    if (!PeerPair::SameResult(state, SameSurvivors(subject, peer), "the surviving particles"))
        return;
    PeerPair::Run(state, subject, peer);
    // One iteration counts the particles at the start of a step, 10 * 1,000 = 10,000, whatever
    // number survive.
    state.SetItemsProcessed(int64_t(state.iterations()) * Emitters * Particles);
}
} // namespace

BENCHMARK(BM_SimulateAndDelete)->Unit(benchmark::kMicrosecond);
