// The scene parameters: setters, the per-frame tick and the render copy.
#include "engine/render/SceneParams.h"

#include "core/log/Log.h"
#include "engine/console/CVar.h"
#include "engine/render/LensFlareDefinitions.h"
#include "engine/render/RenderLocal.h"
#include "engine/render/RenderHost.h"
#include "engine/render/RenderVars.h"
#include "engine/resource/MaterialBuffers.h"
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/ResourceSystem.h"

#include <cmath>

// Holds the look of the scene between frames and copies it into the render list. Setters only
// store values and swap held textures; Tick then turns time into derived state (wind, blended
// parameter block, sun curve value), and GatherRenderList reads the setters' values and that
// state, so it shows the blend and sun curve as of the last Tick. Console variables are applied to
// the copy and never written back to the members. Textures are held by reference count through raw
// pointers, which Shutdown gives back.
CSceneParams GSceneParams;

namespace
{
// Without installed definitions: none known, so nothing to hold or gather.
class CNoLensFlareDefinitions : public ILensFlareDefinitions
{
public:
    // With null here, the callers below skip AddRef, RemoveRef, TryGather and Gather, since each
    // tests the graph first.
    CLensFlareGraph* GetFlare(const String&) const override { return nullptr; }
    void AddRef(CLensFlareGraph&) override {}
    void RemoveRef(CLensFlareGraph&) override {}
    bool TryGather(const CLensFlareGraph&, const Vec3&) const override { return false; }
    int Gather(const CLensFlareGraph&, const char*, const Vec3&, float, bool) const override { return -1; }
};

CNoLensFlareDefinitions GNoLensFlareDefinitions;
} // namespace

// The service starts out referring to the do-nothing object, so Get can be used without a null
// test. constinit makes the compiler insist that this is set up before any dynamic initialiser
// runs.
constinit TInstalledService<ILensFlareDefinitions> GLensFlareDefinitions{GNoLensFlareDefinitions};

