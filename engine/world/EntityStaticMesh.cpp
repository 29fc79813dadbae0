// The static mesh entity: geometry and sub-mesh loading, the per-chunk scene
// objects, the transform that a physics object follows or leads, boxes,
// static attachments and the script-visible state.
#include "engine/world/EntityStaticMesh.h"

#include "core/log/Log.h"
#include "engine/physics/PhysicsContactListener.h"
#include "engine/physics/objects/PhysicsObject.h"
#include "engine/resource/GeometryRes.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/visibility/RenderScene.h"
#include "engine/world/TransformManager.h"
#include "engine/world/World.h"
#include "squirrel/host/ScriptObject.h"

#include <cmath>

namespace
{
// Packs a chunk index into the low 16 bits and its scene id into the high 16: chunk 5 with id 3
// gives 0x00030005. Neither may need more than 16 bits.
uint32_t Entry(unsigned chunk, uint32_t id) { return (chunk & 0xFFFF) | (id << 16); }

Box Union(const Box& a, const Box& b) { return Box(Min(a.min, b.min), Max(a.max, b.max)); }

// All bits of the type must be present, because other mesh kinds share some of them.
// UpdateChildren relies on this test for its cast.
bool IsStaticMesh(const CEntity* entity)
{
    return entity && (entity->m_type & CEntityStaticMesh::ENTITY_TYPE) == CEntityStaticMesh::ENTITY_TYPE;
}

// A quaternion and its negation describe the same turn, so both count as equal. The comparison is
// exact, without a tolerance.
bool SameRotation(const Quaternion& a, const Quaternion& b)
{
    return a == b || (a.w == -b.w && a.x == -b.x && a.y == -b.y && a.z == -b.z);
}

void LogWarning(const char* format, const char* text) { GLogSystem.PrintF(nullptr, LOG_WARNING, format, text); }

CPhysicsContactListener* ContactListener() { return GWorld->m_physicsWorld.m_contactListener; }

// Whether the object's body takes part in the listener's rolling tracking.
bool IsInContactListener(const CPhysicsObject* object)
{
    return object && object->GetHavokRigidBody() && object->m_userData.m_rollingSettings && ContactListener();
}
} // namespace

Box CEntityStaticMesh::TransformBox(const Box& local, const Matrix& matrix)
{
    // The centre is transformed as a point, and the half sizes go through the absolute values of
    // the matrix, which gives the axis-aligned box around the turned one. Half sizes (1, 2, 3)
    // turned 90 degrees about z become (2, 1, 3).
    const Vec3 centre = matrix.TransformPoint(local.Center());
    const Vec3 half = (local.max - local.min) * 0.5f;
    Vec3 extent;
    for (int axis = 0; axis < 3; ++axis)
        extent[axis] = std::fabs(matrix.m[axis]) * half.x + std::fabs(matrix.m[4 + axis]) * half.y +
                       std::fabs(matrix.m[8 + axis]) * half.z;
    return Box(centre - extent, centre + extent);
}

CEntityStaticMesh::CEntityStaticMesh()
    : CEntityMesh(static_cast<eType>(TYPE_MESH | TYPE_STATICMESH))
{
}

// The steps depend on each other: Detach still uses the geometry, the physics object and the
// attachment array, so all three are released after it.
CEntityStaticMesh::~CEntityStaticMesh()
{
    // Ended without the world's deferred deletion: leave the scene, the
    // physics world and the transforms first.
    if (m_transformId != -1)
        CEntityStaticMesh::Detach(GWorld);
    // The listener knows the object by its rigid body, so the body must leave it before the object
    // is deleted.
    if (IsInContactListener(m_physicsObject))
        ContactListener()->RemoveFromListener(m_physicsObject->GetHavokRigidBody());
    delete m_physicsObject;
    if (m_geometry)
        m_geometry->RemoveRef(0);
    delete m_staticAttachments;
}

// --- Geometry ---

bool CEntityStaticMesh::Create(const String& meshName, const String& subMeshName, const String& materialSetName,
                               bool load)
{
    // The names are kept even when nothing is loaded now, so that a later Load can find the
    // resource.
    m_meshName = meshName;
    m_materialSetName = materialSetName;
    // Set before LoadGeometry, because CanRegisterChunks asks for this flag when the chunks are
    // shown.
    SetLoadedFlag(load);
    if (!load)
        return true;
    // GetRes hands over a reference. LoadGeometry keeps it in m_geometry; a resource without its
    // metadata is released again below.
    CGeometryRes* resource = GGeomRes.GetRes(meshName, 0);
    if (resource && resource->IsMetaLoaded())
        return LoadGeometry(resource, subMeshName);
    if (resource)
        resource->RemoveRef(0);
    return false;
}

