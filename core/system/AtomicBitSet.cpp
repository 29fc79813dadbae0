/*
 * Changes a bit with one atomic OR or AND on its word, so threads changing different bits of one
 * word lose no update. Reads are relaxed and order no other data. No index is checked here, so
 * Reserve has to cover a bit before it is used.
 */
#include "core/system/AtomicBitSet.h"

#include "core/memory/Memory.h"
#include "core/system/Atomic.h"

#include <cstring>

CAtomicBitSet::~CAtomicBitSet()
{
    if (m_words)
        GFree(m_words);
}

void CAtomicBitSet::Reserve(uint32_t bits)
{
    // Adds in 64 bits so that a count near the 32-bit limit cannot wrap; 65 bits give 128 / 64 = 2
    // words.
    const uint32_t words = static_cast<uint32_t>((static_cast<uint64_t>(bits) + 63) / 64);
    if (words > m_wordCapacity)
    {
        void* block = GReallocTagged(m_words, sizeof(uint64_t) * words, MEMTAG_BITSET);
        if (block)
        {
            m_words = static_cast<uint64_t*>(block);
            std::memset(m_words + m_wordCapacity, 0, sizeof(uint64_t) * (words - m_wordCapacity));
            m_wordCapacity = words;
        }
    }
    m_bitCount = bits;
}

bool CAtomicBitSet::GetIndex(uint32_t bit) const
{
    const uint64_t word = QZSys::AtomicLoadRelaxed(m_words + bit / 64);
    return (word >> (bit % 64)) & 1u;
}

uint64_t CAtomicBitSet::GetWord(uint32_t word) const { return QZSys::AtomicLoadRelaxed(m_words + word); }

void CAtomicBitSet::SetIndex(uint32_t bit)
{
    QZSys::AtomicOr64(reinterpret_cast<int64_t*>(m_words + bit / 64), static_cast<int64_t>(uint64_t(1) << (bit % 64)));
}

void CAtomicBitSet::ClearIndex(uint32_t bit)
{
    QZSys::AtomicAnd64(reinterpret_cast<int64_t*>(m_words + bit / 64),
                       ~static_cast<int64_t>(uint64_t(1) << (bit % 64)));
}
