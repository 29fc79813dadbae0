/*
 * Answers what the driver needs to know about a format code: its OpenGL enums, component layout,
 * byte size and whether it holds depth or stencil. The lookups index constant tables by the code
 * itself and guard against codes past the end.
 */
#include "engine/render/GPUFormat.h"

// Covers vertex element formats only. For those it agrees with GPUFormat::GetSizeInBytes, but code
// 18, a depth-stencil format, gives 0 here and 4 there.
unsigned GetGPUFormatSize(EGPUFormat format)
{
    switch (format)
    {
        case GPU_FORMAT_R32_FLOAT:
        case GPU_FORMAT_R16G16_FLOAT:
        case GPU_FORMAT_R8G8B8A8_UINT:
        case GPU_FORMAT_R8G8B8A8_UNORM:
        case GPU_FORMAT_B8G8R8A8_UNORM:
        case GPU_FORMAT_R10G10B10A2_UNORM: return 4;
        case GPU_FORMAT_R32G32_FLOAT:
        case GPU_FORMAT_R16G16B16A16_FLOAT: return 8;
        case GPU_FORMAT_R32G32B32_FLOAT: return 12;
        case GPU_FORMAT_R32G32B32A32_FLOAT: return 16;
        default: break;
    }
    return 0;
}

#include <GL/glew.h>

namespace GPUFormat
{
// A row's position is its format code, so rows must never be reordered: row 8 is GL_R32F, matching
// GPU_FORMAT_R32_FLOAT = 8. GL_BGRA in the component column is a value OpenGL accepts as an
// attribute size to swap red and blue, and it requires normalised data.
const SDesc GGPUFormatDescArr[GPU_FORMAT_COUNT] = {
    {0, 0, 0, 0, 0, 0},
    {0, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 0, 3, 1, 0},
    {0, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 4, 1, 0},
    {0, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 4, 1, 0},
    {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, 1, 0},
    {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1, 1, 0},
    {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 1, 1, 0},
    {GL_R16F, GL_RED, GL_HALF_FLOAT, 1, 0, 0},
    {GL_R32F, GL_RED, GL_FLOAT, 1, 0, 0},
    {GL_RG16_SNORM, GL_RG, GL_SHORT, 2, 1, 0},
    {GL_RG16F, GL_RG, GL_HALF_FLOAT, 2, 0, 0},
    {GL_RGBA8UI, GL_RGBA_INTEGER, GL_UNSIGNED_BYTE, 4, 0, 1}, // integer textures take integer pixel data
    {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4, 1, 0},
    {GL_RGBA8_SNORM, GL_RGBA, GL_BYTE, 4, 1, 0},
    {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, GL_BGRA, 1, 0},
    {GL_RGBA8, GL_BGR, GL_UNSIGNED_BYTE, GL_BGRA, 1, 0},
    {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, 4, 1, 0},
    {GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, 1, 0, 0},
    {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 2, 1, 0},
    {GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV, 2, 0, 0},
    {GL_RG32F, GL_RG, GL_FLOAT, 2, 0, 0},
    {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 4, 0, 0},
    {GL_RGB32F, GL_RGB, GL_FLOAT, 3, 0, 0},
    {GL_RGBA32F, GL_RGBA, GL_FLOAT, 4, 0, 0},
};

const SDesc& GetDesc(EGPUFormat format)
{
    // Codes out of range share the GPU_FORMAT_NONE row, so the reference is valid for any input.
    return GGPUFormatDescArr[format < GPU_FORMAT_COUNT ? format : GPU_FORMAT_NONE];
}

unsigned GetSizeInBytes(EGPUFormat format)
{
    // Depth 32 float with stencil takes 8 bytes a texel in OpenGL's
    // GL_FLOAT_32_UNSIGNED_INT_24_8_REV layout: buffers sized for it must hold them.
    static constexpr uint8_t sizes[GPU_FORMAT_COUNT] = {0, 0, 0, 0, 1, 1, 2, 2, 4, 4, 4,  4,
                                                        4, 4, 4, 4, 4, 4, 4, 8, 8, 8, 12, 16};
    // Codes 1 to 3 are block-compressed and have no whole byte count per texel, hence 0.
    return format < GPU_FORMAT_COUNT ? sizes[format] : 0;
}

// True for depth with or without stencil; HasStencil supplies the combined formats.
bool IsDepthStencil(EGPUFormat format)
{
    return format == GPU_FORMAT_D16_UNORM || format == GPU_FORMAT_D32_FLOAT || HasStencil(format);
}

bool HasStencil(EGPUFormat format)
{
    return format == GPU_FORMAT_D24_UNORM_S8_UINT || format == GPU_FORMAT_D32_FLOAT_S8X24_UINT;
}
} // namespace GPUFormat
