// SKELETON: the render targets and common resources are being written.
#include "engine/render/Render.h"

void CRender::InitRenderTargets() {}
void CRender::DestroyRenderTargets() {}
void CRender::InitCommonResources() {}
void CRender::DestroyCommonResources() {}
