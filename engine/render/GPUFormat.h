#pragma once
// EGPUFormat: the data format codes of the graphics driver. Only the codes
// that vertex elements use are named here; their numbers are fixed, because
// the vertex format tables and the driver's format conversion index by them.
//
// Thread-safety: constant data and pure functions.

#include <cstdint>

enum EGPUFormat : uint32_t
{
    GPU_FORMAT_R32_FLOAT = 8,           // one 32-bit float
    GPU_FORMAT_R16G16_FLOAT = 10,       // two 16-bit floats
    GPU_FORMAT_R8G8B8A8_UINT = 11,      // four unsigned bytes as integers
    GPU_FORMAT_R8G8B8A8_UNORM = 12,     // four unsigned bytes normalised
    GPU_FORMAT_B8G8R8A8_UNORM = 14,     // four unsigned bytes normalised, BGRA order
    GPU_FORMAT_R10G10B10A2_UNORM = 16,  // 10:10:10:2 packed normalised
    GPU_FORMAT_R32G32_FLOAT = 20,       // two 32-bit floats
    GPU_FORMAT_R16G16B16A16_FLOAT = 21, // four 16-bit floats
    GPU_FORMAT_R32G32B32_FLOAT = 22,    // three 32-bit floats
    GPU_FORMAT_R32G32B32A32_FLOAT = 23  // four 32-bit floats
};

// Bytes one element of the format takes in a vertex; 0 for a code that is
// not a vertex element format.
unsigned GetGPUFormatSize(EGPUFormat format);