namespace
{
constexpr float DegToRad = 3.14159265358979f / 180.0f;

// Id 0 stands for no texture; the colour grading test in GatherRenderList relies on that.
uint16_t TextureIdOf(const CTextureRes* texture) { return texture ? texture->GetRenderObjectIndex() : 0; }

// 0xAARRGGBB as (red, green, blue, alpha) / 255.
Vec4 ColorOfARGB(uint32_t argb)
{
    // 0xFF804000 gives (128, 64, 0, 255) / 255, about (0.50, 0.25, 0, 1).
    return {static_cast<float>((argb >> 16) & 0xFFu) / 255.0f, static_cast<float>((argb >> 8) & 0xFFu) / 255.0f,
            static_cast<float>(argb & 0xFFu) / 255.0f, static_cast<float>(argb >> 24) / 255.0f};
}

// The variable holds a signed int, so a colour with alpha 0x80 or more is negative. The cast to
// unsigned makes the shift by 24 yield 0 to 255: -1 becomes 0xFFFFFFFF, opaque white.
Vec4 BlinkColorOf(const CVar& variable) { return ColorOfARGB(static_cast<uint32_t>(variable.GetInt())); }

// Takes the pointer by reference so that the member itself becomes null; a second call then finds
// nothing and cannot drop the reference twice.
void ReleaseTexture(CTextureRes*& texture)
{
    if (texture)
        texture->RemoveRef(0);
    texture = nullptr;
}

// Releases the held texture, then holds the one of the name's file part
// (directories dropped); none for a null or empty name.
void ReplaceTexture(CTextureRes*& texture, const char* name)
{
    ReleaseTexture(texture);
    // The slot is already null at this point, so passing a null or empty name is the way to clear
    // a texture.
    if (!name || name[0] == '\0')
        return;
    texture = GTexRes.GetRes(String(name).GetFilenameFromPath(), 0);
}

// The post-processing values of the copy that neutral frames take from the
// defaults: sun-shaft values, DOF values, colour grading, glow, blur, SSAO,
// adaptation, fog, mood, noise and vignette. Enables are the caller's.
void CopyLook(SSceneRenderParams& out, const CSceneParams& from)
{
    out.m_sunShaftDirection = from.m_sunShaftDirection;
    out.m_sunShaftDecay = from.m_sunShaftDecay;
    out.m_sunShaftColor = from.m_sunShaftColor;
    out.m_sunShaftSunSize = from.m_sunShaftSunSize;
    out.m_sunShaftFadeStart = from.m_sunShaftFadeStart;
    out.m_sunShaftFadeEnd = from.m_sunShaftFadeEnd;
    out.m_sunShaftBillboardSizeMult = from.m_sunShaftBillboardSizeMult;
    out.m_sunShaftBillboardColor = from.m_sunShaftBillboardColor;
    out.m_sunShaftBillboardBlendMode = from.m_sunShaftBillboardBlendMode;
    // The last gameplay request replaces the base DOF as a whole; nothing is mixed. AddGameplayDOF
    // keeps the list sorted by priority, which is what makes Back the one to use.
    out.m_dof = from.m_gameplayDOFs.Empty() ? from.m_dof : from.m_gameplayDOFs.Back().m_dof;
    out.m_colorGradingStrength = from.m_colorGradingStrength;
    out.m_colorGradingLUTId = from.m_colorGradingLUTId;
    // The glow offsets are added only in the copy, so the base values and the offsets can be set
    // independently of each other.
    out.m_glowThreshold = from.m_glowThreshold + from.m_glowThresholdOffset;
    out.m_glowBlurSize = from.m_glowBlurSize + from.m_glowBlurSizeOffset;
    out.m_glowTint = {from.m_glowTint.x + from.m_glowTintOffset.x, from.m_glowTint.y + from.m_glowTintOffset.y,
                      from.m_glowTint.z + from.m_glowTintOffset.z, from.m_glowTint.w + from.m_glowTintOffset.w};
    out.m_blurAmount = from.m_blurAmount;
    out.m_blurSize = from.m_blurSize;
    // Blur, like noise and vignette below, has its enable copied here along with its values. A
    // caller that wants these off has to clear them after CopyLook, as the neutral branch of
    // GatherRenderList does.
    out.m_blurEnabled = from.m_blurEnabled ? 1 : 0;
    for (unsigned i = 0; i < 4; ++i)
    {
        out.m_ssaoParams[i] = from.m_ssaoParams[i];
        out.m_adaptationParams[i] = from.m_adaptationParams[i];
    }
    out.m_ssaoTemporalFiltering = from.m_ssaoTemporalFiltering ? 1 : 0;
    out.m_fogColor = from.m_fogColor;
    out.m_fogStart = from.m_fogStart;
    out.m_fogDensity = from.m_fogDensity;
    out.m_fogMaxAmount = from.m_fogMaxAmount;
    out.m_heightFogColor = from.m_heightFogColor;
    out.m_heightFogHeight = from.m_heightFogHeight;
    out.m_heightFogDensity = from.m_heightFogDensity;
    out.m_heightFogColor2 = from.m_heightFogColor2;
    out.m_heightFogHeight2 = from.m_heightFogHeight2;
    out.m_heightFogDensity2 = from.m_heightFogDensity2;
    out.m_heightFogMaxAmount = from.m_heightFogMaxAmount;
    out.m_moodColorAmount = from.m_moodColorAmount;
    out.m_moodColor = from.m_moodColor;
    out.m_moodColor2 = from.m_moodColor2;
    out.m_moodColorMultiplier = from.m_moodColorMultiplier;
    out.m_moodColor2Multiplier = from.m_moodColor2Multiplier;
    out.m_moodColorStart = from.m_moodColorStart;
    out.m_moodColorEnd = from.m_moodColorEnd;
    out.m_noiseEnabled = from.m_noiseEnabled ? 1 : 0;
    out.m_noiseParams[0] = from.m_noiseParams[0];
    out.m_noiseParams[1] = from.m_noiseParams[1];
    out.m_vignetteEnabled = from.m_vignetteEnabled ? 1 : 0;
    out.m_vignetteStart = from.m_vignetteStart;
    out.m_vignetteEnd = from.m_vignetteEnd;
}
// The installed definition of that name; none while no definitions are
// installed.
CLensFlareGraph* LensFlareOf(const String& name) { return GLensFlareDefinitions.Get().GetFlare(name); }
} // namespace

