// The move agent: its life in the world, placement, shape, flags and list
// membership, its behaviour and entity, and its script events and sounds.
#include "engine/movement/MoveAgent.h"

#include "engine/animation/AnimatedSkeleton.h"
#include "engine/movement/AgentsManager.h"
#include "engine/physics/PhysicsContactInfo.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/sound/SoundEngine.h"
#include "engine/sound/SoundInstance.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/world/SoundAnimationEventLayers.h"
#include "engine/world/World.h"
#include "engine/world/WorldAgents.h"
#include "engine/world/WorldFoliage.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/host/ScriptStrings.h"
#include "squirrel/host/SquirrelVM.h"

namespace
{
// The world's questions about the agents it keeps.
class CWorldAgentsOfMovement final : public IWorldAgents
{
public:
    int GetId(const CMoveAgent& agent) const override { return agent.GetId(); }
    bool IsUpdateable(const CMoveAgent& agent) const override { return agent.GetIsUpdateable(); }
    void PrePhysicsTick(CMoveAgent& agent) override { agent.PrePhysicsTick(); }
    void PostPhysicsTick(CMoveAgent& agent) override { agent.PostPhysicsTick(); }
    void Pin(CMoveAgent& agent, bool pin, unsigned short reason) override
    {
        // An agent may have no behaviour, for instance when Spawn gave none, so pinning is then
        // silently dropped.
        if (CMovementBehavior* behavior = agent.GetBehavior())
            behavior->Pin(pin, reason);
    }
    void SetFrameTimeStep(float step) override { CMoveAgent::s_frameTimeStep = step; }
    CTriggerable* ZonesOf(const CMoveAgent& agent) override
    {
        CMovementBehavior* behavior = agent.GetBehavior();
        return behavior ? behavior->AsTriggerable() : nullptr;
    }
    unsigned GetCollisionFlags(const CMoveAgent& agent) const override { return agent.GetCollisionFlags(); }
    Vec3 GetPosition(const CMoveAgent& agent) const override { return agent.GetPosition(); }
    float GetCollisionVerticalOffset(const CMoveAgent& agent) const override
    {
        return agent.GetCollisionVerticalOffset();
    }
    void SetPosition(CMoveAgent& agent, const Vec3& position) override { agent.SetPosition(position); }
    void SetOrientation(CMoveAgent& agent, const Quaternion& orientation) override
    {
        agent.SetOrientation(orientation);
    }
    CEntity* GetEntity(const CMoveAgent& agent) const override { return agent.GetEntity(); }
    CSoundAnimationEventLayers* GetSoundLayers(CMoveAgent& agent) override
    {
        return agent.GetSoundAnimationEventsLayer();
    }
    float GetSoundOcclusion(const CMoveAgent& agent) const override { return agent.GetSoundOcclusion(); }
    void SetSoundOcclusionAgent(const CMoveAgent& agent, CSoundInstance* instance) override
    {
        agent.SetSoundOcclusionAgent(instance);
    }
};

// constinit has it initialised before any dynamic initialisation, so even an agent constructed as
// a static object can install it. It holds no state, which lets all agents install the same one.
constinit CWorldAgentsOfMovement GWorldAgentsOfMovement;
} // namespace

// Every agent made installs the world's view of agents, so the world never
// holds an agent it cannot ask about.
CMoveAgent::CMoveAgent() { GWorldAgents.Install(GWorldAgentsOfMovement); }

CMoveAgent::CMoveAgent(int id, unsigned behaviorType)
    : m_id(id)
{
    GWorldAgents.Install(GWorldAgentsOfMovement);
    // The behaviour is spawned while m_behavior is still null and the collision flags are not yet
    // taken from it; of the agent's own setup only the id is in place.
    m_ownedBehavior.reset(CMovementBehavior::Spawn(this, static_cast<CMovementBehavior::eType>(behaviorType)));
    m_behavior = m_ownedBehavior.get();
    if (!m_behavior)
        return;
    m_isUpdateable = m_behavior->GetIsUpdateable();
    m_collisionFlags = m_behavior->GetCollisionFlags();
    // Must follow the flags, since they decide whether the manager lists the agent.
    UpdateListing();
}

