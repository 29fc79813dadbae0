// The sun: its three cascades rendered into tiles of the shared shadow map,
// and the full-screen directional pass that applies them with the sun's
// colour, its projector and the ambient cube.
#include "core/math/Matrix.h"
#include "core/math/Vector.h"
#include "engine/console/CVar.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/RenderLocal.h"
#include "engine/render/RenderVars.h"
#include "engine/resource/ResourceSystem.h"
#include "engine/resource/ShaderRes.h"

#include <algorithm>
#include <cmath>

namespace
{
// Three square tiles of a two-by-two grid; the fourth quarter of the shadow map stays empty. The
// count also bounds the radii, matrices, bias scales and offsets read in the loops below.
constexpr unsigned CascadeCount = 3;
constexpr unsigned ProjectorSlot = 11;
constexpr unsigned ShadowMapSlot = 13;
constexpr unsigned AmbientCubeSlot = 14;
// Sun rows, projector rows, shadow rows, ambient-cube rows.
constexpr unsigned MaxDirectionalRows = 3 + 2 + 9 + 4;

bool Finite(const Vec4& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

// a / b, or fallback where that is not a finite number (script values may
// make b zero).
float SafeDivide(float a, float b, float fallback)
{
    const float q = a / b;
    return std::isfinite(q) ? q : fallback;
}

// The function f(P) = P·axis / scale + c of a world point as a row that
// takes a view-space point (x, y, z, 1) through the camera's view-to-world
// matrix.
Vec4 ViewSpaceRow(const Matrix& invView, const Vec3& axis, float scale, float c)
{
    Vec4 row;
    float* out[4] = {&row.x, &row.y, &row.z, &row.w};
    // Row k of invView is the world image of view axis k and row 3 is the camera position, so a
    // dot product with the result gives f. With no rotation, the camera at (10, 0, 0), axis x,
    // scale 5 and c 0.25, the row is (0.2, 0, 0, 2.25); the view point (5, 0, 0) gives 3.25, which
    // is 15 / 5 + 0.25.
    for (int k = 0; k < 4; ++k)
        *out[k] = Dot(invView.Row(k).Xyz(), axis) / scale;
    row.w += c;
    return row;
}
} // namespace

// Fills the bias scales and offsets that DLDirectional reads when it applies shadows, so it has to
// run first with the same state. Either early return leaves the state as the caller passed it.
void CRender::DLDirectionalShadowMap(SCSMState& state)
{
    CRenderTargetOpenGL& map = m_renderTargets[RT_ShadowMap];
    const unsigned size = map.GetWidth();
    const CRenderList& list = GetReadList();
    // A zero cascade radius (no shadow range) leaves no cascade to draw.
    if (size == 0 || !(list.m_cascadeRadii[0] > 0.0f))
        return;
    ShadowMapFragmentCulling(list.m_cascadeMatrices);
    // Each radius relative to the first: radii of 10, 30 and 90 give 1, 3 and 9. DLDirectional
    // reuses these ratios to scale the lookup of the outer cascades.
    for (unsigned i = 0; i < CascadeCount; ++i)
        state.m_biasScale[i] = SafeDivide(list.m_cascadeRadii[i], list.m_cascadeRadii[0], 1.0f);

    GGFXDriver.DebugMarkerBegin("Cascaded shadow maps");
    SetRenderTargets(RT_None, RT_None, RT_ShadowMap, true);
    SetDissolveMaskTexture();
    GGFXDriver.SetViewport(0, 0, size, map.GetHeight());
    GGFXDriver.ClearTargets(2, Vec4(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);

    const SSceneRenderParams& p = list.m_sceneParams;
    const Vec4 cameraPosition = m_frameState.m_views[ERV_Camera].m_invView.Row(3);
    const unsigned tile = size / 2;
    for (unsigned i = 0; i < CascadeCount; ++i)
    {
        // With a 2048 map the tile is 1024, and the cascades start at (0, 0), (1024, 0) and (0,
        // 1024). SetViewport takes the far corner here, not a width and height.
        const unsigned x = (i & 1) * tile, y = (i / 2) * tile;
        GGFXDriver.SetViewport(x, y, x + tile, y + tile);
        Vec4 block[8];
        const Matrix columns = list.m_cascadeDrawMatrices[i].Transposed();
        for (int r = 0; r < 4; ++r)
            block[r] = columns.Row(r);
        block[4] = Vec4(-p.m_sunDirection.x, -p.m_sunDirection.y, -p.m_sunDirection.z, list.m_frameTime);
        block[5] = Vec4(0.0f, 0.0f, 0.0f, 0.0f);
        // A wider cascade spreads the same number of texels over more ground, so its three biases
        // grow with its radius ratio.
        block[6] = Vec4(VShadowsCSMDepthBias.GetFloat(), VShadowsCSMSlopeDepthBias.GetFloat(),
                        VShadowsCSMViewDepthBias.GetFloat(), 0.0f) *
                   state.m_biasScale[i];
        block[7] = cameraPosition;
        GGFXDriver.SetConstantBuffer(CB_GLOBAL, block, sizeof(block));
        DrawSortList(SG_ShadowCasters, 0, m_sortLists[SG_ShadowCasters].Count(), ESE_Left, 1u << i);
    }

    // The lookup position of each cascade for the point cascade 0 maps to
    // its origin; a degenerate cascade-0 matrix gives the view origin.
    const Matrix* lookup = m_frameState.m_cascadeMatrices;
    Matrix inverse;
    Math::MatInverseFull(&inverse, lookup[0]);
    Vec4 origin = inverse.Row(3);
    if (!Finite(origin))
        origin = Vec4(0.0f, 0.0f, 0.0f, 1.0f);
    for (unsigned i = 0; i < CascadeCount; ++i)
    {
        // DLDirectional uploads only cascade 0's matrix. These shifts, together with the radius
        // ratios, stand for the other two matrices.
        const Vec4 offset = lookup[i].Transform(origin);
        state.m_offset[i][0] = std::isfinite(offset.x) ? offset.x : 0.0f;
        state.m_offset[i][1] = std::isfinite(offset.y) ? offset.y : 0.0f;
    }
    GGFXDriver.DebugMarkerEnd();
}

// Rows go out in a fixed order: three for the sun, then two for the projector, nine for shadows
// and four for the ambient cube, where used. A group left out moves the later ones up, so the
// flags that choose the rows must agree with the kind and variant that choose the shader. Sun,
// shadows and ambient cube without projector make 16 rows.
void CRender::DLDirectional(bool shadows, bool ambientCube, const SCSMState& state, EStereoEye eye)
{
    const CRenderList& list = GetReadList();
    const SSceneRenderParams& p = list.m_sceneParams;
    const bool sun = p.m_sunEnabled != 0;
    if (!sun && p.m_ambientCubeEnabled == 0)
        return;
    SetLightSharedState(eye);

    // The ambient-cube kind reads its rows whatever the flag says.
    const uint32_t kind = sun ? (ambientCube ? 5 : 4) : 6;
    const bool ambientRows = kind != 4;
    const bool useShadows = sun && shadows;
    // A projector of zero scale maps nothing: it is left out.
    const bool projector = sun && p.m_sunProjectorTextureId != 0 && VDrawLightsDirectionalProjector.GetInt() != 0 &&
                           p.m_sunProjectorScale.x != 0.0f && p.m_sunProjectorScale.y != 0.0f;
    // A subtype the table does not hold draws as the plain sun.
    const int32_t subtype = sun ? p.m_sunLightSubtype : 0;
    const uint32_t tableSubtype =
        subtype >= 0 && subtype < int32_t(CResourceSystem::DeferredLightSubtypes) ? uint32_t(subtype) : 0;
    // The bits add up to the table's last index: filtered shadows with a projector give 1 + 2 + 16
    // = 19, the highest value reached. Filtering is set only together with shadows.
    uint32_t variant = 0;
    if (useShadows)
        variant |= 1;
    if (projector)
        variant |= 2;
    if (useShadows && VShadowsFiltering.GetInt() != 0)
        variant |= 16;

    const CFrameState& fs = m_frameState;
    const Matrix& invView = fs.m_views[ERV_Camera].m_invView;
    Vec4 rows[MaxDirectionalRows];
    unsigned n = 0;
    rows[n++] = p.m_sunColor;
    rows[n++] = p.m_sunSubtypeColor;
    rows[n++] = Vec4(fs.m_views[ERV_Camera].m_view.TransformVector(p.m_sunDirection.Xyz()), 0.0f);

    if (projector)
    {
        // The two axes a1 and a2 span the plane across the sun's direction, so the projector
        // texture is carried along the light.
        const Vec3 f = -p.m_sunDirection.Xyz().Normalized();
        Vec3 a1 = Cross(Vec3(0.0f, 1.0f, 0.0f), f);
        // A sun straight along y takes its first axis from z instead.
        if (Dot(a1, a1) < 1e-12f)
            a1 = Cross(Vec3(0.0f, 0.0f, 1.0f), f);
        a1 = a1.Normalized();
        const Vec3 a2 = Cross(f, a1);
        const float t = list.m_frameTime;
        // Wrapping to one texture repeat keeps the offset small however long the time runs. A
        // product of 2.7 becomes fmod(3.2, 1) - 0.5 = -0.3, the same place in a repeating texture.
        const float cu = -0.5f + std::fmod(p.m_sunProjectorScrollSpeed.x * t + 0.5f, 1.0f);
        const float cv = -0.5f + std::fmod(p.m_sunProjectorScrollSpeed.y * t + 0.5f, 1.0f);
        rows[n++] = ViewSpaceRow(invView, a1, p.m_sunProjectorScale.x, std::isfinite(cu) ? cu : 0.0f);
        rows[n++] = ViewSpaceRow(invView, a2, p.m_sunProjectorScale.y, std::isfinite(cv) ? cv : 0.0f);
        const uint16_t id = p.m_sunProjectorTextureId;
        GLTexture* texture = id < m_textures.Count() ? m_textures[id].m_view : nullptr;
        if (texture)
            GGFXDriver.SetPSTexture(ProjectorSlot, texture);
        else
            GGFXDriver.UnbindPSTexture(ProjectorSlot);
    }

    if (useShadows)
    {
        CRenderTargetOpenGL& map = m_renderTargets[RT_ShadowMap];
        const float w = static_cast<float>(map.GetWidth());
        const float h = static_cast<float>(map.GetHeight());
        const float tile = w * 0.5f;
        const float v = tile / (5.0f + tile);
        // The cap keeps 0.5 - a at 0.005 or more, so fade stays at about 200 or less. A range
        // value of 0.8 gives a = 0.4 and fade = 10; the last shadow row then carries 10 and -4, a
        // ramp that is 0 at 0.4 and 1 at 0.5.
        const float a = std::min(0.495f, 0.5f * p.m_sunShadowRange2);
        const float fade = SafeDivide(1.0f, 0.5f - a, 0.0f);
        const float intensity = p.m_sunShadowIntensity;
        float o[CascadeCount][2];
        for (unsigned i = 0; i < CascadeCount; ++i)
            for (unsigned c = 0; c < 2; ++c)
                o[i][c] = state.m_offset[i][c] * 0.5f + 0.5f + SafeDivide(1.0f, w, 0.0f);
        rows[n++] = Vec4(intensity, 1.0f - intensity, 1.0f - v, v);
        rows[n++] = Vec4(w, h, SafeDivide(1.0f, w, 0.0f), SafeDivide(1.0f, h, 0.0f));
        rows[n++] = Vec4(SafeDivide(0.5f, state.m_biasScale[0], 0.5f), SafeDivide(0.5f, state.m_biasScale[1], 0.5f),
                         SafeDivide(0.5f, state.m_biasScale[2], 0.5f), p.m_sunShadowRange3);
        for (int r = 0; r < 4; ++r)
            rows[n++] = fs.m_cascadeMatrices[0].Row(r);
        rows[n++] = Vec4(o[0][0], o[0][1], o[1][0], o[1][1]);
        rows[n++] = Vec4(o[2][0], o[2][1], fade, std::isfinite(-a * fade) ? -a * fade : 0.0f);
        if (GLTexture* texture = map.GetTexture())
            GGFXDriver.SetPSTexture(ShadowMapSlot, texture);
    }

    if (ambientRows)
    {
        // Row c holds column c of the view-to-world matrix, so its dot product with (x, y, z, 1)
        // is world coordinate c.
        for (int c = 0; c < 3; ++c)
            rows[n++] = Vec4(invView(0, c), invView(1, c), invView(2, c), invView(3, c));
        rows[n++] = p.m_ambientCubeParams;
        const uint16_t id = p.m_ambientCubeTextureId;
        GLTexture* texture = id < m_textures.Count() ? m_textures[id].m_view : nullptr;
        if (texture)
            GGFXDriver.SetPSTexture(AmbientCubeSlot, texture);
        else
            GGFXDriver.UnbindPSTexture(AmbientCubeSlot);
    }

    const CShaderRes* shader = GResourceSystem.m_deferredLightShaders[kind][tableSubtype][variant];
    if (BindSystemShader(shader))
    {
        GGFXDriver.SetBlendState(BS_OPAQUE);
        GGFXDriver.SetDepthStencilState(DSS_29);
        GGFXDriver.SetRasterizerState(RS_SOLID_CULL_BACK);
        DrawFullScreenRect(nullptr, 0, rows, n);
    }
    // The shadow map is a render target again in DLDirectionalShadowMap, so it does not stay bound
    // for reading, even when no shader was bound and nothing was drawn.
    GGFXDriver.UnbindPSTexture(ShadowMapSlot);
}
