/*
 * Connects the physics world to the rest of the engine: physics reports moved bodies and leaving
 * entities here, asks for ids, clocks and chunk materials, and sends its debug shapes, script
 * events and water volumes out. The object keeps no state and forwards to the engine's globals.
 * Each path into the scripts first asks CMoveAgent::CanSendScriptEvents and drops the call when
 * the answer is no. Pointers to entities are used untested, except where an agent may lack one.
 */
#include "engine/shell/run/ShellPhysicsWorldHost.h"

#include "core/log/Log.h"
#include "engine/effects/water/WaterRenderer.h"
#include "engine/movement/AgentsManager.h"
#include "engine/movement/MoveAgent.h"
#include "engine/physics/PhysicsWorldHost.h"
#include "engine/resource/GeometryRes.h"
#include "engine/shell/System.h"
#include "engine/visibility/LineRender.h"
#include "engine/world/EntityMesh.h"
#include "engine/world/EntityStaticMesh.h"
#include "engine/world/TransformManager.h"
#include "engine/world/World.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptStrings.h"
#include "squirrel/host/SquirrelVM.h"

namespace
{
class CShellPhysicsWorldHost final : public IPhysicsWorldHost
{
public:
    void SkinnedMeshMoved(CEntity* owner) override
    {
        // The entity is put on its tick list whether or not it has a transform; only the
        // invalidation below depends on that.
        owner->PreTickListUpdate();
        // An id of -1 means that the entity has no transform, so there is nothing to invalidate.
        // Otherwise the transforms below it in the hierarchy go stale with it.
        if (owner->m_transformId != -1)
            GTransformManager->InvalidateRecursiveMT(owner->m_transformId);
    }
    // An active body re-files the mesh's entities-map object (a physics
    // system's part) while the map is laid out.
    void StaticMeshMoved(CEntity* owner, bool bodyActive) override
    {
        owner->PostTickListUpdate();
        // The owner's type is checked here instead of assumed, so an owner that is no static mesh
        // gives null and gets only the tick list update above.
        CEntityStaticMesh* mesh = owner->As<CEntityStaticMesh>();
        CEntityMapObject* object = mesh ? mesh->GetEntityMapObject() : nullptr;
        // All three conditions guard the update: a sleeping body, a mesh without a map object or a
        // map that is not laid out yet leaves the map as it was.
        if (bodyActive && object && GAgentsManager.m_entitiesMap.IsInitialized())
            object->UpdatePosition();
    }
    int GetAgentId(const CEntity* entity) const override { return entity->GetAgent(); }
    int GetEntityId(const CEntity* entity) const override { return entity->GetId(); }
    void GetMoveAgentIds(const CMoveAgent* agent, int& agentId, unsigned& entityId) const override
    {
        // Both outputs are written in every case. No agent gives -1 and 0, an agent 7 without an
        // entity gives 7 and 0, so the two ids mark absence with different values.
        agentId = agent ? agent->GetId() : -1;
        entityId = agent && agent->GetEntity() ? unsigned(agent->GetEntity()->GetId()) : 0;
    }
    CEntity* GetEntity(unsigned id) const override { return GWorld->GetEntity(int(id)); }

    void LogEntityLeaving(const CEntity* entity) override
    {
        const unsigned type = entity->m_type;
        constexpr unsigned StaticMesh = CEntity::TYPE_MESH | CEntity::TYPE_STATICMESH;
        constexpr unsigned SkinnedMesh = CEntity::TYPE_MESH | CEntity::TYPE_SKINNEDMESH;
        // Either pair of flags proves that the entity is a mesh, which the cast to CEntityMesh
        // relies on. Other types take the shorter message without a name.
        if ((type & StaticMesh) == StaticMesh || (type & SkinnedMesh) == SkinnedMesh)
        {
            const CGeometryBaseRes* geometry = static_cast<const CEntityMesh*>(entity)->GetResource();
            // The string is used inside this one statement, so even a temporary from AsString
            // lives until PrintF returns. A mesh without a resource logs an empty name.
            GLogSystem.PrintF(nullptr, LOG_WARNING, "ENITY LEFT PLAYSPACE, type=%d, name=%s\n", int(type),
                              geometry ? geometry->GetPath().AsString().c_str() : "");
        }
        else
            GLogSystem.PrintF(nullptr, LOG_WARNING, "ENITY LEFT PLAYSPACE, type=%d\n", int(type));
    }

