#pragma once
// SquirrelBind::CCurveManager: the scripts' curves by id (script class
// CCurvesManager, static functions over GCurvesManager): 3D paths,
// quaternion tracks, and 2D and colour curves from curve text, plus the
// CCurve2D class whose instances scripts fill node by node. Vector and
// quaternion results are new CPPVec and CPPQuat instances; quaternion
// arguments come as four numbers, w first.
//
// Failure: CreateCurve2D and CreateCurveColor give -1 for a text that makes
// no curve; sampling an id that holds no curve of the kind gives zero values
// (the identity for rotations). CCurve2D methods on an instance holding null
// fail with "Invalid Instance Type".
// Threads: the thread that runs the VM.

#include "core/math/Quaternion.h"
#include "core/math/Vector.h"

namespace SquirrelBind
{
namespace CCurveManager
{
int CreateCurve3D(int samplesCount);
void AddNode3D(int id, float x, float y, float z, float nodeValue);
void SetNode3D(int id, int nodeIndex, float x, float y, float z, float nodeValue);
void MakeCurve3DSmooth(int id, float smoothness, bool closed);
Vec3 GetValue3D(int id, float t);
Quaternion GetTangentOrientation(int id, float t, float x, float y, float z);
void DrawCurve3D(int id, float x, float y, float z, unsigned colour);
int CreateCurveQuaternion(int samplesCount);
void AddNodeQuaternion(int id, float w, float x, float y, float z);
void AddNodeQuaternionWithLengthPosition(int id, float w, float x, float y, float z, float position);
Quaternion GetValueQuaternion(int id, float t);
int CreateCurve2D(const char* text);
int CreateCurveColor(const char* text);
// The y of the 2D curve's value; 0 when the id holds no 2D curve.
float GetValue2D(int id, float t);
void DeleteCurve(int id);
void ClearAllCurves();

// Register CCurvesManager; CCurve2D.
void RegisterManager();
void RegisterCurve2D();
} // namespace CCurveManager
} // namespace SquirrelBind
