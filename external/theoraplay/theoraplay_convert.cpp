// Conversions from libtheora's 4:2:0 planes. Plane rows are addressed through
// their own strides (which libtheora may make negative), so a row pointer is
// data + row x stride + column. The luma region starts at the picture offset
// rounded down to even, the chroma region at half of it.

#include "external/theoraplay/theoraplay_convert.h"

#include "external/theoraplay/theoraplay.h"
#include "external/theoraplay/theoraplay_blocks.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace
{
const unsigned char* PlaneRow(const th_img_plane& plane, int64_t row, int64_t column)
{
    return plane.data + row * plane.stride + column;
}

// Planes Y, first, second; first and second are 1 and 2 (Cb, Cr) or 2 and 1.
unsigned char* ConvertVideoFrame420ToYUVPlanar(const th_info* info, const th_ycbcr_buffer ycbcr, int first, int second)
{
    const int64_t w = info->pic_width;
    const int64_t h = info->pic_height;
    unsigned char* pixels = TakePictureBlock(PictureBytes(THEORAPLAY_VIDFMT_IYUV, w, h));
    if (!pixels)
        return nullptr;
    if (h <= 0)
        return pixels;
    unsigned char* out = pixels;
    const int64_t lumaRow = info->pic_y & ~1u;
    const int64_t lumaColumn = info->pic_x & ~1u;
    for (int64_t row = 0; row < h; ++row, out += w)
        std::memcpy(out, PlaneRow(ycbcr[0], lumaRow + row, lumaColumn), static_cast<size_t>(w));
    // Both chroma planes start at the row offset measured in the Cb plane's
    // stride; each row then advances by the plane's own stride.
    const int64_t chromaRowOffset = (info->pic_y / 2) * ycbcr[1].stride;
    const int64_t chromaColumn = info->pic_x / 2;
    for (int plane : {first, second})
    {
        const unsigned char* in = ycbcr[plane].data + chromaRowOffset + chromaColumn;
        for (int64_t row = 0; row < h / 2; ++row, out += w / 2, in += ycbcr[plane].stride)
            std::memcpy(out, in, static_cast<size_t>(w / 2));
    }
    return pixels;
}

unsigned char ClampToByte(float value)
{
    if (value <= 0.0f)
        return 0;
    if (value >= 255.0f)
        return 255;
    return static_cast<unsigned char>(value);
}

unsigned char* ConvertVideoFrame420ToRGBCommon(const th_info* info, const th_ycbcr_buffer ycbcr, int bytesPerPixel)
{
    const int64_t w = info->pic_width;
    const int64_t h = info->pic_height;
    unsigned char* pixels = TakePictureBlock(PictureBytes(THEORAPLAY_VIDFMT_RGBA, w, h));
    if (!pixels)
        return nullptr;
    unsigned char* out = pixels;
    for (int64_t row = 0; row < h; ++row)
    {
        const int64_t pictureRow = info->pic_y + row;
        const unsigned char* luma = PlaneRow(ycbcr[0], pictureRow, info->pic_x);
        const unsigned char* cb = PlaneRow(ycbcr[1], pictureRow / 2, info->pic_x / 2);
        const unsigned char* cr = PlaneRow(ycbcr[2], pictureRow / 2, info->pic_x / 2);
        for (int64_t column = 0; column < w; ++column)
        {
            const float y = (luma[column] - 16) / 219.0f;
            const float pb = (cb[column / 2] - 128) / 224.0f;
            const float pr = (cr[column / 2] - 128) / 224.0f;
            *out++ = ClampToByte((y + 1.402f * pr) * 255.0f);
            *out++ = ClampToByte((y - 0.34413627f * pb - 0.71413624f * pr) * 255.0f);
            *out++ = ClampToByte((y + 1.772f * pb) * 255.0f);
            if (bytesPerPixel == 4)
                *out++ = 255;
        }
    }
    return pixels;
}
} // namespace

size_t PictureBytes(int format, int64_t width, int64_t height)
{
    const bool planar = format == THEORAPLAY_VIDFMT_YV12 || format == THEORAPLAY_VIDFMT_IYUV;
    return static_cast<size_t>(width * height * (planar ? 2 : 4));
}

unsigned char* ConvertVideoFrame420ToYV12(const th_info* info, const th_ycbcr_buffer ycbcr)
{
    return ConvertVideoFrame420ToYUVPlanar(info, ycbcr, 2, 1);
}

unsigned char* ConvertVideoFrame420ToIYUV(const th_info* info, const th_ycbcr_buffer ycbcr)
{
    return ConvertVideoFrame420ToYUVPlanar(info, ycbcr, 1, 2);
}

unsigned char* ConvertVideoFrame420ToRGB(const th_info* info, const th_ycbcr_buffer ycbcr)
{
    return ConvertVideoFrame420ToRGBCommon(info, ycbcr, 3);
}

unsigned char* ConvertVideoFrame420ToRGBA(const th_info* info, const th_ycbcr_buffer ycbcr)
{
    return ConvertVideoFrame420ToRGBCommon(info, ycbcr, 4);
}
