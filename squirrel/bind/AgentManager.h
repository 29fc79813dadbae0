#pragma once
// The agent manager's agent life and fast position (CAgent), a creature's
// behaviour and its senses (CAgent.GetCreatureBehavior(agent),
// CBehaviorCreature.SetVisibilityRange(behaviour, visibility, hearing) and
// its masks, in static form until the classes' methods are bound) and a
// custom behaviour's function and moves (CBehaviorCustom). Each forwards to
// the layers above through squirrel/bind/ScriptWorld.h.
//
// Failure: without an installed world side the calls do nothing and answer
// 0, false, "" or null; a null agent argument does nothing; an unknown id
// leaves GetPositionFast's value as it was.
// Threads: the thread that runs the VM.

#include "core/base/String.h"
#include "core/math/Vector.h"
#include "squirrel/host/ScriptObject.h"

class CCreatureMoveBehavior;
class CCustomMoveBehavior;
class CFlyerMovementBehavior;
class CMoveAgent;

namespace SquirrelBind
{
namespace CAgentManager
{
CMoveAgent* CreateAgent(unsigned id, unsigned behaviorType);
void DeleteAgent(CMoveAgent* agent);
void AddCharacterToWorld(CMoveAgent* agent, float x, float y, float z);
CMoveAgent* GetAgentById(int id);
unsigned GetBehaviorType(int id);
// False when there is no such agent.
bool SetPositionAndOrientationFast(int id, CScriptObject position, CScriptObject orientation);
void GetPositionFast(int id, CScriptObject position);
void MakePlayerControlable(CMoveAgent* agent, bool control);
// The agent's behaviour when it is a creature's, else null.
CCreatureMoveBehavior* GetCreatureBehavior(CMoveAgent* agent);
// The agent's custom behaviour; null for any other behaviour.
CCustomMoveBehavior* GetCustomBehavior(CMoveAgent* agent);
// Registers CAgent.
void Register();
} // namespace CAgentManager

namespace CBehaviorCustom
{
// The function called every tick with (agent id, dt), and whether the next
// moves report entering water (once).
void SetCustomFunction(CCustomMoveBehavior* behavior, CScriptObject function, bool waterCheck);
void MoveTo(CCustomMoveBehavior* behavior, float x, float y, float z);
bool RotateTo(CCustomMoveBehavior* behavior, float x, float y, float z, float maxDegreesPerSecond);
// Registers CBehaviorCustom.
void Register();
} // namespace CBehaviorCustom

namespace CBehaviorCreature
{
void SetVisibilityRange(CCreatureMoveBehavior* behavior, float visibility, float hearing);
void SetVisibilityMask(CCreatureMoveBehavior* behavior, unsigned mask);
void SetVisibilityObserveMask(CCreatureMoveBehavior* behavior, unsigned mask);
// Registers CBehaviorCreature.
void Register();
} // namespace CBehaviorCreature

// --- Flyers: CAgent.GetFlyerBehavior and CBehaviorFlyer's task calls, in
// static form (the behaviour first) until the flyer's class is bound; each
// does nothing (false) for a null behaviour. ---
namespace CFlyerScriptStandIn
{
// The agent's flyer behaviour; null for any other behaviour.
CFlyerMovementBehavior* GetFlyerBehavior(CMoveAgent* agent);
void AssignTask_Idle(CFlyerMovementBehavior* flyer, float speed, float height);
void AssignTask_SteerTo(CFlyerMovementBehavior* flyer, float x, float y, float z, float speed, float checkDistance,
                        bool keepInZones);
// A zone path to a zone whose id the function accepts (it is called with
// the id and answers a bool).
bool AssignTask_PlotPathProcedural(CFlyerMovementBehavior* flyer, CScriptObject acceptFunction);
void SetZoneId(CFlyerMovementBehavior* flyer, const char* group);
// Registers CBehaviorFlyer (CAgent's registration names GetFlyerBehavior).
void Register();
} // namespace CFlyerScriptStandIn

} // namespace SquirrelBind
