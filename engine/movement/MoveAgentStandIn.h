#pragma once
// Stand-in for movement and agents until they are built: what the input client
// calls on the agent it controls and what the world tick calls on agents,
// under the real names. An agent has an id, a movement
// behaviour, possibly an entity (the world's CEntity) and an updateable flag;
// the world finds it by id and ticks the updateable ones. The ticks record
// their names in GStandInCalls and run the behaviour's ticks. An agent made
// with a behaviour type owns its behaviour: the player type (bits 1 and 2)
// gets the player behaviour, which turns the input client's move and look
// into a wanted velocity and a facing (its reading of the client is in
// engine/input/PlayerMoveBehaviorStandIn.cpp) and drives the player's physics
// character (a capsule 1.8 high of radius 0.4, a crouch capsule 1.0 high),
// in the physics world from the agent's attachment to the world on; other
// types get none. Agent events go to the script root table's AgentEvent; an
// id's script object is the script world object's GetById; an agent's
// animation-event sounds go to its own sound layers.
// Movement replaces this file.
//
// The agents manager is in AgentsManagerStandIn.h (it reaches the world's
// types; this file stays below the world and reaches only the physics).
// A behaviour keeps the attachments registered with it (agent ids by name)
// and may have a blend-tree controller (none in the base).
//
// Failure: senders drop agent events while there is no script VM or root
// table (CanSendScriptEvents); a failing script call is logged by the call.
// Threads: main thread only.

#include "core/base/ArrayMap.h"
#include "core/base/SortedArray.h"
#include "core/base/String.h"
#include "core/log/StandInCalls.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "engine/console/CVar.h"
#include "engine/movement/AgentEvents.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PlayerPhysicsCharacter.h"
#include "engine/sound/SoundEngineStandIn.h"
#include "squirrel/host/ScriptCall.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptStrings.h"
#include "squirrel/host/SquirrelVM.h"

#include <algorithm>
#include <cmath>
#include <memory>

class CBlendTreeController;
class CClient;
class CEntity;
class CMoveAgent;

extern CVar VMoveSpeed; // "g_player_speed": the player's walking speed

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
    // The agent's ticks before and after the physics step.
    virtual void PrePhysicsTick(CMoveAgent&) {}
    virtual void PostPhysicsTick(CMoveAgent&) {}
    // The agent was attached to the world or placed anew (at its position
    // and orientation), or is leaving it.
    virtual void OnAttach(CMoveAgent&) {}
    virtual void OnDetach(CMoveAgent&) {}

    // The behaviour's blend-tree controller; null in the base.
    virtual CBlendTreeController* GetBlendTreeController() { return nullptr; }
    // Attachments: agents registered under a name, sorted by name.
    const TArrayMap<String, int>& GetRegisteredAttachments() const { return m_attachments; }
    // The agent id under that name, else -1.
    int GetRegisteredAttachment(const String& name) const
    {
        const auto* found = m_attachments.Find(name);
        return found == m_attachments.end() ? -1 : found->second;
    }
    // A later registration under the same name replaces the agent.
    void RegisterAttachment(const String& name, int agentId) { m_attachments[name] = agentId; }

private:
    TArrayMap<String, int> m_attachments;
};

// Trigger zones: a creature behaviour, only as far as its zone list.
class CCreatureMoveBehavior : public CMovementBehavior, public CTriggerable
{
public:
    CTriggerable* AsTriggerable() override { return this; }
};

// The player's behaviour: the client's move (x right, z backward, length at
// most 1) and its yaw turns, kept from the last PlayerControl, as a wanted
// velocity in world space (Z up; yaw 0 faces +Y, positive yaw turns left)
// at g_player_speed, and a jump request, handed to its physics character
// before each step; after the step the agent stands where the character is.
class CPlayerMoveBehavior : public CCreatureMoveBehavior, public CPlayerPhysicsCharacter::CPlayerOwner
{
public:
    static constexpr float Radius = 0.4f;
    static constexpr float Height = 1.8f;
    static constexpr float CrouchHeight = 1.0f;
    static constexpr float Mass = 80.0f;
    static constexpr float MaxForce = 1000.0f;

