#pragma once
// SquirrelBind::CPhysicsManager's area queries and explosions (script class
// QPhysic): the move agents and map objects around a point, in a pickup
// volume or a range shell, handed to a script function; DoExplosion's
// falling-off damage and pushes through the scripts' damage and force
// objects; the camera's roll and shake, the input client's view and
// movement state, world transforms and the physics step's time.
//
// The agents touched are collected by id before any script function runs
// and each is looked up again before its call, so a function that deletes
// or spawns agents reads nothing freed (a deleted one is skipped). At most
// 256 map objects are collected for an explosion or an object query.
//
// Failure: nothing is logged; a missing agent, script object or template
// entry skips the candidate; a failing script call is reported by the call
// and the walk goes on.
// Threads: the thread that runs the VM.

#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "squirrel/host/ScriptObject.h"

class CAreaTrigger;
class CEntity;

namespace SquirrelBind
{
namespace CPhysicsManager
{
// EffectActors' flags.
enum EEffectActorsFlags : unsigned
{
    EFFECT_3D = 1,
    EFFECT_PASS_DISTANCE = 2,
};

void EffectActors(CScriptObject function, unsigned flags, float x, float y, float z, float range);
void EffectActorsByFlags(CScriptObject function, unsigned flags, float x, float y, float z, float range,
                         unsigned required);
void EffectAllCreaturesByFlags(CScriptObject function, unsigned required);
void CheckPickup(CScriptObject function, float x, float y, float z);
void FindObjectsInRange(CScriptObject function, float x, float y, float z, float minRange, float maxRange,
                        unsigned excludedId);
// Inside the frustum of a cone from the point along the direction, of the
// near radius there and the far radius at the length; nothing when the far
// radius is not above the near one.
void FindObjectsInCone(CScriptObject function, float x, float y, float z, float length, float dx, float dy, float dz,
                       float nearRadius, float farRadius, unsigned excludedId);
// The map objects within the range: entity id, its agent id, private id,
// distance of its box.
void EffectPhysicsObjects(CScriptObject function, float x, float y, float z, float range);
// The whole objects (not bones) whose entities stand inside the trigger, at
// most 512: entity id, its agent id.
void EffectPhysicsObjectsInTrigger(CScriptObject function, CAreaTrigger* trigger);
float DistanceFromAgentCapsule(int agentId, float x, float y, float z);
void DoExplosion(float x, float y, float z, float damage, float radius, float force, unsigned firstCode,
                 CScriptObject agentFilter, CScriptObject objectFilter, unsigned secondCode, CScriptObject listed,
                 CScriptObject burn, float extra);

// A static mesh's physics object's centre of mass, else the entity's world
// position; zero for null.
Vec3 GetPhysicObjectPos(CEntity* entity);
// The constraint of the ragdoll bone of that name tracked by the physics
// world's constraint listener; false without one.
bool TrackConstraintsOfBone(CEntity* mesh, const char* boneName, float minInterval, float speedThreshold,
                            bool reportReversal, bool angular);

// The camera blend tree's roll and shake; nothing without one.
void Roll(float roll);
void Shake(float strength, float radius, float x, float y, float z, int shakeId);
// The input client's movement axes, forward positive in y.
Vec3 GetPlayerControlState();
// The input client's view deltas in degrees: yaw, pitch, roll (QPhysic's
// GetPlayerViewState).
Vec3 GetMouseMoveDelta();

// The transform manager's world position and rotation of an id; zero and
// identity for an id it does not have.
Vec3 GetWorldPosition(unsigned id);
Quaternion GetWorldRotation(unsigned id);
// The time the physics world simulates this frame, and that time scaled by
// the frame's slowdown (1 unless the step cap dropped time).
float GetPhysicsDelta();
float GetCorrectedPhysicsDelta();
void SetGravity(float gravity);
// Empty: the physics world takes no read or write marks.
void MarkForRead(bool);
void MarkForWrite(bool);
} // namespace CPhysicsManager
} // namespace SquirrelBind
