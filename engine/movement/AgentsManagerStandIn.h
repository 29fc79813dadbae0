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
// dissolve do (IPhysicsSystemControllers); until one is made, nothing is
// updated. The world reaches it through IWorldAgentsManager
// (engine/world/WorldManagers.h), which the manager installs when it is made.
// Movement replaces this file and AgentsManagerStandIn.cpp.
//
// Failure: destroying an unknown trigger id does nothing; unknown zone ids
// find nothing and destroy nothing.
// Threads: main thread only.

#include "core/base/InstalledService.h"
#include "core/base/Pair.h"
#include "core/base/SortedArray.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "engine/movement/AgentsDeferredDestroys.h"
#include "engine/movement/MoveAgentStandIn.h"
#include "engine/physics/PhysicsTrigger.h"
#include "engine/world/EntitiesMap.h"
#include "engine/world/MoveableTriggerZone.h"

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

// The controllers' calls while no controller was ever made.
class CNoPhysicsSystemControllers final : public IPhysicsSystemControllers
{
public:
    void Update(CPhysicsSystemController&) override {}
    void OnPartDissolved(CPhysicsSystemController&) override {}
    void UpdateAnimation(CPhysicsSystemController&) override {}
};
inline CNoPhysicsSystemControllers GNoPhysicsSystemControllers;

class CAgentsManager
{
public:
    // Installs the world's view of the manager and its hearing of listed
    // agents' moves; the destructor takes them out.
    CAgentsManager();
    ~CAgentsManager();
    CAgentsManager(const CAgentsManager&) = delete;
    CAgentsManager& operator=(const CAgentsManager&) = delete;

    void PrePhysicsTick();
    void PostPhysicsTick();

    // --- Physics system controllers, sorted by owner agent id ---
    using TPhysicsSystemPair = TPair<int, CPhysicsSystemController*>;
    void RegisterPhysicsSystem(int agentId, CPhysicsSystemController* controller);
    // Removes the controller's entry under its owner agent id, found by
    // halving; nothing when it has none. Defined with the controllers.
    void UnregisterPhysicsSystem(CPhysicsSystemController* controller);
    // The first controller registered under the agent id, or null.
    CPhysicsSystemController* GetPhysicsSystem(int agentId);
    // A part of the agent's controller ran out its dissolve: the controller
    // checks its parts at its next periodic check.
    void OnPhysicsSystemPartDissolved(int agentId);
    // Every registered controller's Update in registry order. Walked by
    // index and re-read each time: an update may reach scripts that detach
    // controllers.
    void UpdatePhysicsSystems();
    // Every registered controller's animation in registry order, likewise.
    void UpdatePhysicsSystemAnimations();
    TSortedArray<TPhysicsSystemPair> m_physicsSystems;
    TInstalledService<IPhysicsSystemControllers> m_physicsSystemControllers{GNoPhysicsSystemControllers};

    // Entities map: the grid of map objects for neighbourhood queries.
    CEntitiesMap m_entitiesMap;

    // Destroys requested by script handlers while events are being delivered
    CAgentsDeferredDestroys m_deferredDestroys;

    // Physics triggers: made and destroyed by id, their events delivered before the physics step
    int CreateNewPhysicsTrigger(int agentId, const Vec3& position, const Quaternion& rotation, const Vec3& size);
    void DestroyPhysicsTrigger(int id);
    // Each trigger's queued events, in trigger id order. Walked by index: a
    // handler may make triggers (appended, their queues empty or filled by
    // their creation) while its own trigger is delivering.
    void UpdatePhysicsTriggers();
    int m_physicsTriggerCounter = 0;
    std::vector<std::unique_ptr<CPhysicsTrigger>> m_physicsTriggers; // sorted by id

    // --- Agents sorted by X (listed X, then address), for the trigger zones ---
    void InsertAgent(CMoveAgent* agent);
    void RemoveAgent(CMoveAgent* agent);
    // The index of the first listed agent whose listed X is not below x (the
    // count when there is none); count is the number of listed agents.
    unsigned GetFirstIndex(float x, unsigned& count) const;
    CMoveAgent* GetListedAgent(unsigned index) const { return m_agents[index]; }
    // A listed agent moved to position: files the raised point (0.05 up) and,
    // for a creature, updates its zones with ENTERED and LEFT events (a point
    // test, or with continuous a swept test from the previous listed point).
    void AgentMoved(CMoveAgent* agent, const Vec3& position, bool continuous);

    // --- Area trigger zones: made by type, found and destroyed by id ---
    // type 1 moveable, 2 passive, 3 flyer, any other an ordinary zone.
    CAreaTrigger* CreateNewTriggerZone(int type, int scriptId);
    // Takes the zone out of its list; deletes it now, or when the delivery of
    // events running now ends.
    void DestroyTriggerZone(unsigned id);
    // An ordinary or moveable zone, or null.
    CTriggerZone* GetTriggerZone(unsigned id) const;
    // Any area trigger; null (with a warning) for an unknown id.
    CAreaTrigger* GetAreaTrigger(unsigned id) const;
    // The id of the first trigger (passive ones first) with that script id,
    // else CAreaTrigger::INVALID_ID.
    unsigned GetAreaTriggerByScriptId(int scriptId) const;

private:
    // Listed X, then address.
    struct SAgentOrder
    {
        bool operator()(const CMoveAgent* a, const CMoveAgent* b) const;
    };
    using TZonePair = TPair<unsigned, CAreaTrigger*>;
    using TZoneList = TSortedArray<TZonePair>;
    static constexpr unsigned ZONE_KEY_MASK = 0x00FFFFFF;
    static constexpr unsigned PASSIVE_ZONE_BIT = 0x80000000;
    static constexpr unsigned FLYER_ZONE_BITS = 0xC0000000;
    static constexpr unsigned MAX_ZONES_PER_MOVE = 64;

    static CAreaTrigger* FindIn(const TZoneList& list, unsigned key);
    bool IsInsideZone(const CTriggerZone& zone, const CMoveAgent& agent, const Vec3& point, bool continuous) const;

    TSortedArray<CMoveAgent*, SAgentOrder> m_agents;
    unsigned m_zoneIdCounter = 0;
    TZoneList m_zones;        // ordinary and moveable zones, by id
    TZoneList m_passiveZones; // passive triggers and flyer zones, by the id's low 24 bits
};

extern CAgentsManager GAgentsManager;
