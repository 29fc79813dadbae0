#include "core/base/InternHash.h"

#include "core/base/MurmurHash.h"

uint32_t GInternHash(const void* bytes, uint32_t byteCount)
{
    // Long texts hash in constant time; collisions fall into the bucket's tree.
    return MurmurHash2(bytes, byteCount < 128 ? byteCount : 128, 0x8F4AA814u);
}
