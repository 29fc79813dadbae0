#pragma once
// CEntityLight: a local light placed in the world: a point, spot, tube or
// angled-tube light with colour, intensity, range, cone, an optional
// projector texture and clip box, shadow settings and a simple intensity
// animation. It lives in the light grid of the world's render scene (not in
// the entity grid) exactly while it is attached, loaded and visible; the
// gather of the visible lights turns it into one light object of the frame
// (EntityLightRender.cpp), with its shadow casters, and the world's
// forward-light and particle-light queries read it.
//
// The light's frame is its world matrix: the second row is the forward axis
// (the spot cone's direction and the tube's axis), the first and third the
// side axes, the fourth the position.
//
// Failure: out-of-range ranges and angles are clamped without a message; a
// projector texture of the wrong kind logs an error and the blank
// environment map (point light) or the blank diffuse texture (spot light)
// stands in for it.
//
// Thread-safety: the setters, Attach, Detach, Load, Unload and SetVisible
// run on the main thread. PostTransformTickMT writes only the animation
// value; TransformTickMT only queues the grid update. The gather and the
// world's queries run on gather jobs; they read the light, except the
// forward priority, which each query computes from the light alone (so
// concurrent writers store one value).

#include "core/math/Box.h"
#include "core/math/Matrix.h"
#include "core/math/Vector.h"
#include "engine/world/EntityRenderable.h"

#include <atomic>
#include <cstdint>

class CFragmentListMT;
class CTextureRes;
struct CLightObject;

class CEntityLight : public CEntityRenderable
{
public:
    static constexpr uint32_t ENTITY_TYPE = TYPE_LIGHT;

    enum ELightType : uint32_t
    {
        LIGHT_POINT = 0,
        LIGHT_SPOT = 1,
        LIGHT_TUBE = 2,
        LIGHT_ANGLED_TUBE = 3,
    };

    // The animation kinds of the intensity.
    enum EAnimType : uint32_t
    {
        ANIM_NONE = 0,
        ANIM_SINE = 1,
        ANIM_SAWTOOTH = 2,
        ANIM_LIGHT_CURVE = 3,
    };

    static constexpr float MinRange = 0.005f;
    static constexpr float MinFalloff = 0.1f;
    static constexpr float MinConeBand = 0.1f;          // falloff less hotspot
    static constexpr float MaxSpotFalloff = 1.3707963f; // pi / 2 - 0.2
    static constexpr float MaxFalloff = 2.9415927f;     // pi - 0.2, the other types

    CEntityLight();
    ~CEntityLight() override;

    // --- Entity hooks ---
    void Attach(CWorld* world) override;
    void Detach(CWorld* world) override;
    // 2 (the parallel post-transform list) while attached, loaded and
    // animated; else 0.
    int UsePostTransformTick() override;
    void PostTransformTick() override {}
    // The animation value of the current time.
    void PostTransformTickMT() override;
    // Queues the moved light's box and size while loaded and visible.
    void TransformTickMT() override;
    void DebugGatherRenderListPerChunk(unsigned short, unsigned short, const Box&) const override {}
    // The light object of the frame (EntityLightRender.cpp).
    void GatherRenderListPerChunkMT(CFragmentListMT& list, unsigned short chunk, unsigned short passFlags,
                                    const Box& box) const override;
    int GetAgent() const override { return m_agent; }
    void SetAgent(int agent) override;
    // Enters or leaves the light grid when changed on a loaded light with a
    // transform.
    void SetVisible(bool visible) override;
    // The light's box from its frame, range and falloff angle.
    Box GetBoundingBox() const override;

    // --- Lifecycle ---
    // Sets the distance visibility.
    void Create(float distanceVisibility);
    // Into (Load) or out of (Unload) the light grid while visible; set or
    // clear the loaded flag. Both answer true.
    bool Load();
    bool Unload();
    bool IsLoaded() const { return (m_stateFlags & STATE_LOADED) != 0; }

    // --- Settings ---
    // range at least MinRange; inner 0 when negative, else at most
    // range - MinRange.
    void SetRange(float range, float inner);
    void SetLightType(unsigned type);
    // Radians: falloff at least MinFalloff and at most the type's maximum;
    // hotspot 0 when negative, else at most falloff - MinConeBand.
    void SetHotspotFalloff(float hotspot, float falloff);
    // Stores the subtype, its parameter and colour, then clamps the stored
    // angles as SetHotspotFalloff does.
    void SetLightSubtype(int subtype, float parameter, float r, float g, float b);
    void SetColor(float r, float g, float b);
    void SetIntensity(float intensity);
    void SetSpecularIntensity(float intensity);
    void SetNegativeLightMode(unsigned mode) { m_negativeLightMode = mode; }
    void SetCastShadows(bool cast) { m_castShadows = cast; }
    void SetIgnoreShadowCaster(unsigned entityId) { m_ignoredShadowCaster = entityId; }
    void SetShadowsUseSpotEnable(bool enable) { m_shadowsUseSpot = enable; }
    void SetShadowQuality(float quality) { m_shadowQuality = quality; }
    void SetShadowIntensity(float intensity) { m_shadowIntensity = intensity; }
    void SetShadowFadeoutStart(float distance) { m_shadowFadeoutStart = distance; }
    void SetShadowFadeoutEnd(float distance) { m_shadowFadeoutEnd = distance; }
    void SetShadowLODDistance(float distance) { m_shadowLODDistance = distance; }
    void SetShadowSoftness(float) {}
    // Takes the full length and keeps half of it.
    void SetTubeLen(float length) { m_tubeHalfLength = length * 0.5f; }
    void SetClipBoxEnabled(bool enabled) { m_clipBoxEnabled = enabled; }
    void SetClipBoxSize(float x, float y, float z) { m_clipBoxSize = Vec3(x, y, z); }
    void SetClipBoxOffset(float x, float y, float z) { m_clipBoxOffset = Vec3(x, y, z); }
    // Degrees, kept as radians.
    void SetClipBoxAngle(float x, float y, float z);
    void SetClipBoxFalloff(float falloff) { m_clipBoxFalloff = falloff; }
    void SetAffectsParticles(bool affects) { m_affectsParticles = affects; }
    // Both 0 stops the animation and zeroes its value.
    void SetAnimType(unsigned type1, unsigned type2);
    void SetAnimSpeed(float speed1, float speed2);
    void SetAnimAmplitude(float amplitude1, float amplitude2);
    // Releases the held texture, then holds the one of the name's file part;
    // none for a null or empty name. A point light needs a cube texture, a
    // spot light a 2D one (else logged, and the blank stands in).
    void SetProjectorTex(const char* name);

