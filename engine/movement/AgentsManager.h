#pragma once
// CAgentsManager (GAgentsManager): the movement layer's one registry. It
// keeps the listed move agents sorted by their listed X, so that the
// questions "is this segment or spot free of agents" cost a binary search
// and a short scan, and answers them for the navigation library too (its
// creature-collision interface); it tracks which trigger zones each creature
// is inside and tells the zones and the scripts when one enters or leaves;
// it owns the area trigger zones and the physics triggers that scripts make;
// it keeps the registered creatures and the physics system controllers by
// agent id; and it holds the world's entities map. Its ticks run before the
// physics step (physics triggers' events, in id order, then the controllers'
// animation) and after it (the controllers' updates, then the entities
// map's poll). A trigger, zone or agent destroyed by a handler while events
// are delivered goes when the delivery ends (CAgentsDeferredDestroys); the
// world's agent passes are deliveries too.
//
// The world reaches it through IWorldAgentsManager
// (engine/world/WorldManagers.h), which the manager installs when it is
// made; the physics system controllers' library (above the world's) plugs
// in what their update, animation, pin and a part's finished dissolve do
// (IPhysicsSystemControllers).
//
// Failure: "Area trigger null %x" (warning) for an unknown area trigger,
// "Physics trigger %d not found" (error) for an unknown physics trigger to
// destroy; other unknown ids find and destroy nothing.
// Threads: main thread only.

#include "core/base/DynArray.h"
#include "core/base/InstalledService.h"
#include "core/base/Pair.h"
#include "core/base/SortedArray.h"
#include "core/math/Box.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "engine/world/AgentsDeferredDestroys.h"
#include "engine/movement/MoveAgent.h"
#include "engine/physics/PhysicsTrigger.h"
#include "engine/world/EntitiesMap.h"
#include "engine/world/MoveableTriggerZone.h"
#include "src/pathlib/PathfindManager.h"

#include <memory>
#include <vector>

class CFlyerZone; // engine/movement/FlyerZone.h

class CPhysicsSystemController;
class CVisibilityAgent;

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
    // Pins the controller (or lets it go); whether it was pinned before.
    virtual bool Pin(CPhysicsSystemController& controller, bool pin) = 0;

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
    bool Pin(CPhysicsSystemController&, bool) override { return false; }
};
inline CNoPhysicsSystemControllers GNoPhysicsSystemControllers;

class CAgentsManager : public PathLib::CPathfindManager::CCreatureCollisions
{
public:
    // Installs the world's view of the manager; the destructor takes it out.
    CAgentsManager();
    ~CAgentsManager() override;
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
    // Pins the agent's controller (or lets it go): whether it was pinned
    // before; false when the agent has none.
    bool PinAgent(int agentId, bool pin);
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

    // --- Agents sorted by X (listed X, then address) ---
    // Files the agent under its position and sets its listed bit; the agent
    // calls these as its flags change.
    void InsertAgent(CMoveAgent* agent);
    void RemoveAgent(CMoveAgent* agent);
    // The index of the first listed agent whose listed X is not below x (the
    // count when there is none); count is the number of listed agents.
    unsigned GetFirstIndex(float x, unsigned& count) const;
    CMoveAgent* GetListedAgent(unsigned index) const { return m_agents[index]; }
    // A listed agent moved to position: files the raised point (0.05 up) and,
    // for a creature, updates its zones with ENTERED and LEFT events (a point
    // test, or with continuous a swept test from the previous listed point;
    // the agent's no-continuous-movement bit asks for the point test).
    void AgentMoved(CMoveAgent* agent, const Vec3& position, bool continuous);

    // --- Tests against the listed agents: true when free ---
    // No agent but the ignored one within 2 above or below whose circle,
    // grown by radius, meets the horizontal segment.
    bool TestLine(const Vec3& from, const Vec3& to, float radius, int ignoreAgentId) const;
    // No agent but the ignored one within 2 above or below at a horizontal
    // distance of at most its radius plus radius.
    bool TestLocation(const Vec3& position, float radius, int ignoreAgentId) const;
    // The navigation library's forms of the same tests.
    bool TestAgentsOnLine(const Vec3& from, const Vec3& to, float radius, unsigned ignoredAgentId) override
    {
        return TestLine(from, to, radius, static_cast<int>(ignoredAgentId));
    }
    bool TestAgentsOnLocation(const Vec3& position, float radius, unsigned ignoredAgentId) override
    {
        return TestLocation(position, radius, static_cast<int>(ignoredAgentId));
    }
    // Clears the path markings of every registered NPC's steering.
    void Hack_RemoveCreaturePathMarkings() override;

    // --- Registered creatures (unordered) ---
    // The script world object's qm_User hears NoticeNewCreature(id) and
    // NoticeCreatureDeleted(id).
    void OnCreatureRegistered(CMoveAgent* agent);
    void OnCreatureUnregistered(CMoveAgent* agent);
    // The creatures with unlimited visibility notice a registered creature
    // appear and an unregistered one vanish; one given unlimited visibility
    // notices every registered creature (itself included; masks decide).
    void OnCreatureHasUnlimitedVisibility(CMoveAgent* agent);
    const TDynArray<CMoveAgent*>& GetCreatures() const { return m_creatures; }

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
    // Draws the zones: those that admit someone in blue, the others in red.
    void RenderTriggers() const;
    // Appends the flyer zones among the passive triggers, in their order.
    void GetFlyerZones(TDynArray<CFlyerZone*>& zones) const;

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

    static CAreaTrigger* FindIn(const TZoneList& list, unsigned key);
    bool IsInsideZone(const CTriggerZone& zone, const CMoveAgent& agent, const Vec3& point, bool continuous) const;
    // Whether no listed agent inside the window (but the ignored one)
    // blocks: visits from the window's X minimum, stops past its maximum.
    void NoticeByUnlimited(CMoveAgent* agent, void (CVisibilityAgent::*notice)(const CVisibilityAgent*));
    template <class TBlocks>
    bool AllFree(const Box& window, int ignoreAgentId, TBlocks blocks) const;

    TSortedArray<CMoveAgent*, SAgentOrder> m_agents;
    TDynArray<CMoveAgent*> m_creatures;
    unsigned m_zoneIdCounter = 0;
    TZoneList m_zones;        // ordinary and moveable zones, by id
    TZoneList m_passiveZones; // passive triggers and flyer zones, by the id's low 24 bits
};

extern CAgentsManager GAgentsManager;
