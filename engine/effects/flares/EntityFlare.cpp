/*
 * Turns the values scripts set on a flare into render data, once per main-view gather. The setters
 * store ready-made rates, radians and blend states, so the gather only multiplies and clamps.
 * GatherRenderListPerChunk is the entry: it may emit a volumetric quad, written straight into the
 * shared vertex stream with a fragment, and a billboard, which leaves here only as a record in the
 * render list. Both paths work out a fade first and stop early when it is too small to see. The
 * animation tick meets the gather in one field, m_animValue, which is added to the intensity when
 * the record is filled. Noise offsets and the cached lens-flare definition are mutable state that
 * the const gathers update.
 */
#include "engine/effects/flares/EntityFlare.h"

#include "core/log/Log.h"
#include "core/math/Matrix.h"
#include "engine/effects/EffectTextures.h"
#include "engine/effects/flares/LensFlares.h"
#include "engine/render/Render.h"
#include "engine/render/RenderList.h"
#include "engine/render/RenderStates.h"
#include "engine/render/RenderUtils.h"
#include "engine/render/SceneParams.h"
#include "engine/render/SortGroups.h"
#include "engine/resource/RenderUtils.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/ResourceSystem.h"
#include "engine/resource/VertexFormats.h"
#include "engine/visibility/LineRender.h"
#include "engine/world/EntityCamera.h"
#include "engine/world/TransformManager.h"
#include "engine/world/World.h"
#include "game/GlobalVars.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace
{
constexpr float DegreesToRadians = 0.017453292f;
constexpr unsigned short MainViewFlag = 1;
constexpr float VisibleFadeMin = 0.01f;
constexpr unsigned VolumetricVertexCount = 4;
constexpr unsigned QuadIndexCount = 6;
constexpr uint32_t CullMaskCamera = 1;
constexpr uint32_t CullMaskPlayer = 2;
// The flare shader's option bits (engine/resource/SystemResources.cpp).
constexpr unsigned OptionSoft = 2;
constexpr unsigned OptionNoise = 4;
constexpr unsigned OptionNoiseAdd = 8;
constexpr unsigned OptionNoise2 = 16;
constexpr unsigned OptionNoise2Add = 32;
// Debug drawing ("r_show_flares", "r_show_box_flare", "r_show_box").
constexpr uint32_t DebugColorOccluded = 0xFF00FF00;
constexpr uint32_t DebugColorPlain = 0xFF0000FF;
constexpr uint32_t DebugColorVolumetric = 0xFFFF0000;
constexpr uint32_t DebugColorBox = 0xFFFF0000;
constexpr float DebugLineAlpha = 0.25f;

// Only uniqueness matters for the ids, so the constructor's relaxed increment is enough; nothing
// else is ordered by it.
std::atomic<uint32_t> s_nextFlareId{0};

float Clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

// 1 / d² of a softness distance; 0 below 0.0001.
float SoftnessOf(float distance) { return distance < 0.0001f ? 0.0f : 1.0f / (distance * distance); }

// The rule of the distance setters: rates from the ends, 10 and -10 for
// spans of 0.1 or less.
void DistanceParams(float a, float b, float c, float d, float& nearStart, float& nearRate, float& farStart,
                    float& farRate)
{
    // The near fade is (distance - nearStart) * nearRate, clamped. With ends 1 and 3 the rate is
    // 0.5, so a camera at distance 2 gets 0.5 and one at 3 or beyond gets 1. The fallback of 10 is
    // a ramp 0.1 long, which also keeps equal or reversed ends from dividing by zero or flipping
    // the sign.
    nearStart = a;
    nearRate = b > a + 0.1f ? 1.0f / (b - a) : 10.0f;
    farStart = c;
    farRate = d > c + 0.1f ? -1.0f / (d - c) : -10.0f;
}

// The texture for the file-name part of the name; none for no name.
void SetTextureOf(CTextureRes*& texture, const char* name)
{
    ReleaseTexture(texture);
    if (name && *name)
        texture = GTexRes.GetRes(String(name).GetFilenameFromPath(), 0);
}

// Alpha goes into the top byte, then red, green and blue. Each channel is clamped before it is
// rounded, so (1, 0.5, 0, 1) packs to 0xFFFF8000 and values above 1 are cut off; brightness beyond
// that has to travel separately.
uint32_t PackColor(const Vec4& color)
{
    const auto byte = [](float channel) { return static_cast<uint32_t>(std::lround(Clamp01(channel) * 255.0f)); };
    return byte(color.w) << 24 | byte(color.x) << 16 | byte(color.y) << 8 | byte(color.z);
}

// Needs a world to exist. The result can be null, and the callers that may run without a camera
// test it.
const CEntityCamera* Camera() { return GWorld->GetCamera(); }

// A debug quad of the line renderer at a quarter of the colour's alpha.
void DrawDebugQuad(uint32_t color, Vec4* corners)
{
    // The alpha scale belongs to the shared line renderer, so it is put back after the quad;
    // otherwise everything drawn later would be dimmed as well.
    const float alphaScale = GLineRender.m_alphaScale;
    GLineRender.m_alphaScale = alphaScale * DebugLineAlpha;
    GLineRender.DrawQuad3D(color, corners, nullptr, SG_Translucent1);
    GLineRender.m_alphaScale = alphaScale;
}

// The screen-edge fade of a flare at clip (see ScreenFade).
[[gnu::always_inline]] inline float FlareScreenFade(float start, float rate, const Vec4& clip, float aspect)
{
    // At or behind the camera plane the division by w means nothing, so no screen fade is applied.
    // A rate of 0 is how SetScreenCenterOffParams turns the fade off.
    if (clip.w < 1e-6f || rate == 0.0f)
        return 1.0f;
    const float x = clip.x / clip.w;
    // Scaling y by height over width measures the radius in half screen widths. On a 16:9 view the
    // side edge lies at 1 and the top edge at 0.5625, so the fade's contour is a circle on screen.
    // With start 0.5 and rate 2, radius 0.75 leaves 0.5.
    const float y = clip.y / clip.w * aspect;
    return 1.0f - Clamp01((std::sqrt(x * x + y * y) - start) * rate);
}

// The record of a flare seen with that fade, every field written once.
[[gnu::always_inline]] inline void FillFlareRecord(const CEntityFlare& flare, CFlareObject& record,
                                                   const Vec3& position, const Vec3& axisX, const Vec3& axisY,
                                                   const Vec3& axisZ, float fade)
{
    record.m_position = position;
    record.m_axisY = axisY;
    record.m_axisZ = axisZ;
    record.m_axisX = axisX;
    record.m_width = flare.m_width;
    record.m_height = flare.m_height;
    record.m_cameraOffset = flare.m_cameraOffset;
    record.m_sortOffset = flare.m_sortOffset;
    record.m_occlusionSize = flare.m_occlusionSize;
    record.m_occlusionFadeSpeed = flare.m_occlusionFadeSpeed;
    record.m_rotation = flare.m_rotation;
    const Vec4& color = flare.m_color;
    // With the fade-colour flag all four channels shrink; without it only alpha does. At fade 0.5,
    // white becomes (0.5, 0.5, 0.5, 0.5) or (1, 1, 1, 0.5).
    record.m_color = flare.m_fadeColor ? color * fade : Vec4(color.x, color.y, color.z, color.w * fade);
    record.m_intensity = flare.m_intensity + flare.m_animValue;
    record.m_texture = TextureIdOf(flare.m_texture);
    record.m_flareId = flare.m_flareId;
    record.m_fadeColor = flare.m_fadeColor;
    record.m_blockRotation = flare.m_blockRotation;
    record.m_groupPlayer = flare.m_groupPlayer;
    // Softness applies only to flares without an occlusion size; the others get 0 whatever the
    // setter stored.
    record.m_softness = flare.m_occlusionSize != 0 ? 0.0f : flare.m_softness;
    // -1 stands for no lens flare. GatherBillboard overwrites it after this call when it has
    // gathered one, so the order of the two matters.
    record.m_lensFlare = -1;
}
} // namespace