CSceneParams::CSceneParams() = default;
// Destruction does not release the textures, as they are raw pointers; Shutdown has to run for
// that.
CSceneParams::~CSceneParams() = default;

void CSceneParams::Shutdown()
{
    ReleaseTexture(m_sunProjectorTexture);
    ReleaseTexture(m_ambientCube);
    ReleaseTexture(m_sunShaftSunTexture);
    ReleaseTexture(m_sunShaftBillboardTexture);
    ReleaseTexture(m_colorGradingLUT);
    // The curve pointer is only dropped, with no release call; Tick then uses 1.0 as the curve
    // value.
    m_sunIntensityCurve = nullptr;
    // The flare is remembered by name rather than by pointer, so its graph has to be looked up
    // again here.
    if (CLensFlareGraph* graph = LensFlareOf(m_lensFlareName))
        GLensFlareDefinitions.Get().RemoveRef(*graph);
}

// Wind and sun curve follow the game clock, while the overlay blend adds up m_realDelta, so a
// blend does not depend on how fast game time runs.
void CSceneParams::Tick()
{
    TickWind();
    BlendParams();
    m_sunCurveTime += RenderHost().GetClocks().m_gameDelta;
    if (m_sunIntensityCurve)
    {
        // A duration of 0 samples the curve's start instead of dividing by it.
        const float t = m_sunCurveDuration != 0.0f ? m_sunCurveTime / m_sunCurveDuration : 0.0f;
        // The position is not limited to 1: with a duration of 12, a time of 3 samples at 0.25 and
        // a time of 15 at 1.25. Only the y of the curve's value is used.
        m_sunCurveValue = m_sunIntensityCurve->GetValue(t, Vec2{1.0f, 1.0f}).y;
    }
    else
    {
        m_sunCurveValue = 1.0f;
    }
}

void CSceneParams::TickWind()
{
    // The phase comes straight from the total game time, so the wind keeps no state of its own
    // between frames. At speed 1, five seconds advance it by 1 radian.
    const float x = RenderHost().GetClocks().m_gameTime * m_windSpeed * 0.2f;
    // The cosine product stays within -1 to 1, so gust lies between 0.48 and 1.52 and never turns
    // the wind around. At x = 0 it is 1.5.
    const float gust =
        1.0f + 0.5f * std::cos(x) * std::cos(x) * std::cos(3.0f * x) * std::cos(5.0f * x) + 0.02f * std::sin(25.0f * x);
    // The three weights add up to 1, which keeps swing within -1 to 1 and the angle within
    // m_windAngleVariation degrees of m_windAngle.
    const float swing = 0.8f * std::cos(x + 1.0f) + 0.15f * std::cos(5.0f * x) + 0.05f * std::sin(20.0f * x);
    const float angle = (m_windAngle + swing * m_windAngleVariation) * DegToRad;
    // The direction has unit length; gust and strength go only into the vector below. With
    // strength 2 and gust 1.5 the vector's length is 3.
    m_windDirection = {std::cos(angle), std::sin(angle)};
    m_windVector = {m_windDirection.x * gust * m_windStrength, m_windDirection.y * gust * m_windStrength};
    m_windVectorLength = std::sqrt(m_windVector.x * m_windVector.x + m_windVector.y * m_windVector.y);
}

