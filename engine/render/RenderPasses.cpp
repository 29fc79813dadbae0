// The passes of later work in their least form.

#include "engine/render/Render.h"

void CRender::ClearFlareFragments() {}
void CRender::CreateFlareFragments() {}
void CRender::PrepareLightFragments() {}
void CRender::PrepareLensFlares() {}
void CRender::GBufferNormalPass(uint32_t, EStereoEye) {}
void CRender::GBufferCompose(uint32_t, EStereoEye) {}
void CRender::DLighting() {}
void CRender::PPSSAO(EStereoEye) {}
void CRender::DrawTranslucents(uint32_t, EStereoEye) {}
void CRender::DrawSunShafts(EStereoEye) {}
void CRender::PostProcess(uint32_t, EStereoEye) {}
void CRender::DrawOverlay(EStereoEye) {}
void CRender::DrawHUD(EStereoEye) {}
void CRender::DrawHUDConsole(EStereoEye) {}
void CRender::ClearSurroundMonitors() {}
void CRender::UpdateRefractionTexture(ESortGroup, EStereoEye, const Box*) {}
void CRender::TranslucentCompose(const Box&, EStereoEye) {}
void CRender::VuriviruVideo(int, ESortGroup, EStereoEye) {}
void CRender::VuriviruText(const CVuriviruTextFragmentGroup&, ESortGroup, EStereoEye) {}
void CRender::VuriviruPrepare(const CVuriviruFragmentGroup&, ESortGroup, EStereoEye, SPPVuriviruParams*) {}
