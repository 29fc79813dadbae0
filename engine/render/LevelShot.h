#pragma once
// The records of the level shot (the picture stored with a saved game) as they
// travel through the renderer's pre-draw pipe: the screenshot request of
// EPDC_LevelShot and the post-processing state of EPDC_LevelShotRenderState.
// Both are written and read field by field at fixed widths (little-endian, as
// the pipe is), never copied whole, so the bytes do not depend on padding.
//
// Thread-safety: plain data; the codecs touch only the pipe they are given,
// under the pipe's own rules.

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/math/Matrix.h"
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

// The pieces of a screenshot that need no device.
namespace Screenshot
{
// Sample positions inside a pixel (x, y) of an antialiased screenshot.
constexpr uint32_t JitterCount = 16;
extern const float Jitter[JitterCount][2];

// The view's size for a request: each side at least 2 and at most the output's.
void ImageSize(uint32_t requestWidth, uint32_t requestHeight, uint32_t outputWidth, uint32_t outputHeight, float& width,
               float& height);

// A sample's projection and its shader form (depth -1..1, y flipped) for a
// vertical field of view fov and the planes zn, zf on a width x height view.
// Centred: the symmetric projection. Otherwise the frustum is moved to the
// sample's place: jitter (jx, jy) inside the pixel, grid cell (row, column)
// of an n x n grid (n > 1: each cell a 1/n part of the pixel).
struct SSample
{
    bool m_centred = true;
    uint32_t m_grid = 1;
    uint32_t m_row = 0;
    uint32_t m_column = 0;
    float m_jitterX = 0.5f;
    float m_jitterY = 0.5f;
};
void Projection(float fov, float zn, float zf, float width, float height, const SSample& sample, Matrix& proj,
                Matrix& shaderProj);

// The number of the next screenshot file: the smallest N for which no name
// of the folder starts with "screen_" and N printed with at least two
// digits, and ends with ".png" (letter case ignored).
uint32_t NextFileNumber(const TDynArray<String>& names);
// "screen_NN x y z.png" for a camera position: each coordinate times 100
// plus 0.5, truncated.
String FileName(uint32_t number, const Vec3& position);
} // namespace Screenshot
