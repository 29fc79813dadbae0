// SKELETON: the frame state is being written.
#include "engine/render/FrameState.h"

void CFrameState::UpdateRenderView(const CRenderList&) {}
void CFrameState::UpdateCSMMatrices(const CRenderList&) {}
void CFrameState::UpdateCameraSphereRadius(float) {}
