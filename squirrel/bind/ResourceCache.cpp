/*
 * Lets scripts load and release cached resources by path, with two counts kept in step on each
 * one: the manager's reference and the script hold. Creates go through Hold, except textures,
 * which also accept the manager's default; removes go through Release, which checks the pointer
 * against the manager before using it. Each successful create therefore needs exactly one matching
 * remove. Register ties the functions to script classes and must run before scripts use them.
 */
#include "squirrel/bind/ResourceCache.h"

#include "core/log/Log.h"
#include "engine/physics/objects/PhysicsShapeRes.h"
#include "engine/resource/GeometryRes.h"
#include "engine/resource/HavokRes.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/SkinnedMeshRes.h"
#include "engine/resource/TextureRes.h"
#include "squirrel/bind/ScriptText.h"
#include "squirrel/host/SqPlusDispatch.h"

#include <string>

namespace SquirrelBind
{
namespace CCache
{
namespace
{
// The manager's resource with one reference and a raised hold, or null
// after the warning.
template <class T, class TManager>
T* Hold(TManager& manager, const char* name, const char* path, const char* failure)
{
    // T appears only in the parameter-independent return type, so callers must name it explicitly,
    // while TManager is deduced. The failure text is used as a format string and must hold exactly
    // one %s, which receives the path.
    T* resource = manager.GetRes(String(name), 0);
    if (!resource)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, failure, path);
        return nullptr;
    }
    resource->AddScriptRef();
    return resource;
}

// Whether the manager still has the resource; its pointer is compared, never
// followed, until then.
template <class T, class TManager>
bool IsKnown(TManager& manager, const T* resource)
{
    // The default resource is tested apart from the map because CreateTexture can hand it out, and
    // RemoveTexture must then accept it.
    if (manager.IsDefaultRes(resource))
        return true;
    for (const auto& entry : manager.GetResources())
        if (entry.second == resource)
            return true;
    return false;
}

// The references that remain, or null when nothing was released.
template <class T, class TManager>
CScriptObject Release(TManager& manager, T* resource)
{
    if (!resource)
        return CScriptObject();
    // The order matters: a script may keep a pointer after its resource is gone, so
    // GetScriptRefCount may run only once IsKnown has found the pointer. The count test then keeps
    // scripts from dropping references that other owners took.
    if (!IsKnown(manager, resource) || resource->GetScriptRefCount() <= 0)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Removing a resource that no script holds\n");
        return CScriptObject();
    }
    // The hold is lowered first because the resource may not outlive RemoveRef. With three
    // references left before the call, the script receives 2.
    resource->RemoveScriptRef();
    return CScriptObject(resource->RemoveRef(0));
}

// What follows the last '/' or '\'.
std::string LastComponent(const char* path)
{
    const std::string text(path);
    const size_t separator = text.find_last_of("/\\");
    // Without a separator the whole text is the name. For example, "ui/icons\a.dds" has its last
    // separator at index 8, so the result is "a.dds"; a path ending in a separator gives an empty
    // name.
    return separator == std::string::npos ? text : text.substr(separator + 1);
}
} // namespace

CTextureRes* CreateTexture(const char* path)
{
    path = TextOrEmpty(path);
    CTextureRes* texture = GTexRes.GetRes(String(LastComponent(path).c_str()), 0);
    // Hold is not used here because it warns only on null, whereas a texture that fell back to the
    // default must be reported as well and still be returned.
    if (!texture || GTexRes.IsDefaultRes(texture))
        GLogSystem.PrintF(nullptr, LOG_WARNING, "cannot create texture %s\n", path);
    if (texture)
        texture->AddScriptRef();
    return texture;
}

CScriptObject RemoveTexture(CTextureRes* texture) { return Release(GTexRes, texture); }
bool IsTextureNull(CTextureRes* texture) { return texture == nullptr; }

CGeometryRes* CreateMesh(const char* path)
{
    path = TextOrEmpty(path);
    return Hold<CGeometryRes>(GGeomRes, path, path, "cannot create geom resource %s\n");
}

