/*
 * Does the arithmetic of the kit's vectors, quaternions, matrices, transforms and boxes. Vectors
 * are columns: a product a times b applies b first, then a, and the larger types reach down to the
 * vector rotations to get their results. Products, inverses and transposes are built in a local
 * and copied at the end, so an argument may be the object being written. Arrays of 16 values hold
 * four columns one after another, with the translation at 12 to 14. Quaternions are expected at
 * unit length, and rotation matrices orthonormal.
 */
#include "platform/havok/KitMath.h"

#include <cmath>

namespace
{
hkReal KitMathAbs(hkReal value) { return value < 0.0f ? -value : value; }

// Compares the first count elements, a difference of exactly epsilon still passing. The negated
// test makes a NaN difference count as unequal.
bool KitMathNear(const hkVector4f& a, const hkVector4f& b, int count, hkReal epsilon)
{
    for (int i = 0; i < count; ++i)
        if (!(KitMathAbs(a.m_quad[i] - b.m_quad[i]) <= epsilon))
            return false;
    return true;
}

// The vector part of q applied to v: v + 2w (u x v) + 2 u x (u x v).
void KitMathRotate(const hkVector4f& u, hkReal w, const hkVector4f& v, hkVector4f& out)
{
    // For a quarter turn about z, u is (0, 0, 0.7071) and w 0.7071. With v = (1, 0, 0), uv is (0,
    // 0.7071, 0) and uuv is (-0.5, 0, 0), so the result is v + (0, 1, 0) + (-1, 0, 0) = (0, 1, 0).
    // The formula holds for a unit quaternion only.
    hkVector4f uv;
    uv.setCross(u, v);
    hkVector4f uuv;
    uuv.setCross(u, uv);
    hkVector4f result = v;
    result.addMul(uv, 2.0f * w);
    result.addMul(uuv, 2.0f);
    // The result began as a copy of v, so v's w would otherwise come through.
    result.m_quad[3] = 0.0f;
    // Written last, because out may be the same vector as v.
    out = result;
}
} // namespace

// --- hkVector4f ---

hkReal hkVector4f::length3() const { return std::sqrt(lengthSquared3()); }

hkReal hkVector4f::distanceTo3(const hkVector4f& b) const
{
    hkVector4f d;
    d.setSub(*this, b);
    return d.length3();
}

// Scales x, y and z only; w keeps its value. On failure the vector is left as it was.
hkResult hkVector4f::normalize3()
{
    const hkReal length = length3();
    // Written as a negation so that a NaN length fails along with a zero one.
    if (!(length > 0.0f))
        return HK_FAILURE;
    const hkReal inverse = 1.0f / length;
    m_quad[0] *= inverse;
    m_quad[1] *= inverse;
    m_quad[2] *= inverse;
    return HK_SUCCESS;
}

bool hkVector4f::equals3(const hkVector4f& b, hkReal epsilon) const { return KitMathNear(*this, b, 3, epsilon); }

bool hkVector4f::equals4(const hkVector4f& b, hkReal epsilon) const { return KitMathNear(*this, b, 4, epsilon); }

// w is not looked at, as it may carry something other than a coordinate.
bool hkVector4f::isOk3() const
{
    return std::isfinite(m_quad[0]) && std::isfinite(m_quad[1]) && std::isfinite(m_quad[2]);
}

// The matrix times v: each column is where one axis goes, weighted by v's element along that axis.
void hkVector4f::setRotatedDir(const hkMatrix3f& rotation, const hkVector4f& v)
{
    hkVector4f result;
    result.setMul(rotation.m_col0, v.m_quad[0]);
    result.addMul(rotation.m_col1, v.m_quad[1]);
    result.addMul(rotation.m_col2, v.m_quad[2]);
    result.m_quad[3] = 0.0f;
    *this = result;
}

// Dotting with the columns multiplies by the transpose, which is the inverse only while the matrix
// is orthonormal.
void hkVector4f::setRotatedInverseDir(const hkMatrix3f& rotation, const hkVector4f& v)
{
    set(rotation.m_col0.dot3(v), rotation.m_col1.dot3(v), rotation.m_col2.dot3(v), 0.0f);
}

