#include "squirrel/bind/AnimationManagers.h"

#include "engine/animation/AnimConstraintCache.h"
#include "engine/animation/AnimPathManager.h"
#include "engine/physics/PhysicsSystemController.h"
#include "squirrel/bind/ScriptText.h"
#include "squirrel/host/SqPlusDispatch.h"

namespace SquirrelBind
{
namespace
{
void UseSelectedMesh(int id, const char* name) { CAnimPathManager::UseSelectedMesh(id, StringOf(name)); }
// The two values are handles: the path writes into the script's own vector
// and quaternion.
void GetCurrentPositionAndOrientation(int id, CScriptObject position, CScriptObject orientation)
{
    CAnimPathManager::GetCurrentPositionAndOrientation(id, position, orientation);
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