CEntityFlare::CEntityFlare()
    : CEntityRenderable(TYPE_FLARE)
    , m_flareId(s_nextFlareId.fetch_add(1, std::memory_order_relaxed))
{
}

CEntityFlare::~CEntityFlare()
{
    ReleaseTexture(m_texture);
    ReleaseTexture(m_volumetricTexture);
    for (SNoiseLayer& layer : m_noise)
        ReleaseTexture(layer.m_texture);
    // Looked up by name and not through the cached pointer, which may be unset or come from an
    // older generation of definitions.
    if (CLensFlareGraph* graph = GLensFlareManager.GetFlare(m_lensFlareName))
        graph->RemoveRef();
}

// --- Setters ---

void CEntityFlare::SetTexture(const char* name) { SetTextureOf(m_texture, name); }

void CEntityFlare::SetVolumetricTexture(const char* name) { SetTextureOf(m_volumetricTexture, name); }

void CEntityFlare::SetVolumetricNoiseTexture(int layer, const char* name)
{
    // Only layers 0 and 1 exist; any other index is ignored without a message, as in
    // SetVolumetricNoiseParams.
    if (layer >= 0 && layer < 2)
        SetTextureOf(m_noise[layer].m_texture, name);
}

void CEntityFlare::SetParams(float width, float height, float rotation, float cameraOffset, bool fadeColour,
                             float softness, unsigned occlusionSize)
{
    m_width = width;
    m_height = height;
    m_rotation = rotation * DegreesToRadians;
    m_cameraOffset = cameraOffset;
    m_fadeColor = fadeColour;
    // Stored as the inverse square, so a distance of 2 becomes 0.25, and 0 means no softness.
    m_softness = SoftnessOf(softness);
    m_occlusionSize = occlusionSize;
}

