// The agent manager, the agent and behaviour classes and the force and
// sound-instance records.
#include "squirrel/bind/AgentManager.h"

#include "core/log/Log.h"
#include "core/math/Box.h"
#include "engine/input/Client.h"
#include "engine/movement/AgentsManager.h"
#include "engine/movement/CreatureMoveBehavior.h"
#include "engine/movement/CustomMoveBehavior.h"
#include "engine/movement/FlyerMoveBehavior.h"
#include "engine/movement/FlyerZone.h"
#include "engine/movement/MoveAgent.h"
#include "engine/movement/NPCMoveBehavior.h"
#include "engine/movement/PlayerMoveBehavior.h"
#include "engine/physics/objects/PlayerPhysicsCharacter.h"
#include "engine/blendtree/BlendTreeCreatureController.h"
#include "engine/blendtree/BlendTreePlayerController.h"
#include "engine/blendtree/BlendTreeStationaryGun.h"
#include "engine/console/CVar.h"
#include "engine/movement/SteeringAgent.h"
#include "engine/physics/ForceInfo.h"
#include "engine/physics/systems/PhysicsSystemController.h"
#include "engine/sound/SoundInstance.h"
#include "engine/world/Entity.h"
#include "engine/world/World.h"
#include "squirrel/bind/ScriptMethods.h"
#include "squirrel/bind/ScriptWorld.h"
#include "squirrel/host/SqPlusDispatch.h"
#include "squirrel/host/SquirrelVM.h"
#include "src/pathlib/PathfindManager.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

extern CVar VMoveSpeed; // "g_player_speed"

