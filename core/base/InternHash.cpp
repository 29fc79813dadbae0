#include "core/base/InternHash.h"

uint32_t GMurmurHash2(const void* bytes, uint32_t byteCount, uint32_t seed)
{
    constexpr uint32_t m = 0x5BD1E995u;
    constexpr int r = 24;
    const unsigned char* data = static_cast<const unsigned char*>(bytes);

    uint32_t h = seed ^ byteCount;
    uint32_t left = byteCount;
    while (left >= 4)
    {
        uint32_t k = static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
                     static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
        k *= m;
        k ^= k >> r;
        k *= m;
        h *= m;
        h ^= k;
        data += 4;
        left -= 4;
    }
    switch (left)
    {
        case 3: h ^= static_cast<uint32_t>(data[2]) << 16; [[fallthrough]];
        case 2: h ^= static_cast<uint32_t>(data[1]) << 8; [[fallthrough]];
        case 1:
            h ^= data[0];
            h *= m;
            break;
        default: break;
    }
    h ^= h >> 13;
    h *= m;
    h ^= h >> 15;
    return h;
}

uint32_t GInternHash(const void* bytes, uint32_t byteCount)
{
    // Long texts hash in constant time; collisions fall into the bucket's tree.
    return GMurmurHash2(bytes, byteCount < 128 ? byteCount : 128, 0x8F4AA814u);
}