void hkVector4f::setRotatedDir(const hkQuaternionf& rotation, const hkVector4f& v)
{
    KitMathRotate(rotation.getImag(), rotation.getReal(), v, *this);
}

void hkVector4f::setRotatedInverseDir(const hkQuaternionf& rotation, const hkVector4f& v)
{
    hkVector4f imag = rotation.getImag();
    // Negating the vector part gives the conjugate, which turns the opposite way by the same
    // angle.
    imag.setNeg(imag);
    KitMathRotate(imag, rotation.getReal(), v, *this);
}

void hkVector4f::setTransformedPos(const hkTransformf& transform, const hkVector4f& point)
{
    hkVector4f result;
    result.setRotatedDir(transform.m_rotation, point);
    result.add(transform.m_translation);
    // The translation's w was added along with the rest; positions leave here with w = 0.
    result.m_quad[3] = 0.0f;
    *this = result;
}

// Undoes setTransformedPos in reverse order: the translation comes off first, then the rotation is
// turned back.
void hkVector4f::setTransformedInversePos(const hkTransformf& transform, const hkVector4f& point)
{
    hkVector4f local;
    local.setSub(point, transform.m_translation);
    setRotatedInverseDir(transform.m_rotation, local);
}

// The order is scale, rotate, translate. With scale 2, a quarter turn about z and translation (10,
// 0, 0), the point (1, 0, 0) becomes (2, 0, 0), then (0, 2, 0), then (10, 2, 0).
void hkVector4f::setTransformedPos(const hkQsTransformf& transform, const hkVector4f& point)
{
    hkVector4f scaled;
    scaled.setMul(point, transform.m_scale);
    hkVector4f result;
    result.setRotatedDir(transform.m_rotation, scaled);
    result.add(transform.m_translation);
    result.m_quad[3] = 0.0f;
    *this = result;
}

const hkVector4f& hkVector4f::getZero()
{
    static const hkVector4f zero;
    return zero;
}

// --- hkQuaternionf ---

void hkQuaternionf::setAxisAngle(const hkVector4f& axis, hkReal angle)
{
    // A quaternion holds half the angle: half a turn about z gives (0, 0, 1) and w = 0. The axis
    // must have unit length, as it is not normalized here.
    const hkReal s = std::sin(angle * 0.5f);
    m_vec.set(axis.m_quad[0] * s, axis.m_quad[1] * s, axis.m_quad[2] * s, std::cos(angle * 0.5f));
}

// Expects a rotation without scale or mirroring. In each branch s is four times the component with
// the largest share, and the others come from sums or differences of opposite off-diagonal
// elements divided by s.
void hkQuaternionf::set(const hkMatrix3f& r)
{
    // The largest of w, x, y, z is found from the diagonal first, so that the
    // divisions stay well away from 0.
    const hkReal trace = r(0, 0) + r(1, 1) + r(2, 2);
    if (trace > 0.0f)
    {
        // The identity has trace 3, so s is 4, w is 1 and the vector part is 0.
        const hkReal s = std::sqrt(trace + 1.0f) * 2.0f;
        m_vec.set((r(2, 1) - r(1, 2)) / s, (r(0, 2) - r(2, 0)) / s, (r(1, 0) - r(0, 1)) / s, 0.25f * s);
    }
    else if (r(0, 0) > r(1, 1) && r(0, 0) > r(2, 2))
    {
        // Half a turn about x has the diagonal (1, -1, -1) and trace -1: s is 4, x is 1 and w is
        // 0.
        const hkReal s = std::sqrt(1.0f + r(0, 0) - r(1, 1) - r(2, 2)) * 2.0f;
        m_vec.set(0.25f * s, (r(0, 1) + r(1, 0)) / s, (r(0, 2) + r(2, 0)) / s, (r(2, 1) - r(1, 2)) / s);
    }
    else if (r(1, 1) > r(2, 2))
    {
        const hkReal s = std::sqrt(1.0f + r(1, 1) - r(0, 0) - r(2, 2)) * 2.0f;
        m_vec.set((r(0, 1) + r(1, 0)) / s, 0.25f * s, (r(1, 2) + r(2, 1)) / s, (r(0, 2) - r(2, 0)) / s);
    }
    else
    {
        const hkReal s = std::sqrt(1.0f + r(2, 2) - r(0, 0) - r(1, 1)) * 2.0f;
        m_vec.set((r(0, 2) + r(2, 0)) / s, (r(1, 2) + r(2, 1)) / s, 0.25f * s, (r(1, 0) - r(0, 1)) / s);
    }
    // Takes out the rounding of the divisions and small drift in the matrix.
    normalize();
}