CMoveAgent::~CMoveAgent()
{
    m_soundLayers.reset();
    // Leaves the manager's list while behaviour, entity and id are still there.
    if (m_listed)
        GAgentsManager.RemoveAgent(this);
    // Cleared before the behaviour is destroyed, so a call back into the agent from its destructor
    // finds no behaviour instead of a half-destroyed one.
    m_behavior = nullptr;
    m_ownedBehavior.reset();
    // An agent may be let go after shutdown has deleted the world (and with it
    // the entity).
    if (m_entity && GWorld)
        GWorld->DestroyEntity(m_entity);
    m_entity = nullptr;
    m_id = 0;
}

// --- Life in the world ---

void CMoveAgent::Attach(CWorld* world)
{
    m_attached = true;
    world->AttachAgent(this);
    // The behaviour hears of it last, when the agent is already marked attached and known to the
    // world.
    if (m_behavior)
        m_behavior->OnAttach(world);
}

void CMoveAgent::Detach(CWorld* world)
{
    m_attached = false;
    world->DetachAgent(this);
    if (m_behavior)
        m_behavior->OnDetach(world);
    if (m_entity)
        m_entity->Detach(world);
}

void CMoveAgent::OnSpawn()
{
    if (m_behavior)
        m_behavior->OnSpawn();
    UpdatePosition(false);
}

void CMoveAgent::ChangeId(int id)
{
    // Only an attached agent is re-keyed in the world: one that is not
    // would stay in its table after it is gone.
    const bool inWorld = m_attached;
    if (inWorld)
        GWorld->DetachAgent(this);
    // The behaviour is detached while the agent still has its old id and attached again under the
    // new one, so anything it keys by id can follow. This happens even for an agent that is not in
    // the world.
    if (m_behavior)
        m_behavior->OnDetach(GWorld);
    m_id = id;
    if (inWorld)
        GWorld->AttachAgent(this);
    if (m_behavior)
        m_behavior->OnAttach(GWorld);
    if (m_entity)
        m_entity->SetAgent(id);
}

// --- Placement ---

void CMoveAgent::SetPosition(const Vec3& position)
{
    m_position = position;
    // The behaviour is told first and already sees the new position. UpdatePosition comes last
    // because the agent may be gone when it returns, so add nothing after it.
    if (m_behavior)
        m_behavior->OnSetPosition();
    UpdatePosition(false);
}

void CMoveAgent::SetOrientation(const Quaternion& orientation)
{
    m_orientation = orientation;
    if (m_behavior)
        m_behavior->OnSetOrientation();
    if (m_entity)
        m_entity->SetLocalRotation(orientation);
}

void CMoveAgent::UpdatePosition(bool continuous)
{
    // An unlinked agent leaves its entity where it is, but the manager still hears of the move
    // below.
    if (m_entity && !(m_collisionFlags & COLLISION_IS_UNLINKED))
    {
        // The offset shifts only the entity: at z 10 with an offset of 0.5 the entity stands at
        // 10.5 while the manager is given 10.
        const Vec3 target = m_position + Vec3(0.0f, 0.0f, m_verticalOffset);
        // Only a skinned mesh has the continuous form; other entities are placed directly whatever
        // the caller asked for.
        CEntitySkinnedMesh* mesh = m_entity->As<CEntitySkinnedMesh>();
        if (mesh && continuous)
            mesh->SetLocalTransformContinuous(target, m_orientation);
        else
            m_entity->SetLocalTransform(target, m_orientation);
    }
    // Exact comparison: a NaN counts as a move. The manager's handlers may
    // delete this agent; nothing here touches it after the call.
    const Vec3& listed = m_listedPosition;
    if (m_listed && !(m_position.x == listed.x && m_position.y == listed.y && m_position.z == listed.z))
        GAgentsManager.AgentMoved(this, m_position, continuous);
}

