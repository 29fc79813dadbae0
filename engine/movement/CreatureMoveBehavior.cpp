// The creature behaviour's registration, senses, physics character, facing,
// animation calls and saved state.
#include "engine/movement/CreatureMoveBehavior.h"

#include "core/log/Log.h"
#include "engine/animation/AnimConstraintCache.h"
#include "engine/physics/AgentEvents.h"
#include "engine/movement/AgentsManager.h"
#include "engine/movement/MoveAgent.h"
#include "engine/physics/ForceInfo.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/objects/PlayerPhysicsCharacter.h"
#include "engine/world/Entity.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/world/WorldHost.h"
#include "squirrel/host/ScriptObject.h"

#include <algorithm>
#include <cmath>

namespace
{
// The default behind GBlendTreeSpawn. It creates no controller and returns false, so
// SpawnBlendTreeController reports failure until something else is installed.
bool NoBlendTreeSpawn(CBlendTreeOwner&, CMoveAgent&, const CScriptObject&) { return false; }
// How deep the body may touch something and still count as free.
constexpr float CapsuleTouchDepth = 0.01f;
} // namespace

// constinit makes the service constant-initialised, so it already holds NoBlendTreeSpawn when
// dynamic initialisers in other translation units run, whatever their order.
constinit TInstalledService<TBlendTreeSpawn> GBlendTreeSpawn{NoBlendTreeSpawn};

// Takes ownership of the controller. The one held before is destroyed through the installed
// controller calls, since the deletion is reached through that service rather than a delete here.
// Passing the pointer already held keeps it alive, and passing null just drops the current one.
void CBlendTreeOwner::SetBlendTree(CBlendTreeController* controller)
{
    if (m_blendTree && m_blendTree != controller)
        GBlendTreeControllerCalls.Get().Delete(m_blendTree);
    m_blendTree = controller;
}

// Without a controller nothing happens, and the entity is not touched either. Otherwise the
// controller is switched first, so that the entity's PreTickListUpdate runs with the new state
// already in place. The agent may be null or have no entity; the switch still takes effect.
void CBlendTreeOwner::ForwardSetBlendTreeActive(CMoveAgent* agent, bool on)
{
    if (!m_blendTree)
        return;
    GBlendTreeControllerCalls.Get().SetBlendTreeActive(*m_blendTree, on);
    if (agent && agent->GetEntity())
        agent->GetEntity()->PreTickListUpdate();
}

// This and the Forward methods below test m_blendTree first, and the short circuit keeps the
// dereference from running on null. False therefore means either that there is no controller or
// that the controller call itself refused; callers can't tell the two apart.
bool CBlendTreeOwner::ForwardPlayAnimation(const String& name)
{
    return m_blendTree && GBlendTreeControllerCalls.Get().PlayAnimation(*m_blendTree, name);
}

bool CBlendTreeOwner::ForwardSetAnimationSet(const String& name)
{
    return m_blendTree && GBlendTreeControllerCalls.Get().SetAnimationSet(*m_blendTree, name);
}

bool CBlendTreeOwner::ForwardStopAnimation(const String& name)
{
    return m_blendTree && GBlendTreeControllerCalls.Get().StopAnimation(*m_blendTree, name);
}

bool CBlendTreeOwner::ForwardIsAnimationPlaying(const String& name) const
{
    return m_blendTree && GBlendTreeControllerCalls.Get().IsAnimationPlaying(*m_blendTree, name);
}

bool CBlendTreeOwner::ForwardSetAnimationSpeed(const String& name, float speed)
{
    return m_blendTree && GBlendTreeControllerCalls.Get().SetAnimationSpeed(*m_blendTree, name, speed);
}

// With no controller, length is left as the caller passed it, so it should be read only after a
// true result. The real flag goes through unchanged; the creature's GetAnimationLength passes
// false and GetAnimationLength_R passes true.
bool CBlendTreeOwner::ForwardGetAnimationLength(const String& name, bool real, float& length)
{
    return m_blendTree && GBlendTreeControllerCalls.Get().GetAnimationLength(*m_blendTree, name, real, length);
}

bool CBlendTreeOwner::ForwardGetAnimationProgress(const String& name, float& progress)
{
    return m_blendTree && GBlendTreeControllerCalls.Get().GetAnimationProgress(*m_blendTree, name, progress);
}

