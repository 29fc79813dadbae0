// Level shots and screenshots. The main thread asks through two pre-draw
// messages (the post-processing state to draw with, and the request); the
// render job draws the shot at the start of its next frame from the same
// prepared fragments, into an accumulation target, then either reads a
// 512 x 256 picture back for the saving thread or writes a PNG file into the
// screenshot folder. The frame drawn after it is unaffected.
#include "core/files/FileSearch.h"
#include "core/log/Log.h"
#include "core/memory/Memory.h"
#include "core/messaging/Pipe.h"
#include "engine/console/CVar.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/LevelShot.h"
#include "engine/render/RenderLocal.h"
#include "engine/render/RenderVars.h"
#include "game/GlobalNames.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// 512 * 256 * 4 = 524288 bytes, four per pixel to match the R8G8B8A8 target in
// ReadLevelShotPixels, which uses this size for both the allocation and the copy.
constexpr uint32_t LevelShotBytes = CRender::LevelShotWidth * CRender::LevelShotHeight * 4;
// Camera-view flags of a shot: no weapon, overlay, HUD or console; with the
// overlay and HUD; the weapon on top of either.
constexpr uint32_t ShotViewFlags = 0xFFF0;
constexpr uint32_t ShotViewFlagsOverlay = 0xFFFA;
// Bit 0 is clear in both masks above, so adding this flag sets just that bit: 0xFFFA + 1 = 0xFFFB.
constexpr uint32_t ShotViewFlagWeapon = 1;
constexpr float AntialiasedMipLodBias = -20.0f;

// Level shots, file screenshots and releases all travel as this one message; m_flags carries the
// difference between them.
void SendRequest(const SScreenshotRequest& request)
{
    CPipe& pipe = GRender.BeginPreDrawCmd(EPDC_LevelShot, SScreenshotRequest::PipeSize);
    LevelShot::WriteRequest(pipe, request);
    GRender.EndPreDrawCmd();
}

// The framebuffer cache knows targets by address: one made on the stack may
// take the address of a destroyed one and find its stale framebuffer, so the
// cache forgets them with the target.
void DestroyTemporaryTarget(CRenderTargetOpenGL& target)
{
    // Unbound first, so the driver does not keep a destroyed target as its current one.
    GGFXDriver.SetTargets(nullptr, nullptr, nullptr, false);
    target.Destroy();
    GGFXDriver.ClearFramebufferCache();
}

bool StartsWithNoCase(const char* text, const char* prefix)
{
    // A text shorter than the prefix fails at its terminator, so nothing is read past its end. The
    // casts matter because tolower is undefined for negative char values.
    for (; *prefix; ++text, ++prefix)
        if (std::tolower(static_cast<unsigned char>(*text)) != std::tolower(static_cast<unsigned char>(*prefix)))
            return false;
    return true;
}

bool EndsWithNoCase(const char* text, const char* suffix)
{
    const size_t length = std::strlen(text);
    const size_t suffixLength = std::strlen(suffix);
    // The length test must come first: without it a short text would make the start pointer fall
    // before the text.
    return length >= suffixLength && StartsWithNoCase(text + length - suffixLength, suffix);
}

// The name without its folder.
const char* BareName(const String& path)
{
    const char* text = path.c_str();
    const char* slash = std::max(std::strrchr(text, '/'), std::strrchr(text, '\\'));
    return slash ? slash + 1 : text;
}
} // namespace

// --- Device-free pieces ---

const float Screenshot::Jitter[JitterCount][2] = {
    {0.375f, 0.4375f}, {0.625f, 0.0625f}, {0.875f, 0.1875f}, {0.125f, 0.0625f}, {0.375f, 0.6875f}, {0.875f, 0.4375f},
    {0.625f, 0.5625f}, {0.375f, 0.9375f}, {0.625f, 0.3125f}, {0.125f, 0.5625f}, {0.125f, 0.8125f}, {0.375f, 0.1875f},
    {0.875f, 0.9375f}, {0.875f, 0.6875f}, {0.125f, 0.3125f}, {0.625f, 0.8125f},
};

