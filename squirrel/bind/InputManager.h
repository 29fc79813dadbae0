#pragma once
// The scripts' small static managers: QInput over the input client, the
// mouse-and-cursor input and the gamepad; Console over GConsole; the
// animation-node creators on CAnimNode and CAnimNodeAnimation;
// QIKBlockersManager;
// QPhysicsTrigger over the agents manager; and the light effects of
// keyboards and pads (QAlienFx, QGamePad), which drive no lighting.
// Vector arguments are read from their X, Y, Z (and W) members; the mouse
// position comes as a CPPVec.
//
// Failure: none of these raises a script error of its own; a node without
// an animation control answers 0, null nodes and skeletons do nothing.
// Threads: the thread that runs the VM.

#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "squirrel/host/ScriptObject.h"

class CAnimAnimatedSkeleton;
class CAnimNode;
class CAnimNodeAnimation;
class CAnimNodeBlend;
class CAnimNodeOverride;
class CAnimNodeSelect;

namespace SquirrelBind
{
namespace CInput
{
bool GetButtonState(int button);
void SetButtonState(int button, bool down);
// Any key bound to "+attack" held, else the pad's first attack button.
bool IsAttackSystemDown();
// 0 the left, 1 the right mouse button; false for any other.
bool IsMouseDown(int button);
bool MovingForward();
Vec3 GetMousePosition();
void BlockPlayer(bool block);
void Reset();
void SetCursorLocked(bool locked);
void RestoreCursorLocked();
void SetPadVibration(float first, float second, float time);
void PadReset();
} // namespace CInput

namespace CConsole
{
// Runs the line as if typed into the console; the console's own result.
bool ExecuteCommand(const char* line);
} // namespace CConsole

// The lights of AlienFx devices and of the pad: empty in this build, so
// scripts find the calls and nothing lights up.
namespace CAlienFx
{
inline int DisableAllLights() { return 0; }
inline bool IsEnabled() { return false; }
inline int RestartToDefault() { return 0; }
inline void SetLight(int, int, int, int, int, int) {}
} // namespace CAlienFx

namespace CGamePad
{
inline void SetLight(int, int, int) {}
inline void RestartToDefault() {}
} // namespace CGamePad

namespace CAnimNodeManager
{
// Each node comes as an instance of its own class; null without a skeleton.
CAnimNodeBlend* CreateAnimNodeBlend(CAnimAnimatedSkeleton* skeleton);
CAnimNodeAnimation* CreateAnimNodeAnimation(CAnimAnimatedSkeleton* skeleton, const char* animation, bool looped);
CAnimNodeOverride* CreateAnimNodeOverride(CAnimAnimatedSkeleton* skeleton, CAnimNode* input, CAnimNode* override);
CAnimNodeSelect* CreateAnimNodeSelect(CAnimAnimatedSkeleton* skeleton);
// The local time of the node's animation control; 0 without one.
float GetPosition(CAnimNode* node);
// The seconds of the resource's one animation; 0 when it holds none.
float GetAnimationLengthStatic(const char* resource);
// The first call makes the node's events handler; every call assigns the
// container.
void SetupEvents(CAnimNodeAnimation* node, int agentId, unsigned entityId, const char* containerName,
                 CScriptObject container, CScriptObject ignored);
} // namespace CAnimNodeManager

namespace CPhysicsTrigger
{
// The vectors and the rotation are CPPVec and CPPQuat instances (anything
// else raises "Invalid Instance Type").
int CreateNewPhysicsTrigger(int agentId, const Vec3& position, const Quaternion& rotation, const Vec3& size);
void DestroyPhysicsTrigger(int triggerId);
} // namespace CPhysicsTrigger

// Register QInput; Console; QIKBlockersManager; QPhysicsTrigger; QAlienFx;
// QGamePad. The node creators are registered with the node classes.
void RegisterInput();
void RegisterConsole();
void RegisterIKBlockers();
void RegisterPhysicsTrigger();
void RegisterAlienFx();
void RegisterGamePad();
} // namespace SquirrelBind
