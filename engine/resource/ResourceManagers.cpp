#include "engine/resource/ResourceManagers.h"

void CShaderResManager::UnloadAllInstant()
{
    for (const auto& entry : GetResources())
        entry.second->GPUUnloadInstant();
}

// One unit, so that they are built in this order.
CResourceManager<CGeometryRes> GGeomRes("");
CResourceManager<CTextureRes> GTexRes("generic");
CShaderResManager GShaderRes("generic");
CResourceManager<CFontRes> GFontRes("generic");
CResourceManager<CPhysicsShapeRes> GPhysicsShapeRes("");
CHavokResManager GHavokRes("");
CResourceManager<CAnimSkinnedMeshRes> GAnimSkinneshMeshRes("");
CResourceManager<CMaterialRes> GMaterialRes("data/materials/generic");
