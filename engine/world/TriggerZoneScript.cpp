// The script classes of area triggers, over the binding's class definitions.
#include "engine/world/TriggerZoneScript.h"

#include "engine/world/AreaTrigger.h"
#include "engine/world/MoveableTriggerZone.h"
#include "engine/world/TriggerZone.h"
#include "engine/world/WorldManagers.h"
#include "squirrel/host/CheckedMethods.h"
#include "squirrel/host/ConstExporter.h"
#include "squirrel/host/ScriptStrings.h"
#include "squirrel/host/SqPlusDispatch.h"
#include "squirrel/host/SquirrelVM.h"

// Builds a new table on each call, so a script that changes the result does not change v. The slot
// keys are the ones ReadVec3 looks up, which lets a table made here be passed straight back as an
// argument.
CScriptObject TriggerZoneScript::ScriptVector(const Vec3& v)
{
    CScriptObject table = CScriptObject::CreateTable();
    table.Set(GSQStr_X, v.x);
    table.Set(GSQStr_Y, v.y);
    table.Set(GSQStr_Z, v.z);
    return table;
}

CScriptObject TriggerZoneScript::ScriptQuaternion(const Quaternion& q)
{
    CScriptObject table = CScriptObject::CreateTable();
    table.Set(GSQStr_X, q.x);
    table.Set(GSQStr_Y, q.y);
    table.Set(GSQStr_Z, q.z);
    table.Set(GSQStr_W, q.w);
    return table;
}

// Reads the slots by key, so the order in which a script filled the table does not matter.
Vec3 TriggerZoneScript::ReadVec3(const CScriptObject& value)
{
    return Vec3(value.GetSubElement(GSQStr_X).GetFloat(), value.GetSubElement(GSQStr_Y).GetFloat(),
                value.GetSubElement(GSQStr_Z).GetFloat());
}

Quaternion TriggerZoneScript::ReadQuaternion(const CScriptObject& value)
{
    // The constructor takes w first, although ScriptQuaternion writes it last. All four are
    // floats, so a swapped order would still compile and give a wrong rotation.
    return Quaternion(value.GetSubElement(GSQStr_W).GetFloat(), value.GetSubElement(GSQStr_X).GetFloat(),
                      value.GetSubElement(GSQStr_Y).GetFloat(), value.GetSubElement(GSQStr_Z).GetFloat());
}

namespace
{
using SqPlus::ClassType;
using TriggerZoneScript::ReadQuaternion;
using TriggerZoneScript::ReadVec3;

// The zone while it exists, else null.
template <class T>
T* LiveZone(T* zone)
{
    // A script instance can outlive its zone, so the pointer goes through the static IsLive before
    // a method is called on it.
    return CAreaTrigger::IsLive(zone) ? zone : nullptr;
}

// The zone of the instance at the stack index as T while it exists, or null.
template <class T>
T* ZoneAt(HSQUIRRELVM vm, SQInteger index)
{
    // static_cast checks nothing at run time, so the type tag passed here must belong to the same
    // T as the cast.
    return LiveZone(static_cast<T*>(SqPlus::GetInstancePointer(vm, index, ClassType<T>::Get())));
}
template <class T>
T* Self(HSQUIRRELVM vm)
{
    // Squirrel puts the called object in slot 1 of a native call; the arguments start at slot 2.
    return ZoneAt<T>(vm, 1);
}

// ComputePoint(position, rotation, local) of any area trigger.
SQInteger ComputePointOfZone(HSQUIRRELVM vm)
{
    CAreaTrigger* trigger = Self<CAreaTrigger>(vm);
    if (!trigger)
        return sq_throwerror(vm, "Invalid Instance Type");
    // Fixes the stack at the instance plus three arguments. Missing ones are filled with null and
    // extra ones dropped, so slots 2 to 4 exist for the reads below: a call with a position alone
    // arrives with a top of 2 and gains nulls in 3 and 4.
    sq_settop(vm, 4);
    trigger->ComputePoint(ReadVec3(CScriptObject::CopyFromStack(2)), ReadQuaternion(CScriptObject::CopyFromStack(3)),
                          ReadVec3(CScriptObject::CopyFromStack(4)));
    // Zero tells Squirrel that nothing was pushed, so the script's call yields null.
    return 0;
}

// ComputePoint(local) of a moveable zone.
SQInteger ComputePointOfMoveable(HSQUIRRELVM vm)
{
    CMoveableTriggerZone* zone = Self<CMoveableTriggerZone>(vm);
    if (!zone)
        return sq_throwerror(vm, "Invalid Instance Type");
    sq_settop(vm, 2);
    zone->ComputePoint(ReadVec3(CScriptObject::CopyFromStack(2)));
    return 0;
}

// A member row of T (its own or a base's) on a zone that exists.
template <class T, auto Method, class TDefinition>
void Row(TDefinition& definition, const char* name)
{
    // T decides which instances are accepted and how they are checked, while Method may come from
    // a base, as CTrigger::Move does for CAreaTrigger.
    SquirrelBind::AddCheckedMethod<T, Method, &LiveZone<T>>(definition, name);
}

// Whether the zone given (or, called on an instance without one, the
// instance) holds no object of T. Registered unchecked ("*"): the static
// form takes the zone or null, the member form nothing.
template <class T>
SQInteger IsNull(HSQUIRRELVM vm)
{
    // A bare zone.IsNull() has a top of 1 and tests slot 1; IsNull(other) has a top of 2 and tests
    // other. A destroyed zone gives true here instead of the error that ComputePoint throws.
    sq_pushbool(vm, ZoneAt<T>(vm, sq_gettop(vm) >= 2 ? 2 : 1) == nullptr);
    return 1;
}

CAreaTrigger* CreateNewTriggerZone(int type, int scriptId)
{
    return WorldAgentsManager().CreateNewTriggerZone(type, scriptId);
}
void DestroyTriggerZone(unsigned id) { WorldAgentsManager().DestroyTriggerZone(id); }
CAreaTrigger* GetAreaTrigger(unsigned id) { return WorldAgentsManager().GetAreaTrigger(id); }
unsigned GetAreaTriggerByScriptId(int scriptId) { return WorldAgentsManager().GetAreaTriggerByScriptId(scriptId); }

// N is deduced from the array, so an entry added to a constant table is exported without a change
// here.
template <size_t N>
void ExportEnum(IExporterImpl& exporter, const char* name, const TriggerZones::SScriptConstant (&constants)[N])
{
    exporter.EnumBeginDefinition(name);
    for (const TriggerZones::SScriptConstant& constant : constants)
        exporter.EnumExport(constant.m_name, constant.m_value);
    exporter.EnumEndDefinition();
}
} // namespace

