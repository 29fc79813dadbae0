// The post-processing chain: the composed scene in RT_Compose becomes the
// picture on the back buffer. Glow (a bright pass at quarter size, blurred
// twice), the soft blur layer at half size, one tone-mapping pass combining
// them, then depth of field, FXAA, chromatic aberration and radial blur, each
// reading the previous result; the last pass that runs writes the back
// buffer. Afterwards the post-process overlay, the outlines, the lens flares
// and the screen blur. Every parameter comes from the scene-parameter copy of
// the render list being drawn.

#include "engine/console/CVar.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/RenderLocal.h"
#include "engine/render/RenderVars.h"
#include "engine/render/TextureObject.h"
#include "engine/resource/ResourceSystem.h"
#include "engine/resource/TextureRes.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace
{
// Gates the outlines as well as the overlay group in PostProcess.
constexpr uint32_t PPFlagPostProcessOverlay = 8;
// Chromatic aberration below or at this magnitude is off.
constexpr float PPChromaticAberrationMin = 0.001f;
constexpr float PPScreenBlurMin = 0.0001f;
// Keeps the division by the scene's gamma from blowing up at or near zero.
constexpr float PPGammaMin = 0.0001f;
// Equals 1 / PPGammaMin, so the exponent does not jump where the division gives way to this
// factor.
constexpr float PPGammaOffExponent = 10000.0f;
// A sharpness of 1 is neutral; values within this distance of it, roughly 0.99 to 1.01, do not
// select the sharpening variant.
constexpr float PPSharpnessNeutralRange = 0.01f;
// The index of "noise" in CResourceSystem::m_systemTextures.
constexpr unsigned PPNoiseTextureIndex = 2;

// Pixel slots of the glow source, tone mapping and depth of field.
constexpr unsigned PPSceneSlot = 12;
constexpr unsigned PPGlowSlot = 13;
constexpr unsigned PPBlurSlot = 8;
constexpr unsigned PPNoiseSlot = 14;
constexpr unsigned PPShaftsSlot = 11;
constexpr unsigned PPColorGradingSlot = 10;
constexpr unsigned PPDepthSlot = 15;
constexpr unsigned PPDownsampleSlot = 0;

// Tone-mapping variant bits (index into m_toneMappingShaders).
constexpr uint32_t PPToneMappingOn = 1;
// The bits add up to a table index: post-processing with vignette and glow is 1 + 2 + 64 = 67. The
// highest sum is 511, so the shader table needs 512 entries, and a new bit would double it.
constexpr uint32_t PPToneMappingVignette = 2;
constexpr uint32_t PPToneMappingNoise = 4;
constexpr uint32_t PPToneMappingDOF = 8;
constexpr uint32_t PPToneMappingSunShafts = 16;
constexpr uint32_t PPToneMappingSharpen = 32;
constexpr uint32_t PPToneMappingGlow = 64;
constexpr uint32_t PPToneMappingColorGrading = 128;
constexpr uint32_t PPToneMappingBlur = 256;

// Depth-of-field variants by the blur radius: below each bound the variant
// of that index (1, 2 and 4 samples), else the last (8).
constexpr float PPDOFRadiusBounds[3] = {0.167f, 0.235f, 0.334f};

// -1 / (end - start), or 0 when the ramp has no length (no inf or NaN).
float PPRampFactor(float start, float end)
{
    // For a ramp from 10 to 30 the result is -1 / 20 = -0.05. A reversed ramp gives a positive
    // factor.
    const float d = end - start;
    return std::fabs(d) > FLT_MIN ? -1.0f / d : 0.0f;
}

// Returns the noise view and its size. The size is at least 1 by 1 even when null is returned,
// because the caller divides by it either way.
GLTexture* PPNoiseTexture(CRender& render, unsigned& width, unsigned& height)
{
    width = height = 1;
    const CTextureObject* object = render.FindSystemTextureObject(PPNoiseTextureIndex);
    if (!object)
        return nullptr;
    width = std::max(object->m_textureInfo.width, 1u);
    height = std::max(object->m_textureInfo.height, 1u);
    return object->m_view;
}
} // namespace

