// The scene passes of the camera view around lighting: the G-buffer normal
// and compose passes, the translucents with their refraction copies and
// half-resolution composes, the overlay, HUD and console passes and the
// border clear (the Vuriviru hooks are in RenderVuriviru.cpp).

#include "engine/render/RenderLocal.h"

#include "engine/console/CVar.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/RenderVars.h"
#include "engine/render/TextureObject.h"
#include "engine/resource/ResourceSystem.h"
#include "engine/resource/TextureRes.h"

#include <algorithm>
#include <utility>

namespace
{
// Bit 0 of the flags word. When it is clear, the normal, compose and translucent passes skip their
// weapon groups.
constexpr uint32_t FlagWeapon = 1;
// The largest finite float, which TranslucentCompose uses as the bound for a usable screen box.
constexpr float FloatMax = 3.4028235e38f;
// Indices of the resource system's system textures and the slots they go to.
constexpr unsigned DissolveMaskTextureIndex = 6;
constexpr unsigned BlankTextureIndex = 9; // white: no occlusion
constexpr unsigned DissolveMaskSlot = 12;
constexpr unsigned OcclusionSlot = 10;
// DrawTranslucents, DrawHUD and UpdateRefractionTexture write this slot as a literal 11, so a new
// number has to go in there too.
constexpr unsigned RefractionSlot = 11;
// TranslucentCompose uses the same slot, as a literal 13, for the half-size image and then the
// half-size depth, so the lighting texture holds it just for the compose pass.
constexpr unsigned LightingSlot = 13;
constexpr unsigned MirrorSlot = 16;

// A texture for a pixel slot: bound when it exists, else the slot is emptied.
void BindPSTexture(unsigned slot, GLTexture* texture)
{
    // Emptying the slot keeps a texture left by an earlier pass from being sampled in place of the
    // absent one.
    if (texture)
        GGFXDriver.SetPSTexture(slot, texture);
    else
        GGFXDriver.UnbindPSTexture(slot);
}

// The GL texture of a system texture that is loaded, else null.
GLTexture* SystemTextureView(CRender& render, unsigned index)
{
    // Null comes back both when the index has no object and when the object has a null view, so
    // callers need a single test.
    const CTextureObject* object = render.FindSystemTextureObject(index);
    return object ? object->m_view : nullptr;
}
} // namespace

void CRender::SetDissolveMaskTexture()
{
    // Without a loaded mask the slot keeps what it held. Post-processing uses slot 12 for its own
    // source, so each G-buffer pass calls this again before it draws.
    if (GLTexture* mask = SystemTextureView(*this, DissolveMaskTextureIndex))
        GGFXDriver.SetPSTexture(DissolveMaskSlot, mask);
}

// Fills RT_Normals against the scene depth: the weapon first, then the world, then the decals,
// which come after the surfaces they lie on. A choice of view constants holds until the next
// SetGlobalCB, so each switch must precede the draws that depend on it.
void CRender::GBufferNormalPass(uint32_t flags, EStereoEye eye)
{
    const CFrameState& fs = m_frameState;
    GGFXDriver.DebugMarkerBegin("GBuffer");
    SetRenderTargets(RT_Normals, RT_None, RT_DepthStencil, true);
    GGFXDriver.SetViewport(0, 0, fs.m_renderWidth, fs.m_renderHeight);
    SetDissolveMaskTexture();
    auto draw = [&](ESortGroup g) { DrawSortList(g, 0, m_sortLists[g].Count(), eye, AllCullBits); };
    const bool decals = VDrawDecals.GetInt() != 0;
    if (flags & FlagWeapon)
    {
        SetGlobalCB(eye, ERV_Weapon);
        // With the weapon not in front, both lists are patched before either is drawn; the order
        // matters because the draws below read those lists.
        if (fs.m_weaponInFront == 0)
        {
            PatchForWeaponInBack(SG_GBufferWeapon1);
            PatchForWeaponInBack(SG_GBufferWeaponDecals);
        }
        draw(SG_GBufferWeapon1);
        // The count test saves two switches of the view constants when there are no weapon decals.
        if (decals && m_sortLists[SG_GBufferWeaponDecals].Count() != 0)
        {
            SetGlobalCB(eye, ERV_WeaponDecals);
            draw(SG_GBufferWeaponDecals);
            // SG_GBufferWeapon2 follows and needs the plain weapon constants, not those of the
            // decals.
            SetGlobalCB(eye, ERV_Weapon);
        }
        draw(SG_GBufferWeapon2);
    }
    SetGlobalCB(eye, ERV_Camera);
    draw(SG_GBuffer1);
    // SG_GBuffer1 is drawn above this test, so turning opaques off still leaves that group in the
    // normals and depth.
    if (VDrawOpaques.GetInt() != 0)
    {
        draw(SG_GBuffer2);
        draw(SG_GBuffer3);
        if (VDrawWaterSS.GetInt() != 0)
            draw(SG_GBufferFillOrder2);
        draw(SG_GBufferFillOrder1);
        if (VDrawOpaquesSkyBox.GetInt() != 0)
        {
            draw(SG_GBufferMaterial2);
            draw(SG_GBufferMaterial1);
        }
    }
    if (decals)
    {
        SetGlobalCB(eye, ERV_CameraDecals);
        draw(SG_GBufferDecals);
    }
    GGFXDriver.DebugMarkerEnd();
}

