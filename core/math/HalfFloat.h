#pragma once
// Half4: four half-precision values packed for mesh and foliage vertex data.
//
// The packing works on the float's bit pattern alone and rounds to nearest,
// ties to even. It has no infinity or NaN: exponent 31 is an ordinary exponent,
// so magnitudes from 65,520 up to 131,040 give the patterns 0x7C00 to 0x7FFE,
// and anything larger (infinities and NaNs too) saturates to 0x7FFF with the
// sign kept. Vertex shaders read the words back with this meaning.

#include <cstdint>

struct Half4
{
    uint16_t x, y, z, w;

    // Packs v[0], v[1], v[2] into x, y, z and sets w to 0x3C00 (1.0).
    Half4& Set3(const float* v);

    // The packing of one value.
    static uint16_t FloatToHalf(float value);
    // The value of one packed word, read with the same meaning (exponent 31
    // ordinary, no infinity or NaN); exact for every word.
    static float HalfToFloat(uint16_t half);
};

static_assert(sizeof(Half4) == 8, "a Half4 is four packed 16-bit words");