// Runs the chain on a few shared targets, each reused once its earlier content has been read:
// RT_Normals holds the glow, RT_Temp14 the soft blur and later the FXAA result, RT_Temp13 serves
// as blur scratch and later as a pass result. Moving a pass means checking that its destination is
// no longer needed.
void CRender::PostProcess(uint32_t flags, EStereoEye eye)
{
    const CFrameState& fs = m_frameState;
    const CRenderList& list = GetReadList();
    const SSceneRenderParams& p = list.m_sceneParams;
    GGFXDriver.DebugMarkerBegin("Post processing");
    GGFXDriver.SetBlendState(BS_OPAQUE);
    GGFXDriver.SetRasterizerState(RS_SOLID_CULL_BACK);
    GGFXDriver.SetDepthStencilState(DSS_3);

    // Menu frames take the plain path: tone mapping variant 0 straight to the back buffer, without
    // glow or screen blur.
    const bool active = VPPEnable.GetInt() != 0 && list.m_menuFrame == 0;
    // Rounded up, so a partly covered last column or row is kept: 1366 pixels give 342, not 341.
    const unsigned qw = (fs.m_renderWidth + 3) / 4;
    const unsigned qh = (fs.m_renderHeight + 3) / 4;

    if (active && VPPGlowEnable.GetInt() != 0)
    {
        // From here on RT_Normals no longer holds the scene's normals, so nothing that reads them
        // may run later in the frame.
        PPGlowSource(RT_Normals, qw, qh, false);
        if (VPPGlowBlurEnable.GetInt() != 0)
        {
            PPBlur(RT_Normals, RT_Temp13, qw, qh, p.m_glowBlurSize, "GlowBlur1", nullptr);
            // Blurs the result of the first blur again at twice the size, giving a wider and
            // smoother falloff than one pass.
            PPBlur(RT_Normals, RT_Temp13, qw, qh, 2.0f * p.m_glowBlurSize, "GlowBlur2", nullptr);
        }
    }
    if (VPPBlurEnable.GetInt() != 0 && p.m_blurEnabled != 0)
    {
        // Has to finish before tone mapping, which reads RT_Temp14 as its blur layer.
        DownsampleColor(RT_Temp14, RT_Compose, "PPBlurStretchBlit");
        PPBlur(RT_Temp14, RT_Temp13, fs.m_renderWidth / 2, fs.m_renderHeight / 2, p.m_blurSize, "PPBlur1", nullptr);
    }

    if (active)
    {
        const float ca = p.m_block.m_chromaticAberration;
        const bool caOn = std::fabs(ca) > PPChromaticAberrationMin;
        const bool radial = p.m_radialBlur.m_enabled;
        const bool fxaa = VFXAA.GetInt() != 0;
        // Tells tone mapping or depth of field whether a pass follows. If none does, that pass
        // writes the back buffer itself, and the value then given to current is not read.
        const bool more = fxaa || radial || caOn;
        ERenderTargets current;
        if (p.m_dof.m_enabled)
        {
            PPToneMapping(true, RT_Temp23, RT_Compose, RT_Normals, RT_Temp14, RT_Lighting, qw, qh, eye, false);
            PPDOF(RT_Temp23, more ? RT_Temp15 : RT_BackBuffer);
            current = RT_Temp15;
        }
        else
        {
            PPToneMapping(true, more ? RT_Temp23 : RT_BackBuffer, RT_Compose, RT_Normals, RT_Temp14, RT_Lighting, qw,
                          qh, eye, false);
            current = RT_Temp23;
        }
        // Each step writes the back buffer if no later one is enabled. With FXAA and chromatic
        // aberration on, and depth of field and radial blur off, the picture goes from RT_Temp23
        // to RT_Temp14 to the back buffer.
        if (fxaa)
        {
            // The blur layer in RT_Temp14 has been consumed by tone mapping at this point, so it
            // can be overwritten.
            FXAA(current, radial || caOn ? RT_Temp14 : RT_BackBuffer);
            current = RT_Temp14;
        }
        if (caOn)
        {
            PPChromaticAberration(current, radial ? RT_Temp13 : RT_BackBuffer, ca);
            current = RT_Temp13;
        }
        if (radial)
        {
            // The two radial passes need an intermediate target other than the one being read.
            // After chromatic aberration the picture is in RT_Temp13, and RT_Temp23 is free again.
            const ERenderTargets other = current == RT_Temp13 ? RT_Temp23 : RT_Temp13;
            PPRadialBlur(other, current, fs.m_renderWidth, fs.m_renderHeight, p.m_radialBlur, 1.0f);
            // Reads the first pass's result with the sample step doubled, so the samples spread
            // over a longer streak.
            PPRadialBlur(RT_BackBuffer, other, fs.m_renderWidth, fs.m_renderHeight, p.m_radialBlur, 2.0f);
        }
    }
    else
    {
        PPToneMapping(false, RT_BackBuffer, RT_Compose, RT_Normals, RT_Temp14, RT_Lighting, qw, qh, eye, false);
    }

    const bool overlay = (flags & PPFlagPostProcessOverlay) != 0;
    // Sets no target of its own: each path above ends with a pass that has bound the back buffer.
    if (VDrawOverlay.GetInt() != 0 && overlay)
    {
        SetGlobalCB(eye, ERV_Camera);
        DrawSortList(SG_PostProcessOverlay, 0, m_sortLists[SG_PostProcessOverlay].Count(), eye, AllCullBits);
    }
    if (VDrawOutlines.GetInt() != 0 && overlay && m_sortLists[SG_Outlines].Count() != 0)
        DrawOutlines(eye, RT_BackBuffer);
    if (VDrawLensFlares.GetInt() != 0)
        DrawLensFlares();

    float screenBlur = p.m_block.m_screenBlur;
    // A negative or NaN value fails this test and means no blur; values above 1 are cut to 1.
    if (screenBlur >= 0.0f)
    {
        screenBlur = std::min(screenBlur, 1.0f);
        if (screenBlur > PPScreenBlurMin && active)
            PPScreenBlur(screenBlur);
    }
    GGFXDriver.DebugMarkerEnd();
}

