#pragma once
// Stand-in for the world's mesh entities until they are built: a static mesh
// placed by a world matrix, with a copy of each chunk's material constants
// (material set 0) that material parameter animators change and that its
// gather writes into the chunk's fragments every frame. CEntitySkinnedMesh
// is the same object under the skinned entity's name, the type animators
// are aimed at. The outline fade of the world tick does nothing yet. The
// world replaces this file.
//
// Failure: a chunk index past the mesh's chunks logs "SetMaterialParamChunk
// error: invalid chunk index %u, '%s'" (error priority) and changes nothing.
//
// Thread-safety: main thread, but for the per-chunk gather, which gather jobs
// call for different views at once (it writes only the chunk's dirty flag,
// from the camera view, which gathers a chunk once a frame).

#include "core/base/DynArray.h"
#include "core/log/StandInCalls.h"
#include "core/math/Matrix.h"
#include "engine/resource/MaterialParamUpdater.h"
#include "engine/resource/ShaderBind.h"
#include "engine/world/Entity.h"

#include <cstdint>

class CFragmentListMT;
class CGeometryBaseRes;
class CShaderRes;

class CEntityMesh : public CEntity, public IMaterialParamTarget
{
public:
    static constexpr uint32_t ENTITY_TYPE = TYPE_MESH;

    CEntityMesh()
        : CEntity(TYPE_MESH)
    {
    }
    // Drops the animators aimed at the entity and releases its geometry.
    ~CEntityMesh() override;
    CEntityMesh(const CEntityMesh&) = delete;
    CEntityMesh& operator=(const CEntityMesh&) = delete;

    // Takes over one reference of the geometry (null: none) and copies the
    // constants of its set-0 chunk materials.
    void SetGeometry(CGeometryBaseRes* geometry);
    CGeometryBaseRes* GetGeometry() const { return m_geometry; }
    void SetWorldMatrix(const Matrix& world) { m_world = world; }
    void SetVisible(bool visible) override { m_visible = visible; }
    const Matrix& GetWorldMatrix() const { return m_world; }

    // Stores the value in the chunk's constant of that parameter (nothing
    // when the chunk's shaders have none); with the flag, times the default
    // first. Marks the chunk's constants for upload.
    void SetMaterialParamChunk(EShaderParam param, const Vec4& value, unsigned chunk, bool multiplyByDefault) override;
    // The same for every chunk.
    void SetMaterialParamAll(EShaderParam param, const Vec4& value, bool multiplyByDefault) override;
    // The chunk material's own value of the parameter, else the parameter
    // table's default.
    Vec4 GetDefaultMaterialParam(EShaderParam param, unsigned chunk) const;

    unsigned GetChunkCount() const override { return m_chunkConstants.Count(); }
    unsigned short GetChunkIndex(unsigned chunk) const override { return static_cast<unsigned short>(chunk); }
    // The chunk's constants as its fragments get them.
    const TDynArray<CBParam>& GetChunkConstants(unsigned chunk) const { return m_chunkConstants[chunk]; }
    // Whether the chunk's constants changed since its last camera gather.
    bool IsChunkDirty(unsigned chunk) const { return m_chunkDirty[chunk] != 0; }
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

    // The outline groups' fade, once per world tick (the real delta while
    // paused). No mesh is outlined yet, so there is nothing to fade; the call
    // records its name in GStandInCalls.
    static void UpdateOutlineAlpha(float) { GStandInCalls.Record("CEntityMesh::UpdateOutlineAlpha"); }
    static inline float s_outlineAlpha[3] = {}; // outline groups 1 to 3

private:
    CGeometryBaseRes* m_geometry = nullptr; // one reference held
    CShaderRes* m_casterShader = nullptr;   // one reference held while there is geometry
    Matrix m_world = Matrix::Identity();
    TDynArray<TDynArray<CBParam>> m_chunkConstants;
    mutable TDynArray<uint8_t> m_chunkDirty;

public:
    bool m_visible = true;
};

// The skinned-mesh entity as animators see it.
class CEntitySkinnedMesh : public CEntityMesh
{
};
