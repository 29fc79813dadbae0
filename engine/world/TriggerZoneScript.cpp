// The script classes of area triggers, over the binding's class definitions.
#include "engine/world/TriggerZoneScript.h"

#include "engine/world/AreaTrigger.h"
#include "engine/world/MoveableTriggerZone.h"
#include "engine/world/TriggerZone.h"
#include "engine/world/WorldManagers.h"
#include "squirrel/host/ConstExporter.h"
#include "squirrel/host/ScriptStrings.h"
#include "squirrel/host/SqPlusDispatch.h"
#include "squirrel/host/SquirrelVM.h"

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

Vec3 TriggerZoneScript::ReadVec3(const CScriptObject& value)
{
    return Vec3(value.GetSubElement(GSQStr_X).GetFloat(), value.GetSubElement(GSQStr_Y).GetFloat(),
                value.GetSubElement(GSQStr_Z).GetFloat());
}

Quaternion TriggerZoneScript::ReadQuaternion(const CScriptObject& value)
{
    return Quaternion(value.GetSubElement(GSQStr_W).GetFloat(), value.GetSubElement(GSQStr_X).GetFloat(),
                      value.GetSubElement(GSQStr_Y).GetFloat(), value.GetSubElement(GSQStr_Z).GetFloat());
}

namespace
{
using SqPlus::ClassType;
using TriggerZoneScript::ReadQuaternion;
using TriggerZoneScript::ReadVec3;

// The instance's object of T, or null.
template <class T>
T* Self(HSQUIRRELVM vm)
{
    return static_cast<T*>(SqPlus::GetInstancePointer(vm, 1, ClassType<T>::Get()));
}

// ComputePoint(position, rotation, local) of any area trigger.
SQInteger ComputePointOfZone(HSQUIRRELVM vm)
{
    CAreaTrigger* trigger = Self<CAreaTrigger>(vm);
    if (!trigger)
        return sq_throwerror(vm, "Invalid Instance Type");
    sq_settop(vm, 4);
    trigger->ComputePoint(ReadVec3(CScriptObject::CopyFromStack(2)), ReadQuaternion(CScriptObject::CopyFromStack(3)),
                          ReadVec3(CScriptObject::CopyFromStack(4)));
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

// Members of a base seen as members of T, as the dispatchers want them.
template <class T, class R, class B, class... A>
auto As(R (B::*method)(A...)) -> R (T::*)(A...)
{
    return method;
}
template <class T, class R, class B, class... A>
auto As(R (B::*method)(A...) const) -> R (T::*)(A...) const
{
    return method;
}

// Whether the zone given (or, called on an instance without one, the
// instance) holds no object of T.
template <class T>
SQInteger IsNull(HSQUIRRELVM vm)
{
    const SQInteger at = sq_gettop(vm) >= 2 ? 2 : 1;
    sq_pushbool(vm, SqPlus::GetInstancePointer(vm, at, ClassType<T>::Get()) == nullptr);
    return 1;
}

CAreaTrigger* CreateNewTriggerZone(int type, int scriptId)
{
    return WorldAgentsManager().CreateNewTriggerZone(type, scriptId);
}
void DestroyTriggerZone(unsigned id) { WorldAgentsManager().DestroyTriggerZone(id); }
CAreaTrigger* GetAreaTrigger(unsigned id) { return WorldAgentsManager().GetAreaTrigger(id); }
unsigned GetAreaTriggerByScriptId(int scriptId) { return WorldAgentsManager().GetAreaTriggerByScriptId(scriptId); }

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
void RegisterZone(TEffectPhysicsObjects effectPhysicsObjects)
{
    using T = CAreaTrigger;
    SqPlus::SQClassDefNoConstructor<T> zone("CTriggerZone");
    zone.StaticFunc(&CreateNewTriggerZone, "CreateNew")
        .StaticFunc(&DestroyTriggerZone, "Destroy")
        .StaticFunc(&GetAreaTrigger, "GetById")
        .StaticFunc(&GetAreaTriggerByScriptId, "GetAreaTriggerByScriptId");
    zone.RawFunc(&IsNull<T>, "IsNull", nullptr);
    if (effectPhysicsObjects)
        zone.StaticFunc(effectPhysicsObjects, "EffectPhysicsObjects");
    zone.Func(&T::PostConstruction, "PostConstruction")
        .Func(&T::ScriptsIsInside, "IsInside")
        .Func(&T::ScriptsCalculateNearestPoint, "CalculateNearestPoint")
        .Func(As<T>(&CTrigger::CalculateRandomPoint), "CalculateRandomPoint");
    zone.RawFunc(&ComputePointOfZone, "ComputePoint", "...");
    zone.Func(As<T>(&CTrigger::SetHeight), "SetHeight")
        .Func(As<T>(&CTrigger::Move), "Move")
        .Func(&T::GetId, "GetId")
        .Func(&T::GetScriptId, "GetAgentId")
        .Func(&T::ScriptsPointDistance, "PointDistance")
        .Func(&T::ScriptsPointDistance2D, "PointDistance2D")
        .Func(&T::ScriptsSetFlags, "SetFlags")
        .Func(&T::SetTriggerGroupId, "SetGroupId")
        .Func(&T::AsMoveable, "AsMoveable")
        .Func(&T::GetObjectsInsideCount, "GetObjectsInsideCount")
        .Func(&T::GetObjectInside, "GetObjectInside")
        .Func(&T::ScriptsForceUpdateObjectsInside, "UpdateObjectsInside")
        .Func(&T::SpawnOccluder, "SpawnOccluder");
}

void RegisterMoveable()
{
    using M = CMoveableTriggerZone;
    SqPlus::SQClassDefNoConstructor<M, CAreaTrigger> moveable("CMoveableTriggerZone", "CTriggerZone");
    moveable.RawFunc(&IsNull<M>, "IsNull", nullptr);
    moveable.Func(&M::AsMoveable, "AsMoveable");
    moveable.RawFunc(&ComputePointOfMoveable, "ComputePoint", ".");
    moveable.Func(&M::SetPosition, "SetPosition")
        .Func(&M::SetOrientation, "SetOrientation")
        .Func(&M::SetTransformation, "SetTransformation");
}

void RegisterClasses()
{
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