void CEntityFlare::SetVolumetricSize(float width, float height)
{
    // Both are half extents: the quad reaches this far to each side of its centre, so a width of 1
    // draws a quad 2 units wide.
    m_volumetricWidth = width;
    m_volumetricHeight = height;
}

void CEntityFlare::SetVolumetricParams(float offset, float softness)
{
    // The offset runs along the local Y axis from the entity to the quad's lower edge, not to its
    // centre; GatherVolumetric adds the half height on top.
    m_volumetricOffset = offset;
    m_volumetricSoftness = SoftnessOf(softness);
}

void CEntityFlare::SetDistanceParams(float nearStart, float nearEnd, float farStart, float farEnd)
{
    DistanceParams(nearStart, nearEnd, farStart, farEnd, m_nearStart, m_nearRate, m_farStart, m_farRate);
}

void CEntityFlare::SetAngleParams(float start, float end)
{
    m_angleStart = start * DegreesToRadians;
    const float stop = end * DegreesToRadians;
    // From 30 to 60 degrees the rate is about 1.91 per radian, which makes EdgeFade 0.5 at 45
    // degrees. A span of 0.001 radians or less, or a reversed one, gives rate 0 and so no angle
    // fade at all.
    m_angleRate = stop > m_angleStart + 0.001f ? 1.0f / (stop - m_angleStart) : 0.0f;
}

void CEntityFlare::SetScreenCenterOffParams(float start, float end)
{
    m_screenStart = start;
    m_screenRate = end > start + 0.0001f ? 1.0f / (end - start) : 0.0f;
}

void CEntityFlare::SetVolumetricDistanceParams(float nearStart, float nearEnd, float farStart, float farEnd)
{
    DistanceParams(nearStart, nearEnd, farStart, farEnd, m_volumetricNearStart, m_volumetricNearRate,
                   m_volumetricFarStart, m_volumetricFarRate);
}