bool CBlendTreeOwner::ForwardPlayCustomAnimationFile(const String& name, float speed, bool loop)
{
    return m_blendTree && GBlendTreeControllerCalls.Get().PlayCustomAnimationFile(*m_blendTree, name, speed, loop);
}

// The root position starts at the agent's position, so it is meaningful before the first
// OnSetPosition or SetRootPositionAndOrientation. A null agent is accepted and leaves the root at
// its default.
CCreatureMoveBehavior::CCreatureMoveBehavior(CMoveAgent* agent, eType type)
    : CMovementBehavior(agent, type)
    , m_visibility(agent)
{
    if (agent)
        m_rootPosition = agent->GetPosition();
}

CCreatureMoveBehavior::~CCreatureMoveBehavior()
{
    SetBlendTree(nullptr); // the controller goes before the character
    SetPhysicsCharacter(nullptr);
    // Membership is looked up in the manager's list instead of relying on m_registered, which
    // stays true after OnDetach has already unregistered the agent. A creature that was detached
    // before destruction is thus not unregistered a second time.
    const TDynArray<CMoveAgent*>& creatures = GAgentsManager.GetCreatures();
    if (m_agent && std::find(creatures.begin(), creatures.end(), m_agent) != creatures.end())
        GAgentsManager.OnCreatureUnregistered(m_agent);
}

// --- Life in the world ---

void CCreatureMoveBehavior::OnSpawn()
{
    // Registers once per behaviour: a second spawn returns here. m_registered also tells OnAttach
    // and OnDetach that they may list and unlist the agent from now on.
    if (m_registered || !m_agent)
        return;
    m_registered = true;
    GAgentsManager.OnCreatureRegistered(m_agent);
}

// Makes the physics character on the first attach and reuses it on later ones, because OnDetach
// takes it out of the physics world without deleting it. Attaching again while the character is
// already in the physics world skips the placement and the entry.
void CCreatureMoveBehavior::OnAttach(CWorld*)
{
    if (!m_character)
        SetPhysicsCharacter(SpawnPhysicsCharacter());
    // Tested again because SpawnPhysicsCharacter may have returned null; the creature then
    // attaches without a body.
    if (m_character && !m_character->IsAddedToWorld())
    {
        if (m_agent)
            m_character->SetWorldPosition(m_agent->GetPosition()); // enters where the agent stands
        m_character->AttachToPhysicsWorld(GPhysicsWorld);
    }
    // If the creature attaches before OnSpawn, m_registered is still false and OnSpawn does the
    // listing. After a detach the flag is still true, so this line lists the agent again.
    if (m_registered && m_agent)
        GAgentsManager.OnCreatureRegistered(m_agent);
}

void CCreatureMoveBehavior::OnDetach(CWorld*)
{
    if (m_character && m_character->IsAddedToWorld())
        m_character->DetachFromPhysicsWorld(GPhysicsWorld);
    // m_registered is deliberately left set here; clearing it would stop the next OnAttach from
    // listing the agent again.
    if (m_registered && m_agent)
        GAgentsManager.OnCreatureUnregistered(m_agent);
}

// Carries a position set on the agent over to the body and the root, the opposite direction to
// PostPhysicsTick, which copies the body's position to the agent. Without it the next physics step
// would pull the agent back to where the body was left.
void CCreatureMoveBehavior::OnSetPosition()
{
    if (!m_agent)
        return;
    if (m_character)
        m_character->SetWorldPosition(m_agent->GetPosition());
    m_rootPosition = m_agent->GetPosition();
}

// Senses run only while the agent has COLLISION_USE_VISIBILITY, and then at intervals; the blend
// tree is updated on each call regardless of that flag.
void CCreatureMoveBehavior::PrePhysicsTick()
{
    if (m_agent && (m_agent->GetCollisionFlags() & COLLISION_USE_VISIBILITY))
    {
        const float now = WorldHost().GetClocks().m_gameTime;
        if (now >= m_visibility.m_nextUpdateTime)
        {
            // The next time is counted from now, not from the missed deadline, so a long frame
            // causes one update and no burst of catching up. With a deadline of 10.0, an interval
            // of 0.5 and a clock at 10.2, the next update is due at 10.7. It is set before
            // UpdateVisibility runs, so a change to it made during the update is kept.
            m_visibility.m_nextUpdateTime = now + m_visibility.m_updateInterval;
            m_visibility.UpdateVisibility();
        }
    }
    if (m_blendTree)
        GBlendTreeControllerCalls.Get().Update(*m_blendTree);
}

