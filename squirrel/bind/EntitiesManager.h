#pragma once
// SquirrelBind::CEntitiesManager: what scripts ask of the world's entities,
// registered on the entity script classes (CEntity and the classes derived
// from it): creating and deleting entities, their always-visible level,
// transforms, attachments, bones and ragdolls, materials and rendering,
// bounds, screen queries and debug drawing, and the classes' Null, IsNull
// and GetById. Positions, directions and rotations reach scripts as CPPVec
// and CPPQuat copies; boxes and bone names as tables and strings.
//
// Indices are checked against the entity: a ragdoll bone, an animation bone
// or a chunk outside it gives the failure value (-1, 255, "", false, or
// the entity's own transform where that is the fallback) and touches
// nothing.
//
// Entity parameters take an instance of any entity script class; an entity
// that is no longer in the world's table (deleted, or freed at the end of its
// tick) arrives as null, so a kept instance never reaches freed memory. A
// null entity or one of another kind does nothing and answers the failure
// value (zero values where none is stated).
//
// Threads: the thread that runs the VM.

#include "core/base/DynArray.h"
#include "core/base/Pair.h"
#include "core/math/Vector.h"
#include "squirrel/host/ScriptObject.h"

#include <cstdint>

class CEntity;
class CEntityFlare;
class CEntityLight;
class CEntityParticleEmitter;
class CEntitySkinnedMesh;
class CEntityVuriviru;
class CForceInfo;
class CPhysicsObjectDynamic;
enum EShaderParam : uint8_t;

