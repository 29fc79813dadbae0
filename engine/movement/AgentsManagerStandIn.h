#pragma once
// Stand-in for the agents manager until movement is built, under the real
// names: its work before and after the physics step. It owns the entities
// map (laid out with the navigation data, polled after the step), the
// physics triggers by id (their queued events delivered in its pre-physics
// tick, in trigger id order) and the area trigger zones (agents listed
// sorted by X; ids handed out; zones and scripts told when a creature moves
// into or out of one, AgentMoved). A trigger or zone destroyed by a handler
// while events are delivered goes when the delivery ends. It keeps the
// physics system controllers by their owner agent's id, updates their
// animation before the step and them after the step, before the entities
// map's poll; the controllers' library
// (above the world's) plugs in what that update and a part's finished
// dissolve do (IPhysicsSystemControllers). Movement replaces this file.
//
// Failure: destroying an unknown trigger id does nothing; unknown zone ids
// find nothing and destroy nothing.
// Threads: main thread only.

#include "core/base/Pair.h"
#include "core/base/SortedArray.h"
#include "core/log/Log.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "engine/movement/AgentsDeferredDestroys.h"
#include "engine/movement/MoveAgentStandIn.h"
#include "engine/physics/PhysicsTrigger.h"
#include "engine/world/EntitiesMap.h"
#include "engine/world/MoveableTriggerZone.h"

#include <algorithm>
#include <memory>
#include <vector>

// Trigger zones: a flyer zone, only as far as the agents manager makes one.
class CFlyerZone : public CPassiveTrigger
{
public:
    using CPassiveTrigger::CPassiveTrigger;
};

class CPhysicsSystemController;

// What the agents manager asks of its physics system controllers. They live
// in a library above the world's; the first controller made installs it.
class IPhysicsSystemControllers
{
public:
    // The periodic check of a registered controller, after the step.
    virtual void Update(CPhysicsSystemController& controller) = 0;
    // One of the controller's parts has finished dissolving.
    virtual void OnPartDissolved(CPhysicsSystemController& controller) = 0;
    // The controller's animation, before the step.
    virtual void UpdateAnimation(CPhysicsSystemController& controller) = 0;

protected:
    ~IPhysicsSystemControllers() = default;
};

class CAgentsManager
{
public:
    void PrePhysicsTick()
    {
        GStandInCalls.Record("CAgentsManager::PrePhysicsTick");
        UpdatePhysicsTriggers();
        UpdatePhysicsSystemAnimations();
    }
    void PostPhysicsTick()
    {
        GStandInCalls.Record("CAgentsManager::PostPhysicsTick");
        UpdatePhysicsSystems();
        // Entities map: its poll, after the physics system controllers.
        m_entitiesMap.Update();
    }

    // --- Physics system controllers, sorted by owner agent id ---
    using TPhysicsSystemPair = TPair<int, CPhysicsSystemController*>;
    void RegisterPhysicsSystem(int agentId, CPhysicsSystemController* controller)
    {
        m_physicsSystems.Insert(TPhysicsSystemPair{agentId, controller});
    }
    // Removes the controller's entry under its owner agent id, found by
    // halving; nothing when it has none. Defined with the controllers.
    void UnregisterPhysicsSystem(CPhysicsSystemController* controller);
    // The first controller registered under the agent id, or null.
    CPhysicsSystemController* GetPhysicsSystem(int agentId)
    {
        const TPhysicsSystemPair* found = m_physicsSystems.Find(TPhysicsSystemPair{agentId, nullptr});
        return found == m_physicsSystems.end() ? nullptr : found->second;
    }
    // A part of the agent's controller ran out its dissolve: the controller
    // checks its parts at its next periodic check.
    void OnPhysicsSystemPartDissolved(int agentId)
    {
        CPhysicsSystemController* controller = GetPhysicsSystem(agentId);
        if (controller && m_physicsSystemControllers)
            m_physicsSystemControllers->OnPartDissolved(*controller);
    }
    // Every registered controller's Update in registry order. Walked by
    // index and re-read each time: an update may reach scripts that detach
    // controllers.
    void UpdatePhysicsSystems()
    {
        if (!m_physicsSystemControllers)
            return;
        for (uint32_t i = 0; i < m_physicsSystems.Count(); ++i)
            m_physicsSystemControllers->Update(*m_physicsSystems[i].second);
    }
    // Every registered controller's animation in registry order, likewise.
    void UpdatePhysicsSystemAnimations()
    {
        if (!m_physicsSystemControllers)
            return;
        for (uint32_t i = 0; i < m_physicsSystems.Count(); ++i)
            m_physicsSystemControllers->UpdateAnimation(*m_physicsSystems[i].second);
    }
    TSortedArray<TPhysicsSystemPair> m_physicsSystems;
    IPhysicsSystemControllers* m_physicsSystemControllers = nullptr;

