// The later screen passes of post-processing, each reading the previous
// pass's result: FXAA, chromatic aberration, radial blur, the blur of the
// whole back buffer behind menus, and the debug view of a target.
//
// Every pass binds its destination alone, without depth, draws one screen
// rectangle and unbinds the texture slots it bound. Strengths given in
// pixels are pixels of a 1080-line picture, scaled by the render height.
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/RenderLocal.h"
#include "engine/resource/ResourceSystem.h"

namespace
{
constexpr unsigned PostPassSourceSlot = 12;
constexpr unsigned PostPassScreenSlot = 0;
constexpr float PostPassReferenceLines = 1080.0f;
// The screen blur's two passes over the half-size copy, as multiples of
// its amount: a wide one, then a narrow one that smooths its steps.
constexpr float ScreenBlurWide = 9.0f;
constexpr float ScreenBlurNarrow = 3.0f;

const Vec4 PostPassScreenRect = {-1.0f, -1.0f, 1.0f, 1.0f};
const Vec4 PostPassTextureRect = {0.0f, 0.0f, 1.0f, 1.0f};

void SetPostPassStates(EBlendState blend)
{
    GGFXDriver.SetBlendState(blend);
    GGFXDriver.SetDepthStencilState(DSS_3);
    GGFXDriver.SetRasterizerState(RS_SOLID_CULL_BACK);
}
} // namespace

void CRender::PPChromaticAberration(ERenderTargets src, ERenderTargets dst, float strength)
{
    GGFXDriver.DebugMarkerBegin("Chromatic aberration");
    const CFrameState& fs = m_frameState;
    const float wr = static_cast<float>(fs.m_renderWidth);
    const float hr = static_cast<float>(fs.m_renderHeight);
    const CRenderTargetOpenGL& from = m_renderTargets[src];
    const float ws = static_cast<float>(from.GetWidth());
    const float hs = static_cast<float>(from.GetHeight());
    SetRenderTargets(dst, RT_None, RT_None, false);
    GGFXDriver.SetViewport(0, 0, fs.m_renderWidth, fs.m_renderHeight);
    if (BindSystemShader(GResourceSystem.m_chromaticAberrationShader))
    {
        GGFXDriver.SetPSTexture(PostPassSourceSlot, from.GetTexture());
        // The shift of red and blue at the screen's edge, in texels of the
        // source; the sign of the strength picks which one moves outwards.
        const float k = hr / PostPassReferenceLines * strength;
        const Vec4 rect(0.0f, 0.0f, wr / ws, hr / hs);
        const Vec4 shift(k / ws, k / hs, 0.0f, 0.0f);
        DrawFullScreenRect(&rect, 1, &shift, 1);
        GGFXDriver.UnbindPSTexture(PostPassSourceSlot);
    }
    GGFXDriver.DebugMarkerEnd();
}

void CRender::PPRadialBlur(ERenderTargets dst, ERenderTargets src, unsigned w, unsigned h,
                           const CRadialBlurParams& params, float scale)
{
    GGFXDriver.DebugMarkerBegin("Radial blur");
    const CRenderTargetOpenGL& from = m_renderTargets[src];
    const float ws = static_cast<float>(from.GetWidth());
    const float hs = static_cast<float>(from.GetHeight());
    SetRenderTargets(dst, RT_None, RT_None, false);
    GGFXDriver.SetViewport(0, 0, w, h);
    SetPostPassStates(BS_OPAQUE_RGB);
    if (BindSystemShader(GResourceSystem.m_radialBlurShader))
    {
        GGFXDriver.SetPSTexture(PostPassSourceSlot, from.GetTexture());
        // The second rectangle maps every pixel to its offset from the blur
        // centre (in screen units, times 2 s): the step between samples.
        const float s = params.m_strength * scale;
        const float cx = 1.0f - 2.0f * params.m_position.x;
        const float cy = 1.0f - 2.0f * params.m_position.y;
        const Vec4 rects[2] = {
            {0.0f, 0.0f, static_cast<float>(w) / ws, static_cast<float>(h) / hs},
            {(cx - 1.0f) * s, (cy - 1.0f) * s, (cx + 1.0f) * s, (cy + 1.0f) * s},
        };
        const Vec4 alpha(params.m_alpha, 0.0f, 0.0f, 0.0f);
        DrawFullScreenRect(rects, 2, &alpha, 1);
        GGFXDriver.UnbindPSTexture(PostPassSourceSlot);
    }
    GGFXDriver.DebugMarkerEnd();
}

void CRender::PPScreenBlur(float amount)
{
    GGFXDriver.DebugMarkerBegin("Screen blur");
    // The whole targets as they were made, not the render size: the back
    // buffer is blurred edge to edge.
    const unsigned w = m_outputWidth;
    const unsigned h = m_outputHeight;
    const Rect full = {0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h)};
    const Rect half = {0, 0, static_cast<int32_t>(w / 2), static_cast<int32_t>(h / 2)};
    StretchBlit(RT_Temp13, half, RT_BackBuffer, full, true, BS_OPAQUE, "ScreenBlurBegin");
    PPBlur(RT_Temp13, RT_Compose, w / 2, h / 2, ScreenBlurWide * amount, "ScreenBlur1", nullptr);
    PPBlur(RT_Temp13, RT_Compose, w / 2, h / 2, ScreenBlurNarrow * amount, "ScreenBlur2", nullptr);
    StretchBlit(RT_BackBuffer, full, RT_Temp13, half, true, BS_OPAQUE, "ScreenBlurEnd");
    GGFXDriver.DebugMarkerEnd();
}

void CRender::FXAA(ERenderTargets src, ERenderTargets dst)
{
    GGFXDriver.DebugMarkerBegin("FXAA");
    const CFrameState& fs = m_frameState;
    SetRenderTargets(dst, RT_None, RT_None, false);
    GGFXDriver.SetViewport(0, 0, fs.m_renderWidth, fs.m_renderHeight);
    SetPostPassStates(BS_OPAQUE);
    if (BindSystemShader(GResourceSystem.m_fxaaShader))
    {
        GGFXDriver.SetPSTexture(PostPassScreenSlot, m_renderTargets[src].GetTexture());
        const Vec4 texel(1.0f / static_cast<float>(fs.m_renderWidth), 1.0f / static_cast<float>(fs.m_renderHeight),
                         0.0f, 0.0f);
        DrawScreenRect(PostPassScreenRect, &PostPassTextureRect, 1, &texel, 1);
        GGFXDriver.UnbindPSTexture(PostPassScreenSlot);
    }
    GGFXDriver.DebugMarkerEnd();
}

void CRender::DebugView(ERenderTargets src, EDebugViewShader shader)
{
    GGFXDriver.DebugMarkerBegin("DebugView");
    const CRenderTargetOpenGL& from = m_renderTargets[src];
    SetRenderTargets(RT_BackBuffer, RT_None, RT_None, false);
    GGFXDriver.SetViewport(0, 0, from.GetWidth(), from.GetHeight());
    SetPostPassStates(BS_OPAQUE);
    if (BindSystemShader(GResourceSystem.m_debugViewShaders[shader == DVS_Alpha ? 1 : 0]))
    {
        GGFXDriver.SetPSTexture(PostPassScreenSlot, from.GetTexture());
        DrawScreenRect(PostPassScreenRect, &PostPassTextureRect, 1, nullptr, 0);
        GGFXDriver.UnbindPSTexture(PostPassScreenSlot);
    }
    GGFXDriver.DebugMarkerEnd();
}