    explicit CPlayerMoveBehavior(CMoveAgent* agent)
        : m_agent(agent)
        , m_character(this, Radius, Height, Mass)
    {
        TDynArray<CCharacterCollisionShapes> shapes;
        shapes.PushBack(CCharacterCollisionShapes{0, EPL_Player, Radius, Height, 0.0f, 0});
        shapes.PushBack(CCharacterCollisionShapes{0, EPL_Player, Radius, CrouchHeight, 0.0f, 1});
        m_character.CreateCharacterController(shapes, MaxForce, 0.0f);
        m_character.SetCrouchShapesEnabled(false);
    }
    ~CPlayerMoveBehavior() override { Leave(); }

    // Reads the client's move, look and jump button. This and the ticks are
    // defined with the input client, which reaches the agents manager.
    void PlayerControl(CClient* client) override;
    void ResetControls() override
    {
        m_move = Vec3(0.0f, 0.0f, 0.0f);
        m_jump = false;
    }
    void Pin(bool pin, unsigned short reason) override
    {
        CMovementBehavior::Pin(pin, reason);
        if (pin)
            m_character.Pin(reason);
        else
            m_character.UnPin(reason);
    }
    Vec3 GetForward() const { return Vec3(-std::sin(m_yaw), std::cos(m_yaw), 0.0f); }
    Vec3 GetRight() const { return Vec3(std::cos(m_yaw), std::sin(m_yaw), 0.0f); }
    // The move turned into world space, length at most 1.
    Vec3 GetInputDirection() const { return GetRight() * m_move.x - GetForward() * m_move.z; }
    Vec3 GetWantedVelocity() const { return GetInputDirection() * VMoveSpeed.GetFloat(); }

    // --- The character's owner ---
    CMoveAgent* GetMoveAgent() const override { return m_agent; }
    // The wanted velocity of the landing tick.
    Vec3 OnLand() override { return GetWantedVelocity(); }

    // --- Ticks and the world ---
    void PrePhysicsTick(CMoveAgent& agent) override;
    void PostPhysicsTick(CMoveAgent& agent) override;
    void OnAttach(CMoveAgent& agent) override;
    void OnDetach(CMoveAgent&) override { Leave(); }

    CPlayerPhysicsCharacter& GetCharacter() { return m_character; }

    float m_yaw = 0.0f; // radians about Z
    Vec3 m_move{0.0f, 0.0f, 0.0f};
    bool m_jump = false;

private:
    void Leave()
    {
        if (m_inWorld && GPhysicsWorld)
            m_character.DetachFromPhysicsWorld(GPhysicsWorld);
        m_inWorld = false;
    }

    CMoveAgent* m_agent;
    CPlayerPhysicsCharacter m_character;
    bool m_inWorld = false; // attached to GPhysicsWorld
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
    // Behaviour types as the script API tests them.
    static constexpr unsigned BEHAVIOR_PLAYER_CREATURE = 3;

    CMoveAgent() = default;
    // An agent that owns the behaviour its type asks for (the player's for
    // BEHAVIOR_PLAYER_CREATURE, which is updateable and a creature).
    CMoveAgent(int id, unsigned behaviorType)
        : m_id(id)
        , m_behaviorType(behaviorType)
    {
        if ((behaviorType & BEHAVIOR_PLAYER_CREATURE) == BEHAVIOR_PLAYER_CREATURE)
        {
            m_ownedBehavior = std::make_unique<CPlayerMoveBehavior>(this);
            m_behavior = m_ownedBehavior.get();
            m_isUpdateable = true;
            m_collisionFlags = COLLISION_IS_CREATURE | COLLISION_IS_PLAYER;
        }
    }
    CMoveAgent(const CMoveAgent&) = delete;
    CMoveAgent& operator=(const CMoveAgent&) = delete;

