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

float Half4::HalfToFloat(uint16_t half)
{
    const uint32_t sign = (static_cast<uint32_t>(half) & 0x8000u) << 16;
    const uint32_t exponent = (half >> 10) & 0x1Fu;
    uint32_t mantissa = half & 0x3FFu;
    uint32_t bits;
    if (exponent != 0)
    {
        bits = sign | ((exponent + 112u) << 23) | (mantissa << 13);
    }
    else if (mantissa == 0)
    {
        bits = sign;
    }
    else
    {
        // A denormal: normalise the mantissa, lowering the exponent per shift.
        uint32_t e = 113u;
        while ((mantissa & 0x400u) == 0)
        {
            mantissa <<= 1;
            --e;
        }
        bits = sign | (e << 23) | ((mantissa & 0x3FFu) << 13);
    }
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

Half4& Half4::Set3(const float* v)
{
    x = FloatToHalf(v[0]);
    y = FloatToHalf(v[1]);
    z = FloatToHalf(v[2]);
    w = 0x3C00u;
    return *this;
}
