#include "engine/resource/ResourceManagers.h"

void CShaderResManager::UnloadAllInstant()
{
    for (const auto& entry : GetResources())
        entry.second->GPUUnloadInstant();
}

// Built after the script strings and before the command registry, in this
// order, as the globals unit's ladder places them (game/Globals.cpp).
#define IRONVALE_RESOURCE_MANAGER __attribute__((init_priority(135)))
IRONVALE_RESOURCE_MANAGER CResourceManager<CGeometryRes> GGeomRes("");
IRONVALE_RESOURCE_MANAGER CResourceManager<CTextureRes> GTexRes("generic");
IRONVALE_RESOURCE_MANAGER CShaderResManager GShaderRes("generic");
IRONVALE_RESOURCE_MANAGER CResourceManager<CFontRes> GFontRes("generic");
IRONVALE_RESOURCE_MANAGER CHavokResManager GHavokRes("");
IRONVALE_RESOURCE_MANAGER CResourceManager<CAnimSkinnedMeshRes> GAnimSkinneshMeshRes("");
IRONVALE_RESOURCE_MANAGER CResourceManager<CMaterialRes> GMaterialRes("data/materials/generic");
