// The script class of the physics system controller.
#include "engine/physics/systems/PhysicsSystemControllerScript.h"

#include "engine/animation/AnimatedSkeleton.h"
#include "engine/physics/systems/PhysicsSystemController.h"
#include "engine/world/World.h"
#include "squirrel/host/CheckedMethods.h"
#include "squirrel/host/ScriptObject.h"
#include "squirrel/host/SquirrelVM.h"

#include <utility>

namespace
{
using T = CPhysicsSystemController;
using PhysicsSystemControllerScript::TClass;

// Slot 1 of the Squirrel stack is the object the method was called on. The native functions below
// turn a null answer into "Invalid Instance Type" before they touch the controller.
T* Self(HSQUIRRELVM vm) { return static_cast<T*>(SqPlus::GetInstancePointer(vm, 1, SqPlus::ClassType<T>::Get())); }

// Squirrel calls this hook with the pointer stored by sq_setinstanceup when the instance goes
// away. The controller belongs to its script instance, so native code must not delete one that a
// script still holds.
SQInteger Release(SQUserPointer controller, SQInteger)
{
    delete static_cast<T*>(controller);
    return 0;
}

// constructor(agentId)
SQInteger Construct(HSQUIRRELVM vm)
{
    SQInteger agentId = 0;
    // The top counts the instance too: a call with the single argument 5 has the instance in slot
    // 1, 5 in slot 2 and a top of 2. A float such as 5.0 is refused, not rounded. The test runs
    // before the allocation, so a refused call leaves nothing to free.
    if (sq_gettop(vm) != 2 || sq_gettype(vm, 2) != OT_INTEGER || sq_getinteger(vm, 2, &agentId) < 0)
        return sq_throwerror(vm, "Invalid CPhysicsSystemController Constructor arguments");
    // These two calls hand the new controller over to the instance: the first stores the pointer,
    // the second makes Squirrel pass it to Release. Without the hook the controller would outlive
    // its instance.
    sq_setinstanceup(vm, 1, new T(static_cast<int>(agentId)));
    sq_setreleasehook(vm, 1, &Release);
    return 0;
}

// The pointer type is what matters here: it lets the binding return an instance of this class that
// holds no controller.
T* Null() { return nullptr; }
// Registered as a static function, so the controller arrives as an argument. As a method it would
// raise an error on the very instances it has to recognise.
bool IsNull(T* controller) { return controller == nullptr; }

// Static rows that take the controller first; nothing for null.
void AttachToWorld(T* controller)
{
    // A null controller is skipped silently here, while the methods called on an empty instance
    // raise an error.
    if (controller)
        controller->OnAttach(GWorld);
}
void DetachFromWorld(T* controller)
{
    if (controller)
        controller->OnDetach(GWorld);
}
void DissolveSubMeshes(T* controller)
{
    if (controller)
        controller->DissolveSubMeshes();
}
void ScheduleForDeletion(T* controller, bool dissolve)
{
    if (controller)
        controller->ScheduleForDeletion(dissolve);
}

// InitializePhysicSystem(file, mesh, position, rotation, high, low, mass
// scale, quality, always-visible level, material set, unused, create parts)
SQInteger InitializePhysicSystem(HSQUIRRELVM vm)
{
    T* controller = Self(vm);
    if (!controller)
        return sq_throwerror(vm, "Invalid Instance Type");
    // 13 slots are the instance and twelve arguments. sq_settop fills missing ones with null and
    // drops extra ones, so each slot read below exists.
    sq_settop(vm, 13);
    using SqPlus::Arg;
    // C++ does not promise the order in which these arguments are evaluated. Each read names its
    // slot by absolute number, so the order does not matter; a new parameter needs its own slot
    // and a larger top above.
    const bool result = controller->InitializePhysicSystem(
        Arg<const char*>::Read(vm, 2), Arg<const char*>::Read(vm, 3), CScriptObject::CopyFromStack(4).GetVector(),
        CScriptObject::CopyFromStack(5).GetQuaternion(), Arg<unsigned>::Read(vm, 6), Arg<unsigned>::Read(vm, 7),
        Arg<float>::Read(vm, 8), Arg<int>::Read(vm, 9), Arg<unsigned>::Read(vm, 10), Arg<const char*>::Read(vm, 11),
        Arg<bool>::Read(vm, 12), Arg<bool>::Read(vm, 13));
    // A failed initialisation reaches the script as false, not as an error. The 1 returned next
    // tells Squirrel that one result lies on the stack.
    sq_pushbool(vm, result);
    return 1;
}

// CreateSkeleton(definition, skeleton path, position, rotation, raise
// speed limits, dynamic)
SQInteger CreateSkeleton(HSQUIRRELVM vm)
{
    T* controller = Self(vm);
    if (!controller)
        return sq_throwerror(vm, "Invalid Instance Type");
    // The instance and six arguments.
    sq_settop(vm, 7);
    using SqPlus::Arg;
    // The definition in slot 2 is passed on as a script object, while the skeleton path in slot 3
    // is read as a string.
    const bool result = controller->CreateSkeleton(
        CScriptObject::CopyFromStack(2), Arg<const char*>::Read(vm, 3), CScriptObject::CopyFromStack(4).GetVector(),
        CScriptObject::CopyFromStack(5).GetQuaternion(), Arg<bool>::Read(vm, 6), Arg<bool>::Read(vm, 7));
    sq_pushbool(vm, result);
    return 1;
}

// The saved layers' tables are taken by handle.
bool Serialize(T* controller, CScriptObject table) { return controller->Serialize(table); }
// The answer is false only when layers were found but not applied: a table without the high
// layer's key, or a controller without a system, gives true and changes nothing. The named
// parameter is needed because the controller's method takes a non-const reference.
bool Deserialize(T* controller, CScriptObject table) { return controller->Deserialize(table); }

// The rows by kind: a member of the controller, a static function, a free
// function taking the controller first, a native function reading the stack
// itself (type mask "*": it checks itself).
template <auto Method>
void Member(TClass& definition, const char* name)
{
    // The method is a template argument, so every instantiation has the same plain signature and
    // its address fits SRow::m_add, whatever the method's own parameters are.
    definition.Func(Method, name);
}
template <auto Function>
void Static(TClass& definition, const char* name)
{
    definition.StaticFunc(Function, name);
}
template <auto Function>
void Free(TClass& definition, const char* name)
{
    // T is named explicitly because the function is not a member: its first parameter stands for
    // the object.
    SquirrelBind::AddCheckedMethod<T, Function>(definition, name);
}
template <SQNativeFunction Function>
void Raw(TClass& definition, const char* name)
{
    definition.RawFunc(Function, name, "*");
}

// One line of the registration table. The target function is built into the adder's instantiation,
// so a row needs only the script name and one pointer.
struct SRow
{
    const char* m_name;
    void (*m_add)(TClass&, const char*); // null: the caller's row
};

// Every method in registration order.
const SRow Rows[] = {
    {"constructor", &Raw<&Construct>},
    {"Null", &Static<&Null>},
    {"IsNull", &Static<&IsNull>},
    {"ApplyForce", nullptr},
    {"Break", nullptr},
    {"BreakPassive", nullptr},
    {"IsDead", &Member<&T::IsDead>},
    {"GetEntity", nullptr},
    {"GetEntityIndexByName", &Member<&T::GetEntityIndexByName>},
    {"GetEntityNameById", &Member<&T::GetEntityNameById4Squirrel>},
    {"GetEntityNameByIndex", &Member<&T::GetEntityNameByIndex4Squirrel>},
    {"IsBoundingBoxCornerVisible", &Member<&T::IsBoundingBoxCornerVisible>},
    {"NearestBoundingBoxBorder", &Member<&T::NearestBoundingBoxBorder>},
    {"BoundingBoxSelected", &Member<&T::BoundingBoxSelected>},
    {"GetCenterOfBoundingBox", &Member<&T::GetCenterOfBoundingBox>},
    {"GetRootEntity", nullptr},
    {"GetEntitiesCount", &Member<&T::GetEntitiesCount>},
    {"InitializePhysicSystem", &Raw<&InitializePhysicSystem>},
    {"CreateSkeleton", &Raw<&CreateSkeleton>},
    {"GetSkeleton", &Member<&T::GetSkeleton>},
    {"PlayAnimation", &Member<&T::PlayAnimation>},
    {"PlayCustomAnimationFile", &Member<&T::PlayCustomAnimationFile>},
    {"IsAnimationPlaying", &Member<&T::IsAnimationPlaying>},
    {"SetAnimationSpeed", &Member<&T::SetAnimationSpeed>},
    {"GetAnimationLength", &Member<&T::GetAnimationLength>},
    {"GetAnimationProgress", &Member<&T::GetAnimationProgress>},
    {"EnableAnimation", &Member<&T::EnableAnimation>},
    {"IsCustomAnimationRunning", &Member<&T::IsCustomAnimationRunning>},
    {"Serialize", &Free<&Serialize>},
    {"Deserialize", &Free<&Deserialize>},
    {"UpdateCollisionGroup", &Member<&T::UpdateCollisionGroup>},
    {"SetVelocity", &Member<&T::SetVelocity>},
    {"GetVelocity", &Member<&T::GetVelocity>},
    {"SetMaxVelocity", &Member<&T::SetMaxVelocity>},
    {"GetMaxVelocity", &Member<&T::GetMaxVelocity>},
    {"SetAngularVelocity", &Member<&T::SetAngularVelocity>},
    {"GetAngularVelocity", &Member<&T::GetAngularVelocity>},
    {"HasSurfaceVelocity", nullptr},
    {"GetSurfaceVelocity", nullptr},
    {"SetOwner", nullptr},
    {"HistoryBreaksCount", &Member<&T::HistoryBreaksCount>},
    {"HistoryBreakParentIdx", &Member<&T::HistoryBreakParentIdx>},
    {"HistoryBreakChildIdx", &Member<&T::HistoryBreakChildIdx>},
    {"HistoryPush", &Member<&T::HistoryPush>},
    {"DestroySubMesh", nullptr},
    {"ManualDissolve", &Member<&T::ManualDissolve>},
    {"GetSystemInfo", &Member<&T::GetSystemInfo>},
    {"AttachToWorld", &Static<&AttachToWorld>},
    {"DetachFromWorld", &Static<&DetachFromWorld>},
    {"TrackConstraints", nullptr},
    {"TrackRotation", nullptr},
    {"Pin", &Member<&T::Pin>},
    {"PinEntity", nullptr},
    {"EnableDynamicAnimation", &Member<&T::EnableDynamicAnimation>},
    {"DynamicAnimationPrepare", &Member<&T::DynamicAnimationPrepare>},
    {"DynamicAnimationCleanup", &Member<&T::DynamicAnimationCleanup>},
    {"DynamicAnimationBreak", &Member<&T::DynamicAnimationBreak>},
    {"DisableAnimationOnEntity", &Member<&T::DisableAnimationOnEntity>},
    {"SerializeAnimationState", &Member<&T::SerializeAnimationState>},
    {"DeserializeAnimationState", &Member<&T::DeserializeAnimationState>},
    {"GetAttachmentPosition", &Member<&T::GetAttachmentPosition>},
    {"GetAttachmentOrientation", &Member<&T::GetAttachmentOrientation>},
    {"SetCollisionInfo", nullptr},
    {"SetGravity", nullptr},
    {"SetPhysProperties", nullptr},
    {"DissolveSubMeshes", &Static<&DissolveSubMeshes>},
    {"ScheduleForDeletion", &Static<&ScheduleForDeletion>},
    {"CreatePhysicMeshFromAttachment", nullptr},
    {"IsEntityDeletionDelayed", nullptr},
};
// Stops the build when a row is lost or added without changing this number. It checks neither
// names nor order.
static_assert(std::size(Rows) == 69);
} // namespace

namespace PhysicsSystemControllerScript
{
// Walks the table once, so the order of Rows is the order of registration. For "SetOwner", whose
// adder is null, the caller's adder is called with that name; it has to choose the function by the
// name alone.
void RegisterClass(TRowAdder external)
{
    // Lives only for this call, so an external adder must not keep the reference it is given.
    TClass definition("CPhysicsSystemController");
    for (const SRow& row : Rows)
    {
        if (row.m_add)
            row.m_add(definition, row.m_name);
        else if (external)
            external(definition, row.m_name);
    }
}
} // namespace PhysicsSystemControllerScript
