#pragma once
// Stand-ins for the parts of the world that are not built yet, under the real
// names: the least lightning, particle emitter, flare, rain box and Vuriviru
// entities (entities of their kind that keep what scripts give them and draw
// nothing; the emitter and the flare also hold the statics the world tick
// and the shell use), and what the world's render gathering writes until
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

    int m_templateSets = 0;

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
};

class CEntityParticleEmitter : public CEntity
{
public:
    static constexpr uint32_t ENTITY_TYPE = TYPE_PARTICLE_EMITTER;

    CEntityParticleEmitter();
    // Delivers the particle events of the frame.
    static void FireParticleEvents();
    // The agent ids whose emitters died in the frame; the world tick reports
    // and empties them.
    static inline TDynArray<int> m_particleDeadEvents;

    // The parameters the scripts' accessors set, and the particle storage.
    int m_particlesLimit = 0;
    int m_particlesCapacity = 0;
    int m_particlesAlive = 0;
    bool m_created = false;
    bool m_paused = false;
    bool m_isMaster = false;
    bool m_fadeoutRequested = false;
    unsigned m_masterEmitterId = 0;
    uint32_t m_eventFlags = 0;
    float m_softnessStartDistance = 0.0f; // 1 / d^2
    Vec4 m_colorBase{1.0f, 1.0f, 1.0f, 1.0f};
    Vec4 m_colorRandomness{0.0f, 0.0f, 0.0f, 0.0f};
    float m_velocityConeMin = 0.0f; // radians
    float m_velocityConeMax = 0.0f;
    Vec3 m_rotationSpeedMin{0.0f, 0.0f, 0.0f};
    Vec3 m_rotationSpeedMax{0.0f, 0.0f, 0.0f};
    float m_lightingAmount = 0.0f;
    float m_lightingFactor = 1.0f;
    float m_screenSizeClamp = 0.0f;
};

class CEntityFlare : public CEntity
{
public:
    static constexpr uint32_t ENTITY_TYPE = TYPE_FLARE;

    CEntityFlare();
    // The float its creator is given.
    float m_parameter = 0.0f;
    static inline unsigned short m_geometryStreamId = 0;

    // The parameters the scripts' accessors set.
    float m_occlusionFadeSpeed = 0.0f;
    bool m_blockRotation = false;
    bool m_groupPlayer = false;
    bool m_volumetricBlockRotation = false;
    float m_sortOffset = 0.0f;
    float m_volumetricSortOffset = 0.0f;
    int m_animType = 0;
    float m_animParams[2] = {0.0f, 0.0f};
    float m_animTime = 0.0f; // seconds into the animation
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
};

class CEntityVuriviru : public CEntity
{
public:
    static constexpr uint32_t ENTITY_TYPE = TYPE_VURIVIRU;

    CEntityVuriviru();
    // Keeps the names and the flag; true.
    bool Create(const String& fileName, const String& meshName, const String& surfaceName, bool flag);
    // The object-space box and the transform that places it in the world.
    Box GetBoundingBoxOS() const { return m_boxOS; }
    Matrix GetTransformForBoundingBoxOS() const { return m_boxTransform; }

    // The parameters the scripts' accessors set.
    float m_alphaNotFaced = 0.0f;
    float m_cursorMaxDistance = 0.0f;
    bool m_alwaysTick = false;

    String m_fileName;
    String m_meshName;
    String m_surfaceName;
    bool m_flag = false;
    Box m_boxOS = Box(Vec3(-0.5f, -0.5f, -0.5f), Vec3(0.5f, 0.5f, 0.5f));
    Matrix m_boxTransform = Matrix::Identity();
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
