// The world's entity table, attaching and detaching, the tick lists, the
// agent registry, deferred deletion, construction and destruction.
#include "engine/world/World.h"

#include "core/log/Assert.h"
#include "core/log/Log.h"
#include "core/math/Random.h"
#include "engine/physics/PhysicsDebugger.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/world/WorldAgents.h"
#include "engine/world/WorldVars.h"

#include <ctime>

// Gives entities their ids, moves them in and out of the world's lists and deletes them late,
// through a queue. An entity's path is CreateEntity, AttachEntity, DetachEntity, DestroyEntity and
// at last DeletePendingEntities. Each list position is held twice, in the list and in the entity's
// slot field, and AttachToList and DetachFromList change both together. Which tick lists an entity
// joins is left to its own four update methods, called here whenever its attachment changes it
// into or out of the world. Agents are kept apart, in an array sorted by id and a list of the
// updateable ones.
CWorld::CWorld()
{
    m_transformManager.SetRenderScene(&m_renderScene);
    m_entities.PushBack(nullptr); // id 0 is never handed out
    m_physicsWorld.Init();
    GRand.RandomInit(static_cast<int>(std::time(nullptr)));
    CPhysicsDebugger::AttachToWorld(&m_physicsWorld);
}

// Takes the world down in dependency order: the observers go before the entities, attached
// entities are detached while the lists and the transform manager still work, and the physics
// world shuts down only after the last entity is deleted.
CWorld::~CWorld()
{
    CleanMapCache();
    m_dissolveLater.Clear();
    m_dissolveNormal.Clear();
    m_dissolveLarge.Clear();
    DestroyCamera();
    VFov.StopObserve(&CWorld::FOVValueChanged);
    VWeaponFov.StopObserve(&CWorld::FOVValueChanged);
    DeletePendingEntities();
    // Each Detach must take its entity out of the list, or the loop would not end. Removal moves
    // the last entity into slot 0, so index 0 is the right one every time.
    while (!m_attached.Empty())
        m_attached[0]->Detach(this);
    for (uint32_t id = 0; id < m_entities.Count(); ++id)
    {
        CEntity* entity = m_entities[id];
        // The slot is emptied before the delete, so a lookup of this id from a destructor answers
        // null instead of an entity half destroyed.
        m_entities[id] = nullptr;
        delete entity;
    }
    // Destructors may have queued further entities.
    DeletePendingEntities();
    CPhysicsDebugger::DetachFromWorld();
    m_physicsWorld.Shutdown();
    // Another world's scene may have been registered since, and that one must stay.
    if (GSectorManager.m_renderScene == &m_renderScene)
        GSectorManager.m_renderScene = nullptr;
}

void CWorld::Init()
{
    SpawnCamera();
    // Has the sector manager re-sector this world's objects after a regeneration.
    GSectorManager.m_renderScene = &m_renderScene;
}

void CWorld::SpawnCamera()
{
    m_camera = new CEntityCamera();
    m_camera->Attach(this);
    m_camera->SetLocalPosition(Vec3(30.0f, 10.0f, 5.0f));
    VFov.Observe(&CWorld::FOVValueChanged);
    VWeaponFov.Observe(&CWorld::FOVValueChanged);
}

void CWorld::DespawnCamera()
{
    DestroyCamera();
    VFov.StopObserve(&CWorld::FOVValueChanged);
    VWeaponFov.StopObserve(&CWorld::FOVValueChanged);
}

void CWorld::DestroyCamera()
{
    if (!m_camera)
        return;
    m_camera->Detach(this);
    DestroyEntity(m_camera);
    m_camera = nullptr;
}

void CWorld::FOVValueChanged(String, CVar*)
{
    // The observer is static and has no world of its own, so it goes through GWorld, which can be
    // null or without a camera when a variable changes.
    if (GWorld && GWorld->m_camera)
        GWorld->m_camera->UpdateFOV();
}

