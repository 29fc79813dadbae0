// The agent manager and the creature and custom behaviours: thin forwards
// to the world's side.
#include "squirrel/bind/AgentManager.h"

#include "engine/movement/CreatureMoveBehavior.h"
#include "engine/movement/CustomMoveBehavior.h"
#include "engine/movement/FlyerMoveBehavior.h"
#include "engine/movement/MoveAgent.h"
#include "squirrel/bind/ScriptWorld.h"
#include "squirrel/host/SqPlusDispatch.h"

namespace SquirrelBind
{
namespace CAgentManager
{
CMoveAgent* CreateAgent(unsigned id, unsigned behaviorType)
{
    return ScriptWorld().CreateAgent(static_cast<int>(id), behaviorType);
}

void DeleteAgent(CMoveAgent* agent)
{
    if (agent)
        ScriptWorld().DeleteAgent(agent);
}

void AddCharacterToWorld(CMoveAgent* agent, float x, float y, float z)
{
    if (agent)
        ScriptWorld().AttachAgent(agent, Vec3(x, y, z));
}

CMoveAgent* GetAgentById(int id) { return ScriptWorld().GetAgent(id); }

unsigned GetBehaviorType(int id)
{
    const CMoveAgent* agent = GetAgentById(id);
    return agent ? agent->GetBehaviorType() : 0;
}

bool SetPositionAndOrientationFast(int id, CScriptObject position, CScriptObject orientation)
{
    return ScriptWorld().SetAgentPositionAndOrientation(id, position.GetVector(), orientation.GetQuaternion());
}

void GetPositionFast(int id, CScriptObject position)
{
    if (const CMoveAgent* agent = GetAgentById(id))
        position.Set(agent->GetPosition());
}

void MakePlayerControlable(CMoveAgent* agent, bool control)
{
    if (agent)
        ScriptWorld().ControlCharacter(control ? agent : nullptr);
}

CCreatureMoveBehavior* GetCreatureBehavior(CMoveAgent* agent)
{
    CMovementBehavior* behavior = agent ? agent->GetBehavior() : nullptr;
    return behavior && CMovementBehavior::IsCreature(behavior->GetType())
               ? static_cast<CCreatureMoveBehavior*>(behavior)
               : nullptr;
}

CCustomMoveBehavior* GetCustomBehavior(CMoveAgent* agent)
{
    CMovementBehavior* behavior = agent ? agent->GetBehavior() : nullptr;
    return behavior && behavior->GetType() == CMovementBehavior::CUSTOM ? static_cast<CCustomMoveBehavior*>(behavior)
                                                                        : nullptr;
}
} // namespace CAgentManager

namespace CBehaviorCustom
{
void SetCustomFunction(CCustomMoveBehavior* behavior, CScriptObject function, bool waterCheck)
{
    if (!behavior)
        return;
    behavior->SetCustomFunction(function);
    behavior->SetWaterCheck(waterCheck);
}

void MoveTo(CCustomMoveBehavior* behavior, float x, float y, float z)
{
    if (behavior)
        behavior->MoveTo(Vec3(x, y, z));
}

bool RotateTo(CCustomMoveBehavior* behavior, float x, float y, float z, float maxDegreesPerSecond)
{
    return behavior && behavior->RotateTo(Vec3(x, y, z), maxDegreesPerSecond);
}
} // namespace CBehaviorCustom

namespace CBehaviorCreature
{
void SetVisibilityRange(CCreatureMoveBehavior* behavior, float visibility, float hearing)
{
    if (behavior)
        ScriptWorld().SetCreatureVisibilityRange(*behavior, visibility, hearing);
}

void SetVisibilityMask(CCreatureMoveBehavior* behavior, unsigned mask)
{
    if (behavior)
        behavior->SetVisibilityMask(mask);
}

void SetVisibilityObserveMask(CCreatureMoveBehavior* behavior, unsigned mask)
{
    if (behavior)
        behavior->SetVisibilityObserveMask(mask);
}
} // namespace CBehaviorCreature

// --- Flyers ---
namespace CFlyerScriptStandIn
{
CFlyerMovementBehavior* GetFlyerBehavior(CMoveAgent* agent)
{
    CMovementBehavior* behavior = agent ? agent->GetBehavior() : nullptr;
    return behavior && CMovementBehavior::IsFlyer(behavior->GetType()) ? static_cast<CFlyerMovementBehavior*>(behavior)
                                                                       : nullptr;
}

void AssignTask_Idle(CFlyerMovementBehavior* flyer, float speed, float height)
{
    if (flyer)
        flyer->AssignTask_Idle(speed, height);
}

void AssignTask_SteerTo(CFlyerMovementBehavior* flyer, float x, float y, float z, float speed, float checkDistance,
                        bool keepInZones)
{
    if (flyer)
        flyer->AssignTask_SteerTo(x, y, z, speed, checkDistance, keepInZones);
}

bool AssignTask_PlotPathProcedural(CFlyerMovementBehavior* flyer, CScriptObject acceptFunction)
{
    return flyer && flyer->AssignTask_PlotPathByScript(acceptFunction);
}

void SetZoneId(CFlyerMovementBehavior* flyer, const char* group)
{
    if (flyer)
        flyer->SetZoneId(group);
}

void Register()
{
    SqPlus::SQClassDefNoConstructor<CFlyerMovementBehavior>("CBehaviorFlyer")
        .StaticFunc(&AssignTask_Idle, "AssignTask_Idle")
        .StaticFunc(&AssignTask_SteerTo, "AssignTask_SteerTo")
        .StaticFunc(&AssignTask_PlotPathProcedural, "AssignTask_PlotPathProcedural")
        .StaticFunc(&SetZoneId, "SetZoneId");
}
} // namespace CFlyerScriptStandIn

namespace CAgentManager
{
void Register()
{
    SqPlus::SQClassDefNoConstructor<CMoveAgent>("CAgent")
        .StaticFunc(&CAgentManager::CreateAgent, "Create")
        .StaticFunc(&CAgentManager::DeleteAgent, "Delete")
        .StaticFunc(&CAgentManager::AddCharacterToWorld, "Add2World")
        .StaticFunc(&CAgentManager::GetAgentById, "GetById")
        .StaticFunc(&CAgentManager::GetBehaviorType, "GetBehaviorType")
        .StaticFunc(&CAgentManager::SetPositionAndOrientationFast, "SetPositionAndOrientationFast")
        .StaticFunc(&CAgentManager::GetPositionFast, "GetPositionFast")
        .StaticFunc(&CAgentManager::MakePlayerControlable, "MakePlayerControlable")
        .StaticFunc(&CAgentManager::GetCreatureBehavior, "GetCreatureBehavior")
        .StaticFunc(&CAgentManager::GetCustomBehavior, "GetCustomBehavior")
        .StaticFunc(&CFlyerScriptStandIn::GetFlyerBehavior, "GetFlyerBehavior");
}
} // namespace CAgentManager

namespace CBehaviorCreature
{
void Register()
{
    SqPlus::SQClassDefNoConstructor<CCreatureMoveBehavior>("CBehaviorCreature")
        .StaticFunc(&CBehaviorCreature::SetVisibilityRange, "SetVisibilityRange")
        .StaticFunc(&CBehaviorCreature::SetVisibilityMask, "SetVisibilityMask")
        .StaticFunc(&CBehaviorCreature::SetVisibilityObserveMask, "SetVisibilityObserveMask");
}
} // namespace CBehaviorCreature

namespace CBehaviorCustom
{
void Register()
{
    SqPlus::SQClassDefNoConstructor<CCustomMoveBehavior>("CBehaviorCustom")
        .StaticFunc(&CBehaviorCustom::SetCustomFunction, "SetCustomFunction")
        .StaticFunc(&CBehaviorCustom::MoveTo, "MoveTo")
        .StaticFunc(&CBehaviorCustom::RotateTo, "RotateTo");
}
} // namespace CBehaviorCustom
} // namespace SquirrelBind