// --- Senses ---

void CCreatureMoveBehavior::SetVisibilityRange(float visibility, float hearing)
{
    // The ranges are stored even without an agent; only the flag needs one. Both ranges at zero
    // turn the periodic update off, while one nonzero range is enough to turn it on: visibility 0
    // with hearing 5 still sets the flag. Under unlimited visibility nonzero ranges leave the flag
    // as it is, so they don't restart the updates that SetUnlimitedVisibility stopped.
    m_visibility.m_visibilityRange = visibility;
    m_visibility.m_hearingRange = hearing;
    if (!m_agent)
        return;
    const unsigned flags = m_agent->GetCollisionFlags();
    if (visibility == 0.0f && hearing == 0.0f)
        m_agent->SetCollisionFlags(flags & ~COLLISION_USE_VISIBILITY);
    else if (!m_visibility.m_unlimitedVisibility)
        m_agent->SetCollisionFlags(flags | COLLISION_USE_VISIBILITY);
}

// Unlimited visibility replaces the periodic checks: the flag is cleared first, then the manager
// is told. Turning it off restores the flag for creatures other than the player, without looking
// at the ranges, so a creature with both ranges at zero gets the flag back too.
void CCreatureMoveBehavior::SetUnlimitedVisibility(bool on)
{
    m_visibility.m_unlimitedVisibility = on;
    if (!m_agent)
        return;
    const unsigned flags = m_agent->GetCollisionFlags();
    if (on)
    {
        m_agent->SetCollisionFlags(flags & ~COLLISION_USE_VISIBILITY);
        GAgentsManager.OnCreatureHasUnlimitedVisibility(m_agent);
    }
    else if ((flags & COLLISION_IS_PLAYER) == 0)
        m_agent->SetCollisionFlags(flags | COLLISION_USE_VISIBILITY);
}

// --- Animation ---

bool CCreatureMoveBehavior::SpawnBlendTreeController(const CScriptObject& table)
{
    return m_agent && GBlendTreeSpawn.Get()(*this, *m_agent, table);
}

bool CCreatureMoveBehavior::AcquireSkeletonConstraints(const CScriptObject& table)
{
    CEntity* entity = m_agent ? m_agent->GetEntity() : nullptr;
    CEntitySkinnedMesh* mesh = entity ? entity->As<CEntitySkinnedMesh>() : nullptr;
    if (!mesh)
        return false;
    // The cache call's outcome is not passed on: true means only that the agent has a skinned mesh
    // entity to give it.
    GAnimConstraintCache.AcquireSkeletonConstraints(mesh, table);
    return true;
}

void CCreatureMoveBehavior::SetBlendTreeActive(bool on) { ForwardSetBlendTreeActive(m_agent, on); }

bool CCreatureMoveBehavior::PlayAnimation(const String& name) { return ForwardPlayAnimation(name); }

bool CCreatureMoveBehavior::DoCustomAnimationEvent(const String& name)
{
    return m_blendTree && GBlendTreeControllerCalls.Get().CustomEvent(*m_blendTree, name);
}

bool CCreatureMoveBehavior::PlayBlendedAnimation(const String& name, unsigned index, float value)
{
    if (!m_blendTree)
        return false;
    // The weight is set before the animation starts so that the start already sees it. It is not
    // put back if PlayAnimation returns false.
    GBlendTreeControllerCalls.Get().SetMasterWeight(*m_blendTree, index, value);
    return GBlendTreeControllerCalls.Get().PlayAnimation(*m_blendTree, name);
}

void CCreatureMoveBehavior::SetMasterWeight(unsigned index, float value)
{
    if (m_blendTree)
        GBlendTreeControllerCalls.Get().SetMasterWeight(*m_blendTree, index, value);
}

bool CCreatureMoveBehavior::BlendedTurn(float angle)
{
    // The turn goes through the master weight slot TurnWeight, so a caller using SetMasterWeight
    // on that index shares it with turning.
    return m_blendTree && GBlendTreeControllerCalls.Get().BlendedTurn(*m_blendTree, TurnWeight, angle);
}

void CCreatureMoveBehavior::OverrideAnimationSpeed(float speed)
{
    if (m_blendTree)
        GBlendTreeControllerCalls.Get().OverwriteSpeed(*m_blendTree, speed);
}

