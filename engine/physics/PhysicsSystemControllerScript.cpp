// The script class of the physics system controller.
#include "engine/physics/PhysicsSystemControllerScript.h"

#include "engine/movement/MoveAgent.h"
#include "engine/physics/PhysicsSystemController.h"
#include "engine/world/World.h"
#include "squirrel/host/SqPlusDispatch.h"
#include "squirrel/host/ScriptObject.h"
#include "squirrel/host/SquirrelVM.h"

#include <type_traits>
#include <utility>

namespace
{
using T = CPhysicsSystemController;

T* Self(HSQUIRRELVM vm) { return static_cast<T*>(SqPlus::GetInstancePointer(vm, 1, SqPlus::ClassType<T>::Get())); }

SQInteger Release(SQUserPointer controller, SQInteger)
{
    delete static_cast<T*>(controller);
    return 0;
}

// constructor(agentId)
SQInteger Construct(HSQUIRRELVM vm)
{
    SQInteger agentId = 0;
    if (sq_gettop(vm) != 2 || sq_gettype(vm, 2) != OT_INTEGER || sq_getinteger(vm, 2, &agentId) < 0)
        return sq_throwerror(vm, "Invalid CPhysicsSystemController Constructor arguments");
    sq_setinstanceup(vm, 1, new T(static_cast<int>(agentId)));
    sq_setreleasehook(vm, 1, &Release);
    return 0;
}

SQInteger IsNull(HSQUIRRELVM vm)
{
    sq_pushbool(vm, Self(vm) == nullptr);
    return 1;
}

// InitializePhysicSystem(file, mesh, position, rotation, high, low, mass
// scale, quality, always-visible level, material set, unused, create parts)
SQInteger InitializePhysicSystem(HSQUIRRELVM vm)
{
    T* controller = Self(vm);
    if (!controller)
        return sq_throwerror(vm, "Invalid Instance Type");
    sq_settop(vm, 13);
    using SqPlus::Arg;
    const bool result = controller->InitializePhysicSystem(
        Arg<const char*>::Read(vm, 2), Arg<const char*>::Read(vm, 3), CScriptObject::CopyFromStack(4).GetVector(),
        CScriptObject::CopyFromStack(5).GetQuaternion(), Arg<unsigned>::Read(vm, 6), Arg<unsigned>::Read(vm, 7),
        Arg<float>::Read(vm, 8), Arg<int>::Read(vm, 9), Arg<unsigned>::Read(vm, 10), Arg<const char*>::Read(vm, 11),
        Arg<bool>::Read(vm, 12), Arg<bool>::Read(vm, 13));
    sq_pushbool(vm, result);
    return 1;
}

// The running world: the script attaches the controller to it.
void OnAttach(T* controller) { controller->OnAttach(GWorld); }
void OnDetach(T* controller) { controller->OnDetach(GWorld); }

// Motion readers: vectors as the scripts' X, Y, Z tables.
CScriptObject VectorTable(const Vec3& value)
{
    CScriptObject vector = CScriptObject::CreateTable();
    vector.Set(value);
    return vector;
}
CScriptObject GetVelocity(T* controller) { return VectorTable(controller->GetVelocity()); }
CScriptObject GetAngularVelocity(T* controller) { return VectorTable(controller->GetAngularVelocity()); }

// CreateSkeleton(definition, skeleton path, position, rotation, raise
// speed limits, dynamic)
SQInteger CreateSkeleton(HSQUIRRELVM vm)
{
    T* controller = Self(vm);
    if (!controller)
        return sq_throwerror(vm, "Invalid Instance Type");
    sq_settop(vm, 7);
    using SqPlus::Arg;
    const bool result = controller->CreateSkeleton(
        CScriptObject::CopyFromStack(2), Arg<const char*>::Read(vm, 3), CScriptObject::CopyFromStack(4).GetVector(),
        CScriptObject::CopyFromStack(5).GetQuaternion(), Arg<bool>::Read(vm, 6), Arg<bool>::Read(vm, 7));
    sq_pushbool(vm, result);
    return 1;
}

// An attachment's place as the scripts' vector and rotation tables.
CScriptObject GetAttachmentPosition(T* controller, const char* name)
{
    return VectorTable(controller->GetAttachmentPosition(name));
}
CScriptObject GetAttachmentOrientation(T* controller, const char* name)
{
    CScriptObject rotation = CScriptObject::CreateTable();
    rotation.Set(controller->GetAttachmentOrientation(name));
    return rotation;
}
// Queries and saved layers: vectors become script Vectors, tables are
// taken by handle.
CScriptObject GetCenterOfBoundingBox(T* controller, CScriptObject names)
{
    return CScriptObject(controller->GetCenterOfBoundingBox(names));
}
float BoundingBoxSelected(T* controller, CScriptObject names, float margin)
{
    return controller->BoundingBoxSelected(names, margin);
}
bool Serialize(T* controller, CScriptObject table) { return controller->Serialize(table); }
bool Deserialize(T* controller, CScriptObject table) { return controller->Deserialize(table); }
void UpdateCollisionGroup(T* controller, int high, int low) { controller->UpdateCollisionGroup(high, low); }

// The free functions as members taking the instance first. Argument i is
// read from stack slot i + 2 (function arguments are evaluated in no set
// order, so no running index).
template <class R, class... A, size_t... I>
SQInteger CallFree(HSQUIRRELVM vm, R (*function)(T*, A...), std::index_sequence<I...>)
{
    T* controller = Self(vm);
    if (!controller)
        return sq_throwerror(vm, "Invalid Instance Type");
    sq_settop(vm, 1 + static_cast<SQInteger>(sizeof...(A)));
    if constexpr (std::is_void_v<R>)
    {
        function(controller, SqPlus::Arg<A>::Read(vm, 2 + static_cast<SQInteger>(I))...);
        return 0;
    }
    else
        return SqPlus::PushResult(vm, function(controller, SqPlus::Arg<A>::Read(vm, 2 + static_cast<SQInteger>(I))...));
}
template <class R, class... A>
SQInteger CallFree(HSQUIRRELVM vm, R (*function)(T*, A...))
{
    return CallFree(vm, function, std::index_sequence_for<A...>());
}
template <auto Function>
SQInteger Dispatch(HSQUIRRELVM vm)
{
    return CallFree(vm, Function);
}
} // namespace

