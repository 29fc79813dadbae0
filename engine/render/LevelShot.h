#pragma once
// The records of the level shot (the picture stored with a saved game) as they
// travel through the renderer's pre-draw pipe: the screenshot request of
// EPDC_LevelShot and the post-processing state of EPDC_LevelShotRenderState.
// Both are written and read field by field at fixed widths (little-endian, as
// the pipe is), never copied whole, so the bytes do not depend on padding.
//
// Thread-safety: plain data; the codecs touch only the pipe they are given,
// under the pipe's own rules.

#include "engine/render/SceneRenderParams.h"

#include <cstdint>

class CPipe;

// A screenshot request: 28 bytes in the pipe.
struct SScreenshotRequest
{
    // Flag bits.
    static constexpr uint32_t FlagAntialiased = 1; // antialiased file screenshot
    static constexpr uint32_t FlagRelease = 2;     // release the level-shot pixels; nothing else is read
    static constexpr uint32_t FlagWeapon = 4;      // draw the weapon
    static constexpr uint32_t FlagOverlay = 8;     // draw the overlay and the HUD

    static constexpr uint32_t PipeSize = 28;

    uint32_t m_width = 0;    // level shot: 512
    uint32_t m_height = 0;   // level shot: 256
    uint32_t m_gridSize = 0; // supersampling grid n x n; 0 counts as 1
    uint32_t m_flags = 0;
    float m_cameraOffset[3] = {}; // added to the camera position
};

// The post-processing of the frame on screen when the shot was asked for:
// 112 bytes in the pipe (the 100 bytes of the fields, then 12 zero bytes).
struct LevelShotState
{
    static constexpr uint32_t PipeSize = 112;

    CSceneParamBlock m_block;
    SDOFParams m_dof;
    CRadialBlurParams m_radialBlur;
};

namespace LevelShot
{
// Each writes exactly the record's PipeSize bytes; each reader takes exactly
// that many.
void WriteRequest(CPipe& pipe, const SScreenshotRequest& request);
SScreenshotRequest ReadRequest(CPipe& pipe);
void WriteState(CPipe& pipe, const LevelShotState& state);
LevelShotState ReadState(CPipe& pipe);
} // namespace LevelShot
