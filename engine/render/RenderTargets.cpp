// The renderer's render targets (made at the output size for every mode) and
// the resources many passes share: the two default textures, the none texture
// object and the full-screen quad and triangle. Texture objects that show a
// render target share its texture and follow it through every recreation.
// Main thread, with no render job drawing; the wrappers take the context.
#include "engine/render/RenderLocal.h"

#include "core/files/FileSystem.h"
#include "core/log/Log.h"
#include "engine/console/CVar.h"
#include "engine/render/RenderVars.h"

#include <algorithm>

namespace
{
// What one created target is made of; the size is the output size, half of
// it, or fixed.
enum ETargetSize : uint8_t
{
    SizeFull,
    SizeHalf,
    SizeShadow,
    SizeFixed,
};

struct STargetDesc
{
    ERenderTargets m_target;
    ETargetSize m_size;
    EGPUFormat m_format;
    uint32_t m_width; // fixed sizes only
    uint32_t m_height;
};

// In creation order; the back buffer comes first and is the driver's.
constexpr STargetDesc TargetDescs[] = {
    {RT_BackBufferCopy, SizeFull, GPU_FORMAT_R8G8B8A8_UNORM, 0, 0},
    {RT_DepthStencil, SizeFull, GPU_FORMAT_D24_UNORM_S8_UINT, 0, 0},
    {RT_Compose, SizeFull, GPU_FORMAT_R10G10B10A2_UNORM, 0, 0},
    {RT_Normals, SizeFull, GPU_FORMAT_R10G10B10A2_UNORM, 0, 0},
    {RT_Lighting, SizeFull, GPU_FORMAT_R16G16B16A16_FLOAT, 0, 0},
    {RT_ShadowMap, SizeShadow, GPU_FORMAT_D32_FLOAT, 0, 0},
    {RT_DepthStencilHalf, SizeHalf, GPU_FORMAT_D24_UNORM_S8_UINT, 0, 0},
    {RT_OffscreenHalf, SizeHalf, GPU_FORMAT_R8G8B8A8_UNORM, 0, 0},
    {RT_SSAODepth0, SizeHalf, GPU_FORMAT_R16_FLOAT, 0, 0},
    {RT_SSAODepth1, SizeHalf, GPU_FORMAT_R16_FLOAT, 0, 0},
    {RT_Half18, SizeHalf, GPU_FORMAT_R10G10B10A2_UNORM, 0, 0},
    {RT_Half19, SizeHalf, GPU_FORMAT_R10G10B10A2_UNORM, 0, 0},
    {RT_Half20, SizeHalf, GPU_FORMAT_R10G10B10A2_UNORM, 0, 0},
    {RT_Half21, SizeHalf, GPU_FORMAT_R10G10B10A2_UNORM, 0, 0},
    {RT_SSAOResult, SizeFull, GPU_FORMAT_R10G10B10A2_UNORM, 0, 0},
    {RT_Temp13, SizeFull, GPU_FORMAT_R10G10B10A2_UNORM, 0, 0},
    {RT_Temp14, SizeFull, GPU_FORMAT_R10G10B10A2_UNORM, 0, 0},
    {RT_Temp15, SizeFull, GPU_FORMAT_R8G8B8A8_UNORM, 0, 0},
    {RT_Temp23, SizeFull, GPU_FORMAT_R8G8B8A8_UNORM, 0, 0},
    {RT_Vuriviru, SizeFixed, GPU_FORMAT_R8G8B8A8_UNORM, 2048, 1024},
    {RT_MirrorColor, SizeFixed, GPU_FORMAT_R8G8B8A8_UNORM, 512, 512},
    {RT_MirrorDepth, SizeFixed, GPU_FORMAT_D24_UNORM_S8_UINT, 512, 512},
};

// Full-screen geometry in vertex format 6 (x, y, z, w).
constexpr float FullScreenQuad[4][4] = {{1, -1, 0, 1}, {1, 1, 0, 1}, {-1, -1, 0, 1}, {-1, 1, 0, 1}};
constexpr float FullScreenTriangle[3][4] = {{-3, 1, 0, 1}, {1, 1, 0, 1}, {1, -3, 0, 1}};

constexpr uint8_t NoneTextureType = 2;

} // namespace

void CRender::LoadRepoTexture(CTextureWrapperOpenGL& texture, const char* name)
{
    const String path = GFileSystem.GetRepoPath(GLOBAL_REPO_TEXTURE, String(name));
    if (path.IsEmpty())
        return;
    auto reader = GFileSystem.OpenFileForRead(path, true);
    IFile* file = reader->GetFile();
    if (!file->IsValid() || file->GetSize() <= 0)
        return;
    const uint32_t size = static_cast<uint32_t>(file->GetSize());
    TDynArray<uint8_t> data;
    data.Resize(size);
    if (file->Read(data.Data(), size) != size)
        return;
    texture.CreateFromFileInMem(data.Data(), size, 0);
}