// Takes over the caller's reference to the resource. A null resource still clears the chunks and
// drops the old geometry, then returns false.
bool CEntityStaticMesh::LoadGeometry(CGeometryRes* resource, const String& subMeshName)
{
    // What an earlier geometry showed goes with it.
    ClearVisibleChunks();
    m_chunkShaderData.Clear();
    if (m_geometry && m_geometry != resource)
        m_geometry->RemoveRef(0);
    m_geometry = resource;
    if (!resource)
        return false;
    // The variant without a rebind is enough, since BindShaders runs for the whole geometry a few
    // lines below.
    if (!m_materialSetName.IsEmpty())
        SetMaterialSetByNameNoRebind(m_materialSetName.c_str());
    const MeshArray& meshes = resource->GetMeshes();
    m_visibleMeshes.Reserve(meshes.Count());
    m_visibleMeshes.ClearAll();
    // Must come before any chunk is shown: AddVisibleChunk binds shaders into these records.
    BindShaders(m_shaderBind); // sizes the records, all unbound
    const bool all = subMeshName == String("*");
    bool found = false;
    for (uint32_t index = 0; index < meshes.Count(); ++index)
    {
        if (!all && !(meshes[index].m_name == subMeshName))
            continue;
        found = true;
        // The bit records that the sub-mesh is wanted, even while the entity as a whole is hidden.
        m_visibleMeshes.SetIndex(index);
        if (m_visible)
            ShowMeshChunks(meshes[index], true);
    }
    // An unknown name is logged but is no failure: the geometry stays loaded with no sub-mesh
    // visible, and the result is still true.
    if (!found)
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Unable to find mesh '%s' in geometry resource '%s'\n",
                          subMeshName.c_str(), resource->GetPath().AsString().c_str());
    return true;
}

void CEntityStaticMesh::Load()
{
    if (m_stateFlags & STATE_LOADED)
    {
        LogWarning("CEntityStaticMesh::Load Mesh %s already loaded!\n", m_meshName.c_str());
        return;
    }
    CGeometryRes* resource = GGeomRes.GetRes(m_meshName, 0);
    if (resource && resource->IsMetaLoaded())
    {
        // Shows every sub-mesh; a sub-mesh name passed to Create is not stored.
        LoadGeometry(resource, String("*"));
        SetLoadedFlag(true);
    }
    else if (resource)
        resource->RemoveRef(0);
}

bool CEntityStaticMesh::Unload()
{
    if (!(m_stateFlags & STATE_LOADED))
    {
        LogWarning("CEntityStaticMesh::Unload Mesh %s already unloaded!\n", m_meshName.c_str());
        return false;
    }
    // The chunks leave the scene while the geometry is still held; only then is the reference
    // given up.
    ClearVisibleChunks();
    if (m_geometry)
        m_geometry->RemoveRef(0);
    m_geometry = nullptr;
    m_chunkShaderData.Clear();
    SetLoadedFlag(false);
    return true;
}

void CEntityStaticMesh::AttachGeometry(CWorld* world)
{
    if (m_visible && m_transformId != -1)
        AddToRenderScene(*world->GetRenderScene());
}

void CEntityStaticMesh::DetachGeometry(CWorld* world)
{
    if (m_visible)
        RemoveFromRenderScene(*world->GetRenderScene());
}

// Only entries without a scene id are registered, so a repeated call adds nothing twice.
void CEntityStaticMesh::AddToRenderScene(CRenderScene& scene)
{
    for (uint32_t& entry : m_visibleChunks)
        if (EntryVisId(entry) == NoVisId)
            entry = Entry(EntryChunk(entry), RegisterChunk(scene, EntryChunk(entry)));
}

// Clears the scene ids but keeps the entries, so the same chunks can be registered again later.
// ClearVisibleChunks is the one that forgets them.
void CEntityStaticMesh::RemoveFromRenderScene(CRenderScene& scene)
{
    for (uint32_t& entry : m_visibleChunks)
    {
        if (EntryVisId(entry) == NoVisId)
            continue;
        scene.RemoveEntity(EntryVisId(entry), static_cast<EAlwaysVisibleLevel>(m_alwaysVisibleLevel));
        entry = Entry(EntryChunk(entry), NoVisId);
    }
}

uint16_t CEntityStaticMesh::RegisterChunk(CRenderScene& scene, unsigned chunk) const
{
    // Uses the geometry without a test: the caller must pass a chunk that exists in it.
    const Box box = GetChunkWorldBox(chunk);
    const float size = GetRenderSceneDistanceVisibilitySize(box, m_geometry->GetChunks()[chunk].m_visibilityDistance);
    return scene.AddEntity(const_cast<CEntityStaticMesh*>(this), static_cast<uint16_t>(chunk), box, size,
                           static_cast<EAlwaysVisibleLevel>(m_alwaysVisibleLevel));
}

