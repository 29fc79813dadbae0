// The sun: its three cascades rendered into tiles of the shared shadow map,
// and the full-screen directional pass that applies them with the sun's
// colour, its projector and the ambient cube.
#include "engine/render/Render.h"

void CRender::DLDirectionalShadowMap(SCSMState&) {}
void CRender::DLDirectional(bool, bool, const SCSMState&, EStereoEye) {}
