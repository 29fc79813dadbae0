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
// engine/movement/PlayerMoveBehaviorStandIn.cpp) and drives the player's physics
// character (a capsule 1.8 high of radius 0.4, a crouch capsule 1.0 high),
// in the physics world from the agent's attachment to the world on; other
// types get none. Agent events go to the script root table's AgentEvent; an
// id's script object is the script world object's GetById; an agent's
// animation-event sounds go to its own sound layers.
// Movement replaces this file and its bodies (MoveAgentStandIn.cpp,
// PlayerMoveBehaviorStandIn.cpp).
//
// The agents manager is in AgentsManagerStandIn.h (it reaches the world's
// types; this file stays below the world and reaches only the physics).
// A behaviour keeps the attachments registered with it (agent ids by name)
// and may have a blend-tree controller (none in the base); creature and
// static animable behaviours own the one they spawn and reach it through
// the calls the blend trees install (BlendTreeControllerCalls.h), so this
// file links against nothing above the physics.
//
// Failure: senders drop agent events while there is no script VM or root
// table (CanSendScriptEvents); a failing script call is logged by the call.
// Threads: main thread only.

#include "core/base/ArrayMap.h"
#include "core/base/InstalledService.h"
#include "core/base/SortedArray.h"
#include "core/base/String.h"
#include "core/log/StandInCalls.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "engine/animation/BlendTreeControllerCalls.h"
#include "engine/console/CVar.h"
#include "engine/movement/AgentEvents.h"
#include "engine/physics/PlayerPhysicsCharacter.h"
#include "squirrel/host/ScriptCall.h"

#include <algorithm>
#include <cmath>
#include <memory>

class CBlendTreeController;
class CClient;
class CEntity;
class CMoveAgent;
class CSoundAnimationEventLayers;

// What a listed agent's move tells the agents manager (the zones it enters
// and leaves). The manager stands above the agents and installs itself when
// it is made; until then no agent is listed and nothing hears.
class IListedAgentMoves
{
public:
    virtual void AgentMoved(CMoveAgent& agent, const Vec3& position, bool continuous) = 0;

protected:
    ~IListedAgentMoves() = default;
};
extern TInstalledService<IListedAgentMoves> GListedAgentMoves;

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
    int GetRegisteredAttachment(const String& name) const;
    // A later registration under the same name replaces the agent.
    void RegisterAttachment(const String& name, int agentId) { m_attachments[name] = agentId; }
    // Hands the agent's movement to its animation (flag 16 also pins it) or
    // takes it back; recorded only in the base.
    virtual void AnimationControl(bool, unsigned) { GStandInCalls.Record("CMovementBehavior::AnimationControl"); }
    // The behaviour's velocity; tests and the movement set it.
    virtual Vec3 GetVelocity() const { return m_velocity; }
    void SetVelocity(const Vec3& velocity) { m_velocity = velocity; }

private:
    TArrayMap<String, int> m_attachments;
    Vec3 m_velocity{0.0f, 0.0f, 0.0f};
};

// A behaviour that owns the blend-tree controller it spawned for its agent's
// skinned mesh (SpawnBlendTreeController, defined with the factory) and
// deletes it when it goes.
class CBlendTreeOwner
{
public:
    ~CBlendTreeOwner() { SetBlendTree(nullptr); }
    // Asks the factory for the table's tree on the agent's skinned mesh,
    // replacing any earlier one; false without a skinned mesh or a tree.
    bool SpawnBlendTreeController(CMoveAgent& agent, const CScriptObject& table);
    // Takes the controller (replacing and deleting any earlier one).
    void SetBlendTree(CBlendTreeController* controller);

protected:
    CBlendTreeController* m_blendTree = nullptr; // owned
};

// A creature behaviour: its zone list, its blend tree (updated once per
// pre-physics tick) and what the blend trees set on it.
class CCreatureMoveBehavior : public CMovementBehavior, public CTriggerable, public CBlendTreeOwner
{
public:
    CTriggerable* AsTriggerable() override { return this; }
    CBlendTreeController* GetBlendTreeController() override { return m_blendTree; }
    void PrePhysicsTick(CMoveAgent&) override;
    // Offers (CUSTOM, name) to the controller.
    void DoCustomAnimationEvent(const String& name);
    // Sets the master weight, then plays the animation.
    void PlayBlendedAnimation(const String& name, unsigned index, float value);
    void PlayComplexAnimation(const String& name, float value) { PlayBlendedAnimation(name, 10, value); }
    // The speed the creature moves at now, as its movement sets it.
    void SetMovementSpeed(float speed) { m_movementSpeed = speed; }
    float GetMovementSpeed() const { return m_movementSpeed; }
    // Scales the turning rate; 1 is normal.
    virtual void SetTurningRateMultiplier(float multiplier) { m_turningRateMultiplier = multiplier; }
    float GetTurningRateMultiplier() const { return m_turningRateMultiplier; }

private:
    float m_movementSpeed = 0.0f;
    float m_turningRateMultiplier = 1.0f;
};

