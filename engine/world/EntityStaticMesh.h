#pragma once
// CEntityStaticMesh: the entity of every non-skinned mesh of a level: the
// map's geometry sections, props of scripts and foliage, and the parts of
// breakable physics systems. It draws a geometry resource or a selection of
// its sub-meshes, may own a physics object that follows it (or, while the
// object is dynamic, leads it), carries named static attachment points and
// can dissolve away.
//
// Every visible chunk is a render-scene object of its own (the chunk number
// as the user id) with its own world box and distance visibility, so the
// visibility jobs cull each chunk and the gather jobs call the entity once
// per visible chunk. A visible-chunk entry holds the chunk number in its low
// 16 bits and the render-scene id in its high 16 bits (0xFFFF while not
// registered); a chunk may stand in the list more than once.
//
// The render matrix is the transform's world matrix with its first three
// rows scaled by the render scale (when that is not (1, 1, 1)); chunk and
// sub-mesh boxes reach world space through it.
//
// Failure: Load of a loaded mesh and Unload of an unloaded one log a warning
// and change nothing; a sub-mesh name no sub-mesh has is logged at error
// priority and shows nothing; Create and Load with a resource whose metadata
// was not read let go of it (Create then answers false). Operations that
// forward to the physics object do nothing without one; GetGeometryStatic
// needs one.
//
// Thread-safety: TransformTickMT runs on the transform jobs and only queues
// box updates; the chunk getters (GetChunkCount, GetChunkIndex,
// GetChunkVisId, GetChunk, GetChunkMaterial) and the gathers are read by the
// render and visibility jobs while the main thread leaves the lists alone.
// Everything else belongs to the main thread.

#include "core/base/BitSet.h"
#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/math/Matrix.h"
#include "engine/world/EntityMesh.h"

#include <cstdint>

class CFragmentListMT;
class CChunkMaterial;
class CEntityMapObject;
class CGeometryRes;
struct CMesh;
class CPhysicsContactInfo;
class CPhysicsObject;
class CRenderScene;
class CScriptObject;

class CEntityStaticMesh : public CEntityMesh
{
public:
    static constexpr uint32_t ENTITY_TYPE = TYPE_MESH | TYPE_STATICMESH;
    // The render-scene id of a visible chunk that is not registered.
    static constexpr uint32_t NoVisId = 0xFFFF;

    // A named attachment point: a transform of its own below the entity's.
    struct SStaticAttachment
    {
        String m_name;
        int m_transformId = -1; // -1 while not attached
        Vec3 m_localPosition = Vec3(0.0f, 0.0f, 0.0f);
        Quaternion m_localOrientation = Quaternion::Identity();
    };

    CEntityStaticMesh();
    // Leaves the contact listener, deletes the physics object and lets go of
    // the geometry.
    ~CEntityStaticMesh() override;

    // --- Overridden hooks ---
    int GetAttachmentTransformId(const String& name) const override;
    int UpdateAttachment(const String& name) const override;
    void OnParentSet() override;
    void SetLocalTransform(const Vec3& position, const Quaternion& rotation) override;
    void SetLocalPosition(const Vec3& position) override;
    void SetLocalRotation(const Quaternion& rotation) override;
    void Attach(CWorld* world) override;
    void Detach(CWorld* world) override;
    void PrePhysicsTick() override;
    bool UsePostTick() override;
    void PostPhysicsTick() override;
    void TransformTick() override;
    void TransformTickMT() override;
    void DebugGatherRenderList() const override {}
    void DebugGatherRenderListPerChunk(unsigned short, unsigned short, const Box&) const override {}
    // Visible chunks while the entity is visible, else 0.
    unsigned GetChunkCount() const override;
    unsigned short GetChunkIndex(unsigned i) const override;
    unsigned short GetChunkVisId(unsigned i) const override;
    CChunk* GetChunk(unsigned chunk) const override;
    CMaterialRes* GetChunkMaterial(unsigned chunk) const override;
    int GetAgent() const override { return m_agent; }
    void SetAgent(int agent) override;
    void SetVisible(bool visible) override;
    Vec3 GetCenterOfMass() const override;
    Vec3 GetLocalCenterOfMass() const override;
    float GetMass() const override;
    Box GetBoundingBox() const override;
    CGeometryBaseRes* GetResource() const override;
    // SetMaterialParamChunk on each visible chunk's number.
    void SetMaterialParamAll(EShaderParam param, const Vec4& value, bool multiplyByDefault) override;
    void Serialize(CScriptObject& table) override;
    void Deserialize(CScriptObject& table) override;

