// The frame state's three steps: the six views from the render list's
// camera, weapon and mirror blocks with their inverses, the cascade matrices
// from camera view space, and the sphere around the camera that holds the
// near plane.
#include "engine/render/FrameState.h"

#include "engine/console/CVar.h"
#include "engine/render/RenderList.h"
#include "engine/render/RenderVars.h"

#include <cmath>

namespace
{
// The projection with its depth scale moved by bias: decals drawn with it
// win the depth test against the surface they lie on.
Matrix WithDepthBias(const Matrix& projection, float bias)
{
    Matrix biased = projection;
    biased(2, 2) += bias;
    return biased;
}

// A decal view: the base view's projections with the bias, combined with
// the list's view matrix.
void SetDecalView(SRenderView& decals, const SRenderView& base, const Matrix& view, float bias, uint32_t eye)
{
    decals.m_proj[eye] = WithDepthBias(base.m_proj[eye], bias);
    decals.m_viewProj[eye] = view * decals.m_proj[eye];
    decals.m_shaderProj[eye] = WithDepthBias(base.m_shaderProj[eye], bias);
    decals.m_shaderViewProj[eye] = view * decals.m_shaderProj[eye];
}

// Pixel coordinates of a width x height output: the device form has its
// origin at the bottom-left, the shaders' form at the top-left with y down.
void SetScreenView(SRenderView& screen, uint32_t width, uint32_t height, uint32_t eye)
{
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    screen.m_viewProj[eye] = Matrix{{2.0f / w, 0, 0, 0, 0, 2.0f / h, 0, 0, 0, 0, -0.5f, 0, -1, -1, 0.5f, 1}};
    screen.m_proj[eye] = Matrix::Identity();
    screen.m_shaderViewProj[eye] = Matrix{{2.0f / w, 0, 0, 0, 0, -2.0f / h, 0, 0, 0, 0, -1, 0, -1, 1, 0, 1}};
    screen.m_shaderProj[eye] = Matrix::Identity();
}

void SetInverses(SRenderView& view)
{
    Math::MatInverseFull(&view.m_invView, view.m_view);
    for (uint32_t eye = 0; eye < ESM_Count; ++eye)
    {
        Math::MatInverseFull(&view.m_invProj[eye], view.m_proj[eye]);
        Math::MatInverseFull(&view.m_invViewProj[eye], view.m_viewProj[eye]);
    }
}
} // namespace

void CFrameState::UpdateRenderView(const CRenderList& list)
{
    SRenderView& camera = m_views[ERV_Camera];
    SRenderView& weapon = m_views[ERV_Weapon];
    SRenderView& mirror = m_views[ERV_Mirror];
    const float decalBias = VDecalsZBias.GetFloat();
    const float weaponDecalBias = VDecalsZBiasWeapon.GetFloat();
    for (uint32_t eye = 0; eye < ESM_Count; ++eye)
    {
        camera.m_proj[eye] = list.m_cameraProj[eye];
        camera.m_viewProj[eye] = list.m_cameraViewProj[eye];
        camera.m_shaderProj[eye] = list.m_cameraShaderProj[eye];
        camera.m_shaderViewProj[eye] = list.m_cameraShaderViewProj[eye];
        weapon.m_proj[eye] = list.m_weaponProj[eye];
        weapon.m_viewProj[eye] = list.m_weaponViewProj[eye];
        weapon.m_shaderProj[eye] = list.m_weaponShaderProj[eye];
        weapon.m_shaderViewProj[eye] = list.m_weaponShaderViewProj[eye];
        SetDecalView(m_views[ERV_CameraDecals], camera, list.m_view, decalBias, eye);
        SetDecalView(m_views[ERV_WeaponDecals], weapon, list.m_view, weaponDecalBias, eye);
        SetScreenView(m_views[ERV_Screen], m_outputWidth, m_outputHeight, eye);
        mirror.m_proj[eye] = list.m_mirrorProj;
        mirror.m_viewProj[eye] = list.m_mirrorViewProj;
        mirror.m_shaderProj[eye] = list.m_mirrorShaderProj;
        mirror.m_shaderViewProj[eye] = list.m_mirrorShaderViewProj;
    }
    for (uint32_t view = ERV_Camera; view < ERV_Mirror; ++view)
        m_views[view].m_view = list.m_view;
    mirror.m_view = list.m_mirrorView;
    for (SRenderView& view : m_views)
        SetInverses(view);
}

void CFrameState::UpdateCSMMatrices(const CRenderList& list)
{
    // The y flip maps the cascade's clip space straight to its texture space.
    Matrix flipY = Matrix::Identity();
    flipY(1, 1) = -1.0f;
    const Matrix& cameraToWorld = m_views[ERV_Camera].m_invView;
    for (uint32_t cascade = 0; cascade < 3; ++cascade)
        m_cascadeMatrices[cascade] = cameraToWorld * list.m_cascadeMatrices[cascade] * flipY;
}

void CFrameState::UpdateCameraSphereRadius(float nearDistance)
{
    const float aspect = static_cast<float>(m_renderWidth) / static_cast<float>(m_renderHeight);
    for (uint32_t eye = 0; eye < 2; ++eye)
    {
        const float height = 2.0f * nearDistance / m_views[ERV_Camera].m_proj[eye](1, 1);
        const float width = aspect * height;
        m_cameraSphereRadius[eye] = std::sqrt(height * height + width * width + nearDistance * nearDistance);
    }
}