void hkQuaternionf::setMul(const hkQuaternionf& a, const hkQuaternionf& b)
{
    // Two quarter turns about z, each (0, 0, 0.7071) with w 0.7071, give z = 0.5 + 0.5 = 1 and w =
    // 0.5 - 0.5 = 0, which is half a turn.
    const hkVector4f av = a.getImag();
    const hkVector4f bv = b.getImag();
    hkVector4f v;
    v.setCross(av, bv);
    v.addMul(bv, a.getReal());
    v.addMul(av, b.getReal());
    const hkReal w = a.getReal() * b.getReal() - av.dot3(bv);
    m_vec.set(v.m_quad[0], v.m_quad[1], v.m_quad[2], w);
}

// The conjugate, equal to the inverse for a unit quaternion; no division by the squared length is
// made.
void hkQuaternionf::setInverse(const hkQuaternionf& q)
{
    m_vec.set(-q.m_vec.m_quad[0], -q.m_vec.m_quad[1], -q.m_vec.m_quad[2], q.m_vec.m_quad[3]);
}

// t is used as given, without clamping: 0 gives a, and 1 gives b or its negative, the same
// rotation.
void hkQuaternionf::setSlerp(const hkQuaternionf& a, const hkQuaternionf& b, hkReal t)
{
    hkReal cosine = a.m_vec.dot4(b.m_vec);
    // A negative cosine means b lies on the far side; flipping its sign makes the blend take the
    // shorter way.
    const hkReal sign = cosine < 0.0f ? -1.0f : 1.0f;
    cosine *= sign;
    hkReal weightA = 1.0f - t;
    hkReal weightB = t;
    // Nearly the same rotation: the arc is a line (and sin would vanish).
    if (cosine < 0.9999f)
    {
        // Halfway from the identity to a quarter turn, the angle between the quaternions is 45
        // degrees and both weights are 0.3827 / 0.7071 = 0.5412, giving w = 0.9239, an eighth of a
        // turn.
        const hkReal angle = std::acos(cosine);
        const hkReal inverseSine = 1.0f / std::sin(angle);
        weightA = std::sin(weightA * angle) * inverseSine;
        weightB = std::sin(weightB * angle) * inverseSine;
    }
    hkVector4f blended;
    blended.setMul(a.m_vec, weightA);
    blended.setAddMul(blended, b.m_vec, weightB * sign);
    m_vec = blended;
    // Sine weights keep unit length by themselves; the straight-line weights cut the corner and
    // fall slightly short.
    if (!(cosine < 0.9999f))
        normalize();
}

hkResult hkQuaternionf::normalize()
{
    const hkReal length = std::sqrt(m_vec.dot4(m_vec));
    if (!(length > 0.0f))
    {
        // Unlike normalize3, a failure here still leaves something usable: a zero or NaN length
        // becomes the identity.
        setIdentity();
        return HK_FAILURE;
    }
    m_vec.mul(1.0f / length);
    return HK_SUCCESS;
}

hkReal hkQuaternionf::getAngle() const
{
    // The sign of w is dropped, so the angle is that of the shorter way, from 0 to pi. getAxis
    // flips the axis to match.
    hkReal w = KitMathAbs(getReal());
    // Rounding can push w just past 1, where acos would give NaN.
    if (w > 1.0f)
        w = 1.0f;
    return 2.0f * std::acos(w);
}

