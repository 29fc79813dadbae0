/*
 * Exposes the animated-path registry and the skeleton-constraint cache to scripts as two classes
 * of static functions. Most path calls bind straight to the native class; the wrappers here handle
 * those whose arguments or results need converting. Cache calls go through free functions that act
 * on the one global cache, so every script shares its state. The two Register functions build the
 * script classes and hold no state of their own.
 */
#include "squirrel/bind/AnimationManagers.h"

#include "core/math/Quaternion.h"
#include "core/math/Vector.h"

#include "engine/animation/AnimConstraintCache.h"
#include "engine/animation/AnimPathManager.h"
#include "engine/physics/systems/PhysicsSystemController.h"
#include "squirrel/bind/ScriptText.h"
#include "squirrel/host/SqPlusDispatch.h"

namespace SquirrelBind
{
namespace
{
void UseSelectedMesh(int id, const char* name) { CAnimPathManager::UseSelectedMesh(id, StringOf(name)); }
// Into a CPPVec or CPPQuat instance its native value; into anything else
// its members.
template <class T>
void WriteValue(CScriptObject& target, const T& value)
{
    // The class type tag guards the cast: an instance of another class gives null here and takes
    // the Set branch, so plain tables work as targets too.
    if (T* native = static_cast<T*>(target.GetInstanceUP(SqPlus::ClassType<T>::Get())))
        *native = value;
    else
        target.Set(value);
}

// The path writes its place into fresh tables (an instance's members are no
// slots it could set), copied into the script's values; an unknown id
// writes nothing.
void GetCurrentPositionAndOrientation(int id, CScriptObject position, CScriptObject orientation)
{
    const CScriptObject where = CScriptObject::CreateTable();
    const CScriptObject turn = CScriptObject::CreateTable();
    // These copies refer to the same tables as where and turn, so what the path writes through
    // them is read back below.
    CScriptObject whereOut = where, turnOut = turn;
    CAnimPathManager::GetCurrentPositionAndOrientation(id, whereOut, turnOut);
    // An empty position table is the sign that no path wrote anything. Returning here leaves both
    // script values as they were instead of overwriting them with values read from empty tables.
    if (where.GetSize() == 0)
        return;
    WriteValue(position, where.GetVector());
    WriteValue(orientation, turn.GetQuaternion());
}

void BeginCacheing() { GAnimConstraintCache.BeginCacheing(); }
void EndCacheing() { GAnimConstraintCache.EndCacheing(); }
void CreateSkeletonConstraints(const char* skeletonName, const CScriptObject& table)
{
    GAnimConstraintCache.CreateSkeletonConstraints(TextOrEmpty(skeletonName), table);
}
void ClearCache() { GAnimConstraintCache.ClearCache(); }
} // namespace

void RegisterAnimPathManager()
{
    using T = CAnimPathManager;
    // UseSelectedMesh and GetCurrentPositionAndOrientation name the local wrappers, not T's
    // members; binding the latter through T would skip the copy into native vector and quaternion
    // instances.
    SqPlus::SQClassDefNoConstructor<T>("CAnimPathManager")
        .StaticFunc(&T::CreateFromTemplate, "CreateFromTemplate")
        .StaticFunc(&T::Delete, "Delete")
        .StaticFunc(&T::Activate, "Activate")
        .StaticFunc(&T::Deactivate, "Deactivate")
        .StaticFunc(&T::CreatePath, "CreatePath")
        .StaticFunc(&T::CreateSpeed, "CreateSpeed")
        .StaticFunc(&T::ClearControlledObjects, "ClearControlledObjects")
        .StaticFunc(&T::AddControlledObject, "AddControlledObject")
        .StaticFunc(&T::RemoveControlledObject, "RemoveControlledObject")
        .StaticFunc(&T::SetProgress, "SetProgress")
        .StaticFunc(&GetCurrentPositionAndOrientation, "GetCurrentPositionAndOrientation")
        .StaticFunc(&T::GetDeltaFromNearestPoint3D, "GetDeltaFromNearestPoint3D")
        .StaticFunc(&T::GetDuration, "GetDuration")
        .StaticFunc(&T::SetDuration, "SetDuration")
        .StaticFunc(&T::GetTime, "GetTime")
        .StaticFunc(&T::SetTime, "SetTime")
        .StaticFunc(&T::GetTarget, "GetTarget")
        .StaticFunc(&T::SetTarget, "SetTarget")
        .StaticFunc(&UseSelectedMesh, "UseSelectedMesh")
        .StaticFunc(&T::SetEventsReceiverId, "SetEventsReceiverId")
        .StaticFunc(&T::GetLastVertPosition, "GetLastVertPosition");
}

void RegisterAnimConstraintCache()
{
    SqPlus::SQClassDefNoConstructor<CAnimConstraintCache>("CAnimConstraintCache")
        .StaticFunc(&BeginCacheing, "BeginCacheing")
        .StaticFunc(&EndCacheing, "EndCacheing")
        .StaticFunc(&CreateSkeletonConstraints, "CreateSkeletonConstraints")
        .StaticFunc(&ClearCache, "ClearCache");
}
} // namespace SquirrelBind
