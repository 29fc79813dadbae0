#pragma once
// DDS::Save: uncompressed pixels (a render-target dump, a screenshot) written
// as a DDS file with the extended DX10 header and one level. Formats:
// R8, R32F, RGBA8, RGB10A2, depth 32 float (written as R32 float) and
// RGBA16F; the pixels are written exactly as given, tightly packed.
//
// Failure: false for another format (no file is made), or when the file
// cannot be opened or written whole. Nothing is logged; the caller does.
//
// Thread-safety: no state; any thread.

#include "engine/resource/GPUFormat.h"

namespace DDS
{
bool Save(const char* path, EGPUFormat format, unsigned width, unsigned height, const void* pixels);
} // namespace DDS
