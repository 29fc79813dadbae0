#pragma once
// Stands in for the user service's image handles (GUsers, over the platform
// utilities) until the service is built: images held by handle with their
// recorded size and 8-bit RGBA pixels, as the texture loader reads them.
// The user service replaces this file and its source.
//
// Thread-safety: any thread; the table is behind its own mutex. The pixels a
// caller got stay valid until the handle is released.

#include <cstdint>

namespace UserImages
{
// Records the image (width x height x 4 bytes, copied) under the handle,
// replacing one held already.
void AcquireHandle(long long handle, unsigned width, unsigned height, const void* pixels);
// The held image's pixels, byte count and recorded size; false for an
// unknown handle.
bool GetHandleData(long long handle, void*& data, unsigned& size, unsigned& width, unsigned& height);
// Frees the pixels and forgets the handle; nothing for an unknown one.
void ReleaseHandle(long long handle);
} // namespace UserImages
