#pragma once
// EGPUFormat: the data format codes of the graphics driver, for textures and
// vertex elements alike. Their numbers are fixed: the vertex format tables,
// the texture objects and the driver's descriptor table index by them. The
// codes and their sizes sit below the renderer, as resources, image writers
// and vertex layouts name them too; the driver's OpenGL formats for each code
// are the renderer's (GPUFormat::GetDesc, GPUFormatOpenGL.h).
//
// Header only, so that every layer may name the codes without linking
// anything.
//
// Thread-safety: constant data and pure functions.

#include <cstdint>

enum EGPUFormat : uint32_t
{
    GPU_FORMAT_NONE = 0,
    GPU_FORMAT_DXT1 = 1,
    GPU_FORMAT_DXT3 = 2,
    GPU_FORMAT_DXT5 = 3,
    GPU_FORMAT_R8_UNORM = 4,
    GPU_FORMAT_A8_UNORM = 5, // same data as R8; marks alpha-only textures
    GPU_FORMAT_D16_UNORM = 6,
    GPU_FORMAT_R16_FLOAT = 7,
    GPU_FORMAT_R32_FLOAT = 8, // one 32-bit float
    GPU_FORMAT_R16G16_SNORM = 9,
    GPU_FORMAT_R16G16_FLOAT = 10,   // two 16-bit floats
    GPU_FORMAT_R8G8B8A8_UINT = 11,  // four unsigned bytes as integers
    GPU_FORMAT_R8G8B8A8_UNORM = 12, // four unsigned bytes normalised
    GPU_FORMAT_R8G8B8A8_SNORM = 13,
    GPU_FORMAT_B8G8R8A8_UNORM = 14,    // four unsigned bytes normalised, BGRA order
    GPU_FORMAT_B8G8R8X8_UNORM = 15,    // BGR in four bytes
    GPU_FORMAT_R10G10B10A2_UNORM = 16, // 10:10:10:2 packed normalised
    GPU_FORMAT_D32_FLOAT = 17,
    GPU_FORMAT_D24_UNORM_S8_UINT = 18,
    GPU_FORMAT_D32_FLOAT_S8X24_UINT = 19,
    GPU_FORMAT_R32G32_FLOAT = 20,       // two 32-bit floats
    GPU_FORMAT_R16G16B16A16_FLOAT = 21, // four 16-bit floats
    GPU_FORMAT_R32G32B32_FLOAT = 22,    // three 32-bit floats
    GPU_FORMAT_R32G32B32A32_FLOAT = 23, // four 32-bit floats
    GPU_FORMAT_COUNT = 24
};

// Bytes one element of the format takes in a vertex; 0 for a code that is
// not a vertex element format.
constexpr unsigned GetGPUFormatSize(EGPUFormat format)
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

namespace GPUFormat
{
// Bytes per element (texel or vertex element); 0 for none and the
// compressed formats.
constexpr unsigned GetSizeInBytes(EGPUFormat format)
{
    // Depth 32 float with stencil takes 8 bytes a texel in OpenGL's
    // GL_FLOAT_32_UNSIGNED_INT_24_8_REV layout: buffers sized for it must hold them.
    constexpr uint8_t sizes[GPU_FORMAT_COUNT] = {0, 0, 0, 0, 1, 1, 2, 2, 4, 4, 4,  4,
                                                 4, 4, 4, 4, 4, 4, 4, 8, 8, 8, 12, 16};
    return format < GPU_FORMAT_COUNT ? sizes[format] : 0;
}

constexpr bool HasStencil(EGPUFormat format)
{
    return format == GPU_FORMAT_D24_UNORM_S8_UINT || format == GPU_FORMAT_D32_FLOAT_S8X24_UINT;
}

constexpr bool IsDepthStencil(EGPUFormat format)
{
    return format == GPU_FORMAT_D16_UNORM || format == GPU_FORMAT_D32_FLOAT || HasStencil(format);
}
} // namespace GPUFormat
