/*
 * Turns shader paths into shader resources and points the renderer's global slots at them. Get is
 * the centre: it has Load bring in the cache file, then builds a resource on first request and
 * keeps it in GShaders, which owns it. InstallSystemShaders and Release walk the same slot table,
 * one to fill it and the other to empty it. Callers hold raw pointers, which dangle once Release
 * has run.
 */
#include "tests/engine/render/SampleShaders.h"

#include "core/base/Path.h"
#include "core/base/String.h"
#include "engine/render/Render.h"
#include "engine/render/ShaderCache.h"
#include "engine/resource/ResourceSystem.h"
#include "engine/resource/ShaderRes.h"
#include "game/GlobalNames.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
bool GLoaded = false;
std::map<std::string, std::unique_ptr<CShaderRes>> GShaders;

struct SSlot
{
    const char* path;
    // Address of the global pointer itself, so a write through it changes what the renderer uses.
    CShaderRes** slot;
};

// The system-shader slots of the resource system the renderer reads so far.
std::vector<SSlot> SystemSlots()
{
    CResourceSystem& s = GResourceSystem;
    return {
        {"clear", &s.m_clearShaders[0]},
        {"clear//SECOND_RT", &s.m_clearShaders[1]},
        {"blit", &s.m_blitShaders[0]},
        {"blit//CLAMP_UV", &s.m_blitShaders[1]},
        {"blit//GRAYSCALE", &s.m_blitShaders[2]},
        {"screenshot", &s.m_screenshotShaders[0]},
        {"screenshot//ANTIALIASED", &s.m_screenshotShaders[1]},
        {"simple", &s.m_simpleShader},
        {"outlineDilate", &s.m_outlineDilateShader},
        {"outlineCompose", &s.m_outlineComposeShader},
        // The post-processing of a frame with the default cvars and scene:
        // glow and tone mapping, or tone mapping alone with it off.
        {"ppGlowSource", &s.m_glowSourceShader},
        {"ppBlur", &s.m_blurShader},
        {"downsampleColor", &s.m_downsampleColorShader},
        {"ppToneMapping//POST_PROCESS_OFF", &s.m_toneMappingShaders[0]},
        {"ppToneMapping", &s.m_toneMappingShaders[1]},
        {"ppToneMapping//GLOW", &s.m_toneMappingShaders[65]},
    };
}
} // namespace

bool SampleShaders::Load()
{
    // Set only on success, so a missing file is looked for again on the next call. Release leaves
    // it set.
    if (GLoaded)
        return true;
    const std::filesystem::path file(IRONVALE_SAMPLE_SHADER_CACHE);
    if (!std::filesystem::exists(file))
        return false;
    GDirectoryLocalCache = String(file.parent_path().c_str());
    GShaderCache.Load(nullptr, nullptr);
    GLoaded = true;
    return true;
}

CShaderRes* SampleShaders::Get(const char* path)
{
    if (!Load())
        return nullptr;
    // The lookup uses the exact path text, so "blit" and "blit//CLAMP_UV" are separate entries.
    auto found = GShaders.find(path);
    if (found != GShaders.end())
        return found->second.get();
    CPath key;
    key.SetPreserveCase(path);
    CShaderBytecode code;
    if (!GShaderCache.LoadShader(key, code))
        return nullptr;
    auto shader = std::make_unique<CShaderRes>(key);
    if (!GRender.CreateShaderObject(*shader))
        return nullptr;
    // Stored only once its shader object exists, so a failed path leaves no entry and is tried
    // afresh next time.
    return GShaders.emplace(path, std::move(shader)).first->second.get();
}

void SampleShaders::InstallSystemShaders()
{
    for (const SSlot& slot : SystemSlots())
        if (CShaderRes* shader = Get(slot.path))
            *slot.slot = shader;
}

void SampleShaders::Release()
{
    // Slots are matched by pointer, so one holding a shader from elsewhere keeps it. This must
    // precede the clear, which destroys the resources compared here.
    for (const SSlot& slot : SystemSlots())
        for (const auto& [path, shader] : GShaders)
            if (*slot.slot == shader.get())
                *slot.slot = nullptr;
    // The render object's index is read from the resource, so the discard also comes before the
    // clear.
    for (auto& [path, shader] : GShaders)
        GRender.DiscardShaderInstant(shader->GetRenderObjectIndex());
    GShaders.clear();
}
