#pragma once
// IPhysicsWorldHost: what the physics layer needs of the world above it
// (entities, their agents and ids, the game time, the debug collision mode,
// agent script events and the water renderer's services), installed by the
// world. The physics layer cannot reach the world, the shell, the script host
// or the effects itself; they plug in here.
//
// Failure: without an installed host a do-nothing one answers (no entities, agent id -1, entity id 0, game time 0,
// no debug collision object, time multiplier 1, game delta 0, bullet time
// 1, no static mesh materials, frame number 0, no water renderer) and drops
// every event, debug drawing and water area.
// Threads: the host is installed and removed on the main thread; its
// operations are called on the main thread, or, for GetAgentId, GetEntityId,
// GetMoveAgentIds and GetGameTime, from kit callbacks on the stepping thread,
// and
// GetStaticMeshChunkMaterials on the thread of a ray query.

#include "core/base/InstalledService.h"
#include "core/base/String.h"
#include "core/math/Vector.h"
#include "engine/physics/PhysicsAgentEventArgs.h"

#include <cstdint>

class CDebugPhysicsCollisions;
class CEntity;
class CMoveAgent;
class CPhysicsWaterPhantom;

class IPhysicsWorldHost
{
public:
    virtual ~IPhysicsWorldHost() = default;

    // A body of a skinned mesh or a static mesh moved in the step.
    virtual void SkinnedMeshMoved(CEntity* owner) = 0;
    virtual void StaticMeshMoved(CEntity* owner, bool bodyActive) = 0;

    // The entity's agent id (-1: none) and entity id.
    virtual int GetAgentId(const CEntity* entity) const = 0;
    virtual int GetEntityId(const CEntity* entity) const = 0;
    // An agent's id and the id of the entity it controls (0 for none); a null
    // agent is -1 and 0. A host that knows no agents answers those.
    virtual void GetMoveAgentIds(const CMoveAgent* agent, int& agentId, unsigned& entityId) const
    {
        (void)agent;
        agentId = -1;
        entityId = 0;
    }
    // The entity of an id; null when it is gone.
    virtual CEntity* GetEntity(unsigned id) const = 0;

    // The broadphase border: a body left the world's box.
    virtual void LogEntityLeaving(const CEntity* entity) = 0;
    virtual void ObjectLeavesPlayspace(unsigned agentId, unsigned entityId) = 0;

    // Game time in seconds (stands still while paused).
    virtual float GetGameTime() const = 0;
    // The game's time multiplier (1 at normal speed).
    virtual float GetTimeMultiplier() const = 0;
    // The application's frame number, counted up at the start of every
    // frame; a host without frames answers 0.
    virtual uint32_t GetFrameNumber() const { return 0; }
    // This frame's game delta in seconds (0 while paused) and the bullet-time
    // factor of the time multiplier (1 while bullet time is off); a host
    // without a clock answers 0 and 1.
    virtual float GetGameDelta() const { return 0.0f; }
    virtual float GetBulletTime() const { return 1.0f; }
    // The debug collision mode's object; null while the mode is off.
    virtual CDebugPhysicsCollisions* GetDebugPhysicsCollisions() const = 0;

    // The two material names of a static mesh's chunk that a ray hit: false,
    // and the names untouched, while the mesh is not loaded or has no such
    // chunk; else material and secondMaterial get them. chunk is the geometry's
    // chunk number; the physics chunk and the triangle come along. A host that
    // knows no static meshes answers false.
    virtual bool GetStaticMeshChunkMaterials(CEntity* owner, unsigned physicsChunk, unsigned chunk, unsigned triangle,
                                             String& material, String& secondMaterial) const
    {
        (void)owner, (void)physicsChunk, (void)chunk, (void)triangle, (void)material, (void)secondMaterial;
        return false;
    }

    // Debug drawing through the line and text renderers (colours ARGB; a
    // label sits offset pixels below the point). A host without renderers
    // draws nothing.
    virtual void DebugDrawLine(uint32_t color, const Vec3& from, const Vec3& to) { (void)color, (void)from, (void)to; }
    virtual void DebugDrawCylinder(uint32_t color, const Vec3& base, float radius, float height)
    {
        (void)color, (void)base, (void)radius, (void)height;
    }
    virtual void DebugDrawText(uint32_t color, const Vec3& at, int offset, const char* text)
    {
        (void)color, (void)at, (void)offset, (void)text;
    }

    // Sends an agent event: the root script object's AgentEvent with the agent
    // id (as unsigned), the event number and then the arguments.
    virtual void AgentScriptEvent(int agentId, unsigned event, const CAgentEventArgs& args) = 0;
    // Calls a function of the world script object (the root table) with the
    // arguments; a host without scripts drops the call.
    virtual void WorldScriptCall(const char* function, const CAgentEventArgs& args) { (void)function, (void)args; }
    // The world script object's IsRagdollAttachment(agent); a host without
    // scripts answers false.
    virtual bool IsRagdollAttachment(unsigned agentId) const
    {
        (void)agentId;
        return false;
    }

    // The water renderer, for the volumes with surface effects: whether it is
    // enabled (its waves then move the water surface); a host without one
    // answers false.
    virtual bool IsWaterRendererEnabled() const { return false; }
    // Replaces point's Z by the water height at its X and Y and gives the
    // unit wave normal; a host without waves leaves the point and answers up.
    virtual void GetWaterLevelParams(Vec3& point, Vec3& normal) const
    {
        (void)point;
        normal = Vec3(0.0f, 0.0f, 1.0f);
    }
    // Files a volume's world box in the renderer's water particle areas (a
    // volume filed again gets the new box), and takes it out.
    virtual void RegisterWaterPhantom(const CPhysicsWaterPhantom* volume, const Vec3& min, const Vec3& max)
    {
        (void)volume, (void)min, (void)max;
    }
    virtual void UnregisterWaterPhantom(const CPhysicsWaterPhantom* volume) { (void)volume; }
};

// The host in place while none is installed: no entities, no agents, game
// time 0, events dropped. Tests derive their own hosts from it.
class CNullPhysicsWorldHost : public IPhysicsWorldHost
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

// The installed host, or the do-nothing one.
extern constinit TInstalledService<IPhysicsWorldHost> GPhysicsWorldHost;
inline IPhysicsWorldHost& GetPhysicsWorldHost() { return GPhysicsWorldHost.Get(); }
