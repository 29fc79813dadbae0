#pragma once
// What the world calls of the agents manager, which stands above it: it holds
// the entities map, the listed agents and the trigger zones and runs before
// and after the physics step. It installs itself here when it is made. Until
// then (a test that links the world alone) the world gets the do-nothing
// manager: an entities map and a destroy queue of its own, no listed agents
// and no zones.
//
// Threads: main thread only.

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

extern TInstalledService<IWorldAgentsManager> GWorldAgentsManager;
inline IWorldAgentsManager& WorldAgentsManager() { return GWorldAgentsManager.Get(); }