int CWorld::CreateEntity(CEntity* entity)
{
    IRONVALE_ASSERT(m_entities.Count() > 0 && m_entities[0] == nullptr);
    // The id is the index the entity is about to get: with only the null slot 0 in the table, the
    // first entity becomes 1.
    entity->m_id = static_cast<int>(m_entities.Count());
    m_entities.PushBack(entity);
    return entity->m_id;
}

CEntity* CWorld::GetEntity(int id) const
{
    return id >= 0 && static_cast<uint32_t>(id) < m_entities.Count() ? m_entities[id] : nullptr;
}

void CWorld::AttachEntity(CEntity* entity)
{
    // Expects an entity that is not attached yet, since AttachToList answers 0, not the present
    // slot, for one already in the list.
    entity->m_attachedSlot = AttachToList(m_attached, entity, &CEntity::m_attachedSlot);
    if (entity->Tickable())
        AttachToList(m_tickable, entity, &CEntity::m_tickableSlot);
    entity->m_transformId = m_transformManager.GetTransformId(entity);
    // These come after the attached slot is set, because the entity's answers depend on it; asked
    // earlier, it would join no list.
    entity->PreTickListUpdate();
    entity->PostTickListUpdate();
    entity->PostTransformTickListUpdate();
    entity->PausedTickListUpdate();
    if (entity->m_type == CEntity::TYPE_FOG_VOLUME)
        m_fogVolumes.PushBack(entity);
}

void CWorld::DetachEntity(CEntity* entity)
{
    if (entity->m_type == CEntity::TYPE_FOG_VOLUME)
        for (uint32_t i = 0; i < m_fogVolumes.Count(); ++i)
            if (m_fogVolumes[i] == entity)
            {
                m_fogVolumes.RemoveAtSwap(i);
                break;
            }
    if (entity->m_transformId != -1)
        m_transformManager.FreeTransformId(entity->m_transformId);
    // The detach calls from here on need no test of which lists the entity is in: DetachFromList
    // returns at once when the slot is -1.
    DetachFromList(m_attached, entity, &CEntity::m_attachedSlot);
    {
        CMutex::CScopedLock lock(&m_mutex);
        DetachPreTickList(entity);
    }
    DetachPreTickListMT(entity);
    DetachPreTickListPreMT(entity);
    DetachPostTickList(entity);
    DetachPostTransformTickListPreMT(entity);
    DetachPostTransformTickListMT(entity);
    DetachPostTransformTickList(entity);
    DetachPausedTickList(entity);
    DetachFromList(m_tickable, entity, &CEntity::m_tickableSlot);
    // Also tells DestroyEntity that the entity is already detached, so that it does not call
    // Detach again.
    entity->m_transformId = -1;
    entity->m_attachedSlot = -1;
}

void CWorld::DestroyEntity(CEntity* entity)
{
    // Id 0 marks an entity that was destroyed before. Without this return a second call would
    // queue it again and it would be deleted twice.
    if (entity->m_id == 0)
        return;
    // Callers detach first; one that did not would leave the attached list
    // and the transform manager pointing at the deleted entity.
    if (entity->m_transformId != -1)
        entity->Detach(this);
    if (GetEntity(entity->m_id) == entity)
        m_entities[entity->m_id] = nullptr;
    entity->m_id = 0;
    entity->m_attachedSlot = -1;
    // With the attached slot cleared every answer is 0: out of every list.
    entity->PreTickListUpdate();
    entity->PostTickListUpdate();
    entity->PostTransformTickListUpdate();
    entity->PausedTickListUpdate();
    m_pendingDeletes.PushBack(entity);
}

// Only queues: the id, the table slot and the tick lists stay as they are. Repeats are not
// filtered, so an entity may be queued only once.
void CWorld::DelayedDelete(CEntity* entity) { m_pendingDeletes.PushBack(entity); }

void CWorld::DeletePendingEntities()
{
    while (!m_pendingDeletes.Empty())
    {
        // Works on a copy because destructors may append to the queue while the pass runs. If
        // deleting one entity queues another, the first round deletes the former and the second
        // round the latter.
        TEntityArray pass(m_pendingDeletes);
        m_pendingDeletes.Resize(0);
        for (CEntity* entity : pass)
            delete entity;
    }
}

