#pragma once
// CEntityCamera: the world's camera. Once per world tick it turns its
// transform into the view and projection matrices the renderer needs (world
// and weapon field of view, each for the two stereo eyes and a centre view),
// moves the skybox transform with it and tells the sector manager where it
// is; it keeps the distance-visibility multipliers that decide how far things
// are drawn, builds the mirrored view while a mirror is on, answers screen
// rays and projections, and draws the screen fade. It draws nothing else.
//
// Matrices follow the engine's row-vector convention (p' = p x M); views look
// along -z. The projections map depth to 0..1; their flipped forms, which the
// shaders get, map it to -1..1 with y negated.
//
// Failure: nothing fails. Before the renderer has a target size the aspect
// is taken as 1; a point behind the camera does not project (false).
//
// Thread-safety: main thread only, except UpdateDistanceVisMult, which the
// visibility step calls while no job reads the multipliers, and the const
// getters, which gather jobs may read while the main thread leaves the
// camera alone.

#include "core/base/DynArray.h"
#include "core/math/Box.h"
#include "core/math/Matrix.h"
#include "core/math/Vector.h"
#include "engine/world/Entity.h"

#include <cstdint>

class CAnimAnimatedSkeleton;

// Field-of-view sets of the camera.
enum ECameraMode : uint32_t
{
    CAMERA_MODE_WORLD = 0,
    CAMERA_MODE_WEAPON = 1,
    CAMERA_MODE_COUNT = 2,
};

// Who asked for a screen fade; 0 is unnamed.
enum EFadeSource : uint32_t
{
    FADE_SOURCE_CUTSCENE = 1,
    FADE_SOURCE_SCRIPT = 2,
    FADE_SOURCE_SCREEN_FADE = 3,
    FADE_SOURCE_COUNT = 4,
};

class CEntityCamera : public CEntity
{
public:
    static constexpr uint32_t ENTITY_TYPE = TYPE_CAMERA;
    static constexpr uint32_t VIS_MULT_COUNT = 6; // EVisibilityMult kinds

    // The arrays of one field-of-view set, in this order.
    enum EMatrixArray : uint32_t
    {
        MATRIX_INV_PROJ = 0,
        MATRIX_INV_BASE_PROJ = 1,
        MATRIX_INV_VIEW_PROJ = 2,
        MATRIX_PROJ = 3,
        MATRIX_VIEW_PROJ = 4,
        MATRIX_FLIPPED_PROJ = 5,
        MATRIX_FLIPPED_VIEW_PROJ = 6,
        MATRIX_ARRAY_COUNT = 7,
    };
    // The variants of each array: the eyes -1 and +1, then the centre.
    enum EVariant : uint32_t
    {
        VARIANT_LEFT = 0,
        VARIANT_RIGHT = 1,
        VARIANT_CENTRE = 2,
        VARIANT_COUNT = 3,
    };

    // The fields of view and multipliers from the console variables, every
    // matrix the identity.
    CEntityCamera();

    // Attaching also takes an owner-less transform for the skybox; detaching
    // frees it.
    void Attach(CWorld* world) override;
    void Detach(CWorld* world) override;

    // --- Fields of view ---
    // r_fov (x multiplier) unless the field of view is animated, then the
    // weapon's r_weapon_fov blended toward the world's.
    void UpdateFOV();
    void SetFOVMult(float multiplier);
    void SetAnimatedFOV(bool animated);
    void SetWeaponFOVBlend(float blend) { m_weaponFovBlend = blend; }
    // r_menu_fov while menus are drawn over the world, else the set's (base)
    // field of view; radians.
    float GetEffectiveFOVInRadians(ECameraMode mode, bool base) const;

    // --- Distance visibility ---
    // multiplier[k] = 0.5 / tan(angle_k / 2 x fov / 65), angles from the
    // dissolve-angle variables (a fixed 0.0001 degree for kind 4).
    void UpdateDistanceVisMult();
    float GetDistanceVisMult(EVisibilityMult kind) const { return m_distanceVisMult[kind]; }

    // --- Per-frame update ---
    void TransformUpdateCamera() override;
    void TransformTick() override {}
    void TransformTickMT() override {}
    // The mirrored view of the world's mirror plane; nothing while the
    // world's mirror is off.
    void UpdateMirror();
    // With pass flag 1: the matrices, fields of view, near and far, stereo
    // values and the weapon-in-front flag into the current render list.
    void GatherRenderListPerChunk(unsigned short chunk, unsigned short passFlags, const Box& box) const override;

