// Screen rectangles, blits, the colour fill, the grey frame copy behind the
// menus and the outlines.
//
// Every screen pass draws the screen quad (or the full-screen triangle) with
// its per-draw constants in slot 1: for the quad a position transform first,
// then one transform per texture rectangle, then the pass's own constants.
// A corner (vx, vy) of the quad lands at (vx, vy) * e.xy + e.zw for each.
// Targets are OpenGL textures whose row 0 is the bottom, and viewports count
// rows from the bottom too, so a rectangle in pixels means the same texels
// in a source and a destination.

#include "engine/render/RenderLocal.h"

#include "engine/console/CVar.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/RenderVars.h"
#include "engine/resource/ResourceSystem.h"
#include "engine/resource/ShaderRes.h"
#include "engine/resource/TextureRes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Capacity, in vectors, of the stack array that DrawScreenRect and DrawFullScreenRect fill. Both
// stop copying at this limit without reporting it, and the pass's own constants are copied last,
// so they are the first to be cut off.
constexpr unsigned MaxScreenRectConstants = 32;
// The system texture drawn over the grey frame copy (index in
// CResourceSystem::m_systemTextures).
constexpr unsigned IconTextureIndex = 14;
// Colour, depth and stencil; colour only.
constexpr unsigned ClearCopyTargets = 7;
constexpr unsigned ClearMaskColour = 1;

// Clip-space left, low y, right, high y. DrawScreenRect negates y, so with TextureRectWhole the
// corner at y = -1 reads v = 0, which is the bottom row in both textures.
const Vec4 ScreenRectWhole = {-1.0f, -1.0f, 1.0f, 1.0f};
const Vec4 TextureRectWhole = {0.0f, 0.0f, 1.0f, 1.0f};

// Set once the first frame copy has been taken; later menus without a fresh
// copy show the old one. Render job only.
bool blitPerformedAtLeastOnce = false;

// The results are texel edges, not centres: pixels 320 to 640 of a 1280-wide texture give 0.25 to
// 0.5. Width and height must not be zero.
Vec4 TextureRectOf(const Rect& rect, float width, float height)
{
    return {static_cast<float>(rect.m_left) / width, static_cast<float>(rect.m_top) / height,
            static_cast<float>(rect.m_right) / width, static_cast<float>(rect.m_bottom) / height};
}

// (red, green, blue, alpha) / 255 of a 0xAARRGGBB value.
Vec4 OutlineColorOf(uint32_t argb)
{
    return {static_cast<float>((argb >> 16) & 0xFFu) / 255.0f, static_cast<float>((argb >> 8) & 0xFFu) / 255.0f,
            static_cast<float>(argb & 0xFFu) / 255.0f, static_cast<float>(argb >> 24) / 255.0f};
}

// The blend state is the caller's choice; the other two are fixed. Driver state persists between
// draws, so a pass must set all three rather than inherit those of the previous one.
void SetScreenPassStates(EBlendState blend)
{
    GGFXDriver.SetBlendState(blend);
    GGFXDriver.SetDepthStencilState(DSS_3);
    GGFXDriver.SetRasterizerState(RS_SOLID_CULL_BACK);
}

// The clamp rectangle of a stretch blit: each edge of the texture rectangle
// moves half a source texel inwards where the source rectangle does not
// reach the source's border, so bilinear reads stay inside the rectangle.
// Right and bottom are exclusive: an edge at the width or height is on the
// border.
Vec4 StretchBlitClampRect(const Vec4& uv, const Rect& srcRect, unsigned srcWidth, unsigned srcHeight)
{
    // Half a texel moves an edge onto a texel centre. In a 256-wide source, a left edge at pixel
    // 64 goes from 0.25 to 64.5 / 256 = 0.25195, where a bilinear read takes nothing from texel
    // 63.
    const float halfU = 0.5f / static_cast<float>(srcWidth);
    const float halfV = 0.5f / static_cast<float>(srcHeight);
    Vec4 clamp = uv;
    if (srcRect.m_left > 0)
        clamp.x += halfU;
    if (srcRect.m_top > 0)
        clamp.y += halfV;
    // The size is cast to signed so that a negative edge compares as negative instead of wrapping
    // to a huge unsigned value.
    if (srcRect.m_right < static_cast<int32_t>(srcWidth))
        clamp.z -= halfU;
    if (srcRect.m_bottom < static_cast<int32_t>(srcHeight))
        clamp.w -= halfV;
    return clamp;
}
} // namespace

