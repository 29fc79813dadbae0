/*
 * Copies vectors, quaternions, boxes, matrices and poses between the two sets of types, either by
 * value or into an object the caller provides. The larger conversions are built from the small
 * ones, so the quaternion sign rule stands in just one pair of functions. Inputs are neither
 * checked nor normalised, and no state is kept between calls. The end of the file compares
 * skeletons and holds drawing entry points that draw nothing.
 */
#include "engine/physics/PhysicsConversions.h"

#include "platform/havok/KitAnimation.h"

Vec3 HavokVectorToVec3(const hkVector4f& v) { return Vec3(v(0), v(1), v(2)); }

void Vec3ToHavokVector(const Vec3& v, hkVector4f& out) { out.set(v.x, v.y, v.z, 0.0f); }

Vec4 HavokVectorToVec4(const hkVector4f& v) { return Vec4(v(0), v(1), v(2), v(3)); }

void Vec4ToHavokVector(const Vec4& v, hkVector4f& out) { out.set(v.x, v.y, v.z, v.w); }

// The aligned load, like the aligned store below, needs the vector at a 16-byte boundary.
SIMDVec4 HavokVectorToSIMDVec4(const hkVector4f& v) { return _mm_load_ps(v.m_quad); }

void SIMDVec4ToHavokVector(SIMDVec4 v, hkVector4f& out) { _mm_store_ps(out.m_quad, v); }

bool IsHavokVectorFiniteXYZ(const hkVector4f& v) { return v.isOk3(); }

// A quarter turn about z, engine (0.707, 0, 0, 0.707) with w first, becomes the kit's (0, 0,
// -0.707, 0.707) with w last.
void QuaternionToHavokQuaternion(const Quaternion& q, hkQuaternionf& out) { out.set(-q.x, -q.y, -q.z, q.w); }

Quaternion HavokQuaternionToQuaternion(const hkQuaternionf& q)
{
    return Quaternion(q.m_vec(3), -q.m_vec(0), -q.m_vec(1), -q.m_vec(2));
}

hkTransformf RotationPositionToHavokTransform(const Quaternion& rotation, const Vec3& position)
{
    hkQuaternionf kitRotation;
    // Going through the conversion matters: copying the components directly would turn the frame
    // the opposite way.
    QuaternionToHavokQuaternion(rotation, kitRotation);
    hkVector4f kitPosition;
    Vec3ToHavokVector(position, kitPosition);
    return hkTransformf(kitRotation, kitPosition);
}

Box HavokAabbToBox(const hkAabb& aabb) { return Box(HavokVectorToVec3(aabb.m_min), HavokVectorToVec3(aabb.m_max)); }

void BoxToHavokAabb(const Box& box, hkAabb& out)
{
    Vec3ToHavokVector(box.min, out.m_min);
    Vec3ToHavokVector(box.max, out.m_max);
}

void MatrixToHavokMatrix(const Matrix& m, hkMatrix4f& out) { out.set4x4ColumnMajor(m.m); }

void HavokMatrixToMatrix(Matrix* out, const hkMatrix4f& m) { m.get4x4ColumnMajor(out->m); }

void SIMDMatrixToHavokMatrix(const SIMDMatrix* m, hkMatrix4f& out)
{
    // Each r[i] becomes column i as it stands, with no transposing.
    for (int i = 0; i < 4; ++i)
        _mm_store_ps(out.getColumn(i).m_quad, m->r[i]);
}

void HavokMatrixToSIMDMatrix(SIMDMatrix* out, const hkMatrix4f& m)
{
    for (int i = 0; i < 4; ++i)
        out->r[i] = _mm_load_ps(m.getColumn(i).m_quad);
}

void MatrixToHavokTransform(const Matrix& m, hkTransformf& out) { out.set4x4ColumnMajor(m.m); }

// The target holds a translation, a rotation and a scale, so the matrix is taken apart here and a
// shear has no place in the result.
void MatrixToHavokTransform(const Matrix& m, hkQsTransformf& out) { out.set4x4ColumnMajor(m.m); }

void HavokTransformToMatrix(Matrix* out, const hkTransformf& t) { t.get4x4ColumnMajor(out->m); }

void HavokTransformToMatrix(Matrix* out, const hkQsTransformf& t) { t.get4x4ColumnMajor(out->m); }

void HavokRotationToMatrix3(const hkRotationf& r, Matrix3x3& out)
{
    // Columns lie one after another: the y of column 1 goes to m[4].
    for (int column = 0; column < 3; ++column)
        for (int i = 0; i < 3; ++i)
            out.m[column * 3 + i] = r.getColumn(column)(i);
}

void Matrix3ToHavokRotation(const Matrix3x3& m, hkRotationf& out)
{
    for (int column = 0; column < 3; ++column)
        out.getColumn(column).set(m.m[column * 3], m.m[column * 3 + 1], m.m[column * 3 + 2], 0.0f);
}

void HavokPoseToMatricesModelSpace(Matrix* out, int count, const hkaPose* pose)
{
    // The count is not compared with the pose, so it must not exceed the pose's bones, and out
    // needs room for that many matrices.
    const hkArray<hkQsTransformf>& model = pose->getSyncedPoseModelSpace();
    for (int bone = 0; bone < count; ++bone)
        model[bone].get4x4ColumnMajor(out[bone].m);
}

bool HavokCompareSkeleton(const hkaSkeleton* a, const hkaSkeleton* b)
{
    // Equal counts come first because the loops below index b with the sizes of a. Float slots and
    // local frames are compared by count alone.
    if (a->m_bones.getSize() != b->m_bones.getSize() || a->m_floatSlots.getSize() != b->m_floatSlots.getSize() ||
        a->m_parentIndices.getSize() != b->m_parentIndices.getSize() ||
        a->m_localFrames.getSize() != b->m_localFrames.getSize())
        return false;
    for (int bone = 0; bone < a->m_bones.getSize(); ++bone)
        if (!(a->m_bones[bone].m_name == b->m_bones[bone].m_name))
            return false;
    for (int i = 0; i < a->m_parentIndices.getSize(); ++i)
        if (a->m_parentIndices[i] != b->m_parentIndices[i])
            return false;
    return true;
}

void HavokDrawPoseModelSpace(const hkaPose* pose, const Matrix& worldFromModel, unsigned)
{
    hkTransformf transform;
    MatrixToHavokTransform(worldFromModel, transform);
    pose->getSyncedPoseModelSpace();
}

void HavokDrawPoseModelSpace2(const hkaSkeleton&, const hkQsTransformf*, const hkQsTransformf&, int, float, hkBool) {}
