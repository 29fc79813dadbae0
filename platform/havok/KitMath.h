#pragma once
// The physics kit's maths types: 4-vectors, quaternions (x, y, z, w),
// 3x3 matrices and rotations held as three columns, 4x4 matrices as four
// columns, rigid transforms (rotation and translation), transforms with
// scale (translation, rotation, scale) and axis-aligned boxes.
//
// Column convention: a matrix times a column vector; setMul(a, b) is a * b,
// so b applies first. set4x4ColumnMajor/get4x4ColumnMajor read and write 16
// floats, column after column.
//
// Vectors start as zero; quaternions, rotations and transforms as identity.
// Operations on non-finite values give what plain float arithmetic gives.
// Threads: values only, no shared state.

#include "platform/havok/KitBase.h"

class hkMatrix3f;
class hkQuaternionf;
class hkTransformf;
class hkQsTransformf;

class alignas(16) hkVector4f
{
public:
    hkVector4f() = default;
    hkVector4f(hkReal x, hkReal y, hkReal z, hkReal w = 0.0f)
        : m_quad{x, y, z, w}
    {
    }

    void set(hkReal x, hkReal y, hkReal z, hkReal w = 0.0f)
    {
        m_quad[0] = x;
        m_quad[1] = y;
        m_quad[2] = z;
        m_quad[3] = w;
    }
    void setAll(hkReal value) { set(value, value, value, value); }
    void setZero() { setAll(0.0f); }

    hkReal getComponent(int i) const { return m_quad[i]; }
    void setComponent(int i, hkReal value) { m_quad[i] = value; }
    hkReal& operator()(int i) { return m_quad[i]; }
    const hkReal& operator()(int i) const { return m_quad[i]; }

    // All four components, one by one.
    void setAdd(const hkVector4f& a, const hkVector4f& b)
    {
        apply(a, b, [](hkReal x, hkReal y) { return x + y; });
    }
    void setSub(const hkVector4f& a, const hkVector4f& b)
    {
        apply(a, b, [](hkReal x, hkReal y) { return x - y; });
    }
    void setMul(const hkVector4f& a, const hkVector4f& b)
    {
        apply(a, b, [](hkReal x, hkReal y) { return x * y; });
    }
    void setMul(const hkVector4f& a, hkReal s) { setMul(a, hkVector4f(s, s, s, s)); }
    // a + b * s
    void setAddMul(const hkVector4f& a, const hkVector4f& b, hkReal s)
    {
        for (int i = 0; i < 4; ++i)
            m_quad[i] = a.m_quad[i] + b.m_quad[i] * s;
    }
    void setNeg(const hkVector4f& a) { setMul(a, -1.0f); }
    void setMin(const hkVector4f& a, const hkVector4f& b)
    {
        apply(a, b, [](hkReal x, hkReal y) { return y < x ? y : x; });
    }
    void setMax(const hkVector4f& a, const hkVector4f& b)
    {
        apply(a, b, [](hkReal x, hkReal y) { return y > x ? y : x; });
    }
    // a + (b - a) * t
    void setInterpolate(const hkVector4f& a, const hkVector4f& b, hkReal t)
    {
        for (int i = 0; i < 4; ++i)
            m_quad[i] = a.m_quad[i] + (b.m_quad[i] - a.m_quad[i]) * t;
    }
    void add(const hkVector4f& a) { setAdd(*this, a); }
    void sub(const hkVector4f& a) { setSub(*this, a); }
    void mul(const hkVector4f& a) { setMul(*this, a); }
    void mul(hkReal s) { setMul(*this, s); }
    void addMul(const hkVector4f& b, hkReal s) { setAddMul(*this, b, s); }

