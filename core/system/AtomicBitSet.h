#pragma once
// CAtomicBitSet: a growable bit set whose bits many threads may set and clear
// at once. Bit i lives in word i / 64 at bit i % 64. Reserve must not run
// while other threads use the set.

#include <cstdint>

class CAtomicBitSet
{
public:
    CAtomicBitSet() = default;
    ~CAtomicBitSet();
    CAtomicBitSet(const CAtomicBitSet&) = delete;
    CAtomicBitSet& operator=(const CAtomicBitSet&) = delete;

    // Grows the words to cover bits (added words zero); never shrinks. The
    // size becomes bits in every case.
    void Reserve(uint32_t bits);

    // The bit as of some moment.
    bool GetIndex(uint32_t bit) const;
    void SetIndex(uint32_t bit);
    void ClearIndex(uint32_t bit);

    // Word i (bits 64·i to 64·i + 63) as of some moment, for walking the set
    // a word at a time; i < GetWordCount().
    uint64_t GetWord(uint32_t word) const;
    uint32_t GetWordCount() const { return static_cast<uint32_t>((uint64_t(m_bitCount) + 63) / 64); }

    uint32_t GetBitCount() const { return m_bitCount; }
    uint32_t GetWordCapacity() const { return m_wordCapacity; }

private:
    uint64_t* m_words = nullptr; // bits are changed atomically
    uint32_t m_wordCapacity = 0;
    uint32_t m_bitCount = 0;
};
