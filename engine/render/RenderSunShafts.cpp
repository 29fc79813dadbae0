// Sun shafts: streaks of light from the sun's place on screen, drawn after
// the translucents at half the render size into RT_Lighting, which tone
// mapping adds to the picture when the frame's sun-shafts-drawn flag is set.
// Three screen passes: a mask of the bright scene under the sun's disc into
// RT_Temp13, a blur of it (RT_Temp23 between), and the radial accumulation
// towards the sun into RT_Lighting.
//
// The sun is a point 3000 units from the camera along the shaft direction.
// Nothing is drawn, and the flag is cleared, when that point is behind the
// camera, when its screen position cannot be represented (a point in the
// camera plane), or when it has faded out away from the screen centre.
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/RenderLocal.h"
#include "engine/resource/ResourceSystem.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float SunDistance = 3000.0f;
constexpr float FadeRangeMin = 0.001f;
constexpr float FadeMin = 0.001f;
constexpr float MaskBlurSize = 3.0f;
constexpr unsigned SourceSlot = 0;
constexpr unsigned SunTextureSlot = 1;
} // namespace

void CRender::DrawSunShafts(EStereoEye eye)
{
    CFrameState& fs = m_frameState;
    const SSceneRenderParams& params = GetReadList().m_sceneParams;
    fs.m_sunShaftsDrawn = params.m_sunShaftEnabled;
    if (!fs.m_sunShaftsDrawn)
        return;
    GGFXDriver.SetBlendState(BS_OPAQUE);
    GGFXDriver.SetDepthStencilState(DSS_3);

    const SRenderView& camera = fs.m_views[ERV_Camera];
    const Vec3 cameraPos(camera.m_invView(3, 0), camera.m_invView(3, 1), camera.m_invView(3, 2));
    const Vec3 sun = cameraPos + params.m_sunShaftDirection * SunDistance;
    const Vec4 clip = camera.m_viewProj[eye].Transform(Vec4(sun, 1.0f));
    // Behind the camera (or no position at all): nothing to draw.
    if (!(clip.w > 0.0f))
    {
        fs.m_sunShaftsDrawn = 0;
        return;
    }
    const Vec2 n(clip.x / clip.w, clip.y / clip.w);
    // A sun almost in the camera plane projects beyond any float; its
    // position would turn every constant below into inf or NaN.
    if (!std::isfinite(n.x) || !std::isfinite(n.y))
    {
        fs.m_sunShaftsDrawn = 0;
        return;
    }
    const float r = std::sqrt(n.x * n.x + n.y * n.y);

    float fade = 1.0f;
    const float d = params.m_sunShaftFadeEnd - params.m_sunShaftFadeStart;
    if (std::fabs(d) > FadeRangeMin)
    {
        fade = 1.0f - std::clamp((r - params.m_sunShaftFadeStart) / d, 0.0f, 1.0f);
        // Faded out, or no fade at all from an unbounded ramp (NaN).
        if (!(fade >= FadeMin))
        {
            fs.m_sunShaftsDrawn = 0;
            return;
        }
    }

    const unsigned hw = (fs.m_renderWidth + 1) / 2;
    const unsigned hh = (fs.m_renderHeight + 1) / 2;
    const float fhw = static_cast<float>(hw);
    const float fhh = static_cast<float>(hh);
    const float sx = n.x * 0.5f + 0.5f;
    const float sy = 0.5f - n.y * 0.5f;
    const Vec2 maskPos(fhw / static_cast<float>(fs.m_outputWidth) * sx,
                       fhh / static_cast<float>(fs.m_outputHeight) * sy);
    const CRenderTargetOpenGL& mask = m_renderTargets[RT_Temp13];
    const Vec2 accumulationPos(fhw / static_cast<float>(mask.GetWidth()) * std::clamp(sx, 0.0f, 1.0f),
                               fhh / static_cast<float>(mask.GetHeight()) * std::clamp(sy, 0.0f, 1.0f));

    GGFXDriver.DebugMarkerBegin("Sun shafts");
    SunShaftCreateMask(RT_Temp13, hw, hh, maskPos);
    PPBlur(RT_Temp13, RT_Temp23, hw, hh, MaskBlurSize, "SunShaftsBlur", nullptr);
    SunShaftPrepare(RT_Temp13, RT_Lighting, hw, hh, accumulationPos, fade);
    GGFXDriver.DebugMarkerEnd();
}

