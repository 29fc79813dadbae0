#pragma once
// SquirrelBind::CEntitiesManager: what scripts ask of the world's entities,
// registered on the entity script classes (CEntity and the classes derived
// from it): creating and deleting entities, their always-visible level,
// alpha test and ragdoll id, and the classes' Null, IsNull and GetById.
//
// Entity parameters take an instance of any entity script class; an entity
// that is no longer in the world's table (deleted, or freed at the end of its
// tick) arrives as null, so a kept instance never reaches freed memory. A
// null entity or one of another kind does nothing and answers the failure
// value (zero values where none is stated).
//
// Threads: the thread that runs the VM.

#include "core/math/Vector.h"
#include "squirrel/host/ScriptObject.h"

class CEntity;
class CEntityLight;
class CEntitySkinnedMesh;

namespace SquirrelBind
{
namespace CEntitiesManager
{
// The entity when the world's table still holds it, else null.
CEntity* LiveEntity(CEntity* entity);

// --- Creation and deletion ---
CEntity* CreateMesh(const char* meshPath, bool withPhysics, int alwaysVisibleLevel, const char* materialSet,
                    CScriptObject staticAttachments);
CEntitySkinnedMesh* CreateSkinnedMesh(const char* skeletonName, const char* meshName, const char* ragdollName,
                                      const char* materialSet);
CEntityLight* CreateLight(int alwaysVisibleLevel, float parameter);
CEntity* CreateDummy();
CEntity* CreateBlocker(float sizeX, float sizeY, float sizeZ, unsigned layer, int agentId);
void DeleteEntity(CEntity* entity);
void DeleteEntityById(int id);
void SetAlwaysVisible(CEntity* entity, int level);

// --- Rendering and ragdolls ---
// Every chunk's alpha test of a mesh.
void SetAlphaTest(CEntity* entity, float value);
// The skinned mesh's ragdoll part id; 255 for null or another kind.
int GetRagdollId(CEntity* entity);

// --- Bounds ---
// The world box as a table of MinX, MinY, MinZ, MaxX, MaxY, MaxZ; its centre
// as a table of X, Y, Z (zero values for null).
CScriptObject GetBoundingBox(CEntity* entity);
CScriptObject GetCenterOfBoundingBox(CEntity* entity);
// The box queries of BoundingBoxQueries.h on the entity's world box; false
// or -1 for null.
bool IsBoundingBoxCornerVisible(float x, float y, float z, CEntity* entity, int agentId, int corner, float margin);
float NearestBoundingBoxBorder(float x, float y, float z, CEntity* entity, float margin);
float BoundingBoxSelected(CEntity* entity, float margin);
// The last hit as a table of X, Y, Z.
CScriptObject LastHit();

// --- Transforms and attachments ---
// The entity of that id gets the local transform (quaternion w first).
void SetPositionAndOrientation(int id, float x, float y, float z, float w, float qx, float qy, float qz);
// The id of the entity owning the parent transform; 0 for none.
int GetParentEntityId(CEntity* entity);
// The entity's mass; -1 for id 0 or an id that names nothing.
float GetMassTotal(int id);
// The named attachment's transform as tables (X, Y, Z and W for rotations).
// A missing one prints the call stack and "Attachment %s not found\n" and
// answers the identity, the zero vector or the entity's world rotation;
// GetAttachmentGlobalPosition logs "!!!! Attachment %s not found\n" as an
// error, without the stack, and answers the entity's world position.
CScriptObject GetAttachmentLocalOrientation(CEntity* entity, const char* name);
CScriptObject GetAttachmentLocalPosition(CEntity* entity, const char* name);
CScriptObject GetAttachmentGlobalOrientation(CEntity* entity, const char* name);
CScriptObject GetAttachmentGlobalPosition(CEntity* entity, const char* name);

// The point that the last bounding-box query left (the physics systems'
// and the entities'); (0, 0, 0) before any.
const Vec3& GetLastHit();

// Registers the entity script classes into the running VM.
void Register();
} // namespace CEntitiesManager
} // namespace SquirrelBind