bool CCreatureMoveBehavior::SetAnimationSet(const String& name) { return ForwardSetAnimationSet(name); }

// Gives an empty string when there is no controller.
String CCreatureMoveBehavior::GetCurrentAnimationSet() const
{
    return m_blendTree ? GBlendTreeControllerCalls.Get().GetCurrentAnimationSet(*m_blendTree) : String();
}

bool CCreatureMoveBehavior::StopAnimation(const String& name) { return ForwardStopAnimation(name); }

bool CCreatureMoveBehavior::SetCurrentAnimSpeed(float speed)
{
    return m_blendTree && GBlendTreeControllerCalls.Get().OverrideCurrentAnimationSpeed(*m_blendTree, speed);
}

bool CCreatureMoveBehavior::IsAnimationPlaying(const String& name) const { return ForwardIsAnimationPlaying(name); }

bool CCreatureMoveBehavior::SetAnimationSpeed(const String& name, float speed)
{
    return ForwardSetAnimationSpeed(name, speed);
}

bool CCreatureMoveBehavior::SetPose(const String& name)
{
    return m_blendTree && GBlendTreeControllerCalls.Get().SetPose(*m_blendTree, name);
}

bool CCreatureMoveBehavior::GetAnimationTransposition(const String& name, Vec3& translation)
{
    return m_blendTree && GBlendTreeControllerCalls.Get().GetAnimationTransposition(*m_blendTree, name, translation);
}

bool CCreatureMoveBehavior::GetAnimationLength(const String& name, float& length)
{
    return ForwardGetAnimationLength(name, false, length);
}

bool CCreatureMoveBehavior::GetAnimationLength_R(const String& name, float& length)
{
    return ForwardGetAnimationLength(name, true, length);
}

bool CCreatureMoveBehavior::GetAnimationProgress(const String& name, float& progress)
{
    return ForwardGetAnimationProgress(name, progress);
}

bool CCreatureMoveBehavior::PlayCustomAnimationFile(const String& name, float speed, bool loop)
{
    return ForwardPlayCustomAnimationFile(name, speed, loop);
}

// --- Facing ---

Quaternion CCreatureMoveBehavior::GetYawOrientation() const
{
    // Despite the name, the aim pitch is included: the result is the pitch rotation multiplied by
    // a rotation about Z. The arguments are w, x, y, z and use half angles, so a yaw of pi/2 with
    // no pitch gives about (0.707, 0, 0, 0.707). The order of the product matters, since rotations
    // about different axes don't commute.
    return GetPitchOrientation() * Quaternion(std::cos(0.5f * m_yaw), 0.0f, 0.0f, std::sin(0.5f * m_yaw));
}

Quaternion CCreatureMoveBehavior::GetPitchOrientation() const
{
    // A rotation about X by the aim pitch, built from half angles; a pitch of 0 gives the identity
    // (1, 0, 0, 0).
    return Quaternion(std::cos(0.5f * m_aimPitch), std::sin(0.5f * m_aimPitch), 0.0f, 0.0f);
}

// --- Physics character ---

void CCreatureMoveBehavior::SetPhysicsCharacter(CPhysicsCharacter* character)
{
    if (m_character && m_character != character)
    {
        // A character still in the physics world leaves it first.
        if (m_character->IsAddedToWorld())
            m_character->DetachFromPhysicsWorld(GPhysicsWorld);
        // The behaviour owns its character, so replacing it deletes the old one, and a pointer to
        // it kept elsewhere dangles. Passing the current character again changes nothing.
        delete m_character;
    }
    m_character = character;
}

void CCreatureMoveBehavior::Pin(bool on, unsigned short bits)
{
    if (!m_character)
        return;
    if (on)
        m_character->Pin(bits);
    else
        m_character->UnPin(bits);
}

// Changes the character and the agent's flag together, because GetGhostMode reads only the flag.
// Without a character it returns before either, so the flag does not claim a mode that no body
// has.
void CCreatureMoveBehavior::SetGhostMode(bool on)
{
    if (!m_character)
        return;
    m_character->SetGhostMode(on);
    if (m_agent)
        m_agent->SetGhostFlag(on);
}

bool CCreatureMoveBehavior::GetGhostMode() const
{
    return m_agent && (m_agent->GetCollisionFlags() & COLLISION_IS_GHOST);
}