    // x, y and z only; w = 0.
    void setCross(const hkVector4f& a, const hkVector4f& b)
    {
        set(a.m_quad[1] * b.m_quad[2] - a.m_quad[2] * b.m_quad[1],
            a.m_quad[2] * b.m_quad[0] - a.m_quad[0] * b.m_quad[2],
            a.m_quad[0] * b.m_quad[1] - a.m_quad[1] * b.m_quad[0], 0.0f);
    }
    hkReal dot3(const hkVector4f& b) const
    {
        return m_quad[0] * b.m_quad[0] + m_quad[1] * b.m_quad[1] + m_quad[2] * b.m_quad[2];
    }
    hkReal dot4(const hkVector4f& b) const { return dot3(b) + m_quad[3] * b.m_quad[3]; }
    hkReal lengthSquared3() const { return dot3(*this); }
    hkReal length3() const;
    hkReal distanceTo3(const hkVector4f& b) const;
    // x, y and z scaled to length 1 (w kept); a zero vector stays as it is
    // and gives HK_FAILURE.
    hkResult normalize3();
    // x, y and z equal within epsilon.
    bool equals3(const hkVector4f& b, hkReal epsilon = 1e-3f) const;
    bool equals4(const hkVector4f& b, hkReal epsilon = 1e-3f) const;
    // x, y and z are finite.
    bool isOk3() const;

    // Rotations and transforms of a direction or a point (w = 0).
    void setRotatedDir(const hkMatrix3f& rotation, const hkVector4f& v);
    void setRotatedInverseDir(const hkMatrix3f& rotation, const hkVector4f& v);
    void setRotatedDir(const hkQuaternionf& rotation, const hkVector4f& v);
    void setRotatedInverseDir(const hkQuaternionf& rotation, const hkVector4f& v);
    void setTransformedPos(const hkTransformf& transform, const hkVector4f& point);
    void setTransformedInversePos(const hkTransformf& transform, const hkVector4f& point);
    void setTransformedPos(const hkQsTransformf& transform, const hkVector4f& point);

    static const hkVector4f& getZero();

    hkReal m_quad[4] = {0.0f, 0.0f, 0.0f, 0.0f};

private:
    template <class F>
    void apply(const hkVector4f& a, const hkVector4f& b, F f)
    {
        for (int i = 0; i < 4; ++i)
            m_quad[i] = f(a.m_quad[i], b.m_quad[i]);
    }
};

// m_vec holds (x, y, z, w): the vector part, then the real part.
class hkQuaternionf
{
public:
    hkQuaternionf() = default;
    hkQuaternionf(hkReal x, hkReal y, hkReal z, hkReal w)
        : m_vec(x, y, z, w)
    {
    }

    void set(hkReal x, hkReal y, hkReal z, hkReal w) { m_vec.set(x, y, z, w); }
    void setIdentity() { m_vec.set(0.0f, 0.0f, 0.0f, 1.0f); }
    // A rotation by angle (radians) about a unit axis.
    void setAxisAngle(const hkVector4f& axis, hkReal angle);
    // The rotation of an orthonormal matrix.
    void set(const hkMatrix3f& rotation);
    // a * b: b rotates first.
    void setMul(const hkQuaternionf& a, const hkQuaternionf& b);
    // The conjugate (the inverse of a unit quaternion).
    void setInverse(const hkQuaternionf& q);
    // The rotation t of the way from a (t = 0) to b along the shorter arc,
    // at constant speed; unit inputs give a unit result.
    void setSlerp(const hkQuaternionf& a, const hkQuaternionf& b, hkReal t);
    // To length 1; a zero quaternion becomes identity and gives HK_FAILURE.
    hkResult normalize();

    hkReal getReal() const { return m_vec.m_quad[3]; }
    // The vector part, w = 0.
    hkVector4f getImag() const { return hkVector4f(m_vec.m_quad[0], m_vec.m_quad[1], m_vec.m_quad[2], 0.0f); }
    // The rotation angle in [0, pi] and a unit axis (x when there is none).
    hkReal getAngle() const;
    hkVector4f getAxis() const;

    static const hkQuaternionf& getIdentity();

    hkVector4f m_vec{0.0f, 0.0f, 0.0f, 1.0f};
};