// A chunk needs a transform for its world box and loaded geometry for its bounds. Until both are
// there, entries wait with NoVisId.
bool CEntityStaticMesh::CanRegisterChunks() const { return m_transformId != -1 && (m_stateFlags & STATE_LOADED); }

void CEntityStaticMesh::ClearVisibleChunks()
{
    RemoveFromRenderScene(*GWorld->GetRenderScene());
    m_visibleChunks.Clear();
}

// --- Visible chunks ---

void CEntityStaticMesh::AddVisibleChunk(unsigned chunk)
{
    if (!m_geometry || chunk >= m_geometry->GetChunks().Count())
        return;
    // A chunk that cannot be registered yet is still listed, and AddToRenderScene gives it an id
    // later.
    const uint32_t id = CanRegisterChunks() ? RegisterChunk(*GWorld->GetRenderScene(), chunk) : NoVisId;
    // Grows to twice the size plus 2, so an empty list also gets room: 0, 2, 6, 14.
    if (m_visibleChunks.Count() == m_visibleChunks.Capacity())
        m_visibleChunks.Reserve(m_visibleChunks.Count() * 2 + 2);
    m_visibleChunks.PushBack(Entry(chunk, id));
    BindChunkShaders(chunk);
}

void CEntityStaticMesh::RemoveVisibleChunk(unsigned chunk)
{
    // Closes the gaps in place and keeps the order. Removing chunk 5 from 4, 5, 6 moves 6 into
    // slot 1 and leaves two entries. Every entry of the chunk goes, and a registered one leaves
    // the scene first.
    uint32_t kept = 0;
    for (uint32_t i = 0; i < m_visibleChunks.Count(); ++i)
    {
        const uint32_t entry = m_visibleChunks[i];
        if (EntryChunk(entry) != chunk)
        {
            m_visibleChunks[kept++] = entry;
            continue;
        }
        if (EntryVisId(entry) != NoVisId)
            GWorld->GetRenderScene()->RemoveEntity(EntryVisId(entry),
                                                   static_cast<EAlwaysVisibleLevel>(m_alwaysVisibleLevel));
    }
    m_visibleChunks.Resize(kept);
}

void CEntityStaticMesh::ShowMeshChunks(const CMesh& mesh, bool show)
{
    // The range is half open: start 8 with count 3 covers chunks 8, 9 and 10.
    for (uint32_t chunk = mesh.m_chunkStart; chunk < mesh.m_chunkStart + mesh.m_chunkCount; ++chunk)
    {
        if (show)
            AddVisibleChunk(chunk);
        else
            RemoveVisibleChunk(chunk);
    }
}

Box CEntityStaticMesh::GetChunkWorldBox(unsigned chunk) const
{
    if (!m_geometry || chunk >= m_geometry->GetChunks().Count())
        return Box::Empty();
    // The render matrix includes the render scale, so the scene culls against the size that is
    // drawn.
    Matrix render;
    GetRenderLocalToWorld(&render);
    return TransformBox(m_geometry->GetChunks()[chunk].m_bounds, render);
}

// Passes new boxes to the scene for registered chunks only. The list itself is not changed here,
// and the visibility size is computed again because it depends on the box.
void CEntityStaticMesh::TransformTickMT()
{
    CRenderScene& scene = *GWorld->GetRenderScene();
    for (const uint32_t entry : m_visibleChunks)
    {
        if (EntryVisId(entry) == NoVisId)
            continue;
        const unsigned chunk = EntryChunk(entry);
        const Box box = GetChunkWorldBox(chunk);
        scene.UpdateEntityMT(
            EntryVisId(entry), box,
            GetRenderSceneDistanceVisibilitySize(box, m_geometry->GetChunks()[chunk].m_visibilityDistance),
            static_cast<EAlwaysVisibleLevel>(m_alwaysVisibleLevel));
    }
}

// A hidden mesh reports no chunks, though its list is kept for when it is shown again.
unsigned CEntityStaticMesh::GetChunkCount() const { return m_visible ? m_visibleChunks.Count() : 0; }

unsigned short CEntityStaticMesh::GetChunkIndex(unsigned i) const
{
    // An index out of range gives 0, which is also a valid chunk, so callers must stay below
    // GetChunkCount.
    return i < m_visibleChunks.Count() ? static_cast<unsigned short>(EntryChunk(m_visibleChunks[i])) : 0;
}

unsigned short CEntityStaticMesh::GetChunkVisId(unsigned i) const
{
    return i < m_visibleChunks.Count() ? EntryVisId(m_visibleChunks[i]) : static_cast<unsigned short>(NoVisId);
}

CChunk* CEntityStaticMesh::GetChunk(unsigned chunk) const
{
    if (!m_geometry || chunk >= m_geometry->GetChunks().Count())
        return nullptr;
    return const_cast<CChunk*>(&m_geometry->GetChunks()[chunk]);
}

