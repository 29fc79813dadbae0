// SKELETON: the video, level-shot and setting messages are being written.
#include "engine/render/Render.h"

void CRender::CmdRenderCVarChanged() {}
void CRender::CmdSetVideoOutGamma(float) {}
void CRender::ProcessPreDrawMessage(EPreDrawCmd, CPipe&) {}