void CEntityFlare::SetVolumetricNoiseParams(int index, float scaleU, float scaleV, float speed, float angle,
                                            float angle2, bool additive, bool randomStart)
{
    if (index < 0 || index >= 2)
        return;
    SNoiseLayer& layer = m_noise[index];
    layer.m_scaleU = scaleU;
    layer.m_scaleV = scaleV;
    layer.m_speed = speed;
    layer.m_additive = additive;
    // The offsets are drawn only when the flag goes from off to on. A script may therefore set the
    // parameters again while the flare is shown without making the noise jump.
    if (randomStart && !layer.m_randomStart)
    {
        layer.m_offsetU = static_cast<float>(std::rand()) * (1.0f / 2147483648.0f);
        layer.m_offsetV = static_cast<float>(std::rand()) * (1.0f / 2147483648.0f);
    }
    layer.m_randomStart = randomStart;
    const float a = angle * DegreesToRadians;
    const float b = angle2 * DegreesToRadians;
    // A unit vector in world space from two angles: 0 and 0 give (0, -1, 0), straight down the
    // world Y axis, and a first angle of 90 gives (0, 0, 1). GatherVolumetric projects it onto the
    // quad's axes to get the scroll.
    layer.m_direction = {-std::cos(a) * std::sin(b), -std::cos(a) * std::cos(b), std::sin(a), 0.0f};
}

void CEntityFlare::SetColor(float r, float g, float b, float intensity)
{
    m_color = {r, g, b, 1.0f};
    m_intensity = intensity;
}

void CEntityFlare::SetVolumetricColor(float r, float g, float b, float intensity)
{
    m_volumetricColor = {r, g, b, 1.0f};
    m_volumetricIntensity = intensity;
}

void CEntityFlare::SetVolumetricBlendMode(int mode)
{
    m_volumetricBlendMode = static_cast<uint8_t>(mode);
    // Worked out here once, so the gather only copies the state into the fragment.
    m_volumetricBlendState = RUtils::BlendModeToBlendState(static_cast<uint32_t>(mode), true);
}

void CEntityFlare::SetAnimParams(int type, float speed, float amplitude)
{
    m_animType = type;
    m_animSpeed = speed;
    m_animAmplitude = amplitude;
    // The animation value is added to the intensity even when no animation runs, and a flare of
    // type 0 is no longer ticked, so a leftover value would stay in the brightness.
    if (type == 0)
        m_animValue = 0.0f;
    // Comes last because the tick decision in UsePostTransformTick reads the animation type stored
    // above.
    PostTransformTickListUpdate();
}

void CEntityFlare::SetLensFlareParams(const char* name, float intensity)
{
    // Has to be fetched before the name is replaced, since the name is the only key to the
    // definition held so far.
    CLensFlareGraph* previous = GLensFlareManager.GetFlare(m_lensFlareName);
    m_lensFlareName = String(name ? name : "");
    m_lensFlareIntensity = intensity;
    // The generation does not change when only the name does, so this flag is what makes
    // LensFlareGraph drop its old pointer.
    m_lensFlareLookedUp = false;
    CLensFlareGraph* graph = m_lensFlareName.IsEmpty() ? nullptr : GLensFlareManager.GetFlare(m_lensFlareName);
    if (graph)
        graph->AddRef();
    else
        m_lensFlareIntensity = 0.0f;
    if (previous && previous != graph)
        previous->RemoveRef();
}

const CLensFlareGraph* CEntityFlare::LensFlareGraph() const
{
    const uint32_t generation = GLensFlareManager.GetGeneration();
    // The flag is kept apart from the pointer because null is a valid cached answer: an unknown
    // name is not searched for again each frame. A new generation forces a fresh lookup, so a
    // pointer from before the definitions changed is not used.
    if (!m_lensFlareLookedUp || m_lensFlareGeneration != generation)
    {
        m_lensFlareGraph = GLensFlareManager.GetFlare(m_lensFlareName);
        m_lensFlareGeneration = generation;
        m_lensFlareLookedUp = true;
    }
    return m_lensFlareGraph;
}

// --- Ticks ---

int CEntityFlare::UsePostTransformTick()
{
    if (!IsAttached() || m_animType == 0)
        return 0;
    // The comparison and the type test are joined before the choice, so type 3 ticks even at
    // intensity 0: its curve is added to the base and can light the flare alone.
    return m_intensity > 0.01f || m_animType == 3 ? 2 : 0;
}

