// The global constant buffer (slot 0) and the blink states that feed it.

#include "engine/render/Render.h"

void CRender::SetGlobalCB(EStereoEye, ERenderView) {}
void CRender::UpdateGlobalCBCamera(ERenderView, EStereoMatrix) {}
void CRender::UpdateGlobalCBFogMood(EStereoEye) {}
void CRender::UpdateGlobalCBForwardLighting() {}
void CRender::UpdateGlobalCBPosDecoding(ERenderView, EStereoEye, unsigned) {}
void CRender::UpdateGlobalCBBlink(EStereoEye) {}
void CRender::UploadGlobalCB() {}
void CRender::UpdateBlinkState(SBlinkState&, float, float, float, int) {}