namespace SquirrelBind
{
namespace CEntitiesManager
{
// The entity when the world's table still holds it, else null.
CEntity* LiveEntity(CEntity* entity);

// --- Creation and deletion ---
CEntity* CreateMesh(const char* meshPath, bool withPhysics, int alwaysVisibleLevel, const char* materialSet,
                    CScriptObject staticAttachments);
// The mesh path as it is, with the premade physics of the file.
CEntity* CreateMeshWithHKX(const char* meshPath, const char* physicsPath, int alwaysVisibleLevel,
                           const char* materialSet, CScriptObject staticAttachments);
// Without physics; only the sub-meshes that are parts of the physics
// system at systemPath stay shown (all when the system does not load).
CEntity* CreateEditorMesh(const char* meshPath, const char* systemPath, bool unused, int alwaysVisibleLevel,
                          const char* materialSet, CScriptObject staticAttachments);
CEntitySkinnedMesh* CreateSkinnedMesh(const char* skeletonName, const char* meshName, const char* ragdollName,
                                      const char* materialSet);
CEntityLight* CreateLight(int alwaysVisibleLevel, float parameter);
CEntityVuriviru* CreateVuriviru(const char* fileName, const char* meshName, const char* surfaceName, bool flag,
                                int alwaysVisibleLevel);
CEntityFlare* CreateFlare(int alwaysVisibleLevel, float visibilityDistance);
// Not attached: the script attaches it.
CEntityParticleEmitter* CreateParticleEmitter(int alwaysVisibleLevel);
CEntity* CreateDummy();
CEntity* CreateBlocker(float sizeX, float sizeY, float sizeZ, unsigned layer, int agentId);
void DeleteEntity(CEntity* entity);
void DeleteEntityById(int id);
void SetAlwaysVisible(CEntity* entity, int level);
void UpdateBlocker(CEntity* entity, float sizeX, float sizeY, float sizeZ);
void CreateStaticAttachments(CEntity* entity, CScriptObject attachments);
void SetCableTemplate(CEntity* cable, CScriptObject cableTemplate);
void SetLightningTemplate(CEntity* lightning, CScriptObject lightningTemplate);
void PauseAnim(CEntity* entity, bool paused);
CScriptObject GetResourceName(CEntity* entity);
// "" without a ragdoll or its resource.
CScriptObject GetRagdollResourceName(CEntity* entity);

// --- Materials and rendering (meshes; static meshes where named) ---
// The parameter of that name; the end entry "__MAX__" for an unknown one.
EShaderParam FindMaterialParam(const char* name);
void SetMaterialParamAll(CEntity* entity, const char* param, float x, float y, float z, float w, bool multiply);
void SetMaterialParamChunkByIndex(CEntity* entity, const char* param, int chunk, float x, float y, float z, float w,
                                  bool multiply);
void SetMaterialParamChunk(CEntity* entity, const char* param, const char* chunkName, float x, float y, float z,
                           float w, bool multiply);
void SetColoring(CEntity* entity, float x, float y, float z, float w);
void SetChunkColoring(CEntity* entity, float x, float y, float z, float w, int chunk);
void SetEmissiveMultiplier(CEntity* entity, float value);
void SetEmissiveMultiplier4f(CEntity* entity, float x, float y, float z, float w);
void SetEmissiveMultiplierMultiplier(CEntity* entity, float value);
void SetEmissiveMultiplierMultiplier4f(CEntity* entity, float x, float y, float z, float w);
void SetChunkEmissiveMultiplier(CEntity* entity, float value, int chunk);
void SetChunkEmissiveMultiplier4f(CEntity* entity, float x, float y, float z, float w, int chunk);
void SetChunkEmissiveMultiplierByName(CEntity* entity, float value, const char* chunkName);
void SetAlphaTest(CEntity* entity, float value);
void SetChunkAlphaTest(CEntity* entity, float value, int chunk);
void SetAlphaMultiplier(CEntity* entity, float value);
void SetChunkAlphaMultiplier(CEntity* entity, float value, int chunk);
void SetDistanceFadeOut(CEntity* entity, float x, float y, float z, float w);
void SetUVscroll(CEntity* entity, float x, float y, float z, float w, const char* chunkName);
// X, Y, Z, W of the chunk's default in the current set; null when the chunk
// or the parameter is not found.
CScriptObject GetDefaultMaterialParam(CEntity* entity, const char* param, const char* chunkName);
void SetMaterialSetByName(CEntity* entity, const char* name);
void SetBlinking(CEntity* entity, int mode);
void SetChunkBlinking(CEntity* entity, int mode, int chunk);
void SetAllChunksOutlined(CEntity* entity, bool outlined);
void SetChunkOutlined(CEntity* entity, int chunk, bool outlined);
void SetOutlineGroup(CEntity* entity, unsigned group, float strength);
void SetOutlineAllChunksRendered(CEntity* entity, bool all);
void SetShadows(CEntity* entity, int mode);
void SetRainMapState(CEntity* entity, int state);
void SetDirectionalStrength(CEntity* entity, float strength);
void SetMeshVisible(CEntity* entity, const char* name, bool visible);
// Under the world's camera (flat: without its rotation) and back.
void ParentSkyboxToCamera(CEntity* skybox, bool flat);
void UnparentSkyboxFromCamera(CEntity* skybox);
void SetScale(CEntity* entity, float scale);
void SetScaleXYZ(CEntity* entity, float x, float y, float z);
void ManualDissolve(CEntity* entity, float amount);
void SetVisibilityEvents(CEntity* entity, bool enable);
bool Serialize(CEntity* entity, CScriptObject target);
bool Deserialize(CEntity* entity, CScriptObject source);
// The triangles of the chunks drawn last frame (visibility id -1: always).
int GetPolyCount(int id);
int GetPolyCountShadows(int id);

// --- For native callers only (no script name) ---
// The dynamic physics object of a static mesh, or null.
CPhysicsObjectDynamic* GetPhysDynamic(CEntity* entity);
void SetBoneTranslationLocked(CEntity* entity, int bone, bool locked);
// -1 for a root, or a bone outside the ragdoll.
int GetParentBone(CEntity* entity, int bone);
// The skinned mesh whose skeleton this one copies, or null.
CEntitySkinnedMesh* GetMappedEntity(CEntity* entity);

// --- Ragdoll parts and bones (skinned meshes) ---
// The skinned mesh's ragdoll part id; 255 for null or another kind.
int GetRagdollId(CEntity* entity);
int GetRagdollIdByBoneId(CEntity* entity, int bone);
int GetAttachmentBonesMask(CEntity* entity);
int GetPhantomBonesMask(CEntity* entity);
int GetRagdollBonesMask(CEntity* entity);
CScriptObject SerializeRagdollState(CEntity* entity);
bool UnserializeRagdollState(CEntity* entity, CScriptObject state);
void SetRagdollMassMultiplier(CEntity* entity, float multiplier);
int GetRagdollBoneForAnimBone(CEntity* entity, int animBone);
int GetRootBone(CEntity* entity, int bone);
int GetAnimBoneByName(CEntity* entity, const char* name);
int GetBoneByName(CEntity* entity, const char* name);
CScriptObject GetBoneNameById(CEntity* entity, int bone);
int GetSkeletonNumBones(CEntity* entity);
int GetRagdollNumBones(CEntity* entity);
// Bit bone % 32 of the ragdoll's disabled bones; never for a negative bone.
bool IsBoneDisabled(CEntity* entity, int bone);
int GetAttachmentBoneIndex(CEntity* entity, const char* name);
void ApplyRagdollImpulseAtPoint(CEntity* entity, CForceInfo* force);
// The roll axis that the text's first letter names: 'x' 1, 'y' 2, 'z' 3,
// else 0.
int RollAxis(const char* axis);
void EnableRollEvents(CEntity* entity, int bone, float minDistance, float secondThreshold, float minAngularSpeed,
                      const char* axis);
void DisableRollEvents(CEntity* entity, int bone);
// Pins or unpins the bone of the mesh's part, then gives it the velocity;
// false when either fails.
bool PinBone(CEntity* entity, bool pin, int bone, float x, float y, float z);
// False when the ragdoll refuses (it logs why).
bool CreateConstrain(CEntity* entity, int bone, CEntity* other, float axisX, float axisY, float axisZ, float pivotX,
                     float pivotY, float pivotZ, float value);
Quaternion GetRotation4Bone(CEntity* entity, int bone);
Vec3 GetPosition4Bone(CEntity* entity, int bone);
Vec3 GetCenterOfMass4Bone(CEntity* entity, int bone);
void SetOrientation4Bone(CEntity* entity, int bone, float w, float x, float y, float z);
void SetPosition4Bone(CEntity* entity, int bone, float x, float y, float z);
Quaternion GetAnimOrientation4RagdollBone(CEntity* entity, int bone);
Vec3 GetAnimPosition4RagdollBone(CEntity* entity, int bone);
Vec3 GetMainBonePosition(CEntity* entity);
Vec3 GetBonePositionWithMinDeviation(CEntity* entity, float x, float y, float z, float dirX, float dirY, float dirZ);
// The most bones whose lines DrawSkeleton draws.
inline constexpr uint32_t MaxSkeletonBones = 1024;
// Lines from each enabled ragdoll bone's centre of mass to its parent's
// (of the first MaxSkeletonBones bones), in white in the overlay group.
TDynArray<TPair<Vec3, Vec3>> SkeletonLines(CEntity* entity);
void DrawSkeleton(CEntity* entity, float unused);

// --- Bounds ---
// The world box as a table of MinX, MinY, MinZ, MaxX, MaxY, MaxZ; its centre
// (zero values for null).
CScriptObject GetBoundingBox(CEntity* entity);
Vec3 GetCenterOfBoundingBox(CEntity* entity);
// The box queries of BoundingBoxQueries.h on the entity's world box; false
// or -1 for null.
bool IsBoundingBoxCornerVisible(float x, float y, float z, CEntity* entity, int agentId, int corner, float margin);
float NearestBoundingBoxBorder(float x, float y, float z, CEntity* entity, float margin);
float BoundingBoxSelected(CEntity* entity, float margin);
// The point the last box query left.
Vec3 LastHit();
CScriptObject GetChunkBoundingBox(CEntity* entity, const char* chunkName);
// The box's screen rectangle in pixels (MinX, MinY, MaxX, MaxY, y down);
// all -1 when it lies behind the camera.
CScriptObject GetBoundingBox2D(CEntity* entity);
void DrawBoundingBox(CEntity* entity, int color);
// Along the camera ray through the pixel (y down) from its near point.
Vec3 ScreenToSpacePoint(float x, float y, float distance);
Vec3 ScreenToSpace(float x, float y, float distance);
// The view-space direction through the pixel in the world's axis order.
Vec3 ScreenDirection(float x, float y);
Vec3 GetPositionFromScreen(float x, float y);
Vec3 ClosestPointOnSegment3D(float x, float y, float z, float startX, float startY, float startZ, float endX,
                             float endY, float endZ);

// --- Transforms, static-mesh physics and attachments ---
void ForceUpdateWithAllDescendants(CEntity* entity);
void UpdateTransformation(CEntity* entity);
// Static meshes with a dynamic physics object; zero values otherwise.
Vec3 GetVelocity(CEntity* entity);
bool SetVelocity(CEntity* entity, float x, float y, float z);
bool GetIsPinned(CEntity* entity);
void EnableSurfaceVelocity(CEntity* entity, bool enable);
CScriptObject GetPhysicName(CEntity* entity);
// A static mesh's body, a ragdoll bone's mass or (bone below 0) the whole
// ragdoll's; -1 for id 0, an id that names nothing, or a bone outside.
float GetMass(int id, int bone);
// The entity of that id gets the local transform (quaternion w first).
void SetPositionAndOrientation(int id, float x, float y, float z, float w, float qx, float qy, float qz);
// The id of the entity owning the parent transform; 0 for none.
int GetParentEntityId(CEntity* entity);
// The entity's mass; -1 for id 0 or an id that names nothing.
float GetMassTotal(int id);
// The named attachment's transform.
// A missing one prints the call stack and "Attachment %s not found\n" and
// answers the identity, the zero vector or the entity's world rotation;
// GetAttachmentGlobalPosition logs "!!!! Attachment %s not found\n" as an
// error, without the stack, and answers the entity's world position.
Quaternion GetAttachmentLocalOrientation(CEntity* entity, const char* name);
Vec3 GetAttachmentLocalPosition(CEntity* entity, const char* name);
Quaternion GetAttachmentGlobalOrientation(CEntity* entity, const char* name);
Vec3 GetAttachmentGlobalPosition(CEntity* entity, const char* name);

// The point that the last bounding-box query left (the physics systems'
// and the entities'); (0, 0, 0) before any.
const Vec3& GetLastHit();

// Register CEntity, CEntityLight and CEntitySkinnedMesh; CEntityLightning and
// CEntityParticleEmitter; the special entities' classes (cable, fog volume,
// rain box, occluder, mirror, environment map, Vuriviru, flare).
void Register();
void RegisterLightningAndEmitter();
void RegisterSpecialEntities();
} // namespace CEntitiesManager
} // namespace SquirrelBind