void CEntityFlare::PostTransformTickMT()
{
    const float t = GetCurrentTime();
    if (m_animType == 3)
        m_animValue = GSceneParams.m_sunCurveValue * m_animAmplitude;
    else if (m_animType == 2 && m_intensity > 0.01f)
        m_animValue = m_animAmplitude * 2.0f * (t * m_animSpeed - std::floor(t * m_animSpeed + 0.5f));
    else if (m_animType == 1 && m_intensity > 0.01f)
        m_animValue = std::sin(t * m_animSpeed) * m_animAmplitude;
}

// --- Fades ---

float CEntityFlare::NearFade(float distance) const { return Clamp01((distance - m_nearStart) * m_nearRate); }

float CEntityFlare::FarFade(float distance) const { return Clamp01((distance - m_farStart) * m_farRate); }

// Returns the share to take away, not the share that stays; GatherBillboard uses one minus it.
float CEntityFlare::EdgeFade(float angle) const { return Clamp01((std::fabs(angle) - m_angleStart) * m_angleRate); }

// Shares its code with the gather, so a caller asking for the fade gets the value the billboard is
// drawn with.
float CEntityFlare::ScreenFade(const Vec4& clip, float aspect) const
{
    return FlareScreenFade(m_screenStart, m_screenRate, clip, aspect);
}

float CEntityFlare::VolumetricFade(float distance) const
{
    return Clamp01((distance - m_volumetricNearStart) * m_volumetricNearRate) *
           Clamp01((distance - m_volumetricFarStart) * m_volumetricFarRate);
}

void CEntityFlare::FillRecord(CFlareObject& record, const Vec3& position, const Vec3& axisX, const Vec3& axisY,
                              const Vec3& axisZ, float fade) const
{
    FillFlareRecord(*this, record, position, axisX, axisY, axisZ, fade);
}

unsigned CEntityFlare::VolumetricShaderMode() const
{
    // The first index into the flare shader table. Every mode other than 0 and 1 falls into family
    // 2, so the index stays in range.
    return m_volumetricBlendMode == 0 ? 0 : (m_volumetricBlendMode == 1 ? 1 : 2);
}

unsigned CEntityFlare::VolumetricShaderFlags() const
{
    unsigned flags = 0;
    // Softness is an inverse square, so a distance of 200 is stored as 0.000025 and gets no soft
    // bit. The additive bits follow their flags even when the layer has no texture. Softness with
    // an additive first layer gives 2 + 4 + 8 = 14.
    flags |= m_volumetricSoftness > 0.0001f ? OptionSoft : 0;
    flags |= m_noise[0].m_texture ? OptionNoise : 0;
    flags |= m_noise[0].m_additive ? OptionNoiseAdd : 0;
    flags |= m_noise[1].m_texture ? OptionNoise2 : 0;
    flags |= m_noise[1].m_additive ? OptionNoise2Add : 0;
    return flags;
}

// --- Gathering ---

