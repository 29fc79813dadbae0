// The Vuriviru hooks of sort-list drawing: a fragment that carries a video,
// a text group or a post-processed group has that drawn into its texture
// first (RT_Vuriviru for videos and text, RT_Temp23 for post-processed
// groups), then the fragment samples it.
//
// Each hook saves the bound targets and restores them before it returns, so
// the pass that met the fragment goes on where it was. Text and
// post-processed groups draw with their own pixel matrix in the first 64
// bytes of the global buffer; the view's bytes come back afterwards.

#include "engine/render/RenderLocal.h"

#include "engine/console/CVar.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/RenderVars.h"
#include "engine/render/VideoPlayerRender.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr size_t MatrixBytes = 64;

// Swaps the first 64 bytes of the global buffer for matrix (rows as stored)
// and uploads it; the saved bytes go back on destruction.
class CGlobalMatrixPatch
{
public:
    CGlobalMatrixPatch(CRender& render, const float (&matrix)[16])
        : m_render(render)
    {
        std::memcpy(m_saved, m_render.m_globalCB, MatrixBytes);
        std::memcpy(m_render.m_globalCB, matrix, MatrixBytes);
        m_render.UploadGlobalCB();
    }
    ~CGlobalMatrixPatch()
    {
        std::memcpy(m_render.m_globalCB, m_saved, MatrixBytes);
        m_render.UploadGlobalCB();
    }
    CGlobalMatrixPatch(const CGlobalMatrixPatch&) = delete;
    CGlobalMatrixPatch& operator=(const CGlobalMatrixPatch&) = delete;

private:
    CRender& m_render;
    uint8_t m_saved[MatrixBytes];
};
static_assert(sizeof(float[16]) == MatrixBytes);

// A float to int by truncation, limited to limit (a size can only shrink).
int TruncMin(float value, int limit) { return value < static_cast<float>(limit) ? static_cast<int>(value) : limit; }

// What a post-processed group's image is: the group's size in whole pixels,
// the image's size and the matrix rows its fragments draw with (as stored:
// the translation in the last column).
struct SGroupImage
{
    int m_width = 0;
    int m_height = 0;
    int m_imageWidth = 0;
    int m_imageHeight = 0;
    float m_matrix[16] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                          0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
};

// A HUD group (38, 39) maps its view rectangle onto an image of the same
// size; its padding fields are not used.
SGroupImage LayOutHUDGroup(const CVuriviruFragmentGroup& group, const CFrameState& fs, SPPVuriviruParams* params)
{
    const float viewW = group.m_viewRight - group.m_viewLeft;
    const float viewH = group.m_viewBottom - group.m_viewTop;
    SGroupImage image;
    image.m_width = image.m_imageWidth = static_cast<int>(viewW);
    image.m_height = image.m_imageHeight = static_cast<int>(viewH);
    params->m_uvScale[0] = 1.0f / static_cast<float>(fs.m_outputWidth);
    params->m_uvScale[1] = 1.0f / static_cast<float>(fs.m_outputHeight);
    params->m_uvOffset[0] = 0.0f;
    params->m_uvOffset[1] = 0.0f;
    image.m_matrix[0] = 2.0f / viewW;
    image.m_matrix[3] = -1.0f;
    image.m_matrix[5] = -2.0f / viewH;
    image.m_matrix[7] = 1.0f;
    return image;
}

