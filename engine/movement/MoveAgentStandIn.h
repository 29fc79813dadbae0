#pragma once
// Stand-in for movement and agents until they are built: what the input client
// calls on the agent it controls and what the world tick calls on agents and
// on the agents manager, under the real names. An agent has an id, a movement
// behaviour, possibly an entity (the world's CEntity) and an updateable flag;
// the world finds it by id and ticks the updateable ones. The ticks do nothing
// but record their names in GStandInCalls. Agent events go to the script root
// table's AgentEvent. Movement replaces this file.
//
// Failure: an agent event without a script VM or root table is dropped; a
// failing script call is logged by the call.
// Threads: main thread only.

#include "core/log/StandInCalls.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptStrings.h"
#include "squirrel/host/SquirrelVM.h"

class CClient;
class CEntity;

// The agent events that scripts receive through AgentEvent.
enum EAgentEvents
{
    PARTICLES_DEAD = 20,
};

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

    // Calls the script root table's AgentEvent with the agent id (as unsigned)
    // and the event number.
    static void ScriptEvent(int agentId, unsigned event)
    {
        GStandInCalls.Record("CMoveAgent::ScriptEvent");
        if (!SquirrelVM::_VM || GetScriptHostRootTable().IsNull())
            return;
        CScriptCallObject root(GetScriptHostRootTable());
        root.CallMethod(GSQStr_AgentEvent).Argument(static_cast<unsigned>(agentId)).Argument(event);
    }

    int m_id = 0; // -1: no agent
    CMovementBehavior* m_behavior = nullptr;
    CEntity* m_entity = nullptr;
    bool m_isUpdateable = false; // whether the world ticks the agent
};

// The agents manager: its work before and after the physics step.
class CAgentsManager
{
public:
    void PrePhysicsTick() { GStandInCalls.Record("CAgentsManager::PrePhysicsTick"); }
    void PostPhysicsTick() { GStandInCalls.Record("CAgentsManager::PostPhysicsTick"); }
};

inline CAgentsManager GAgentsManager;
