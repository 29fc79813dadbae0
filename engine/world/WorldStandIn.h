#pragma once
// Stand-ins for the parts of the world that are not built yet, under the real
// names: the light entity (its record into the frame's light array, and what
// the world's forward-light and particle-light queries ask of it), the
// lightning entity (SetUpdateable does nothing), and
// what the world's render gathering writes until the world's maps exist:
// drawables a caller sets with their constants and records placed into the
// world (IWorldLevel, the tests' own), written by CWorld::GatherStandInScene
// (WorldStandIn.cpp). The world's entities and maps replace this file.
//
// Thread-safety: the lights' query operations run on
// gather jobs at once; they only read, except the forward priority, which a
// light computes from itself alone, so concurrent writers store one value.

#include "core/base/DynArray.h"
#include "core/math/Box.h"
#include "core/math/Matrix.h"
#include "core/math/Vector.h"
#include "engine/render/Render.h"
#include "engine/resource/ShaderBind.h"
#include "engine/visibility/SectorManager.h"
#include "engine/world/Entity.h"
#include "engine/world/WorldVars.h"

#include <atomic>
#include <cmath>
#include <cstdint>

class CFragmentListMT;
class CRenderList;
class CTextureRes;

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
// light array by the gather of the visible lights (one job), and the answers
// the world's light queries take from that record (types 0 point, 1 spot,
// 2 tube, 3 angled tube; no animation, no clip box).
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

    // Whether the light reaches a world box: tubes always, a point or spot
    // when the box's nearest point lies within the range.
    bool IntersectBoxWS(const Box& box) const;
    // The half-diagonal of the light's box plus a quarter of the luminance
    // of colour x intensity.
    void UpdateForwardLightPriority(const Box& box) const;
    // qsort order of two light-grid ids of GWorld's render scene: descending
    // forward priority.
    static int Cmp(const void* a, const void* b);
    // The light's slot (0 .. 3) of the 15 forward-light vectors.
    void FillLightParams(Vec4* params, unsigned slot) const;
    // The light's colour at a particle box; true when it is a darkening
    // factor (a negative light in mode 1).
    bool CalcParticleLighting(const Box& box, Vec4& colour) const;

    CLightObject m_light;
    bool m_visible = true;
    bool m_affectsParticles = true;
    mutable std::atomic<float> m_forwardPriority{3.4028235e38f};
};

// A camera as a level describes it to the world's camera.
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
    TDynArray<SWorldSceneDrawable> m_drawables;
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
