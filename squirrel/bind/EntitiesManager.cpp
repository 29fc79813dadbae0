/*
 * Lets scripts create, delete, place and query world entities through free functions that take
 * entity pointers or ids. The mesh creators meet in CreateStaticMesh, which builds the mesh, fits
 * optional static physics and attaches the result to GWorld; the particle emitter is left for the
 * script to attach. Pointers coming from a script pass through LiveEntity or LiveAs before they
 * are followed, so one kept after deletion turns into null and yields a fallback value. Ids are
 * looked up in the world's table instead. Attachment queries share FindAttachment, and box queries
 * share WorldBox.
 */
#include "squirrel/bind/EntitiesManager.h"

#include "core/log/Log.h"
#include "engine/physics/systems/BoundingBoxQueries.h"
#include "engine/physics/EntitiesManagerLastHit.h"
#include "engine/physics/PhysicsLayers.h"
#include "engine/physics/objects/PhysicsObjectStatic.h"
#include "engine/physics/objects/PhysicsObjectDynamic.h"
#include "engine/physics/objects/PhysicsSystem.h"
#include "engine/physics/ragdoll/PhysicsRagdoll.h"
#include "engine/resource/HavokRes.h"
#include "engine/physics/PhysicsUserData.h"
#include "engine/world/EntityCable.h"
#include "engine/world/EntityCamera.h"
#include "engine/world/EntityEnvMap.h"
#include "engine/world/EntityFogVolume.h"
#include "engine/world/EntityLight.h"
#include "engine/world/EntityMirror.h"
#include "engine/world/EntityOccluder.h"
#include "engine/world/EntitySkinnedMesh.h"
#include "engine/world/EntityStaticMesh.h"
#include "engine/world/TransformManager.h"
#include "engine/world/World.h"
#include "engine/vuriviru/entity/EntityVuriviru.h"
#include "engine/effects/flares/EntityFlare.h"
#include "engine/effects/particles/ParticleEmitter.h"
#include "engine/effects/lightning/EntityLightning.h"
#include "squirrel/host/ScriptInterface.h"
#include "squirrel/bind/EntitiesManagerShared.h"
#include "squirrel/host/SqPlusDispatch.h"

#include <functional>
#include <utility>