const CChunkMaterial* CEntityStaticMesh::GetChunkMaterialRecord(unsigned chunk) const
{
    if (!m_geometry)
        return nullptr;
    const uint32_t count = m_geometry->GetChunks().Count();
    // The records lie set after set, each with one record per chunk: with 10 chunks, chunk 3 of
    // set 2 is record 23. The chunk is tested on its own as well, because chunk 12 of set 0 would
    // otherwise read a record of set 1.
    const uint32_t index = chunk + count * m_materialSet;
    if (chunk >= count || index >= m_geometry->GetChunkMaterials().Count())
        return nullptr;
    return &m_geometry->GetChunkMaterials()[index];
}

CMaterialRes* CEntityStaticMesh::GetChunkMaterial(unsigned chunk) const
{
    const CChunkMaterial* material = GetChunkMaterialRecord(chunk);
    return material ? material->m_material : nullptr;
}

CGeometryBaseRes* CEntityStaticMesh::GetResource() const { return m_geometry; }

void CEntityStaticMesh::SetMaterialParamAll(EShaderParam param, const Vec4& value, bool multiplyByDefault)
{
    // Reaches only the chunks listed at the moment; one that is shown later does not get the value
    // from this call.
    for (const uint32_t entry : m_visibleChunks)
        SetMaterialParamChunk(param, value, EntryChunk(entry), multiplyByDefault);
}

// --- Sub-meshes ---

void CEntityStaticMesh::SetMeshVisible(bool show, const String& name)
{
    if (!m_geometry)
        return;
    const MeshArray& meshes = m_geometry->GetMeshes();
    const bool all = name == String("*");
    // The bits are sized when geometry is loaded, so both counts limit the loop. The name "*"
    // matches every sub-mesh.
    for (uint32_t index = 0; index < meshes.Count() && index < m_visibleMeshes.GetBitCount(); ++index)
    {
        if (!all && !(meshes[index].m_name == name))
            continue;
        if (show)
            m_visibleMeshes.SetIndex(index);
        else
            m_visibleMeshes.ClearIndex(index);
        // While the entity is hidden only the bit changes.
        if (m_visible)
            ShowMeshChunks(meshes[index], show);
    }
}

int CEntityStaticMesh::GetMeshIndex(const String& name) const
{
    if (!m_geometry)
        return -1;
    const MeshArray& meshes = m_geometry->GetMeshes();
    // The first match wins if several sub-meshes share a name. The result -1 stands both for an
    // unknown name and for no geometry.
    for (uint32_t index = 0; index < meshes.Count(); ++index)
        if (meshes[index].m_name == name)
            return static_cast<int>(index);
    return -1;
}

bool CEntityStaticMesh::IsMeshVisible(const String& name) const
{
    const int index = GetMeshIndex(name);
    return index >= 0 && IsMeshVisible(static_cast<unsigned>(index));
}

bool CEntityStaticMesh::IsMeshVisible(unsigned index) const
{
    // An index beyond the bits counts as hidden, which also covers a mesh that has not loaded
    // anything.
    return index < m_visibleMeshes.GetBitCount() && m_visibleMeshes.GetIndex(index);
}

// --- Visibility and boxes ---

void CEntityStaticMesh::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    // Hiding only takes the chunks out of the scene. The list and the sub-mesh bits stay, so
    // showing again restores the same selection.
    if (!visible)
        RemoveFromRenderScene(*GWorld->GetRenderScene());
    else if (CanRegisterChunks())
        AddToRenderScene(*GWorld->GetRenderScene());
}

Matrix CEntityStaticMesh::GetWorldMatrix() const
{
    return m_transformId != -1 ? GTransformManager->GetWorldMatrix(m_transformId) : Matrix::Identity();
}

void CEntityStaticMesh::GetRenderLocalToWorld(Matrix* out) const
{
    *out = GetWorldMatrix();
    // The unscaled case returns early, with the world matrix untouched.
    if (m_renderScale == Vec3(1.0f, 1.0f, 1.0f))
        return;
    // Scaling the first three rows applies the scale in the mesh's own space, before rotation and
    // translation. The fourth row is left out, so a mesh at (5, 0, 0) with scale 2 grows but stays
    // at 5.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            out->m[4 * row + column] *= m_renderScale[row];
}

void CEntityStaticMesh::SetRenderScale(const Vec3& scale)
{
    m_renderScale = scale;
    // The scale is not part of the transform, so it is invalidated by hand. The next transform
    // update then gives the scene new boxes.
    if (m_transformId != -1)
        GTransformManager->InvalidateRecursiveMT(m_transformId);
}

// Needs geometry; the callers test for it. If no sub-mesh is visible, the result is the empty box.
Box CEntityStaticMesh::VisibleMeshesBox(const Matrix& matrix) const
{
    Box bounds = Box::Empty();
    const MeshArray& meshes = m_geometry->GetMeshes();
    for (uint32_t index = 0; index < meshes.Count(); ++index)
        if (IsMeshVisible(index))
            bounds = Union(bounds, TransformBox(meshes[index].m_bounds, matrix));
    return bounds;
}

