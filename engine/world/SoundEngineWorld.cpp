/*
 * Answers the sound engine's questions about entities, agents and clocks from the running world.
 * Ids are looked up afresh on each call and no pointer is kept, so an entity may vanish between
 * two calls. Where a hook has output arguments, a failed lookup returns false and leaves them as
 * they were, so the result has to be tested before they are read.
 */
#include "engine/world/SoundEngineWorld.h"

#include "engine/physics/objects/PhysicsObject.h"
#include "engine/sound/SoundEngineHost.h"
#include "engine/world/Entity.h"
#include "engine/world/EntityStaticMesh.h"
#include "engine/world/TransformManager.h"
#include "engine/world/World.h"
#include "engine/world/WorldAgents.h"
#include "engine/world/WorldHost.h"

namespace
{
// The sound engine outlives the world on both sides (its instances are let go
// after shutdown has deleted the world), so its hooks test for one.
CEntity* FindEntity(unsigned int id) { return GWorld && id != 0 ? GWorld->GetEntity(static_cast<int>(id)) : nullptr; }

class CWorldSoundEngineWorld final : public ISoundEngineWorld
{
public:
    float GetGameTime() const override { return WorldHost().GetClocks().m_gameTime; }
    float GetFrameTime() const override { return WorldHost().GetClocks().m_realDelta; }

    bool GetEntityPosition(unsigned int id, Vec3& position) override
    {
        CEntity* entity = FindEntity(id);
        if (!entity)
            return false;
        position = entity->GetWorldPosition();
        return true;
    }

    // An entity that exists but is attached to nothing also answers false, so false does not mean
    // that the entity is gone.
    bool GetAttachedEntityTransform(unsigned int id, Vec3& position, Quaternion& rotation) override
    {
        CEntity* entity = FindEntity(id);
        if (!entity || !entity->IsAttached())
            return false;
        entity->GetWorldTransform(position, rotation);
        return true;
    }

    void DestroyEntity(unsigned int id) override
    {
        CEntity* entity = FindEntity(id);
        if (!entity)
            return;
        if (entity->IsAttached())
        {
            // The attachment is undone while the entity is still alive. GWorld needs no test here,
            // because FindEntity has just found the entity through it.
            entity->SetParent(nullptr);
            entity->Detach(GWorld);
        }
        GWorld->DestroyEntity(entity);
    }

    void MarkSoundEntity(unsigned int id) override
    {
        if (CEntity* entity = FindEntity(id))
            entity->m_stateFlags |= CEntity::STATE_SOUND_CARRIER;
    }

    bool GetAgentSoundOcclusion(int id, float& occlusion) override
    {
        const CMoveAgent* agent = GWorld ? GWorld->GetAgent(id) : nullptr;
        if (!agent)
            return false;
        occlusion = WorldAgents().GetSoundOcclusion(*agent);
        return true;
    }

    // Looks one level up only: from the entity's slot to the parent slot, that slot's owner and
    // its body. A dynamic body further up the chain is not found.
    bool GetParentBodyVelocity(unsigned int id, Vec3& velocity) override
    {
        CEntity* entity = FindEntity(id);
        // The transform manager does not range-check ids, so a negative one has to stop here.
        if (!entity || !GTransformManager || entity->m_transformId < 0)
            return false;
        const int parent = GTransformManager->GetParent(entity->m_transformId);
        CEntity* owner = parent >= 0 ? GTransformManager->GetOwner(parent) : nullptr;
        const CEntityStaticMesh* mesh = owner ? owner->As<CEntityStaticMesh>() : nullptr;
        CPhysicsObject* body = mesh ? mesh->GetPhysicsObject() : nullptr;
        if (!body || !body->AsDynamic())
            return false;
        velocity = body->GetVelocity();
        return true;
    }
};
} // namespace

ISoundEngineWorld& WorldSoundEngineWorld()
{
    static CWorldSoundEngineWorld world;
    return world;
}