// The caller has bound RT_Compose with the eye's depth and cleared it.
void CRender::GBufferCompose(uint32_t flags, EStereoEye eye)
{
    const CFrameState& fs = m_frameState;
    GGFXDriver.DebugMarkerBegin("GBuffer compose");
    GGFXDriver.SetViewport(0, 0, fs.m_renderWidth, fs.m_renderHeight);
    // The lighting targets of the eyes must be consecutive enumerators in the order of EStereoEye:
    // an eye of value 1 selects the target right after RT_Lighting.
    const ERenderTargets lighting =
        static_cast<ERenderTargets>(static_cast<uint32_t>(RT_Lighting) + static_cast<uint32_t>(eye));
    BindPSTexture(LightingSlot, m_renderTargets[lighting].GetTexture());
    BindPSTexture(RefractionSlot, m_renderTargets[RT_Temp13].GetTexture());
    BindPSTexture(MirrorSlot, m_renderTargets[RT_MirrorColor].GetTexture());
    SetDissolveMaskTexture();
    // With occlusion switched off the white texture takes the slot, so a shader that multiplies by
    // it leaves the lighting unchanged.
    BindPSTexture(OcclusionSlot, VSSAO.GetInt() != 0 ? m_renderTargets[RT_SSAOResult].GetTexture()
                                                     : SystemTextureView(*this, BlankTextureIndex));

    auto draw = [&](ESortGroup g) { DrawSortList(g, 0, m_sortLists[g].Count(), eye, AllCullBits); };
    const bool opaques = VDrawOpaques.GetInt() != 0;
    const bool decals = VDrawDecals.GetInt() != 0;
    // Unlike in the normal pass, the weapon here depends on VDrawOpaques as well as on the flag.
    if (opaques && (flags & FlagWeapon))
    {
        SetGlobalCB(eye, ERV_Weapon);
        draw(SG_ComposeWeapon1);
        draw(SG_ComposeWeapon2);
        if (decals && m_sortLists[SG_ComposeWeaponDecals].Count() != 0)
        {
            SetGlobalCB(eye, ERV_WeaponDecals);
            draw(SG_ComposeWeaponDecals);
        }
    }
    // Set outside the weapon branch, so the world groups get the camera constants whether or not
    // the weapon was drawn.
    SetGlobalCB(eye, ERV_Camera);
    if (opaques)
        draw(SG_ComposeMaterial);
    if (VDrawWaterSS.GetInt() != 0)
        draw(SG_Compose1);
    if (VDrawInvisibleSunShaftBlockers.GetInt() != 0)
        draw(SG_Compose2);
    if (decals)
    {
        SetGlobalCB(eye, ERV_CameraDecals);
        draw(SG_ComposeDecals);
        draw(SG_ComposeDecalsSorted1);
        // The test avoids a copy of the whole scene when nothing would refract it. The group comes
        // after the other decals, so the copy already contains them.
        if (m_sortLists[SG_ComposeDecalsSorted2].Count() != 0)
        {
            UpdateRefractionTexture(SG_ComposeDecalsSorted2, eye, nullptr);
            // UpdateRefractionTexture returns without binding when refraction is switched off;
            // this bind leaves RT_Temp13 in the slot in both cases.
            BindPSTexture(RefractionSlot, m_renderTargets[RT_Temp13].GetTexture());
            draw(SG_ComposeDecalsSorted2);
        }
    }
    // The occlusion and lighting targets must not stay bound as textures when a later pass renders
    // to them, since OpenGL leaves such a feedback loop undefined.
    GGFXDriver.UnbindPSTexture(OcclusionSlot);
    GGFXDriver.UnbindPSTexture(LightingSlot);
    GGFXDriver.DebugMarkerEnd();
}

