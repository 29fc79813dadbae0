#pragma once
// The messages of the renderer's two command pipes. Each render list carries
// a pre-draw pipe, run by the render job before it draws that list (creation,
// uploads, video control, settings), and a post-draw pipe, run after (the
// releases, once nothing drawn can use the objects any more). A message is an
// 8-byte header (id, payload size) and its payload, little-endian, fields in
// the order given beside each id.

#include <cstdint>

enum EPreDrawCmd : uint32_t
{
    EPDC_CreateTexture = 1,           // u16 texture object
    EPDC_CreateGeometry = 2,          // u16 geometry object
    EPDC_CreateConstantBuffer = 3,    // u16 constant buffer object, u32 size
    EPDC_CubeShot = 4,                // 1032-byte cube-shot request (read, unused)
    EPDC_LevelShot = 5,               // 28-byte level-shot request
    EPDC_Ignored6 = 6,                // 8 bytes, ignored
    EPDC_LevelShotRenderState = 7,    // 112-byte level-shot render state
    EPDC_VideoNewInstance = 8,        // u32 instance, u32 second value
    EPDC_VideoDestroyInstance = 9,    // u32 instance
    EPDC_VideoPlay = 10,              // u32 instance, 548-byte play options
    EPDC_VideoStop = 11,              // u32 instance, float
    EPDC_VideoPause = 12,             // u32 instance
    EPDC_VideoResume = 13,            // u32 instance
    EPDC_VideoGoTo = 14,              // u32 instance, u32 position
    EPDC_VideoSetAlpha = 15,          // u32 instance, float alpha
    EPDC_VideoSetTimeMultiplier = 16, // float
    EPDC_AnimatedTextureRemap = 17,   // u16 target texture object, u16 source texture object
    EPDC_WriteConstantBuffer = 18,    // u16 constant buffer object, u32 size, size bytes
    EPDC_RenderCVarChanged = 19,      // no payload
    EPDC_SetVideoOutGamma = 20,       // float gamma
};

// Every release's payload is one u16 object id.
enum EPostDrawCmd : uint32_t
{
    EPODC_ReleaseTexture = 1,
    EPODC_ReleaseConstantBuffer = 2,
    EPODC_ReleaseGeometry = 3,
    EPODC_ReleaseShader = 4,
    EPODC_RemoveFile = 5, // the in-memory file's path, without terminator
};