Box CEntityStaticMesh::GetBoundingBox() const
{
    if (!m_geometry || m_geometry->GetMeshes().Empty())
        return CEntity::GetBoundingBox();
    Matrix render;
    GetRenderLocalToWorld(&render);
    return VisibleMeshesBox(render);
}

Box CEntityStaticMesh::GetLocalBoundingBox() const
{
    const Vec3 position = GetLocalPosition();
    // Without meshes there is still a small box, 0.1 to each side of the position.
    if (!m_geometry || m_geometry->GetMeshes().Empty())
        return Box(position - Vec3(0.1f, 0.1f, 0.1f), position + Vec3(0.1f, 0.1f, 0.1f));
    Matrix local;
    // With a null parent matrix only the local transform is applied, so the box lies in the
    // parent's space. The render scale is not included.
    CTransformManager::ComputeWorld(local, position, GetLocalRotation(), nullptr);
    return VisibleMeshesBox(local);
}

Box CEntityStaticMesh::GetRawBoundingBox() const
{
    if (!m_geometry || m_geometry->GetMeshes().Empty())
        return Box(Vec3(-0.1f, -0.1f, -0.1f), Vec3(0.1f, 0.1f, 0.1f));
    // Covers all sub-meshes, hidden ones too, in mesh space and without any transform.
    Box bounds = Box::Empty();
    for (const CMesh& mesh : m_geometry->GetMeshes())
        bounds = Union(bounds, mesh.m_bounds);
    return bounds;
}

void CEntityStaticMesh::GetMaterialDataForChunk(unsigned, unsigned chunk, unsigned, String& material,
                                                String& diffuse) const
{
    // Both results are emptied first, so a missing record or parameter leaves no text from the
    // caller behind.
    material = String();
    diffuse = String();
    const CChunkMaterial* record = GetChunkMaterialRecord(chunk);
    if (!record)
        return;
    if (const auto* found = record->m_stringParams.Find(String("Material")))
        material = found->second;
    if (const auto* found = record->m_stringParams.Find(String("Diffuse")))
        diffuse = found->second;
}

bool CEntityStaticMesh::CanSpawnDecal(unsigned chunk) const
{
    const CChunkMaterial* record = GetChunkMaterialRecord(chunk);
    return record && record->m_decalsAllowed;
}

void CEntityStaticMesh::SetLevelMesh(bool) { m_stateFlags = static_cast<uint16_t>(m_stateFlags | STATE_LEVEL_MESH); }

// --- Transforms and the physics object ---

void CEntityStaticMesh::SetPhysicsObject(CPhysicsObject* object)
{
    // The entity owns the object and deletes the one it replaces. Setting the same object again
    // must not delete it, hence the test.
    if (object != m_physicsObject)
        delete m_physicsObject;
    m_physicsObject = object;
    // Whether the mesh needs a tick before physics can depend on the object, so the list is
    // updated after the change.
    PreTickListUpdate();
}

void CEntityStaticMesh::SetLocalPosition(const Vec3& position)
{
    // An unchanged position ends here and does not disturb the body or the children.
    if (m_transformId == -1 || GTransformManager->GetLocalPosition(m_transformId) == position)
        return;
    CEntity::SetLocalPosition(position);
    if (!m_physicsObject)
        return;
    // The world position is read on the next line and would still be the old one without this
    // update. The children come last, as their places derive from this one.
    GTransformManager->UpdateResursive(m_transformId);
    m_physicsObject->SetWorldPosition(GetWorldPosition());
    UpdateChildrenPositions();
}

void CEntityStaticMesh::SetLocalRotation(const Quaternion& rotation)
{
    // SameRotation also catches the negated quaternion, so the body is not set again for a turn
    // that changes nothing.
    if (m_transformId == -1 || SameRotation(GTransformManager->GetLocalRotation(m_transformId), rotation))
        return;
    CEntity::SetLocalRotation(rotation);
    if (!m_physicsObject)
        return;
    GTransformManager->UpdateResursive(m_transformId);
    m_physicsObject->SetWorldRotation(GetWorldRotation());
    UpdateChildrenRotations();
}

void CEntityStaticMesh::SetLocalTransform(const Vec3& position, const Quaternion& rotation)
{
    if (m_transformId == -1)
        return;
    const bool moved = !(GTransformManager->GetLocalPosition(m_transformId) == position);
    const bool turned = !SameRotation(GTransformManager->GetLocalRotation(m_transformId), rotation);
    // A change of only one part goes to the narrower setter, which leaves the other part of the
    // body's state alone.
    if (moved && !turned)
    {
        SetLocalPosition(position);
        return;
    }
    if (turned && !moved)
    {
        SetLocalRotation(rotation);
        return;
    }
    // At this point moved and turned are equal, so this return covers the case where nothing
    // changed.
    if (!moved)
        return;
    CEntity::SetLocalTransform(position, rotation);
    if (!m_physicsObject)
        return;
    GTransformManager->UpdateResursive(m_transformId);
    Vec3 worldPosition;
    Quaternion worldRotation;
    GetWorldTransform(worldPosition, worldRotation);
    m_physicsObject->SetWorldTransform(worldPosition, worldRotation);
    UpdateChildrenTransforms();
}

