#pragma once
// SquirrelBind::CCache: the scripts' preloading and release of resources, on
// the script classes named after the resources (CTextureRes, CGeometryRes,
// CAnimSkinnedMeshRes, CHavokRes, CPhysicsShapeRes). A create asks the
// kind's manager for the resource (one reference) and raises its script hold
// count; a remove lowers the count, drops the reference and answers the
// references that remain (null for a null resource).
//
// Textures are asked for by the last path component (after the last '/' or
// '\'); a missing one warns and still answers the default texture, held. A
// physics shape cache asked for while its mesh is not loaded warns that it
// loads alone, and goes on.
//
// Failure: a failed create warns with the full path and answers null. A
// remove of a resource that no create holds (or that its manager no longer
// has) warns, changes nothing and answers null, so counts never go below
// zero.
// Threads: the thread that runs the VM.

#include "squirrel/host/ScriptObject.h"

class CAnimSkinnedMeshRes;
class CGeometryRes;
class CHavokRes;
class CPhysicsShapeRes;
class CTextureRes;

namespace SquirrelBind
{
namespace CCache
{
CTextureRes* CreateTexture(const char* path);
CScriptObject RemoveTexture(CTextureRes* texture);
bool IsTextureNull(CTextureRes* texture);
CGeometryRes* CreateMesh(const char* path);
CScriptObject RemoveMesh(CGeometryRes* mesh);
bool IsNull(CGeometryRes* mesh);
CAnimSkinnedMeshRes* CreateSkinnedMesh(const char* path);
CScriptObject RemoveSkinnedMesh(CAnimSkinnedMeshRes* mesh);
bool IsSkinnedNull(CAnimSkinnedMeshRes* mesh);
CHavokRes* CreateHavokRes(const char* path);
CScriptObject RemoveHavokRes(CHavokRes* resource);
bool IsHavokResNull(CHavokRes* resource);
CPhysicsShapeRes* CreateMopp(const char* path);
CScriptObject RemoveMopp(CPhysicsShapeRes* shape);
bool IsMoppNull(CPhysicsShapeRes* shape);

// Registers the five resource script classes.
void Register();
} // namespace CCache
} // namespace SquirrelBind