[[gnu::always_inline]] inline void CEntityFlare::GatherBillboard(const CEntityCamera& camera) const
{
    // Only what the fades need is held across the calls (acos, the lens
    // flare's gather), which keep nothing in registers; the axes are read
    // from the matrix once the flare is seen.
    const Matrix& world =
        m_transformId != -1 ? GTransformManager->GetWorldMatrix(m_transformId) : Matrix::s_identityMat;
    const Vec3 p = world.GetTranslation();
    Vec3 dir = camera.GetWorldPosition() - p;
    float dist = dir.Length();
    // With the camera on the flare there is no direction to normalise. The vector stays close to
    // zero, which puts the angle near 90 degrees, and the distance counts as 0.
    if (dist > 1e-7f)
        dir = dir * (1.0f / dist);
    else
        dist = 0.0f;
    // The angle is 0 when the camera looks straight down the flare's Y axis. Rounding can push the
    // dot of two unit vectors slightly past 1, where acos would give NaN and spoil the whole fade,
    // hence the clamp.
    const float angle = std::acos(std::clamp(Dot(world.Row(1).Xyz(), dir), -1.0f, 1.0f));
    const Vec4 clip = camera.GetViewProj().Transform(Vec4(p, 1.0f));
    const float aspect = GRender.m_renderWidth != 0
                             ? static_cast<float>(GRender.m_renderHeight) / static_cast<float>(GRender.m_renderWidth)
                             : 1.0f;
    // The four fades multiply, so any one at 0 hides the flare, and its lens flare too, because
    // the return comes before both.
    const float fade = NearFade(dist) * FarFade(dist) * (1.0f - EdgeFade(angle)) *
                       FlareScreenFade(m_screenStart, m_screenRate, clip, aspect);
    if (fade <= VisibleFadeMin)
        return;

    // The lens flare goes to lists of its own, so gathering it first changes
    // no record's order.
    CRenderList& list = GRender.GetCurrentRenderList();
    int32_t lensFlare = -1;
    if (m_lensFlareIntensity > 0.0f)
    {
        if (const CLensFlareGraph* graph = LensFlareGraph())
            lensFlare = graph->GatherIfSeen(p, m_lensFlareIntensity * fade, false);
    }
    CFlareObject record;
    FillFlareRecord(*this, record, p, world.Row(0).Xyz(), world.Row(1).Xyz(), world.Row(2).Xyz(), fade);
    record.m_lensFlare = lensFlare;
    list.m_flares.PushBack(record);
    // A record whose texture id is 0 is still added but counts no vertices. An occlusion size
    // doubles the count from one quad's 4 to 8.
    if (record.m_texture != 0)
        list.m_flareVertexCount += m_occlusionSize != 0 ? 8 : 4;
    if (VShowFlares.GetInt() != 0)
    {
        Matrix invView;
        Math::MatInverseFull(&invView, camera.GetView());
        Vec4 corners[4];
        RUtils::FlareBillboard(corners, p, record, invView, camera.GetViewProj(), camera.GetInvViewProj(),
                               GRender.m_renderWidth, GRender.m_renderHeight);
        DrawDebugQuad(m_occlusionSize != 0 ? DebugColorOccluded : DebugColorPlain, corners);
    }
}

void CEntityFlare::GatherRenderListPerChunk(unsigned short, unsigned short passFlags, const Box&) const
{
    // The main-view test does more than save work: GatherVolumetric advances the noise offsets, so
    // running it for further passes would scroll the noise several times a frame.
    if (!(passFlags & MainViewFlag) || VDrawFlares.GetInt() == 0 || !IsVisible())
        return;
    const CEntityCamera* camera = Camera();
    if (!camera)
        return;
    if (m_volumetricTexture && VDrawVolumetricFlares.GetInt() != 0)
        GatherVolumetric();
    if (m_texture)
        GatherBillboard(*camera);
    if (VShowBoxFlare.GetInt() != 0 || VShowBox.GetInt() != 0)
        GLineRender.DrawBox(static_cast<int>(DebugColorBox), GetBoundingBox(), SG_Translucent1);
}

