#pragma once
// CDebugPhysicsCollisions: the debug collision mode ("d_physics_collisions").
// While it is on, impacts are recorded per pair of agents instead of going to
// the scripts, every static mesh seen is made to report every contact (its
// earlier report settings kept), recent collisions are drawn as red spheres
// and counted on screen, and the colliding agents can be pinned
// ("d_physics_collisions_pin"). Switching it off puts the static meshes'
// settings back (Restore). What the mode needs of the world, the agents and
// the renderers comes through IPhysicsDebugCollisionsHost; the frame number
// through the physics world host.
//
// Failure: entities and agents that are gone are skipped in every walk.
// Threads: main thread only.

#include "core/base/InstalledService.h"
#include "core/base/Map.h"
#include "core/base/Pair.h"
#include "core/base/Set.h"
#include "core/math/Vector.h"
#include "engine/console/CVar.h"

#include <cstdint>

class CPhysicsEntityInfo;

extern CVar VDebugPhysicsCollisionsPin;       // "d_physics_collisions_pin": pin colliding agents
extern CVar VDebugPhysicsCollisionsFrequency; // "d_physics_collisions_freq": frames a collision is shown

// The world, agents and renderers as the debug collision mode sees them.
class IPhysicsDebugCollisionsHost
{
public:
    virtual ~IPhysicsDebugCollisionsHost() = default;

    // The world's entity slot count; ids run from 0 to it - 1.
    virtual unsigned GetEntityCount() const = 0;
    // The report settings of the static mesh entity with the id; null when the
    // slot is empty, the entity is no static mesh or it has no settings.
    virtual CPhysicsEntityInfo* GetStaticMeshSettings(unsigned entityId) const = 0;
    // Whether the agent exists; pins it (or lets it go) and answers its
    // earlier pin state.
    virtual bool AgentExists(int agentId) const = 0;
    virtual bool PinAgent(int agentId, bool pin) = 0;
    // A wire sphere through the line renderer and a text through the font
    // renderer.
    virtual void DrawGeosphere(const Vec3& center, float radius, uint32_t color, int subdivision, int sortGroup) = 0;
    virtual void Print(int x, int y, uint32_t color, const char* font, const char* text) = 0;
};

class CDebugPhysicsCollisions
{
public:
    // The report settings held back for an entity.
    struct CInfo
    {
        uint32_t m_collisionReportMask = 0;
        float m_minImpactInterval = 0.0f;
        float m_minImpactSpeed = 0.0f;
    };

    // The last collision of a pair of agents.
    struct CCollision
    {
        uint32_t m_frame = 0;
        Vec3 m_position;
    };

    using AgentPair = TPair<int, int>; // lower agent id, higher agent id

    // Orders agent pairs by both ids (TPair alone compares the first).
    struct SPairLess
    {
        bool operator()(const AgentPair& a, const AgentPair& b) const
        {
            return a.first != b.first ? a.first < b.first : a.second < b.second;
        }
    };

    using CollisionMap = TMap<AgentPair, CCollision, TaggedAllocator<MEMTAG_MAP>, SPairLess>;

    // Holds back a script's settings change until the mode is switched off.
    void SetCollisionInfo(unsigned entityId, uint32_t reportMask, float minImpactInterval, float minImpactSpeed);
    // An impact between two agents at a position, stamped with this frame.
    void Collision(int agentA, int agentB, const Vec3& position);

    // The per-frame work: pins released, new static meshes forced to report
    // everything, recent collisions drawn, counted and pinned.
    void Tick();
    // Writes the held settings back to the static meshes that still exist.
    void Restore();

    const TSet<unsigned>& GetProcessedEntities() const { return m_processedEntities; }
    const TMap<int, bool>& GetPinnedAgents() const { return m_pinnedAgents; }
    const TMap<unsigned, CInfo>& GetSavedSettings() const { return m_savedSettings; }
    const CollisionMap& GetCollisions() const { return m_collisions; }

private:
    TSet<unsigned> m_processedEntities;
    TMap<int, bool> m_pinnedAgents;
    TMap<unsigned, CInfo> m_savedSettings;
    CollisionMap m_collisions;
};

// The installed host, or a do-nothing one (no entities, no agents, frame 0,
// nothing drawn).
extern constinit TInstalledService<IPhysicsDebugCollisionsHost> GPhysicsDebugCollisionsHost;
inline IPhysicsDebugCollisionsHost& GetPhysicsDebugCollisionsHost() { return GPhysicsDebugCollisionsHost.Get(); }
