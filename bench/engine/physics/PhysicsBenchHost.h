#pragma once
// The physics world host of the benchmarks: every entity exists and has
// agent 1, owners are ids past a base address that is never reached, and
// script events are only counted (with a checksum of their third argument,
// so the work cannot be dropped). Game time and delta are what the
// benchmark sets.
//
// BeginBenchPhysicsWorld makes the global physics world over the host;
// EndBenchPhysicsWorld takes the bodies out of it and ends it.
//
// Threads: the benchmark's thread.

#include "engine/physics/PhysicsAgentEventArgs.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PhysicsWorldHost.h"

#include <cstdint>
#include <vector>

class CBenchPhysicsHost final : public IPhysicsWorldHost
{
public:
    void SkinnedMeshMoved(CEntity*) override {}
    void StaticMeshMoved(CEntity*, bool) override {}
    int GetAgentId(const CEntity*) const override { return 1; }
    int GetEntityId(const CEntity* entity) const override
    {
        return int(reinterpret_cast<const char*>(entity) - m_base);
    }
    CEntity* GetEntity(unsigned id) const override
    {
        return reinterpret_cast<CEntity*>(const_cast<char*>(m_base) + id);
    }
    void LogEntityLeaving(const CEntity*) override {}
    void ObjectLeavesPlayspace(unsigned, unsigned) override {}
    float GetGameTime() const override { return m_time; }
    float GetTimeMultiplier() const override { return 1.0f; }
    float GetGameDelta() const override { return m_delta; }
    CDebugPhysicsCollisions* GetDebugPhysicsCollisions() const override { return nullptr; }
    void AgentScriptEvent(int, unsigned, const CAgentEventArgs& args) override
    {
        ++m_events;
        if (args.Count() > 2)
            m_checksum += args[2].m_unsigned;
    }

    const char* m_base = reinterpret_cast<const char*>(&m_base);
    float m_time = 0.0f;
    float m_delta = 0.0f;
    int64_t m_events = 0;
    uint64_t m_checksum = 0;
};

inline CPhysicsWorld* BeginBenchPhysicsWorld(CBenchPhysicsHost& host)
{
    GPhysicsWorldHost.Install(host);
    CPhysicsWorld* physics = new CPhysicsWorld();
    physics->Init();
    GPhysicsWorld = physics;
    return physics;
}

inline void EndBenchPhysicsWorld(CPhysicsWorld* physics, const std::vector<hkpRigidBody*>& bodies)
{
    for (hkpRigidBody* body : bodies)
    {
        physics->RemoveEntity(body);
        body->removeReference();
    }
    physics->Shutdown();
    delete physics;
    GPhysicsWorld = nullptr;
    GPhysicsWorldHost.Reset();
}
