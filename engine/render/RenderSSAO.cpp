// SSAO: screen-space ambient occlusion at half size from the normal pass's
// depth and normals, upsampled into RT_SSAOResult for the compose pass; and
// the half-size depth copy of the translucents.
//
// Every pass draws the full-screen triangle; its constants follow its
// texture rectangles in slot 1. The shaders own the estimator, the blur
// taps, the history test and the upsample weights; this file fixes the
// targets, the states and the constants they get.
#include "engine/console/CVar.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/RenderLocal.h"
#include "engine/render/RenderVars.h"
#include "engine/resource/ResourceSystem.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr ERenderTargets SSAONoTarget = RT_None;
const Vec4 SSAOTextureRect = {0.0f, 0.0f, 1.0f, 1.0f};

ERenderTargets SSAOTargetAt(ERenderTargets base, uint32_t offset)
{
    return static_cast<ERenderTargets>(static_cast<uint32_t>(base) + offset);
}

// 1 / x, or 0 where x is 0 (an orthographic inverse projection has no
// depth term: the shaders then read a depth of 0 rather than inf).
float SSAOReciprocal(float x) { return x != 0.0f ? 1.0f / x : 0.0f; }

// The weight of the history: f = 1 - fade speed within [0.5, 0.99], raised
// to 500 x the frame time, so the fade follows time, not frames.
float SSAOHistoryFactor(float fadeSpeed, float frameDelta)
{
    const float f = std::clamp(1.0f - fadeSpeed, 0.5f, 0.99f);
    // A paused frame keeps the history whole.
    if (!(frameDelta > 0.0f))
        return 1.0f;
    return std::pow(f, 500.0f * frameDelta);
}
} // namespace

void CRender::PPSSAO(EStereoEye eye)
{
    GGFXDriver.DebugMarkerBegin("SSAO");
    const bool temporal = VSSAOTemporalEnabled.GetInt() != 0;
    const uint32_t previous = m_ssaoFrameParity;
    const uint32_t parity = temporal ? (previous ^ 1u) & 1u : 0u;
    const ERenderTargets depthHalf = SSAOTargetAt(RT_SSAODepth0, parity);
    const ERenderTargets out = SSAOTargetAt(RT_Half18, parity);
    const ERenderTargets raw = temporal ? RT_Half20 : out;

    // This frame's clip position to the one the same world point had at the
    // last call (row vectors).
    const SRenderView& view = m_frameState.m_views[ERV_Camera];
    const Matrix reprojection = view.m_invViewProj[0] * m_ssaoPrevViewProj;
    m_ssaoPrevViewProj = view.m_viewProj[0];
    m_ssaoFrameParity = parity;

    PPSSAODepthDownsample(depthHalf, RT_DepthStencil, eye);
    PPSSAOCalculation(raw, depthHalf, eye);
    if (temporal)
        PPSSAOTemporal(eye, out, SSAOTargetAt(RT_Half18, previous & 1u), raw,
                       SSAOTargetAt(RT_SSAODepth0, previous & 1u), depthHalf, reprojection);
    PPSSAOBlur(RT_Half20, RT_Half21, out, eye);
    PPSSAOUpsample(RT_SSAOResult, RT_DepthStencil, depthHalf, RT_Half21, eye);
    GGFXDriver.DebugMarkerEnd();
}

void CRender::PPSSAODepthDownsample(ERenderTargets dst, ERenderTargets src, EStereoEye eye)
{
    CRenderTargetOpenGL& target = m_renderTargets[dst];
    CRenderTargetOpenGL& source = m_renderTargets[src];
    const float ws = static_cast<float>(source.GetWidth());
    const float hs = static_cast<float>(source.GetHeight());
    const Matrix& p = m_frameState.m_views[ERV_Camera].m_invProj[eye];

    SetRenderTargets(dst, SSAONoTarget, SSAONoTarget, true);
    GGFXDriver.SetViewport(0, 0, target.GetWidth(), target.GetHeight());
    const bool bound = BindSystemShader(GResourceSystem.m_ssaoDepthDownsampleShader);
    GGFXDriver.SetBlendState(BS_OPAQUE);
    GGFXDriver.SetDepthStencilState(DSS_3);
    GGFXDriver.SetRasterizerState(RS_SOLID_CULL_BACK);
    GGFXDriver.SetPSTexture(15, source.GetTexture());
    GGFXDriver.SetPSTexture(0, m_renderTargets[RT_DepthStencil].GetTexture());
    // Half a source texel towards the origin: each half-size pixel lands on
    // the centre of the first texel of its 2 x 2 block.
    const Vec4 uv = {-0.5f / ws, -0.5f / hs, 1.0f - 0.5f / ws, 1.0f - 0.5f / hs};
    const Vec4 c0 = {ws, hs, -p(2, 3), -p(3, 3)};
    if (bound)
        DrawFullScreenRect(&uv, 1, &c0, 1);
    GGFXDriver.UnbindPSTexture(0);
    GGFXDriver.WaitForGraphicsWrites(target);
    DebugDumpBuffer(dst, "SSAODepthF16");
}

