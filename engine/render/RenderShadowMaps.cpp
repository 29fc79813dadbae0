// Local lights' shadow maps: a spot-style map or a 2 x 3 cube atlas in the
// shared shadow map, drawn from the light's casters in sort group 44 right
// before the light itself.
#include "engine/render/Render.h"

void CRender::DrawSpotlightShadowMapFragments(const CLightObject&) {}
void CRender::DrawPointLightCubeShadowMapFragments(const CLightObject&) {}
