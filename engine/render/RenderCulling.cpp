// Fragment culling into the sort lists, texture streaming by distance, the
// animated-texture remap and the pending-release list.

#include "engine/render/Render.h"

void CRender::TickCullingAndSteaming() {}
void CRender::UpdateAnimatedTextureRemap() {}
void CRender::TickPendingRes() {}
void CRender::UnstreamAllTextures() {}