// Draws the translucent groups over the composed scene, switching between camera and weapon
// constants as the order of the groups demands. Blending depends on that order, so groups can't be
// regrouped by view just to save switches.
void CRender::DrawTranslucents(uint32_t flags, EStereoEye eye)
{
    const CFrameState& fs = m_frameState;
    GGFXDriver.DebugMarkerBegin("Translucent");
    SetDepthReadTexture(15, eye);
    // Half-resolution runs draw against the half-size depth of this frame.
    DownsampleDepth();
    // Target and viewport are set after the depth downsample, so the draws below do not depend on
    // what that step left bound.
    SetRenderTargets(RT_Compose, RT_None, GetDepthStencil(eye), false);
    GGFXDriver.SetViewport(0, 0, fs.m_renderWidth, fs.m_renderHeight);
    SetGlobalCB(eye, ERV_Camera);
    BindPSTexture(11, m_renderTargets[RT_Temp13].GetTexture());
    // The id indexes m_textures directly. An id at or beyond the count empties slot 14 instead of
    // reading past the array.
    const uint16_t ambientCube = GetReadList().m_sceneParams.m_ambientCubeTextureId;
    BindPSTexture(14, ambientCube < m_textures.Count() ? m_textures[ambientCube].m_view : nullptr);

    const bool weapon = (flags & FlagWeapon) != 0;
    // Without the weapon flag the world groups are drawn with cull bit 0 alone; with it, every bit
    // is passed.
    const uint32_t mask = weapon ? AllCullBits : 1u;
    auto draw = [&](ESortGroup g, uint32_t m) { DrawSortList(g, 0, m_sortLists[g].Count(), eye, m); };
    DrawRainBoxes();
    draw(SG_Translucent1, mask);
    SetGlobalCB(eye, ERV_Weapon);
    if (VDrawTranslucentsGun.GetInt() != 0 && weapon)
        draw(SG_WeaponTranslucent1, AllCullBits);
    if (weapon && VDrawTranslucentsGun2.GetInt() != 0)
        draw(SG_WeaponTranslucent2, AllCullBits);
    // Back to the camera constants, which the weapon switch above replaced even if neither weapon
    // group was drawn.
    SetGlobalCB(eye, ERV_Camera);
    draw(SG_TranslucentFillOrder, mask);
    draw(SG_Translucent2, mask);
    draw(SG_Translucent3, mask);
    if (weapon && m_sortLists[SG_WeaponTranslucentFillOrder].Count() != 0)
    {
        SetGlobalCB(eye, ERV_Weapon);
        draw(SG_WeaponTranslucentFillOrder, AllCullBits);
    }
    GGFXDriver.UnbindPSTexture(15);
    // Slot 13 is not bound in this method itself: TranslucentCompose leaves the half-size depth
    // there, and this clears it.
    GGFXDriver.UnbindPSTexture(13);
    GGFXDriver.UnbindPSTexture(11);
    GGFXDriver.DebugMarkerEnd();
}

void CRender::DrawOverlay(EStereoEye eye)
{
    // Leaving before the marker begins keeps the begin and end calls paired. The overlay, HUD and
    // console passes set no target or viewport, so the caller must have bound both.
    if (VDrawOverlay.GetInt() == 0)
        return;
    GGFXDriver.DebugMarkerBegin("Overlay");
    SetGlobalCB(eye, ERV_Camera);
    DrawSortList(SG_Overlay1, 0, m_sortLists[SG_Overlay1].Count(), eye, AllCullBits);
    DrawSortList(SG_Overlay2, 0, m_sortLists[SG_Overlay2].Count(), eye, AllCullBits);
    GGFXDriver.DebugMarkerEnd();
}

void CRender::DrawHUD(EStereoEye eye)
{
    if (VDrawHUD.GetInt() == 0)
        return;
    GGFXDriver.DebugMarkerBegin("HUD");
    SetGlobalCB(eye, ERV_Screen);
    auto draw = [&](ESortGroup g) { DrawSortList(g, 0, m_sortLists[g].Count(), eye, AllCullBits); };
    draw(SG_HUD1);
    // SG_HUD1 is already on the back buffer when the copy is made, so SG_HUD2 can refract it. With
    // VDrawHUDRefraction at 0 the group is not drawn at all, rather than drawn without refraction.
    if (m_sortLists[SG_HUD2].Count() != 0 && VDrawHUDRefraction.GetInt() != 0)
    {
        UpdateRefractionTexture(SG_HUD2, eye, nullptr);
        BindPSTexture(11, m_renderTargets[RT_Temp13].GetTexture());
        draw(SG_HUD2);
    }
    draw(SG_HUD3);
    draw(SG_HUD4);
    draw(SG_HUD5);
    GGFXDriver.DebugMarkerEnd();
}