uint32_t CRender::ShadowMapSize(int setting)
{
    const int clamped = std::max(std::min(setting, 8192), 128);
    uint32_t size = 128;
    while (size < static_cast<uint32_t>(clamped))
        size *= 2;
    return size;
}

void CRender::RefreshRenderTargetTexture(CTextureObject& object)
{
    const CRenderTargetOpenGL& target = m_renderTargets[object.m_renderTarget];
    object.m_loaded.CreateCopy(target);
    object.m_textureInfo.width = target.GetWidth();
    object.m_textureInfo.height = target.GetHeight();
    object.m_textureInfo.gpuFormat = static_cast<uint8_t>(target.GetFormat());
    object.UpdateSRV();
}

void CRender::InitRenderTargets()
{
    const uint32_t shadowSize = ShadowMapSize(VShadowsRes.GetInt());
    const uint32_t width = m_outputWidth;
    const uint32_t height = m_outputHeight;
    m_renderTargets[RT_BackBuffer].CreateBackBuffer(width, height);
    uint64_t bytes = uint64_t(width) * height * GPUFormat::GetSizeInBytes(GPU_FORMAT_R8G8B8A8_UNORM);
    for (const STargetDesc& desc : TargetDescs)
    {
        uint32_t targetWidth = desc.m_width;
        uint32_t targetHeight = desc.m_height;
        if (desc.m_size == SizeFull)
        {
            targetWidth = width;
            targetHeight = height;
        }
        else if (desc.m_size == SizeHalf)
        {
            targetWidth = width / 2;
            targetHeight = height / 2;
        }
        else if (desc.m_size == SizeShadow)
        {
            targetWidth = shadowSize;
            targetHeight = shadowSize;
        }
        // The two depth-stencil targets of the scene ask for 2 levels; the
        // driver makes one level either way.
        const unsigned mips = desc.m_target == RT_DepthStencil || desc.m_target == RT_DepthStencilHalf ? 2 : 0;
        m_renderTargets[desc.m_target].Create(targetWidth, targetHeight, desc.m_format, mips,
                                              static_cast<unsigned>(-1));
        bytes += uint64_t(targetWidth) * targetHeight * GPUFormat::GetSizeInBytes(desc.m_format);
    }
    GLogSystem.PrintF(nullptr, LOG_INFO, "Render targets size: %.2f MB\n", static_cast<double>(bytes) / (1024 * 1024));

    for (CTextureObject& object : m_textures)
    {
        if (object.m_flags.IsInUse() && object.IsRenderTarget())
            RefreshRenderTargetTexture(object);
    }
}

void CRender::DestroyRenderTargets()
{
    for (CTextureObject& object : m_textures)
    {
        if (object.m_flags.IsInUse() && object.IsRenderTarget())
            object.m_loaded.Destroy();
    }
    for (CRenderTargetOpenGL& target : m_renderTargets)
        target.Destroy();
}

void CRender::InitCommonResources()
{
    LoadRepoTexture(m_defaultTexture, "black");
    LoadRepoTexture(m_defaultCubeTexture, "black_cube");

    CTextureObject& none = m_textures[0];
    none.m_textureInfo.width = 1;
    none.m_textureInfo.height = 1;
    none.m_textureInfo.depth = 1;
    none.m_textureInfo.type = NoneTextureType;
    none.UpdateSRV();

    m_lightMeshes[0].InitPointLight();
    m_lightMeshes[1].InitSpotlight();
    m_lightMeshes[2].InitTubeLight();
    m_boxMesh.InitBox();

    m_fullScreenQuad.Create(FullScreenQuad, sizeof(FullScreenQuad), VF_SIMPLE_POS4, sizeof(FullScreenQuad[0]), false);
    m_fullScreenTriangle.Create(FullScreenTriangle, sizeof(FullScreenTriangle), VF_SIMPLE_POS4,
                                sizeof(FullScreenTriangle[0]), false);
}

void CRender::DestroyCommonResources()
{
    m_fullScreenQuad.Destroy();
    m_fullScreenTriangle.Destroy();
    for (CLightMesh& mesh : m_lightMeshes)
        mesh.Release();
    m_boxMesh.Release();
    m_defaultTexture.Destroy();
    m_defaultCubeTexture.Destroy();
    // The none texture must not keep showing the texture just deleted.
    m_textures[0].UpdateSRV();
}