void CMoveAgent::AnimationControlledRotate()
{
    CEntitySkinnedMesh* mesh = m_entity ? m_entity->As<CEntitySkinnedMesh>() : nullptr;
    if (!mesh || !mesh->GetSkeleton())
        return;
    Vec3 bonePosition;
    Quaternion boneRotation;
    mesh->GetSkeleton()->GetBoneLocalTransformation(0, bonePosition, boneRotation);
    // The rotation of bone 0 is multiplied onto the current orientation, so the turn adds up with
    // each call. Without a skinned mesh or a skeleton the agent keeps its heading.
    m_orientation = m_orientation * boneRotation;
    if (m_behavior)
        m_behavior->OnSetOrientation();
    m_entity->SetLocalRotation(m_orientation);
}

Vec3 CMoveAgent::GetCenterOfMass() const { return m_entity ? m_entity->GetCenterOfMass() : m_position; }

// --- Forwarded to the behaviour ---

void CMoveAgent::PrePhysicsTick()
{
    if (m_behavior)
        m_behavior->PrePhysicsTick();
}

void CMoveAgent::PostPhysicsTick()
{
    if (m_behavior)
        m_behavior->PostPhysicsTick();
    // Sampled after the behaviour's tick, so the position is the one it left. Agents whose factor
    // is within the epsilon skip the query and keep their last value.
    if (m_soundOcclusionFactor > CSoundInstance::OcclusionEpsilon)
    {
        CSoundEngine::MarkForWrite();
        // One unit above the position and its collision offset: z 5 with an offset of 0.25 gives
        // 6.25.
        const Vec3 ears(m_position.x, m_position.y, m_position.z + m_collisionVerticalOffset + 1.0f);
        m_soundOcclusion = GSoundEngine->GetOcclusionFromPos(ears);
        CSoundEngine::UnmarkForWrite();
    }
    if (m_collisionFlags & COLLISION_IS_PLAYER)
        WorldFoliage().SetPlayerPosition(m_position);
}

Quaternion CMoveAgent::GetYawOrientation() const
{
    // Without a behaviour the answer is the identity rotation, so callers need no check of their
    // own.
    return m_behavior ? m_behavior->GetYawOrientation() : Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
}

Quaternion CMoveAgent::GetPitchOrientation() const
{
    return m_behavior ? m_behavior->GetPitchOrientation() : Quaternion(1.0f, 0.0f, 0.0f, 0.0f);
}

void CMoveAgent::SetMaxForce(float force)
{
    if (m_behavior)
        m_behavior->SetMaxForce(force);
}

void CMoveAgent::SetMass(float mass)
{
    if (m_behavior)
        m_behavior->SetMass(mass);
}

// Takes the shape call as a pointer to member, so the three Create functions share one null check.
// Without a behaviour the request is lost: nothing is stored for one that comes later.
void CMoveAgent::Forward(void (CMovementBehavior::*shape)(unsigned, float, float, float, unsigned), int layer,
                         float radius, float height, float offset, unsigned flags)
{
    if (m_behavior)
        (m_behavior->*shape)(static_cast<unsigned>(layer), radius, height, offset, flags);
}

void CMoveAgent::CreateCapsule(int layer, float radius, float height, float offset, unsigned flags)
{
    Forward(&CMovementBehavior::OnCreateCapsule, layer, radius, height, offset, flags);
}

void CMoveAgent::CreateCylinder(int layer, float radius, float height, float offset, unsigned flags)
{
    Forward(&CMovementBehavior::OnCreateCylinder, layer, radius, height, offset, flags);
}

void CMoveAgent::CreateCandy(int layer, float radius, float height, float offset, unsigned flags)
{
    Forward(&CMovementBehavior::OnCreateCandy, layer, radius, height, offset, flags);
}