// Limits the requested size to the output and raises a request of 0 or 1 to 2, so Projection never
// divides by a zero request: 4096 x 0 on a 1920 x 1080 output gives 1920 x 2. The result feeds
// only the projection; the targets keep the back buffer's size.
void Screenshot::ImageSize(uint32_t requestWidth, uint32_t requestHeight, uint32_t outputWidth, uint32_t outputHeight,
                           float& width, float& height)
{
    width = static_cast<float>(requestWidth >= 2 ? std::min(requestWidth, outputWidth) : 2);
    height = static_cast<float>(requestHeight >= 2 ? std::min(requestHeight, outputHeight) : 2);
}

// Builds two matrices for row vectors from a vertical field of view. A centred sample gets the
// plain symmetric frustum; any other is shifted by a fraction of a pixel, for antialiasing jitter
// or a cell of the sample grid.
void Screenshot::Projection(float fov, float zn, float zf, float width, float height, const SSample& sample,
                            Matrix& proj, Matrix& shaderProj)
{
    const float aspect = height / width;
    const float cot = 1.0f / std::tan(fov * 0.5f);
    const float depthScale = zf / (zn - zf);
    const float depthOffset = zn * zf / (zn - zf);
    const float shaderDepthScale = -(zn + zf) / (zf - zn);
    const float shaderDepthOffset = -2.0f * zn * zf / (zf - zn);
    float m00 = aspect * cot, m11 = cot, m20 = 0.0f, m21 = 0.0f;
    if (!sample.m_centred)
    {
        const uint32_t n = std::max(1u, sample.m_grid);
        const double hh = double(zn) * std::tan(double(fov) * 0.5);
        const double hw = hh / aspect;
        const double scale = n > 1 ? 1.0 / n : 1.0;
        // Centre of the sample's cell within one pixel, with rows counted from the top. In a grid
        // of 2, column 0 gives 0.25 and row 0 gives 0.75. The jitter is scaled by 1 / n, so it
        // stays inside its cell.
        const double ox = n > 1 ? (2.0 * sample.m_column + 1.0) / (2.0 * n) : 0.5;
        const double oy = n > 1 ? (2.0 * (n - 1 - sample.m_row) + 1.0) / (2.0 * n) : 0.5;
        // At the near plane a pixel is 2 * hw / width wide, and as hw / hh equals width / height
        // it is just as high, so dy uses the same factor. With a grid of 1, a jitter of 0.375
        // shifts the frustum by 0.375 pixels.
        const double dx = 2.0 * hw * ((sample.m_jitterX - 0.5) * scale + ox) / width;
        const double dy = 2.0 * hw * ((sample.m_jitterY - 0.5) * scale + oy) / width;
        const double left = dx - hw, right = dx + hw, bottom = dy - hh, top = dy + hh;
        m00 = static_cast<float>(2.0 * zn / (right - left));
        m11 = static_cast<float>(2.0 * zn / (top - bottom));
        // Both edges move by the same amount, so the scales stay those of the centred frustum and
        // only these two terms carry the shift. They are multiplied by view depth and then divided
        // by it, so the picture moves equally at every distance.
        m20 = static_cast<float>((left + right) / (right - left));
        m21 = static_cast<float>((top + bottom) / (top - bottom));
    }
    // Depth runs from 0 at zn to 1 at zf, with the camera looking down negative Z.
    proj = Matrix{{m00, 0, 0, 0, 0, m11, 0, 0, m20, m21, depthScale, -1, 0, 0, depthOffset, 0}};
    // Depth runs from -1 to 1 here and Y is flipped. The vertical shift is negated together with
    // the scale, or the jitter would go the wrong way in the flipped picture.
    shaderProj = Matrix{{m00, 0, 0, 0, 0, -m11, 0, 0, m20, -m21, shaderDepthScale, -1, 0, 0, shaderDepthOffset, 0}};
}

// Returns the lowest number no name uses, so gaps are filled: with 00 and 02 present it gives 1.
// The match is on the prefix alone, so a name numbered 100 also marks 10 as taken. Names must come
// without their folder, as they are compared from the first character.
uint32_t Screenshot::NextFileNumber(const TDynArray<String>& names)
{
    for (uint32_t number = 0;; ++number)
    {
        char prefix[32];
        std::snprintf(prefix, sizeof(prefix), "screen_%.2u", number);
        bool taken = false;
        for (const String& name : names)
            taken = taken || (StartsWithNoCase(name.c_str(), prefix) && EndsWithNoCase(name.c_str(), ".png"));
        if (!taken)
            return number;
    }
}

