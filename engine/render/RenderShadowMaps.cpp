// Local lights' shadow maps: a spot-style map or a 2 x 3 cube atlas in the
// shared shadow map, drawn from the light's casters in sort group 44 right
// before the light itself.
#include "core/math/Matrix.h"
#include "core/math/Vector.h"
#include "engine/console/CVar.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/RenderLocal.h"
#include "engine/render/RenderUtils.h"
#include "engine/render/RenderVars.h"

#include <algorithm>

// A namespace of its own: the unity build puts several sources in one.
namespace LocalShadowMaps
{
constexpr unsigned ClearDepth = 2;
constexpr unsigned CubeFaceCount = 6;

// The 128-byte block the caster shader reads from slot 0: the world-to-clip
// matrix as columns, the light's position and the frame time, a spare row,
// the depth biases scaled by biasScale, and the camera position.
struct SShadowBlock
{
    Vec4 m_rows[8];
};
static_assert(sizeof(SShadowBlock) == 128);

SShadowBlock MakeShadowBlock(const Matrix& worldToClip, const CLightObject& light, float frameTime,
                             const Matrix& cameraInvView, float biasScale)
{
    SShadowBlock block = {};
    for (int c = 0; c < 4; ++c)
        block.m_rows[c] = worldToClip.Column(c);
    block.m_rows[4] = Vec4(light.m_position.Xyz(), frameTime);
    block.m_rows[5] = Vec4(0.0f, 0.0f, 0.0f, 0.0f);
    block.m_rows[6] =
        Vec4(biasScale * VShadowsLocalDepthBias.GetFloat(), biasScale * VShadowsLocalSlopeDepthBias.GetFloat(),
             biasScale * VShadowsLocalViewDepthBias.GetFloat(), 0.0f);
    block.m_rows[7] = cameraInvView.Row(3);
    return block;
}

// The casters of one light, when group 44 holds its whole range; a range
// the gather did not fill leaves the map cleared.
bool HoldsCasterRange(const TDynArray<SFragmentId>& group, const CLightObject& light)
{
    return uint64_t(light.m_shadowFirstFragment) + light.m_shadowFragmentCount <= group.Count();
}
} // namespace LocalShadowMaps

void CRender::DrawSpotlightShadowMapFragments(const CLightObject& light)
{
    GGFXDriver.DebugMarkerBegin("Spotlight shadow map");
    SetDissolveMaskTexture();
    SetRenderTargets(RT_None, RT_None, RT_ShadowMap, true);
    const unsigned w = light.m_shadowMapWidth;
    const unsigned h = light.m_shadowMapHeight;
    GGFXDriver.SetViewport(0, 0, w, h);
    GGFXDriver.ClearTargets(LocalShadowMaps::ClearDepth, Vec4(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);

    // Depth biases grow with the tile: a 1024 tile takes them as they are.
    const float g = static_cast<float>(std::max(w, h)) / 1024.0f;
    const LocalShadowMaps::SShadowBlock block = LocalShadowMaps::MakeShadowBlock(
        light.m_shadowViewProjection, light, GetReadList().m_frameTime, m_frameState.m_views[ERV_Camera].m_invView, g);
    GGFXDriver.SetConstantBuffer(CB_GLOBAL, &block, sizeof(block));

    if (LocalShadowMaps::HoldsCasterRange(m_sortLists[SG_LocalShadowCasters], light))
        DrawSortList(SG_LocalShadowCasters, light.m_shadowFirstFragment, light.m_shadowFragmentCount, ESE_Left,
                     AllCullBits);
    GGFXDriver.DebugMarkerEnd();
}

void CRender::DrawPointLightCubeShadowMapFragments(const CLightObject& light)
{
    GGFXDriver.DebugMarkerBegin("Point light shadow map");
    SetDissolveMaskTexture();
    SetRenderTargets(RT_None, RT_None, RT_ShadowMap, true);
    const unsigned w = light.m_shadowMapWidth;
    const unsigned h = light.m_shadowMapHeight;
    GGFXDriver.SetViewport(0, 0, 2 * w, 3 * h);
    GGFXDriver.ClearTargets(LocalShadowMaps::ClearDepth, Vec4(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);

    Matrix faces[LocalShadowMaps::CubeFaceCount];
    RUtils::GetPointLightToScreenMatricesOpenGL(faces, light.m_position.Xyz(), light.m_range,
                                                Vec2(static_cast<float>(w), static_cast<float>(h)));
    if (LocalShadowMaps::HoldsCasterRange(m_sortLists[SG_LocalShadowCasters], light))
    {
        const float frameTime = GetReadList().m_frameTime;
        const Matrix& invView = m_frameState.m_views[ERV_Camera].m_invView;
        for (unsigned i = 0; i < LocalShadowMaps::CubeFaceCount; ++i)
        {
            const unsigned x = (i & 1) * w;
            const unsigned y = (i / 2) * h;
            GGFXDriver.SetViewport(x, y, x + w, y + h);
            const LocalShadowMaps::SShadowBlock block =
                LocalShadowMaps::MakeShadowBlock(faces[i], light, frameTime, invView, 1.0f);
            GGFXDriver.SetConstantBuffer(CB_GLOBAL, &block, sizeof(block));
            DrawSortList(SG_LocalShadowCasters, light.m_shadowFirstFragment, light.m_shadowFragmentCount, ESE_Left,
                         1u << i);
        }
    }
    GGFXDriver.DebugMarkerEnd();
}