// Writes the bright parts of the composed scene into the w by h corner of dst. It sets no blend,
// depth or rasterizer state and relies on what PostProcess set at its start.
void CRender::PPGlowSource(ERenderTargets dst, unsigned w, unsigned h, bool flag)
{
    const CFrameState& fs = m_frameState;
    const SSceneRenderParams& p = GetReadList().m_sceneParams;
    const CRenderTargetOpenGL& scene = m_renderTargets[RT_Compose];
    const float W = static_cast<float>(scene.GetWidth());
    const float H = static_cast<float>(scene.GetHeight());
    GGFXDriver.DebugMarkerBegin("Glow source");
    SetRenderTargets(dst, RT_None, RT_None, false);
    GGFXDriver.SetViewport(0, 0, w, h);
    const bool bound = BindSystemShader(GResourceSystem.m_glowSourceShader);
    GGFXDriver.SetPSTexture(PPSceneSlot, scene.GetTexture());
    // The scene may fill just part of its target; the rectangle stops at the rendered part.
    const Vec4 rect(0.0f, 0.0f, static_cast<float>(fs.m_renderWidth) / W, static_cast<float>(fs.m_renderHeight) / H);
    // The first vector holds steps of one scene texel along the two diagonals, the second the
    // scaled threshold and the flag.
    const Vec4 consts[2] = {
        {1.0f / W, 1.0f / H, -1.0f / W, 1.0f / H},
        {p.m_glowThreshold * 0.25f, flag ? 1.0f : 0.0f, 0.0f, 0.0f},
    };
    // Without a shader the draw is skipped, while the slot is still emptied and the marker closed,
    // so the state stays balanced.
    if (bound)
        DrawFullScreenRect(&rect, 1, consts, 2);
    GGFXDriver.UnbindPSTexture(PPSceneSlot);
    DebugDumpBuffer(dst, "GlowSource");
    GGFXDriver.DebugMarkerEnd();
}

