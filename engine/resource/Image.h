#pragma once
// Image: a texture file decoded from memory into one pixel format and, per
// face, a chain of mip levels (level 0 the largest). DDS, PNG, TGA and JPEG
// are told apart by their first bytes; each decoder can also be called alone.
// DDS levels point into the caller's file buffer, which must outlive the
// image; the other formats decode into one block of pixels that the image
// owns. ImageUnload releases an image of any kind.
//
// Image files are outside input: a file whose levels, rows or packets do not
// fit its buffer, or whose decoded pixels would pass ImageMaxPixelBytes, is
// refused. Failure is a null image; only the JPEG decoder logs.
//
// Thread-safety: the functions keep no state; any thread may decode at once.

#include <cstdint>

// Pixel formats of decoded images; every channel is 8 bits, or S3TC blocks.
enum class EImagePixelFormat : uint32_t
{
    R8 = 0,
    RG8 = 1,
    RGB8 = 2,  // red first
    BGR8 = 3,  // blue first
    RGBA8 = 4, // red first
    BGRA8 = 5, // blue first
    DXT1 = 6,  // 8 bytes per 4x4 block, no alpha; no decoder makes it
    DXT1A = 7, // 8 bytes per 4x4 block, one-bit alpha
    DXT3 = 8,  // 16 bytes per 4x4 block
    DXT5 = 9   // 16 bytes per 4x4 block
};

enum EImageType : uint32_t
{
    IMAGE_TYPE_2D = 0,
    IMAGE_TYPE_VOLUME = 1,
    IMAGE_TYPE_CUBE = 2
};

// One mip level of one face.
struct ImageLevel
{
    const unsigned char* data;
    uint32_t size; // bytes
    uint32_t width;
    uint32_t height;
};

struct Image
{
    // levelCount records per face, faces one after another.
    ImageLevel* levels;
    uint32_t levelCount;
    EImagePixelFormat format;
    uint32_t type; // EImageType
    // The decoded pixels that the levels point into (C allocator); null for
    // DDS, whose levels point into the caller's buffer.
    void* pixels;
    // Cube maps: the index in levels of each face's level 0, faces in the
    // order +X, -X, +Y, -Y, +Z, -Z; null otherwise.
    uint32_t* faceFirstLevel;
};

// The most bytes of decoded pixels an image may take (256 MiB); larger
// images are refused before anything is allocated for them.
constexpr uint64_t ImageMaxPixelBytes = 0x10000000;

// OpenGL enumerants that the decoders report; decoding itself does not use
// OpenGL.
namespace ImageGL
{
constexpr unsigned TEXTURE_2D = 0x0DE1;
constexpr unsigned TEXTURE_CUBE_MAP = 0x8513;
constexpr unsigned RED = 0x1903;
constexpr unsigned RG = 0x8227;
constexpr unsigned RGB = 0x1907;
constexpr unsigned BGR = 0x80E0;
constexpr unsigned RGBA = 0x1908;
constexpr unsigned BGRA = 0x80E1;
constexpr unsigned R8 = 0x8229;
constexpr unsigned RG8 = 0x822B;
constexpr unsigned RGB8 = 0x8051;
constexpr unsigned RGBA8 = 0x8058;
constexpr unsigned COMPRESSED_RGB_S3TC_DXT1 = 0x83F0;
constexpr unsigned COMPRESSED_RGBA_S3TC_DXT1 = 0x83F1;
constexpr unsigned COMPRESSED_RGBA_S3TC_DXT3 = 0x83F2;
constexpr unsigned COMPRESSED_RGBA_S3TC_DXT5 = 0x83F3;
} // namespace ImageGL

// Detects the format (DDS, then PNG, then TGA, then JPEG) and decodes it; a
// file that matches a format but fails its decoder gives null without trying
// the others.
Image* ImageLoadFromMemory(const void* data, unsigned size);
Image* ImageLoadFromMemoryDDS(const void* data, unsigned size);
Image* ImageLoadFromMemoryPNG(const void* data, unsigned size);
Image* ImageLoadFromMemoryTGA(const void* data, unsigned size);
Image* ImageLoadFromMemoryJPEG(const void* data, unsigned size);

// GL_TEXTURE_2D, GL_TEXTURE_CUBE_MAP, or 0 for a volume.
unsigned ImageGLGetTarget(const Image* image);
// The OpenGL pixel format, and the internal format when internalFormat is
// not null; 0 for both for an unknown format.
unsigned ImageGLGetFormat(const Image* image, unsigned* internalFormat);
bool ImageIsCompressed(const Image* image);
// Releases the levels, the face table, the pixels and the record; null is
// ignored.
void ImageUnload(Image* image);
// The pixel format of an OpenGL pixel format reported by the TGA reader or
// the DDS parser; R8 for any other value.
EImagePixelFormat ImageFormatFromGL(unsigned glPixelFormat);

// Fresh zeroed record with levelCount x faceCount zeroed levels (global
// operator new), for the decoders.
Image* ImageAllocate(uint32_t levelCount, uint32_t faceCount);

// The first eight bytes are the PNG signature.
bool PNGIsPNG(const void* data);
// TurboJPEG reads a JPEG header from the bytes.
bool JPEGIsJPEG(const void* data, unsigned size);