hkVector4f hkQuaternionf::getAxis() const
{
    hkVector4f axis = getImag();
    if (getReal() < 0.0f)
        axis.setNeg(axis);
    // Without a turn there is no axis to find, so x stands in and callers still get a unit vector.
    if (axis.normalize3() != HK_SUCCESS)
        axis.set(1.0f, 0.0f, 0.0f, 0.0f);
    return axis;
}

const hkQuaternionf& hkQuaternionf::getIdentity()
{
    static const hkQuaternionf identity;
    return identity;
}

// --- hkMatrix3f and hkRotationf ---

void hkMatrix3f::setCols(const hkVector4f& c0, const hkVector4f& c1, const hkVector4f& c2)
{
    m_col0 = c0;
    m_col1 = c1;
    m_col2 = c2;
}

// Relies on a default-constructed matrix being the identity, as isOrthonormal also does.
void hkMatrix3f::setIdentity() { *this = hkMatrix3f(); }

void hkMatrix3f::setZero()
{
    m_col0.setZero();
    m_col1.setZero();
    m_col2.setZero();
}

void hkMatrix3f::setMul(const hkMatrix3f& a, const hkMatrix3f& b)
{
    hkMatrix3f result;
    for (int i = 0; i < 3; ++i)
        result.getColumn(i).setRotatedDir(a, b.getColumn(i));
    *this = result;
}

void hkMatrix3f::setTranspose(const hkMatrix3f& a)
{
    hkMatrix3f result;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            result(row, column) = a(column, row);
    *this = result;
}

// The triple product of the columns: the signed volume they span, negative when the matrix
// mirrors.
hkReal hkMatrix3f::getDeterminant() const
{
    hkVector4f cross;
    cross.setCross(m_col1, m_col2);
    return m_col0.dot3(cross);
}

hkResult hkMatrix3f::invert(hkReal epsilon)
{
    const hkReal determinant = getDeterminant();
    // Fails before anything is written, so the matrix keeps its value. The determinant goes with
    // the cube of a uniform scale: a scale of 0.01 gives 0.000001, so epsilon must be chosen with
    // that in mind.
    if (KitMathAbs(determinant) <= epsilon)
        return HK_FAILURE;
    // The rows of the inverse are the cross products of the columns.
    hkVector4f r0, r1, r2;
    // r0 is at right angles to columns 1 and 2, and its dot with column 0 is the determinant;
    // dividing by that gives the first row of the identity. All three are taken before any column
    // changes.
    r0.setCross(m_col1, m_col2);
    r1.setCross(m_col2, m_col0);
    r2.setCross(m_col0, m_col1);
    const hkReal inverse = 1.0f / determinant;
    r0.mul(inverse);
    r1.mul(inverse);
    r2.mul(inverse);
    hkMatrix3f rows;
    rows.setCols(r0, r1, r2);
    // The rows were stored as columns, so the transpose puts them in place.
    setTranspose(rows);
    return HK_SUCCESS;
}

bool hkMatrix3f::isApproximatelyEqual(const hkMatrix3f& other, hkReal epsilon) const
{
    return m_col0.equals3(other.m_col0, epsilon) && m_col1.equals3(other.m_col1, epsilon) &&
           m_col2.equals3(other.m_col2, epsilon);
}

void hkRotationf::set(const hkQuaternionf& q)
{
    // Each column is an axis after the turn. For a quarter turn about z, z and w are 0.7071, so
    // the first column is (1 - 1, 2 * 0.5, 0) = (0, 1, 0).
    const hkReal x = q.m_vec.m_quad[0], y = q.m_vec.m_quad[1], z = q.m_vec.m_quad[2], w = q.m_vec.m_quad[3];
    m_col0.set(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + w * z), 2.0f * (x * z - w * y), 0.0f);
    m_col1.set(2.0f * (x * y - w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + w * x), 0.0f);
    m_col2.set(2.0f * (x * z + w * y), 2.0f * (y * z - w * x), 1.0f - 2.0f * (x * x + y * y), 0.0f);
}

void hkRotationf::setAxisAngle(const hkVector4f& axis, hkReal angle)
{
    hkQuaternionf q;
    q.setAxisAngle(axis, angle);
    set(q);
}

