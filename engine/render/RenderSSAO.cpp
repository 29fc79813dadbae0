// SSAO: screen-space ambient occlusion at half size from the normal pass's
// depth and normals, upsampled into RT_SSAOResult for the compose pass; and
// the half-size depth copy of the translucents.
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/Render.h"

void CRender::PPSSAO(EStereoEye)
{
    GGFXDriver.DebugMarkerBegin("SSAO");
    GGFXDriver.DebugMarkerEnd();
}

void CRender::PPSSAODepthDownsample(ERenderTargets, ERenderTargets, EStereoEye) {}
void CRender::PPSSAOCalculation(ERenderTargets, ERenderTargets, EStereoEye) {}
void CRender::PPSSAOTemporal(EStereoEye, ERenderTargets, ERenderTargets, ERenderTargets, ERenderTargets, ERenderTargets,
                             const Matrix&)
{
}
void CRender::PPSSAOBlur(ERenderTargets, ERenderTargets, ERenderTargets, EStereoEye) {}
void CRender::PPSSAOUpsample(ERenderTargets, ERenderTargets, ERenderTargets, ERenderTargets, EStereoEye) {}
void CRender::DownsampleDepth() {}