void CMoveAgent::ClearCollisionShape()
{
    if (m_behavior)
        m_behavior->OnClearCollisionShape();
}

// --- Shape ---

void CMoveAgent::SetRadius(float radius)
{
    // An unchanged radius stops here, by exact comparison; SetHeight passes on every call, even
    // with the same height.
    if (radius == m_radius)
        return;
    m_radius = radius;
    if (m_behavior)
        m_behavior->OnSetRadius();
}

void CMoveAgent::SetHeight(float height)
{
    m_height = height;
    if (m_behavior)
        m_behavior->OnSetHeight(height);
}

// --- Behaviour and entity ---

void CMoveAgent::ChangeBehavior(int type)
{
    // Asking for the present type keeps the running behaviour and its state; it is no way to
    // restart one.
    if (m_behavior && m_behavior->GetType() == static_cast<unsigned>(type))
        return;
    if (m_behavior)
        m_behavior->OnDetach(GWorld);
    // Cleared before the old behaviour is let go, so code running until the new one is in place
    // finds none and not the outgoing one.
    m_behavior = nullptr;
    // The change may come from a script that the old behaviour itself runs
    // (a steering or custom function in the agent pass): it goes when the
    // pass has returned.
    if (CMovementBehavior* old = m_ownedBehavior.release();
        old && !GAgentsManager.m_deferredDestroys.Defer([old] { delete old; }))
        delete old;
    m_ownedBehavior.reset(CMovementBehavior::Spawn(this, static_cast<CMovementBehavior::eType>(type)));
    m_behavior = m_ownedBehavior.get();
    if (m_behavior)
        m_behavior->OnAttach(GWorld);
    const unsigned behaviorFlags = m_behavior ? m_behavior->GetCollisionFlags() : 0;
    // Swaps the behaviour's bits and keeps the rest. If the mask were 0x0F, flags of 0x35 and a
    // behaviour giving 0x02 would make 0x32.
    m_collisionFlags = (m_collisionFlags & ~unsigned(COLLISION_BEHAVIOR_MASK)) | behaviorFlags;
    UpdateListing();
    OnBehaviorUpdateabilityChanged();
}

void CMoveAgent::OnBehaviorUpdateabilityChanged()
{
    const bool updateable = m_behavior && m_behavior->GetIsUpdateable();
    // The world is told only of a real change, and only when the agent is attached. Otherwise the
    // new value is just kept, for the world to read through IsUpdateable.
    if (updateable == m_isUpdateable)
        return;
    m_isUpdateable = updateable;
    if (m_attached)
        GWorld->OnAgentUpdateable(this, updateable);
}

void CMoveAgent::ControlEntity(CEntity* entity)
{
    // The old entity is released, not destroyed; the destructor destroys only the entity held at
    // the end. Unlinking comes before linking, so passing the same entity again still leaves it
    // carrying this agent's id.
    if (m_entity)
        m_entity->SetAgent(-1);
    m_entity = entity;
    if (entity)
    {
        entity->SetLocalTransform(m_position, m_orientation);
        entity->SetAgent(m_id);
    }
    if (m_attached && m_behavior)
        m_behavior->OnEntitySet(entity);
}

// --- Flags ---

void CMoveAgent::SetCollisionFlags(unsigned flags)
{
    // Replaces the whole word, including the bits that came from the behaviour, so a caller
    // changing one flag must pass the others along.
    m_collisionFlags = flags;
    UpdateListing();
}

void CMoveAgent::UpdateListing()
{
    // Acts only where the flags and m_listed disagree, so it can be called after any change of
    // flags without inserting or removing the agent twice.
    if ((m_collisionFlags & COLLISION_LISTABLE_MASK) && !m_listed)
        GAgentsManager.InsertAgent(this);
    else if (!(m_collisionFlags & COLLISION_LISTABLE_MASK) && m_listed)
        GAgentsManager.RemoveAgent(this);
}