// Grows a clip-space rectangle by expand, clips it to the screen and derives the matching texture
// rectangle. expand is a fraction of the target size, doubled because clip space is 2 wide: 6 /
// 1920 adds 0.00625, or six pixels, on each side.
void ScreenRectToPosUVRects(Vec4& pos, Vec4& uv, const Vec4& rect, const Vec2& expand)
{
    const auto clamp = [](float v) { return v < -1.0f ? -1.0f : std::min(1.0f, v); };
    pos = {clamp(rect.x - 2.0f * expand.x), clamp(rect.y - 2.0f * expand.y), clamp(rect.z + 2.0f * expand.x),
           clamp(rect.w + 2.0f * expand.y)};
    // Taken from the clipped position so that both rectangles shrink together and the image is not
    // stretched at a screen edge. The y edges swap to match the negation in DrawScreenRect: y from
    // 0.2 to 0.6 gives v from 0.2 to 0.4.
    uv = {pos.x * 0.5f + 0.5f, pos.w * -0.5f + 0.5f, pos.z * 0.5f + 0.5f, pos.y * -0.5f + 0.5f};
}

// Sets only the constants, the vertex buffer and the primitive type. The caller must already have
// set the targets, viewport, shader, textures and states.
void CRender::DrawScreenRect(const Vec4& rect, const Vec4* uvRects, unsigned uvCount, const Vec4* consts,
                             unsigned constCount) const
{
    Vec4 constants[MaxScreenRectConstants];
    unsigned count = 0;
    // Scale and offset for the position, with y negated: for y from 0.2 to 0.6 they are -0.2 and
    // -0.4, so vy = 1 lands at -0.6 and vy = -1 at -0.2.
    constants[count++] = {(rect.z - rect.x) * 0.5f, (rect.w - rect.y) * -0.5f, (rect.x + rect.z) * 0.5f,
                          -(rect.y + rect.w) * 0.5f};
    for (unsigned i = 0; i < uvCount && count < MaxScreenRectConstants; ++i)
    {
        const Vec4& uv = uvRects[i];
        // The negative y scale maps vy = 1 to uv.y and vy = -1 to uv.w, in step with the negated
        // position above.
        constants[count++] = {(uv.z - uv.x) * 0.5f, (uv.w - uv.y) * -0.5f, (uv.x + uv.z) * 0.5f, (uv.y + uv.w) * 0.5f};
    }
    for (unsigned i = 0; i < constCount && count < MaxScreenRectConstants; ++i)
        constants[count++] = consts[i];
    GGFXDriver.SetConstantBuffer(CB_OBJECT, constants, count * sizeof(Vec4));
    GGFXDriver.SetVertexBuffers(m_fullScreenQuad, nullptr);
    GGFXDriver.SetPrimitiveType(PT_TRIANGLE_STRIP);
    GGFXDriver.OnBeginDrawCall();
    GGFXDriver.Draw(4, 0);
    GGFXDriver.OnEndDrawCall();
}