// Halves the whole output-size image, not just the rendered part, so positions as a fraction of
// the target are the same in source and result. Sets its own states, so it can be called from
// anywhere in the frame.
void CRender::DownsampleColor(ERenderTargets dst, ERenderTargets src, const char* name)
{
    const CFrameState& fs = m_frameState;
    const float ow = static_cast<float>(fs.m_outputWidth);
    const float oh = static_cast<float>(fs.m_outputHeight);
    GGFXDriver.DebugMarkerBegin("Downsample color");
    SetRenderTargets(dst, RT_None, RT_None, false);
    GGFXDriver.SetViewport(0, 0, fs.m_outputWidth / 2, fs.m_outputHeight / 2);
    GGFXDriver.SetBlendState(BS_OPAQUE);
    GGFXDriver.SetDepthStencilState(DSS_3);
    GGFXDriver.SetRasterizerState(RS_SOLID_CULL_BACK);
    const bool bound = BindSystemShader(GResourceSystem.m_downsampleColorShader);
    GGFXDriver.SetPSTexture(PPDownsampleSlot, m_renderTargets[src].GetTexture());
    const Vec4 rect(0.0f, 0.0f, 1.0f, 1.0f);
    // Offsets of half a source texel along both diagonals; at 1920 columns the x step is 0.5 /
    // 1920.
    const Vec4 halfTexel(0.5f / ow, 0.5f / oh, -0.5f / ow, 0.5f / oh);
    if (bound)
        DrawFullScreenRect(&rect, 1, &halfTexel, 1);
    GGFXDriver.UnbindPSTexture(PPDownsampleSlot);
    DebugDumpBuffer(dst, name);
    GGFXDriver.DebugMarkerEnd();
}

