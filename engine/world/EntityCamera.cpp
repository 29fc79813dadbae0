// The camera's matrices, distance multipliers, mirror, skybox and fade.
#include "engine/world/EntityCamera.h"

#include "engine/animation/AnimatedSkeleton.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/render/RenderVars.h"
#include "engine/render/SortGroups.h"
#include "engine/visibility/LineRender.h"
#include "engine/visibility/SectorManager.h"
#include "engine/world/TransformManager.h"
#include "engine/world/World.h"
#include "engine/world/WorldManagers.h"
#include "engine/world/WorldVars.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
constexpr float DegToRad = 3.14159265358979f / 180.0f;

// While this holds, GetEffectiveFOVInRadians answers the menu field of view for both camera modes.
bool MenusOverWorld() { return WorldMenuManager().DrawLevel() != 0; }

// The render list's stereo slots (centre, left, right) from the camera's
// variants (left, right, centre).
constexpr CEntityCamera::EVariant VariantOfSlot[CRenderList::StereoMatrixCount] = {
    CEntityCamera::VARIANT_CENTRE, CEntityCamera::VARIANT_LEFT, CEntityCamera::VARIANT_RIGHT};
} // namespace

CEntityCamera::CEntityCamera()
    : CEntity(TYPE_CAMERA)
{
    // Identity stands in until the first TransformUpdateCamera fills the sets.
    for (auto& set : m_matrices)
        for (auto& array : set)
            for (Matrix& matrix : array)
                matrix = Matrix::Identity();
    // The order matters: the distance multipliers are computed from the world field of view that
    // UpdateFOV sets.
    UpdateFOV();
    UpdateDistanceVisMult();
}

void CEntityCamera::Attach(CWorld* world)
{
    CEntity::Attach(world);
    // This second transform is requested without an entity. The camera holds its id itself and
    // must give it back in Detach.
    m_skyboxTransformId = GTransformManager->GetTransformId(nullptr);
}

void CEntityCamera::Detach(CWorld* world)
{
    if (m_skyboxTransformId != CTransformManager::InvalidId)
    {
        // Whatever hangs below the skybox goes back to the top first.
        int child = GTransformManager->GetFirstChild(m_skyboxTransformId);
        while (child != CTransformManager::InvalidId)
        {
            // The next sibling is read first, because reparenting moves the child into another
            // sibling list.
            const int next = GTransformManager->GetNextSibling(child);
            GTransformManager->SetParent(child, CTransformManager::InvalidId);
            child = next;
        }
        GTransformManager->SetParent(m_skyboxTransformId, CTransformManager::InvalidId);
        GTransformManager->FreeTransformId(m_skyboxTransformId);
    }
    // With the id reset, a second Detach skips the release, TransformUpdateCamera skips the
    // skybox, and ParentSkybox puts entities at the top level.
    m_skyboxTransformId = CTransformManager::InvalidId;
    CEntity::Detach(world);
}

// --- Fields of view ---

void CEntityCamera::UpdateFOV()
{
    // While the field of view is animated, the world values are left as they are, and only the
    // weapon's are recomputed below.
    if (!m_animatedFov)
    {
        m_baseFov[CAMERA_MODE_WORLD] = VFov.GetFloat() * DegToRad;
        m_fov[CAMERA_MODE_WORLD] = m_baseFov[CAMERA_MODE_WORLD] * m_fovMultiplier;
    }
    // The blend reads the world value, multiplier included, so it must follow the block above. A
    // weapon angle of 60 degrees, a world angle of 80 and a blend of 0.25 give 65. Effective and
    // base weapon values are the same.
    const float weapon = VWeaponFov.GetFloat() * DegToRad;
    float blended = weapon;
    if (m_weaponFovBlend != 0.0f)
        blended = weapon + m_weaponFovBlend * (m_fov[CAMERA_MODE_WORLD] - weapon);
    m_fov[CAMERA_MODE_WEAPON] = m_baseFov[CAMERA_MODE_WEAPON] = blended;
}

void CEntityCamera::SetFOVMult(float multiplier)
{
    m_fovMultiplier = multiplier;
    UpdateFOV();
}

// Turning animation off recomputes the world field of view from the variable at once, dropping the
// animated value.
void CEntityCamera::SetAnimatedFOV(bool animated)
{
    m_animatedFov = animated;
    UpdateFOV();
}