// A 3x3 matrix as three columns (each w is 0).
class hkMatrix3f
{
public:
    const hkVector4f& getColumn(int i) const { return i == 0 ? m_col0 : i == 1 ? m_col1 : m_col2; }
    hkVector4f& getColumn(int i) { return i == 0 ? m_col0 : i == 1 ? m_col1 : m_col2; }
    void setColumn(int i, const hkVector4f& column) { getColumn(i) = column; }
    void setCols(const hkVector4f& c0, const hkVector4f& c1, const hkVector4f& c2);
    hkReal& operator()(int row, int column) { return getColumn(column).m_quad[row]; }
    hkReal operator()(int row, int column) const { return getColumn(column).m_quad[row]; }

    void setIdentity();
    void setZero();
    void setMul(const hkMatrix3f& a, const hkMatrix3f& b);
    // Every element times s.
    void mul(hkReal s)
    {
        m_col0.mul(s);
        m_col1.mul(s);
        m_col2.mul(s);
    }
    void setTranspose(const hkMatrix3f& a);
    hkReal getDeterminant() const;
    // Inverts in place; a matrix whose determinant is within epsilon of 0 is
    // left as it is and gives HK_FAILURE.
    hkResult invert(hkReal epsilon = 1e-12f);
    bool isApproximatelyEqual(const hkMatrix3f& other, hkReal epsilon = 1e-3f) const;

    hkVector4f m_col0{1.0f, 0.0f, 0.0f, 0.0f};
    hkVector4f m_col1{0.0f, 1.0f, 0.0f, 0.0f};
    hkVector4f m_col2{0.0f, 0.0f, 1.0f, 0.0f};
};

// An orthonormal 3x3 matrix.
class hkRotationf : public hkMatrix3f
{
public:
    void set(const hkQuaternionf& rotation);
    void setAxisAngle(const hkVector4f& axis, hkReal angle);
    bool isOrthonormal(hkReal epsilon = 1e-4f) const;
};

class hkMatrix4f
{
public:
    const hkVector4f& getColumn(int i) const { return i == 0 ? m_col0 : i == 1 ? m_col1 : i == 2 ? m_col2 : m_col3; }
    hkVector4f& getColumn(int i) { return i == 0 ? m_col0 : i == 1 ? m_col1 : i == 2 ? m_col2 : m_col3; }
    void setColumn(int i, const hkVector4f& column) { getColumn(i) = column; }
    hkReal& operator()(int row, int column) { return getColumn(column).m_quad[row]; }
    hkReal operator()(int row, int column) const { return getColumn(column).m_quad[row]; }

    void setIdentity();
    void set4x4ColumnMajor(const hkReal* values);
    void get4x4ColumnMajor(hkReal* values) const;
    void set(const hkTransformf& transform);
    void setMul(const hkMatrix4f& a, const hkMatrix4f& b);
    // The matrix times (point, 1) and (direction, 0), x, y and z.
    void transformPosition(const hkVector4f& point, hkVector4f& out) const;
    void transformDirection(const hkVector4f& direction, hkVector4f& out) const;

    hkVector4f m_col0{1.0f, 0.0f, 0.0f, 0.0f};
    hkVector4f m_col1{0.0f, 1.0f, 0.0f, 0.0f};
    hkVector4f m_col2{0.0f, 0.0f, 1.0f, 0.0f};
    hkVector4f m_col3{0.0f, 0.0f, 0.0f, 1.0f};
};

// A rotation followed by a translation.
class hkTransformf
{
public:
    hkTransformf() = default;
    hkTransformf(const hkRotationf& rotation, const hkVector4f& translation)
        : m_rotation(rotation)
        , m_translation(translation)
    {
    }
    hkTransformf(const hkQuaternionf& rotation, const hkVector4f& translation) { set(rotation, translation); }

    void setIdentity();
    void set(const hkQuaternionf& rotation, const hkVector4f& translation);
    const hkRotationf& getRotation() const { return m_rotation; }
    hkRotationf& getRotation() { return m_rotation; }
    void setRotation(const hkRotationf& rotation) { m_rotation = rotation; }
    void setRotation(const hkQuaternionf& rotation) { m_rotation.set(rotation); }
    const hkVector4f& getTranslation() const { return m_translation; }
    void setTranslation(const hkVector4f& translation) { m_translation = translation; }