// Shared by the three OnCreate methods: kind 0 is a capsule, 1 a cylinder and other values a candy
// shape. The layer number is cast without a range check, so callers must pass a valid
// EPhysicsLayer value.
void CCreatureMoveBehavior::AddShape(uint32_t kind, unsigned layer, float a, float b, float c, unsigned extra)
{
    const auto physicsLayer = static_cast<EPhysicsLayer>(layer);
    // Recorded before the character is checked, so a shape added while there is no body is still
    // kept in m_shapes.
    m_shapes.PushBack(CCharacterCollisionShapes{kind, physicsLayer, a, b, c, extra});
    if (!m_character)
        return;
    if (kind == 0)
        m_character->AddShapeCapsule(physicsLayer, a, b, c, extra);
    else if (kind == 1)
        m_character->AddShapeCylinder(physicsLayer, a, b, c, extra);
    else
        m_character->AddShapeCandy(physicsLayer, a, b, c, extra);
}

void CCreatureMoveBehavior::OnCreateCapsule(unsigned layer, float a, float b, float c, unsigned extra)
{
    AddShape(0, layer, a, b, c, extra);
}

void CCreatureMoveBehavior::OnCreateCylinder(unsigned layer, float a, float b, float c, unsigned extra)
{
    AddShape(1, layer, a, b, c, extra);
}

void CCreatureMoveBehavior::OnCreateCandy(unsigned layer, float a, float b, float c, unsigned extra)
{
    AddShape(2, layer, a, b, c, extra);
}

// Clears the body's shapes and the recorded list together; otherwise the list would still describe
// shapes the body no longer has.
void CCreatureMoveBehavior::OnClearCollisionShape()
{
    if (m_character)
        m_character->RemoveAllShapes();
    m_shapes.Clear();
}

// A force needs a body: without a character it is dropped, not stored for later, unlike a velocity
// or mass.
void CCreatureMoveBehavior::ApplyForce(const CForceInfo& force, bool set, int priority)
{
    if (m_character)
        m_character->ApplyForce(force.GetForce(), set, priority);
}

void CCreatureMoveBehavior::ZeroVelocity()
{
    m_velocity = Vec3(0.0f, 0.0f, 0.0f);
    if (m_character)
        m_character->ZeroVelocity();
}

// With a character this is the velocity it last put out, not the one last requested. The value
// stored by SetVelocity is returned only while there is no character.
Vec3 CCreatureMoveBehavior::GetVelocity() const { return m_character ? m_character->vLastVelocityOutput : m_velocity; }

void CCreatureMoveBehavior::SetVelocity(const Vec3& velocity)
{
    m_velocity = velocity;
    if (m_character)
        m_character->SetLinearVelocity(velocity);
}

// A creature without a character has nothing to collide and counts as free. With one, contact up
// to CapsuleTouchDepth (0.01) deep is tolerated, so resting against a surface need not fail the
// test.
bool CCreatureMoveBehavior::CheckIsCapsuleNonColliding() const
{
    return !m_character || m_character->IsCurrentLocationValid(CapsuleTouchDepth);
}

// Only the speed is handed to the character; the acceleration multiplier stays in the behaviour.
void CCreatureMoveBehavior::SetMovementSpeed(float speed, float acceleration)
{
    m_movementSpeed = speed;
    m_accelerationMultiplier = acceleration;
    if (m_character)
        m_character->SetMovementSpeed(speed);
}

void CCreatureMoveBehavior::SetMass(float mass)
{
    m_mass = mass;
    if (m_character)
        m_character->SetMass(mass);
}

void CCreatureMoveBehavior::PostPhysicsTick()
{
    // A body outside the physics world was not moved by the step, so its position must not
    // overwrite the agent's.
    if (!m_character || !m_agent || !m_character->IsAddedToWorld())
        return;
    // The character finishes its own step first; the position read on the next line is the one it
    // settles on. The agent's m_position is then written directly, and UpdatePosition must follow
    // so that the agent acts on the new value.
    m_character->PostPhysicsTick();
    m_agent->m_position = m_character->GetWorldPosition();
    m_agent->UpdatePosition(true);
}

