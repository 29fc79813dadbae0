#pragma once
// CEntityLightning: one or more animated electric bolts between a start and
// an end point. Each bolt (CLightning) is a chain of nodes laid along a
// Bezier path (or a 3D path curve): inner nodes wander around their rest
// points on timed cycles, the end nodes glide or jump within a radius, the
// end tangents swing within a cone, and the bolt shows and hides on a random
// duty cycle, telling its agent (LIGHTNING_VISIBILITY_CHANGED) of each
// change. Traces against level geometry cut the bolt and place the effect
// entities kept at its ends and along it. Drawing (LightningRender.cpp)
// smooths each chain into a polyline and writes camera-facing beam,
// background and arm quads into one stream shared by all lightnings.
//
// Configured from a script template (SetTemplate) or setter by setter, then
// built by Create; SetActive(true) starts animation and drawing.
//
// Failure: missing template keys read as 0, false or empty; a segment length
// of 0 or less gives 2 nodes and a bolt passing MaxNodes nodes is capped with
// a warning; per-bolt operations with a bolt index out of range, and segment
// effect entities beyond GetSegmentFxCount, do nothing. Drawing failures (too
// many strip points, a full stream) are logged and drop that bolt's quads.
//
// Threads: everything on the main thread (the post-transform and post-physics
// ticks, and the render scene's main-thread gathering; drawing shares one
// point buffer and the stream's lock).

#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/math/Box.h"
#include "core/math/Quaternion.h"
#include "core/math/Vector.h"
#include "engine/reflection/CurvesManager.h"
#include "engine/world/EntityRenderable.h"

#include <cstdint>

class CScriptObject;
class CTextureRes;

class CEntityLightning : public CEntityRenderable
{
public:
    static constexpr uint32_t ENTITY_TYPE = TYPE_LIGHTNING;
    // The most nodes a bolt gets, however short its segments.
    static constexpr uint32_t MaxNodes = 1024;
    // The shared stream of every lightning: vertices a frame, quads indexed.
    static constexpr unsigned StreamVertices = 8192;
    static constexpr unsigned StreamQuads = 2048;
    static constexpr unsigned MaxStripPoints = 1024;
    static constexpr unsigned MaxArms = 50;
    static constexpr unsigned TextureSegments = 20;
    static inline uint16_t m_geometryStreamId = 0;

    // One node of a bolt's chain (local space unless named world).
    struct CBoltNode
    {
        Vec3 m_sideDirection{0.0f, 0.0f, 0.0f};
        Vec3 m_position{0.0f, 0.0f, 0.0f};
        Vec3 m_worldPosition{0.0f, 0.0f, 0.0f};
        Vec3 m_glideStart{0.0f, 0.0f, 0.0f};
        Vec3 m_glideTarget{0.0f, 0.0f, 0.0f};
        Vec3 m_restPoint{0.0f, 0.0f, 0.0f};
        float m_cycleTimer = 0.0f;
        float m_glideTime = 0.0f;
        float m_cycleTime = 0.0f;
        Vec3 m_inHandle{0.0f, 0.0f, 0.0f};
        Vec3 m_outHandle{0.0f, 0.0f, 0.0f};
    };

    // A beam texture tile record: the tile cross-fades from the previous to
    // the current one; the jitter clock gates the background band.
    struct CSegment
    {
        Vec2 m_previousTile{-1.0f, -1.0f};
        Vec2 m_currentTile{-1.0f, -1.0f};
        float m_tileTimer = 0.0f;
        float m_showTime = 0.0f;
        float m_tileLimit = 0.0f;
        float m_jitterTimer = 0.0f;
        float m_jitterDuration = 0.0f;
        float m_jitterLimit = 0.0f;
        float m_jitterOffset = 0.0f;
    };

    // A tangent that glides from its origin to its target.
    struct STangent
    {
        Vec3 m_origin{0.0f, 0.0f, 0.0f};
        Vec3 m_target{0.0f, 0.0f, 0.0f};
        Vec3 m_current{0.0f, 0.0f, 0.0f};
        void Set(const Vec3& v) { m_origin = m_target = m_current = v; }
    };

    // One bolt, owned by its lightning.
    class CLightning
    {
    public:
        // A short-lived side arm.
        struct CArm
        {
            Vec2 m_uv{0.0f, 0.0f};
            Vec3 m_direction{1.0f, 0.0f, 0.0f};
            float m_scale = 1.0f;
            float m_age = 0.0f;
            float m_lifeTime = 0.0f;
            float m_endTime = 0.0f;
            int m_stripPoint = 0;
        };