    // Entities map: the grid of map objects for neighbourhood queries.
    CEntitiesMap m_entitiesMap;

    // Destroys requested by script handlers while events are being delivered
    CAgentsDeferredDestroys m_deferredDestroys;

    // Physics triggers: made and destroyed by id, their events delivered before the physics step
    int CreateNewPhysicsTrigger(int agentId, const Vec3& position, const Quaternion& rotation, const Vec3& size)
    {
        const int id = ++m_physicsTriggerCounter;
        // Ids only grow: the new one goes last and the array stays sorted.
        m_physicsTriggers.push_back(std::make_unique<CPhysicsTrigger>(id, agentId, position, rotation, size));
        return id;
    }
    void DestroyPhysicsTrigger(int id)
    {
        const auto found = std::lower_bound(m_physicsTriggers.begin(), m_physicsTriggers.end(), id,
                                            [](const auto& trigger, int key) { return trigger->GetId() < key; });
        if (found == m_physicsTriggers.end() || (*found)->GetId() != id)
            return;
        if (m_deferredDestroys.Defer([this, id] { DestroyPhysicsTrigger(id); }))
        {
            (*found)->DropQueuedEvents();
            return;
        }
        m_physicsTriggers.erase(found);
    }
    // Each trigger's queued events, in trigger id order. Walked by index: a
    // handler may make triggers (appended, their queues empty or filled by
    // their creation) while its own trigger is delivering.
    void UpdatePhysicsTriggers()
    {
        CAgentsDeferredDestroys::CDeliveryScope delivery(m_deferredDestroys);
        for (size_t i = 0; i < m_physicsTriggers.size(); ++i)
            m_physicsTriggers[i]->Update();
    }
    int m_physicsTriggerCounter = 0;
    std::vector<std::unique_ptr<CPhysicsTrigger>> m_physicsTriggers; // sorted by id

    // --- Agents sorted by X (listed X, then address), for the trigger zones ---
    inline void InsertAgent(CMoveAgent* agent);
    inline void RemoveAgent(CMoveAgent* agent);
    // The index of the first listed agent whose listed X is not below x (the
    // count when there is none); count is the number of listed agents.
    inline unsigned GetFirstIndex(float x, unsigned& count) const;
    CMoveAgent* GetListedAgent(unsigned index) const { return m_agents[index]; }
    // A listed agent moved to position: files the raised point (0.05 up) and,
    // for a creature, updates its zones with ENTERED and LEFT events (a point
    // test, or with continuous a swept test from the previous listed point).
    inline void AgentMoved(CMoveAgent* agent, const Vec3& position, bool continuous);

    // --- Area trigger zones: made by type, found and destroyed by id ---
    // type 1 moveable, 2 passive, 3 flyer, any other an ordinary zone.
    inline CAreaTrigger* CreateNewTriggerZone(int type, int scriptId);
    // Takes the zone out of its list; deletes it now, or when the delivery of
    // events running now ends.
    inline void DestroyTriggerZone(unsigned id);
    // An ordinary or moveable zone, or null.
    inline CTriggerZone* GetTriggerZone(unsigned id) const;
    // Any area trigger; null (with a warning) for an unknown id.
    inline CAreaTrigger* GetAreaTrigger(unsigned id) const;
    // The id of the first trigger (passive ones first) with that script id,
    // else CAreaTrigger::INVALID_ID.
    inline unsigned GetAreaTriggerByScriptId(int scriptId) const;

private:
    struct SAgentOrder
    {
        bool operator()(const CMoveAgent* a, const CMoveAgent* b) const
        {
            if (a->m_listedPosition.x != b->m_listedPosition.x)
                return a->m_listedPosition.x < b->m_listedPosition.x;
            return a < b;
        }
    };
    using TZonePair = TPair<unsigned, CAreaTrigger*>;
    using TZoneList = TSortedArray<TZonePair>;
    static constexpr unsigned ZONE_KEY_MASK = 0x00FFFFFF;
    static constexpr unsigned PASSIVE_ZONE_BIT = 0x80000000;
    static constexpr unsigned FLYER_ZONE_BITS = 0xC0000000;
    static constexpr unsigned MAX_ZONES_PER_MOVE = 64;