// Sends the velocity to scripts as three separate arguments in x, y, z order, so handlers must
// take them that way. Like the two fall events below, it is dropped, not queued, when script
// events can't be sent.
void CCreatureMoveBehavior::OnHighVelocity(const Vec3& velocity)
{
    if (m_agent && CMoveAgent::CanSendScriptEvents())
        m_agent->ScriptEvent(VELOCITY_HIGH).Argument(velocity.x).Argument(velocity.y).Argument(velocity.z);
}

void CCreatureMoveBehavior::OnFallenFromHeight(float height)
{
    if (m_agent && CMoveAgent::CanSendScriptEvents())
        m_agent->ScriptEvent(FALLEN_FROM_HEIGHT).Argument(height);
}

void CCreatureMoveBehavior::OnFall()
{
    if (m_agent && CMoveAgent::CanSendScriptEvents())
        m_agent->ScriptEvent(EVENT_FALLING);
}

// --- Control state and saved state ---

void CCreatureMoveBehavior::SetRootPositionAndOrientation(float x, float y, float z, float yaw)
{
    m_rootPosition = Vec3(x, y, z);
    m_rootYaw = yaw;
    m_rootPositionSet = true;
}

// Only stores the target, yaw and time; the control state is not changed here. Deserialize relies
// on that, having set CS_INTERPOLATION itself before calling.
void CCreatureMoveBehavior::SetInterpolation(const Vec3& target, float yaw, float time)
{
    m_interpolationTarget = target;
    m_interpolationYaw = yaw;
    m_interpolationTime = time;
}

namespace
{
void SaveField(CScriptObject& table, const char* key, const CScriptObject& value)
{
    table.CreateField(CScriptObject(key), value);
}
} // namespace

// The keys are those saves carry ("Traget" included).
bool CCreatureMoveBehavior::Serialize(CScriptObject& table) const
{
    // Control state and animation flags are written unconditionally. The other keys appear only
    // when they apply, and Deserialize takes a missing key as nothing to restore, so a new
    // optional key needs an Exist check there.
    SaveField(table, "Serialize_ControlState", CScriptObject(int(m_controlState)));
    SaveField(table, "Serialize_AnimControlFlags", CScriptObject(int(m_animControlFlags)));
    if (m_character && m_character->IsForcedKeyframed())
        SaveField(table, "Serialize_Keyframed", CScriptObject(true));
    if (m_controlState == CS_ANIMATION)
    {
        SaveField(table, "Serialize_rootPositionAndOrientationYawX", CScriptObject(m_rootPosition.x));
        SaveField(table, "Serialize_rootPositionAndOrientationYawY", CScriptObject(m_rootPosition.y));
        SaveField(table, "Serialize_rootPositionAndOrientationYawZ", CScriptObject(m_rootPosition.z));
        // The key ends in W but holds the root yaw angle, not a quaternion component.
        SaveField(table, "Serialize_rootPositionAndOrientationYawW", CScriptObject(m_rootYaw));
    }
    const unsigned short pins = GetPinned();
    if (pins & CPhysicsCharacter::PIN_CONTINUOUS)
    {
        // The continuous target is saved because the pin itself is not restored: on load the agent
        // is placed at this point instead.
        const Vec3& target = m_character->GetContinuousTarget();
        SaveField(table, "Serialize_PinnedTragetPosX", CScriptObject(target.x));
        SaveField(table, "Serialize_PinnedTragetPosY", CScriptObject(target.y));
        SaveField(table, "Serialize_PinnedTragetPosZ", CScriptObject(target.z));
    }
    // The full mask is written, with PIN_CONTINUOUS still in it; Deserialize needs that bit to
    // know that a target was saved.
    if (pins)
        SaveField(table, "Serialize_Pinned", CScriptObject(int(pins)));
    if (GetGhostMode())
        SaveField(table, "Serialize_GhostMode", CScriptObject(true));
    if (m_controlState == CS_INTERPOLATION)
    {
        // An interpolating creature saves its target in place of a vertical velocity, so on load
        // the velocity is left alone.
        SaveField(table, "Serialize_InterpolatePositionX", CScriptObject(m_interpolationTarget.x));
        SaveField(table, "Serialize_InterpolatePositionY", CScriptObject(m_interpolationTarget.y));
        SaveField(table, "Serialize_InterpolatePositionZ", CScriptObject(m_interpolationTarget.z));
        SaveField(table, "Serialize_InterpolateYaw", CScriptObject(m_interpolationYaw));
        SaveField(table, "Serialize_InterpolateTime", CScriptObject(m_interpolationTime));
    }
    else
        SaveField(table, "Serialize_VelocityZ", CScriptObject(GetVelocity().z));
    return true;
}

