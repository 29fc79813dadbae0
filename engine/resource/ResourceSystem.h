#pragma once
// CResourceSystem (global GResourceSystem): the one object above the resource
// managers. It reads the resource configuration "data\resource.cfg" (texture
// classes with their mip reductions per texture quality, and the texture path
// fragments kept out of streaming, treated as background or loaded at
// start-up), answers the renderer's questions about a texture's class and
// quality, holds the preloaded textures and fonts so that they stay resident,
// and at shutdown releases what it holds and shuts the managers down in a
// fixed order.
//
// Configuration: a sectioned key-value file. Every value is quoted: its first
// and last characters are dropped unseen. Lists split at ';', empty pieces
// kept. [Textures] NoStream, Background, Preload: lists of fragments.
// [TextureClass] one key per class (in the key map's order), its fragments
// as value; a last class "Generic" is added. [TextureQuality] per class name
// "%d;%d;%d;%d", the mip levels left out for r_texture_quality 0 to 3. A
// fragment matches a path that contains it; the empty fragment matches every
// non-empty path.
//
// Failure: a missing configuration leaves everything empty; textures and
// fonts that cannot be loaded are the managers' defaults. Only the thumbnail
// preload logs.
//
// Thread safety: no lock. Init, the font operations and Shutdown run on the
// shell's thread; after Init the configuration is only read, also by the
// renderer's texture creation and streaming.

#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/base/String.h"

#include <cstdint>

class CFontRes;
class CShaderRes;
class CTextureRes;

class CTextureClass
{
public:
    String m_name;
    TDynArray<String> m_patterns;
    int32_t m_quality[4] = {0, 0, 0, 0}; // mip levels left out, by r_texture_quality
};

class CResourceSystem
{
public:
    CResourceSystem() = default;
    CResourceSystem(const CResourceSystem&) = delete;
    CResourceSystem& operator=(const CResourceSystem&) = delete;

    // Reads the configuration, preloads textures and fonts and creates the
    // system resources. Called once at the end of the engine's start-up.
    void Init();
    // Reads "data\resource.cfg" into the lists and classes.
    void LoadConfig();
    // The first class but the last that has a fragment contained in path,
    // else the last ("Generic"); 0 with fewer than two classes.
    uint32_t GetTextureClass(const String& path) const;
    // The class's mip levels left out at the current r_texture_quality, plus
    // r_mip_cap; unclamped. 0 for a class that does not exist.
    int GetTextureClassQuality(uint32_t textureClass) const;

    // Acquires the fonts of the fonts folder and of the remap table that
    // MatchFont accepts, or all of them.
    void PreloadFonts(bool all);
    // Whether a font stays loaded for the current ui_font.
    bool MatchFont(const String& name) const;
    void UnloadFonts();
    // Keeps only the fonts MatchFont accepts; a kept font never loses its
    // last reference on the way.
    void RemoveUnusedFonts();

    // The system textures and shaders the renderer uses directly, held from
    // start-up to shutdown (SystemResources.cpp). Table slots that a
    // combination leaves out stay null.
    void CreateSystemResources();
    void DestroySystemResources();

    // Releases what the system holds and shuts the managers down: skinned
    // meshes, physics-kit files, geometry, fonts, textures, shaders,
    // materials. The physics shapes, which stand above the resources, are
    // shut down by the system's shutdown just before.
    void Shutdown();

    const TDynArray<String>& GetNoStream() const { return m_noStream; }
    const TDynArray<String>& GetBackground() const { return m_background; }
    const TDynArray<String>& GetPreload() const { return m_preload; }
    const TDynArray<CTextureClass>& GetTextureClasses() const { return m_textureClasses; }
    const TDynArray<CTextureRes*>& GetPreloadedTextures() const { return m_preloadedTextures; }
    const TDynArray<CFontRes*>& GetFonts() const { return m_fonts; }

