/*
 * Checks CBitSet's storage size, its file form, its handling of damaged input, its use over
 * borrowed memory and its word-wise operations. The file form is a little-endian 32-bit bit count
 * followed by the storage words; the tests write it to a memory sink or spell it out byte by byte.
 * Two stub streams supply the failures that a memory buffer does not: a sink that runs full and a
 * source that is not valid.
 */
#include "core/base/BitSet.h"
#include "core/base/ByteStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<uint8_t> Bytes(const CBufferByteSink& sink)
{
    return std::vector<uint8_t>(sink.GetBytes().begin(), sink.GetBytes().end());
}

// A sink that accepts only a fixed number of bytes.
class CShortSink : public IByteSink
{
public:
    explicit CShortSink(uint32_t room)
        : m_room(room)
    {
    }
    bool IsValid() const override { return true; }
    uint32_t Write(const void*, uint32_t count) override
    {
        // Reports only what fits, as a full disk would: with room for 6, a request for 4 returns 4
        // and a following one for 8 returns 2.
        const uint32_t written = count < m_room ? count : m_room;
        m_room -= written;
        return written;
    }

private:
    uint32_t m_room;
};

// A source with no file behind it.
class CInvalidSource : public IByteSource
{
public:
    bool IsValid() const override { return false; }
    uint64_t GetBytesLeft() const override { return 0; }
    uint32_t Read(void*, uint32_t) override { return 0; }
};
} // namespace

TEST(BitSet, StorageIsFourBytesPerStartedWord)
{
    CBitSet bits(33);
    EXPECT_EQ(bits.GetByteSize(), 8u);
    EXPECT_FALSE(bits.GetIndex(32));
    // Reserving fewer bits lowers the bit count but keeps both words that 33 bits needed.
    bits.Reserve(10);
    EXPECT_EQ(bits.GetByteSize(), 8u);
    EXPECT_EQ(bits.GetBitCount(), 10u);
    EXPECT_EQ(CBitSet().GetByteSize(), 0u);
    // Adding 31 in 32 bits before dividing would wrap to 30 and give 0 bytes; the true size is
    // 2^27 words of 4 bytes.
    EXPECT_EQ(CBitSet::GetByteSizeFor(0xFFFFFFFFu), 0x20000000u); // no wrap at the top of the range
}

TEST(BitSet, FileFormRoundTrips)
{
    CBitSet bits(40);
    for (uint32_t bit : {0u, 7u, 31u, 32u, 39u})
        bits.SetIndex(bit);
    CBufferByteSink sink;
    ASSERT_TRUE(bits.Write(sink));
    // Bits 0 and 7 make 0x81 in the first byte of word 0 and bit 31 makes 0x80 in its last; bits
    // 32 and 39 make 0x81 in word 1.
    const std::vector<uint8_t> expected = {40, 0, 0, 0, 0x81, 0, 0, 0x80, 0x81, 0, 0, 0};
    EXPECT_EQ(Bytes(sink), expected);

    // The set still stores two words, but 10 bits need one, so the file form is 4 + 4 bytes.
    CBitSet small(33);
    small.Reserve(10);
    CBufferByteSink smallSink;
    ASSERT_TRUE(small.Write(smallSink));
    EXPECT_EQ(smallSink.GetBytes().Count(), 8u);

    CBitSet read;
    CBufferByteSource source(sink.GetBytes().Data(), sink.GetBytes().Count());
    ASSERT_TRUE(read.Read(source));
    EXPECT_EQ(read.GetBitCount(), 40u);
    for (uint32_t bit = 0; bit < 40; ++bit)
        EXPECT_EQ(read.GetIndex(bit), bits.GetIndex(bit)) << bit;
}

TEST(BitSet, DamagedFileFormIsRejected)
{
    struct SCase
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // A count of 40 calls for 8 bytes of words, and the second case has 5. The last two claim huge
    // counts with almost no data behind them.
    const SCase cases[] = {
        {"count cut short", {40, 0}},
        {"words cut short", {40, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}},
        {"count near the top of the range", {0xF0, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4}},
        {"largest count", {0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const SCase& c : cases)
    {
        // Starts with known contents, to show that a failed read leaves count, storage and bits
        // untouched.
        CBitSet bits(8);
        bits.SetIndex(3);
        CBufferByteSource source(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
        EXPECT_FALSE(bits.Read(source)) << c.what;
        EXPECT_EQ(bits.GetBitCount(), 8u) << c.what;
        EXPECT_EQ(bits.GetByteSize(), 4u) << c.what;
        EXPECT_TRUE(bits.GetIndex(3)) << c.what;
    }
    CBitSet bits;
    CInvalidSource invalid;
    EXPECT_FALSE(bits.Read(invalid));
    // 40 bits take 4 + 8 bytes, so the sink fills up partway.
    CShortSink sink(6);
    EXPECT_FALSE(CBitSet(40).Write(sink));
}

TEST(BitSet, WrappedWordsAreUsedInPlaceAndNeverGrown)
{
    uint32_t words[2] = {0, 0};
    {
        CBitSet wrapped(words, 64);
        EXPECT_FALSE(wrapped.OwnsMemory());
        wrapped.SetIndex(33);
        // Complete in itself, but 65 bits need three words and only two are wrapped, so the size
        // alone causes the refusal.
        const uint8_t larger[] = {65, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
        CBufferByteSource source(larger, sizeof(larger));
        EXPECT_FALSE(wrapped.Read(source));
        const uint8_t fitting[] = {40, 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0};
        CBufferByteSource fits(fitting, sizeof(fitting));
        EXPECT_TRUE(wrapped.Read(fits));
    }
    // Read after the wrapper is gone: the words belong to the caller. Word 1 held 2 from bit 33
    // and was overwritten by the read.
    EXPECT_EQ(words[0], 5u);
    EXPECT_EQ(words[1], 1u);
}

TEST(BitSet, FilterAndOrCombineWords)
{
    CBitSet a(64);
    CBitSet b(40);
    CBitSet c(64);
    a.SetIndex(1);
    for (uint32_t bit : {1u, 2u, 3u, 35u, 39u})
        b.SetIndex(bit);
    c.SetAll();
    c.ClearIndex(3);
    CBitSet result;
    // Keeps the bits of b that are clear in a and set in c: from 1, 2, 3, 35, 39, a removes 1 and
    // c removes 3. The result has b's 40 bits although a and c have 64.
    result.FlipToOneWithFilter(a, b, c);
    EXPECT_EQ(result.GetBitCount(), 40u);
    EXPECT_EQ(result.GetByteSize(), 8u);
    std::vector<uint32_t> set;
    for (uint32_t bit = 0; bit < 40; ++bit)
    {
        if (result.GetIndex(bit))
            set.push_back(bit);
    }
    EXPECT_EQ(set, (std::vector<uint32_t>{2, 35, 39}));

    result.BitwiseOr(a);
    EXPECT_TRUE(result.GetIndex(1));
    CBitSet copy(result);
    EXPECT_EQ(copy.GetBitCount(), 40u);
    EXPECT_TRUE(copy.GetIndex(39));
    copy.Reset();
    EXPECT_EQ(copy.GetByteSize(), 0u);
}