namespace SquirrelBind
{
namespace CEntitiesManager
{
namespace
{
// Collision flags of a created mesh's body.
constexpr uint32_t CreatedMeshCollisionFlags = 0x20000000;
// The answer of GetRagdollId when there is no live skinned mesh; scripts may compare against it,
// so it is part of the interface.
constexpr int RagdollIdNone = 255;

// The creators take no position, so physics objects are initialised at the origin without rotation
// and the entity is placed afterwards, for example with SetPositionAndOrientation.
const Vec3 Origin(0.0f, 0.0f, 0.0f);
// Quaternions take w first, so (1, 0, 0, 0) is no rotation.
const Quaternion Identity(1.0f, 0.0f, 0.0f, 0.0f);

void Attach(CEntity* entity) { entity->Attach(GWorld); }

// Hands the static object to the mesh with the mesh's user data.
void GivePhysics(CEntityStaticMesh* mesh, CPhysicsObjectStatic* physics, uint32_t collisionFlags)
{
    // The user data carries the mesh pointer, so it is filled in before the mesh receives the
    // object. From SetPhysicsObject on, the creators no longer delete the physics object
    // themselves.
    physics->m_userData = CPhysicsEntityInfo(mesh, collisionFlags, 0, 0.0f, 0.0f);
    physics->CheckMaterialForSurfaceVelocity();
    mesh->SetPhysicsObject(physics);
}

} // namespace

// Searches the table for the address itself, because reading an id out of a possibly freed entity
// would already touch dead memory. The cost grows with the table, so resolve the pointer once and
// reuse the result where several steps need it.
CEntity* LiveEntity(CEntity* entity)
{
    if (!entity)
        return nullptr;
    // The instance's pointer is compared, never followed, until the table
    // vouches for it.
    const uint32_t count = GWorld->GetEntityTableSize();
    // Id 0 means "no entity" here, as in GetParentEntityId and DeleteEntityById, so the scan
    // starts at 1. A table size of 4 checks ids 1, 2 and 3; a size of 0 or 1 checks nothing and
    // answers null.
    for (uint32_t id = 1; id < count; ++id)
        if (GWorld->GetEntity(static_cast<int>(id)) == entity)
            return entity;
    return nullptr;
}

namespace
{
// The steps of both mesh creators: the mesh of all sub-meshes, the physics
// that makePhysics answers (null: none asked, or it failed and logged), the
// level and the static attachments, attached.
template <class F>
CEntityStaticMesh* CreateStaticMesh(const String& path, const char* materialSet, int alwaysVisibleLevel,
                                    CScriptObject& staticAttachments, F&& makePhysics)
{
    // The mesh is returned even when its physics fails, so callers get a usable entity without a
    // body rather than null. CreateEditorMesh relies on this when it uses the result unchecked.
    auto* mesh = new CEntityStaticMesh();
    mesh->Create(path, String("*"), String(materialSet ? materialSet : ""), true);
    if (CPhysicsObjectStatic* physics = makePhysics())
        GivePhysics(mesh, physics, CreatedMeshCollisionFlags);
    // Written before Attach, so the mesh enters the world with its final level. Changing it on an
    // attached entity takes the detour in SetAlwaysVisible.
    mesh->m_alwaysVisibleLevel = static_cast<uint8_t>(alwaysVisibleLevel);
    // A script may pass null for "no attachments"; then the mesh is attached without that step.
    if (!staticAttachments.IsNull())
        mesh->InitStaticAttachments(staticAttachments);
    Attach(mesh);
    return mesh;
}

// The object when its initialisation succeeded; else null after the line
// that names the mesh.
template <class T>
T* Initialised(T* physics, bool initialised, const String& meshPath)
{
    // Ownership stays with the caller on success. On failure the object is deleted here, so the
    // null that comes back is all that may be used afterwards.
    if (initialised)
        return physics;
    GLogSystem.PrintF(nullptr, LOG_ERROR, " Unable to create static physics object from '%s'\n", meshPath.c_str());
    delete physics;
    return nullptr;
}
} // namespace

CEntity* CreateMesh(const char* meshPath, bool withPhysics, int alwaysVisibleLevel, const char* materialSet,
                    CScriptObject staticAttachments)
{
    // A null or empty path falls back to a placeholder mesh. The physics below is built from the
    // same resolved path, so the two agree.
    const String path = meshPath && *meshPath ? String(meshPath) : String("data/items/editor/empty_mesh");
    // The lambda captures path by reference, which holds because CreateStaticMesh calls it before
    // returning and does not keep it.
    return CreateStaticMesh(path, materialSet, alwaysVisibleLevel, staticAttachments,
                            [&path, withPhysics]() -> CPhysicsObjectStatic*
                            {
                                if (!withPhysics)
                                    return nullptr;
                                auto* physics = new CPhysicsObjectStatic();
                                return Initialised(physics, physics->Init(path, Origin, Identity), path);
                            });
}

CEntity* CreateMeshWithHKX(const char* meshPath, const char* physicsPath, int alwaysVisibleLevel,
                           const char* materialSet, CScriptObject staticAttachments)
{
    // Unlike CreateMesh, an empty path stays empty here; there is no placeholder.
    const String path(meshPath ? meshPath : "");
    return CreateStaticMesh(path, materialSet, alwaysVisibleLevel, staticAttachments,
                            [&path, physicsPath]() -> CPhysicsObjectStatic*
                            {
                                // Physics is always attempted here, from physicsPath, while a
                                // failure is logged under the mesh path.
                                auto* physics = new CPhysicsObjectStaticPremade();
                                const bool made =
                                    physics->InitFromHKX(String(physicsPath ? physicsPath : ""), Origin, Identity);
                                return Initialised<CPhysicsObjectStatic>(physics, made, path);
                            });
}

CEntity* CreateEditorMesh(const char* meshPath, const char* systemPath, bool, int alwaysVisibleLevel,
                          const char* materialSet, CScriptObject staticAttachments)
{
    CEntity* created = CreateMesh(meshPath, false, alwaysVisibleLevel, materialSet, staticAttachments);
    // The cast holds because CreateMesh returns what CreateStaticMesh built: a static mesh, never
    // null.
    auto* mesh = static_cast<CEntityStaticMesh*>(created);
    // A system of its own, only to learn which sub-meshes are its parts.
    CPhysicsSystem system(nullptr);
    TDynArray<uint32_t> roots;
    // Uses the mesh's own name rather than the meshPath argument, which may be null or empty and
    // replaced by the placeholder in CreateMesh.
    if (system.Init(String(systemPath ? systemPath : ""), mesh->GetMeshName(), Origin, Identity, roots, 1.0f,
                    static_cast<hkpCollidableQualityType>(2)))
    {
        // Hide all sub-meshes first, then show those named after a part. With sub-meshes A, B and
        // C and parts named A and C, B ends up hidden. The reverse order would hide everything.
        mesh->SetMeshVisible(false, String("*"));
        for (uint32_t i = 0; i < system.GetObjectNum(); ++i)
            if (const CPhysicsObjectDynamic* object = system.GetObject(i).m_object)
                mesh->SetMeshVisible(true, object->GetName());
    }
    // No entity took the parts: they go with the system (each forgets itself
    // there as it goes).
    for (uint32_t i = 0; i < system.GetObjectNum(); ++i)
        delete system.GetObject(i).m_object;
    return created;
}

// Answers null when the mesh cannot be created, unlike the static mesh creators, so callers have
// to check the result.
CEntitySkinnedMesh* CreateSkinnedMesh(const char* skeletonName, const char* meshName, const char* ragdollName,
                                      const char* materialSet)
{
    auto* mesh = new CEntitySkinnedMesh();
    if (!mesh->Create(String(skeletonName ? skeletonName : ""), String(meshName ? meshName : ""),
                      String(ragdollName ? ragdollName : ""), String(materialSet ? materialSet : "")))
    {
        // Never attached, never seen by the script: reclaimed with the tick.
        GWorld->DestroyEntity(mesh);
        return nullptr;
    }
    Attach(mesh);
    return mesh;
}

CEntityLight* CreateLight(int alwaysVisibleLevel, float parameter)
{
    auto* light = new CEntityLight();
    light->Create(parameter);
    // A light asked for with EAVL_Normal is still created, but with EAVL_None after the error
    // line; other levels are stored as given.
    if (alwaysVisibleLevel == EAVL_Normal)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "AlwaysVisible level EAVL_Normal is invalid for light");
        alwaysVisibleLevel = EAVL_None;
    }
    light->m_alwaysVisibleLevel = static_cast<uint8_t>(alwaysVisibleLevel);
    Attach(light);
    return light;
}