int CWorld::AttachToList(TEntityArray& list, CEntity* entity, int CEntity::*slot)
{
    if (entity->*slot != -1)
    {
        IRONVALE_ASSERT(static_cast<uint32_t>(entity->*slot) < list.Count() &&
                        list[static_cast<uint32_t>(entity->*slot)] == entity);
        return 0;
    }
    entity->*slot = static_cast<int>(list.Count());
    list.PushBack(entity);
    return entity->*slot;
}

// Fills the gap with the last entity, so the cost does not grow with the list. From entities 10,
// 11, 12, removing 10 at slot 0 leaves 12, 11, and the slot of 12 changes from 2 to 0.
void CWorld::DetachFromList(TEntityArray& list, CEntity* entity, int CEntity::*slot)
{
    const int index = entity->*slot;
    if (index == -1)
        return;
    IRONVALE_ASSERT(index >= 0 && static_cast<uint32_t>(index) < list.Count() &&
                    list[static_cast<uint32_t>(index)] == entity);
    CEntity* last = list.Back();
    list[static_cast<uint32_t>(index)] = last;
    last->*slot = index;
    list.PopBack();
    // Has to come last: when the entity is itself the last one, the lines above have just written
    // its old index back into its slot.
    entity->*slot = -1;
}

int CWorld::AttachPreTickListPreMT(CEntity* e)
{
    return AttachToList(m_preTickPrepare, e, &CEntity::m_preTickPrepareSlot);
}
int CWorld::AttachPreTickListMT(CEntity* e)
{
    return AttachToList(m_preTickParallel, e, &CEntity::m_preTickParallelSlot);
}
int CWorld::AttachPreTickList(CEntity* e) { return AttachToList(m_preTickMain, e, &CEntity::m_preTickMainSlot); }
int CWorld::AttachPostTickList(CEntity* e) { return AttachToList(m_postTick, e, &CEntity::m_postTickSlot); }
int CWorld::AttachPostTransformTickListPreMT(CEntity* e)
{
    return AttachToList(m_postTransformPrepare, e, &CEntity::m_postTransformPrepareSlot);
}
int CWorld::AttachPostTransformTickListMT(CEntity* e)
{
    return AttachToList(m_postTransformParallel, e, &CEntity::m_postTransformParallelSlot);
}
int CWorld::AttachPostTransformTickList(CEntity* e)
{
    return AttachToList(m_postTransformMain, e, &CEntity::m_postTransformMainSlot);
}
int CWorld::AttachPausedTickList(CEntity* e) { return AttachToList(m_paused, e, &CEntity::m_pausedSlot); }

void CWorld::DetachPreTickListPreMT(CEntity* e) { DetachFromList(m_preTickPrepare, e, &CEntity::m_preTickPrepareSlot); }
void CWorld::DetachPreTickListMT(CEntity* e) { DetachFromList(m_preTickParallel, e, &CEntity::m_preTickParallelSlot); }
void CWorld::DetachPreTickList(CEntity* e) { DetachFromList(m_preTickMain, e, &CEntity::m_preTickMainSlot); }
void CWorld::DetachPostTickList(CEntity* e) { DetachFromList(m_postTick, e, &CEntity::m_postTickSlot); }
void CWorld::DetachPostTransformTickListPreMT(CEntity* e)
{
    DetachFromList(m_postTransformPrepare, e, &CEntity::m_postTransformPrepareSlot);
}
void CWorld::DetachPostTransformTickListMT(CEntity* e)
{
    DetachFromList(m_postTransformParallel, e, &CEntity::m_postTransformParallelSlot);
}
void CWorld::DetachPostTransformTickList(CEntity* e)
{
    DetachFromList(m_postTransformMain, e, &CEntity::m_postTransformMainSlot);
}
void CWorld::DetachPausedTickList(CEntity* e) { DetachFromList(m_paused, e, &CEntity::m_pausedSlot); }