float CEntityCamera::GetEffectiveFOVInRadians(ECameraMode mode, bool base) const
{
    // Under a menu the base and effective angles are equal, so zoom and weapon blending have no
    // effect on the projections.
    if (MenusOverWorld())
        return VMenuFov.GetFloat() * DegToRad;
    return base ? m_baseFov[mode] : m_fov[mode];
}

void CEntityCamera::UpdateDistanceVisMult()
{
    const float fov = m_fov[CAMERA_MODE_WORLD] / DegToRad;
    // The entries must follow the order of EVisibilityMult, since the loop stores them by index.
    // The constant at EVM_FixedAngle is so small that its multiplier comes to about 573,000 at 65
    // degrees.
    const float angles[VIS_MULT_COUNT] = {VDissolveAngle.GetFloat(),
                                          VDissolveAngleShadow.GetFloat(),
                                          VDissolveAngleLight.GetFloat(),
                                          VDissolveAngleDecals.GetFloat(),
                                          0.0001f,
                                          VDissolveAngleMirror.GetFloat()};
    for (uint32_t k = 0; k < VIS_MULT_COUNT; ++k)
        m_distanceVisMult[k] = 0.5f / std::tan(angles[k] * DegToRad * 0.5f * fov / 65.0f);
}

// --- Per-frame update ---

Matrix CEntityCamera::Projection(float fov, float eye, bool flipped) const
{
    // Before the renderer has a target the aspect is square.
    const float k = m_width > 0.0f && m_height > 0.0f ? m_height / m_width : 1.0f;
    const float n = m_nearZ, f = m_farZ;
    // The angle is vertical: y takes the full scale and x is reduced by height over width, 0.5625
    // at 1920 by 1080.
    const float scale = 1.0f / std::tan(fov * 0.5f);
    const float d = m_stereoSeparation, c = m_stereoConvergence;
    Matrix p = Matrix::Identity();
    p.SetRow(0, Vec4(k * scale, 0.0f, 0.0f, 0.0f));
    if (!flipped)
    {
        p.SetRow(1, Vec4(0.0f, scale, 0.0f, 0.0f));
        // The camera looks down negative z, and depth runs from 0 at the near plane to 1 at the
        // far plane. The eye terms shift x after the divide by eye * d * (1 - c / depth), which is
        // zero at the convergence distance and for the centre eye.
        p.SetRow(2, Vec4(-d * eye, 0.0f, f / (n - f), -1.0f));
        p.SetRow(3, Vec4(-c * d * eye, 0.0f, n * f / (n - f), 0.0f));
    }
    else
    {
        p.SetRow(1, Vec4(0.0f, -scale, 0.0f, 0.0f));
        // This form negates y and maps depth to -1 at the near plane and 1 at the far plane, so
        // its matrices can't be mixed with the unflipped ones.
        p.SetRow(2, Vec4(-d * eye, 0.0f, -(n + f) / (f - n), -1.0f));
        p.SetRow(3, Vec4(-c * d * eye, 0.0f, -2.0f * f * n / (f - n), 0.0f));
    }
    return p;
}