void CEntityStaticMesh::UpdateChildren(EChildUpdate what)
{
    if (m_transformId == -1)
        return;
    // Walks down the tree and puts the bodies of parented static meshes where their transforms
    // are. Children carry no update of their own when only the parent was set.
    for (int child = GTransformManager->GetFirstChild(m_transformId); child != CTransformManager::InvalidId;
         child = GTransformManager->GetNextSibling(child))
    {
        CEntity* owner = GTransformManager->GetOwner(child);
        // Any other kind of child ends its branch: the meshes below it are not visited from here.
        if (!IsStaticMesh(owner))
            continue;
        auto* mesh = static_cast<CEntityStaticMesh*>(owner);
        if (CPhysicsObject* object = mesh->m_physicsObject)
        {
            // The child's world matrix is stale after its parent moved.
            GTransformManager->UpdateResursive(child);
            Vec3 position;
            Quaternion rotation;
            GTransformManager->GetWorldTransform(child, position, rotation);
            // A turn of the parent moves a child away from its pivot as well,
            // so a rotation update carries the whole transform.
            if (what == EChildUpdate::Position)
                object->SetWorldPosition(position);
            else
                object->SetWorldTransform(position, rotation);
        }
        // Goes on below a child without a physics object too, since its own children may have one.
        mesh->UpdateChildren(what);
    }
}

void CEntityStaticMesh::UpdateChildrenTransforms() { UpdateChildren(EChildUpdate::Transform); }
void CEntityStaticMesh::UpdateChildrenPositions() { UpdateChildren(EChildUpdate::Position); }
void CEntityStaticMesh::UpdateChildrenRotations() { UpdateChildren(EChildUpdate::Rotation); }

void CEntityStaticMesh::OnParentSet()
{
    if (!m_physicsObject || m_transformId == -1)
        return;
    // The local transform is now relative to the new parent, so the world transform must be
    // computed again before the body can take it.
    GTransformManager->UpdateResursive(m_transformId);
    Vec3 position;
    Quaternion rotation;
    GetWorldTransform(position, rotation);
    m_physicsObject->SetWorldTransform(position, rotation);
    UpdateChildrenTransforms();
}

// Writes the body's world transform as the local one; the two agree only for a mesh without a
// parent. It goes to the transform manager directly, because SetLocalPosition would send the same
// values back to the body.
void CEntityStaticMesh::FollowPhysicsObject()
{
    Vec3 position;
    Quaternion rotation;
    m_physicsObject->GetWorldTransform(position, rotation);
    GTransformManager->SetLocalPosition(m_transformId, position);
    GTransformManager->SetLocalRotation(m_transformId, rotation);
    GTransformManager->InvalidateRecursiveMT(m_transformId);
}

void CEntityStaticMesh::TransformTick()
{
    // A body driven by its system's custom animation has no such controllers
    // yet to ask, so every parented mesh with a physics object qualifies.
    if (!m_physicsObject || m_transformId == -1 ||
        GTransformManager->GetParent(m_transformId) == CTransformManager::InvalidId)
        return;
    // The pre-tick list belongs to the world and is shared, so the entry is made under the world's
    // mutex.
    CMutex::CScopedLock lock(&GWorld->m_mutex);
    GWorld->AttachPreTickList(this);
}

void CEntityStaticMesh::PrePhysicsTick()
{
    // With no body to drive there is nothing to do here, so the mesh only asks for its list
    // membership to be decided again.
    if (!m_physicsObject || !m_physicsObject->GetHavokRigidBody())
    {
        GWorld->AttachToTickListUpdate(this, CWorld::TICK_LIST_PRE_TICK);
        return;
    }
    Vec3 position;
    Quaternion rotation;
    GetWorldTransform(position, rotation);
    // A fixed body, or one outside the physics world, is not moved by velocity. It is placed
    // directly, and one tick is enough.
    if (m_physicsObject->IsFixed() || !m_physicsObject->IsAttachedToPhysicsWorld())
    {
        m_physicsObject->SetWorldTransform(position, rotation);
        GWorld->AttachToTickListUpdate(this, CWorld::TICK_LIST_PRE_TICK);
        return;
    }
    // Without simulated time the body cannot travel anywhere. The mesh stays in the list and tries
    // again in the next tick.
    if (GWorld->m_physicsWorld.m_simulatedTime <= 0.0f)
        return;
    // Moves the body through velocities instead of jumping, so that contacts on the way see its
    // motion.
    m_physicsObject->SetWorldTransformContinuous(position, rotation);
    const Vec3 zero(0.0f, 0.0f, 0.0f);
    // Once both velocities are 0 the body has arrived. Until then the mesh stays in the list,
    // because a body left with its last velocity would drift on after the parent stops.
    if (m_physicsObject->GetVelocity() == zero && m_physicsObject->GetAngularVelocity() == zero)
        GWorld->AttachToTickListUpdate(this, CWorld::TICK_LIST_PRE_TICK);
}