void CRender::PPSSAOCalculation(ERenderTargets dst, ERenderTargets depth, EStereoEye eye)
{
    CRenderTargetOpenGL& target = m_renderTargets[dst];
    const Matrix& p = m_frameState.m_views[ERV_Camera].m_invProj[eye];
    const float hw = static_cast<float>(m_outputWidth / 2);
    const float hh = static_cast<float>(m_outputHeight / 2);
    const float vw = static_cast<float>(m_renderWidth / 2);
    const float vh = static_cast<float>(m_renderHeight / 2);
    const float radius = VSSAOMaxRadius.GetFloat();
    const float* params = GetReadList().m_sceneParams.m_ssaoParams;

    SetRenderTargets(dst, SSAONoTarget, SSAONoTarget, false);
    GGFXDriver.SetViewport(0, 0, target.GetWidth(), target.GetHeight());
    GGFXDriver.SetBlendState(BS_OPAQUE);
    GGFXDriver.SetDepthStencilState(DSS_3);
    GGFXDriver.SetRasterizerState(RS_SOLID_CULL_BACK);
    const bool bound = BindSystemShader(GResourceSystem.m_ssaoShader);
    GGFXDriver.SetPSTexture(15, m_renderTargets[depth].GetTexture());
    GGFXDriver.SetPSTexture(12, m_renderTargets[RT_Normals].GetTexture());
    const Vec4 c[4] = {
        {1.0f / hw, 1.0f / hh, -2.0f * p(0, 0) / vw, 2.0f * p(1, 1) / vh},
        {-2.0f * p(0, 0) * hw / vw, 2.0f * p(1, 1) * hh / vh, p(0, 0), -p(1, 1)},
        {radius, radius * hw / hh, -params[0], VSSAODistanceScaleBias.GetFloat()},
        {-VSSAOConstantBias.GetFloat(), params[1] / 16.0f, params[2], params[3]},
    };
    if (bound)
        DrawFullScreenRect(&SSAOTextureRect, 1, c, 4);
    GGFXDriver.WaitForGraphicsWrites(target);
    DebugDumpBuffer(dst, "SSAORaw");
}

void CRender::PPSSAOTemporal(EStereoEye, ERenderTargets dst, ERenderTargets prevOcclusion, ERenderTargets rawOcclusion,
                             ERenderTargets prevDepth, ERenderTargets curDepth, const Matrix& reprojection)
{
    GGFXDriver.DebugMarkerBegin("SSAO temporal");
    CRenderTargetOpenGL& target = m_renderTargets[dst];
    // Both eyes reproject with eye 0's matrices.
    const Matrix& p = m_frameState.m_views[ERV_Camera].m_invProj[0];

    SetRenderTargets(dst, SSAONoTarget, SSAONoTarget, false);
    GGFXDriver.SetViewport(0, 0, target.GetWidth(), target.GetHeight());
    const bool bound = BindSystemShader(GResourceSystem.m_ssaoTemporalShader);
    GGFXDriver.SetDepthStencilState(DSS_3);
    GGFXDriver.SetPSTexture(0, m_renderTargets[prevOcclusion].GetTexture());
    GGFXDriver.SetPSTexture(1, m_renderTargets[rawOcclusion].GetTexture());
    GGFXDriver.SetPSTexture(2, m_renderTargets[prevDepth].GetTexture());
    GGFXDriver.SetPSTexture(3, m_renderTargets[curDepth].GetTexture());

    const float k = SSAOHistoryFactor(VSSAOTemporalFadeSpeed.GetFloat(), GetReadList().m_frameDelta);
    const float inv23 = SSAOReciprocal(p(2, 3));
    const Matrix& m = reprojection;
    const Vec4 c[6] = {
        {-inv23, -p(3, 3) * inv23, -p(2, 3), -p(3, 3)}, {k, 0.0f, 0.0f, 0.0f},
        {m(0, 0), m(1, 0), m(2, 0), m(3, 0)},           {m(0, 1), m(1, 1), m(2, 1), m(3, 1)},
        {m(0, 2), m(1, 2), m(2, 2), m(3, 2)},           {m(0, 3), m(1, 3), m(2, 3), m(3, 3)},
    };
    if (bound)
        DrawFullScreenRect(nullptr, 0, c, 6);
    for (unsigned slot = 0; slot < 4; ++slot)
        GGFXDriver.UnbindPSTexture(slot);
    GGFXDriver.WaitForGraphicsWrites(target);
    DebugDumpBuffer(dst, "SSAOTemporal");
    GGFXDriver.DebugMarkerEnd();
}