namespace PhysicsSystemControllerScript
{
void RegisterClass()
{
    SqPlus::SQClassDefNoConstructor<T> definition("CPhysicsSystemController");
    // "*": the function checks its arguments itself.
    definition.RawFunc(&Construct, "constructor", "*");
    definition.RawFunc(&IsNull, "IsNull", nullptr);
    definition.RawFunc(&InitializePhysicSystem, "InitializePhysicSystem", "*");
    definition.RawFunc(&Dispatch<&OnAttach>, "OnAttach", nullptr);
    definition.RawFunc(&Dispatch<&OnDetach>, "OnDetach", nullptr);
    // The animated skeleton.
    definition.RawFunc(&CreateSkeleton, "CreateSkeleton", "*");
    definition.RawFunc(&Dispatch<&GetAttachmentPosition>, "GetAttachmentPosition", "s");
    definition.RawFunc(&Dispatch<&GetAttachmentOrientation>, "GetAttachmentOrientation", "s");
    definition.Func(&T::PlayAnimation, "PlayAnimation")
        .Func(&T::PlayCustomAnimationFile, "PlayCustomAnimationFile")
        .Func(&T::IsAnimationPlaying, "IsAnimationPlaying")
        .Func(&T::IsCustomAnimationRunning, "IsCustomAnimationRunning")
        .Func(&T::SetAnimationSpeed, "SetAnimationSpeed")
        .Func(&T::GetAnimationLength, "GetAnimationLength")
        .Func(&T::GetAnimationProgress, "GetAnimationProgress")
        .Func(&T::EnableAnimation, "EnableAnimation")
        .Func(&T::EnableDynamicAnimation, "EnableDynamicAnimation")
        .Func(&T::DynamicAnimationPrepare, "DynamicAnimationPrepare")
        .Func(&T::DynamicAnimationCleanup, "DynamicAnimationCleanup")
        .Func(&T::DynamicAnimationBreak, "DynamicAnimationBreak")
        .Func(&T::DisableAnimationOnEntity, "DisableAnimationOnEntity")
        .Func(&T::SerializeAnimationState, "SerializeAnimationState")
        .Func(&T::DeserializeAnimationState, "DeserializeAnimationState");
    definition.Func(&T::SetOwner, "SetOwner")
        .Func(&T::HistoryPush, "HistoryPush")
        .Func(&T::HistoryBreaksCount, "HistoryBreaksCount")
        .Func(&T::HistoryBreakParentIdx, "HistoryBreakParentIdx")
        .Func(&T::HistoryBreakChildIdx, "HistoryBreakChildIdx")
        .Func(&T::GetEntitiesCount, "GetEntitiesCount")
        .Func(&T::IsDead, "IsDead")
        .Func(&T::Pin, "Pin")
        .Func(&T::SetVelocity, "SetVelocity");

    // Motion, limits and dissolves of all parts.
    definition.RawFunc(&Dispatch<&GetVelocity>, "GetVelocity", nullptr);
    definition.RawFunc(&Dispatch<&GetAngularVelocity>, "GetAngularVelocity", nullptr);
    definition.Func(&T::SetAngularVelocity, "SetAngularVelocity")
        .Func(&T::SetFriction, "SetFriction")
        .Func(&T::SetAngularDamping, "SetAngularDamping")
        .Func(&T::SetMaxVelocity, "SetMaxVelocity")
        .Func(&T::GetMaxVelocity, "GetMaxVelocity")
        .Func(&T::GetSystemInfo, "GetSystemInfo")
        .Func(&T::ScheduleForDeletion, "ScheduleForDeletion")
        .Func(&T::DissolveSubMeshes, "DissolveSubMeshes")
        .Func(&T::ManualDissolve, "ManualDissolve");
    // Part and box queries, and the collision layers with their saved table.
    definition.RawFunc(&Dispatch<&GetCenterOfBoundingBox>, "GetCenterOfBoundingBox", "a|o");
    definition.RawFunc(&Dispatch<&BoundingBoxSelected>, "BoundingBoxSelected", "a|on");
    definition.RawFunc(&Dispatch<&Serialize>, "Serialize", "t");
    definition.RawFunc(&Dispatch<&Deserialize>, "Deserialize", "t");
    definition.RawFunc(&Dispatch<&UpdateCollisionGroup>, "UpdateCollisionGroup", "nn");
    definition.Func(&T::GetEntityIndexByName, "GetEntityIndexByName")
        .Func(&T::GetEntityNameById4Squirrel, "GetEntityNameById")
        .Func(&T::GetEntityNameByIndex4Squirrel, "GetEntityNameByIndex")
        .Func(&T::IsBoundingBoxCornerVisible, "IsBoundingBoxCornerVisible")
        .Func(&T::NearestBoundingBoxBorder, "NearestBoundingBoxBorder");
}
} // namespace PhysicsSystemControllerScript