        CLightning(CEntityLightning* owner, int index);

        void Init();
        void Step(float dt);
        void Step(unsigned node, float dt);
        void SegmentStep(int segment, float dt);
        // The path at t in [0, 1] (local space).
        Vec3 GetPoint(float t) const;
        void CurveChanged();
        void BaseCurveChanged();
        Vec2 GetRandSegmentUV() const;
        Vec2 GetRandArmUV() const;
        Vec3 GetRandFromCone(const Vec3& v, float minAngle, float maxAngle) const;
        // Tessellates and draws the bolt (LightningRender.cpp).
        void Render();
        void PushFragment(float softness, uint8_t blendState, unsigned firstVertex, unsigned quads, uint16_t texture,
                          const Box& box, bool groupPlayer) const;

        CEntityLightning* m_owner;
        int m_index;
        float m_time = 0.0f;
        TDynArray<CBoltNode> m_nodes;
        STangent m_startTangent;
        STangent m_endTangent;
        CSegment m_segments[TextureSegments];
        int m_usedSegments = 0;
        TMap<int, CArm> m_arms;
        int m_nextArmKey = 0;
        float m_armTimer = 0.0f;
        float m_timeToNextArm = 0.0f;
        int m_pendingArms = 0;
        float m_dutyTimer = 0.0f;
        float m_visibleDuration = 0.0f;
        float m_periodEnd = 0.0f;
        bool m_hidden = true;
        Vec3 m_startFxPosition{0.0f, 0.0f, 0.0f};
        Quaternion m_startFxOrientation = Quaternion::Identity();
        Vec3 m_endFxPosition{0.0f, 0.0f, 0.0f};
        Quaternion m_endFxOrientation = Quaternion::Identity();
        int m_firstNode = 0;
        float m_firstFraction = 0.0f;
        int m_lastNode = 0;
        float m_lastFraction = 1.0f;
        int m_startFx = 0;
        int m_endFx = 0;
        TDynArray<int> m_segmentFx;

    private:
        // A new cycle of an end node or of inner node k.
        void StartEndCycle(CBoltNode& node, bool start);
        void StartInnerCycle(CBoltNode& node, unsigned k);
        void StepArms(float dt);
        void TraceEnds(unsigned n);
        void PlaceEffects(unsigned n) const;
        // The pending arms on the strip of that many points, then its quads
        // (LightningRender.cpp).
        void SpawnArms(unsigned points);
        void WriteQuads(unsigned points, int fade, const Vec3& camera);
    };

    // A pending visibility change of one bolt.
    struct SVisibilityEvent
    {
        int m_bolt;
        bool m_hidden;
    };

    CEntityLightning();
    ~CEntityLightning() override;
    CEntityLightning(const CEntityLightning&) = delete;
    CEntityLightning& operator=(const CEntityLightning&) = delete;

    // --- Configuration ---
    void SetTemplate(const CScriptObject& lightningTemplate);
    void SetTexture(const char* path);
    void SetCurve(int curveId);
    void SetStartPosition(float x, float y, float z);
    void SetStartNormal(float x, float y, float z);
    void SetEndPosition(float x, float y, float z);
    void SetEndNormal(float x, float y, float z);
    void SetVisibilityEvents(bool on);
    // The render scene calls it; the bolts keep updating.
    void SetUpdateable(bool) {}

    // --- Building ---
    void Create();
    void CurveChanged();
    void BaseCurveChanged();

    // --- Per bolt (indices outside the bolts do nothing) ---
    bool IsHidden(int bolt) const;
    int GetSegmentFxCount(int bolt) const;
    void SetStartFx(int bolt, int entity);
    void SetEndFx(int bolt, int entity);
    void AddSegmentFx(int bolt, int entity);
    void ClearStartFx(int bolt);
    void ClearEndFx(int bolt);
    void ClearSegmentFx(int bolt);

    // A random unit direction tilted from (x, y, z) by an angle in
    // [minAngle, maxAngle) and turned about it over the full circle.
    static Vec3 GetRandFromCone(float x, float y, float z, float minAngle, float maxAngle);

    // --- The shared stream (LightningRender.cpp) ---
    static void InitGeometry();
    static void FreeGeometry();
    // Index q's six entries: 4q, 4q + 1, 4q + 3, 4q, 4q + 3, 4q + 2.
    static const uint16_t* QuadIndices();