void CEntityCamera::TransformUpdateCamera()
{
    // A detached camera keeps its last view and position but still rebuilds its projections from
    // the current size and variables.
    const bool placed = m_transformId != CTransformManager::InvalidId;
    // Brings the camera's own transform up to date before its inverse matrix is read below.
    if (placed)
        GTransformManager->UpdateResursive(m_transformId);
    m_width = static_cast<float>(GRender.m_renderWidth);
    m_height = static_cast<float>(GRender.m_renderHeight);
    m_nearZ = VNearZ.GetFloat();
    m_farZ = VFarZ.GetFloat();
    if (placed)
        m_view = GTransformManager->GetInverseWorldMatrix(m_transformId);

    m_stereoConvergence = VStereoConvergence.GetFloat();
    m_stereoOn = VStereoEnable.GetInt() != 0 && std::fabs(m_stereoConvergence) > FLT_MIN;
    // Zero separation removes the eye terms from Projection, so without stereo the left and right
    // projections match each other.
    m_stereoSeparation = m_stereoOn ? VStereoEyeSeparation.GetFloat() * VStereoSeparation.GetFloat() : 0.0f;

    // Indexed by EVariant: left, right, centre.
    static constexpr float EyeSigns[VARIANT_COUNT] = {-1.0f, 1.0f, 0.0f};
    for (uint32_t set = 0; set < CAMERA_MODE_COUNT; ++set)
    {
        const float a = GetEffectiveFOVInRadians(ECameraMode(set), false);
        const float b = GetEffectiveFOVInRadians(ECameraMode(set), true);
        for (uint32_t v = 0; v < VARIANT_COUNT; ++v)
        {
            Matrix* arrays[MATRIX_ARRAY_COUNT];
            for (uint32_t i = 0; i < MATRIX_ARRAY_COUNT; ++i)
                arrays[i] = &m_matrices[set][i][v];
            const float eye = EyeSigns[v];
            *arrays[MATRIX_PROJ] = Projection(a, eye, false);
            // This inverse belongs to the base field of view, without the multiplier. The inverse
            // of the projection in use is MATRIX_INV_PROJ.
            Math::MatInverseFull(arrays[MATRIX_INV_BASE_PROJ], Projection(b, eye, false));
            *arrays[MATRIX_FLIPPED_PROJ] = Projection(v == VARIANT_CENTRE ? b : a, eye, true);
            *arrays[MATRIX_VIEW_PROJ] = m_view * *arrays[MATRIX_PROJ];
            *arrays[MATRIX_FLIPPED_VIEW_PROJ] = m_view * *arrays[MATRIX_FLIPPED_PROJ];
            // The inverses come last because they read the projection and view-projection written
            // just above.
            Math::MatInverseFull(arrays[MATRIX_INV_PROJ], *arrays[MATRIX_PROJ]);
            Math::MatInverseFull(arrays[MATRIX_INV_VIEW_PROJ], *arrays[MATRIX_VIEW_PROJ]);
        }
    }

    if (placed)
        m_position = GTransformManager->GetWorldMatrix(m_transformId).GetTranslation();
    GSectorManager.UpdateCameraPosition(m_position);
    for (CAnimAnimatedSkeleton* skeleton : m_fovCorrectionSkeletons)
        skeleton->UpdateAttachments();

    if (m_skyboxTransformId != CTransformManager::InvalidId)
    {
        // The skybox follows the camera's position but never its rotation, so the sky doesn't turn
        // with the view. A flat one stays at height 0 however high the camera goes.
        const Vec3 follow(m_position.x, m_position.y, m_skyboxFlat ? 0.0f : m_position.z);
        GTransformManager->SetLocalPosition(m_skyboxTransformId, follow);
        GTransformManager->SetLocalRotation(m_skyboxTransformId, Quaternion::Identity());
        GTransformManager->InvalidateRecursiveMT(m_skyboxTransformId);
        // Forces the new position through to everything parented below the skybox now, without
        // waiting for a later transform update.
        GTransformManager->ForceUpdateWithAllDescendants(m_skyboxTransformId);
    }
}

void CEntityCamera::UpdateMirror()
{
    // With the mirror off, the mirror matrices keep their last values, and the gather still hands
    // them to the render list.
    if (!GWorld->IsMirrorEnabled())
        return;
    // The matrix maps p to p - 2 * (n.p + w) * n, which is a true reflection only for a unit
    // normal. With n = (0, 0, 1) and w = -2, the plane z = 2, a point at z = 5 lands at z = -1. It
    // is combined with m_view, so TransformUpdateCamera has to run first.
    const Vec4& plane = GWorld->m_mirrorPlane;
    const Vec3 n(plane.x, plane.y, plane.z);
    Matrix reflection = Matrix::Identity();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            reflection(r, c) = (r == c ? 1.0f : 0.0f) - 2.0f * n[r] * n[c];
    reflection.SetRow(3, Vec4(-2.0f * plane.w * n.x, -2.0f * plane.w * n.y, -2.0f * plane.w * n.z, 1.0f));

    Matrix view = reflection * m_view;
    for (int r = 0; r < 4; ++r)
    {
        // A reflection reverses handedness and with it triangle winding; negating view y reverses
        // it back. The last column is rewritten to exactly 0, 0, 0, 1 to keep the matrix affine.
        view(r, 1) = -view(r, 1);
        view(r, 3) = r == 3 ? 1.0f : 0.0f;
    }
    const Matrix& projection = GetProjection();
    m_mirrorView = view;
    m_mirrorViewProj = view * projection;
    Math::MatInverseFull(&m_mirrorInvViewProj, m_mirrorViewProj);
    // Entry 0 is the plain projection and entry 1 the same with y negated; the gather passes entry
    // 1 on as the shader projection.
    m_mirrorProj[0] = m_mirrorProj[1] = projection;
    m_mirrorProj[1](1, 1) = -m_mirrorProj[1](1, 1);
    m_mirrorFlippedViewProj = view * m_mirrorProj[1];
}