void CRender::DrawHUDConsole(EStereoEye eye)
{
    if (VDrawHUDConsole.GetInt() == 0)
        return;
    GGFXDriver.DebugMarkerBegin("Console");
    SetGlobalCB(eye, ERV_Screen);
    DrawSortList(SG_Console, 0, m_sortLists[SG_Console].Count(), eye, AllCullBits);
    GGFXDriver.DebugMarkerEnd();
}

// Black bands over the render area outside the safe rectangle; the viewport
// is left at the last band. The side bands run the whole height, so the
// corners beyond the safe rectangle's top and bottom rows are cleared too.
void CRender::ClearSurroundMonitors()
{
    const CFrameState& fs = m_frameState;
    const unsigned x = fs.m_safeX;
    const unsigned y = fs.m_safeY;
    const unsigned w = fs.m_safeWidth;
    const unsigned h = fs.m_safeHeight;
    const unsigned width = fs.m_renderWidth;
    const unsigned height = fs.m_renderHeight;
    // Takes two corners, not a corner and a size, because SetViewport is given corners too.
    auto band = [this](unsigned x0, unsigned y0, unsigned x1, unsigned y1)
    {
        GGFXDriver.SetViewport(x0, y0, x1, y1);
        RenderClearColorRect(Vec4(0.0f, 0.0f, 0.0f, 1.0f));
    };
    // Each test drops a band of no width or height. With a render area of 5760 by 1080 and a safe
    // rectangle 1920 wide at x 1920, the side bands cover 0 to 1920 and 3840 to 5760, and no
    // others are drawn.
    if (x != 0)
        band(0, 0, x, height);
    if (x + w != width)
        band(x + w, 0, width, height);
    if (y != 0)
        band(x, 0, x + w, y);
    if (y + h != height)
        band(x, y + h, x + w, height);
}

// Copies the scene behind a refracting fragment (or the whole screen) into
// RT_Temp13 and points the refraction rectangle at it. The HUD groups
// refract the back buffer, everything else the composed scene.
void CRender::UpdateRefractionTexture(ESortGroup g, EStereoEye eye, const Box* box)
{
    // An early return leaves both the copy and m_refractionRect as the previous call set them.
    // SG_HUD3 is not subject to VRefractionHUD.
    if (VRefraction.GetInt() == 0 || (g == SG_HUD2 && VRefractionHUD.GetInt() == 0) ||
        (g == SG_ComposeDecalsSorted2 && VRefractionDecals.GetInt() == 0))
        return;
    const bool hud = g == SG_HUD2 || g == SG_HUD3;
    const ERenderTargets source = hud ? RT_BackBuffer : RT_Compose;
    const int width = static_cast<int>(m_frameState.m_renderWidth);
    const int height = static_cast<int>(m_frameState.m_renderHeight);
    const CRenderTargetOpenGL& copy = m_renderTargets[RT_Temp13];
    // The copy keeps its pixel position, so the refraction rectangle is divided by the size of the
    // copy target, which may differ from the render size.
    const float tw = static_cast<float>(copy.GetWidth());
    const float th = static_cast<float>(copy.GetHeight());
    int x0 = 0;
    int y0 = 0;
    int x1 = width;
    int y1 = height;
    bool skipCopy = false;
    if (box)
    {
        if (hud)
        {
            // A HUD box holds screen pixels with y up.
            x0 = std::max(0, static_cast<int>(box->min.x) - 3);
            // Turns y up into rows counted from the top, with a margin of 3 pixels. For a height
            // of 1080 and a box from y 200 to 300, y0 is 1080 - 300 - 3 = 777 and y1 is 1080 - 200
            // + 3 = 883.
            y0 = std::max(0, height - static_cast<int>(box->max.y) - 3);
            x1 = std::min(width, static_cast<int>(box->max.x) + 3);
            y1 = std::min(height, height - static_cast<int>(box->min.y) + 3);
        }
        else
        {
            Vec4 rect;
            const Matrix& viewProj = m_frameState.m_views[ERV_Camera].m_viewProj[eye];
            // The margin is 3 texels of the copy target. When the projection returns false, the
            // corners keep their defaults and the whole render area is copied.
            if (box->ToScreenBoundingRectClipN(viewProj, GetReadList().m_nearZ, Vec2(3.0f / tw, 3.0f / th), rect))
            {
                x0 = static_cast<int>(rect.x * static_cast<float>(width));
                y0 = static_cast<int>(rect.y * static_cast<float>(height));
                x1 = static_cast<int>(rect.z * static_cast<float>(width));
                y1 = static_cast<int>(rect.w * static_cast<float>(height));
            }
        }
        if (VRefractionForceFSCopy.GetInt() != 0)
        {
            x0 = 0;
            y0 = 0;
            x1 = width;
            y1 = height;
        }
        // Ordered corners give the area calculation below two extents that are not negative.
        if (x1 < x0)
            std::swap(x0, x1);
        if (y1 < y0)
            std::swap(y0, y1);
        const float percent = static_cast<float>(y1 - y0) * static_cast<float>(x1 - x0) * 100.0f /
                              (static_cast<float>(width) * static_cast<float>(height));
        // Skips copies of practically no area. At 1920 by 1080 one pixel is about 0.000048
        // percent, so up to two pixels are skipped and three are copied.
        skipCopy = percent < 0.0001f;
    }
    if (!skipCopy)
    {
        // The blit binds RT_Temp13 as its target, while the caller still has draws to issue into
        // its own targets, so their state is saved here and put back afterwards.
        SRenderTargetState saved;
        GGFXDriver.GetRenderTargetState(&saved);
        // RT_Temp13 may still be in the refraction slot from an earlier copy; it must leave it
        // before becoming the destination.
        GGFXDriver.UnbindPSTexture(11);
        GGFXDriver.WaitForGraphicsWrites(m_renderTargets[source]);
        Blit(RT_Temp13, source, Rect{x0, y0, x1, y1}, false, BS_OPAQUE_RGB, "RefractionCopy");
        GGFXDriver.SetRenderTargetState(saved);
        BindPSTexture(11, copy.GetTexture());
    }
    // Runs even if the copy was skipped. The rectangle lies one texel inside the copied area: for
    // x from 100 to 200 in a target 1920 wide, it spans 101/1920 to 199/1920.
    m_refractionRect = Vec4((static_cast<float>(x0) + 1.0f) / tw, (static_cast<float>(y0) + 1.0f) / th,
                            (static_cast<float>(x1) - 1.0f) / tw, (static_cast<float>(y1) - 1.0f) / th);
}

