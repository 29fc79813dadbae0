#pragma once
// The script side of area triggers: the script classes CTriggerZone (over any
// area trigger) and CMoveableTriggerZone (derived from it), the agents
// manager's CreateNew, Destroy, GetById and GetAreaTriggerByScriptId on
// CTriggerZone, and the enumerations ETriggerFlags, ETriggerEvents and
// ETriggerType. Vector arguments (positions, rotations, local corners) are
// read from their X, Y, Z (and W) members, so script vectors and plain tables
// both serve; vector results are CPPVec instances.
//
// Failure: methods on an instance holding no trigger, or one whose zone was
// destroyed since, fail with the binding's "Invalid Instance Type"; IsNull
// tells such instances. GetById of an unknown
// id gives an instance holding null (and the agents manager's warning).
// Thread-safety: the thread that runs the scripts.

#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "squirrel/host/ScriptObject.h"

class CAreaTrigger;
class IExporterImpl;

namespace TriggerZoneScript
{
// A vector result as a table of X, Y and Z, which scripts read as they read
// their vectors (the trigger zones' and the entities manager's).
CScriptObject ScriptVector(const Vec3& v);
// A quaternion result as a table of X, Y, Z and W.
CScriptObject ScriptQuaternion(const Quaternion& q);
// A vector argument from its X, Y and Z members (missing ones read 0).
Vec3 ReadVec3(const CScriptObject& value);
// A quaternion argument from its W, X, Y and Z members.
Quaternion ReadQuaternion(const CScriptObject& value);
// EffectPhysicsObjects(function, zone): the script managers' own.
using TEffectPhysicsObjects = void (*)(CScriptObject function, CAreaTrigger* zone);
// Registers CTriggerZone in the root table of the running VM, with
// EffectPhysicsObjects when given.
void RegisterZone(TEffectPhysicsObjects effectPhysicsObjects);
// Registers CMoveableTriggerZone, after CTriggerZone.
void RegisterMoveable();
// Both, without EffectPhysicsObjects.
void RegisterClasses();
// Writes the three enumerations through the constants exporter.
void ExportConstants(IExporterImpl& exporter);
} // namespace TriggerZoneScript