    // The configuration file, below the program's folder.
    static constexpr const char* ConfigPath = "data\\resource.cfg";

private:
    void PreloadThumbs();
    void PreloadListed();
    void ReadTextureClasses(const TMap<String, String>& keys);
    void ReadTextureQualities(const TMap<String, String>& keys);

    TDynArray<CTextureRes*> m_preloadedTextures; // one reference each
    TDynArray<String> m_noStream;
    TDynArray<String> m_background;
    TDynArray<String> m_preload;
    TDynArray<CTextureClass> m_textureClasses;
    TDynArray<CFontRes*> m_fonts; // one reference each

public:
    // --- System textures and shaders: one reference each, read directly by
    // the renderer. Indices as SystemResources.cpp builds them.
    static constexpr unsigned SystemTextureCount = 16;
    static constexpr unsigned SystemTextureBlackCube = 12; // "black_cube", the blank environment map
    static constexpr unsigned DeferredLightKinds = 7;
    static constexpr unsigned DeferredLightSubtypes = 4;
    static constexpr unsigned DeferredLightOptions = 64;
    static constexpr unsigned ToneMappingVariants = 512;
    static constexpr unsigned FlareBlendModes = 3;
    static constexpr unsigned FlareVariants = 64;

    CTextureRes* m_systemTextures[SystemTextureCount] = {};
    CShaderRes* m_dummyShader = nullptr;
    CShaderRes* m_simpleShader = nullptr;
    CShaderRes* m_clearShaders[2] = {};
    CShaderRes* m_blitShaders[3] = {};
    CShaderRes* m_debugViewShaders[2] = {};
    CShaderRes* m_screenshotShaders[2] = {};
    // [light kind][subtype][option flags]
    CShaderRes* m_deferredLightShaders[DeferredLightKinds][DeferredLightSubtypes][DeferredLightOptions] = {};
    CShaderRes* m_toneMappingShaders[ToneMappingVariants] = {};
    CShaderRes* m_glowSourceShader = nullptr;
    CShaderRes* m_dofShaders[4] = {}; // 1, 2, 4, 8 samples
    CShaderRes* m_blurShader = nullptr;
    CShaderRes* m_ssaoDepthDownsampleShader = nullptr;
    CShaderRes* m_ssaoShader = nullptr;
    CShaderRes* m_ssaoBlurShaders[4] = {};
    CShaderRes* m_ssaoUpsampleShader = nullptr;
    CShaderRes* m_ssaoTemporalShader = nullptr;
    CShaderRes* m_luminanceShaders[2] = {};
    CShaderRes* m_luminanceDownsampleShaders[2] = {};
    CShaderRes* m_deferredParticleLightShader = nullptr;
    // [blend mode][flags]
    CShaderRes* m_flareShaders[FlareBlendModes][FlareVariants] = {};
    CShaderRes* m_flareOcclusionShader = nullptr;
    CShaderRes* m_fogVolumeShaders[2] = {};
    CShaderRes* m_rainBoxShaders[3] = {};
    CShaderRes* m_downsampleShaders[2] = {};
    CShaderRes* m_downsampleColorShader = nullptr;
    CShaderRes* m_particleComposeShader = nullptr;
    CShaderRes* m_videoShaders[2] = {};
    CShaderRes* m_sunShaftMaskShaders[2] = {};
    CShaderRes* m_sunShaftCreateShader = nullptr;
    CShaderRes* m_radialBlurShader = nullptr;
    CShaderRes* m_chromaticAberrationShader = nullptr;
    CShaderRes* m_lightningShaders[4] = {};
    CShaderRes* m_fillStencilShaders[2] = {};
    CShaderRes* m_fxaaShader = nullptr;
    CShaderRes* m_lensFlareShaders[4] = {};
    CShaderRes* m_outlineDilateShader = nullptr;
    CShaderRes* m_outlineComposeShader = nullptr;
};

extern CResourceSystem GResourceSystem;
