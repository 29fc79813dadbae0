/*
 * Turns a TGA file held in memory into tightly packed pixels, top row first and red before blue,
 * and wraps them in an Image. The header is parsed and checked first; then one cursor walks the
 * header, the id field, the colour map and the pixel data in file order. Plain pixels are copied
 * row by row straight to their final place, while coded or colour-mapped ones pass through a
 * decoder and are flipped afterwards if needed. Sizes are checked before the output is allocated,
 * and a failure leaves the caller's outputs unwritten.
 */
#include "engine/resource/TGAReader.h"

#include "engine/resource/Image.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace
{
constexpr unsigned long TGAHeaderBytes = 18;
// When this descriptor bit is set, the first stored row is the top one; otherwise rows are stored
// bottom up.
constexpr unsigned char TGADescriptorTopLeft = 0x20;
constexpr uint32_t TGAMaxPacketPixels = 128;

// Holds parsed values instead of being laid over the file bytes, so packing, alignment and byte
// order of the platform play no part.
struct STGAHeader
{
    unsigned idLength;
    unsigned colourMapType;
    unsigned imageType;
    unsigned colourMapLength;
    unsigned colourMapEntryBits;
    unsigned width;
    unsigned height;
    unsigned bitsPerPixel;
    unsigned descriptor;
};

// Bytes past the end read as 0, so a short buffer needs no separate test: with 16 bytes the pixel
// depth at offset 16 becomes 0 and the header is refused. With size 0 the data pointer is not
// touched.
unsigned ByteAt(const unsigned char* data, unsigned long size, unsigned long index)
{
    return index < size ? data[index] : 0;
}

// Low byte first: the bytes 0x00 0x02 give 512.
unsigned WordAt(const unsigned char* data, unsigned long size, unsigned long index)
{
    return ByteAt(data, size, index) | ByteAt(data, size, index + 1) << 8;
}

STGAHeader ReadHeader(const unsigned char* data, unsigned long size)
{
    // The values are matched to the fields by position and all have one type, so reordering
    // STGAHeader without this list would mix them up unnoticed.
    return {ByteAt(data, size, 0),  ByteAt(data, size, 1),  ByteAt(data, size, 2),
            WordAt(data, size, 5),  ByteAt(data, size, 7),  WordAt(data, size, 12),
            WordAt(data, size, 14), ByteAt(data, size, 16), ByteAt(data, size, 17)};
}

bool IsPixelDepth(unsigned bits) { return bits == 8 || bits == 16 || bits == 24 || bits == 32; }

// A read position that never passes the end of the buffer.
struct STGACursor
{
    const unsigned char* data;
    uint64_t size;
    uint64_t position;

    // Cannot wrap, because position never exceeds size. Take compares against this difference
    // instead of adding count to position, which could overflow.
    uint64_t Left() const { return size - position; }
    // The next count bytes, or null (nothing taken) when fewer are left.
    const unsigned char* Take(uint64_t count)
    {
        if (count > Left())
            return nullptr;
        const unsigned char* bytes = data + position;
        position += count;
        return bytes;
    }
};

// Decodes pixel values one by one: colour-map indices or stored pixels, in
// run-length packets that run on across rows when the image is coded.
class CTGAPixelDecoder
{
public:
    CTGAPixelDecoder(STGACursor& cursor, const STGAHeader& header, const unsigned char* colourMap, unsigned components)
        : m_cursor(cursor)
        , m_colourMap(colourMap)
        , m_colourMapLength(header.colourMapLength)
        , m_components(components)
        , m_coded(header.imageType >= 8)
    {
    }

    // Plain data never opens a packet, so m_repeat stays false and each pixel reads its own value.
    // In coded data the byte 0x82 opens a run of three: its value is read once and copied three
    // times. A packet reaching beyond pixelCount is cut off where the loop ends.
    bool Decode(unsigned char* out, uint64_t pixelCount)
    {
        for (uint64_t pixel = 0; pixel < pixelCount; ++pixel)
        {
            // Must come before the m_repeat test, since opening a packet decides whether this
            // pixel needs a new value.
            if (m_coded && m_packetLeft == 0 && !OpenPacket())
                return false;
            if (!m_repeat && !ReadValue())
                return false;
            std::memcpy(out + pixel * m_components, m_value, m_components);
            if (m_coded)
                --m_packetLeft;
        }
        return true;
    }

private:
    bool OpenPacket()
    {
        const unsigned char* packet = m_cursor.Take(1);
        if (!packet)
            return false;
        // The low seven bits hold the count less one, so 0x05 means six separate values and 0x85
        // one value used six times.
        m_packetLeft = (*packet & 0x7F) + 1u;
        // Without this reset, a packet of separate values following a run would go on repeating
        // the old value. It is set again only once the run's value has been read.
        m_repeat = false;
        if (*packet & 0x80)
        {
            if (!ReadValue())
                return false;
            m_repeat = true;
        }
        return true;
    }

    bool ReadValue()
    {
        if (!m_colourMap)
        {
            const unsigned char* bytes = m_cursor.Take(m_components);
            if (!bytes)
                return false;
            std::memcpy(m_value, bytes, m_components);
            return true;
        }
        const unsigned char* index = m_cursor.Take(1);
        if (!index)
            return false;
        // An index beyond the map falls back to entry 0, which exists because TGAGetTexture
        // refuses an empty map. With 16 entries, index 20 uses entry 0.
        const unsigned entry = *index < m_colourMapLength ? *index : 0;
        std::memcpy(m_value, m_colourMap + entry * m_components, m_components);
        return true;
    }

    // A reference, so the bytes consumed here also advance the caller's cursor.
    STGACursor& m_cursor;
    const unsigned char* m_colourMap; // null without a colour map
    unsigned m_colourMapLength;
    unsigned m_components;
    bool m_coded;
    uint32_t m_packetLeft = 0;
    bool m_repeat = false;
    // Four bytes suffice because TGAGetTexture admits one to four components.
    unsigned char m_value[4] = {};
};

// The fewest bytes that can hold pixelCount pixels of pixelBytes each: one
// per pixel plain, or one packet of 128 repeated pixels after another.
uint64_t MinimumPixelBytes(uint64_t pixelCount, unsigned pixelBytes, bool coded)
{
    // For 300 pixels of 3 bytes, plain data needs 900 bytes; coded data needs at least 3 packets
    // of 4 bytes, so 12. This is only a lower bound, and the decoder still checks each read.
    if (!coded)
        return pixelCount * pixelBytes;
    return (pixelCount + TGAMaxPacketPixels - 1) / TGAMaxPacketPixels * (1 + pixelBytes);
}

void FlipRows(unsigned char* pixels, uint64_t rowBytes, unsigned height)
{
    // Stops at half the height, so the middle row of an odd count stays put: with 5 rows, 0 swaps
    // with 4 and 1 with 3.
    for (unsigned row = 0; row < height / 2; ++row)
    {
        unsigned char* top = pixels + row * rowBytes;
        unsigned char* bottom = pixels + (height - 1 - row) * rowBytes;
        for (uint64_t i = 0; i < rowBytes; ++i)
            std::swap(top[i], bottom[i]);
    }
}

// TGA stores blue first. Needs at least three components, as byte 2 of each pixel is touched; a
// fourth, alpha, stays in place.
void SwapRedAndBlue(unsigned char* pixels, uint64_t pixelCount, unsigned components)
{
    for (uint64_t pixel = 0; pixel < pixelCount; ++pixel)
        std::swap(pixels[pixel * components], pixels[pixel * components + 2]);
}

// Stored rows go to their output rows; every row must be in the buffer.
bool CopyRows(STGACursor& cursor, const STGAHeader& header, unsigned char* out, uint64_t rowBytes)
{
    const bool topLeft = header.descriptor & TGADescriptorTopLeft;
    for (unsigned row = 0; row < header.height; ++row)
    {
        const unsigned char* stored = cursor.Take(rowBytes);
        if (!stored)
            return false;
        // With 4 rows stored bottom up, stored row 0 lands in output row 3, so no flip is needed
        // afterwards.
        const unsigned target = topLeft ? row : header.height - 1 - row;
        std::memcpy(out + target * rowBytes, stored, rowBytes);
    }
    return true;
}
} // namespace

