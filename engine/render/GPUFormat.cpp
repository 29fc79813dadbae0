#include "engine/render/GPUFormat.h"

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
    }
    return 0;
}
