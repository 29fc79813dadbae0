/*
 * Draws a placed mesh chunk by chunk and registers each chunk separately with the render scene.
 * SetGeometry comes first: it binds the chunk records, and their count drives both the
 * registration and the gather. AddToRenderScene then stores one scene id per chunk, which
 * GetChunkVisId looks up and RemoveFromRenderScene gives back. The gather reads the same records
 * and the world matrix and writes camera and shadow fragments into the caller's list without
 * changing the mesh. The geometry and the caster shader are held by reference count, while the
 * physics object is owned outright.
 */
#include "engine/world/EntityStaticMeshStandIn.h"

#include "core/log/Log.h"
#include "engine/physics/PhysicsObject.h"
#include "engine/render/RenderList.h"
#include "engine/resource/GeometryBaseRes.h"
#include "engine/render/RenderStates.h"
#include "engine/render/SortGroups.h"
#include "engine/resource/MaterialRes.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/ShaderRes.h"
#include "engine/world/World.h"

#include <cstring>

namespace
{
// The world box around a local box placed by the matrix.
Box WorldBox(const Box& local, const Matrix& world)
{
    // Starts empty so that the first corner alone defines the box. All eight corners are needed
    // because a rotation can make any of them the outermost: a box from -1 to 1 turned 45 degrees
    // about z reaches about 1.41 in x and y.
    Box bounds = Box::Empty();
    for (int corner = 0; corner < 8; ++corner)
    {
        const Vec3 point = world.TransformPoint(local.Corner(corner));
        bounds = Box(Min(bounds.min, point), Max(bounds.max, point));
    }
    return bounds;
}

// A new fragment drawing the chunk's triangles with the shader.
SFragmentObject& ChunkFragment(CFragmentListMT& fragments, const SGeometryRenderData& data,
                               const SGeometryChunkRenderData& record, const Box& bounds, uint16_t shader)
{
    // Sets only what camera and shadow fragments share. The caller still has to fill in the sort
    // group, the render states and the constant block.
    SFragmentObject& fragment = *fragments.CreateFragment();
    fragment.m_bounds = bounds;
    fragment.m_primType = 3;
    fragment.m_baseVertex = record.m_baseIndex;
    fragment.m_startIndex = record.m_startIndex;
    fragment.m_count = record.m_indexCount;
    fragment.m_flags = 0;
    fragment.m_geometry = data.m_renderObjectIndex;
    fragment.m_shader = shader;
    return fragment;
}
} // namespace

CEntityStaticMesh::~CEntityStaticMesh()
{
    // Without a world there is no scene to leave. The ids are given back before the geometry they
    // were registered for is released.
    if (GWorld)
        CEntityStaticMesh::RemoveFromRenderScene(*GWorld->GetRenderScene());
    SetGeometry(nullptr);
    delete m_physicsObject;
}

void CEntityStaticMesh::SetPhysicsObject(CPhysicsObject* object)
{
    // Setting the object already held must not delete it, or the pointer stored below would
    // dangle.
    if (object != m_physicsObject)
        delete m_physicsObject;
    m_physicsObject = object;
    PreTickListUpdate();
}

void CEntityStaticMesh::Detach(CWorld* world)
{
    // Leaves the store while the mesh still belongs to this world, so the store keeps no pointer
    // to a detached mesh.
    world->RemoveStoreToDissolveLater(this);
    CEntityMesh::Detach(world);
}

void CEntityStaticMesh::AddToRenderScene(CRenderScene& scene)
{
    if (!m_geometry)
        return;
    const ChunkArray& chunks = m_geometry->GetChunks();
    for (uint32_t chunk = 0; chunk < m_chunkShaderData.Count(); ++chunk)
    {
        // Ids are pushed in chunk order, so a chunk's number is also its index in m_chunkVisIds.
        // GetChunkVisId relies on that.
        const Box box = GetChunkWorldBox(chunk);
        const float size = GetRenderSceneDistanceVisibilitySize(box, chunks[chunk].m_visibilityDistance);
        m_chunkVisIds.PushBack(scene.AddEntity(this, static_cast<uint16_t>(chunk), box, size,
                                               static_cast<EAlwaysVisibleLevel>(m_alwaysVisibleLevel)));
    }
}

void CEntityStaticMesh::RemoveFromRenderScene(CRenderScene& scene)
{
    // Removal passes the level as it is now, so it has to be the same one the chunks were added
    // with.
    for (uint16_t id : m_chunkVisIds)
        scene.RemoveEntity(id, static_cast<EAlwaysVisibleLevel>(m_alwaysVisibleLevel));
    // With the list empty a second removal does nothing, as when the destructor runs after the
    // mesh has already left the scene.
    m_chunkVisIds.Clear();
}

unsigned short CEntityStaticMesh::GetChunkVisId(unsigned chunk) const
{
    // Also covers a mesh that is not registered, whose list is empty.
    return chunk < m_chunkVisIds.Count() ? m_chunkVisIds[chunk] : CVisGrid::None;
}

void CEntityStaticMesh::SetGeometry(CGeometryBaseRes* geometry)
{
    // The incoming reference becomes this mesh's own, so no reference is added here. Passing null
    // just releases what is held and leaves no chunk records, which makes the gather loops run
    // zero times.
    if (m_geometry)
        m_geometry->RemoveRef(0);
    if (m_casterShader)
        m_casterShader->RemoveRef(0);
    m_casterShader = nullptr;
    m_geometry = geometry;
    m_chunkShaderData.Clear();
    if (!geometry)
        return;
    CPath caster;
    caster.SetPreserveCase("shadowCaster");
    m_casterShader = GShaderRes.GetRes(caster, 0);
    BindShaders(SB_Normal);
    // The count is read after BindShaders, since the records were cleared above.
    for (uint32_t chunk = 0; chunk < m_chunkShaderData.Count(); ++chunk)
        BindChunkShaders(chunk);
}

