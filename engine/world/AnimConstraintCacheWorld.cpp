// The constraint cache's operation on a skinned mesh, compiled with the
// world that defines the mesh.
#include "engine/animation/AnimConstraintCache.h"
#include "engine/world/EntitySkinnedMesh.h"

void CAnimConstraintCache::AcquireSkeletonConstraints(CEntitySkinnedMesh* mesh, const CScriptObject& table)
{
    if (mesh)
        AcquireSkeletonConstraints(mesh->GetSkeleton(), table);
}
