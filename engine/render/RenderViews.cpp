// The camera and mirror views: the passes in order with their targets,
// viewports and clears, and the target binding by number that every pass
// uses. Each view reads only the list being drawn and the frame state.

#include "engine/render/RenderLocal.h"

#include "engine/console/CVar.h"
#include "engine/render/GFXDriverOpenGL.h"
#include "engine/render/RenderVars.h"
#include "engine/render/VideoPlayerRender.h"

namespace
{
// Draws the camera view as a fixed chain in which each pass builds on targets the previous ones
// filled: geometry, lighting, composition into RT_Compose, post-processing into the back buffer,
// then overlay, HUD and console. The mirror view is a separate, shorter chain with its own colour
// and depth targets. Both take their geometry from the sort lists and reach the driver through
// SetRenderTargets, which maps target numbers to entries of m_renderTargets. Passes depend on the
// bound targets, viewport and view constants, so these are set again wherever an earlier pass may
// have changed them.
constexpr unsigned ClearColour = 1;
constexpr unsigned ClearDepth = 2;
constexpr unsigned ClearAll = 7;

// Camera-view flags.
constexpr uint32_t FlagOverlayAndHUD = 2;
// The flags are separate bits: 6 asks for the HUD and the console, 4 for the console alone.
constexpr uint32_t FlagConsole = 4;
} // namespace