// Counterpart of DrawScreenRect without a position transform, so the texture transforms start at
// index 0 and a shader written for one constant layout does not fit the other.
void CRender::DrawFullScreenRect(const Vec4* uvRects, unsigned uvCount, const Vec4* consts, unsigned constCount) const
{
    Vec4 constants[MaxScreenRectConstants];
    unsigned count = 0;
    for (unsigned i = 0; i < uvCount && count < MaxScreenRectConstants; ++i)
    {
        const Vec4& uv = uvRects[i];
        // The y scale is positive here, so vy = -1 reads uv.y and vy = 1 reads uv.w. The mapping
        // is linear, so it also holds for vertices beyond the -1 to 1 range.
        constants[count++] = {(uv.z - uv.x) * 0.5f, (uv.w - uv.y) * 0.5f, (uv.x + uv.z) * 0.5f, (uv.y + uv.w) * 0.5f};
    }
    for (unsigned i = 0; i < constCount && count < MaxScreenRectConstants; ++i)
        constants[count++] = consts[i];
    GGFXDriver.SetConstantBuffer(CB_OBJECT, constants, count * sizeof(Vec4));
    GGFXDriver.SetVertexBuffers(m_fullScreenTriangle, nullptr);
    GGFXDriver.SetPrimitiveType(PT_TRIANGLE_LIST);
    GGFXDriver.OnBeginDrawCall();
    GGFXDriver.Draw(3, 0);
    GGFXDriver.OnEndDrawCall();
}

// Returns null when the resource, its render object or the linked program is absent, and binds
// nothing, so callers can test a shader before they change any state.
CShaderObject* CRender::SystemShader(const CShaderRes* shader)
{
    if (!shader)
        return nullptr;
    CShaderObject* object = FindShaderObject(shader->GetRenderObjectIndex());
    return object && object->m_program.GetProgram() ? object : nullptr;
}

// On false the previously bound shader stays current, so the caller must skip its draw.
bool CRender::BindSystemShader(const CShaderRes* shader)
{
    const CShaderObject* object = SystemShader(shader);
    if (!object)
        return false;
    GGFXDriver.SetShader(object->m_program);
    return true;
}

// Common path of the blits: the viewport places the image in the target and uv selects the part of
// the source. A non-null clamp follows uv in the constants; the caller has to pass a shader that
// suits it.
void CRender::BlitTexture(CRenderTargetOpenGL& dst, GLTexture* src, const Rect& viewport, const Vec4& uv,
                          const Vec4* clamp, const CShaderRes* shader, EBlendState blend)
{
    // Tested before any state changes, so a blit that cannot run leaves the targets and viewport
    // as they were.
    if (!src || !SystemShader(shader))
        return;
    SetRenderTargets(&dst, nullptr, nullptr, false);
    GGFXDriver.SetViewport(viewport);
    SetScreenPassStates(blend);
    BindSystemShader(shader);
    GGFXDriver.SetPSTexture(0, src);
    DrawScreenRect(ScreenRectWhole, &uv, 1, clamp, clamp ? 1 : 0);
    // If the source stayed bound, a later pass rendering into it could read and write the same
    // texture at once, which OpenGL leaves undefined.
    GGFXDriver.UnbindPSTexture(0);
}

// Stretches the whole source over the whole target, whatever their sizes.
void CRender::Blit(CRenderTargetOpenGL& dst, GLTexture* src, EBlendState blend)
{
    GGFXDriver.DebugMarkerBegin("Blit");
    const Rect whole = {0, 0, static_cast<int32_t>(dst.GetWidth()), static_cast<int32_t>(dst.GetHeight())};
    BlitTexture(dst, src, whole, TextureRectWhole, nullptr, GResourceSystem.m_blitShaders[0], blend);
    GGFXDriver.DebugMarkerEnd();
}

// The same pixel rectangle serves as source area and viewport, so texels are copied one to one. It
// is divided by the source's size, which may differ from the target's.
void CRender::Blit(ERenderTargets dst, ERenderTargets src, const Rect& rect, bool mirror, EBlendState blend,
                   const char* name)
{
    GGFXDriver.DebugMarkerBegin("Blit");
    CRenderTargetOpenGL& source = m_renderTargets[src];
    Vec4 uv = TextureRectOf(rect, static_cast<float>(source.GetWidth()), static_cast<float>(source.GetHeight()));
    // Reverses u and v together, which turns the image by 180 degrees: {0, 0, 1, 1} becomes {1, 1,
    // 0, 0}.
    if (mirror)
        uv = {uv.z, uv.w, uv.x, uv.y};
    BlitTexture(m_renderTargets[dst], source.GetTexture(), rect, uv, nullptr, GResourceSystem.m_blitShaders[0], blend);
    DebugDumpBuffer(dst, name);
    GGFXDriver.DebugMarkerEnd();
}