// Other groups get an image of their pixel size with a border for effects
// that reach past the edge (never larger than the render size); the group
// is drawn inside the border, and the uv block maps the output onto it.
SGroupImage LayOutGroup(const CVuriviruFragmentGroup& group, const CFrameState& fs, SPPVuriviruParams* params)
{
    const float outW = static_cast<float>(fs.m_outputWidth);
    const float outH = static_cast<float>(fs.m_outputHeight);
    const float viewW = group.m_viewRight - group.m_viewLeft;
    const float viewH = group.m_viewBottom - group.m_viewTop;
    SGroupImage image;
    image.m_width = static_cast<int>(group.m_pixelWidth);
    image.m_height = static_cast<int>(group.m_pixelHeight);
    const float fw = static_cast<float>(image.m_width);
    const float fh = static_cast<float>(image.m_height);
    float px = 0.0f;
    float py = 0.0f;
    if (group.m_padEnabled != 0)
    {
        float bx = 1.0f;
        float by = 1.0f;
        if (group.m_padByScale != 0)
        {
            const float s = std::max(std::fabs(group.m_padScaleX), std::fabs(group.m_padScaleY));
            bx = fw * s + 1.0f;
            by = fh * s + 1.0f;
        }
        const float e = group.m_padExtraEnabled != 0 ? fw * group.m_padExtra : 0.0f;
        px = std::ceil(bx + e);
        py = std::ceil(by);
    }
    image.m_imageWidth = TruncMin(fw + 2.0f * px, static_cast<int>(fs.m_renderWidth));
    image.m_imageHeight = TruncMin(fh + 2.0f * py, static_cast<int>(fs.m_renderHeight));
    const float iw = static_cast<float>(image.m_imageWidth);
    const float ih = static_cast<float>(image.m_imageHeight);
    // k shrinks the group to the inner part of the image.
    const float kx = (iw - 2.0f * px) / iw;
    const float ky = (ih - 2.0f * py) / ih;
    const float a = 2.0f / viewW;
    const float b = 2.0f / viewH;
    const float tx = -1.0f - (group.m_viewLeft - group.m_originX) * a;
    const float ty = -1.0f - (group.m_viewTop - group.m_originY) * b;
    const float su = (iw / outW) / viewW;
    const float sv = (ih / outH) / viewH;
    params->m_uvOffset[0] = px / outW - (group.m_offsetByView != 0 ? group.m_viewLeft * su : 0.0f) * kx;
    params->m_uvOffset[1] = py / outH - (group.m_offsetByView != 0 ? (1.0f - group.m_viewBottom) * sv : 0.0f) * ky;
    params->m_uvScale[0] = su * kx;
    params->m_uvScale[1] = sv * ky;
    image.m_matrix[0] = a * kx;
    image.m_matrix[3] = tx * kx;
    image.m_matrix[5] = -b * ky;
    image.m_matrix[7] = -ty * ky;
    return image;
}
} // namespace

// The current frame of a Vuriviru video into the Vuriviru target; a video
// that does not exist leaves the target pink, so the gap shows.
void CRender::VuriviruVideo(int videoId, ESortGroup, EStereoEye)
{
    GGFXDriver.DebugMarkerBegin("VuriviruVideo");
    SRenderTargetState saved;
    GGFXDriver.GetRenderTargetState(&saved);
    SetRenderTargets(RT_Vuriviru, RT_None, RT_None, false);
    const CRenderTargetOpenGL& target = m_renderTargets[RT_Vuriviru];
    const unsigned w = target.GetWidth();
    const unsigned h = target.GetHeight();
    GGFXDriver.SetViewport(0, 0, w, h);
    if (!GetVideoPlayerRender().Renderer_Draw(videoId, 0, 0, w, h, w, h, GetReadList().m_realDelta, false))
        GGFXDriver.ClearTargets(1, Vec4(1.0f, 0.0f, 0.5f, 1.0f), 1.0f, 0);
    GGFXDriver.SetRenderTargetState(saved);
    GGFXDriver.WaitForGraphicsWrites(target);
    GGFXDriver.DebugMarkerEnd();
}