bool CEntityStaticMesh::UsePostTick()
{
    if (!IsAttached())
        return false;
    if (IsDissolving())
        return true;
    // A sleeping or fixed body does not move, so the mesh has nothing to take over after physics.
    // Dissolving is tested before, as it needs the tick even without a body.
    return m_physicsObject && m_physicsObject->GetHavokRigidBody() && m_physicsObject->IsActiveAndDynamic();
}

void CEntityStaticMesh::PostPhysicsTick()
{
    // Pinned bodies of animated physics systems have no controllers yet to
    // ask; every dynamic body leads its unparented mesh.
    if (m_physicsObject && m_physicsObject->IsDynamic() && m_transformId != -1 &&
        GTransformManager->GetParent(m_transformId) == CTransformManager::InvalidId)
        FollowPhysicsObject();
    // Runs whether or not the mesh follows a body; UsePostTick keeps it ticking for this reason.
    if (IsDissolving())
        Dissolve();
}

void CEntityStaticMesh::ApplyImpulse(const Vec4& impulse)
{
    if (m_physicsObject)
        m_physicsObject->ApplyImpulse(impulse);
}

void CEntityStaticMesh::ApplyImpulse(const Vec4& point, const Vec4& impulse)
{
    if (m_physicsObject)
        m_physicsObject->ApplyImpulse(point, impulse);
}

bool CEntityStaticMesh::GetGeometryStatic(const Matrix& transform, const Vec3& size, const CPhysicsContactInfo& contact,
                                          TDynArray<Vec3>& out) const
{
    if (!m_physicsObject)
        return false;
    // The result true only says that there was an object to ask; it does not promise that out
    // received any points.
    m_physicsObject->GetGeometryStatic(transform, size, contact, out);
    return true;
}

Vec3 CEntityStaticMesh::GetCenterOfMass() const
{
    return m_physicsObject ? m_physicsObject->GetCenterOfMass() : CEntity::GetCenterOfMass();
}

Vec3 CEntityStaticMesh::GetLocalCenterOfMass() const
{
    return m_physicsObject ? m_physicsObject->GetLocalCenterOfMass() : CEntity::GetLocalCenterOfMass();
}

float CEntityStaticMesh::GetMass() const
{
    // An object without a rigid body counts as massless, like no object at all.
    return m_physicsObject && m_physicsObject->GetHavokRigidBody() ? m_physicsObject->GetMass() : 0.0f;
}

void CEntityStaticMesh::SetAgent(int agent)
{
    // The old agent is read before the base class can change it, because the listener needs both
    // values to move the body from one to the other.
    const int previous = m_agent;
    CEntity::SetAgent(agent);
    m_agent = agent;
    if (IsInContactListener(m_physicsObject))
        ContactListener()->ChangeAgentId(m_physicsObject->GetHavokRigidBody(), previous, agent);
}

// --- Lifecycle ---

void CEntityStaticMesh::Attach(CWorld* world)
{
    // The base class goes first: scene registration, the follow step and the attachments all need
    // the transform id.
    CEntity::Attach(world);
    AttachGeometry(world);
    if (m_physicsObject)
    {
        m_physicsObject->AttachToPhysicsWorld(world->m_physicsWorld);
        // On attach the body's place wins over the entity's. The world matrix is then refreshed
        // before the children derive their places from it.
        FollowPhysicsObject();
        GTransformManager->UpdateResursive(m_transformId);
        UpdateChildrenTransforms();
    }
    AttachStaticAttachments();
}

void CEntityStaticMesh::Detach(CWorld* world)
{
    // Undoes Attach from the end: the attachments hang below this transform and must go while it
    // exists. The base class comes last.
    DetachStaticAttachments();
    world->RemoveStoreToDissolveLater(this);
    if (m_physicsObject)
        m_physicsObject->DetachFromPhysicsWorld(world->m_physicsWorld);
    DetachGeometry(world);
    UnregisterOutline(this);
    CEntity::Detach(world);
}

// --- Static attachments ---

const CEntityStaticMesh::SStaticAttachment* CEntityStaticMesh::FindAttachment(const String& name) const
{
    if (!m_staticAttachments)
        return nullptr;
    // The result points into the array, so it must not be kept across InitStaticAttachments, which
    // replaces it.
    for (const SStaticAttachment& attachment : *m_staticAttachments)
        if (attachment.m_name == name)
            return &attachment;
    return nullptr;
}

