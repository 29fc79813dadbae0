#include "engine/physics/PhysicsWorldHost.h"

namespace
{
class CNullPhysicsWorldHost final : public IPhysicsWorldHost
{
public:
    void SkinnedMeshMoved(CEntity*) override {}
    void StaticMeshMoved(CEntity*, bool) override {}
    int GetAgentId(const CEntity*) const override { return -1; }
    int GetEntityId(const CEntity*) const override { return 0; }
    CEntity* GetEntity(unsigned) const override { return nullptr; }
    void LogEntityLeaving(const CEntity*) override {}
    void ObjectLeavesPlayspace(unsigned, unsigned) override {}
    float GetGameTime() const override { return 0.0f; }
    float GetTimeMultiplier() const override { return 1.0f; }
    CDebugPhysicsCollisions* GetDebugPhysicsCollisions() const override { return nullptr; }
    void AgentScriptEvent(int, unsigned, const CAgentEventArgs&) override {}
};

CNullPhysicsWorldHost GNullPhysicsWorldHost;
IPhysicsWorldHost* GInstalledPhysicsWorldHost = &GNullPhysicsWorldHost;
} // namespace

IPhysicsWorldHost* GetPhysicsWorldHost() { return GInstalledPhysicsWorldHost; }

void SetPhysicsWorldHost(IPhysicsWorldHost* host) { GInstalledPhysicsWorldHost = host ? host : &GNullPhysicsWorldHost; }
