/*
 * Answers the collision debug mode's questions about the world and draws its output, through one
 * object without fields that the function at the end hands out. Entity numbers are slots of the
 * entity table, narrowed to static meshes before their physics settings are handed over. The
 * queries use GWorld without testing it, so the world must exist before they are called.
 */
#include "engine/shell/run/ShellPhysicsDebugCollisionsHost.h"

#include "engine/movement/AgentsManager.h"
#include "engine/physics/PhysicsDebugCollisions.h"
#include "engine/physics/objects/PhysicsObject.h"
#include "engine/physics/systems/PhysicsSystemController.h"
#include "engine/visibility/LineRender.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "engine/world/EntityStaticMesh.h"
#include "engine/world/World.h"

namespace
{
constexpr ESortGroup SortGroupText = SG_HUD4; // with the other on-screen statistics

class CShellPhysicsDebugCollisionsHost final : public IPhysicsDebugCollisionsHost
{
public:
    // The size of the slot table rather than a count of live entities; a slot may be empty, which
    // is why GetStaticMeshSettings tests what it gets.
    unsigned GetEntityCount() const override { return GWorld->GetEntityTableSize(); }
    CPhysicsEntityInfo* GetStaticMeshSettings(unsigned entityId) const override
    {
        CEntity* entity = GWorld->GetEntity(int(entityId));
        constexpr unsigned StaticMesh = CEntity::TYPE_MESH | CEntity::TYPE_STATICMESH;
        // Both flags are needed: a mesh that carries only TYPE_MESH fails the comparison, which
        // keeps the static_cast below valid.
        if (!entity || (entity->m_type & StaticMesh) != StaticMesh)
            return nullptr;
        CPhysicsObject* object = static_cast<CEntityStaticMesh*>(entity)->GetPhysicsObject();
        return object ? &object->m_userData : nullptr;
    }
    bool AgentExists(int agentId) const override { return GWorld->GetAgent(agentId); }
    // Pins the agent's physics system controller; an agent without one
    // answers false.
    bool PinAgent(int agentId, bool pin) override
    {
        CPhysicsSystemController* controller = GAgentsManager.GetPhysicsSystem(agentId);
        if (!controller)
            return false;
        // Read before Pin overwrites it, so that the caller can later restore the state it found.
        const bool before = controller->IsPinned();
        controller->Pin(pin);
        return before;
    }
    void DrawGeosphere(const Vec3& center, float radius, uint32_t color, int subdivision, int sortGroup) override
    {
        GLineRender.DrawGeosphere(color, center, radius, subdivision, false, ESortGroup(sortGroup));
    }
    void Print(int x, int y, uint32_t color, const char* font, const char* text) override
    {
        GFontRender.Print(Vec2(float(x), float(y)), color, text, String(font), CFontRender::FONT_FLAG_PIXEL_SNAP,
                          SortGroupText, 1.0f, 0.0f, nullptr, 0);
    }
};
} // namespace

IPhysicsDebugCollisionsHost& ShellPhysicsDebugCollisionsHost()
{
    static CShellPhysicsDebugCollisionsHost host;
    return host;
}