    static CAreaTrigger* FindIn(const TZoneList& list, unsigned key)
    {
        TZoneList& zones = const_cast<TZoneList&>(list);
        const TZonePair* found = zones.Find(TZonePair{key, nullptr});
        return found == zones.end() ? nullptr : found->second;
    }
    inline bool IsInsideZone(const CTriggerZone& zone, const CMoveAgent& agent, const Vec3& point,
                             bool continuous) const;

    TSortedArray<CMoveAgent*, SAgentOrder> m_agents;
    unsigned m_zoneIdCounter = 0;
    TZoneList m_zones;        // ordinary and moveable zones, by id
    TZoneList m_passiveZones; // passive triggers and flyer zones, by the id's low 24 bits
};

inline CAgentsManager GAgentsManager;

// --- Agents sorted by X ---

inline void CMoveAgent::SetPosition(const Vec3& position, bool continuous)
{
    m_position = position;
    if (m_listed)
        GAgentsManager.AgentMoved(this, position, continuous);
}

inline void CAgentsManager::InsertAgent(CMoveAgent* agent)
{
    if (agent->m_listed)
        return;
    agent->m_listedPosition = agent->m_position;
    agent->m_listed = true;
    m_agents.Insert(agent);
}

inline void CAgentsManager::RemoveAgent(CMoveAgent* agent)
{
    if (!agent->m_listed)
        return;
    m_agents.Erase(agent);
    agent->m_listed = false;
}

inline unsigned CAgentsManager::GetFirstIndex(float x, unsigned& count) const
{
    count = m_agents.Count();
    return m_agents.LowerBound(x,
                               [](const CMoveAgent* agent, float bound) { return agent->m_listedPosition.x < bound; });
}

inline bool CAgentsManager::IsInsideZone(const CTriggerZone& zone, const CMoveAgent& agent, const Vec3& point,
                                         bool continuous) const
{
    if (continuous)
        return zone.LineCollide(point, agent.m_listedPosition);
    const Box& bounds = zone.GetBounds();
    return point.x >= bounds.min.x && point.x <= bounds.max.x && point.y >= bounds.min.y && point.y <= bounds.max.y &&
           point.z >= bounds.min.z && point.z <= bounds.max.z && zone.InsideInternalCheck(Vec2(point.x, point.y));
}

