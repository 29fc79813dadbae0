#pragma once
// CMoveAgent: one character or movable object as the movement layer sees it:
// an id shared with the scripts, a foot position and an orientation, a
// radius and height, a word of collision flags, one movement behaviour
// (spawned from a behaviour type, MovementBehavior.h) that decides how it
// moves, and at most one entity that it places. The world keeps attached
// agents by id and ticks the updateable ones around the physics step; an
// agent with a listable flag is kept in the agents manager's X-sorted list
// (AgentsManager.h), which tests its moves against the trigger zones.
//
// Ownership: scripts own agents; the agent owns its behaviour, its sound
// layers and its entity. An agent whose type spawns nothing answers every
// forwarded operation neutrally and is never ticked. Tests may give an agent
// made with the default constructor a behaviour they own (m_behavior alone;
// only a spawned behaviour is deleted with the agent).
//
// Agent events reach scripts as calls of the root table's AgentEvent(id,
// event, further arguments) that run when the returned call ends.
//
// Failure: nothing reports failure; senders drop agent events while there is
// no script VM or root table (CanSendScriptEvents).
// Threads: main thread only.

#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "engine/physics/AgentEvents.h"
#include "engine/movement/MovementBehavior.h"
#include "engine/world/AgentCollisionFlags.h"
#include "squirrel/host/ScriptCall.h"

#include <algorithm>
#include <memory>

class CEntity;
class CSoundAnimationEventLayers;
class CSoundInstance;
class CWorld;

class CMoveAgent
{
public:
    static constexpr unsigned BEHAVIOR_PLAYER_CREATURE = CMovementBehavior::PLAYER_CREATURE;

    // An agent without behaviour, not listed (tests fill it in).
    CMoveAgent();
    // Spawns the type's behaviour, takes its flags and updateability and,
    // when listable, enters the agents manager's list. Not attached.
    CMoveAgent(int id, unsigned behaviorType);
    // Sound layers, then the list, the behaviour and the entity go.
    ~CMoveAgent();
    CMoveAgent(const CMoveAgent&) = delete;
    CMoveAgent& operator=(const CMoveAgent&) = delete;

    // --- Life in the world ---
    void Attach(CWorld* world);
    void Detach(CWorld* world);
    bool IsAttached() const { return m_attached; }
    // The behaviour's OnSpawn, then the entity is placed.
    void OnSpawn();
    // Re-keys the agent (in the world when attached) and tells its entity.
    void ChangeId(int id);

    int GetId() const { return m_id; }
    unsigned GetBehaviorType() const { return m_behavior ? static_cast<unsigned>(m_behavior->GetType()) : 0u; }
    CMovementBehavior* GetBehavior() const { return m_behavior; }
    CEntity* GetEntity() const { return m_entity; }
    bool GetIsUpdateable() const { return m_isUpdateable; }

    // --- Placement ---
    const Vec3& GetPosition() const { return m_position; }
    const Quaternion& GetOrientation() const { return m_orientation; }
    void SetPosition(const Vec3& position);
    void SetOrientation(const Quaternion& orientation);
    // Places the entity (unless unlinked) and tells the agents manager of a
    // listed agent's move when the position differs from the listed one.
    void UpdatePosition(bool continuous);
    // Foot placement: the visual lift added to Z where the entity is placed,
    // moved towards target by min(1, frame step × rate), kept within
    // [-limit, limit].
    float GetVerticalOffset() const { return m_verticalOffset; }
    void SetVerticalOffset(float offset) { m_verticalOffset = offset; }
    void SetVerticalOffsetFiltered(float target, float rate, float limit)
    {
        const float k = std::min(1.0f, s_frameTimeStep * rate);
        m_verticalOffset = (1.0f - k) * m_verticalOffset + k * target;
        m_verticalOffset = m_verticalOffset < -limit ? -limit : std::min(m_verticalOffset, limit);
    }
    // The time step of the current frame; the world's tick sets it.
    static inline float s_frameTimeStep = 0.0f;
    // Turns the agent by its skinned mesh's root bone rotation.
    void AnimationControlledRotate();
    Vec3 GetCenterOfMass() const;
    float GetCollisionVerticalOffset() const { return m_collisionVerticalOffset; }
    void SetCollisionVerticalOffset(float offset) { m_collisionVerticalOffset = offset; }

    // --- Forwarded to the behaviour (neutral without one) ---
    void PrePhysicsTick();
    void PostPhysicsTick();
    float GetYaw() const { return m_behavior ? m_behavior->GetYaw() : 0.0f; }
    Quaternion GetYawOrientation() const;
    Quaternion GetPitchOrientation() const;
    void SetMaxForce(float force);
    void SetMass(float mass);
    void CreateCapsule(int layer, float radius, float height, float offset, unsigned flags);
    void CreateCylinder(int layer, float radius, float height, float offset, unsigned flags);
    void CreateCandy(int layer, float radius, float height, float offset, unsigned flags);
    void ClearCollisionShape();