CScriptObject RemoveMesh(CGeometryRes* mesh) { return Release(GGeomRes, mesh); }
bool IsNull(CGeometryRes* mesh) { return mesh == nullptr; }

CAnimSkinnedMeshRes* CreateSkinnedMesh(const char* path)
{
    path = TextOrEmpty(path);
    return Hold<CAnimSkinnedMeshRes>(GAnimSkinneshMeshRes, path, path, "cannot create skinned mesh resource %s\n");
}

CScriptObject RemoveSkinnedMesh(CAnimSkinnedMeshRes* mesh) { return Release(GAnimSkinneshMeshRes, mesh); }
bool IsSkinnedNull(CAnimSkinnedMeshRes* mesh) { return mesh == nullptr; }

CHavokRes* CreateHavokRes(const char* path)
{
    path = TextOrEmpty(path);
    return Hold<CHavokRes>(GHavokRes, path, path, "cannot create havok resource %s\n");
}

CScriptObject RemoveHavokRes(CHavokRes* resource) { return Release(GHavokRes, resource); }
bool IsHavokResNull(CHavokRes* resource) { return resource == nullptr; }

CPhysicsShapeRes* CreateMopp(const char* path)
{
    path = TextOrEmpty(path);
    CPath meshPath;
    meshPath.Set(String(path).GetBuffer().ToLower().c_str());
    // FindRes gets the lower-cased path, while Hold below passes the path as the script wrote it.
    // An entry with no references left counts as not loaded.
    const CGeometryRes* mesh = GGeomRes.FindRes(meshPath);
    if (!mesh || mesh->GetRefCount() <= 0)
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Performance warning: loading mopp, when no qzm loaded: %s\n", path);
    return Hold<CPhysicsShapeRes>(GPhysicsShapeRes, path, path, "cannot create resource %s.mopp\n");
}

CScriptObject RemoveMopp(CPhysicsShapeRes* shape) { return Release(GPhysicsShapeRes, shape); }
bool IsMoppNull(CPhysicsShapeRes* shape) { return shape == nullptr; }

void Register()
{
    // The C++ names differ from the script names because functions such as CreateMesh and
    // CreateSkinnedMesh take the same parameters, and C++ cannot overload on the return type
    // alone.
    SqPlus::SQClassDefNoConstructor<CGeometryRes>("CGeometryRes")
        .StaticFunc(&IsNull, "IsNull")
        .StaticFunc(&CreateMesh, "CreateMesh")
        .StaticFunc(&RemoveMesh, "RemoveMesh");
    SqPlus::SQClassDefNoConstructor<CAnimSkinnedMeshRes>("CAnimSkinnedMeshRes")
        .StaticFunc(&IsSkinnedNull, "IsNull")
        .StaticFunc(&CreateSkinnedMesh, "CreateMesh")
        .StaticFunc(&RemoveSkinnedMesh, "RemoveMesh");
    SqPlus::SQClassDefNoConstructor<CHavokRes>("CHavokRes")
        .StaticFunc(&IsHavokResNull, "IsNull")
        .StaticFunc(&CreateHavokRes, "CreateRes")
        .StaticFunc(&RemoveHavokRes, "RemoveRes");
    SqPlus::SQClassDefNoConstructor<CPhysicsShapeRes>("CPhysicsShapeRes")
        .StaticFunc(&CreateMopp, "CreateMopp")
        .StaticFunc(&RemoveMopp, "RemoveMopp")
        .StaticFunc(&IsMoppNull, "IsMoppNull");
    SqPlus::SQClassDefNoConstructor<CTextureRes>("CTextureRes")
        .StaticFunc(&CreateTexture, "CreateTexture")
        .StaticFunc(&RemoveTexture, "RemoveTexture")
        .StaticFunc(&IsTextureNull, "IsTextureNull");
}
} // namespace CCache
} // namespace SquirrelBind
