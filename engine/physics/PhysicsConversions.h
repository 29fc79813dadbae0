#pragma once
// Conversions between the engine's maths types and the physics kit's, in one
// place. All are plain copies but one: an engine Quaternion (w, x, y, z) is
// the conjugate of the kit's quaternion of the same rotation, so it becomes
// the kit's (-x, -y, -z, w). An engine Matrix is, in memory, the kit's
// column-major 4x4 layout, and a Matrix3x3 the kit rotation's three columns.
//
// Skeletons and poses are read only (a pose brings its model space up to
// date, so one pose belongs to one thread at a time).
//
// Values only otherwise: any thread; nothing fails.

#include "core/math/Box.h"
#include "core/math/Matrix.h"
#include "core/math/Matrix3x3.h"
#include "core/math/Quaternion.h"
#include "core/math/SIMDMatrix.h"
#include "core/math/Vector.h"
#include "platform/havok/KitMath.h"

class hkaPose;
class hkaSkeleton;

Vec3 HavokVectorToVec3(const hkVector4f& v);
// w = 0.
void Vec3ToHavokVector(const Vec3& v, hkVector4f& out);
Vec4 HavokVectorToVec4(const hkVector4f& v);
void Vec4ToHavokVector(const Vec4& v, hkVector4f& out);
SIMDVec4 HavokVectorToSIMDVec4(const hkVector4f& v);
void SIMDVec4ToHavokVector(SIMDVec4 v, hkVector4f& out);
// x, y and z are neither NaN nor infinite; w is not looked at.
bool IsHavokVectorFiniteXYZ(const hkVector4f& v);

// Engine (w, x, y, z) -> kit (-x, -y, -z, w), and back.
void QuaternionToHavokQuaternion(const Quaternion& q, hkQuaternionf& out);
Quaternion HavokQuaternionToQuaternion(const hkQuaternionf& q);
// A rotation (taken as given, not normalised) and a position as a kit frame.
hkTransformf RotationPositionToHavokTransform(const Quaternion& rotation, const Vec3& position);

// Both w = 0 on the way in.
Box HavokAabbToBox(const hkAabb& aabb);
void BoxToHavokAabb(const Box& box, hkAabb& out);

void MatrixToHavokMatrix(const Matrix& m, hkMatrix4f& out);
void HavokMatrixToMatrix(Matrix* out, const hkMatrix4f& m);
void SIMDMatrixToHavokMatrix(const SIMDMatrix* m, hkMatrix4f& out);
void HavokMatrixToSIMDMatrix(SIMDMatrix* out, const hkMatrix4f& m);
void MatrixToHavokTransform(const Matrix& m, hkTransformf& out);
void MatrixToHavokTransform(const Matrix& m, hkQsTransformf& out);
void HavokTransformToMatrix(Matrix* out, const hkTransformf& t);
void HavokTransformToMatrix(Matrix* out, const hkQsTransformf& t);

// Columns 0, 1, 2 (x, y, z each) into the nine floats, and back (w = 0).
void HavokRotationToMatrix3(const hkRotationf& r, Matrix3x3& out);
void Matrix3ToHavokRotation(const Matrix3x3& m, hkRotationf& out);

// The first count bones of the pose's model space, each into one matrix.
void HavokPoseToMatricesModelSpace(Matrix* out, int count, const hkaPose* pose);

// Same bone, float-slot, parent and local-frame counts, the same bone names in
// order and the same parent indices.
bool HavokCompareSkeleton(const hkaSkeleton* a, const hkaSkeleton* b);

// Debug-drawing entry points without output: the first brings the pose's
// model space up to date, the second does nothing.
void HavokDrawPoseModelSpace(const hkaPose* pose, const Matrix& worldFromModel, unsigned color);
void HavokDrawPoseModelSpace2(const hkaSkeleton& skeleton, const hkQsTransformf* poseModelSpace,
                              const hkQsTransformf& worldFromModel, int color, float size, hkBool drawNames);
