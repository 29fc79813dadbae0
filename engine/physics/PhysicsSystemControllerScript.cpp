// The script class of the physics system controller.
#include "engine/physics/PhysicsSystemControllerScript.h"

#include "engine/movement/MoveAgentStandIn.h"
#include "engine/physics/PhysicsSystemController.h"
#include "engine/world/World.h"
#include "squirrel/host/SqPlusDispatch.h"
#include "squirrel/host/SquirrelVM.h"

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

template <class TDef>
void AddRaw(TDef& definition, SQNativeFunction function, const char* name, const char* typeMask)
{
    sq_pushobject(SquirrelVM::_VM, definition.m_class.GetObject());
    SquirrelVM::CreateFunction(function, name, typeMask);
    sq_poptop(SquirrelVM::_VM);
}

// The free functions as members taking the instance first.
template <class R, class... A>
SQInteger CallFree(HSQUIRRELVM vm, R (*function)(T*, A...))
{
    T* controller = Self(vm);
    if (!controller)
        return sq_throwerror(vm, "Invalid Instance Type");
    sq_settop(vm, 1 + static_cast<SQInteger>(sizeof...(A)));
    SQInteger index = 1;
    if constexpr (std::is_void_v<R>)
    {
        function(controller, SqPlus::Arg<A>::Read(vm, ++index)...);
        return 0;
    }
    else
        return SqPlus::PushResult(vm, function(controller, SqPlus::Arg<A>::Read(vm, ++index)...));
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
    AddRaw(definition, &Construct, "constructor", "*");
    AddRaw(definition, &IsNull, "IsNull", nullptr);
    AddRaw(definition, &InitializePhysicSystem, "InitializePhysicSystem", "*");
    AddRaw(definition, &Dispatch<&OnAttach>, "OnAttach", nullptr);
    AddRaw(definition, &Dispatch<&OnDetach>, "OnDetach", nullptr);
    definition.Func(&T::SetOwner, "SetOwner")
        .Func(&T::HistoryPush, "HistoryPush")
        .Func(&T::HistoryBreaksCount, "HistoryBreaksCount")
        .Func(&T::HistoryBreakParentIdx, "HistoryBreakParentIdx")
        .Func(&T::HistoryBreakChildIdx, "HistoryBreakChildIdx")
        .Func(&T::GetEntitiesCount, "GetEntitiesCount")
        .Func(&T::IsDead, "IsDead")
        .Func(&T::Pin, "Pin")
        .Func(&T::SetVelocity, "SetVelocity");
}
} // namespace PhysicsSystemControllerScript
