/*
 * Computes MD5 digests, in pieces or in one call. MD5Init sets the start state, MD5Update gathers
 * input into 64-byte blocks and compresses each full one, and MD5Final pads the rest and writes
 * out the digest. The context carries the state, the bit count and the unfinished block between
 * calls, so the three must run in that order. CMD5Hash and GCalculateMd5 wrap the whole sequence
 * for data already in memory.
 */
#include "core/files/MD5.h"

#include <cstdio>
#include <cstring>

namespace
{

// Per-round shift amounts and the sine-derived constants of RFC 1321.
constexpr uint32_t kShift[64] = {7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 5,  9,  14, 20, 5,  9,
                                 14, 20, 5,  9,  14, 20, 5,  9,  14, 20, 4,  11, 16, 23, 4,  11, 16, 23, 4,  11, 16, 23,
                                 4,  11, 16, 23, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21};

constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// n must lie within 1 to 31, since shifting a 32-bit value by 32 is undefined; the table holds 4
// to 23.
inline uint32_t RotateLeft(uint32_t x, uint32_t n) { return (x << n) | (x >> (32 - n)); }

// Compresses one 64-byte block into the state.
void Transform(uint32_t state[4], const uint8_t block[64])
{
    uint32_t words[16];
    // Assembled byte by byte, so the result depends on neither the host's byte order nor the
    // block's alignment. The casts come before the shifts to keep the top byte out of a signed
    // int.
    for (int i = 0; i < 16; ++i)
        words[i] = uint32_t(block[i * 4]) | uint32_t(block[i * 4 + 1]) << 8 | uint32_t(block[i * 4 + 2]) << 16 |
                   uint32_t(block[i * 4 + 3]) << 24;

    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    // Four rounds of 16 steps, each with its own mixing function and its own order of the words.
    // The mask with 15 wraps the index: step 17 takes (5 * 17 + 1) & 15 = 6.
    for (int i = 0; i < 64; ++i)
    {
        uint32_t f;
        int g;
        if (i < 16)
        {
            f = (b & c) | (~b & d);
            g = i;
        }
        else if (i < 32)
        {
            f = (d & b) | (~d & c);
            g = (5 * i + 1) & 15;
        }
        else if (i < 48)
        {
            f = b ^ c ^ d;
            g = (3 * i + 5) & 15;
        }
        else
        {
            f = c ^ (b | ~d);
            g = (7 * i) & 15;
        }
        const uint32_t next = b + RotateLeft(a + f + kSine[i] + words[g], kShift[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    // The block's result is added to the old state, not stored over it, which chains each block to
    // those before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

// Lowest byte first: 0x67452301 is stored as 01 23 45 67.
void StoreLittleEndian(uint8_t* out, const uint32_t* words, int count)
{
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < 4; ++k)
            out[i * 4 + k] = uint8_t(words[i] >> (8 * k));
}

} // namespace

void MD5Init(MD5_CTX* context)
{
    context->bitCount[0] = context->bitCount[1] = 0;
    context->state[0] = 0x67452301;
    context->state[1] = 0xefcdab89;
    context->state[2] = 0x98badcfe;
    context->state[3] = 0x10325476;
}

void MD5Update(MD5_CTX* context, const uint8_t* data, uint32_t length)
{
    // The bit count also tells how many bytes wait in the input block, so no separate fill level
    // is kept.
    uint32_t used = (context->bitCount[0] >> 3) & 63;

    const uint32_t bits = length << 3;
    context->bitCount[0] += bits;
    // A sum smaller than what was added has wrapped, which carries into the high word. The shift
    // by 3 loses the top three bits of length; length >> 29 brings them back.
    if (context->bitCount[0] < bits)
        ++context->bitCount[1];
    context->bitCount[1] += length >> 29;

    while (length > 0)
    {
        // Fills the block at most to its end. With 60 bytes waiting and 10 new ones, 4 complete
        // the block and 6 start the next.
        const uint32_t take = 64 - used < length ? 64 - used : length;
        std::memcpy(context->input + used, data, take);
        used += take;
        data += take;
        length -= take;
        if (used == 64)
        {
            Transform(context->state, context->input);
            used = 0;
        }
    }
}

void MD5Final(MD5_CTX* context)
{
    uint8_t bitCount[8];
    // Saved before padding, because MD5Update counts the padding bytes as well.
    StoreLittleEndian(bitCount, context->bitCount, 2);

    // One 0x80 byte, then zeros up to 56 modulo 64, then the bit count.
    static const uint8_t padding[64] = {0x80};
    const uint32_t used = (context->bitCount[0] >> 3) & 63;
    // Adds 1 to 64 bytes, so the 0x80 byte is always included: 3 used bytes take 53, while 60 take
    // another 60 and spill into a further block.
    MD5Update(context, padding, used < 56 ? 56 - used : 120 - used);
    // These 8 bytes complete the block, so the last compression has run before the state is read.
    MD5Update(context, bitCount, 8);

    StoreLittleEndian(context->digest, context->state, 4);
}

void CMD5Hash::Calculate(const void* data, uint32_t length)
{
    MD5_CTX context;
    MD5Init(&context);
    // With length 0 the data is never read; the digest then comes from the padding and count
    // alone.
    MD5Update(&context, static_cast<const uint8_t*>(data), length);
    MD5Final(&context);
    std::memcpy(m_bytes, context.digest, sizeof(m_bytes));
}

char* GCalculateMd5(const void* data, uint32_t length, char* output)
{
    CMD5Hash hash;
    hash.Calculate(data, length);
    // Each step writes two digits and a terminator, which the next step overwrites. The last
    // terminator lands at index 32, so output needs room for 33 characters.
    for (int i = 0; i < 16; ++i)
        std::snprintf(output + i * 2, 3, "%02x", hash.m_bytes[i]);
    return output;
}
