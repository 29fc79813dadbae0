#pragma once
// DDS files: the header parser and the decoder that lays out the levels of
// every face over the file's own bytes (no pixel is copied). Accepted are
// DXT1, DXT3 and DXT5 blocks and 24-bit BGR or 32-bit BGRA pixels, with mip
// chains, cube maps and volumes (read as two-dimensional); the extended
// ("DX10") header is not.
//
// Failure: the parser answers 0 and the decoder null. The parser reports the
// header's claims; the decoder refuses a file any of whose recorded levels,
// on any face, runs past the buffer.
//
// Thread-safety: no state; any thread.

#include "engine/resource/DDSHeader.h"

#include <cstdint>

// Texture types the parser reports.
enum EDDSTextureType : unsigned
{
    DDS_TEXTURE_2D = 1,
    DDS_TEXTURE_CUBE = 2,
    DDS_TEXTURE_VOLUME = 3
};

// Bytes before the pixel data: the magic and the 124-byte header.
constexpr unsigned DDSHeaderBytes = DDS::HeaderBytes;

// At least 4 bytes, the first of them "DDS ".
bool MOJODDS_isDDS(const unsigned char* data, unsigned size);

// 1 when the header is accepted. pixelData points at byte 128; level0Size is
// the size of level 0 by the header; glPixelFormat is GL_BGR, GL_BGRA or an
// S3TC format; mipCount is the number of stored levels (1 without the mipmap
// cap, possibly 0); cubeFaceStride is the bytes from one face's level 0 to the
// next face's, counted over every stored level; textureType an
// EDDSTextureType.
int MOJODDS_getTexture(const unsigned char* data, unsigned size, const unsigned char** pixelData, uint64_t* level0Size,
                       unsigned* glPixelFormat, unsigned* width, unsigned* height, unsigned* mipCount,
                       uint64_t* cubeFaceStride, unsigned* textureType);
