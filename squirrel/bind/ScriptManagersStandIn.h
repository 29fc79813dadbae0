#pragma once
// Stand-in for the script API managers until they are built: the area
// loader's geometry and map-state calls (script class QAreaLoader), the
// agent manager's agent life and fast position (CAgent), a creature's
// behaviour and its senses (CAgent.GetCreatureBehavior(agent),
// CBehaviorCreature.SetVisibilityRange(behaviour, visibility, hearing) and
// its masks, in static form until the classes are bound), the console's
// Execute (Console), and the sound engine's and sound instances' calls
// (CSoundEngine, CSoundInstance), under the real names. Each forwards to the layers above
// through squirrel/bind/ScriptWorld.h; registered by Bind2Squirrel.
//
// Failure: without an installed world side the calls do nothing and answer
// 0, false, "" or null; a null agent argument does nothing; an unknown id
// leaves GetPositionFast's value as it was.
// Threads: the thread that runs the VM.

#include "core/base/String.h"
#include "core/math/Vector.h"
#include "squirrel/host/ScriptObject.h"

class CCreatureMoveBehavior;
class CMoveAgent;
class CSoundInstance;

namespace SquirrelBind
{
namespace CAreaLoader
{
int LoadAreaGeometry(const char* mapName);
void LoadAreaGeometryDelayed(CScriptObject sections, CScriptObject states, const char* initialState,
                             const char* sectorName, const char* foliageName);
void UnloadAreaGeometry();
void LoadProperMapStateLayers();
int ChangeMapStateRequest(const char* state, bool cache, int mode);
const char* GetCurrentMapStateName();
} // namespace CAreaLoader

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
} // namespace CAgentManager

namespace CBehaviorCreature
{
void SetVisibilityRange(CCreatureMoveBehavior* behavior, float visibility, float hearing);
void SetVisibilityMask(CCreatureMoveBehavior* behavior, unsigned mask);
void SetVisibilityObserveMask(CCreatureMoveBehavior* behavior, unsigned mask);
} // namespace CBehaviorCreature

namespace CConsole
{
bool ExecuteCommand(const char* line);
} // namespace CConsole

namespace CSound
{
// Play-and-forget at (x, y, z); null without an engine or when the event
// cannot be bound (or, just failing, when all its instances are busy).
CSoundInstance* PlayAndForget(const char* name, float x, float y, float z);
CSoundInstance* PlayAndForget_JustFail(const char* name, float x, float y, float z);
void StopAllSounds(bool immediately);
void StopAllSoundsInCategory(const char* category, bool immediately);
void StopAllSoundsExceptGUI(bool immediately);
void ReleaseSoundByName(const char* name);
bool StopSoundByName(const char* name, bool immediately);
bool IsPlayingSoundByName(const char* name);
bool IsPlayingById(unsigned int id);
bool SetCategoryVolume(const char* category, float volume);
bool GetPaused();
void SetGameMode(bool paused);
// A new instance bound to the event and placed at (x, y, z); null (the
// instance destroyed) when binding fails.
CSoundInstance* Init(const char* name, float x, float y, float z);
// A null instance is ignored.
void Delete(CSoundInstance* instance);
void SetPosition(CSoundInstance* instance, float x, float y, float z);
} // namespace CSound

// Registers QAreaLoader, CAgent, CBehaviorCreature, Console, CSoundEngine
// and CSoundInstance, and the entities manager's classes, into the running
// VM.
void RegisterScriptManagers();
} // namespace SquirrelBind