bool hkRotationf::isOrthonormal(hkReal epsilon) const
{
    hkMatrix3f transposed;
    transposed.setTranspose(*this);
    hkMatrix3f product;
    product.setMul(transposed, *this);
    // The product holds the dots of the columns with each other, so it is the identity when they
    // are unit and perpendicular. A mirror such as diagonal (1, 1, -1) passes that too, and only
    // the determinant rules it out.
    return product.isApproximatelyEqual(hkMatrix3f(), epsilon) && getDeterminant() > 0.0f;
}

// --- hkMatrix4f ---

void hkMatrix4f::setIdentity() { *this = hkMatrix4f(); }

void hkMatrix4f::set4x4ColumnMajor(const hkReal* values)
{
    for (int column = 0; column < 4; ++column)
        getColumn(column).set(values[column * 4], values[column * 4 + 1], values[column * 4 + 2],
                              values[column * 4 + 3]);
}

void hkMatrix4f::get4x4ColumnMajor(hkReal* values) const
{
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            values[column * 4 + row] = getColumn(column).m_quad[row];
}

// Going through the array gives a bottom row of 0, 0, 0, 1, whatever the w elements of the
// transform hold.
void hkMatrix4f::set(const hkTransformf& transform)
{
    hkReal values[16];
    transform.get4x4ColumnMajor(values);
    set4x4ColumnMajor(values);
}

void hkMatrix4f::setMul(const hkMatrix4f& a, const hkMatrix4f& b)
{
    hkMatrix4f result;
    for (int column = 0; column < 4; ++column)
    {
        const hkVector4f& bc = b.getColumn(column);
        hkVector4f& out = result.getColumn(column);
        out.setMul(a.m_col0, bc.m_quad[0]);
        out.addMul(a.m_col1, bc.m_quad[1]);
        out.addMul(a.m_col2, bc.m_quad[2]);
        out.addMul(a.m_col3, bc.m_quad[3]);
    }
    *this = result;
}

// The point's w is ignored and taken as 1. The result is not divided by its own w, which matters
// for a matrix with a projection.
void hkMatrix4f::transformPosition(const hkVector4f& point, hkVector4f& out) const
{
    hkVector4f result = m_col3;
    result.addMul(m_col0, point.m_quad[0]);
    result.addMul(m_col1, point.m_quad[1]);
    result.addMul(m_col2, point.m_quad[2]);
    out = result;
}

// Leaves out the translation column, as if the direction's w were 0.
void hkMatrix4f::transformDirection(const hkVector4f& direction, hkVector4f& out) const
{
    hkVector4f result;
    result.setMul(m_col0, direction.m_quad[0]);
    result.addMul(m_col1, direction.m_quad[1]);
    result.addMul(m_col2, direction.m_quad[2]);
    out = result;
}

// --- hkTransformf ---

void hkTransformf::setIdentity() { *this = hkTransformf(); }

void hkTransformf::set(const hkQuaternionf& rotation, const hkVector4f& translation)
{
    m_rotation.set(rotation);
    m_translation = translation;
}

// The bottom row of the array is not read, and any scale in the columns stays in the rotation.
void hkTransformf::set4x4ColumnMajor(const hkReal* values)
{
    for (int column = 0; column < 3; ++column)
        m_rotation.getColumn(column).set(values[column * 4], values[column * 4 + 1], values[column * 4 + 2], 0.0f);
    m_translation.set(values[12], values[13], values[14], 0.0f);
}

void hkTransformf::get4x4ColumnMajor(hkReal* values) const
{
    for (int column = 0; column < 4; ++column)
    {
        const hkVector4f& source = column < 3 ? m_rotation.getColumn(column) : m_translation;
        values[column * 4] = source.m_quad[0];
        values[column * 4 + 1] = source.m_quad[1];
        values[column * 4 + 2] = source.m_quad[2];
        values[column * 4 + 3] = column < 3 ? 0.0f : 1.0f;
    }
}

