// The system textures and shaders: acquired once at start-up in a fixed order
// (the order decides which resources the managers create first) and released
// at shutdown. Single shader slots are named by one text with "//" between
// the components; table slots are built component by component.
#include "engine/resource/ResourceManagers.h"
#include "engine/resource/ResourceSystem.h"

#include <cstdint>

namespace
{
// The position in this list is the slot number in m_systemTextures, so moving an entry changes
// which texture a slot holds as well as the loading order. Entry 0 stays null because that slot is
// filled without a name.
const char* const SystemTextureNames[CResourceSystem::SystemTextureCount] = {
    nullptr, // the texture manager's default texture
    "gradient",     "noise",         "thumb_mip",          "#rtvurivirutarget", "#rtvurivirutext",
    "dissolvemask", "random_normal", "randomize_depth",    "blank_d",           "black_d",
    "alpha_d",      "black_cube",    "vuriviru_lightcube", "vx_icon",           "generic_avatar",
};

// A list of defines switched on by the bits of a variant index, in the
// order they are appended to the path.
struct SBitDefine
{
    // Tested with a bitwise and against the variant index, so an entry is a mask value, not a bit
    // number.
    uint32_t bit;
    const char* define;
};

// A kind has one or two defines, and null marks the absent second one. Kind 5 pushes both
// DIRECTIONAL and AMBIENT_CUBE, while kinds 4 and 6 push one of them each. IsDeferredLightVariant
// tests these row numbers as literals, so the two must change together.
const char* const DeferredLightKindDefines[CResourceSystem::DeferredLightKinds][2] = {
    {"POINT", nullptr},       {"SPOTLIGHT", nullptr},          {"TUBE", nullptr},         {"ANGLETUBE", nullptr},
    {"DIRECTIONAL", nullptr}, {"DIRECTIONAL", "AMBIENT_CUBE"}, {"AMBIENT_CUBE", nullptr},
};
// Subtype 0 has no define; PushDefine skips the null and the path simply lacks that component.
const char* const DeferredLightSubtypeDefines[CResourceSystem::DeferredLightSubtypes] = {
    nullptr, "SUBTYPE_WRAPAROUND", "SUBTYPE_HEMISPHERICAL", "SUBTYPE_BIDIRECTIONAL"};
// List order, not bit value, sets the order in the path. Bit 16 stands second, so flags 19 (16 + 2
// + 1) append DYNAMIC_SHADOWS, DYNAMIC_SHADOW_FILTERING, PROJECTOR.
const SBitDefine DeferredLightOptionDefines[] = {
    {1, "DYNAMIC_SHADOWS"}, {16, "DYNAMIC_SHADOW_FILTERING"}, {2, "PROJECTOR"}, {4, "CLIPBOX"}, {8, "SPOTSHADOWS"},
    {32, "MODULATOR"},
};
// Bit 1 has no entry here: it tells post-processing on from off, and CreateSystemResources handles
// it when it builds the path. Index 257 therefore adds BLUR alone.
const SBitDefine ToneMappingDefines[] = {
    {2, "VIGNETTE"}, {4, "NOISE"},           {8, "DOF"},    {16, "SUN_SHAFTS"}, {32, "SHARPEN"},
    {64, "GLOW"},    {128, "COLOR_GRADING"}, {256, "BLUR"},
};
const char* const FlareBlendDefines[CResourceSystem::FlareBlendModes] = {"BLEND_MODE_BLEND", "BLEND_MODE_ADD",
                                                                         "BLEND_MODE_MUL"};
// SOFT comes before OCCLUSION_FLARE although its bit is the higher one, so flags 3 append SOFT and
// then OCCLUSION_FLARE.
const SBitDefine FlareDefines[] = {
    {2, "SOFT"}, {1, "OCCLUSION_FLARE"}, {4, "NOISE"}, {8, "NOISE_ADD"}, {16, "NOISE2"}, {32, "NOISE2_ADD"},
};
const SBitDefine SSAOBlurDefines[] = {{1, "FINAL_PASS"}, {2, "QUALITY_LOW"}};
const SBitDefine RainBoxDefines[] = {{1, "FALL"}, {2, "SPLASH"}};
const SBitDefine LightningDefines[] = {{1, "SOFT"}, {2, "BLEND_MODE_ADD"}};

// Accepts null as "no component", which lets the caller push every table cell without testing it
// first.
void PushDefine(CPath& path, const char* define)
{
    if (define)
        path.PushBack(String(define));
}

// N is deduced from the table, so a new entry takes part without a count to update. Bits of the
// index that no entry lists are ignored, and index 0 leaves the path as it was.
template <size_t N>
void PushBitDefines(CPath& path, uint32_t index, const SBitDefine (&defines)[N])
{
    for (const SBitDefine& entry : defines)
    {
        if (index & entry.bit)
            path.PushBack(String(entry.define));
    }
}

// Shadows and projectors exist only for point, spot and directional lights,
// clip boxes not for directional and ambient ones, spot shadows only for
// point lights, and shadow filtering only with some shadow.
bool IsDeferredLightVariant(uint32_t kind, uint32_t subtype, uint32_t flags)
{
    // Kinds 2, 3 and 6 are TUBE, ANGLETUBE and AMBIENT_CUBE in DeferredLightKindDefines. The mask
    // 3 below joins DYNAMIC_SHADOWS (1) and PROJECTOR (2), so either bit rules these kinds out.
    const bool noShadows = kind == 2 || kind == 3 || kind == 6;
    if ((flags & 3) && noShadows)
        return false;
    // The ambient cube has no subtypes. Together with the flag tests, this leaves kind 6 with
    // subtype 0 and flags 0 or 32 (MODULATOR).
    if (kind == 6 && subtype != 0)
        return false;
    if ((flags & 4) && (kind == 4 || kind == 5 || kind == 6))
        return false;
    if ((flags & 8) && kind != 0)
        return false;
    // Filtering (16) needs DYNAMIC_SHADOWS (1) or SPOTSHADOWS (8); 9 is both bits. For kind 0,
    // flags 24 pass (16 with 8), while flags 16 alone fail.
    if ((flags & 16) && !(flags & 9))
        return false;
    return true;
}

// The reference taken here is kept in a slot and given back by Release.
CShaderRes* GetShader(const CPath& path) { return GShaderRes.GetRes(path, 0); }

CShaderRes* GetShader(const char* text)
{
    CPath path;
    path.SetPreserveCase(text);
    return GetShader(path);
}

// The slot number is itself the bit mask: for "ppSSAOBlur", slot 0 is the plain name, slot 1 adds
// FINAL_PASS, slot 2 QUALITY_LOW and slot 3 both. Slots comes from the member array, so growing
// the array without adding a bit to the table would request the same path twice.
template <size_t Slots, size_t N>
void FillBitTable(CShaderRes* (&slots)[Slots], const char* name, const SBitDefine (&defines)[N])
{
    for (uint32_t index = 0; index < Slots; ++index)
    {
        CPath path;
        path.PushBack(String(name));
        PushBitDefines(path, index, defines);
        slots[index] = GetShader(path);
    }
}

// Null slots are expected, because variants that are not built stay null in their tables. Clearing
// the slot afterwards keeps a second release from giving back the same reference again.
template <class T>
void Release(T*& slot)
{
    if (slot)
        slot->RemoveRef(0);
    slot = nullptr;
}

// Chosen for one-dimensional arrays of pointers. Tables with more dimensions do not match it, so
// their callers loop over the outer dimensions first.
template <class T, size_t N>
void Release(T* (&slots)[N])
{
    for (T*& slot : slots)
        Release(slot);
}
} // namespace