CEntityVuriviru* CreateVuriviru(const char* fileName, const char* meshName, const char* surfaceName, bool flag,
                                int alwaysVisibleLevel)
{
    auto* entity = new CEntityVuriviru();
    entity->m_alwaysVisibleLevel = static_cast<uint8_t>(alwaysVisibleLevel);
    entity->Create(String(fileName ? fileName : ""), String(meshName ? meshName : ""),
                   String(surfaceName ? surfaceName : ""), flag);
    Attach(entity);
    return entity;
}

CEntityFlare* CreateFlare(int alwaysVisibleLevel, float visibilityDistance)
{
    auto* flare = new CEntityFlare();
    flare->m_alwaysVisibleLevel = static_cast<uint8_t>(alwaysVisibleLevel);
    flare->m_distanceVisibility = visibilityDistance;
    Attach(flare);
    return flare;
}

CEntityParticleEmitter* CreateParticleEmitter(int alwaysVisibleLevel)
{
    // The script attaches it when it has set it up.
    auto* emitter = new CEntityParticleEmitter();
    // The level is already set when the script later attaches the emitter. Until that call the
    // emitter is not in the world, so LiveEntity's answer for it depends on the table and not on
    // attachment.
    emitter->m_alwaysVisibleLevel = static_cast<uint8_t>(alwaysVisibleLevel);
    return emitter;
}

