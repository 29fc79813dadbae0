// The scene parameters: setters, the per-frame tick and the render copy.
#include "engine/render/SceneParams.h"

#include "engine/resource/MaterialBuffers.h"

CSceneParams GSceneParams;

CSceneParams::CSceneParams() = default;
CSceneParams::~CSceneParams() = default;

void CSceneParams::Shutdown() {}
void CSceneParams::Tick() {}
void CSceneParams::TickWind() {}
void CSceneParams::BlendParams() {}
void CSceneParams::GatherRenderList(bool) const { GMaterialBufferManager.Upload(false); }
void CSceneParams::ResetGameplayParams() {}

void CSceneParams::ParamsSetOverlay(const CSceneParamBlock& block)
{
    m_overlayBlock = block;
    m_overlayTime = 0.0f;
    m_overlayState = 1;
}

void CSceneParams::ParamsUnsetOverlay()
{
    m_overlayTime = 0.0f;
    m_overlayState = 2;
}

void CSceneParams::SetSunProperties(float, float, float, const Vec4&, const char*, float) {}
void CSceneParams::SetSunLightSubtype(int, float, const Vec4&) {}
void CSceneParams::SetSunProjectorTexture(const char*) {}
void CSceneParams::SetAmbientCube(const char*) {}
void CSceneParams::SetSunShaftSunTexture(const char*) {}
void CSceneParams::SetSunShaftBillboardTexture(const char*) {}
void CSceneParams::SetColorGradingLUT(const char*) {}
void CSceneParams::SetAmbientColor(const Vec4&) {}
void CSceneParams::SetParticleAmbientColor(const Vec4&) {}
void CSceneParams::SetSunShaftPitchYaw(float, float) {}
void CSceneParams::SetDOF(bool, float, float, float, float, float) {}
int CSceneParams::AddGameplayDOF(int, const String&, float, float, float, float, float) { return -1; }
bool CSceneParams::UpdateGameplayDOF(int, float, float, float, float, float) { return false; }
bool CSceneParams::RemoveGameplayDOF(int) { return false; }
void CSceneParams::SetSSAOParams(float, float, float, float) {}
void CSceneParams::SetAdaptationParams(float, float, float, float) {}
void CSceneParams::SetMoodColorParams(float, float, float, float) {}
void CSceneParams::SetFogProperties(const Vec4&, float, float, float) {}
void CSceneParams::SetFogHeightProperties(const Vec4&, float, float, const Vec4&, float, float, float) {}
void CSceneParams::SetMoodColor(float, Vec4&, Vec4&) {}
void CSceneParams::SetVignetteProperties(bool, float, float) {}
void CSceneParams::SetNoiseProperties(bool, float, float) {}
void CSceneParams::SetLensFlareParams(const char*, float) {}
void CSceneParams::SetBlinkColor2(bool, const Vec3&) {}
Vec3 CSceneParams::DirectionFromPitchYaw(float, float) { return {0.0f, 0.0f, 1.0f}; }