    // --- Geometry ---
    // Stores the names and the loaded flag; with the flag, fetches the mesh
    // and loads the sub-mesh (a name, or "*" for all).
    bool Create(const String& meshName, const String& subMeshName, const String& materialSetName, bool load);
    // Takes over one reference of the resource and shows the sub-meshes of
    // that name ("*": all); false for a null resource.
    bool LoadGeometry(CGeometryRes* resource, const String& subMeshName);
    // Fetches the mesh by name and loads every sub-mesh.
    void Load();
    // Lets go of the geometry, the visible chunks and the chunk records.
    bool Unload();
    // Register or remove every visible chunk's scene object; nothing while
    // hidden.
    void AttachGeometry(CWorld* world);
    void DetachGeometry(CWorld* world);
    CGeometryRes* GetGeometry() const { return m_geometry; }
    const String& GetMeshName() const { return m_meshName; }
    const String& GetMaterialSetName() const { return m_materialSetName; }

    // --- Sub-meshes ---
    void SetMeshVisible(bool show, const String& name);
    bool IsMeshVisible(const String& name) const;
    bool IsMeshVisible(unsigned index) const;
    int GetMeshIndex(const String& name) const;
    const CBitSet& GetVisibleMeshes() const { return m_visibleMeshes; }

    // --- Visible chunks ---
    // The parts of a visible-chunk entry.
    static unsigned EntryChunk(uint32_t entry) { return entry & 0xFFFF; }
    static uint16_t EntryVisId(uint32_t entry) { return static_cast<uint16_t>(entry >> 16); }
    // The box through the matrix: the centre as a point, the half extents
    // through the absolute values of the rows.
    static Box TransformBox(const Box& local, const Matrix& matrix);
    void AddVisibleChunk(unsigned chunk);
    void RemoveVisibleChunk(unsigned chunk);
    const TDynArray<uint32_t>& GetVisibleChunks() const { return m_visibleChunks; }
    // The chunk's local box through the render matrix.
    Box GetChunkWorldBox(unsigned chunk) const;

    // --- Physics ---
    // Takes ownership (a previous, different object is deleted) and
    // re-evaluates the pre-tick lists.
    void SetPhysicsObject(CPhysicsObject* object);
    CPhysicsObject* GetPhysicsObject() const { return m_physicsObject; }
    void ApplyImpulse(const Vec4& impulse);
    void ApplyImpulse(const Vec4& point, const Vec4& impulse);
    bool GetGeometryStatic(const Matrix& transform, const Vec3& size, const CPhysicsContactInfo& contact,
                           TDynArray<Vec3>& out) const;
    // The physics objects of the static-mesh children follow their world
    // transforms (recursively).
    void UpdateChildrenTransforms();
    void UpdateChildrenPositions();
    void UpdateChildrenRotations();

    // --- Entities map ---
    // The map object that lists the mesh (the part control of a physics
    // system's part), or null; not owned.
    void SetEntityMapObject(CEntityMapObject* object) { m_entityMapObject = object; }
    CEntityMapObject* GetEntityMapObject() const { return m_entityMapObject; }

    // --- Misc ---
    void Debug_RenderAttachments() const {}
    // Marks the entity as a map section (the argument is not looked at).
    void SetLevelMesh(bool);
    bool IsLevelMesh() const { return (m_stateFlags & STATE_LEVEL_MESH) != 0; }
    void SetRenderScale(const Vec3& scale);
    const Vec3& GetRenderScale() const { return m_renderScale; }
    void GetRenderLocalToWorld(Matrix* out) const;
    Box GetLocalBoundingBox() const;
    Box GetRawBoundingBox() const;
    // The chunk material's "Material" and "Diffuse" texts of the chunk given
    // second (the other numbers are not used); empty for a chunk the geometry
    // does not have.
    void GetMaterialDataForChunk(unsigned, unsigned chunk, unsigned, String& material, String& diffuse) const;
    bool CanSpawnDecal(unsigned chunk) const;