    void ObjectLeavesPlayspace(unsigned agentId, unsigned entityId) override
    {
        if (!CMoveAgent::CanSendScriptEvents())
            return;
        CScriptCallObject root(GetScriptHostRootTable());
        root.CallMethod(GSQStr_OnObjectLeavesPlayspace).Argument(agentId).Argument(entityId);
    }

    // The owner of a static mesh body is a static mesh.
    bool GetStaticMeshChunkMaterials(CEntity* owner, unsigned physicsChunk, unsigned chunk, unsigned triangle,
                                     String& material, String& secondMaterial) const override
    {
        // A mesh that is not loaded is refused before its geometry is touched. On each false
        // return both material strings keep what the caller had in them.
        if (!(owner->m_stateFlags & CEntity::STATE_LOADED))
            return false;
        const auto* mesh = static_cast<const CEntityStaticMesh*>(owner);
        const CGeometryBaseRes* geometry = mesh->GetGeometry();
        // The chunk must index the geometry's material list: with 4 materials, 3 passes and 4 is
        // refused. The physics chunk and the triangle are passed on without a check here.
        if (!geometry || chunk >= geometry->GetChunkMaterials().Count())
            return false;
        mesh->GetMaterialDataForChunk(physicsChunk, chunk, triangle, material, secondMaterial);
        return true;
    }

    float GetGameTime() const override { return GSystem.GetGameTime(); }
    float GetTimeMultiplier() const override { return GSystem.GetTimeMultiplier(); }
    float GetGameDelta() const override { return GSystem.GetGameDelta(); }
    float GetBulletTime() const override { return GSystem.m_bulletTime; }
    CDebugPhysicsCollisions* GetDebugPhysicsCollisions() const override { return GSystem.m_physicsCollisionDebugger; }
    uint32_t GetFrameNumber() const override { return GSystem.GetFrameNumber(); }
    // Labels wait for the text renderer.
    void DebugDrawLine(uint32_t color, const Vec3& from, const Vec3& to) override
    {
        GLineRender.DrawLine3D(color, from, to, SG_Translucent1);
    }
    void DebugDrawCylinder(uint32_t color, const Vec3& base, float radius, float height) override
    {
        GLineRender.DrawCylinder(int(color), base, radius, height);
    }
    void AgentScriptEvent(int agentId, unsigned event, const CAgentEventArgs& args) override
    {
        if (!CMoveAgent::CanSendScriptEvents())
            return;
        // The call is held in a local so that the arguments can be appended to it one after
        // another, behind whatever ScriptEvent has already put there.
        CScriptCall call = CMoveAgent::ScriptEvent(agentId, event);
        args.AppendTo(call);
    }
    void WorldScriptCall(const char* function, const CAgentEventArgs& args) override
    {
        if (!CMoveAgent::CanSendScriptEvents())
            return;
        CScriptCallObject root(GetScriptHostRootTable());
        // The function is looked up by name in the scripts' root table, unlike AgentScriptEvent,
        // which addresses one agent.
        CScriptCall call = root.CallMethod(function);
        args.AppendTo(call);
    }
    bool IsRagdollAttachment(unsigned agentId) const override
    {
        // False therefore has two meanings: the script said no, or it could not be asked.
        if (!CMoveAgent::CanSendScriptEvents())
            return false;
        CScriptCallObject root(GetScriptHostRootTable());
        return root.CallMethod("IsRagdollAttachment").Argument(agentId).ReturnValue().GetBool();
    }
    bool IsWaterRendererEnabled() const override { return GWaterRenderer.IsEnabled(); }
    void GetWaterLevelParams(Vec3& point, Vec3& normal) const override
    {
        GWaterRenderer.GetWaterLevelParams(point, normal);
    }
    void RegisterWaterPhantom(const CPhysicsWaterPhantom* volume, const Vec3& min, const Vec3& max) override
    {
        GWaterRenderer.RegisterWaterPhantom(volume, min, max);
    }
    void UnregisterWaterPhantom(const CPhysicsWaterPhantom* volume) override
    {
        GWaterRenderer.UnregisterWaterPhantom(volume);
    }
};
} // namespace

IPhysicsWorldHost& ShellPhysicsWorldHost()
{
    static CShellPhysicsWorldHost host;
    return host;
}
