/*
 * Records collisions between agents, forces static meshes to report everything and shows the
 * recent collisions. Collision fills a map by agent pair, and Tick reads it each frame to draw,
 * count and pin. Tick also saves a mesh's report settings before overwriting them, and Restore
 * writes from that same table, to which SetCollisionInfo adds as well.
 */
#include "engine/physics/PhysicsDebugCollisions.h"

#include "engine/physics/PhysicsUserData.h"
#include "engine/physics/PhysicsWorldHost.h"

#include <cstdint>
#include <cstdio>

namespace
{
// What a forced static mesh reports: everything, as often as it happens.
constexpr uint32_t ForcedReportMask = 0xFFFFFFFFu;
constexpr float ForcedMinImpactInterval = 0.0001f;
constexpr float ForcedMinImpactSpeed = 0.0f;

// The collision marker and the on-screen count.
constexpr uint32_t MarkerColor = 0xFFFF0000u;
constexpr float MarkerRadius = 0.5f;
constexpr int MarkerSubdivision = 3;
constexpr int MarkerSortGroup = 36;
constexpr uint32_t CountColor = 0xFFFFFFFFu;

// Stands in until a host is installed, so callers need no null test: no entities means no mesh is
// touched, and no agent exists to be pinned.
class CNullDebugCollisionsHost : public IPhysicsDebugCollisionsHost
{
public:
    unsigned GetEntityCount() const override { return 0; }
    CPhysicsEntityInfo* GetStaticMeshSettings(unsigned) const override { return nullptr; }
    bool AgentExists(int) const override { return false; }
    bool PinAgent(int, bool) override { return false; }
    void DrawGeosphere(const Vec3&, float, uint32_t, int, int) override {}
    void Print(int, int, uint32_t, const char*, const char*) override {}
};

CNullDebugCollisionsHost NullHost;
} // namespace

// constinit demands a compile-time initialiser, so the service already refers to the null host
// when other units' dynamic initialisers run.
constinit TInstalledService<IPhysicsDebugCollisionsHost> GPhysicsDebugCollisionsHost{NullHost};

void CDebugPhysicsCollisions::SetCollisionInfo(unsigned entityId, uint32_t reportMask, float minImpactInterval,
                                               float minImpactSpeed)
{
    // The values go to the table Restore reads and not to the entity, so the forced settings stay
    // in effect meanwhile.
    m_savedSettings.Insert(entityId, CInfo{reportMask, minImpactInterval, minImpactSpeed});
}

void CDebugPhysicsCollisions::Collision(int agentA, int agentB, const Vec3& position)
{
    // The lower id goes first, so (7, 3) and (3, 7) share the key (3, 7).
    const AgentPair key{agentA < agentB ? agentA : agentB, agentA < agentB ? agentB : agentA};
    m_collisions.Insert(key, CCollision{GetPhysicsWorldHost().GetFrameNumber(), position});
}

void CDebugPhysicsCollisions::Tick()
{
    IPhysicsDebugCollisionsHost& host = GetPhysicsDebugCollisionsHost();
    const bool pin = VDebugPhysicsCollisionsPin.GetInt() != 0;

    // Each agent gets back the pin state it had before, so one that was already pinned stays
    // pinned.
    if (!pin && !m_pinnedAgents.Empty())
    {
        for (const auto& pinned : m_pinnedAgents)
            if (host.AgentExists(pinned.first))
                host.PinAgent(pinned.first, pinned.second);
        m_pinnedAgents.Clear();
    }

    const unsigned entityCount = host.GetEntityCount();
    for (unsigned id = 0; id < entityCount; ++id)
    {
        // Each id is handled once. A second pass would save the forced values as if they were the
        // mesh's own.
        if (!m_processedEntities.Insert(id))
            continue;
        CPhysicsEntityInfo* settings = host.GetStaticMeshSettings(id);
        if (!settings)
            continue;
        m_savedSettings.Insert(
            id, CInfo{settings->m_collisionReportMask, settings->m_minImpactInterval, settings->m_minImpactSpeed});
        settings->m_collisionReportMask = ForcedReportMask;
        settings->m_minImpactInterval = ForcedMinImpactInterval;
        settings->m_minImpactSpeed = ForcedMinImpactSpeed;
    }

    const uint32_t frame = GetPhysicsWorldHost().GetFrameNumber();
    const int64_t shownFrames = VDebugPhysicsCollisionsFrequency.GetInt();
    int count = 0;
    for (const auto& collision : m_collisions)
    {
        // The unsigned subtraction survives a wrap of the frame counter: frame 2 minus stamp
        // 0xFFFFFFFE is 4. With a setting of 10, an age of 10 is still shown and 11 is not; the
        // signed 64-bit comparison lets a negative setting hide everything.
        if (int64_t(frame - collision.second.m_frame) > shownFrames)
            continue;
        host.DrawGeosphere(collision.second.m_position, MarkerRadius, MarkerColor, MarkerSubdivision, MarkerSortGroup);
        ++count;
        if (!pin)
            continue;
        // Agents already in the map are left out, because a second PinAgent would answer with our
        // own pin and the earlier state would be lost.
        for (const int agent : {collision.first.first, collision.first.second})
            if (!m_pinnedAgents.Find(agent) && host.AgentExists(agent))
                m_pinnedAgents.Insert(agent, host.PinAgent(agent, true));
    }

    char text[64];
    std::snprintf(text, sizeof(text), "Perm collisions: %i", count);
    host.Print(600, 200, CountColor, "generic", text);
}

void CDebugPhysicsCollisions::Restore()
{
    IPhysicsDebugCollisionsHost& host = GetPhysicsDebugCollisionsHost();
    for (const auto& saved : m_savedSettings)
    {
        CPhysicsEntityInfo* settings = host.GetStaticMeshSettings(saved.first);
        if (!settings)
            continue;
        settings->m_collisionReportMask = saved.second.m_collisionReportMask;
        settings->m_minImpactInterval = saved.second.m_minImpactInterval;
        settings->m_minImpactSpeed = saved.second.m_minImpactSpeed;
    }
}
