#pragma once
// The driver's OpenGL side of the GPU format codes (EGPUFormat): each code's
// internal format, pixel format and type (for textures) and component layout
// (for vertex elements).
//
// Thread-safety: constant data and pure functions.

#include "engine/resource/GPUFormat.h"

#include <cstdint>

namespace GPUFormat
{
// One row of the descriptor table. The compressed formats keep their OpenGL
// format in the pixel-format column and 0 as internal format and type.
struct SDesc
{
    uint32_t m_internalFormat;
    uint32_t m_pixelFormat;
    uint32_t m_type;
    uint32_t m_components; // 1 to 4, or GL_BGRA for four bytes in BGRA order
    uint8_t m_normalized;
    uint8_t m_integer;
};

extern const SDesc GGPUFormatDescArr[GPU_FORMAT_COUNT];

// The row of a code; codes past the table read the row of GPU_FORMAT_NONE.
const SDesc& GetDesc(EGPUFormat format);
} // namespace GPUFormat