// The loops cannot be merged, because DLighting runs once for the whole view and comes after the
// geometry of each eye in the range. The end eye is exclusive: first 0 and end 1 draw one eye.
void CRender::RenderCameraView(uint32_t flags)
{
    const CRenderList& list = GetReadList();
    const CFrameState& fs = m_frameState;
    const Rect render{0, 0, static_cast<int32_t>(fs.m_renderWidth), static_cast<int32_t>(fs.m_renderHeight)};
    const Rect output{0, 0, static_cast<int32_t>(fs.m_outputWidth), static_cast<int32_t>(fs.m_outputHeight)};
    const unsigned firstEye = fs.m_firstEye;
    const unsigned endEye = fs.m_endEye;

    for (unsigned e = firstEye; e < endEye; ++e)
    {
        const EStereoEye eye = static_cast<EStereoEye>(e);
        SetRenderTargets(RT_BackBuffer, RT_None, GetDepthStencil(eye), true);
        GGFXDriver.SetViewport(render);
        GGFXDriver.ClearTargets(ClearAll, Vec4(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
    }
    for (unsigned e = firstEye; e < endEye; ++e)
    {
        const EStereoEye eye = static_cast<EStereoEye>(e);
        GBufferNormalPass(flags, eye);
        // Copies the finished depth into a texture, so that later passes can sample it.
        GGFXDriver.ResolveDepthToTexture(m_renderTargets[GetDepthStencil(eye)]);
    }
    DLighting();

    for (unsigned e = firstEye; e < endEye; ++e)
    {
        const EStereoEye eye = static_cast<EStereoEye>(e);
        const ERenderTargets depth = GetDepthStencil(eye);
        // The loops above may have left another eye's constants, so this eye's camera is set
        // before anything reads it.
        SetGlobalCB(eye, ERV_Camera);
        if (VSSAO.GetInt() != 0)
            PPSSAO(eye);

        SetRenderTargets(RT_Compose, RT_None, depth, false);
        GGFXDriver.SetViewport(render);
        // Clears colour only: the depth bound here is still the one from the geometry pass, and
        // composition, occlusion queries and translucents need it.
        GGFXDriver.ClearTargets(ClearColour, Vec4(0.0f, 0.0f, 0.0f, 1.0f), 1.0f, 0);
        // A menu frame shows the video behind the scene.
        if (list.m_menuFrame != 0)
            GetVideoPlayerRender().Renderer_DrawFullscreen(fs.m_safeX, fs.m_safeY, fs.m_safeWidth, fs.m_safeHeight,
                                                           fs.m_renderWidth, fs.m_renderHeight, list.m_realDelta, true,
                                                           e);
        GBufferCompose(flags, eye);

        // The compose pass leaves its last view (the decal-biased camera)
        // in the buffer; the occlusion quads are drawn with the camera's.
        SetGlobalCB(eye, ERV_Camera);
        SetRenderTargets(RT_Compose, RT_None, depth, false);
        GGFXDriver.SetViewport(render);
        IssueOcclusionQueries(eye);

        SetGlobalCB(eye, ERV_Camera);
        DrawTranslucents(flags, eye);
        DrawSunShafts(eye);

        SetRenderTargets(RT_BackBuffer, RT_None, RT_None, false);
        GGFXDriver.SetViewport(render);
        PostProcess(flags, eye);

        SetRenderTargets(RT_BackBuffer, RT_None, depth, false);
        // The scene's depth is discarded here, so overlay and HUD are not hidden behind scene
        // geometry. A pass that tests against the bound scene depth has to come earlier.
        GGFXDriver.ClearTargets(ClearDepth, Vec4(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
        GGFXDriver.SetViewport(render);

        if (flags & FlagOverlayAndHUD)
        {
            DrawOverlay(eye);
            GGFXDriver.SetViewport(output);
            bool videoDrawn = false;
            // A menu frame has already drawn its video behind the scene, so the video is drawn at
            // most once per eye.
            if (list.m_menuFrame == 0)
                videoDrawn = GetVideoPlayerRender().Renderer_DrawFullscreen(
                    fs.m_safeX, fs.m_safeY, fs.m_safeWidth, fs.m_safeHeight, fs.m_renderWidth, fs.m_renderHeight,
                    list.m_realDelta, false, e);
            // The borders are cleared only when no video was drawn, so the clear cannot wipe the
            // picture. Both branches restore the output viewport for DrawHUD.
            if (list.m_clearBorders != 0 && !videoDrawn)
            {
                ClearSurroundMonitors();
                GGFXDriver.SetViewport(output);
            }
            else if (videoDrawn)
            {
                GGFXDriver.SetViewport(output);
            }
            DrawHUD(eye);
        }
        // Sets its own viewport because the HUD block may have been skipped, leaving the render
        // viewport in place.
        if (flags & FlagConsole)
        {
            GGFXDriver.SetViewport(output);
            DrawHUDConsole(eye);
        }
        RenderBackbufferCopy();
    }
}

// With nothing visible in the mirror it returns before binding or clearing, so the mirror targets
// keep their earlier contents.
void CRender::RenderMirrorView()
{
    GGFXDriver.DebugMarkerBegin("Mirror");
    if (GetReadList().m_mirrorVisibleCount == 0)
    {
        GGFXDriver.DebugMarkerEnd();
        return;
    }
    // The clip plane is driver state that outlasts this view. It must be switched off again after
    // the mirror groups, or later passes would be clipped too.
    GGFXDriver.SetUserClipPlane0(true);
    // If RT_MirrorResolve has a texture, the view is drawn there and then resolved with
    // RT_MirrorColor; otherwise it is drawn straight into RT_MirrorColor. The viewport uses
    // RT_MirrorColor's size in both cases, so the two targets need matching sizes.
    const bool resolve = m_renderTargets[RT_MirrorResolve].GetTexture() != nullptr;
    SetRenderTargets(resolve ? RT_MirrorResolve : RT_MirrorColor, RT_None, RT_MirrorDepth, true);
    const CRenderTargetOpenGL& colour = m_renderTargets[RT_MirrorColor];
    GGFXDriver.SetViewport(0, 0, colour.GetWidth(), colour.GetHeight());
    GGFXDriver.ClearTargets(ClearAll, Vec4(0.3f, 0.3f, 0.3f, 1.0f), 1.0f, 0);
    SetGlobalCB(ESE_Left, ERV_Mirror);
    for (ESortGroup g : {SG_Mirror1, SG_Mirror2, SG_Mirror3, SG_Mirror4})
        DrawSortList(g, 0, m_sortLists[g].Count(), ESE_Left, AllCullBits);
    GGFXDriver.SetUserClipPlane0(false);
    if (resolve)
    {
        GGFXDriver.SetPSTexture(0, m_renderTargets[RT_MirrorResolve].GetTexture());
        GGFXDriver.ResolveESRAM(m_renderTargets[RT_MirrorColor], m_renderTargets[RT_MirrorResolve]);
        GGFXDriver.UnbindPSTexture(0);
    }
    GGFXDriver.DebugMarkerEnd();
}

// RT_None becomes a null pointer and is never used as an index, so a pass can leave out the second
// colour or the depth.
void CRender::SetRenderTargets(ERenderTargets colour, ERenderTargets second, ERenderTargets depth, bool flag)
{
    auto target = [this](ERenderTargets t) { return t == RT_None ? nullptr : &m_renderTargets[t]; };
    GGFXDriver.SetTargets(target(colour), target(second), target(depth), flag);
}

void CRender::SetRenderTargets(CRenderTargetOpenGL* colour, CRenderTargetOpenGL* second, CRenderTargetOpenGL* depth,
                               bool flag)
{
    GGFXDriver.SetTargets(colour, second, depth, flag);
}

// The depth target of the second eye is never created: both eyes read the
// first eye's depth.
void CRender::SetDepthReadTexture(unsigned slot, EStereoEye)
{
    GGFXDriver.SetPSTexture(slot, m_renderTargets[RT_DepthStencil].GetTexture());
}

// The eye is ignored here too: both eyes sample the one half-size depth target.
void CRender::SetOffscreenDepthReadTexture(unsigned slot, EStereoEye)
{
    GGFXDriver.SetPSTexture(slot, m_renderTargets[RT_DepthStencilHalf].GetTexture());
}

// Draws the whole query group between the driver's begin and end calls. It binds nothing itself,
// so the caller must first set the targets with the scene's depth, the viewport and the camera
// constants.
void CRender::IssueOcclusionQueries(EStereoEye eye)
{
    GGFXDriver.DebugMarkerBegin("Occlusion queries");
    GGFXDriver.OcclusionQueryBegin();
    DrawSortList(SG_OcclusionQueries, 0, m_sortLists[SG_OcclusionQueries].Count(), eye, AllCullBits);
    GGFXDriver.OcclusionQueryEnd();
    GGFXDriver.DebugMarkerEnd();
}