    // --- Screen ---
    // Draws the largest fade of the frame as a black quad (unless a menu video
    // plays), clears every fade, and hands on the clear-surround request.
    void RenderFade();
    void SetFade(EFadeSource source, float alpha) { m_fades[source] = alpha; }
    // The alpha byte of a fade: 0 below 0, 255 from 254.5 / 256 up.
    static uint8_t FadeAlphaByte(float alpha);
    void RequestClearSurroundMonitors() { m_clearSurroundMonitors = true; }
    // The world points of a pixel (x from the left, y from the top) on the
    // near and far planes.
    void GetRay(const Vec2& screen, Vec3& nearPoint, Vec3& farPoint) const;
    // The pixel of a world point (y from the bottom), z its clip depth over w;
    // false when the point lies behind the camera.
    bool ProjectToScreen(Vec3& out, const Vec3& world) const;
    // The stereo shift of a depth; 0 without stereo or in front of the near
    // plane.
    float GetStereoShift(float depth) const;

    // --- Skeletons updated after the camera (first-person weapons) ---
    void RegisterFovCorrectionSkeleton(CAnimAnimatedSkeleton* skeleton);
    void UnregisterFovCorrectionSkeleton(CAnimAnimatedSkeleton* skeleton);

    // --- Skybox ---
    // Hangs the entity's transform below the skybox transform, which follows
    // the camera (with z kept 0 when flat).
    void ParentSkybox(CEntity* entity, bool flat);
    void UnparentSkybox(CEntity* entity);

    // --- Reading ---
    const Matrix& GetMatrix(ECameraMode mode, EMatrixArray array, EVariant variant) const
    {
        return m_matrices[mode][array][variant];
    }
    const Matrix& GetView() const { return m_view; }
    // The centre view of the world set: world to clip, clip to world.
    const Matrix& GetViewProj() const { return GetMatrix(CAMERA_MODE_WORLD, MATRIX_VIEW_PROJ, VARIANT_CENTRE); }
    const Matrix& GetInvViewProj() const { return GetMatrix(CAMERA_MODE_WORLD, MATRIX_INV_VIEW_PROJ, VARIANT_CENTRE); }
    const Matrix& GetProjection() const { return GetMatrix(CAMERA_MODE_WORLD, MATRIX_PROJ, VARIANT_CENTRE); }
    Vec3 GetWorldPosition() const override { return m_position; }
    float GetNear() const { return m_nearZ; }
    float GetFar() const { return m_farZ; }
    // The mirrored camera's world matrix (its translation row is the eye).
    Matrix GetMirrorWorld() const;
    int GetSkyboxTransformId() const { return m_skyboxTransformId; }

    float m_fov[CAMERA_MODE_COUNT] = {};     // radians, by ECameraMode
    float m_baseFov[CAMERA_MODE_COUNT] = {}; // the same without the multiplier
    float m_nearZ = 0.15f;
    float m_farZ = 2700.0f;
    Matrix m_view = Matrix::Identity(); // the inverse of the camera's world matrix
    Vec3 m_position = {0.0f, 0.0f, 0.0f};
    float m_distanceVisMult[VIS_MULT_COUNT] = {}; // by EVisibilityMult
    Matrix m_matrices[CAMERA_MODE_COUNT][MATRIX_ARRAY_COUNT][VARIANT_COUNT];
    // The mirrored view, its view-projection and inverse, the centre
    // projection twice (the second with y negated) and the view-projection of
    // the second.
    Matrix m_mirrorView = Matrix::Identity();
    Matrix m_mirrorViewProj = Matrix::Identity();
    Matrix m_mirrorInvViewProj = Matrix::Identity();
    Matrix m_mirrorProj[2] = {Matrix::Identity(), Matrix::Identity()};
    Matrix m_mirrorFlippedViewProj = Matrix::Identity();
    float m_fades[FADE_SOURCE_COUNT] = {}; // by EFadeSource
    bool m_clearSurroundMonitors = false;  // one-frame request
    float m_fovMultiplier = 1.0f;
    bool m_animatedFov = false;
    bool m_weaponInFront = true;
    bool m_weaponInFrontForcedOff = false;
    bool m_stereoOn = false;
    float m_stereoSeparation = 0.0f;
    float m_stereoConvergence = 0.0f;
    float m_weaponFovBlend = 0.0f;
    TDynArray<CAnimAnimatedSkeleton*> m_fovCorrectionSkeletons;
    int m_skyboxTransformId = -1;
    bool m_skyboxFlat = true;
    float m_width = 0.0f; // the render target's size in pixels, as of the last update
    float m_height = 0.0f;

private:
    // The projection of a field of view for an eye sign (0: the centre), in
    // its plain or flipped form.
    Matrix Projection(float fov, float eye, bool flipped) const;
};