// The overlay states are 0 for the level block, 1 for blending to the overlay, 2 for blending back
// and 3 for holding the overlay. The setters enter 1 and 2; only this method moves on to 3 and 0.
void CSceneParams::BlendParams()
{
    const float blendTime = GetBlendTime();
    switch (m_overlayState)
    {
        // Copied afresh each tick, so a change to the level block shows at the next Tick without a
        // blend.
        case 0: m_currentBlock = m_levelBlock; break;
        case 1:
        case 2:
        {
            // Each frame blends from the previous frame's block, so the
            // approach speeds up and lands on the target at the blend time.
            const CSceneParamBlock& target = m_overlayState == 1 ? m_overlayBlock : m_levelBlock;
            m_overlayTime += RenderHost().GetClocks().m_realDelta;
            if (m_overlayTime <= blendTime)
            {
                // The fraction applies to what is left of the way, not to the whole way. With a
                // blend time of 1 and steps of 0.25 the weights are 0.25, 0.5, 0.75 and 1.
                m_currentBlock = CSceneParamBlock::Blend(m_currentBlock, target, m_overlayTime / blendTime);
            }
            else
            {
                // A step that passes the blend time would give a fraction above 1, so the target
                // is taken exactly and the state settles.
                m_currentBlock = target;
                m_overlayState = m_overlayState == 1 ? 3 : 0;
            }
            break;
        }
        case 3: m_currentBlock = m_overlayBlock; break;
        default: break;
    }
}