    // The rotation from the first three columns' x, y and z, the translation
    // from the fourth's (w = 0); written back with w 0, 0, 0 and 1.
    void set4x4ColumnMajor(const hkReal* values);
    void get4x4ColumnMajor(hkReal* values) const;

    // a * b: b applies first.
    void setMul(const hkTransformf& a, const hkTransformf& b);
    // The inverse of a (its rotation transposed).
    void setInverse(const hkTransformf& a);
    // inverse(a) * b
    void setMulInverseMul(const hkTransformf& a, const hkTransformf& b);
    // a * inverse(b)
    void setMulMulInverse(const hkTransformf& a, const hkTransformf& b);
    bool isApproximatelyEqual(const hkTransformf& other, hkReal epsilon = 1e-3f) const;

    static const hkTransformf& getIdentity();

    hkRotationf m_rotation;
    hkVector4f m_translation;
};

// Scale, then rotation, then translation.
class hkQsTransformf
{
public:
    hkQsTransformf() = default;
    hkQsTransformf(const hkVector4f& translation, const hkQuaternionf& rotation,
                   const hkVector4f& scale = hkVector4f(1.0f, 1.0f, 1.0f, 1.0f))
        : m_translation(translation)
        , m_rotation(rotation)
        , m_scale(scale)
    {
    }

    void setIdentity();
    void set(const hkVector4f& translation, const hkQuaternionf& rotation, const hkVector4f& scale);
    const hkVector4f& getTranslation() const { return m_translation; }
    const hkQuaternionf& getRotation() const { return m_rotation; }
    const hkVector4f& getScale() const { return m_scale; }
    void setTranslation(const hkVector4f& translation) { m_translation = translation; }
    void setRotation(const hkQuaternionf& rotation) { m_rotation = rotation; }
    void setScale(const hkVector4f& scale) { m_scale = scale; }

    // Splits the matrix into translation, rotation and scale: the scale is
    // each column's length (all three negated when the matrix mirrors); a
    // column of length 0 leaves the rotation identity.
    void set4x4ColumnMajor(const hkReal* values);
    // The rotation's columns times the scale, then the translation.
    void get4x4ColumnMajor(hkReal* values) const;
    void setFromTransformNoScale(const hkTransformf& transform);
    void copyToTransformNoScale(hkTransformf& transform) const;

    // a * b: b applies first (scales multiply component by component).
    void setMul(const hkQsTransformf& a, const hkQsTransformf& b);
    // The inverse of a, exact when a's scale is uniform.
    void setInverse(const hkQsTransformf& a);
    bool isApproximatelyEqual(const hkQsTransformf& other, hkReal epsilon = 1e-3f) const;

    static const hkQsTransformf& getIdentity();

    hkVector4f m_translation;
    hkQuaternionf m_rotation;
    hkVector4f m_scale{1.0f, 1.0f, 1.0f, 1.0f};
};

// An axis-aligned box; empty while min is above max.
class hkAabb
{
public:
    hkAabb() = default;
    hkAabb(const hkVector4f& min, const hkVector4f& max)
        : m_min(min)
        , m_max(max)
    {
    }

    void setEmpty();
    bool isEmpty() const;
    void includePoint(const hkVector4f& point);
    // The boxes meet (touching counts).
    bool overlaps(const hkAabb& other) const;
    bool containsPoint(const hkVector4f& point) const;
    void getCenter(hkVector4f& center) const;
    void getHalfExtents(hkVector4f& halfExtents) const;

    hkVector4f m_min;
    hkVector4f m_max;
};

// The kit's names without the precision suffix.
using hkVector4 = hkVector4f;
using hkQuaternion = hkQuaternionf;
using hkMatrix3 = hkMatrix3f;
using hkRotation = hkRotationf;
using hkMatrix4 = hkMatrix4f;
using hkTransform = hkTransformf;
using hkQsTransform = hkQsTransformf;
