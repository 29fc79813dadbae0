// Particle lights: the gather of lit particles into screen-facing quads and
// their one additive draw.
#include "engine/render/ParticleLightManager.h"

#include "engine/render/Render.h"

CParticleLightManager GParticleLightManager;

void CParticleLightManager::Init() {}
void CParticleLightManager::Shutdown() {}
void CParticleLightManager::GatherLightsMT(Particle*, unsigned, unsigned, float, float, float, const Matrix*) {}

void CRender::DrawParticleLights(EStereoEye) {}
