#pragma once
// Stand-in for movement and agents until they are built: what the input client
// calls on the agent it controls and what the world tick calls on agents and
// on the agents manager, under the real names. An agent has an id, a movement
// behaviour, possibly an entity (the world's CEntity) and an updateable flag;
// the world finds it by id and ticks the updateable ones. The ticks do nothing
// but record their names in GStandInCalls. Agent events go to the script root
// table's AgentEvent. Movement replaces this file.
//
// Failure: senders drop agent events while there is no script VM or root
// table (CanSendScriptEvents); a failing script call is logged by the call.
// Threads: main thread only.

#include "core/log/StandInCalls.h"
#include "engine/movement/AgentEvents.h"
#include "engine/world/EntitiesMap.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptStrings.h"
#include "squirrel/host/SquirrelVM.h"

class CClient;
class CEntity;

class CMovementBehavior
{
public:
    virtual ~CMovementBehavior() = default;
    virtual void PlayerControl(CClient*) {}
    virtual void ResetControls() {}
    // Pins the behaviour in place (or lets it go) for a reason bit.
    virtual void Pin(bool, unsigned short) { GStandInCalls.Record("CMovementBehavior::Pin"); }
};

class CMoveAgent
{
public:
    int GetId() const { return m_id; }
    CMovementBehavior* GetBehavior() const { return m_behavior; }
    CEntity* GetEntity() const { return m_entity; }
    bool GetIsUpdateable() const { return m_isUpdateable; }

    void PrePhysicsTick() { GStandInCalls.Record("CMoveAgent::PrePhysicsTick"); }
    void PostPhysicsTick() { GStandInCalls.Record("CMoveAgent::PostPhysicsTick"); }

    // Prepares a call of the script root table's AgentEvent with the agent id
    // (as unsigned) and the event number; the caller appends further
    // arguments with Argument, and the call runs when the returned call is
    // destroyed. Needs the script VM with its root table (CanSendScriptEvents).
    static CScriptCall ScriptEvent(int agentId, unsigned event)
    {
        GStandInCalls.Record("CMoveAgent::ScriptEvent");
        CScriptCallObject root(GetScriptHostRootTable());
        return root.CallMethod(GSQStr_AgentEvent).Argument(static_cast<unsigned>(agentId)).Argument(event);
    }
    // Whether agent events can reach the script; without it they are dropped.
    static bool CanSendScriptEvents() { return SquirrelVM::_VM && !GetScriptHostRootTable().IsNull(); }

    int m_id = 0; // -1: no agent
    CMovementBehavior* m_behavior = nullptr;
    CEntity* m_entity = nullptr;
    bool m_isUpdateable = false; // whether the world ticks the agent
};

// The agents manager: its work before and after the physics step. It owns the
// entities map, laid out with the navigation data, and polls it after the step.
class CAgentsManager
{
public:
    void PrePhysicsTick() { GStandInCalls.Record("CAgentsManager::PrePhysicsTick"); }
    void PostPhysicsTick()
    {
        GStandInCalls.Record("CAgentsManager::PostPhysicsTick");
        // Entities map: its poll, after the physics system controllers.
        m_entitiesMap.Update();
    }

    // Entities map: the grid of map objects for neighbourhood queries.
    CEntitiesMap m_entitiesMap;
};

inline CAgentsManager GAgentsManager;
