// The world's render gathering until the world's own lands: the scene a
// caller set (its camera and drawables), the records placed into the world,
// then the visible objects of the render scene (every registered object
// below r_vis 2).
#include "engine/render/Render.h"
#include "engine/render/RenderVars.h"
#include "engine/visibility/RenderScene.h"
#include "engine/world/World.h"
#include "engine/world/WorldStandIn.h"

#include <cstring>

namespace
{
// Every object of the entity and light grids, with every view.
void GatherEveryObject(const CRenderScene& scene, CFragmentListMT& fragments)
{
    const CVisGrid* grids[2] = {&scene.m_entityGrid, &scene.m_lightGrid};
    for (const CVisGrid* grid : grids)
        for (uint32_t index = 0; index < grid->m_objects.Count(); ++index)
        {
            const CVisGrid::SObject& record = grid->m_objects[index];
            if (!record.m_object)
                continue;
            const CEntity* entity = static_cast<const CEntity*>(record.m_object);
            const Box box = grid->GetObjectBox(static_cast<uint16_t>(index));
            entity->GatherRenderListPerChunk(record.m_id, 7, box);
            entity->GatherRenderListPerChunkMT(fragments, record.m_id, 7, box);
        }
}

// Every stereo slot of the camera and the weapon gets the camera. The
// shader form is the same projection with clip depth -1..1 and y flipped,
// as everything is drawn (row 0 of a target is the top of the picture;
// the present turns the back buffer the right way up), so faces that
// wind counter-clockwise seen from outside are the front ones.
void WriteCamera(CRenderList& list, const SWorldSceneCamera& camera)
{
    Matrix shaderProjection = camera.m_projection;
    for (int row = 0; row < 4; ++row)
    {
        shaderProjection(row, 2) = 2.0f * camera.m_projection(row, 2) - camera.m_projection(row, 3);
        shaderProjection(row, 1) = -camera.m_projection(row, 1);
    }
    const Matrix viewProj = camera.m_view * camera.m_projection;
    const Matrix shaderViewProj = camera.m_view * shaderProjection;
    for (uint32_t m = 0; m < CRenderList::StereoMatrixCount; ++m)
    {
        list.m_cameraProj[m] = list.m_weaponProj[m] = camera.m_projection;
        list.m_cameraViewProj[m] = list.m_weaponViewProj[m] = viewProj;
        list.m_cameraShaderProj[m] = list.m_weaponShaderProj[m] = shaderProjection;
        list.m_cameraShaderViewProj[m] = list.m_weaponShaderViewProj[m] = shaderViewProj;
    }
    list.m_cameraFov = list.m_weaponFov = camera.m_fov;
    list.m_view = camera.m_view;
    list.m_nearZ = camera.m_nearZ;
    list.m_farZ = camera.m_farZ;
}

// The sun's cascades; no fog volume or mirror in the stand-in.
void WriteWorldBlock(const CWorld& world, CRenderList& list)
{
    for (uint32_t cascade = 0; cascade < 3; ++cascade)
    {
        list.m_cascadeMatrices[cascade] = world.m_cascadeMatrices[cascade];
        list.m_cascadeDrawMatrices[cascade] = world.m_cascadeDrawMatrices[cascade];
    }
    for (uint32_t i = 0; i < 4; ++i)
        list.m_cascadeRadii[i] = world.m_cascadeRadii[i];
    for (uint32_t group = 0; group < 3; ++group)
        list.m_outlineAlpha[group] = world.m_scene.m_outlineAlpha[group];
    list.m_cameraFogVolume = Vec4::ZERO;
    list.m_cameraFogVolumeScalar = 0.0f;
    list.m_fogVolumeFactor = 1.0f;
    list.m_mirrorVisibleCount = 0;
}

void WriteFragment(CFragmentListMT& fragments, const SWorldSceneDrawable& drawable)
{
    const uint32_t block = fragments.BeginConstBlock(drawable.m_shader);
    // Constants the drawable leaves out read as zero.
    if (fragments.m_currentShader)
        std::memset(fragments.m_constMemory + block, 0, fragments.m_currentShader->m_constantBufferSize);
    for (const CBParam& constant : drawable.m_constants)
        fragments.SetConst(constant);
    fragments.EndConstBlock();
    SFragmentObject& fragment = *fragments.CreateFragment();
    fragment.m_bounds = drawable.m_bounds;
    fragment.m_sortGroup = drawable.m_sortGroup;
    fragment.m_primType = drawable.m_primType;
    fragment.m_baseVertex = drawable.m_baseVertex;
    fragment.m_startIndex = drawable.m_startIndex;
    fragment.m_count = drawable.m_count;
    fragment.m_flags = drawable.m_flags;
    fragment.m_geometry = drawable.m_geometry;
    fragment.m_shader = drawable.m_shader;
    for (uint32_t slot = 0; slot < 10; ++slot)
        fragment.m_textures[slot] = drawable.m_textures[slot];
    fragment.m_blendState = drawable.m_blendState;
    fragment.m_depthStencilState = drawable.m_depthStencilState;
    fragment.m_rasterizerState = drawable.m_rasterizerState;
    fragment.m_constBlock = block;
}
} // namespace

void CWorld::RunGatherRenderListJobs(int menuLevel, bool)
{
    CRenderList& list = GRender.GetCurrentRenderList();
    list.m_menuFrame = menuLevel == 2 ? 1 : 0;
    WriteCamera(list, m_scene.m_camera);
    WriteWorldBlock(*this, list);
    CFragmentListMT& fragments = list.m_fragmentLists[0];
    for (const SWorldSceneDrawable& drawable : m_scene.m_drawables)
        WriteFragment(fragments, drawable);
    if (m_level)
        m_level->GatherRenderList(list);
    m_renderScene.WaitForVisibilityJobs();
    if (VVis.GetInt() < 2)
        GatherEveryObject(m_renderScene, fragments);
    else
        m_renderScene.RunGatherRenderListJobs(menuLevel == 2, false);
}

void CWorld::WaitForGatherRenderListJobs(int menuLevel, bool fireEvents)
{
    m_renderScene.WaitForGatherRenderListJobs();
    if (fireEvents && menuLevel != 2 && VVis.GetInt() >= 2)
        m_renderScene.FireVisiblityEvents();
}