    // --- Static attachments ---
    void InitStaticAttachments(CScriptObject& table);
    void AttachStaticAttachments();
    void DetachStaticAttachments();
    const TDynArray<SStaticAttachment>* GetStaticAttachments() const { return m_staticAttachments; }

    // --- Rendering and dissolve ---
    // Per visible chunk: the fragments of the views in flags (1 main view,
    // 2 directional shadow cascades, 4 mirror).
    void GatherRenderListPerChunkMT(CFragmentListMT& list, unsigned short chunk, unsigned short flags,
                                    const Box& box) const override;
    // One fragment of the chunk in the pass; false when none was made.
    bool GatherChunkMT(CFragmentListMT& list, EShaderPass pass, unsigned chunk, const Matrix& world, const Box& box,
                       float fade, unsigned mask) const;
    // One instanced fragment: instance offset, instance count, chunk.
    bool GatherChunkInstancedMT(CFragmentListMT& list, EShaderPass pass, unsigned instanceOffset, int instanceCount,
                                unsigned chunk, EShaderBind bind, const Box& box) const;
    bool GatherShadowLocalChunkMT(CFragmentListMT& list, unsigned chunk, unsigned mask, float fade) const override;
    bool GetCastsLocalShadow() const override;
    virtual bool IsInRenderView() const;
    void ScheduleForDeletion(bool soon);
    void StartDissolving(float delay, float duration) override;
    void Dissolve();
    void ManualDissolve(float amount);
    void BindDissolveShader();
    void UnBindDissolveShader();

    // Dissolve flag bits.
    static constexpr uint8_t DissolveShadersBound = 1;
    static constexpr uint8_t DissolveActive = 2;
    bool IsDissolving() const { return (m_dissolveFlags & DissolveActive) != 0; }

    float m_dissolveTimeLeft = -1.0f;
    float m_dissolveDuration = 0.0f;
    uint8_t m_dissolveFlags = 0;
    // --- End of rendering and dissolve ---

protected:
    // Per chunk in the render scene instead of as one object.
    void AddToRenderScene(CRenderScene& scene) override;
    void RemoveFromRenderScene(CRenderScene& scene) override;

private:
    enum class EChildUpdate : uint8_t
    {
        Transform,
        Position,
        Rotation,
    };

    // Registers the chunk with its world box and size; its new scene id.
    uint16_t RegisterChunk(CRenderScene& scene, unsigned chunk) const;
    // Every visible chunk out of the scene and out of the list.
    void ClearVisibleChunks();
    // The chunk material of the chunk in the current set, or null.
    const CChunkMaterial* GetChunkMaterialRecord(unsigned chunk) const;
    // The static-mesh children's physics objects, recursively.
    void UpdateChildren(EChildUpdate what);
    const SStaticAttachment* FindAttachment(const String& name) const;
    // Shows or hides the chunks of one sub-mesh while the entity is visible.
    void ShowMeshChunks(const CMesh& mesh, bool show);
    // The union of the visible sub-meshes' boxes through the matrix.
    Box VisibleMeshesBox(const Matrix& matrix) const;
    // Whether the entity has a transform and is loaded: chunks register.
    bool CanRegisterChunks() const;
    // The world matrix of the transform, or the identity without one.
    Matrix GetWorldMatrix() const;
    // Copies the physics object's world transform into the local transform
    // and invalidates it.
    void FollowPhysicsObject();

    TDynArray<uint32_t> m_visibleChunks;       // chunk | (scene id << 16)
    CGeometryRes* m_geometry = nullptr;        // one reference held
    CPhysicsObject* m_physicsObject = nullptr; // owned
    String m_meshName;
    int m_agent = -1;
    CBitSet m_visibleMeshes;
    Vec3 m_renderScale = Vec3(1.0f, 1.0f, 1.0f);
    String m_materialSetName;
    TDynArray<SStaticAttachment>* m_staticAttachments = nullptr; // owned
    CEntityMapObject* m_entityMapObject = nullptr;               // not owned
};