// Writes the position in hundredths of a unit: number 3 at (1.5, 2, 0.25) gives "screen_03 150 200
// 25.png". The start and the extension must stay in step with NextFileNumber and the search
// pattern in SaveScreenshotFile, or used numbers would not be recognised.
String Screenshot::FileName(uint32_t number, const Vec3& position)
{
    return String::PrintfToString("screen_%.2u %d %d %d.png", number, static_cast<int>(position.x * 100.0f + 0.5f),
                                  static_cast<int>(position.y * 100.0f + 0.5f),
                                  static_cast<int>(position.z * 100.0f + 0.5f));
}

// --- Main thread ---

void CRender::LevelShotStoreRenderState()
{
    const SSceneRenderParams& params = GetReadList().m_sceneParams;
    LevelShotState state;
    state.m_block = params.m_block;
    state.m_dof = params.m_dof;
    state.m_radialBlur = params.m_radialBlur;
    // Both blurs are switched off in the copy only; the scene's own parameters stay as they are.
    state.m_block.m_screenBlur = 0.0f;
    state.m_radialBlur.m_enabled = false;
    CPipe& pipe = BeginPreDrawCmd(EPDC_LevelShotRenderState, LevelShotState::PipeSize);
    LevelShot::WriteState(pipe, state);
    EndPreDrawCmd();
}

// Unlike LevelShotStoreRenderState, this copies the parameters unchanged, blurs included, and
// sends no message.
void CRender::GetLevelShotState(LevelShotState& state) const
{
    const SSceneRenderParams& params = GetReadList().m_sceneParams;
    state.m_block = params.m_block;
    state.m_dof = params.m_dof;
    state.m_radialBlur = params.m_radialBlur;
}

void CRender::SetLevelShotState(const LevelShotState& state)
{
    SSceneRenderParams& params = GetReadList().m_sceneParams;
    params.m_block = state.m_block;
    params.m_dof = state.m_dof;
    params.m_radialBlur = state.m_radialBlur;
}

// Keeps its own copy, so the caller still owns data. Null or a size of zero or less just drops the
// current picture. The old buffer is freed before the copy, so data must not point into it.
void CRender::LevelShotSetData2PNG(const uint8_t* data, int size)
{
    GFree(m_levelShotPng);
    m_levelShotPng = nullptr;
    m_levelShotPngSize = 0;
    if (!data || size <= 0)
        return;
    m_levelShotPng = static_cast<uint8_t*>(GMallocTagged(static_cast<size_t>(size), MEMTAG_RENDER));
    // Pointer and size were cleared above, so a failed allocation leaves a consistent empty
    // picture.
    if (!m_levelShotPng)
        return;
    std::memcpy(m_levelShotPng, data, static_cast<size_t>(size));
    m_levelShotPngSize = size;
}

void CRender::LevelShotTake(uint32_t width, uint32_t height, const Vec3& cameraOffset)
{
    // One level shot may be pending at a time; a further call logs an error and sends nothing.
    // Test and set are separate steps, so this relies on calls coming from one thread.
    if (m_levelShotIssued.load(std::memory_order_acquire))
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Level shot message already issued");
        return;
    }
    m_levelShotIssued.store(true, std::memory_order_release);
    SScreenshotRequest request;
    // Sizes are cut to 16 bits: 65536 becomes 0, which ImageSize later raises to 2.
    request.m_width = width & 0xFFFF;
    request.m_height = height & 0xFFFF;
    request.m_gridSize = 1;
    request.m_flags = 0;
    request.m_cameraOffset[0] = cameraOffset.x;
    request.m_cameraOffset[1] = cameraOffset.y;
    request.m_cameraOffset[2] = cameraOffset.z;
    SendRequest(request);
}

void CRender::LevelShotReleaseData()
{
    SScreenshotRequest request;
    request.m_flags = SScreenshotRequest::FlagRelease;
    SendRequest(request);
}

void CRender::RequestFileScreenshot(bool overlay)
{
    SScreenshotRequest request;
    request.m_width = m_outputWidth;
    request.m_height = m_outputHeight;
    request.m_gridSize = 1;
    // The antialiased flag is what makes RenderScreenshot take all the jitter samples and write a
    // file instead of reading pixels back.
    request.m_flags = SScreenshotRequest::FlagAntialiased | (overlay ? SScreenshotRequest::FlagOverlay : 0u);
    SendRequest(request);
}

