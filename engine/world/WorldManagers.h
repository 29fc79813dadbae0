#pragma once
// What the world calls of the agents manager and of the game menu manager,
// which stand above it: the agents manager holds the entities map, the
// listed agents and the trigger zones and runs before and after the physics
// step; the menu manager runs the loading thread of a map-state switch and
// knows whether menus or a video cover the world. Each installs itself here
// when it is made. Until then (a test that links the world alone) the world
// gets the do-nothing managers: an entities map and a destroy queue of their
// own, no listed agents and no zones, no load and no menus.
//
// Threads: main thread only, but for the loading state, which the menu
// manager answers under its lock.

#include "core/base/InstalledService.h"

class CAgentsDeferredDestroys;
class CAreaTrigger;
class CEntitiesMap;
class CMoveAgent;
class CTriggerZone;

class IWorldAgentsManager
{
public:
    // Around the physics step, in the world's tick.
    virtual void PrePhysicsTick() = 0;
    virtual void PostPhysicsTick() = 0;
    virtual CEntitiesMap& EntitiesMap() = 0;
    virtual CAgentsDeferredDestroys& DeferredDestroys() = 0;
    // A dissolving part of the agent's physics system controller finished.
    virtual void OnPhysicsSystemPartDissolved(int agentId) = 0;
    // The listed agents sorted by X: the first index whose X is not below x
    // (count when none) and count, the number listed.
    virtual unsigned GetFirstIndex(float x, unsigned& count) const = 0;
    virtual CMoveAgent* GetListedAgent(unsigned index) const = 0;
    // The area trigger zones by type and id.
    virtual CAreaTrigger* CreateNewTriggerZone(int type, int scriptId) = 0;
    virtual void DestroyTriggerZone(unsigned id) = 0;
    virtual CTriggerZone* GetTriggerZone(unsigned id) const = 0;
    virtual CAreaTrigger* GetAreaTrigger(unsigned id) const = 0;
    virtual unsigned GetAreaTriggerByScriptId(int scriptId) const = 0;

protected:
    ~IWorldAgentsManager() = default;
};

class IWorldMenuManager
{
public:
    // Not 0 while a load runs or is asked for.
    virtual int GetLoadingState() = 0;
    // The world's sections must change: the menu manager runs the switch.
    virtual void RequestMapStateChange(bool gatherOnce, int value) = 0;
    // Delivers the menus' queued events, in the world's tick.
    virtual void SendEvents() = 0;
    // Not 0 while menus are drawn over the world.
    virtual int DrawLevel() const = 0;
    // Not 0 while a full-screen video plays.
    virtual int Video() const = 0;

protected:
    ~IWorldMenuManager() = default;
};

extern constinit TInstalledService<IWorldAgentsManager> GWorldAgentsManager;
inline IWorldAgentsManager& WorldAgentsManager() { return GWorldAgentsManager.Get(); }
extern constinit TInstalledService<IWorldMenuManager> GWorldMenuManager;
inline IWorldMenuManager& WorldMenuManager() { return GWorldMenuManager.Get(); }