// Judges by plausible header values, as the format has no signature at its start. The pixel data
// is not looked at, so TGAGetTexture can still fail after a true result.
bool TGAIsTGA(const void* data, unsigned long size)
{
    const STGAHeader header = ReadHeader(static_cast<const unsigned char*>(data), size);
    const unsigned type = header.imageType;
    return header.colourMapType <= 1 &&
           (type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11) && header.width != 0 &&
           header.height != 0 && IsPixelDepth(header.bitsPerPixel);
}

bool TGAGetTexture(const void* data, unsigned long size, void** pixels, unsigned long* byteCount,
                   unsigned* glPixelFormat, unsigned* width, unsigned* height)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    const STGAHeader header = ReadHeader(bytes, size);
    // Coded types are the plain ones plus 8, so 10 becomes 2. Type 8 becomes 0 and is refused.
    const unsigned baseType = header.imageType >= 8 ? header.imageType - 8 : header.imageType;
    if (baseType < 1 || baseType > 3 || header.width == 0 || header.height == 0 || !IsPixelDepth(header.bitsPerPixel))
        return false;

    const bool colourMapped = header.colourMapType == 1;
    const bool coded = header.imageType >= 8;
    // The output holds looked-up colours, so a colour map's entry size counts, not the index size:
    // 8-bit indices into 24-bit entries give 3 components.
    const unsigned components = (colourMapped ? header.colourMapEntryBits : header.bitsPerPixel) / 8;
    static constexpr unsigned glFormats[] = {ImageGL::RED, ImageGL::RG, ImageGL::RGB, ImageGL::RGBA};
    if (components < 1 || components > 4 || (colourMapped && header.colourMapLength == 0))
        return false;

    STGACursor cursor = {bytes, size, 0};
    if (!cursor.Take(TGAHeaderBytes) || !cursor.Take(header.idLength))
        return false;
    const unsigned char* colourMap = nullptr;
    if (colourMapped && !(colourMap = cursor.Take(uint64_t(header.colourMapLength) * components)))
        return false;

    // Computed in 64 bits: 65535 x 65535 pixels of 4 bytes come to 17179344900, which 32 bits
    // cannot hold.
    const uint64_t pixelCount = uint64_t(header.width) * header.height;
    const uint64_t rowBytes = uint64_t(header.width) * components;
    const uint64_t total = pixelCount * components;
    const unsigned pixelBytes = colourMapped ? 1 : components;
    // Both tests precede the allocation, so a tiny file that claims huge dimensions is refused
    // before any memory is taken.
    if (total > ImageMaxPixelBytes || MinimumPixelBytes(pixelCount, pixelBytes, coded) > cursor.Left())
        return false;
    // On success the block passes to the caller; it comes from malloc, so it must be released with
    // free.
    auto* out = static_cast<unsigned char*>(std::malloc(total));
    if (!out)
        return false;

    bool decoded;
    if (!colourMapped && !coded)
        decoded = CopyRows(cursor, header, out, rowBytes);
    else
    {
        // Packets may run across row ends, so pixels are decoded in stored order and the rows are
        // turned round only when complete.
        decoded = CTGAPixelDecoder(cursor, header, colourMap, components).Decode(out, pixelCount);
        if (decoded && !(header.descriptor & TGADescriptorTopLeft))
            FlipRows(out, rowBytes, header.height);
    }
    if (!decoded)
    {
        std::free(out);
        return false;
    }
    if (components >= 3)
        SwapRedAndBlue(out, pixelCount, components);

    *pixels = out;
    *byteCount = total;
    *glPixelFormat = glFormats[components - 1];
    *width = header.width;
    *height = header.height;
    return true;
}

Image* ImageLoadFromMemoryTGA(const void* data, unsigned size)
{
    void* pixels = nullptr;
    unsigned long byteCount = 0;
    unsigned glFormat = 0, width = 0, height = 0;
    if (!TGAGetTexture(data, size, &pixels, &byteCount, &glFormat, &width, &height))
        return nullptr;
    // Allocated only after decoding succeeded, so the failure path has no Image to give back.
    Image* image = ImageAllocate(1, 1);
    image->format = ImageFormatFromGL(glFormat);
    image->type = IMAGE_TYPE_2D;
    image->pixels = pixels;
    // The level points into the same block as image->pixels, so the two share one lifetime.
    image->levels[0] = {static_cast<const unsigned char*>(pixels), static_cast<uint32_t>(byteCount), width, height};
    return image;
}