// Composes a half-resolution run of translucents over the screen area of
// its box.
void CRender::TranslucentCompose(const Box& box, EStereoEye eye)
{
    const CFrameState& fs = m_frameState;
    const Box clip = box.ToScreenBoundingBoxClipN(fs.m_views[ERV_Camera].m_viewProj[eye], GetReadList().m_nearZ);
    // The negated comparisons also reject NaN, which a plain test for values at or above FloatMax
    // would let through. Slot 13 is left untouched on this path.
    if (!(clip.min.x < FloatMax) || !(clip.min.y < FloatMax) || !(clip.min.z < FloatMax))
        return;
    GGFXDriver.WaitForGraphicsWrites(m_renderTargets[RT_OffscreenHalf]);
    if (BindSystemShader(GResourceSystem.m_particleComposeShader))
    {
        GGFXDriver.SetBlendState(BS_PREMULTIPLIED_RGB);
        GGFXDriver.SetRasterizerState(RS_SOLID_CULL_BACK);
        GGFXDriver.SetDepthStencilState(DSS_34);
        BindPSTexture(13, m_renderTargets[RT_OffscreenHalf].GetTexture());
        // The render area may fill just part of the output size, so the coordinates shrink to
        // match. With 1440 of 1920 columns fx is 0.75, and clip x from 0 to 1 reads u from 0.375
        // to 0.75.
        const float fx = static_cast<float>(fs.m_renderWidth) / static_cast<float>(fs.m_outputWidth);
        const float fy = static_cast<float>(fs.m_renderHeight) / static_cast<float>(fs.m_outputHeight);
        // The half-size image lies as the picture does (its top in row 0),
        // so the rectangle's top edge (clip y1) reads texture row
        // 0.5 - 0.5 y1, as ScreenRectToPosUVRects pairs them.
        const Vec4 uv((clip.min.x * 0.5f + 0.5f) * fx, (0.5f - clip.max.y * 0.5f) * fy, (clip.max.x * 0.5f + 0.5f) * fx,
                      (0.5f - clip.min.y * 0.5f) * fy);
        // Passes the box's smallest depth to the shader beside the rectangle, which itself carries
        // just x and y.
        const Vec4 extra(clip.min.z, 0.0f, 0.0f, 0.0f);
        DrawScreenRect(Vec4(clip.min.x, clip.min.y, clip.max.x, clip.max.y), &uv, 1, &extra, 1);
    }
    // Takes the half-size image out of the slot, so that it is not bound as a texture when the
    // next run renders into it, and puts the half-size depth there instead.
    BindPSTexture(13, m_renderTargets[RT_DepthStencilHalf].GetTexture());
}