namespace TriggerZoneScript
{
// A null effectPhysicsObjects leaves EffectPhysicsObjects out of the class, so a script finds no
// such function there.
void RegisterZone(TEffectPhysicsObjects effectPhysicsObjects)
{
    using T = CAreaTrigger;
    SqPlus::SQClassDefNoConstructor<T> zone("CTriggerZone");
    zone.StaticFunc(&CreateNewTriggerZone, "CreateNew")
        .StaticFunc(&DestroyTriggerZone, "Destroy")
        .StaticFunc(&GetAreaTrigger, "GetById")
        .StaticFunc(&GetAreaTriggerByScriptId, "GetAreaTriggerByScriptId");
    zone.RawFunc(&IsNull<T>, "IsNull", "*");
    if (effectPhysicsObjects)
        zone.StaticFunc(effectPhysicsObjects, "EffectPhysicsObjects");
    Row<T, &T::PostConstruction>(zone, "PostConstruction");
    Row<T, &T::ScriptsIsInside>(zone, "IsInside");
    Row<T, &T::ScriptsCalculateNearestPoint>(zone, "CalculateNearestPoint");
    Row<T, &CTrigger::CalculateRandomPoint>(zone, "CalculateRandomPoint");
    zone.RawFunc(&ComputePointOfZone, "ComputePoint", "...");
    Row<T, &CTrigger::SetHeight>(zone, "SetHeight");
    Row<T, &CTrigger::Move>(zone, "Move");
    Row<T, &T::GetId>(zone, "GetId");
    // The script name GetAgentId answers the script id, not the id that GetById and Destroy take;
    // that one comes from GetId.
    Row<T, &T::GetScriptId>(zone, "GetAgentId");
    Row<T, &T::ScriptsPointDistance>(zone, "PointDistance");
    Row<T, &T::ScriptsPointDistance2D>(zone, "PointDistance2D");
    // On a CTriggerZone this can run script handlers before it returns: going from DEFAULT (1) to
    // PLAYER_ONLY (2) raises LEFT for each existing member without bit 2.
    Row<T, &T::ScriptsSetFlags>(zone, "SetFlags");
    Row<T, &T::SetTriggerGroupId>(zone, "SetGroupId");
    Row<T, &T::AsMoveable>(zone, "AsMoveable");
    Row<T, &T::GetObjectsInsideCount>(zone, "GetObjectsInsideCount");
    Row<T, &T::GetObjectInside>(zone, "GetObjectInside");
    Row<T, &T::ScriptsForceUpdateObjectsInside>(zone, "UpdateObjectsInside");
    Row<T, &T::SpawnOccluder>(zone, "SpawnOccluder");
}

void RegisterMoveable()
{
    using M = CMoveableTriggerZone;
    SqPlus::SQClassDefNoConstructor<M, CAreaTrigger> moveable("CMoveableTriggerZone", "CTriggerZone");
    // Registered again for M, so that the test uses the moveable type tag and not the one of
    // CAreaTrigger.
    moveable.RawFunc(&IsNull<M>, "IsNull", "*");
    Row<M, &M::AsMoveable>(moveable, "AsMoveable");
    // Takes the place of the inherited three-argument form for moveable zones: the script passes
    // just the local point.
    moveable.RawFunc(&ComputePointOfMoveable, "ComputePoint", ".");
    Row<M, &M::SetPosition>(moveable, "SetPosition");
    Row<M, &M::SetOrientation>(moveable, "SetOrientation");
    Row<M, &M::SetTransformation>(moveable, "SetTransformation");
}

void RegisterClasses()
{
    // The base goes first, because RegisterMoveable names "CTriggerZone" as its parent class.
    RegisterZone(nullptr);
    RegisterMoveable();
}

void ExportConstants(IExporterImpl& exporter)
{
    ExportEnum(exporter, "ETriggerType", TriggerZones::TypeConstants);
    ExportEnum(exporter, "ETriggerFlags", TriggerZones::FlagConstants);
    ExportEnum(exporter, "ETriggerEvents", TriggerZones::EventConstants);
}
} // namespace TriggerZoneScript