// --- Render job ---

void CRender::SetScreenshotProjection(const SScreenshotRequest& request, float width, float height, uint32_t grid,
                                      uint32_t row, uint32_t column, uint32_t sample)
{
    const CRenderList& list = GetReadList();
    const bool antialiased = (request.m_flags & SScreenshotRequest::FlagAntialiased) != 0;
    Screenshot::SSample place;
    // Only a single sample without jitter uses the symmetric frustum.
    place.m_centred = !antialiased && grid == 1;
    place.m_grid = grid;
    place.m_row = row;
    place.m_column = column;
    if (antialiased)
    {
        place.m_jitterX = Screenshot::Jitter[sample % Screenshot::JitterCount][0];
        place.m_jitterY = Screenshot::Jitter[sample % Screenshot::JitterCount][1];
    }
    Matrix proj, shaderProj;
    Screenshot::Projection(list.m_cameraFov, list.m_nearZ, list.m_farZ, width, height, place, proj, shaderProj);
    // The decal view keeps its depth bias, so decals still win against the
    // surfaces they lie on.
    const float decalBias = VDecalsZBias.GetFloat();
    for (ERenderView v : {ERV_Camera, ERV_CameraDecals})
    {
        SRenderView& view = m_frameState.m_views[v];
        const float bias = v == ERV_CameraDecals ? decalBias : 0.0f;
        for (uint32_t e = 0; e < ESM_Count; ++e)
        {
            view.m_proj[e] = proj;
            // Element (2, 2) is multiplied by view depth and the result divided by its negative,
            // so the bias shifts the final depth by the same -bias at every distance.
            view.m_proj[e](2, 2) += bias;
            view.m_shaderProj[e] = shaderProj;
            view.m_shaderProj[e](2, 2) += bias;
            // The products and inverses come after the bias so that they include it. m_view must
            // already hold the camera offset, which RenderScreenshot applies before its sample
            // loop.
            view.m_viewProj[e] = view.m_view * view.m_proj[e];
            view.m_shaderViewProj[e] = view.m_view * view.m_shaderProj[e];
            Math::MatInverseFull(&view.m_invViewProj[e], view.m_viewProj[e]);
            Math::MatInverseFull(&view.m_invProj[e], view.m_proj[e]);
        }
    }
}

// Returns the path written, or an empty string when saving fails. The position in the name is that
// of the shot's camera, offset included.
String CRender::SaveScreenshotFile()
{
    const String& folder = GDirectoryLocalScreenshots;
    TDynArray<String> files;
    FindFilesSys(folder, String("screen_*.png"), files, nullptr, false);
    TDynArray<String> names;
    for (const String& file : files)
        names.PushBack(String(BareName(file)));
    const uint32_t number = Screenshot::NextFileNumber(names);
    const Vec3 position = m_frameState.m_views[ERV_Camera].m_invView.GetTranslation();
    const String path = folder + "/" + Screenshot::FileName(number, position);
    if (!GGFXDriver.SaveRenderTargetToFile(m_renderTargets[RT_BackBuffer], path.c_str(), EImageFormat{}))
        return String();
    return path;
}

void CRender::ReadLevelShotPixels()
{
    CRenderTargetOpenGL target;
    target.Create(LevelShotWidth, LevelShotHeight, GPU_FORMAT_R8G8B8A8_UNORM, 1, 1);
    StretchBlit(target, m_renderTargets[RT_BackBuffer], BS_OPAQUE);
    // The GPU must have finished the blit before the copy below reads the target.
    GGFXDriver.KickCommandBufferAndWait();
    GFree(m_levelShotPixels);
    m_levelShotPixels = static_cast<uint8_t*>(GMallocTagged(LevelShotBytes, MEMTAG_RENDER));
    target.CopyToCPU(m_levelShotPixels, static_cast<int>(LevelShotBytes));
    DestroyTemporaryTarget(target);
    // The pixels are written before the flag says so.
    m_levelShotReady.store(true, std::memory_order_release);
}

// Holds a shot back while textures are still loading, but only until LevelShotCreationWait has
// passed since the request, so a stuck load cannot block it for good.
bool CRender::LevelShotWaitsForCreations() const
{
    return GetTexturesToLoad() > 0 && GetReadList().m_realTime - m_screenshotRequestTime < LevelShotCreationWait;
}

