#include "core/math/HalfFloat.h"

#include <cstring>

uint16_t Half4::FloatToHalf(float value)
{
    uint32_t b;
    std::memcpy(&b, &value, sizeof(b));
    const uint32_t sign = (b >> 16) & 0x8000u;
    const uint32_t a = b & 0x7FFFFFFFu;

    if (a >= 0x47FFF000u) // 131,040 or more, infinities and NaNs included
        return static_cast<uint16_t>(sign | 0x7FFFu);

    uint32_t m;
    if (a <= 0x387FFFFFu)
    {
        // Below the smallest normal half: shift the mantissa with its hidden
        // bit into a denormal; 32 places or more leave nothing.
        const uint32_t shift = 113u - (a >> 23);
        m = shift < 32u ? ((a & 0x7FFFFFu) | 0x800000u) >> shift : 0u;
    }
    else
    {
        m = a + 0xC8000000u; // exponent rebias by −112, modulo 2^32
    }
    return static_cast<uint16_t>(sign | ((m + 0x0FFFu + ((m >> 13) & 1u)) >> 13));
}

Half4& Half4::Set3(const float* v)
{
    x = FloatToHalf(v[0]);
    y = FloatToHalf(v[1]);
    z = FloatToHalf(v[2]);
    w = 0x3C00u;
    return *this;
}
