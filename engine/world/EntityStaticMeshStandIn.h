#pragma once
// Stand-in for the static mesh entity until it is built: a mesh placed by a
// world matrix (set before it is attached; its transform does not move it)
// that draws its geometry's chunks with the chunk records of CEntityMesh
// (bound from the current material set when the geometry is set), so
// material parameter changes reach its fragments. Like the static mesh it is
// one render-scene object per chunk (the chunk number as the user id, the
// chunk's world box, the size from the chunk's distance value) while it is
// attached and visible. It may own a physics object (which the world's
// dissolve bookkeeping weighs) and, when detached, leaves the world's dissolve
// store.
//
// Failure: as CEntityMesh.
//
// Thread-safety: main thread, but for the per-chunk gather, which gather jobs
// call for different views at once (it only reads).

#include "core/math/Matrix.h"
#include "engine/world/EntityMesh.h"

#include <cstdint>

class CFragmentListMT;
class CPhysicsObject;
class CRenderScene;
class CShaderRes;

class CEntityStaticMesh : public CEntityMesh
{
public:
    static constexpr uint32_t ENTITY_TYPE = TYPE_MESH | TYPE_STATICMESH;

    CEntityStaticMesh()
        : CEntityMesh(static_cast<eType>(TYPE_MESH | TYPE_STATICMESH))
    {
    }
    // Releases its geometry and deletes its physics object.
    ~CEntityStaticMesh() override;

    // Takes ownership of the object (null: none; a previous one is deleted)
    // and re-evaluates the pre-tick lists.
    void SetPhysicsObject(CPhysicsObject* object);
    CPhysicsObject* GetPhysicsObject() const { return m_physicsObject; }
    // Out of the world's dissolve store, then as a mesh.
    void Detach(CWorld* world) override;

    // Takes over one reference of the geometry (null: none) and binds every
    // chunk record from it.
    void SetGeometry(CGeometryBaseRes* geometry);
    CGeometryBaseRes* GetResource() const override { return m_geometry; }
    CGeometryBaseRes* GetGeometry() const { return m_geometry; }
    void SetWorldMatrix(const Matrix& world) { m_world = world; }
    const Matrix& GetWorldMatrix() const { return m_world; }

    // The chunk material's "Material" and "Diffuse" texts of the chunk given
    // second (the other numbers are not used); empty names for a chunk the
    // geometry does not have.
    void GetMaterialDataForChunk(unsigned, unsigned chunk, unsigned, String& material, String& diffuse) const;

    void TransformTickMT() override {}
    // The chunks while visible, none while hidden; chunk i is chunk number i.
    unsigned GetChunkCount() const override { return m_visible ? m_chunkShaderData.Count() : 0; }
    unsigned short GetChunkIndex(unsigned chunk) const override { return static_cast<unsigned short>(chunk); }
    unsigned short GetChunkVisId(unsigned chunk) const override;
    // The chunk's constants as its fragments get them.
    const TDynArray<CBParam>& GetChunkConstants(unsigned chunk) const { return m_chunkShaderData[chunk].m_params; }
    // The chunk's box in the world (its bounds through the world matrix), as
    // the render scene registers it.
    Box GetChunkWorldBox(unsigned chunk) const;

    // The chunk's fragments for the views of viewMask: for the camera (1)
    // one per pass (the normal pre-pass and the main pass) that has a sort
    // group and a shader: the pass's states, the chunk's index range,
    // textures, world box, and a constant block of ObjectToWorld and the
    // chunk's constants; for the sun's cascades (2) one shadow caster (sort
    // group 43, the "shadowCaster" shader, depth written, both faces) with
    // the ObjectToWorld rows alone. Nothing while invisible or before the
    // geometry has a render object; no caster before the caster shader has
    // one.
    void GatherRenderListPerChunkMT(CFragmentListMT& fragments, unsigned short chunk, unsigned short viewMask,
                                    const Box& box) const override;
    // Every chunk for the camera and the cascades.
    void GatherRenderList(CFragmentListMT& fragments) const;

protected:
    // Per chunk in the render scene instead of as one object.
    void AddToRenderScene(CRenderScene& scene) override;
    void RemoveFromRenderScene(CRenderScene& scene) override;

private:
    CGeometryBaseRes* m_geometry = nullptr;    // one reference held
    CPhysicsObject* m_physicsObject = nullptr; // owned
    CShaderRes* m_casterShader = nullptr;      // one reference held while there is geometry
    Matrix m_world = Matrix::Identity();
    TDynArray<uint16_t> m_chunkVisIds; // render-scene ids by chunk while registered
};