    // --- The entity ---
    bool UsePostTick() override;
    void PostPhysicsTick() override;
    int UsePostTransformTick() override;
    void PostTransformTick() override;
    void GatherRenderListPerChunk(unsigned short chunk, unsigned short passFlags, const Box& box) const override;
    int GetAgent() const override { return m_agentId; }
    void SetAgent(int agent) override { CEntity::SetAgent(agent); }
    Box GetBoundingBox() const override;

    // The bolt of that index, else null.
    CLightning* Bolt(int bolt) const;
    // The world transform of a local point.
    Vec3 ToWorld(const Vec3& local) const { return m_worldRotation.Rotate(local) + m_worldPosition; }

    // --- Settings ---
    CTextureRes* m_texture = nullptr;
    bool m_backgroundTexture = true;
    bool m_beamTexture = true;
    bool m_armsTexture = true;
    bool m_renderBlended = false;
    bool m_groupPlayer = false;
    int m_lightningsNumber = 1;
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
    Vec2 m_visibleTime{1.0f, 1.0f};
    Vec2 m_hiddenTime{0.0f, 0.0f};
    float m_blendOutTime = 0.0f;
    Vec2 m_armPosition{0.1f, 0.9f};
    Vec2 m_armTimeBetween{0.1f, 0.3f};
    float m_armSize = 0.8f;
    Vec2 m_armLifeTime{0.2f, 0.4f};
    Vec2 m_armBlendOutTime{0.2f, 0.2f};
    Vec2 m_armScale{0.5f, 1.0f};
    Vec2 m_armAngle{0.7853982f, 1.5707964f};
    float m_segmentWidth = 0.1f;
    float m_segmentWidthScaleAtStart = 1.0f;
    float m_segmentWidthScaleLength = 0.0f;
    float m_segmentLength = 1.0f;
    float m_segmentLengthScale = 999999.875f;
    float m_segmentMaxMoveDist = 0.4f;
    Vec2 m_segmentMoveTime{0.01f, 0.05f};
    Vec2 m_segmentNotMoveTime{0.5f, 1.0f};
    Vec2 m_segmentShowTime{0.01f, 0.02f};
    Vec2 m_segmentBlendTime{0.1f, 0.1f};
    int m_segmentFxGap = 0;
    float m_movingTexWidth = 0.2f;
    float m_movingTexturePerMeter = 0.5f;
    float m_movingTextureSpeed = 0.0f;
    float m_softnessStartDistance = 0.0f;
    // Per band (background, beam, arms): the texture's vertical layout, the
    // colour curve and its period.
    float m_bandOffset[3] = {0.0f, 0.2f, 0.6f};
    float m_bandHeight[3] = {0.2f, 0.4f, 0.4f};
    CCurveColorPtr m_colorCurve[3];
    float m_colorTime[3] = {0.0f, 0.0f, 0.0f};
    bool m_fxGlobalPosition = false;
    bool m_active = false;
    int m_extraId = -1;
    int m_endPositionEntityId = -1; // none
    int m_endPositionBone = -1;     // the centre of mass when -1

    // --- Path ---
    Vec3 m_startPosition{0.0f, 0.0f, 0.0f};
    Vec3 m_endPosition{0.0f, 0.0f, 0.0f};
    Vec3 m_startNormal{1.0f, 0.0f, 0.0f};
    Vec3 m_endNormal{1.0f, 0.0f, 0.0f};
    CCurve3DPtr m_curve;

    // --- Run-time state ---
    TDynArray<CLightning*> m_lightnings;
    Vec4 m_bandColor[3] = {{1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}};
    Box m_box = Box::Empty();
    TDynArray<SVisibilityEvent> m_visibilityChanges;
    float m_totalTime = 0.0f;
    bool m_visibilityEvents = false;
    bool m_firstTickDone = false;
    Vec3 m_worldPosition{0.0f, 0.0f, 0.0f};
    Quaternion m_worldRotation = Quaternion::Identity();

private:
    void DeleteBolts();
    // The path's ends and normals from the curve's first and last keys.
    void ReadCurveEnds();
    // The end point from the end-position entity; false when not found.
    bool FollowEndEntity();
    void UpdateBandColours();
};

// What the render scene tells a lightning of its visibility (nothing it
// acts on); the shell installs it as the world's GLightningUpdateable.
void SetLightningUpdateable(CEntity& lightning, bool updateable);