    int GetId() const { return m_id; }
    unsigned GetBehaviorType() const { return m_behaviorType; }
    CMovementBehavior* GetBehavior() const { return m_behavior; }
    CEntity* GetEntity() const { return m_entity; }
    // The entity the agent controls; null lets go.
    void ControlEntity(CEntity* entity) { m_entity = entity; }
    bool GetIsUpdateable() const { return m_isUpdateable; }

    void PrePhysicsTick()
    {
        GStandInCalls.Record("CMoveAgent::PrePhysicsTick");
        if (m_behavior)
            m_behavior->PrePhysicsTick(*this);
    }
    void PostPhysicsTick()
    {
        GStandInCalls.Record("CMoveAgent::PostPhysicsTick");
        if (m_behavior)
            m_behavior->PostPhysicsTick(*this);
    }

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
    // The script object of an id: the script world object's GetById(id);
    // null while no world object is registered.
    static CScriptObject GetScriptObject(int id)
    {
        if (GSquirrel.m_world.IsNull())
            return CScriptObject();
        CScriptCallObject world(GSquirrel.m_world);
        return world.CallMethod(GSQStr_GetById).Argument(id).ReturnValue();
    }
    // The sound layers of the agent's animation events, made on first use.
    CSoundAnimationEventLayers* GetSoundAnimationEventsLayer()
    {
        if (!m_soundLayers)
            m_soundLayers = std::make_unique<CSoundAnimationEventLayers>();
        return m_soundLayers.get();
    }

    // Trigger zones: what zones read of an agent, and its moves, which the
    // agents manager hears of while the agent is listed (SetPosition).
    const Vec3& GetPosition() const { return m_position; }
    const Quaternion& GetOrientation() const { return m_orientation; }
    void SetOrientation(const Quaternion& orientation) { m_orientation = orientation; }
    unsigned GetCollisionFlags() const { return m_collisionFlags; }
    float GetCollisionVerticalOffset() const { return m_collisionVerticalOffset; }
    void SetCollisionVerticalOffset(float offset) { m_collisionVerticalOffset = offset; }
    // Defined with the agents manager (AgentsManagerStandIn.h).
    inline void SetPosition(const Vec3& position, bool continuous = false);

    // IK: the vertical offset added to the agent's z where it places its
    // entity, moved towards a target by the frame's time step times rate and
    // kept within [-limit, limit]. UpdatePosition is recorded only.
    float GetVerticalOffset() const { return m_verticalOffset; }
    void SetVerticalOffset(float offset) { m_verticalOffset = offset; }
    void SetVerticalOffsetFiltered(float target, float rate, float limit)
    {
        const float k = std::min(1.0f, s_frameTimeStep * rate);
        m_verticalOffset = (1.0f - k) * m_verticalOffset + k * target;
        m_verticalOffset = std::min(limit, std::max(-limit, m_verticalOffset));
    }
    void UpdatePosition(bool) { GStandInCalls.Record("CMoveAgent::UpdatePosition"); }
    // The frame's time step the offset filter uses; the world's frame sets it.
    static inline float s_frameTimeStep = 0.0f;

    int m_id = 0; // -1: no agent
    CMovementBehavior* m_behavior = nullptr;
    CEntity* m_entity = nullptr;
    bool m_isUpdateable = false; // whether the world ticks the agent
    // Trigger zones
    Vec3 m_position{0.0f, 0.0f, 0.0f};
    Vec3 m_listedPosition{0.0f, 0.0f, 0.0f}; // where the agents manager filed it
    Quaternion m_orientation{1.0f, 0.0f, 0.0f, 0.0f};
    unsigned m_collisionFlags = 0;          // ECollisionFlags
    float m_collisionVerticalOffset = 0.0f; // the collision top above the position
    bool m_listed = false;                  // in the agents manager's X order
    unsigned m_behaviorType = 0;
    std::unique_ptr<CMovementBehavior> m_ownedBehavior; // the behaviour the type made
    float m_verticalOffset = 0.0f;                      // IK's lift of the placed entity
    // Animation events' sound layers, made on first use.
    std::unique_ptr<CSoundAnimationEventLayers> m_soundLayers;
};
