// The stand-ins' bodies: the drawables and records a caller places into the
// world, which the world's gather writes until the world's maps exist.
#include "engine/world/WorldStandIn.h"

#include "core/math/Quaternion.h"
#include "engine/render/Render.h"
#include "engine/visibility/RenderScene.h"
#include "engine/world/World.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
// Writes one drawable in two steps: its constants go into a block of the list's constant memory,
// then a new fragment takes the draw state and the block's offset.
void WriteFragment(CFragmentListMT& fragments, const SWorldSceneDrawable& drawable)
{
    // An offset into m_constMemory, not a pointer; the fragment keeps it as m_constBlock, which
    // ties the draw to its constants.
    const uint32_t block = fragments.BeginConstBlock(drawable.m_shader);
    // Constants the drawable leaves out read as zero.
    if (fragments.m_currentShader)
        std::memset(fragments.m_constMemory + block, 0, fragments.m_currentShader->m_constantBufferSize);
    // Must follow the clear above, which would otherwise wipe these values.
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
    // Ten matches the size of the drawable's m_textures; change both together.
    for (uint32_t slot = 0; slot < 10; ++slot)
        fragment.m_textures[slot] = drawable.m_textures[slot];
    fragment.m_blendState = drawable.m_blendState;
    fragment.m_depthStencilState = drawable.m_depthStencilState;
    fragment.m_rasterizerState = drawable.m_rasterizerState;
    fragment.m_constBlock = block;
}
} // namespace

void CWorld::GatherStandInScene(CRenderList& list)
{
    // Set before the level gathers into the same list, so these values don't overwrite what it
    // writes.
    list.m_cameraFogVolume = Vec4::ZERO;
    list.m_cameraFogVolumeScalar = 0.0f;
    list.m_fogVolumeFactor = 1.0f;
    list.m_mirrorVisibleCount = 0;
    // Every drawable goes into list 0, whatever its m_sortGroup, which is only copied into the
    // fragment.
    CFragmentListMT& fragments = list.m_fragmentLists[0];
    for (const SWorldSceneDrawable& drawable : m_scene.m_drawables)
        WriteFragment(fragments, drawable);
    // The level is optional; without one the drawables alone are gathered.
    if (m_level)
        m_level->GatherRenderList(list);
}