void CRender::StretchBlit(CRenderTargetOpenGL& dst, const Rect& dstRect, CRenderTargetOpenGL& src, const Rect& srcRect,
                          bool clampUV, EBlendState blend, const char* name)
{
    GGFXDriver.DebugMarkerBegin("StretchBlit");
    const unsigned width = src.GetWidth();
    const unsigned height = src.GetHeight();
    const Vec4 uv = TextureRectOf(srcRect, static_cast<float>(width), static_cast<float>(height));
    const Vec4 clamp = StretchBlitClampRect(uv, srcRect, width, height);
    // Edges that were not moved are exact copies, so exact comparison works. The clamping shader
    // is chosen only when at least one edge moved.
    const bool clamped = clampUV && (clamp.x != uv.x || clamp.y != uv.y || clamp.z != uv.z || clamp.w != uv.w);
    BlitTexture(dst, src.GetTexture(), dstRect, uv, &clamp, GResourceSystem.m_blitShaders[clamped ? 1 : 0], blend);
    DebugDumpBuffer(dst, name);
    GGFXDriver.DebugMarkerEnd();
}

void CRender::StretchBlit(ERenderTargets dst, const Rect& dstRect, ERenderTargets src, const Rect& srcRect,
                          bool clampUV, EBlendState blend, const char* name)
{
    StretchBlit(m_renderTargets[dst], dstRect, m_renderTargets[src], srcRect, clampUV, blend, name);
}

void CRender::StretchBlit(CRenderTargetOpenGL& dst, CRenderTargetOpenGL& src, EBlendState blend)
{
    const Rect dstRect = {0, 0, static_cast<int32_t>(dst.GetWidth()), static_cast<int32_t>(dst.GetHeight())};
    const Rect srcRect = {0, 0, static_cast<int32_t>(src.GetWidth()), static_cast<int32_t>(src.GetHeight())};
    // The source rectangle touches all four borders, so no edge moves and the plain shader is used
    // even though clamping is requested.
    StretchBlit(dst, dstRect, src, srcRect, true, blend, "");
}

// Scales the whole source to the target's size. If the chosen shader is not available the target
// keeps its contents, and the caller gets no sign of it.
void CRender::Screenshot(CRenderTargetOpenGL& dst, CRenderTargetOpenGL& src, bool antialiased)
{
    const Rect whole = {0, 0, static_cast<int32_t>(dst.GetWidth()), static_cast<int32_t>(dst.GetHeight())};
    BlitTexture(dst, src.GetTexture(), whole, TextureRectWhole, nullptr,
                GResourceSystem.m_screenshotShaders[antialiased ? 1 : 0], BS_OPAQUE);
}

// Fills the viewport of whatever target is bound and keeps the current depth-stencil state, so the
// caller must set these up first.
void CRender::RenderClearColorRect(Vec4 color)
{
    GGFXDriver.DebugMarkerBegin("Clear color rect");
    if (BindSystemShader(GResourceSystem.m_clearShaders[0]))
    {
        // The quad is drawn here without DrawScreenRect's transform, whose negative y scale
        // reverses the winding. With culling off, the winding does not matter.
        GGFXDriver.SetRasterizerState(RS_SOLID_CULL_NONE);
        GGFXDriver.SetConstantBuffer(CB_OBJECT, &color, sizeof(color));
        GGFXDriver.SetBlendState(BS_OPAQUE);
        GGFXDriver.SetVertexBuffers(m_fullScreenQuad, nullptr);
        GGFXDriver.SetPrimitiveType(PT_TRIANGLE_STRIP);
        GGFXDriver.OnBeginDrawCall();
        GGFXDriver.Draw(4, 0);
        GGFXDriver.OnEndDrawCall();
    }
    GGFXDriver.DebugMarkerEnd();
}