CEntity* CreateDummy()
{
    CEntity* dummy = CEntity::CreateDummyEntity();
    Attach(dummy);
    return dummy;
}

CEntity* CreateBlocker(float sizeX, float sizeY, float sizeZ, unsigned layer, int agentId)
{
    auto* physics = new CPhysicsObjectStatic();
    // A failed body is deleted and logged, yet the mesh below is still created, attached and
    // returned, so a script receives an entity that blocks nothing.
    if (!physics->InitBlocker(Vec3(sizeX, sizeY, sizeZ), Origin, Identity, static_cast<EPhysicsLayer>(layer)))
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Unable to create blocker\n");
        delete physics;
        physics = nullptr;
    }
    auto* mesh = new CEntityStaticMesh();
    // Blockers pass 0 as collision flags, where the mesh creators pass CreatedMeshCollisionFlags.
    if (physics)
        GivePhysics(mesh, physics, 0);
    Attach(mesh);
    mesh->SetAgent(agentId);
    return mesh;
}

void UpdateBlocker(CEntity* entity, float sizeX, float sizeY, float sizeZ)
{
    const auto* mesh = LiveAs<CEntityStaticMesh>(entity, MaskStaticMesh);
    // The cast yields null for a missing mesh, a mesh without physics or one whose physics object
    // is of another type; the size is then left alone.
    if (auto* physics = mesh ? dynamic_cast<CPhysicsObjectStatic*>(mesh->GetPhysicsObject()) : nullptr)
        physics->UpdateBlocker(Vec3(sizeX, sizeY, sizeZ));
}

void CreateStaticAttachments(CEntity* entity, CScriptObject attachments)
{
    if (auto* mesh = LiveAs<CEntityStaticMesh>(entity, MaskStaticMesh))
    {
        // CreateStaticMesh initialises attachments before the mesh is attached. Here the mesh may
        // already be in the world, so the new attachments are attached in a step of their own,
        // after they exist.
        mesh->InitStaticAttachments(attachments);
        mesh->AttachStaticAttachments();
    }
}

void SetCableTemplate(CEntity*, CScriptObject) {}

void SetLightningTemplate(CEntity* entity, CScriptObject lightningTemplate)
{
    if (auto* lightning = LiveAs<CEntityLightning>(entity, CEntityLightning::ENTITY_TYPE))
        lightning->SetTemplate(lightningTemplate);
}

void PauseAnim(CEntity* entity, bool paused)
{
    if (auto* mesh = LiveAs<CEntitySkinnedMesh>(entity, MaskSkinnedMesh))
        mesh->SetPaused(paused);
}

CScriptObject GetResourceName(CEntity* entity)
{
    const auto* mesh = LiveAs<CEntitySkinnedMesh>(entity, MaskSkinnedMesh);
    return CScriptObject(mesh ? mesh->GetResourceName().c_str() : "");
}

CScriptObject GetRagdollResourceName(CEntity* entity)
{
    const auto* mesh = LiveAs<CEntitySkinnedMesh>(entity, MaskSkinnedMesh);
    const CPhysicsRagdoll* ragdoll = mesh ? mesh->GetRagdoll() : nullptr;
    const CHavokRes* resource = ragdoll ? ragdoll->GetResource() : nullptr;
    // The string is read within the same full expression that produces it, so even a temporary is
    // still alive. Keeping the c_str() pointer in a local first could leave it dangling.
    return CScriptObject(resource ? resource->GetPath().AsString().c_str() : "");
}

void DeleteEntity(CEntity* entity)
{
    // Resolved before anything else, since the camera test's log line and IsAttached below both
    // read the entity. Deleting the same entity again after it has left the table does nothing.
    entity = LiveEntity(entity);
    if (!entity)
        return;
    if (entity == GWorld->GetCamera())
    {
        // The world keeps drawing through its camera: deleting it would
        // leave every later frame without one.
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Cannot delete the camera entity id = %d\n", entity->GetId());
        return;
    }
    // The parent link is cut while the entity is still attached, then it leaves the world, and
    // last it is handed over for destruction. An entity that was never attached skips straight to
    // the last step.
    if (entity->IsAttached())
    {
        entity->SetParent(nullptr);
        entity->Detach(GWorld);
    }
    GWorld->DestroyEntity(entity);
}

