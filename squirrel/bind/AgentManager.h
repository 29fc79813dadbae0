#pragma once
// The agent manager (script class CAgent): the move agents that scripts
// make, which it owns until Delete or DeleteScriptAgents; their placement by
// id, movement tasks, player tuning, look-at solvers, stationary guns and
// navigation occluders; the agent, behaviour and steering-agent classes and
// their accessors (CAgent, CBehavior, CBehaviorCreature, CBehaviorFlyer,
// CBehaviorCustom, CSteeringAgent); the constructible record
// CSoundInstanceProperties.
//
// Instances of agents, behaviours and steering agents read as null (their
// methods raise "Invalid Instance Type") once their agent is no longer in
// the world nor owned here; a vector of an agent's position or orientation
// resolves the agent by id and reads zero once it is gone.
//
// Failure: Create of a type outside the spawn table answers null and logs
// "Unknown agent behaviour type %u for agent %u" (error); a null agent
// argument does nothing and answers the failure value (false, -1, 0, null);
// an unknown id leaves GetPositionFast's value as it was.
// Threads: the thread that runs the VM.

#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "squirrel/host/ScriptObject.h"

class CCreatureMoveBehavior;
class CCustomMoveBehavior;
class CFlyerMovementBehavior;
class CMoveAgent;
class CMovementBehavior;
class CSteeringAgent;

namespace SquirrelBind
{
namespace CAgentManager
{
// The stop reasons of TaskStop and TaskResume.
enum EAgentStopReason : unsigned
{
    AI = 1,
    AI_ACTIVITY = 4,
    AI_POSE = 8,
};

CMoveAgent* CreateAgent(unsigned id, unsigned behaviorType);
void DeleteAgent(CMoveAgent* agent);
// Every agent made by scripts, out of the client's hands and the world, at
// shutdown.
void DeleteScriptAgents();
void AddCharacterToWorld(CMoveAgent* agent, float x, float y, float z);
CMoveAgent* GetAgentById(int id);
unsigned GetBehaviorType(int id);
// False when there is no such agent.
bool SetPositionAndOrientationFast(int id, CScriptObject position, CScriptObject orientation);
void GetPositionFast(int id, CScriptObject position);
void GetOrientationFast(int id, CScriptObject orientation);
void MakePlayerControlable(CMoveAgent* agent, bool control);

// Movement tasks: 0 when the request is met at once, the distance from the
// target to the planned path's end when it ends short, else -1.
float TaskMove(CMoveAgent* agent, float x, float y, float z, float goalRadius, float maxSubstitute, unsigned flags,
               int followedId);
float TaskCorrectPath(CMoveAgent* agent, float x, float y, float z);
void TaskStop(CMoveAgent* agent, unsigned reason);
void TaskResumeMove(CMoveAgent* agent, unsigned reason);
void TaskIdle(CMoveAgent* agent);
// NPCs only (else false): the function steers the next ticks.
bool TaskSteer(CMoveAgent* agent, CScriptObject function, unsigned flags);
void TaskNoSteer(CMoveAgent* agent);

// Navigation occluders: -1 for an unknown entity; RemoveOccluder(-1) does
// nothing.
int CreateOccluderFromBBox(int entityId, bool persistent, unsigned groupFlags);
void RemoveOccluder(int id);

// The agent whose pointer a script instance holds, or null once it is gone.
CMoveAgent* LiveAgent(CMoveAgent* agent);
CMovementBehavior* LiveBehavior(CMovementBehavior* behavior);

// Registers CAgent, CBehavior, CBehaviorCreature and CBehaviorFlyer (bases
// first).
void Register();
// Registers CSteeringAgent (live while its NPC's behaviour is).
void RegisterSteering();
// Registers CBehaviorCustom.
void RegisterCustom();
// Registers the sound properties record (CSoundInstanceProperties).
void RegisterSoundProperties();
} // namespace CAgentManager
} // namespace SquirrelBind