// The steering of an NPC, as far as its blend tree reads it: the turn still
// to make (desired minus current yaw, wrapped into [-pi, pi]); tests and the
// movement set it.
class CSteeringAgent
{
public:
    float GetTurningState() const { return m_turningState; }
    void SetTurningState(float radians) { m_turningState = radians; }

private:
    float m_turningState = 0.0f;
};

// An NPC's behaviour: its steering and the movement vector of this tick,
// the pose flags its blend tree sets (1 turning idle, 2 strict 90-degree
// turns, 4 strict 180-degree turns, 8 blended turn, 16 eight directions)
// and the animation-control state.
class CNPCMoveBehavior : public CCreatureMoveBehavior
{
public:
    // On: flags | 64 are kept and the movement stops for the animation;
    // off: the flags clear and the movement resumes.
    void AnimationControl(bool on, unsigned flags) override;
    unsigned GetAnimationControlFlags() const { return m_animationControlFlags; }
    bool IsUnderAnimationControl() const { return m_animationControlFlags != 0; }
    unsigned GetPoseFlags() const { return m_poseFlags; }
    void SetPoseFlags(unsigned flags) { m_poseFlags = flags; }
    // The steering's movement of this tick (x across, y forward).
    const Vec3& GetSteeringMovement() const { return m_steeringMovement; }
    void SetSteeringMovement(const Vec3& movement) { m_steeringMovement = movement; }
    CSteeringAgent& GetSteeringAgent() { return m_steering; }
    const CSteeringAgent& GetSteeringAgent() const { return m_steering; }

private:
    unsigned m_animationControlFlags = 0;
    unsigned m_poseFlags = 0;
    Vec3 m_steeringMovement{0.0f, 0.0f, 0.0f};
    CSteeringAgent m_steering;
};

// A flying creature's behaviour: its turning rate (-1..1, moved by Turn,
// turning while above 0.05 in size) and its maximum speed; its velocity
// adds its physics character's (none in this stand-in).
class CFlyerMovementBehavior : public CCreatureMoveBehavior
{
public:
    void Turn(float rate) { m_turningRate = std::min(1.0f, std::max(-1.0f, rate)); }
    float GetTurningRate() const { return m_turningRate; }
    bool IsTurning() const { return std::fabs(m_turningRate) > 0.05f; }
    float GetMaxSpeed() const { return m_maxSpeed; }
    void SetMaxSpeed(float speed) { m_maxSpeed = speed; }

private:
    float m_turningRate = 0.0f;
    float m_maxSpeed = 1.0f;
};

// A static agent animated by its blend tree: the owner ticks it while the
// controller asks to be updated, and each pre-physics tick updates it.
class CStaticAnimableBehavior : public CMovementBehavior, public CBlendTreeOwner
{
public:
    CBlendTreeController* GetBlendTreeController() override { return m_blendTree; }
    bool GetIsUpdateable() const { return m_blendTree && GBlendTreeControllerCalls.Get().IsUpdateable(*m_blendTree); }
    void PrePhysicsTick(CMoveAgent&) override;
    virtual unsigned GetCollisionFlags() const { return 0; }
};

// The same with collision.
class CAnimableBehaviorWithCol : public CStaticAnimableBehavior
{
public:
    unsigned GetCollisionFlags() const override { return 16640; } // 0x4100
};

// Behaviour types; a behaviour is animable when its type has both bits 16
// and 32.
enum EAgentBehaviorType : unsigned
{
    STATIC = 16,
    STATIC_ANIMABLE = 48,
    DYNAMIC_ANIMABLE = 560,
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

    explicit CPlayerMoveBehavior(CMoveAgent* agent);
    ~CPlayerMoveBehavior() override { Leave(); }

    // Reads the client's move, look and jump button.
    void PlayerControl(CClient* client) override;
    void ResetControls() override;
    void Pin(bool pin, unsigned short reason) override;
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