void CRender::PPSSAOBlur(ERenderTargets scratch, ERenderTargets dst, ERenderTargets src, EStereoEye)
{
    CRenderTargetOpenGL& source = m_renderTargets[src];
    CRenderTargetOpenGL& between = m_renderTargets[scratch];
    const bool bound = BindSystemShader(GResourceSystem.m_ssaoBlurShaders[0]);
    GGFXDriver.SetDepthStencilState(DSS_3);

    // Horizontal, then vertical; the constant is one texel along the blur.
    SetRenderTargets(scratch, SSAONoTarget, SSAONoTarget, false);
    GGFXDriver.SetViewport(0, 0, source.GetWidth(), source.GetHeight());
    GGFXDriver.SetPSTexture(0, source.GetTexture());
    const Vec4 stepX = {1.0f / static_cast<float>(source.GetWidth()), 0.0f, 0.0f, 0.0f};
    if (bound)
        DrawFullScreenRect(&SSAOTextureRect, 1, &stepX, 1);
    GGFXDriver.UnbindPSTexture(0);
    GGFXDriver.WaitForGraphicsWrites(between);
    DebugDumpBuffer(scratch, "SSAOBlurX");

    SetRenderTargets(dst, SSAONoTarget, SSAONoTarget, false);
    GGFXDriver.SetViewport(0, 0, source.GetWidth(), source.GetHeight());
    GGFXDriver.SetPSTexture(0, between.GetTexture());
    const Vec4 stepY = {0.0f, 1.0f / static_cast<float>(between.GetHeight()), 0.0f, 0.0f};
    if (bound)
        DrawFullScreenRect(&SSAOTextureRect, 1, &stepY, 1);
    GGFXDriver.UnbindPSTexture(0);
    GGFXDriver.WaitForGraphicsWrites(m_renderTargets[dst]);
    DebugDumpBuffer(dst, "SSAOBlurY");
}

void CRender::PPSSAOUpsample(ERenderTargets dst, ERenderTargets fullDepth, ERenderTargets halfDepth, ERenderTargets src,
                             EStereoEye eye)
{
    CRenderTargetOpenGL& target = m_renderTargets[dst];
    CRenderTargetOpenGL& source = m_renderTargets[src];
    const float ws = static_cast<float>(source.GetWidth());
    const float hs = static_cast<float>(source.GetHeight());
    const Matrix& p = m_frameState.m_views[ERV_Camera].m_invProj[eye];

    // The full depth-stencil target is bound for its stencil: only pixels
    // with stencil 1 (of mask 3) are written.
    SetRenderTargets(dst, SSAONoTarget, RT_DepthStencil, false);
    GGFXDriver.SetViewport(0, 0, target.GetWidth(), target.GetHeight());
    GGFXDriver.SetDepthStencilState(DSS_30);
    const bool bound = BindSystemShader(GResourceSystem.m_ssaoUpsampleShader);
    GGFXDriver.SetPSTexture(0, m_renderTargets[fullDepth].GetTexture());
    GGFXDriver.SetPSTexture(1, m_renderTargets[halfDepth].GetTexture());
    GGFXDriver.SetPSTexture(2, source.GetTexture());
    const Vec4 c[2] = {
        {0.5f / ws, 0.5f / hs, -0.5f / ws, 0.5f / hs},
        {-p(2, 3), -p(3, 3), VSSAOUpsampleDiffsSumWeightThreshold.GetFloat(), 0.0f},
    };
    if (bound)
        DrawFullScreenRect(&SSAOTextureRect, 1, c, 2);
    for (unsigned slot = 0; slot < 3; ++slot)
        GGFXDriver.UnbindPSTexture(slot);
    GGFXDriver.WaitForGraphicsWrites(target);
    DebugDumpBuffer(dst, "SSAOUpsample");
}

void CRender::DownsampleDepth()
{
    GGFXDriver.DebugMarkerBegin("Downsample depth");
    const float wo = static_cast<float>(m_frameState.m_outputWidth);
    const float ho = static_cast<float>(m_frameState.m_outputHeight);
    CRenderTargetOpenGL& target = m_renderTargets[RT_DepthStencilHalf];

    SetRenderTargets(SSAONoTarget, SSAONoTarget, RT_DepthStencilHalf, true);
    GGFXDriver.SetViewport(0, 0, m_frameState.m_outputWidth / 2, m_frameState.m_outputHeight / 2);
    GGFXDriver.BeginDepthCopy();
    const bool bound = BindSystemShader(GResourceSystem.m_downsampleShaders[0]);
    // Depth only, and every pixel of the viewport is written.
    GGFXDriver.SetBlendState(BS_NO_COLOR_WRITE);
    GGFXDriver.SetDepthStencilState(DSS_2);
    GGFXDriver.SetRasterizerState(RS_SOLID_CULL_BACK);
    const Vec4 c0 = {0.5f / wo, 0.5f / ho, -0.5f / wo, 0.5f / ho};
    if (bound)
        DrawFullScreenRect(&SSAOTextureRect, 1, &c0, 1);
    GGFXDriver.EndDepthCopy();
    GGFXDriver.ResolveDepthToTexture(target);
    GGFXDriver.WaitForGraphicsWrites(target);
    DebugDumpBuffer(RT_DepthStencilHalf, "DownsampleDepth");
    GGFXDriver.DebugMarkerEnd();
}