    // Colour x intensity with the specular intensity in w; the four
    // distance and cone terms a forward shader evaluates.
    void UpdateForwardColor();
    void UpdateForwardFalloff();

    // The light's box for another range and falloff angle.
    Box GetBoundingBox(float range, float falloff) const;
    // The light's world matrix (identity while detached).
    const Matrix& GetFrame() const;

    // --- Drawing (EntityLightRender.cpp), on the gather jobs ---
    // Shadow casters of a light object; whether any was gathered.
    bool GatherShadowCastersMT(CFragmentListMT& list, CLightObject& light) const;
    bool GatherSpotShadowCastersMT(CFragmentListMT& list, CLightObject& light) const;
    bool GatherPointShadowCastersMT(CFragmentListMT& list, CLightObject& light) const;
    // The shadow-map size within maxWidth x maxHeight, by quality and the
    // camera's distance beyond the shadow LOD distance.
    void SetShadowMapSize(CLightObject& light, unsigned maxWidth, unsigned maxHeight) const;

    // --- The world's queries, on the gather jobs ---
    // Tubes always reach; a point or spot light reaches a box whose nearest
    // point lies within the range.
    bool IntersectBoxWS(const Box& box) const;
    // The half-diagonal of the light's box plus a quarter of the luminance
    // of colour x intensity (the box argument is not used).
    void UpdateForwardLightPriority(const Box& box) const;
    // qsort order of two light-grid ids of GWorld's render scene: descending
    // forward priority.
    static int Cmp(const void* a, const void* b);
    // The light's slot (0 .. 3) of the 15 forward-light vectors.
    void FillLightParams(Vec4* params, unsigned slot) const;
    // The light's colour at a particle box; true when it is a darkening
    // factor (a negative light in mode 1).
    bool CalcParticleLighting(const Box& box, Vec4& colour) const;

    float GetForwardPriority() const { return m_forwardPriority.load(std::memory_order_relaxed); }
    float GetAnimationValue() const { return m_animValue; }

    // --- Fields ---
    struct SAnimation
    {
        uint32_t m_type = ANIM_NONE;
        float m_amplitude = 1.0f;
        float m_speed = 10.0f;
    };

    uint32_t m_lightType = LIGHT_POINT;
    float m_range = 1.0f;
    Vec4 m_color = {1.0f, 1.0f, 1.0f, 1.0f};
    Vec4 m_subtypeColor = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_intensity = 1.0f;
    float m_specularIntensity = 1.0f;
    float m_innerRange = 0.995f;
    float m_subtypeParam = 0.5f;
    int32_t m_subtype = 0;
    uint32_t m_negativeLightMode = 1;
    float m_shadowQuality = 0.5f;
    float m_shadowLODDistance = 0.0f;
    bool m_castShadows = false;
    bool m_shadowsUseSpot = false;
    float m_shadowIntensity = 0.8f;
    float m_shadowFadeoutStart = 50.0f;
    float m_shadowFadeoutEnd = 60.0f;
    float m_hotspot = 0.0f; // radians, half-angles
    float m_falloff = 0.0f;
    float m_tubeHalfLength = 0.0f;
    CTextureRes* m_projectorTexture = nullptr; // one reference held
    Vec4 m_forwardColor = {1.0f, 1.0f, 1.0f, 1.0f};
    Vec4 m_forwardFalloff = {0.0f, 0.0f, 0.0f, 0.0f}; // t0, t1, t2, t3
    float m_animValue = 0.0f;                         // added to the intensity when drawn
    SAnimation m_anim[2];
    bool m_clipBoxEnabled = false;
    Vec3 m_clipBoxOffset = {0.0f, 0.0f, 0.0f}; // in the light's frame
    Vec3 m_clipBoxSize = {2.0f, 2.0f, 2.0f};   // half extents
    Vec3 m_clipBoxAngles = {0.0f, 0.0f, 0.0f}; // radians about x, y, z
    float m_clipBoxFalloff = 0.5f;
    uint32_t m_ignoredShadowCaster = 0; // entity id
    int32_t m_agent = -1;
    bool m_affectsParticles = true;

protected:
    // The light grid instead of the entity grid.
    void AddToRenderScene(CRenderScene& scene) override;
    void RemoveFromRenderScene(CRenderScene& scene) override;

private:
    bool IsCone() const { return m_lightType == LIGHT_SPOT || m_lightType == LIGHT_ANGLED_TUBE; }
    // Whether the light is in the light grid.
    bool IsRegistered() const;

    // Written by the world's forward-light queries on any gather job.
    mutable std::atomic<float> m_forwardPriority{3.4028235e38f};
};
