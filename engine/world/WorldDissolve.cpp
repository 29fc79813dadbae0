// The world's dissolve bookkeeping: which stored meshes start dissolving and
// when. The dissolve itself is each entity's StartDissolving.
#include "core/math/Random.h"
#include "engine/physics/objects/PhysicsObject.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/world/EntityStaticMesh.h"
#include "engine/world/World.h"
#include "engine/world/WorldHost.h"
#include "engine/world/WorldVars.h"

namespace
{
// Bodies this heavy or heavier count against the large list's limit.
constexpr float kLargeMass = 25.0f;

// Pops the oldest ids while the list holds more than the limit (compared
// unsigned, so a negative limit keeps everything); each entity still there
// starts dissolving after 0.9 to 1.1 times the minimum time.
void DissolveOverLimit(const CWorld& world, CWorld::TDissolveIds& ids, int limit)
{
    while (ids.Count() > static_cast<uint32_t>(limit))
    {
        const uint32_t id = ids[0];
        ids.RemoveAt(0);
        CEntity* entity = world.GetEntity(static_cast<int>(id));
        if (!entity)
            continue;
        const double r = static_cast<double>(GRand.BRandom() >> 1) * (1.0 / 2147483648.0);
        const float delay = static_cast<float>((r * 0.2 + 0.9) * VAutodeleteMeshesMinTime.GetFloat());
        entity->StartDissolving(delay, -1.0f);
    }
}
} // namespace

void CWorld::StoreToDissolveLater(CEntity* entity)
{
    const CEntityStaticMesh* mesh = entity->As<CEntityStaticMesh>();
    if (!mesh)
        return;
    const CPhysicsObject* physics = mesh->GetPhysicsObject();
    // Not "mass < 25", so that a mass that is not a number counts as heavy.
    const bool large = physics && physics->GetHavokRigidBody() && !(physics->GetMass() < kLargeMass);
    TDissolveIds& ids = large ? m_dissolveLarge : m_dissolveNormal;
    const uint32_t id = static_cast<uint32_t>(entity->GetId());
    if (!ids.Contains(id))
        ids.PushBack(id);
}

void CWorld::StoreSkinnedToDissolveLater(uint32_t id, float delay)
{
    m_dissolveLater.Insert(id, WorldHost().GetClocks().m_gameTime + delay);
}

void CWorld::RemoveStoreToDissolveLater(CEntity* entity)
{
    const uint32_t id = static_cast<uint32_t>(entity->GetId());
    if (entity->As<CEntityStaticMesh>())
    {
        m_dissolveNormal.Remove(id);
        m_dissolveLarge.Remove(id);
    }
    else if (entity->As<CEntitySkinnedMesh>())
        m_dissolveLater.Erase(id);
}

void CWorld::EntityDissolveManager()
{
    DissolveOverLimit(*this, m_dissolveNormal, VAutodeleteMeshesLimit.GetInt());
    DissolveOverLimit(*this, m_dissolveLarge, VAutodeleteMeshesLimit_Large.GetInt());

    const float now = WorldHost().GetClocks().m_gameTime;
    for (TMap<uint32_t, float>::iterator it(m_dissolveLater); !it.IsEnd(); ++it)
    {
        if (!(it->second < now))
            continue;
        const uint32_t id = it->first;
        // Gone from the map before the call, so a mesh that stores itself
        // again from its dissolve keeps its new entry.
        m_dissolveLater.Erase(id);
        if (CEntity* entity = GetEntity(static_cast<int>(id)))
            entity->StartDissolving(-1.0f, -1.0f);
    }
}