// Combines scene, glow, blur and shafts in one draw. The feature bits select the shader, while the
// textures and constants are set up the same way for every variant. qw and qh must be the size at
// which the glow was drawn.
void CRender::PPToneMapping(bool postProcess, ERenderTargets dst, ERenderTargets scene, ERenderTargets glow,
                            ERenderTargets blur, ERenderTargets shafts, unsigned qw, unsigned qh, EStereoEye eye,
                            bool flag)
{
    const CFrameState& fs = m_frameState;
    const SSceneRenderParams& p = GetReadList().m_sceneParams;
    const CSceneParamBlock& block = p.m_block;
    GGFXDriver.DebugMarkerBegin("Tone mapping");
    SetRenderTargets(dst, RT_None, RT_None, false);
    GGFXDriver.SetViewport(0, 0, fs.m_renderWidth, fs.m_renderHeight);
    GGFXDriver.SetBlendState(BS_OPAQUE);

    uint32_t variant = 0;
    // Without post-processing the index stays 0; with it, bit 0 is set first, so the indices in
    // use are 0 and the odd ones.
    if (postProcess)
    {
        variant = PPToneMappingOn;
        if (p.m_vignetteEnabled != 0)
            variant |= PPToneMappingVignette;
        if (VPPFilmGrainEnable.GetInt() != 0 && p.m_noiseEnabled != 0)
            variant |= PPToneMappingNoise;
        if (p.m_dof.m_enabled)
            variant |= PPToneMappingDOF;
        if (fs.m_sunShaftsDrawn != 0)
            variant |= PPToneMappingSunShafts;
        if (std::fabs(block.m_sharpness - 1.0f) > PPSharpnessNeutralRange)
            variant |= PPToneMappingSharpen;
        if (VPPGlowEnable.GetInt() != 0)
            variant |= PPToneMappingGlow;
        if (p.m_colorGradingEnabled != 0)
            variant |= PPToneMappingColorGrading;
        // The same condition under which PostProcess fills the blur layer; the two must change
        // together, or the shader would read stale content.
        if (VPPBlurEnable.GetInt() != 0 && p.m_blurEnabled != 0)
            variant |= PPToneMappingBlur;
    }
    const bool bound = BindSystemShader(GResourceSystem.m_toneMappingShaders[variant]);

    const CRenderTargetOpenGL& sceneTarget = m_renderTargets[scene];
    const CRenderTargetOpenGL& glowTarget = m_renderTargets[glow];
    const CRenderTargetOpenGL& blurTarget = m_renderTargets[blur];
    const CRenderTargetOpenGL& shaftsTarget = m_renderTargets[shafts];
    SetDepthReadTexture(PPDepthSlot, eye);
    GGFXDriver.SetPSTexture(PPSceneSlot, sceneTarget.GetTexture());
    GGFXDriver.SetPSTexture(PPGlowSlot, glowTarget.GetTexture());
    GGFXDriver.SetPSTexture(PPBlurSlot, blurTarget.GetTexture());
    unsigned wn = 1, hn = 1;
    if (GLTexture* noise = PPNoiseTexture(*this, wn, hn))
        GGFXDriver.SetPSTexture(PPNoiseSlot, noise);
    GGFXDriver.SetPSTexture(PPShaftsSlot, shaftsTarget.GetTexture());
    // An id of 0 stands for no grading table, and the lookup is then skipped.
    if (p.m_colorGradingLUTId != 0)
    {
        if (CTextureObject* lut = FindTextureObject(static_cast<uint16_t>(p.m_colorGradingLUTId)); lut && lut->m_view)
            GGFXDriver.SetPSTexture(PPColorGradingSlot, lut->m_view);
    }

    const float W = static_cast<float>(m_renderTargets[RT_Compose].GetWidth());
    const float H = static_cast<float>(m_renderTargets[RT_Compose].GetHeight());
    const float wr = static_cast<float>(fs.m_renderWidth);
    const float hr = static_cast<float>(fs.m_renderHeight);
    const float ws = static_cast<float>(sceneTarget.GetWidth());
    const float hs = static_cast<float>(sceneTarget.GetHeight());
    // Fresh offsets on each call shift the noise, so the grain does not stand still on the
    // picture.
    const float r1 = static_cast<float>(rand()) / 2147483648.0f;
    const float r2 = static_cast<float>(rand()) / 2147483648.0f;
    // Order: scene, glow, a rectangle centred on zero, noise, shafts, blur. Each extent must match
    // the size its source was drawn at: the shafts' half size rounds up and the blur's rounds
    // down, so 1367 columns give 684 and 683. The noise repeats once per wn pixels: 1920 over a
    // 256-wide texture is 7.5 times.
    const Vec4 rects[6] = {
        {0.0f, 0.0f, wr / W, hr / H},
        {0.0f, 0.0f, static_cast<float>(qw) / static_cast<float>(glowTarget.GetWidth()),
         static_cast<float>(qh) / static_cast<float>(glowTarget.GetHeight())},
        {-wr / W / 2.0f, -hr / H / 2.0f, wr / W / 2.0f, hr / H / 2.0f},
        {r1, r2, W / static_cast<float>(wn) + r1, H / static_cast<float>(hn) + r2},
        {0.0f, 0.0f, static_cast<float>((fs.m_renderWidth + 1) / 2) / static_cast<float>(shaftsTarget.GetWidth()),
         static_cast<float>((fs.m_renderHeight + 1) / 2) / static_cast<float>(shaftsTarget.GetHeight())},
        {0.0f, 0.0f, static_cast<float>(fs.m_renderWidth / 2) / static_cast<float>(blurTarget.GetWidth()),
         static_cast<float>(fs.m_renderHeight / 2) / static_cast<float>(blurTarget.GetHeight())},
    };

    const float g = GetVideoOutShaderGamma();
    // Equal output and scene gammas give an exponent of 1; a higher scene gamma lowers it.
    const float power = block.m_gamma > PPGammaMin ? g / block.m_gamma : g * PPGammaOffExponent;
    const SDOFParams& dof = p.m_dof;
    // Factor and start * factor go to the shader as a pair. For a ramp from 10 to 30 they are
    // -0.05 and -0.5, and -0.5 + 0.05 * z runs from 0 at the start to 1 at the end. A ramp of no
    // length gives 0 for both.
    const float a = PPRampFactor(dof.m_farBlurStart, dof.m_farBlurEnd);
    const float b = PPRampFactor(dof.m_nearBlurStart, dof.m_nearBlurEnd);
    // The vignette ramp: 1 / (end - start) and -start / (end - start); both
    // 0 for a ramp of no length.
    const float v = -PPRampFactor(p.m_vignetteStart, p.m_vignetteEnd);
    // The first vector holds the far edges of the glow and blur areas, drawn in by half a scene
    // texel, so reads limited to them stay off the unwritten part of those targets. The gameplay
    // values multiply the scene's own, so 1 leaves them unchanged. The power of 0.5 is mid-grey
    // after the exponent: an exponent of 2 gives 0.25.
    const Vec4 consts[7] = {
        {rects[1].z - 0.5f / ws, rects[1].w - 0.5f / hs, rects[4].z - 0.5f / ws, rects[4].w - 0.5f / hs},
        {p.m_glowTint.x, p.m_glowTint.y, p.m_glowTint.z, block.m_sharpness},
        {v, -p.m_vignetteStart * v, 0.5f / ws, 0.5f / hs},
        {p.m_noiseParams[0], p.m_noiseParams[1], block.m_imgParamA * block.m_imgGameplayParamA,
         block.m_imgParamB * block.m_imgGameplayParamB * power},
        {std::pow(0.5f, power), p.m_colorGradingStrength, flag ? 1.0f : 0.0f, p.m_blurAmount},
        {a, dof.m_farBlurStart * a, b, dof.m_nearBlurStart * b},
        {block.m_imgColor.x * block.m_imgGameplayColor.x, block.m_imgColor.y * block.m_imgGameplayColor.y,
         block.m_imgColor.z * block.m_imgGameplayColor.z, 0.0f},
    };
    if (bound)
        DrawFullScreenRect(rects, 6, consts, 7);
    // The targets are released because later passes may render to them: RT_Temp14, for one, is the
    // destination of FXAA. Noise and grading table are plain textures and may stay bound.
    GGFXDriver.UnbindPSTexture(PPDepthSlot);
    GGFXDriver.UnbindPSTexture(PPSceneSlot);
    GGFXDriver.UnbindPSTexture(PPGlowSlot);
    GGFXDriver.UnbindPSTexture(PPBlurSlot);
    GGFXDriver.UnbindPSTexture(PPShaftsSlot);
    GGFXDriver.UnbindPSTexture(7);
    DebugDumpBuffer(dst, "ToneMapping");
    GGFXDriver.DebugMarkerEnd();
}

