/*
 * Hashes a byte range in two stages: MurmurHash2Mix folds the seed, the length and the bytes into
 * h, and MurmurHash2 applies the closing shifts and multiplication.
 */
#include "core/base/MurmurHash.h"

namespace
{
constexpr uint32_t Multiplier = 0x5BD1E995u;
constexpr int Shift = 24;
} // namespace

uint32_t MurmurHash2Mix(const void* data, uint32_t length, uint32_t seed)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    uint32_t h = seed ^ length;
    uint32_t left = length;
    for (; left >= 4; bytes += 4, left -= 4)
    {
        uint32_t k = uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
        k *= Multiplier;
        k ^= k >> Shift;
        k *= Multiplier;
        h *= Multiplier;
        h ^= k;
    }
    // One to three bytes can remain: 7 bytes make one block and leave 3. The cases fall through,
    // so the multiplication runs once for the whole tail.
    switch (left)
    {
        case 3: h ^= uint32_t(bytes[2]) << 16; [[fallthrough]];
        case 2: h ^= uint32_t(bytes[1]) << 8; [[fallthrough]];
        case 1:
            h ^= bytes[0];
            h *= Multiplier;
            break;
        default: break;
    }
    return h;
}

uint32_t MurmurHash2(const void* data, uint32_t length, uint32_t seed)
{
    uint32_t h = MurmurHash2Mix(data, length, seed);
    h ^= h >> 13;
    h *= Multiplier;
    h ^= h >> 15;
    return h;
}