namespace SquirrelBind
{
namespace CAgentManager
{
namespace
{
std::vector<std::unique_ptr<CMoveAgent>>& OwnedAgents()
{
    static std::vector<std::unique_ptr<CMoveAgent>> agents;
    return agents;
}

// Whether test holds for an agent the manager owns or the world holds. Only
// those agents are read, so a kept pointer to a freed one is compared, never
// followed.
template <class Test>
bool AnyAgent(Test test)
{
    for (const auto& owned : OwnedAgents())
        if (test(owned.get()))
            return true;
    for (const CWorld::TAgentPair& pair : GWorld->m_agents)
        if (test(pair.second))
            return true;
    return false;
}

// Out of the client's hands and the world's lists.
void Release(CMoveAgent& agent)
{
    if (GClient.GetCharacter() == &agent)
        ScriptWorld().ControlCharacter(nullptr);
    if (agent.IsAttached())
        agent.Detach(GWorld);
}

template <class TBehavior>
TBehavior* NPCPart(CMoveAgent* agent)
{
    agent = LiveAgent(agent);
    if (!agent || !CMovementBehavior::IsNPC(agent->GetBehaviorType()))
        return nullptr;
    return dynamic_cast<TBehavior*>(agent->GetBehavior());
}

CMovementBehavior* BehaviorOf(CMoveAgent* agent)
{
    agent = LiveAgent(agent);
    return agent ? agent->GetBehavior() : nullptr;
}

// A request's answer as a task's result.
float TaskResult(CMoveAgent* agent, int answer, const Vec3& target)
{
    if (answer == 1)
        return 0.0f;
    CNPCMoveBehavior* npc = NPCPart<CNPCMoveBehavior>(agent);
    if (answer == 2 && npc && npc->GetSteeringAgent().GetPathData().m_path.Count() > 0)
    {
        const TDynArray<Vec3>& path = npc->GetSteeringAgent().GetPathData().m_path;
        return (target - path[path.Count() - 1]).Length();
    }
    return -1.0f;
}
} // namespace

CMoveAgent* LiveAgent(CMoveAgent* agent)
{
    return agent && AnyAgent([agent](const CMoveAgent* live) { return live == agent; }) ? agent : nullptr;
}

CMovementBehavior* LiveBehavior(CMovementBehavior* behavior)
{
    return behavior && AnyAgent([behavior](const CMoveAgent* live) { return live->GetBehavior() == behavior; })
               ? behavior
               : nullptr;
}

CMoveAgent* CreateAgent(unsigned id, unsigned behaviorType)
{
    auto agent = std::make_unique<CMoveAgent>(static_cast<int>(id), behaviorType);
    if (!agent->GetBehavior())
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Unknown agent behaviour type %u for agent %u\n", behaviorType, id);
        return nullptr;
    }
    OwnedAgents().push_back(std::move(agent));
    return OwnedAgents().back().get();
}

void DeleteAgent(CMoveAgent* agent)
{
    auto& owned = OwnedAgents();
    const auto found = std::find_if(owned.begin(), owned.end(), [agent](const auto& o) { return o.get() == agent; });
    if (!agent || found == owned.end())
        return;
    Release(*agent);
    // While the world's agent passes or a move's events run, the agent may
    // be the one being ticked or moved: it goes when they end.
    CMoveAgent* released = found->release();
    owned.erase(found);
    if (!GAgentsManager.m_deferredDestroys.Defer([released] { delete released; }))
        delete released;
}

void DeleteScriptAgents()
{
    for (const auto& agent : OwnedAgents())
        Release(*agent);
    OwnedAgents().clear();
}

void AddCharacterToWorld(CMoveAgent* agent, float x, float y, float z)
{
    agent = LiveAgent(agent);
    if (!agent)
        return;
    if (!agent->IsAttached())
        agent->Attach(GWorld);
    agent->SetPosition(Vec3(x, y, z));
}

CMoveAgent* GetAgentById(int id) { return GWorld->GetAgent(id); }

unsigned GetBehaviorType(int id)
{
    const CMoveAgent* agent = GetAgentById(id);
    return agent ? agent->GetBehaviorType() : 0;
}

bool SetPositionAndOrientationFast(int id, CScriptObject position, CScriptObject orientation)
{
    CMoveAgent* agent = GetAgentById(id);
    if (!agent)
        return false;
    agent->SetPosition(position.GetVector());
    agent->SetOrientation(orientation.GetQuaternion());
    return true;
}

void GetPositionFast(int id, CScriptObject position)
{
    if (const CMoveAgent* agent = GetAgentById(id))
        position.Set(agent->GetPosition());
}

void GetOrientationFast(int id, CScriptObject orientation)
{
    if (const CMoveAgent* agent = GetAgentById(id))
        orientation.Set(agent->GetOrientation());
}

void MakePlayerControlable(CMoveAgent* agent, bool control)
{
    if ((agent = LiveAgent(agent)))
        ScriptWorld().ControlCharacter(control ? agent : nullptr);
}

void SetMass(CMoveAgent* agent, float mass)
{
    if ((agent = LiveAgent(agent)))
        agent->SetMass(mass);
}

void DetachPhysic(CMoveAgent* agent)
{
    if (CMovementBehavior* behavior = BehaviorOf(agent))
        behavior->OnDetach(GWorld);
}

void AttachPhysic(CMoveAgent* agent)
{
    if (CMovementBehavior* behavior = BehaviorOf(agent))
        behavior->OnAttach(GWorld);
}

float TaskMove(CMoveAgent* agent, float x, float y, float z, float goalRadius, float maxSubstitute, unsigned flags,
               int followedId)
{
    CMovementBehavior* behavior = BehaviorOf(agent);
    if (!behavior)
        return -1.0f;
    const Vec3 target(x, y, z);
    return TaskResult(agent, behavior->MoveRequest(target, flags, goalRadius, maxSubstitute, followedId), target);
}

float TaskCorrectPath(CMoveAgent* agent, float x, float y, float z)
{
    CMovementBehavior* behavior = BehaviorOf(agent);
    if (!behavior)
        return -1.0f;
    const Vec3 target(x, y, z);
    return TaskResult(agent, behavior->CorrectRequest(target), target);
}

void TaskStop(CMoveAgent* agent, unsigned reason)
{
    if (CMovementBehavior* behavior = BehaviorOf(agent))
        behavior->StopMovement(reason);
}

void TaskResumeMove(CMoveAgent* agent, unsigned reason)
{
    if (CMovementBehavior* behavior = BehaviorOf(agent))
        behavior->ResumeMovement(reason);
}

void TaskIdle(CMoveAgent* agent)
{
    if (CMovementBehavior* behavior = BehaviorOf(agent))
        behavior->ResetControls();
}

bool TaskSteer(CMoveAgent* agent, CScriptObject function, unsigned flags)
{
    CNPCMoveBehavior* npc = NPCPart<CNPCMoveBehavior>(agent);
    if (!npc)
        return false;
    CSteeringAgent& steering = npc->GetSteeringAgent();
    steering.SteeringExternalControl(function);
    steering.m_externalFlags = flags;
    steering.m_moveFlags = flags | steering.m_requestFlags;
    return true;
}

void TaskNoSteer(CMoveAgent* agent)
{
    if (CNPCMoveBehavior* npc = NPCPart<CNPCMoveBehavior>(agent))
        npc->GetSteeringAgent().ResetExternalControl();
}

int CreateOccluderFromBBox(int entityId, bool persistent, unsigned groupFlags)
{
    const CEntity* entity = GWorld->GetEntity(entityId);
    if (!entity)
        return -1;
    return GPathfindManager.SpawnOccluderFromBBox(persistent, entity->GetBoundingBox(), Vec3(0.0f, 0.0f, 0.0f),
                                                  groupFlags);
}

int CreateOccluder(const char* name, bool persistent, unsigned groupFlags, float x, float y, float z, float qw,
                   float qx, float qy, float qz)
{
    return GPathfindManager.SpawnOccluder(name, persistent, Vec3(x, y, z), Quaternion(qw, qx, qy, qz), groupFlags);
}

void RemoveOccluder(int id)
{
    if (id != -1)
        GPathfindManager.DestroyOccluder(id);
}

CEntity* SetDummyMesh(CMoveAgent* agent)
{
    if (!(agent = LiveAgent(agent)))
        return nullptr;
    CEntity* entity = CEntity::CreateDummyEntity();
    entity->Attach(GWorld);
    agent->ControlEntity(entity);
    return entity;
}

bool IsLocationSafe(CMoveAgent* agent, float x, float y, float z)
{
    if (!(agent = LiveAgent(agent)))
        return false;
    float radius = 0.0f;
    unsigned flags = 0;
    if (CNPCMoveBehavior* npc = NPCPart<CNPCMoveBehavior>(agent))
    {
        const PathLib::CPathfindData& data = npc->GetSteeringAgent().GetPathData();
        radius = data.m_radius;
        flags = data.m_testFlags;
    }
    return GPathfindManager.TestLocation(Vec3(x, y, z), radius, flags, 0xFFFFFFFFu);
}

namespace
{
CPlayerMoveBehavior* PlayerPart(CMoveAgent* agent)
{
    agent = LiveAgent(agent);
    return agent && CMovementBehavior::IsPlayer(agent->GetBehaviorType())
               ? dynamic_cast<CPlayerMoveBehavior*>(agent->GetBehavior())
               : nullptr;
}

CCreatureBlendTreeController* CreatureController(CMoveAgent* agent)
{
    CMovementBehavior* behavior = BehaviorOf(agent);
    CBlendTreeController* controller = behavior ? behavior->GetBlendTreeController() : nullptr;
    return controller ? controller->AsCreatureBlendTreeController() : nullptr;
}
} // namespace

void SetRotationSpeedMultiplier(CMoveAgent* agent, float value)
{
    if (CPlayerMoveBehavior* player = PlayerPart(agent))
        player->SetRotationSpeedMultiplier(value);
}

void SetPlayerMaxMovementSpeedWhenJump(CMoveAgent* agent, float value)
{
    CPlayerMoveBehavior* player = PlayerPart(agent);
    if (CPlayerPhysicsCharacter* character = player ? player->GetCharacter() : nullptr)
        character->m_maxSpeedWhenJumping = value * VMoveSpeed.GetFloat();
}

void SetPlayerInertiaDamping(CMoveAgent* agent, float value)
{
    CPlayerMoveBehavior* player = PlayerPart(agent);
    if (auto* tree = player ? dynamic_cast<CPlayerBlendTreeController*>(player->GetBlendTreeController()) : nullptr)
        tree->SetInertiaDampingScale(value);
}

void SetPlayerForceCrouchDisabled(CMoveAgent* agent, bool on)
{
    if (CPlayerMoveBehavior* player = PlayerPart(agent))
        player->SetForceCrouchDisabled(on);
}

void SetPlayerForceCrouch(CMoveAgent* agent, bool on)
{
    if (CPlayerMoveBehavior* player = PlayerPart(agent))
        player->SetForceCrouch(on);
}

bool IsPlayerCrouching(CMoveAgent* agent)
{
    const CPlayerMoveBehavior* player = PlayerPart(agent);
    return player && player->IsCrouching();
}

void InitializeCreatureLookAtSolver(CMoveAgent* agent, int index, const char* bone, float x, float y, float z,
                                    float angleDegrees)
{
    constexpr float Radian = 0.017453292f;
    if (CCreatureBlendTreeController* tree = CreatureController(agent))
        tree->InitializeLookAtSolver(index, bone ? bone : "", Vec3(x, y, z), angleDegrees * Radian);
}

void SetCreatureLookAtTarget(CMoveAgent* agent, int index, float x, float y, float z)
{
    if (CCreatureBlendTreeController* tree = CreatureController(agent))
        tree->SetLookAtSolverTarget(index, Vec3(x, y, z));
}

void SetLookAtSolverEnabled(CMoveAgent* agent, int index, bool enabled, int flags)
{
    if (CCreatureBlendTreeController* tree = CreatureController(agent))
        tree->SetLookAtSolverEnabled(index, enabled, flags);
}

void SetCreatureLookAtLimits(CMoveAgent* agent, int index, float left, float right, float up, float down)
{
    if (CCreatureBlendTreeController* tree = CreatureController(agent))
        tree->SetLookAtSolverLimits(index, left, right, up, down);
}

void SetCreatureLookAtEyesPosition(CMoveAgent* agent, int index, float x, float y, float z)
{
    if (CCreatureBlendTreeController* tree = CreatureController(agent))
        tree->SetLookAtSolverEyesPosition(index, Vec3(x, y, z));
}

void SetStationaryGunAngleLimits(CMoveAgent* agent, float yawLimit, float pitchLimit, float yawSensitivity,
                                 float pitchSensitivity, float smoothing)
{
    agent = LiveAgent(agent);
    if (!agent || !CMovementBehavior::IsAnimable(agent->GetBehaviorType()))
        return;
    if (auto* gun = dynamic_cast<CStationaryGunBlendTreeController*>(agent->GetBehavior()->GetBlendTreeController()))
        gun->SetAngleLimits(yawLimit, pitchLimit, yawSensitivity, pitchSensitivity, smoothing);
}

namespace
{
// --- CAgent's own accessors ---
int GetId(CMoveAgent* agent) { return agent->GetId(); }
void ExternalSetPosition(CMoveAgent* agent, float x, float y, float z) { agent->SetPosition(Vec3(x, y, z)); }
void ExternalSetOrientation(CMoveAgent* agent, float w, float x, float y, float z)
{
    agent->SetOrientation(Quaternion(w, x, y, z));
}
// A script view of an agent's stored position or orientation by its id:
// X, Y, Z (and W) read the agent's current values, 0 once it is gone, and
// writing one changes the stored value alone.
struct SAgentVector
{
    int m_id = 0;
    bool m_orientation = false;
};

CMoveAgent* AgentOfId(int id)
{
    for (const auto& owned : OwnedAgents())
        if (owned->GetId() == id)
            return owned.get();
    return GetAgentById(id);
}

// The component the key names, or null for another key.
float* AgentVectorComponent(const SAgentVector& view, CMoveAgent* agent, const SQChar* key)
{
    if (!agent)
        return nullptr;
    if (view.m_orientation)
    {
        Quaternion& q = agent->m_orientation;
        return !std::strcmp(key, "W")   ? &q.w
               : !std::strcmp(key, "X") ? &q.x
               : !std::strcmp(key, "Y") ? &q.y
               : !std::strcmp(key, "Z") ? &q.z
                                        : nullptr;
    }
    Vec3& p = agent->m_position;
    return !std::strcmp(key, "X") ? &p.x : !std::strcmp(key, "Y") ? &p.y : !std::strcmp(key, "Z") ? &p.z : nullptr;
}

bool IsAgentVectorKey(const SAgentVector& view, const SQChar* key)
{
    return (view.m_orientation && !std::strcmp(key, "W")) || !std::strcmp(key, "X") || !std::strcmp(key, "Y") ||
           !std::strcmp(key, "Z");
}

SQInteger AgentVectorGet(HSQUIRRELVM vm)
{
    const auto* view =
        static_cast<SAgentVector*>(SqPlus::GetInstancePointer(vm, 1, SqPlus::ClassType<SAgentVector>::Get()));
    const SQChar* key = nullptr;
    if (!view || sq_gettype(vm, 2) != OT_STRING || sq_getstring(vm, 2, &key) < 0 || !IsAgentVectorKey(*view, key))
        return sq_throwerror(vm, "the index does not exist");
    const float* component = AgentVectorComponent(*view, AgentOfId(view->m_id), key);
    sq_pushfloat(vm, component ? *component : 0.0f);
    return 1;
}

SQInteger AgentVectorSet(HSQUIRRELVM vm)
{
    const auto* view =
        static_cast<SAgentVector*>(SqPlus::GetInstancePointer(vm, 1, SqPlus::ClassType<SAgentVector>::Get()));
    const SQChar* key = nullptr;
    SQFloat value = 0.0f;
    if (!view || sq_gettype(vm, 2) != OT_STRING || sq_getstring(vm, 2, &key) < 0 || !IsAgentVectorKey(*view, key) ||
        sq_getfloat(vm, 3, &value) < 0)
        return sq_throwerror(vm, "the index does not exist");
    if (float* component = AgentVectorComponent(*view, AgentOfId(view->m_id), key))
        *component = static_cast<float>(value);
    return 0;
}

CScriptObject AgentVector(const CMoveAgent& agent, bool orientation)
{
    HSQUIRRELVM vm = SquirrelVM::_VM;
    if (!SqPlus::CreateConstructNativeClassInstance(vm, "CAgentVector"))
        return CScriptObject();
    if (auto* view =
            static_cast<SAgentVector*>(SqPlus::GetInstancePointer(vm, -1, SqPlus::ClassType<SAgentVector>::Get())))
    {
        view->m_id = agent.GetId();
        view->m_orientation = orientation;
    }
    CScriptObject result = CScriptObject::CopyFromStack(-1);
    sq_poptop(vm);
    return result;
}

CScriptObject ScriptGetPosition(CMoveAgent* agent) { return AgentVector(*agent, false); }
CScriptObject ScriptGetOrientation(CMoveAgent* agent) { return AgentVector(*agent, true); }
void SetCollisionVerticalOffset(CMoveAgent* agent, float offset) { agent->SetCollisionVerticalOffset(offset); }
unsigned GetCollisionFlags(CMoveAgent* agent) { return agent->GetCollisionFlags(); }
void SetUseable(CMoveAgent* agent, bool on) { agent->SetUseable(on); }
void SetPickable(CMoveAgent* agent) { agent->SetPickable(); }
void SetNonPickable(CMoveAgent* agent) { agent->SetNonPickable(); }
void UnlinkEntity(CMoveAgent* agent, bool on) { agent->UnlinkEntity(on); }
// The move agent's own shape and body.
void SetRadius(CMoveAgent* agent, float radius) { agent->SetRadius(radius); }
void SetHeight(CMoveAgent* agent, float height) { agent->SetHeight(height); }
void CreateCapsule(CMoveAgent* agent, int layer, float radius, float height, float offset, unsigned flags)
{
    agent->CreateCapsule(layer, radius, height, offset, flags);
}
void ControlEntity(CMoveAgent* agent, CEntity* entity) { agent->ControlEntity(entity); }
CScriptObject GetVOSoundName(CMoveAgent* agent, const char* name)
{
    return CScriptObject(agent->GetVOSoundName(name).c_str());
}
void SetSoundSet(CMoveAgent* agent, const char* soundSet) { agent->SetSoundSet(soundSet ? soundSet : ""); }

CCreatureMoveBehavior* GetCreatureBehavior(CMoveAgent* agent)
{
    CMovementBehavior* behavior = agent->GetBehavior();
    return behavior && CMovementBehavior::IsCreature(behavior->GetType())
               ? static_cast<CCreatureMoveBehavior*>(behavior)
               : nullptr;
}
CCustomMoveBehavior* GetCustomBehavior(CMoveAgent* agent)
{
    CMovementBehavior* behavior = agent->GetBehavior();
    return behavior && (behavior->GetType() & CMovementBehavior::CUSTOM) ? static_cast<CCustomMoveBehavior*>(behavior)
                                                                         : nullptr;
}
CFlyerMovementBehavior* GetFlyerBehavior(CMoveAgent* agent)
{
    CMovementBehavior* behavior = agent->GetBehavior();
    return behavior && CMovementBehavior::IsFlyer(behavior->GetType()) ? static_cast<CFlyerMovementBehavior*>(behavior)
                                                                       : nullptr;
}

// --- CBehavior ---
template <class T>
T* LiveAs(T* behavior)
{
    return LiveBehavior(behavior) ? behavior : nullptr;
}
void Pin(CMovementBehavior* behavior, bool on) { behavior->Pin(on, 1); }
void LockOrientationToObject(CMovementBehavior* behavior, unsigned id) { behavior->LockOrientation(id); }
void LockOrientationToPosition(CMovementBehavior* behavior, float x, float y, float z)
{
    behavior->LockOrientation(x, y, z);
}
bool PlayAnimation(CMovementBehavior* behavior, const char* name) { return behavior->PlayAnimation(String(name)); }
bool SetAnimationSet(CMovementBehavior* behavior, const char* name) { return behavior->SetAnimationSet(String(name)); }
bool StopAnimation(CMovementBehavior* behavior, const char* name) { return behavior->StopAnimation(String(name)); }
bool IsAnimationPlaying(CMovementBehavior* behavior, const char* name)
{
    return behavior->IsAnimationPlaying(String(name));
}
bool DoCustomAnimationEvent(CMovementBehavior* behavior, const char* name)
{
    return behavior->DoCustomAnimationEvent(String(name));
}
void RegisterAttachment(CMovementBehavior* behavior, const char* name, int agentId)
{
    behavior->RegisterAttachment(String(name), agentId);
}

bool PlayBlendedAnimation(CMovementBehavior* behavior, const char* name, unsigned index, float weight)
{
    return behavior->PlayBlendedAnimation(String(name), index, weight);
}
bool PlayComplexAnimation(CMovementBehavior* behavior, const char* name, float weight)
{
    return behavior->PlayComplexAnimation(String(name), weight);
}
bool SetPose(CMovementBehavior* behavior, const char* name) { return behavior->SetPose(String(name)); }
bool PlayCustomAnimationFile(CMovementBehavior* behavior, const char* name, float speed, bool loop)
{
    return behavior->PlayCustomAnimationFile(String(name), speed, loop);
}
std::string GetCurrentAnimationSet(CMovementBehavior* behavior) { return behavior->GetCurrentAnimationSet().c_str(); }
// A force record from script; nothing for null.
void ApplyForce(CMovementBehavior* behavior, CForceInfo* force, bool set, int priority)
{
    if (force)
        behavior->ApplyForce(*force, set, priority);
}

// --- CBehaviorCreature ---
float GetYawOrientation(CCreatureMoveBehavior* behavior) { return behavior->GetYaw(); }
CSteeringAgent* GetSteeringAgent(CCreatureMoveBehavior* behavior)
{
    return CMovementBehavior::IsNPC(behavior->GetType())
               ? dynamic_cast<CNPCMoveBehavior*>(behavior)->CheckAndGetSteeringAgent()
               : nullptr;
}
void SetMovementSpeed(CCreatureMoveBehavior* behavior, float speed, float acceleration)
{
    behavior->SetMovementSpeed(speed, acceleration);
}
void SetVisibilityRange(CCreatureMoveBehavior* behavior, float visibility, float hearing)
{
    ScriptWorld().SetCreatureVisibilityRange(*behavior, visibility, hearing);
}
void SetVisibilityMask(CCreatureMoveBehavior* behavior, unsigned mask) { behavior->SetVisibilityMask(mask); }
void SetVisibilityObserveMask(CCreatureMoveBehavior* behavior, unsigned mask)
{
    behavior->SetVisibilityObserveMask(mask);
}
void SetUnlimitedVisibility(CCreatureMoveBehavior* behavior, bool on) { behavior->SetUnlimitedVisibility(on); }
float GetVisibilityRange(CCreatureMoveBehavior* behavior) { return behavior->GetVisibilityRange(); }
float GetHearingRange(CCreatureMoveBehavior* behavior) { return behavior->GetHearingRange(); }
void SetGhostMode(CCreatureMoveBehavior* behavior, bool on) { behavior->SetGhostMode(on); }
float GetAimPitch(CCreatureMoveBehavior* behavior) { return behavior->GetAimPitch(); }
void SetAimPitch(CCreatureMoveBehavior* behavior, float pitch) { behavior->SetAimPitch(pitch); }
Vec3 GetControlState(CCreatureMoveBehavior* behavior) { return behavior->GetControls(); }
bool IsKeyframed(CCreatureMoveBehavior* behavior) { return behavior->IsKeyframed(); }

void UpdateVisibility(CCreatureMoveBehavior* behavior) { behavior->ForceUpdateVisibility(); }
void ResetVisibility(CCreatureMoveBehavior* behavior) { behavior->ResetVisibility(); }
bool Serialize(CCreatureMoveBehavior* behavior, CScriptObject table) { return behavior->Serialize(table); }
bool Deserialize(CCreatureMoveBehavior* behavior, CScriptObject table) { return behavior->Deserialize(table); }
void OverrideAnimationSpeed(CCreatureMoveBehavior* behavior, float speed) { behavior->OverrideAnimationSpeed(speed); }
void OverrideAnimationWeight(CCreatureMoveBehavior* behavior, float weight)
{
    behavior->OverrideAnimationWeight(weight);
}
bool OnGround(CCreatureMoveBehavior* behavior)
{
    CPhysicsCharacter* character = behavior->GetPhysicsCharacter();
    return character && character->IsOnGround();
}
bool InWater(CCreatureMoveBehavior* behavior)
{
    const CPhysicsCharacter* character = behavior->GetPhysicsCharacter();
    return character && character->IsInWater();
}
bool IsInterpolatingPosition(CCreatureMoveBehavior* behavior) { return behavior->IsInterpolatingPosition(); }
void SetDefaultLockOrientationShift(CCreatureMoveBehavior* behavior, float x, float y, float z)
{
    behavior->SetDefaultLockOrientationShift(x, y, z);
}

// The operations only some creatures have: an NPC's, a flyer's or the
// player's; the others do nothing and answer 0 or false.
CNPCMoveBehavior* AsNPC(CCreatureMoveBehavior* behavior)
{
    return CMovementBehavior::IsNPC(behavior->GetType()) ? dynamic_cast<CNPCMoveBehavior*>(behavior) : nullptr;
}
CFlyerMovementBehavior* AsFlyer(CCreatureMoveBehavior* behavior)
{
    return CMovementBehavior::IsFlyer(behavior->GetType()) ? dynamic_cast<CFlyerMovementBehavior*>(behavior) : nullptr;
}
CPlayerMoveBehavior* AsPlayer(CCreatureMoveBehavior* behavior)
{
    return CMovementBehavior::IsPlayer(behavior->GetType()) ? dynamic_cast<CPlayerMoveBehavior*>(behavior) : nullptr;
}
Vec3 GetSteeringForce(CCreatureMoveBehavior* behavior)
{
    if (const CNPCMoveBehavior* npc = AsNPC(behavior))
        return npc->GetSteeringForce();
    if (const CFlyerMovementBehavior* flyer = AsFlyer(behavior))
        return flyer->GetSteeringForce();
    return Vec3(0.0f, 0.0f, 0.0f);
}
void SetMaxMovementMultiplier(CCreatureMoveBehavior* behavior, float value)
{
    if (CPlayerMoveBehavior* player = AsPlayer(behavior))
        player->SetMaxMovementSpeed(value);
}
void SetJumpStrength(CCreatureMoveBehavior* behavior, float value)
{
    if (CPlayerMoveBehavior* player = AsPlayer(behavior))
        player->SetJumpStrength(value);
}
void SetGravityMultiplier(CCreatureMoveBehavior* behavior, float value)
{
    if (CPlayerMoveBehavior* player = AsPlayer(behavior))
        player->SetGravityMultiplier(value);
}
void ApproximateMovement(CCreatureMoveBehavior* behavior, bool on)
{
    if (CNPCMoveBehavior* npc = AsNPC(behavior))
        npc->ApproximateMovement(on);
}
bool IsTurning(CCreatureMoveBehavior* behavior)
{
    if (const CNPCMoveBehavior* npc = AsNPC(behavior))
        return npc->IsTurning();
    const CFlyerMovementBehavior* flyer = AsFlyer(behavior);
    return flyer && flyer->IsTurning();
}
// A setter of an NPC or a flyer, whichever the creature is.
template <void (CNPCMoveBehavior::*Npc)(float), void (CFlyerMovementBehavior::*Flyer)(float)>
void SetOfNPCOrFlyer(CCreatureMoveBehavior* behavior, float value)
{
    if (CNPCMoveBehavior* npc = AsNPC(behavior))
        (npc->*Npc)(value);
    else if (CFlyerMovementBehavior* flyer = AsFlyer(behavior))
        (flyer->*Flyer)(value);
}
bool CanPerformCreatureEvasion(CCreatureMoveBehavior* behavior)
{
    CNPCMoveBehavior* npc = AsNPC(behavior);
    return npc && npc->CanPerformCreatureEvasion();
}
void SetCollisionGroup(CCreatureMoveBehavior* behavior, unsigned group)
{
    if (CNPCMoveBehavior* npc = AsNPC(behavior))
        npc->SetCollisionGroup(group);
}
unsigned GetCollisionTestDefaultFlags(CCreatureMoveBehavior* behavior)
{
    const CNPCMoveBehavior* npc = AsNPC(behavior);
    return npc ? npc->GetCollisionTestDefaultFlags() : 0;
}

// The player's dash; other creatures do not dash.
bool PerformDash(CCreatureMoveBehavior* behavior, float x, float y, float z)
{
    auto* player =
        CMovementBehavior::IsPlayer(behavior->GetType()) ? dynamic_cast<CPlayerMoveBehavior*>(behavior) : nullptr;
    return player && player->PerformDash(Vec3(x, y, z));
}

// The rows that several behaviour classes register in the same order.
template <class T>
struct SBehaviorRows
{
    template <class TDef>
    static void Orientation(TDef& definition)
    {
        using B = CMovementBehavior;
        AddCheckedMethod<T, &B::GetLockedTarget, &LiveAs<T>>(definition, "GetLockedTarget");
        AddCheckedMethod<T, &B::GetLockedObject, &LiveAs<T>>(definition, "GetLockedObject");
        AddCheckedMethod<T, &B::IsOrientationLocked, &LiveAs<T>>(definition, "IsOrientationLocked");
        AddCheckedMethod<T, &LockOrientationToObject, &LiveAs<T>>(definition, "LockOrientationToObject");
        AddCheckedMethod<T, &LockOrientationToPosition, &LiveAs<T>>(definition, "LockOrientationToPosition");
        AddCheckedMethod<T, &B::UnlockOrientation, &LiveAs<T>>(definition, "UnlockOrientation");
        AddCheckedMethod<T, &B::SetLockOrientationShift, &LiveAs<T>>(definition, "SetLockOrientationShift");
    }
    template <class TDef>
    static void Animation(TDef& definition)
    {
        using B = CMovementBehavior;
        AddCheckedMethod<T, &GetCurrentAnimationSet, &LiveAs<T>>(definition, "GetCurrentAnimationSet");
        AddCheckedMethod<T, &StopAnimation, &LiveAs<T>>(definition, "StopAnimation");
        AddCheckedMethod<T, &IsAnimationPlaying, &LiveAs<T>>(definition, "IsAnimationPlaying");
        AddCheckedMethod<T, &B::ScriptSetAnimationSpeed, &LiveAs<T>>(definition, "SetAnimationSpeed");
        AddCheckedMethod<T, &SetPose, &LiveAs<T>>(definition, "SetPose");
        AddCheckedMethod<T, &DoCustomAnimationEvent, &LiveAs<T>>(definition, "DoCustomAnimationEvent");
        AddCheckedMethod<T, &B::ScriptGetAnimationTransposition, &LiveAs<T>>(definition, "GetAnimationTransposition");
    }
    template <class TDef>
    static void AnimationTimes(TDef& definition)
    {
        using B = CMovementBehavior;
        AddCheckedMethod<T, &B::ScriptGetAnimationLength, &LiveAs<T>>(definition, "GetAnimationLength");
        AddCheckedMethod<T, &B::ScriptGetAnimationLength_R, &LiveAs<T>>(definition, "GetAnimationLength_R");
        AddCheckedMethod<T, &B::ScriptGetAnimationProgress, &LiveAs<T>>(definition, "GetAnimationProgress");
    }
    template <class TDef>
    static void VisibilityRanges(TDef& definition)
    {
        AddCheckedMethod<T, &SetUnlimitedVisibility, &LiveAs<T>>(definition, "SetUnlimitedVisibility");
        AddCheckedMethod<T, &SetVisibilityRange, &LiveAs<T>>(definition, "SetVisibilityRange");
        AddCheckedMethod<T, &GetVisibilityRange, &LiveAs<T>>(definition, "GetVisibilityRange");
    }
    template <class TDef>
    static void VisibilityUpdates(TDef& definition)
    {
        AddCheckedMethod<T, &UpdateVisibility, &LiveAs<T>>(definition, "UpdateVisibility");
        AddCheckedMethod<T, &GetHearingRange, &LiveAs<T>>(definition, "GetHearingRange");
        AddCheckedMethod<T, &ResetVisibility, &LiveAs<T>>(definition, "ResetVisibility");
        AddCheckedMethod<T, &SetVisibilityObserveMask, &LiveAs<T>>(definition, "SetVisibilityObserveMask");
        AddCheckedMethod<T, &SetVisibilityMask, &LiveAs<T>>(definition, "SetVisibilityMask");
    }
};

// --- CBehaviorFlyer ---
float GetVelocityScalar(CFlyerMovementBehavior* flyer) { return flyer->GetVelocity().Length(); }
CScriptObject GetZoneId(CFlyerMovementBehavior* flyer) { return CScriptObject(flyer->Scripts_GetZoneId().c_str()); }
void AssignTask_Idle(CFlyerMovementBehavior* flyer, float speed, float height)
{
    flyer->AssignTask_Idle(speed, height);
}
void AssignTask_SteerTo(CFlyerMovementBehavior* flyer, float x, float y, float z, float speed, float checkDistance,
                        bool keepInZones)
{
    flyer->AssignTask_SteerTo(x, y, z, speed, checkDistance, keepInZones);
}
// A zone path to a zone whose id the function accepts.
bool AssignTask_PlotPathProcedural(CFlyerMovementBehavior* flyer, CScriptObject acceptFunction)
{
    return flyer->AssignTask_PlotPathByScript(acceptFunction);
}
void SetZoneId(CFlyerMovementBehavior* flyer, const char* group) { flyer->SetZoneId(group); }

// --- CBehaviorCustom ---
void SetCustomFunction(CCustomMoveBehavior* behavior, CScriptObject function, bool waterCheck)
{
    behavior->SetCustomFunction(function);
    behavior->SetWaterCheck(waterCheck);
}
void MoveTo(CCustomMoveBehavior* behavior, float x, float y, float z) { behavior->MoveTo(Vec3(x, y, z)); }
bool RotateTo(CCustomMoveBehavior* behavior, float x, float y, float z, float maxDegreesPerSecond)
{
    return behavior->RotateTo(Vec3(x, y, z), maxDegreesPerSecond);
}

void MoveInLocalSpace(CCustomMoveBehavior* behavior, float x, float y, float z)
{
    behavior->MoveInLocalSpace(Vec3(x, y, z));
}
bool Rotate(CCustomMoveBehavior* behavior, float w, float x, float y, float z, float maxDegreesPerSecond)
{
    return behavior->Rotate(Quaternion(w, x, y, z), maxDegreesPerSecond);
}
void SetUpdateable(CCustomMoveBehavior* behavior, bool on) { behavior->SetUpdateable(on); }

// --- CSteeringAgent: live while its NPC's behaviour is ---
CSteeringAgent* LiveSteering(CSteeringAgent* steering)
{
    const auto owns = [steering](const CMoveAgent* agent)
    {
        auto* npc = CMovementBehavior::IsNPC(agent->GetBehaviorType())
                        ? dynamic_cast<CNPCMoveBehavior*>(agent->GetBehavior())
                        : nullptr;
        return npc && &npc->GetSteeringAgent() == steering;
    };
    return AnyAgent(owns) ? steering : nullptr;
}
float GetPathDistanceToTarget(CSteeringAgent* steering)
{
    const PathLib::CPathfindData& data = steering->GetPathData();
    if (data.m_path.Count() == 0)
        return 0.0f;
    const Vec3& last = data.m_path[data.m_path.Count() - 1];
    const Vec3& at = steering->GetPathData().m_start;
    return Vec2(last.x - at.x, last.y - at.y).Length();
}

void SetPathWeight(CSteeringAgent* steering, float weight) { steering->GetPathData().SetPathWeight(weight); }
float CheckTargetReachable(CSteeringAgent* steering, float x, float y, float z, float radius)
{
    return steering->CheckTargetReachable(Vec3(x, y, z), radius);
}
void SetConstant(CSteeringAgent* steering, unsigned index, float value) { steering->SetConstant(index, value); }
void ResetMovement(CSteeringAgent* steering) { steering->ResetMovement(); }
void DontUseAnimturnOnMove(CSteeringAgent* steering) { steering->DontUseAnimturnOnMove(); }

// --- Records ---
SQInteger SoundPropertiesRelease(SQUserPointer record, SQInteger)
{
    delete static_cast<CSoundInstanceProperties*>(record);
    return 0;
}

// () or (rolloff range, inside cone, outside cone, cone volume).
SQInteger ConstructSoundInstanceProperties(HSQUIRRELVM vm)
{
    const SQInteger count = sq_gettop(vm);
    if (count != 1 && count != 5)
        return sq_throwerror(vm, "Invalid CSoundInstanceProperties Constructor arguments");
    auto properties = std::make_unique<CSoundInstanceProperties>();
    if (count == 5)
    {
        SQFloat values[4] = {};
        for (int i = 0; i < 4; ++i)
            sq_getfloat(vm, 2 + i, &values[i]);
        properties->fRolloffRange = values[0];
        properties->fInsideCone = values[1];
        properties->fOutsideCone = values[2];
        properties->fConeVolume = values[3];
    }
    sq_setinstanceup(vm, 1, properties.release());
    sq_setreleasehook(vm, 1, &SoundPropertiesRelease);
    return 0;
}

} // namespace

void Register()
{
    using A = CMoveAgent;
    SqPlus::SQClassDefNoConstructor<A> agent("CAgent");
    agent.StaticFunc(&Null<A>, "Null")
        .StaticFunc(
            +[](A* a) { return LiveAgent(a) == nullptr; }, "IsNull");
    AddCheckedMethod<A, &SetHeight, &LiveAgent>(agent, "SetHeight");
    AddCheckedMethod<A, &A::GetHeight, &LiveAgent>(agent, "GetHeight");
    AddCheckedMethod<A, &SetCollisionVerticalOffset, &LiveAgent>(agent, "SetCollisionVerticalOffset");
    AddCheckedMethod<A, &A::SetMaxForce, &LiveAgent>(agent, "SetMaxForce");
    AddCheckedMethod<A, &GetId, &LiveAgent>(agent, "GetId");
    AddCheckedMethod<A, &A::OnSpawn, &LiveAgent>(agent, "OnSpawn");
    AddCheckedMethod<A, &A::GetEntity, &LiveAgent>(agent, "GetEntity");
    AddCheckedMethod<A, &ExternalSetPosition, &LiveAgent>(agent, "SetPosition");
    AddCheckedMethod<A, &ExternalSetOrientation, &LiveAgent>(agent, "SetOrientation");
    AddCheckedMethod<A, &ScriptGetPosition, &LiveAgent>(agent, "GetPosition");
    AddCheckedMethod<A, &ScriptGetOrientation, &LiveAgent>(agent, "GetOrientation");
    AddCheckedMethod<A, &A::GetYawOrientation, &LiveAgent>(agent, "GetYawOrientation");
    AddCheckedMethod<A, &A::GetPitchOrientation, &LiveAgent>(agent, "GetPitchOrientation");
    AddCheckedMethod<A, &A::GetCenterOfMass, &LiveAgent>(agent, "GetCenterOfMass");
    AddCheckedMethod<A, &A::GetBehavior, &LiveAgent>(agent, "GetBehavior");
    AddCheckedMethod<A, &A::ChangeBehavior, &LiveAgent>(agent, "ChangeBehavior");
    agent.StaticFunc(&GetBehaviorType, "GetBehaviorType");
    AddCheckedMethod<A, &A::SetDead, &LiveAgent>(agent, "SetDead");
    AddCheckedMethod<A, &A::StopVO, &LiveAgent>(agent, "StopVO");
    AddCheckedMethod<A, &A::PlayVO, &LiveAgent>(agent, "PlayVO");
    AddCheckedMethod<A, &A::PlayVOAtPos, &LiveAgent>(agent, "PlayVOAtPos");
    AddCheckedMethod<A, &GetVOSoundName, &LiveAgent>(agent, "GetVOSoundName");
    AddCheckedMethod<A, &SetSoundSet, &LiveAgent>(agent, "SetSoundSet");
    AddCheckedMethod<A, &A::SetSoundOcclusion, &LiveAgent>(agent, "SetSoundOcclusion");
    AddCheckedMethod<A, &GetCreatureBehavior, &LiveAgent>(agent, "GetCreatureBehavior");
    AddCheckedMethod<A, &GetCustomBehavior, &LiveAgent>(agent, "GetCustomBehavior");
    AddCheckedMethod<A, &GetFlyerBehavior, &LiveAgent>(agent, "GetFlyerBehavior");
    AddCheckedMethod<A, &ControlEntity, &LiveAgent>(agent, "ControlEntity");
    AddCheckedMethod<A, &A::ChangeId, &LiveAgent>(agent, "ChangeId");
    AddCheckedMethod<A, &SetUseable, &LiveAgent>(agent, "SetUseable");
    AddCheckedMethod<A, &SetPickable, &LiveAgent>(agent, "SetPickable");
    AddCheckedMethod<A, &SetNonPickable, &LiveAgent>(agent, "SetNonPickable");
    AddCheckedMethod<A, &A::SetContinuosMovement, &LiveAgent>(agent, "SetContinuosMovement");
    AddCheckedMethod<A, &A::SetParented, &LiveAgent>(agent, "SetParented");
    AddCheckedMethod<A, &GetCollisionFlags, &LiveAgent>(agent, "GetCollisionFlags");
    AddCheckedMethod<A, &A::GetRadius, &LiveAgent>(agent, "GetRadius");
    AddCheckedMethod<A, &SetRadius, &LiveAgent>(agent, "SetRadius");
    AddCheckedMethod<A, &A::GetYaw, &LiveAgent>(agent, "GetYaw");
    AddCheckedMethod<A, &CreateCapsule, &LiveAgent>(agent, "CreateCapsule");
    AddCheckedMethod<A, &A::CreateCylinder, &LiveAgent>(agent, "CreateCylinder");
    AddCheckedMethod<A, &A::CreateCandy, &LiveAgent>(agent, "CreateCandy");
    AddCheckedMethod<A, &A::ClearCollisionShape, &LiveAgent>(agent, "ClearCollisionShape");
    AddCheckedMethod<A, &UnlinkEntity, &LiveAgent>(agent, "UnlinkEntity");
    agent.StaticFunc(&GetPositionFast, "GetPositionFast")
        .StaticFunc(&GetOrientationFast, "GetOrientationFast")
        .StaticFunc(&SetPositionAndOrientationFast, "SetPositionAndOrientationFast")
        .StaticFunc(&AttachPhysic, "AttachPhysic")
        .StaticFunc(&DetachPhysic, "DetachPhysic")
        .StaticFunc(&SetDummyMesh, "SetDummyMesh")
        .StaticFunc(&AddCharacterToWorld, "Add2World")
        .StaticFunc(&SetMass, "SetMass")
        .StaticFunc(&MakePlayerControlable, "MakePlayerControlable")
        .StaticFunc(&CreateAgent, "Create")
        .StaticFunc(&DeleteAgent, "Delete")
        .StaticFunc(&GetAgentById, "GetById")
        .StaticFunc(&TaskCorrectPath, "TaskCorrectPath")
        .StaticFunc(&TaskMove, "TaskMove")
        .StaticFunc(&TaskSteer, "TaskSteer")
        .StaticFunc(&TaskNoSteer, "TaskNoSteer")
        .StaticFunc(&TaskStop, "TaskStop")
        .StaticFunc(&TaskResumeMove, "TaskResume")
        .StaticFunc(&TaskIdle, "TaskIdle")
        .StaticFunc(&SetPlayerInertiaDamping, "SetPlayerInertiaDamping")
        .StaticFunc(&IsPlayerCrouching, "IsPlayerCrouching")
        .StaticFunc(&SetPlayerForceCrouch, "SetPlayerForceCrouch")
        .StaticFunc(&SetPlayerForceCrouchDisabled, "SetPlayerForceCrouchDisabled")
        .StaticFunc(&SetPlayerMaxMovementSpeedWhenJump, "SetPlayerMaxMovementSpeedWhenJump")
        .StaticFunc(&SetRotationSpeedMultiplier, "SetRotationSpeedMultiplier")
        .StaticFunc(&InitializeCreatureLookAtSolver, "InitializeCreatureLookAtSolver")
        .StaticFunc(&SetCreatureLookAtTarget, "SetCreatureLookAtTarget")
        .StaticFunc(&SetLookAtSolverEnabled, "SetLookAtSolverEnabled")
        .StaticFunc(&SetCreatureLookAtLimits, "SetCreatureLookAtLimits")
        .StaticFunc(&SetStationaryGunAngleLimits, "SetStationaryGunAngleLimits")
        .StaticFunc(&IsLocationSafe, "IsLocationSafe")
        .StaticFunc(&CreateOccluder, "CreateOccluder")
        .StaticFunc(&CreateOccluderFromBBox, "CreateOccluderFromBBox")
        .StaticFunc(&RemoveOccluder, "RemoveOccluder");

    // The behaviour classes: each registers its rows in order; a derived
    // class's rows that its base has too replace the inherited ones.
    using B = CMovementBehavior;
    SqPlus::SQClassDefNoConstructor<B> behavior("CBehavior");
    behavior.StaticFunc(
        +[](B* b) { return LiveBehavior(b) == nullptr; }, "IsNull");
    SBehaviorRows<B>::Orientation(behavior);
    AddCheckedMethod<B, &Pin, &LiveAs<B>>(behavior, "Pin");
    AddCheckedMethod<B, &B::GetPin, &LiveAs<B>>(behavior, "GetPin");
    AddCheckedMethod<B, &B::ZeroVelocity, &LiveAs<B>>(behavior, "ZeroVelocity");
    AddCheckedMethod<B, &B::SpawnBlendTreeController, &LiveAs<B>>(behavior, "SpawnBlendTreeController");
    AddCheckedMethod<B, &B::AcquireSkeletonConstraints, &LiveAs<B>>(behavior, "AcquireSkeletonConstraints");
    AddCheckedMethod<B, &B::InterpolatePosition, &LiveAs<B>>(behavior, "InterpolatePosition");
    AddCheckedMethod<B, &B::SetBlendTreeActive, &LiveAs<B>>(behavior, "SetBlendTreeActive");
    AddCheckedMethod<B, &B::SetMasterWeight, &LiveAs<B>>(behavior, "SetMasterWeight");
    AddCheckedMethod<B, &PlayAnimation, &LiveAs<B>>(behavior, "PlayAnimation");
    AddCheckedMethod<B, &PlayBlendedAnimation, &LiveAs<B>>(behavior, "PlayBlendedAnimation");
    AddCheckedMethod<B, &PlayComplexAnimation, &LiveAs<B>>(behavior, "PlayComplexAnimation");
    AddCheckedMethod<B, &SetAnimationSet, &LiveAs<B>>(behavior, "SetAnimationSet");
    AddCheckedMethod<B, &B::ScriptSetCurrentAnimationSpeed, &LiveAs<B>>(behavior, "SetCurrentAnimationSpeed");
    SBehaviorRows<B>::Animation(behavior);
    AddCheckedMethod<B, &PlayCustomAnimationFile, &LiveAs<B>>(behavior, "PlayCustomAnimationFile");
    AddCheckedMethod<B, &B::SetRootPositionAndOrientation, &LiveAs<B>>(behavior, "SetRootPositionAndOrientation");
    AddCheckedMethod<B, &B::ScriptGetBlendTreePrivateValueId, &LiveAs<B>>(behavior, "GetBlendTreePrivateValueId");
    AddCheckedMethod<B, &B::ScriptSetBlendTreePrivateValue, &LiveAs<B>>(behavior, "SetBlendTreePrivateValue");
    AddCheckedMethod<B, &RegisterAttachment, &LiveAs<B>>(behavior, "RegisterAttachment");
    SBehaviorRows<B>::AnimationTimes(behavior);
    AddCheckedMethod<B, &B::GetVelocity, &LiveAs<B>>(behavior, "GetVelocity");
    AddCheckedMethod<B, &B::BlendedTurn, &LiveAs<B>>(behavior, "BlendedTurn");

    using C = CCreatureMoveBehavior;
    SqPlus::SQClassDefNoConstructor<C, B> creature("CBehaviorCreature", "CBehavior");
    creature.StaticFunc(
        +[](C* b) { return LiveBehavior(b) == nullptr; }, "IsNull");
    AddCheckedMethod<C, &ApplyForce, &LiveAs<C>>(creature, "ApplyForce");
    SBehaviorRows<C>::Orientation(creature);
    AddCheckedMethod<C, &SetDefaultLockOrientationShift, &LiveAs<C>>(creature, "SetDefaultLockOrientationShift");
    AddCheckedMethod<C, &GetSteeringAgent, &LiveAs<C>>(creature, "GetSteeringAgent");
    AddCheckedMethod<C, &C::SetBlendTreeActive, &LiveAs<C>>(creature, "SetBlendTreeActive");
    AddCheckedMethod<C, &PlayAnimation, &LiveAs<C>>(creature, "PlayAnimation");
    AddCheckedMethod<C, &PlayComplexAnimation, &LiveAs<C>>(creature, "PlayComplexAnimation");
    AddCheckedMethod<C, &SetAnimationSet, &LiveAs<C>>(creature, "SetAnimationSet");
    SBehaviorRows<C>::Animation(creature);
    SBehaviorRows<C>::AnimationTimes(creature);
    AddCheckedMethod<C, &PlayCustomAnimationFile, &LiveAs<C>>(creature, "PlayCustomAnimationFile");
    AddCheckedMethod<C, &C::SetRootPositionAndOrientation, &LiveAs<C>>(creature, "SetRootPositionAndOrientation");
    AddCheckedMethod<C, &C::ScriptGetBlendTreePrivateValueId, &LiveAs<C>>(creature, "GetBlendTreePrivateValueId");
    AddCheckedMethod<C, &GetSteeringForce, &LiveAs<C>>(creature, "GetSteeringForce");
    AddCheckedMethod<C, &SetMovementSpeed, &LiveAs<C>>(creature, "SetMovementSpeed");
    AddCheckedMethod<C, &SetMaxMovementMultiplier, &LiveAs<C>>(creature, "SetMaxMovementMultiplier");
    AddCheckedMethod<C, &SetJumpStrength, &LiveAs<C>>(creature, "SetJumpStrength");
    AddCheckedMethod<C, &SetGravityMultiplier, &LiveAs<C>>(creature, "SetGravityMultiplier");
    AddCheckedMethod<C, &ApproximateMovement, &LiveAs<C>>(creature, "ApproximateMovement");
    SBehaviorRows<C>::VisibilityRanges(creature);
    AddCheckedMethod<C, &IsKeyframed, &LiveAs<C>>(creature, "IsKeyframed");
    SBehaviorRows<C>::VisibilityUpdates(creature);
    AddCheckedMethod<C, &GetControlState, &LiveAs<C>>(creature, "GetControlState");
    AddCheckedMethod<C, &C::GetVelocity, &LiveAs<C>>(creature, "GetVelocity");
    AddCheckedMethod<C, &C::BlendedTurn, &LiveAs<C>>(creature, "BlendedTurn");
    AddCheckedMethod<C, &GetAimPitch, &LiveAs<C>>(creature, "GetAimPitch");
    AddCheckedMethod<C, &SetAimPitch, &LiveAs<C>>(creature, "SetAimPitch");
    AddCheckedMethod<C, &OnGround, &LiveAs<C>>(creature, "OnGround");
    AddCheckedMethod<C, &InWater, &LiveAs<C>>(creature, "InWater");
    AddCheckedMethod<C, &IsTurning, &LiveAs<C>>(creature, "IsTurning");
    AddCheckedMethod<C, &PerformDash, &LiveAs<C>>(creature, "PerformDash");
    AddCheckedMethod<C, &Pin, &LiveAs<C>>(creature, "Pin");
    AddCheckedMethod<C, &C::GetPin, &LiveAs<C>>(creature, "GetPin");
    AddCheckedMethod<C, &C::ZeroVelocity, &LiveAs<C>>(creature, "ZeroVelocity");
    AddCheckedMethod<C, &OverrideAnimationSpeed, &LiveAs<C>>(creature, "OverrideAnimationSpeed");
    AddCheckedMethod<C, &OverrideAnimationWeight, &LiveAs<C>>(creature, "OverrideAnimationWeight");
    AddCheckedMethod<C, static_cast<bool (C::*)(const CScriptObject&)>(&C::SpawnBlendTreeController), &LiveAs<C>>(
        creature, "SpawnBlendTreeController");
    AddCheckedMethod<C, &C::AcquireSkeletonConstraints, &LiveAs<C>>(creature, "AcquireSkeletonConstraints");
    AddCheckedMethod<C, &SetOfNPCOrFlyer<&CNPCMoveBehavior::SetTurningRate, &CFlyerMovementBehavior::SetTurningRate>,
                     &LiveAs<C>>(creature, "SetTurningRate");
    AddCheckedMethod<C,
                     &SetOfNPCOrFlyer<&CNPCMoveBehavior::SetTargetingRate, &CFlyerMovementBehavior::SetTargetingRate>,
                     &LiveAs<C>>(creature, "SetTargetingRate");
    AddCheckedMethod<C,
                     &SetOfNPCOrFlyer<&CNPCMoveBehavior::SetMoveApproximationStaticConst,
                                      &CFlyerMovementBehavior::SetMoveApproximationStaticConst>,
                     &LiveAs<C>>(creature, "SetMoveApproximationStaticConst");
    AddCheckedMethod<C,
                     &SetOfNPCOrFlyer<&CNPCMoveBehavior::SetMoveApproximationDistanceConst,
                                      &CFlyerMovementBehavior::SetMoveApproximationDistanceConst>,
                     &LiveAs<C>>(creature, "SetMoveApproximationDistanceConst");
    AddCheckedMethod<C, &C::InterpolatePosition, &LiveAs<C>>(creature, "InterpolatePosition");
    AddCheckedMethod<C, &IsInterpolatingPosition, &LiveAs<C>>(creature, "IsInterpolatingPosition");
    AddCheckedMethod<C, &GetYawOrientation, &LiveAs<C>>(creature, "GetYawOrientation");
    AddCheckedMethod<C, &CanPerformCreatureEvasion, &LiveAs<C>>(creature, "CanPerformCreatureEvasion");
    AddCheckedMethod<C, &SetGhostMode, &LiveAs<C>>(creature, "SetGhostMode");
    AddCheckedMethod<C, &Serialize, &LiveAs<C>>(creature, "Serialize");
    AddCheckedMethod<C, &Deserialize, &LiveAs<C>>(creature, "Deserialize");
    AddCheckedMethod<C, &SetCollisionGroup, &LiveAs<C>>(creature, "SetCollisionGroup");
    AddCheckedMethod<C, &GetCollisionTestDefaultFlags, &LiveAs<C>>(creature, "GetCollisionTestDefaultFlags");

    using F = CFlyerMovementBehavior;
    SqPlus::SQClassDefNoConstructor<F, C> flyer("CBehaviorFlyer", "CBehaviorCreature");
    flyer.StaticFunc(
        +[](F* b) { return LiveBehavior(b) == nullptr; }, "IsNull");
    AddCheckedMethod<F, &ApplyForce, &LiveAs<F>>(flyer, "ApplyForce");
    AddCheckedMethod<F, &F::GetSteeringForce, &LiveAs<F>>(flyer, "GetSteeringForce");
    AddCheckedMethod<F, &SetMovementSpeed, &LiveAs<F>>(flyer, "SetMovementSpeed");
    AddCheckedMethod<F, &F::IsOrientationLocked, &LiveAs<F>>(flyer, "IsOrientationLocked");
    AddCheckedMethod<F, &LockOrientationToObject, &LiveAs<F>>(flyer, "LockOrientationToObject");
    AddCheckedMethod<F, &LockOrientationToPosition, &LiveAs<F>>(flyer, "LockOrientationToPosition");
    AddCheckedMethod<F, &F::UnlockOrientation, &LiveAs<F>>(flyer, "UnlockOrientation");
    SBehaviorRows<F>::VisibilityRanges(flyer);
    SBehaviorRows<F>::VisibilityUpdates(flyer);
    AddCheckedMethod<F, &GetControlState, &LiveAs<F>>(flyer, "GetControlState");
    AddCheckedMethod<F, &F::GetVelocity, &LiveAs<F>>(flyer, "GetVelocity");
    AddCheckedMethod<F, &GetVelocityScalar, &LiveAs<F>>(flyer, "GetVelocityScalar");
    AddCheckedMethod<F, &OnGround, &LiveAs<F>>(flyer, "OnGround");
    AddCheckedMethod<F, &F::GetCurrentZone, &LiveAs<F>>(flyer, "GetCurrentZone");
    AddCheckedMethod<F, &F::IsTurning, &LiveAs<F>>(flyer, "IsTurning");
    AddCheckedMethod<F, &SetZoneId, &LiveAs<F>>(flyer, "SetZoneId");
    AddCheckedMethod<F, &GetZoneId, &LiveAs<F>>(flyer, "GetZoneId");
    AddCheckedMethod<F, &F::LimitVelocity, &LiveAs<F>>(flyer, "LimitVelocity");
    AddCheckedMethod<F, &F::GetCurrentTurningRate, &LiveAs<F>>(flyer, "GetCurrentTurningRate");
    AddCheckedMethod<F, &F::SetSpeedMultiplier, &LiveAs<F>>(flyer, "SetSpeedMultiplier");
    AddCheckedMethod<F, &F::SetManeuverability, &LiveAs<F>>(flyer, "SetManeuverability");
    AddCheckedMethod<F, &F::OverrideMaxPitch, &LiveAs<F>>(flyer, "OverrideMaxPitch");
    AddCheckedMethod<F, &F::SetPreferedFriendsSeparation, &LiveAs<F>>(flyer, "SetPreferedFriendsSeparation");
    AddCheckedMethod<F, &F::GetFollowAnimpathProgress, &LiveAs<F>>(flyer, "GetFollowAnimpathProgress");
    AddCheckedMethod<F, &AssignTask_Idle, &LiveAs<F>>(flyer, "AssignTask_Idle");
    AddCheckedMethod<F, &F::AssignTask_Dodge, &LiveAs<F>>(flyer, "AssignTask_Dodge");
    AddCheckedMethod<F, &AssignTask_SteerTo, &LiveAs<F>>(flyer, "AssignTask_SteerTo");
    AddCheckedMethod<F, &F::AssignTask_FollowAnimpath, &LiveAs<F>>(flyer, "AssignTask_FollowAnimpath");
    AddCheckedMethod<F, &F::AssignTask_FlyAroundTarget, &LiveAs<F>>(flyer, "AssignTask_FlyAroundTarget");
    AddCheckedMethod<F, &AssignTask_PlotPathProcedural, &LiveAs<F>>(flyer, "AssignTask_PlotPathProcedural");
    AddCheckedMethod<F, &F::AssignTask_ScriptControl, &LiveAs<F>>(flyer, "AssignTask_ScriptControl");
    AddCheckedMethod<F, &F::CorrectTask_SteerTo, &LiveAs<F>>(flyer, "CorrectTask_SteerTo");

    SqPlus::SQClassDef<SAgentVector> view("CAgentVector");
    view.RawFunc(&AgentVectorGet, "_get", "*").RawFunc(&AgentVectorSet, "_set", "*");
}

void RegisterSoundProperties()
{
    SqPlus::SQClassDefNoConstructor<CSoundInstanceProperties> sound("CSoundInstanceProperties");
    sound.RawFunc(&ConstructSoundInstanceProperties, "constructor", "*")
        .Var<int>(offsetof(CSoundInstanceProperties, nMode), "nMode")
        .Var<float>(offsetof(CSoundInstanceProperties, fInsideCone), "fInsideCone")
        .Var<float>(offsetof(CSoundInstanceProperties, fOutsideCone), "fOutsideCone")
        .Var<float>(offsetof(CSoundInstanceProperties, fConeVolume), "fConeVolume")
        .Var<float>(offsetof(CSoundInstanceProperties, fRolloffRange), "fRolloffRange");
}

void RegisterSteering()
{
    using S = CSteeringAgent;
    SqPlus::SQClassDefNoConstructor<S> steering("CSteeringAgent");
    steering.StaticFunc(
        +[](S* s) { return LiveSteering(s) == nullptr; }, "IsNull");
    AddCheckedMethod<S, &SetPathWeight, &LiveSteering>(steering, "SetPathWeight");
    AddCheckedMethod<S, &CheckTargetReachable, &LiveSteering>(steering, "CheckTargetReachable");
    AddCheckedMethod<S, &SetConstant, &LiveSteering>(steering, "SetConstant");
    AddCheckedMethod<S, &S::GetTurningState, &LiveSteering>(steering, "GetTurningState");
    AddCheckedMethod<S, &ResetMovement, &LiveSteering>(steering, "ResetMovement");
    AddCheckedMethod<S, &PathLib::CPathfindData::OnExternalScriptCompleted, &LiveSteering>(steering,
                                                                                           "OnExternalScriptCompleted");
    AddCheckedMethod<S, &PathLib::CPathfindData::EnableMetaconnections, &LiveSteering>(steering,
                                                                                       "EnableMetaconnections");
    AddCheckedMethod<S, &DontUseAnimturnOnMove, &LiveSteering>(steering, "DontUseAnimturnOnMove");
    AddCheckedMethod<S, &PathLib::CPathfindData::DisableMetaconnections, &LiveSteering>(steering,
                                                                                        "DisableMetaconnections");
    AddCheckedMethod<S, &GetPathDistanceToTarget, &LiveSteering>(steering, "GetPathDistanceToTarget");
}

void RegisterCustom()
{
    using U = CCustomMoveBehavior;
    SqPlus::SQClassDefNoConstructor<U, CMovementBehavior> custom("CBehaviorCustom", "CBehavior");
    custom.StaticFunc(
        +[](U* b) { return LiveBehavior(b) == nullptr; }, "IsNull");
    AddCheckedMethod<U, &SetCustomFunction, &LiveAs<U>>(custom, "SetCustomFunction");
    AddCheckedMethod<U, &ApplyForce, &LiveAs<U>>(custom, "ApplyForce");
    AddCheckedMethod<U, &MoveInLocalSpace, &LiveAs<U>>(custom, "MoveInLocalSpace");
    AddCheckedMethod<U, &MoveTo, &LiveAs<U>>(custom, "MoveTo");
    AddCheckedMethod<U, &RotateTo, &LiveAs<U>>(custom, "RotateTo");
    AddCheckedMethod<U, &Rotate, &LiveAs<U>>(custom, "Rotate");
    AddCheckedMethod<U, &SetUpdateable, &LiveAs<U>>(custom, "SetUpdateable");
}
} // namespace CAgentManager
} // namespace SquirrelBind
