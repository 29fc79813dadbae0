#pragma once
// CBitSet: a growable set of bits in 32-bit words (bit i is bit i % 32 of
// word i / 32), with its own little-endian file form: the 32-bit bit count n,
// then ceil(n / 32) words, word 0 first.
//
// A set may wrap a caller's words without owning them; such a set is used
// only within the words it was given and is never grown.

#include <cstdint>

class IByteSource;
class IByteSink;

class CBitSet
{
public:
    CBitSet() = default;
    // n bits, all 0.
    explicit CBitSet(uint32_t bitCount);
    // Wraps the caller's words without copying them.
    CBitSet(uint32_t* words, uint32_t bitCount);
    CBitSet(const CBitSet& other);
    CBitSet& operator=(const CBitSet& other);
    ~CBitSet();

    // Bytes of storage for n bits: 4 × ceil(n / 32).
    static uint32_t GetByteSizeFor(uint32_t bitCount);

    // Grows the storage to hold n bits (new bytes 0); the bit count becomes n.
    // A smaller n keeps the storage.
    void Reserve(uint32_t bitCount);
    // Frees owned words and returns to the empty state.
    void Reset();

    bool GetIndex(uint32_t bit) const { return (m_words[bit / 32] >> (bit % 32)) & 1u; }
    void SetIndex(uint32_t bit) { m_words[bit / 32] |= 1u << (bit % 32); }
    void ClearIndex(uint32_t bit) { m_words[bit / 32] &= ~(1u << (bit % 32)); }

    // Every allocated byte, bits beyond the count included.
    void ClearAll();
    void SetAll();

    // Bit count becomes the smaller of a's and b's; then each word is
    // (not a) and b and c: 1 exactly where a has 0 and b and c have 1.
    void FlipToOneWithFilter(const CBitSet& a, const CBitSet& b, const CBitSet& c);
    // ORs other's words into this set's words.
    void BitwiseOr(const CBitSet& other);

    // Writes the file form; false when the sink is not valid or a write is short.
    bool Write(IByteSink& writer) const;
    // Reads the file form; false when the source is not valid, the count cannot
    // be read whole, or the words it announces are not all there. A count whose
    // words the source cannot hold is rejected before anything changes.
    bool Read(IByteSource& reader);

    uint32_t GetBitCount() const { return m_bitCount; }
    uint32_t GetByteSize() const { return m_byteSize; }
    bool OwnsMemory() const { return m_ownsMemory; }
    const uint32_t* GetWords() const { return m_words; }

private:
    static uint32_t WordCount(uint32_t bitCount) { return GetByteSizeFor(bitCount) / 4; }
    // Grows owned storage to byteSize bytes, new bytes 0.
    void GrowTo(uint32_t byteSize);

    uint32_t* m_words = nullptr;
    uint32_t m_byteSize = 0; // always a multiple of 4
    bool m_ownsMemory = true;
    uint32_t m_bitCount = 0;
};
