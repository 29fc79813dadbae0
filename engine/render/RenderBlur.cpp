// The separable screen blur of post-processing: a vertical pass into the
// scratch target and a horizontal one back, over the top-left w x h of the
// target. Blur sizes are pixels of a 1080-line picture, scaled by the render
// height; the shader takes three taps on each side at the offsets given here
// and weighs them with the centre by its own weights.
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/RenderLocal.h"
#include "engine/resource/ResourceSystem.h"

namespace
{
constexpr unsigned BlurSourceSlot = 12;
// The three tap offsets in units of the scaled blur size.
constexpr float BlurTap1 = 1.4652f;
constexpr float BlurTap2 = 0.7916f;
constexpr float BlurTap3 = 0.3661f;
} // namespace

void CRender::PPBlur(ERenderTargets target, ERenderTargets scratch, unsigned w, unsigned h, float size,
                     const char* name, const Rect*)
{
    GGFXDriver.DebugMarkerBegin("Gauss glow blur");
    GGFXDriver.SetBlendState(BS_OPAQUE_RGB);
    GGFXDriver.SetDepthStencilState(DSS_3);
    GGFXDriver.SetRasterizerState(RS_SOLID_CULL_BACK);
    const bool bound = BindSystemShader(GResourceSystem.m_blurShader);
    const float k = static_cast<float>(m_frameState.m_renderHeight) * size / 1080.0f;
    const float o1 = BlurTap1 * k;
    const float o2 = BlurTap2 * k;
    const float o3 = BlurTap3 * k;
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    CRenderTargetOpenGL& into = m_renderTargets[target];
    CRenderTargetOpenGL& between = m_renderTargets[scratch];
    const float wt = static_cast<float>(into.GetWidth());
    const float ht = static_cast<float>(into.GetHeight());
    const float ws = static_cast<float>(between.GetWidth());
    const float hs = static_cast<float>(between.GetHeight());

    // Vertical: target into scratch. The first constant is the largest
    // texture coordinate to sample, so no tap reads outside the rectangle.
    SetRenderTargets(scratch, RT_None, RT_None, false);
    GGFXDriver.SetViewport(0, 0, w, h);
    GGFXDriver.SetPSTexture(BlurSourceSlot, into.GetTexture());
    const Vec4 rectV(0.0f, 0.0f, fw / wt, fh / ht);
    const Vec4 constsV[3] = {
        {(fw - 0.5f) / wt, (fh - 0.5f) / ht, 0.0f, 0.0f},
        {0.0f, o1 / ht, 0.0f, o2 / ht},
        {0.0f, o3 / ht, 0.0f, 0.0f},
    };
    if (bound)
        DrawFullScreenRect(&rectV, 1, constsV, 3);
    GGFXDriver.WaitForGraphicsWrites(between);

    // Horizontal: scratch back into target.
    SetRenderTargets(target, RT_None, RT_None, false);
    GGFXDriver.SetViewport(0, 0, w, h);
    GGFXDriver.SetPSTexture(BlurSourceSlot, between.GetTexture());
    const Vec4 rectH(0.0f, 0.0f, fw / ws, fh / hs);
    const Vec4 constsH[3] = {
        {(fw - 0.5f) / ws, (fh - 0.5f) / hs, 0.0f, 0.0f},
        {o1 / wt, 0.0f, o2 / wt, 0.0f},
        {o3 / wt, 0.0f, 0.0f, 0.0f},
    };
    if (bound)
        DrawFullScreenRect(&rectH, 1, constsH, 3);
    GGFXDriver.UnbindPSTexture(BlurSourceSlot);
    GGFXDriver.UnbindPSTexture(0);
    DebugDumpBuffer(target, name);
    GGFXDriver.DebugMarkerEnd();
}
