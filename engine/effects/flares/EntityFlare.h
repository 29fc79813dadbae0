#pragma once
// CEntityFlare: a glowing camera-facing sprite placed by scripts. Its
// billboard fades with the camera's distance, with the angle between the
// camera and the flare's Y axis and towards the screen edge; a visible flare
// adds a flare record to the current render list (the renderer draws the
// billboard and its occlusion test from it) and may show a lens flare of the
// named definition. A volumetric quad (a light shaft along the local Y axis,
// turned to the camera, scrolled by up to two noise textures) is written
// straight into the shared flare stream as a fragment.
//
// Failure: a missing texture turns off the billboard or the quad; a full
// flare stream drops the quad for the frame with a warning; an unknown
// lens-flare name sets the lens-flare intensity to 0.
//
// Threads: setters and GatherRenderListPerChunk (which updates the noise
// offsets) on the main thread; PostTransformTickMT on the post-transform
// jobs, writing only the animation value.

#include "core/base/String.h"
#include "core/math/Vector.h"
#include "engine/world/EntityRenderable.h"

#include <cstdint>

class CEntityCamera;
class CLensFlareGraph;
class CTextureRes;
struct CFlareObject;

class CEntityFlare : public CEntityRenderable
{
public:
    static constexpr uint32_t ENTITY_TYPE = TYPE_FLARE;
    static inline unsigned short m_geometryStreamId = 0; // the flare stream

    struct SNoiseLayer
    {
        Vec4 m_direction = {0.0f, 0.0f, -1.0f, 0.0f};
        CTextureRes* m_texture = nullptr;
        float m_speed = 0.0f;
        float m_scaleU = 1.0f;
        float m_scaleV = 1.0f;
        bool m_additive = false;
        bool m_randomStart = false;
        float m_offsetU = 0.0f;
        float m_offsetV = 0.0f;
    };

    CEntityFlare();
    // Releases the four textures and the lens-flare reference.
    ~CEntityFlare() override;

    // --- Script setters ---
    void SetTexture(const char* name);
    void SetVolumetricTexture(const char* name);
    void SetVolumetricNoiseTexture(int layer, const char* name);
    // Rotation in degrees; softness a distance.
    void SetParams(float width, float height, float rotation, float cameraOffset, bool fadeColour, float softness,
                   unsigned occlusionSize);
    void SetVolumetricSize(float width, float height);
    void SetVolumetricParams(float offset, float softness);
    void SetDistanceParams(float nearStart, float nearEnd, float farStart, float farEnd);
    // Degrees.
    void SetAngleParams(float start, float end);
    void SetScreenCenterOffParams(float start, float end);
    void SetVolumetricDistanceParams(float nearStart, float nearEnd, float farStart, float farEnd);
    void SetVolumetricNoiseParams(int layer, float scaleU, float scaleV, float speed, float angle, float angle2,
                                  bool additive, bool randomStart);
    void SetColor(float r, float g, float b, float intensity);
    void SetVolumetricColor(float r, float g, float b, float intensity);
    void SetVolumetricBlendMode(int mode);
    // Above 0.99 stored as 100.
    void SetOcclusionFadeSpeed(float speed) { m_occlusionFadeSpeed = speed > 0.99f ? 100.0f : speed; }
    // Type 0 none, 1 sine, 2 saw, 3 scene curve; refreshes the tick lists.
    void SetAnimParams(int type, float speed, float amplitude);
    // Holds the named definition; an empty or unknown name sets the
    // intensity to 0. The previous definition is released.
    void SetLensFlareParams(const char* name, float intensity);

    // --- The entity ---
    // 2 while in the world with an animation that shows (type 3 always).
    int UsePostTransformTick() override;
    void PostTransformTick() override {}
    void PostTransformTickMT() override;
    void GatherRenderListPerChunk(unsigned short chunk, unsigned short passFlags, const Box& box) const override;
    int GetAgent() const override { return m_agent; }
    void SetAgent(int agent) override { m_agent = agent; }
    Box GetBoundingBox() const override;