void CMoveAgent::SetContinuosMovement(bool enable)
{
    if (!enable)
    {
        // Blocks are counted, so callers can nest them. After two disables the first enable brings
        // the count from 2 to 1 and the flag stays; the second clears it.
        if (m_continuousMovementBlocks++ == 0)
            m_collisionFlags |= COLLISION_NO_CONTINUOUS_MOVEMENT;
        return;
    }
    if (m_continuousMovementBlocks-- <= 1)
    {
        // Set to zero outright because an enable without a matching disable would otherwise leave
        // the count below zero, and the next disable would then not raise the flag.
        m_continuousMovementBlocks = 0;
        m_collisionFlags &= ~unsigned(COLLISION_NO_CONTINUOUS_MOVEMENT);
    }
}

// --- Scripts ---

CScriptCall CMoveAgent::ScriptEvent(int agentId, unsigned event) { return AgentScriptEvent(agentId, event); }

bool CMoveAgent::CanSendScriptEvents() { return CanSendAgentScriptEvents(); }

CScriptObject CMoveAgent::GetScriptObject(int id) { return AgentScriptObject(id); }

// --- Visibility ---

bool CMoveAgent::TestVisiblity(const CMoveAgent* other) const
{
    // No other agent counts as visible.
    if (!other)
        return true;
    // The line runs 1.5 above both positions, clear of the ground they stand on. Only the static
    // level layer is traced, so a hit there means hidden.
    const Vec3 from = m_position + Vec3(0.0f, 0.0f, 1.5f);
    const Vec3 to = other->m_position + Vec3(0.0f, 0.0f, 1.5f);
    CPhysicsContactInfo hit;
    return !GPhysicsWorld->Trace(Vec4(from.x, from.y, from.z, 0.0f), Vec4(to.x, to.y, to.z, 0.0f), EPL_LevelStatic, hit,
                                 false);
}

// --- Sound ---

CSoundAnimationEventLayers* CMoveAgent::GetSoundAnimationEventsLayer()
{
    // Made on first use, so agents without sounds carry none. Everything below goes through here,
    // which is why even GetSoundSet is not const and StopVO may create the layers.
    if (!m_soundLayers)
        m_soundLayers = std::make_unique<CSoundAnimationEventLayers>();
    return m_soundLayers.get();
}

void CMoveAgent::StopVO() { GetSoundAnimationEventsLayer()->StopSoundsOnLayer(0); }

void CMoveAgent::SetSoundOcclusionAgent(CSoundInstance* instance) const
{
    // The same threshold as in PostPhysicsTick, so the occlusion passed on is one that tick keeps
    // up to date; below it the instance is left untouched.
    if (m_soundOcclusionFactor <= CSoundInstance::OcclusionEpsilon)
        return;
    instance->SetOccludable(m_soundOcclusionFactor);
    instance->SetCustomOcclusionAgent(m_id, m_soundOcclusion);
}

unsigned CMoveAgent::PlayVOAtPos(const char* name, bool bindToEntity, bool lock, int priority, float startTime)
{
    return GetSoundAnimationEventsLayer()->PlayVO(name, m_entity, m_id, m_position, bindToEntity, lock, priority,
                                                  startTime);
}

void CMoveAgent::SetSoundSet(const char* soundSet) { GetSoundAnimationEventsLayer()->SetSoundSet(soundSet); }

// The pointer is borrowed and not a copy; a caller that needs the name later should keep its own.
const char* CMoveAgent::GetSoundSet() { return GetSoundAnimationEventsLayer()->GetSoundSet().c_str(); }

String CMoveAgent::GetVOSoundName(const char* name)
{
    // A null name from the caller becomes an empty one before a String is built from it.
    return GetSoundAnimationEventsLayer()->GetVOSoundName(String(name ? name : ""));
}

void CMoveAgent::SetDead() { GetSoundAnimationEventsLayer()->StopSoundsOnLayer(-1); }