void DeleteEntityById(int id)
{
    CEntity* entity = GWorld->GetEntity(id);
    if (!entity)
    {
        // Id 0 is the "no entity" value, so a script may delete it without a warning; other
        // unknown ids are logged.
        if (id != 0)
            GLogSystem.PrintF(nullptr, LOG_WARNING, "Cannot delete entity id = %d\n", id);
        return;
    }
    DeleteEntity(entity);
}

void SetAlwaysVisible(CEntity* entity, int level)
{
    entity = LiveEntity(entity);
    if (!entity)
        return;
    constexpr int Menu = EAVL_Menu;
    const int old = entity->m_alwaysVisibleLevel;
    // True when exactly one side is EAVL_Menu and the other lies below it. Menu to Menu is no
    // crossing, nor is a move between two levels below Menu.
    const bool crossesMenu = (old < Menu && level == Menu) || (old == Menu && level < Menu);
    auto* renderable = dynamic_cast<CEntityRenderable*>(entity);
    if (crossesMenu && entity->IsAttached())
    {
        // Detach has to run with the old level and Attach with the new one, so the write sits
        // between them.
        entity->Detach(GWorld);
        entity->m_alwaysVisibleLevel = static_cast<uint8_t>(level);
        entity->Attach(GWorld);
    }
    else if (renderable && renderable->IsVisible())
    {
        // Same idea without leaving the world: the entity is hidden under its old level and shown
        // again under the new one. Hidden or non-renderable entities just take the value.
        entity->SetVisible(false);
        entity->m_alwaysVisibleLevel = static_cast<uint8_t>(level);
        entity->SetVisible(true);
    }
    else
        entity->m_alwaysVisibleLevel = static_cast<uint8_t>(level);
}

int GetRagdollId(CEntity* entity)
{
    const auto* mesh = LiveAs<CEntitySkinnedMesh>(entity, MaskSkinnedMesh);
    return mesh ? mesh->GetSubRagdollId() : RagdollIdNone;
}

const Vec3& GetLastHit() { return GGetCEntitiesManagerLastHit(); }

namespace
{
// The live entity's world box; the zero box for null.
Box WorldBox(CEntity* entity)
{
    entity = LiveEntity(entity);
    return entity ? entity->GetBoundingBox() : Box(Vec3(0.0f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, 0.0f));
}
} // namespace

CScriptObject BoxTable(const Box& box)
{
    CScriptObject table = CScriptObject::CreateTable();
    table.Set("MinX", box.min.x);
    table.Set("MinY", box.min.y);
    table.Set("MinZ", box.min.z);
    table.Set("MaxX", box.max.x);
    table.Set("MaxY", box.max.y);
    table.Set("MaxZ", box.max.z);
    return table;
}

CScriptObject GetBoundingBox(CEntity* entity) { return BoxTable(WorldBox(entity)); }

Vec3 GetCenterOfBoundingBox(CEntity* entity) { return Vec3(WorldBox(entity).Center()); }

bool IsBoundingBoxCornerVisible(float x, float y, float z, CEntity* entity, int agentId, int corner, float margin)
{
    // WorldBox answers a zero box for a dead entity, which the query would treat as a real box at
    // the origin, so liveness is tested first. The two queries below do the same and answer -1.
    return LiveEntity(entity) &&
           BoundingBoxQueries::IsCornerVisible(WorldBox(entity), Vec3(x, y, z), agentId, corner, margin);
}

float NearestBoundingBoxBorder(float x, float y, float z, CEntity* entity, float margin)
{
    return LiveEntity(entity) ? BoundingBoxQueries::NearestBorder(WorldBox(entity), Vec3(x, y, z), margin) : -1.0f;
}

float BoundingBoxSelected(CEntity* entity, float margin)
{
    return LiveEntity(entity) ? BoundingBoxQueries::Selected(WorldBox(entity), margin) : -1.0f;
}

