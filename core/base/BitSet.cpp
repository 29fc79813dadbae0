/*
 * Keeps a set of bits in 32-bit words, combines sets a word at a time and streams them in a fixed
 * little-endian layout. Reserve, assignment and Read get their room from GrowTo, which leaves
 * m_bitCount for them to set. m_byteSize is capacity and may exceed what the count needs. A set
 * either owns its block or wraps a caller's array; m_ownsMemory decides whether the block may be
 * reallocated or freed.
 */
#include "core/base/BitSet.h"

#include "core/base/ByteStream.h"
#include "core/memory/Memory.h"

#include <bit>
#include <cstring>

namespace
{
uint32_t FromLittleEndian(uint32_t word)
{
    if constexpr (std::endian::native == std::endian::little)
        return word;
    else
        return __builtin_bswap32(word);
}
} // namespace

CBitSet::CBitSet(uint32_t bitCount) { Reserve(bitCount); }

CBitSet::CBitSet(uint32_t* words, uint32_t bitCount)
    : m_words(words)
    , m_byteSize(GetByteSizeFor(bitCount))
    , m_ownsMemory(false)
    , m_bitCount(bitCount)
{
}

CBitSet::CBitSet(const CBitSet& other) { *this = other; }

CBitSet& CBitSet::operator=(const CBitSet& other)
{
    if (this == &other)
        return *this;
    const uint32_t bytes = GetByteSizeFor(other.m_bitCount);
    GrowTo(bytes);
    m_bitCount = other.m_bitCount;
    if (bytes)
        std::memcpy(m_words, other.m_words, bytes);
    return *this;
}

CBitSet::~CBitSet()
{
    if (m_ownsMemory && m_words)
        GFree(m_words);
}

// Rounds up to whole words: 33 bits give 64 / 32 = 2 words, so 8 bytes; 0 bits give 0.
uint32_t CBitSet::GetByteSizeFor(uint32_t bitCount)
{
    // Computed wide: the count plus 31 would wrap near the top of the range.
    return static_cast<uint32_t>((static_cast<uint64_t>(bitCount) + 31) / 32 * 4);
}

void CBitSet::GrowTo(uint32_t byteSize)
{
    // A wrapped caller's array is never reallocated.
    if (byteSize <= m_byteSize || !m_ownsMemory)
        return;
    void* block = GReallocTagged(m_words, byteSize, MEMTAG_BITSET);
    // On failure the members keep their old values, so a caller can tell by m_byteSize still being
    // too small, as Read does.
    if (!block)
        return;
    m_words = static_cast<uint32_t*>(block);
    // Clears just the added tail: growing from 4 to 12 bytes zeroes bytes 4 to 11 and keeps the
    // bits already there.
    std::memset(reinterpret_cast<uint8_t*>(m_words) + m_byteSize, 0, byteSize - m_byteSize);
    m_byteSize = byteSize;
}

void CBitSet::Reserve(uint32_t bitCount)
{
    GrowTo(GetByteSizeFor(bitCount));
    // A lower count keeps the block and its old bits; raising it again within m_byteSize does not
    // clear them.
    m_bitCount = bitCount;
}

void CBitSet::Reset()
{
    if (m_ownsMemory && m_words)
        GFree(m_words);
    m_words = nullptr;
    m_byteSize = 0;
    // A wrapped array is let go without being freed, and the set can then grow a block of its own.
    m_ownsMemory = true;
    m_bitCount = 0;
}

void CBitSet::ClearAll()
{
    if (m_byteSize)
        std::memset(m_words, 0x00, m_byteSize);
}

void CBitSet::SetAll()
{
    // Fills the whole capacity, so bits past m_bitCount become 1 too.
    if (m_byteSize)
        std::memset(m_words, 0xFF, m_byteSize);
}

void CBitSet::FlipToOneWithFilter(const CBitSet& a, const CBitSet& b, const CBitSet& c)
{
    Reserve(a.m_bitCount < b.m_bitCount ? a.m_bitCount : b.m_bitCount);
    const uint32_t words = WordCount(m_bitCount);
    // With a = 0011, b = 0110 and c = 1110 the result is 0100.
    for (uint32_t i = 0; i < words; ++i)
        m_words[i] = ~a.m_words[i] & b.m_words[i] & c.m_words[i];
}

void CBitSet::BitwiseOr(const CBitSet& other)
{
    const uint32_t words = WordCount(m_bitCount);
    for (uint32_t i = 0; i < words; ++i)
        m_words[i] |= other.m_words[i];
}

bool CBitSet::Write(IByteSink& writer) const
{
    if (!writer.IsValid())
        return false;
    // Shifts make the byte order independent of the host: a count of 300 is written as 2C 01 00
    // 00.
    const uint8_t count[4] = {uint8_t(m_bitCount), uint8_t(m_bitCount >> 8), uint8_t(m_bitCount >> 16),
                              uint8_t(m_bitCount >> 24)};
    if (writer.Write(count, 4) != 4)
        return false;
    const uint32_t words = WordCount(m_bitCount);
    for (uint32_t i = 0; i < words; ++i)
    {
        const uint32_t word = m_words[i];
        const uint8_t bytes[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
        if (writer.Write(bytes, 4) != 4)
            return false;
    }
    return true;
}

bool CBitSet::Read(IByteSource& reader)
{
    if (!reader.IsValid())
        return false;
    uint8_t count[4];
    if (reader.Read(count, 4) != 4)
        return false;
    const uint32_t bitCount =
        uint32_t(count[0]) | uint32_t(count[1]) << 8 | uint32_t(count[2]) << 16 | uint32_t(count[3]) << 24;
    const uint32_t bytes = GetByteSizeFor(bitCount);
    // A damaged count must not size the storage: the source has to hold the
    // words it announces, and a wrapped array cannot grow.
    if (bytes > reader.GetBytesLeft() || (!m_ownsMemory && bytes > m_byteSize))
        return false;
    GrowTo(bytes);
    if (bytes > m_byteSize)
        return false; // out of memory
    // The set changes from here on: a short read returns false with the new count already in
    // place.
    m_bitCount = bitCount;
    const uint32_t copied = reader.Read(m_words, bytes);
    for (uint32_t i = 0; i < copied / 4; ++i)
        m_words[i] = FromLittleEndian(m_words[i]);
    return copied == bytes;
}