// Mode 0 or below does nothing, mode 1 takes a new copy and shows it, and a higher mode shows the
// earlier copy if there is one. The icon is drawn in every mode above 0, even when there is no
// copy to show.
void CRender::RenderBackbufferCopy()
{
    const int32_t mode = static_cast<int32_t>(GetReadList().m_backBufferCopyMode);
    if (mode <= 0)
        return;
    CRenderTargetOpenGL& backBuffer = m_renderTargets[RT_BackBuffer];
    bool showCopy = blitPerformedAtLeastOnce;
    if (mode == 1)
    {
        const Rect whole = {0, 0, static_cast<int32_t>(backBuffer.GetWidth()),
                            static_cast<int32_t>(backBuffer.GetHeight())};
        Blit(RT_BackBufferCopy, RT_BackBuffer, whole, false, BS_OPAQUE, "");
        blitPerformedAtLeastOnce = true;
        showCopy = true;
    }
    if (showCopy)
    {
        // Needed after a fresh copy, because the blit left RT_BackBufferCopy bound as the target.
        SetRenderTargets(RT_BackBuffer, RT_None, RT_None, false);
        // This colour is what remains on screen if the copy's shader cannot be bound; otherwise
        // the opaque quad below covers it.
        GGFXDriver.ClearTargets(ClearCopyTargets, Vec4(1.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
        if (BindSystemShader(GResourceSystem.m_blitShaders[2]))
        {
            GGFXDriver.SetBlendState(BS_OPAQUE);
            GGFXDriver.SetRasterizerState(RS_SOLID_CULL_BACK);
            GGFXDriver.SetDepthStencilState(DSS_3);
            GGFXDriver.SetPSTexture(0, m_renderTargets[RT_BackBufferCopy].GetTexture());
            DrawScreenRect(ScreenRectWhole, &TextureRectWhole, 1, nullptr, 0);
        }
    }
    DrawBackbufferCopyIcon();
}

// Spins the icon by 2t radians, a full turn for every pi units of m_realTime. It draws into the
// target that RenderBackbufferCopy leaves bound.
void CRender::DrawBackbufferCopyIcon()
{
    const CTextureObject* object = FindSystemTextureObject(IconTextureIndex);
    if (!object)
        return;
    const float t = GetReadList().m_realTime;
    const float c = std::cos(2.0f * t);
    const float s = std::sin(2.0f * t);
    // Height over width keeps the icon square. At 1920 x 1080, k = 0.5625, so the half width is
    // 0.1 * 0.5625 * 960 = 54 pixels and the half height 0.1 * 540 = 54.
    const float k = static_cast<float>(m_frameState.m_renderHeight) / static_cast<float>(m_frameState.m_renderWidth);
    // The rectangle's extents, then a 4 x 4 matrix. Taken as columns it gives x' = k * (c * x + s
    // * y) and y' = c * y - s * x: the rotation comes first and the aspect correction last, so the
    // icon does not skew as it turns.
    const Vec4 constants[5] = {
        {-0.1f, -0.1f, 0.1f, 0.1f}, {c * k, -s, 0.0f, 0.0f},  {s * k, c, 0.0f, 0.0f},
        {0.0f, 0.0f, 1.0f, 0.0f},   {0.0f, 0.0f, 0.0f, 1.0f},
    };
    DrawScreenIcon(object->m_view, constants, BS_ALPHA, RS_SOLID_CULL_BACK);
}

void CRender::DrawScreenIcon(GLTexture* texture, const Vec4 (&constants)[5], EBlendState blend, ERasterizerState raster)
{
    if (!BindSystemShader(GResourceSystem.m_simpleShader))
        return;
    GGFXDriver.SetPSTexture(0, texture);
    GGFXDriver.SetBlendState(blend);
    GGFXDriver.SetRasterizerState(raster);
    GGFXDriver.SetDepthStencilState(DSS_3);
    // The parameter is a reference to an array of five, so sizeof covers all the vectors; with a
    // plain pointer it would give only the pointer's size.
    GGFXDriver.SetConstantBuffer(CB_OBJECT, constants, sizeof(constants));
    // The screen quad, also when no screen rectangle was drawn before.
    GGFXDriver.SetVertexBuffers(m_fullScreenQuad, nullptr);
    GGFXDriver.SetPrimitiveType(PT_TRIANGLE_STRIP);
    GGFXDriver.OnBeginDrawCall();
    GGFXDriver.Draw(4, 0);
    GGFXDriver.OnEndDrawCall();
}

// Joins the screen bounds of the outlined fragments, draws them into RT_Temp23, widens the result
// into RT_Temp13 and composes that onto the back buffer. The bounds limit the last two passes to
// the area that matters. m_sortLists must be filled beforehand.
void CRender::DrawOutlines(EStereoEye eye, ERenderTargets)
{
    const TDynArray<SFragmentId>& outlined = m_sortLists[SG_Outlines];
    if (outlined.Count() == 0)
        return;
    const CRenderList& list = GetReadList();
    const Matrix& viewProj = m_frameState.m_views[ERV_Camera].m_viewProj[eye];
    // Starts inside out, so the first usable box sets the limits, and with no usable box the test
    // after the loop returns early.
    Vec2 min = {1.0f, 1.0f};
    Vec2 max = {-1.0f, -1.0f};
    for (unsigned i = 0; i < outlined.Count(); ++i)
    {
        const SFragmentId id = outlined[i];
        const SFragmentObject& fragment = list.m_fragmentLists[id.ListIndex()].m_fragments[id.FragmentIndex()];
        const Box screen = fragment.m_bounds.ToScreenBoundingBoxClipN(viewProj, list.m_nearZ);
        // Written as a negated less-than so that NaN is skipped along with kFloatMax. A skipped
        // fragment only stays out of the bounds; DrawSortList below still draws it.
        if (!(screen.min.x < kFloatMax) || !(screen.min.y < kFloatMax) || !(screen.min.z < kFloatMax))
            continue;
        min = {std::min(min.x, screen.min.x), std::min(min.y, screen.min.y)};
        max = {std::max(max.x, screen.max.x), std::max(max.y, screen.max.y)};
    }
    if (min.x >= max.x || min.y >= max.y)
        return;

    GGFXDriver.DebugMarkerBegin("Outlines");
    const float outputWidth = static_cast<float>(m_frameState.m_outputWidth);
    const float outputHeight = static_cast<float>(m_frameState.m_outputHeight);
    const Vec4 bounds = {min.x, min.y, max.x, max.y};
    Vec4 dilatePos, dilateUV, composePos, composeUV;
    // The dilate rectangle is one output pixel larger per side than the compose one. RT_Temp13 is
    // not cleared, so this margin keeps the compose pass's half-pixel offset reads within what the
    // dilate pass has just written. Keep the first margin the larger.
    ScreenRectToPosUVRects(dilatePos, dilateUV, bounds, Vec2(6.0f / outputWidth, 6.0f / outputHeight));
    ScreenRectToPosUVRects(composePos, composeUV, bounds, Vec2(5.0f / outputWidth, 5.0f / outputHeight));

    SetRenderTargets(RT_Temp23, RT_None, RT_None, false);
    GGFXDriver.SetViewport(0, 0, m_frameState.m_renderWidth, m_frameState.m_renderHeight);
    GGFXDriver.ClearTargets(ClearMaskColour, Vec4(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    // No depth target is attached for this draw, so scene depth is available to the fragments'
    // shaders only as this texture.
    GGFXDriver.SetPSTexture(15, m_renderTargets[RT_DepthStencil].GetTexture());
    DrawSortList(SG_Outlines, 0, outlined.Count(), eye, AllCullBits);

    PPOutlineDilate(RT_Temp13, RT_Temp23, dilatePos, dilateUV);
    PPOutlineCompose(RT_BackBuffer, RT_Temp13, composePos, composeUV, eye);
    GGFXDriver.DebugMarkerEnd();
}

// Reads the mask in src and writes only the pos rectangle of dst; texels outside it keep their old
// contents.
void CRender::PPOutlineDilate(ERenderTargets dst, ERenderTargets src, const Vec4& pos, const Vec4& uv)
{
    GGFXDriver.DebugMarkerBegin("Outline dilate");
    if (BindSystemShader(GResourceSystem.m_outlineDilateShader))
    {
        const float width = static_cast<float>(m_frameState.m_renderWidth);
        const float height = static_cast<float>(m_frameState.m_renderHeight);
        const CVar* colours[3] = {&VOutlineColor1, &VOutlineColor2, &VOutlineColor3};
        const CVar* intensities[3] = {&VOutlineIntensity1, &VOutlineIntensity2, &VOutlineIntensity3};
        // Steps of 1.8 render pixels in texture coordinates, with both signs of x and a zero; at
        // 1920 wide the x step is 0.0009375. The other three vectors start at zero and are filled
        // in the loop.
        Vec4 constants[4] = {{1.8f / width, 1.8f / height, -1.8f / width, 0.0f}};
        for (unsigned i = 0; i < 3; ++i)
        {
            // Scales all four components, alpha included, so an m_outlineAlpha of 0 removes that
            // colour entirely. Intensity 2 with alpha 0.5 leaves the colour unchanged.
            const float scale = intensities[i]->GetFloat() * GetReadList().m_outlineAlpha[i];
            // A colour with its top bit set comes out of GetInt as a negative number; the cast
            // keeps the bits, so the shifts in OutlineColorOf see the original bytes.
            const Vec4 colour = OutlineColorOf(static_cast<uint32_t>(colours[i]->GetInt()));
            constants[1 + i] = {colour.x * scale, colour.y * scale, colour.z * scale, colour.w * scale};
        }
        SetRenderTargets(dst, RT_None, RT_None, false);
        GGFXDriver.SetViewport(0, 0, m_frameState.m_renderWidth, m_frameState.m_renderHeight);
        SetScreenPassStates(BS_OPAQUE);
        GGFXDriver.SetPSTexture(0, m_renderTargets[src].GetTexture());
        // After the position and texture transforms, the step vector is at index 2 of the slot and
        // the colours at 3 to 5.
        DrawScreenRect(pos, &uv, 1, constants, 4);
    }
    GGFXDriver.DebugMarkerEnd();
}

void CRender::PPOutlineCompose(ERenderTargets dst, ERenderTargets src, const Vec4& pos, const Vec4& uv, EStereoEye eye)
{
    GGFXDriver.DebugMarkerBegin("Outline compose");
    if (BindSystemShader(GResourceSystem.m_outlineComposeShader))
    {
        const float width = static_cast<float>(m_frameState.m_outputWidth);
        const float height = static_cast<float>(m_frameState.m_outputHeight);
        // Half an output pixel right and up in xy, half left and up in zw.
        const Vec4 offsets = {0.5f / width, 0.5f / height, -0.5f / width, 0.5f / height};
        SetRenderTargets(dst, RT_None, GetDepthStencil(eye), false);
        GGFXDriver.SetViewport(0, 0, m_frameState.m_renderWidth, m_frameState.m_renderHeight);
        GGFXDriver.SetBlendState(BS_ADD_RGB);
        // Differs from the DSS_3 of SetScreenPassStates, and the eye's depth-stencil is attached,
        // so that helper cannot replace these calls.
        GGFXDriver.SetDepthStencilState(DSS_39);
        GGFXDriver.SetRasterizerState(RS_SOLID_CULL_BACK);
        GGFXDriver.SetPSTexture(0, m_renderTargets[src].GetTexture());
        DrawScreenRect(pos, &uv, 1, &offsets, 1);
        // RT_Temp13 is the dilate pass's target the next time outlines are drawn, so it must not
        // stay bound as a texture.
        GGFXDriver.UnbindPSTexture(0);
    }
    GGFXDriver.DebugMarkerEnd();
}