void CWorld::AttachToTickListUpdate(CEntity* entity, eEntityTickListType type)
{
    // The type is used directly as an index and must be below TICK_LIST_COUNT.
    m_tickListUpdates[type].PushBack(entity);
}

void CWorld::AttachAgent(CMoveAgent* agent)
{
    m_agents.Insert(TAgentPair{WorldAgents().GetId(*agent), agent});
    if (WorldAgents().IsUpdateable(*agent))
        m_updateableAgents.PushBack(agent);
}

void CWorld::DetachAgent(CMoveAgent* agent)
{
    // The search pair carries null for the agent, so this relies on the array comparing ids alone,
    // and on the agent still having the id it was attached with.
    m_agents.Erase(TAgentPair{WorldAgents().GetId(*agent), nullptr});
    if (WorldAgents().IsUpdateable(*agent))
        OnAgentUpdateable(agent, false);
}

void CWorld::OnAgentUpdateable(CMoveAgent* agent, bool updateable)
{
    if (updateable)
    {
        // Adds without looking for the agent, so callers report only real changes; a repeated true
        // would list it twice.
        m_updateableAgents.PushBack(agent);
        return;
    }
    // In order, and while a pass walks the list only its slot empties, so
    // that no other agent's tick is skipped or repeated.
    for (uint32_t i = 0; i < m_updateableAgents.Count(); ++i)
        if (m_updateableAgents[i] == agent)
        {
            // Code that walks this list has to expect null entries. Were the slot removed instead,
            // a pass at index 1 of three agents that lost the first would find the third at index
            // 1 and go on past it.
            if (m_agentPasses > 0)
                m_updateableAgents[i] = nullptr;
            else
                m_updateableAgents.RemoveAt(i);
            return;
        }
}

CMoveAgent* CWorld::GetAgent(int id) const
{
    const TAgentPair* found = const_cast<TSortedArray<TAgentPair>&>(m_agents).Find(TAgentPair{id, nullptr});
    return found == m_agents.end() ? nullptr : found->second;
}

void CWorld::ForceAllSkinnedMeshBuffersUpdate()
{
    // Exactly the skinned mesh's type bits.
    for (CEntity* entity : m_entities)
        if (entity && entity->m_type == CEntitySkinnedMesh::ENTITY_TYPE && entity->IsAttached())
            static_cast<CEntitySkinnedMesh*>(entity)->UpdateConstantBuffer();
}

void CWorld::DumpEntityStats() const
{
    constexpr uint32_t TypeCount = CEntity::TYPE_KIND_COUNT;
    int total = 0;
    int totalAttached = 0;
    int counts[TypeCount] = {};
    int attached[TypeCount] = {};
    for (const CEntity* entity : m_entities)
    {
        if (!entity)
            continue;
        // The highest type bit names the kind; flags 0 are TYPE_DUMMY.
        uint32_t kind = 0;
        // Counts the bits up to the highest one set: type 0 gives kind 0, 1 gives 1, and both 4
        // and 6 give 3. The result indexes the counters and ENTITY_TYPE_NAMES, so a new type bit
        // needs TYPE_KIND_COUNT and the names to grow with it.
        for (uint32_t bits = entity->m_type; bits; bits >>= 1)
            ++kind;
        const bool isAttached = entity->m_attachedSlot != -1;
        ++total;
        ++counts[kind];
        if (isAttached)
        {
            ++totalAttached;
            ++attached[kind];
        }
    }
    GLogSystem.PrintF(nullptr, LOG_INFO, "Entity info:\n");
    GLogSystem.PrintF(nullptr, LOG_INFO, "          <total>: %5d (%5d)\n", total, totalAttached);
    for (uint32_t kind = 0; kind < TypeCount; ++kind)
        GLogSystem.PrintF(nullptr, LOG_INFO, "%17s: %5d (%5d)\n", CEntity::ENTITY_TYPE_NAMES[kind], counts[kind],
                          attached[kind]);
    GLogSystem.PrintF(nullptr, LOG_INFO, "\n");
}