    // --- Shape ---
    float GetRadius() const { return m_radius; }
    float GetHeight() const { return m_height; }
    // Nothing when the radius is unchanged.
    void SetRadius(float radius);
    // Always tells the behaviour, also of an unchanged height.
    void SetHeight(float height);

    // --- Behaviour and entity ---
    void ChangeBehavior(int type);
    void OnBehaviorUpdateabilityChanged();
    // Lets the old entity go and places the new one; an attached behaviour
    // hears of it (also of null).
    void ControlEntity(CEntity* entity);

    // --- Flags ---
    unsigned GetCollisionFlags() const { return m_collisionFlags; }
    void SetCollisionFlags(unsigned flags);
    void SetUseable(bool useable) { SetFlag(COLLISION_IS_USABLE, useable); }
    void SetPickable() { SetFlag(COLLISION_IS_PICKABLE, true); }
    void SetNonPickable() { SetFlag(COLLISION_IS_PICKABLE, false); }
    void UnlinkEntity(bool unlink) { SetFlag(COLLISION_IS_UNLINKED, unlink); }
    void SetParented() { m_collisionFlags |= COLLISION_IS_PARENTED; }
    // Written without re-sorting: ghost mode does not change the listing.
    void SetGhostFlag(bool on)
    {
        m_collisionFlags = on ? m_collisionFlags | COLLISION_IS_GHOST : m_collisionFlags & ~COLLISION_IS_GHOST;
    }
    // false nests a block of continuous movement; true lifts one.
    void SetContinuosMovement(bool enable);

    // --- Scripts ---
    // The script object of the id: the script world object's GetById(id);
    // null while no world object is registered.
    CScriptObject GetScriptObject() const { return GetScriptObject(m_id); }
    static CScriptObject GetScriptObject(int id);
    // A pending call of the root table's AgentEvent(id, event); further
    // arguments may be appended; it runs when the call object ends.
    CScriptCall ScriptEvent(unsigned event) const { return ScriptEvent(m_id, event); }
    static CScriptCall ScriptEvent(int agentId, unsigned event);
    static bool CanSendScriptEvents();

    // --- Visibility ---
    // Nothing of the static level between the two agents' eyes (1.5 up).
    bool TestVisiblity(const CMoveAgent* other) const;

    // --- Sound ---
    // The layers of the agent's animation-event and voice-over sounds, made
    // on first use.
    CSoundAnimationEventLayers* GetSoundAnimationEventsLayer();
    void StopVO();
    void SetDead();
    // Voice-over on the layers with the agent's entity, id and position: the
    // sound's id, or 0 (see CSoundAnimationEventLayers::PlayVO).
    unsigned PlayVO(const char* name, bool bindToEntity, bool lock, int priority)
    {
        return PlayVOAtPos(name, bindToEntity, lock, priority, -1.0f);
    }
    unsigned PlayVOAtPos(const char* name, bool bindToEntity, bool lock, int priority, float startTime);
    void SetSoundSet(const char* soundSet);
    const char* GetSoundSet();
    String GetVOSoundName(const char* name);
    // Sound occlusion: with a factor above 0 the post-physics tick traces
    // the walls between the listener and the agent's head (1 above its
    // collision offset); the agent's sounds follow that value.
    void SetSoundOcclusion(float factor) { m_soundOcclusionFactor = factor; }
    float GetSoundOcclusion() const { return m_soundOcclusion; }
    float GetSoundOcclusionFactor() const { return m_soundOcclusionFactor; }
    // With a factor above 0: the instance takes it and follows the agent.
    void SetSoundOcclusionAgent(CSoundInstance* instance) const;

    // --- State (tests and the agents manager read and set it) ---
    int m_id = 0;
    CMovementBehavior* m_behavior = nullptr; // the behaviour in use
    CEntity* m_entity = nullptr;
    bool m_isUpdateable = false;
    Vec3 m_position{0.0f, 0.0f, 0.0f};
    Vec3 m_listedPosition{0.0f, 0.0f, 0.0f}; // where the agents manager filed it
    Quaternion m_orientation{1.0f, 0.0f, 0.0f, 0.0f};
    unsigned m_collisionFlags = 0;
    bool m_listed = false; // mirrors COLLISION_IS_LISTED
    float m_collisionVerticalOffset = 0.0f;

private:
    void SetFlag(unsigned bit, bool on) { SetCollisionFlags(on ? m_collisionFlags | bit : m_collisionFlags & ~bit); }
    // Lists or unlists the agent as its flags ask.
    void UpdateListing();
    void Forward(void (CMovementBehavior::*shape)(unsigned, float, float, float, unsigned), int layer, float radius,
                 float height, float offset, unsigned flags);

    std::unique_ptr<CSoundAnimationEventLayers> m_soundLayers;
    float m_soundOcclusionFactor = 0.0f;
    float m_soundOcclusion = 0.0f;
    std::unique_ptr<CMovementBehavior> m_ownedBehavior; // the spawned behaviour
    float m_verticalOffset = 0.0f;
    float m_radius = 0.5f;
    float m_height = 2.0f;
    bool m_attached = false;
    int m_continuousMovementBlocks = 0;
};
