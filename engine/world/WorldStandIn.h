#pragma once
// Stand-ins for the parts of the world that are not built yet, under the real
// names: the least lightning and rain box entities (entities of their kind
// that keep what scripts give them and draw nothing; their own operations,
// which the effects will carry out, record their names in GStandInCalls),
// and what the world's render gathering writes until
// the world's maps exist: drawables a caller sets with their constants and
// records placed into the world (IWorldLevel, the tests' own), written by
// CWorld::GatherStandInScene. The bodies are in WorldStandIn.cpp. The
// world's entities and maps replace this file and its source.

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/math/Box.h"
#include "core/math/Matrix.h"
#include "core/math/Vector.h"
#include "engine/resource/ShaderBind.h"
#include "engine/world/Entity.h"

#include <cstdint>

class CFragmentListMT;
class CScriptObject;
class CRenderList;
class CTextureRes;

class CEntityLightning : public CEntity
{
public:
    static constexpr uint32_t ENTITY_TYPE = TYPE_LIGHTNING;

    CEntityLightning();
    void SetUpdateable(bool) {}
    // Counts the templates it is given; it keeps no script value, which
    // would outlive the scripts at shutdown.
    void SetTemplate(const CScriptObject&) { ++m_templateSets; }
    static void InitGeometry() {}
    static void FreeGeometry() {}

    // What the effect builds from its settings (the bolts, their paths, the
    // texture); the least form records the call.
    void Create();
    void CurveChanged();
    void BaseCurveChanged();
    void SetTexture(const char* path);
    void SetCurve(int curveId);
    // Store the value (the end position also lets go of an end entity),
    // then move the bolts.
    void SetStartPosition(float x, float y, float z);
    void SetStartNormal(float x, float y, float z);
    void SetEndPosition(float x, float y, float z);
    void SetEndNormal(float x, float y, float z);
    // Stores the flag; the render scene's visibility events follow it.
    void SetVisibilityEvents(bool on);
    // A random unit direction tilted from (x, y, z) by an angle drawn in
    // [minAngle, maxAngle) and turned about it by an angle drawn over the
    // full circle (radians; the axis need not be of unit length).
    static Vec3 GetRandFromCone(float x, float y, float z, float minAngle, float maxAngle);

    int m_templateSets = 0;
    Vec3 m_startPosition{0.0f, 0.0f, 0.0f};
    Vec3 m_endPosition{0.0f, 0.0f, 0.0f};
    Vec3 m_startNormal{1.0f, 0.0f, 0.0f};
    Vec3 m_endNormal{1.0f, 0.0f, 0.0f};
    bool m_visibilityEvents = false;

    // The lightnings the scripts' accessors reach: points, effect ids and
    // the hidden flag of each.
    struct SLightning
    {
        TDynArray<Vec3> m_points;
        int m_startFx = 0;
        int m_endFx = 0;
        TDynArray<int> m_segmentFx;
        bool m_hidden = false;
    };
    TDynArray<SLightning> m_lightnings;
    int m_segmentFxGap = 0;
    bool m_active = true;
    int m_extraId = -1;
    bool m_fxGlobalPosition = false;
    int m_endPositionEntityId = -1; // none
    int m_endPositionBone = -1;     // of a skinned mesh, else -1

    // The template's values, which the scripts' setters override; a pair is
    // the first and second value of the template's two-component vector.
    bool m_renderBlended = false;
    bool m_startFxTraceGeometry = false;
    bool m_endFxTraceGeometry = false;
    bool m_endFxTraceGeometryFromStart = false;
    float m_startRadius = 0.0f;
    float m_endRadius = 0.0f;
    float m_startMaxCone = 0.0f;
    float m_endMaxCone = 0.0f;
    float m_startJumpChance = 0.0f;
    float m_endJumpChance = 0.0f;
    Vec2 m_startMoveSpeed{0.0f, 0.0f};
    Vec2 m_endMoveSpeed{0.0f, 0.0f};
    Vec2 m_visibleTime{0.0f, 0.0f};
    Vec2 m_hiddenTime{0.0f, 0.0f};
    float m_blendOutTime = 0.0f;
    Vec2 m_armPosition{0.0f, 0.0f};
    Vec2 m_armTimeBetween{0.0f, 0.0f};
    float m_armSize = 0.0f;
    Vec2 m_armLifeTime{0.0f, 0.0f};
    Vec2 m_armBlendOutTime{0.0f, 0.0f};
    Vec2 m_armScale{0.0f, 0.0f};
    Vec2 m_armAngle{0.0f, 0.0f};
    float m_segmentWidth = 0.0f;
    float m_segmentWidthScaleAtStart = 0.0f;
    float m_segmentWidthScaleLength = 0.0f;
    float m_segmentLength = 0.0f;
    float m_segmentLengthScale = 0.0f;
    float m_segmentMaxMoveDist = 0.0f;
    Vec2 m_segmentMoveTime{0.0f, 0.0f};
    Vec2 m_segmentNotMoveTime{0.0f, 0.0f};
    Vec2 m_segmentShowTime{0.0f, 0.0f};
    Vec2 m_segmentBlendTime{0.0f, 0.0f};
    float m_movingTexWidth = 0.0f;
    float m_movingTexturePerMeter = 0.0f;
    float m_movingTextureSpeed = 0.0f;
    float m_softnessStartDistance = 0.0f;
};

class CEntityRainBox : public CEntity
{
public:
    static constexpr uint32_t ENTITY_TYPE = TYPE_RAIN_BOX;

    CEntityRainBox();

    // The parameters the scripts' accessors set.
    float m_splashIntensity = 0.0f;
    float m_fallIntensity = 0.0f;
    float m_fallSpeed = 0.0f;
    Vec2 m_fallTextureTile{1.0f, 1.0f};
    Vec2 m_splashTextureTile{1.0f, 1.0f};
    Vec3 m_size{0.0f, 0.0f, 0.0f};
    float m_falloffSize = 0.0f;

    // The textures by name; the least form records each call.
    void SetSplashTexture(const char* name);
    void SetFallTexture(const char* name);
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
