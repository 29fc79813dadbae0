#pragma once
// Stand-in for movement and agents until they are built: what the input client
// calls on the agent it controls and what the world tick calls on agents,
// under the real names. An agent has an id, a movement
// behaviour, possibly an entity (the world's CEntity) and an updateable flag;
// the world finds it by id and ticks the updateable ones. The ticks do nothing
// but record their names in GStandInCalls. Agent events go to the script root
// table's AgentEvent. Movement replaces this file.
//
// The agents manager is in AgentsManagerStandIn.h (it reaches the world's
// and the physics' types; this file stays below them).
//
// Failure: senders drop agent events while there is no script VM or root
// table (CanSendScriptEvents); a failing script call is logged by the call.
// Threads: main thread only.

#include "core/base/SortedArray.h"
#include "core/log/StandInCalls.h"
#include "core/math/Vector.h"
#include "engine/movement/AgentEvents.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptStrings.h"
#include "squirrel/host/SquirrelVM.h"

class CClient;
class CEntity;

// Trigger zones: the sorted ids of the zones an agent is inside, kept by the
// agents manager and the zones together.
class CTriggerable
{
public:
    const TSortedArray<unsigned, Less<unsigned>, true>& GetZones() const { return m_zones; }
    void InsertZone(unsigned id) { m_zones.Insert(id); }
    void RemoveZone(unsigned id) { m_zones.Erase(id); }

    TSortedArray<unsigned, Less<unsigned>, true> m_zones;
};

class CMovementBehavior
{
public:
    virtual ~CMovementBehavior() = default;
    virtual void PlayerControl(CClient*) {}
    virtual void ResetControls() {}
    // Pins the behaviour in place (or lets it go) for a reason bit.
    virtual void Pin(bool, unsigned short) { GStandInCalls.Record("CMovementBehavior::Pin"); }
    // Trigger zones: the zone list of a creature behaviour, else null.
    virtual CTriggerable* AsTriggerable() { return nullptr; }
};

// Trigger zones: a creature behaviour, only as far as its zone list.
class CCreatureMoveBehavior : public CMovementBehavior, public CTriggerable
{
public:
    CTriggerable* AsTriggerable() override { return this; }
};

// The bits of CMoveAgent::GetCollisionFlags that trigger zones read.
enum ECollisionFlags : unsigned
{
    COLLISION_IS_CREATURE = 1,
    COLLISION_IS_PLAYER = 2, // set only for the player's agent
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

    // Trigger zones: what zones read of an agent, and its moves, which the
    // agents manager hears of while the agent is listed (SetPosition).
    const Vec3& GetPosition() const { return m_position; }
    unsigned GetCollisionFlags() const { return m_collisionFlags; }
    float GetCollisionVerticalOffset() const { return m_collisionVerticalOffset; }
    void SetCollisionVerticalOffset(float offset) { m_collisionVerticalOffset = offset; }
    // Defined with the agents manager (AgentsManagerStandIn.h).
    inline void SetPosition(const Vec3& position, bool continuous = false);

    int m_id = 0; // -1: no agent
    CMovementBehavior* m_behavior = nullptr;
    CEntity* m_entity = nullptr;
    bool m_isUpdateable = false; // whether the world ticks the agent
    // Trigger zones
    Vec3 m_position{0.0f, 0.0f, 0.0f};
    Vec3 m_listedPosition{0.0f, 0.0f, 0.0f}; // where the agents manager filed it
    unsigned m_collisionFlags = 0;           // ECollisionFlags
    float m_collisionVerticalOffset = 0.0f;  // the collision top above the position
    bool m_listed = false;                   // in the agents manager's X order
};