int CEntityStaticMesh::GetAttachmentTransformId(const String& name) const
{
    const SStaticAttachment* attachment = FindAttachment(name);
    return attachment ? attachment->m_transformId : -1;
}

int CEntityStaticMesh::UpdateAttachment(const String& name) const
{
    const SStaticAttachment* attachment = FindAttachment(name);
    if (!attachment || attachment->m_transformId == -1)
        return -1;
    // Brings the world matrix up to date before giving out the id. GetAttachmentTransformId
    // returns the same id without this step.
    GTransformManager->UpdateResursive(attachment->m_transformId);
    return attachment->m_transformId;
}

void CEntityStaticMesh::InitStaticAttachments(CScriptObject& table)
{
    // An empty table or a value of another type leaves the earlier attachments in place.
    if (!table.IsTable() || table.GetSize() < 1)
        return;
    // Attachments made before go first, with their transforms.
    DetachStaticAttachments();
    delete m_staticAttachments;
    // Only the descriptions are stored here. The transforms are made by AttachStaticAttachments,
    // which has to run afterwards.
    m_staticAttachments = new TDynArray<SStaticAttachment>();
    CScriptObjectIteration slots(table);
    while (slots.Next())
    {
        SStaticAttachment attachment;
        // A key that is not a string gives an attachment with an empty name.
        attachment.m_name = String(slots.m_key.IsString() ? slots.m_key.GetString() : "");
        attachment.m_localPosition = slots.m_value.GetSubElement("Position").GetVector();
        attachment.m_localOrientation = slots.m_value.GetSubElement("Orientation").GetQuaternion();
        m_staticAttachments->PushBack(attachment);
    }
}

void CEntityStaticMesh::AttachStaticAttachments()
{
    if (!m_staticAttachments || m_transformId == -1)
        return;
    for (SStaticAttachment& attachment : *m_staticAttachments)
    {
        // One that is attached already keeps its transform.
        if (attachment.m_transformId != -1)
            continue;
        // The transform is made with a null owner: it is a bare node below the mesh, for other
        // entities to hang on.
        const int id = GTransformManager->GetTransformId(nullptr);
        GTransformManager->SetParent(id, m_transformId);
        GTransformManager->SetLocalPosition(id, attachment.m_localPosition);
        GTransformManager->SetLocalRotation(id, attachment.m_localOrientation);
        GTransformManager->InvalidateRecursiveMT(id);
        attachment.m_transformId = id;
    }
}

void CEntityStaticMesh::DetachStaticAttachments()
{
    if (!m_staticAttachments)
        return;
    for (SStaticAttachment& attachment : *m_staticAttachments)
    {
        if (attachment.m_transformId == -1)
            continue;
        int child = GTransformManager->GetFirstChild(attachment.m_transformId);
        while (child != CTransformManager::InvalidId)
        {
            // Read before the detach, which may take the child out of its parent's chain and so
            // lose the way to the next one.
            const int next = GTransformManager->GetNextSibling(child);
            if (CEntity* owner = GTransformManager->GetOwner(child); owner)
                owner->Detach(GWorld);
            child = next;
        }
        // The children are gone by now; the node leaves its parent before its id is freed, so the
        // mesh's child chain keeps no freed id.
        GTransformManager->SetParent(attachment.m_transformId, CTransformManager::InvalidId);
        GTransformManager->FreeTransformId(attachment.m_transformId);
        // Marks the attachment as unattached, so the next AttachStaticAttachments makes a new
        // transform and a second detach skips it.
        attachment.m_transformId = -1;
    }
}

// --- Script-visible state ---

void CEntityStaticMesh::Serialize(CScriptObject& table)
{
    CEntityMesh::Serialize(table);
    // The default scale is not written, so a missing key means that the record holds no scale.
    if (m_renderScale == Vec3(1.0f, 1.0f, 1.0f))
        return;
    table.Set("EntityMesh_ScaleX", m_renderScale.x);
    table.Set("EntityMesh_ScaleY", m_renderScale.y);
    table.Set("EntityMesh_ScaleZ", m_renderScale.z);
}

void CEntityStaticMesh::Deserialize(CScriptObject& table)
{
    CEntityMesh::Deserialize(table);
    // The x key stands for all three, as Serialize writes them together. Without it the current
    // scale is kept.
    if (!table.Exist("EntityMesh_ScaleX"))
        return;
    // Goes through the setter, so an existing transform is invalidated and the boxes follow the
    // restored scale.
    SetRenderScale(Vec3(table.GetFloat("EntityMesh_ScaleX"), table.GetFloat("EntityMesh_ScaleY"),
                        table.GetFloat("EntityMesh_ScaleZ")));
}
