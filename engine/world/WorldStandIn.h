#pragma once
// Stand-ins for the parts of the world that are not built yet, under the real
// names: the camera entity (the matrices, position and distance multipliers
// the visibility work reads, its projection to screen pixels, telling the
// sector manager where it is), the light entity (its record into the frame's
// light array), the lightning entity (SetUpdateable does nothing), and what
// the world's render gathering writes until the world's maps exist: a scene
// a caller sets (a camera and drawables with their constants) and records
// placed into it (IWorldLevel, the tests' own). The gathering itself
// (CWorld::RunGatherRenderListJobs, WaitForGatherRenderListJobs) is in
// WorldGatherStandIn.cpp. The world's entities and render gathering replace
// this file.

#include "core/base/DynArray.h"
#include "core/math/Box.h"
#include "core/math/Matrix.h"
#include "core/math/Vector.h"
#include "engine/render/Render.h"
#include "engine/resource/ShaderBind.h"
#include "engine/visibility/SectorManager.h"
#include "engine/world/Entity.h"
#include "engine/world/WorldVars.h"

#include <cmath>
#include <cstdint>

class CFragmentListMT;
class CRenderList;

class CEntityLightning : public CEntity
{
public:
    static constexpr uint32_t ENTITY_TYPE = TYPE_LIGHTNING;

    CEntityLightning()
        : CEntity(TYPE_LIGHTNING)
    {
    }
    void SetUpdateable(bool) {}
    static void InitGeometry() {}
    static void FreeGeometry() {}
};

// A light as the render scene holds it: its record, written into the frame's
// light array by the gather of the visible lights (one job).
class CEntityLight : public CEntity
{
public:
    static constexpr uint32_t ENTITY_TYPE = TYPE_LIGHT;

    CEntityLight()
        : CEntity(TYPE_LIGHT)
    {
    }
    void SetVisible(bool visible) override { m_visible = visible; }
    void GatherRenderListPerChunkMT(CFragmentListMT& /*list*/, unsigned short /*chunk*/, unsigned short /*viewMask*/,
                                    const Box& /*box*/) const override
    {
        if (m_visible)
            GRender.GetCurrentRenderList().m_lights.PushBack(m_light);
    }

    CLightObject m_light;
    bool m_visible = true;
};

class CEntityCamera : public CEntity
{
public:
    static constexpr uint32_t ENTITY_TYPE = TYPE_CAMERA;

    CEntityCamera()
        : CEntity(TYPE_CAMERA)
    {
    }
    // The field of view follows r_fov and r_weapon_fov (the world observes them).
    void UpdateFOV() {}
    // The camera's transform update: tells the sector manager where it is.
    void TransformUpdateCamera() override { GSectorManager.UpdateCameraPosition(m_worldPosition); }
    void UpdateMirror() {}
    void RenderFade() {}
    // The pixel position of a world point (z: the clip depth over w); false
    // when the point lies behind the camera. y follows clip y upwards.
    bool ProjectToScreen(Vec3& out, const Vec3& world) const
    {
        const Vec4 clip = m_viewProj.Transform(Vec4(world.x, world.y, world.z, 1.0f));
        if (clip.w <= 0.0f)
            return false;
        out = Vec3((clip.x / clip.w * 0.5f + 0.5f) * m_width, (clip.y / clip.w * 0.5f + 0.5f) * m_height,
                   clip.z / clip.w);
        return true;
    }

    Vec3 GetWorldPosition() const override { return m_worldPosition; }
    // The distance multipliers 0.5 / tan(angle / 2 x fov / 65), angles and
    // fov in degrees: objects, shadows, lights, decals and the mirror from
    // their dissolve angles, the cascades from 0.0001 degree.
    void UpdateDistanceVisMult()
    {
        const auto mult = [this](float angle)
        { return 0.5f / std::tan(angle * 3.14159265f / 180.0f * 0.5f * m_fov / 65.0f); };
        m_distanceVisMult = mult(VDissolveAngle.GetFloat());
        m_distanceVisMultShadow = mult(VDissolveAngleShadow.GetFloat());
        m_distanceVisMultLight = mult(VDissolveAngleLight.GetFloat());
        m_distanceVisMultDecals = mult(VDissolveAngleDecals.GetFloat());
        m_distanceVisMultCascade = mult(0.0001f);
        m_distanceVisMultMirror = mult(VDissolveAngleMirror.GetFloat());
    }

    float m_fovMultiplier = 1.0f;
    float m_fov = 65.0f;                             // degrees
    Matrix m_view = Matrix::Identity();              // world to camera space, looking along -z
    Matrix m_projection = Matrix::Identity();        // camera to clip space, depth 0..1
    Matrix m_viewProj = Matrix::Identity();          // world to clip space, the centre view
    Matrix m_invViewProj = Matrix::Identity();       // clip to world; what GetRay unprojects with
    Matrix m_mirrorInvViewProj = Matrix::Identity(); // the mirrored camera's clip to world
    Matrix m_mirrorWorld = Matrix::Identity();       // the mirrored camera's world matrix
    Vec3 m_worldPosition = {0.0f, 0.0f, 0.0f};
    float m_nearZ = 0.1f; // a copy of r_nearZ
    float m_farZ = 1000.0f;
    float m_distanceVisMult = 1.0f;
    float m_distanceVisMultShadow = 1.0f;
    float m_distanceVisMultLight = 1.0f;
    float m_distanceVisMultDecals = 1.0f;
    float m_distanceVisMultCascade = 1.0f;
    float m_distanceVisMultMirror = 1.0f;
    float m_width = 0.0f; // the render target's size in pixels
    float m_height = 0.0f;
};

// The camera of the stand-in's scene.
struct SWorldSceneCamera
{
    Matrix m_view = Matrix::Identity();       // world to camera, looking along -z
    Matrix m_projection = Matrix::Identity(); // camera to clip space, clip depth 0..1
    float m_fov = 1.0f;                       // radians
    float m_nearZ = 0.1f;
    float m_farZ = 1000.0f;
};

// One draw of the stand-in's scene: what its fragment gets.
struct SWorldSceneDrawable
{
    uint16_t m_geometry = 0;
    uint16_t m_shader = 0;
    uint16_t m_textures[10] = {}; // pixel-shader slots 0..9
    uint32_t m_sortGroup = 0;     // ESortGroup
    Box m_bounds{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    uint32_t m_primType = 3; // triangle list
    uint32_t m_baseVertex = 0;
    uint32_t m_startIndex = 0;
    uint32_t m_count = 0; // indices, or vertices without an index buffer
    uint32_t m_flags = 0; // the fragment's flags
    uint8_t m_blendState = 2;
    uint8_t m_depthStencilState = 0;
    uint8_t m_rasterizerState = 0;
    TDynArray<CBParam> m_constants; // written into the fragment's constant block
};

struct SWorldScene
{
    SWorldSceneCamera m_camera;
    TDynArray<SWorldSceneDrawable> m_drawables;
    float m_outlineAlpha[3] = {}; // strengths of outline groups 1..3
};

// Records of a caller's own placed into the world, which gathers
// them on the main thread every frame after the scene's drawables.
class IWorldLevel
{
public:
    virtual void GatherRenderList(CRenderList& list) = 0;

protected:
    ~IWorldLevel() = default;
};