void hkTransformf::setMul(const hkTransformf& a, const hkTransformf& b)
{
    hkTransformf result;
    result.m_rotation.setMul(a.m_rotation, b.m_rotation);
    // b's origin is a point in a's space, so all of a applies to it, not just the rotation.
    result.m_translation.setTransformedPos(a, b.m_translation);
    *this = result;
}

void hkTransformf::setInverse(const hkTransformf& a)
{
    hkTransformf result;
    result.m_rotation.setTranspose(a.m_rotation);
    hkVector4f negated;
    negated.setNeg(a.m_translation);
    // Uses the transposed rotation, so that must be set first. For a quarter turn about z with
    // translation (1, 0, 0), the inverse translation is (-1, 0, 0) turned back, (0, 1, 0).
    result.m_translation.setRotatedDir(result.m_rotation, negated);
    *this = result;
}

// Gives b as seen from a: the inverse of a is applied after b.
void hkTransformf::setMulInverseMul(const hkTransformf& a, const hkTransformf& b)
{
    hkTransformf inverse;
    inverse.setInverse(a);
    setMul(inverse, b);
}

// Gives the transform that carries b onto a, since multiplying it by b leaves a.
void hkTransformf::setMulMulInverse(const hkTransformf& a, const hkTransformf& b)
{
    hkTransformf inverse;
    inverse.setInverse(b);
    setMul(a, inverse);
}

bool hkTransformf::isApproximatelyEqual(const hkTransformf& other, hkReal epsilon) const
{
    return m_rotation.isApproximatelyEqual(other.m_rotation, epsilon) &&
           m_translation.equals3(other.m_translation, epsilon);
}

const hkTransformf& hkTransformf::getIdentity()
{
    static const hkTransformf identity;
    return identity;
}

// --- hkQsTransformf ---

void hkQsTransformf::setIdentity() { *this = hkQsTransformf(); }

void hkQsTransformf::set(const hkVector4f& translation, const hkQuaternionf& rotation, const hkVector4f& scale)
{
    m_translation = translation;
    m_rotation = rotation;
    m_scale = scale;
}

void hkQsTransformf::set4x4ColumnMajor(const hkReal* values)
{
    hkRotationf rotation;
    for (int column = 0; column < 3; ++column)
        rotation.getColumn(column).set(values[column * 4], values[column * 4 + 1], values[column * 4 + 2], 0.0f);
    m_translation.set(values[12], values[13], values[14], 0.0f);
    // A mirrored matrix cannot become a quaternion. Making all three scales negative flips all
    // three columns, which turns the determinant positive: diagonal (2, 2, -2) becomes scale -2 on
    // each axis and half a turn about z.
    const hkReal sign = rotation.getDeterminant() < 0.0f ? -1.0f : 1.0f;
    hkReal scale[3];
    bool degenerate = false;
    for (int column = 0; column < 3; ++column)
    {
        scale[column] = rotation.getColumn(column).length3() * sign;
        // A column of length 0 has no direction to divide out.
        if (scale[column] == 0.0f)
            degenerate = true;
        else
            rotation.getColumn(column).mul(1.0f / scale[column]);
    }
    m_scale.set(scale[0], scale[1], scale[2], 1.0f);
    // With a column missing, the rest do not make a rotation; the scale and translation read above
    // are still kept.
    if (degenerate)
        m_rotation.setIdentity();
    else
        m_rotation.set(rotation);
}

void hkQsTransformf::get4x4ColumnMajor(hkReal* values) const
{
    hkTransformf transform;
    copyToTransformNoScale(transform);
    // Scaling the columns applies the scale before the rotation, as setTransformedPos does.
    for (int column = 0; column < 3; ++column)
        transform.m_rotation.getColumn(column).mul(m_scale.m_quad[column]);
    transform.get4x4ColumnMajor(values);
}

void hkQsTransformf::setFromTransformNoScale(const hkTransformf& transform)
{
    m_translation = transform.m_translation;
    m_rotation.set(transform.m_rotation);
    m_scale.set(1.0f, 1.0f, 1.0f, 1.0f);
}