// Fills the current render list from the members, then applies the console variables. A neutral
// frame goes through the same steps first and has its look overwritten at the end, so a new value
// added here also needs a decision in the neutral branch.
void CSceneParams::GatherRenderList(bool neutral) const
{
    // The buffers are uploaded before their buffer object is stored in the copy below.
    GMaterialBufferManager.Upload(false);
    CRenderList& list = GRender.GetCurrentRenderList();
    SSceneRenderParams& out = list.m_sceneParams;
    const bool lights = VDrawLights.GetInt() != 0;

    // A positive member value overrides the console variable; 0 or less means not set.
    out.m_texInRange = m_texInRange > 0.0f ? m_texInRange : VTexInRange.GetFloat();
    out.m_specularMultiplier = m_specularMultiplier;
    out.m_materialBufferId = GMaterialBufferManager.GetBufferObject();

    // Curve value and intensity form one factor for both the sun colour and the subtype colour, so
    // the two fade together.
    const float k = m_sunCurveValue * m_sunIntensity;
    // These are the Rec. 709 luminance weights. They reduce the sun colour to one brightness for
    // the specular part, which travels in the colour's fourth component.
    const float luminance = 0.2126f * m_sunColor.x + 0.7152f * m_sunColor.y + 0.0722f * m_sunColor.z;
    out.m_sunDirection = m_sunDirection;
    out.m_sunColor = {m_sunColor.x * k, m_sunColor.y * k, m_sunColor.z * k,
                      luminance * m_sunSpecularIntensity * k * m_specularMultiplier};
    // Tested on the scaled colour, so a sun whose intensity or curve value has fallen to about 0
    // is switched off even if its base colour is bright.
    const bool sunDark = out.m_sunColor.x < 0.01f && out.m_sunColor.y < 0.01f && out.m_sunColor.z < 0.01f;
    out.m_sunEnabled = lights && VDrawLightsDirectional.GetInt() != 0 && !sunDark ? 1 : 0;
    out.m_sunSubtypeColor = {m_sunSubtypeColor.x * k, m_sunSubtypeColor.y * k, m_sunSubtypeColor.z * k,
                             m_sunSubtypeParam};
    out.m_sunLightSubtype = m_sunLightSubtype;
    out.m_sunProjectorTextureId = TextureIdOf(m_sunProjectorTexture);
    out.m_sunProjectorScale = m_sunProjectorScale;
    out.m_sunProjectorScrollSpeed = m_sunProjectorScrollSpeed;
    out.m_sunShadows = m_sunShadows ? 1 : 0;
    out.m_sunShadowRange2 = m_sunShadowRange[1];
    out.m_sunShadowRange3 = m_sunShadowRange[2];
    out.m_sunShadowIntensity = m_sunShadowIntensity;

    const bool cubeDark = m_ambientCubeParams.x < 0.01f && m_ambientCubeParams.y < 0.01f &&
                          m_ambientCubeParams.z < 0.01f && m_ambientCubeParams.w < 0.01f;
    out.m_ambientCubeEnabled =
        lights && VDrawLightsAmbientCube.GetInt() != 0 && m_ambientCube != nullptr && !cubeDark ? 1 : 0;
    out.m_ambientColor = m_ambientColor;
    // Without a cube the id comes from system texture 0, although the enable above is already 0 in
    // that case.
    out.m_ambientCubeTextureId = TextureIdOf(m_ambientCube ? m_ambientCube : GResourceSystem.m_systemTextures[0]);
    out.m_ambientCubeParams = m_ambientCubeParams;

    // The variables below change only the list's copy of the block. Writing to m_currentBlock
    // instead would feed the forced values into the next step of a blend.
    out.m_block = m_currentBlock;
    if (VPPSharpenEnable.GetInt() == 0)
        out.m_block.m_sharpness = 1.0f;
    if (VPPScreenBlurEnable.GetInt() == 0)
        out.m_block.m_screenBlur = 0.0f;
    // A forced value wins over the enable: with 0.5 forced and the effect disabled, 0.5 is used.
    // Magnitudes below 0.001 count as not forced.
    const float forcedCA = VPPCAForceVal.GetFloat();
    if (std::fabs(forcedCA) >= 0.001f)
        out.m_block.m_chromaticAberration = forcedCA;
    else if (VPPCAEnable.GetInt() == 0)
        out.m_block.m_chromaticAberration = 0.0f;

    // Has to come before the DOF enable below, which narrows the m_dof that CopyLook has just
    // written.
    CopyLook(out, *this);
    out.m_sunShaftEnabled = m_sunShaftEnabled && VPPSunShaftsEnable.GetInt() != 0 ? 1 : 0;
    out.m_sunShaftSunTextureId = TextureIdOf(m_sunShaftSunTexture);
    out.m_sunShaftBillboardTextureId = TextureIdOf(m_sunShaftBillboardTexture);
    out.m_radialBlur = m_radialBlur;
    // With the variable off, an enabled blur is still kept if both its alpha and its strength are
    // above their thresholds.
    out.m_radialBlur.m_enabled =
        m_radialBlur.m_enabled &&
        (VPPRadialBlurEnable.GetInt() != 0 || (m_radialBlur.m_alpha > 0.01f && m_radialBlur.m_strength > 0.00001f));
    out.m_dof.m_enabled = out.m_dof.m_enabled && VPPDofEnable.GetInt() != 0;
    // Grading needs the variable, a strength of at least 0.0001 and a non-zero table id; if one of
    // them is missing the pass is off.
    out.m_colorGradingEnabled =
        VPPColorGradingEnable.GetInt() != 0 && m_colorGradingStrength >= 0.0001f && m_colorGradingLUTId != 0 ? 1 : 0;
    out.m_blinkColor1 = BlinkColorOf(VBlinkColor1);
    // The override value serves as both flag and alpha: SetBlinkColor2 stores 1, so an overriding
    // colour is opaque.
    out.m_blinkColor2 = m_blinkColor2Override != 0.0f
                            ? Vec4{m_blinkColor2.x, m_blinkColor2.y, m_blinkColor2.z, m_blinkColor2Override}
                            : BlinkColorOf(VBlinkColor2);
    // The flag is only ever raised here; outside a cutscene the list keeps what it had.
    if (m_cutscene)
        list.m_clearBorders = 1;

    if (neutral)
    {
        // Frames without the live game view: a plain look. Sun, projector,
        // shadow and ambient-cube values, the sun-shaft textures and the
        // radial blur keep what was gathered.
        const CSceneParams defaults;
        // Copies a freshly built object's look over the gathered one. The enables are cleared
        // afterwards because CopyLook writes some of them too.
        CopyLook(out, defaults);
        out.m_specularMultiplier = 1.0f;
        out.m_sunEnabled = 0;
        out.m_ambientCubeEnabled = 0;
        out.m_ambientColor.x = out.m_ambientColor.y = out.m_ambientColor.z = 0.1f;
        // Every field of the block is set to 1 first; screen blur and chromatic aberration are
        // then put back to 0, the same value that turns them off above.
        for (unsigned i = 0; i < CSceneParamBlock::FieldCount; ++i)
            out.m_block.Field(i) = 1.0f;
        out.m_block.m_screenBlur = 0.0f;
        out.m_block.m_chromaticAberration = 0.0f;
        out.m_sunShaftEnabled = 0;
        out.m_dof.m_enabled = false;
        out.m_colorGradingEnabled = 0;
        out.m_blurEnabled = 0;
        out.m_noiseEnabled = 0;
        out.m_vignetteEnabled = 0;
        out.m_blinkColor1 = BlinkColorOf(VBlinkColor1);
        // Drops an override of the second blink colour, so neutral frames use the variable.
        out.m_blinkColor2 = BlinkColorOf(VBlinkColor2);
        return;
    }

    // Neutral frames have returned by now, so they gather no lens flare.
    if (m_lensFlareIntensity <= 0.0f)
        return;
    CLensFlareGraph* graph = LensFlareOf(m_lensFlareName);
    const Vec3 origin = {0.0f, 0.0f, 0.0f};
    if (graph && GLensFlareDefinitions.Get().TryGather(*graph, origin))
        GLensFlareDefinitions.Get().Gather(*graph, "", origin, m_lensFlareIntensity, true);
}

