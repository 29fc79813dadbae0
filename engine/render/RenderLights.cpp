// STUB: skeleton
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/Render.h"
#include "engine/render/RenderVars.h"

int CLightFragment::Cmp(const void*, const void*) { return 0; }

void CRender::PrepareLightFragments() {}
void CRender::PreparePointLight(CLightFragment&) {}
void CRender::PrepareSpotLight(CLightFragment&) {}
void CRender::PrepareTubeLight(CLightFragment&) {}
void CRender::PrepareAngleTubeLight(CLightFragment&) {}
void CRender::SetLightSharedState(EStereoEye) {}
void CRender::BatchDrawLights(unsigned&, LightFragmentArray&, unsigned, EStereoEye) {}
void CRender::DLSetPointLight(const CLightFragment&, EStereoEye, Vec4**) {}
void CRender::DLSetSpotlight(const CLightFragment&, EStereoEye, Vec4**) {}
void CRender::DLSetTubeLight(const CLightFragment&, EStereoEye, Vec4**) {}
void CRender::DLSetAngleTubeLight(const CLightFragment&, EStereoEye, Vec4**) {}
void CRender::DLSetClipBox(const CLightFragment&, Vec4**) const {}
void CRender::DrawLightGeometry(const CLightFragment&, EStereoEye, const CLightRenderState&) {}
void CRender::DLDirectionalShadowMap(SCSMState&) {}
void CRender::DLDirectional(bool, bool, const SCSMState&, EStereoEye) {}
void CRender::DrawSpotlightShadowMapFragments(const CLightObject&) {}
void CRender::DrawPointLightCubeShadowMapFragments(const CLightObject&) {}
void CRender::DrawParticleLights(EStereoEye) {}

// Without the sun or the ambient cube nothing else writes the light
// accumulation, so it starts black; the lights themselves are later work.
void CRender::DLighting()
{
    const CFrameState& fs = m_frameState;
    const SSceneRenderParams& p = GetReadList().m_sceneParams;
    if (p.m_sunEnabled == 0 && p.m_ambientCubeEnabled == 0)
    {
        for (unsigned e = fs.m_firstEye; e < fs.m_endEye; ++e)
        {
            SetRenderTargets(static_cast<ERenderTargets>(RT_Lighting + e), RT_None, RT_None, false);
            GGFXDriver.SetViewport(0, 0, fs.m_renderWidth, fs.m_renderHeight);
            GGFXDriver.ClearTargets(1, Vec4(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
        }
    }
    GGFXDriver.UnbindPSTexture(12);
}