void CEntityFlare::GatherVolumetric() const
{
    // Not tested here, because GatherRenderListPerChunk returns before this call when there is no
    // camera.
    const CEntityCamera* camera = Camera();
    const Matrix& world =
        m_transformId != -1 ? GTransformManager->GetWorldMatrix(m_transformId) : Matrix::s_identityMat;
    const Vec3 y = world.Row(1).Xyz();
    const Vec3 z = world.Row(2).Xyz();
    const Vec3 centre = world.GetTranslation() + y * (m_volumetricOffset + m_volumetricHeight);
    const Vec3 toCamera = camera->GetWorldPosition() - centre;
    const Vec3 v = toCamera.LengthSq() > 1e-5f ? toCamera.Normalized() : Vec3(0.0f, 0.0f, 0.0f);
    // Unless rotation is blocked, the quad turns about its Y axis only: the side vector is square
    // to both that axis and the view direction, so the shaft keeps its direction while its face
    // follows the camera.
    const Vec3 side = m_volumetricBlockRotation ? -z : Cross(y, v).Normalized();
    const Vec3 normal = Cross(y, side).Normalized();
    // The distance to the quad's plane, not to its centre. For a turning quad it is the distance
    // to the shaft's axis; for a blocked one it falls to 0 when seen edge-on, where the near fade
    // can hide the thin edge.
    const float d = std::fabs(Dot(toCamera, normal));
    const float fade = VolumetricFade(d);
    if (fade < VisibleFadeMin)
        return;

    Vec4 noiseConstants[2];
    const float dt = GetTimeDelta();
    for (unsigned i = 0; i < 2; ++i)
    {
        SNoiseLayer& layer = m_noise[i];
        if (!layer.m_texture)
        {
            noiseConstants[i] = {1.0f, 1.0f, 0.0f, 0.0f};
            continue;
        }
        const float s = dt * layer.m_speed;
        const Vec3 direction = layer.m_direction.Xyz();
        // Offsets are summed step by step, not computed from the time, so a change of speed or
        // direction carries on from the current place. At speed 0.5 and a 0.02 second frame, noise
        // moving straight down the shaft adds 0.01 to V and nothing to U. The V scale divides here
        // and must not be 0.
        layer.m_offsetU += layer.m_scaleU / layer.m_scaleV * Dot(side, direction) * s;
        layer.m_offsetV += s * Dot(direction, -y);
        noiseConstants[i] = {layer.m_scaleU * m_volumetricWidth, layer.m_scaleV * m_volumetricHeight, layer.m_offsetU,
                             layer.m_offsetV};
    }

    // Modes 1 and 2 fade through every channel, the others through alpha alone.
    const bool fadeAll = m_volumetricBlendMode == 1 || m_volumetricBlendMode == 2;
    const Vec4 factor = fadeAll ? Vec4(fade, fade, fade, fade) : Vec4(1.0f, 1.0f, 1.0f, fade);
    const Vec4 colour = {m_volumetricColor.x * factor.x, m_volumetricColor.y * factor.y, m_volumetricColor.z * factor.z,
                         m_volumetricColor.w * factor.w};
    const uint32_t packed = PackColor(colour);

    // Id 0 means that no stream has been set up; the quad is then skipped.
    if (m_geometryStreamId == 0 || m_geometryStreamId >= GRender.m_geometries.Count())
        return;
    CGeometryObject& stream = GRender.m_geometries[m_geometryStreamId];
    unsigned first = 0;
    uint8_t* room = stream.TryLockBuf(VolumetricVertexCount, &first);
    // No room means nothing was locked, so this path leaves without unlocking and without creating
    // a fragment.
    if (!room)
    {
        GLogSystem.PrintF(nullptr, LOG_WARNING, "Flare vertex buffer too small! (wanted to lock %d verts)\n",
                          static_cast<int>(VolumetricVertexCount));
        return;
    }
    const Vec3 s = side * m_volumetricWidth;
    const Vec3 u = y * m_volumetricHeight;
    // The corners run round the quad's edge. This order has to match the shared quad indices and
    // the texture coordinates below, where V is 1 at the far end of the shaft and 0 at the near
    // one.
    const Vec3 corners[4] = {centre + s + u, centre + s - u, centre - s - u, centre - s + u};
    const Vec2 uvs[4] = {{0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}};
    auto* vertices = reinterpret_cast<FlareVertex*>(room);
    Box bounds = Box::Empty();
    for (unsigned i = 0; i < 4; ++i)
    {
        vertices[i].m_position = corners[i];
        vertices[i].m_color = packed;
        vertices[i].m_uv = uvs[i];
        // Travels beside the packed colour because that is limited to 0 to 1 per channel, while
        // the intensity may be higher.
        vertices[i].m_param = m_volumetricIntensity;
        bounds.min = Min(bounds.min, corners[i]);
        bounds.max = Max(bounds.max, corners[i]);
    }
    stream.UnlockBuf(0);

    CFragmentListMT& fragments = GRender.GetCurrentRenderList().m_fragmentLists[0];
    SFragmentObject& fragment = *fragments.CreateFragment();
    fragment.m_sortGroup = SG_Translucent1;
    fragment.m_geometry = m_geometryStreamId;
    // Shifts the same six indices, read from index 0, to the four vertices just written.
    fragment.m_baseVertex = first;
    fragment.m_startIndex = 0;
    fragment.m_count = QuadIndexCount;
    fragment.m_bounds = bounds;
    fragment.m_sortBias = m_volumetricSortOffset;
    fragment.m_textures[0] = TextureIdOf(m_volumetricTexture);
    fragment.m_textures[1] = TextureIdOf(m_noise[0].m_texture);
    fragment.m_textures[2] = TextureIdOf(m_noise[1].m_texture);
    fragment.m_cullMask = m_groupPlayer ? CullMaskPlayer : CullMaskCamera;
    fragment.m_blendState = m_volumetricBlendState;
    // A quad with blocked rotation can be seen from behind, so neither side is culled.
    fragment.m_rasterizerState = RS_SOLID_CULL_NONE;
    fragment.m_depthStencilState = DSS_34;
    const CShaderRes* shader = GResourceSystem.m_flareShaders[VolumetricShaderMode()][VolumetricShaderFlags()];
    fragment.m_shader = shader ? shader->GetRenderObjectIndex() : 0;
    const bool noise = m_noise[0].m_texture || m_noise[1].m_texture;
    const bool soft = m_volumetricSoftness > FLT_MIN;
    if (noise || soft)
    {
        // The block is opened for the fragment's shader, so the shader must be set before this,
        // and constants go in only between begin and end.
        fragment.m_constBlock = fragments.BeginConstBlock(fragment.m_shader);
        if (noise)
            fragments.SetConst(SP_FlareNoiseUVMulAdd, noiseConstants, sizeof(noiseConstants));
        if (soft)
            fragments.SetConst(SP_SoftnessDistanceParam, &m_volumetricSoftness, sizeof(float));
        fragments.EndConstBlock();
    }
    if (VShowFlares.GetInt() != 0)
    {
        Vec4 debugCorners[4];
        for (unsigned i = 0; i < 4; ++i)
            debugCorners[i] = Vec4(corners[i], 1.0f);
        DrawDebugQuad(DebugColorVolumetric, debugCorners);
    }
}

