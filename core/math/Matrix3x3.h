#pragma once
// Matrix3x3: a 3x3 matrix of 32-bit floats, element (r, c) at index 3·r + c;
// like Matrix's upper 3x3, its rows are the rotated axes for row vectors.

struct Matrix3x3
{
    float m[9];

    float& operator()(int r, int c) { return m[3 * r + c]; }
    float operator()(int r, int c) const { return m[3 * r + c]; }
};
