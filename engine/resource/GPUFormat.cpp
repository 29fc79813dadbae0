/*
 * Answers size and depth questions about a format code by switch, table lookup or comparison. The
 * two size functions differ: GetGPUFormatSize knows only some of the codes, so D16 gives 0 there
 * but 2 from GetSizeInBytes.
 */
#include "engine/resource/GPUFormat.h"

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

namespace GPUFormat
{
unsigned GetSizeInBytes(EGPUFormat format)
{
    // Depth 32 float with stencil takes 8 bytes a texel in OpenGL's
    // GL_FLOAT_32_UNSIGNED_INT_24_8_REV layout: buffers sized for it must hold them.
    static constexpr uint8_t sizes[GPU_FORMAT_COUNT] = {0, 0, 0, 0, 1, 1, 2, 2, 4, 4, 4,  4,
                                                        4, 4, 4, 4, 4, 4, 4, 8, 8, 8, 12, 16};
    // The code itself is the index, so the table must keep the order of the enum: code 19 reads 8,
    // code 22 reads 12. The range test comes first because a cast integer may lie past the table.
    return format < GPU_FORMAT_COUNT ? sizes[format] : 0;
}

bool IsDepthStencil(EGPUFormat format)
{
    return format == GPU_FORMAT_D16_UNORM || format == GPU_FORMAT_D32_FLOAT || HasStencil(format);
}

bool HasStencil(EGPUFormat format)
{
    return format == GPU_FORMAT_D24_UNORM_S8_UINT || format == GPU_FORMAT_D32_FLOAT_S8X24_UINT;
}
} // namespace GPUFormat