void hkQsTransformf::copyToTransformNoScale(hkTransformf& transform) const
{
    transform.m_rotation.set(m_rotation);
    transform.m_translation = m_translation;
}

void hkQsTransformf::setMul(const hkQsTransformf& a, const hkQsTransformf& b)
{
    hkQsTransformf result;
    result.m_translation.setTransformedPos(a, b.m_translation);
    result.m_rotation.setMul(a.m_rotation, b.m_rotation);
    // Scales multiply axis by axis. This equals applying b and then a when a's scale is uniform or
    // b does not turn; otherwise the true product has a shear that this type cannot hold.
    result.m_scale.setMul(a.m_scale, b.m_scale);
    *this = result;
}

void hkQsTransformf::setInverse(const hkQsTransformf& a)
{
    hkQsTransformf result;
    result.m_rotation.setInverse(a.m_rotation);
    // No element of the scale may be 0.
    result.m_scale.set(1.0f / a.m_scale.m_quad[0], 1.0f / a.m_scale.m_quad[1], 1.0f / a.m_scale.m_quad[2], 1.0f);
    hkVector4f negated;
    negated.setNeg(a.m_translation);
    hkVector4f rotated;
    rotated.setRotatedDir(result.m_rotation, negated);
    // With scale 2, no rotation and translation (10, 0, 0), the inverse has scale 0.5 and
    // translation (-5, 0, 0): the point 1 goes to 12, and 12 * 0.5 - 5 is 1 again.
    result.m_translation.setMul(rotated, result.m_scale);
    result.m_translation.m_quad[3] = 0.0f;
    *this = result;
}

bool hkQsTransformf::isApproximatelyEqual(const hkQsTransformf& other, hkReal epsilon) const
{
    // q and -q are the same rotation.
    hkVector4f negated;
    negated.setNeg(other.m_rotation.m_vec);
    return m_translation.equals3(other.m_translation, epsilon) && m_scale.equals3(other.m_scale, epsilon) &&
           (m_rotation.m_vec.equals4(other.m_rotation.m_vec, epsilon) || m_rotation.m_vec.equals4(negated, epsilon));
}

const hkQsTransformf& hkQsTransformf::getIdentity()
{
    static const hkQsTransformf identity;
    return identity;
}

// --- hkAabb ---

void hkAabb::setEmpty()
{
    // The bounds start inside out, so the first point included becomes both minimum and maximum.
    m_min.setAll(HUGE_VALF);
    m_max.setAll(-HUGE_VALF);
}

bool hkAabb::isEmpty() const
{
    // One inverted axis is enough. A box with equal bounds, such as a single point, is not empty.
    return m_min.m_quad[0] > m_max.m_quad[0] || m_min.m_quad[1] > m_max.m_quad[1] || m_min.m_quad[2] > m_max.m_quad[2];
}

void hkAabb::includePoint(const hkVector4f& point)
{
    m_min.setMin(m_min, point);
    m_max.setMax(m_max, point);
}

bool hkAabb::overlaps(const hkAabb& other) const
{
    // The boxes are apart as soon as one axis separates them; boxes that only touch count as
    // overlapping.
    for (int i = 0; i < 3; ++i)
        if (m_min.m_quad[i] > other.m_max.m_quad[i] || other.m_min.m_quad[i] > m_max.m_quad[i])
            return false;
    return true;
}

bool hkAabb::containsPoint(const hkVector4f& point) const
{
    // Points on the surface count as inside.
    for (int i = 0; i < 3; ++i)
        if (point.m_quad[i] < m_min.m_quad[i] || point.m_quad[i] > m_max.m_quad[i])
            return false;
    return true;
}

void hkAabb::getCenter(hkVector4f& center) const
{
    // The box must not be empty: adding the opposite infinities of setEmpty gives NaN.
    center.setAdd(m_min, m_max);
    center.mul(0.5f);
}

void hkAabb::getHalfExtents(hkVector4f& halfExtents) const
{
    // For a box left by setEmpty this gives negative infinity, so check isEmpty first.
    halfExtents.setSub(m_max, m_min);
    halfExtents.mul(0.5f);
}