void CRender::RenderScreenshot(const SScreenshotRequest& request)
{
    const bool antialiased = (request.m_flags & SScreenshotRequest::FlagAntialiased) != 0;
    SSceneRenderParams& params = GetReadList().m_sceneParams;
    LevelShotState saved;
    if (!antialiased)
    {
        // The previous pixels were not released yet.
        if (m_levelShotReady.load(std::memory_order_acquire))
            return;
        saved.m_block = params.m_block;
        saved.m_dof = params.m_dof;
        saved.m_radialBlur = params.m_radialBlur;
        params.m_block = m_storedLevelShotState.m_block;
        params.m_dof = m_storedLevelShotState.m_dof;
        params.m_radialBlur = m_storedLevelShotState.m_radialBlur;
    }

    uint32_t flags = (request.m_flags & SScreenshotRequest::FlagOverlay) ? ShotViewFlagsOverlay : ShotViewFlags;
    if (request.m_flags & SScreenshotRequest::FlagWeapon)
        flags += ShotViewFlagWeapon;
    float width = 0.0f, height = 0.0f;
    Screenshot::ImageSize(request.m_width, request.m_height, m_outputWidth, m_outputHeight, width, height);
    const uint32_t grid = std::max(1u, request.m_gridSize);

    // Comes after the stored parameters are swapped in and before the overrides below, which it
    // would otherwise overwrite.
    SetupFrameState();
    m_frameState.m_safeX = 0;
    m_frameState.m_safeY = 0;
    m_frameState.m_firstEye = 0;
    m_frameState.m_endEye = 1;
    m_frameState.m_mipLodBias = 0.0f;
    if (antialiased || grid > 1)
        m_frameState.m_mipLodBias = antialiased ? AntialiasedMipLodBias : -static_cast<float>(grid);

    // The offset moves the camera of both views once, for every sample.
    const Vec3 offset(request.m_cameraOffset[0], request.m_cameraOffset[1], request.m_cameraOffset[2]);
    for (ERenderView v : {ERV_Camera, ERV_CameraDecals})
    {
        SRenderView& view = m_frameState.m_views[v];
        // The offset is added to the camera's position in the inverse view, so it is in world
        // space; the view matrix is then derived again to match.
        view.m_invView.SetTranslation(view.m_invView.GetTranslation() + offset);
        Math::MatInverseFull(&view.m_view, view.m_invView);
    }

    CRenderTargetOpenGL& backBuffer = m_renderTargets[RT_BackBuffer];
    CRenderTargetOpenGL accumulation;
    // A float format, because the antialiased samples are summed: sixteen white samples add up to
    // 16, far beyond what an 8-bit channel holds.
    accumulation.Create(backBuffer.GetWidth(), backBuffer.GetHeight(), GPU_FORMAT_R16G16B16A16_FLOAT, 1, 1);
    const uint32_t samples = antialiased ? Screenshot::JitterCount : 1;
    for (uint32_t row = 0; row < grid; ++row)
    {
        for (uint32_t column = 0; column < grid; ++column)
        {
            for (uint32_t sample = 0; sample < samples; ++sample)
            {
                SetScreenshotProjection(request, width, height, grid, row, column, sample);
                RenderCameraView(flags);
                // The first sample overwrites the new target, which was never cleared; later ones
                // add to it.
                StretchBlit(accumulation, backBuffer, sample == 0 ? BS_OPAQUE : BS_ADD);
            }
        }
    }
    // The finished picture has to be in the back buffer from here on, as both the file and the
    // pixel read-back take it from there.
    Screenshot(backBuffer, accumulation, antialiased);
    DestroyTemporaryTarget(accumulation);

    if (antialiased)
    {
        const String path = SaveScreenshotFile();
        if (!path.IsEmpty())
            GLogSystem.PrintF(nullptr, LOG_INFO, "Screenshot written: %s\n", path.c_str());
    }
    else
    {
        ReadLevelShotPixels();
        params.m_block = saved.m_block;
        params.m_dof = saved.m_dof;
        params.m_radialBlur = saved.m_radialBlur;
    }
    // Rebuilds the frame state for the normal frame, dropping the shot's offset, projection and
    // mip bias. It must follow the restore of the scene parameters.
    SetupFrameState();
}
