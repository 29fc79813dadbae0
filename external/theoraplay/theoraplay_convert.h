#pragma once
// The conversions of a decoded 4:2:0 picture into the formats the caller asks
// for, over the stream's picture region. Each returns a new picture block
// (theoraplay_blocks.h) of PictureBytes, or null when it cannot be
// allocated; sizes are computed in 64 bits, so a large picture fails to
// allocate instead of wrapping to a short block.

#include <theora/theoradec.h>

#include <cstddef>
#include <cstdint>

// The bytes of a picture's pixel block in the format.
size_t PictureBytes(int format, int64_t width, int64_t height);

using ConvertVideoFrameFn = unsigned char* (*)(const th_info* info, const th_ycbcr_buffer ycbcr);

unsigned char* ConvertVideoFrame420ToYV12(const th_info* info, const th_ycbcr_buffer ycbcr);
unsigned char* ConvertVideoFrame420ToIYUV(const th_info* info, const th_ycbcr_buffer ycbcr);
unsigned char* ConvertVideoFrame420ToRGB(const th_info* info, const th_ycbcr_buffer ycbcr);
unsigned char* ConvertVideoFrame420ToRGBA(const th_info* info, const th_ycbcr_buffer ycbcr);