// Empties the DOF requests but leaves the id counter alone, so an id handed out earlier cannot
// match a later request. Only the level block is reset; an overlay that is showing keeps its own
// values.
void CSceneParams::ResetGameplayParams()
{
    m_gameplayDOFs.Clear();
    m_levelBlock.m_imgGameplayParamA = 1.0f;
    m_levelBlock.m_imgGameplayColor = {1.0f, 1.0f, 1.0f};
    m_levelBlock.m_imgGameplayParamB = 1.0f;
}

// The blend starts from whatever block is current, so a new overlay can be set in the middle of a
// blend, or over another overlay, without a jump.
void CSceneParams::ParamsSetOverlay(const CSceneParamBlock& block)
{
    m_overlayBlock = block;
    m_overlayTime = 0.0f;
    m_overlayState = 1;
}

// The overlay block stays stored; only the state changes. The way back also starts from the
// current block, so it may interrupt a blend that is not finished.
void CSceneParams::ParamsUnsetOverlay()
{
    m_overlayTime = 0.0f;
    m_overlayState = 2;
}

void CSceneParams::SetSunProperties(float pitch, float yaw, float intensity, const Vec4& color, const char* curveName,
                                    float curveDuration)
{
    m_sunPitch = pitch;
    m_sunYaw = yaw;
    m_sunIntensity = intensity;
    m_sunColor = color;
    const Vec3 direction = DirectionFromPitchYaw(pitch, yaw);
    m_sunDirection = {direction.x, direction.y, direction.z, 0.0f};
    // A null name is looked up as an empty one. If no curve comes back, Tick holds the curve value
    // at 1 and the intensity applies unchanged.
    m_sunIntensityCurve = GCurvesManager.GetCurve2D(String(curveName ? curveName : ""));
    m_sunCurveDuration = curveDuration;
    // The curve restarts on each call, even when the same curve is passed again.
    m_sunCurveTime = 0.0f;
}

// The colour's fourth component is not used; GatherRenderList puts param in its place and scales
// the other three like the sun colour.
void CSceneParams::SetSunLightSubtype(int subtype, float param, const Vec4& color)
{
    m_sunLightSubtype = subtype;
    m_sunSubtypeParam = param;
    m_sunSubtypeColor = color;
}

void CSceneParams::SetSunProjectorTexture(const char* name) { ReplaceTexture(m_sunProjectorTexture, name); }
void CSceneParams::SetAmbientCube(const char* name) { ReplaceTexture(m_ambientCube, name); }
void CSceneParams::SetSunShaftSunTexture(const char* name) { ReplaceTexture(m_sunShaftSunTexture, name); }
void CSceneParams::SetSunShaftBillboardTexture(const char* name) { ReplaceTexture(m_sunShaftBillboardTexture, name); }

