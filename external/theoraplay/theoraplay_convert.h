#pragma once
// The conversions of a decoded 4:2:0 picture into the formats the caller asks
// for, over the stream's picture region. Each returns a new block from
// malloc, or null when it cannot be allocated; sizes are computed in 64 bits,
// so a large picture fails to allocate instead of wrapping to a short block.

#include <theora/theoradec.h>

using ConvertVideoFrameFn = unsigned char* (*)(const th_info* info, const th_ycbcr_buffer ycbcr);

unsigned char* ConvertVideoFrame420ToYV12(const th_info* info, const th_ycbcr_buffer ycbcr);
unsigned char* ConvertVideoFrame420ToIYUV(const th_info* info, const th_ycbcr_buffer ycbcr);
unsigned char* ConvertVideoFrame420ToRGB(const th_info* info, const th_ycbcr_buffer ycbcr);
unsigned char* ConvertVideoFrame420ToRGBA(const th_info* info, const th_ycbcr_buffer ycbcr);