    // --- Fades (pure, for a camera at that distance / angle / clip point) ---
    float NearFade(float distance) const;
    float FarFade(float distance) const;
    float EdgeFade(float angle) const;
    // clip is the flare's position under the view-projection; aspect the
    // viewport's height over its width.
    float ScreenFade(const Vec4& clip, float aspect) const;
    // Fills the record of a flare seen with that fade (colour faded as the
    // fade-colour flag says); the flare's world position and axes given.
    void FillRecord(CFlareObject& record, const Vec3& position, const Vec3& axisX, const Vec3& axisY, const Vec3& axisZ,
                    float fade) const;
    // The volumetric fade for a camera d from the quad's plane.
    float VolumetricFade(float distance) const;
    // The flare shader's variant index (bits of SOFT, NOISE, NOISE_ADD, NOISE2,
    // NOISE2_ADD) and blend family (0 blend, 1 add, 2 mul) of the quad.
    unsigned VolumetricShaderFlags() const;
    unsigned VolumetricShaderMode() const;

    CTextureRes* m_texture = nullptr;
    CTextureRes* m_volumetricTexture = nullptr; // beside the billboard's: every gather tests both
    float m_width = 1.0f;
    float m_height = 1.0f;
    uint32_t m_occlusionSize = 0;
    float m_occlusionFadeSpeed = 0.2f;
    float m_rotation = 0.0f; // radians
    Vec4 m_color = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_intensity = 1.0f;
    uint32_t m_flareId = 0;
    float m_cameraOffset = 0.0f;
    bool m_fadeColor = true;
    bool m_blockRotation = false;
    bool m_groupPlayer = false;
    float m_softness = 0.0f;
    float m_sortOffset = 0.0f;
    float m_angleStart = 1.5707964f;
    float m_angleRate = 0.0f;
    float m_nearStart = 1.0f;
    float m_farStart = 150.0f;
    float m_nearRate = 0.5f;
    float m_farRate = 0.02f;
    float m_screenStart = 2.0f;
    float m_screenRate = 0.0f;
    float m_lensFlareIntensity = 0.0f;
    float m_animValue = 0.0f;

private:
    // The lens-flare name's definition (LensFlareGraph), by the fields the
    // billboard's gather reads, which come first: a frame over many flares
    // reads few lines of each.
    mutable const CLensFlareGraph* m_lensFlareGraph = nullptr;
    mutable uint32_t m_lensFlareGeneration = 0;
    mutable bool m_lensFlareLookedUp = false;

public:
    String m_lensFlareName;
    int32_t m_animType = 0;
    float m_animSpeed = 10.0f;
    float m_animAmplitude = 1.0f;
    int32_t m_agent = -1;
    float m_volumetricWidth = 1.0f;
    float m_volumetricHeight = 1.0f;
    Vec4 m_volumetricColor = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_volumetricOffset = 0.0f;
    float m_volumetricSoftness = 0.0f;
    float m_volumetricIntensity = 1.0f;
    float m_volumetricSortOffset = 0.0f;
    bool m_volumetricBlockRotation = false;
    uint8_t m_volumetricBlendMode = 1;
    uint8_t m_volumetricBlendState = 10;
    mutable SNoiseLayer m_noise[2];
    float m_volumetricNearStart = 2.0f;
    float m_volumetricNearRate = 0.33f;
    float m_volumetricFarStart = 150.0f;
    float m_volumetricFarRate = 0.02f;

private:
    // The billboard's fades, record, lens flare and debug quad.
    void GatherBillboard(const CEntityCamera& camera) const;
    void GatherVolumetric() const;
    // The definition of the lens-flare name, looked up again only when the
    // name or the manager's definitions change (gathers run on the main
    // thread only).
    const CLensFlareGraph* LensFlareGraph() const;
};
