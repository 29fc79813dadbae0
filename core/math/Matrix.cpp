/*
 * Inverts a 4x4 matrix by computing twelve 2x2 determinants once, combining them into the adjugate
 * and scaling that by the reciprocal of the determinant; results collect in a local array, so out
 * is written only after the last read of m.
 */
#include "core/math/Matrix.h"

namespace Math
{
void MatInverseFull(Matrix* out, const Matrix& m)
{
    const float* a = m.m;
    // 2x2 sub-determinants of rows 0-1 (s) and rows 2-3 (c).
    const float s0 = a[0] * a[5] - a[4] * a[1];
    const float s1 = a[0] * a[6] - a[4] * a[2];
    const float s2 = a[0] * a[7] - a[4] * a[3];
    const float s3 = a[1] * a[6] - a[5] * a[2];
    const float s4 = a[1] * a[7] - a[5] * a[3];
    const float s5 = a[2] * a[7] - a[6] * a[3];
    // Equal digits mean equal columns: s0 and c0 take columns 0 and 1, s5 and c5 columns 2 and 3.
    const float c5 = a[10] * a[15] - a[14] * a[11];
    const float c4 = a[9] * a[15] - a[13] * a[11];
    const float c3 = a[9] * a[14] - a[13] * a[10];
    const float c2 = a[8] * a[15] - a[12] * a[11];
    const float c1 = a[8] * a[14] - a[12] * a[10];
    const float c0 = a[8] * a[13] - a[12] * a[9];

    // Adjugate (transposed cofactors), four results per row.
    float adj[16];
    adj[0] = a[5] * c5 - a[6] * c4 + a[7] * c3;
    adj[1] = -a[1] * c5 + a[2] * c4 - a[3] * c3;
    adj[2] = a[13] * s5 - a[14] * s4 + a[15] * s3;
    adj[3] = -a[9] * s5 + a[10] * s4 - a[11] * s3;
    adj[4] = -a[4] * c5 + a[6] * c2 - a[7] * c1;
    adj[5] = a[0] * c5 - a[2] * c2 + a[3] * c1;
    adj[6] = -a[12] * s5 + a[14] * s2 - a[15] * s1;
    adj[7] = a[8] * s5 - a[10] * s2 + a[11] * s1;
    adj[8] = a[4] * c4 - a[5] * c2 + a[7] * c0;
    adj[9] = -a[0] * c4 + a[1] * c2 - a[3] * c0;
    adj[10] = a[12] * s4 - a[13] * s2 + a[15] * s0;
    adj[11] = -a[8] * s4 + a[9] * s2 - a[11] * s0;
    adj[12] = -a[4] * c3 + a[5] * c1 - a[6] * c0;
    adj[13] = a[0] * c3 - a[1] * c1 + a[2] * c0;
    adj[14] = -a[12] * s3 + a[13] * s1 - a[14] * s0;
    adj[15] = a[8] * s3 - a[9] * s1 + a[10] * s0;

    // Cofactor expansion along row 0.
    const float det = a[0] * adj[0] + a[1] * adj[4] + a[2] * adj[8] + a[3] * adj[12];
    // Only an exact zero stops here, and the caller gets no separate signal that m had no inverse.
    if (det == 0.0f)
    {
        *out = Matrix::Identity();
        return;
    }
    // For a scale by 2 on x, y and z, det is 8 and adj[0] is 4, so element 0 becomes 0.5.
    const float invDet = 1.0f / det;
    for (int i = 0; i < 16; ++i)
        out->m[i] = adj[i] * invDet;
}
} // namespace Math