// Every slot filled here needs its Release in DestroySystemResources, or its reference is never
// given back.
void CResourceSystem::CreateSystemResources()
{
    m_systemTextures[0] = GTexRes.GetDefaultRes();
    // Starts at 1 because entry 0 of the name table is null and must not reach String.
    for (unsigned i = 1; i < SystemTextureCount; ++i)
        m_systemTextures[i] = GTexRes.GetRes(String(SystemTextureNames[i]), 0);

    // Flags run outermost and kinds innermost, although the table is indexed the other way round.
    // This nesting sets the acquisition order, so swapping the loops would change which resource
    // is created first.
    for (uint32_t flags = 0; flags < DeferredLightOptions; ++flags)
    {
        for (uint32_t subtype = 0; subtype < DeferredLightSubtypes; ++subtype)
        {
            for (uint32_t kind = 0; kind < DeferredLightKinds; ++kind)
            {
                CShaderRes*& slot = m_deferredLightShaders[kind][subtype][flags];
                // Cleared before the test, so a combination that is skipped leaves null behind,
                // which Release passes over. Code that picks a shader from this table has to
                // expect such gaps.
                slot = nullptr;
                if (!IsDeferredLightVariant(kind, subtype, flags))
                    continue;
                // Kind 5, subtype 1, flags 17 gives the components deferredLight, DIRECTIONAL,
                // AMBIENT_CUBE, SUBTYPE_WRAPAROUND, DYNAMIC_SHADOWS, DYNAMIC_SHADOW_FILTERING.
                CPath path;
                path.PushBack(String("deferredLight"));
                PushDefine(path, DeferredLightKindDefines[kind][0]);
                PushDefine(path, DeferredLightKindDefines[kind][1]);
                PushDefine(path, DeferredLightSubtypeDefines[subtype]);
                PushBitDefines(path, flags, DeferredLightOptionDefines);
                slot = GetShader(path);
            }
        }
    }

    // Single slots, in the order they are acquired.
    const struct
    {
        const char* path;
        // The address of the member to fill, which lets one loop serve slots that are scattered
        // over single members and arrays.
        CShaderRes** slot;
    } singles[] = {
        {"clear", &m_clearShaders[0]},
        {"clear//SECOND_RT", &m_clearShaders[1]},
        {"blit", &m_blitShaders[0]},
        {"blit//CLAMP_UV", &m_blitShaders[1]},
        {"blit//GRAYSCALE", &m_blitShaders[2]},
        {"debugView", &m_debugViewShaders[0]},
        {"debugView//ALPHA", &m_debugViewShaders[1]},
        {"screenshot", &m_screenshotShaders[0]},
        {"screenshot//ANTIALIASED", &m_screenshotShaders[1]},
        {"dummy", &m_dummyShader},
        {"simple", &m_simpleShader},
        {"ppGlowSource", &m_glowSourceShader},
        {"ppDOF//DOF_SAMPLE_COUNT=1", &m_dofShaders[0]},
        {"ppDOF//DOF_SAMPLE_COUNT=2", &m_dofShaders[1]},
        {"ppDOF//DOF_SAMPLE_COUNT=4", &m_dofShaders[2]},
        {"ppDOF//DOF_SAMPLE_COUNT=8", &m_dofShaders[3]},
        {"ppBlur", &m_blurShader},
        {"ppRadialBlur", &m_radialBlurShader},
        {"ppChromaticAberration", &m_chromaticAberrationShader},
        {"ppSSAODepthDownsample", &m_ssaoDepthDownsampleShader},
        {"ppSSAO", &m_ssaoShader},
        {"ppSSAOUpsample", &m_ssaoUpsampleShader},
        {"ppSSAOTemporal", &m_ssaoTemporalShader},
        {"deferredParticleLight", &m_deferredParticleLightShader},
        {"flare//OCCLUSION", &m_flareOcclusionShader},
        {"downsample", &m_downsampleShaders[0]},
        {"downsample//RANDOMIZE", &m_downsampleShaders[1]},
        {"downsampleColor", &m_downsampleColorShader},
        {"particleCompose", &m_particleComposeShader},
        {"video", &m_videoShaders[0]},
        {"video//ALPHA_PLANE", &m_videoShaders[1]},
        {"sshCreate", &m_sunShaftCreateShader},
        {"sshCreateMask", &m_sunShaftMaskShaders[0]},
        {"sshCreateMask//SUN_BILLBOARD", &m_sunShaftMaskShaders[1]},
        {"fillStencil//WEAPON", &m_fillStencilShaders[0]},
        {"fillStencil//XRAY_PASS", &m_fillStencilShaders[1]},
        {"fxaa", &m_fxaaShader},
        {"outlineDilate", &m_outlineDilateShader},
        {"outlineCompose", &m_outlineComposeShader},
        {"ppLuminance", &m_luminanceShaders[0]},
        {"ppLuminance//SUN_SHAFTS", &m_luminanceShaders[1]},
        {"ppLuminanceDownsample", &m_luminanceDownsampleShaders[0]},
        {"ppLuminanceDownsample//ADAPTATION", &m_luminanceDownsampleShaders[1]},
        {"lensFlare", &m_lensFlareShaders[0]},
        {"lensFlare//GLOW", &m_lensFlareShaders[1]},
        {"lensFlare//SATURATION", &m_lensFlareShaders[2]},
        {"lensFlare//GLOW//SATURATION", &m_lensFlareShaders[3]},
        {"fogVolume", &m_fogVolumeShaders[0]},
        {"fogVolume//VFOG_HEIGHT", &m_fogVolumeShaders[1]},
    };
    for (const auto& single : singles)
        *single.slot = GetShader(single.path);

    FillBitTable(m_ssaoBlurShaders, "ppSSAOBlur", SSAOBlurDefines);
    FillBitTable(m_rainBoxShaders, "rainBox", RainBoxDefines);
    FillBitTable(m_lightningShaders, "lightning", LightningDefines);
    // The blend mode is always present in the path, even with no flags set. Mode 1 with flags 5
    // gives flare, BLEND_MODE_ADD, OCCLUSION_FLARE, NOISE.
    for (uint32_t mode = 0; mode < FlareBlendModes; ++mode)
    {
        for (uint32_t flags = 0; flags < FlareVariants; ++flags)
        {
            CPath path;
            path.PushBack(String("flare"));
            path.PushBack(String(FlareBlendDefines[mode]));
            PushBitDefines(path, flags, FlareDefines);
            m_flareShaders[mode][flags] = GetShader(path);
        }
    }
    // Post-processing off (index 0) and every variant with it on (odd).
    for (uint32_t index = 0; index < ToneMappingVariants; ++index)
    {
        m_toneMappingShaders[index] = nullptr;
        // Even indices other than 0 would ask for effects while post-processing is off, so their
        // slots stay null. Index 6 is skipped; index 7 gives ppToneMapping, VIGNETTE, NOISE.
        if (index != 0 && !(index & 1))
            continue;
        CPath path;
        path.PushBack(String("ppToneMapping"));
        // After the skip above, index 0 is the one even value that gets here. It has no effect
        // bits, so POST_PROCESS_OFF is its only define.
        if (!(index & 1))
            path.PushBack(String("POST_PROCESS_OFF"));
        PushBitDefines(path, index, ToneMappingDefines);
        m_toneMappingShaders[index] = GetShader(path);
    }
}

