// The camera and mirror views: the passes in order with their targets.

#include "engine/render/Render.h"

void CRender::RenderCameraView(uint32_t) {}
void CRender::RenderMirrorView() {}
void CRender::SetRenderTargets(ERenderTargets, ERenderTargets, ERenderTargets, bool) {}
void CRender::SetRenderTargets(CRenderTargetOpenGL*, CRenderTargetOpenGL*, CRenderTargetOpenGL*, bool) {}
void CRender::SetDepthReadTexture(unsigned, EStereoEye) {}
void CRender::SetOffscreenDepthReadTexture(unsigned, EStereoEye) {}
void CRender::IssueOcclusionQueries(EStereoEye) {}