// Redraws a text group into the Vuriviru target: only its dirty rectangle is
// cleared (unless partial clears are off), and the group's fragments draw
// with the target's own pixel matrix in place of the view's.
void CRender::VuriviruText(const CVuriviruTextFragmentGroup& group, ESortGroup, EStereoEye)
{
    GGFXDriver.DebugMarkerBegin("VuriviruText");
    for (unsigned slot = 0; slot < 10; ++slot)
        GGFXDriver.UnbindPSTexture(slot);
    SRenderTargetState saved;
    GGFXDriver.GetRenderTargetState(&saved);
    SetRenderTargets(RT_Vuriviru, RT_None, RT_None, false);
    const CRenderTargetOpenGL& target = m_renderTargets[RT_Vuriviru];
    const int w = static_cast<int>(target.GetWidth());
    const int h = static_cast<int>(target.GetHeight());
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    if (VVuriviruTextPartialClear.GetInt() != 0)
    {
        // The rectangle grows by up to 1.5 pixels right and down, so the
        // glyphs' filtered edges are cleared too.
        const int x0 = std::max(0, static_cast<int>(std::min(group.m_rectX0, group.m_rectX1) * fw));
        const int x1 = std::min(w, static_cast<int>(std::max(group.m_rectX0, group.m_rectX1) * fw + 1.5f));
        const int y0 = std::max(0, static_cast<int>(std::min(group.m_rectY0, group.m_rectY1) * fh));
        const int y1 = std::min(h, static_cast<int>(std::max(group.m_rectY0, group.m_rectY1) * fh + 1.5f));
        if (x1 > x0 && y1 > y0)
        {
            GGFXDriver.SetViewport(Rect{x0, y0, x1, y1});
            RenderClearColorRect(Vec4(0.0f, 0.0f, 0.0f, 0.0f));
        }
        GGFXDriver.SetViewport(Rect{0, 0, w, h});
    }
    else
    {
        GGFXDriver.SetViewport(Rect{0, 0, w, h});
        GGFXDriver.ClearTargets(1, Vec4(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    }
    const float matrix[16] = {2.0f / fw, 0.0f, 0.0f,  -1.0f, 0.0f, -2.0f / fh, 0.0f, -1.0f,
                              0.0f,      0.0f, -1.0f, 0.0f,  0.0f, 0.0f,       0.0f, 1.0f};
    {
        CGlobalMatrixPatch patch(*this, matrix);
        SortByBaseVertexIndex(SG_VuriviruText, group.m_first, group.m_count);
        DrawSortList(SG_VuriviruText, group.m_first, group.m_count, ESE_Left, AllCullBits);
    }
    GGFXDriver.SetRenderTargetState(saved);
    GGFXDriver.WaitForGraphicsWrites(target);
    GGFXDriver.DebugMarkerEnd();
}

// Draws a post-processed group into RT_Temp23 and fills what the composing
// fragment reads of it.
void CRender::VuriviruPrepare(const CVuriviruFragmentGroup& group, ESortGroup g, EStereoEye, SPPVuriviruParams* params)
{
    const CFrameState& fs = m_frameState;
    const SGroupImage image =
        g == SG_HUD2 || g == SG_HUD3 ? LayOutHUDGroup(group, fs, params) : LayOutGroup(group, fs, params);
    const int w = image.m_width;
    const int h = image.m_height;
    const int imageW = image.m_imageWidth;
    const int imageH = image.m_imageHeight;
    const int renderW = static_cast<int>(fs.m_renderWidth);
    const int renderH = static_cast<int>(fs.m_renderHeight);
    const float outW = static_cast<float>(fs.m_outputWidth);
    const float outH = static_cast<float>(fs.m_outputHeight);
    // An empty group draws nothing (a negative size is empty too).
    if (w <= 0 || h <= 0)
        return;

    SRenderTargetState saved;
    GGFXDriver.GetRenderTargetState(&saved);
    GGFXDriver.UnbindPSTexture(0);
    SetRenderTargets(RT_Temp23, RT_None, RT_None, false);
    // Black with a margin of 3 pixels, for effects that sample past the edge.
    GGFXDriver.SetViewport(Rect{0, 0, std::min(imageW + 3, renderW), std::min(imageH + 3, renderH)});
    RenderClearColorRect(Vec4(0.0f, 0.0f, 0.0f, 1.0f));
    GGFXDriver.SetViewport(Rect{0, 0, imageW, imageH});

    params->m_param0 = group.m_param0;
    params->m_param1 = group.m_param1;
    const float fw = static_cast<float>(w);
    const float fh = static_cast<float>(h);
    params->m_padExtraU = group.m_padExtra * fw / outW;
    // A zero range width maps the range to nothing rather than dividing by
    // zero.
    const float halfRange = group.m_rangeWidth * 0.5f;
    params->m_rangeScale = halfRange != 0.0f ? 1.0f / halfRange : 0.0f;
    params->m_rangeBias = halfRange != 0.0f ? -group.m_rangeStart / halfRange : 0.0f;
    params->m_padScaleU = fw * group.m_padScaleX / outW;
    params->m_padScaleV = fh * group.m_padScaleY / outH;
    params->m_zero[0] = 0.0f;
    params->m_zero[1] = 0.0f;
    params->m_extentU = static_cast<float>(imageW) / outW;
    params->m_extentV = static_cast<float>(imageH) / outH;
    params->m_tint[0] = group.m_tint.x;
    params->m_tint[1] = group.m_tint.y;
    params->m_tint[2] = group.m_tint.z;
    params->m_tint[3] = group.m_tint.w;

    {
        CGlobalMatrixPatch patch(*this, image.m_matrix);
        DrawSortList(SG_VuriviruGroups, group.m_first, group.m_count, ESE_Left, AllCullBits);
        if (group.m_halfTexel != 0)
        {
            params->m_uvOffset[0] += 0.5f / outW;
            params->m_uvOffset[1] += 0.5f / outH;
        }
    }
    GGFXDriver.SetRenderTargetState(saved);
    GGFXDriver.WaitForGraphicsWrites(m_renderTargets[RT_Temp23]);
}
