#pragma once
// The world the effects benchmarks' emitters are entities of, installed as
// the global world for the benchmark's run; its emitters go first.

#include "engine/effects/particles/ParticleEmitter.h"
#include "engine/world/World.h"

#include <memory>
#include <vector>

struct SEmitterBenchWorld
{
    SEmitterBenchWorld()
        : m_world(std::make_unique<CWorld>())
    {
        GWorld = m_world.get();
        GTransformManager = &m_world->m_transformManager;
    }
    ~SEmitterBenchWorld()
    {
        m_emitters.clear();
        m_world.reset();
        GWorld = nullptr;
        GTransformManager = nullptr;
    }
    SEmitterBenchWorld(const SEmitterBenchWorld&) = delete;
    SEmitterBenchWorld& operator=(const SEmitterBenchWorld&) = delete;

    std::unique_ptr<CWorld> m_world;
    std::vector<std::unique_ptr<CEntityParticleEmitter>> m_emitters;
};