// Returns a copy, so a later box query that moves the shared point does not change what the caller
// holds.
Vec3 LastHit() { return Vec3(GetLastHit()); }

// --- Transforms and attachments ---

void SetPositionAndOrientation(int id, float x, float y, float z, float w, float qx, float qy, float qz)
{
    if (CEntity* entity = GWorld->GetEntity(id))
        entity->SetLocalTransform(Vec3(x, y, z), Quaternion(w, qx, qy, qz));
}

int GetParentEntityId(CEntity* entity)
{
    entity = LiveEntity(entity);
    // An entity with transform id -1 has no slot to ask about; without this test, -1 would go to
    // the transform manager as an index.
    if (!entity || entity->m_transformId == -1)
        return 0;
    const int parent = GTransformManager->GetParent(entity->m_transformId);
    const CEntity* owner = parent >= 0 ? GTransformManager->GetOwner(parent) : nullptr;
    return owner ? owner->GetId() : 0;
}

float GetMassTotal(int id)
{
    const CEntity* entity = id != 0 ? GWorld->GetEntity(id) : nullptr;
    // Failure is -1 rather than 0, so it stays distinct from an entity whose mass is zero.
    return entity ? entity->GetMass() : -1.0f;
}

namespace
{
// The attachment's transform slot, or -1 after the call stack and
// "Attachment %s not found\n" (a null entity: -1 alone).
int FindAttachment(CEntity* entity, const char* name, bool withStack)
{
    if (!entity)
        return -1;
    // UpdateAttachment supplies the slot, so the lookup goes through the entity each time and
    // callers use the slot at once instead of keeping it.
    const int slot = entity->UpdateAttachment(String(name ? name : ""));
    if (slot != -1)
        return slot;
    if (withStack)
    {
        CScriptInterface::Debug_PrintStack();
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Attachment %s not found\n", name ? name : "");
    }
    else
        GLogSystem.PrintF(nullptr, LOG_ERROR, "!!!! Attachment %s not found\n", name ? name : "");
    return -1;
}
} // namespace

Quaternion GetAttachmentLocalOrientation(CEntity* entity, const char* name)
{
    const int slot = FindAttachment(LiveEntity(entity), name, true);
    // A dead entity and a missing attachment both give the identity here; the global variants fall
    // back to the entity's own transform while it lives.
    return Quaternion(slot == -1 ? Quaternion(1.0f, 0.0f, 0.0f, 0.0f) : GTransformManager->GetLocalRotation(slot));
}

Vec3 GetAttachmentLocalPosition(CEntity* entity, const char* name)
{
    const int slot = FindAttachment(LiveEntity(entity), name, true);
    return Vec3(slot == -1 ? Vec3(0.0f, 0.0f, 0.0f) : GTransformManager->GetLocalPosition(slot));
}

Quaternion GetAttachmentGlobalOrientation(CEntity* entity, const char* name)
{
    // Resolved into a local because it is needed twice: for the lookup and for the fallback. A
    // live entity without the attachment gives its own world rotation, a dead one the identity.
    entity = LiveEntity(entity);
    const int slot = FindAttachment(entity, name, true);
    Quaternion rotation(1.0f, 0.0f, 0.0f, 0.0f);
    if (slot != -1)
        rotation = GTransformManager->GetWorldRotation(slot);
    else if (entity)
        rotation = entity->GetWorldRotation();
    return Quaternion(rotation);
}

Vec3 GetAttachmentGlobalPosition(CEntity* entity, const char* name)
{
    entity = LiveEntity(entity);
    const int slot = FindAttachment(entity, name, false);
    Vec3 position(0.0f, 0.0f, 0.0f);
    // Filled by GetWorldTransform along with the position and then dropped; this function answers
    // the position alone.
    Quaternion rotation;
    if (slot != -1)
        GTransformManager->GetWorldTransform(slot, position, rotation);
    else if (entity)
        position = entity->GetWorldPosition();
    return Vec3(position);
}

} // namespace CEntitiesManager
} // namespace SquirrelBind