void CSceneParams::SetColorGradingLUT(const char* name)
{
    ReplaceTexture(m_colorGradingLUT, name);
    // The id is stored here rather than worked out when gathering, so it has to be renewed each
    // time the texture changes.
    m_colorGradingLUTId = TextureIdOf(m_colorGradingLUT);
}

void CSceneParams::SetAmbientColor(const Vec4& color) { m_ambientColor = color; }
void CSceneParams::SetParticleAmbientColor(const Vec4& color) { m_particleAmbientColor = color; }
void CSceneParams::SetSunShaftPitchYaw(float pitch, float yaw)
{
    m_sunShaftDirection = DirectionFromPitchYaw(pitch, yaw);
}

// This is the base DOF, which shows only while there are no gameplay requests.
void CSceneParams::SetDOF(bool enabled, float farBlurStart, float farBlurEnd, float nearBlurStart, float nearBlurEnd,
                          float blurRadius)
{
    m_dof = {enabled, farBlurStart, farBlurEnd, nearBlurStart, nearBlurEnd, blurRadius};
}

// Returns the id that UpdateGameplayDOF and RemoveGameplayDOF need, or -1 when the list is full
// and the request was dropped.
int CSceneParams::AddGameplayDOF(int priority, const String& name, float farBlurStart, float farBlurEnd,
                                 float nearBlurStart, float nearBlurEnd, float blurRadius)
{
    if (m_gameplayDOFs.Count() >= MaxGameplayDOFs)
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Gameplay dof stack too large, new request [%d:%s] ignored!!!\n",
                          priority, name.c_str());
        return -1;
    }
    // Directly above the highest entry of no greater priority, so equal
    // priorities stack in the order they came.
    uint32_t position = m_gameplayDOFs.Count();
    // Only strictly greater priorities are passed over. In a list of priorities 1, 5, 5 a new 3
    // goes to position 1, while a new 5 goes to position 3 and becomes the active one.
    while (position > 0 && m_gameplayDOFs[position - 1].m_priority > priority)
        --position;
    SGameplayDOF request;
    request.m_dof = {true, farBlurStart, farBlurEnd, nearBlurStart, nearBlurEnd, blurRadius};
    request.m_name = name;
    request.m_priority = priority;
    // Ids come from a counter and not from the position, because positions shift as requests come
    // and go.
    request.m_id = m_nextGameplayDOFId++;
    m_gameplayDOFs.InsertAt(position, std::move(request));
    // Read from the list, as request has been moved from.
    return m_gameplayDOFs[position].m_id;
}

// Changes the blur values only. Priority stays as it was, so the list remains sorted and the
// request keeps its place.
bool CSceneParams::UpdateGameplayDOF(int id, float farBlurStart, float farBlurEnd, float nearBlurStart,
                                     float nearBlurEnd, float blurRadius)
{
    for (SGameplayDOF& request : m_gameplayDOFs)
    {
        if (request.m_id != id)
            continue;
        request.m_dof.m_farBlurStart = farBlurStart;
        request.m_dof.m_farBlurEnd = farBlurEnd;
        request.m_dof.m_nearBlurStart = nearBlurStart;
        request.m_dof.m_nearBlurEnd = nearBlurEnd;
        request.m_dof.m_blurRadius = blurRadius;
        return true;
    }
    GLogSystem.PrintF(nullptr, LOG_WARNING, "UpdateGameplayDOF id %d not found\n", id);
    return false;
}

// Ids are not reused by the counter's steps, so the search stops at the first match. Once the last
// request is gone, CopyLook falls back to m_dof.
bool CSceneParams::RemoveGameplayDOF(int id)
{
    for (uint32_t i = 0; i < m_gameplayDOFs.Count(); ++i)
    {
        if (m_gameplayDOFs[i].m_id == id)
        {
            m_gameplayDOFs.RemoveAt(i);
            return true;
        }
    }
    GLogSystem.PrintF(nullptr, LOG_WARNING, "RemoveGameplayDOF id %d not found\n", id);
    return false;
}