// Blurs the tone-mapped picture in one draw, with a shader chosen by the blur radius. Like
// PPGlowSource it relies on the blend, depth and rasterizer states already set.
void CRender::PPDOF(ERenderTargets src, ERenderTargets dst)
{
    const CFrameState& fs = m_frameState;
    const SDOFParams& dof = GetReadList().m_sceneParams.m_dof;
    GGFXDriver.DebugMarkerBegin("Depth of field");
    SetRenderTargets(dst, RT_None, RT_None, false);
    GGFXDriver.SetViewport(0, 0, fs.m_renderWidth, fs.m_renderHeight);

    const float r = dof.m_blurRadius;
    unsigned variant = 0;
    // Stops at the first bound above the radius: 0.2 passes 0.167 but not 0.235 and gives variant
    // 1. The negated test sends NaN on to the last variant, and the index cannot exceed 3.
    while (variant < 3 && !(r < PPDOFRadiusBounds[variant]))
        ++variant;
    const int forced = VPPDofForceQuality.GetInt();
    // Values from 0 to 3 override the choice made from the radius; anything else, such as -1,
    // keeps it.
    if (forced >= 0 && forced <= 3)
        variant = static_cast<unsigned>(forced);
    const bool bound = BindSystemShader(GResourceSystem.m_dofShaders[variant]);

    const CRenderTargetOpenGL& from = m_renderTargets[src];
    GGFXDriver.SetPSTexture(PPSceneSlot, from.GetTexture());
    const float wr = static_cast<float>(fs.m_renderWidth);
    const float hr = static_cast<float>(fs.m_renderHeight);
    const Vec4 rect(0.0f, 0.0f, wr / static_cast<float>(from.GetWidth()), hr / static_cast<float>(from.GetHeight()));
    // The radius counts in units of 5 pixels on a 1080-line picture, so the blur looks equally
    // wide at any resolution. A radius of 0.3 at 2160 lines gives 0.3 * 5 * 2 = 3 pixels.
    const float d = r * 5.0f * hr / 1080.0f;
    // Dividing the same pixel distance by width and height separately keeps the blur round on a
    // picture that is not square.
    const Vec4 radius(d / wr, d / hr, 0.0f, 0.0f);
    if (bound)
        DrawFullScreenRect(&rect, 1, &radius, 1);
    GGFXDriver.UnbindPSTexture(PPSceneSlot);
    DebugDumpBuffer(dst, "DOF");
    GGFXDriver.DebugMarkerEnd();
}