Box CEntityStaticMesh::GetChunkWorldBox(unsigned chunk) const
{
    if (!m_geometry || chunk >= m_geometry->GetChunks().Count())
        return Box::Empty();
    return WorldBox(m_geometry->GetChunks()[chunk].m_bounds, m_world);
}

void CEntityStaticMesh::GetMaterialDataForChunk(unsigned, unsigned chunk, unsigned, String& material,
                                                String& diffuse) const
{
    // Cleared first, so a missing chunk or a missing text gives an empty string rather than the
    // caller's old value.
    material = String();
    diffuse = String();
    if (!m_geometry || chunk >= m_geometry->GetChunkMaterials().Count())
        return;
    const CChunkMaterial::StringParams& texts = m_geometry->GetChunkMaterials()[chunk].m_stringParams;
    if (const auto* found = texts.Find(String("Material")))
        material = found->second;
    if (const auto* found = texts.Find(String("Diffuse")))
        diffuse = found->second;
}

void CEntityStaticMesh::GatherRenderList(CFragmentListMT& fragments) const
{
    // The mask 3 is camera (1) plus cascades (2). The empty box does no harm because the gather
    // ignores that argument and works out its own bounds.
    for (uint32_t chunk = 0; chunk < m_chunkShaderData.Count(); ++chunk)
        GatherRenderListPerChunkMT(fragments, static_cast<unsigned short>(chunk), 3, Box::Empty());
}

void CEntityStaticMesh::GatherRenderListPerChunkMT(CFragmentListMT& fragments, unsigned short chunk,
                                                   unsigned short viewMask, const Box&) const
{
    if (!m_visible || !m_geometry)
        return;
    const SGeometryRenderData& data = m_geometry->GetRenderData();
    // Both counts are checked because the chunk number indexes both arrays below.
    if (data.m_renderObjectIndex == 0 || chunk >= m_chunkShaderData.Count() || chunk >= data.m_chunks.Count())
        return;
    const float* m = m_world.m;
    // Takes every fourth element, turning the matrix into three rows of four. A 5 in m[12], for
    // example, becomes the last number of the first row; m[3], m[7], m[11] and m[15] are not sent.
    const float objectToWorld[12] = {m[0], m[4], m[8], m[12], m[1], m[5], m[9], m[13], m[2], m[6], m[10], m[14]};
    static constexpr uint32_t CameraPasses[] = {0, 1}; // the normal pre-pass, the main pass
    const uint16_t casterShader = m_casterShader ? m_casterShader->GetRenderObjectIndex() : 0;
    const SGeometryChunkRenderData& record = data.m_chunks[chunk];
    const Box bounds = WorldBox(record.m_bounds, m_world);
    if (viewMask & 1)
    {
        for (uint32_t pass : CameraPasses)
        {
            const SGeometryChunkRenderData::SPass& state = record.m_passes[pass];
            const uint16_t shader = record.m_shaders[0][pass][0];
            // Each pass is decided on its own, so a chunk with a sort group and shader for just
            // one of the two yields a single camera fragment.
            if (state.m_sortGroup == 0 || shader == 0)
                continue;
            // The block is opened, zeroed, filled and closed in that order; zeroing any later
            // would wipe the constants. The returned offset is kept to tie the fragment to its
            // block.
            const uint32_t block = fragments.BeginConstBlock(shader);
            // Constants the shader has but the chunk does not set read as zero.
            if (fragments.m_currentShader)
                std::memset(fragments.m_constMemory + block, 0, fragments.m_currentShader->m_constantBufferSize);
            fragments.SetConst(SP_ObjectToWorld, objectToWorld, sizeof(objectToWorld));
            for (const CBParam& constant : m_chunkShaderData[chunk].m_params)
                fragments.SetConst(constant);
            fragments.EndConstBlock();
            SFragmentObject& fragment = ChunkFragment(fragments, data, record, bounds, shader);
            fragment.m_sortBias = record.m_sortOffset;
            fragment.m_sortGroup = state.m_sortGroup;
            fragment.m_vertexTexture = record.m_vsTexture;
            for (uint32_t slot = 0; slot < 10; ++slot)
                fragment.m_textures[slot] = record.m_psTextures[slot];
            fragment.m_blendState = state.m_blendState;
            fragment.m_depthStencilState = state.m_depthStencilState;
            fragment.m_rasterizerState = state.m_rasterizerState;
            fragment.m_constBlock = block;
        }
    }
    // The chunk's own passes are not consulted here: with the caster shader ready, every chunk
    // that gets this far casts a shadow, whatever its material.
    if ((viewMask & 2) && casterShader != 0)
    {
        const uint32_t block = fragments.BeginConstBlock(casterShader);
        if (fragments.m_currentShader)
            std::memset(fragments.m_constMemory + block, 0, fragments.m_currentShader->m_constantBufferSize);
        fragments.SetConst(SP_ObjectToWorld, objectToWorld, sizeof(objectToWorld));
        fragments.EndConstBlock();
        SFragmentObject& fragment = ChunkFragment(fragments, data, record, bounds, casterShader);
        fragment.m_sortGroup = SG_ShadowCasters;
        // The caster writes no colour, so it needs neither the chunk's textures nor its constants,
        // only the placement.
        fragment.m_blendState = BS_NO_COLOR_WRITE;
        fragment.m_depthStencilState = DSS_0;
        fragment.m_rasterizerState = RS_SOLID_CULL_NONE;
        fragment.m_constBlock = block;
    }
}