inline void CAgentsManager::AgentMoved(CMoveAgent* agent, const Vec3& position, bool continuous)
{
    const Vec3 point = position + Vec3(0.0f, 0.0f, 0.05f);
    const unsigned flags = agent->GetCollisionFlags();
    CTriggerable* triggerable = agent->GetBehavior() ? agent->GetBehavior()->AsTriggerable() : nullptr;
    TSortedArray<unsigned, Less<unsigned>, true> found;
    if ((flags & COLLISION_IS_CREATURE) && triggerable)
    {
        for (const TZonePair& entry : m_zones)
        {
            const CTriggerZone* zone = static_cast<const CTriggerZone*>(entry.second);
            if ((zone->GetFlags() & flags) && IsInsideZone(*zone, *agent, point, continuous))
                found.Insert(entry.first);
            if (found.Count() == MAX_ZONES_PER_MOVE)
                break;
        }
    }
    if (agent->m_listed)
    {
        CMoveAgent** slot = m_agents.Find(agent);
        agent->m_listedPosition = point;
        if (slot != m_agents.end())
            m_agents.Correct(slot);
    }
    if (!(flags & COLLISION_IS_CREATURE) || !triggerable)
        return;

    // Membership first, then the events in the order found: handlers see
    // consistent lists, and zones they destroy wait for the end.
    struct SEvent
    {
        CTriggerZone* m_zone;
        ETriggerEvents m_event;
    };
    TDynArray<SEvent> events;
    const TSortedArray<unsigned, Less<unsigned>, true> old = triggerable->GetZones();
    uint32_t i = 0, j = 0;
    while (i < old.Count() || j < found.Count())
    {
        if (j == found.Count() || (i < old.Count() && old[i] < found[j]))
        {
            // An old id that no longer names a zone is dropped without an event.
            if (CTriggerZone* zone = GetTriggerZone(old[i]))
            {
                zone->RemoveObject(agent->GetId());
                events.PushBack(SEvent{zone, ETriggerEvents::LEFT});
            }
            ++i;
        }
        else if (i == old.Count() || found[j] < old[i])
        {
            CTriggerZone* zone = GetTriggerZone(found[j]);
            zone->AddObject(agent->GetId());
            events.PushBack(SEvent{zone, ETriggerEvents::ENTERED});
            ++j;
        }
        else
        {
            ++i;
            ++j;
        }
    }
    triggerable->m_zones = found;
    CAgentsDeferredDestroys::CDeliveryScope delivery(m_deferredDestroys);
    for (const SEvent& event : events)
        if (GetTriggerZone(event.m_zone->GetId()) == event.m_zone) // not destroyed by an earlier handler
            event.m_zone->ScriptEvent(event.m_event, agent->GetId());
}

// --- Area trigger zones ---

inline CAreaTrigger* CAgentsManager::CreateNewTriggerZone(int type, int scriptId)
{
    const unsigned key = ++m_zoneIdCounter & ZONE_KEY_MASK;
    CAreaTrigger* zone = nullptr;
    switch (type)
    {
        case static_cast<int>(ETriggerType::MOVEABLE): zone = new CMoveableTriggerZone(key); break;
        case static_cast<int>(ETriggerType::PASSIVE): zone = new CPassiveTrigger(key | PASSIVE_ZONE_BIT); break;
        case static_cast<int>(ETriggerType::FLYER): zone = new CFlyerZone(key | FLYER_ZONE_BITS); break;
        default: zone = new CTriggerZone(key); break;
    }
    zone->SetScriptId(scriptId);
    // Keys grow with the shared counter: appending keeps both lists sorted.
    ((zone->GetId() & PASSIVE_ZONE_BIT) ? m_passiveZones : m_zones).Insert(TZonePair{key, zone});
    return zone;
}

inline void CAgentsManager::DestroyTriggerZone(unsigned id)
{
    TZoneList& list = (id & PASSIVE_ZONE_BIT) ? m_passiveZones : m_zones;
    CAreaTrigger* zone = FindIn(list, id & ZONE_KEY_MASK);
    if (!zone || zone->GetId() != id)
        return;
    list.Erase(TZonePair{id & ZONE_KEY_MASK, nullptr});
    if (!m_deferredDestroys.Defer([zone] { delete zone; }))
        delete zone;
}

inline CTriggerZone* CAgentsManager::GetTriggerZone(unsigned id) const
{
    if (id & PASSIVE_ZONE_BIT)
        return nullptr;
    return static_cast<CTriggerZone*>(FindIn(m_zones, id));
}

inline CAreaTrigger* CAgentsManager::GetAreaTrigger(unsigned id) const
{
    CAreaTrigger* zone = FindIn((id & PASSIVE_ZONE_BIT) ? m_passiveZones : m_zones, id & ZONE_KEY_MASK);
    if (zone && zone->GetId() == id)
        return zone;
    GLogSystem.PrintF(nullptr, LOG_WARNING, "Area trigger null %x\n", id);
    return nullptr;
}

inline unsigned CAgentsManager::GetAreaTriggerByScriptId(int scriptId) const
{
    for (const TZoneList* list : {&m_passiveZones, &m_zones})
        for (const TZonePair& entry : *list)
            if (entry.second->GetScriptId() == scriptId)
                return entry.second->GetId();
    return CAreaTrigger::INVALID_ID;
}