Matrix CEntityCamera::GetMirrorWorld() const
{
    // Inverted on every call, so callers that need it repeatedly should keep the result. It
    // carries the negated y axis of the mirror view.
    Matrix world;
    Math::MatInverseFull(&world, m_mirrorView);
    return world;
}

void CEntityCamera::GatherRenderListPerChunk(unsigned short, unsigned short passFlags, const Box&) const
{
    // Only the camera pass writes these values; shadow and mirror passes leave the list alone.
    if (!(passFlags & 1))
        return;
    CRenderList& list = GRender.GetCurrentRenderList();
    for (uint32_t slot = 0; slot < CRenderList::StereoMatrixCount; ++slot)
    {
        // Slots run centre, left, right while the matrices are stored left, right, centre, so the
        // index must go through the table.
        const EVariant v = VariantOfSlot[slot];
        const auto& world = m_matrices[CAMERA_MODE_WORLD];
        const auto& weapon = m_matrices[CAMERA_MODE_WEAPON];
        list.m_cameraProj[slot] = world[MATRIX_PROJ][v];
        list.m_cameraViewProj[slot] = world[MATRIX_VIEW_PROJ][v];
        list.m_cameraShaderProj[slot] = world[MATRIX_FLIPPED_PROJ][v];
        list.m_cameraShaderViewProj[slot] = world[MATRIX_FLIPPED_VIEW_PROJ][v];
        list.m_weaponProj[slot] = weapon[MATRIX_PROJ][v];
        list.m_weaponViewProj[slot] = weapon[MATRIX_VIEW_PROJ][v];
        list.m_weaponShaderProj[slot] = weapon[MATRIX_FLIPPED_PROJ][v];
        list.m_weaponShaderViewProj[slot] = weapon[MATRIX_FLIPPED_VIEW_PROJ][v];
    }
    list.m_cameraFov = GetEffectiveFOVInRadians(CAMERA_MODE_WORLD, false);
    list.m_weaponFov = GetEffectiveFOVInRadians(CAMERA_MODE_WEAPON, false);
    list.m_mirrorView = m_mirrorView;
    list.m_mirrorProj = m_mirrorProj[0];
    list.m_mirrorViewProj = m_mirrorViewProj;
    list.m_mirrorShaderProj = m_mirrorProj[1];
    list.m_mirrorShaderViewProj = m_mirrorFlippedViewProj;
    list.m_view = m_view;
    list.m_nearZ = m_nearZ;
    list.m_farZ = m_farZ;
    list.m_stereo = m_stereoOn ? 1 : 0;
    list.m_stereoSeparation = m_stereoSeparation;
    list.m_stereoConvergence = m_stereoConvergence;
    list.m_weaponInFront = m_weaponInFront && !m_weaponInFrontForcedOff ? 1 : 0;
}

// --- Screen ---

uint8_t CEntityCamera::FadeAlphaByte(float alpha)
{
    // The early returns keep the cast within a byte. An alpha of 0.5 gives 128, 0.99 gives 253,
    // and 0.995 already rounds up to 255, as 254.72 is past the limit.
    if (alpha < 0.0f)
        return 0;
    if (alpha >= 1.0f || alpha * 256.0f >= 254.5f)
        return 255;
    return static_cast<uint8_t>(static_cast<int>(alpha * 256.0f));
}