void CRender::SunShaftCreateMask(ERenderTargets target, unsigned w, unsigned h, const Vec2& sunPos)
{
    const CFrameState& fs = m_frameState;
    const SSceneRenderParams& params = GetReadList().m_sceneParams;
    SetRenderTargets(target, RT_None, RT_None, false);
    GGFXDriver.SetViewport(0, 0, w, h);
    const bool bound = BindSystemShader(GResourceSystem.m_sunShaftMaskShaders[0]);
    GGFXDriver.SetPSTexture(SourceSlot, m_renderTargets[RT_Compose].GetTexture());
    const uint16_t sunTexture = params.m_sunShaftSunTextureId;
    if (sunTexture < m_textures.Count() && m_textures[sunTexture].m_view)
        GGFXDriver.SetPSTexture(SunTextureSlot, m_textures[sunTexture].m_view);
    else
        GGFXDriver.UnbindPSTexture(SunTextureSlot);

    // The second rectangle puts the centre of the sun texture on the sun,
    // one texture over 1 / size of the screen's width (square on screen).
    const float ow = static_cast<float>(fs.m_outputWidth);
    const float oh = static_cast<float>(fs.m_outputHeight);
    const float s = params.m_sunShaftSunSize;
    const float s2 = s * oh / ow;
    const float a = (2.0f * sunPos.x - 0.5f) * s;
    const float b = (2.0f * sunPos.y - 0.5f) * s2;
    const Vec4 rects[2] = {
        {0.0f, 0.0f, static_cast<float>(fs.m_renderWidth) / ow, static_cast<float>(fs.m_renderHeight) / oh},
        {0.5f - 0.5f * s - a, 0.5f - 0.5f * s2 - b, 0.5f + 0.5f * s - a, 0.5f + 0.5f * s2 - b},
    };
    if (bound)
        DrawFullScreenRect(rects, 2, nullptr, 0);
    GGFXDriver.UnbindPSTexture(SourceSlot);
    DebugDumpBuffer(target, "SunShaftCreateMask");
}

void CRender::SunShaftPrepare(ERenderTargets source, ERenderTargets target, unsigned w, unsigned h, const Vec2& sunPos,
                              float fade)
{
    const SSceneRenderParams& params = GetReadList().m_sceneParams;
    SetRenderTargets(target, RT_None, RT_None, false);
    GGFXDriver.SetViewport(0, 0, w, h);
    GGFXDriver.ClearTargets(1, Vec4(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    const bool bound = BindSystemShader(GResourceSystem.m_sunShaftCreateShader);
    const CRenderTargetOpenGL& from = m_renderTargets[source];
    GGFXDriver.SetPSTexture(SourceSlot, from.GetTexture());

    const float u = static_cast<float>(w) / static_cast<float>(from.GetWidth());
    const float v = static_cast<float>(h) / static_cast<float>(from.GetHeight());
    const Vec4 rect(0.0f, 0.0f, u, v);
    const Vec4 consts[3] = {
        {sunPos.x, sunPos.y, params.m_sunShaftDecay, 0.0f},
        params.m_sunShaftColor * fade,
        {u, v, 0.0f, 0.0f},
    };
    if (bound)
        DrawFullScreenRect(&rect, 1, consts, 3);
    GGFXDriver.UnbindPSTexture(SourceSlot);
    DebugDumpBuffer(target, "SunShaftPrepare");
}

// The sun billboard's parameters travel in the render list, but no pass
// draws it.
void CRender::DrawSunBillboard(EStereoEye) {}
