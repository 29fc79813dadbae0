// The post-processing chain: the composed scene in RT_Compose becomes the
// picture on the back buffer.

#include "engine/console/CVar.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/Render.h"
#include "engine/render/RenderVars.h"

namespace
{
constexpr uint32_t FlagPostProcessOverlay = 8;
} // namespace

// Until the chain is whole: the composed scene is copied to the bound back
// buffer, then the post-process overlay, the outlines and the lens flares.
void CRender::PostProcess(uint32_t flags, EStereoEye eye)
{
    const CFrameState& fs = m_frameState;
    GGFXDriver.DebugMarkerBegin("Post processing");
    GGFXDriver.SetBlendState(BS_OPAQUE);
    GGFXDriver.SetRasterizerState(RS_SOLID_CULL_BACK);
    GGFXDriver.SetDepthStencilState(DSS_3);
    const Rect render{0, 0, static_cast<int32_t>(fs.m_renderWidth), static_cast<int32_t>(fs.m_renderHeight)};
    Blit(RT_BackBuffer, RT_Compose, render, false, BS_OPAQUE, "PostProcess");
    const bool overlay = (flags & FlagPostProcessOverlay) != 0;
    if (VDrawOverlay.GetInt() != 0 && overlay)
    {
        SetGlobalCB(eye, ERV_Camera);
        DrawSortList(SG_PostProcessOverlay, 0, m_sortLists[SG_PostProcessOverlay].Count(), eye, AllCullBits);
    }
    if (VDrawOutlines.GetInt() != 0 && overlay && m_sortLists[SG_Outlines].Count() != 0)
        DrawOutlines(eye, RT_BackBuffer);
    if (VDrawLensFlares.GetInt() != 0)
        DrawLensFlares();
    GGFXDriver.DebugMarkerEnd();
}

void CRender::PPGlowSource(ERenderTargets, unsigned, unsigned, bool) {}
void CRender::DownsampleColor(ERenderTargets, ERenderTargets, const char*) {}
void CRender::PPToneMapping(bool, ERenderTargets, ERenderTargets, ERenderTargets, ERenderTargets, ERenderTargets,
                            unsigned, unsigned, EStereoEye, bool)
{
}
void CRender::PPDOF(ERenderTargets, ERenderTargets) {}
