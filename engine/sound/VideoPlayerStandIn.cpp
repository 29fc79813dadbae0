/*
 * Keeps a record of the renderer's latest play request and full-screen draw instead of showing any
 * video.
 */
#include "engine/sound/VideoPlayerStandIn.h"

#include <cstdio>

CVideoPlayer GVideoPlayer;

// At most 255 characters are kept, and the result is always terminated.
void SVideoOptionsPlay::SetFileName(const char* name) { std::snprintf(m_fileName, sizeof(m_fileName), "%s", name); }

void CVideoPlayer::Renderer_OnPlay(unsigned id, SVideoOptionsPlay* options)
{
    Note(ERC_Play, id, 0, 0.0f);
    // Copied by value, so the caller's options need not outlive the call.
    m_lastRendererCall.m_options = *options;
}

bool CVideoPlayer::Renderer_DrawFullscreen(unsigned x, unsigned y, unsigned width, unsigned height,
                                           unsigned renderWidth, unsigned renderHeight, float time, bool background,
                                           unsigned eye)
{
    m_lastFullscreenDraw = {x, y, width, height, renderWidth, renderHeight, time, background, eye};
    ++m_fullscreenDrawCount;
    return false;
}

// Leaves m_options alone, so the last play's options survive later calls.
void CVideoPlayer::Note(ERendererCall call, unsigned id, unsigned value, float number)
{
    m_lastRendererCall.m_call = call;
    m_lastRendererCall.m_instance = id;
    m_lastRendererCall.m_value = value;
    m_lastRendererCall.m_number = number;
}