// Leaves null in every slot that CreateSystemResources fills, so a second call gives nothing back.
// The order differs from that of creation; what matters is that each slot appears.
void CResourceSystem::DestroySystemResources()
{
    Release(m_systemTextures);
    Release(m_dummyShader);
    Release(m_simpleShader);
    Release(m_clearShaders);
    Release(m_blitShaders);
    Release(m_debugViewShaders);
    Release(m_screenshotShaders);
    // Peels off kind and subtype so that the array form of Release gets one row of flag variants
    // at a time, gaps included.
    for (auto& kind : m_deferredLightShaders)
    {
        for (auto& subtype : kind)
            Release(subtype);
    }
    Release(m_toneMappingShaders);
    Release(m_glowSourceShader);
    Release(m_dofShaders);
    Release(m_blurShader);
    Release(m_ssaoDepthDownsampleShader);
    Release(m_ssaoShader);
    Release(m_ssaoBlurShaders);
    Release(m_ssaoUpsampleShader);
    Release(m_ssaoTemporalShader);
    Release(m_luminanceShaders);
    Release(m_luminanceDownsampleShaders);
    Release(m_deferredParticleLightShader);
    for (auto& mode : m_flareShaders)
        Release(mode);
    Release(m_flareOcclusionShader);
    Release(m_fogVolumeShaders);
    Release(m_rainBoxShaders);
    Release(m_downsampleShaders);
    Release(m_downsampleColorShader);
    Release(m_particleComposeShader);
    Release(m_videoShaders);
    Release(m_sunShaftMaskShaders);
    Release(m_sunShaftCreateShader);
    Release(m_radialBlurShader);
    Release(m_chromaticAberrationShader);
    Release(m_lightningShaders);
    Release(m_fillStencilShaders);
    Release(m_fxaaShader);
    Release(m_lensFlareShaders);
    Release(m_outlineDilateShader);
    Release(m_outlineComposeShader);
}
