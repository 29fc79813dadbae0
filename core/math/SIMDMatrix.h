#pragma once
// The SIMD forms of the maths types: SIMDVec4, four floats in one 16-byte
// register, and SIMDMatrix, a Matrix held as four such vectors, one per row
// (the same 16 floats in the same memory order).

#include <xmmintrin.h>

using SIMDVec4 = __m128;

struct alignas(16) SIMDMatrix
{
    SIMDVec4 r[4];
};