Box CEntityFlare::GetBoundingBox() const
{
    const Matrix& world =
        m_transformId != -1 ? GTransformManager->GetWorldMatrix(m_transformId) : Matrix::s_identityMat;
    const Vec3 p = world.GetTranslation();
    Box box(p, p);
    const CEntityCamera* camera = Camera();
    if (m_texture)
    {
        // Without an occlusion size the flare has a size in the world, and a cube of the larger
        // side holds for any camera.
        if (m_occlusionSize == 0)
        {
            const float r = std::max(m_width, m_height);
            box = Box(p - Vec3(r, r, r), p + Vec3(r, r, r));
        }
        else if (camera)
        {
            const Vec4 clip = camera->GetViewProj().Transform(Vec4(p, 1.0f));
            // Nearer than the near plane the projection is of no use, so the box stays a single
            // point at the flare.
            if (clip.w >= camera->GetNear())
            {
                Vec4 corners[4];
                RUtils::Billboard(corners, m_rotation, Vec2(m_width, m_height), clip.Xyz() / clip.w,
                                  GRender.m_renderWidth, GRender.m_renderHeight);
                box = Box::Empty();
                for (const Vec4& corner : corners)
                {
                    // An occluded flare is sized on screen, so its corners are taken back into the
                    // world through the inverse view-projection. The box thus depends on the
                    // current camera and goes stale when it moves.
                    const Vec4 back = camera->GetInvViewProj().Transform(Vec4(corner.Xyz(), 1.0f));
                    const Vec3 point = back.Xyz() / back.w;
                    box.min = Min(box.min, point);
                    box.max = Max(box.max, point);
                }
            }
        }
    }
    if (m_volumetricTexture)
    {
        const Vec3 centre = p + world.Row(1).Xyz() * (m_volumetricOffset + m_volumetricHeight);
        const float r = std::max(m_volumetricWidth, m_volumetricHeight);
        // Widens the billboard's box, or the starting point, instead of replacing it, so the
        // entity's own position stays inside when there is only a shaft.
        box.min = Min(box.min, centre - Vec3(r, r, r));
        box.max = Max(box.max, centre + Vec3(r, r, r));
    }
    return box;
}