void CEntityCamera::RenderFade()
{
    // The strongest source wins; fades are not added together.
    const float alpha = *std::max_element(m_fades, m_fades + FADE_SOURCE_COUNT);
    if (alpha > 0.0f)
    {
        if (WorldMenuManager().Video() == 0)
        {
            const uint32_t colour = static_cast<uint32_t>(FadeAlphaByte(alpha)) << 24;
            GLineRender.DrawQuad2D(
                colour, Vec2(0.0f, 0.0f),
                Vec2(static_cast<float>(GRender.m_renderWidth), static_cast<float>(GRender.m_renderHeight)), SG_HUD1);
        }
        // Fades last one frame, so a source must set its value again each frame to hold it. They
        // are cleared even when a video kept the quad from being drawn.
        for (float& fade : m_fades)
            fade = 0.0f;
    }
    // A one-shot request, passed to the current render list once and independent of any fade.
    if (m_clearSurroundMonitors)
    {
        GRender.GetCurrentRenderList().m_clearSurroundMonitors = 1;
        m_clearSurroundMonitors = false;
    }
}

void CEntityCamera::GetRay(const Vec2& screen, Vec3& nearPoint, Vec3& farPoint) const
{
    // Pixels become clip coordinates from -1 to 1 with y turned upward: on a 1920 by 1080 target,
    // (960, 0) gives (0, 1). The size must be set, so TransformUpdateCamera has to have run with a
    // render target.
    const float x = 2.0f * screen.x / m_width - 1.0f;
    const float y = 1.0f - 2.0f * screen.y / m_height;
    const Matrix& inverse = GetInvViewProj();
    const Vec4 n = inverse.Transform(Vec4(x, y, 0.0f, 1.0f));
    const Vec4 f = inverse.Transform(Vec4(x, y, 1.0f, 1.0f));
    // The inverse of a perspective matrix leaves w different from 1, so each point needs its own
    // divide.
    nearPoint = Vec3(n.x, n.y, n.z) / n.w;
    farPoint = Vec3(f.x, f.y, f.z) / f.w;
}

bool CEntityCamera::ProjectToScreen(Vec3& out, const Vec3& world) const
{
    const Vec4 clip = GetViewProj().Transform(Vec4(world.x, world.y, world.z, 1.0f));
    // Points level with or behind the camera have no projection, and out stays untouched. Points
    // in front but off screen still return true, with coordinates outside the target.
    if (clip.w <= 0.0f)
        return false;
    out = Vec3((clip.x / clip.w * 0.5f + 0.5f) * m_width, (clip.y / clip.w * 0.5f + 0.5f) * m_height, clip.z / clip.w);
    return true;
}

float CEntityCamera::GetStereoShift(float depth) const
{
    if (!m_stereoOn || depth <= m_nearZ)
        return 0.0f;
    // The same shift that Projection builds in, limited to depths between convergence and 100.
    // With separation 0.06 and convergence 2, depth 4 gives 0.03, and a depth of 1 is clamped to 2
    // and gives 0. std::clamp requires a convergence of at most 100.
    const float clamped = std::clamp(depth, m_stereoConvergence, 100.0f);
    return m_stereoSeparation - m_stereoConvergence * m_stereoSeparation / clamped;
}

// --- Skeletons and skybox ---

void CEntityCamera::RegisterFovCorrectionSkeleton(CAnimAnimatedSkeleton* skeleton)
{
    // Duplicates are ignored, so a skeleton is updated once a frame and a single unregister is
    // enough. The list holds plain pointers that TransformUpdateCamera calls through, so a
    // skeleton must unregister before it is destroyed.
    for (CAnimAnimatedSkeleton* known : m_fovCorrectionSkeletons)
        if (known == skeleton)
            return;
    m_fovCorrectionSkeletons.PushBack(skeleton);
}

void CEntityCamera::UnregisterFovCorrectionSkeleton(CAnimAnimatedSkeleton* skeleton)
{
    m_fovCorrectionSkeletons.Remove(skeleton);
}

void CEntityCamera::ParentSkybox(CEntity* entity, bool flat)
{
    // The flag belongs to the camera, not the entity, so the latest call decides for everything
    // under the skybox, even when this entity is detached and isn't parented.
    m_skyboxFlat = flat;
    if (entity->m_transformId != CTransformManager::InvalidId)
        GTransformManager->SetParent(entity->m_transformId, m_skyboxTransformId);
}

void CEntityCamera::UnparentSkybox(CEntity* entity)
{
    // The current parent isn't checked: an attached entity goes to the top level whether or not it
    // hung below the skybox.
    if (entity->m_transformId != CTransformManager::InvalidId)
        GTransformManager->SetParent(entity->m_transformId, CTransformManager::InvalidId);
}