bool CCreatureMoveBehavior::Deserialize(const CScriptObject& table)
{
    // Only the vertical part is saved, so a falling creature goes on falling while its sideways
    // motion starts from zero: a saved -3 becomes (0, 0, -3).
    if (table.Exist("Serialize_VelocityZ"))
        SetVelocity(Vec3(0.0f, 0.0f, table.GetFloat("Serialize_VelocityZ")));
    // Without a control state nothing further is read; the velocity above is then all that is
    // restored.
    if (!table.Exist("Serialize_ControlState"))
        return true;

    // A state outside the known ones would leave the tick nothing to run.
    const int state = table.GetInt("Serialize_ControlState");
    // The check relies on CS_STEERING being the lowest state and CS_PLAYER the highest. A state
    // added outside that range would be replaced by the initial one on load. The numbers are
    // stored in saves, so reordering the states changes what old saves mean.
    if (state < int(CS_STEERING) || state > int(CS_PLAYER))
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Saved creature control state %d is unknown; using the initial one\n",
                          state);
        m_controlState = InitialControlState();
    }
    else
        m_controlState = eControlState(state);
    // Tests the state as accepted above, not the saved number, so a rejected state can still
    // restore a root if the initial state is CS_ANIMATION.
    if (m_controlState == CS_ANIMATION && table.Exist("Serialize_rootPositionAndOrientationYawX"))
    {
        m_rootPosition = Vec3(table.GetFloat("Serialize_rootPositionAndOrientationYawX"),
                              table.GetFloat("Serialize_rootPositionAndOrientationYawY"),
                              table.GetFloat("Serialize_rootPositionAndOrientationYawZ"));
        m_rootYaw = table.GetFloat("Serialize_rootPositionAndOrientationYawW");
    }
    if (m_controlState == CS_INTERPOLATION && table.Exist("Serialize_InterpolateTime"))
        SetInterpolation(Vec3(table.GetFloat("Serialize_InterpolatePositionX"),
                              table.GetFloat("Serialize_InterpolatePositionY"),
                              table.GetFloat("Serialize_InterpolatePositionZ")),
                         table.GetFloat("Serialize_InterpolateYaw"), table.GetFloat("Serialize_InterpolateTime"));
    // The player's crouch shapes are applied afresh only on the next change.
    if (GetType() == PLAYER_CREATURE)
        if (auto* player = dynamic_cast<CPlayerPhysicsCharacter*>(m_character))
            player->m_crouchReevaluation = false;

    // Serialize stored the mask as an int; the cast back to unsigned recovers the same bits, even
    // when the top one made the saved number negative.
    m_animControlFlags = unsigned(table.GetInt("Serialize_AnimControlFlags"));
    if (table.Exist("Serialize_Keyframed") && m_character)
        m_character->ForceKeyframed();
    if (table.Exist("Serialize_Pinned"))
    {
        unsigned short bits = static_cast<unsigned short>(table.GetInt("Serialize_Pinned"));
        if (bits & CPhysicsCharacter::PIN_CONTINUOUS)
        {
            // The continuous bit is removed so that Pin gets only the remaining bits. A mask of
            // PIN_CONTINUOUS plus one other bit moves the agent to the saved target and then pins
            // with the other bit alone; PIN_CONTINUOUS by itself moves the agent and pins nothing.
            bits &= ~CPhysicsCharacter::PIN_CONTINUOUS;
            if (m_agent && table.Exist("Serialize_PinnedTragetPosX"))
                m_agent->SetPosition(Vec3(table.GetFloat("Serialize_PinnedTragetPosX"),
                                          table.GetFloat("Serialize_PinnedTragetPosY"),
                                          table.GetFloat("Serialize_PinnedTragetPosZ")));
        }
        // Pinning comes after the move, so the body is pinned once the agent has its restored
        // position.
        if (bits)
            Pin(true, bits);
    }
    // Goes through SetGhostMode so that the body and the agent's flag agree. As with the pins,
    // this takes effect only if the character exists by the time the save is read.
    if (table.Exist("Serialize_GhostMode"))
        SetGhostMode(table.GetBool("Serialize_GhostMode"));
    return true;
}