    // --- What the player's blend tree reads and writes ---
    // The smoothed movement input: x across, y forward, length 1 at full
    // input; tests and the behaviour set it each frame.
    const Vec2& GetMovementInput() const { return m_movementInput; }
    void SetMovementInput(const Vec2& input) { m_movementInput = input; }
    // Whether the player crouches, as the blend tree last reported it.
    bool IsCrouching() const { return m_crouching; }
    void SetCrouching(bool crouching) { m_crouching = crouching; }
    float GetMaxMovementSpeed() const { return m_maxMovementSpeed; }
    void SetMaxMovementSpeed(float speed) { m_maxMovementSpeed = speed; }
    // How much of the movement and turning input the animation lets through.
    // A full multiplier lets go of the view's held yaw offset; a rising one
    // lets go of it in proportion.
    void SetExternalInputMultiplier(float multiplier);
    float GetExternalInputMultiplier() const { return m_externalInputMultiplier; }
    // Scales mouse look and the limit of the view's yaw offset.
    void SetMouseInputMultiplier(float multiplier) { m_mouseInputMultiplier = multiplier; }
    float GetMouseInputMultiplier() const { return m_mouseInputMultiplier; }
    // How the look is shared between head and spine.
    void SetHeadToSpineFactor(float factor) { m_headToSpineFactor = factor; }
    float GetHeadToSpineFactor() const { return m_headToSpineFactor; }
    // The view's yaw offset from the body (the turning the external input
    // multiplier held back) and the look pitch, radians; tests set them.
    void SetLookDirections(float heldYawOffset, float pitch);
    // The yaw offset limited to +-(mouse input multiplier * pi / 3).
    void GetLookDirections(float& yawOffset, float& pitch) const;
    // The agent ids of the held weapons: the player's script object's
    // "qm_oidWeapon" and "qm_oidSecondaryWeapon", -1 without them.
    int GetWeaponId() const { return ReadScriptId("qm_oidWeapon"); }
    int GetSecondaryWeaponId() const { return ReadScriptId("qm_oidSecondaryWeapon"); }
    // On: the movement goes to the animation, position and yaw kept; flag 16
    // pins the character and stops it. Off: stopped, put back where it was
    // and, when flag 16 came with the on, let go.
    void AnimationControl(bool on, unsigned flags) override;
    bool IsUnderAnimationControl() const { return m_underAnimationControl; }
    unsigned GetAnimationControlFlags() const { return m_animationControlFlags; }

    float m_yaw = 0.0f; // radians about Z
    Vec3 m_move{0.0f, 0.0f, 0.0f};
    bool m_jump = false;

private:
    // Takes the character out of the physics world.
    void Leave();
    int ReadScriptId(const char* member) const;

    CMoveAgent* m_agent;
    CPlayerPhysicsCharacter m_character;
    bool m_inWorld = false; // attached to GPhysicsWorld
    Vec2 m_movementInput{0.0f, 0.0f};
    bool m_crouching = false;
    float m_maxMovementSpeed = 1.0f;
    float m_externalInputMultiplier = 1.0f;
    float m_mouseInputMultiplier = 1.0f;
    float m_headToSpineFactor = 0.0f;
    float m_heldYawOffset = 0.0f; // radians
    float m_lookPitch = 0.0f;     // radians
    bool m_underAnimationControl = false;
    unsigned m_animationControlFlags = 0; // of the last AnimationControl(true, ...)
    Vec3 m_controlPosition{0.0f, 0.0f, 0.0f};
    float m_controlYaw = 0.0f;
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

    CMoveAgent();
    // An agent that owns the behaviour its type asks for (the player's for
    // BEHAVIOR_PLAYER_CREATURE, which is updateable and a creature).
    CMoveAgent(int id, unsigned behaviorType);
    ~CMoveAgent();
    CMoveAgent(const CMoveAgent&) = delete;
    CMoveAgent& operator=(const CMoveAgent&) = delete;

    int GetId() const { return m_id; }
    // Radians about Z from the orientation; 0 faces +Y.
    float GetYaw() const;
    unsigned GetBehaviorType() const { return m_behaviorType; }
    CMovementBehavior* GetBehavior() const { return m_behavior; }
    CEntity* GetEntity() const { return m_entity; }
    // The entity the agent controls; null lets go.
    void ControlEntity(CEntity* entity) { m_entity = entity; }
    bool GetIsUpdateable() const { return m_isUpdateable; }

    void PrePhysicsTick();
    void PostPhysicsTick();

    // Prepares a call of the script root table's AgentEvent with the agent id
    // (as unsigned) and the event number; the caller appends further
    // arguments with Argument, and the call runs when the returned call is
    // destroyed. Needs the script VM with its root table (CanSendScriptEvents).
    static CScriptCall ScriptEvent(int agentId, unsigned event);
    // Whether agent events can reach the script; without it they are dropped.
    static bool CanSendScriptEvents();
    // The script object of an id: the script world object's GetById(id);
    // null while no world object is registered.
    static CScriptObject GetScriptObject(int id);
    // The sound layers of the agent's animation events, made on first use.
    CSoundAnimationEventLayers* GetSoundAnimationEventsLayer();

    // Trigger zones: what zones read of an agent, and its moves, which the
    // agents manager hears of while the agent is listed (SetPosition).
    const Vec3& GetPosition() const { return m_position; }
    const Quaternion& GetOrientation() const { return m_orientation; }
    void SetOrientation(const Quaternion& orientation) { m_orientation = orientation; }
    unsigned GetCollisionFlags() const { return m_collisionFlags; }
    float GetCollisionVerticalOffset() const { return m_collisionVerticalOffset; }
    void SetCollisionVerticalOffset(float offset) { m_collisionVerticalOffset = offset; }
    void SetPosition(const Vec3& position, bool continuous = false);

    // IK: the vertical offset added to the agent's z where it places its
    // entity, moved towards a target by the frame's time step times rate and
    // kept within [-limit, limit]. UpdatePosition is recorded only.
    float GetVerticalOffset() const { return m_verticalOffset; }
    void SetVerticalOffset(float offset) { m_verticalOffset = offset; }
    void SetVerticalOffsetFiltered(float target, float rate, float limit);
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
