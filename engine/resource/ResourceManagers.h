#pragma once
// The managers of the resource types, global objects built at start-up
// in the order declared here and destroyed in reverse at exit. The resource
// system shuts them down (ResourceSystem.h); after that they are not used.

#include "engine/resource/FontRes.h"
#include "engine/resource/GeometryRes.h"
#include "engine/resource/SkinnedMeshRes.h"
#include "engine/resource/HavokRes.h"
#include "engine/resource/MaterialRes.h"
#include "engine/resource/ResourceManager.h"
#include "engine/resource/ShaderRes.h"
#include "engine/resource/TextureRes.h"

// The shader manager: shaders lose and regain their render-side objects
// around a re-creation of the graphics device.
class CShaderResManager : public CResourceManager<CShaderRes>
{
public:
    using CResourceManager<CShaderRes>::CResourceManager;

    // GPUUnloadInstant on every entry's shader, in key order.
    void UnloadAllInstant();
};

class CHavokResManager : public CResourceManager<CHavokRes>
{
public:
    using CResourceManager<CHavokRes>::CResourceManager;
};

extern CResourceManager<CGeometryRes> GGeomRes;                    // no default
extern CResourceManager<CTextureRes> GTexRes;                      // default "generic"
extern CShaderResManager GShaderRes;                               // default "generic"
extern CResourceManager<CFontRes> GFontRes;                        // default "generic"
extern CHavokResManager GHavokRes;                                 // no default
extern CResourceManager<CAnimSkinnedMeshRes> GAnimSkinneshMeshRes; // no default
extern CResourceManager<CMaterialRes> GMaterialRes;                // default "data/materials/generic"
