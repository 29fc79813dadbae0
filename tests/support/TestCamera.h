#pragma once
// A camera entity for tests that gather what a camera sees: placed at p and
// looking along +y with a 60-degree view of a square screen, its world view,
// view-projection and inverse view-projection set as the world's camera
// would set them.

#include "core/math/Matrix.h"
#include "core/math/Vector.h"
#include "engine/world/EntityCamera.h"
#include "engine/world/LevelCamera.h"

inline void LookAlongY(CEntityCamera& camera, const Vec3& p)
{
    SLevelCamera level;
    level.m_position = p;
    level.m_target = p + Vec3(0.0f, 1.0f, 0.0f);
    level.m_fov = 60.0f;
    const SWorldSceneCamera scene = CLevelCamera::MakeCamera(level, 1.0f);
    const Matrix viewProj = scene.m_view * scene.m_projection;
    camera.m_view = scene.m_view;
    camera.m_matrices[CAMERA_MODE_WORLD][CEntityCamera::MATRIX_VIEW_PROJ][CEntityCamera::VARIANT_CENTRE] = viewProj;
    Math::MatInverseFull(
        &camera.m_matrices[CAMERA_MODE_WORLD][CEntityCamera::MATRIX_INV_VIEW_PROJ][CEntityCamera::VARIANT_CENTRE],
        viewProj);
    camera.m_position = p;
    camera.m_nearZ = scene.m_nearZ;
}