void CSceneParams::SetSSAOParams(float a, float b, float c, float d)
{
    m_ssaoParams[0] = a;
    m_ssaoParams[1] = b;
    m_ssaoParams[2] = c;
    m_ssaoParams[3] = d;
}

void CSceneParams::SetAdaptationParams(float a, float b, float c, float d)
{
    m_adaptationParams[0] = a;
    m_adaptationParams[1] = b;
    m_adaptationParams[2] = c;
    m_adaptationParams[3] = d;
}

void CSceneParams::SetMoodColorParams(float multiplier, float multiplier2, float start, float end)
{
    m_moodColorMultiplier = multiplier;
    m_moodColor2Multiplier = multiplier2;
    m_moodColorStart = start;
    m_moodColorEnd = end;
}

void CSceneParams::SetFogProperties(const Vec4& color, float start, float density, float maxAmount)
{
    m_fogColor = color;
    m_fogStart = start;
    m_fogDensity = density;
    m_fogMaxAmount = maxAmount;
}

void CSceneParams::SetFogHeightProperties(const Vec4& color, float height, float density, const Vec4& color2,
                                          float height2, float density2, float maxAmount)
{
    m_heightFogColor = color;
    m_heightFogHeight = height;
    m_heightFogDensity = density;
    m_heightFogColor2 = color2;
    m_heightFogHeight2 = height2;
    m_heightFogDensity2 = density2;
    m_heightFogMaxAmount = maxAmount;
}

// Both colours are only read, but as non-const references they need named variables from the
// caller.
void CSceneParams::SetMoodColor(float amount, Vec4& color, Vec4& color2)
{
    m_moodColorAmount = amount;
    m_moodColor = color;
    m_moodColor2 = color2;
}

void CSceneParams::SetVignetteProperties(bool enabled, float start, float end)
{
    m_vignetteEnabled = enabled;
    m_vignetteStart = start;
    m_vignetteEnd = end;
}

void CSceneParams::SetNoiseProperties(bool enabled, float a, float b)
{
    m_noiseEnabled = enabled;
    m_noiseParams[0] = a;
    m_noiseParams[1] = b;
}

void CSceneParams::SetLensFlareParams(const char* name, float intensity)
{
    // Has to be looked up before the name is overwritten, as the name is the only link to the old
    // flare.
    CLensFlareGraph* previous = LensFlareOf(m_lensFlareName);
    m_lensFlareName = String(name ? name : "");
    m_lensFlareIntensity = intensity;
    // An empty name means no flare. With no graph found the intensity becomes 0, and
    // GatherRenderList then returns before it looks for one.
    CLensFlareGraph* graph = m_lensFlareName.IsEmpty() ? nullptr : LensFlareOf(m_lensFlareName);
    if (graph)
        GLensFlareDefinitions.Get().AddRef(*graph);
    else
        m_lensFlareIntensity = 0.0f;
    if (previous && previous != graph)
        GLensFlareDefinitions.Get().RemoveRef(*previous);
}

// The colour is stored even without the override, but GatherRenderList reads it only when the flag
// is not 0.
void CSceneParams::SetBlinkColor2(bool override, const Vec3& color)
{
    m_blinkColor2 = color;
    m_blinkColor2Override = override ? 1.0f : 0.0f;
}

// Angles are in degrees and the result has unit length. Pitch 0 and yaw 0 give (0, -1, 0), yaw 90
// gives (-1, 0, 0), and pitch 90 gives (0, 0, 1) for any yaw, up to rounding.
Vec3 CSceneParams::DirectionFromPitchYaw(float pitch, float yaw)
{
    const float p = pitch * DegToRad;
    const float y = yaw * DegToRad;
    return {-std::cos(p) * std::sin(y), -std::cos(p) * std::cos(y), std::sin(p)};
}
